// The tree through MSAA inside the process (Windows): the client object of a frame's window,
// its children as objects, and what becomes of objects a client keeps after their widget or
// window is gone. The same calls across processes are the screen reader's test
// (tests/examples/screen_reader_win32.cpp).
#ifdef _WIN32
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include "keyboard_fixture.h"

namespace {

using kztest::KeyboardTest;

// IID_IAccessible spelt here: a 64-bit link against oleacc's import library can resolve the
// system's name to an import thunk rather than the GUID.
const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

VARIANT Child(long id) {
    VARIANT v = Self();
    v.lVal = id;
    return v;
}

std::wstring AccName(IAccessible* acc, VARIANT child) {
    BSTR name = nullptr;
    if (FAILED(acc->get_accName(child, &name)) || !name) return L"";
    std::wstring out(name);
    SysFreeString(name);
    return out;
}

class MsaaTest : public KeyboardTest {
protected:
    void SetUp() override {
        Open("msaa",
             "cata { elem { size { x { 200 } y { 100 } } }\n"
             "  butn { text { Go } elem { name { go } orig { x { 10 } y { 10 } } size { x { 60 } y { 24 } } } }\n"
             "  cata { elem { name { box } orig { x { 10 } y { 40 } } size { x { 180 } y { 50 } } }\n"
             "    chkb { text { One } elem { name { one } size { x { 80 } y { 20 } } } }\n"
             "    chkb { text { Two } elem { name { two } orig { y { 24 } } size { x { 80 } y { 20 } } } } }\n"
             "}\n",
             200, 100);
        if (HasFatalFailure()) return;
        ASSERT_EQ(AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                             reinterpret_cast<void**>(&client_)),
                  S_OK);
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override {
        if (client_) client_->Release();
        client_ = nullptr;
        KeyboardTest::TearDown();
    }
    IAccessible* ChildObject(IAccessible* of, long id) {
        IDispatch* dispatch = nullptr;
        if (FAILED(of->get_accChild(Child(id), &dispatch)) || !dispatch) return nullptr;
        IAccessible* acc = nullptr;
        dispatch->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&acc));
        dispatch->Release();
        return acc;
    }
    IAccessible* client_ = nullptr;
};

TEST_F(MsaaTest, TheClientHoldsTheTreeAndItsObjectsNavigate) {
    long count = 0;
    ASSERT_EQ(client_->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    VARIANT role;
    VariantInit(&role);
    ASSERT_EQ(client_->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT);
    EXPECT_EQ(AccName(client_, Child(1)), L"Go");
    IAccessible* box = ChildObject(client_, 2);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_GROUPING);
    EXPECT_EQ(AccName(box, Child(2)), L"Two");
    VARIANT first;
    VariantInit(&first);
    ASSERT_EQ(box->accNavigate(NAVDIR_FIRSTCHILD, Self(), &first), S_OK);
    ASSERT_EQ(first.vt, VT_DISPATCH);
    IAccessible* one = nullptr;
    first.pdispVal->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&one));
    first.pdispVal->Release();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(AccName(one, Self()), L"One");
    // Its parent is the grouping, whose parent is the client.
    IDispatch* parent = nullptr;
    ASSERT_EQ(one->get_accParent(&parent), S_OK);
    IAccessible* up = nullptr;
    parent->QueryInterface(kIidAccessible, reinterpret_cast<void**>(&up));
    parent->Release();
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->get_accRole(Self(), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_GROUPING);
    // The default action goes through the window: the box is ticked.
    EXPECT_EQ(one->accDoDefaultAction(Self()), S_OK);
    EXPECT_EQ(KZWGetChecked(Find("one")), 1);
    VARIANT state;
    VariantInit(&state);
    ASSERT_EQ(one->get_accState(Self(), &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_CHECKED, 0);
    // Out of range, and of the wrong type: refused.
    IDispatch* none = nullptr;
    EXPECT_EQ(box->get_accChild(Child(3), &none), E_INVALIDARG);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    EXPECT_EQ(box->get_accChild(text, &none), E_INVALIDARG);
    up->Release();
    one->Release();
    box->Release();
}

TEST_F(MsaaTest, ObjectsOfARemovedWidgetOrAGoneWindowAnswerNotConnected) {
    IAccessible* go = ChildObject(client_, 1);
    IAccessible* box = ChildObject(client_, 2);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(box, nullptr);
    // The button leaves the tree (and is freed by it): its object no longer reaches it.
    Handle* root = reinterpret_cast<Handle*>(KZInterface(KZWFrameEnvironment(frame_), FAM_BASE, ENV_ROOT, 0, 0));
    ASSERT_NE(KZInterface(root, FAM_CATA, CATA_REMOVE, 0, reinterpret_cast<KZWord>(Find("go"))), 0);
    BSTR name = nullptr;
    EXPECT_EQ(go->get_accName(Self(), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(go->accDoDefaultAction(Self()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(AccName(box, Child(1)), L"One");
    // The window goes: every object of it, the client's too.
    KZWDestroyWindow(frame_);
    frame_ = nullptr;
    long count = 0;
    EXPECT_EQ(client_->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(box->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
    VARIANT where;
    VariantInit(&where);
    EXPECT_EQ(box->accHitTest(20, 50, &where), CO_E_OBJNOTCONNECTED);
    // Kept past the library's end and released then: nothing of the library is touched.
    KZWUninit();
    started_ = false;
    EXPECT_EQ(box->get_accName(Self(), &name), CO_E_OBJNOTCONNECTED);
    go->Release();
    box->Release();
}

}  // namespace
#endif

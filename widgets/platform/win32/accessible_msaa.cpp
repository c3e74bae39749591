// The accessible tree as MSAA sees it: WM_GETOBJECT(OBJID_CLIENT) of a frame's or pop-up's
// window answers an IAccessible of the window's client area whose children are the tree's top
// objects; every other object is an IAccessible of its own (an element and a row), made when
// a client asks for it. Objects hold a reference on their element, so a client holding one
// never reaches freed memory: when the window is destroyed (or the library uninitialised) the
// objects let their elements go, are disconnected from their remote clients, and answer
// CO_E_OBJNOTCONNECTED from then on, as they do once their element left the window's tree.
//
// Children are given as objects (VT_DISPATCH). Child ids 1..n of an object are its children
// by position; ids from kEventIdBase on name objects that events were told about
// (win_events.cpp), and are understood by get_accChild of the window's client object.
#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "accessible.h"
#include "accessible_win32.h"
#include "keyboard.h"
#include "library.h"

namespace kzw {
namespace {

// IID_IAccessible, spelt here: a 64-bit link against oleacc's import library can resolve the
// system's name to an import thunk rather than the GUID.
const IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const IID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class Object;
// Raw pointers that hold no reference: the constructor adds an object and Release takes it out at
// zero, so the list doesn't keep an object alive. ForgetAccessibleObjects walks it to find the
// objects of a window.
std::vector<Object*>& Live() {
    static std::vector<Object*> live;
    return live;
}

// Returns null for an empty string as well as for a failed conversion, which Text turns into
// S_FALSE. The length asked for includes the terminator: "OK" gives n = 3, an empty string gives 1
// and a failure 0. SysAllocString then copies up to the first null, so the extra character isn't
// part of the result. The caller owns the BSTR.
BSTR ToBstr(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 1) return nullptr;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
    return SysAllocString(wide.c_str());
}

// The environment shown in window: a frame's, or an open pop-up's.
Handle* EnvironmentOfWindow(HWND window) {
    if (Handle* env = FrameEnvironmentOfWindow(window)) return env;
    for (Handle* p = KZGetNextPopEnv(nullptr); p; p = KZGetNextPopEnv(p)) {
        if (reinterpret_cast<HWND>(KZInterface(p, FAM_BASE, ENV_GET_WINDOW, 0, 0)) == window)
            return p;
    }
    return nullptr;
}

// Looked up afresh on each call rather than kept, so an object of the client area follows the
// window's present root. Null once the window has no environment, which Alive takes as
// disconnected.
Handle* RootOfWindow(HWND window) {
    Handle* env = EnvironmentOfWindow(window);
    return env ? reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)) : nullptr;
}

// One accessible object, named by window, element and row. The methods share a pattern: clear the
// output, check Alive, turn the child id into an element and row with Resolve, then ask the tree.
// Nothing about the element is cached, so answers follow its present state. The count starts at 1
// and that reference belongs to whoever made the object.
class Object final : public IAccessible {
public:
    // element null: the window's client area (the environment's root).
    Object(HWND window, Handle* element, int32_t row)
        : refs_(1), window_(window), element_(KZRetain(element)), row_(row) {
        Live().push_back(this);
    }

    HWND window() const { return window_; }
    Handle* element() const { return element_; }
    int32_t row() const { return row_; }

    // Lets the element go; the object answers CO_E_OBJNOTCONNECTED from now on.
    void Disconnect() {
        // A second call does nothing, so the element is released once even if both the window's
        // destruction and a later sweep of all windows reach this object.
        if (dead_) return;
        // Set before the element goes: with element_ null the object would otherwise pass for the
        // client area in IsClient. The member is also cleared before KZRelease, so that a call
        // coming back during the release finds no element here.
        dead_ = true;
        Handle* element = element_;
        element_ = nullptr;
        KZRelease(element);
        // Remote clients' proxies are cut: their next call fails at once.
        CoDisconnectObject(static_cast<IUnknown*>(this), 0);
    }

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three, and a client comparing IUnknown pointers gets the same identity each time.
        if (IsEqualIID(iid, kIidUnknown) || IsEqualIID(iid, kIidDispatch) ||
            IsEqualIID(iid, kIidAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            // The object leaves the list before it is deleted, so a later ForgetAccessibleObjects
            // can't meet a dangling pointer. An object already disconnected has a null element_
            // here, its reference having been given back by Disconnect.
            auto& live = Live();
            live.erase(std::remove(live.begin(), live.end(), this), live.end());
            Handle* element = element_;
            element_ = nullptr;
            dead_ = true;
            KZRelease(element);
            delete this;
        }
        // The count is read from the local variable, as the object may be gone by now.
        return static_cast<ULONG>(left);
    }

    // ---- IDispatch: no type information; clients call IAccessible directly ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible ----
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (IsClient()) {
            // The window's own object, as the system makes it.
            return CreateStdAccessibleObject(window_, OBJID_WINDOW, kIidDispatch,
                                             reinterpret_cast<void**>(out));
        }
        // A top object's parent is the root, which Make turns into an object for the client area,
        // so the walk upwards goes on from there to the window's own object.
        const AccessibleRef parent = AccessibleParent(element_, row_);
        *out = Make(parent);
        return *out ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
        if (!out) return E_POINTER;
        *out = 0;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        // Self and not Resolve: for the client area the tree has to be asked about the root, where
        // Resolve would give a null element.
        const AccessibleRef self = Self();
        *out = AccessibleChildCount(self.element, self.row);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        // The caller already holds the object that CHILDID_SELF names; only children and event ids
        // are handed out here.
        if (child.lVal == CHILDID_SELF) return E_INVALIDARG;
        AccessibleRef ref = {nullptr, -1};
        if (!Resolve(child, &ref)) return E_INVALIDARG;
        *out = Make(ref);
        return *out ? S_OK : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        // The final true lets the client area answer with the window's title; the other text
        // properties pass false and give S_FALSE there.
        return Text(child, out, [](const KZWAccessibleInfo& i) { return i.name; }, true);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return Text(child, out, [](const KZWAccessibleInfo& i) { return i.value; }, false);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return Text(child, out, [](const KZWAccessibleInfo& i) { return i.description; }, false);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return Text(child, out, [](const KZWAccessibleInfo& i) { return i.action; }, false);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return Text(child, out, [](const KZWAccessibleInfo& i) { return i.shortcut; }, false);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Number(child, out, true);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return Number(child, out, false);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override {
        if (out) *out = nullptr;
        return Alive() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return Alive() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    // The answer depends on who is asked. The client area gives the focused element as an object,
    // however deep it lies, or itself when the window has the focus but no element in it does.
    // Another object answers only for itself. In the remaining cases the result stays VT_EMPTY
    // with S_OK, meaning no focus here.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        Handle* focus = FocusedElement();
        // The focused element may belong to another window, such as a pop-up's, and then it is not
        // this window's to report.
        const bool inWindow = focus && WindowOf(focus) == window_;
        if (IsClient()) {
            if (inWindow) return Put(out, AccessibleRef{focus, -1});
            if (GetFocus() == window_) {
                out->vt = VT_I4;
                out->lVal = CHILDID_SELF;
            }
            return S_OK;
        }
        if (inWindow && focus == element_ && row_ < 0) {
            out->vt = VT_I4;
            out->lVal = CHILDID_SELF;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        const AccessibleRef self = Self();
        // The first selected child: a rows widget's row, a group's checked radio.
        const int32_t n = AccessibleChildCount(self.element, self.row);
        for (int32_t i = 0; i < n; ++i) {
            Handle* child = nullptr;
            int32_t row = -1;
            // The count was taken before the loop; a child that can't be fetched ends the search,
            // while one that can't be described is merely passed over.
            if (!KZWAccessibleChild(self.element, self.row, i, &child, &row)) break;
            KZWAccessibleInfo info;
            if (!DescribeAccessible(child, row, &info)) continue;
            // Checked counts as selected for radio buttons alone: a radio's mask is SELECTED and
            // CHECKED together, while a ticked check box is tested against SELECTED only and so
            // isn't taken for a selection.
            if (info.state & (KZW_ACC_SELECTED | (info.role == KZW_ACC_ROLE_RADIOBUTTON ? KZW_ACC_CHECKED : 0)))
                return Put(out, AccessibleRef{child, row});
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        AccessibleRef ref = {nullptr, -1};
        // The client area (null element) and rows are refused, since the focus is given to an
        // element as a whole.
        if (!Resolve(child, &ref) || !ref.element || ref.row >= 0) return E_INVALIDARG;
        // Compared for equality, so TAKEFOCUS combined with another flag is also answered with
        // E_NOTIMPL.
        if (flags != SELFLAG_TAKEFOCUS) return E_NOTIMPL;
        return KZWSetFocus(ref.element) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        KZWAccessibleInfo info;
        const HRESULT hr = Describe(child, &info);
        if (FAILED(hr)) return hr;
        // S_FALSE is a success code, so it gets past the FAILED test and has to be told apart
        // here. The info is not filled in this case; the place comes from the window instead.
        if (hr == S_FALSE) {
            RECT client = {0, 0, 0, 0};
            // A client rectangle starts at 0,0, so right and bottom are already its width and
            // height. Only the origin needs turning into screen coordinates.
            GetClientRect(window_, &client);
            POINT origin = {0, 0};
            ClientToScreen(window_, &origin);
            *left = origin.x;
            *top = origin.y;
            *width = client.right;
            *height = client.bottom;
            return S_OK;
        }
        *left = info.location.left;
        *top = info.location.top;
        *width = info.location.right - info.location.left;
        *height = info.location.bottom - info.location.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        AccessibleRef from = {nullptr, -1};
        if (!Resolve(start, &from)) return E_INVALIDARG;
        if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
            // First and last child are asked of the object itself; to go down from a child, a
            // client fetches that child first.
            if (start.vt != VT_I4 || start.lVal != CHILDID_SELF) return E_INVALIDARG;
            const AccessibleRef self = Self();
            const int32_t n = AccessibleChildCount(self.element, self.row);
            if (n == 0) return S_FALSE;
            Handle* child = nullptr;
            int32_t row = -1;
            // Positions here count from 0, unlike child ids: with n = 5 the last child is position
            // 4. The early return for n = 0 keeps the position from becoming -1.
            KZWAccessibleChild(self.element, self.row, direction == NAVDIR_FIRSTCHILD ? 0 : n - 1,
                               &child, &row);
            return Put(out, AccessibleRef{child, row});
        }
        // The spatial directions (up, down, left, right) are answered as having nothing there.
        if (direction != NAVDIR_NEXT && direction != NAVDIR_PREVIOUS) return S_FALSE;
        if (!from.element) return S_FALSE;  // the client area has no siblings here
        // Among the siblings: the containing object's children.
        const AccessibleRef parent = AccessibleParent(from.element, from.row);
        if (!parent.element) return S_FALSE;
        // Rows are neighbours by number within their own element, so no list is built: from row 4,
        // next is 5 and previous 3. Previous of row 0 gives -1 and is refused before the lookup,
        // and a lookup that fails past the last row ends the walk.
        if (from.row >= 0) {
            const int32_t next = from.row + (direction == NAVDIR_NEXT ? 1 : -1);
            Handle* child = nullptr;
            int32_t row = -1;
            if (next < 0 || !KZWAccessibleChild(from.element, -1, next, &child, &row)) return S_FALSE;
            return Put(out, AccessibleRef{child, row});
        }
        // Elements have no position of their own to step from, so the parent's children are listed
        // and searched for this one. At either end of the list the answer is S_FALSE.
        const std::vector<AccessibleRef> siblings = AccessibleChildren(parent.element, parent.row);
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].element != from.element) continue;
            if (direction == NAVDIR_NEXT && i + 1 < siblings.size()) return Put(out, siblings[i + 1]);
            if (direction == NAVDIR_PREVIOUS && i > 0) return Put(out, siblings[i - 1]);
            break;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        long l = 0, t = 0, w = 0, h = 0;
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        // The result needs no check: on failure the four values stay 0, and a rectangle of no size
        // contains no point, so the next line answers S_FALSE.
        accLocation(&l, &t, &w, &h, self);
        // Right and bottom edges lie outside: with l = 100 and w = 50, x = 149 is in and x = 150
        // is out.
        if (x < l || y < t || x >= l + w || y >= t + h) return S_FALSE;
        Handle* env = EnvironmentOfWindow(window_);
        Handle* hit = nullptr;
        int32_t row = -1;
        // The hit test covers the whole window, so an object other than the client area accepts a
        // hit only from within itself. A hit on the object itself, or on something outside that
        // overlaps it, falls through to CHILDID_SELF.
        if (env && KZWAccessibleHitTest(env, x, y, &hit, &row) && (IsClient() || Contains(hit, row)) &&
            !(hit == element_ && row == row_))
            return Put(out, AccessibleRef{hit, row});
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        AccessibleRef ref = {nullptr, -1};
        if (!Resolve(child, &ref)) return E_INVALIDARG;
        // The client area has no default action, and is answered like an element that has none.
        if (!ref.element) return DISP_E_MEMBERNOTFOUND;
        return AccessibleDoDefault(ref.element, ref.row) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that an object can't live on the stack or be deleted from outside; Release is
    // the way it ends.
    ~Object() = default;

    // Meaningful only after dead_ has been ruled out, because Disconnect clears element_ too. That
    // is why the methods call Alive first.
    bool IsClient() const { return element_ == nullptr; }

    // The order matters: dead_ comes first, then the window, and only then is the tree asked. The
    // client area lives as long as the window has a root, another object as long as its element
    // and row are still connected to this window.
    bool Alive() const {
        if (dead_ || !IsWindow(window_)) return false;
        if (IsClient()) return RootOfWindow(window_) != nullptr;
        return AccessibleConnected(element_, row_, window_);
    }

    // The place in the tree whose children are this object's: the root for the client area.
    // Resolve gives a null element for the same object, so that callers can tell the client area
    // from an element.
    AccessibleRef Self() const {
        if (IsClient()) return AccessibleRef{RootOfWindow(window_), -1};
        return AccessibleRef{element_, row_};
    }

    // Whether (element, row) lies inside this object.
    bool Contains(Handle* element, int32_t row) const {
        AccessibleRef at = {element, row};
        // Climbs from the given place through its parents until it meets this object. The depth
        // limit ends the loop even if the chain of parents should not.
        for (int32_t depth = 0; at.element && depth <= CATA_MAX_DEPTH + 2; ++depth) {
            if (at.element == element_ && at.row == row_) return true;
            at = AccessibleParent(at.element, at.row);
        }
        return false;
    }

    // What child names: CHILDID_SELF, a child by position (1..n), or an id events told.
    bool Resolve(const VARIANT& child, AccessibleRef* out) const {
        if (child.vt == VT_EMPTY) {
            *out = IsClient() ? AccessibleRef{nullptr, -1} : AccessibleRef{element_, row_};
            return true;
        }
        if (child.vt != VT_I4) return false;
        if (child.lVal == CHILDID_SELF) {
            *out = IsClient() ? AccessibleRef{nullptr, -1} : AccessibleRef{element_, row_};
            return true;
        }
        // Tested before positions, as these ids are positive too. Only the client area's object
        // understands them, and an id whose element has since left the window is refused.
        if (child.lVal >= kEventIdBase) {
            if (!IsClient() || !EventObject(child.lVal, window_, out)) return false;
            return AccessibleConnected(out->element, out->row, window_);
        }
        if (child.lVal < 1) return false;
        const AccessibleRef self = Self();
        Handle* element = nullptr;
        int32_t row = -1;
        // Ids count from 1 and positions from 0: id 3 is the child at position 2. An id beyond the
        // last child fails in the lookup.
        if (!KZWAccessibleChild(self.element, self.row, child.lVal - 1, &element, &row)) return false;
        *out = AccessibleRef{element, row};
        return true;
    }

    // S_FALSE: the client area itself (no object of the tree).
    HRESULT Describe(const VARIANT& child, KZWAccessibleInfo* info) const {
        if (!Alive()) return CO_E_OBJNOTCONNECTED;
        AccessibleRef ref = {nullptr, -1};
        if (!Resolve(child, &ref)) return E_INVALIDARG;
        if (!ref.element) return S_FALSE;
        return DescribeAccessible(ref.element, ref.row, info) ? S_OK : E_INVALIDARG;
    }

    // The role (role true) or the state of what child names, as a VT_I4.
    HRESULT Number(const VARIANT& child, VARIANT* out, bool role) const {
        if (!out) return E_POINTER;
        VariantInit(out);
        KZWAccessibleInfo info;
        const HRESULT hr = Describe(child, &info);
        if (FAILED(hr)) return hr;
        out->vt = VT_I4;
        if (hr == S_OK) {
            // Role and state go out as the tree gives them, without a mapping to MSAA's numbers
            // here.
            out->lVal = role ? info.role : static_cast<long>(info.state);
        } else if (role) {
            out->lVal = ROLE_SYSTEM_CLIENT;
        } else {
            // The client area itself.
            long state = STATE_SYSTEM_FOCUSABLE;
            // Focused only when no element has the focus, so that the client area and an element
            // don't both claim it.
            if (GetFocus() == window_ && !FocusedElement()) state |= STATE_SYSTEM_FOCUSED;
            if (!IsWindowVisible(window_)) state |= STATE_SYSTEM_INVISIBLE;
            out->lVal = state;
        }
        return S_OK;
    }

    // Field picks one string out of the info; it is copied into a BSTR while the info is still in
    // scope. A missing title or an empty string is S_FALSE with a null result, not an error.
    template <typename Field>
    HRESULT Text(const VARIANT& child, BSTR* out, Field field, bool clientName) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        KZWAccessibleInfo info;
        const HRESULT hr = Describe(child, &info);
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) {
            if (!clientName) return S_FALSE;
            wchar_t title[256];
            // A title longer than 255 characters is cut to fit the buffer. An empty title and a
            // failure both give 0.
            if (GetWindowTextW(window_, title, 256) <= 0) return S_FALSE;
            *out = SysAllocString(title);
            return *out ? S_OK : E_OUTOFMEMORY;
        }
        *out = ToBstr(field(info));
        return *out ? S_OK : S_FALSE;
    }

    // Makes a new object at each call, so two requests for one element give different pointers.
    // The caller owns the single reference. Null means either no element or no memory.
    IDispatch* Make(const AccessibleRef& ref) const {
        if (!ref.element) return nullptr;
        // The root stands for the window's client area.
        Handle* root = RootOfWindow(window_);
        // Mapping the root to null keeps one form for the client area, whichever way a client
        // reached it; IsClient relies on this.
        Object* made = new (std::nothrow) Object(window_, ref.element == root ? nullptr : ref.element,
                                                 ref.row);
        return made;
    }

    // The reference from Make passes to the VARIANT, so there is no Release here; the client gives
    // it back when it clears the VARIANT.
    HRESULT Put(VARIANT* out, const AccessibleRef& ref) const {
        IDispatch* made = Make(ref);
        if (!made) return E_OUTOFMEMORY;
        out->vt = VT_DISPATCH;
        out->pdispVal = made;
        return S_OK;
    }

    LONG refs_;
    HWND window_;
    // Retained while not null. Null means the client area, or an object that has been
    // disconnected.
    Handle* element_;
    // The row within the element, or -1 for the element itself.
    int32_t row_;
    bool dead_ = false;
};

bool g_comStarted = false;

}  // namespace

bool AccessibleMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       KZWord* answer) {
    if (message == WM_DESTROY) {
        ForgetAccessibleObjects(window);
        return false;  // the window's own handling goes on
    }
    // Only the low 32 bits of lParam are compared: OBJID_CLIENT is a negative LONG, and a 64-bit
    // lParam may carry it without the sign extended.
    if (message != WM_GETOBJECT || static_cast<LONG>(lParam) != OBJID_CLIENT) return false;
    if (!EnvironmentOfWindow(window)) return false;
    // Marshalling to another process needs COM on this thread (the windows' thread).
    if (!g_comStarted) {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE means COM is already running on this thread in another mode, which
        // will do. After any other failure the next request tries again.
        g_comStarted = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    }
    Object* client = new (std::nothrow) Object(window, nullptr, -1);
    if (!client) return false;
    *answer = static_cast<KZWord>(LresultFromObject(kIidAccessible, wParam, client));
    client->Release();  // LresultFromObject holds its own reference
    return true;
}

void ForgetAccessibleObjects(KZWindow window) {
    // Disconnecting may release the last reference of nothing here (clients hold theirs), but
    // the list is copied: a disconnection can run a remote release.
    const std::vector<Object*> live = Live();
    for (Object* o : live) {
        // A null window takes in the objects of all windows. The objects themselves stay until
        // their clients release them.
        if (!window || o->window() == window) o->Disconnect();
    }
    // The event ids go as well, so an id told earlier no longer resolves to an element of this
    // window.
    ForgetEventObjects(window);
}

}  // namespace kzw

// The element class: defaults, the plain selectors, notifications and their forwarding,
// names, the environment hand-down, containers, ticks, copies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "elements/element.h"
#include "platform/platform.h"
#include "support/recording.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using rec::Log;

// Drives single elements, and small trees of them, through Elem messages and checks three things:
// the answer, the element's data block and the lines the recording log caught. Many tests follow
// the same path: build handles, clear or filter the log because setup is recorded too, send a
// message, then compare. The notification tests run one body over a table of kinds. The
// environment tests add a three-level tree, and the container tests add widgets whose hooks take
// and release references. Several expectations depend on the order of the log, since that order is
// part of the behaviour being held fixed.
class ElementTest : public rec::RecordingTest {};

// Messages carry plain words, so pointers travel as integers and the pointee must stay alive for
// the call. Taking const void* lets one helper serve both inputs and out parameters; whatever is
// passed for an out parameter must really be writable.
KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }
// A function pointer does not convert to const void*, so callbacks need an overload of their own.
KZWord W(ElementCallback f) { return reinterpret_cast<KZWord>(f); }
// The reverse of W, with no check at all. H(1) below serves as a non-null marker and must never be
// dereferenced.
Handle* H(KZWord w) { return reinterpret_cast<Handle*>(w); }

TEST_F(ElementTest, NewElementStartsSuppressedDetachedAndClear) {
    Handle* e = Element("e");
    EXPECT_EQ(Elem(e, ELEM_GET_VISIBILITY), TRI_SUPPRESSED);
    EXPECT_EQ(Elem(e, ELEM_GET_ENABLE), TRI_SUPPRESSED);
    EXPECT_EQ(Elem(e, ELEM_IS_SHOWN), 0);
    EXPECT_EQ(Elem(e, ELEM_IS_ENABLED), 0);
    EXPECT_EQ(Elem(e, ELEM_GET_FLAGS), 0);
    EXPECT_EQ(Elem(e, ELEM_GET_ENV), 0);
    EXPECT_EQ(Elem(e, ELEM_GET_LNBK), 0);
    EXPECT_EQ(Elem(e, ELEM_GET_ABBR), 0);
    // Each out variable starts with something other than the expected result (1, 5, "junk", 9), so
    // the test passes only if the getter really writes the zero instead of leaving the variable
    // alone.
    Handle* parent = H(1);
    EXPECT_EQ(Elem(e, ELEM_GET_PARENT, 0, W(&parent)), 1);
    EXPECT_EQ(parent, nullptr);
    KZWord tag = 5;
    // The answer does not tell whether a value was found: the tag getter answers 0 even when it
    // fills the variable, while the parent getter answers 1 for a null parent.
    EXPECT_EQ(Elem(e, ELEM_GET_TAG, 0, W(&tag)), 0);
    EXPECT_EQ(tag, 0);
    char name[256] = "junk";
    EXPECT_EQ(Elem(e, ELEM_GET_NAME, W(name)), 0);
    EXPECT_STREQ(name, "");
    ElementCallback cb = rec::RecordingCallback;
    KZWord user = 9;
    EXPECT_EQ(Elem(e, ELEM_GET_CALLBACK, W(&cb), W(&user)), 1);
    EXPECT_EQ(cb, nullptr);
    EXPECT_EQ(user, 0);
    uint8_t bind[4] = {9, 9, 9, 9};
    EXPECT_EQ(Elem(e, ELEM_GET_BIND, 0, W(bind)), 1);
    EXPECT_THAT(bind, ElementsAre(0, 0, 0, 0));
}

TEST_F(ElementTest, AnswersOnlyItsOwnFamily) {
    Handle* e = Element("e");
    const uint32_t families[] = {FAM_BASE, FAM_CATA, FAM_POPENV, FAM_READER, 11, 0xFFFFFFFFu};
    for (uint32_t family : families) {
        // ELEM_GET_VISIBILITY's number in another family must not reach the element protocol.
        EXPECT_EQ(KZInterface(e, family, ELEM_GET_VISIBILITY, 0, 0), 0) << family;
        // One round sends this in FAM_CATA itself, so a plain element must answer 0 to the catalog
        // protocol as well.
        EXPECT_EQ(KZInterface(e, family, CATA_COUNT, 0, 0), 0) << family;
    }
}

TEST_F(ElementTest, UnlistedSelectorsAnswerZeroAndChangeNothing) {
    Handle* e = Element("e");
    // The callback and the visible bit are set first so that a selector wrongly routed to a call
    // or a state change leaves a trace, either a CALLBACK line or different flags.
    Elem(e, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 3);
    Elem(e, ELEM_SHOW, 1);
    const uint32_t unlisted[] = {0,  14, 16, 17, 23, 24, 25, 26, 35, 41, 42, 62, 63, 0x7FFFFFFFu,
                                 0x80000000u, 0x80000001u, 0x8000000eu, 0xFFFFFFFFu};
    // Both arguments are 1, so a handler that mistook either one for a pointer would touch address
    // 1 instead of quietly passing.
    for (uint32_t selector : unlisted) EXPECT_EQ(Elem(e, selector, 1, 1), 0) << selector;
    EXPECT_EQ(Elem(e, ELEM_GET_VISIBILITY), TRI_ON);
    EXPECT_EQ(Flags(e), EF_VISIBLE);
    EXPECT_THAT(Log().Lines({"CALLBACK"}), IsEmpty());
}

TEST_F(ElementTest, PlainSelectorsAnswerAsTheirTableSays) {
    Handle* e = Element("e");
    Handle* p = Element("p");
    EXPECT_EQ(Elem(e, ELEM_SET_TAG, 0x12345), 0);
    KZWord tag = 0;
    EXPECT_EQ(Elem(e, ELEM_GET_TAG, 0, W(&tag)), 0);
    EXPECT_EQ(tag, 0x12345);
    EXPECT_EQ(Elem(e, ELEM_GET_TAG, 0, 0), 0);  // null out pointer tolerated

    EXPECT_EQ(Elem(e, ELEM_SET_PARENT, 0, W(p)), 1);
    Handle* parent = nullptr;
    EXPECT_EQ(Elem(e, ELEM_GET_PARENT, 0, W(&parent)), 1);
    EXPECT_EQ(parent, p);
    EXPECT_EQ(Elem(e, ELEM_GET_PARENT, 0, 0), 1);
    EXPECT_EQ(KZRetainCount(p), 1) << "the parent link is borrowed";
    EXPECT_EQ(Elem(e, ELEM_SET_PARENT, 0, 0), 1);

    const uint8_t bind[4] = {0, 7, 1, 0};
    // The four bytes are stored as given. The 7 comes back as 7, not reduced to 1, so readers of
    // the data block cannot assume 0 or 1.
    EXPECT_EQ(Elem(e, ELEM_SET_BIND, 0, W(bind)), 1);
    uint8_t out[4] = {};
    EXPECT_EQ(Elem(e, ELEM_GET_BIND, 0, W(out)), 1);
    EXPECT_THAT(out, ElementsAre(0, 7, 1, 0));
    EXPECT_EQ(Elem(e, ELEM_GET_BIND, 0, 0), 1);
    EXPECT_EQ(Elem(e, ELEM_SET_BIND, 0, 0), 1) << "nothing to store, answered as ever";
    Elem(e, ELEM_GET_BIND, 0, W(out));
    EXPECT_THAT(out, ElementsAre(0, 7, 1, 0));
}

TEST_F(ElementTest, CallReachesTheCallbackWithUserDataAndAnswersItsResult) {
    Handle* e = Element("e");
    EXPECT_EQ(Elem(e, ELEM_CALL, 1, 2), 0) << "no callback";
    EXPECT_EQ(Elem(e, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 77), 1);
    // The recording callback answers with its user word, so the single value 77 shows both that
    // the user data arrived and that the result came back. The kind is logged unchanged as 1004,
    // whereas ELEM_NOTIFY adds an offset before it calls.
    EXPECT_EQ(Elem(e, ELEM_CALL, EV_IDLE, 0), 77);
    EXPECT_THAT(Log().Lines(), ElementsAre("e CALLBACK 1004 0"));

    ElementCallback cb = nullptr;
    KZWord user = 0;
    // Either out pointer may be null on its own; the other one is still filled.
    EXPECT_EQ(Elem(e, ELEM_GET_CALLBACK, W(&cb), 0), 1);
    EXPECT_EQ(cb, rec::RecordingCallback);
    EXPECT_EQ(Elem(e, ELEM_GET_CALLBACK, 0, W(&user)), 1);
    EXPECT_EQ(user, 77);

    Elem(e, ELEM_SET_CALLBACK, 0, 0);
    EXPECT_EQ(Elem(e, ELEM_CALL, 1, 2), 0);
}

TEST_F(ElementTest, QueryStateGoesToTheStateCallback) {
    Handle* e = Element("e");
    EXPECT_EQ(Elem(e, ELEM_QUERY_STATE, 4, 5), 0) << "no state callback";
    // The setter answers with the callback just installed, not the previous one: none was set
    // before, yet the new pointer comes back, and setting null below answers null.
    EXPECT_EQ(KZUISetStateCallBack(rec::RecordingStateCallback), rec::RecordingStateCallback);
    rec::SetStateAnswer(0x4242);
    EXPECT_EQ(Elem(e, ELEM_QUERY_STATE, 4, 5), 0x4242);
    EXPECT_THAT(Log().Lines(), ElementsAre("e STATE_CB 4 5 0"));
    // The state callback is set without naming an element, so it is not tied to e. Clearing it
    // here keeps it from answering for elements made later.
    EXPECT_EQ(KZUISetStateCallBack(nullptr), nullptr);
    EXPECT_EQ(Elem(e, ELEM_QUERY_STATE, 4, 5), 0);
}

// ---- notifications ----

struct NotifyCase {
    // Signed on purpose: the table runs from INT32_MIN to 0x7FFFFFFF, and the forwarding limit
    // depends on the sign.
    int32_t kind;
    uint32_t before;
    // Expected flags without kOther, which the test body adds to both the starting and the
    // expected value.
    uint32_t after;
    // Tells whether the kind owns a flag bit, not whether the bit's value differs: EV_CAPTURE_LOST
    // with no bits set still signals.
    bool stateChanged;
    // False for kinds of 0x40000000 and above, where adding the offset would leave the signed
    // 32-bit range.
    bool forwarded;
};

class NotifyTest : public rec::RecordingTest, public ::testing::WithParamInterface<NotifyCase> {};

// Exactly the four bits that notifications set or clear. Starting from all of them shows that a
// clearing kind removes its own bit and no neighbour.
const uint32_t kAll = EF_CAPTURED | EF_FOCUSED | EF_HOVER | EF_PRESSED;
const uint32_t kOther = 0x100u;  // a bit the library never touches

TEST_P(NotifyTest, UpdatesItsBitSignalsAndForwards) {
    const NotifyCase& c = GetParam();
    Handle* w = Widget("w");
    // Written straight into the data block, so the starting state needs no notification of its
    // own. The extra bit catches a handler that assigns the flags instead of changing a single bit
    // in them.
    OwnElementData(w)->flags = c.before | kOther;
    Elem(w, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 5);
    // Records the flags as they stand while the signal is being delivered. Comparing them only
    // after the message returns could not show whether the write came before or after the signal.
    rec::OnStateChanged(w, [](Handle* self) {
        Log().Add("w", "SIGNAL_SEES", std::to_string(Flags(self)), 0, 0);
    });
    // Drops the lines logged during setup, so the counts below cover the one notification.
    Log().Clear();

    KZPoint detail{3, 4};
    EXPECT_EQ(Elem(w, ELEM_NOTIFY, c.kind, W(&detail)), 0);

    EXPECT_EQ(Flags(w), c.after | kOther);
    EXPECT_EQ(Log().Count("w ELEM_STATE_CHANGED"), c.stateChanged ? 1 : 0);
    if (c.stateChanged) {
        EXPECT_THAT(Log().Lines({"SIGNAL_SEES"}),
                    ElementsAre("w SIGNAL_SEES " + std::to_string(c.after | kOther)))
            << "the bit is written before the signal";
    }
    const auto calls = Log().Lines({"CALLBACK"});
    if (!c.forwarded) {
        EXPECT_THAT(calls, IsEmpty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    // Added as unsigned because signed overflow is undefined. INT32_MIN becomes 0x80000000 +
    // 0x40000000 = 0xC0000000, and -1 wraps round to 0x3FFFFFFF.
    const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(c.kind) + 0x40000000u);
    for (const rec::Entry& entry : Log().Entries()) {
        if (entry.what != "CALLBACK") continue;
        // The logged word is cut to 32 bits before comparing, so it does not matter how a negative
        // kind was widened on its way to the callback.
        EXPECT_EQ(static_cast<int32_t>(entry.a), expected);
        EXPECT_EQ(entry.b, W(&detail)) << "the detail is passed on unchanged";
    }
    if (c.stateChanged) {
        // The flag hook runs before the callback sees the notification.
        EXPECT_THAT(Log().Lines({"ELEM_STATE_CHANGED", "ELEM_CALL"}),
                    ElementsAre("w ELEM_STATE_CHANGED", ::testing::StartsWith("w ELEM_CALL")));
    }
}

// Rows give kind, flags before, flags after, signal, forward. EV_LBUTTON_UP, for instance, starts
// with all four bits and loses only EF_PRESSED. The last rows fix the forwarding limit: 0x3FFFFFFF
// still goes through, as 0x7FFFFFFF, while 0x40000000 does not. Negative kinds lie below the limit
// and are forwarded.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotifyTest,
    ::testing::Values(
        NotifyCase{0, 0, 0, false, true}, NotifyCase{EV_MOUSE_MOVE, kAll, kAll, false, true},
        NotifyCase{EV_LBUTTON_DOWN, 0, EF_PRESSED, true, true},
        NotifyCase{EV_LBUTTON_UP, kAll, kAll & ~EF_PRESSED, true, true},
        NotifyCase{EV_LBUTTON_DBLCLK, 0, 0, false, true}, NotifyCase{EV_RBUTTON_DOWN, 0, 0, false, true},
        NotifyCase{EV_RBUTTON_UP, 0, 0, false, true},
        NotifyCase{EV_MOUSE_ENTER, 0, EF_HOVER, true, true},
        NotifyCase{EV_MOUSE_LEAVE, kAll, kAll & ~EF_HOVER, true, true},
        NotifyCase{EV_CAPTURE_LOST, kAll, kAll & ~EF_CAPTURED, true, true},
        NotifyCase{10, 0, 0, false, true}, NotifyCase{11, 0, 0, false, true},
        NotifyCase{EV_FOCUS_LOST, kAll, kAll & ~EF_FOCUSED, true, true},
        NotifyCase{EV_ACTIVATE, 0, 0, false, true},
        NotifyCase{EV_CAPTURE_GAINED, 0, EF_CAPTURED, true, true},
        NotifyCase{EV_FOCUS_GAINED, 0, EF_FOCUSED, true, true},
        // Setting a bit that is already set still signals.
        NotifyCase{EV_MOUSE_ENTER, EF_HOVER, EF_HOVER, true, true},
        NotifyCase{EV_CAPTURE_LOST, 0, 0, true, true}, NotifyCase{16, 0, 0, false, true},
        NotifyCase{EV_IDLE, 0, 0, false, true}, NotifyCase{-1, kAll, kAll, false, true},
        NotifyCase{INT32_MIN, 0, 0, false, true}, NotifyCase{0x3FFFFFFF, 0, 0, false, true},
        NotifyCase{0x40000000, kAll, kAll, false, false},
        NotifyCase{0x7FFFFFFF, 0, 0, false, false}));

TEST_F(ElementTest, NotifyForwardsKindsWithThirtyTwoBitWrapAround) {
    Handle* e = Element("e");
    Elem(e, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 1);
    Elem(e, ELEM_NOTIFY, EV_MOUSE_MOVE, 0);
    Elem(e, ELEM_NOTIFY, EV_FOCUS_GAINED, 0);
    Elem(e, ELEM_NOTIFY, -1, 0);
    // Not forwarded, which is why five notifications leave only four lines in the expected list.
    Elem(e, ELEM_NOTIFY, 0x40000000, 0);
    Elem(e, ELEM_NOTIFY, INT32_MIN, 0);
    EXPECT_THAT(Log().Lines(), ElementsAre("e CALLBACK 0x40000001 0", "e CALLBACK 0x4000000f 0",
                                           "e CALLBACK 0x3fffffff 0", "e CALLBACK 0xc0000000 0"));
}

TEST_F(ElementTest, NotifyAnswersZeroWhateverTheCallbackAnswers) {
    Handle* e = Element("e");
    // The callback answers 99, a value that would show at once if ELEM_NOTIFY passed the result
    // on.
    Elem(e, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 99);
    EXPECT_EQ(Elem(e, ELEM_NOTIFY, EV_MOUSE_MOVE, 0), 0);
}

TEST_F(ElementTest, TwoEntersInARowSignalTwiceAndCallTwice) {
    Handle* w = Widget("w");
    Elem(w, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 0);
    KZPoint at{1, 2};
    Elem(w, ELEM_NOTIFY, EV_MOUSE_ENTER, W(&at));
    Elem(w, ELEM_NOTIFY, EV_MOUSE_ENTER, W(&at));
    EXPECT_EQ(Flags(w), EF_HOVER);
    // Only the start of each callback line is compared, because it ends with the address of the
    // detail, which differs from run to run.
    EXPECT_THAT(Log().Lines({"ELEM_STATE_CHANGED", "CALLBACK"}),
                ElementsAre("w ELEM_STATE_CHANGED", ::testing::StartsWith("w CALLBACK 0x40000007"),
                            "w ELEM_STATE_CHANGED", ::testing::StartsWith("w CALLBACK 0x40000007")));
}

// ---- names ----

TEST_F(ElementTest, NamesKeepAtMost255CharactersAndAreAlwaysTerminated) {
    // 255 kept characters and the terminator exactly fill the 256-byte buffer, so the lengths 254,
    // 255 and 256 surround the limit.
    struct Case {
        size_t length;
        int32_t kept;
    } cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {300, 255}, {1000, 255}};
    for (const Case& c : cases) {
        Handle* e = Element("e");
        std::string name(c.length, 'x');
        // Cycling letters make the kept part recognisable: a name cut at the wrong end or shifted
        // by one would differ, which a run of equal characters would hide.
        for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(Elem(e, ELEM_SET_NAME, W(name.c_str())), 0);
        char out[256];
        // Filled with non-zero bytes so that a missing terminator cannot be covered up by zeros
        // already in the buffer.
        memset(out, 0x55, sizeof out);
        EXPECT_EQ(Elem(e, ELEM_GET_NAME, W(out)), c.kept) << c.length;
        EXPECT_EQ(std::string(out), name.substr(0, static_cast<size_t>(c.kept))) << c.length;
        EXPECT_EQ(Elem(e, ELEM_GET_NAME, 0), c.kept) << "a null buffer answers the length";
    }
}

TEST_F(ElementTest, NamesAreBytesAndANullNameChangesNothing) {
    Handle* e = Element("e");
    const char utf8[] = "Na\xC3\xAFve OK";
    Elem(e, ELEM_SET_NAME, W(utf8));
    // Null means no change, in contrast to the empty string further down, which does clear the
    // name.
    EXPECT_EQ(Elem(e, ELEM_SET_NAME, 0), 0);
    char out[256];
    // The answer counts bytes, not characters: the accented letter takes two, so this name of
    // eight characters answers 9.
    EXPECT_EQ(Elem(e, ELEM_GET_NAME, W(out)), static_cast<KZWord>(strlen(utf8)));
    EXPECT_STREQ(out, utf8);
    Elem(e, ELEM_SET_NAME, W(""));
    EXPECT_EQ(Elem(e, ELEM_GET_NAME, W(out)), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(ElementTest, AnUnterminatedNameBufferStillAnswersWithinItsBounds) {
    // A failed read may leave the buffer full; the getter never reads past it.
    Handle* e = Element("e");
    // Overwrites the whole field, terminator included, a state that ELEM_SET_NAME does not leave
    // behind.
    memset(OwnElementData(e)->name, 'q', sizeof OwnElementData(e)->name);
    char out[256];
    EXPECT_EQ(Elem(e, ELEM_GET_NAME, W(out)), 255);
    EXPECT_EQ(out[255], '\0');
    EXPECT_EQ(std::string(out), std::string(255, 'q'));
}

// ---- environment ----

class EnvTest : public rec::RecordingTest {
protected:
    // w with sub-elements a and b; a with its own sub a1.
    void SetUp() override {
        RecordingTest::SetUp();
        w = Widget("w");
        a = Widget("a");
        b = Widget("b");
        a1 = Widget("a1");
        rec::AddSubElement(w, a);
        // The null entry takes index 1, so b sits at index 2. A walk over the children has to step
        // past the gap, not stop at it.
        rec::AddSubElement(w, nullptr);  // null entries are skipped
        rec::AddSubElement(w, b);
        rec::AddSubElement(a, a1);
        e1 = Env("e1");
        e2 = Env("e2");
        Log().Clear();
    }
    // The answer is itself the environment pointer. It is borrowed, so the caller has nothing to
    // release.
    Handle* EnvOf(Handle* h) { return H(Elem(h, ELEM_GET_ENV)); }
    Handle *w, *a, *b, *a1, *e1, *e2;
};

TEST_F(EnvTest, SetEnvMarksBothEnvironmentsAndHandsItDown) {
    // The word works both ways: it carries the new environment in and the previous one out. It has
    // to be refilled before each further call, as is done below.
    Handle* word = e1;
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_EQ(word, nullptr) << "the previous environment comes back";
    for (Handle* h : {w, a, b, a1}) EXPECT_EQ(EnvOf(h), e1) << rec::Label(h);
    // The order is depth first: an element marks its environment before its children receive
    // theirs, and a1 is finished before b starts. With no previous environment there are only two
    // marks per element.
    EXPECT_THAT(Log().Lines({"ENV_MARK_REBUILD", "ENV_MARK_REDRAW", "ELEM_SET_ENV"}),
                ElementsAre("w ELEM_SET_ENV e1", "e1 ENV_MARK_REBUILD", "e1 ENV_MARK_REDRAW",
                            "a ELEM_SET_ENV e1", "e1 ENV_MARK_REBUILD", "e1 ENV_MARK_REDRAW",
                            "a1 ELEM_SET_ENV e1", "e1 ENV_MARK_REBUILD", "e1 ENV_MARK_REDRAW",
                            "b ELEM_SET_ENV e1", "e1 ENV_MARK_REBUILD", "e1 ENV_MARK_REDRAW"));
    EXPECT_EQ(KZRetainCount(e1), 1) << "environments are borrowed";

    Log().Clear();
    word = e2;
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_EQ(word, e1);
    // The count is asked once and then indexes 0 to 2 are fetched, the null entry among them.
    EXPECT_THAT(Log().LinesOf("w"), ElementsAre("w ELEM_SET_ENV e2", "w ELEM_COUNT_SUBELEMS",
                                                "w ELEM_GET_SUBELEM 0", "w ELEM_GET_SUBELEM 1",
                                                "w ELEM_GET_SUBELEM 2", "w F20:5"));
    const auto marks = Log().Lines({"ENV_MARK_REBUILD", "ENV_MARK_REDRAW"});
    // Each element marks the old environment for rebuild and the new one for rebuild and redraw,
    // so 3 marks times 4 elements make 12.
    ASSERT_EQ(marks.size(), 12u) << "three marks for each of the four elements";
    EXPECT_THAT(std::vector<std::string>(marks.begin(), marks.begin() + 3),
                ElementsAre("e1 ENV_MARK_REBUILD", "e2 ENV_MARK_REBUILD", "e2 ENV_MARK_REDRAW"));

    Log().Clear();
    word = nullptr;
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_EQ(word, e2);
    for (Handle* h : {w, a, b, a1}) EXPECT_EQ(EnvOf(h), nullptr);
    // With no new environment, only the old one's rebuild mark is left, once per element.
    EXPECT_EQ(Log().Count("e2 ENV_MARK_REBUILD"), 4);
    EXPECT_THAT(Log().Lines({"ENV_MARK_REDRAW"}), IsEmpty());
}

TEST_F(EnvTest, SetEnvToTheSameEnvironmentOrWithoutAWordDoesNothing) {
    Handle* word = e1;
    Elem(w, ELEM_SET_ENV, 0, W(&word));
    Log().Clear();
    word = e1;
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 0);
    EXPECT_EQ(word, e1);
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, 0), 0);
    EXPECT_THAT(Log().Lines({"ENV_MARK_REBUILD", "ENV_MARK_REDRAW", "ELEM_GET_SUBELEM"}), IsEmpty());
}

TEST_F(EnvTest, AChildThatAlreadyHasTheEnvironmentKeepsItsSubtreeUnvisited) {
    Handle* word = e1;
    Elem(a, ELEM_SET_ENV, 0, W(&word));  // a and a1 now have e1
    word = nullptr;
    // Makes a and a1 disagree. Without that difference, a skipped subtree could not be told from
    // one that was visited and already matched.
    Elem(a1, ELEM_SET_ENV, 0, W(&word));  // a1 back to none, below a which has e1
    Log().Clear();
    word = e1;
    // w answers 1 for its own change, even though its child a had nothing to change.
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_THAT(Log().LinesOf("a1"), IsEmpty()) << "a answered 0 and its subtree was not visited";
    EXPECT_EQ(EnvOf(a1), nullptr);
    EXPECT_EQ(EnvOf(b), e1);
}

TEST_F(EnvTest, TheWordIsRefilledForEveryChild) {
    // Gives a an environment other than the one coming from w, so that what a writes back into the
    // word can be recognised if it leaks to b.
    Handle* word = e2;
    Elem(a, ELEM_SET_ENV, 0, W(&word));  // a's previous environment will be e2
    word = e1;
    Elem(w, ELEM_SET_ENV, 0, W(&word));
    EXPECT_EQ(EnvOf(a), e1);
    EXPECT_EQ(EnvOf(b), e1) << "b must not receive what a wrote back (e2)";
}

TEST_F(EnvTest, LoadStoresTheEnvironmentDirectly) {
    LoadContext context{};
    context.environment = e1;
    Elem(w, ELEM_LOAD, 0, W(&context));
    EXPECT_EQ(EnvOf(w), e1);
    EXPECT_EQ(EnvOf(a), nullptr) << "nothing is passed down";
    EXPECT_THAT(Log().Lines({"ENV_MARK_REBUILD", "ENV_MARK_REDRAW"}), IsEmpty());
    EXPECT_EQ(Elem(w, ELEM_LOAD, 0, 0), 0) << "no context, no load";
}

TEST_F(EnvTest, RedrawEnvAnswersTheEnvironmentsAnswer) {
    EXPECT_EQ(Elem(w, ELEM_REDRAW_ENV), 0) << "no environment";
    EXPECT_THAT(Log().Lines({"ENV_MARK_REDRAW"}), IsEmpty());
    Handle* word = e1;
    Elem(w, ELEM_SET_ENV, 0, W(&word));
    Log().Clear();
    EXPECT_EQ(Elem(w, ELEM_REDRAW_ENV), 1);
    EXPECT_THAT(Log().Lines({"ENV_MARK_REDRAW"}), ElementsAre("e1 ENV_MARK_REDRAW"));
}

// ---- containers: ELEM_ATTACH_TO and ELEM_MOVE_TO against containers that record ----

class ContainerTest : public rec::RecordingTest {
protected:
    // A container stand-in that takes a reference on insertion and gives it up on removal,
    // setting and clearing the parent as a catalog does.
    Handle* Container(const std::string& label, bool refuseInsert = false) {
        // The hook fills *result and returns true for a message it has dealt with; false leaves
        // the message to the widget's own handling. The flag is captured by value because the hook
        // outlives this call.
        Handle* c = Widget(label);
        rec::SetHook(c, [refuseInsert](Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                       KZWord b, KZWord* result) {
            if (family != FAM_CATA) return false;
            if (selector == CATA_INSERT) {
                *result = refuseInsert ? 0 : 1;
                // A refusal takes no reference and leaves the parent alone, so the element stays
                // exactly as it arrived.
                if (refuseInsert) return true;
                KZRetain(H(a));
                KZInterface(H(a), FAM_ELEM, ELEM_SET_PARENT, 0, W(self));
                return true;
            }
            // Removal carries the element in b, whereas insertion carries it in a.
            if (selector == CATA_REMOVE) {
                // The parent is cleared while the reference is still held. The release that
                // follows may be the last one, and a message sent after it would reach a destroyed
                // element.
                KZInterface(H(b), FAM_ELEM, ELEM_SET_PARENT, 0, 0);
                KZRelease(H(b));
                *result = 1;
                return true;
            }
            return false;
        });
        return c;
    }
    Handle* ParentOf(Handle* e) {
        Handle* p = nullptr;
        Elem(e, ELEM_GET_PARENT, 0, W(&p));
        return p;
    }
};

TEST_F(ContainerTest, AttachLeavesTheOldContainerThenEntersTheNew) {
    Handle* c1 = Container("c1");
    Handle* c2 = Container("c2");
    Handle* e = Element("e");
    EXPECT_EQ(Elem(e, ELEM_ATTACH_TO, W(c1), CATA_POS_LAST), 1);
    EXPECT_EQ(KZRetainCount(e), 2) << "from none into a container: one more";
    Log().Clear();
    EXPECT_EQ(Elem(e, ELEM_ATTACH_TO, W(c2), CATA_POS_FIRST), 1);
    // Insertion is logged as F20:0x80000001 and removal as F20:0x80000002. Removal must come
    // first: since it clears the parent, removing from c1 after entering c2 would wipe out the
    // link to c2.
    EXPECT_THAT(Log().Lines({"F20:0x80000001", "F20:0x80000002"}),
                ElementsAre("c1 F20:0x80000002", "c2 F20:0x80000001"));
    for (const rec::Entry& entry : Log().Entries()) {
        if (entry.what == "F20:0x80000002") {
            EXPECT_EQ(entry.b, W(e));
        }
        if (entry.what == "F20:0x80000001") {
            EXPECT_EQ(entry.a, W(e));
            EXPECT_EQ(entry.b, CATA_POS_FIRST);
        }
    }
    EXPECT_EQ(ParentOf(e), c2);
    EXPECT_EQ(KZRetainCount(e), 2);
    // Out of every container: the container's reference is gone with it.
    EXPECT_EQ(Elem(e, ELEM_ATTACH_TO, 0, 0), 1);
    EXPECT_EQ(ParentOf(e), nullptr);
    EXPECT_EQ(KZRetainCount(e), 1);
}

TEST_F(ContainerTest, AttachToNoContainerReleasesAnElementOnlyTheContainerHeld) {
    Handle* c = Container("c");
    // Made without handing the reference to the fixture, so the test may release it itself. The
    // count runs 1 when made, 2 once attached, 1 after the release below and 0 on leaving c, which
    // triggers FINISH.
    Handle* e = rec::MakeWidget("e");
    Elem(e, ELEM_ATTACH_TO, W(c), CATA_POS_LAST);
    KZRelease(e);  // only c holds it now
    Log().Clear();
    EXPECT_EQ(Elem(e, ELEM_ATTACH_TO, 0, 0), 1);
    EXPECT_THAT(Log().Lines({"FINISH"}), ElementsAre("e FINISH"));
}

TEST_F(ContainerTest, MoveKeepsTheCallersCountInEveryDirection) {
    Handle* c1 = Container("c1");
    Handle* c2 = Container("c2");
    Handle* e = Element("e");
    // From none into c1: the caller's reference becomes c1's.
    KZRetain(e);
    // The insertion raises the count from 2 to 3 and the move gives one back, so the caller's
    // extra reference is used up. ELEM_ATTACH_TO does no such balancing and leaves one more.
    EXPECT_EQ(Elem(e, ELEM_MOVE_TO, W(c1), CATA_POS_LAST), 1);
    EXPECT_EQ(KZRetainCount(e), 2);
    EXPECT_EQ(ParentOf(e), c1);
    // Between two containers: nothing changes.
    EXPECT_EQ(Elem(e, ELEM_MOVE_TO, W(c2), CATA_POS_LAST), 1);
    // Leaving c1 and entering c2 cancel out, so here the move has nothing to correct.
    EXPECT_EQ(KZRetainCount(e), 2);
    EXPECT_EQ(ParentOf(e), c2);
    // Out into none: c2's reference goes to the caller.
    EXPECT_EQ(Elem(e, ELEM_MOVE_TO, 0, 0), 1);
    // c2 gives up its reference on removal, so the move has to make up for it. The caller now owns
    // that reference and releases it below.
    EXPECT_EQ(KZRetainCount(e), 2);
    EXPECT_EQ(ParentOf(e), nullptr);
    KZRelease(e);
}

TEST_F(ContainerTest, MoveBalancesAtMostTwice) {
    // A container that takes three references on insertion: the balancing gives back two and
    // stops, leaving one more than before.
    Handle* greedy = Widget("greedy");
    rec::SetHook(greedy, [](Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord,
                            KZWord* result) {
        if (family != FAM_CATA || selector != CATA_INSERT) return false;
        for (int i = 0; i < 3; ++i) KZRetain(H(a));
        KZInterface(H(a), FAM_ELEM, ELEM_SET_PARENT, 0, W(self));
        *result = 1;
        return true;
    });
    Handle* e = Element("e");
    EXPECT_EQ(Elem(e, ELEM_MOVE_TO, W(greedy), CATA_POS_LAST), 1);
    EXPECT_EQ(KZRetainCount(e), 3) << "1 + 3 taken - 2 given back";
    // This container handles insertion only, so the parent link and the surplus are undone by
    // hand: 3 minus 2 leaves the one reference the fixture gives up.
    Elem(e, ELEM_SET_PARENT, 0, 0);
    KZRelease(e);  // the two the container will never give back
    KZRelease(e);
}

TEST_F(ContainerTest, ARefusedInsertionStillAnswersOneAndLeavesTheElementOutside) {
    Handle* c1 = Container("c1");
    Handle* refusing = Container("r", true);
    Handle* e = Element("e");
    Elem(e, ELEM_ATTACH_TO, W(c1), CATA_POS_LAST);
    // The element has already left c1 when the new container refuses, and it is not put back: the
    // count drops from 2 to 1. An answer of 1 therefore does not prove that the element was
    // inserted.
    EXPECT_EQ(Elem(e, ELEM_ATTACH_TO, W(refusing), W(c1)), 1);
    EXPECT_EQ(ParentOf(e), nullptr);
    EXPECT_EQ(KZRetainCount(e), 1);
    // A null element answers 0.
    EXPECT_EQ(KZInterface(nullptr, FAM_ELEM, ELEM_MOVE_TO, W(c1), 0), 0);
}

// ---- ticks ----

TEST_F(ElementTest, TimerBitRecordsTheSubscriptionOnce) {
    Handle* e = Element("e");
    // Unsubscribing without a subscription is accepted and leaves the flags alone.
    EXPECT_EQ(Elem(e, ELEM_TIMER_OFF), 0);
    EXPECT_EQ(Flags(e), 0u);
    EXPECT_EQ(Elem(e, ELEM_TIMER_ON), 0);
    EXPECT_EQ(Flags(e), EF_TIMER);
    EXPECT_EQ(Elem(e, ELEM_TIMER_ON), 0);
    EXPECT_EQ(Flags(e), EF_TIMER);
    // One OFF ends what two ONs started, so the bit is a plain state and not a count.
    EXPECT_EQ(Elem(e, ELEM_TIMER_OFF), 0);
    EXPECT_EQ(Flags(e), 0u);
    Elem(e, ELEM_TIMER_ON);  // destroyed while subscribed: finish ends the subscription
}

// ---- copies ----

TEST_F(ElementTest, ACopyIsADetachedPrivateElementWithoutSlotBits) {
    Handle* p = Element("p");
    Handle* env = Env("env");
    Handle* e = Element("e");
    Elem(e, ELEM_SET_NAME, W("button"));
    Elem(e, ELEM_SET_TAG, 31);
    Elem(e, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 8);
    Elem(e, ELEM_SET_PARENT, 0, W(p));
    Handle* word = env;
    Elem(e, ELEM_SET_ENV, 0, W(&word));
    const uint8_t bind[4] = {1, 0, 1, 0};
    Elem(e, ELEM_SET_BIND, 0, W(bind));
    Elem(e, ELEM_SHOW, 1);
    Elem(e, ELEM_ENABLE, 1);
    Elem(e, ELEM_TIMER_ON);
    Elem(e, ELEM_NOTIFY, EV_MOUSE_ENTER, 0);
    Elem(e, ELEM_NOTIFY, EV_LBUTTON_DOWN, 0);
    // Sets the geometry directly, as well as bits the messages above did not set, so that every
    // group of copied or dropped fields holds something other than zero.
    ElementData* source = OwnElementData(e);
    source->pos = KZPoint{10, 20};
    source->size = KZSize{30, 40};
    source->designPos = KZPoint{1, 2};
    source->designSize = KZSize{3, 4};
    source->flags |= EF_CAPTURED | EF_FOCUSED | kOther;

    // The copy arrives with one reference of its own, which Own passes to the fixture for cleanup.
    Handle* copy = Own(KZCopyObject(e));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(KZRetainCount(copy), 1);
    char name[256];
    EXPECT_EQ(Elem(copy, ELEM_GET_NAME, W(name)), 6);
    EXPECT_STREQ(name, "button");
    KZWord tag = 0;
    Elem(copy, ELEM_GET_TAG, 0, W(&tag));
    EXPECT_EQ(tag, 31);
    EXPECT_EQ(Elem(copy, ELEM_GET_VISIBILITY), TRI_ON);
    EXPECT_EQ(Elem(copy, ELEM_GET_ENABLE), TRI_ON);
    // Of the source's flags, only visible, enabled and the unknown bit survive. Timer, hover,
    // pressed, captured and focused are dropped, as they describe the source's own subscription
    // and input state.
    EXPECT_EQ(Flags(copy), EF_VISIBLE | EF_ENABLED | kOther);
    EXPECT_EQ(Elem(copy, ELEM_GET_ENV), 0);
    Handle* parent = H(1);
    Elem(copy, ELEM_GET_PARENT, 0, W(&parent));
    EXPECT_EQ(parent, nullptr);
    ElementCallback cb = rec::RecordingCallback;
    KZWord user = 1;
    Elem(copy, ELEM_GET_CALLBACK, W(&cb), W(&user));
    EXPECT_EQ(cb, nullptr);
    EXPECT_EQ(user, 0);
    const ElementData* target = OwnElementData(copy);
    EXPECT_NE(target, source) << "a body of its own";
    EXPECT_EQ(target->pos.x, 10);
    EXPECT_EQ(target->size.cy, 40);
    EXPECT_EQ(target->designPos.y, 2);
    EXPECT_EQ(target->designSize.cx, 3);
    EXPECT_EQ(target->bind[2], 1);

    // The copy subscribes when asked, since it starts unsubscribed.
    Elem(copy, ELEM_TIMER_ON);
    EXPECT_EQ(Flags(copy) & EF_TIMER, EF_TIMER);
    // Changes through one handle are not seen through the other.
    Elem(copy, ELEM_SET_NAME, W("other"));
    Elem(e, ELEM_GET_NAME, W(name));
    EXPECT_STREQ(name, "button");
    // Making and changing the copy must not disturb the source, so the bits dropped from the copy
    // are still set here.
    EXPECT_EQ(Flags(e) & (EF_HOVER | EF_PRESSED | EF_TIMER), EF_HOVER | EF_PRESSED | EF_TIMER);
}

TEST_F(ElementTest, ACopyThatCannotGetABodyOfItsOwnIsRefused) {
    Handle* e = Element("e");
    Elem(e, ELEM_SET_NAME, W("keep"));
    // The element becomes its own parent to give the link a recognisable non-null value. The link
    // is borrowed, so this makes no reference cycle and the count stays at 1.
    Elem(e, ELEM_SET_PARENT, 0, W(e));
    // Failures are switched on just around the copy and off right after it, so that the checks and
    // the cleanup can allocate again.
    PlatFailAllocations(1, 1);
    Handle* copy = KZCopyObject(e);
    PlatFailAllocations(0, 0);
    EXPECT_EQ(copy, nullptr);
    char name[256];
    Elem(e, ELEM_GET_NAME, W(name));
    EXPECT_STREQ(name, "keep");
    Handle* parent = nullptr;
    Elem(e, ELEM_GET_PARENT, 0, W(&parent));
    EXPECT_EQ(parent, e) << "the source's data was not cleared through a shared body";
    EXPECT_EQ(KZRetainCount(e), 1);
    // Breaks the link to itself before the fixture lets the element go.
    Elem(e, ELEM_SET_PARENT, 0, 0);
}

}  // namespace

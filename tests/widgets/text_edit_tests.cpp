// The text field's editing model alone: tables of edits with the text, anchor and caret they
// leave, in UTF-16 units, surrogate pairs never split.
#include <gtest/gtest.h>

#include <string>

#include "text_edit.h"

namespace {

using kzw::Text16;
using kzw::TextEdit;

// One step of a script: "t:TEXT" types TEXT (a run of typing), "p:TEXT" pastes it, and the
// words below move, select and delete; "S-" holds Shift, "C-" Ctrl.
void Script(TextEdit* e, const std::u16string& script) {
    size_t i = 0;
    while (i < script.size()) {
        size_t end = script.find(u' ', i);
        if (end == std::u16string::npos) end = script.size();
        std::u16string step = script.substr(i, end - i);
        i = end + 1;
        if (step.compare(0, 2, u"t:") == 0) {
            // One character at a time, a pair as one, as the field hands them on.
            const Text16 typed = step.substr(2);
            for (size_t k = 0; k < typed.size(); ++k) {
                Text16 one(1, typed[k] == u'~' ? u' ' : typed[k]);
                if (kzw::IsHighSurrogate(typed[k]) && k + 1 < typed.size()) one.push_back(typed[++k]);
                e->Insert(one, true);
            }
            continue;
        }
        if (step.compare(0, 2, u"p:") == 0) {
            e->Insert(step.substr(2), false);
            continue;
        }
        bool shift = false, ctrl = false;
        for (;;) {
            if (step.compare(0, 2, u"S-") == 0) shift = true;
            else if (step.compare(0, 2, u"C-") == 0) ctrl = true;
            else break;
            step = step.substr(2);
        }
        if (step == u"left") e->MoveLeft(ctrl, shift);
        else if (step == u"right") e->MoveRight(ctrl, shift);
        else if (step == u"home") e->MoveHome(shift);
        else if (step == u"end") e->MoveEnd(shift);
        else if (step == u"back") e->DeleteBackward(ctrl);
        else if (step == u"del") e->DeleteForward(ctrl);
        else if (step == u"all") e->SelectAll();
        else if (step == u"undo") e->Undo();
        else if (step.compare(0, 5, u"word:") == 0) e->SelectWord(std::stoi(std::string(step.begin() + 5, step.end())));
        else if (step.compare(0, 3, u"at:") == 0) e->Place(std::stoi(std::string(step.begin() + 3, step.end())), shift);
        else FAIL() << "unknown step";
    }
}

struct Case {
    const char16_t* script;
    const char16_t* text;
    int32_t anchor, caret;
};

const Case kCases[] = {
    {u"t:hello", u"hello", 5, 5},
    {u"t:hello left left back", u"helo", 2, 2},
    {u"t:hello home del", u"ello", 0, 0},
    {u"t:hello home right S-right S-right", u"hello", 1, 3},
    {u"t:hello S-left S-left t:P", u"helP", 4, 4},
    {u"t:hello S-home del", u"", 0, 0},
    {u"t:hello S-left S-left left", u"hello", 3, 3},   // a selection collapses to its start
    {u"t:hello S-left S-left right", u"hello", 5, 5},  // or its end
    {u"t:one~two~three C-back", u"one two ", 8, 8},
    {u"t:one~two~three C-back C-back", u"one ", 4, 4},
    {u"t:one~two~~ C-back", u"one ", 4, 4},              // blanks go with the word before
    {u"t:one~two~three C-left C-left", u"one two three", 4, 4},
    {u"t:one~two~three home C-right", u"one two three", 4, 4},
    {u"t:one~two~three home C-right C-right C-right", u"one two three", 13, 13},
    {u"t:one~two~three home C-del", u"two three", 0, 0},
    {u"t:a,b home C-right", u"a,b", 1, 1},               // punctuation is a word of its own
    {u"t:one~two home C-S-right", u"one two", 0, 4},
    {u"t:hello all t:z", u"z", 1, 1},
    {u"t:one~two~three word:5", u"one two three", 4, 7},
    {u"t:one~two~three word:13", u"one two three", 8, 13},  // at the end: the last word
    {u"t:one~~two word:3", u"one  two", 3, 5},              // a run of blanks
    // Surrogate pairs: one character to the caret, to deletion and to selection.
    {u"t:a\U0001F600b left left", u"a\U0001F600b", 1, 1},
    {u"t:a\U0001F600b left back", u"ab", 1, 1},
    {u"t:a\U0001F600b home right del", u"ab", 1, 1},
    {u"t:a\U0001F600b home right S-right", u"a\U0001F600b", 1, 3},
    {u"t:a\U0001F600b at:2", u"a\U0001F600b", 1, 1},        // inside a pair: its start
    {u"t:a\U0001F600b home S-at:2", u"a\U0001F600b", 0, 1},
    {u"t:x\U0001F600\U0001F601 word:2", u"x\U0001F600\U0001F601", 0, 5},
    // Lone halves and control characters never go in.
    {u"p:a\xD800z\xDC00\x01\x7F\ty", u"azy", 3, 3},
    // Undo: a run of typing is one step, a second undo redoes it.
    {u"t:abc undo", u"", 0, 0},
    {u"t:abc undo undo", u"abc", 3, 3},
    {u"t:abc left back undo", u"abc", 2, 2},
    {u"t:abc left t:X t:Y undo", u"abc", 2, 2},
    {u"t:ab left t:X right t:Y undo", u"aXb", 3, 3},  // moving ends the run
    {u"t:abc all p:Q undo", u"abc", 0, 3},
    {u"t:abc all p:Q undo undo", u"Q", 1, 1},
    {u"undo", u"", 0, 0},
};

TEST(TextEditTest, EditsLeaveTheTextAnchorAndCaretTheyShould) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.script, c.script + std::char_traits<char16_t>::length(c.script)).c_str());
        TextEdit e;
        Script(&e, c.script);
        EXPECT_TRUE(e.text() == c.text);
        EXPECT_EQ(e.anchor(), c.anchor);
        EXPECT_EQ(e.caret(), c.caret);
        EXPECT_EQ(e.points(), kzw::CountPoints(e.text().data(), e.text().size()));
    }
}

TEST(TextEditTest, TheLimitCountsCharactersAndCutsOnlyWhatComesIn) {
    struct LimitCase {
        int32_t limit;
        const char16_t* script;
        const char16_t* text;
    } cases[] = {
        {3, u"t:abcdef", u"abc"},
        {3, u"p:abcdef", u"abc"},
        {3, u"t:\U0001F600\U0001F600\U0001F600\U0001F600", u"\U0001F600\U0001F600\U0001F600"},
        {3, u"t:ab p:\U0001F600\U0001F600", u"ab\U0001F600"},
        {3, u"t:abc all p:xyzw", u"xyz"},      // the selection makes room first
        {3, u"t:abc left back t:XY", u"aXc"},  // and deleting
        {0, u"t:abcdef", u"abcdef"},
    };
    for (const LimitCase& c : cases) {
        TextEdit e;
        e.setMaxLength(c.limit);
        Script(&e, c.script);
        EXPECT_TRUE(e.text() == c.text) << c.limit;
    }
    // A host's text longer than the limit is kept whole; typing adds nothing to it.
    TextEdit e;
    e.setMaxLength(2);
    e.SetText(u"long");
    EXPECT_TRUE(e.text() == u"long");
    EXPECT_FALSE(e.Insert(u"x", true));
    EXPECT_FALSE(e.canUndo());
}

}  // namespace

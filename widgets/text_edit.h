// The editing model of the text field: UTF-16 text with a caret and a selection anchor, one
// level of undo, a maximum length in characters. It knows nothing of handles, keys or pixels,
// so that tables of edits can check it alone.
//
// Invariants: 0 <= caret, anchor <= text.size(); neither ever stands between the two halves of
// a surrogate pair; points is the number of characters (a pair counts once) of text.
#pragma once

#include <stdint.h>

#include <string>

namespace kzw {

using Text16 = std::u16string;

class TextEdit {
public:
    const Text16& text() const { return text_; }
    int32_t caret() const { return caret_; }
    int32_t anchor() const { return anchor_; }
    int32_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int32_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    int32_t points() const { return points_; }
    // 0: no limit. Text longer than a new limit is kept; only what is inserted is cut.
    void setMaxLength(int32_t characters) { maxLength_ = characters < 0 ? 0 : characters; }
    int32_t maxLength() const { return maxLength_; }

    // Replaces everything, caret at the end; forgets the undo step.
    void SetText(const Text16& text);
    // The selection replaced by text (cut at the limit, never within a pair, lone surrogates
    // and control characters left out). A run of typing is one undo step. Answers whether the
    // text changed.
    bool Insert(const Text16& text, bool typing);
    // Backspace / Delete: the selection, else one character (word: to the word's edge).
    bool DeleteBackward(bool word);
    bool DeleteForward(bool word);
    // Moves the caret; extend keeps the anchor (Shift), else the selection collapses.
    void MoveLeft(bool word, bool extend);
    void MoveRight(bool word, bool extend);
    void MoveHome(bool extend) { Place(0, extend); }
    void MoveEnd(bool extend) { Place(static_cast<int32_t>(text_.size()), extend); }
    // Caret to index (snapped out of a pair); extend keeps the anchor.
    void Place(int32_t index, bool extend);
    void SelectAll();
    // The word (or run of blanks, or of other marks) around index.
    void SelectWord(int32_t index);
    // The selected text (empty when none).
    Text16 Selected() const;
    // Swaps the text with the one before the last edit: a second undo redoes it.
    bool Undo();
    bool canUndo() const { return canUndo_; }
    // Ends a run of typing: the next character typed starts a new undo step.
    void EndTyping() { typing_ = false; }

    // A position that is not inside a surrogate pair: index moved back onto the pair's start.
    int32_t Snap(int32_t index) const;
    int32_t PreviousStop(int32_t index) const;  // one character back
    int32_t NextStop(int32_t index) const;      // one character on
    int32_t PreviousWord(int32_t index) const;  // start of the word before index
    int32_t NextWord(int32_t index) const;      // start of the next word (Windows' Ctrl+Right)

private:
    void Remember();
    void Replace(int32_t from, int32_t to, const Text16& with);

    Text16 text_;
    int32_t caret_ = 0, anchor_ = 0, points_ = 0, maxLength_ = 0;
    // The undo step: the state before the last edit.
    Text16 undoText_;
    int32_t undoCaret_ = 0, undoAnchor_ = 0, undoPoints_ = 0;
    bool canUndo_ = false, typing_ = false;
};

// Characters of UTF-16 text (a pair counts once; a lone surrogate counts once).
int32_t CountPoints(const char16_t* text, size_t length);
bool IsHighSurrogate(char16_t c);
bool IsLowSurrogate(char16_t c);

}  // namespace kzw

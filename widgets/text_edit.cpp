/*
 * Holds the text of an edit field in UTF-16 with a caret, an anchor and one undo step. Positions
 * are code units, but the length limit and points_ count characters, a surrogate pair being one.
 * Typing, deleting and SetText all put their text in through Replace, which filters it and
 * collapses the selection. Callers therefore save the undo state from before that call. typing_
 * marks a run of typed characters that share one undo step; moving the caret, deleting or undoing
 * ends it.
 */
#include "text_edit.h"

#include <utility>

namespace kzw {
namespace {

enum CharClass { CLASS_BLANK, CLASS_WORD, CLASS_MARK };

// Blanks separate words; ASCII punctuation makes words of its own; every other character
// (letters, digits, the underscore, everything beyond ASCII) belongs to a word.
CharClass ClassOf(char16_t c) {
    if (c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B))
        return CLASS_BLANK;
    if (c < 0x80 && c != '_' && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                  (c >= 'A' && c <= 'Z')))
        return CLASS_MARK;
    return CLASS_WORD;
}

// Covers tabs and line breaks as well as DEL and the range 0x80 to 0x9F. Replace drops them all,
// so the text stays on one line.
bool Control(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A surrogate without its partner counts as one character.
int32_t CountPoints(const char16_t* text, size_t length) {
    int32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1])) ++i;
        ++n;
    }
    return n;
}

// Clamps an index to the text and moves one that falls inside a surrogate pair back to the pair's
// start, so that no edit or caret splits a character.
int32_t TextEdit::Snap(int32_t index) const {
    const int32_t size = static_cast<int32_t>(text_.size());
    if (index <= 0) return 0;
    if (index >= size) return size;
    if (IsLowSurrogate(text_[index]) && IsHighSurrogate(text_[index - 1])) return index - 1;
    return index;
}

int32_t TextEdit::PreviousStop(int32_t index) const {
    index = Snap(index);
    if (index <= 0) return 0;
    // With a pair at 1 and 2, stepping back from 3 tries 2, which Snap turns into 1: the whole
    // pair is crossed.
    return Snap(index - 1);
}

int32_t TextEdit::NextStop(int32_t index) const {
    const int32_t size = static_cast<int32_t>(text_.size());
    index = Snap(index);
    if (index >= size) return size;
    if (IsHighSurrogate(text_[index]) && index + 1 < size && IsLowSurrogate(text_[index + 1]))
        return index + 2;
    return index + 1;
}

// Skips blanks to the left, then one run of a single class. In "foo, bar" it goes from 8 to 5,
// then to 3, the start of the comma, then to 0.
int32_t TextEdit::PreviousWord(int32_t index) const {
    index = Snap(index);
    while (index > 0 && ClassOf(text_[PreviousStop(index)]) == CLASS_BLANK) index = PreviousStop(index);
    if (index == 0) return 0;
    const CharClass kind = ClassOf(text_[PreviousStop(index)]);
    while (index > 0 && ClassOf(text_[PreviousStop(index)]) == kind) index = PreviousStop(index);
    return index;
}

// Skips the rest of the run at the index and then the blanks after it, so it stops where the next
// word starts: in "foo, bar" from 0 to 3, then to 5. Starting on a blank, it skips only blanks.
int32_t TextEdit::NextWord(int32_t index) const {
    const int32_t size = static_cast<int32_t>(text_.size());
    index = Snap(index);
    if (index < size && ClassOf(text_[index]) != CLASS_BLANK) {
        const CharClass kind = ClassOf(text_[index]);
        while (index < size && ClassOf(text_[index]) == kind) index = NextStop(index);
    }
    while (index < size && ClassOf(text_[index]) == CLASS_BLANK) index = NextStop(index);
    return index;
}

// Starts afresh: the undo step is dropped, so Undo can't bring back the text before this call, and
// the caret ends up after the new text.
void TextEdit::SetText(const Text16& text) {
    text_.clear();
    points_ = 0;
    caret_ = anchor_ = 0;
    canUndo_ = typing_ = false;
    undoText_.clear();
    // Through the same filter as typing, without the limit: a host's text is kept whole.
    const int32_t limit = maxLength_;
    maxLength_ = 0;
    Replace(0, 0, text);
    maxLength_ = limit;
    typing_ = false;
}

// Must run before Replace, which overwrites the caret and the anchor. It discards the step saved
// earlier, so call it only when an edit is certain.
void TextEdit::Remember() {
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    undoPoints_ = points_;
    canUndo_ = true;
}

// Expects from and to in order, within the text and on character boundaries. Whatever the filter
// refuses, the old range is still removed.
void TextEdit::Replace(int32_t from, int32_t to, const Text16& with) {
    const int32_t removed = CountPoints(text_.data() + from, static_cast<size_t>(to - from));
    // What may go in: no control characters, no lone surrogates, and at most what the limit
    // leaves room for, counted in characters.
    Text16 clean;
    clean.reserve(with.size());
    // Characters about to be removed free their room: with a limit of 5, 4 characters in the text
    // and 2 of them replaced, 3 may go in. A limit of 0 means none. If the text already exceeds
    // the limit, room may be negative and nothing is added.
    int32_t room = maxLength_ > 0 ? maxLength_ - (points_ - removed) : INT32_MAX;
    for (size_t i = 0; i < with.size() && room > 0; ++i) {
        const char16_t c = with[i];
        // A pair goes in whole and uses one place; a high surrogate without its partner is
        // skipped.
        if (IsHighSurrogate(c)) {
            if (i + 1 < with.size() && IsLowSurrogate(with[i + 1])) {
                clean.push_back(c);
                clean.push_back(with[++i]);
                --room;
            }
            continue;
        }
        if (IsLowSurrogate(c) || Control(c)) continue;
        clean.push_back(c);
        --room;
    }
    text_.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), clean);
    points_ += CountPoints(clean.data(), clean.size()) - removed;
    caret_ = anchor_ = from + static_cast<int32_t>(clean.size());
}

bool TextEdit::Insert(const Text16& text, bool typing) {
    // Empty text is still an edit when there is a selection: it deletes it.
    if (text.empty() && !hasSelection()) return false;
    const size_t oldSize = text_.size();
    const int32_t from = selectionStart(), to = selectionEnd();
    // A run of typed characters at the caret is one undo step; anything else starts one.
    const bool continues = typing && typing_ && !hasSelection();
    if (!continues) {
        // Remembered only when the edit changes something: a refused character keeps the step.
        const Text16 saved = text_;
        const int32_t c = caret_, a = anchor_, p = points_;
        Replace(from, to, text);
        // Replace has already collapsed the selection, so caret and anchor are put back. Replacing
        // a selection with identical text ends here too.
        if (text_ == saved) {
            caret_ = c;
            anchor_ = a;
            return false;
        }
        undoText_ = saved;
        undoCaret_ = c;
        undoAnchor_ = a;
        undoPoints_ = p;
        canUndo_ = true;
        typing_ = typing;
        return true;
    }
    // Nothing is saved here: the undo step still holds the text from before the first character of
    // the run, so one Undo removes the whole run.
    Replace(from, to, text);
    // With no selection, the text can only grow, so comparing sizes is enough.
    return text_.size() != oldSize;
}

// A selection is deleted as it is, whatever word says. The typing run ends even when nothing is
// deleted.
bool TextEdit::DeleteBackward(bool word) {
    typing_ = false;
    if (hasSelection()) {
        Remember();
        Replace(selectionStart(), selectionEnd(), Text16());
        return true;
    }
    const int32_t from = word ? PreviousWord(caret_) : PreviousStop(caret_);
    // At the start of the text the call returns before Remember, so the earlier undo step
    // survives.
    if (from == caret_) return false;
    Remember();
    Replace(from, caret_, Text16());
    return true;
}

bool TextEdit::DeleteForward(bool word) {
    typing_ = false;
    if (hasSelection()) {
        Remember();
        Replace(selectionStart(), selectionEnd(), Text16());
        return true;
    }
    const int32_t to = word ? NextWord(caret_) : NextStop(caret_);
    if (to == caret_) return false;
    Remember();
    Replace(caret_, to, Text16());
    return true;
}

// With extend the anchor stays where it was, and the selection spans from there to the caret;
// without it the two meet and nothing is selected.
void TextEdit::Place(int32_t index, bool extend) {
    typing_ = false;
    caret_ = Snap(index);
    if (!extend) anchor_ = caret_;
}

void TextEdit::MoveLeft(bool word, bool extend) {
    // Without Shift a selection collapses to its start first, as editors do.
    if (!extend && !word && hasSelection()) return Place(selectionStart(), false);
    // With extend or word, the move starts from the caret, even when a selection exists.
    Place(word ? PreviousWord(caret_) : PreviousStop(caret_), extend);
}

void TextEdit::MoveRight(bool word, bool extend) {
    if (!extend && !word && hasSelection()) return Place(selectionEnd(), false);
    Place(word ? NextWord(caret_) : NextStop(caret_), extend);
}

void TextEdit::SelectAll() {
    typing_ = false;
    anchor_ = 0;
    caret_ = static_cast<int32_t>(text_.size());
}

// Selects the run of one class around the index, so a double blank or a group of punctuation is
// selected just as a word is. The caret ends up at the right end, ready for extending.
void TextEdit::SelectWord(int32_t index) {
    typing_ = false;
    const int32_t size = static_cast<int32_t>(text_.size());
    index = Snap(index);
    if (size == 0) return Place(0, false);
    // At the end, the word before the caret.
    const int32_t at = index >= size ? PreviousStop(size) : index;
    const CharClass kind = ClassOf(text_[at]);
    int32_t start = at, end = NextStop(at);
    while (start > 0 && ClassOf(text_[PreviousStop(start)]) == kind) start = PreviousStop(start);
    while (end < size && ClassOf(text_[end]) == kind) end = NextStop(end);
    anchor_ = start;
    caret_ = end;
}

Text16 TextEdit::Selected() const {
    return text_.substr(static_cast<size_t>(selectionStart()),
                        static_cast<size_t>(selectionEnd() - selectionStart()));
}

// Swaps the current state with the saved one instead of discarding it, so a second call in a row
// redoes the edit. The count of characters must be swapped along with the text, or the limit would
// be reckoned from the wrong length.
bool TextEdit::Undo() {
    if (!canUndo_) return false;
    std::swap(text_, undoText_);
    std::swap(caret_, undoCaret_);
    std::swap(anchor_, undoAnchor_);
    std::swap(points_, undoPoints_);
    typing_ = false;
    return true;
}

}  // namespace kzw

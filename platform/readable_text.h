#pragma once

class QTextEdit;

namespace corvale {

// Makes a read-only text readable with the keyboard, line by line: a
// screen reader follows a caret that the arrow keys move (without one, a
// read-only text is a mere label to it, read once as a whole). The caret
// is drawn only while the text has the keyboard focus and an arrow or
// paging key has been pressed since it came, so that a player of the mouse
// sees the text as ever.
void MakeReadableByKeys(QTextEdit* text);

// Puts the caret at the top of the text, where the reading starts: for
// each opening of the window that holds it.
void ReadFromTop(QTextEdit* text);

}  // namespace corvale

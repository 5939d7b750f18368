/*
 * Keeps the caret of a read-only text working but drawn with no width until a key that moves it is
 * pressed. MakeReadableByKeys sets the text up and gives it an event filter, which goes when the
 * text does.
 */
#include "platform/readable_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace corvale {
namespace {

bool MovesCaret(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
  }
}

// Shows the caret at the first key that moves it, hides it when the focus goes.
class CaretOnKeys final : public QObject {
 public:
  explicit CaretOnKeys(QTextEdit* text) : QObject(text), text_(text) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && MovesCaret(static_cast<QKeyEvent*>(event)->key()))
      text_->setCursorWidth(1);
    else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
      text_->setCursorWidth(0);
    // Not consumed: the same key press goes on to the text, which moves the caret.
    return false;
  }

 private:
  QTextEdit* text_;
};

}  // namespace

void MakeReadableByKeys(QTextEdit* text) {
  text->setReadOnly(true);
  // Set after setReadOnly, which puts interaction flags of its own in place and would replace
  // these.
  text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse |
                                Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
  text->setCursorWidth(0);
  text->installEventFilter(new CaretOnKeys(text));
}

void ReadFromTop(QTextEdit* text) {
  QTextCursor top(text->document());
  top.movePosition(QTextCursor::Start);
  // The new cursor has no selection, so this also drops one left from an earlier reading.
  text->setTextCursor(top);
  text->ensureCursorVisible();
}

}  // namespace corvale

#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace corvale {

// "How to Play": the rules, the controls of the mouse and the keyboard, and
// the Move menu, as a text a screen reader can read; resizable, with a
// Close button.
class THelpForm : public QDialog {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent);

  // The text, as shown (for tests: its plain words).
  QString Text() const;

  QTextEdit* Memo1 = nullptr;   // the text, read-only
  QPushButton* Button1 = nullptr;  // Close

 protected:
  void showEvent(QShowEvent* event) override;

};

}  // namespace corvale

/*
 * Builds the game's modal boxes on a shared dialog class and runs each in a nested event loop, so
 * a call returns only when the player has answered. A typical method makes the box on the stack,
 * adds its fields and buttons, and then runs it, which sizes, centres and shows it. The answer
 * comes from the dialog's result, from widgets that live as long as the box, or from a button
 * signal. The file chooser and forms made elsewhere skip the shared class.
 */
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "pictures/pictures.h"
#include "platform/application.h"

namespace corvale {
namespace {

// A small box: an optional icon beside the text, buttons below, fixed size.
class Box : public QDialog {
 public:
  // Without an active window the parent is null and the box stands on its own. The icon argument
  // has no effect when withIcon is false.
  Box(const QString& title, const QString& text, QStyle::StandardPixmap icon, bool withIcon)
      : QDialog(QApplication::activeWindow()) {
    setWindowTitle(title);
    setWindowFlags(DialogFrame());
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    if (withIcon) {
      auto* picture = new QLabel(this);
      const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
      picture->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(side, side));
      picture->setAlignment(Qt::AlignTop);
      row->addWidget(picture);
    }
    label_ = new QLabel(text, this);
    // Keeps Qt from guessing at rich text, so a message holding something like "<b>" shows those
    // characters.
    label_->setTextFormat(Qt::PlainText);
    // Up to 80 characters the text breaks only at its own line ends; from 81 on the label may wrap
    // it.
    label_->setWordWrap(text.size() > 80);
    row->addWidget(label_, 1);
    outer->addLayout(row);
    buttons_ = new QDialogButtonBox(this);
    buttons_->setCenterButtons(true);
    outer->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The layout keeps the dialog at its size hint, so widgets added later still enlarge the box
    // while the player cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
  }

  QDialogButtonBox* Buttons() { return buttons_; }
  QLabel* Label() { return label_; }

  // A button of the box, with the game's own glyph where it has one.
  QPushButton* Add(QDialogButtonBox::StandardButton which) {
    QPushButton* button = buttons_->addButton(which);
    if (which == QDialogButtonBox::Ok) button->setIcon(ButtonGlyph(BuiltInPicture::OkGlyph));
    if (which == QDialogButtonBox::Cancel) button->setIcon(ButtonGlyph(BuiltInPicture::CancelGlyph));
    return button;
  }
  // The cast holds because the constructor installs a QVBoxLayout. Index 0 is the icon and text
  // row and the buttons come last, so a widget inserted at 1 lands between them.
  QVBoxLayout* Layout() { return static_cast<QVBoxLayout*>(layout()); }

  // Call this after the last widget or button is added: the size and position are worked out once,
  // before the box shows.
  int Run() {
    // Wide enough for the title to show in the frame beside its buttons.
    label_->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    // Must come before the centring, which reads the width and height.
    adjustSize();
    CentreOnScreen(*this);
    return exec();
  }

 private:
  QLabel* label_;
  QDialogButtonBox* buttons_;
};

}  // namespace

Qt::WindowFlags DialogFrame() {
  // CustomizeWindowHint switches off the default title bar hints, so only the ones listed here are
  // asked for.
  return Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // On a 1920 by 1080 screen at the origin the centre is (959, 539), so a 400 by 200 window moves
  // to (759, 439).
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

void QtDialogs::ShowMessage(const QString& text) {
  Box box(ExecutableFileName(), text, QStyle::SP_MessageBoxInformation, false);
  box.Add(QDialogButtonBox::Ok)->setDefault(true);
  box.Run();
}

QString QtDialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
  Box box(caption, prompt, QStyle::SP_MessageBoxQuestion, false);
  auto* edit = new QLineEdit(defaultText, &box);
  edit->setMaxLength(255);
  edit->selectAll();
  box.Layout()->insertWidget(1, edit);
  box.Label()->setBuddy(edit);  // the prompt names the field for screen readers
  box.Add(QDialogButtonBox::Ok)->setDefault(true);
  box.Add(QDialogButtonBox::Cancel);
  edit->setFocus();
  // Cancel, Escape and the close button all give back defaultText, so the caller cannot tell them
  // from an unchanged OK. AskText reports them apart.
  return box.Run() == QDialog::Accepted ? edit->text() : defaultText;
}

bool QtDialogs::ShowWaiting(const QString& text, const std::function<bool()>& finished) {
  // Work that has already ended shows no box at all.
  if (finished()) return true;
  Box box(ApplicationTitle(), text, QStyle::SP_MessageBoxInformation, true);
  QPushButton* quit = box.Buttons()->addButton(QStringLiteral("&Quit Now"), QDialogButtonBox::RejectRole);
  quit->setDefault(true);
  // Asked a few times a second: the save ends on another thread.
  QTimer poll;
  // Runs on this thread inside the box's own event loop. The captured references stay valid
  // because the timer is declared after the box and so is destroyed before it.
  QObject::connect(&poll, &QTimer::timeout, &box, [&] {
    if (finished()) box.accept();
  });
  poll.start(50);
  // False says that the player left the box before a poll saw the end, not that the work failed.
  return box.Run() == QDialog::Accepted;
}

void QtDialogs::ShowModal(QDialog& form) {
  CentreOnScreen(form);
  form.exec();
}

void QtDialogs::ErrorBox(const QString& text) {
  Box box(ApplicationTitle(), text, QStyle::SP_MessageBoxCritical, true);
  box.Add(QDialogButtonBox::Ok)->setDefault(true);
  box.Run();
}

bool QtDialogs::OpenFile(OpenFileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setFileMode(request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(request.Filter);
  // Name filters match in any case: "*.bmp" also shows PICTURE.BMP.
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  // The request keeps its old file name unless a file was chosen, and the empty check guards the
  // call to first().
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.FileName = dialog.selectedFiles().first();
  return true;
}

Dialogs::Answer QtDialogs::AskWithCheckBox(const QString& question, const QString& detail, const QString& yes,
                                           const QString& no, const QString& checkBox) {
  Box box(ApplicationTitle(), question, QStyle::SP_MessageBoxWarning, true);
  QFont bold = box.Label()->font();
  bold.setBold(true);
  box.Label()->setFont(bold);
  auto* consequence = new QLabel(detail, &box);
  consequence->setTextFormat(Qt::PlainText);
  box.Layout()->insertWidget(1, consequence);
  // Its first letter a mnemonic, so that the keyboard reaches it as it
  // reaches the buttons (Alt+D for "Don't ask again").
  auto* check = new QCheckBox(QStringLiteral("&") + checkBox, &box);
  // Index 2 puts the check box below the detail label, which took index 1, and above the buttons.
  box.Layout()->insertWidget(2, check);
  // The verbs of what each button does, the one that does it the default
  // and focused, so that a screen reader says the question and the buttons
  // first and Return does what the player asked for.
  QPushButton* doIt = box.Buttons()->addButton(yes, QDialogButtonBox::AcceptRole);
  box.Buttons()->addButton(no, QDialogButtonBox::RejectRole);
  doIt->setDefault(true);
  doIt->setFocus();
  Answer answer;
  answer.yes = box.Run() == QDialog::Accepted;
  // Read whichever button ended the box, so a tick also counts together with a "no".
  answer.checked = check->isChecked();
  return answer;
}

std::optional<QString> QtDialogs::AskName(const QString& caption, const QString& prompt, const QString& defaultText) {
  return AskText(caption, prompt, defaultText);
}

std::optional<QString> QtDialogs::AskText(const QString& caption, const QString& prompt, const QString& defaultText) {
  Box box(caption, prompt, QStyle::SP_MessageBoxQuestion, false);
  auto* edit = new QLineEdit(defaultText, &box);
  edit->setMaxLength(255);
  edit->selectAll();
  box.Layout()->insertWidget(1, edit);
  box.Label()->setBuddy(edit);
  box.Add(QDialogButtonBox::Ok)->setDefault(true);
  box.Add(QDialogButtonBox::Cancel);
  edit->setFocus();
  // An empty optional means cancelled; an accepted empty field comes back as an empty string.
  if (box.Run() != QDialog::Accepted) return std::nullopt;
  return edit->text();
}

bool QtDialogs::AskYesNo(const QString& text) {
  Box box(ApplicationTitle(), text, QStyle::SP_MessageBoxQuestion, true);
  box.Add(QDialogButtonBox::Yes);
  // No is the default, so a stray Return does not agree to anything.
  box.Add(QDialogButtonBox::No)->setDefault(true);
  bool yes = false;
  // Escape or the close button clicks no button, so the answer then stays false.
  QObject::connect(box.Buttons(), &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
    yes = box.Buttons()->standardButton(button) == QDialogButtonBox::Yes;
  });
  box.Run();
  return yes;
}

}  // namespace corvale

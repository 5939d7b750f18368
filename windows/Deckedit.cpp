#include "windows/Deckedit.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "pictures/pictures.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/qt_dialogs.h"
#include "windows/fonts.h"

namespace corvale {
namespace {

// Upper-casing turns only a to z into A to Z.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Refuses typing that would take the name field past the bytes a stored
// path holds. Counted in the file system's bytes, not in characters: a
// name of non-ASCII characters passes 255 bytes well before 255 characters.
class BackFileLength final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return BackFileText(input) ? Acceptable : Invalid;
  }
};

}  // namespace

std::optional<std::string> BackFileText(const QString& text) {
  std::string bytes = FileSystemName(text);
  if (bytes.size() > kMaxBackFileBytes) return std::nullopt;
  return bytes;
}

// The dialog's own test is looser than the loader's, on purpose: it looks
// only at the name's last three letters, with no dot needed, so a name such
// as "xbmp" passes here and is then refused by LoadPicture, whose kind comes
// from the extension after the last dot ("Unknown picture file extension
// (.)."). Players see that message for such a name; keep the two apart.
bool AcceptsBackFile(const std::string& path) {
  if (!FileExists(path)) return false;
  const std::size_t n = path.size();
  return n >= 3 && Upper(path[n - 1]) == 'P' && Upper(path[n - 2]) == 'M' && Upper(path[n - 3]) == 'B';
}

std::optional<QString> BackFileRefusal(const std::string& path) {
  if (AcceptsBackFile(path)) return std::nullopt;
  const QString name = FromFileSystemName(path);
  if (path.empty()) return QStringLiteral("Type the name of a bitmap file, or choose one with Browse.");
  if (FolderExists(path)) return name + QStringLiteral(" is a folder: choose a bitmap file in it.");
  if (!FileExists(path)) return QStringLiteral("There is no file named ") + name + QStringLiteral(".");
  return name + QStringLiteral(" is not a bitmap file: its name must end in bmp.");
}

TDeckForm::TDeckForm(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("Select Deck Back"));
  setWindowFlags(DialogFrame());
  setFixedSize(317, 137);
  setFont(DialogFont());
  const PictureFilter bitmaps = FilterFor("bmp");
  ODlg = OpenFileRequest{bitmaps.pattern, bitmaps.description, true};

  OKBtn = new QPushButton(ButtonGlyph(BuiltInPicture::OkGlyph), QStringLiteral("&OK"), this);
  OKBtn->setGeometry(80, 100, 77, 27);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(ButtonGlyph(BuiltInPicture::CancelGlyph), QStringLiteral("Cancel"), this);
  CancelBtn->setGeometry(164, 100, 77, 27);
  Bevel1 = new QFrame(this);
  Bevel1->setGeometry(8, 8, 300, 89);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->lower();
  Label1 = new QLabel(QStringLiteral("Full Filename:"), this);
  Label1->setGeometry(16, 36, 79, 13);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Edit1 = new QLineEdit(this);
  Edit1->setValidator(new BackFileLength(Edit1));
  Label1->setBuddy(Edit1);  // names the field for screen readers
  Edit1->setGeometry(96, 32, 201, 20);
  Button1 = new QPushButton(QStringLiteral("Bro&wse..."), this);
  Button1->setGeometry(224, 56, 73, 25);
  BuiltInBtn = new QPushButton(QStringLiteral("&Built-in"), this);
  BuiltInBtn->setGeometry(144, 56, 73, 25);

  setTabOrder(OKBtn, CancelBtn);
  setTabOrder(CancelBtn, Edit1);
  setTabOrder(Edit1, BuiltInBtn);
  setTabOrder(BuiltInBtn, Button1);

  // Each button's own handler runs first; the dialog ends after it returns.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &TDeckForm::CancelBtnClick);
  connect(Button1, &QPushButton::clicked, this, &TDeckForm::Button1Click);
  connect(BuiltInBtn, &QPushButton::clicked, this, &TDeckForm::BuiltInBtnClick);
}

void TDeckForm::showEvent(QShowEvent* event) {
  accepted_.reset();  // each showing chooses afresh
  // This system's bold sans serif may need more room than the place given to
  // the label: it then grows to the left and up and down around the same
  // line, so that it still ends just before the name field. (Measured at
  // the first showing: the font is not needed before.)
  if (!labelFitted_) {
    labelFitted_ = true;
    const QSize text = Label1->sizeHint();
    if (text.width() > Label1->width() || text.height() > Label1->height()) {
      const int width = std::min(std::max(text.width(), 79), 95 - 10);
      const int height = std::max(text.height(), 13);
      Label1->setGeometry(95 - width, 36 + 13 / 2 - height / 2, width, height);
    }
  }
  QDialog::showEvent(event);
  // A name can be typed at once, over the one shown (Enter then presses OK).
  Edit1->setFocus(Qt::OtherFocusReason);
  Edit1->selectAll();
}

void TDeckForm::Button1Click() {
  // A chosen file whose name the stored path cannot hold is not put into
  // the field: the field keeps what it had.
  if (dialogs_.OpenFile(ODlg) && BackFileText(ODlg.FileName)) Edit1->setText(ODlg.FileName);
}

void TDeckForm::BuiltInBtnClick() {
  Edit1->clear();
  accepted_ = ShortString{};  // no path: the game's own back
  accept();
}

bool TDeckForm::OKBtnClick() {
  // The field's validator keeps it within the bytes a stored path holds.
  const std::optional<std::string> text = BackFileText(Edit1->text());
  if (!text) return false;
  if (const std::optional<QString> refusal = BackFileRefusal(*text)) {
    dialogs_.ShowMessage(*refusal);
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
    return false;
  }
  accepted_ = ShortString::From(*text);
  return true;
}

void TDeckForm::CancelBtnClick() { reject(); }

}  // namespace corvale

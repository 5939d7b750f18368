#include "windows/about.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "pictures/pictures.h"
#include "platform/panel.h"
#include "platform/qt_dialogs.h"
#include "windows/fonts.h"

namespace corvale {
namespace {

// A one-line label reaching to the panel's right edge (so that no font has
// to be measured before the box is first shown).
QLabel* AddLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(left, top, 281 - 8 - left, 16);
  return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Corvale"));
  setWindowFlags(DialogFrame());
  setFixedSize(298, 213);
  setFont(DialogFont());

  Panel1 = new TPanel(this);
  Panel1->setGeometry(8, 8, 281, 161);
  Panel1->SetBevels(TPanel::Bevel::Lowered, TPanel::Bevel::Raised);

  OKButton = new QPushButton(ButtonGlyph(BuiltInPicture::OkGlyph), QStringLiteral("&OK"), this);
  OKButton->setGeometry(111, 178, 77, 27);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 65, 57);
  ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ProgramIcon->setPixmap(QPixmap::fromImage(LoadBuiltIn(BuiltInPicture::Icon)));

  ProductName = AddLabel(Panel1, QStringLiteral("Corvale"), 88, 16);
  // The build's version, the package's: a fixed text would fall behind it.
  Version = AddLabel(Panel1, QStringLiteral("Version " CORVALE_VERSION), 88, 40);
  Copyright = AddLabel(Panel1, QStringLiteral("Copyright \u00A9 2026 the Corvale developers"), 8, 80);
  Comments = new QLabel(QStringLiteral("Build every suit from Ace to King and clear the table."), Panel1);
  Comments->setGeometry(8, 104, 217, 25);
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // A screen reader reads the box's labels, but passes over the two beside
  // the icon: the version is said with the box's own description.
  setAccessibleDescription(QStringLiteral("Corvale, version " CORVALE_VERSION "."));
  OKButton->setFocus();
}

}  // namespace corvale

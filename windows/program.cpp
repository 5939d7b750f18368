#include "windows/program.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "pictures/pictures.h"
#include "platform/application.h"

namespace corvale {

Program::Program(Dialogs& dialogs, RandomSource& random, CursorSource& cursor)
    : Form1(dialogs, random, cursor),
      DeckForm(Form1.BackFile(), Form1.BackChosen(), dialogs, &Form1),
      Form2(Form1.Scores(), &Form1),
      AboutBox(&Form1) {
  Form1.SetDialogForms(DeckForm, Form2, AboutBox);
}

void StartApplication() {
  SetApplicationTitle(QStringLiteral("Corvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("corvale"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(LoadBuiltIn(BuiltInPicture::Icon))));
}

}  // namespace corvale

#include "windows/program.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "pictures/pictures.h"
#include "platform/application.h"
#include "platform/qt_dialogs.h"

namespace corvale {

Program::Program(Dialogs& dialogs, RandomSource& random)
    : Form1(dialogs, random),
      DeckForm(dialogs, &Form1),
      Form2(Form1.Scores(), &Form1),
      AboutBox(&Form1) {
  Form1.SetDialogForms(DeckForm, Form2, AboutBox);
}

void StartApplication() {
  SetApplicationTitle(QStringLiteral("Corvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("corvale"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(LoadBuiltIn(BuiltInPicture::Icon))));
}

int RunGame(QApplication& app, const std::function<void(Program&)>& shown) {
  StartApplication();
  QtDialogs dialogs;
  SeededRandom random;
  Program program(dialogs, random);
  if (shown) shown(program);
  program.Form1.showMaximized();
  return app.exec();
}

}  // namespace corvale

#include <QApplication>

#include "platform/qt_dialogs.h"
#include "windows/program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  corvale::StartApplication();

  corvale::QtDialogs dialogs;
  corvale::SeededRandom random;
  corvale::SystemCursor cursor;
  corvale::Program program(dialogs, random, cursor);

  program.Form1.showMaximized();
  return app.exec();
}

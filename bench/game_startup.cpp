// The game's own start-up (as windows/main.cpp), timed to its first frame.

#include <QApplication>

#include "bench/first_frame.h"
#include "platform/qt_dialogs.h"
#include "windows/program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  corvale::StartApplication();
  corvale::QtDialogs dialogs;
  corvale::SeededRandom random;
  corvale::SystemCursor cursor;
  corvale::Program program(dialogs, random, cursor);
  new corvale::FirstFrame(program.Form1.Client());
  program.Form1.showMaximized();
  return app.exec();
}

/*
 * Creates the application object first, because RunGame's windows cannot exist without it.
 */
#include <QApplication>

#include "windows/program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return corvale::RunGame(app);
}

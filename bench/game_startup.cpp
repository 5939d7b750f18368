// The game's own start-up, timed to its first frame.

#include <QApplication>

#include "bench/first_frame.h"
#include "windows/program.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return corvale::RunGame(app, [](corvale::Program& program) { new corvale::FirstFrame(program.Form1.Client()); });
}

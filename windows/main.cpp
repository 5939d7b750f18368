#include <QApplication>

#include "windows/cards.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  corvale::TForm1 form1;
  form1.showMaximized();
  return app.exec();
}

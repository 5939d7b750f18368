#include "windows/cards.h"

#include <QPalette>
#include <QWidget>

namespace corvale {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Corvale"));
  auto* client = new QWidget(this);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, QColor(0, 128, 0));
  client->setPalette(palette);
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  resize(454, 395);
}

}  // namespace corvale

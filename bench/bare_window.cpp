// The yardstick: a bare Qt Widgets window with a menu and a green central
// widget, started and timed the same way as the game.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "bench/first_frame.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare"));
  QMenu* game = window.menuBar()->addMenu(QStringLiteral("&Game"));
  game->addAction(QStringLiteral("&Deal"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
  game->addAction(QStringLiteral("Dec&k"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
  game->addAction(QStringLiteral("High &Scores"));
  game->addSeparator();
  game->addAction(QStringLiteral("E&xit"));
  QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("&Help..."))->setShortcut(QKeySequence(QStringLiteral("F1")));
  help->addAction(QStringLiteral("&About"));
  auto* table = new QWidget(&window);
  QPalette palette = table->palette();
  palette.setColor(QPalette::Window, QColor(0, 128, 0));
  table->setPalette(palette);
  table->setAutoFillBackground(true);
  window.setCentralWidget(table);
  window.resize(454, 395);
  new corvale::FirstFrame(*table);
  window.showMaximized();
  return app.exec();
}

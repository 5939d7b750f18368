#pragma once

#include <QMainWindow>

namespace corvale {

// The main window: the green table.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace corvale

/*
 * Shows a fixed-size dialog built wholly in its constructor; Qt's parent ownership frees the
 * widgets.
 */
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvale {

class TPanel;

// The About box.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent);

  // Parent of the labels below, so their coordinates are relative to it.
  TPanel* Panel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* Comments = nullptr;
};

}  // namespace corvale

#pragma once

#include <QObject>

class QWidget;

namespace corvale {

// Watches a widget for its first paint; once that frame is done, prints the
// time (CLOCK_MONOTONIC, nanoseconds) on standard output and ends the
// program. The start-up benchmark runs the game and a bare Qt window with
// it, so that both are timed from exec to their first painted frame.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(QWidget& widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool seen_ = false;
};

}  // namespace corvale

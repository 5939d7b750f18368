#include "bench/first_frame.h"

#include <time.h>

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace corvale {

FirstFrame::FirstFrame(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }

bool FirstFrame::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Paint && !seen_) {
    seen_ = true;
    // The paint runs on return from this filter and the frame is flushed
    // to the window system with it; the next turn of the loop comes after.
    QTimer::singleShot(0, [] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  }
  return false;
}

}  // namespace corvale

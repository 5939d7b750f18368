/*
 * Holds one callback for the next frame and runs it on a timer or on Advance; continuous animation
 * asks again each time.
 */
#include "platform/animation_clock.h"

#include <cmath>
#include <utility>

namespace corvale {

DisplayClock::DisplayClock() {
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(16);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // Emptied before the call, so a tick can ask for its next frame.
    if (auto tick = std::exchange(tick_, {})) tick();
  });
}

void DisplayClock::NextFrame(std::function<void()> tick) {
  tick_ = std::move(tick);
  if (!timer_.isActive()) timer_.start();
}

void DisplayClock::Cancel() {
  tick_ = {};
  timer_.stop();
}

void DisplayClock::SetRefreshRate(double hz) {
  // 60 Hz gives 17 ms.
  if (hz >= 20 && hz <= 500) timer_.setInterval(static_cast<int>(std::lround(1000.0 / hz)));
}

void SteppedClock::Advance(int ms) {
  now_ += ms;
  if (auto tick = std::exchange(tick_, {})) tick();
}

}  // namespace corvale

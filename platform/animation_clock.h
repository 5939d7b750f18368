#pragma once

#include <cstdint>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace corvale {

// The time an animation runs on, and its frames. The window's clock is the
// display's; tests and the driver step one of their own, so that no test
// waits for real time to see a frame.
class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  // Milliseconds since some fixed moment.
  virtual std::int64_t NowMs() const = 0;
  // Calls `tick` once, at the next frame (a call before it replaces it).
  virtual void NextFrame(std::function<void()> tick) = 0;
  // No frame is wanted any more.
  virtual void Cancel() = 0;
};

// Real time, a frame every refresh of the screen (60 a second when the
// screen does not say).
class DisplayClock final : public AnimationClock {
 public:
  DisplayClock();
  std::int64_t NowMs() const override { return elapsed_.elapsed(); }
  void NextFrame(std::function<void()> tick) override;
  void Cancel() override;
  // The frame interval, from the refresh rate of the screen shown on.
  void SetRefreshRate(double hz);

 private:
  QElapsedTimer elapsed_;
  QTimer timer_;
  std::function<void()> tick_;
};

// Time that moves only when told: Advance runs the frame waiting, if any,
// once the time has moved on.
class SteppedClock final : public AnimationClock {
 public:
  std::int64_t NowMs() const override { return now_; }
  void NextFrame(std::function<void()> tick) override { tick_ = std::move(tick); }
  void Cancel() override { tick_ = {}; }
  void Advance(int ms);

 private:
  std::int64_t now_ = 0;
  std::function<void()> tick_;
};

}  // namespace corvale

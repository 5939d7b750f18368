#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace corvale {

// The source of shuffles: a uniform whole number in [0, n).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Seeds the source from the clock; called once, at start-up.
  virtual void Randomize() = 0;
  virtual int Next(int n) = 0;
};

// A Mersenne Twister with rejection sampling, so every value in [0, n) is
// exactly equally likely and a given seed yields the same values on every
// platform (the standard distributions are implementation-defined).
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed = 0) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
  void Randomize() override;
  int Next(int n) override;

 private:
  std::mt19937 engine_;
};

// Returns queued values first, then falls back to a seeded generator.
// Used by tests and by the headless driver to make deals reproducible.
class ScriptedRandom final : public RandomSource {
 public:
  void Queue(int value) { queue_.push_back(value); }
  void Seed(std::uint32_t seed) { fallback_.Seed(seed); }
  std::size_t Pending() const { return queue_.size(); }
  // A scripted source is reproducible by design: the clock is not consulted.
  void Randomize() override {}
  int Next(int n) override;

 private:
  std::deque<int> queue_;
  SeededRandom fallback_;
};

// A fresh identity for a game or a score: 64 bits from the system's
// entropy, never 0, so that records of two copies of the game (or of one
// game written twice) can be told apart without comparing what they hold.
std::uint64_t NewIdentity();

}  // namespace corvale

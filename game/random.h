#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

namespace corvale {

// The source of shuffles: a uniform whole number in [0, n).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Seeds the source from the clock; called once, at start-up.
  virtual void Randomize() = 0;
  virtual int Next(int n) = 0;

  // Deals are numbered: deal N is the deal of a generator seeded with N
  // (DealForSeed). A source that deals by number gives the number of each
  // new deal (NextDealNumber); any other source is shuffled from directly,
  // and says which numbered deal its next shuffle gives, when it gives one
  // (a scripted source just seeded, with no values queued).
  virtual bool DealsByNumber() const { return false; }
  virtual std::uint32_t NextDealNumber() { return 0; }
  virtual std::optional<std::uint32_t> NumberOfNextShuffle() const { return std::nullopt; }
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
  // The game's own source: every deal by a number from the sequence.
  bool DealsByNumber() const override { return true; }
  std::uint32_t NextDealNumber() override { return static_cast<std::uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

// Returns queued values first, then falls back to a seeded generator.
// Used by tests and by the headless driver to make deals reproducible.
class ScriptedRandom final : public RandomSource {
 public:
  void Queue(int value) { queue_.push_back(value); }
  void Seed(std::uint32_t seed) {
    fallback_.Seed(seed);
    seeded_ = seed;
  }
  std::size_t Pending() const { return queue_.size(); }
  // A scripted source is reproducible by design: the clock is not consulted.
  void Randomize() override {}
  int Next(int n) override;
  // Just seeded with N and nothing queued: the next shuffle is deal N.
  std::optional<std::uint32_t> NumberOfNextShuffle() const override {
    return queue_.empty() ? seeded_ : std::nullopt;
  }

 private:
  std::deque<int> queue_;
  SeededRandom fallback_;
  std::optional<std::uint32_t> seeded_ = 0;  // the seed, until the fallback is drawn from
};

// A fresh identity for a game or a score: 64 bits from the system's
// entropy, never 0, so that records of two copies of the game (or of one
// game written twice) can be told apart without comparing what they hold.
std::uint64_t NewIdentity();

}  // namespace corvale

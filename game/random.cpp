#include "game/random.h"

#include <chrono>
#include <stdexcept>

namespace corvale {

void SeededRandom::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  engine_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

int SeededRandom::Next(int n) {
  if (n <= 0) throw std::invalid_argument("SeededRandom::Next: n must be positive");
  // Reject the top partial block of the 32-bit range so that the modulo
  // below maps the same number of raw values onto every result.
  const std::uint64_t range = std::uint64_t{1} << 32;
  const std::uint64_t limit = range - range % static_cast<std::uint64_t>(n);
  std::uint64_t raw;
  do {
    raw = engine_();
  } while (raw >= limit);
  return static_cast<int>(raw % static_cast<std::uint64_t>(n));
}

std::uint64_t NewIdentity() {
  static thread_local std::random_device device;
  for (;;) {
    const std::uint64_t id = (std::uint64_t{device()} << 32) ^ device();
    if (id != 0) return id;
  }
}

int ScriptedRandom::Next(int n) {
  if (queue_.empty()) {
    seeded_.reset();
    return fallback_.Next(n);
  }
  const int value = queue_.front();
  queue_.pop_front();
  if (value < 0 || value >= n) throw std::out_of_range("ScriptedRandom: queued value outside [0, n)");
  return value;
}

}  // namespace corvale

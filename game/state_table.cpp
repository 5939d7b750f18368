#include "game/state_table.h"

#include <algorithm>
#include <cassert>

namespace corvale {
namespace {

constexpr std::size_t kInitialSlots = std::size_t{1} << 12;
constexpr std::uint64_t kLastMark = (std::uint64_t{1} << (64 - StateTable::kMarkShift)) - 1;

}  // namespace

StateTable::StateTable() : slots_(kInitialSlots), used_(kInitialSlots) {}

std::size_t StateTable::Hash(const StateKey& key) {
  // Both words mixed so that every bit of each reaches the low bits the
  // slot is taken from (a strong 64-bit finaliser).
  std::uint64_t h = key.a * 0x9E3779B97F4A7C15ull ^ ((key.b & kKeyMask) + 0x632BE59BD9B4E019ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

void StateTable::NewSearch(std::size_t keepBytes) {
  count_ = 0;
  used_ = kInitialSlots;
  if (Bytes() > keepBytes) {
    slots_.assign(kInitialSlots, StateKey{});
    mark_ = 1;
    return;
  }
  NextMark();
}

void StateTable::NextMark() {
  if (++mark_ > kLastMark) {
    // Every mark was used once: clear the slots, and start again.
    slots_.assign(slots_.size(), StateKey{});
    mark_ = 1;
  }
}

bool StateTable::Contains(const StateKey& key) const {
  const std::size_t mask = used_ - 1;
  for (std::size_t i = Hash(key) & mask; Taken(i); i = (i + 1) & mask)
    if (slots_[i].a == key.a && (slots_[i].b & kKeyMask) == key.b) return true;
  return false;
}

bool StateTable::Insert(const StateKey& key) {
  assert((key.b >> kMarkShift) == 0);
  if (2 * (count_ + 1) > used_) Grow();
  const std::size_t mask = used_ - 1;
  std::size_t i = Hash(key) & mask;
  for (; Taken(i); i = (i + 1) & mask)
    if (slots_[i].a == key.a && (slots_[i].b & kKeyMask) == key.b) return false;
  slots_[i] = StateKey{key.a, key.b | (mark_ << kMarkShift)};
  ++count_;
  return true;
}

void StateTable::Erase(const StateKey& key) {
  const std::size_t mask = used_ - 1;
  std::size_t i = Hash(key) & mask;
  while (Taken(i) && !(slots_[i].a == key.a && (slots_[i].b & kKeyMask) == key.b)) i = (i + 1) & mask;
  if (!Taken(i)) return;
  slots_[i] = StateKey{};
  --count_;
  // Linear probing's backward shift: a key later in the cluster moves into
  // the hole unless its home lies cyclically in (hole, where it is].
  for (std::size_t j = (i + 1) & mask; Taken(j); j = (j + 1) & mask) {
    const std::size_t home = Hash(StateKey{slots_[j].a, slots_[j].b & kKeyMask}) & mask;
    const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    slots_[j] = StateKey{};
    i = j;
  }
}

void StateTable::Grow() {
  if (used_ * 2 > slots_.size()) {
    // New slots, twice as many: the keys go over from the old ones.
    std::vector<StateKey> old(used_ * 2);
    old.swap(slots_);
    const std::uint64_t oldMark = mark_;
    const std::size_t oldUsed = used_;
    used_ *= 2;
    mark_ = 1;
    count_ = 0;
    for (std::size_t i = 0; i < oldUsed; ++i)
      if ((old[i].b >> kMarkShift) == oldMark) Insert(StateKey{old[i].a, old[i].b & kKeyMask});
    return;
  }
  // Over slots kept from an earlier search (no allocation for them: four
  // times as many at once, so that a large search moves its keys fewer
  // times): the keys step aside, a new mark frees every slot, and they go
  // back in. What steps aside is at most a quarter of the slots, less than
  // the search that allocated them held at its peak.
  std::vector<StateKey> moving;
  moving.reserve(count_);
  for (std::size_t i = 0; i < used_; ++i)
    if (Taken(i)) moving.push_back(StateKey{slots_[i].a, slots_[i].b & kKeyMask});
  used_ = std::min(used_ * 4, slots_.size());
  NextMark();
  count_ = 0;
  for (const StateKey& k : moving) Insert(k);
}

}  // namespace corvale

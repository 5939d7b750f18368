#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvale {

// A key of 116 bits: all of `a`, and `b` but its top 12 bits, which must be
// zero (the table keeps its own mark there).
struct StateKey {
  std::uint64_t a = 0, b = 0;
  friend bool operator==(const StateKey&, const StateKey&) = default;
};

// A set of state keys for a search: open addressing with linear probing,
// the keys stored inline with the mark of the search that stored them (so
// a slot is taken exactly when its mark is the current search's, and a new
// search starts with every slot free at no cost), never more than half
// full. One table serves one caller's searches one after another.
//
// Each search starts small on the first slots and grows over the slots an
// earlier search allocated before it allocates more: a small search after
// a large one then probes a few cache lines, not megabytes of cold memory.
class StateTable {
 public:
  static constexpr int kMarkShift = 52;
  static constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << kMarkShift) - 1;

  StateTable();

  // Starts a new, empty set (the slots stay allocated). A table grown
  // past `keepBytes` by the last search is made small again.
  void NewSearch(std::size_t keepBytes = std::size_t{64} << 20);
  // False when the key was there already.
  bool Insert(const StateKey& key);
  bool Contains(const StateKey& key) const;
  // Removes a key: the keys after it in its probe cluster move back where
  // they may (the cluster may wrap past the end of the slots).
  void Erase(const StateKey& key);

  std::size_t Size() const { return count_; }
  // The memory the slots take (those in use, and those kept for later).
  std::size_t Bytes() const { return slots_.size() * sizeof(StateKey); }
  // The slots in use by this search.
  std::size_t Capacity() const { return used_; }

  // For tests: the slot a key would be looked for first.
  std::size_t HomeOf(const StateKey& key) const { return Hash(key) & (used_ - 1); }

 private:
  static std::size_t Hash(const StateKey& key);
  bool Taken(std::size_t i) const { return (slots_[i].b >> kMarkShift) == mark_; }
  void NextMark();
  void Grow();

  std::vector<StateKey> slots_;
  std::size_t used_;                // a power of two, at most slots_.size()
  std::size_t count_ = 0;
  std::uint64_t mark_ = 1;
};

}  // namespace corvale

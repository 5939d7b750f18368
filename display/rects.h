#pragma once

#include <array>
#include <cstddef>

#include "platform/rect.h"

namespace corvale {

// A small set of disjoint rectangles, without allocation: what is left of
// one drawing's bounds once the later drawings of the same place are taken
// away from it. Holds at most kCapacity rectangles.
class Rects {
 public:
  static constexpr std::size_t kCapacity = 24;

  // Adds a rectangle that overlaps none held; an empty one is ignored.
  void Add(const Rect& r) {
    if (r.left < r.right && r.top < r.bottom && count_ < items_.size()) items_[count_++] = r;
  }
  std::size_t size() const { return count_; }
  const Rect& operator[](std::size_t i) const { return items_[i]; }

  // Keeps only the parts outside `cut`: each rectangle it overlaps becomes
  // up to four pieces (above, below, left and right of the cut), and pieces
  // one above the other with the same sides are joined again. False, and
  // unchanged, when the pieces would not fit.
  bool Subtract(const Rect& cut);

 private:
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  std::array<Rect, kCapacity> items_;
  std::size_t count_ = 0;
};

}  // namespace corvale

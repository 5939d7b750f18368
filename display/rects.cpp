/*
 * Takes a rectangle out of a set of disjoint ones by splitting those it overlaps. The pieces are
 * gathered in a local array and written back only when all of them fit, so a false result leaves
 * the set as it was.
 */
#include "display/rects.h"

#include <algorithm>

namespace corvale {

bool Rects::Subtract(const Rect& cut) {
  bool touched = false;
  for (std::size_t i = 0; i < count_ && !touched; ++i) touched = Overlap(items_[i], cut);
  if (!touched) return true;
  std::array<Rect, kCapacity> pieces;
  std::size_t n = 0;
  bool changed = false;
  for (std::size_t i = 0; i < count_; ++i) {
    const Rect& r = items_[i];
    if (!Overlap(r, cut)) {
      if (n == pieces.size()) return false;
      pieces[n++] = r;
      continue;
    }
    changed = true;
    const auto top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
    // The side parts span only the height of the cut, so no two parts overlap. Cutting (4,4)-(6,6)
    // out of (0,0)-(10,10) leaves full-width strips for y 0 to 4 and 6 to 10, and two sides for y
    // 4 to 6.
    const Rect parts[4] = {
        {r.left, r.top, r.right, top},                                 // above
        {r.left, bottom, r.right, r.bottom},                           // below
        {r.left, top, std::max(r.left, cut.left), bottom},             // left
        {std::min(r.right, cut.right), top, r.right, bottom}};         // right
    for (const Rect& p : parts) {
      if (p.left >= p.right || p.top >= p.bottom) continue;
      if (n == pieces.size()) return false;
      pieces[n++] = p;
    }
  }
  if (changed) {
    // Pieces one above the other with the same sides become one, so a
    // column cut by a row of cards stays one strip.
    count_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      Rect& p = pieces[i];
      bool merged = false;
      for (std::size_t k = 0; k < count_ && !merged; ++k) {
        Rect& q = items_[k];
        if (q.left == p.left && q.right == p.right && (q.bottom == p.top || p.bottom == q.top)) {
          q.top = std::min(q.top, p.top);
          q.bottom = std::max(q.bottom, p.bottom);
          merged = true;
        }
      }
      if (!merged) items_[count_++] = p;
    }
  }
  return true;
}

}  // namespace corvale

#pragma once

#include <array>
#include <cstddef>

#include "display/geometry.h"
#include "game/table.h"
#include "platform/color.h"

namespace corvale {

// One drawing a place is made of. Each replaces every pixel of its bounds
// (card images are opaque; rectangles are drawn with the pen mode pmCopy),
// so a pixel shows what the last drawing covering it put there. Drawing
// only what no later drawing of the place covers therefore gives exactly
// the same pixels as drawing everything in order, at a fraction of the
// cost: a run of twelve shows little more than two cards' worth.
struct Drawing {
  enum Kind { Back, Face, Box } kind = Back;
  Rect bounds;
  TCard card;        // Face
  TColor pen = 0;    // Box: the frame; the interior takes the brush

  friend bool operator==(const Drawing&, const Drawing&) = default;
};

// The drawings of one place, in drawing order, held without allocating: a
// place is at most 1 + 13 drawings (a run), the reserve 1 + 16.
class Drawings {
 public:
  void Back(Point at) { Add(Drawing{Drawing::Back, CardRect(at), {}, 0}); }
  void Face(Point at, TCard card) { Add(Drawing{Drawing::Face, CardRect(at), card, 0}); }
  void Box(const Rect& bounds, TColor pen) { Add(Drawing{Drawing::Box, bounds, {}, pen}); }
  void Add(const Drawing& d) {
    if (count_ < items_.size()) items_[count_++] = d;
  }

  std::size_t size() const { return count_; }
  const Drawing& operator[](std::size_t i) const { return items_[i]; }
  const Drawing& front() const { return items_[0]; }
  const Drawing& back() const { return items_[count_ - 1]; }
  const Drawing* begin() const { return items_.data(); }
  const Drawing* end() const { return items_.data() + count_; }

  static Rect CardRect(Point at) {
    return Rect{at.x, at.y, static_cast<std::int16_t>(at.x + kCardWidth), static_cast<std::int16_t>(at.y + kCardHeight)};
  }

 private:
  std::array<Drawing, 20> items_;
  std::size_t count_ = 0;
};

// What a place of `table` is drawn as at client width `width`, in the full
// redraw's order: a grid place for Col 1-4 and Row 1-4, the whole reserve
// for Col 5 or more.
void DescribePlace(const TableState& table, int width, int col, int row, Drawings& out);

}  // namespace corvale

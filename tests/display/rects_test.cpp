// The set of disjoint rectangles that culls hidden drawing, against Qt's
// own region arithmetic as the oracle.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <utility>

#include <QRegion>

#include "display/rects.h"

namespace corvale {
namespace {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QRegion RegionOf(const Rects& rects) {
  QRegion region;
  for (std::size_t i = 0; i < rects.size(); ++i) region += ToQRect(rects[i]);
  return region;
}

long Area(const Rects& rects) {
  long area = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) area += long{rects[i].Width()} * rects[i].Height();
  return area;
}

long Area(const QRegion& region) {
  long area = 0;
  for (const QRect& r : region) area += long{r.width()} * r.height();
  return area;
}

struct SubtractCase {
  const char* name;
  Rect start;
  Rect cut;
  std::size_t pieces;  // how many rectangles are left
};

class Subtract : public ::testing::TestWithParam<SubtractCase> {};

TEST_P(Subtract, LeavesWhatQRegionLeaves) {
  const SubtractCase& c = GetParam();
  Rects rects;
  rects.Add(c.start);
  ASSERT_TRUE(rects.Subtract(c.cut));
  const QRegion expected = QRegion(ToQRect(c.start)).subtracted(QRegion(ToQRect(c.cut)));
  EXPECT_EQ(RegionOf(rects), expected);
  EXPECT_EQ(Area(rects), Area(expected));  // the pieces do not overlap
  EXPECT_EQ(rects.size(), c.pieces);
}

// A 55 x 80 card at (100, 100), cut in every way another drawing can lie.
constexpr Rect kCard{100, 100, 155, 180};

INSTANTIATE_TEST_SUITE_P(
    Shapes, Subtract,
    ::testing::Values(
        SubtractCase{"Inside", kCard, {110, 120, 140, 160}, 4},
        SubtractCase{"AcrossTheLeftEdge", kCard, {90, 120, 110, 160}, 3},
        SubtractCase{"AcrossTheRightEdge", kCard, {150, 120, 170, 160}, 3},
        SubtractCase{"AcrossTheTopEdge", kCard, {110, 90, 140, 110}, 3},
        SubtractCase{"AcrossTheBottomEdge", kCard, {110, 170, 140, 190}, 3},
        SubtractCase{"TheRightHandStrip", kCard, {100, 100, 140, 180}, 1},
        SubtractCase{"TheLeftHandStrip", kCard, {120, 100, 155, 180}, 1},
        SubtractCase{"ACornerDownRight", kCard, {113, 100, 168, 180}, 1},
        SubtractCase{"ARunCardOnePixelOn", kCard, {101, 101, 156, 181}, 2},
        SubtractCase{"Covered", kCard, {90, 90, 200, 200}, 0},
        SubtractCase{"Disjoint", kCard, {155, 100, 200, 180}, 1},
        SubtractCase{"DisjointBelow", kCard, {100, 180, 155, 260}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rects, SuccessiveCutsMatchQRegion) {
  // A run drawn card by card over its base: each later card cuts the base.
  Rects rects;
  rects.Add(kCard);
  QRegion expected(ToQRect(kCard));
  for (int i = 1; i <= 13; ++i) {
    const Rect cut{static_cast<std::int16_t>(113 + i / 2), static_cast<std::int16_t>(100 + i / 2),
                   static_cast<std::int16_t>(168 + i / 2), static_cast<std::int16_t>(180 + i / 2)};
    ASSERT_TRUE(rects.Subtract(cut));
    expected = expected.subtracted(QRegion(ToQRect(cut)));
    EXPECT_EQ(RegionOf(rects), expected) << i;
    EXPECT_EQ(Area(rects), Area(expected)) << i;
  }
}

// Seeded random sequences of cuts, their edges drawn from a few values so
// that they often meet the pieces' edges (where pieces are joined again).
TEST(Rects, RandomSequencesOfCutsMatchQRegion) {
  std::mt19937 rng(11);
  const std::int16_t edges[] = {90, 100, 101, 110, 113, 120, 140, 150, 155, 156, 160, 170, 180, 181, 190};
  const auto edge = [&] { return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(rng)]; };
  for (int sequence = 0; sequence < 2000; ++sequence) {
    Rects rects;
    rects.Add(kCard);
    QRegion expected(ToQRect(kCard));
    for (int step = 0; step < 12; ++step) {
      std::int16_t l = edge(), r = edge(), t = edge(), b = edge();
      if (l > r) std::swap(l, r);
      if (t > b) std::swap(t, b);
      const Rect cut{l, t, r, b};
      const QRegion before = RegionOf(rects);
      if (!rects.Subtract(cut)) {
        ASSERT_TRUE(RegionOf(rects).xored(before).isEmpty()) << sequence << "/" << step;  // unchanged when it does not fit
        break;
      }
      if (l < r && t < b) expected = expected.subtracted(QRegion(ToQRect(cut)));
      // The same pixels, however each side bands them.
      ASSERT_TRUE(RegionOf(rects).xored(expected).isEmpty()) << "sequence " << sequence << ", cut " << step;
      ASSERT_EQ(Area(rects), Area(expected)) << "sequence " << sequence << ", cut " << step;
    }
  }
}

TEST(Rects, EmptyRectanglesAreNotAdded) {
  Rects rects;
  rects.Add(Rect{10, 10, 10, 20});
  rects.Add(Rect{10, 10, 20, 5});
  EXPECT_EQ(rects.size(), 0u);
}

TEST(Rects, PiecesPastTheCapacityLeaveTheSetUnchanged) {
  // Eight one-pixel-apart columns, each cut through its middle by a row:
  // sixteen pieces fit; a second row would make 24 more than there is room for.
  Rects rects;
  for (std::int16_t i = 0; i < 12; ++i)
    rects.Add(Rect{static_cast<std::int16_t>(i * 4), 0, static_cast<std::int16_t>(i * 4 + 2), 100});
  ASSERT_TRUE(rects.Subtract(Rect{-10, 40, 100, 60}));
  EXPECT_EQ(rects.size(), 24u);
  const QRegion before = RegionOf(rects);
  EXPECT_FALSE(rects.Subtract(Rect{-10, 10, 100, 20}));
  EXPECT_EQ(rects.size(), 24u);
  EXPECT_EQ(RegionOf(rects), before);
}

}  // namespace
}  // namespace corvale

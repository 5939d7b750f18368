#include <gtest/gtest.h>

#include "display/geometry.h"

namespace corvale {
namespace {

TEST(Geometry, WorkedExampleAtWidth640) {
  EXPECT_EQ(ColumnWidth(640), 128);
  // Columns step by the column width, 56 + 128 = 184, and rows by 85.
  const int lefts[] = {56, 184, 312, 440};
  const int tops[] = {5, 90, 175, 260};
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row)
      EXPECT_EQ(BasePosition(640, col, row), (Point{static_cast<std::int16_t>(lefts[col - 1]), static_cast<std::int16_t>(tops[row - 1])}));
  EXPECT_EQ(EmptyPlaceRect(640, 1, 2), (Rect{56, 90, 126, 170}));
  EXPECT_EQ(ReserveClearRect(640), (Rect{575, 2, 631, 338}));
  EXPECT_EQ(ReservePosition(640, 1), (Point{575, 2}));
  EXPECT_EQ(ReservePosition(640, 2), (Point{575, 20}));
  // Reserve cards step down by 18: 2 + 15 * 18 = 272.
  EXPECT_EQ(ReservePosition(640, 16), (Point{575, 272}));
  EXPECT_EQ(OverlapPosition(640, 2, 2), (Point{197, 90}));
  // The rectangle is centred on the point: 26 to each side, 40 up and down.
  EXPECT_EQ(DragRect(100, 100), (Rect{74, 60, 126, 140}));
}

TEST(Geometry, StackAndRunPositionsStepEveryTwoCards) {
  const Point base = BasePosition(640, 2, 3);
  // Entry 0 only fills the array, as cards count from 1; the others are 3 - i / 2, so the sixth
  // card lies exactly on the base.
  const int stackOffsets[7] = {0, 3, 2, 2, 1, 1, 0};  // i = 1..6 -> right/down of base
  for (int i = 1; i <= 6; ++i) {
    const Point p = StackPosition(640, 2, 3, i);
    EXPECT_EQ(p.x - base.x, stackOffsets[i]) << i;
    EXPECT_EQ(p.y - base.y, stackOffsets[i]) << i;
  }
  // Runs are measured from the overlap position, not the base: card 1 adds nothing, cards 2 and 3
  // add one pixel, card 13 adds six.
  const Point overlap = OverlapPosition(640, 2, 3);
  for (int i = 1; i <= 13; ++i) {
    const Point p = RunPosition(640, 2, 3, i);
    EXPECT_EQ(p.x - overlap.x, i / 2) << i;
    EXPECT_EQ(p.y - overlap.y, i / 2) << i;
  }
}

struct HitCase {
  // The reserve count caps the row in column 5: y 2000 with 3 cards gives row 3, and with none row
  // 0.
  int x, y, width, reserve;
  // Column and row are judged separately, so a miss in one leaves the other filled in, as in {0,
  // 2} or {1, 0}.
  Place expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of HitCase.
void PrintTo(const HitCase& c, std::ostream* os) {
  *os << "(" << c.x << "," << c.y << ") width " << c.width << " reserve " << c.reserve;
}

class HitTestCases : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestCases, HitsThePlace) {
  const HitCase& c = GetParam();
  EXPECT_EQ(HitTest(c.x, c.y, c.width, c.reserve), c.expected)
      << "x " << c.x << " y " << c.y << " width " << c.width << " reserve " << c.reserve;
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, HitTestCases,
    ::testing::Values(
        // Column edges at width 640: each base card's left edge starts its column.
        HitCase{55, 100, 640, 16, {0, 2}}, HitCase{56, 100, 640, 16, {1, 2}},
        HitCase{183, 100, 640, 16, {1, 2}}, HitCase{184, 100, 640, 16, {2, 2}},
        HitCase{311, 100, 640, 16, {2, 2}}, HitCase{312, 100, 640, 16, {3, 2}},
        HitCase{439, 100, 640, 16, {3, 2}}, HitCase{440, 100, 640, 16, {4, 2}},
        HitCase{575, 100, 640, 16, {4, 2}}, HitCase{576, 100, 640, 16, {5, 6}},
        // x of 0 or less never hits a grid column.
        HitCase{0, 100, 640, 16, {0, 2}}, HitCase{-5, 100, 640, 16, {0, 2}},
        HitCase{1, 100, 300, 16, {1, 2}}, HitCase{0, 100, 300, 16, {0, 2}},
        // Rows where they are drawn: from each row's top (5, 90, 175, 260)
        // to the next one's, one pixel in and out; row 4 down to 345, the
        // bottom of a run of thirteen drawings there.
        HitCase{100, 4, 640, 16, {1, 0}}, HitCase{100, 5, 640, 16, {1, 1}},
        HitCase{100, 89, 640, 16, {1, 1}}, HitCase{100, 90, 640, 16, {1, 2}},
        HitCase{100, 174, 640, 16, {1, 2}}, HitCase{100, 175, 640, 16, {1, 3}},
        HitCase{100, 259, 640, 16, {1, 3}}, HitCase{100, 260, 640, 16, {1, 4}},
        HitCase{100, 345, 640, 16, {1, 4}}, HitCase{100, 346, 640, 16, {1, 0}},
        HitCase{100, -1, 640, 16, {1, 0}},
        // The no places are returned as such.
        HitCase{200, 50, 640, 16, {2, 1}}, HitCase{320, 50, 640, 16, {3, 1}},
        // Reserve: the last card whose top lies at or above y; no lower bound.
        HitCase{600, 1, 640, 16, {5, 0}}, HitCase{600, 2, 640, 16, {5, 1}},
        HitCase{600, 19, 640, 16, {5, 1}}, HitCase{600, 20, 640, 16, {5, 2}},
        HitCase{600, 272, 640, 16, {5, 16}}, HitCase{600, 2000, 640, 16, {5, 16}},
        HitCase{600, 2000, 640, 3, {5, 3}}, HitCase{600, 100, 640, 0, {5, 0}},
        // A narrow window: the reserve column reaches into the grid and wins.
        HitCase{200, 100, 250, 16, {5, 6}}, HitCase{185, 100, 250, 16, {4, 2}},
        HitCase{186, 100, 250, 16, {5, 6}}));

}  // namespace
}  // namespace corvale

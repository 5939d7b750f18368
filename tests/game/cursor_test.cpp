#include <gtest/gtest.h>

#include "game/cursor.h"

namespace corvale {
namespace {

using Arrow = KeyboardCursor::Arrow;

struct At {
  int col, row;
  friend bool operator==(const At&, const At&) = default;
};

std::ostream& operator<<(std::ostream& out, const At& at) { return out << "(" << at.col << "," << at.row << ")"; }

At Where(const KeyboardCursor& c) { return At{c.Col(), c.Row()}; }

// A cursor shown at `start` (by a click there, then a key), with `reserve`
// cards in the reserve.
KeyboardCursor ShownAt(At start, int reserve) {
  KeyboardCursor c;
  c.NoteClick(start.col, start.row);
  c.Show(reserve);
  return c;
}

struct MoveCase {
  const char* name;
  At start;
  std::vector<Arrow> keys;
  int reserve;
  At end;
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, LeadWhereTheyShould) {
  const MoveCase& c = GetParam();
  KeyboardCursor cursor = ShownAt(c.start, c.reserve);
  ASSERT_EQ(Where(cursor), c.start);
  for (Arrow a : c.keys) cursor.Move(a, c.reserve);
  EXPECT_EQ(Where(cursor), c.end);
}

const Arrow L = Arrow::Left, R = Arrow::Right, U = Arrow::Up, D = Arrow::Down;

INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    ::testing::Values(
        // The grid's edges: no wrap.
        MoveCase{"UpFromACourtCellStays", {1, 1}, {U}, 16, {1, 1}},
        MoveCase{"DownFromTheBottomStays", {3, 4}, {D}, 16, {3, 4}},
        MoveCase{"LeftFromColumn1Stays", {1, 3}, {L}, 16, {1, 3}},
        MoveCase{"DownAndUpAColumn", {1, 1}, {D, D, D, U}, 16, {1, 3}},
        // Beside the no places (2,1) and (3,1).
        MoveCase{"UpFromTheStackBelowANoPlaceStays", {2, 2}, {U}, 16, {2, 2}},
        MoveCase{"UpFromTheOtherStackStays", {3, 2}, {U}, 16, {3, 2}},
        MoveCase{"RightAlongRow1SkipsBothNoPlaces", {1, 1}, {R}, 16, {4, 1}},
        MoveCase{"LeftAlongRow1SkipsBothNoPlaces", {4, 1}, {L}, 16, {1, 1}},
        MoveCase{"RightAlongRow2", {1, 2}, {R, R}, 16, {3, 2}},
        // Into the reserve, at its last card, and back to the row it came from.
        MoveCase{"RightFromColumn4EntersTheReserveAtItsLastCard", {4, 3}, {R}, 16, {5, 16}},
        MoveCase{"AShorterReserveIsEnteredAtItsLastCardToo", {4, 2}, {R}, 7, {5, 7}},
        MoveCase{"RightFromACourtCellEntersTheReserve", {4, 1}, {R}, 16, {5, 16}},
        MoveCase{"AnEmptyReserveIsNotEntered", {4, 4}, {R}, 0, {4, 4}},
        MoveCase{"LeftLeavesForTheRowItWasEnteredFrom", {4, 3}, {R, U, U, L}, 16, {4, 3}},
        MoveCase{"UpAndDownInTheReserveStopAtItsEnds", {4, 2}, {R, D, U, U, U, U}, 4, {5, 1}},
        MoveCase{"DownStopsAtTheLastCard", {4, 2}, {R, U, D, D, D}, 4, {5, 4}},
        MoveCase{"RightInTheReserveStays", {4, 2}, {R, U, R}, 4, {5, 3}},
        // Shown on a reserve card by a click there, Left goes to row 2.
        MoveCase{"LeftFromAReserveNeverEnteredByRightGoesToRow2", {5, 5}, {L}, 16, {4, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardCursor, ShowsAtTheLastClickElseWhereItWasElseOnTheFirstStack) {
  KeyboardCursor c;
  EXPECT_FALSE(c.Shown());
  c.Show(16);  // no click yet: the stack (2,2)
  EXPECT_TRUE(c.Shown());
  EXPECT_EQ(Where(c), (At{2, 2}));
  c.Move(Arrow::Down, 16);
  c.NoteClick(3, 1);  // a no place: not one the cursor visits
  c.Hide();
  c.Show(16);
  EXPECT_EQ(Where(c), (At{2, 3}));  // where it was
  c.NoteClick(1, 4);
  c.Hide();
  c.Show(16);
  EXPECT_EQ(Where(c), (At{1, 4}));  // at the click
  c.NoteClick(0, 0);  // nothing hit
  c.Hide();
  c.Show(16);
  EXPECT_EQ(Where(c), (At{1, 4}));
  // A click on a reserve card that has gone since: the last card.
  c.NoteClick(5, 14);
  c.Hide();
  c.Show(9);
  EXPECT_EQ(Where(c), (At{5, 9}));
  // A click in the reserve with none left: (4,2).
  c.Hide();
  c.Show(0);
  EXPECT_EQ(Where(c), (At{4, 2}));
}

TEST(KeyboardCursor, AReservePositionFollowsTheReserve) {
  KeyboardCursor c = ShownAt({5, 12}, 16);
  c.Follow(15);  // a card above it left: the same position holds the next card
  EXPECT_EQ(Where(c), (At{5, 12}));
  c.Follow(10);  // fewer cards than its position: the last one
  EXPECT_EQ(Where(c), (At{5, 10}));
  c.Follow(16);  // cards that came back leave it where it is
  EXPECT_EQ(Where(c), (At{5, 10}));
  c.Follow(0);
  EXPECT_EQ(Where(c), (At{4, 2}));
  KeyboardCursor grid = ShownAt({1, 3}, 16);
  grid.Follow(0);
  EXPECT_EQ(Where(grid), (At{1, 3}));
}

TEST(KeyboardCursor, VisitsTheFourteenGridPlacesAndTheReserveCards) {
  int places = 0;
  for (int col = 0; col <= 6; ++col)
    for (int row = 0; row <= 17; ++row) places += KeyboardCursor::Visits(col, row, 5);
  EXPECT_EQ(places, 14 + 5);
  EXPECT_FALSE(KeyboardCursor::Visits(2, 1, 5));
  EXPECT_FALSE(KeyboardCursor::Visits(3, 1, 5));
  EXPECT_FALSE(KeyboardCursor::Visits(5, 6, 5));
}

}  // namespace
}  // namespace corvale

/*
 * Exercises the click-driven rules of the card table: picking up, turning, putting down, scoring,
 * redrawing and winning. A move is two clicks that share one table and one hand: the first turns a
 * card or fills the hand, the second puts the hand down or lets it go. Because the hand persists
 * between clicks, the order of clicks in a test is part of what it checks. The recording window
 * collects the places reported for redrawing, in order, and the score at the end of a game. The
 * put-down rules are also run directly, without clicks or a window, from a table of cases.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

using Updates = std::vector<std::pair<int, int>>;

class Moves : public ::testing::Test {
 protected:
  // One test calls this again to start afresh. It renews the table but not the hand or the window,
  // so a hand must be put down or dropped before such a call, and recorded updates carry over.
  void SetUp() override {
    table = BareTable();
    table.At(2, 4).Empty = false;  // keeps the game from being won
    SetStack(table, 2, 4, {"C2"}, true);
    window.table = &table;
  }
  // Two calls in a row make a whole move, since the hand filled by the first is still held when
  // the second runs.
  void ClickAt(int col, int row) { Click(table, hand, col, row, window); }

  TableState table;
  THand hand;
  RecordingWindow window;
};

// ---- the idle state ---------------------------------------------------------

TEST_F(Moves, IdleClicksPickUpTurnOrDoNothing) {
  SetReserve(table, {"S3", "HQ"});
  SetRun(table, 1, 2, "D4", "D7");
  SetStack(table, 3, 3, {"H9", "S1"}, false);
  // Stacks are listed from the top down, so CK is the card a click picks up and S5 lies under it.
  SetStack(table, 2, 2, {"CK", "S5"}, true);

  ClickAt(0, 0);   // nothing
  ClickAt(2, 1);   // a no place
  ClickAt(1, 3);   // an empty place
  EXPECT_FALSE(hand.Dragging);
  EXPECT_EQ(table.Score, 0);
  EXPECT_TRUE(window.updates.empty());

  ClickAt(3, 3);  // face down: turned, not picked up
  EXPECT_FALSE(hand.Dragging);
  EXPECT_TRUE(table.At(3, 3).FaceUp);
  EXPECT_EQ(table.Score, 5);
  EXPECT_EQ(window.updates, (Updates{{3, 3}}));

  ClickAt(5, 2);  // a reserve card
  EXPECT_TRUE(hand.Dragging);
  EXPECT_EQ(hand.HandBase, C("HQ"));
  EXPECT_EQ(hand.HandTop, C("HQ"));
  EXPECT_EQ(hand.SrcCol, 5);
  EXPECT_EQ(hand.SrcRow, 2);

  ClickAt(0, 3);  // holding, nothing hit: dropped
  EXPECT_FALSE(hand.Dragging);
  ClickAt(1, 2);  // a run: the whole run
  EXPECT_EQ(hand.HandBase, C("D4"));
  EXPECT_EQ(hand.HandTop, C("D7"));
  ClickAt(3, 1);  // dropped on a no place
  ClickAt(2, 2);  // a face-up stack: its top card
  EXPECT_EQ(hand.HandBase, C("CK"));
  EXPECT_EQ(hand.HandTop, C("CK"));
  // Still the 5 from the turn: neither picking up nor dropping changes the score.
  EXPECT_EQ(table.Score, 5);
}

TEST_F(Moves, PickingUpRewritesNothing) {
  SetReserve(table, {"S3"});
  ClickAt(5, 1);
  EXPECT_TRUE(hand.Dragging);
  EXPECT_EQ(table.ReserveCount, 1);  // a hand is a copy
}

// ---- put-down rules, as a table --------------------------------------------

struct PutDownCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold
  // nothing but letters, digits and underscores.
  const char* name;
  int col, row;
  const char* base;     // target's run (build pile, court cell), or nullptr when empty
  const char* top;
  const char* handBase;
  const char* handTop;
  bool taken;
  // The change in score, which a refusal can bring too: taken and points are independent.
  int points;
};

class PutDownRules : public ::testing::TestWithParam<PutDownCase> {};

TEST_P(PutDownRules, TakeOrRefuse) {
  const PutDownCase& c = GetParam();
  THand hand;
  hand.HandBase = C(c.handBase);
  hand.HandTop = C(c.handTop);
  // The rule alone, on a pile of its own: no table is needed.
  TPile pile;
  pile.Empty = !c.base;
  if (c.base) {
    pile.Base = C(c.base);
    pile.Top = C(c.top);
  }
  EXPECT_EQ(Accepts(KindOf(c.col, c.row), pile, hand), c.taken);
  // The whole put-down on a table: the placing and the charges.
  TableState t = BareTable();
  if (c.base) SetRun(t, c.col, c.row, c.base, c.top);
  // Starting well above zero keeps a charge of 10 visible as a plain difference, out of reach of
  // any floor at zero.
  t.Score = 100;
  EXPECT_EQ(PutDown(t, hand, c.col, c.row), c.taken);
  EXPECT_EQ(t.Score - 100, c.points);
}

// The court cell's charge depends on the lowest card of the hand, not on whether the cell takes
// it. DK on DJ is refused because DQ is missing, yet 100 becomes 90; a hand from S10 to SJ is
// refused and leaves 100. On a build pile, SJ to SK on SA to S10 completes the suit and turns 100
// into 130, while the same hand on S2 to S10 is taken for no points, as the Ace is missing.
INSTANTIATE_TEST_SUITE_P(
    Places, PutDownRules,
    ::testing::Values(
        PutDownCase{"CourtEmptyTakesAJack", 1, 1, nullptr, nullptr, "SJ", "SJ", true, -10},
        PutDownCase{"CourtEmptyTakesARunFromQueen", 4, 1, nullptr, nullptr, "HQ", "HK", true, -10},
        PutDownCase{"CourtExtendsItsRun", 1, 1, "DJ", "DJ", "DQ", "DQ", true, -10},
        PutDownCase{"CourtRefusesWrongSuitButCharges", 1, 1, "DJ", "DJ", "HQ", "HQ", false, -10},
        PutDownCase{"CourtRefusesAGapButCharges", 1, 1, "DJ", "DJ", "DK", "DK", false, -10},
        PutDownCase{"CourtRefusesTenForFree", 1, 1, nullptr, nullptr, "S10", "SJ", false, 0},
        PutDownCase{"BuildEmptyTakesAnything", 1, 3, nullptr, nullptr, "C5", "C9", true, 0},
        PutDownCase{"BuildExtends", 4, 2, "H2", "H5", "H6", "H6", true, 0},
        PutDownCase{"BuildRefusesWrongSuit", 4, 2, "H2", "H5", "D6", "D6", false, 0},
        PutDownCase{"BuildRefusesSameRank", 4, 2, "H2", "H5", "H5", "H5", false, 0},
        PutDownCase{"BuildCompletesAceToKing", 1, 4, "SA", "S10", "SJ", "SK", true, 30},
        PutDownCase{"BuildEmptyNeverCompletes", 1, 4, nullptr, nullptr, "SA", "SQ", true, 0},
        PutDownCase{"BuildFromTwoToKingIsNotComplete", 1, 4, "S2", "S10", "SJ", "SK", true, 0},
        PutDownCase{"StackEmptyTakesASingleQueen", 2, 3, nullptr, nullptr, "CQ", "CQ", true, 0},
        PutDownCase{"StackRefusesARun", 2, 3, nullptr, nullptr, "CJ", "CQ", false, 0},
        PutDownCase{"StackRefusesATen", 3, 4, nullptr, nullptr, "C10", "C10", false, 0},
        PutDownCase{"ReserveNeverTakes", 5, 1, nullptr, nullptr, "CK", "CK", false, 0},
        PutDownCase{"NoPlaceNeverTakes", 2, 1, nullptr, nullptr, "CK", "CK", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PutDownRules, StackPileTakesOnlyWhenEmptyAndLiesFaceUp) {
  TableState t = BareTable();
  SetStack(t, 3, 2, {"D3"}, true);
  THand hand;
  // Equal base and top make a hand of a single card, the one size a stack place accepts.
  hand.HandBase = hand.HandTop = C("SK");
  EXPECT_FALSE(PutDown(t, hand, 3, 2));
  SetStack(t, 3, 2, {}, false);
  EXPECT_TRUE(PutDown(t, hand, 3, 2));
  const TPile& p = t.At(3, 2);
  // Slots fill from the bottom at index 6 upwards to lower indices, so a lone card sits at 6. The
  // pile was emptied face down, so the face-up flag checked below must come from the put-down.
  EXPECT_EQ(p.TopIndex, 6);
  EXPECT_EQ(p.Cards[6], C("SK"));
  EXPECT_TRUE(p.FaceUp);
  EXPECT_FALSE(p.Empty);
}

TEST(PutDownRules, CompletedRunEmptiesTheBuildPile) {
  TableState t = BareTable();
  SetRun(t, 4, 3, "HA", "H10");
  THand hand;
  hand.HandBase = C("HJ");
  hand.HandTop = C("HK");
  ASSERT_TRUE(PutDown(t, hand, 4, 3));
  EXPECT_TRUE(t.At(4, 3).Empty);
}

// ---- whole moves ---------------------------------------------------------------

TEST_F(Moves, MoveRedrawsTargetThenSourceAndShiftsTheReserve) {
  SetReserve(table, {"S1", "S2", "H3", "H4", "C5", "C6", "D7", "D8", "D9", "D10"});
  ClickAt(5, 3);
  ClickAt(1, 2);
  EXPECT_EQ(window.updates, (Updates{{1, 2}, {5, 1}}));  // the reserve is redrawn whole
  EXPECT_EQ(table.ReserveCount, 9);
  const char* expected[] = {"S1", "S2", "H4", "C5", "C6", "D7", "D8", "D9", "D10"};
  // The deck counts from 1 and the array from 0. H3 left slot 3, so H4 moves from slot 4 to 3 and
  // D10 from 10 to 9, with the order kept.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(table.Deck[i], C(expected[i - 1])) << i;
  EXPECT_EQ(table.At(1, 2).Base, C("H3"));
}

TEST_F(Moves, ClickingTheSourceAgainDropsTheHand) {
  SetRun(table, 1, 3, "C4", "C6");
  ClickAt(1, 3);
  // The source still holds its run while the hand is out, so the hand is tested against its own
  // cards: C4 does not follow C6, and the pile refuses it.
  ClickAt(1, 3);
  EXPECT_FALSE(hand.Dragging);
  EXPECT_FALSE(table.At(1, 3).Empty);
  EXPECT_TRUE(window.updates.empty());

  // On a court cell whose run starts with a face card it also costs 10.
  SetRun(table, 4, 1, "DJ", "DQ");
  // Picking up is free and the second click is charged once, so 25 becomes 15 although the run
  // never leaves its cell.
  table.Score = 25;
  ClickAt(4, 1);
  ClickAt(4, 1);
  EXPECT_EQ(table.Score, 15);
  EXPECT_EQ(table.At(4, 1).Top, C("DQ"));
}

TEST_F(Moves, RefusedPutDownLeavesTheSourceAsItWas) {
  SetStack(table, 3, 2, {"H5", "S9"}, true);
  SetRun(table, 4, 2, "C1", "C2");
  ClickAt(3, 2);
  ClickAt(4, 2);
  // The refusal has already let the hand go, so this click finds nothing held and changes nothing.
  ClickAt(0, 0);
  // Two cards occupy slots 5 and 6, so a top index of 5 shows that H5 is still there.
  EXPECT_EQ(table.At(3, 2).TopIndex, 5);
  EXPECT_TRUE(table.At(3, 2).FaceUp);
  EXPECT_EQ(table.Score, 0);
  EXPECT_TRUE(window.updates.empty());
}

TEST_F(Moves, FaceCardsFromTheReserveBuildOnACourtCellFlooredAfterEachClick) {
  SetReserve(table, {"HJ", "HQ", "HK"});
  table.Score = 15;
  // 15 - 10 gives 5, then 5 - 10 gives -5 and is raised to 0, and the third charge again ends at
  // 0.
  const int scores[] = {5, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // Row 1 serves for all three cards because the rest of the reserve moves up after each one
    // leaves.
    ClickAt(5, 1);
    ClickAt(1, 1);
    EXPECT_EQ(table.Score, scores[i]) << i;
  }
  EXPECT_EQ(table.At(1, 1).Base, C("HJ"));
  EXPECT_EQ(table.At(1, 1).Top, C("HK"));
  EXPECT_EQ(table.ReserveCount, 0);
}

TEST_F(Moves, CourtRunCompletesABuildPile) {
  SetRun(table, 4, 1, "SJ", "SK");
  SetRun(table, 1, 3, "SA", "S10");
  ClickAt(4, 1);
  ClickAt(1, 3);
  EXPECT_EQ(table.Score, 30);
  EXPECT_TRUE(table.At(1, 3).Empty);
  EXPECT_TRUE(table.At(4, 1).Empty);
}

TEST_F(Moves, StackCardsScoreByWhereTheyGo) {
  struct Case {
    int col, row;
    // Leaving a stack for a build pile earns 5. For a court cell the charge of 10 comes on top,
    // giving -5, and going to another stack earns nothing.
    int points;
  } cases[] = {{1, 2, 5}, {1, 1, -5}, {3, 3, 0}};
  for (const Case& c : cases) {
    SetUp();
    SetStack(table, 2, 2, {"DQ", "S4"}, true);
    table.Score = 50;
    ClickAt(2, 2);
    ClickAt(c.col, c.row);
    EXPECT_EQ(table.Score, 50 + c.points) << c.col << "," << c.row;
    const TPile& source = table.At(2, 2);
    EXPECT_EQ(source.TopIndex, 6);
    EXPECT_FALSE(source.FaceUp);  // the next card lies face down
    ClickAt(2, 2);                // and turning it earns 5 more
    EXPECT_EQ(table.Score, 55 + c.points);
  }
}

TEST_F(Moves, EmptiedStackTakesOnlyASingleFaceCardWhichScoresEachTimeItLeaves) {
  SetStack(table, 3, 4, {"CQ"}, true);
  SetRun(table, 1, 2, "C5", "C5");
  ClickAt(3, 4);
  ClickAt(4, 3);  // to an empty build pile
  EXPECT_TRUE(table.At(3, 4).Empty);
  // One past the last slot, 6, stands for a stack without cards.
  EXPECT_EQ(table.At(3, 4).TopIndex, 7);
  EXPECT_EQ(table.Score, 5);

  ClickAt(1, 2);
  ClickAt(3, 4);  // a five: refused
  EXPECT_TRUE(table.At(3, 4).Empty);
  // Each round adds 5, all of it on the way off the stack. Round 1 starts at 5, stays at 5 when
  // the queen returns and ends at 10, so the third round ends at 20.
  for (int round = 1; round <= 3; ++round) {
    ClickAt(4, 3);
    ClickAt(3, 4);  // the queen back onto the emptied stack, no points
    EXPECT_EQ(table.At(3, 4).Cards[6], C("CQ"));
    EXPECT_EQ(table.Score, 5 * round);
    ClickAt(3, 4);
    ClickAt(4, 3);  // and off again to column 4: 5 more
    EXPECT_EQ(table.Score, 5 * round + 5);
  }
}

TEST_F(Moves, AfterTheKeyAStackClickPicksUpAtOnce) {
  SetStack(table, 2, 3, {"D6", "D2"}, false);
  PressKey(table, U'f', window);
  ClickAt(2, 3);
  EXPECT_TRUE(hand.Dragging);
  // Had the stack still been face down, the click would have turned it and left the hand empty.
  EXPECT_EQ(hand.HandBase, C("D6"));
}

TEST_F(Moves, KeyTurnsAllSixteenPlacesFor80) {
  SetStack(table, 3, 3, {"H9"}, false);
  PressKey(table, U'F', window);
  PressKey(table, U'g', window);
  EXPECT_EQ(table.Score, 0);
  hand.Dragging = true;
  PressKey(table, U'f', window);
  PressKey(table, U'f', window);
  // Two presses at 80 each, or 5 a place: the second pays in full although the places already lie
  // face up.
  EXPECT_EQ(table.Score, 160);
  EXPECT_TRUE(hand.Dragging);  // a held hand stays held
  EXPECT_EQ(window.updates, (Updates{{3, 3}}));  // only the face-down stack changed, once
  // The loop takes in (2, 1) and (3, 1), which hold no cards but are flagged and counted like the
  // others.
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) EXPECT_TRUE(table.At(col, row).FaceUp);
}

TEST(MovesBeforeTheFirstDeal, ClicksTurnMiddlePlacesOnceAndPickUpZeroCards) {
  TableState table;  // all zero
  THand hand;
  RecordingWindow window;
  Click(table, hand, 2, 3, window);
  EXPECT_EQ(table.Score, 5);
  Click(table, hand, 2, 3, window);  // already turned: picks up the zero card
  EXPECT_TRUE(hand.Dragging);
  EXPECT_EQ(hand.HandBase, TCard{});
  for (auto [col, row] : {std::pair{1, 1}, {1, 2}, {3, 2}, {4, 4}}) {
    ASSERT_TRUE(hand.Dragging);
    Click(table, hand, col, row, window);  // no place takes it
    EXPECT_FALSE(hand.Dragging);
    Click(table, hand, 2, 3, window);      // pick it up again
  }
  EXPECT_EQ(window.updates, (Updates{{2, 3}}));
  Click(table, hand, 5, 0, window);  // the empty reserve column hits no row
  EXPECT_FALSE(hand.Dragging);
  PressKey(table, U'f', window);
  // The click on the court cell (1, 1) cost nothing, since the zero card is no face card. That
  // leaves 5 for the one turn and 80 for the key.
  EXPECT_EQ(table.Score, 5 + 80);
  EXPECT_TRUE(window.ends.empty());
}

// ---- the win test ----------------------------------------------------------------

TEST_F(Moves, WinIgnoresCourtCellsAndReserveAndReportsTheUnflooredScore) {
  SetReserve(table, {"S3"});
  SetRun(table, 1, 1, "HJ", "HJ");
  // Clears the card that the fixture put there to hold off the win, so that (4, 4) is the last
  // place in rows 2 to 4 still occupied.
  SetStack(table, 2, 4, {}, false);
  SetRun(table, 4, 4, "DQ", "DQ");
  table.Score = 5;
  ClickAt(4, 4);
  ClickAt(4, 1);  // the queen onto the court cell: -10, the last place empties
  ASSERT_EQ(window.ends, (std::vector<bool>{true}));
  // 5 - 10 is reported as it stands, so the end of the game is announced before the score is
  // floored.
  EXPECT_EQ(window.scoreAtEnd, -5);
  EXPECT_EQ(table.Score, 0);  // the new game, floored
}

TEST_F(Moves, PointerShowsTheDragRectangleOnlyWhileHolding) {
  EXPECT_FALSE(TrackPointer(hand, 10, 20));
  SetReserve(table, {"S3"});
  ClickAt(5, 1);
  EXPECT_TRUE(TrackPointer(hand, -30, 20));  // left of the client area too
  EXPECT_EQ(hand.LastX, -30);
  ClickAt(0, 0);
  EXPECT_FALSE(TrackPointer(hand, 10, 20));  // dropped on no place
  ClickAt(5, 1);
  // Ends the drag without a click, so no table is involved.
  DropHand(hand);
  EXPECT_FALSE(hand.Dragging);
}

TEST(Score, SaturatesInsteadOfOverflowing) {
  // Adding 5 to a value 3 below the maximum would overflow, which is undefined for signed
  // integers. The excess of 2 is lost, not remembered: taking 10 away afterwards gives the maximum
  // less 10, not less 8.
  std::int32_t score = std::numeric_limits<std::int32_t>::max() - 3;
  AddScore(score, 5);
  EXPECT_EQ(score, std::numeric_limits<std::int32_t>::max());
  AddScore(score, -10);
  EXPECT_EQ(score, std::numeric_limits<std::int32_t>::max() - 10);
  score = std::numeric_limits<std::int32_t>::min() + 2;
  AddScore(score, -10);
  EXPECT_EQ(score, std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace corvale

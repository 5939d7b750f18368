// What a screen reader says of each place.

#include <gtest/gtest.h>

#include "display/names.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

TEST(Names, CardsAreNamedByRankAndSuit) {
  // Codes put the suit letter first and the rank after it, the reverse of the spoken order.
  EXPECT_EQ(CardName(C("SA")), "Ace of spades");
  EXPECT_EQ(CardName(C("H7")), "7 of hearts");
  EXPECT_EQ(CardName(C("C10")), "10 of clubs");
  EXPECT_EQ(CardName(C("DJ")), "Jack of diamonds");
  EXPECT_EQ(CardName(C("DQ")), "Queen of diamonds");
  EXPECT_EQ(CardName(C("SK")), "King of spades");
}

TEST(Names, EveryPlaceSaysWhatLiesOnItAndWhereItIs) {
  TableState t = BareTable();
  SetRun(t, 1, 1, "HJ", "HK");
  // A run whose first and last card are the same is named as one card, without "to".
  SetRun(t, 4, 1, "SQ", "SQ");
  SetRun(t, 1, 2, "CA", "C4");
  // A face-down stack must give only its number of cards, never which they are.
  SetStack(t, 2, 2, {"S1", "S2", "S3", "S4", "S5", "S6"}, false);
  SetStack(t, 2, 3, {"H9"}, false);
  // The first card listed is the one on top: H7 is named and the other four are only counted.
  SetStack(t, 2, 4, {"H7", "D2", "D3", "D4", "D5"}, true);
  SetStack(t, 3, 2, {"D8", "D9"}, true);
  SetStack(t, 3, 3, {"HK"}, true);  // a King put on an emptied stack
  SetReserve(t, {"D10", "DQ", "C2"});
  // With nothing being dragged, no name may end in "picked up".
  THand hand;
  const struct {
    int col, row;
    const char* name;
  } cases[] = {
      {1, 1, "Jack to King of hearts, court cell, left"},
      {4, 1, "Queen of spades, court cell, right"},
      {1, 2, "Ace to 4 of clubs, build pile, column 1, row 2"},
      {1, 3, "empty, build pile, column 1, row 3"},
      {2, 2, "face down, 6 cards, stack, column 2, row 2"},
      {2, 3, "face down, 1 card, stack, column 2, row 3"},
      {2, 4, "7 of hearts face up, 4 more below, stack, column 2, row 4"},
      {3, 2, "8 of diamonds face up, 1 more below, stack, column 3, row 2"},
      {3, 3, "King of hearts face up, stack, column 3, row 3"},
      {3, 4, "empty, stack, column 3, row 4"},
      {5, 1, "10 of diamonds, reserve card 1 of 3"},
      {5, 3, "2 of clubs, reserve card 3 of 3"},
  };
  // The last argument says whether a deal has been made; here it is true, so a bare place reads
  // "empty" rather than "not dealt".
  for (const auto& c : cases) EXPECT_EQ(PlaceName(t, hand, c.col, c.row, true), c.name) << c.col << "," << c.row;

  // The place a held hand came from says so.
  hand.Dragging = true;
  // The source must match in both column and row: card 2 gets the suffix, while card 1 of the same
  // reserve does not.
  hand.SrcCol = 5;
  hand.SrcRow = 2;
  EXPECT_EQ(PlaceName(t, hand, 5, 2, true), "Queen of diamonds, reserve card 2 of 3, picked up");
  EXPECT_EQ(PlaceName(t, hand, 5, 1, true), "10 of diamonds, reserve card 1 of 3");
  // The source column and row are still set here, so this shows that the suffix depends on
  // Dragging and not on them alone.
  hand.Dragging = false;
  EXPECT_EQ(PlaceName(t, hand, 5, 2, true), "Queen of diamonds, reserve card 2 of 3");
}

TEST(Names, BeforeTheFirstDealEveryGridPlaceIsNotDealt) {
  TableState t;  // the state before the first deal
  THand hand;
  RecordingWindow window;
  PressKey(t, U'f', window);  // turned: still not dealt
  // With the dealt argument false, "not dealt" takes the place of the contents, but the kind of
  // place and its position are still spoken.
  EXPECT_EQ(PlaceName(t, hand, 1, 1, false), "not dealt, court cell, left");
  EXPECT_EQ(PlaceName(t, hand, 2, 2, false), "not dealt, stack, column 2, row 2");
  EXPECT_EQ(PlaceName(t, hand, 4, 4, false), "not dealt, build pile, column 4, row 4");
}

}  // namespace
}  // namespace corvale

// The table as screen readers know it, without a window: the reading order,
// and what each change of the table tells them.

#include <gtest/gtest.h>

#include "display/spoken.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

// Checks how SpokenTable numbers the places and what it reports when the table, the held hand or
// the focus changes. Reset takes a starting state, and each Update compares a new one with what
// was last told, returns the differences and becomes the basis for the next. Told holds the
// current names by index: grid places come first, then the reserve cards. A focus or selection
// index of -1 means no place. Reset therefore has to come before the first Update, and the order
// of Updates within a test matters.
constexpr int kReserve = SpokenTable::kGridPlaces;  // the index of reserve card 1

// The grid is the same on every call, so two tables made here differ only in their reserve. The
// run at (1,2) has index 2, which later tests rely on.
TableState WithReserve(std::vector<const char*> cards) {
  TableState t = BareTable();
  SetRun(t, 1, 2, "CA", "C3");
  SetStack(t, 2, 2, {"H9", "S2"}, false);
  SetReserve(t, std::move(cards));
  return t;
}

TEST(SpokenTable, PlacesAreReadRowByRowThenTheReserve) {
  const Place expected[] = {{1, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3},
                            {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
  for (int i = 0; i < SpokenTable::kGridPlaces; ++i) {
    EXPECT_EQ(SpokenTable::PlaceAt(i), expected[i]) << i;
    EXPECT_EQ(SpokenTable::IndexOf(expected[i]), i);
  }
  EXPECT_EQ(SpokenTable::PlaceAt(kReserve), (Place{5, 1}));
  // PlaceAt is given no table, so index 14 + 15 = 29 maps to reserve card 16 whether or not such a
  // card is there.
  EXPECT_EQ(SpokenTable::PlaceAt(kReserve + 15), (Place{5, 16}));
  EXPECT_EQ(SpokenTable::IndexOf(Place{5, 3}), kReserve + 2);
  // The gaps between the court cells, a place off the grid and the reserve's row 0 have no index.
  for (const Place none : {Place{2, 1}, Place{3, 1}, Place{0, 0}, Place{5, 0}})
    EXPECT_EQ(SpokenTable::IndexOf(none), -1) << none.Col << "," << none.Row;
  EXPECT_EQ(SpokenTable::PlaceCount(WithReserve({"S5", "H2"})), SpokenTable::kGridPlaces + 2);
}

TEST(SpokenTable, NothingChangedTellsNothing) {
  const TableState t = WithReserve({"S5", "H2", "D9"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, -1);
  EXPECT_TRUE(spoken.Update(t, THand{}, true, -1).Empty());
  EXPECT_EQ(spoken.Told().size(), static_cast<std::size_t>(kReserve + 3));
  EXPECT_EQ(spoken.Told()[2], "Ace to 3 of clubs, build pile, column 1, row 2");
}

TEST(SpokenTable, AReserveCardThatGoesIsToldAsItselfAndTheOnesBelowMoveUp) {
  TableState t = WithReserve({"S5", "H2", "D9", "C4"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, kReserve + 3);  // the focus on the 4 of clubs
  // The 2 of hearts leaves the reserve.
  t.Deck[2] = t.Deck[3];
  // Reserve cards sit in Deck from entry 1, so closing the gap moves entries 3 and 4 down by one.
  // Entry 4 keeps its old card, and only the lowered count takes it out of the reserve.
  t.Deck[3] = t.Deck[4];
  t.ReserveCount = 3;
  const SpokenTable::Changes c = spoken.Update(t, THand{}, true, kReserve + 2);  // the cursor followed the card
  ASSERT_TRUE(c.replaced);
  EXPECT_EQ(c.replaced->from, kReserve + 1);
  // The card that went is told by its old name, still "of 4", because the new table no longer has
  // it.
  EXPECT_EQ(c.replaced->went, (std::vector<std::string>{"2 of hearts, reserve card 2 of 4"}));
  EXPECT_EQ(c.replaced->came, 0);
  // Every card left is now "of 3", and the ones below moved up a place.
  EXPECT_EQ(c.renamed, (std::vector<int>{kReserve, kReserve + 1, kReserve + 2}));
  // The focus index went from 17 to 16, but removing index 15 shifts the old focus to 16 as well,
  // so nothing moved for the listener.
  EXPECT_FALSE(c.focusMoved) << "the focus stays on the same card, which moved up";
  EXPECT_EQ(spoken.Told()[kReserve + 1], "9 of diamonds, reserve card 2 of 3");
  EXPECT_EQ(spoken.Told().size(), static_cast<std::size_t>(kReserve + 3));
}

TEST(SpokenTable, AReserveCardThatComesBackIsToldAsANewPlace) {
  TableState t = WithReserve({"S5", "D9"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, -1);
  t = WithReserve({"S5", "H2", "D9"});  // an undo brings the 2 of hearts back
  const SpokenTable::Changes c = spoken.Update(t, THand{}, true, -1);
  ASSERT_TRUE(c.replaced);
  // The 5 of spades stays at 14 and the 9 of diamonds goes from 15 to 16, which leaves 15 as the
  // one new place, even though both neighbours' "of 2" became "of 3".
  EXPECT_EQ(c.replaced->from, kReserve + 1);
  EXPECT_TRUE(c.replaced->went.empty());
  EXPECT_EQ(c.replaced->came, 1);
  EXPECT_EQ(spoken.Told()[kReserve + 1], "2 of hearts, reserve card 2 of 3");
}

TEST(SpokenTable, TheFocusOnACardThatWentMovesToTheCursorsNewPlace) {
  TableState t = WithReserve({"S5", "H2", "D9"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, kReserve + 2);  // on the 9 of diamonds, the last
  t = WithReserve({"S5", "H2"});
  // Index 16 no longer exists after this, and the focus passed in is 15, a card that was already
  // there.
  const SpokenTable::Changes c = spoken.Update(t, THand{}, true, kReserve + 1);
  EXPECT_TRUE(c.focusMoved) << "the card under the focus went: the cursor's new place takes it";
  EXPECT_EQ(spoken.Focused(), kReserve + 1);
}

TEST(SpokenTable, TheHeldHandsSourceIsTheSelection) {
  const TableState t = WithReserve({"S5", "H2"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, -1);
  THand hand;
  hand.Dragging = true;
  hand.SrcCol = 1;
  hand.SrcRow = 2;
  hand.HandBase = C("CA");
  hand.HandTop = C("C3");
  SpokenTable::Changes c = spoken.Update(t, hand, true, -1);
  EXPECT_EQ(c.deselected, -1);
  // Column 1, row 2 is third in reading order, hence index 2.
  EXPECT_EQ(c.selected, 2);
  EXPECT_EQ(c.renamed, (std::vector<int>{2})) << "its name says it is picked up";
  EXPECT_EQ(spoken.Told()[2], "Ace to 3 of clubs, build pile, column 1, row 2, picked up");
  // The source changes with no release in between, so one Update has to report both the old
  // selection and the new one.
  hand.SrcCol = 5;  // held from another place now
  hand.SrcRow = 2;
  c = spoken.Update(t, hand, true, -1);
  EXPECT_EQ(c.deselected, 2);
  EXPECT_EQ(c.selected, kReserve + 1);
  // The source fields still point at (5,2); dropping the flag alone must end the selection.
  hand.Dragging = false;
  c = spoken.Update(t, hand, true, -1);
  EXPECT_EQ(c.deselected, kReserve + 1);
  EXPECT_EQ(c.selected, -1);
}

TEST(SpokenTable, AMoveOfTheFocusIsTold) {
  const TableState t = WithReserve({"S5"});
  SpokenTable spoken;
  spoken.Reset(t, THand{}, true, -1);
  EXPECT_TRUE(spoken.Update(t, THand{}, true, 3).focusMoved);
  // The Update before this one stored focus 3, so the same index again is no move.
  EXPECT_FALSE(spoken.Update(t, THand{}, true, 3).focusMoved);
  EXPECT_TRUE(spoken.Update(t, THand{}, true, -1).focusMoved) << "back to the table itself";
}

TEST(SpokenTable, TheFirstDealRenamesEveryPlaceAndBringsTheReserve) {
  const TableState before;  // the state before the first deal
  SpokenTable spoken;
  spoken.Reset(before, THand{}, false, -1);
  EXPECT_EQ(spoken.Told().front(), "not dealt, court cell, left");
  const TableState dealt = WithReserve({"S5", "H2"});
  const SpokenTable::Changes c = spoken.Update(dealt, THand{}, true, -1);
  ASSERT_TRUE(c.replaced);
  // The reserve was empty before, so both cards count as new places.
  EXPECT_EQ(c.replaced->came, 2);
  // Places without cards are renamed too, since "not dealt" turns into "empty", so all fourteen
  // are listed.
  EXPECT_EQ(c.renamed.size(), static_cast<std::size_t>(SpokenTable::kGridPlaces)) << "the new reserve cards are not renamed";
}

}  // namespace
}  // namespace corvale

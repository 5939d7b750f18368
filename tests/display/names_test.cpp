// What a screen reader says of each place.

#include <gtest/gtest.h>

#include <algorithm>

#include "display/names.h"
#include "tests/game/table_fixture.h"

namespace corvale {
namespace {

// Compares word for word the English built for cards, places, turned cards, undone steps, the
// reserve, the whole table and the game's facts. Tables are laid out by hand with SetRun, SetStack
// and SetReserve, so an expected phrase can be traced back to its setup line. Places are given as
// column and row, with column 5 standing for the reserve and its row for the card's number. The
// Names tests build their own state, while the Told tests start from one layout that is rebuilt
// for each of them.
TEST(Names, CardsAreNamedByRankAndSuit) {
  EXPECT_EQ(CardName(C("SA")), "Ace of spades");
  EXPECT_EQ(CardName(C("H7")), "7 of hearts");
  EXPECT_EQ(CardName(C("C10")), "10 of clubs");
  EXPECT_EQ(CardName(C("DJ")), "Jack of diamonds");
  EXPECT_EQ(CardName(C("DQ")), "Queen of diamonds");
  EXPECT_EQ(CardName(C("SK")), "King of spades");
}

// Position words depend on the kind of place: court cells say left or right, build piles and
// stacks give column and row, and reserve cards give their number out of the count.
TEST(Names, EveryPlaceSaysWhatLiesOnItAndWhereItIs) {
  TableState t = BareTable();
  SetRun(t, 1, 1, "HJ", "HK");
  // Both ends of this run are the same card, so it reads as "Queen of spades", without a "to".
  SetRun(t, 4, 1, "SQ", "SQ");
  SetRun(t, 1, 2, "CA", "C4");
  // A face-down stack tells only how many cards it has; none of the six may be named.
  SetStack(t, 2, 2, {"S1", "S2", "S3", "S4", "S5", "S6"}, false);
  SetStack(t, 2, 3, {"H9"}, false);
  // The first card listed is the one named and the rest are only counted: five cards read as the 7
  // of hearts and 4 more below.
  SetStack(t, 2, 4, {"H7", "D2", "D3", "D4", "D5"}, true);
  SetStack(t, 3, 2, {"D8", "D9"}, true);
  SetStack(t, 3, 3, {"HK"}, true);  // a King put on an emptied stack
  SetReserve(t, {"D10", "DQ", "C2"});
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
  for (const auto& c : cases) EXPECT_EQ(PlaceName(t, hand, c.col, c.row, true), c.name) << c.col << "," << c.row;

  // The place a held hand came from says so.
  hand.Dragging = true;
  hand.SrcCol = 5;
  hand.SrcRow = 2;
  EXPECT_EQ(PlaceName(t, hand, 5, 2, true), "Queen of diamonds, reserve card 2 of 3, picked up");
  EXPECT_EQ(PlaceName(t, hand, 5, 1, true), "10 of diamonds, reserve card 1 of 3");
  // The source stays at (5,2) and only the flag drops, so "picked up" has to follow Dragging and
  // not a leftover source.
  hand.Dragging = false;
  EXPECT_EQ(PlaceName(t, hand, 5, 2, true), "Queen of diamonds, reserve card 2 of 3");
}

TEST(Names, BeforeTheFirstDealEveryGridPlaceIsNotDealt) {
  TableState t;  // the state before the first deal
  THand hand;
  RecordingWindow window;
  PressKey(t, U'f', window);  // turned: still not dealt
  // The false argument marks the table as undealt, which gives "not dealt" where a dealt table
  // would say "empty"; the position words stay the same.
  EXPECT_EQ(PlaceName(t, hand, 1, 1, false), "not dealt, court cell, left");
  EXPECT_EQ(PlaceName(t, hand, 2, 2, false), "not dealt, stack, column 2, row 2");
  EXPECT_EQ(PlaceName(t, hand, 4, 4, false), "not dealt, build pile, column 4, row 4");
}

// The words of the keys and commands that tell the table without changing
// it, and of what f and Undo did.
class Told : public ::testing::Test {
 protected:
  void SetUp() override {
    t = BareTable();
    SetRun(t, 1, 1, "HJ", "HK");
    SetRun(t, 1, 2, "CA", "C4");
    SetStack(t, 2, 2, {"S7", "S2"}, false);
    SetStack(t, 3, 3, {"H9"}, false);
    // Already face up, so this stack must stay out of what TurnedUpWords lists.
    SetStack(t, 2, 4, {"D4", "D5"}, true);
    SetReserve(t, {"D10", "DQ", "C2"});
  }
  TableState t;
};

TEST_F(Told, FNamesWhatItTurnedUpInReadingOrder) {
  // The table passed in still has these stacks face down: the words are worked out from the state
  // before the turn.
  EXPECT_EQ(TurnedUpWords(t), "Turned up: 7 of spades, stack, column 2, row 2; 9 of hearts, stack, column 3, row 3.");
  // Now one stack is face up and the other is marked face down but has no cards, so neither counts
  // as turned up.
  SetStack(t, 2, 2, {"S7"}, true);
  SetStack(t, 3, 3, {}, false);
  EXPECT_EQ(TurnedUpWords(t), "Nothing turned up.");
}

TEST_F(Told, UndoSaysWhereTheCardWentBack) {
  // The outcome gives the card and the place it came from, but "of 3" needs the reserve count of a
  // table. Both tables here are t, so either would give 3.
  Step move{t, t, Outcome{Outcome::Kind::Moved, C("D10"), C("D10"), Place{kReserveColumn, 1}, Place{1, 3}}};
  EXPECT_EQ(UndoneWords(move), "the 10 of diamonds back to reserve card 1 of 3.");
  Step run{t, t, Outcome{Outcome::Kind::Moved, C("CA"), C("C4"), Place{1, 2}, Place{4, 2}}};
  EXPECT_EQ(UndoneWords(run), "the Ace to 4 of clubs back to build pile, column 1, row 2.");
  // A turned card has no destination, so the second place is left empty and the words use the
  // first.
  Step turn{t, t, Outcome{Outcome::Kind::Turned, C("S7"), C("S7"), Place{2, 2}, {}}};
  EXPECT_EQ(UndoneWords(turn), "the 7 of spades face down again, stack, column 2, row 2.");
  EXPECT_EQ(UndoneWords(Step{t, t, Outcome{Outcome::Kind::AllTurned}}), "the cards f turned up face down again.");
  EXPECT_EQ(UndoneWords(Step{t, t, Outcome{Outcome::Kind::Restarted}}), "the restart.");
  // This outcome carries a card and two places, yet only the charge of 10 may reach the words.
  Outcome charged{Outcome::Kind::Refused, C("SJ"), C("SJ"), Place{kReserveColumn, 2}, Place{1, 1}};
  charged.charge = 10;
  EXPECT_EQ(UndoneWords(Step{t, t, charged}), "the charge of 10 points.");
}

TEST_F(Told, TheReserveAndTheTableInOneUtteranceEach) {
  EXPECT_EQ(ReserveWords(t), "Reserve, 3 cards: 10 of diamonds, Queen of diamonds, 2 of clubs.");
  TableState none = t;
  // Only the count is cleared and the cards set earlier are left in place, so the words must go by
  // ReserveCount.
  none.ReserveCount = 0;
  EXPECT_EQ(ReserveWords(none), "The reserve is empty.");
  const std::string table = TableWords(t, THand{}, true);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix check.
  EXPECT_EQ(table.rfind("Table: Jack to King of hearts, court cell, left; empty, court cell, right; "
                        "Ace to 4 of clubs, build pile, column 1, row 2; face down, 2 cards, stack, column 2, row 2; ",
                        0),
            0u)
      << table;
  // Every one of the fourteen grid places, once, the last the build pile (4,4).
  EXPECT_EQ(std::count(table.begin(), table.end(), ';'), 13);
  EXPECT_NE(table.find("4 of diamonds face up, 1 more below, stack, column 2, row 4"), std::string::npos);
  // The leading semicolon makes sure the last place is an item of its own.
  const std::string last = "; empty, build pile, column 4, row 4.";
  EXPECT_EQ(table.substr(table.size() - last.size()), last);
  EXPECT_EQ(TableWords(t, THand{}, false), "Nothing is dealt yet: Ctrl+D deals.");
}

TEST_F(Told, TheStateOnRequest) {
  GameFacts facts;
  facts.score = 120;
  facts.best = 300;
  facts.verdict = "This game can still be won.";
  facts.deal = 4001;
  facts.dealt = true;
  THand hand;
  EXPECT_EQ(FactsWords(t, hand, facts), "Score 120, best 300. This game can still be won. No card is held. Deal 4001.");
  hand.Dragging = true;
  hand.HandBase = C("CA");
  hand.HandTop = C("C4");
  hand.SrcCol = 1;
  hand.SrcRow = 2;
  // An empty verdict drops its sentence without leaving a double space, while a missing deal
  // number is still spoken of.
  facts.verdict.clear();
  facts.deal.reset();
  EXPECT_EQ(FactsWords(t, hand, facts),
            "Score 120, best 300. Holding the Ace to 4 of clubs from build pile, column 1, row 2. A deal with no number.");
  // Score and held hand are still set, but an undealt table replaces the whole answer.
  facts.dealt = false;
  EXPECT_EQ(FactsWords(t, hand, facts), "Nothing is dealt yet: Ctrl+D deals.");
}

}  // namespace
}  // namespace corvale

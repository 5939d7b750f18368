/*
 * Checks how the ten-entry high score table is filled, judged, inserted into and listed, and the
 * wording of a game's end, by direct calls on values in memory. Most of the table tests build a
 * table with Table, whose names tell where each score started, then call InsertHighScore and look
 * at which names and scores stand where. Entries count from 1, so table[10] is the tenth, while
 * the vectors from ScoresOf and HighScoreLines count from 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "scores/highscores.h"

namespace corvale {
namespace {

// Names each entry after its score, so a test can see which entry moved: 50 becomes "e50" and -3
// becomes "e-3". The list must hold at most ten scores, and each must fit 16 bits, since the cast
// narrows it.
TScores Table(std::initializer_list<int> scores) {
  TScores table;
  int i = 1;
  for (int s : scores) {
    const std::string name = std::string(1, 'e').append(std::to_string(s));
    table[i++] = THighScore{ShortString::From(name), static_cast<std::int16_t>(s)};
  }
  return table;
}

std::vector<int> ScoresOf(const TScores& table) {
  std::vector<int> out;
  for (const THighScore& e : table) out.push_back(e.Score);
  return out;
}

TEST(HighScores, DefaultsAreTenKnockMeOffsWithZeroBytesAfter) {
  TScores table;
  // Dirties the bytes beforehand, so that defaults which set just the length and the text would
  // leave an 'x' after the name and fail.
  table[3].Name.Chars.fill('x');
  SetDefaults(table);
  for (const THighScore& e : table) {
    EXPECT_EQ(e.Name.View(), "Knock Me Off!");
    EXPECT_EQ(e.Score, 0);
    for (std::size_t i = e.Name.Length; i < e.Name.Chars.size(); ++i) ASSERT_EQ(e.Name.Chars[i], 0);
  }
}

TEST(HighScores, AScoreEqualToTheTenthQualifies) {
  const TScores table = Table({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  EXPECT_TRUE(Qualifies(table, 10));
  EXPECT_TRUE(Qualifies(table, 11));
  EXPECT_FALSE(Qualifies(table, 9));
  TScores defaults;
  SetDefaults(defaults);
  EXPECT_TRUE(Qualifies(defaults, 0));
  EXPECT_FALSE(Qualifies(defaults, -10));
}

TEST(HighScores, NewEntryGoesAboveEqualAndLowerScores) {
  TScores table = Table({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  InsertHighScore(table, ShortString::From("ann"), 50);
  // The new 50 takes entry 6, the old one moves down to entry 7, and the 10 drops off the end.
  EXPECT_EQ(ScoresOf(table), (std::vector<int>{100, 90, 80, 70, 60, 50, 50, 40, 30, 20}));
  EXPECT_EQ(table[6].Name.View(), "ann");
  EXPECT_EQ(table[7].Name.View(), "e50");

  table = Table({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  InsertHighScore(table, ShortString::From("bob"), 10);  // replaces the tenth
  EXPECT_EQ(table[10].Name.View(), "bob");
  EXPECT_EQ(table[9].Name.View(), "e20");

  TScores defaults;
  SetDefaults(defaults);
  InsertHighScore(defaults, ShortString::From("joe"), 0);
  // A 0 equals the ten default scores, so it climbs past them to the top.
  EXPECT_EQ(defaults[1].Name.View(), "joe");
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(defaults[i].Name.View(), "Knock Me Off!");
}

TEST(HighScores, AllNineStepsRunOnATableOutOfOrder) {
  // Only a file written by other means is out of order. The step at entry
  // 3 (200) moves nothing, and the steps above it still run: entry 2 (5)
  // is copied down over the 200 and the new entry is stored again above it.
  TScores table = Table({100, 5, 200, 0, 0, 0, 0, 0, 0, 0});
  InsertHighScore(table, ShortString::From("new"), 50);
  // The new 50 ends up in the table twice: entry 4 keeps the copy stored before the 200 was met,
  // and the 200 itself is lost.
  EXPECT_EQ(ScoresOf(table), (std::vector<int>{100, 50, 5, 50, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(table[2].Name.View(), "new");
  EXPECT_EQ(table[4].Name.View(), "new");
}

TEST(HighScores, ScoresBeyond16BitsArePlacedByTheirFullValueAndStoredAsTheLargestTheFieldHolds) {
  TScores table = Table({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  // 410 presses of f: 32800, which the low 16 bits would give as -32736.
  InsertHighScore(table, ShortString::From("max"), 410 * 80);
  EXPECT_EQ(table[1].Name.View(), "max");
  EXPECT_EQ(table[1].Score, 32767);
  InsertHighScore(table, ShortString::From("big"), 65536 + 7);
  // 65543 has 7 in its low 16 bits, which would not even reach the tenth score.
  EXPECT_EQ(table[1].Name.View(), "big");
  EXPECT_EQ(table[1].Score, 32767);
  EXPECT_EQ(table[2].Name.View(), "max");
  InsertHighScore(table, ShortString::From("just"), 32767);
  EXPECT_EQ(table[1].Name.View(), "just") << "a later equal score stands higher";
  EXPECT_EQ(StoredScore(-40000), -32768);
  EXPECT_EQ(StoredScore(-5), -5);
}

TEST(HighScores, ListLinesJoinNameFourSpacesAndScoreCutAt255) {
  TScores table = Table({5, -3, 0, 0, 0, 0, 0, 0, 0, 0});
  table[3].Name = ShortString::From("");
  // The limit is 255 characters: 250 + 4 spaces + 1 digit just fits, 251 + 4 loses the digit, and
  // 255 leaves no room for the spaces.
  table[4].Name = ShortString::From(std::string(250, 'a'));
  table[5].Name = ShortString::From(std::string(251, 'b'));
  table[6].Name = ShortString::From(std::string(255, 'c'));
  const auto lines = HighScoreLines(table);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "e5    5");
  EXPECT_EQ(lines[1], "e-3    -3");
  EXPECT_EQ(lines[2], "    0");
  EXPECT_EQ(lines[3], std::string(250, 'a') + "    0");
  EXPECT_EQ(lines[4], std::string(251, 'b') + "    ");
  EXPECT_EQ(lines[5], std::string(255, 'c'));
}

TEST(GameEnd, MessagesAndPersonalBest) {
  EXPECT_EQ(EndGameMessage(false, 0, false), "You scored 0.");
  EXPECT_EQ(EndGameMessage(false, -10, false), "You scored -10.");
  EXPECT_EQ(EndGameMessage(true, 120, true), "Good job!  You scored 120.  You got a new personal best.");
  EXPECT_TRUE(IsNewPersonalBest(80, 120));
  EXPECT_FALSE(IsNewPersonalBest(80, 80));
  EXPECT_FALSE(IsNewPersonalBest(0, -5));
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  EXPECT_TRUE(IsNewPersonalBest(-2147483647 - 1, -2147483647));
}

TEST(ShortStrings, CutAt255) {
  const ShortString s = ShortString::From(std::string(300, 'z'));
  EXPECT_EQ(s.Length, 255);
  EXPECT_EQ(s.View(), std::string(255, 'z'));
}

}  // namespace
}  // namespace corvale

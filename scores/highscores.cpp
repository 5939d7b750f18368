/*
 * Keeps the table of the ten best scores and makes the texts shown from it. Qualifies is to be
 * asked before InsertHighScore, which gives up the tenth entry whatever the new score is. The
 * functions share no state and count on a table ordered best first.
 */
#include "scores/highscores.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace corvale {

ShortString ShortString::From(std::string_view text) {
  ShortString s;
  s.Length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), s.Chars.size()));
  // Chars starts as zeros, and the defaulted == compares all 255 of them, so equal texts match
  // only while the rest stays zero.
  std::copy_n(text.begin(), s.Length, s.Chars.begin());
  return s;
}

void SetDefaults(TScores& scores) {
  for (THighScore& entry : scores) entry = THighScore{ShortString::From(kDefaultName), 0};
}

std::int16_t StoredScore(std::int32_t score) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(score, std::numeric_limits<std::int16_t>::min(),
                                                             std::numeric_limits<std::int16_t>::max()));
}

bool Qualifies(const TScores& scores, std::int32_t score) {
  return std::int32_t{scores[10].Score} <= score;
}

int FindIdentity(const TScores& scores, std::uint64_t identity) {
  // Default entries have identity 0, so a search for it would find one of them.
  if (identity == 0) return 0;
  for (int k = 1; k <= 10; ++k)
    if (IdentityOf(scores[k]) == identity) return k;
  return 0;
}

void InsertHighScore(TScores& scores, const ShortString& name, std::int32_t score, std::uint64_t identity) {
  THighScore entry{name, StoredScore(score)};
  SetIdentity(entry, identity);
  scores[10] = entry;
  for (int i = 9; i >= 1; --i) {
    // A tie goes to the newcomer: 50 put into 90, 50, 40 ends second, with the older 50 third.
    if (std::int32_t{scores[i].Score} <= score) {
      scores[i + 1] = scores[i];
      scores[i] = entry;
    }
  }
}

std::vector<std::string> HighScoreLines(const TScores& scores) {
  std::vector<std::string> lines;
  for (const THighScore& entry : scores) {
    std::string line(entry.Name.View());
    line += "    ";
    line += std::to_string(entry.Score);
    if (line.size() > 255) line.resize(255);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string EndGameMessage(bool won, std::int32_t score, bool newBest) {
  std::string message;
  if (won) message += "Good job!  ";
  message += "You scored " + std::to_string(score) + ".";
  if (newBest) message += "  You got a new personal best.";
  return message;
}

}  // namespace corvale

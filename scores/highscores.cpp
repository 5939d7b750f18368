/*
 * Keeps the table of the ten best scores in fixed-size entries and builds the texts shown from it.
 * Qualifies tests a score against entry 10, the lowest place; InsertHighScore gives that entry up
 * and lifts the new one to its rank. An entry can also carry its game's identity in the name bytes
 * past the text, which the identity functions read and write without changing what View gives.
 */
#include "scores/highscores.h"

#include <algorithm>
#include <charconv>

namespace corvale {

ShortString ShortString::From(std::string_view text) {
  ShortString s;
  s.Length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), s.Chars.size()));
  std::copy_n(text.begin(), s.Length, s.Chars.begin());
  return s;
}

void SetDefaults(TScores& scores) {
  for (THighScore& entry : scores) entry = THighScore{ShortString::From(kDefaultName), 0};
}

bool Qualifies(const TScores& scores, std::int32_t score) {
  return std::int32_t{scores[10].Score} <= score;
}

namespace {

constexpr unsigned char kIdentityMark = 0xC7;
constexpr std::size_t kMarkAt = kLongestNameWithIdentity;  // in Chars: 246, then 247 to 254

}  // namespace

std::uint64_t IdentityOf(const THighScore& entry) {
  // A longer name has its own text where the mark would stand, so those bytes must not be read as
  // one.
  if (entry.Name.Length > kLongestNameWithIdentity) return 0;
  if (static_cast<unsigned char>(entry.Name.Chars[kMarkAt]) != kIdentityMark) return 0;
  std::uint64_t identity = 0;
  // The lowest byte is stored first, so the loop starts at the last: 34 12 and six zeros give
  // 0x1234.
  for (int i = 7; i >= 0; --i)
    identity = (identity << 8) | static_cast<unsigned char>(entry.Name.Chars[kMarkAt + 1 + static_cast<std::size_t>(i)]);
  return identity;
}

void SetIdentity(THighScore& entry, std::uint64_t identity) {
  if (entry.Name.Length > kLongestNameWithIdentity) return;
  if (identity == 0) {
    std::fill(entry.Name.Chars.begin() + kMarkAt, entry.Name.Chars.end(), 0);
    return;
  }
  entry.Name.Chars[kMarkAt] = static_cast<char>(kIdentityMark);
  for (std::size_t i = 0; i < 8; ++i)
    entry.Name.Chars[kMarkAt + 1 + i] = static_cast<char>((identity >> (8 * i)) & 0xFF);
}

int FindIdentity(const TScores& scores, std::uint64_t identity) {
  // IdentityOf gives 0 for an entry without an identity, so a search for 0 would match the first
  // such entry.
  if (identity == 0) return 0;
  for (int k = 1; k <= 10; ++k)
    if (IdentityOf(scores[k]) == identity) return k;
  return 0;
}

void InsertHighScore(TScores& scores, const ShortString& name, std::int32_t score, std::uint64_t identity) {
  // The low 16 bits, read as signed: well defined since C++20.
  THighScore entry{name, static_cast<std::int16_t>(score)};
  SetIdentity(entry, identity);
  scores[10] = entry;
  for (int i = 9; i >= 1; --i) {
    // Compares the full score, not the stored one: 40000 passes every 16-bit score, yet is stored
    // as -25536.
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

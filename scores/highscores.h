#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/card.h"

namespace corvale {

// A text of at most 255 single-byte characters, held as a length byte and
// room for 255 characters: the layout of the data files.
struct ShortString {
  std::uint8_t Length = 0;
  std::array<char, 255> Chars{};

  // The text, cut at 255 characters; the bytes after it are zero.
  static ShortString From(std::string_view text);
  std::string_view View() const { return std::string_view(Chars.data(), Length); }

  friend bool operator==(const ShortString&, const ShortString&) = default;
};

// One entry of the table of the ten best scores: its record's name and
// score, and (held here only) the identity the game gave the entry, which
// the data files keep beside the record (datafiles.h).
struct THighScore {
  ShortString Name;
  std::int16_t Score = 0;
  std::uint64_t Identity = 0;  // 0: none (a default entry, or another program's)

  friend bool operator==(const THighScore&, const THighScore&) = default;
};

using TScores = Array1<THighScore, 1, 10>;  // entry 1 is the best

inline constexpr std::string_view kDefaultName = "Knock Me Off!";

// Every entry "Knock Me Off!" with score 0.
void SetDefaults(TScores& scores);

// A running score equal to or above the tenth entry's earns a place.
bool Qualifies(const TScores& scores, std::int32_t score);

// The score an entry stores for a running score: the 16-bit field holds
// -32768 to 32767, and a score beyond is stored as the nearest end (never
// as its low 16 bits, which would read as another, perhaps negative, score).
std::int16_t StoredScore(std::int32_t score);

// Puts the new entry into entry 10 and moves it up over every entry whose
// score is equal to or below the running score (all nine steps, no early
// stop). The entry stores StoredScore of the running score, and its
// identity (0: none) where its name leaves room.
void InsertHighScore(TScores& scores, const ShortString& name, std::int32_t score, std::uint64_t identity = 0);

// Every entry the game records has an identity, so that a save can tell an
// entry it merged once (and must not merge again) from a second game of
// the same name and score. In "corvale.dat" it lives in the name's unused
// character bytes, which every reader of the file ignores: the last nine of
// the 255, a mark and eight bytes, where the name is at most 246
// characters long. A longer name has no room for it there; its identity is
// kept in "corvale.ids" beside the table (datafiles.h).
inline constexpr int kLongestNameWithIdentity = 246;
inline std::uint64_t IdentityOf(const THighScore& entry) { return entry.Identity; }
inline void SetIdentity(THighScore& entry, std::uint64_t identity) { entry.Identity = identity; }
// The entry of the table with that identity (1 to 10), or 0.
int FindIdentity(const TScores& scores, std::uint64_t identity);

// "Name    Score" for each entry, cut at 255 characters (8-bit text).
std::vector<std::string> HighScoreLines(const TScores& scores);

// The message at the end of a game.
std::string EndGameMessage(bool won, std::int32_t score, bool newBest);

// True when the personal best is below the running score (a signed 32-bit
// comparison). An equal score is not a new best.
constexpr bool IsNewPersonalBest(std::int32_t best, std::int32_t score) { return best < score; }

}  // namespace corvale

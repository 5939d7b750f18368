#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scores/highscores.h"

namespace corvale {

// The two data files, named without a folder: they are found in the current
// folder at each open.
inline constexpr const char* kScoresFileName = "corvale.dat";
inline constexpr const char* kBackFileName = "cardface.dat";

// "corvale.dat": ten records of 258 bytes, entry 1 first. A record is a
// length byte, 255 character bytes (the name, then zeros) and the score as
// a 16-bit little-endian two's complement number.
inline constexpr std::size_t kScoreRecordSize = 258;
inline constexpr int kScoreRecords = 10;
// "cardface.dat": one record of 256 bytes, the path as a length byte and
// 255 character bytes.
inline constexpr std::size_t kBackRecordSize = 256;

using ScoreRecord = std::array<unsigned char, kScoreRecordSize>;
using BackRecord = std::array<unsigned char, kBackRecordSize>;

ScoreRecord EncodeScore(const THighScore& entry);
THighScore DecodeScore(const ScoreRecord& record);
BackRecord EncodeBack(const ShortString& path);
ShortString DecodeBack(const BackRecord& record);

// Reads the ten entries from "corvale.dat" when it exists as an ordinary
// file; without one the table keeps what it holds. On a failure the entries
// before the failing record hold the file's values, the failing one the
// bytes that were read over what it held, and the rest stay; then the
// error is raised.
void LoadScores(TScores& scores);
// Replaces "corvale.dat" with the ten entries; the old file stays whole if
// anything fails.
void SaveScores(const TScores& scores);

// The high-score table as this session and "corvale.dat" share it. Every
// save reads the stored table first and puts into it the entries this
// session recorded that no save has written yet, so that another copy of
// the game in the same folder never loses its entries to this one, nor
// this one to it. A stored table that could not be read is never replaced
// by a save without the player's word (Replace).
class ScoreFile {
 public:
  // Start-up: LoadScores into `table` (which holds the defaults). A failure
  // other than a file cut short means the stored table could not be read;
  // the error is raised.
  void Load(TScores& table);

  // A score enters the table: inserted into `table` as InsertHighScore
  // does, and pending until a save writes it.
  void Record(TScores& table, const ShortString& name, std::int32_t score);

  // Reads the stored table, inserts each pending entry that still qualifies
  // against it (by the insertion rule, with its full score), writes the
  // result and makes it `table`. With no stored file, `table` is written as
  // it is; a file cut short is read as at start-up, without an error. When
  // the stored table cannot be read, nothing is written and false is
  // returned; the read's error is raised the first time it happens.
  // A failure to write is raised, and the pending entries stay pending.
  bool SaveMerged(TScores& table);

  // Writes `table` as it is, over whatever is stored (the player agreed).
  void Replace(const TScores& table);

  // True while the stored table could not be read (since start-up or the
  // last save); a later read that succeeds ends it.
  bool Unreadable() const { return unreadable_; }

 private:
  struct Pending {
    ShortString name;
    std::int32_t score;
  };
  std::vector<Pending> pending_;
  bool unreadable_ = false;
};

// Removes the temporary files that saves of the two data files killed
// before their rename left in the current folder (older than ten minutes).
void RemoveStaleSaves();

// Reads the path from "cardface.dat". Returns false, changing nothing, when
// there is no such file; raises the error, changing nothing, on a failure.
bool LoadBackFile(ShortString& path);
// Replaces "cardface.dat" with the path.
void SaveBackFile(const ShortString& path);

}  // namespace corvale

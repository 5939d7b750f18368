#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scores/highscores.h"

namespace corvale {

// The two data files, named without a folder: they are found in the current
// folder at each open.
inline constexpr const char* kScoresFileName = "corvale.dat";
inline constexpr const char* kBackFileName = "cardface.dat";
// The lock file that saves of "corvale.dat" take, in the same folder. It
// holds nothing, and is never removed (a copy may be waiting for it).
inline constexpr const char* kLockFileName = ".corvale.lock";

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
  // How long a save waits for another copy's save to end (SaveLock). A save
  // runs on the event thread, so the window does not answer while it waits:
  // a few seconds at worst, against a lost score.
  static constexpr std::chrono::milliseconds kLockWait{5000};
  // How often a save reads, merges and writes again when the stored table
  // changed under it before it gives up.
  static constexpr int kSaveRounds = 5;

  // Start-up: LoadScores into `table` (which holds the defaults). A failure
  // other than a file cut short means the stored table could not be read;
  // the error is raised.
  void Load(TScores& table);

  // A score enters the table: inserted into `table` as InsertHighScore
  // does, and pending until a save writes it.
  void Record(TScores& table, const ShortString& name, std::int32_t score);

  // Under the save lock (waited for up to the lock wait): reads the stored
  // table, inserts each pending entry that still qualifies against it (by
  // the insertion rule, with its full score), writes the result and makes
  // it `table`. With no stored file, `table` is written as it is; a file
  // cut short is read as at start-up, without an error.
  //
  // Just before its rename the save reads the stored table again: when it
  // is no longer what the merge read (another copy saved without the lock,
  // the lock was not had, or the file system ignores it), the save merges
  // again from what it reads now and writes anew (waiting for a lock not
  // had once more first); after kSaveRounds rounds it gives up with "File
  // access denied", as for a locked file. The check and the rename are made
  // under a lock on the stored file itself (AtomicRecordWriter::Commit), so
  // no save makes an entry disappear that another copy stored before that
  // check. Only where neither lock can be had (a file system without
  // flock, another user's file we may not read) does the moment between
  // the check and the rename remain open.
  //
  // When the stored table cannot be read, nothing is written and false is
  // returned; the read's error is raised the first time it happens. A
  // failure to write is raised, and the pending entries stay pending.
  bool SaveMerged(TScores& table);

  // Writes `table` as it is, over whatever is stored (the player agreed).
  void Replace(const TScores& table);

  // True while the stored table could not be read (since start-up or a
  // save); a later read that succeeds ends it.
  bool Unreadable() const { return unreadable_ != Since::Never; }
  // True when that began at start-up, not at a later save.
  bool UnreadableSinceStartUp() const { return unreadable_ == Since::StartUp; }

  void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

 private:
  enum class Since { Never, StartUp, Save };
  struct Pending {
    ShortString name;
    std::int32_t score;
  };
  std::vector<Pending> pending_;
  Since unreadable_ = Since::Never;
  std::chrono::milliseconds lockWait_ = kLockWait;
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

#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/recordfile.h"
#include "scores/highscores.h"

namespace corvale {

// The two data files, named without a folder: they are found in the current
// folder at each open.
inline constexpr const char* kScoresFileName = "corvale.dat";
inline constexpr const char* kBackFileName = "cardface.dat";
// Beside "corvale.dat": the identities of its entries whose names leave no
// room for one in their records (names of 247 to 255 characters), each by
// the digest of its record: 8 bytes "CRVIDS1\n", then 16 bytes an entry,
// the digest and the identity, little-endian. Written just before the
// table, under the same lock.
inline constexpr const char* kIdentitiesFileName = "corvale.ids";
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

// An entry this copy recorded that no save has written yet: its full
// running score (placed by all 32 bits, stored as StoredScore gives it) and its
// identity (game/random.h NewIdentity).
struct PendingEntry {
  ShortString name;
  std::int32_t score = 0;
  std::uint64_t identity = 0;
  friend bool operator==(const PendingEntry&, const PendingEntry&) = default;
};

// The one rule by which an entry that waits joins a table (a save's merge
// into the stored table, a copy's own table after a save's report): in the
// order the entries were recorded, as if each had come at the end of the
// other copy's games, an entry the table holds already by its identity
// (merged by a save whose end was not seen) is not merged again, and one
// that no longer qualifies is left out. True when it was inserted.
bool MergeEntry(TScores& table, const PendingEntry& entry);

// How a save of the table goes: how it waits for the save lock (without a
// limit, until it is had or cancelled).
struct SaveControl {
  LockWait wait;
};

// The high-score table as this session and "corvale.dat" share it. Every
// save reads the stored table first and puts into it the entries this
// session recorded that no save has written yet, so that another copy of
// the game in the same folder never loses its entries to this one, nor
// this one to it. A stored table that could not be read is never replaced
// by a save without the player's word (Replace).
//
// Why a save never drops what another stored: it holds the save lock
// (SaveLock) from its read of the stored table until after its rename, and
// no save renames without it (a copy that cannot have it waits, however
// long: a stopped copy holds the others up but never loses their entries,
// which wait in their own files meanwhile). On a file system without flock
// the check just before the rename (below) is all there is. An exchange of
// the two names (renameat2's RENAME_EXCHANGE) was the other way: it leaves
// the displaced table to be merged back, but on a file system without the
// exchange it falls back to the same race, and a copy killed between the
// exchange and its merge-back would leave a table nobody merges.
//
// Why an entry is never stored twice: each has an identity, kept in its
// record, or for a name too long for that in "corvale.ids" (highscores.h).
// A save merges only the entries whose identity the stored table lacks, so
// a save that did its rename but not what came after (a failed flush of
// the folder, a kill) merges nothing twice when it, or the next start,
// goes on.
class ScoreFile {
 public:
  // How often a save reads, merges and writes again when the stored table
  // changed under it (a program that writes it without the lock) before it
  // gives up.
  static constexpr int kSaveRounds = 5;

  // Start-up: LoadScores into `table` (which holds the defaults). A failure
  // other than a file cut short means the stored table could not be read;
  // the error is raised.
  void Load(TScores& table);

  // A score enters the table: inserted into `table` as InsertHighScore
  // does, with its identity (0: a new one), and pending until a save
  // writes it.
  PendingEntry Record(TScores& table, const ShortString& name, std::int32_t score, std::uint64_t identity = 0);
  // An entry that a copy which ended left waiting joins the pending ones
  // (and `table`, where it qualifies and is not there yet).
  void Adopt(TScores& table, const PendingEntry& entry);
  const std::vector<PendingEntry>& Pending() const { return pending_; }
  bool IsPending(std::uint64_t identity) const;

  // Under the save lock (waited for as `control` says): reads the stored
  // table, inserts each pending entry that it lacks (by identity) and that
  // still qualifies against it (by the insertion rule, with its full
  // score), writes the result and makes it `table`. With no stored file,
  // `table` is written as it is; a file cut short is read as at start-up,
  // without an error.
  //
  // Just before its rename the save reads the stored table again: when it
  // is no longer what the merge read (a program that writes it without the
  // lock), the save merges again from what it reads now; after kSaveRounds
  // rounds it gives up with an error that says so. The check and the rename
  // are made under a lock on the stored file itself as well
  // (AtomicRecordWriter::Commit), for copies of older versions.
  //
  // Returns false, writing nothing, when the stored table cannot be read
  // (its read's error is raised the first time that happens) or when the
  // wait for the lock was cancelled. A failure to write is raised and the
  // entries stay pending. A failed flush of the folder after the rename is
  // no failure of the save: the entries stay pending, known by their
  // identity, and the next save confirms them (Unconfirmed() meanwhile).
  bool SaveMerged(TScores& table, const SaveControl& control = {});
  // The same, for a caller that holds the save lock already (or found the
  // folder without locking).
  bool SaveMergedHeld(TScores& table, const std::atomic<bool>* cancel = nullptr);

  // Writes `table` as it is, over whatever is stored (the player agreed).
  void Replace(const TScores& table);

  // True while the stored table could not be read (since start-up or a
  // save); a later read that succeeds ends it.
  bool Unreadable() const { return unreadable_ != Since::Never; }
  // True when that began at start-up, not at a later save.
  bool UnreadableSinceStartUp() const { return unreadable_ == Since::StartUp; }
  // The last save's rename took place but its flush of the folder failed.
  bool Unconfirmed() const { return unconfirmed_; }

 private:
  enum class Since { Never, StartUp, Save };
  std::vector<PendingEntry> pending_;
  Since unreadable_ = Since::Never;
  bool unconfirmed_ = false;
};

// The error of a save that could not be made, in words that name its cause.
class SaveError : public Exception {
 public:
  using Exception::Exception;
};

// Whether a save may go on under `lock`: held, or a file system without
// locking; false when another copy holds it. A lock neither the folder nor
// the lock file can take raises the SaveError "<what> cannot be saved: ...".
bool MaySave(const SaveLock& lock, const std::string& what);

// Removes the temporary files that saves of the data files (the two of
// the game, the waiting files) killed before their rename left in the
// current folder (older than ten minutes).
void RemoveStaleSaves();

// Reads the path from "cardface.dat". Returns false, changing nothing, when
// there is no such file; raises the error, changing nothing, on a failure.
bool LoadBackFile(ShortString& path);
// Replaces "cardface.dat" with the path.
void SaveBackFile(const ShortString& path);

}  // namespace corvale

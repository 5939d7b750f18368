#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scores/datafiles.h"
#include "scores/statistics.h"
#include "scores/waiting.h"

namespace corvale {

// What the player is told, once in a run, when the data folder cannot be
// locked (ENOLCK and the like: a network folder without a lock service).
inline constexpr const char* kCannotLockText =
    "The data folder cannot be locked: scores are saved, but copies started at once may overwrite each other's.";

// Writes the files of the data folder off the event thread, so that the
// window never waits for a save (another copy may hold the save lock for
// as long as it likes, and a disk may take seconds to flush). Every file is
// written by the same rules: atomic, flushed, through the player's own
// links only, at a name found without listing the folder.
//
// Two workers, so that nothing the player made waits behind a merge:
//
// - The journal keeps this copy's own files: its waiting file (the entries
//   and game ends not yet stored where they belong, and the games that
//   ended while their kept files may still lie in the folder) and its kept
//   game. It writes the newest state whenever anything changes, at once,
//   and never takes the save lock: so after a kill at any moment the next
//   start has everything given to it more than one flush of its own files
//   earlier.
// - The merges put the waiting entries into "corvale.dat" and the ends into
//   "corvale.stats", under the save lock, each file on its own (one that
//   cannot be saved never keeps the other from being saved). What a merge
//   stored leaves the waiting file at the journal's next pass; a merge
//   whose end was not seen merges nothing twice, by the identities.
//
// What the window must learn comes as a Report, from a worker's thread:
// the window hands it to its own.
class DataWriter {
 public:
  struct Report {
    enum class Kind {
      Saved,      // the merged table (with the entries still pending) and record
      Waiting,    // something waits (the cause), or waits no more (Cause::None)
      Failed,     // a save could not be made: the message says why
      BackSaved,  // the card back's path is remembered
      Problem,    // a file of the folder that cannot be used, or locks that fail: the message says which and why
    };
    enum class Cause { None, Lock, Disk };
    Kind kind = Kind::Saved;
    Cause cause = Cause::None;
    int firstJob = 0;  // the jobs it answers, firstJob to job
    int job = 0;
    TScores table;
    std::vector<PendingEntry> pending;
    std::vector<GameEnd> record;  // the statistics as stored, then this copy's that wait
    std::string message;
  };
  using Listener = std::function<void(const Report&)>;

  // How a job ended, for the close, which waits for its own.
  struct Result {
    bool done = false;
    bool saved = false;       // written (false: the stored table cannot be read, or the wait was cancelled)
    bool unreadable = false;  // the stored table cannot be read
    bool unreadableSinceStartUp = false;  // (and could not when the game started)
    std::optional<std::string> error;
  };

  explicit DataWriter(Listener listener);
  // Ends the workers; one still in a slow flush is left to finish it on
  // its own (it holds nothing of this object's).
  ~DataWriter();
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;

  // Starts with the score state start-up loaded: this copy's slot is
  // claimed and what copies that ended left waiting is taken over here, at
  // once (read), then journalled and merged by the workers.
  void Start(ScoreFile scores, const TScores& table);
  bool Started() const;
  // The games whose end the start found recorded (in the statistics or in
  // a waiting file): none of them may be resumed.
  std::vector<std::uint64_t> EndedGames() const;

  // The jobs; each returns its number.
  int Record(const PendingEntry& entry);    // an entry entered the table (journalled, then merged)
  int SaveScores();                          // a merge of whatever is pending (the close's)
  int ReplaceScores(const TScores& table);   // the stored table replaced (the player agreed)
  int SaveBack(const ShortString& path);     // "cardface.dat"
  int RecordEnd(const GameEnd& end);         // a game's end (or a reset) for the statistics
  // The game in progress kept in its slot (the text of a game file): the
  // journal writes the newest at once.
  void KeepGame(int slot, const std::string& text);
  // The game of `identity` ended: that is journalled, and then its kept
  // file in `slot` (0: none) goes, unless a later game replaces it first.
  void GameEnded(std::uint64_t identity, int slot);

  // The job's result once it is done (or, waiting up to `wait`, not yet).
  Result Wait(int job, std::chrono::milliseconds wait);
  // Waits up to `wait` until nothing is to be journalled or merged, or a
  // merge waits for the lock (it said so): true then.
  bool WaitSettled(std::chrono::milliseconds wait);
  // Waits up to `wait` until the journal has written everything given to
  // the writer so far (whatever the merges do): true then.
  bool WaitJournalled(std::chrono::milliseconds wait);

  // Ends the workers without waiting for any lock or for the disk beyond
  // `limit`: a game in progress to be kept goes to the journal first, and
  // what the journal has not flushed by then is said in the result (what
  // was written before is kept). Nothing (no string) when all was kept.
  struct KeptGame {
    int slot = 0;
    std::string text;
  };
  std::optional<std::string> StopAndKeep(const std::optional<KeptGame>& game = std::nullopt,
                                         std::chrono::milliseconds limit = std::chrono::milliseconds(800));

  // Why a job under way takes long: a merge that waits for the save lock
  // (another copy holds it), or anything else (the disk).
  Report::Cause WaitsFor();

  // For tests: how long a save waits before it says that it waits.
  void SetSlowAfter(std::chrono::milliseconds after);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::vector<std::thread> workers_;
};

}  // namespace corvale

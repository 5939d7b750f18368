#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recordfile.h"
#include "scores/datafiles.h"
#include "scores/statistics.h"
#include "scores/waiting.h"

namespace corvale {

// Writes the files of the data folder off the event thread: one worker that
// does one job after another, so that the window never waits for a save
// (another copy may hold the save lock for as long as it likes). Every file
// is written by the same rules: atomic, flushed, through the player's own
// links only, at a name found without listing the folder.
//
// The high scores: an entry that enters the table is first written to this
// copy's waiting file (flushed), then merged into "corvale.dat" under the
// save lock, then taken out of the waiting file; a copy that ends before
// that leaves it for the next start of any copy, which merges what every
// slot no running copy holds has waiting. An entry is never merged twice:
// the table knows it by its identity.
//
// What the window must learn comes as a Report, from the worker's thread:
// the window hands it to its own.
class DataWriter {
 public:
  struct Report {
    enum class Kind {
      Saved,       // the merged table (with the entries still pending)
      Waiting,     // a save has waited for the lock for a second
      Failed,      // a save could not be made: the message says why
      BackSaved,   // the card back's path is remembered
    };
    Kind kind = Kind::Saved;
    int job = 0;  // the job it is about
    TScores table;
    std::vector<PendingEntry> pending;
    std::vector<GameEnd> record;       // the statistics as stored, then this copy's that wait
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
  ~DataWriter();
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;

  // Starts the worker with the score state start-up loaded: it claims this
  // copy's slot, takes over what copies that ended left waiting, and
  // merges it.
  void Start(ScoreFile scores, const TScores& table);
  bool Started() const { return worker_.joinable(); }

  // The jobs; each returns its number.
  int Record(const PendingEntry& entry);    // an entry entered the table (it waits, then merges)
  int SaveScores();                          // a merge of whatever is pending (the close's)
  int ReplaceScores(const TScores& table);   // the stored table replaced (the player agreed)
  int SaveBack(const ShortString& path);     // "cardface.dat"
  int RecordEnd(const GameEnd& end);         // a game's end (or a reset) for the statistics
  // The game in progress kept in its slot (the text of a game file), or its
  // file gone (the game ended). A game waiting to be kept gives way to a
  // later one of the same slot.
  int KeepGame(int slot, const std::string& text);
  int DropGame(int slot);

  // The job's result once it is done (or, waiting up to `wait`, not yet).
  Result Wait(int job, std::chrono::milliseconds wait);
  bool Idle();
  // Waits up to `wait` until no job is queued or under way, or one waits
  // for the lock (it said so): true then.
  bool WaitSettled(std::chrono::milliseconds wait);

  // Stops waiting for locks (the jobs under way end without saving), ends
  // the worker, and writes everything still waiting to this copy's waiting
  // file on the calling thread, for the next start. Returns what could not
  // be kept (nothing when the file was written).
  // A game in progress to be kept too, written on the calling thread.
  struct KeptGame {
    int slot = 0;
    std::string text;
  };
  std::optional<std::string> StopAndKeep(const std::optional<KeptGame>& game = std::nullopt);

  // For tests: how long a save waits before it says that it waits.
  void SetSlowAfter(std::chrono::milliseconds after) { slowAfter_ = after; }

 private:
  struct Job {
    enum class Kind { Adopt, Record, Save, Replace, Back, End, KeepGame, DropGame };
    explicit Job(Kind k = Kind::Save) : kind(k) {}
    Kind kind;
    int number = 0;
    PendingEntry entry;
    GameEnd end;
    TScores table;
    ShortString path;
    int slot = 0;
    std::string text;
  };

  int Queue(Job job);
  static bool IsMerge(const Job& job) {
    return job.kind == Job::Kind::Record || job.kind == Job::Kind::Save || job.kind == Job::Kind::End;
  }
  void Join(const Job& job);
  static void WriteGame(int slot, const std::string& text);
  static void RemoveGame(int slot);
  void Run();
  Result Do(const Job& job);
  Result Merge(int job);
  // The statistics as stored, then this copy's ends that wait.
  std::vector<GameEnd> Record() const;
  void KeepWaiting();
  void Tell(const Report& report) {
    if (listener_) listener_(report);
  }

  Listener listener_;
  ScoreFile scores_;
  TScores table_;
  StatisticsFile stats_;
  std::vector<GameEnd> record_;
  std::unique_ptr<SlotClaims> claims_;
  std::unique_ptr<WaitingFiles> waiting_;
  std::vector<PendingEntry> batch_;  // entries of jobs joined to the one under way
  std::vector<GameEnd> batchEnds_;
  std::vector<WaitingFiles::Left> left_;  // taken over, to go once their entries are safe in ours

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::map<int, Result> results_;
  int next_ = 0;
  bool busy_ = false;
  bool blocked_ = false;  // the job under way waits for the lock, and said so
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};
  std::chrono::milliseconds slowAfter_{1000};
  std::thread worker_;
};

}  // namespace corvale

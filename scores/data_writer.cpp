#include "scores/data_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/errors.h"
#include "scores/game_slots.h"

namespace corvale {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCannotLock = kCannotLockText;

DataWriter::Result Finished(bool saved) {
  DataWriter::Result result;
  result.done = true;
  result.saved = saved;
  return result;
}

void WriteGame(int slot, const std::string& text) {
  AtomicRecordWriter file(GameFileName(slot));
  file.Write(text.data(), text.size());
  try {
    file.Commit();
  } catch (const IoError&) {
    if (!file.Renamed()) throw;  // in place, if not known to outlive a power cut
  }
}

void RemoveGame(int slot) {
  if (::unlink(GameFileName(slot).c_str()) != 0 && errno != ENOENT) throw IoError::FromErrno(errno);
}

template <typename T>
void AddOnce(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

struct DataWriter::Core {
  explicit Core(Listener l) : listener(std::move(l)) {}

  // The window's ear: cleared once the writer is destroyed, so that a
  // worker left to finish a slow flush tells nobody.
  std::mutex listenerMutex;
  Listener listener;
  void Tell(const Report& report) {
    const std::lock_guard<std::mutex> hold(listenerMutex);
    if (listener) listener(report);
  }
  void Tell(Report::Kind kind, std::string message) {
    Report report;
    report.kind = kind;
    report.message = std::move(message);
    Tell(report);
  }

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::atomic<bool> cancel{false};
  std::chrono::milliseconds slowAfter{1000};

  // ---- what the journal keeps in this copy's own files ----
  std::vector<PendingEntry> entries;  // not yet stored in corvale.dat
  std::vector<GameEnd> ends;          // not yet stored in corvale.stats
  std::vector<std::uint64_t> endedGames;
  struct GameSlot {
    std::optional<std::string> text;   // the game to be there; none: no file
    std::vector<std::uint64_t> ended;  // games that ended there, until its next write
    bool written = true;
  };
  std::map<int, GameSlot> games;
  std::uint64_t version = 0;     // of what the journal is to write
  std::uint64_t journalled = 0;  // the version it last wrote
  bool journalBusy = false;
  Clock::time_point journalSince;
  std::optional<std::string> journalFailure;
  bool journalDone = false;
  std::vector<WaitingFiles::Left> left;  // taken over at the start: their files go once ours holds what they held

  // ---- the merges ----
  struct Job {
    enum class Kind { Adopt, Merge, Replace, Back };
    Kind kind = Kind::Merge;
    int number = 0;
    TScores table;
    ShortString path;
  };
  std::deque<Job> jobs;
  std::map<int, Result> results;
  int next = 0;
  bool mergeBusy = false;
  bool lockWaiting = false;  // a merge waits for the save lock, and said so
  bool inLockWait = false;   // a merge waits for the save lock
  Clock::time_point mergeSince;
  bool mergeDone = false;
  bool watchDone = false;
  Report::Cause told = Report::Cause::None;  // what the window was last told waits
  bool toldCannotLock = false;

  // The merge worker's own (and Start's, before it runs).
  ScoreFile scores;
  TScores table;
  StatisticsFile stats;
  std::vector<GameEnd> stored;  // the statistics as the file holds them

  // The journal's own (and Start's, before it runs).
  std::unique_ptr<SlotClaims> claims;
  std::unique_ptr<WaitingFiles> waiting;
  std::optional<std::string> lastWaiting;  // the bytes last written to the waiting file
  std::vector<std::uint64_t> ended;        // the games the start found ended

  int Queue(Job job) {
    job.number = ++next;
    jobs.push_back(job);
    changed.notify_all();
    return job.number;
  }
  void Changed() {
    ++version;
    changed.notify_all();
  }
  std::vector<GameEnd> Record() const {
    std::vector<GameEnd> record = stored;
    for (const GameEnd& end : stats.Pending()) MergeEnd(record, end);
    return record;
  }
};

namespace {

// ---- the journal: this copy's own files, at once ------------------------------------

void Journal(const std::shared_ptr<DataWriter::Core>& c) {
  std::unique_lock<std::mutex> hold(c->mutex);
  bool first = true;
  for (;;) {
    c->changed.wait(hold, [&] { return c->version > c->journalled || c->stopping; });
    if (c->version == c->journalled) {
      if (c->stopping) break;
      continue;
    }
    const std::uint64_t version = c->version;
    const Waiting waiting{c->entries, c->ends, c->endedGames};
    std::map<int, std::optional<std::string>> games;
    for (const auto& [slot, game] : c->games)
      if (!game.written) games[slot] = game.text;
    c->journalBusy = true;
    c->journalSince = Clock::now();
    hold.unlock();

    std::optional<std::string> failure;
    bool waitingKept = true;
    const std::string bytes = EncodeWaiting(waiting);
    if (bytes != c->lastWaiting) {
      try {
        c->waiting->Write(waiting);
        c->lastWaiting = bytes;
      } catch (const std::exception& e) {
        failure = std::string("What waits to be saved could not be kept in ") + WaitingFileName(c->waiting->Own()) +
                  ": " + e.what();
        waitingKept = false;
      }
    }
    std::vector<int> done;
    // A game that ended leaves its file only once its end is on disk.
    if (waitingKept) {
      for (const auto& [slot, text] : games) {
        try {
          if (text) {
            WriteGame(slot, *text);
          } else {
            RemoveGame(slot);
          }
          done.push_back(slot);
        } catch (const std::exception& e) {
          failure = std::string("The game in progress could not be kept in ") + GameFileName(slot) + ": " + e.what();
        }
      }
    }
    if (first && waitingKept && c->waiting->Own()) {
      // What copies that ended left is safe in this copy's file now.
      for (const WaitingFiles::Left& left : c->left) c->waiting->Forget(left);
      first = false;
    }

    hold.lock();
    bool markersFreed = false;
    for (int slot : done) {
      DataWriter::Core::GameSlot& game = c->games[slot];
      if (game.text == games[slot]) game.written = true;
      for (std::uint64_t id : std::exchange(game.ended, {})) {
        std::erase(c->endedGames, id);
        markersFreed = true;
      }
    }
    c->journalled = version;
    c->journalBusy = false;
    c->journalFailure = failure;
    if (markersFreed) c->Changed();
    c->changed.notify_all();
    if (failure) {
      hold.unlock();
      c->Tell(DataWriter::Report::Kind::Failed, *failure);
      hold.lock();
    }
  }
  // This copy writes its file no more: the next start of any copy may take it.
  if (c->waiting && c->waiting->Own()) c->claims->Release(c->waiting->Own());
  c->journalDone = true;
  c->changed.notify_all();
}

// ---- the merges: the shared files, under the save lock --------------------------------

DataWriter::Report Saved(DataWriter::Core& c, int first, int last) {
  DataWriter::Report report;
  report.kind = DataWriter::Report::Kind::Saved;
  report.firstJob = first;
  report.job = last;
  report.table = c.table;
  report.pending = c.scores.Pending();
  report.record = c.Record();
  return report;
}

// One merge of everything this copy has waiting, for the merge jobs at the
// front of the queue (those given while it waited for the lock too).
void MergeRound(const std::shared_ptr<DataWriter::Core>& c, std::unique_lock<std::mutex>& hold) {
  using Report = DataWriter::Report;
  LockWait wait;
  wait.cancel = &c->cancel;
  wait.slowAfter = c->slowAfter;
  // Stopping: one try, for a save when nobody else is saving.
  if (c->stopping) wait.limit = std::chrono::milliseconds(0);
  std::weak_ptr<DataWriter::Core> weak = c;
  wait.slow = [weak] {
    const auto core = weak.lock();
    if (!core) return;
    {
      const std::lock_guard<std::mutex> held(core->mutex);
      core->lockWaiting = true;
      core->told = Report::Cause::Lock;
      core->changed.notify_all();
    }
    Report report;
    report.kind = Report::Kind::Waiting;
    report.cause = Report::Cause::Lock;
    core->Tell(report);
  };
  c->inLockWait = true;
  hold.unlock();
  const SaveLock lock(kLockFileName, wait);
  hold.lock();
  c->inLockWait = false;
  c->lockWaiting = false;
  c->mergeSince = Clock::now();
  // The jobs this round answers, and what it merges: all there is now.
  const int first = c->jobs.front().number;
  int last = first;
  while (!c->jobs.empty() &&
         (c->jobs.front().kind == DataWriter::Core::Job::Kind::Merge || c->jobs.front().kind == DataWriter::Core::Job::Kind::Adopt)) {
    last = c->jobs.front().number;
    c->jobs.pop_front();
  }
  const std::vector<PendingEntry> entries = c->entries;
  const std::vector<GameEnd> ends = c->ends;
  hold.unlock();

  DataWriter::Result result = Finished(false);
  std::vector<std::string> failures;
  bool scoresMerged = false, statsMerged = false;  // the merge ran to its end (stored, or kept pending)
  bool locked = true;
  try {
    locked = MaySave(lock, "The high scores");
  } catch (const std::exception& e) {
    failures.push_back(e.what());
    locked = false;
  }
  if (lock.Result() == SaveLock::State::NoLocking) {
    hold.lock();
    const bool first = !std::exchange(c->toldCannotLock, true);
    hold.unlock();
    if (first) c->Tell(Report::Kind::Problem, kCannotLock);
  }
  if (locked) {
    // Each file on its own: one that cannot be saved never keeps the other.
    for (const GameEnd& end : ends) c->stats.Add(end);
    try {
      statsMerged = c->stats.Pending().empty() || c->stats.SaveMergedHeld(c->stored, &c->cancel);
    } catch (const std::exception& e) {
      failures.push_back(e.what());
    }
    for (const PendingEntry& entry : entries)
      if (!c->scores.IsPending(entry.identity)) c->scores.Adopt(c->table, entry);
    try {
      result.saved = scoresMerged = c->scores.SaveMergedHeld(c->table, &c->cancel);
      result.unreadable = c->scores.Unreadable();
      result.unreadableSinceStartUp = c->scores.UnreadableSinceStartUp();
    } catch (const std::exception& e) {
      failures.push_back(e.what());
      result.unreadable = c->scores.Unreadable();
      result.unreadableSinceStartUp = c->scores.UnreadableSinceStartUp();
    }
  }
  if (!failures.empty()) result.error = failures.front();

  hold.lock();
  // What is stored leaves this copy's waiting file at the journal's next pass.
  const std::size_t entriesBefore = c->entries.size(), endsBefore = c->ends.size();
  // (Only what a merge that ran found stored: a merge that never had the
  // lock, or failed, leaves everything as it was.)
  if (scoresMerged)
    std::erase_if(c->entries, [&](const PendingEntry& e) {
      return std::find(entries.begin(), entries.end(), e) != entries.end() && !c->scores.IsPending(e.identity);
    });
  if (statsMerged)
    std::erase_if(c->ends, [&](const GameEnd& e) {
      return std::find(ends.begin(), ends.end(), e) != ends.end() && !c->stats.IsPending(e.identity);
    });
  if (c->entries.size() != entriesBefore || c->ends.size() != endsBefore) c->Changed();
  for (int n = first; n <= last; ++n) c->results[n] = result;
  Report report = Saved(*c, first, last);
  hold.unlock();
  if (failures.empty()) {
    c->Tell(report);
  } else {
    for (const std::string& failure : failures) {
      Report failed;
      failed.kind = Report::Kind::Failed;
      failed.firstJob = first;
      failed.job = last;
      failed.message = failure;
      c->Tell(failed);
    }
  }
  hold.lock();
}

void Merges(const std::shared_ptr<DataWriter::Core>& c) {
  using Job = DataWriter::Core::Job;
  using Report = DataWriter::Report;
  std::unique_lock<std::mutex> hold(c->mutex);
  for (;;) {
    c->changed.wait(hold, [&] { return !c->jobs.empty() || c->stopping; });
    if (c->jobs.empty()) break;
    c->mergeBusy = true;
    c->mergeSince = Clock::now();
    const Job job = c->jobs.front();
    if (job.kind == Job::Kind::Adopt && c->entries.empty() && c->ends.empty()) {
      // Nothing was left waiting: the window learns the record as it is.
      c->jobs.pop_front();
      c->results[job.number] = Finished(true);
      Report report = Saved(*c, job.number, job.number);
      hold.unlock();
      c->Tell(report);
      hold.lock();
    } else if (job.kind == Job::Kind::Adopt || job.kind == Job::Kind::Merge) {
      MergeRound(c, hold);
    } else {
      c->jobs.pop_front();
      hold.unlock();
      DataWriter::Result result = Finished(true);
      Report report;
      report.firstJob = report.job = job.number;
      try {
        if (job.kind == Job::Kind::Replace) {
          c->scores.Replace(job.table);
          c->table = job.table;
          report = Saved(*c, job.number, job.number);
        } else {
          SaveBackFile(job.path);
          report.kind = Report::Kind::BackSaved;
        }
      } catch (const std::exception& e) {
        result = Finished(false);
        result.error = e.what();
        report.kind = Report::Kind::Failed;
        report.message = e.what();
      }
      c->Tell(report);
      hold.lock();
      c->results[job.number] = result;
    }
    c->mergeBusy = false;
    c->changed.notify_all();
  }
  // A stop ends any wait: what a job would have done waits in the journal.
  for (const Job& job : c->jobs) c->results[job.number] = Finished(false);
  c->jobs.clear();
  c->mergeDone = true;
  c->changed.notify_all();
}

// ---- the watch: what the window is told waits ------------------------------------------

void Watch(const std::shared_ptr<DataWriter::Core>& c) {
  using Report = DataWriter::Report;
  std::unique_lock<std::mutex> hold(c->mutex);
  while (!(c->journalDone && c->mergeDone)) {
    c->changed.wait_for(hold, std::chrono::milliseconds(100));
    const auto now = Clock::now();
    const bool slow = (c->journalBusy && now - c->journalSince >= c->slowAfter) ||
                      (c->mergeBusy && !c->lockWaiting && now - c->mergeSince >= c->slowAfter);
    const bool idle = !c->journalBusy && !c->mergeBusy && c->jobs.empty() && c->journalled == c->version;
    Report::Cause tell = c->told;
    if (slow && !c->lockWaiting) tell = Report::Cause::Disk;
    if (idle) tell = Report::Cause::None;
    if (tell == c->told) continue;
    c->told = tell;
    Report report;
    report.kind = Report::Kind::Waiting;
    report.cause = tell;
    hold.unlock();
    c->Tell(report);
    hold.lock();
  }
  c->watchDone = true;
  c->changed.notify_all();
}

}  // namespace

// ---- the writer ------------------------------------------------------------------------

DataWriter::DataWriter(Listener listener) : core_(std::make_shared<Core>(std::move(listener))) {
  SetDefaults(core_->table);
}

DataWriter::~DataWriter() {
  {
    const std::lock_guard<std::mutex> hold(core_->listenerMutex);
    core_->listener = nullptr;
  }
  std::unique_lock<std::mutex> hold(core_->mutex);
  core_->stopping = true;
  core_->cancel = true;
  core_->changed.notify_all();
  // A worker in a flush the disk takes long over is not waited for: it
  // holds the core, and ends with the process if not before.
  const bool ended = core_->changed.wait_for(hold, std::chrono::milliseconds(300), [&] {
    return workers_.empty() || (core_->journalDone && core_->mergeDone && core_->watchDone);
  });
  hold.unlock();
  for (std::thread& worker : workers_) {
    if (ended) {
      worker.join();
    } else {
      worker.detach();
    }
  }
}

void DataWriter::Start(ScoreFile scores, const TScores& table) {
  Core& c = *core_;
  c.scores = std::move(scores);
  c.table = table;
  std::vector<std::string> problems;
  c.claims = OpenClaims(problems);
  c.waiting = std::make_unique<WaitingFiles>(*c.claims);
  c.waiting->ClaimOwn(problems);
  c.left = c.waiting->TakeLeft(problems);
  c.stored = StatisticsFile::Read();
  for (const GameEnd& end : c.stored)
    if (end.kind != GameEnd::Kind::Reset) c.ended.push_back(end.identity);
  for (const WaitingFiles::Left& left : c.left) {
    for (const PendingEntry& entry : left.waiting.scores) {
      c.scores.Adopt(c.table, entry);
      if (std::none_of(c.entries.begin(), c.entries.end(), [&](const PendingEntry& e) { return e.identity == entry.identity; }))
        c.entries.push_back(entry);
    }
    for (const GameEnd& end : left.waiting.ends) {
      MergeEnd(c.ends, end);
      if (end.kind != GameEnd::Kind::Reset) c.ended.push_back(end.identity);
    }
    for (std::uint64_t game : left.waiting.endedGames) {
      c.ended.push_back(game);
      // Still needed while a file of that game lies in a slot (the resume
      // removes it): then it waits on in this copy's own file.
      if (GameSlots::HoldsGame(game)) AddOnce(c.endedGames, game);
    }
  }
  for (std::uint64_t game : WaitingFiles::EndedGames()) AddOnce(c.ended, game);
  if (c.claims->Unsupported()) {
    c.toldCannotLock = true;
    problems.push_back(kCannotLock);
  }
  if (!c.left.empty()) c.version = 1;  // the journal takes them over first
  c.jobs.push_back(Core::Job{Core::Job::Kind::Adopt, ++c.next, {}, {}});
  for (const std::string& problem : problems) c.Tell(Report::Kind::Problem, problem);
  const std::shared_ptr<Core> core = core_;
  workers_.emplace_back([core] { Journal(core); });
  workers_.emplace_back([core] { Merges(core); });
  workers_.emplace_back([core] { Watch(core); });
}

bool DataWriter::Started() const { return !workers_.empty(); }

std::vector<std::uint64_t> DataWriter::EndedGames() const {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  return core_->ended;
}

int DataWriter::Record(const PendingEntry& entry) {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  if (std::none_of(core_->entries.begin(), core_->entries.end(), [&](const PendingEntry& e) { return e.identity == entry.identity; }))
    core_->entries.push_back(entry);
  core_->Changed();
  return core_->Queue(Core::Job{Core::Job::Kind::Merge, 0, {}, {}});
}

int DataWriter::SaveScores() {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  return core_->Queue(Core::Job{Core::Job::Kind::Merge, 0, {}, {}});
}

int DataWriter::ReplaceScores(const TScores& table) {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  return core_->Queue(Core::Job{Core::Job::Kind::Replace, 0, table, {}});
}

int DataWriter::SaveBack(const ShortString& path) {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  return core_->Queue(Core::Job{Core::Job::Kind::Back, 0, {}, path});
}

int DataWriter::RecordEnd(const GameEnd& end) {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  MergeEnd(core_->ends, end);
  core_->Changed();
  return core_->Queue(Core::Job{Core::Job::Kind::Merge, 0, {}, {}});
}

void DataWriter::KeepGame(int slot, const std::string& text) {
  if (slot <= 0) return;
  const std::lock_guard<std::mutex> hold(core_->mutex);
  Core::GameSlot& game = core_->games[slot];
  game.text = text;
  game.written = false;
  core_->Changed();
}

void DataWriter::GameEnded(std::uint64_t identity, int slot) {
  if (slot <= 0) return;  // no file of it was kept
  const std::lock_guard<std::mutex> hold(core_->mutex);
  AddOnce(core_->endedGames, identity);
  Core::GameSlot& game = core_->games[slot];
  AddOnce(game.ended, identity);
  game.text.reset();
  game.written = false;
  core_->Changed();
}

DataWriter::Result DataWriter::Wait(int job, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(core_->mutex);
  core_->changed.wait_for(hold, wait, [&] { return core_->results.count(job) > 0; });
  const auto it = core_->results.find(job);
  return it == core_->results.end() ? Result{} : it->second;
}

bool DataWriter::WaitSettled(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(core_->mutex);
  return core_->changed.wait_for(hold, wait, [&] {
    const bool idle = core_->jobs.empty() && !core_->mergeBusy && !core_->journalBusy && core_->journalled == core_->version;
    return idle || core_->lockWaiting || workers_.empty();
  });
}

bool DataWriter::WaitJournalled(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(core_->mutex);
  const std::uint64_t target = core_->version;
  return core_->changed.wait_for(hold, wait, [&] { return core_->journalled >= target || workers_.empty(); });
}

std::optional<std::string> DataWriter::StopAndKeep(const std::optional<KeptGame>& game, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::unique_lock<std::mutex> hold(core_->mutex);
  if (game && game->slot > 0) {
    Core::GameSlot& slot = core_->games[game->slot];
    slot.text = game->text;
    slot.written = false;
    core_->Changed();
  }
  core_->stopping = true;
  core_->cancel = true;
  core_->changed.notify_all();
  if (workers_.empty()) {
    // Stopped before the start read the scores (a signal during a start-up
    // error box): the close's save, tried once, on this thread.
    hold.unlock();
    try {
      const SaveLock lock(kLockFileName, std::chrono::milliseconds(0));
      if (MaySave(lock, "The high scores")) core_->scores.SaveMergedHeld(core_->table);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::nullopt;
  }
  const std::uint64_t target = core_->version;
  const bool kept = core_->changed.wait_until(hold, deadline, [&] { return core_->journalled >= target; });
  std::optional<std::string> lost;
  if (!kept) {
    lost = "the disk is slow: the last changes could not be flushed in time, and the files keep what was written before";
  } else if (core_->journalFailure) {
    lost = *core_->journalFailure;
  } else if (!core_->entries.empty() && core_->waiting->Own() == 0) {
    lost = "no slot for the waiting high scores could be claimed";
  }
  // The merge's one last try has the time that is left.
  core_->changed.wait_until(hold, deadline, [&] { return core_->mergeDone; });
  return lost;
}

DataWriter::Report::Cause DataWriter::WaitsFor() {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  return core_->inLockWait ? Report::Cause::Lock : Report::Cause::Disk;
}

void DataWriter::SetSlowAfter(std::chrono::milliseconds after) {
  const std::lock_guard<std::mutex> hold(core_->mutex);
  core_->slowAfter = after;
}

}  // namespace corvale

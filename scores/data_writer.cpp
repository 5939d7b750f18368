/*
 * Does the file work for high scores, game endings and kept games on one worker thread, so that
 * callers need not wait for a disk or a lock. Callers queue numbered jobs and can ask for a result
 * by its number, while the worker takes jobs from the front and sends out reports. The mutex
 * guards the queue, the results and the state flags; the table, the pending entries and the
 * batches are used by the worker without it. StopAndKeep first joins the worker and then handles
 * the leftovers on the caller's own thread.
 */
#include "scores/data_writer.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "scores/game_slots.h"

namespace corvale {
namespace {

DataWriter::Result Finished(bool saved) {
  DataWriter::Result result;
  result.done = true;
  result.saved = saved;
  return result;
}

DataWriter::Report ReportOf(DataWriter::Report::Kind kind, int job, const TScores& table = {},
                            const std::vector<PendingEntry>& pending = {}, const std::vector<GameEnd>& record = {}) {
  DataWriter::Report report;
  report.kind = kind;
  report.job = job;
  report.table = table;
  report.pending = pending;
  report.record = record;
  return report;
}

}  // namespace

DataWriter::DataWriter(Listener listener) : listener_(std::move(listener)) { SetDefaults(table_); }

DataWriter::~DataWriter() {
  {
    // Jobs still queued are dropped here; StopAndKeep has to be called first to keep them. After
    // it, or when Start never ran, the worker is not joinable and the join is skipped.
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void DataWriter::Start(ScoreFile scores, const TScores& table) {
  // These members are set without the mutex because the worker does not exist yet. Adopt creates
  // claims_ and waiting_ for the jobs that follow, so it is queued before the thread starts.
  scores_ = std::move(scores);
  table_ = table;
  Queue(Job{Job::Kind::Adopt});
  worker_ = std::thread([this] { Run(); });
}

int DataWriter::Queue(Job job) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    job.number = ++next_;
    jobs_.push_back(job);
  }
  changed_.notify_all();
  return job.number;
}

int DataWriter::Record(const PendingEntry& entry) {
  Job job{Job::Kind::Record};
  job.entry = entry;
  return Queue(job);
}

int DataWriter::SaveScores() { return Queue(Job{Job::Kind::Save}); }

int DataWriter::ReplaceScores(const TScores& table) {
  Job job{Job::Kind::Replace};
  job.table = table;
  return Queue(job);
}

int DataWriter::SaveBack(const ShortString& path) {
  Job job{Job::Kind::Back};
  job.path = path;
  return Queue(job);
}

int DataWriter::RecordEnd(const GameEnd& end) {
  Job job{Job::Kind::End};
  job.end = end;
  return Queue(job);
}

int DataWriter::KeepGame(int slot, const std::string& text) {
  Job job{Job::Kind::KeepGame};
  job.slot = slot;
  job.text = text;
  {
    // Only the latest game of a slot is worth writing.
    const std::lock_guard<std::mutex> hold(mutex_);
    // A replaced job counts as saved, so that a Wait on its number ends; the Queue call below
    // wakes the waiter. Only jobs still queued are affected: a game the worker has already taken
    // is written first and the new one after it. DropGame jobs stay, so keep, drop, keep for one
    // slot becomes drop, keep.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->kind == Job::Kind::KeepGame && it->slot == slot) {
        results_[it->number] = Finished(true);
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  return Queue(job);
}

int DataWriter::DropGame(int slot) {
  Job job{Job::Kind::DropGame};
  job.slot = slot;
  return Queue(job);
}

void DataWriter::WriteGame(int slot, const std::string& text) {
  AtomicRecordWriter file(GameFileName(slot));
  file.Write(text.data(), text.size());
  try {
    file.Commit();
  } catch (const IoError&) {
    if (!file.Renamed()) throw;  // in place, if not known to outlive a power cut
  }
}

void DataWriter::RemoveGame(int slot) {
  // A file that does not exist counts as removed, so dropping an empty slot is no error.
  if (::unlink(GameFileName(slot).c_str()) != 0 && errno != ENOENT) throw IoError::FromErrno(errno);
}

// Collects what a merge has to add. Run calls this for the later jobs and Do for the first one; a
// Save carries nothing and leaves both batches alone.
void DataWriter::Join(const Job& job) {
  if (job.kind == Job::Kind::Record) batch_.push_back(job.entry);
  if (job.kind == Job::Kind::End) batchEnds_.push_back(job.end);
}

DataWriter::Result DataWriter::Wait(int job, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(mutex_);
  // The result is copied and stays in results_, so the same number can be asked for again. When
  // the time runs out first, the caller gets a default Result.
  changed_.wait_for(hold, wait, [&] { return results_.count(job) > 0; });
  const auto it = results_.find(job);
  return it == results_.end() ? Result{} : it->second;
}

bool DataWriter::Idle() {
  const std::lock_guard<std::mutex> hold(mutex_);
  // An empty queue is not enough: the worker takes a job out before doing it.
  return jobs_.empty() && !busy_;
}

bool DataWriter::WaitSettled(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> hold(mutex_);
  // A merge held up behind the lock also ends this wait, so true does not mean that everything is
  // saved.
  return changed_.wait_for(hold, wait, [&] { return (jobs_.empty() && !busy_) || blocked_; });
}

void DataWriter::Run() {
  for (;;) {
    Job job;
    std::vector<int> joined;  // later jobs this one does too
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [&] { return stopping_ || !jobs_.empty(); });
      // Stopping comes before queued work; what is left in jobs_ is for StopAndKeep.
      if (stopping_) return;
      job = jobs_.front();
      jobs_.pop_front();
      // Entries recorded while a merge waited, and merges asked for since,
      // go into one merge: under a queue for the lock each copy waits its
      // turn once, not once for each entry.
      while (IsMerge(job) && !jobs_.empty() && IsMerge(jobs_.front())) {
        // The first job that is not a merge ends the loop, so nothing is moved past it.
        const Job next = jobs_.front();
        jobs_.pop_front();
        Join(next);
        joined.push_back(next.number);
      }
      // Set before the mutex is let go, or Idle could see an empty queue while the job taken from
      // it has yet to run.
      busy_ = true;
    }
    // Runs without the mutex, so callers can go on queueing while this job waits for a disk or a
    // lock.
    Result result = Do(job);
    result.done = true;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      results_[job.number] = result;
      // Each joined job gets the shared result under its own number, or a Wait for it would run to
      // its limit.
      for (int number : joined) results_[number] = result;
      busy_ = false;
      blocked_ = false;
    }
    changed_.notify_all();
  }
}

void DataWriter::KeepWaiting() {
  // waiting_ is null when Adopt failed before creating it; entries are then held in memory alone
  // until StopAndKeep tries again.
  if (!waiting_) return;
  waiting_->Write(Waiting{scores_.Pending(), stats_.Pending()});
}

DataWriter::Result DataWriter::Do(const Job& job) {
  try {
    switch (job.kind) {
      case Job::Kind::Adopt: {
        claims_ = std::make_unique<SlotClaims>(kSlotsFileName);
        waiting_ = std::make_unique<WaitingFiles>(*claims_);
        waiting_->ClaimOwn();
        left_ = waiting_->TakeLeft();
        // What other copies left behind becomes pending here, as if this copy had recorded it, and
        // goes through the same merge.
        for (const WaitingFiles::Left& left : left_) {
          for (const PendingEntry& entry : left.waiting.scores) scores_.Adopt(table_, entry);
          for (const GameEnd& end : left.waiting.ends) stats_.Add(end);
        }
        record_ = StatisticsFile::Read();
        if (left_.empty()) {
          Tell(ReportOf(Report::Kind::Saved, job.number, table_, scores_.Pending(), Record()));
          return Finished(true);
        }
        // Safe in this copy's own file first, then the others' files go.
        KeepWaiting();
        for (const WaitingFiles::Left& left : left_) waiting_->Forget(left);
        left_.clear();
        return Merge(job.number);
      }
      case Job::Kind::Record:
      case Job::Kind::Save:
      case Job::Kind::End:
        Join(job);
        // The exchange empties the batch before its entries are applied, so neither a later merge
        // nor StopAndKeep adds them a second time.
        for (const PendingEntry& entry : std::exchange(batch_, {}))
          scores_.Record(table_, entry.name, entry.score, entry.identity);
        for (const GameEnd& end : std::exchange(batchEnds_, {})) stats_.Add(end);
        // Written before the merge because the wait for the lock can be long: if the program ends
        // meanwhile, the entries are already on disk.
        KeepWaiting();
        return Merge(job.number);
      case Job::Kind::KeepGame:
        WriteGame(job.slot, job.text);
        return Finished(true);
      case Job::Kind::DropGame:
        RemoveGame(job.slot);
        return Finished(true);
      case Job::Kind::Replace: {
        scores_.Replace(job.table);
        // Changed only once Replace has returned, so an exception there leaves the old table in
        // place.
        table_ = job.table;
        KeepWaiting();
        Report saved = ReportOf(Report::Kind::Saved, job.number, table_, scores_.Pending(), Record());
        Tell(saved);
        return Finished(true);
      }
      case Job::Kind::Back:
        SaveBackFile(job.path);
        Tell(ReportOf(Report::Kind::BackSaved, job.number));
        return Finished(true);
    }
  } catch (const std::exception& e) {
    // An exception that left the thread function would end the whole program, so a failed job
    // becomes a report and a result, and the worker goes on to the next one.
    Report failed = ReportOf(Report::Kind::Failed, job.number);
    failed.message = e.what();
    Tell(failed);
    Result result = Finished(false);
    result.error = e.what();
    result.unreadable = scores_.Unreadable();
    result.unreadableSinceStartUp = scores_.UnreadableSinceStartUp();
    return result;
  }
  return Finished(true);
}

std::vector<GameEnd> DataWriter::Record() const {
  // The record as last read or merged, followed by this copy's unsaved endings: 10 stored and 2
  // pending give 12.
  std::vector<GameEnd> record = record_;
  record.insert(record.end(), stats_.Pending().begin(), stats_.Pending().end());
  return record;
}

DataWriter::Result DataWriter::Merge(int job) {
  SaveControl control;
  control.wait.cancel = &cancel_;
  control.wait.slowAfter = slowAfter_;
  // Takes the mutex itself, which works because Run does not hold it during Do. Setting blocked_
  // lets WaitSettled return while the merge goes on waiting.
  control.wait.slow = [this, job] {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      blocked_ = true;
    }
    changed_.notify_all();
    Tell(ReportOf(Report::Kind::Waiting, job));
  };
  Result result = Finished(false);
  // Statistics go first; when their merge returns false, the scores are not tried and no Saved
  // report is sent.
  if (!stats_.Pending().empty() && !stats_.SaveMerged(record_, control)) return result;
  if (!scores_.SaveMerged(table_, control)) {
    result.unreadable = scores_.Unreadable();
    result.unreadableSinceStartUp = scores_.UnreadableSinceStartUp();
    KeepWaiting();
    Tell(ReportOf(Report::Kind::Saved, job, table_, scores_.Pending(), Record()));
    return result;
  }
  // Brings the waiting file in line with the lists after the merge; left as it was, it could offer
  // entries already merged to another copy.
  KeepWaiting();
  result.saved = true;
  Tell(ReportOf(Report::Kind::Saved, job, table_, scores_.Pending(), Record()));
  return result;
}

// Stops the worker, then deals with its leftovers here. Returns nothing when no failure was noted,
// otherwise the text of one: a later failure replaces an earlier one.
std::optional<std::string> DataWriter::StopAndKeep(const std::optional<KeptGame>& game) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  // What the worker did not come to.
  std::optional<std::string> lost;
  for (const PendingEntry& entry : std::exchange(batch_, {})) scores_.Record(table_, entry.name, entry.score, entry.identity);
  for (const GameEnd& end : std::exchange(batchEnds_, {})) stats_.Add(end);
  for (const Job& job : jobs_) {
    // Each job has its own try, so one that fails does not keep the rest from being handled.
    try {
      if (job.kind == Job::Kind::Record) scores_.Record(table_, job.entry.name, job.entry.score, job.entry.identity);
      if (job.kind == Job::Kind::End) stats_.Add(job.end);
      if (job.kind == Job::Kind::DropGame) RemoveGame(job.slot);
      // A queued game for the slot of `game` is skipped, since the newer text is written to that
      // slot below.
      if (job.kind == Job::Kind::KeepGame && !(game && game->slot == job.slot)) WriteGame(job.slot, job.text);
      if (job.kind == Job::Kind::Back) SaveBackFile(job.path);
    } catch (const std::exception& e) {
      lost = e.what();
    }
  }
  jobs_.clear();
  if (game) {
    try {
      WriteGame(game->slot, game->text);
    } catch (const std::exception& e) {
      lost = std::string("the game in progress could not be kept: ") + e.what();
    }
  }
  try {
    // The worker may have stopped before Adopt ran, or Adopt may have failed. Only a slot is
    // claimed here; files left by other copies are not taken.
    if (!waiting_) {
      claims_ = std::make_unique<SlotClaims>(kSlotsFileName);
      waiting_ = std::make_unique<WaitingFiles>(*claims_);
      waiting_->ClaimOwn();
    }
    // One try at the lock, no wait: a save when nobody else is saving.
    SaveControl once;
    once.wait.limit = std::chrono::milliseconds(0);
    try {
      if (!stats_.Pending().empty()) stats_.SaveMerged(record_, once);
    } catch (const std::exception&) {
      // What is pending stays pending, and waits in the file below.
    }
    try {
      scores_.SaveMerged(table_, once);
    } catch (const std::exception&) {
    }
    // Has to come before the Release below: from then on another copy may take the file, and a
    // later write could come after it was read.
    KeepWaiting();
    if (!scores_.Pending().empty() && waiting_->Own() == 0)
      return std::string("no slot for the waiting high scores could be claimed");
    // This copy writes its file no more: the next start of any copy may take it.
    claims_->Release(waiting_->Own());
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return lost;
}

}  // namespace corvale

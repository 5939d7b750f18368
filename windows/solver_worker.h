#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include <QObject>

#include "game/solver.h"

namespace corvale {

// Searches a table for a winning line off the event thread, on one worker
// thread, and hands the result back on the event thread: the verdict of the
// table in play, the hint, and Undo to Winnable's earlier tables all take
// their turn here. A search is exact (no budget); Cancel stops it at once
// and nothing of it is handed back. The solver and its state table are this
// object's own.
class SolverWorker : public QObject {
  Q_OBJECT

 public:
  // How a search is made: the real solver, or (in tests) one that waits.
  using SolveFunction = std::function<SolveResult(const TableState& table, const std::atomic<bool>& cancel)>;

  explicit SolverWorker(QObject* parent = nullptr);
  ~SolverWorker() override;

  void SetSolve(SolveFunction solve) { solve_ = std::move(solve); }
  // For tests: runs on the worker's thread once a result is on its way
  // back to the event thread.
  void SetSentHook(std::function<void()> sent) { sent_ = std::move(sent); }

  // Starts a search of `table` (cancelling one under way); `found` runs on
  // the event thread with the result, unless the search is cancelled first.
  void Start(const TableState& table, std::function<void(const SolveResult&)> found);
  // Stops a search under way: its worker has ended when this returns.
  void Cancel();
  bool Running() const { return worker_.joinable(); }
  // The table of the search under way (while Running).
  const TableState& Searching() const { return table_; }
  // How many searches were started (for tests: a settled answer starts none).
  std::uint64_t Started() const { return started_; }

 private:
  SolveFunction solve_;
  std::function<void()> sent_;
  Solver solver_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  TableState table_;
  std::uint64_t search_ = 0;  // which search a result belongs to
  std::uint64_t started_ = 0;
};

}  // namespace corvale

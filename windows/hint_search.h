#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include <QObject>

#include "game/solver.h"

namespace corvale {

// Looks for a winning line of a table off the event thread, on one worker
// thread, and hands the result back on the event thread. A search is exact
// (no budget); Cancel stops it at once and nothing of it is handed back.
// The solver and its state table are this object's own.
class HintSearch : public QObject {
  Q_OBJECT

 public:
  // How a search is made: the real solver, or (in tests) one that waits.
  using SolveFunction = std::function<SolveResult(const TableState& table, const std::atomic<bool>& cancel)>;

  explicit HintSearch(QObject* parent = nullptr);
  ~HintSearch() override;

  void SetSolve(SolveFunction solve) { solve_ = std::move(solve); }

  // Starts a search of `table` (cancelling one under way); `found` runs on
  // the event thread with the result, unless the search is cancelled first.
  void Start(const TableState& table, std::function<void(const SolveResult&)> found);
  // Stops a search under way: its worker has ended when this returns.
  void Cancel();
  bool Running() const { return worker_.joinable(); }

 private:
  SolveFunction solve_;
  Solver solver_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::uint64_t search_ = 0;  // which search a result belongs to
};

}  // namespace corvale

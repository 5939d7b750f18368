#include "windows/solver_worker.h"

#include <QMetaObject>

namespace corvale {

SolverWorker::SolverWorker(QObject* parent) : QObject(parent) {
  solve_ = [this](const TableState& table, const std::atomic<bool>& cancel) {
    return solver_.Solve(table, {}, SolveLimits{0, &cancel});
  };
}

SolverWorker::~SolverWorker() { Cancel(); }

void SolverWorker::Start(const TableState& table, std::function<void(const SolveResult&)> found) {
  Cancel();
  cancel_ = false;
  table_ = table;
  ++started_;
  const std::uint64_t search = ++search_;
  worker_ = std::thread([this, table, search, found = std::move(found), sent = sent_] {
    SolveResult result = solve_(table, cancel_);
    if (cancel_) return;
    // Back on the event thread, and only if no other search began since.
    QMetaObject::invokeMethod(
        this,
        [this, search, found, result = std::move(result)] {
          if (search != search_ || !worker_.joinable()) return;
          worker_.join();
          found(result);
        },
        Qt::QueuedConnection);
    if (sent) sent();
  });
}

void SolverWorker::Cancel() {
  if (!worker_.joinable()) return;
  cancel_ = true;
  worker_.join();
  ++search_;  // a result already on its way back is dropped
}

}  // namespace corvale

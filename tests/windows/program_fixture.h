#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "display/geometry.h"
#include "game/deal.h"
#include "game/solver.h"
#include "platform/scripted_dialogs.h"
#include "windows/program.h"
#include "windows/solver_worker.h"

namespace corvale {

// The ordered deck, as the shuffle would leave it untouched: a deal of it
// puts the spades Ace to King and the hearts Ace to Three in the reserve
// (positions 1 to 16), and the diamonds King down to Eight on (2,2).
inline TDeck OrderedDeck() {
  TDeck deck;
  int i = 1;
  for (std::int8_t s = 1; s <= 4; ++s)
    for (std::int8_t r = 1; r <= 13; ++r) deck[i++] = TCard{s, r};
  return deck;
}

// The deck the shuffle of a deal gives with the random source seeded so:
// the deal that corvale-trace's `seed N` and `deal` make.
inline TDeck SeedDeck(std::uint32_t seed) {
  ScriptedRandom random;
  random.Seed(seed);
  TDeck deck;
  CreateDeck(deck, random);
  return deck;
}

// Handles events until `done` holds: false once `limit` has passed, so that
// a test that waits for what never comes fails rather than hangs.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  QDeadlineTimer deadline(limit);
  QTimer tick;  // wakes the wait below now and then to look at the clock
  tick.start(50);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QCoreApplication::processEvents();
  return true;
}

// Waits until the window's saves are done (or wait for another copy's
// lock), and what they report has come back to the window.
inline void WaitForSaves(TForm1& form) {
  QDeadlineTimer deadline(std::chrono::seconds(60));
  while (!form.Writer().WaitSettled(std::chrono::milliseconds(20))) {
    if (deadline.hasExpired()) qFatal("the window's saves never settled");
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}

// Until the solver worker has nothing left to do for the window.
[[nodiscard]] inline bool SettleSearches(TForm1& form) {
  return WaitUntil([&] { return !form.Searches().Running(); });
}

// A solve that waits until the test lets it go, or the search is cancelled.
struct SolveGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false, cancelled = false;
  int entered = 0;

  SolverWorker::SolveFunction Solve() {
    return [this](const TableState& table, const std::atomic<bool>& cancel) {
      {
        std::unique_lock<std::mutex> hold(mutex);
        ++entered;
        changed.notify_all();
        while (!open && !cancel) changed.wait_for(hold, std::chrono::milliseconds(1));
        cancelled = cancel;
      }
      return corvale::Solve(table);
    };
  }
  // True once `count` searches have begun (false after a minute: none began).
  [[nodiscard]] bool WaitEntered(int count = 1) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(60), [&] { return entered >= count; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(mutex);
    open = true;
  }
};

// The whole program on the offscreen platform, in a fresh temporary folder,
// with its dialogs and random source under the test's control.
// A step made in the game in play (the key f) and taken back: the game
// counts as played when it ends (so Deal reports it), its score still 0.
inline void PlayAStepAndTakeItBack(TForm1& form) {
  QTest::keyClick(&form.Client(), Qt::Key_F);
  form.Undo1->trigger();
}

class ProgramFixture {
 public:
  // `prepare` runs in the fresh folder before the program starts (to put
  // data files there).
  explicit ProgramFixture(bool show = true, const std::function<void()>& prepare = {}) {
    QDir::setCurrent(folder.path());
    if (prepare) prepare();
    program = std::make_unique<Program>(dialogs, random);
    if (show) {
      program->Form1.SetClientSize(640, 480);
      program->Form1.show();
      if (!QTest::qWaitForWindowExposed(&program->Form1)) qFatal("the main window was never shown");
      program->Form1.SetClientSize(640, 480);
      QTRY_COMPARE(program->Form1.Client().width(), 640);
      QTRY_COMPARE(program->Form1.Client().height(), 480);
    }
  }
  ~ProgramFixture() {
    program.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  TForm1& form() { return program->Form1; }
  void WaitForSaves() { corvale::WaitForSaves(program->Form1); }
  ClientArea& client() { return program->Form1.Client(); }

  // Pointer input at client point (x, y), sent to the window as the window
  // system would (so double-clicks are detected as for a real pointer).
  QPoint InWindow(int x, int y) { return client().mapTo(&form(), QPoint(x, y)); }
  void ClickAt(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(form().windowHandle(), button, {}, InWindow(x, y));
  }
  void DoubleClickAt(int x, int y) { QTest::mouseDClick(form().windowHandle(), Qt::LeftButton, {}, InWindow(x, y)); }
  void MoveTo(int x, int y) { QTest::mouseMove(form().windowHandle(), InWindow(x, y)); }
  void PlayAStepAndTakeItBack() { corvale::PlayAStepAndTakeItBack(form()); }
  // Queues the random values that make the next deal produce exactly `deck`.
  void QueueDeck(const TDeck& deck) {
    const auto values = ShuffleValuesFor(deck);
    QVERIFY(values.has_value());
    for (int v : *values) random.Queue(v);
  }

  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  ScriptedRandom random;
  std::unique_ptr<Program> program;
};

// The game with the ordered deck dealt (after a first deal that only
// starts the count): the reserve holds the spades Ace to King (positions 1
// to 13) and the hearts Ace to Three; (2,2) holds the diamonds King down to
// Eight.
class OrderedGame {
 public:
  explicit OrderedGame(const TDeck& deck = OrderedDeck()) {
    f.form().Deal1->trigger();
    f.QueueDeck(deck);
    f.form().Deal1->trigger();  // the first game, untouched, ends in silence
    f.dialogs.Lines.clear();
  }
  static Point Reserve(int i) { return Point{600, static_cast<std::int16_t>((i - 1) * 18 + 2 + 9)}; }
  static Point Grid(int col, int row) {
    const Point base = BasePosition(640, col, row);
    return Point{static_cast<std::int16_t>(base.x + 20), static_cast<std::int16_t>(base.y + 30)};
  }
  // Where a click at a place of the rules lands.
  static Point At(Place p) { return p.Col == kReserveColumn ? Reserve(p.Row) : Grid(p.Col, p.Row); }
  void Click(Point p) { f.ClickAt(p.x, p.y); }
  void Move(Point from, Point to) {
    Click(from);
    Click(to);
  }
  // A move of the solver's line by clicks: a face-down stack is turned up
  // first, then its card is carried.
  void Play(const SolverMove& m) {
    if (m.from.Col != kReserveColumn && table().At(m.from.Col, m.from.Row).IsStack &&
        !table().At(m.from.Col, m.from.Row).FaceUp)
      Click(At(m.from));
    Move(At(m.from), At(m.to));
  }
  void Key(Qt::Key key) { QTest::keyClick(&f.client(), key); }
  const TableState& table() { return f.form().Table(); }
  std::size_t undo() { return f.form().UndoSteps(); }

  ProgramFixture f;
};

// Hears what the game says, one line an announcement, as a reader would.
class Said {
 public:
  explicit Said(TForm1& form) : form_(form) {
    form_.Speech().Flush();
    form_.Speech().SetListener([this](const QString& words) { lines_ << words; });
  }
  ~Said() { form_.Speech().SetListener({}); }
  // Everything said since the last call, once what waits has gone out.
  QStringList Take() {
    form_.Speech().Flush();
    return std::exchange(lines_, QStringList());
  }

 private:
  TForm1& form_;
  QStringList lines_;
};

}  // namespace corvale

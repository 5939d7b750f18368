// The frames of the animations: the time between the client area's paints
// while a move is seen happening, at a zoom given on the command line, in a
// real window (run it under an X server: bench/frames.py does).
//
//     corvale-frame-interval ZOOM [MOVES]
//
// Each move is the key f (every top card flips) or its undo (they flip
// back), then a deal laid out; the intervals of all of them are reported
// as their median, 95th percentile and longest, with the number of frames.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "bench/percentile.h"
#include "platform/scripted_dialogs.h"
#include "windows/program.h"

namespace {

class PaintTimes : public QObject {
 public:
  explicit PaintTimes(corvale::ClientArea& area) : area_(area) { clock_.start(); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && area_.Animating()) times.push_back(clock_.nsecsElapsed());
    return false;
  }
  std::vector<qint64> times;

 private:
  corvale::ClientArea& area_;
  QElapsedTimer clock_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int zoom = argc > 1 ? std::atoi(argv[1]) : 1;
  const int moves = argc > 2 ? std::atoi(argv[2]) : 30;
  // The game reads and writes its data files in the current folder: a
  // folder of the benchmark's own, never the player's or the checkout.
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
    std::fprintf(stderr, "corvale-frame-interval: no temporary folder\n");
    return 1;
  }
  corvale::ScriptedDialogs dialogs;
  dialogs.Log = [](const std::string&) {};
  corvale::SeededRandom random(1);
  corvale::Program program(dialogs, random);
  corvale::TForm1& form = program.Form1;
  corvale::ClientArea& area = form.Client();
  area.SetFixedZoom(zoom);
  form.SetClientSize(640 * zoom, 360 * zoom + 21);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.AnimateMoves1->trigger();
  form.Deal1->trigger();
  PaintTimes times(area);
  area.installEventFilter(&times);
  std::vector<double> intervals;
  int frames = 0;
  const auto see = [&](const std::function<void()>& move) {
    times.times.clear();
    move();
    QElapsedTimer limit;
    limit.start();
    while (area.Animating() && limit.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    frames += static_cast<int>(times.times.size());
    for (std::size_t i = 1; i < times.times.size(); ++i)
      intervals.push_back(static_cast<double>(times.times[i] - times.times[i - 1]) / 1e6);
  };
  for (int i = 0; i < moves; ++i) {
    see([&] { QTest::keyClick(&area, Qt::Key_F); });
    see([&] { form.Undo1->trigger(); });
    if (i % 5 == 4) see([&] { form.Deal1->trigger(); });
  }
  std::printf("zoom %d: %d frames, interval median %.1f ms, 95th percentile %.1f ms, longest %.1f ms\n", zoom, frames,
              corvale::Percentile(intervals, 0.5), corvale::Percentile(intervals, 0.95), corvale::Percentile(intervals, 1.0));
  return intervals.empty() ? 1 : 0;
}

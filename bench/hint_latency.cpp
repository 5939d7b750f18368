// How soon a hint is said: the time from Move > Hint (Ctrl+H) to the words
// going to the screen reader, over the deals of a seeded source, each asked
// on its dealt table and again after a step (the second hint follows the
// first one's line). On Qt's offscreen platform: the game's own share of
// the wait, the announcer's settling moment included, not the reader's.
//
//     corvale-hint-latency [DEALS]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "bench/percentile.h"
#include "platform/announcer.h"
#include "platform/scripted_dialogs.h"
#include "windows/program.h"

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int deals = argc > 1 ? std::atoi(argv[1]) : 200;
  // The game reads and writes its data files in the current folder: a
  // folder of the benchmark's own, never the player's or the checkout.
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
    std::fprintf(stderr, "corvale-hint-latency: no temporary folder\n");
    return 1;
  }
  corvale::ScriptedDialogs dialogs;
  bool boxed = false;  // a box said it (a lost table's hint is its message box)
  dialogs.Log = [&](const std::string& line) { boxed = boxed || line.rfind("message ", 0) == 0; };
  corvale::SeededRandom random(7);
  corvale::Program program(dialogs, random);
  corvale::TForm1& form = program.Form1;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  std::vector<double> first, again;
  bool heard = false;
  QElapsedTimer clock;
  double at = 0;
  form.Speech().SetListener([&](const QString& words) {
    if (words.startsWith(QStringLiteral("Hint: "))) {
      heard = true;
      at = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
  });
  const auto ask = [&](std::vector<double>& into) {
    heard = false;
    boxed = false;
    clock.start();
    form.Hint1->trigger();
    QElapsedTimer limit;
    limit.start();
    while (!heard && !boxed && limit.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (heard) into.push_back(at);
    if (std::getenv("CORVALE_BENCH_VERBOSE")) std::fprintf(stderr, "heard %d boxed %d %.0f ms\n", heard, boxed, at);
  };
  for (int d = 0; d < deals; ++d) {
    form.Deal1->trigger();
    ask(first);
    QTest::keyClick(&form.Client(), Qt::Key_F);  // a step the line did not take: searched again
    ask(again);
  }
  std::printf("hint on a dealt table (%zu of %d deals): median %.0f ms, 95th percentile %.0f ms, longest %.0f ms\n",
              first.size(), deals, corvale::Percentile(first, 0.5), corvale::Percentile(first, 0.95), corvale::Percentile(first, 1.0));
  std::printf("hint after a step off its line (%zu): median %.0f ms, 95th percentile %.0f ms, longest %.0f ms\n",
              again.size(), corvale::Percentile(again, 0.5), corvale::Percentile(again, 0.95), corvale::Percentile(again, 1.0));
  return first.empty() ? 1 : 0;
}

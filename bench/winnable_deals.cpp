// Deals with Winnable Deals Only: the time from the Deal command to the
// table drawn and painted, over many deals, with the shuffles each took.
//
//   corvale-winnable-deals [DEALS]    (10 000 by default)
//
// Prints the median, 99th percentile and worst time of a deal, and how
// many shuffles the deals took, against the targets.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "platform/scripted_dialogs.h"
#include "windows/program.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int deals = argc > 1 ? std::atoi(argv[1]) : 10000;
  corvale::StartApplication();
  // The game reads and writes its data files in the current folder: a
  // folder of the benchmark's own, never the player's.
  QTemporaryDir folder;
  if (!folder.isValid() || !QDir::setCurrent(folder.path())) {
    std::fprintf(stderr, "corvale-winnable-deals: no temporary folder\n");
    return 1;
  }
  corvale::ScriptedDialogs dialogs;
  dialogs.Log = [](const std::string&) {};
  corvale::SeededRandom random(20261224);
  corvale::Program program(dialogs, random);
  corvale::TForm1& form = program.Form1;
  form.SetClientSize(640, 480);
  form.show();
  QCoreApplication::processEvents();
  form.WinnableDealsOnly1->trigger();
  form.Deal1->trigger();  // the first deal starts the count

  std::vector<double> ms;
  std::vector<int> shuffles;
  for (int i = 0; i < deals; ++i) {
    const auto start = std::chrono::steady_clock::now();
    form.Deal1->trigger();
    QCoreApplication::processEvents();  // the table painted
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    shuffles.push_back(form.LastDealShuffles());
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2], p99 = sorted[sorted.size() * 99 / 100], worst = sorted.back();
  int retried = 0, most = 0;
  long total = 0;
  for (int n : shuffles) {
    retried += n > 1;
    most = std::max(most, n);
    total += n;
  }
  std::printf("%d deals with Winnable Deals Only, from the Deal command to the painted table:\n", deals);
  std::printf("  median %.2f ms, 99th percentile %.2f ms (target < 20: %s), worst %.2f ms (target < 200: %s)\n", median,
              p99, p99 < 20 ? "held" : "NOT HELD", worst, worst < 200 ? "held" : "NOT HELD");
  std::printf("  shuffles: %.3f a deal, %d deals shuffled again, at most %d shuffles\n",
              static_cast<double>(total) / deals, retried, most);
  QDir::setCurrent(QDir::tempPath());
  return 0;
}

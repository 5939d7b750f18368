// How long the verdict after a step takes: the exact search of every table
// reached in random play from the deals of seeds 0 to N-1 (each game up to
// 80 steps, or until it is won or no step is left), with one solver as the
// window's worker keeps one. Prints the percentiles of the time per table.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "game/deal.h"
#include "game/random.h"
#include "game/solver.h"
#include "tests/game/random_play.h"

int main(int argc, char** argv) {
  using namespace corvale;
  const int deals = argc > 1 ? std::atoi(argv[1]) : 2000;
  std::mt19937 pick(12345);
  Solver solver;
  std::vector<double> times;
  long lost = 0;
  for (int seed = 0; seed < deals; ++seed) {
    TableState table = DealForSeed(static_cast<std::uint32_t>(seed));
    for (int step = 0; step < 80; ++step) {
      const std::vector<Play> plays = Plays(table);
      if (plays.empty() || IsWon(table)) break;
      MakePlay(table, plays[pick() % plays.size()]);
      const auto start = std::chrono::steady_clock::now();
      const SolveResult r = solver.Solve(table);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      lost += !r.winnable;
    }
  }
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) { return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))]; };
  std::printf("%zu tables after a step (%ld lost) from %d deals\n", times.size(), lost, deals);
  std::printf("median %.3f ms, 90th percentile %.3f ms, 99th percentile %.3f ms, worst %.1f ms\n", at(0.5), at(0.9),
              at(0.99), times.back());
  std::printf("99th percentile within 50 ms: %s\n", at(0.99) <= 50 ? "yes" : "NO");
  return at(0.99) <= 50 ? 0 : 1;
}

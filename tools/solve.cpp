// corvale-solve: decides exactly whether deals can be won, and writes the
// winning clicks as a corvale-trace script.
//
//   corvale-solve SEED...                  one line a seed
//   corvale-solve --seeds FIRST-LAST [--threads N]
//   corvale-solve --deck C1 ... C52        a deck given as corvale-trace's `deck`
//   corvale-solve --script SEED...         a script that wins each deal
//
// A line: SEED winnable|unwinnable states N ms T moves M, where N is the
// number of distinct states searched, T the thread CPU time of the solve in
// milliseconds and M the put-downs of the winning line (0 when unwinnable).

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/geometry.h"
#include "game/deal.h"
#include "game/solver.h"
#include "tools/script.h"

namespace corvale::solve {
namespace {

constexpr int kExitUsage = 2;
constexpr int kExitUnwinnable = 1;
constexpr int kExitDisagreement = 3;

struct Outcome {
  SolveResult result;
  double ms = 0;
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Each thread keeps one solver, and so one state table, for all its deals.
Outcome Decide(const TableState& table) {
  thread_local Solver solver;
  const double start = ThreadCpuMs();
  Outcome outcome{solver.Solve(table), 0};
  outcome.ms = ThreadCpuMs() - start;
  return outcome;
}

std::string Line(const std::string& name, const Outcome& o) {
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.3f", o.ms);
  return name + (o.result.winnable ? " winnable" : " unwinnable") + " states " + std::to_string(o.result.states) +
         " ms " + ms + " moves " + std::to_string(o.result.line.size());
}

std::optional<std::uint32_t> Seed(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// ---- many seeds at once ----------------------------------------------------------

int SolveRange(std::uint32_t first, std::uint32_t last, unsigned threads) {
  const std::uint64_t count = std::uint64_t{last} - first + 1;
  std::vector<std::optional<std::string>> lines(count);
  std::atomic<std::uint64_t> next{0};
  std::mutex printing;
  std::uint64_t printed = 0;
  const bool progress = ::isatty(STDERR_FILENO) && count >= 1000;
  auto work = [&] {
    for (std::uint64_t i; (i = next.fetch_add(1)) < count;) {
      const std::uint32_t seed = static_cast<std::uint32_t>(first + i);
      std::string line = Line(std::to_string(seed), Decide(DealForSeed(seed)));
      const std::lock_guard<std::mutex> lock(printing);
      lines[i] = std::move(line);
      // Lines come out in seed order, as soon as all before them are done.
      while (printed < count && lines[printed]) {
        std::cout << *lines[printed] << '\n';
        lines[printed].reset();
        ++printed;
        if (progress && printed % 1000 == 0)
          std::fprintf(stderr, "\rcorvale-solve: %llu of %llu", static_cast<unsigned long long>(printed),
                       static_cast<unsigned long long>(count));
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  if (progress) std::fprintf(stderr, "\n");
  std::cout.flush();
  return 0;
}

// ---- the winning clicks ---------------------------------------------------------------

// Points well inside each place, as corvale-trace's client area (640
// pixels wide) lays them out.
std::string ClickOn(const Place& p) {
  constexpr int kWidth = 640;
  const Point at = p.Col == kReserveColumn ? ReservePosition(kWidth, p.Row) : BasePosition(kWidth, p.Col, p.Row);
  const int x = at.x + 25, y = at.y + (p.Col == kReserveColumn ? kReserveStep / 2 : 30);
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

int Script(const std::vector<std::uint32_t>& seeds) {
  int status = 0;
  for (std::uint32_t seed : seeds) {
    const TableState table = DealForSeed(seed);
    const Outcome o = Decide(table);
    std::string clicks;
    std::cout << "# " << Line(std::to_string(seed), o) << '\n';
    if (!o.result.winnable) {
      std::cout << "# seed " << seed << " cannot be won\n";
      status = std::max(status, kExitUnwinnable);
      continue;
    }
    // Played by the game's own rules as it is written: a refusal is the
    // solver and the rules disagreeing.
    TableState played = table;
    if (!PlayLine(played, o.result.line, [&](Place p) { clicks += ClickOn(p); })) {
      std::cerr << "corvale-solve: the winning line of seed " << seed << " is refused by the game's rules\n";
      return kExitDisagreement;
    }
    std::cout << "seed " << seed << "\ndeal\n" << clicks << "dump\n";
  }
  return status;
}

int Usage() {
  std::cerr << "usage: corvale-solve SEED...\n"
               "       corvale-solve --seeds FIRST-LAST [--threads N]\n"
               "       corvale-solve --deck C1 ... C52\n"
               "       corvale-solve --script SEED...\n";
  return kExitUsage;
}

int Main(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  if (args[0] == "--deck") {
    std::string text = "deck";
    for (std::size_t i = 1; i < args.size(); ++i) text += " " + args[i];
    std::optional<trace::Command> deck;
    try {
      deck = trace::ParseLine(text, 1);
    } catch (const std::invalid_argument& e) {
      std::cerr << "corvale-solve: " << e.what() << '\n';
      return kExitUsage;
    }
    ScriptedRandom random;
    for (int v : deck->values) random.Queue(v);
    TableState table;
    DealTable(table, random);
    std::cout << Line("deck", Decide(table)) << '\n';
    return 0;
  }
  if (args[0] == "--seeds") {
    unsigned threads = std::thread::hardware_concurrency();
    if (args.size() == 4 && args[2] == "--threads") {
      const auto n = Seed(args[3]);
      if (!n || *n == 0) return Usage();
      threads = *n;
    } else if (args.size() != 2) {
      return Usage();
    }
    const auto dash = args[1].find('-');
    if (dash == std::string::npos) return Usage();
    const auto first = Seed(args[1].substr(0, dash)), last = Seed(args[1].substr(dash + 1));
    if (!first || !last || *last < *first) return Usage();
    return SolveRange(*first, *last, threads);
  }
  const bool script = args[0] == "--script";
  std::vector<std::uint32_t> seeds;
  for (std::size_t i = script ? 1 : 0; i < args.size(); ++i) {
    const auto seed = Seed(args[i]);
    if (!seed) return Usage();
    seeds.push_back(*seed);
  }
  if (seeds.empty()) return Usage();
  if (script) return Script(seeds);
  for (std::uint32_t seed : seeds) std::cout << Line(std::to_string(seed), Decide(DealForSeed(seed))) << '\n';
  return 0;
}

}  // namespace
}  // namespace corvale::solve

int main(int argc, char* argv[]) { return corvale::solve::Main(std::vector<std::string>(argv + 1, argv + argc)); }

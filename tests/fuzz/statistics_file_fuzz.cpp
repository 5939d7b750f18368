// corvale.stats as any bytes at all: what is read encodes back to the same
// records, its figures add up, and a merge of one more end into it keeps
// every end it held (or puts a file that is not a record aside whole).

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "scores/datafiles.h"
#include "scores/statistics.h"
#include "tests/fuzz/fuzz_folder.h"

using namespace corvale;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = DecodeStatistics(bytes);
  if (decoded) {
    Check(DecodeStatistics(EncodeStatistics(*decoded)) == decoded);
    const Statistics s = Summarize(*decoded);
    Check(s.won >= 0 && s.won <= s.played && s.longestWon <= s.won && s.longestLost <= s.played - s.won);
    Check(s.current <= s.longestWon && -s.current <= s.longestLost && s.best.has_value() == (s.played > 0));
  }

  WriteFile(kStatisticsFileName, data, size);
  const GameEnd end{GameEnd::Kind::Won, 0x5eed5eed5eed5eedULL, 1766620000, 240};
  StatisticsFile file;
  file.Add(end);
  std::vector<GameEnd> record;
  bool putAside = false;
  try {
    Check(file.SaveMerged(record));
  } catch (const SaveError&) {
    putAside = true;
  }
  Check(putAside == !decoded);
  std::vector<GameEnd> expected = decoded.value_or(std::vector<GameEnd>{});
  if (std::none_of(expected.begin(), expected.end(), [&](const GameEnd& e) { return e.identity == end.identity; }))
    expected.push_back(end);
  Check(record == expected && StatisticsFile::Read() == expected && file.Pending().empty());
  if (putAside) Check(Contents("corvale.stats.bad") == bytes);
  ::unlink("corvale.stats.bad");
  return 0;
}

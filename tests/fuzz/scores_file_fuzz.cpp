// corvale.dat as any bytes at all: reading it never fails other than with
// the game's I/O errors, a whole file reads back exactly, and what was read
// is saved and read again unchanged.

#include <cstring>

#include "platform/errors.h"
#include "scores/datafiles.h"
#include "tests/fuzz/fuzz_folder.h"

using namespace corvale;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  WriteFile(kScoresFileName, data, size);
  TScores scores;
  SetDefaults(scores);
  bool whole = true;
  try {
    LoadScores(scores);
  } catch (const IoError& e) {
    if (e.Code() != kReadBeyondEnd) abort();  // a plain file can only be too short
    whole = false;
  }
  if (whole != (size >= kScoreRecords * kScoreRecordSize)) abort();
  if (whole) {
    for (int k = 1; k <= kScoreRecords; ++k) {
      ScoreRecord record;
      std::memcpy(record.data(), data + (k - 1) * kScoreRecordSize, kScoreRecordSize);
      if (!(DecodeScore(record) == scores[k])) abort();
    }
  }
  SaveScores(scores);
  TScores again;
  SetDefaults(again);
  LoadScores(again);
  for (int k = 1; k <= kScoreRecords; ++k)
    if (again[k].Name.View() != scores[k].Name.View() || again[k].Score != scores[k].Score) abort();
  return 0;
}

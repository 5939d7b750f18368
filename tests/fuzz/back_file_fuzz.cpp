// cardface.dat as any bytes at all: a short file changes nothing, a whole
// record is taken as it stands, and a saved path reads back unchanged.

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
  WriteFile(kBackFileName, data, size);
  ShortString path = ShortString::From("before");
  try {
    if (!LoadBackFile(path)) abort();  // the file is there
  } catch (const IoError& e) {
    if (e.Code() != kReadBeyondEnd || size >= kBackRecordSize || path.View() != "before") abort();
    return 0;
  }
  if (size < kBackRecordSize || path.Length != data[0]) abort();
  if (std::memcmp(path.View().data(), data + 1, path.Length) != 0) abort();
  SaveBackFile(path);
  ShortString again;
  if (!LoadBackFile(again) || again.View() != path.View()) abort();
  return 0;
}

#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The data files are named without a folder: each fuzzer works in a
// private temporary folder of its own, made once. A memory file system is
// preferred where there is one, since every save is flushed to disk.
inline void EnterFuzzFolder() {
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/corvale-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data()) || chdir(name.data()) != 0) {
    std::perror("corvale fuzzer: temporary folder");
    abort();
  }
}

inline void WriteFile(const char* name, const unsigned char* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) abort();
}

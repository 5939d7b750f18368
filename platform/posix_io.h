#pragma once

#include <cerrno>
#include <cstddef>

namespace corvale {

// Moves `size` bytes with a POSIX read or write, which may move fewer bytes
// than asked or be interrupted by a signal: `call(done, left)` moves up to
// `left` bytes starting `done` bytes in and returns what read(2) or
// write(2) would. Calls again after a short transfer and after EINTR, and
// stops at the end (a call that returns 0) or at any other failure.
// Returns the bytes moved (fewer than `size` only at the end), or -1 with
// errno set by the failing call.
template <class Call>
long TransferAll(Call call, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long n = call(done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

}  // namespace corvale

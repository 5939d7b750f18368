#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs `body` in a child process as the user and group `id` (root may take
// any id, listed in the password database or not) and returns the child's
// exit status: what `body` returns, or 99 when it threw. Root reads and
// writes every file, so what an ordinary player may not do is tried this
// way. Returns -1 when not running as root.
inline int RunAsUser(unsigned id, const std::function<int()>& body) {
  if (::geteuid() != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int status = 98;
    if (::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0) {
      try {
        status = body();
      } catch (...) {
        status = 99;
      }
    }
    ::_exit(status);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

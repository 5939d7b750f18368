#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Makes a file or folder unwritable in a way that also stops root (tests run
// as root in CI, and root ignores permission bits): the immutable flag when
// running as root, plain permission bits otherwise. Undone on destruction.
class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    if (::geteuid() == 0) {
      ok_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
      immutable_ = ok_;
    } else {
      struct stat info {};
      ok_ = ::stat(path_.c_str(), &info) == 0;
      mode_ = info.st_mode & 07777;
      ok_ = ok_ && ::chmod(path_.c_str(), S_ISDIR(info.st_mode) ? 0555 : 0444) == 0;
    }
  }
  ~Unwritable() {
    if (immutable_) {
      if (std::system(("chattr -i '" + path_ + "'").c_str()) != 0) std::perror("chattr -i");
    } else if (ok_) {
      ::chmod(path_.c_str(), mode_);
    }
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  // False when the file system cannot do it (no chattr, no such flag).
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
  bool immutable_ = false;
  mode_t mode_ = 0;
};

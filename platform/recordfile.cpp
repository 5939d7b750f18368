#include "platform/recordfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/posix_io.h"

namespace corvale {
namespace {

int RealOpen(const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); }
long RealRead(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
long RealWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int RealFsync(int fd) { return ::fsync(fd); }
int RealClose(int fd) { return ::close(fd); }
int RealRename(const char* from, const char* to) { return ::rename(from, to); }

const RecordFileCalls kRealCalls{RealOpen, RealRead, RealWrite, RealFsync, RealClose, RealRename};
const RecordFileCalls* g_calls = &kRealCalls;

const RecordFileCalls& Calls() { return *g_calls; }

[[noreturn]] void Fail(int error) { throw IoError::FromErrno(error); }

// A link is replaced through: the file it names gets the new content. A
// link to a file not made yet is written through only when it is this
// user's own: another user's dangling link could otherwise point the save
// at any file name in any folder this user may write.
std::string ResolveLink(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::vector<char> resolved(PATH_MAX);
  if (::realpath(path.c_str(), resolved.data()) != nullptr) return resolved.data();
  if (errno != ENOENT || info.st_uid != ::geteuid()) return path;
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
  if (n <= 0) return path;
  std::string named(target.data(), static_cast<std::size_t>(n));
  // The target's folder must exist: only the file itself is made.
  if (named.front() != '/') named = FolderOf(path) + "/" + named;
  struct stat folder {};
  if (::stat(FolderOf(named).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return path;
  return named;
}

// The name mkostemp gives the writer's temporary file: "." + name + "."
// and six letters and digits. Six lower-case letters are left alone: that
// is a word a person gave a copy (".corvale.dat.backup"), and mkostemp
// makes one in fewer than one name of a hundred; a stray save it leaves
// costs only a little room.
bool IsTemporaryNameOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
  bool word = true;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    const bool lower = c >= 'a' && c <= 'z';
    if (!(lower || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    word = word && lower;
  }
  return !word;
}

mode_t DefaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FolderLock::FolderLock(const std::string& folder, std::chrono::milliseconds patience) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    // Another copy is saving; a save takes a few milliseconds.
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

int RemoveStaleTemporaries(const std::string& name, std::chrono::seconds age) {
  DIR* folder = ::opendir(".");
  if (!folder) return 0;
  const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(age.count());
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string file = entry->d_name;
    if (!IsTemporaryNameOf(file, name)) continue;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid != ::geteuid() || info.st_mtime >= before) continue;
    if (::unlink(file.c_str()) == 0) ++removed;
  }
  ::closedir(folder);
  return removed;
}

const RecordFileCalls* SetRecordFileCalls(const RecordFileCalls* calls) {
  const RecordFileCalls* previous = g_calls;
  g_calls = calls ? calls : &kRealCalls;
  return previous;
}

const RecordFileCalls& RealRecordFileCalls() { return kRealCalls; }

// ---- reading ------------------------------------------------------------------

RecordReader::RecordReader(const std::string& path) {
  fd_ = Calls().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd_ < 0) Fail(errno);
}

RecordReader::~RecordReader() {
  if (fd_ >= 0) Calls().close(fd_);
}

void RecordReader::Read(void* record, std::size_t size) {
  auto* at = static_cast<char*>(record);
  const long n = TransferAll([&](std::size_t done, std::size_t left) { return Calls().read(fd_, at + done, left); }, size);
  if (n < 0) Fail(errno);
  if (static_cast<std::size_t>(n) < size) throw IoError(kReadBeyondEnd);
}

void RecordReader::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (Calls().close(fd) != 0) Fail(errno);
}

// ---- writing ------------------------------------------------------------------

AtomicRecordWriter::AtomicRecordWriter(const std::string& path) : target_(ResolveLink(path)) {
  // The old file must be one we may write: replacing it by a rename would
  // otherwise get round its own protection.
  mode_t mode = DefaultMode();
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES);
    const int probe = Calls().open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (probe < 0) Fail(errno);
    Calls().close(probe);
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    Fail(errno);
  }

  std::string pattern = FolderOf(target_) + "/.";
  pattern += target_.substr(target_.rfind('/') == std::string::npos ? 0 : target_.rfind('/') + 1);
  pattern += ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail(errno);
  temp_ = name.data();
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    Discard();
    Fail(error);
  }
}

AtomicRecordWriter::~AtomicRecordWriter() { Discard(); }

void AtomicRecordWriter::Discard() noexcept {
  if (fd_ >= 0) Calls().close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicRecordWriter::Write(const void* record, std::size_t size) {
  const auto* at = static_cast<const char*>(record);
  const long n = TransferAll([&](std::size_t done, std::size_t left) { return Calls().write(fd_, at + done, left); }, size);
  if (n < 0) Fail(errno);
  if (static_cast<std::size_t>(n) < size) throw IoError(kDiskFull);
}

void AtomicRecordWriter::Commit() {
  // A full disk may show itself only when the data is flushed.
  if (Calls().fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (Calls().close(fd) != 0) Fail(errno);
  if (Calls().rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  temp_.clear();
  // Make the rename itself durable. A file system that cannot flush a
  // folder (EINVAL) has already done what it can.
  const int folder = Calls().open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return;
  const int synced = Calls().fsync(folder);
  const int error = errno;
  Calls().close(folder);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) Fail(error);
}

}  // namespace corvale

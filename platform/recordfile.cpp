#include "platform/recordfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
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
int RealFlock(int fd, int operation) { return ::flock(fd, operation); }
int RealLockRange(int fd, int command, void* range) { return ::fcntl(fd, command, static_cast<struct flock*>(range)); }

const RecordFileCalls kRealCalls{RealOpen, RealRead, RealWrite, RealFsync, RealClose, RealRename, RealFlock, RealLockRange};
const RecordFileCalls* g_calls = &kRealCalls;

const RecordFileCalls& Calls() { return *g_calls; }

[[noreturn]] void Fail(int error) { throw IoError::FromErrno(error); }

// Where a save of `path` writes. A link that this user owns is written
// through: the file it names gets the new content, also a file not made yet
// (then its folder must exist: only the file itself is made). Any other
// link is no way to a file of ours: another user's link in a shared folder
// could otherwise point the save at any file this user may write, so such
// a link is replaced by the file itself, as a plain file would be.
std::string ResolveLink(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  if (info.st_uid != ::geteuid()) return path;
  std::vector<char> resolved(PATH_MAX);
  if (::realpath(path.c_str(), resolved.data()) != nullptr) return resolved.data();
  if (errno != ENOENT) return path;
  std::vector<char> target(PATH_MAX + 1);
  const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
  if (n <= 0) return path;
  std::string named(target.data(), static_cast<std::size_t>(n));
  if (named.front() != '/') named = FolderOf(path) + "/" + named;
  struct stat folder {};
  if (::stat(FolderOf(named).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return path;
  return named;
}

constexpr const char* kTemporarySuffix = ".tmp";
constexpr int kTemporarySuffixLength = 4;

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

bool IsTemporaryNameOf(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  const std::string suffix = kTemporarySuffix;
  if (entry.size() != prefix.size() + 6 + suffix.size()) return false;
  if (entry.compare(0, prefix.size(), prefix) != 0 || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + 6; ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

namespace {

// The result of a wait for a flock.
enum class Locked { Yes, No, Unsupported };

// Takes an exclusive flock on `fd`, waiting as `wait` says. Polls with
// pauses that grow to 20 ms: a short save is followed at once, a long one
// costs no busy loop, and every copy waiting polls about as often as the
// others, so that none is left behind for long by copies that came later.
Locked LockWithin(int fd, const LockWait& wait) {
  const auto start = std::chrono::steady_clock::now();
  std::chrono::microseconds pause{500};
  bool toldSlow = false;
  for (;;) {
    if (Calls().flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::Yes;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return Locked::Unsupported;
    if (errno != EWOULDBLOCK && errno != EINTR) return Locked::No;
    if (wait.cancel && wait.cancel->load()) return Locked::No;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (wait.limit && waited >= *wait.limit) return Locked::No;
    if (!toldSlow && waited >= wait.slowAfter) {
      toldSlow = true;
      if (wait.slow) wait.slow();
    }
    auto nap = pause;
    if (wait.limit)
      nap = std::min(nap, std::chrono::duration_cast<std::chrono::microseconds>(*wait.limit - waited) +
                              std::chrono::microseconds(1));
    const timespec t{static_cast<std::time_t>(nap.count() / 1000000), static_cast<long>(nap.count() % 1000000) * 1000};
    ::nanosleep(&t, nullptr);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
}

LockWait WithinMs(std::chrono::milliseconds limit, const std::atomic<bool>* cancel = nullptr) {
  LockWait wait;
  wait.limit = limit;
  wait.cancel = cancel;
  return wait;
}

constexpr int kLockOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A plain file opened for reading without following a link, or -1.
int OpenPlainFile(const char* path, int flags) {
  const int fd = ::open(path, flags, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The lock under which a writer asks whether it may still replace a file,
// and renames: on the file the name holds when the lock is had (a file
// renamed over meanwhile is let go and the new one locked), so that of two
// writers of one name, one asks and renames before the other asks.
class ReplaceLock {
 public:
  ReplaceLock(const std::string& path, std::chrono::milliseconds wait, const std::atomic<bool>* cancel) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      fd_ = OpenPlainFile(path.c_str(), kLockOpenFlags);
      if (fd_ < 0) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (LockWithin(fd_, WithinMs(std::max(left, std::chrono::milliseconds(0)), cancel)) != Locked::Yes) break;
      struct stat locked {}, named {};
      if (::fstat(fd_, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
          locked.st_ino == named.st_ino)
        return;
      ::close(fd_);  // replaced while we waited: lock the file there now
      fd_ = -1;
      if (std::chrono::steady_clock::now() >= deadline) return;
    }
    ::close(fd_);
    fd_ = -1;
  }
  ~ReplaceLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;

 private:
  int fd_ = -1;
};

constexpr std::chrono::milliseconds kReplaceLockWait{5000};

}  // namespace

namespace {
// Per thread: the journal writes while a merge on another thread holds the lock.
thread_local int g_heldHere = 0;
}  // namespace

SaveLock::SaveLock(const std::string& lockFile, std::chrono::milliseconds limit) : SaveLock(lockFile, WithinMs(limit)) {}

SaveLock::SaveLock(const std::string& lockFile, const LockWait& wait) {
  folder_ = ::open(FolderOf(lockFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  file_ = OpenPlainFile(lockFile.c_str(), kLockOpenFlags | O_CREAT | O_EXCL);
  if (file_ >= 0) {
    // Made here: readable by every user whatever this user's umask, so that
    // another user's copy in a shared folder can take the same lock.
    ::fchmod(file_, 0644);
  } else if (errno == EEXIST) {
    file_ = OpenPlainFile(lockFile.c_str(), kLockOpenFlags);
  }
  if (folder_ < 0 && file_ < 0) {
    state_ = State::Unusable;
    return;
  }
  // Always the folder first, then the file: two copies never wait for each other's second.
  bool unsupported = true;
  for (int fd : {folder_, file_}) {
    if (fd < 0) continue;
    const Locked got = LockWithin(fd, wait);
    if (got == Locked::No) {
      state_ = State::NotHad;
      return;
    }
    if (got == Locked::Yes) unsupported = false;
  }
  state_ = unsupported ? State::NoLocking : State::Held;
  if (state_ == State::Held) ++g_heldHere;
}

bool SaveLock::HeldHere() { return g_heldHere > 0; }

SaveLock::~SaveLock() {
  if (state_ == State::Held) --g_heldHere;
  // Closing lets go of the locks.
  if (file_ >= 0) ::close(file_);
  if (folder_ >= 0) ::close(folder_);
}

bool ReadSmallFile(const std::string& path, std::size_t largest, std::string& bytes, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = true;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "it is not a plain file";
    ok = false;
  } else if (static_cast<unsigned long long>(info.st_size) > largest) {
    why = "it is larger than it can be";
    ok = false;
  }
  char chunk[16384];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      bytes.append(chunk, static_cast<std::size_t>(n));
      if (bytes.size() > largest) {
        why = "it is larger than it can be";
        ok = false;
      }
    }
  }
  ::close(fd);
  return ok;
}

// ---- the fixed names of the data folder -------------------------------------------

std::string FileVerdict::Why() const {
  switch (kind) {
    case Kind::None:
    case Kind::Plain: return {};
    case Kind::NotPlain: return "is not a plain file";
    case Kind::ForeignLink: return "is another user's link";
    case Kind::TooLarge: return "is larger than such a file can be";
    case Kind::Unreadable: return "cannot be read";
  }
  return {};
}

FileVerdict JudgeFile(const std::string& name, std::size_t largest) {
  FileVerdict v;
  v.path = name;
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return v;  // None
  if (S_ISLNK(info.st_mode)) {
    if (info.st_uid != ::geteuid()) {
      v.kind = FileVerdict::Kind::ForeignLink;
      return v;
    }
    v.path = ResolveLink(name);
    if (::stat(v.path.c_str(), &info) != 0) {
      v.own = true;  // a link of the player's to a file not made yet
      return v;
    }
  }
  v.own = info.st_uid == ::geteuid();
  if (!S_ISREG(info.st_mode)) {
    v.kind = FileVerdict::Kind::NotPlain;
    return v;
  }
  if (static_cast<unsigned long long>(info.st_size) > largest) {
    v.kind = FileVerdict::Kind::TooLarge;
    return v;
  }
  const int fd = ::open(v.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    v.kind = FileVerdict::Kind::Unreadable;
    return v;
  }
  ::close(fd);
  v.kind = FileVerdict::Kind::Plain;
  v.writable = ::access(v.path.c_str(), W_OK) == 0;
  return v;
}

FileRead ReadDataFile(const std::string& name, std::size_t largest) {
  FileRead read;
  read.verdict = JudgeFile(name, largest);
  if (read.verdict.kind != FileVerdict::Kind::Plain) return read;
  std::string why;
  read.ok = ReadSmallFile(read.verdict.path, largest, read.bytes, why);
  if (!read.ok) {
    // Changed between the look and the read: taken as it is now.
    read.verdict.kind = why == "it is larger than it can be" ? FileVerdict::Kind::TooLarge
                        : why == "it is not a plain file"     ? FileVerdict::Kind::NotPlain
                                                               : FileVerdict::Kind::Unreadable;
    read.bytes.clear();
  }
  return read;
}

namespace {

std::string AsideName(const std::string& name, int n) {
  std::string aside = name;
  aside += ".bad";
  if (n > 1) aside.append(".").append(std::to_string(n));
  return aside;
}

}  // namespace

std::optional<std::string> LinkAside(const std::string& name) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = AsideName(name, n);
    if (::link(name.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> SetAside(const std::string& name) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = AsideName(name, n);
    // No replace: an earlier bad file keeps its name.
    if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
    // A file system without the exchange flags: a second name, then the first goes.
    if (::link(name.c_str(), aside.c_str()) == 0) {
      ::unlink(name.c_str());
      return aside;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// ---- slots ---------------------------------------------------------------------

SlotClaims::SlotClaims(const std::string& file) {
  // Claims are exclusive locks, which need a file open for writing: another
  // user's file that this user may only read cannot hold them.
  fd_ = OpenPlainFile(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_CREAT);
  if (fd_ >= 0) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_uid == ::geteuid()) ::fchmod(fd_, 0644);
  }
}

SlotClaims::~SlotClaims() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

struct flock RangeOf(int slot, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = slot;
  range.l_len = 1;
  return range;
}

bool NoLocks(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS; }

}  // namespace

bool SlotClaims::Claim(int slot) {
  if (fd_ < 0 || slot < 1) return false;
  struct flock claim = RangeOf(slot, F_WRLCK);
  if (Calls().lockRange(fd_, F_OFD_SETLK, &claim) == 0) return true;
  if (!NoLocks(errno)) return false;  // another copy holds it
  unsupported_ = true;
  return true;
}

void SlotClaims::Release(int slot) {
  if (fd_ < 0 || slot < 1) return;
  struct flock claim = RangeOf(slot, F_UNLCK);
  Calls().lockRange(fd_, F_OFD_SETLK, &claim);
}

// ---- temporaries -----------------------------------------------------------------

namespace {

std::mutex g_temporariesMutex;
std::set<std::string> g_temporaries;  // the temporary files of saves under way

void NoteTemporary(const std::string& path, bool underWay) {
  const std::lock_guard<std::mutex> hold(g_temporariesMutex);
  if (underWay) g_temporaries.insert(path);
  else g_temporaries.erase(path);
}

}  // namespace

void RemoveOwnTemporaries() {
  const std::lock_guard<std::mutex> hold(g_temporariesMutex);
  for (const std::string& path : g_temporaries) ::unlink(path.c_str());
  g_temporaries.clear();
}

int RemoveStaleTemporaries(const std::string& name, std::chrono::seconds age) {
  return RemoveStaleTemporaries(std::vector<std::string>{name}, age);
}

int RemoveStaleTemporaries(const std::vector<std::string>& names, std::chrono::seconds age) {
  DIR* folder = ::opendir(".");
  if (!folder) return 0;
  const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(age.count());
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string file = entry->d_name;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return IsTemporaryNameOf(file, name); }))
      continue;
    // lstat: a link of that shape is not ours to follow or remove.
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
  // otherwise get round its own protection. A link that is still the
  // target here is another user's, and is replaced as it stands.
  mode_t mode = DefaultMode();
  struct stat info {};
  if (::lstat(target_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    // Another user's link (an own one was resolved above): neither it nor
    // the file it names is ours to replace.
    Fail(EACCES);
  } else if (::stat(target_.c_str(), &info) == 0) {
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
  pattern += kTemporarySuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemps(name.data(), kTemporarySuffixLength, O_CLOEXEC);
  if (fd_ < 0) Fail(errno);
  temp_ = name.data();
  NoteTemporary(temp_, true);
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
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    NoteTemporary(temp_, false);
  }
  temp_.clear();
}

void AtomicRecordWriter::Write(const void* record, std::size_t size) {
  const auto* at = static_cast<const char*>(record);
  const long n = TransferAll([&](std::size_t done, std::size_t left) { return Calls().write(fd_, at + done, left); }, size);
  if (n < 0) Fail(errno);
  if (static_cast<std::size_t>(n) < size) throw IoError(kDiskFull);
}

bool AtomicRecordWriter::Commit(const std::function<bool()>& mayReplace, const std::atomic<bool>* cancel) {
  // A full disk may show itself only when the data is flushed.
  if (Calls().fsync(fd_) != 0) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (Calls().close(fd) != 0) Fail(errno);
  {
    // Only a file that another writer may replace needs the lock on it.
    std::optional<ReplaceLock> replacing;
    if (mayReplace) replacing.emplace(target_, kReplaceLockWait, cancel);
    if (mayReplace && !mayReplace()) {
      Discard();
      return false;
    }
    if (Calls().rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    NoteTemporary(temp_, false);
    temp_.clear();
    renamed_ = true;
  }
  // Make the rename itself durable. A file system that cannot flush a
  // folder (EINVAL) has already done what it can.
  const int folder = Calls().open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return true;
  const int synced = Calls().fsync(folder);
  const int error = errno;
  Calls().close(folder);
  if (synced != 0 && error != EINVAL && error != ENOTSUP) Fail(error);
  return true;
}

}  // namespace corvale

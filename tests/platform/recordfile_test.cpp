/*
 * Checks that record files are read correctly and that a save either replaces the old file
 * completely or leaves it as it was. A save opens an AtomicRecordWriter, writes records and calls
 * Commit, which swaps the new content in; without a successful Commit the old file stays and no
 * temporary file may remain. Failures arrive as IoError, whose code CodeOf hands to the tests.
 * They are provoked with permissions, with locks held by the test, with replaced system calls and,
 * at the end, with a small file system that is really full.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/recordfile.h"
#include "tests/support/unwritable.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparing with known content also proves that the
// file exists.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Cuts the content into records, the last one shorter if need be: 14 bytes in records of 10 become
// 10 and 4. If a Write throws, Commit is never reached and the writer is destroyed uncommitted.
void Save(const std::string& path, const std::string& content, std::size_t record = 10) {
  AtomicRecordWriter file(path);
  for (std::size_t at = 0; at < content.size(); at += record) file.Write(content.data() + at, std::min(record, content.size() - at));
  file.Commit();
}

// 0 stands for no error. Exceptions other than IoError pass through and fail the test.
int CodeOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const IoError& e) {
    if (message) *message = e.Message();
    return e.Code();
  }
  return 0;
}

// Nothing but the target file is left in the folder (no temporary file).
std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(IoErrors, MapSystemErrorsToTheGamesCodes) {
  // Errors without a code of their own keep the system's number. EIO is 5 on Linux, the same
  // number as the code for denied access, so only the message tells those two apart.
  struct Case {
    int error, code;
    const char* message;
  } cases[] = {{ENOENT, 2, "File not found"},      {ENOTDIR, 3, "Invalid filename"},
               {ENAMETOOLONG, 3, "Invalid filename"}, {ELOOP, 3, "Invalid filename"},
               {EMFILE, 4, "Too many open files"}, {ENFILE, 4, "Too many open files"},
               {EACCES, 5, "File access denied"},  {EPERM, 5, "File access denied"},
               {EISDIR, 5, "File access denied"},  {EROFS, 5, "File access denied"},
               {ENOSPC, 101, "Disk full"},         {EDQUOT, 101, "Disk full"},
               {EIO, EIO, "I/O error 5"},          {EFBIG, EFBIG, "I/O error 27"}};
  for (const Case& c : cases) {
    const IoError e = IoError::FromErrno(c.error);
    EXPECT_EQ(e.Code(), c.code) << c.error;
    EXPECT_EQ(e.Message(), c.message) << c.error;
  }
  // The constructor takes one of the game's codes, not a system error; a code without a text, such
  // as 17, is shown as a number.
  EXPECT_EQ(IoError(15).Message(), "Invalid drive");
  EXPECT_EQ(IoError(100).Message(), "Read beyond end of file");
  EXPECT_EQ(IoError(106).Message(), "Invalid numeric input");
  EXPECT_EQ(IoError(17).Message(), "I/O error 17");
}

class RecordFiles : public ::testing::Test {
 protected:
  std::string Path(const char* name = "data.dat") { return (dir.path() + "/" + name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(RecordFiles, ReadsRecordsAndReportsAShortOne) {
  WriteRaw(Path(), "abcdefg");
  RecordReader file(Path());
  char record[4];
  file.Read(record, 4);
  EXPECT_EQ(std::string(record, 4), "abcd");
  // Filled beforehand so that a byte the short read does not reach can be recognised: 7 bytes hold
  // one record of 4 and 3 bytes of the next.
  char last[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(CodeOf([&] { file.Read(last, 4); }), 100);
  EXPECT_EQ(std::string(last, 4), "efgz");  // the bytes it got, the rest as they were
  file.Close();
  EXPECT_EQ(CodeOf([&] { RecordReader missing(Path("none.dat")); }), 2);
  // A path that goes through a regular file as if it were a folder gives ENOTDIR, hence 3 and not
  // 2.
  EXPECT_EQ(CodeOf([&] { RecordReader notDir(Path("data.dat/x")); }), 3);
}

TEST_F(RecordFiles, AWriteProtectedFileIsStillRead) {
  WriteRaw(Path(), "abcd");
  Unwritable guard(Path());
  if (!guard.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
  // The reader has to ask for read access alone; opening for writing as well would fail on this
  // file.
  RecordReader file(Path());
  char record[4];
  file.Read(record, 4);
  file.Close();
  EXPECT_EQ(std::string(record, 4), "abcd");
}

TEST_F(RecordFiles, SaveReplacesTheFileAndKeepsItsPermissionBits) {
  Save(Path(), "first content");
  EXPECT_EQ(Read(Path()), "first content");
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ::stat(Path().c_str(), &info);
  // A new file gets the bits an ordinary open would give it: with a mask of 022, 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

  ::chmod(Path().c_str(), 0640);
  Save(Path(), "second");
  EXPECT_EQ(Read(Path()), "second");  // shorter: the old tail is gone
  ::stat(Path().c_str(), &info);
  // The replaced file's own bits win over the mask, although the content now sits in a newly made
  // file.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir.path().toStdString()), 1u);
}

TEST_F(RecordFiles, SaveThroughALinkReplacesTheFileItNames) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
  WriteRaw(Path("real/data.dat"), "old");
  // The link's target is relative to the folder that holds the link. A rename onto the link's own
  // name would replace the link and leave the real file old, so the writer has to follow it first.
  ASSERT_EQ(::symlink("real/data.dat", Path("link.dat").c_str()), 0);
  Save(Path("link.dat"), "new");
  EXPECT_TRUE(fs::is_symlink(Path("link.dat")));
  EXPECT_EQ(Read(Path("real/data.dat")), "new");
}

TEST_F(RecordFiles, UnwritableTargetsAreRefusedAndLeftWhole) {
  WriteRaw(Path(), "keep me");
  {
    // A rename needs write permission on the folder only, so it would replace a protected file
    // without complaint. The refusal has to come from a check of the file itself.
    Unwritable guard(Path());
    if (!guard.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
    std::string message;
    EXPECT_EQ(CodeOf([&] { Save(Path(), "lost"); }, &message), 5);
    EXPECT_EQ(message, "File access denied");
  }
  EXPECT_EQ(Read(Path()), "keep me");

  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.dat")));
  EXPECT_EQ(CodeOf([&] { Save(Path("folder.dat"), "x"); }), 5);

  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
  WriteRaw(Path("locked/data.dat"), "inside");
  {
    // Here the file may be written, but its folder takes no new entries, so the new content cannot
    // be put beside it.
    Unwritable folder(Path("locked"));
    if (!folder.ok()) GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ(CodeOf([&] { Save(Path("locked/data.dat"), "x"); }), 5);
  }
  EXPECT_EQ(Read(Path("locked/data.dat")), "inside");
  EXPECT_EQ(EntriesIn(Path("locked")), 1u);
}

// Of two writers of one file, one asks whether it may still replace the
// file and renames before the other asks: the question is put while the
// file that the name holds is locked.
TEST_F(RecordFiles, TheLastQuestionBeforeTheRenameIsAskedUnderALockOnTheOldFile) {
  WriteRaw(Path(), "old");
  AtomicRecordWriter file(Path());
  file.Write("new", 3);
  int asked = 0;
  EXPECT_TRUE(file.Commit([&] {
    ++asked;
    // flock locks belong to the open file, not to the process, so a second open in the same
    // process conflicts with the writer's lock. LOCK_NB makes the attempt return at once; waiting
    // here would hang, as the writer cannot go on until this callback returns.
    const int other = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = ::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(other);
    EXPECT_TRUE(taken);
    return true;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Read(Path()), "new");
  // Refused: the old file stays, and nothing else is left.
  AtomicRecordWriter refused(Path());
  refused.Write("lost", 4);
  // A refusal is an answer, not an error: Commit returns false and does not throw.
  EXPECT_FALSE(refused.Commit([] { return false; }));
  EXPECT_EQ(Read(Path()), "new");
  EXPECT_EQ(EntriesIn(dir.path().toStdString()), 1u);
}

// A file renamed over the name while the writer waits for the old file's
// lock: the writer lets the old one go and locks the new one, and asks and
// renames only once it has that too.
TEST_F(RecordFiles, AFileRenamedOverTheNameWhileTheWriterWaitsIsLockedInItsTurn) {
  WriteRaw(Path(), "old");
  const int old = ::open(Path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(old, LOCK_EX), 0);
  const std::string other = Path() + ".other";
  WriteRaw(other, "other");
  // The lock stays with the file and not with its name, so it still holds after the rename puts
  // this file at the writer's path.
  const int next = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(next, LOCK_EX), 0);

  std::atomic<bool> asked{false}, nextHeld{true};
  std::thread writer([&] {
    AtomicRecordWriter file(Path());
    file.Write("new", 3);
    EXPECT_TRUE(file.Commit([&] {
      EXPECT_FALSE(nextHeld.load());  // asked only once the new file's lock is had
      asked = true;
      return true;
    }));
  });
  // While the writer waits for the old file (it has it open beside this
  // test's descriptor), another takes the name.
  const auto opened = [&] {
    // Counts this process's descriptors that point at the path. The test holds one, so a count of
    // 2 means that the writer has opened the old file too.
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      // A descriptor can be closed between being listed and being looked at; the error code keeps
      // that from throwing.
      std::error_code error;
      if (std::filesystem::read_symlink(fd.path(), error) == std::filesystem::absolute(Path())) ++count;
    }
    return count;
  };
  while (opened() < 2) std::this_thread::yield();
  ASSERT_EQ(::rename(other.c_str(), Path().c_str()), 0);
  ::close(old);
  // The writer now waits for the file at the name: nothing is asked yet.
  for (int i = 0; i < 20 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above lasts up to 100 ms, 20 times 5, to give a writer that asks too early time to
  // show itself.
  EXPECT_FALSE(asked.load());
  // Cleared before the lock is released. The other way round, the writer could take the lock and
  // ask while the flag still said it was held.
  nextHeld = false;
  ::close(next);
  writer.join();
  EXPECT_TRUE(asked.load());
  EXPECT_EQ(Read(Path()), "new");
}

// ---- failures injected into the system calls -------------------------------------

struct Injected {
  // With -1 and no short write, no call matches, since the count starts at 0. The state is static
  // because the call table holds plain functions that have no object to look at.
  static inline int failWrite = -1;  // fail the n-th write (0 = first)
  static inline bool shortWrite = false;
  static inline int writeError = ENOSPC;
  static inline int fsyncError = 0;
  static inline int closeError = 0;
  static inline int renameError = 0;
  static inline int writes = 0;

  static void Reset() {
    failWrite = -1;
    shortWrite = false;
    writeError = ENOSPC;
    fsyncError = closeError = renameError = 0;
    writes = 0;
  }
  // The n-th write fails; a short one stores half the record first, and
  // the next call finds the disk full, as a real file system reports it.
  static long Write(int fd, const void* data, std::size_t size) {
    const int n = writes++;
    // For a record of 10 bytes, 5 are stored and 5 reported. The caller's next call for the rest
    // has the following number and fails below.
    if (shortWrite && n == failWrite) return RealRecordFileCalls().write(fd, data, size / 2);
    if (n == failWrite + (shortWrite ? 1 : 0)) {
      errno = writeError;
      return -1;
    }
    return RealRecordFileCalls().write(fd, data, size);
  }
  static int Fsync(int fd) {
    if (fsyncError) {
      errno = fsyncError;
      return -1;
    }
    return RealRecordFileCalls().fsync(fd);
  }
  static int Close(int fd) {
    // The descriptor is really closed even when a failure is reported, so the test leaks none.
    const int result = RealRecordFileCalls().close(fd);
    if (closeError) {
      errno = closeError;
      return -1;
    }
    return result;
  }
  static int Rename(const char* from, const char* to) {
    if (renameError) {
      errno = renameError;
      return -1;
    }
    return RealRecordFileCalls().rename(from, to);
  }
};

class InjectedFailures : public RecordFiles {
 protected:
  void SetUp() override {
    Injected::Reset();
    // Starts from the real calls, so that entries not replaced below still work.
    calls_ = RealRecordFileCalls();
    calls_.write = Injected::Write;
    calls_.fsync = Injected::Fsync;
    calls_.close = Injected::Close;
    calls_.rename = Injected::Rename;
    WriteRaw(Path(), "the old scores");
    // The table is a member so that it outlives its use; TearDown puts the previous one back
    // before the fixture is destroyed.
    previous_ = SetRecordFileCalls(&calls_);
  }
  void TearDown() override { SetRecordFileCalls(previous_); }

  void ExpectOldFileWhole() {
    EXPECT_EQ(Read(Path()), "the old scores");
    // One entry means that the failed save has also removed its temporary file.
    EXPECT_EQ(EntriesIn(dir.path().toStdString()), 1u);
  }

  RecordFileCalls calls_{};
  const RecordFileCalls* previous_ = nullptr;
};

TEST_F(InjectedFailures, FullDiskDuringTheWrites) {
  // 40 bytes in records of 10 make four writes, so the last one fails, after 30 bytes have gone
  // through.
  Injected::failWrite = 3;
  std::string message;
  EXPECT_EQ(CodeOf([&] { Save(Path(), "0123456789012345678901234567890123456789"); }, &message), 101);
  EXPECT_EQ(message, "Disk full");
  ExpectOldFileWhole();
}

TEST_F(InjectedFailures, AShortWriteIsADiskFull) {
  Injected::failWrite = 0;
  Injected::shortWrite = true;
  EXPECT_EQ(CodeOf([&] { Save(Path(), "0123456789"); }), 101);
  ExpectOldFileWhole();
}

TEST_F(InjectedFailures, FlushCloseAndRenameFailuresKeepTheOldFile) {
  Injected::fsyncError = EIO;
  std::string message;
  EXPECT_EQ(CodeOf([&] { Save(Path(), "new"); }, &message), EIO);
  EXPECT_EQ(message, "I/O error 5");
  ExpectOldFileWhole();

  // The injected errors stay set until they are cleared, and the next case is to see only its own.
  Injected::Reset();
  Injected::fsyncError = ENOSPC;  // a full disk seen only at the flush
  EXPECT_EQ(CodeOf([&] { Save(Path(), "new"); }), 101);
  ExpectOldFileWhole();

  Injected::Reset();
  Injected::closeError = EIO;
  EXPECT_EQ(CodeOf([&] { Save(Path(), "new"); }), EIO);
  ExpectOldFileWhole();

  Injected::Reset();
  // EXDEV has no code of its own, so its system number comes back unchanged.
  Injected::renameError = EXDEV;
  EXPECT_EQ(CodeOf([&] { Save(Path(), "new"); }), EXDEV);
  ExpectOldFileWhole();
}

// ---- a real full disk: a small tmpfs in a private mount namespace -----------------

TEST(RealFullDisk, LeavesTheOldFileWhole) {
  QTemporaryDir dir;
  const std::string mount = dir.path().toStdString();
  // Checks that fail in the child would not reach the parent's test run, so each outcome has its
  // own exit code. _exit leaves without running destructors, which would otherwise remove the
  // parent's temporary folder.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only this child sees the mount, and it goes when the child ends.
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    // Makes all mounts private first, so that the one below does not spread to the rest of the
    // system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") != 0) ::_exit(77);
    const std::string path = mount + "/corvale.dat";
    const std::string old(2580, 'o');
    try {
      Save(path, old, 258);
    } catch (...) {
      ::_exit(3);
    }
    // Fill what is left.
    const int filler = ::open((mount + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    char block[512] = {};
    // Writes until nothing more fits. The old file keeps its space during a save, so the new copy
    // finds none.
    while (::write(filler, block, sizeof block) > 0) {
    }
    ::close(filler);
    int code = 0;
    try {
      Save(path, std::string(2580, 'n'), 258);
    } catch (const IoError& e) {
      code = e.Code();
    }
    // A save that wrongly succeeds leaves the code at 0 and ends here too.
    if (code != 101) ::_exit(4);
    if (Read(path) != old) ::_exit(5);
    // The two entries are the old file and the filler.
    if (EntriesIn(mount) != 2) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code to judge.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: first save, 4: not Disk full, 5: old file changed, 6: stray files";
}

}  // namespace
}  // namespace corvale

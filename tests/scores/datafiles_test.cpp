#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include <QDir>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/recordfile.h"
#include "scores/datafiles.h"
#include "tests/support/as_user.h"
#include "tests/support/unwritable.h"

namespace corvale {
namespace {

std::string Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const char* path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Record(const std::string& name, std::int16_t score) {
  std::string r(258, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  r[256] = static_cast<char>(static_cast<std::uint16_t>(score) & 0xFF);
  r[257] = static_cast<char>(static_cast<std::uint16_t>(score) >> 8);
  return r;
}

int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& e) {
    return e.Code();
  }
  return 0;
}

// Every test works in a fresh folder of its own: the files have no folder in their names.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    SetDefaults(scores);
  }
  void TearDown() override { QDir::setCurrent(QDir::tempPath()); }

  QTemporaryDir dir;
  TScores scores;
};

TEST_F(DataFiles, RecordsAreLaidOutByteForByte) {
  THighScore entry{ShortString::From("Zo\xEB"), -2};
  entry.Name.Chars[10] = 'x';  // a stale byte after the name is written as zero
  const ScoreRecord record = EncodeScore(entry);
  EXPECT_EQ(std::string(record.begin(), record.end()), Record("Zo\xEB", -2));
  EXPECT_EQ(record[256], 0xFE);
  EXPECT_EQ(record[257], 0xFF);
  EXPECT_EQ(DecodeScore(record).Score, -2);
  EXPECT_EQ(DecodeScore(record).Name.View(), "Zo\xEB");
  const BackRecord back = EncodeBack(ShortString::From("/pics/b.bmp"));
  EXPECT_EQ(back[0], 11);
  EXPECT_EQ(std::string(back.begin() + 1, back.begin() + 12), "/pics/b.bmp");
  EXPECT_EQ(back[12], 0);
}

TEST_F(DataFiles, NoFilesMeansDefaultsAnd2580BytesAtTheFirstSave) {
  LoadScores(scores);
  ShortString back;
  EXPECT_FALSE(LoadBackFile(back));
  EXPECT_EQ(scores[1].Name.View(), "Knock Me Off!");
  SaveScores(scores);
  std::string expected;
  for (int k = 0; k < 10; ++k) expected += Record("Knock Me Off!", 0);
  EXPECT_EQ(Read(kScoresFileName), expected);
  EXPECT_FALSE(std::filesystem::exists(kBackFileName));
}

TEST_F(DataFiles, ScoresRoundTrip) {
  InsertHighScore(scores, ShortString::From("ann"), 40000);
  InsertHighScore(scores, ShortString::From(""), 7);
  SaveScores(scores);
  TScores loaded;
  SetDefaults(loaded);
  loaded[2].Name.Chars.fill('?');
  LoadScores(loaded);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(loaded[k].Name.View(), scores[k].Name.View()) << k;
    EXPECT_EQ(loaded[k].Score, scores[k].Score) << k;
  }
  // The earlier 40000 is stored as the field's largest score, above the 7.
  EXPECT_EQ(loaded[1].Score, 32767);
  EXPECT_EQ(loaded[2].Score, 7);
}

TEST_F(DataFiles, AnEmptyFileKeepsTheDefaults) {
  Write(kScoresFileName, "");
  EXPECT_EQ(CodeOf([&] { LoadScores(scores); }), 100);
  TScores defaults;
  SetDefaults(defaults);
  EXPECT_EQ(scores, defaults);
}

TEST_F(DataFiles, A1000ByteFileFillsThreeEntriesAndPartOfTheFourth) {
  std::string bytes;
  for (int k = 1; k <= 4; ++k) bytes += Record(std::string(200, static_cast<char>('a' + k)), static_cast<std::int16_t>(100 * k));
  bytes.resize(1000);
  Write(kScoresFileName, bytes);
  EXPECT_EQ(CodeOf([&] { LoadScores(scores); }), 100);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(scores[k].Score, 100 * k) << k;
  // Entry 4 got 226 bytes: its length byte and 225 name bytes; its score stays 0.
  EXPECT_EQ(scores[4].Name.Length, 200);
  EXPECT_EQ(scores[4].Name.View(), std::string(200, 'e'));
  EXPECT_EQ(scores[4].Score, 0);
  for (int k = 5; k <= 10; ++k) EXPECT_EQ(scores[k].Name.View(), "Knock Me Off!") << k;
}

TEST_F(DataFiles, ExtraBytesAreIgnoredAndCutAtTheNextSave) {
  std::string bytes;
  for (int k = 1; k <= 10; ++k) bytes += Record(std::string(1, 'p').append(std::to_string(k)), static_cast<std::int16_t>(k));
  Write(kScoresFileName, bytes + "trailing bytes");
  LoadScores(scores);
  EXPECT_EQ(scores[10].Name.View(), "p10");
  SaveScores(scores);
  EXPECT_EQ(Read(kScoresFileName), bytes);
}

TEST_F(DataFiles, ADamagedLengthByteIsTakenAsItStands) {
  std::string bytes;
  for (int k = 1; k <= 10; ++k) bytes += Record("ab", 1);
  bytes[0] = static_cast<char>(250);
  Write(kScoresFileName, bytes);
  LoadScores(scores);
  EXPECT_EQ(scores[1].Name.Length, 250);
  EXPECT_EQ(scores[1].Name.View().substr(0, 3), std::string("ab\0", 3));
}

TEST_F(DataFiles, AFolderNamedLikeTheFileIsNoFile) {
  ASSERT_TRUE(QDir().mkdir(QString::fromLatin1(kScoresFileName)));
  LoadScores(scores);  // not there: the defaults stand
  EXPECT_EQ(scores[1].Name.View(), "Knock Me Off!");
  EXPECT_EQ(CodeOf([&] { SaveScores(scores); }), 5);
}

TEST_F(DataFiles, AWriteProtectedScoreFileIsReadButNotReplaced) {
  std::string bytes;
  for (int k = 1; k <= 10; ++k) bytes += Record("kept", 9);
  Write(kScoresFileName, bytes);
  Unwritable guard(kScoresFileName);
  if (!guard.ok()) GTEST_SKIP() << "cannot make a file unwritable here";
  LoadScores(scores);
  EXPECT_EQ(scores[1].Name.View(), "kept");
  InsertHighScore(scores, ShortString::From("new"), 50);
  EXPECT_EQ(CodeOf([&] { SaveScores(scores); }), 5);
  EXPECT_EQ(Read(kScoresFileName), bytes);
}

TEST_F(DataFiles, CardBackPath) {
  ShortString path = ShortString::From("unchanged");
  Write(kBackFileName, std::string("\x05short", 6));  // shorter than 256 bytes
  EXPECT_EQ(CodeOf([&] { LoadBackFile(path); }), 100);
  EXPECT_EQ(path.View(), "unchanged");

  SaveBackFile(ShortString::From("/tmp/b\xC3\xA4" "ck.bmp"));
  EXPECT_EQ(Read(kBackFileName).size(), 256u);
  EXPECT_TRUE(LoadBackFile(path));
  EXPECT_EQ(path.View(), "/tmp/b\xC3\xA4" "ck.bmp");
  Write(kBackFileName, Read(kBackFileName) + "more");
  EXPECT_TRUE(LoadBackFile(path));  // bytes after the record are ignored
  EXPECT_EQ(path.View(), "/tmp/b\xC3\xA4" "ck.bmp");
}

// ---- two copies of the game in one folder ------------------------------------

// Names and scores of a table, best first.
std::vector<std::pair<std::string, int>> Entries(const TScores& table) {
  std::vector<std::pair<std::string, int>> out;
  for (const THighScore& e : table) out.emplace_back(std::string(e.Name.View()), e.Score);
  return out;
}

TScores Stored() {
  TScores table;
  SetDefaults(table);
  LoadScores(table);
  return table;
}

TEST_F(DataFiles, EachSaveMergesThisSessionsEntriesIntoTheStoredTable) {
  // Both copies start from the same stored table.
  TScores start;
  SetDefaults(start);
  for (int k = 1; k <= 10; ++k) start[k] = THighScore{ShortString::From("old" + std::to_string(k)), std::int16_t(110 - 10 * k)};
  SaveScores(start);
  TScores first = start, second = start;
  ScoreFile firstFile, secondFile;
  firstFile.Load(first);
  secondFile.Load(second);

  firstFile.Record(first, ShortString::From("ann"), 55);
  ASSERT_TRUE(firstFile.SaveMerged(first));
  secondFile.Record(second, ShortString::From("bob"), 65);
  secondFile.Record(second, ShortString::From("cat"), 55);
  ASSERT_TRUE(secondFile.SaveMerged(second));

  // Inserted in the order the insertion rule gives: "cat", recorded after
  // "ann" was saved, stands above the equal score.
  const std::vector<std::pair<std::string, int>> expected = {
      {"old1", 100}, {"old2", 90}, {"old3", 80}, {"old4", 70}, {"bob", 65},
      {"old5", 60}, {"cat", 55}, {"ann", 55}, {"old6", 50}, {"old7", 40}};
  EXPECT_EQ(Entries(Stored()), expected);
  EXPECT_EQ(Entries(second), expected);  // the merged table is the one in memory
  // Nothing is pending any more: the first copy's close keeps it all.
  ASSERT_TRUE(secondFile.SaveMerged(second));
  ASSERT_TRUE(firstFile.SaveMerged(first));
  EXPECT_EQ(Entries(Stored()), expected);
}

TEST_F(DataFiles, APendingEntryThatNoLongerQualifiesIsDropped) {
  ScoreFile mine;
  mine.Load(scores);
  mine.Record(scores, ShortString::From("low"), 5);
  // Meanwhile another copy filled the table with higher scores.
  TScores other;
  for (int k = 1; k <= 10; ++k) other[k] = THighScore{ShortString::From("hi"), std::int16_t(100 - k)};
  SaveScores(other);
  ASSERT_TRUE(mine.SaveMerged(scores));
  EXPECT_EQ(Entries(Stored()), Entries(other));
  EXPECT_EQ(Entries(scores), Entries(other));
}

TEST_F(DataFiles, AFileDeletedDuringTheSessionGetsBackTheWholeTable) {
  ScoreFile file;
  file.Load(scores);
  file.Record(scores, ShortString::From("one"), 10);
  ASSERT_TRUE(file.SaveMerged(scores));
  file.Record(scores, ShortString::From("two"), 20);
  ASSERT_TRUE(std::filesystem::remove(kScoresFileName));
  ASSERT_TRUE(file.SaveMerged(scores));
  EXPECT_EQ(Entries(Stored())[0], (std::pair<std::string, int>{"two", 20}));
  EXPECT_EQ(Entries(Stored())[1], (std::pair<std::string, int>{"one", 10}));
}

TEST_F(DataFiles, AShortStoredFileIsMergedAsStartUpReadsIt) {
  Write(kScoresFileName, Record("kept", 30) + std::string(100, 'x'));
  ScoreFile file;
  EXPECT_EQ(CodeOf([&] { file.Load(scores); }), 100);
  EXPECT_FALSE(file.Unreadable());  // a short file is read as far as it goes
  const TScores atStart = scores;
  file.Record(scores, ShortString::From("new"), 40);
  ASSERT_TRUE(file.SaveMerged(scores));  // no error for the short file
  EXPECT_EQ(Read(kScoresFileName).size(), 2580u);
  TScores expected = atStart;
  InsertHighScore(expected, ShortString::From("new"), 40);
  EXPECT_EQ(Entries(Stored()), Entries(expected));
}

// ---- a stored table that cannot be read ----------------------------------------

struct FailingReads {
  static inline bool fail = false;
  static long Read(int fd, void* data, std::size_t size) {
    if (fail) {
      errno = EIO;
      return -1;
    }
    return RealRecordFileCalls().read(fd, data, size);
  }
};

TEST_F(DataFiles, AnUnreadableTableIsNeverMergedOverUntilItReadsAgain) {
  SaveScores(scores);
  const std::string before = Read(kScoresFileName);
  RecordFileCalls calls = RealRecordFileCalls();
  calls.read = FailingReads::Read;
  const RecordFileCalls* previous = SetRecordFileCalls(&calls);
  FailingReads::fail = true;

  ScoreFile file;
  EXPECT_EQ(CodeOf([&] { file.Load(scores); }), 5);  // EIO: "I/O error 5"
  EXPECT_TRUE(file.Unreadable());
  file.Record(scores, ShortString::From("late"), 10);
  EXPECT_FALSE(file.SaveMerged(scores));  // known already: nothing written, no error
  EXPECT_EQ(Read(kScoresFileName), before);

  FailingReads::fail = false;  // the next read that works ends it
  EXPECT_TRUE(file.SaveMerged(scores));
  EXPECT_FALSE(file.Unreadable());
  EXPECT_EQ(Entries(Stored())[0], (std::pair<std::string, int>{"late", 10}));

  // Failing first at a save: the error is raised once, then saves are quiet.
  FailingReads::fail = true;
  EXPECT_EQ(CodeOf([&] { file.SaveMerged(scores); }), 5);
  EXPECT_FALSE(file.SaveMerged(scores));
  FailingReads::fail = false;
  SetRecordFileCalls(previous);
}

// ---- what a killed save leaves, and links ------------------------------------------

void SetAge(const char* path, std::chrono::seconds age) {
  const auto when = std::filesystem::file_time_type::clock::now() - age;
  std::filesystem::last_write_time(path, when);
}

TEST_F(DataFiles, OnlyStaleTemporaryFilesOfTheWritersOwnShapeAreRemoved) {
  const char* stale[] = {".corvale.dat.a1B2c3.tmp", ".cardface.dat.XyZ789.tmp", ".corvale.dat.000000.tmp",
                         ".corvale.dat.backup.tmp"};
  // Names a person may give a copy (the shape of the last version's
  // temporary files among them, which are left to be removed by hand), and
  // near misses of the writer's shape.
  const char* kept[] = {".corvale.dat.Backup",     ".corvale.dat.OLD123",     ".corvale.dat.202312",
                        ".corvale.dat.a1B2c3",     ".corvale.dat.abc12.tmp",  ".corvale.dat.abc1234.tmp",
                        ".other.dat.abcdef.tmp",   "corvale.dat.abcdef.tmp",  ".corvale.dat.ab-def.tmp",
                        ".corvale.dat.abcdef.TMP", ".corvale.dat.abcdef.tmp~", kLockFileName};
  for (const char* name : stale) {
    Write(name, "");
    SetAge(name, std::chrono::hours(1));
  }
  for (const char* name : kept) {
    Write(name, "x");
    SetAge(name, std::chrono::hours(1));
  }
  Write(".corvale.dat.young1.tmp", "x");
  SetAge(".corvale.dat.young1.tmp", std::chrono::minutes(5));
  // A folder of the writer's shape is no temporary file.
  ASSERT_TRUE(std::filesystem::create_directory(".corvale.dat.F0lder.tmp"));
  SetAge(".corvale.dat.F0lder.tmp", std::chrono::hours(1));
  // Nor is a link of that shape, whatever it names: it is neither followed
  // nor removed.
  Write("notes.txt", "mine");
  SetAge("notes.txt", std::chrono::hours(1));
  std::filesystem::create_symlink("notes.txt", ".corvale.dat.L1nk00.tmp");
  // Nor is another user's file.
  bool foreign = false;
  if (::geteuid() == 0) {
    Write(".corvale.dat.Th3irs.tmp", "x");
    SetAge(".corvale.dat.Th3irs.tmp", std::chrono::hours(1));
    foreign = ::chown(".corvale.dat.Th3irs.tmp", 65534, 65534) == 0;
  }

  RemoveStaleSaves();
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::exists(".corvale.dat.young1.tmp"));
  EXPECT_TRUE(std::filesystem::exists(".corvale.dat.F0lder.tmp"));
  EXPECT_TRUE(std::filesystem::is_symlink(".corvale.dat.L1nk00.tmp"));
  EXPECT_EQ(Read("notes.txt"), "mine");
  if (foreign) {
    EXPECT_TRUE(std::filesystem::exists(".corvale.dat.Th3irs.tmp"));
  }
}

TEST_F(DataFiles, ALinkToAFileNotMadeYetIsWrittenThroughWhenItIsOurs) {
  ASSERT_TRUE(std::filesystem::create_directory("elsewhere"));
  std::filesystem::create_symlink("elsewhere/scores.dat", kScoresFileName);
  SaveScores(scores);
  EXPECT_TRUE(std::filesystem::is_symlink(kScoresFileName));
  EXPECT_EQ(Read("elsewhere/scores.dat").size(), 2580u);
  // And so is one to a file that exists.
  InsertHighScore(scores, ShortString::From("again"), 5);
  SaveScores(scores);
  EXPECT_TRUE(std::filesystem::is_symlink(kScoresFileName));
  EXPECT_EQ(Read("elsewhere/scores.dat").substr(1, 5), "again");

  if (::geteuid() != 0) return;  // only root can give a link to another user
  ASSERT_TRUE(std::filesystem::remove(kScoresFileName));
  std::filesystem::create_symlink("elsewhere/theirs.dat", kScoresFileName);
  ASSERT_EQ(::lchown(kScoresFileName, 65534, 65534), 0);
  // Another user's link is no way to a file of the player's: refused, and left as it is.
  EXPECT_EQ(CodeOf([&] { SaveScores(scores); }), 5);
  EXPECT_TRUE(std::filesystem::is_symlink(kScoresFileName));
  EXPECT_FALSE(std::filesystem::exists("elsewhere/theirs.dat"));
}

// Another user's link to a file of the player's: the save never writes
// through it, nor replaces it, in a sticky shared folder or in one the
// player may change; the player's own link is written through.
TEST_F(DataFiles, AnotherUsersLinkToAnExistingFileIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr unsigned kPlayer = 65534, kOther = 65533;
  const std::string home = dir.path().toStdString() + "/home";
  const std::string shared = dir.path().toStdString() + "/shared";
  const std::string notes = home + "/notes.txt";
  ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
  for (const auto& [folder, mode, owner] : {std::tuple{home, 0755, kPlayer}, {shared, 01777, 0u},
                                            {shared + "/plain", 0777, kPlayer}}) {
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
  }
  Write(notes.c_str(), "the player's own notes");
  ASSERT_EQ(::chown(notes.c_str(), kPlayer, kPlayer), 0);
  for (const std::string& folder : {shared, shared + "/plain"}) {
    const std::string link = folder + "/" + kScoresFileName;
    std::filesystem::create_symlink(notes, link);
    ASSERT_EQ(::lchown(link.c_str(), kOther, kOther), 0);
  }
  const auto saveIn = [&](const std::string& folder) {
    return RunAsUser(kPlayer, [&] {
      if (::chdir(folder.c_str()) != 0) return 97;
      TScores table;
      SetDefaults(table);
      return CodeOf([&] { SaveScores(table); });
    });
  };
  for (const std::string& folder : {shared, shared + "/plain"}) {
    EXPECT_EQ(saveIn(folder), 5) << folder;
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + kScoresFileName)) << folder;
  }
  EXPECT_EQ(Read(notes.c_str()), "the player's own notes");
  // The player's own link to the same file is written through, as asked.
  const std::string own = home + "/" + kScoresFileName;
  std::filesystem::create_symlink(notes, own);
  ASSERT_EQ(::lchown(own.c_str(), kPlayer, kPlayer), 0);
  EXPECT_EQ(saveIn(home), 0);
  EXPECT_EQ(std::filesystem::file_size(notes), 2580u);
}

// ---- the save lock -----------------------------------------------------------------

TEST_F(DataFiles, TheSaveLockIsAPlainFileOfItsOwnThatOneHolderHasAtATime) {
  const mode_t mask = ::umask(077);
  {
    const SaveLock first(kLockFileName, std::chrono::milliseconds(0));
    ASSERT_TRUE(first.Held());
    // Another open of the file: flock refuses it until the first is let go.
    const SaveLock second(kLockFileName, std::chrono::milliseconds(30));
    EXPECT_FALSE(second.Held());
  }
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::lstat(kLockFileName, &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // whatever the umask: every user's copy can open it
  const SaveLock again(kLockFileName, std::chrono::milliseconds(0));
  EXPECT_TRUE(again.Held());  // and it stays, for the next save
}

// A lock file that cannot be used (another user's link, a FIFO, a folder)
// leaves the folder's own lock: one holder at a time still, and no wait for
// a writer of the FIFO.
TEST_F(DataFiles, ALockFileThatIsNoPlainFileLeavesTheFolderLock) {
  Write("target", "");
  const auto check = [] {
    const SaveLock first(kLockFileName, std::chrono::milliseconds(0));
    EXPECT_TRUE(first.Held());
    EXPECT_FALSE(SaveLock(kLockFileName, std::chrono::milliseconds(20)).Held());
  };
  std::filesystem::create_symlink("target", kLockFileName);
  check();
  ASSERT_TRUE(std::filesystem::remove(kLockFileName));
  ASSERT_EQ(::mkfifo(kLockFileName, 0644), 0);
  check();
  ASSERT_TRUE(std::filesystem::remove(kLockFileName));
  ASSERT_TRUE(std::filesystem::create_directory(kLockFileName));
  check();
}

// The folder's lock and the lock file's are both taken: a holder of either
// (a copy of an older version locks only the file) keeps a save waiting,
// for as long as it holds it, and a cancelled wait gives up at once.
TEST_F(DataFiles, EitherLockKeepsASaveWaitingUntilItGoesOrTheWaitIsCancelled) {
  for (const bool folder : {true, false}) {
    const int fd = folder ? ::open(".", O_RDONLY | O_DIRECTORY) : ::open(kLockFileName, O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::atomic<bool> cancel{false};
    std::atomic<bool> slow{false};
    LockWait wait;
    wait.cancel = &cancel;
    wait.slowAfter = std::chrono::milliseconds(10);
    wait.slow = [&] { slow = true; };
    std::thread waiter([&] { EXPECT_EQ(SaveLock(kLockFileName, wait).Result(), SaveLock::State::NotHad); });
    while (!slow) std::this_thread::yield();  // it said that it waits
    cancel = true;
    waiter.join();
    std::thread second([&] { EXPECT_TRUE(SaveLock(kLockFileName, LockWait{}).Held()); });
    ::close(fd);  // let go: the waiting save has it
    second.join();
  }
}

// ---- saves under stress: calls of the record files replaced ------------------------

// The calls the record files make, each first passed to the hooks that a
// test sets (from any thread), and written to a log in the order made.
struct Hooked {
  static inline std::mutex mutex;
  static inline std::vector<std::string> log;
  static inline std::function<void()> onRead, onWrite, onRename;
  // Called with what is flushed ("temporary", "folder ."); a non-zero
  // result is the errno the flush fails with.
  static inline std::function<int(const std::string&)> onFsync;
  static inline std::map<int, std::string> opened;  // fd -> path

  static void Reset() {
    const std::lock_guard<std::mutex> hold(mutex);
    log.clear();
    opened.clear();
    onRead = onWrite = onRename = nullptr;
    onFsync = nullptr;
  }
  static void Note(const std::string& line) {
    const std::lock_guard<std::mutex> hold(mutex);
    log.push_back(line);
  }
  static std::string Name(int fd) {
    const std::lock_guard<std::mutex> hold(mutex);
    const auto it = opened.find(fd);
    return it == opened.end() ? "temporary" : it->second;
  }
  static int Open(const char* path, int flags, unsigned mode) {
    const int fd = RealRecordFileCalls().open(path, flags, mode);
    const std::lock_guard<std::mutex> hold(mutex);
    if (fd >= 0) opened[fd] = std::string((flags & O_DIRECTORY) ? "folder " : "file ") + path;
    log.push_back("open " + opened[fd]);
    return fd;
  }
  static long Read(int fd, void* data, std::size_t size) {
    if (onRead) onRead();
    return RealRecordFileCalls().read(fd, data, size);
  }
  static long Write(int fd, const void* data, std::size_t size) {
    if (onWrite) onWrite();
    return RealRecordFileCalls().write(fd, data, size);
  }
  static int Fsync(int fd) {
    const std::string what = Name(fd);
    Note("fsync " + what);
    if (const int error = onFsync ? onFsync(what) : 0) {
      errno = error;
      return -1;
    }
    return RealRecordFileCalls().fsync(fd);
  }
  static int Close(int fd) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      opened.erase(fd);
    }
    return RealRecordFileCalls().close(fd);
  }
  static int Rename(const char* from, const char* to) {
    Note(std::string("rename to ") + to);
    if (onRename) onRename();
    return RealRecordFileCalls().rename(from, to);
  }
};

class Saves : public DataFiles {
 protected:
  void SetUp() override {
    DataFiles::SetUp();
    Hooked::Reset();
    calls_ = RealRecordFileCalls();
    calls_.open = Hooked::Open;
    calls_.read = Hooked::Read;
    calls_.write = Hooked::Write;
    calls_.fsync = Hooked::Fsync;
    calls_.close = Hooked::Close;
    calls_.rename = Hooked::Rename;
    previous_ = SetRecordFileCalls(&calls_);
  }
  void TearDown() override {
    SetRecordFileCalls(previous_);
    Hooked::Reset();
    DataFiles::TearDown();
  }

  // A stored table of ten entries "base" scoring 1 to 10: every score above
  // 1 qualifies.
  static void StoreBase() {
    TScores base;
    for (int k = 1; k <= 10; ++k) base[k] = THighScore{ShortString::From("base"), std::int16_t(11 - k)};
    SaveScores(base);
  }

  // The stored table after every entry of `scores` was inserted into the
  // base table in order: what no save may fall short of.
  static std::vector<std::pair<std::string, int>> BaseWith(const std::vector<std::pair<std::string, int>>& entries) {
    TScores expected;
    for (int k = 1; k <= 10; ++k) expected[k] = THighScore{ShortString::From("base"), std::int16_t(11 - k)};
    for (const auto& [name, score] : entries)
      if (Qualifies(expected, score)) InsertHighScore(expected, ShortString::From(name), score);
    return Entries(expected);
  }

  RecordFileCalls calls_{};
  const RecordFileCalls* previous_ = nullptr;
};

TEST_F(Saves, TheLockIsHeldAcrossTheWholeReadMergeAndWrite) {
  StoreBase();
  int probes = 0, free = 0;
  // Every read, write, flush and rename of the save tries the lock from a
  // descriptor of its own, and must find it taken.
  const auto probe = [&] {
    ++probes;
    if (SaveLock(kLockFileName, std::chrono::milliseconds(0)).Held()) ++free;
  };
  ScoreFile file;
  file.Load(scores);
  Hooked::onRead = Hooked::onWrite = Hooked::onRename = probe;
  Hooked::onFsync = [&](const std::string&) {
    probe();
    return 0;
  };
  file.Record(scores, ShortString::From("ann"), 50);
  ASSERT_TRUE(file.SaveMerged(scores));
  EXPECT_GE(probes, 2 * 10 + 10 + 3);  // both reads, the writes, the flushes, the rename
  EXPECT_EQ(free, 0);
}

TEST_F(Saves, TheFolderIsFlushedAfterTheRename) {
  StoreBase();
  ScoreFile file;
  file.Load(scores);
  Hooked::Reset();
  file.Record(scores, ShortString::From("ann"), 50);
  ASSERT_TRUE(file.SaveMerged(scores));
  std::vector<std::string> tail;
  for (const std::string& line : Hooked::log)
    if (line.rfind("fsync", 0) == 0 || line.rfind("rename", 0) == 0 || line.rfind("open folder", 0) == 0)
      tail.push_back(line);
  const std::vector<std::string> expected = {"fsync temporary", "rename to corvale.dat", "open folder .",
                                             "fsync folder ."};
  EXPECT_EQ(tail, expected);
}

TEST_F(Saves, AFailedSaveKeepsItsEntriesPendingForTheNextSave) {
  StoreBase();
  ScoreFile file;
  file.Load(scores);
  file.Record(scores, ShortString::From("ann"), 50);
  Hooked::onFsync = [](const std::string&) { return ENOSPC; };
  EXPECT_EQ(CodeOf([&] { file.SaveMerged(scores); }), kDiskFull);
  EXPECT_EQ(Entries(Stored()), BaseWith({}));
  Hooked::onFsync = nullptr;
  ASSERT_TRUE(file.SaveMerged(scores));
  EXPECT_EQ(Entries(Stored()), BaseWith({{"ann", 50}}));
}

// A save that holds the lock (paused inside its write: a copy stopped in a
// terminal, say) keeps another copy's save waiting, however long; that one
// writes nothing meanwhile, and saves once the first is done: both kept.
TEST_F(Saves, ASaveThatHoldsTheLockKeepsTheOthersWaitingAndBothAreKept) {
  StoreBase();
  ScoreFile paused, other;
  TScores pausedTable = scores, otherTable = scores;
  paused.Load(pausedTable);
  other.Load(otherTable);
  paused.Record(pausedTable, ShortString::From("paused"), 50);
  other.Record(otherTable, ShortString::From("other"), 60);

  std::mutex m;
  std::condition_variable changed;
  enum { Running, InsideWrite, OtherTried } stage = Running;
  const std::thread::id pausedThread = std::this_thread::get_id();
  Hooked::onWrite = [&] {
    if (std::this_thread::get_id() != pausedThread) return;
    std::unique_lock<std::mutex> hold(m);
    if (stage != Running) return;
    stage = InsideWrite;
    changed.notify_all();
    changed.wait(hold, [&] { return stage == OtherTried; });
  };
  std::thread second([&] {
    {
      std::unique_lock<std::mutex> hold(m);
      changed.wait(hold, [&] { return stage == InsideWrite; });
    }
    SaveControl briefly;
    briefly.wait.limit = std::chrono::milliseconds(50);
    EXPECT_FALSE(other.SaveMerged(otherTable, briefly));  // the lock is not had: nothing written
    EXPECT_EQ(Entries(Stored()), BaseWith({}));
    {
      const std::lock_guard<std::mutex> hold(m);
      stage = OtherTried;
      changed.notify_all();
    }
    EXPECT_TRUE(other.SaveMerged(otherTable));  // waits for the paused one to end
  });
  EXPECT_TRUE(paused.SaveMerged(pausedTable));
  second.join();
  const auto expected = BaseWith({{"paused", 50}, {"other", 60}});
  EXPECT_EQ(Entries(Stored()), expected);
  EXPECT_EQ(Entries(otherTable), expected);
}

// An entry merged once is never merged again, also when the save that
// merged it did not learn of it (its folder flush failed after the rename):
// its identity is in the stored table.
// Also for a name too long for an identity in its record: its identity is
// kept beside the table.
TEST_F(Saves, AnEntryStoredByASaveWhoseFolderFlushFailedIsNotStoredAgain) {
  for (const std::string& name : {std::string("ann"), std::string(250, 'w')}) {
    SCOPED_TRACE(name.size());
    StoreBase();
    SetDefaults(scores);
    ScoreFile file;
    file.Load(scores);
    file.Record(scores, ShortString::From(name), 50);
    Hooked::onFsync = [](const std::string& what) { return what.rfind("folder", 0) == 0 ? EIO : 0; };
    EXPECT_TRUE(file.SaveMerged(scores));  // in place; not known to outlive a power cut
    EXPECT_TRUE(file.Unconfirmed());
    ASSERT_EQ(file.Pending().size(), 1u);
    Hooked::onFsync = nullptr;
    // A second game of the same name and score: both are kept, neither twice.
    file.Record(scores, ShortString::From(name), 50);
    EXPECT_TRUE(file.SaveMerged(scores));
    EXPECT_FALSE(file.Unconfirmed());
    EXPECT_TRUE(file.Pending().empty());
    const auto stored = Entries(Stored());
    EXPECT_EQ(std::count(stored.begin(), stored.end(), std::pair<std::string, int>{name, 50}), 2);
    EXPECT_EQ(stored, BaseWith({{name, 50}, {name, 50}}));
    // A later copy that starts knows both by their identities: merging either again stores nothing.
    TScores table;
    SetDefaults(table);
    ScoreFile later;
    later.Load(table);
    later.Adopt(table, PendingEntry{ShortString::From(name), 50, IdentityOf(scores[1])});
    EXPECT_TRUE(later.SaveMerged(table));
    EXPECT_EQ(Entries(Stored()), stored);
  }
}

// The identity lives in the name's unused bytes: every reader ignores them,
// and a name too long for it has none.
TEST_F(DataFiles, AnEntrysIdentityIsKeptInItsRecordWhereTheNameLeavesRoom) {
  THighScore entry{ShortString::From("ann"), 50};
  SetIdentity(entry, 0x0102030405060708ULL);
  const ScoreRecord record = EncodeScore(entry);
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 4), "ann");
  EXPECT_TRUE(std::all_of(record.begin() + 4, record.begin() + 247, [](unsigned char c) { return c == 0; }));
  EXPECT_EQ(record[256], 50);
  EXPECT_EQ(IdentityOf(DecodeScore(record)), 0x0102030405060708ULL);
  THighScore longest{ShortString::From(std::string(247, 'x')), 1};
  SetIdentity(longest, 99);
  EXPECT_EQ(IdentityOf(DecodeScore(EncodeScore(longest))), 0u) << "no room in the record";
  EXPECT_EQ(EncodeScore(longest)[247], 'x');  // its last character, and nothing after it
  EXPECT_EQ(EncodeScore(longest)[248], 0);
}

// Every flush takes more than a second (a disk under load); many copies
// save at once and wait for each other's saves: nothing is lost.
TEST_F(Saves, ASlowDiskUnderManyConcurrentSavesLosesNothing) {
  StoreBase();
  Hooked::onFsync = [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    return 0;
  };
  constexpr int kCopies = 4;
  std::vector<std::thread> copies;
  std::vector<std::pair<std::string, int>> recorded;
  for (int i = 0; i < kCopies; ++i) recorded.emplace_back("copy" + std::to_string(i), 30 + i);
  std::atomic<int> saved{0};
  for (int i = 0; i < kCopies; ++i) {
    copies.emplace_back([&, i] {
      ScoreFile file;  // each waits for the lock as long as the saves before it take
      TScores table = scores;
      file.Load(table);
      file.Record(table, ShortString::From(recorded[static_cast<std::size_t>(i)].first),
                  recorded[static_cast<std::size_t>(i)].second);
      saved += file.SaveMerged(table);
    });
  }
  for (std::thread& t : copies) t.join();
  EXPECT_EQ(saved, kCopies);
  EXPECT_EQ(Entries(Stored()), BaseWith(recorded));
}

TEST_F(Saves, ASaveGivesUpWhenTheStoredTableChangesAtEveryRound) {
  StoreBase();
  ScoreFile file;
  file.Load(scores);
  file.Record(scores, ShortString::From("ann"), 50);
  // Before every check another program writes the file anew.
  int rewrites = 0;
  Hooked::onFsync = [&](const std::string& what) {
    if (what == "temporary") {
      std::string bytes;
      for (int k = 1; k <= 10; ++k) bytes += Record("other" + std::to_string(rewrites), std::int16_t(11 - k));
      Write(kScoresFileName, bytes);
      ++rewrites;
    }
    return 0;
  };
  std::string message;
  try {
    file.SaveMerged(scores);
  } catch (const SaveError& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "The high scores could not be saved: another program kept changing corvale.dat");
  EXPECT_EQ(rewrites, ScoreFile::kSaveRounds);
  EXPECT_EQ(Entries(Stored())[0].first, "other" + std::to_string(rewrites - 1));  // never written over
  Hooked::onFsync = nullptr;
  ASSERT_TRUE(file.SaveMerged(scores));  // still pending
  EXPECT_EQ(Entries(Stored())[0], (std::pair<std::string, int>{"ann", 50}));
}

TEST_F(Saves, ATableThatBecomesUnreadableAtASaveIsSaidToBeSo) {
  StoreBase();
  ScoreFile file;
  file.Load(scores);
  Hooked::onRead = [] { throw IoError::FromErrno(EIO); };
  file.Record(scores, ShortString::From("ann"), 50);
  EXPECT_EQ(CodeOf([&] { file.SaveMerged(scores); }), 5);
  EXPECT_TRUE(file.Unreadable());
  EXPECT_FALSE(file.UnreadableSinceStartUp());
  Hooked::onRead = nullptr;
  ScoreFile atStart;
  TScores table;
  SetDefaults(table);
  Hooked::onRead = [] { throw IoError::FromErrno(EIO); };
  EXPECT_EQ(CodeOf([&] { atStart.Load(table); }), 5);
  EXPECT_TRUE(atStart.UnreadableSinceStartUp());
  EXPECT_FALSE(atStart.SaveMerged(table));
  EXPECT_TRUE(atStart.UnreadableSinceStartUp());  // still what it was at start
}

}  // namespace
}  // namespace corvale

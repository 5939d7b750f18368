// The data writer, the waiting files and the kept games' slots, driven
// directly: no window, the folder a fresh one of each test's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "game/deal.h"
#include "game/game_file.h"
#include "scores/data_writer.h"
#include "scores/game_slots.h"
#include "scores/statistics.h"
#include "scores/waiting.h"

namespace corvale {
namespace {

using namespace std::chrono_literals;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

PendingEntry Entry(const char* name, std::int32_t score, std::uint64_t identity) {
  return PendingEntry{ShortString::From(name), score, identity};
}

TScores StoredTable() {
  TScores table;
  SetDefaults(table);
  LoadScores(table);
  return table;
}

int Count(const TScores& table, std::uint64_t identity) {
  int n = 0;
  for (const THighScore& e : table) n += e.Identity == identity;
  return n;
}

// Another copy that holds the save lock until it lets go.
class LockHolder {
 public:
  LockHolder() : fd_(::open(kLockFileName, O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) { ::flock(fd_, LOCK_EX); }
  ~LockHolder() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A writer of this copy's, with what it reports kept.
struct Copy {
  Copy() : writer([this](const DataWriter::Report& r) {
             const std::lock_guard<std::mutex> hold(mutex);
             reports.push_back(r);
           }) {}
  void Start() {
    TScores table;
    SetDefaults(table);
    ScoreFile scores;
    scores.Load(table);
    writer.Start(std::move(scores), table);
  }
  std::vector<std::string> Problems() {
    const std::lock_guard<std::mutex> hold(mutex);
    std::vector<std::string> problems;
    for (const auto& r : reports)
      if (r.kind == DataWriter::Report::Kind::Problem) problems.push_back(r.message);
    return problems;
  }
  std::mutex mutex;
  std::vector<DataWriter::Report> reports;
  DataWriter writer;
};

Game DealtGame(std::uint32_t seed, std::uint64_t id) {
  Game game;
  game.Deal(DealForSeed(seed), id);
  return game;
}

class Writer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir::setCurrent(dir.path())); }
  void TearDown() override { QDir::setCurrent(QDir::tempPath()); }
  QTemporaryDir dir;
};

TEST_F(Writer, AnEntryIsInThisCopysOwnFileAtOnceWhileAnotherCopyHoldsTheLock) {
  LockHolder other;
  Copy copy;
  copy.Start();
  const PendingEntry ann = Entry("ann", 300, 11);
  const GameEnd end{GameEnd::Kind::Won, 77, 1000, 300};
  copy.writer.RecordEnd(end);
  ASSERT_TRUE(copy.writer.WaitJournalled(10s));
  const int job = copy.writer.Record(ann);
  ASSERT_TRUE(copy.writer.WaitJournalled(10s));
  // Journalled, though the merge waits for the lock.
  const Waiting waiting = DecodeWaiting(Read(WaitingFileName(1))).waiting;
  EXPECT_EQ(waiting.scores, std::vector<PendingEntry>{ann});
  EXPECT_EQ(waiting.ends, std::vector<GameEnd>{end});
  EXPECT_FALSE(copy.writer.Wait(job, 0ms).done);
  EXPECT_FALSE(QFile::exists(kScoresFileName));
  // Once the lock is let go, the merge stores both and the waiting file goes.
  other.Release();
  const DataWriter::Result result = copy.writer.Wait(job, 10s);
  ASSERT_TRUE(result.done);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(Count(StoredTable(), 11), 1);
  EXPECT_EQ(StatisticsFile::Read(), std::vector<GameEnd>{end});
  ASSERT_TRUE(copy.writer.WaitSettled(10s));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(WaitingFileName(1))));
}

// The close's Quit Now: entries of two games wait for the lock; the copy
// stops at once and the next start stores each, once.
TEST_F(Writer, AStopThatWillNotWaitKeepsEveryEntryForTheNextStart) {
  {
    LockHolder other;
    Copy copy;
    copy.Start();
    copy.writer.Record(Entry("ann", 300, 11));
    copy.writer.Record(Entry("bob", 200, 22));
    const int save = copy.writer.SaveScores();
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(copy.writer.StopAndKeep(), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    EXPECT_FALSE(copy.writer.Wait(save, 0ms).saved);
  }
  EXPECT_EQ(DecodeWaiting(Read(WaitingFileName(1))).waiting.scores.size(), 2u);
  for (int start = 0; start < 2; ++start) {
    Copy next;
    next.Start();
    ASSERT_TRUE(next.writer.WaitSettled(10s));
    const TScores stored = StoredTable();
    EXPECT_EQ(Count(stored, 11), 1) << start;
    EXPECT_EQ(Count(stored, 22), 1) << start;
    EXPECT_EQ(next.writer.StopAndKeep(), std::nullopt);
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(WaitingFileName(1))));
}

// What copies that ended left in slots no running copy holds is taken over
// (their files go once this copy's holds it); a running copy's is not.
TEST_F(Writer, TheWaitingFilesOfSlotsNoCopyHoldsAreTakenOver) {
  // It left a game that ended (55) whose kept file is still there, and one
  // (56) whose file went.
  const Waiting left{{Entry("cat", 150, 33)}, {GameEnd{GameEnd::Kind::Lost, 44, 5, 150}}, {55, 56}};
  Write(WaitingFileName(5), EncodeWaiting(left));
  Write(GameFileName(3), WriteGameFile(DealtGame(1, 55), 1));
  SlotClaims running(kSlotsFileName);
  ASSERT_TRUE(running.Claim(6));  // another copy, still running, holds slot 6
  Write(WaitingFileName(6), EncodeWaiting(Waiting{{Entry("dan", 120, 66)}, {}, {}}));
  Copy copy;
  copy.Start();
  ASSERT_TRUE(copy.writer.WaitSettled(10s));
  const TScores stored = StoredTable();
  EXPECT_EQ(Count(stored, 33), 1);
  EXPECT_EQ(Count(stored, 66), 0);
  EXPECT_EQ(StatisticsFile::Read().size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(WaitingFileName(5))));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(WaitingFileName(6))));
  // The ended game it left is known: no start resumes it.
  const std::vector<std::uint64_t> ended = copy.writer.EndedGames();
  for (std::uint64_t game : {44u, 55u, 56u}) EXPECT_NE(std::find(ended.begin(), ended.end(), game), ended.end()) << game;
  // Still waiting in this copy's own file: the marker of the game whose
  // file is there, until a start removes that file.
  EXPECT_EQ(DecodeWaiting(Read(WaitingFileName(1))).waiting.endedGames, std::vector<std::uint64_t>{55});
}

TEST_F(Writer, AWaitingFileOfEveryKindIsReadBackAndADamagedOneIsTold) {
  const Waiting all{{Entry("eve", 40000, 7), Entry(std::string(250, 'w').c_str(), 90, 8)},
                    {GameEnd{GameEnd::Kind::Won, 9, 100, 40000}, GameEnd{GameEnd::Kind::Reset, 10, 101, 0}},
                    {11, 12}};
  const std::string bytes = EncodeWaiting(all);
  EXPECT_EQ(bytes.size(), 6 * kWaitingRecordSize);
  DecodedWaiting back = DecodeWaiting(bytes);
  EXPECT_EQ(back.waiting, all);
  EXPECT_FALSE(back.Damaged());
  // A record with identity 0, one of a kind no version wrote, and a cut tail.
  std::string damaged = bytes;
  std::fill(damaged.begin() + 263, damaged.begin() + 271, '\0');  // the first record's identity
  damaged[kWaitingRecordSize] = 9;                                // the second's kind
  damaged += std::string(100, 'x');
  back = DecodeWaiting(damaged);
  EXPECT_EQ(back.passedOver, 2);
  EXPECT_EQ(back.cutBytes, 100u);
  EXPECT_EQ(back.waiting.scores.size(), 0u);
  EXPECT_EQ(back.waiting.ends.size(), 2u);
  // Left so by a copy that ended: what could be read is taken, the file is
  // set aside and the player told.
  Write(WaitingFileName(3), damaged);
  Copy copy;
  copy.Start();
  ASSERT_TRUE(copy.writer.WaitSettled(10s));
  ASSERT_EQ(copy.Problems().size(), 1u);
  EXPECT_NE(copy.Problems()[0].find("corvale.wait.3 was damaged"), std::string::npos) << copy.Problems()[0];
  EXPECT_EQ(Read(WaitingFileName(3) + ".bad"), damaged);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(WaitingFileName(3))));
}

TEST_F(Writer, AWaitingSlotThatIsNoPlainFileIsPassedOverAndTold) {
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(WaitingFileName(1))));
  Copy copy;
  copy.Start();
  copy.writer.Record(Entry("fay", 70, 13));
  ASSERT_TRUE(copy.writer.WaitSettled(10s));
  EXPECT_EQ(Count(StoredTable(), 13), 1);
  ASSERT_FALSE(copy.Problems().empty());
  EXPECT_EQ(copy.Problems()[0],
            "corvale.wait.1 is not a plain file: it is left as it is, and this copy's scores wait in another.");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(WaitingFileName(1))).isDir());
}

// A kept game's end: journalled before its file goes, and the file goes.
TEST_F(Writer, AnEndedGamesFileGoesOnlyOnceItsEndIsOnDisk) {
  Copy copy;
  copy.Start();
  copy.writer.KeepGame(2, "a game\n");
  ASSERT_TRUE(copy.writer.WaitJournalled(10s));
  EXPECT_EQ(Read(GameFileName(2)), "a game\n");
  {
    LockHolder other;  // the end's merge waits: the marker stays in the waiting file
    copy.writer.RecordEnd(GameEnd{GameEnd::Kind::Lost, 99, 1, 5});
    copy.writer.GameEnded(99, 2);
    ASSERT_TRUE(copy.writer.WaitJournalled(10s));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(GameFileName(2))));
    const Waiting waiting = DecodeWaiting(Read(WaitingFileName(1))).waiting;
    EXPECT_EQ(waiting.ends.size(), 1u);
  }
  ASSERT_TRUE(copy.writer.WaitSettled(10s));
  ASSERT_TRUE(copy.writer.WaitJournalled(10s));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(WaitingFileName(1)))) << "nothing waits any more";
  EXPECT_EQ(WaitingFiles::EndedGames(), std::vector<std::uint64_t>{});
  const std::vector<GameEnd> stored = StatisticsFile::Read();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].identity, 99u);
}

// ---- the statistics file ----

TEST_F(Writer, TheStatisticsAreUntouchedWhileAnotherCopyHoldsTheLock) {
  Write(kStatisticsFileName, EncodeStatistics({GameEnd{GameEnd::Kind::Won, 1, 1, 10}}));
  const std::string before = Read(kStatisticsFileName);
  LockHolder other;
  StatisticsFile stats;
  stats.Add(GameEnd{GameEnd::Kind::Lost, 2, 2, 0});
  SaveControl once;
  once.wait.limit = 0ms;
  std::vector<GameEnd> record;
  EXPECT_FALSE(stats.SaveMerged(record, once));
  EXPECT_EQ(Read(kStatisticsFileName), before);
  EXPECT_EQ(stats.Pending().size(), 1u);
}

struct FailedFolderFlush {
  static inline bool failNext = false;
  static inline std::vector<int> folders;
  static int Open(const char* path, int flags, unsigned mode) {
    const int fd = RealRecordFileCalls().open(path, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY)) folders.push_back(fd);
    return fd;
  }
  static int Fsync(int fd) {
    if (failNext && std::find(folders.begin(), folders.end(), fd) != folders.end()) {
      failNext = false;
      errno = EIO;
      return -1;
    }
    return RealRecordFileCalls().fsync(fd);
  }
};

TEST_F(Writer, AStatisticsSaveAfterAFailedFolderFlushStoresEachEndOnce) {
  RecordFileCalls calls = RealRecordFileCalls();
  calls.open = FailedFolderFlush::Open;
  calls.fsync = FailedFolderFlush::Fsync;
  const RecordFileCalls* previous = SetRecordFileCalls(&calls);
  StatisticsFile stats;
  stats.Add(GameEnd{GameEnd::Kind::Won, 5, 1, 10});
  std::vector<GameEnd> record;
  FailedFolderFlush::failNext = true;
  EXPECT_TRUE(stats.SaveMerged(record));
  EXPECT_EQ(stats.Pending().size(), 1u) << "in place, but not known to outlive a power cut";
  stats.Add(GameEnd{GameEnd::Kind::Lost, 6, 2, 0});
  EXPECT_TRUE(stats.SaveMerged(record));
  EXPECT_TRUE(stats.Pending().empty());
  SetRecordFileCalls(previous);
  const std::vector<GameEnd> stored = StatisticsFile::Read();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].identity, 5u);
  EXPECT_EQ(stored[1].identity, 6u);
}

// ---- the kept games' slots ----

TEST_F(Writer, TheGameKeptLastIsResumedFirstWhateverTheClockSaysAndAnEndedOneNever) {
  // Kept in order 7, then 3 (a clock set back would give them the other way).
  Write(GameFileName(4), WriteGameFile(DealtGame(1, 101), 7));
  Write(GameFileName(9), WriteGameFile(DealtGame(2, 202), 3));
  Write(GameFileName(12), WriteGameFile(DealtGame(3, 303), 9));
  SlotClaims claims(kSlotsFileName);
  GameSlots kept(claims);
  EXPECT_EQ(kept.NextOrder(), 10);
  std::vector<std::string> problems;
  // Game 303 ended (its end is recorded): its file goes, and 101 is newest.
  const std::optional<GameSlots::Taken> taken = kept.TakeNewest({303}, problems);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->game.Id(), 101u);
  EXPECT_EQ(taken->slot, 4);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(GameFileName(12))));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(GameFileName(9))));
  EXPECT_EQ(kept.SlotForKeeping(), 4);
}

TEST_F(Writer, NoKeptGameIsWrittenOverWhenEverySlotIsHeld) {
  for (int slot = 1; slot <= kGameSlots; ++slot) Write(GameFileName(slot), WriteGameFile(DealtGame(slot, 500u + slot), slot));
  SlotClaims claims(kSlotsFileName);
  GameSlots kept(claims);
  EXPECT_EQ(kept.SlotForKeeping(), 0);
  EXPECT_EQ(kept.OthersKept(), kGameSlots);
  // One goes (its copy resumed and ended it): that slot is free.
  ::unlink(GameFileName(7).c_str());
  EXPECT_EQ(kept.SlotForKeeping(), 7);
  // Another copy holding a free slot keeps it from this one.
  SlotClaims otherClaims(kSlotsFileName);
  GameSlots other(otherClaims);
  EXPECT_EQ(other.SlotForKeeping(), 0);
}

TEST_F(Writer, AKeptGameThatCannotBeReadIsSetAsideUnderANameThatReplacesNoEarlierOne) {
  Write(GameFileName(1), "corvale game 1\nbroken\n");
  Write(GameFileName(1) + ".bad", "an earlier bad file");
  Write(GameFileName(2), WriteGameFile(DealtGame(4, 404), 1));
  SlotClaims claims(kSlotsFileName);
  GameSlots kept(claims);
  std::vector<std::string> problems;
  const std::optional<GameSlots::Taken> taken = kept.TakeNewest({}, problems);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->game.Id(), 404u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("It was set aside as corvale.game.1.bad.2."), std::string::npos) << problems[0];
  EXPECT_EQ(Read(GameFileName(1) + ".bad"), "an earlier bad file");
  EXPECT_EQ(Read(GameFileName(1) + ".bad.2"), "corvale game 1\nbroken\n");
}

}  // namespace
}  // namespace corvale

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/recordfile.h"
#include "scores/datafiles.h"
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
  // The 7 went above the stored -25536 of the earlier 40000.
  EXPECT_EQ(loaded[1].Score, 7);
  EXPECT_EQ(loaded[2].Score, 40000 - 65536);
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
  const char* stale[] = {".corvale.dat.a1B2c3", ".cardface.dat.XyZ789", ".corvale.dat.000000"};
  const char* kept[] = {".corvale.dat.young1", ".corvale.dat.backup", ".corvale.dat.abc12", ".corvale.dat.abc1234",
                        ".other.dat.abcdef", "corvale.dat.abcdef", ".corvale.dat.ab-def"};
  for (const char* name : stale) {
    Write(name, "");
    SetAge(name, std::chrono::hours(1));
  }
  for (const char* name : kept) {
    Write(name, "x");
    if (std::string(name) != ".corvale.dat.young1") SetAge(name, std::chrono::hours(1));
  }
  SetAge(".corvale.dat.young1", std::chrono::minutes(5));
  // A folder of the writer's shape is no temporary file.
  ASSERT_TRUE(std::filesystem::create_directory(".corvale.dat.F0lder"));
  SetAge(".corvale.dat.F0lder", std::chrono::hours(1));
  // Nor is another user's file.
  bool foreign = false;
  if (::geteuid() == 0) {
    Write(".corvale.dat.Th3irs", "x");
    SetAge(".corvale.dat.Th3irs", std::chrono::hours(1));
    foreign = ::chown(".corvale.dat.Th3irs", 65534, 65534) == 0;
  }

  RemoveStaleSaves();
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::exists(".corvale.dat.F0lder"));
  if (foreign) {
    EXPECT_TRUE(std::filesystem::exists(".corvale.dat.Th3irs"));
  }
}

TEST_F(DataFiles, ALinkToAFileNotMadeYetIsWrittenThroughWhenItIsOurs) {
  ASSERT_TRUE(std::filesystem::create_directory("elsewhere"));
  std::filesystem::create_symlink("elsewhere/scores.dat", kScoresFileName);
  SaveScores(scores);
  EXPECT_TRUE(std::filesystem::is_symlink(kScoresFileName));
  EXPECT_EQ(Read("elsewhere/scores.dat").size(), 2580u);

  if (::geteuid() != 0) return;  // only root can give a link to another user
  ASSERT_TRUE(std::filesystem::remove(kScoresFileName));
  std::filesystem::create_symlink("elsewhere/theirs.dat", kScoresFileName);
  ASSERT_EQ(::lchown(kScoresFileName, 65534, 65534), 0);
  SaveScores(scores);
  EXPECT_FALSE(std::filesystem::is_symlink(kScoresFileName));  // replaced by the file
  EXPECT_EQ(Read(kScoresFileName).size(), 2580u);
  EXPECT_FALSE(std::filesystem::exists("elsewhere/theirs.dat"));
}

TEST_F(DataFiles, ASecondSaverWaitsForTheLockButNotForEver) {
  const FolderLock first(".");
  ASSERT_TRUE(first.Held());
  const FolderLock second(".", std::chrono::milliseconds(30));  // another open: flock refuses it
  EXPECT_FALSE(second.Held());
}

}  // namespace
}  // namespace corvale

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QDir>
#include <QTemporaryDir>

#include "platform/errors.h"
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

}  // namespace
}  // namespace corvale

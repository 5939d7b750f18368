// What this copy knows of the player's data, without a window or a writer:
// the writer's reports are made by hand, in the orders they can come in.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "game/deal.h"
#include "scores/player_data.h"

namespace corvale {
namespace {

PendingEntry Entry(const char* name, std::int32_t score, std::uint64_t identity) {
  return PendingEntry{ShortString::From(name), score, identity};
}

TScores Defaults() {
  TScores t;
  SetDefaults(t);
  return t;
}

DataWriter::Report Saved(int job, const TScores& table, std::vector<PendingEntry> pending = {},
                         std::vector<GameEnd> record = {}) {
  DataWriter::Report r;
  r.kind = DataWriter::Report::Kind::Saved;
  r.firstJob = r.job = job;
  r.table = table;
  r.pending = std::move(pending);
  r.record = std::move(record);
  return r;
}

DataWriter::Report Failed(int job, const std::string& message) {
  DataWriter::Report r;
  r.kind = DataWriter::Report::Kind::Failed;
  r.firstJob = r.job = job;
  r.message = message;
  return r;
}

int Count(const TScores& t, std::uint64_t identity) {
  int n = 0;
  for (const THighScore& e : t) n += IdentityOf(e) == identity;
  return n;
}

TEST(PlayerData, AnEntryIsInTheTableOnceWhateverOrderTheReportsComeIn) {
  PlayerData data;
  data.SetScores(Defaults());
  const PendingEntry ann = Entry("Ann", 300, 11), bob = Entry("Bob", 200, 22);
  data.EntryRecorded(4, ann);
  data.EntryRecorded(6, bob);
  EXPECT_EQ(data.Scores()[1].Name.View(), "Ann");
  EXPECT_EQ(data.Scores()[2].Name.View(), "Bob");

  // A report of an earlier job (the start-up merge, say) arrives after both
  // entries: its table has neither, and both stay.
  data.Reported(Saved(2, Defaults()));
  EXPECT_EQ(Count(data.Scores(), 11), 1);
  EXPECT_EQ(Count(data.Scores(), 22), 1);

  // The report of Ann's job: her entry is stored; Bob's is still this copy's.
  TScores stored = Defaults();
  MergeEntry(stored, ann);
  data.Reported(Saved(4, stored));
  EXPECT_EQ(Count(data.Scores(), 11), 1);
  EXPECT_EQ(Count(data.Scores(), 22), 1);

  // A later report whose table holds both, and still lists Bob as waiting
  // (a folder flush that failed): each once.
  MergeEntry(stored, bob);
  data.Reported(Saved(6, stored, {bob}));
  EXPECT_EQ(Count(data.Scores(), 11), 1);
  EXPECT_EQ(Count(data.Scores(), 22), 1);
  EXPECT_EQ(data.Scores()[3].Name.View(), kDefaultName);
}

TEST(PlayerData, AnotherCopysEntriesComeWithTheReport) {
  PlayerData data;
  data.SetScores(Defaults());
  TScores stored = Defaults();
  MergeEntry(stored, Entry("Other", 500, 99));
  const PlayerData::Reaction r = data.Reported(Saved(1, stored));
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(data.Scores()[1].Name.View(), "Other");
}

TEST(PlayerData, AnEntryThatNoLongerQualifiesIsNotShown) {
  PlayerData data;
  data.SetScores(Defaults());
  data.EntryRecorded(3, Entry("Low", 5, 7));
  TScores full;
  for (int k = 1; k <= 10; ++k) full[k] = THighScore{ShortString::From("High"), static_cast<std::int16_t>(1000 - k)};
  data.Reported(Saved(1, full));
  EXPECT_EQ(Count(data.Scores(), 7), 0);
}

TEST(PlayerData, GameEndsJoinTheRecordOnceByIdentity) {
  PlayerData data;
  const GameEnd mine{GameEnd::Kind::Won, 5, 100, 120};
  const GameEnd theirs{GameEnd::Kind::Lost, 6, 90, 10};
  data.EndRecorded(mine);
  // The writer's record without this copy's end (a report of an earlier
  // job), then with it.
  data.Reported(Saved(1, Defaults(), {}, {theirs}));
  EXPECT_EQ(data.Record(), (std::vector<GameEnd>{theirs, mine}));
  data.Reported(Saved(2, Defaults(), {}, {theirs, mine}));
  EXPECT_EQ(data.Record(), (std::vector<GameEnd>{theirs, mine}));
  data.EndRecorded(mine);
  EXPECT_EQ(data.Record().size(), 2u);
}

TEST(PlayerData, EachErrorIsShownOncePerCauseUntilASaveWorks) {
  PlayerData data;
  data.SetScores(Defaults());
  PlayerData::Reaction r = data.Reported(Failed(1, "File access denied"));
  ASSERT_TRUE(r.error);
  EXPECT_EQ(*r.error, "File access denied");
  EXPECT_EQ(r.saveWaiting, DataWriter::Report::Cause::None);
  EXPECT_FALSE(data.Reported(Failed(2, "File access denied")).error);
  EXPECT_TRUE(data.Reported(Failed(3, "Disk full")).error) << "another cause";
  data.Reported(Saved(4, Defaults()));
  EXPECT_TRUE(data.Reported(Failed(5, "File access denied")).error) << "the cause ended and came again";
  data.ReportsItself(6);
  EXPECT_FALSE(data.Reported(Failed(6, "I/O error 5")).error) << "the close reports its own";
  // One save that answers an entry's job and the close's: one box, the close's.
  DataWriter::Report both = Failed(8, "I/O error 28");
  both.firstJob = 7;
  data.ReportsItself(8);
  EXPECT_FALSE(data.Reported(both).error);
}

TEST(PlayerData, AWaitingSaveIsShownUntilItsReportComes) {
  PlayerData data;
  DataWriter::Report waiting;
  waiting.kind = DataWriter::Report::Kind::Waiting;
  waiting.cause = DataWriter::Report::Cause::Lock;
  EXPECT_EQ(data.Reported(waiting).saveWaiting, DataWriter::Report::Cause::Lock);
  EXPECT_FALSE(data.Reported(waiting).saved);
  waiting.cause = DataWriter::Report::Cause::Disk;
  EXPECT_EQ(data.Reported(waiting).saveWaiting, DataWriter::Report::Cause::Disk);
  EXPECT_EQ(data.Reported(Saved(1, Defaults())).saveWaiting, DataWriter::Report::Cause::None);
  DataWriter::Report back;
  back.kind = DataWriter::Report::Kind::BackSaved;
  const PlayerData::Reaction r = data.Reported(back);
  EXPECT_FALSE(r.saved);
  EXPECT_FALSE(r.saveWaiting);
  EXPECT_FALSE(r.error);
}

TEST(PlayerData, AKeptGameIsWrittenOnlyWhenItChanged) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  PlayerData data;
  const TableState dealt = DealForSeed(3);
  Game game;
  EXPECT_FALSE(data.ChangedGame(game)) << "games are not kept until asked";
  data.KeepGames();
  EXPECT_FALSE(data.ChangedGame(game)) << "nothing dealt";
  game.Deal(dealt, 77);
  const std::optional<DataWriter::KeptGame> first = data.ChangedGame(game);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->slot, 1);
  EXPECT_FALSE(data.ChangedGame(game)) << "the same game again";
  game.Click(Place{5, 1});  // a pick-up: no step, but a hand is not kept
  EXPECT_FALSE(data.ChangedGame(game));
  game.Click(Place{2, 2});  // dropped on a face-down stack
  game.Click(Place{2, 2});  // turned up: a step
  const std::optional<DataWriter::KeptGame> turned = data.ChangedGame(game);
  ASSERT_TRUE(turned);
  EXPECT_NE(turned->text, first->text);
  EXPECT_EQ(turned->slot, first->slot);
  EXPECT_TRUE(data.GameToKeep(game)) << "the close keeps it whether or not it changed";
  QDir::setCurrent(QDir::tempPath());
}

}  // namespace
}  // namespace corvale

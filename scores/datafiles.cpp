#include "scores/datafiles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/recordfile.h"

namespace corvale {
namespace {

// The bytes of an entry as it is held: a record read over it replaces
// exactly the bytes it gets.
ScoreRecord Raw(const THighScore& entry) {
  ScoreRecord record{};
  record[0] = entry.Name.Length;
  std::copy(entry.Name.Chars.begin(), entry.Name.Chars.end(), record.begin() + 1);
  const auto score = static_cast<std::uint16_t>(entry.Score);
  record[256] = static_cast<unsigned char>(score & 0xFF);
  record[257] = static_cast<unsigned char>(score >> 8);
  return record;
}

// Reads the records of an existing "corvale.dat" over `scores`, as
// LoadScores describes.
void ReadScores(TScores& scores) {
  RecordReader file(kScoresFileName);
  for (int k = 1; k <= kScoreRecords; ++k) {
    ScoreRecord record = Raw(scores[k]);
    try {
      file.Read(record.data(), record.size());
    } catch (const IoError&) {
      scores[k] = DecodeScore(record);
      throw;
    }
    scores[k] = DecodeScore(record);
  }
  file.Close();
}

void WriteScores(AtomicRecordWriter& file, const TScores& scores) {
  for (const THighScore& entry : scores) {
    const ScoreRecord record = EncodeScore(entry);
    file.Write(record.data(), record.size());
  }
}

}  // namespace

ScoreRecord EncodeScore(const THighScore& entry) {
  ScoreRecord record = Raw(entry);
  std::fill(record.begin() + 1 + entry.Name.Length, record.begin() + 256, 0);
  return record;
}

THighScore DecodeScore(const ScoreRecord& record) {
  THighScore entry;
  entry.Name.Length = record[0];
  std::copy(record.begin() + 1, record.begin() + 256, entry.Name.Chars.begin());
  entry.Score = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[256] | (record[257] << 8)));
  return entry;
}

BackRecord EncodeBack(const ShortString& path) {
  BackRecord record{};
  record[0] = path.Length;
  std::copy_n(path.Chars.begin(), path.Length, record.begin() + 1);
  return record;
}

ShortString DecodeBack(const BackRecord& record) {
  ShortString path;
  path.Length = record[0];
  std::copy(record.begin() + 1, record.end(), path.Chars.begin());
  return path;
}

void LoadScores(TScores& scores) {
  if (!FileExists(kScoresFileName)) return;
  ReadScores(scores);
}

void SaveScores(const TScores& scores) {
  AtomicRecordWriter file(kScoresFileName);
  WriteScores(file, scores);
  file.Commit();
}

namespace {

// What a save read of the stored table: whether there was a file, its
// records read over the defaults, and the failure of the read, if any.
struct StoredTable {
  bool exists = false;
  TScores entries;
  std::optional<IoError> failure;

  bool Unreadable() const { return failure && failure->Code() != kReadBeyondEnd; }
  friend bool operator==(const StoredTable& a, const StoredTable& b) {
    const auto failed = [](const StoredTable& t) {
      return t.failure ? std::pair{t.failure->Code(), t.failure->Message()} : std::pair{0, std::string()};
    };
    return a.exists == b.exists && a.entries == b.entries && failed(a) == failed(b);
  }
};

StoredTable ReadStored() {
  StoredTable stored;
  SetDefaults(stored.entries);
  if (!FileExists(kScoresFileName)) return stored;
  stored.exists = true;
  try {
    ReadScores(stored.entries);
  } catch (const IoError& e) {
    if (e.Code() == 2) {  // removed since the test above: there is none
      stored = StoredTable{};
      SetDefaults(stored.entries);
    } else {
      stored.failure = e;
    }
  }
  return stored;
}

}  // namespace

void ScoreFile::Load(TScores& table) {
  try {
    LoadScores(table);
  } catch (const IoError& e) {
    // A short file was read as far as it goes; anything else means the
    // stored table is not known, and must not be replaced unasked.
    if (e.Code() != kReadBeyondEnd) unreadable_ = Since::StartUp;
    throw;
  }
}

void ScoreFile::Record(TScores& table, const ShortString& name, std::int32_t score) {
  InsertHighScore(table, name, score);
  pending_.push_back(Pending{name, score});
}

bool ScoreFile::SaveMerged(TScores& table) {
  // Two copies saving at once must not both read the old table. A lock
  // not had after the wait does not stop the save: the check before the
  // rename below keeps it from writing over what it did not read.
  SaveLock lock(kLockFileName, lockWait_);
  for (int round = 0; round < kSaveRounds; ++round) {
    // A round that found the table changed under it first waits for the
    // lock it has not had once more: the copies that kept it waiting may
    // be done.
    if (round > 0) lock.Retake(lockWait_);
    const StoredTable stored = ReadStored();
    if (stored.Unreadable()) {
      const bool known = Unreadable();
      if (!known) unreadable_ = Since::Save;
      if (known) return false;
      throw *stored.failure;
    }
    TScores merged = table;
    if (stored.exists) {
      merged = stored.entries;
      // In the order they were recorded, as if each had come at the end of
      // the other copy's games: one that no longer qualifies is dropped.
      for (const Pending& p : pending_)
        if (Qualifies(merged, p.score)) InsertHighScore(merged, p.name, p.score);
    }
    AtomicRecordWriter file(kScoresFileName);
    WriteScores(file, merged);
    if (!file.Commit([&] { return ReadStored() == stored; })) continue;
    unreadable_ = Since::Never;
    table = merged;
    pending_.clear();
    return true;
  }
  // The stored table changed at every round: as good as a locked file.
  throw IoError(5);
}

void ScoreFile::Replace(const TScores& table) {
  SaveScores(table);
  pending_.clear();
  unreadable_ = Since::Never;
}

void RemoveStaleSaves() {
  constexpr std::chrono::minutes kAge{10};
  RemoveStaleTemporaries(kScoresFileName, kAge);
  RemoveStaleTemporaries(kBackFileName, kAge);
}

bool LoadBackFile(ShortString& path) {
  if (!FileExists(kBackFileName)) return false;
  RecordReader file(kBackFileName);
  BackRecord record = EncodeBack(path);
  file.Read(record.data(), record.size());
  file.Close();
  path = DecodeBack(record);
  return true;
}

void SaveBackFile(const ShortString& path) {
  AtomicRecordWriter file(kBackFileName);
  const BackRecord record = EncodeBack(path);
  file.Write(record.data(), record.size());
  file.Commit();
}

}  // namespace corvale

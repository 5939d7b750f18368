#include "scores/datafiles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "game/random.h"
#include "platform/recordfile.h"
#include "scores/waiting.h"

namespace corvale {
namespace {

// The identity in a record: a mark and eight bytes in the last nine of the
// name's 255, for a name of at most 246 characters.
constexpr unsigned char kIdentityMark = 0xC7;
constexpr std::size_t kMarkAt = 1 + kLongestNameWithIdentity;  // in the record: 247, then 248 to 255

void MarkIdentity(ScoreRecord& record, std::uint64_t identity) {
  if (record[0] > kLongestNameWithIdentity || identity == 0) return;
  record[kMarkAt] = kIdentityMark;
  for (std::size_t i = 0; i < 8; ++i) record[kMarkAt + 1 + i] = static_cast<unsigned char>((identity >> (8 * i)) & 0xFF);
}

std::uint64_t MarkedIdentity(const ScoreRecord& record) {
  if (record[0] > kLongestNameWithIdentity || record[kMarkAt] != kIdentityMark) return 0;
  std::uint64_t identity = 0;
  for (int i = 7; i >= 0; --i) identity = (identity << 8) | record[kMarkAt + 1 + static_cast<std::size_t>(i)];
  return identity;
}

// The bytes of an entry as it is held: a record read over it replaces
// exactly the bytes it gets.
ScoreRecord Raw(const THighScore& entry) {
  ScoreRecord record{};
  record[0] = entry.Name.Length;
  std::copy(entry.Name.Chars.begin(), entry.Name.Chars.end(), record.begin() + 1);
  MarkIdentity(record, entry.Identity);
  const auto score = static_cast<std::uint16_t>(entry.Score);
  record[256] = static_cast<unsigned char>(score & 0xFF);
  record[257] = static_cast<unsigned char>(score >> 8);
  return record;
}

// ---- "corvale.ids": the identities that corvale.dat has no room for ----

constexpr char kIdsMagic[] = "CRVIDS1\n";
constexpr std::size_t kIdsMagicSize = 8;
constexpr std::size_t kIdsRecordSize = 16;
constexpr std::size_t kLargestIdsFile = kIdsMagicSize + 64 * kIdsRecordSize;

// A record's digest, by which the side file names the entry it gives an
// identity to (FNV-1a over its 258 bytes).
std::uint64_t DigestOf(const THighScore& entry) {
  const ScoreRecord record = EncodeScore(entry);
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : record) h = (h ^ c) * 1099511628211ull;
  return h;
}

using Identities = std::vector<std::pair<std::uint64_t, std::uint64_t>>;  // digest, identity

Identities ReadIdentities() {
  const FileRead read = ReadDataFile(kIdentitiesFileName, kLargestIdsFile);
  Identities ids;
  if (!read.ok || read.bytes.compare(0, kIdsMagicSize, kIdsMagic, kIdsMagicSize) != 0) return ids;
  const auto number = [&](std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(read.bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  for (std::size_t at = kIdsMagicSize; at + kIdsRecordSize <= read.bytes.size(); at += kIdsRecordSize)
    ids.emplace_back(number(at), number(at + 8));
  return ids;
}

// Gives each long-named entry of `table` the identity the side file holds
// for a record like it (each pair once, in order, so that two equal records
// of two games get the two identities).
void ApplyIdentities(TScores& table, Identities ids) {
  for (THighScore& entry : table) {
    if (entry.Name.Length <= kLongestNameWithIdentity) continue;
    const std::uint64_t digest = DigestOf(entry);
    const auto it = std::find_if(ids.begin(), ids.end(), [&](const auto& p) { return p.first == digest; });
    if (it == ids.end()) continue;
    entry.Identity = it->second;
    ids.erase(it);
  }
}

Identities LongIdentities(const TScores& table) {
  Identities ids;
  for (const THighScore& entry : table)
    if (entry.Name.Length > kLongestNameWithIdentity && entry.Identity != 0) ids.emplace_back(DigestOf(entry), entry.Identity);
  return ids;
}

// Writes the side file for the table about to be stored, before it is:
// with the identities of the table stored now, so that a save that ends
// between the two renames leaves every long-named entry of either table
// known. Nothing is written while neither table has such an entry
// and there is no side file.
void WriteIdentities(const TScores& next, const TScores& now) {
  // The stored table's first: read back over it, they give it what it had.
  // (Two equal records of two games may trade identities in the next
  // table; the identities it holds are the same.)
  Identities ids = LongIdentities(now);
  for (const auto& p : LongIdentities(next))
    if (std::find(ids.begin(), ids.end(), p) == ids.end()) ids.push_back(p);
  if (ids.empty() && JudgeFile(kIdentitiesFileName, kLargestIdsFile).kind == FileVerdict::Kind::None) return;
  std::string bytes(kIdsMagic, kIdsMagicSize);
  for (const auto& [digest, identity] : ids)
    for (std::uint64_t v : {digest, identity})
      for (int i = 0; i < 8; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  AtomicRecordWriter file(kIdentitiesFileName);
  file.Write(bytes.data(), bytes.size());
  try {
    file.Commit();
  } catch (const IoError&) {
    if (!file.Renamed()) throw;  // in place: the table's own save says whether it outlives a power cut
  }
}

// Reads the records of an existing "corvale.dat" over `scores`, as
// LoadScores describes.
void ReadScores(TScores& scores) {
  // Another user's link is no way to the player's table: it is not read
  // through (nor written through: AtomicRecordWriter).
  const FileVerdict v = JudgeFile(kScoresFileName, static_cast<std::size_t>(-1));
  if (v.kind == FileVerdict::Kind::ForeignLink) throw IoError(5);
  RecordReader file(v.path);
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
  // Zeros after the name, but for the entry's identity where it has room.
  std::fill(record.begin() + 1 + entry.Name.Length, record.begin() + 256, 0);
  MarkIdentity(record, entry.Identity);
  return record;
}

THighScore DecodeScore(const ScoreRecord& record) {
  THighScore entry;
  entry.Name.Length = record[0];
  std::copy(record.begin() + 1, record.begin() + 256, entry.Name.Chars.begin());
  entry.Score = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[256] | (record[257] << 8)));
  entry.Identity = MarkedIdentity(record);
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
  TScores now;
  SetDefaults(now);
  try {
    if (FileExists(kScoresFileName)) {
      ReadScores(now);
      ApplyIdentities(now, ReadIdentities());
    }
  } catch (const IoError&) {
    // What the table held is not known: the side file keeps what it had.
    now = scores;
  }
  WriteIdentities(scores, now);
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
    ApplyIdentities(stored.entries, ReadIdentities());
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
    if (FileExists(kScoresFileName)) ApplyIdentities(table, ReadIdentities());
  } catch (const IoError& e) {
    // A short file was read as far as it goes; anything else means the
    // stored table is not known, and must not be replaced unasked.
    if (e.Code() != kReadBeyondEnd) unreadable_ = Since::StartUp;
    throw;
  }
}

PendingEntry ScoreFile::Record(TScores& table, const ShortString& name, std::int32_t score, std::uint64_t identity) {
  const PendingEntry entry{name, score, identity ? identity : NewIdentity()};
  InsertHighScore(table, name, score, entry.identity);
  pending_.push_back(entry);
  return entry;
}

bool MergeEntry(TScores& table, const PendingEntry& entry) {
  if (FindIdentity(table, entry.identity) || !Qualifies(table, entry.score)) return false;
  InsertHighScore(table, entry.name, entry.score, entry.identity);
  return true;
}

void ScoreFile::Adopt(TScores& table, const PendingEntry& entry) {
  for (const PendingEntry& p : pending_)
    if (p.identity == entry.identity && entry.identity != 0) return;
  MergeEntry(table, entry);
  pending_.push_back(entry);
}

bool ScoreFile::IsPending(std::uint64_t identity) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const PendingEntry& p) { return p.identity == identity; });
}

bool MaySave(const SaveLock& lock, const std::string& what) {
  switch (lock.Result()) {
    case SaveLock::State::Held:
    case SaveLock::State::NoLocking: return true;
    case SaveLock::State::NotHad: return false;
    case SaveLock::State::Unusable: break;
  }
  throw SaveError(what + " cannot be saved: neither this folder nor its lock file " + kLockFileName +
                  " can be locked");
}

bool ScoreFile::SaveMerged(TScores& table, const SaveControl& control) {
  // Two copies saving at once must not both read the old table, nor may
  // one rename over what the other stored: the lock is held until after
  // the rename, and nobody renames without it.
  const SaveLock lock(kLockFileName, control.wait);
  if (!MaySave(lock, "The high scores")) return false;
  return SaveMergedHeld(table, control.wait.cancel);
}

bool ScoreFile::SaveMergedHeld(TScores& table, const std::atomic<bool>* cancel) {
  for (int round = 0; round < kSaveRounds; ++round) {
    const StoredTable stored = ReadStored();
    if (stored.Unreadable()) {
      const bool known = Unreadable();
      if (!known) unreadable_ = Since::Save;
      if (known) return false;
      throw *stored.failure;
    }
    // Without a stored file the table in memory, which holds every
    // pending entry, is written as it is.
    TScores merged = table;
    if (stored.exists) {
      merged = stored.entries;
      for (const PendingEntry& p : pending_) MergeEntry(merged, p);
    }
    WriteIdentities(merged, stored.entries);
    AtomicRecordWriter file(kScoresFileName);
    WriteScores(file, merged);
    try {
      if (!file.Commit([&] { return ReadStored() == stored; }, cancel)) continue;
    } catch (const IoError&) {
      if (!file.Renamed()) throw;
      // The table is in place; that it would outlive a power cut is not
      // known. Entries with an identity stay pending: the next save finds
      // them stored, or stores them again. Those without one are taken as
      // stored (merging them again could store them twice).
      unreadable_ = Since::Never;
      unconfirmed_ = true;
      table = merged;
      std::erase_if(pending_, [](const PendingEntry& p) { return p.identity == 0; });
      return true;
    }
    unreadable_ = Since::Never;
    unconfirmed_ = false;
    table = merged;
    pending_.clear();
    return true;
  }
  throw SaveError("The high scores could not be saved: another program kept changing corvale.dat");
}

void ScoreFile::Replace(const TScores& table) {
  SaveScores(table);
  pending_.clear();
  unreadable_ = Since::Never;
}

void RemoveStaleSaves() {
  constexpr std::chrono::minutes kAge{10};
  std::vector<std::string> names{kScoresFileName, kBackFileName};
  for (int slot = 1; slot <= kWaitingSlots; ++slot) names.push_back(WaitingFileName(slot));
  RemoveStaleTemporaries(names, kAge);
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

#include "scores/waiting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files.h"

namespace corvale {
namespace {

constexpr std::uint8_t kScoreKind = 1;

void PutNumber(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetNumber(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// A file read whole, when it is a plain file; nothing otherwise.
bool ReadWhole(const std::string& path, std::string& bytes) {
  if (!FileExists(path)) return false;
  try {
    RecordReader file(path);
    char chunk[kWaitingRecordSize];
    for (;;) {
      try {
        file.Read(chunk, sizeof chunk);
      } catch (const IoError& e) {
        if (e.Code() != kReadBeyondEnd) throw;
        break;  // what is left is no whole record
      }
      bytes.append(chunk, sizeof chunk);
    }
    file.Close();
    return true;
  } catch (const IoError&) {
    return false;
  }
}

}  // namespace

std::string WaitingFileName(int slot) { return "corvale.wait." + std::to_string(slot); }

std::string EncodeWaiting(const Waiting& waiting) {
  std::string bytes;
  const auto add = [&](std::uint8_t kind, const ScoreRecord& record, std::int32_t score, std::uint64_t identity,
                       std::int64_t time) {
    std::string r(kWaitingRecordSize, '\0');
    r[0] = static_cast<char>(kind);
    std::copy(record.begin(), record.end(), r.begin() + 1);
    PutNumber(r, 259, static_cast<std::uint32_t>(score), 4);
    PutNumber(r, 263, identity, 8);
    PutNumber(r, 271, static_cast<std::uint64_t>(time), 8);
    bytes += r;
  };
  for (const PendingEntry& p : waiting.scores) {
    THighScore entry{p.name, StoredScore(p.score)};
    SetIdentity(entry, p.identity);
    add(kScoreKind, EncodeScore(entry), p.score, p.identity, 0);
  }
  for (const GameEnd& end : waiting.ends)
    add(static_cast<std::uint8_t>(static_cast<int>(end.kind) + 1), ScoreRecord{}, end.score, end.identity, end.time);
  return bytes;
}

Waiting DecodeWaiting(const std::string& bytes) {
  Waiting waiting;
  for (std::size_t at = 0; at + kWaitingRecordSize <= bytes.size(); at += kWaitingRecordSize) {
    const std::string r = bytes.substr(at, kWaitingRecordSize);
    const auto kind = static_cast<std::uint8_t>(r[0]);
    const auto score = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetNumber(r, 259, 4)));
    const std::uint64_t identity = GetNumber(r, 263, 8);
    const auto time = static_cast<std::int64_t>(GetNumber(r, 271, 8));
    if (identity == 0 || r[279] != 0) continue;
    if (kind == kScoreKind) {
      ScoreRecord record;
      std::copy(r.begin() + 1, r.begin() + 1 + static_cast<std::ptrdiff_t>(kScoreRecordSize), record.begin());
      const THighScore entry = DecodeScore(record);
      waiting.scores.push_back(PendingEntry{ShortString::From(entry.Name.View()), score, identity});
    } else if (kind >= 2 && kind <= 4) {
      waiting.ends.push_back(GameEnd{static_cast<GameEnd::Kind>(kind - 1), identity, time, score});
    }
  }
  return waiting;
}

bool WaitingFiles::ClaimOwn() {
  for (int slot = 1; slot <= kWaitingSlots; ++slot)
    if (claims_.Claim(slot)) {
      own_ = slot;
      return true;
    }
  return false;
}

void WaitingFiles::Write(const Waiting& waiting) {
  if (own_ == 0) return;
  const std::string name = WaitingFileName(own_);
  if (waiting.Empty()) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0 && ::unlink(name.c_str()) != 0) throw IoError::FromErrno(errno);
    return;
  }
  const std::string bytes = EncodeWaiting(waiting);
  AtomicRecordWriter file(name);
  file.Write(bytes.data(), bytes.size());
  try {
    file.Commit();
  } catch (const IoError&) {
    // In place, if not known to outlive a power cut: the entries are still
    // this copy's, and the next write makes it again.
    if (!file.Renamed()) throw;
  }
}

std::vector<WaitingFiles::Left> WaitingFiles::TakeLeft() {
  std::vector<Left> left;
  for (int slot = 1; slot <= kWaitingSlots; ++slot) {
    const std::string name = WaitingFileName(slot);
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) continue;
    // This copy's own slot may hold what a copy before it left there.
    if (slot != own_ && !claims_.Claim(slot)) continue;  // its copy is still running
    std::string bytes;
    if (!ReadWhole(name, bytes)) {
      if (slot != own_) claims_.Release(slot);
      continue;
    }
    left.push_back(Left{slot, DecodeWaiting(bytes)});
  }
  return left;
}

void WaitingFiles::Forget(const Left& left) {
  if (left.slot == own_) return;  // written anew by this copy
  ::unlink(WaitingFileName(left.slot).c_str());
  claims_.Release(left.slot);
}

}  // namespace corvale

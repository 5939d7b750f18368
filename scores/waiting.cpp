/*
 * Keeps on disk what a copy has not yet saved (scores, game ends, identities of ended games), so
 * that a later copy can take it over. Each copy claims a numbered slot through the claims
 * OpenClaims gives, and Write replaces that slot's file whole with fixed-size records. TakeLeft
 * claims and reads the slots of copies that ended, and Forget removes such a file and lets its
 * slot go. ClaimOwn comes before Write, which does nothing without a slot. TakeLeft must read this
 * copy's own slot before the first Write there, or what an earlier copy left in it is lost.
 */
#include "scores/waiting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files.h"

namespace corvale {
namespace {

constexpr std::uint8_t kScoreKind = 1;
constexpr std::uint8_t kEndedKind = 5;

void PutNumber(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
  // Lowest byte first, whatever the machine's own order: 40000 (0x9C40) in four bytes becomes 40
  // 9C 00 00.
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetNumber(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  // Without the cast to unsigned char, a byte of 0x80 or more would be sign-extended where char is
  // signed, and spoil every higher byte.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// A slot's file that this copy cannot use, in words: "corvale.wait.1 is
// not a plain file: it is left as it is, and this copy's scores wait in
// another."
std::string Unusable(const std::string& name, const FileVerdict& v, const std::string& then) {
  return name + " " + v.Why() + ": it is left as it is, and " + then + ".";
}

}  // namespace

std::string WaitingFileName(int slot) { return "corvale.wait." + std::to_string(slot); }

// Tries the shared claims file, then one of this user's own. The result is never null: when
// neither can be used, the unusable claims are returned and `problems` says what follows from it.
std::unique_ptr<SlotClaims> OpenClaims(std::vector<std::string>& problems) {
  auto claims = std::make_unique<SlotClaims>(kSlotsFileName);
  if (claims->Usable()) return claims;
  const FileVerdict v = JudgeFile(kSlotsFileName, 1u << 20);
  // The user's number in the name brings all copies of one user to the same second file, so they
  // still see each other's claims.
  const std::string own = std::string(kSlotsFileName) + "." + std::to_string(::geteuid());
  const std::string why = v.Bad() ? v.Why() : !v.own ? std::string("is another user's file") : std::string("cannot be used");
  claims = std::make_unique<SlotClaims>(own);
  if (claims->Usable()) {
    problems.push_back(std::string(kSlotsFileName) + " " + why + ": it is left as it is, and this copy claims its files in " +
                       own + ".");
  } else {
    problems.push_back(std::string(kSlotsFileName) + " " + why + ", and neither can " + own +
                       " be used: no game is kept, and what waits to be saved stays in memory until the game ends.");
  }
  return claims;
}

std::string EncodeWaiting(const Waiting& waiting) {
  std::string bytes;
  const auto add = [&](std::uint8_t kind, const ScoreRecord& record, std::int32_t score, std::uint64_t identity,
                       std::int64_t time) {
    std::string r(kWaitingRecordSize, '\0');
    r[0] = static_cast<char>(kind);
    std::copy(record.begin(), record.end(), r.begin() + 1);
    // The score record before this holds only the 16-bit score, so the running score is kept
    // beside it in full: 40000 is 32767 there and 40000 here. DecodeWaiting takes the score from
    // here.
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
  // Ends are stored one above their own kind, because 1 is a score here: won, lost and reset (1,
  // 2, 3) become 2, 3 and 4. DecodeWaiting takes the one off again.
  for (const GameEnd& end : waiting.ends)
    add(static_cast<std::uint8_t>(static_cast<int>(end.kind) + 1), ScoreRecord{}, end.score, end.identity, end.time);
  for (std::uint64_t game : waiting.endedGames) add(kEndedKind, ScoreRecord{}, 0, game, 0);
  return bytes;
}

DecodedWaiting DecodeWaiting(const std::string& bytes) {
  DecodedWaiting decoded;
  Waiting& waiting = decoded.waiting;
  std::size_t at = 0;
  // Records have a fixed size, so one that is passed over does not shift those after it.
  for (; at + kWaitingRecordSize <= bytes.size(); at += kWaitingRecordSize) {
    const std::string r = bytes.substr(at, kWaitingRecordSize);
    const auto kind = static_cast<std::uint8_t>(r[0]);
    // The way through the unsigned 32-bit type brings a negative score back: -5 is stored as FB FF
    // FF FF.
    const auto score = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetNumber(r, 259, 4)));
    const std::uint64_t identity = GetNumber(r, 263, 8);
    const auto time = static_cast<std::int64_t>(GetNumber(r, 271, 8));
    // An identity of 0 means none, and a merge could not tell such an entry from one it already
    // has. Byte 279 is left zero by EncodeWaiting, so another value there marks a damaged record.
    if (identity == 0 || r[279] != 0 || kind < kScoreKind || kind > kEndedKind) {
      ++decoded.passedOver;
      continue;
    }
    if (kind == kScoreKind) {
      ScoreRecord record;
      std::copy(r.begin() + 1, r.begin() + 1 + static_cast<std::ptrdiff_t>(kScoreRecordSize), record.begin());
      const THighScore entry = DecodeScore(record);
      waiting.scores.push_back(PendingEntry{ShortString::From(entry.Name.View()), score, identity});
    } else if (kind == kEndedKind) {
      waiting.endedGames.push_back(identity);
    } else {
      waiting.ends.push_back(GameEnd{static_cast<GameEnd::Kind>(kind - 1), identity, time, score});
    }
  }
  // The loop stops at the end of the last whole record; what is left over is a record cut short.
  decoded.cutBytes = bytes.size() - at;
  return decoded;
}

bool WaitingFiles::ClaimOwn(std::vector<std::string>& problems) {
  for (int slot = 1; slot <= kWaitingSlots; ++slot) {
    // The claim comes before the look at the file, so that no copy respecting claims changes it in
    // between.
    if (!claims_.Claim(slot)) continue;  // another copy's
    const std::string name = WaitingFileName(slot);
    const FileVerdict v = JudgeFile(name, kLargestWaitingFile);
    // Where claims cannot be made, a file there may be a running copy's.
    const bool usable = v.kind == FileVerdict::Kind::None ||
                        (v.kind == FileVerdict::Kind::Plain && v.own && v.writable && !claims_.Unsupported());
    if (usable) {
      own_ = slot;
      return true;
    }
    claims_.Release(slot);
    // Another user's plain file is that user's copy's; anything else is told.
    if (v.Bad()) {
      problems.push_back(Unusable(name, v, "this copy's scores wait in another"));
      // TakeLeft looks here so as not to tell of the same file twice.
      told_.push_back(name);
    }
  }
  return false;
}

void WaitingFiles::Write(const Waiting& waiting) {
  if (own_ == 0) return;
  const std::string name = WaitingFileName(own_);
  // No file means nothing waits, so an empty file is never written. The lstat keeps a file that
  // was never there from counting as a failure.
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

// Each slot returned stays claimed until Forget, so that no other copy takes the same entries
// meanwhile.
std::vector<WaitingFiles::Left> WaitingFiles::TakeLeft(std::vector<std::string>& problems) {
  std::vector<Left> left;
  // Without claims nothing tells a copy that ended from one still running:
  // what others left waits for a start that can tell.
  if (claims_.Unsupported()) return left;
  for (int slot = 1; slot <= kWaitingSlots; ++slot) {
    const std::string name = WaitingFileName(slot);
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) continue;
    // This copy's own slot may hold what a copy before it left there.
    if (slot != own_ && !claims_.Claim(slot)) continue;  // its copy is still running
    const FileRead read = ReadDataFile(name, kLargestWaitingFile);
    const auto release = [&] {
      // This copy goes on writing to its own slot, so the claim on it must outlast this call.
      if (slot != own_) claims_.Release(slot);
    };
    if (!read.ok) {
      release();
      const FileVerdict& v = read.verdict;
      if (v.kind == FileVerdict::Kind::NotPlain || v.kind == FileVerdict::Kind::ForeignLink) {
        if (slot != own_ && std::find(told_.begin(), told_.end(), name) == told_.end())
          problems.push_back(Unusable(name, v, "the scores of other copies wait in their own files"));
      } else if (v.own && v.Bad()) {
        const std::optional<std::string> aside = SetAside(name);
        problems.push_back(name + " " + v.Why() + (aside ? ": it was set aside as " + *aside : std::string(": it is left as it is")) +
                           ", and what it held waits for nobody.");
      }
      continue;
    }
    if (!read.verdict.own) {  // another user's: that user's to take
      release();
      continue;
    }
    const DecodedWaiting decoded = DecodeWaiting(read.bytes);
    Left l{slot, decoded.waiting, decoded.Damaged()};
    if (l.damaged) {
      // Its bytes are kept for the player under a name of their own; what
      // could be read is taken as any copy's.
      const std::optional<std::string> aside = LinkAside(name);
      std::string what = name + " was damaged";
      // When a file has both faults, only the cut is told.
      if (decoded.cutBytes) what += " (its last record was cut short)";
      else what += " (" + std::to_string(decoded.passedOver) + (decoded.passedOver == 1 ? " record" : " records") + " could not be read)";
      problems.push_back(what + ": what could be read is kept" + (aside ? ", and the file was set aside as " + *aside : std::string()) +
                         ".");
    }
    left.push_back(std::move(l));
  }
  return left;
}

void WaitingFiles::Forget(const Left& left) {
  if (left.slot == own_) return;  // written anew by this copy
  ::unlink(WaitingFileName(left.slot).c_str());
  // Released only after the file is gone: the other way round, another copy could claim the slot
  // and write its file just before the unlink removed it.
  claims_.Release(left.slot);
}

// Only reads and claims nothing, so the files of running copies count too. Files that cannot be
// used are passed over without a word, and an identity may appear twice.
std::vector<std::uint64_t> WaitingFiles::EndedGames() {
  std::vector<std::uint64_t> ended;
  for (int slot = 1; slot <= kWaitingSlots; ++slot) {
    const std::string name = WaitingFileName(slot);
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) continue;
    const FileRead read = ReadDataFile(name, kLargestWaitingFile);
    if (!read.ok || !read.verdict.own) continue;
    const Waiting w = DecodeWaiting(read.bytes).waiting;
    ended.insert(ended.end(), w.endedGames.begin(), w.endedGames.end());
    // A game won or lost has ended as well; a reset's identity belongs to no game.
    for (const GameEnd& end : w.ends)
      if (end.kind != GameEnd::Kind::Reset) ended.push_back(end.identity);
  }
  return ended;
}

}  // namespace corvale

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/recordfile.h"
#include "scores/datafiles.h"

namespace corvale {

// A game's end (or a reset of the statistics) that no save has written to
// the statistics yet: its identity (the game's, or the reset's own), when
// it came, and how the game ended.
struct GameEnd {
  enum class Kind : std::uint8_t { Won = 1, Lost = 2, Reset = 3 };
  Kind kind = Kind::Lost;
  std::uint64_t identity = 0;
  std::int64_t time = 0;  // seconds since 1970
  std::int32_t score = 0;
  friend bool operator==(const GameEnd&, const GameEnd&) = default;
};

// What one copy has waiting to be saved: its high-score entries, its game
// ends, and the identities of its games that ended (counted or not) while
// their kept files may still lie in the folder, so that no start resumes a
// game that has ended.
struct Waiting {
  std::vector<PendingEntry> scores;
  std::vector<GameEnd> ends;
  std::vector<std::uint64_t> endedGames;
  bool Empty() const { return scores.empty() && ends.empty() && endedGames.empty(); }
  friend bool operator==(const Waiting&, const Waiting&) = default;
};

// The slots of the waiting files: "corvale.wait.1" to "corvale.wait.128",
// one for each copy running, claimed in ".corvale.slots" (SlotClaims).
// Fixed names, so that a folder that may be written but not listed finds
// them too; none has the shape of a temporary file.
inline constexpr int kWaitingSlots = 128;
inline constexpr const char* kSlotsFileName = ".corvale.slots";
std::string WaitingFileName(int slot);

// The claims file for the slots of this copy's files: ".corvale.slots",
// or, when that cannot be used (not a plain file, another user's link or a
// file of theirs this user may not read), ".corvale.slots.UID" for this
// user's own copies (which only ever play and take this user's own
// files). `problems` says why the first could not be used.
std::unique_ptr<SlotClaims> OpenClaims(std::vector<std::string>& problems);

// A waiting file: records of 280 bytes, one for each thing waiting. Byte 0
// is the kind (1 a score entry, 2 a game won, 3 a game lost, 4 a reset of
// the statistics, 5 a game that ended); a score entry's record of
// "corvale.dat" follows (258 bytes, its identity in it where there is
// room), then its full score (4 bytes), the identity (8), the time (8) and
// one byte that is 0; numbers little-endian. Versions before kind 5 pass
// such records over.
inline constexpr std::size_t kWaitingRecordSize = 280;
std::string EncodeWaiting(const Waiting& waiting);
// What a waiting file's bytes hold, and how much of them could not be read:
// records that are not of this shape (an identity of 0, a kind no version
// wrote), and bytes at the end too few for a record (a write cut short).
struct DecodedWaiting {
  Waiting waiting;
  int passedOver = 0;
  std::size_t cutBytes = 0;
  bool Damaged() const { return passedOver > 0 || cutBytes > 0; }
};
DecodedWaiting DecodeWaiting(const std::string& bytes);

// The largest waiting file there can be: a record for every entry, end and
// ended game a copy could have waiting, with room to spare.
inline constexpr std::size_t kLargestWaitingFile = 1u << 24;

// This copy's own waiting file, and the ones copies that ended left.
class WaitingFiles {
 public:
  explicit WaitingFiles(SlotClaims& claims) : claims_(claims) {}

  // Claims this copy's slot: the first that no other copy holds and whose
  // file is absent or a plain file of this user's. A slot whose file cannot
  // be used (not a plain file, another user's link or file) is passed over,
  // and `problems` says so. False when none can be had (then nothing waits
  // in a file of this copy's).
  bool ClaimOwn(std::vector<std::string>& problems);
  int Own() const { return own_; }

  // Replaces this copy's waiting file with `waiting`, flushed; removes it
  // when nothing waits. Raises the file's error.
  void Write(const Waiting& waiting);

  // What the slots no running copy holds have waiting in this user's own
  // files, this copy's own among them (a copy before it may have left
  // something there); each is claimed until Forget. Another user's file is
  // that user's to take; a file that cannot be read, or one damaged, is
  // told in `problems` (what could be read of a damaged one is taken, and
  // the file is set aside at Forget).
  struct Left {
    int slot = 0;
    Waiting waiting;
    bool damaged = false;
  };
  std::vector<Left> TakeLeft(std::vector<std::string>& problems);
  // The slot's entries are safe elsewhere now: its file goes (a damaged one
  // is set aside), and the slot (this copy's own stays, to be written anew).
  void Forget(const Left& left);

  // Every game that ended that any waiting file holds (read only).
  static std::vector<std::uint64_t> EndedGames();

 private:
  SlotClaims& claims_;
  int own_ = 0;
  std::vector<std::string> told_;  // the files already said to be unusable
};

}  // namespace corvale

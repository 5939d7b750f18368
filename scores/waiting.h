#pragma once

#include <cstdint>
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

// What one copy has waiting to be saved.
struct Waiting {
  std::vector<PendingEntry> scores;
  std::vector<GameEnd> ends;
  bool Empty() const { return scores.empty() && ends.empty(); }
  friend bool operator==(const Waiting&, const Waiting&) = default;
};

// The slots of the waiting files: "corvale.wait.1" to "corvale.wait.128",
// one for each copy running, claimed in ".corvale.slots" (SlotClaims).
// Fixed names, so that a folder that may be written but not listed finds
// them too; none has the shape of a temporary file.
inline constexpr int kWaitingSlots = 128;
inline constexpr const char* kSlotsFileName = ".corvale.slots";
std::string WaitingFileName(int slot);

// A waiting file: records of 280 bytes, one for each thing waiting. Byte 0
// is the kind (1 a score entry, 2 a game won, 3 a game lost, 4 a reset of
// the statistics); a score entry's record of "corvale.dat" follows (258
// bytes, its identity in it where there is room), then its full score (4
// bytes), the identity (8), the time (8) and one byte that is 0; numbers
// little-endian. A record that is not of this shape is passed over.
inline constexpr std::size_t kWaitingRecordSize = 280;
std::string EncodeWaiting(const Waiting& waiting);
Waiting DecodeWaiting(const std::string& bytes);

// This copy's own waiting file, and the ones copies that ended left.
class WaitingFiles {
 public:
  explicit WaitingFiles(SlotClaims& claims) : claims_(claims) {}

  // Claims this copy's slot: the first that no other copy holds. False
  // when none can be had (then nothing waits in a file of this copy's).
  bool ClaimOwn();
  int Own() const { return own_; }

  // Replaces this copy's waiting file with `waiting`, flushed; removes it
  // when nothing waits. Raises the file's error.
  void Write(const Waiting& waiting);

  // What the slots no running copy holds have waiting, this copy's own
  // among them (a copy before it may have left something there); each is
  // claimed until Forget. A file that cannot be read is left alone.
  struct Left {
    int slot = 0;
    Waiting waiting;
  };
  std::vector<Left> TakeLeft();
  // The slot's entries are safe elsewhere now: its file goes, and the slot
  // (this copy's own stays, to be written anew).
  void Forget(const Left& left);

 private:
  SlotClaims& claims_;
  int own_ = 0;
};

}  // namespace corvale

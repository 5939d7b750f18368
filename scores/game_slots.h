#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/recordfile.h"

namespace corvale {

// The games kept for the next start: "corvale.game.1" to "corvale.game.16"
// beside the scores (fixed names, found without listing the folder), each
// a game file (game/game_file.h). A copy that plays a kept game holds its
// slot (a claim in ".corvale.slots", let go when the copy ends however it
// ends), so that a second copy started meanwhile never takes the same
// game, and one that dies leaves it to the next start.
inline constexpr int kGameSlots = 16;
std::string GameFileName(int slot);

class GameSlots {
 public:
  explicit GameSlots(const std::string& claimsFile);

  // At the start: the newest kept game that no running copy holds, read
  // and checked; its slot is this copy's from now on. A file that fails
  // is put aside as "corvale.game.N.bad", and `problems` says so (once).
  struct Taken {
    Game game;
    int slot = 0;
  };
  std::optional<Taken> TakeNewest(std::vector<std::string>& problems);

  // The slot this copy keeps its game in: the one it took, else a free
  // one (no game in it, no copy holding it), else the one whose game was
  // kept longest ago; 0 when none can be claimed.
  int SlotForKeeping();
  int Held() const { return held_; }

 private:
  SlotClaims claims_;
  int held_ = 0;
};

}  // namespace corvale

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/recordfile.h"

namespace corvale {

// The games kept for the next start: "corvale.game.1" to "corvale.game.16"
// beside the scores (fixed names, found without listing the folder), each
// a game file (game/game_file.h). A copy that plays a kept game holds its
// slot (a claim in the claims file, let go when the copy ends however it
// ends), so that a second copy started meanwhile never takes the same
// game, and one that dies leaves it to the next start. A copy plays and
// replaces only this user's own files: another user's game in a shared
// folder is that user's, and a kept game is never written over by another.
inline constexpr int kGameSlots = 16;
std::string GameFileName(int slot);

class GameSlots {
 public:
  explicit GameSlots(SlotClaims& claims) : claims_(claims) {}

  // At the start: the newest kept game of this user's that no running copy
  // holds and that has not ended (a game whose identity is in `ended` left
  // its file behind when its copy was stopped: the file goes), read and
  // checked; its slot is this copy's from now on. A file that fails is put
  // aside (NAME.bad, NAME.bad.2, ...) when it is the player's, left as it
  // is when not, and `problems` says so (once for each).
  struct Taken {
    Game game;
    int slot = 0;
  };
  std::optional<Taken> TakeNewest(const std::vector<std::uint64_t>& ended, std::vector<std::string>& problems);

  // The slot this copy keeps its game in: the one it holds, else a free one
  // (nothing at its name, no copy holding it); 0 when every slot is held
  // by a kept game or another copy (nothing is written over).
  int SlotForKeeping();
  int Held() const { return held_; }
  // How many slots hold another game (or are held by another copy).
  int OthersKept() const;

  // Whether a kept file of the game of `identity` lies in any slot (read
  // only, whoever holds the slot).
  static bool HoldsGame(std::uint64_t identity);

  // The place in the order of kept games for a game kept now: after every
  // game kept here (the newest is resumed first, whatever the clock says).
  std::int64_t NextOrder() const;

 private:
  SlotClaims& claims_;
  int held_ = 0;
};

}  // namespace corvale

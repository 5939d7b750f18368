/*
 * Picks which kept game a starting copy resumes and which slot it then keeps its own game in. A
 * slot's file is read only once its claim is had, so running copies do not share one. Both
 * searches end with at most one claim, remembered in held_, and release the others they took; a
 * resumed game is therefore kept in the slot it came from.
 */
#include "scores/game_slots.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/game_file.h"

namespace corvale {
namespace {

// Slot 3, for example, is claim 1003.
constexpr int kFirstClaim = 1000;  // game slots' claims after the waiting files'

// lstat does not follow links, so a dangling link still counts as present.
bool Present(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

}  // namespace

std::string GameFileName(int slot) { return "corvale.game." + std::to_string(slot); }

GameSlots::GameSlots(const std::string& claimsFile) : claims_(claimsFile) {}

std::optional<GameSlots::Taken> GameSlots::TakeNewest(std::vector<std::string>& problems) {
  struct Candidate {
    int slot;
    std::string text;
    std::int64_t savedAt;
  };
  std::vector<Candidate> candidates;
  for (int slot = 1; slot <= kGameSlots; ++slot) {
    const std::string name = GameFileName(slot);
    if (!Present(name) || !claims_.Claim(kFirstClaim + slot)) continue;  // none, or a running copy's
    std::string text, why;
    if (!ReadSmallFile(name, kLargestGameFile, text, why)) {
      claims_.Release(kFirstClaim + slot);
      continue;  // read again at the next start
    }
    // A text without a save time sorts behind all that have one from 0 up.
    const std::int64_t savedAt = GameFileSavedAt(text).value_or(-1);
    candidates.push_back(Candidate{slot, std::move(text), savedAt});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.savedAt > b.savedAt; });
  std::optional<Taken> taken;
  for (const Candidate& c : candidates) {
    if (taken) {
      claims_.Release(kFirstClaim + c.slot);  // it waits for another start
      continue;
    }
    std::string why;
    if (auto read = ReadGameFile(c.text, why)) {
      taken = Taken{std::move(read->game), c.slot};
      held_ = c.slot;
      continue;
    }
    const std::string name = GameFileName(c.slot), aside = name + ".bad";
    // The rename frees the slot's name, and replaces an earlier ".bad" file of that slot; the loop
    // then tries the next newest game.
    if (std::rename(name.c_str(), aside.c_str()) == 0)
      problems.push_back("The game kept in " + name + " could not be resumed: " + why + ". It was put aside as " +
                         aside + ".");
    else
      problems.push_back("The game kept in " + name + " could not be resumed: " + why + ".");
    claims_.Release(kFirstClaim + c.slot);
  }
  return taken;
}

// Returns 0 when no slot can be claimed; held_ stays 0 then, so the next call searches again.
int GameSlots::SlotForKeeping() {
  if (held_) return held_;
  int oldest = 0;
  std::int64_t oldestAt = std::numeric_limits<std::int64_t>::max();
  for (int slot = 1; slot <= kGameSlots; ++slot) {
    if (!claims_.Claim(kFirstClaim + slot)) continue;
    if (!Present(GameFileName(slot))) {
      if (oldest) claims_.Release(kFirstClaim + oldest);
      held_ = slot;
      return slot;
    }
    std::string text, why;
    const std::int64_t at = ReadSmallFile(GameFileName(slot), 4096 * 1024, text, why)
                                ? GameFileSavedAt(text).value_or(0)
                                : 0;
    // With all slots full, times 50, 20, 30 claim slot 1, swap it for 2, and release 3. On a tie
    // the lower slot stays.
    if (at < oldestAt) {
      if (oldest) claims_.Release(kFirstClaim + oldest);
      oldest = slot;
      oldestAt = at;
    } else {
      claims_.Release(kFirstClaim + slot);
    }
  }
  held_ = oldest;
  return oldest;
}

}  // namespace corvale

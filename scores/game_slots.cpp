/*
 * Keeps games in progress in numbered slot files and finds the one to resume at the next start. A
 * slot's claim is taken before its file is read for resuming or its number given out for keeping,
 * and held_ remembers the slot this copy goes on using. The counting and ordering queries at the
 * end take no claims, so they see running copies' files too.
 */
#include "scores/game_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "game/game_file.h"

namespace corvale {
namespace {

// Slot 3 is claimed as 1003.
constexpr int kFirstClaim = 1000;  // game slots' claims after the waiting files'

// lstat does not follow links, so even a dangling link makes a slot count as occupied.
bool Present(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

}  // namespace

std::string GameFileName(int slot) { return "corvale.game." + std::to_string(slot); }

std::optional<GameSlots::Taken> GameSlots::TakeNewest(const std::vector<std::uint64_t>& ended,
                                                      std::vector<std::string>& problems) {
  struct Candidate {
    int slot;
    std::string text;
    std::int64_t order;
  };
  std::vector<Candidate> candidates;
  // With `ours` false, or when SetAside gives no new name, the message says that the file stays.
  const auto badFile = [&](const std::string& name, const FileVerdict& v, bool ours) {
    std::optional<std::string> aside;
    if (ours) aside = SetAside(name);
    problems.push_back("The game kept in " + name + " could not be resumed: it " + v.Why() +
                       (aside ? ". It was set aside as " + *aside + "." : ". It is left as it is."));
  };
  for (int slot = 1; slot <= kGameSlots; ++slot) {
    const std::string name = GameFileName(slot);
    // Presence is tested first, so an empty slot is never claimed here. Once claimed, a slot is
    // either released before the loop goes on or becomes a candidate.
    if (!Present(name) || !claims_.Claim(kFirstClaim + slot)) continue;  // none, or a running copy's
    const FileRead read = ReadDataFile(name, kLargestGameFile);
    if (!read.ok || !read.verdict.own) {
      claims_.Release(kFirstClaim + slot);
      const FileVerdict& v = read.verdict;
      // Another user's game is theirs; what is no game file of the
      // player's is said (and the player's own set aside).
      if (v.Bad()) badFile(name, v, v.own && (v.kind == FileVerdict::Kind::TooLarge || v.kind == FileVerdict::Kind::Unreadable));
      continue;
    }
    std::string why;
    std::optional<ReadGame> game = ReadGameFile(read.bytes, why);
    if (!game) {
      // Moved while the claim is still held; the release comes after.
      const std::optional<std::string> aside = SetAside(name);
      problems.push_back("The game kept in " + name + " could not be resumed: " + why +
                         (aside ? ". It was set aside as " + *aside + "." : "."));
      claims_.Release(kFirstClaim + slot);
      continue;
    }
    if (std::find(ended.begin(), ended.end(), game->game.Id()) != ended.end()) {
      // Its end is recorded: the game is over, whatever its file says.
      ::unlink(name.c_str());
      claims_.Release(kFirstClaim + slot);
      continue;
    }
    candidates.push_back(Candidate{slot, read.bytes, game->savedAt});
  }
  // Highest order first: of 4, 9 and 7, the game with 9 is taken and the slots of 7 and 4 are
  // released.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.order > b.order; });
  std::optional<Taken> taken;
  for (const Candidate& c : candidates) {
    if (taken) {
      claims_.Release(kFirstClaim + c.slot);  // it waits for another start
      continue;
    }
    std::string why;
    // The same text was parsed successfully above, so the result is dereferenced without a test.
    taken = Taken{std::move(ReadGameFile(c.text, why)->game), c.slot};
    // This claim is kept, and SlotForKeeping then returns the same slot, so the resumed game goes
    // on in its own file.
    held_ = c.slot;
  }
  return taken;
}

// Returns 0 when no slot can be both claimed and found empty.
int GameSlots::SlotForKeeping() {
  if (held_) return held_;
  for (int slot = 1; slot <= kGameSlots; ++slot) {
    if (!claims_.Claim(kFirstClaim + slot)) continue;
    // Tested under the claim; an occupied slot is given back and the next one tried.
    if (!Present(GameFileName(slot))) {
      held_ = slot;
      return slot;
    }
    claims_.Release(kFirstClaim + slot);
  }
  return 0;
}

// While held_ is 0, every occupied slot counts.
int GameSlots::OthersKept() const {
  int others = 0;
  for (int slot = 1; slot <= kGameSlots; ++slot)
    if (slot != held_ && Present(GameFileName(slot))) ++others;
  return others;
}

namespace {

// The first lines of the game file in `slot`, which name its game and its
// place in the order; nothing for a slot with no plain file.
std::optional<std::string> HeadOf(int slot) {
  const FileVerdict v = JudgeFile(GameFileName(slot), kLargestGameFile);
  if (v.kind != FileVerdict::Kind::Plain) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since it was judged.
  const int fd = ::open(v.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string head(4096, '\0');
  const ssize_t n = ::read(fd, head.data(), head.size());
  ::close(fd);
  if (n <= 0) return std::nullopt;
  head.resize(static_cast<std::size_t>(n));
  return head;
}

}  // namespace

// Kept orders 3 and 8 give 9; with none readable the result is 1.
std::int64_t GameSlots::NextOrder() const {
  std::int64_t last = 0;
  for (int slot = 1; slot <= kGameSlots; ++slot)
    if (const std::optional<std::string> head = HeadOf(slot))
      if (const std::optional<std::int64_t> order = GameFileSavedAt(*head)) last = std::max(last, *order);
  return last + 1;
}

bool GameSlots::HoldsGame(std::uint64_t identity) {
  for (int slot = 1; slot <= kGameSlots; ++slot)
    if (const std::optional<std::string> head = HeadOf(slot))
      if (GameFileIdentity(*head) == identity) return true;
  return false;
}

}  // namespace corvale

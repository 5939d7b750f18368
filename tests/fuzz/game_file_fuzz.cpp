// A kept game as any text at all: the reader either refuses it or gives a
// game whose tables keep the rules, whose steps can be taken back to the
// table it was dealt and made again to the table read, and which is
// written out and read back unchanged.

#include <cstdlib>
#include <string>

#include "game/game_file.h"

using namespace corvale;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  std::optional<ReadGame> read = ReadGameFile(text, why);
  if (!read) {
    Check(!why.empty());
    return 0;
  }
  Game& game = read->game;
  Check(GameFileSavedAt(text) == read->savedAt);
  Check(CheckTable(game.Table(), why) && CheckTable(game.DealtTable(), why));

  const std::string written = WriteGameFile(game, read->savedAt);
  std::optional<ReadGame> again = ReadGameFile(written, why);
  Check(again && WriteGameFile(again->game, again->savedAt) == written);

  // Every step back to the deal, then all of them again as one.
  while (game.CanRedo()) game.Redo();
  const TableState last = game.Table();
  const std::size_t steps = game.UndoHistory().size();
  Check(game.UndoSteps(steps).size() == steps);
  Check(SameTable(game.Table(), game.DealtTable()));
  Check(game.Redo().size() == steps && SameTable(game.Table(), last));
  return 0;
}

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/moves.h"
#include "game/table.h"

namespace corvale {

// The table as screen readers know it: its places in reading order (the
// grid row by row, left to right, the no places left out, then the reserve
// cards from the top), and what readers were last told of them. After each
// event the window asks what changed since, and sends exactly that.
class SpokenTable {
 public:
  // The fourteen grid places, before the reserve in the reading order.
  static constexpr int kGridPlaces = 14;

  static Place PlaceAt(int index);
  // The index of a place in the reading order, or -1 (a no place, none,
  // or a reserve position 0).
  static int IndexOf(Place place);
  static int PlaceCount(const TableState& table) { return kGridPlaces + table.ReserveCount; }
  // The name of each place in reading order (display/names.h PlaceName).
  static std::vector<std::string> Names(const TableState& table, const THand& hand, bool dealt);

  // What was told of the places since the last Update (or Reset).
  struct Changes {
    // Places that went and came at index `from`: reserve cards, as
    // themselves (the ones that went with the names they had), so that a
    // card that leaves is told as that card and the ones after it move up.
    struct Replaced {
      int from = 0;
      std::vector<std::string> went;
      int came = 0;
    };
    std::optional<Replaced> replaced;
    std::vector<int> renamed;        // places whose name changed, in reading order
    // The place a held hand came from (the selection): the one no longer
    // selected, and the one selected now; -1 for none. Both -1 when the
    // selection stayed.
    int deselected = -1;
    int selected = -1;
    bool focusMoved = false;  // the focus is on another place (or the table) now
    bool Empty() const {
      return !replaced && renamed.empty() && deselected < 0 && selected < 0 && !focusMoved;
    }
  };

  // Readers know the table as it is now, the focus on `focused` (-1: the
  // table itself): told as changes from here on.
  void Reset(const TableState& table, const THand& hand, bool dealt, int focused);
  // The changes from what was told to the table as it is now, which from
  // then on is what was told. The reserve cards that went or came are told
  // first (the run of cards that differs between the reserve as it was told
  // and as it is), then every name that changed, the selection, the focus.
  Changes Update(const TableState& table, const THand& hand, bool dealt, int focused);

  const std::vector<std::string>& Told() const { return names_; }
  int Focused() const { return focused_; }

 private:
  std::vector<std::string> names_;
  std::vector<TCard> reserve_;  // the reserve's cards as they were told
  int focused_ = -1;
  int selected_ = -1;
};

}  // namespace corvale

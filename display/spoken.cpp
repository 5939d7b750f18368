/*
 * Works out what a screen reader must be told after an event by comparing the table with a stored
 * copy of what was last told. Reset fills that copy without reporting anything and must come
 * before the first Update; each Update then reports the differences and replaces the copy. Reserve
 * changes are applied to the stored names first, so that old and new names line up by index.
 */
#include "display/spoken.h"

#include <algorithm>
#include <iterator>

#include "display/names.h"

namespace corvale {
namespace {

// Column first, then row; (2,1) and (3,1) are left out.
constexpr Place kGridOrder[] = {{1, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3},
                                {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
static_assert(std::size(kGridOrder) == SpokenTable::kGridPlaces);

int SelectedOf(const THand& hand) { return hand.Dragging ? SpokenTable::IndexOf(Place{hand.SrcCol, hand.SrcRow}) : -1; }

std::vector<TCard> ReserveOf(const TableState& table) {
  return std::vector<TCard>(table.Deck.begin(), table.Deck.begin() + table.ReserveCount);
}

}  // namespace

Place SpokenTable::PlaceAt(int index) {
  // The index must not be negative. Reserve positions follow the grid: index 14 is row 1, and
  // IndexOf turns row 3 back into 16.
  if (index < kGridPlaces) return kGridOrder[index];
  return Place{static_cast<std::int16_t>(kReserveColumn), static_cast<std::int16_t>(index - kGridPlaces + 1)};
}

int SpokenTable::IndexOf(Place place) {
  if (place.Col == kReserveColumn) return place.Row >= 1 ? kGridPlaces + place.Row - 1 : -1;
  for (int i = 0; i < kGridPlaces; ++i)
    if (kGridOrder[i] == place) return i;
  return -1;
}

std::vector<std::string> SpokenTable::Names(const TableState& table, const THand& hand, bool dealt) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(PlaceCount(table)));
  for (int i = 0; i < PlaceCount(table); ++i) {
    const Place p = PlaceAt(i);
    names.push_back(PlaceName(table, hand, p.Col, p.Row, dealt));
  }
  return names;
}

void SpokenTable::Reset(const TableState& table, const THand& hand, bool dealt, int focused) {
  names_ = Names(table, hand, dealt);
  reserve_ = ReserveOf(table);
  focused_ = focused;
  selected_ = SelectedOf(hand);
}

SpokenTable::Changes SpokenTable::Update(const TableState& table, const THand& hand, bool dealt, int focused) {
  Changes changes;
  std::vector<std::string> names = Names(table, hand, dealt);
  std::vector<TCard> reserve = ReserveOf(table);
  const std::size_t shorter = std::min(reserve.size(), reserve_.size());
  std::size_t same = 0, sameEnd = 0;
  while (same < shorter && reserve[same] == reserve_[same]) ++same;
  // The limit `shorter - same` keeps a card from counting in both the common start and the common
  // end. Going from A B C D to A C D gives same 1 and sameEnd 2, so one card went and none came,
  // at index 15.
  while (sameEnd < shorter - same && reserve[reserve.size() - 1 - sameEnd] == reserve_[reserve_.size() - 1 - sameEnd])
    ++sameEnd;
  const int went = static_cast<int>(reserve_.size() - same - sameEnd);
  const int came = static_cast<int>(reserve.size() - same - sameEnd);
  if (went > 0 || came > 0) {
    const int from = kGridPlaces + static_cast<int>(same);
    const auto at = [from](std::vector<std::string>& v) { return v.begin() + from; };
    // The old names are copied out before the erase below destroys them.
    changes.replaced = Changes::Replaced{from, std::vector<std::string>(at(names_), at(names_) + went), came};
    names_.erase(at(names_), at(names_) + went);
    names_.insert(at(names_), at(names), at(names) + came);
    // What was told of places after them is told of the place they moved to.
    const auto follow = [&](int& index) {
      // In that example index 17 becomes 16, while index 15, the card that went, becomes -1.
      if (index >= from + went) {
        index += came - went;
      } else if (index >= from) {
        index = -1;
      }
    };
    follow(selected_);
    follow(focused_);
  }
  reserve_ = std::move(reserve);
  // Both lists now have the same length. Cards that just came already carry their new names and
  // are not reported again, but a changed reserve total renames the others.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != names_[i]) changes.renamed.push_back(static_cast<int>(i));
  names_ = std::move(names);
  const int selected = SelectedOf(hand);
  if (selected != selected_) {
    // Already shifted by `follow`, so it is an index in the new order, or -1 if that card went.
    changes.deselected = selected_;
    changes.selected = selected;
    selected_ = selected;
  }
  if (focused != focused_) {
    focused_ = focused;
    changes.focusMoved = true;
  }
  return changes;
}

}  // namespace corvale

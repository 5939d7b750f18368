#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace corvale {

// One card. Suit 1 spade, 2 heart, 3 club, 4 diamond; Rank 1 Ace .. 13 King.
// The zero card (0, 0) is no card; it is seen only before the first deal.
struct TCard {
  std::int8_t Suit = 0;
  std::int8_t Rank = 0;

  friend bool operator==(const TCard&, const TCard&) = default;
};

constexpr std::int8_t kSpade = 1;
constexpr std::int8_t kHeart = 2;
constexpr std::int8_t kClub = 3;
constexpr std::int8_t kDiamond = 4;
constexpr std::int8_t kAce = 1;
constexpr std::int8_t kTen = 10;
constexpr std::int8_t kJack = 11;
constexpr std::int8_t kQueen = 12;
constexpr std::int8_t kKing = 13;

// A fixed array indexed First..Last, so that the table reads as the game
// describes it (Deck[1] .. Deck[52], Arena[Col][Row] with 1-based indexes).
template <typename T, int First, int Last>
class Array1 {
 public:
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;

  constexpr T& operator[](int i) {
    assert(i >= First && i <= Last);
    return items_[static_cast<std::size_t>(i - First)];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= First && i <= Last);
    return items_[static_cast<std::size_t>(i - First)];
  }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const Array1&, const Array1&) = default;

 private:
  std::array<T, Last - First + 1> items_{};
};

}  // namespace corvale

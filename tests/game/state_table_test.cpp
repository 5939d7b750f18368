#include <gtest/gtest.h>

#include <vector>

#include "game/state_table.h"

namespace corvale {
namespace {

StateKey Key(std::uint64_t n) { return StateKey{n * 0x9E3779B97F4A7C15ull + 7, n & StateTable::kKeyMask}; }

TEST(StateTable, HoldsEachKeyOnceAndGrowsKeepingThem) {
  StateTable table;
  const std::size_t first = table.Capacity();
  for (std::uint64_t n = 0; n < 100000; ++n) EXPECT_TRUE(table.Insert(Key(n)));
  EXPECT_EQ(table.Size(), 100000u);
  EXPECT_GE(table.Capacity(), 2 * table.Size());  // never more than half full
  EXPECT_GT(table.Capacity(), first);
  for (std::uint64_t n = 0; n < 100000; ++n) ASSERT_TRUE(table.Contains(Key(n))) << n;
  EXPECT_FALSE(table.Insert(Key(42)));
  EXPECT_FALSE(table.Contains(Key(100000)));
  // Keys that differ in one word only are two keys.
  EXPECT_TRUE(table.Insert(StateKey{Key(5).a, Key(6).b}));
}

TEST(StateTable, ANewSearchStartsEmptyAndATableGrownLargeIsMadeSmall) {
  StateTable table;
  for (std::uint64_t n = 0; n < 10000; ++n) table.Insert(Key(n));
  const std::size_t capacity = table.Capacity();
  const std::size_t bytes = table.Bytes();
  table.NewSearch();
  EXPECT_EQ(table.Size(), 0u);
  // The slots stay allocated, but the search starts on a few of them.
  EXPECT_EQ(table.Bytes(), bytes);
  EXPECT_LT(table.Capacity(), capacity);
  for (std::uint64_t n = 0; n < 10000; ++n) ASSERT_FALSE(table.Contains(Key(n)));
  // It grows over the kept slots, with no new memory, and finds every key.
  for (std::uint64_t n = 20000; n < 25000; ++n) ASSERT_TRUE(table.Insert(Key(n)));
  EXPECT_EQ(table.Bytes(), bytes);
  EXPECT_GE(table.Capacity(), 2 * table.Size());
  for (std::uint64_t n = 20000; n < 25000; ++n) ASSERT_TRUE(table.Contains(Key(n))) << n;
  for (std::uint64_t n = 0; n < 10000; ++n) ASSERT_FALSE(table.Contains(Key(n)));
  // None of the earlier search's keys is taken for one of this search's,
  // also once the growth has moved this search's keys over them.
  for (std::uint64_t n = 0; n < 10000; ++n) ASSERT_TRUE(table.Insert(Key(n))) << n;
  EXPECT_EQ(table.Size(), 15000u);
  table.NewSearch();
  EXPECT_TRUE(table.Insert(Key(3)));
  // Past the marks a search can have: the slots are cleared once, and it
  // goes on as before.
  for (int i = 0; i < 5000; ++i) {
    table.NewSearch();
    ASSERT_FALSE(table.Contains(Key(3))) << i;
    ASSERT_TRUE(table.Insert(Key(3)));
  }
  table.NewSearch(table.Bytes() - 1);
  EXPECT_LT(table.Bytes(), bytes);
}

TEST(StateTable, ErasingFromAClusterThatWrapsPastTheEndKeepsTheRestFound) {
  StateTable table;
  const std::size_t last = table.Capacity() - 1;
  // Keys whose first slot is the last one, and keys whose first slot is
  // the first one.
  std::vector<StateKey> atEnd, atStart;
  for (std::uint64_t n = 0; atEnd.size() < 3 || atStart.size() < 2; ++n) {
    const StateKey k = Key(n);
    if (table.HomeOf(k) == last && atEnd.size() < 3) atEnd.push_back(k);
    if (table.HomeOf(k) == 0 && atStart.size() < 2) atStart.push_back(k);
  }
  // The cluster: the last slot (an end key), then slot 0 (a start key, at
  // home), slot 1 (an end key, wrapped), slot 2 (a start key, pushed on).
  ASSERT_TRUE(table.Insert(atEnd[0]));
  ASSERT_TRUE(table.Insert(atStart[0]));
  ASSERT_TRUE(table.Insert(atEnd[1]));
  ASSERT_TRUE(table.Insert(atStart[1]));
  // The hole at the end: the start key at home stays, the wrapped end key
  // moves back into the hole.
  table.Erase(atEnd[0]);
  EXPECT_FALSE(table.Contains(atEnd[0]));
  EXPECT_TRUE(table.Contains(atStart[0]));
  EXPECT_TRUE(table.Contains(atEnd[1]));
  EXPECT_TRUE(table.Contains(atStart[1]));
  table.Erase(atStart[0]);
  EXPECT_TRUE(table.Contains(atEnd[1]));
  EXPECT_TRUE(table.Contains(atStart[1]));
  ASSERT_TRUE(table.Insert(atEnd[2]));
  table.Erase(atEnd[1]);
  EXPECT_TRUE(table.Contains(atEnd[2]));
  EXPECT_TRUE(table.Contains(atStart[1]));
  EXPECT_EQ(table.Size(), 2u);
  table.Erase(Key(999999));  // not there: nothing happens
  EXPECT_EQ(table.Size(), 2u);
}

}  // namespace
}  // namespace corvale

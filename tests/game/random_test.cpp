/*
 * Runs the seeded source against a twin with the same seed, and the scripted source against its
 * queue and then a seeded reference.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "game/random.h"

namespace corvale {
namespace {

TEST(Random, SeededSourceIsReproducibleAndInRange) {
  SeededRandom a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.Next(52);
    EXPECT_EQ(v, b.Next(52));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 52);
  }
  EXPECT_EQ(a.Next(1), 0);
  EXPECT_THROW(a.Next(0), std::invalid_argument);
}

TEST(Random, ScriptedSourceReturnsQueuedValuesThenFallsBack) {
  ScriptedRandom scripted;
  scripted.Queue(51);
  scripted.Queue(0);
  scripted.Seed(9);
  scripted.Randomize();  // never reseeds a script
  EXPECT_EQ(scripted.Next(52), 51);
  EXPECT_EQ(scripted.Next(52), 0);
  // Matching from the first draw shows that the two queued values used up nothing of the sequence
  // that seed 9 starts.
  SeededRandom reference(9);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(scripted.Next(52), reference.Next(52));

  scripted.Queue(52);
  EXPECT_THROW(scripted.Next(52), std::out_of_range);
}

}  // namespace
}  // namespace corvale

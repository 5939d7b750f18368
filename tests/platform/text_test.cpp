/*
 * Checks that all 256 byte values survive conversion to QString and back, and that unmappable
 * characters become question marks.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace corvale {
namespace {

TEST(Windows1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
}

TEST(Windows1252, MapsItsOwnCharactersAndReplacesOthers) {
  EXPECT_EQ(FromWindows1252("\x80\xE9\x9F"), QString::fromUtf8("€éŸ"));
  // The literal is split after \x80 because the hex escape would otherwise swallow the 5.
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("Zoë €5 — ok")), "Zo\xEB \x80" "5 \x97 ok");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("日本")), "??");
  EXPECT_EQ(ToWindows1252(QString::fromUtf8("a😀b")), "a?b");  // one character, one byte
}

}  // namespace
}  // namespace corvale

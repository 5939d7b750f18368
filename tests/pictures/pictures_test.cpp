/*
 * Loads built-in pictures and compares them pixel by pixel with rules and small drawings kept in
 * the tests. Colours reduces an image to the set of values it uses, so a test can limit or fix a
 * palette without knowing where each colour lies. ExpectFramed holds the outline shared by the two
 * card-sized pictures, which differ in their corner colour. Sizes are asserted before pixels are
 * read, so a picture of the wrong size ends the check early.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pictures/pictures.h"

namespace corvale {
namespace {

constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
constexpr QRgb kTable = 0xFF008000u, kBackCorner = 0xFF007F00u;

// Alpha is part of each value, so one colour at two opacities counts twice.
std::set<QRgb> Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

// The frame ring with cut corners: black but for three corner pixels each,
// and black pixels diagonally inside the corners.
void ExpectFramed(const QImage& face, QRgb corner) {
  // A failed assert leaves only this helper; the calling test goes on.
  ASSERT_EQ(face.size(), QSize(55, 80));
  for (int x = 0; x < 55; ++x) {
    for (int y : {0, 79}) {
      // Cuts (0,0) and (1,0) at the top left; the loop over y adds (0,1), which makes the three
      // pixels of that corner.
      const bool cut = x <= 1 || x >= 53;
      EXPECT_EQ(face.pixel(x, y), cut ? corner : kBlack) << x << "," << y;
    }
  }
  for (int y = 0; y < 80; ++y) {
    for (int x : {0, 54}) {
      const bool cut = y <= 1 || y >= 78;
      EXPECT_EQ(face.pixel(x, y), cut ? corner : kBlack) << x << "," << y;
    }
  }
  for (auto [x, y] : {std::pair{1, 1}, {53, 1}, {1, 78}, {53, 78}}) EXPECT_EQ(face.pixel(x, y), kBlack);
}

TEST(Pictures, FacesHaveTheFrameWithCutCorners) {
  const QImage back = LoadBuiltIn(BuiltInPicture::Face);
  ExpectFramed(back, kBackCorner);
  EXPECT_LE(Colours(back).size(), 256u);

  const QImage blank = LoadBuiltIn(BuiltInPicture::Blank);
  ExpectFramed(blank, kTable);
  EXPECT_EQ(Colours(blank), (std::set<QRgb>{kBlack, kWhite, kTable}));
  // Starts two pixels in, because the corner pixels at 1 and 53 are black.
  for (int y = 2; y < 78; ++y)
    for (int x = 2; x < 53; ++x) ASSERT_EQ(blank.pixel(x, y), kWhite) << x << "," << y;
}

TEST(Pictures, PipsAreExact) {
  struct Pip {
    BuiltInPicture picture;
    QRgb ink;
    std::vector<std::string> rows;
  };
  // Each string is a row of seven pixels, top row first: # is ink, a dot is white.
  const Pip pips[] = {
      {BuiltInPicture::Spade, kBlack, {"...#...", "..###..", ".#####.", "#######", "#######", "#######", ".#.#.#.", "..###.."}},
      {BuiltInPicture::Heart, kRed, {".##.##.", "###.###", "#######", "#######", "#######", ".#####.", "..###..", "...#..."}},
      {BuiltInPicture::Club, kBlack, {"...#...", "..###..", "..###..", ".#.#.#.", "#######", "#######", ".#.#.#.", "..###.."}},
      {BuiltInPicture::Diamond, kRed, {".......", "...#...", "..###..", ".#####.", ".#####.", "..###..", "...#...", "......."}},
  };
  for (const Pip& pip : pips) {
    const QImage image = LoadBuiltIn(pip.picture);
    ASSERT_EQ(image.size(), QSize(7, 8));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(image.pixel(x, y), pip.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? pip.ink : kWhite)
            << static_cast<int>(pip.picture) << " " << x << "," << y;
  }
}

TEST(Pictures, RankStripHoldsBlackThenRedGlyphs) {
  const QImage strip = LoadBuiltIn(BuiltInPicture::NumPic);
  ASSERT_EQ(strip.size(), QSize(91, 22));
  EXPECT_EQ(Colours(strip.copy(0, 0, 91, 11)), (std::set<QRgb>{kBlack, kWhite}));
  EXPECT_EQ(Colours(strip.copy(0, 11, 91, 11)), (std::set<QRgb>{kRed, kWhite}));
  // The red row is the black row recoloured, and every glyph has ink.
  for (int rank = 1; rank <= 13; ++rank) {
    int ink = 0;
    for (int y = 0; y < 11; ++y) {
      // Each rank has a cell seven pixels wide: rank 1 takes columns 0 to 6, rank 13 columns 84 to
      // 90, the last of the 91.
      for (int x = 7 * rank - 7; x < 7 * rank; ++x) {
        const bool black = strip.pixel(x, y) == kBlack;
        // Each half has just two colours, so this also matches white with white.
        EXPECT_EQ(black, strip.pixel(x, y + 11) == kRed) << rank << " " << x << "," << y;
        ink += black;
      }
    }
    EXPECT_GT(ink, 10) << "rank " << rank;
  }
}

TEST(Pictures, IconIs32By32In16Colours) {
  const QImage icon = LoadBuiltIn(BuiltInPicture::Icon);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const std::set<QRgb> standard16 = {
      0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
      0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  for (QRgb c : Colours(icon.convertToFormat(QImage::Format_ARGB32))) {
    // Only full transparency is skipped: the listed values are all opaque, so a half-transparent
    // pixel fails.
    if (qAlpha(c) == 0) continue;  // the transparent surround
    EXPECT_TRUE(standard16.count(c)) << std::hex << c;
  }
}

}  // namespace
}  // namespace corvale

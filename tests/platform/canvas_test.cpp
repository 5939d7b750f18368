/*
 * Draws on small in-memory bitmaps and compares single pixels with values worked out by hand. Pen
 * and brush are set first, then the shape is drawn through the Surface's canvas, then at() reads
 * the result. NotXorRectangle is held to the same combining rule, but has to return a picture of
 * its own and leave its source alone. QImage pixels carry an alpha byte that the colour constants
 * lack, so it is masked off or added where the two meet.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/canvas.h"
#include "platform/client_area.h"

namespace corvale {
namespace {

// A small surface whose pixels all start as one colour.
struct Surface {
  explicit Surface(int w, int h, TColor c = clGreen) { bitmap.SetSize(w, h); bitmap.Canvas().Fill(c); }
  TCanvas& canvas() { return bitmap.Canvas(); }
  TColor at(int x, int y) { return bitmap.Canvas().Pixel(x, y); }
  TBitmap bitmap;
};

TEST(Canvas, RectangleFramesWithThePenAndFillsWithTheBrush) {
  Surface s(10, 10, clWhite);
  s.canvas().Pen.Color = clBlack;
  s.canvas().Brush.Color = clGreen;
  s.canvas().Rectangle(2, 3, 7, 9);  // right and bottom exclusive
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 8;
      const bool frame = inside && (x == 2 || x == 6 || y == 3 || y == 8);
      EXPECT_EQ(s.at(x, y), frame ? clBlack : inside ? clGreen : clWhite) << x << "," << y;
    }
  }
}

TEST(Canvas, NotXorCombinesEveryPixelOnceAndTwiceRestores) {
  Surface s(20, 20);
  s.canvas().SetPixel(5, 5, RGB(0x12, 0x34, 0x56));  // a frame corner
  s.canvas().SetPixel(8, 8, RGB(0x80, 0x00, 0xFF));  // an interior pixel
  const QImage before = s.bitmap.Image().copy();
  // NotXor stores not(colour xor pixel). Doing it twice with the same colour gives the pixel back,
  // but only if one pass touches each pixel once: a corner drawn by two edges would already be
  // restored after the first Rectangle.
  s.canvas().Pen = TPen{clBlack, TPenMode::pmNotXor};
  s.canvas().Brush.Color = clGreen;
  s.canvas().Rectangle(5, 5, 15, 15);
  EXPECT_EQ(s.at(5, 5), RGB(0xED, 0xCB, 0xA9));           // not(black xor p): the complement
  // The complement also sets the bits above the colour, so the mask cuts it back to 24 bits.
  EXPECT_EQ(s.at(8, 8), ~(clGreen ^ RGB(0x80, 0, 0xFF)) & 0xFFFFFF);
  EXPECT_EQ(s.at(10, 10), clWhite);                        // over the table: white
  EXPECT_EQ(s.at(14, 10), ~clGreen & 0xFFFFFF);            // frame over the table
  s.canvas().Rectangle(5, 5, 15, 15);
  EXPECT_EQ(s.bitmap.Image(), before);
}

TEST(Canvas, DrawReplacesPixelsAndClipsAtTheEdges) {
  Surface s(8, 8);
  TBitmap stamp;
  stamp.SetSize(3, 3);
  stamp.Canvas().Fill(clRed);
  stamp.Canvas().SetPixel(0, 0, clBlack);
  s.canvas().Pen.Mode = TPenMode::pmNotXor;  // plays no part in Draw
  // Stamp pixel (1, 1) lands on (0, 0), and the black corner falls outside. Drawn at (6, 6), the
  // corner shows and the stamp's last row and column are cut off.
  s.canvas().Draw(-1, -1, stamp);
  s.canvas().Draw(6, 6, stamp);
  EXPECT_EQ(s.at(0, 0), clRed);
  EXPECT_EQ(s.at(1, 1), clRed);
  EXPECT_EQ(s.at(2, 2), clGreen);
  EXPECT_EQ(s.at(6, 6), clBlack);
  EXPECT_EQ(s.at(7, 7), clRed);
}

TEST(Canvas, CopyRectLeavesPixelsWhoseSourceIsOutside) {
  Surface source(4, 4, clRed);
  Surface dest(6, 6, clWhite);
  // Target x is source x + 2 and target y is source y - 1, so the source pixels that exist land on
  // columns 2..3 and rows 1..2.
  dest.canvas().CopyRect(Rect{1, 1, 4, 4}, source.canvas(), Rect{-1, 2, 2, 5});
  // Source columns -1..1 and rows 2..4: only columns 0..1 and rows 2..3 exist.
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x)
      EXPECT_EQ(dest.at(x, y), (x >= 2 && y <= 2) ? clRed : clWhite) << x << "," << y;
}

TEST(Canvas, StretchRepeatsAndDropsWholeRowsAndColumns) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, 0xFF000000u | clRed);
  picture.setPixel(1, 0, 0xFF000000u | clBlack);
  picture.setPixel(0, 1, 0xFF000000u | clWhite);
  picture.setPixel(1, 1, 0xFF000000u | clTeal);
  Surface s(6, 6);
  s.canvas().StretchDraw(Rect{1, 1, 5, 5}, picture);
  // Four target columns share two source columns: x = 1 and 2 show column 0, x = 3 and 4 show
  // column 1. Rows go the same way.
  const TColor expected[2][2] = {{clRed, clBlack}, {clWhite, clTeal}};
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) EXPECT_EQ(s.at(x, y), expected[(y - 1) / 2][(x - 1) / 2]) << x << "," << y;
  EXPECT_EQ(s.at(0, 0), clGreen);
  EXPECT_EQ(s.at(5, 5), clGreen);

  // Shrinking 6 columns into 3 keeps every second one.
  QImage wide(6, 1, QImage::Format_RGB32);
  for (int x = 0; x < 6; ++x) wide.setPixel(x, 0, 0xFF000000u | static_cast<QRgb>(x));
  Surface t(3, 1);
  t.canvas().StretchDraw(Rect{0, 0, 3, 1}, wide);
  // Target column x shows source column 2x + 1, the later one of each pair.
  EXPECT_EQ(t.at(0, 0), 1u);
  EXPECT_EQ(t.at(1, 0), 3u);
  EXPECT_EQ(t.at(2, 0), 5u);
}

TEST(Canvas, ReportsTheBoundsOfEveryChange) {
  Surface s(100, 100);
  std::vector<Rect> damage;
  // Set after the Surface has been filled, so that fill is not in the list.
  s.canvas().SetDamageListener([&](const Rect& r) { damage.push_back(r); });
  s.canvas().Rectangle(90, 90, 120, 95);
  s.canvas().SetPixel(3, 4, clRed);
  s.canvas().SetPixel(-3, 4, clRed);
  // The pixel at x = -3 is off the canvas, changes nothing and is not reported.
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_EQ(damage[0], (Rect{90, 90, 100, 95}));
  EXPECT_EQ(damage[1], (Rect{3, 4, 4, 5}));
}

TEST(DragOverlay, ShowsTheNotXorRectangleWithoutTouchingThePicture) {
  Surface s(100, 100);
  s.canvas().SetPixel(30, 30, clBlack);
  const QImage before = s.bitmap.Image().copy();
  const Rect drag{20, 10, 72, 90};
  const QImage overlay = NotXorRectangle(s.bitmap.Image(), QRect(0, 0, 100, 100), drag, clGreen);
  EXPECT_EQ(s.bitmap.Image(), before);
  auto px = [&](int x, int y) { return overlay.pixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(px(20, 10), ~clGreen & 0xFFFFFFu);  // frame: the complement
  EXPECT_EQ(px(71, 89), ~clGreen & 0xFFFFFFu);
  EXPECT_EQ(px(40, 50), clWhite);                // interior over the table
  // Black is 0, so the fill leaves the plain complement of the brush here.
  EXPECT_EQ(px(30, 30), ~(clGreen ^ clBlack) & 0xFFFFFFu);
  EXPECT_EQ(px(72, 50), clGreen);                // right is exclusive
  EXPECT_EQ(px(19, 50), clGreen);

  // Only a part of the picture: the same pixels, offset.
  const QImage part = NotXorRectangle(s.bitmap.Image(), QRect(60, 80, 20, 20), drag, clGreen);
  EXPECT_EQ(part.pixel(11, 9) & 0xFFFFFFu, ~clGreen & 0xFFFFFFu);   // (71, 89)
  EXPECT_EQ(part.pixel(5, 5) & 0xFFFFFFu, clWhite);                  // (65, 85)
}

}  // namespace
}  // namespace corvale

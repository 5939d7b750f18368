#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "display/drawing.h"
#include "display/geometry.h"
#include "game/deal.h"
#include "tests/display/busy_table.h"
#include "tests/support/image_print.h"

namespace corvale {
namespace {

constexpr int kWidth = 640;

// The window's surface as drawing sees it.
class FakeWindow : public DrawingTarget {
 public:
  FakeWindow() {
    surface.SetSize(kWidth, 480);
    surface.Canvas().Fill(clWhite);
    surface.Canvas().Brush.Color = clGreen;  // the form's colour
  }
  TCanvas& Canvas() override { return surface.Canvas(); }
  int ClientWidth() const override { return width; }
  void Repaint() override {
    ++repaints;
    Clear();
  }
  // Bare table everywhere, as after a repaint of the window.
  void Clear() { surface.Canvas().Fill(clGreen); }
  TBitmap surface;
  int width = kWidth;
  int repaints = 0;
};

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures.LoadBuiltIn();
    blank = pictures.BlankImage.Image().copy();
    back = pictures.FaceImage.Image().copy();
  }

  TColor At(int x, int y) { return window.surface.Canvas().Pixel(x, y); }
  QImage Region(Point p, int w = kCardWidth, int h = kCardHeight) {
    return window.surface.Image().copy(p.x, p.y, w, h);
  }
  QImage Face(TCard card) { return drawing.GetBitmap(card).Image().copy(); }
  // The picture is what a full redraw of the table gives, pixel for pixel.
  void ExpectSameAsAFullRedraw() {
    const QImage now = window.surface.Image().copy();
    drawing.ArenaUpdate();
    ASSERT_EQ(now, window.surface.Image()) << FirstDifference(now, window.surface.Image());
  }
  // A card image equal to `expected` stands with its top-left corner at p.
  void ExpectCardAt(Point p, const QImage& expected) {
    EXPECT_EQ(Region(p), expected) << p.x << "," << p.y << ": " << FirstDifference(Region(p), expected);
  }

  FakeWindow window;
  Pictures pictures;
  TableState table;
  TableDrawing drawing{window, pictures, table};
  QImage blank, back;
};

TEST_F(Drawing, ComposedFaceHasGlyphAndPipOnTheBlankFace) {
  const QImage numpic = pictures.NumPic.Image();
  const QImage heart = pictures.Image2.Image();
  const QImage spade = pictures.Image1.Image();
  Face(TCard{kSpade, 3});  // something to be replaced
  const QImage queen = Face(TCard{kHeart, 12});
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 55; ++x) {
      QRgb expected = blank.pixel(x, y);
      if (x >= 2 && x < 9 && y >= 2 && y < 13) expected = numpic.pixel(7 * 12 - 7 + x - 2, 11 + y - 2);
      if (x >= 1 && x < 8 && y >= 14 && y < 22) expected = heart.pixel(x - 1, y - 14);
      ASSERT_EQ(queen.pixel(x, y), expected) << x << "," << y;
    }
  }
  // A black suit takes the black glyph row.
  const QImage ace = Face(TCard{kSpade, kAce});
  EXPECT_EQ(ace.copy(2, 2, 7, 11), numpic.copy(0, 0, 7, 11));
  EXPECT_EQ(ace.copy(1, 14, 7, 8), spade);
}

// Four-colour suits in Classic faces: a club's black and a diamond's red
// in the index (the rank's glyph and the pip below it) become green and
// blue, pixel for pixel, and nothing else changes (the frame stays black);
// the spades and hearts stay as they are.
TEST_F(Drawing, FourColourClassicFacesRecolourOnlyClubsAndDiamonds) {
  for (std::int8_t suit = 1; suit <= 4; ++suit) {
    for (std::int8_t rank = 1; rank <= 13; ++rank) {
      SCOPED_TRACE(::testing::Message() << int(rank) << " of suit " << int(suit));
      drawing.SetStyle(FaceStyle{});
      const QImage classic = Face(TCard{suit, rank});
      drawing.SetStyle(FaceStyle{false, true});
      const QImage four = Face(TCard{suit, rank});
      const QRgb from = suit == 3 ? qRgb(0, 0, 0) : qRgb(255, 0, 0);
      const QRgb to = suit == 3 ? qRgb(0, 128, 0) : qRgb(0, 0, 255);
      int changed = 0;
      for (int y = 0; y < kCardHeight; ++y) {
        for (int x = 0; x < kCardWidth; ++x) {
          const QRgb was = classic.pixel(x, y) | 0xFF000000u, now = four.pixel(x, y) | 0xFF000000u;
          const bool index = (x >= 2 && x < 9 && y >= 2 && y < 13) || (x >= 1 && x < 8 && y >= 14 && y < 22);
          if (suit <= 2 || !index || was != from) {
            EXPECT_EQ(now, was) << x << "," << y;
          } else {
            EXPECT_EQ(now, to) << x << "," << y;
            ++changed;
          }
        }
      }
      if (suit >= 3) EXPECT_GE(changed, 20);
    }
  }
}

TEST_F(Drawing, ZeroCardIsTheBlankFace) {
  Face(TCard{kClub, 10});
  EXPECT_EQ(Face(TCard{}).copy(2, 2, 7, 11), blank.copy(2, 2, 7, 11));
}

TEST_F(Drawing, DealtStackShowsSixBacksSteppingDownRight) {
  ScriptedRandom random;
  DealTable(table, random);
  drawing.ArenaUpdate();
  const Point base = BasePosition(kWidth, 2, 3);
  // The uppermost back (card 1) lies three pixels right of and below the lowest.
  ExpectCardAt(StackPosition(kWidth, 2, 3, 1), back);
  EXPECT_EQ(StackPosition(kWidth, 2, 3, 1), (Point{static_cast<std::int16_t>(base.x + 3), static_cast<std::int16_t>(base.y + 3)}));
  // The left edges of the staircase: each is the black frame of a lower back.
  for (int step = 0; step < 3; ++step) EXPECT_EQ(At(base.x + step, base.y + 40), clBlack) << step;
  EXPECT_EQ(At(base.x - 1, base.y + 40), clGreen);
}

TEST_F(Drawing, TurnedStackShowsItsTopFaceBesideTheBacks) {
  ScriptedRandom random;
  DealTable(table, random);
  drawing.ArenaUpdate();
  TPile& pile = table.At(3, 2);
  pile.TopIndex = 3;
  pile.FaceUp = true;
  window.Clear();  // the full stack drawn before would still show above
  drawing.UpdatePile(3, 2);
  ExpectCardAt(OverlapPosition(kWidth, 3, 2), Face(pile.Cards[3]));
  // The back of card 3 is uppermost among the backs: its left column shows.
  EXPECT_EQ(Region(StackPosition(kWidth, 3, 2, 3), 11, 80), back.copy(0, 0, 11, 80));

  // One card left: that card alone at the base position, face or back.
  window.Clear();
  pile.TopIndex = 6;
  drawing.UpdatePile(3, 2);
  ExpectCardAt(BasePosition(kWidth, 3, 2), Face(pile.Cards[6]));
  EXPECT_EQ(At(BasePosition(kWidth, 3, 2).x + 55, BasePosition(kWidth, 3, 2).y + 10), clGreen);
  pile.FaceUp = false;
  drawing.UpdatePile(3, 2);
  ExpectCardAt(BasePosition(kWidth, 3, 2), back);
}

TEST_F(Drawing, RunDrawsItsTopOncePerCard) {
  window.Clear();
  TPile& pile = table.At(1, 3);
  pile = TPile{};
  pile.Base = TCard{kClub, 5};
  pile.Top = TCard{kClub, 9};
  drawing.UpdatePile(1, 3);
  const Point base = BasePosition(kWidth, 1, 3);
  const Point overlap = OverlapPosition(kWidth, 1, 3);
  const QImage top = Face(pile.Top);
  // The last of the five drawings lies two pixels right of and below the overlap position.
  ExpectCardAt(RunPosition(kWidth, 1, 3, 5), top);
  EXPECT_EQ(RunPosition(kWidth, 1, 3, 5), (Point{static_cast<std::int16_t>(overlap.x + 2), static_cast<std::int16_t>(overlap.y + 2)}));
  // The base card's glyph and pip stay visible in the 13 pixels left of the run.
  EXPECT_EQ(Region(base, 13, 80), Face(pile.Base).copy(0, 0, 13, 80));
  // A single card: only the base position.
  window.Clear();
  pile.Top = pile.Base;
  drawing.UpdatePile(1, 3);
  ExpectCardAt(base, Face(pile.Base));
  EXPECT_EQ(At(base.x + 56, base.y + 40), clGreen);
}

TEST_F(Drawing, EmptyPlaceIsAFramedGreenRectangleAndNoPlacesAreNeverDrawn) {
  ScriptedRandom random;
  DealTable(table, random);
  window.surface.Canvas().Fill(clWhite);
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) drawing.UpdatePile(col, row);
  const Rect r = EmptyPlaceRect(kWidth, 4, 2);
  EXPECT_EQ(r.Width(), 70);
  EXPECT_EQ(r.Height(), 80);
  for (int y = r.top - 1; y <= r.bottom; ++y) {
    for (int x = r.left - 1; x <= r.right; ++x) {
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const bool frame = inside && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
      ASSERT_EQ(At(x, y), frame ? clBlack : inside ? clGreen : clWhite) << x << "," << y;
    }
  }
  // (2,1) and (3,1) have no outline: the white under them was not touched.
  for (int col : {2, 3}) {
    const Rect none = EmptyPlaceRect(kWidth, col, 1);
    for (int y = none.top; y < none.bottom; ++y)
      for (int x = none.left; x < none.right; ++x) ASSERT_EQ(At(x, y), clWhite) << col;
  }
}

TEST_F(Drawing, TableBeforeTheFirstDealShowsSixteenBlankFaces) {
  drawing.ArenaUpdate();
  EXPECT_EQ(window.repaints, 1);
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) ExpectCardAt(BasePosition(kWidth, col, row), blank);
  // The reserve column is cleared and shows no card.
  const Rect r = ReserveClearRect(kWidth);
  for (int y = 0; y < 480; ++y)
    for (int x = r.left; x < kWidth; ++x) ASSERT_EQ(At(x, y), clGreen) << x << "," << y;
}

TEST_F(Drawing, FullReserveShowsTheTop18RowsOfEachCardButTheLast) {
  ScriptedRandom random;
  DealTable(table, random);
  drawing.ArenaUpdate();
  for (int i = 1; i <= 16; ++i) {
    const Point at = ReservePosition(kWidth, i);
    const QImage face = Face(table.Deck[i]);
    const int rows = i < 16 ? 18 : 80;
    EXPECT_EQ(Region(at, 55, rows), face.copy(0, 0, 55, rows)) << i;
  }
  EXPECT_EQ(ReservePosition(kWidth, 16).y + 79, 351);
}

TEST_F(Drawing, AShrinkingReserveLeavesNothingOfItsOldLastCard) {
  ScriptedRandom random;
  DealTable(table, random);
  drawing.ArenaUpdate();
  const Point last = ReservePosition(kWidth, 16);
  table.ReserveCount = 15;
  drawing.UpdatePile(5, 1);
  const Point fifteenth = ReservePosition(kWidth, 15);
  ExpectCardAt(fifteenth, Face(table.Deck[15]));
  // Below the new last card, down past row 337 to the old card's last row
  // (351), the column is bare table.
  for (int y = fifteenth.y + 80; y < last.y + 80; ++y)
    for (int x = last.x; x < last.x + 56; ++x) ASSERT_EQ(At(x, y), clGreen) << x << "," << y;
  ExpectSameAsAFullRedraw();
}

TEST_F(Drawing, ARunLeavingAPlaceLeavesNothingBehind) {
  ScriptedRandom random;
  DealTable(table, random);
  drawing.ArenaUpdate();
  TPile& pile = table.At(4, 3);
  pile = TPile{};
  pile.Outline = true;
  pile.Base = TCard{kDiamond, 2};
  pile.Top = TCard{kDiamond, 7};  // six cards: thickened 3 pixels down and right
  drawing.UpdatePile(4, 3);
  pile.Empty = true;
  drawing.UpdatePile(4, 3);
  const Rect r = EmptyPlaceRect(kWidth, 4, 3);
  for (int y = r.bottom; y < r.bottom + 3; ++y)
    for (int x = r.left; x < r.right + 1; ++x) ASSERT_EQ(At(x, y), clGreen) << x << "," << y;
  EXPECT_EQ(At(r.right, r.top + 40), clGreen);
  ExpectSameAsAFullRedraw();
}

// Random changes of every kind, each place redrawn as the move rules
// redraw it, at widths where places lie apart and where they overlap (the
// columns narrower than a place, the reserve over column 4): the picture is
// always what a full redraw of the same table gives. (Real cards only: the
// zero card of the table before the first deal shows whatever pip the
// shared face held last, so its pixels depend on what was drawn before.)
TEST_F(Drawing, EveryRedrawOfAPlaceGivesWhatAFullRedrawGives) {
  std::mt19937 rng(5);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int width : {640, 454, 300, 180, 1000}) {
    SCOPED_TRACE(width);
    window.width = width;
    table = BusyTable();
    drawing.ArenaUpdate();
    for (int step = 0; step < 400; ++step) {
      // Now and then several places change before any is redrawn, as an
      // undo changes them; then each is redrawn in turn.
      std::vector<std::pair<int, int>> changed;
      for (int k = pick(1, 4) == 1 ? 3 : 1; k > 0; --k) {
        const int col = pick(1, 5), row = pick(1, 4);
        if (KindOf(col, row) == PlaceKind::NoPlace) continue;
        changed.emplace_back(col, row);
        if (col == kReserveColumn) {
          table.ReserveCount = static_cast<std::int16_t>(pick(0, 16));
        } else {
          TPile& p = table.At(col, row);
          if (p.IsStack) {
            p.TopIndex = static_cast<std::int8_t>(pick(1, 7));
            p.Empty = p.TopIndex == 7;
            p.FaceUp = pick(0, 1) == 1;
          } else {
            p.Empty = pick(0, 3) == 0;
            const int base = pick(1, 13);
            p.Base = TCard{static_cast<std::int8_t>(pick(1, 4)), static_cast<std::int8_t>(base)};
            p.Top = TCard{p.Base.Suit, static_cast<std::int8_t>(pick(base, 13))};
          }
        }
      }
      for (const auto& [col, row] : changed) drawing.UpdatePile(col, row);
      if (step % 10 == 0) ExpectSameAsAFullRedraw();
    }
    ExpectSameAsAFullRedraw();
  }
}

TEST_F(Drawing, CullingChangesNoPixelOfTheBusiestTable) {
  table = BusyTable();
  drawing.ArenaUpdate();
  const QImage culled = window.surface.Image().copy();
  drawing.SetCulling(false);
  drawing.ArenaUpdate();
  EXPECT_EQ(culled, window.surface.Image()) << FirstDifference(culled, window.surface.Image());
}

}  // namespace
}  // namespace corvale

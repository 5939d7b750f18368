#include "display/drawing.h"

#include <algorithm>
#include <array>

#include "display/geometry.h"

#include <QPainter>
#include "display/rects.h"
#include "game/deal.h"
#include "pictures/pictures.h"

namespace corvale {
namespace {

// The glyph and pip areas of a face.
constexpr Rect kGlyphArea{2, 2, 9, 13};
constexpr int kPipX = 1;
constexpr int kPipY = 14;

}  // namespace

void Pictures::LoadBuiltIn() {
  BlankImage.Assign(corvale::LoadBuiltIn(BuiltInPicture::Blank));
  FaceImage.Assign(corvale::LoadBuiltIn(BuiltInPicture::Face));
  Image1.Assign(corvale::LoadBuiltIn(BuiltInPicture::Spade));
  Image2.Assign(corvale::LoadBuiltIn(BuiltInPicture::Heart));
  Image3.Assign(corvale::LoadBuiltIn(BuiltInPicture::Club));
  Image4.Assign(corvale::LoadBuiltIn(BuiltInPicture::Diamond));
  NumPic.Assign(corvale::LoadBuiltIn(BuiltInPicture::NumPic));
}

void Pictures::LoadBuiltInBack() { FaceImage.Assign(corvale::LoadBuiltIn(BuiltInPicture::Face)); }

const TBitmap* Pictures::Pip(int suit) const {
  switch (suit) {
    case 1: return &Image1;
    case 2: return &Image2;
    case 3: return &Image3;
    case 4: return &Image4;
    default: return nullptr;
  }
}

namespace {

// Classic faces with four colours: the pip and glyph of a club in green and
// of a diamond in blue, the standard 16-colour palette's, the rest as ever.
void Recolour(TCanvas& face, int suit) {
  const TColor from = suit == 3 ? clBlack : clRed;
  const TColor to = suit == 3 ? TColor(0x008000) : TColor(0x0000FF);
  for (const Rect& area : {kGlyphArea, Rect{kPipX, kPipY, kPipX + 7, kPipY + 8}})
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (face.Pixel(x, y) == from) face.SetPixel(x, y, to);
}

}  // namespace

void TableDrawing::SetStyle(const FaceStyle& style) {
  if (style == style_) return;
  style_ = style;
  for (auto& face : large_) face.reset();
}

const TBitmap& TableDrawing::GetBitmap(TCard card) {
  if (style_.large) {
    const bool real = card.Suit >= 1 && card.Suit <= 4 && card.Rank >= 1 && card.Rank <= 13;
    std::unique_ptr<TBitmap>& face = large_[real ? static_cast<std::size_t>(OrderedIndex(card)) : 0];
    if (!face) {
      QImage picture(kCardWidth, kCardHeight, QImage::Format_RGB32);
      picture.fill(QColor(0, 128, 0));  // the table, at the rounded corners
      QPainter painter(&picture);
      PaintLargeFace(painter, QRectF(0, 0, kCardWidth, kCardHeight), card, style_.fourColour);
      painter.end();
      face = std::make_unique<TBitmap>(picture);
    }
    return *face;
  }
  TCanvas& face = pictures_.BlankImage.Canvas();
  if (const TBitmap* pip = pictures_.Pip(card.Suit)) face.Draw(kPipX, kPipY, *pip);
  if (card.Rank >= 1 && card.Rank <= 13) {
    const int y0 = (card.Suit == 1 || card.Suit == 3) ? 0 : 11;
    const Rect glyph{static_cast<std::int16_t>(7 * card.Rank - 7), static_cast<std::int16_t>(y0),
                     static_cast<std::int16_t>(7 * card.Rank), static_cast<std::int16_t>(y0 + 11)};
    face.CopyRect(kGlyphArea, pictures_.NumPic.Canvas(), glyph);
  } else {
    // No glyph lies left of the Ace: the zero card of the table before
    // the first deal shows a blank glyph area.
    face.Pen.Mode = TPenMode::pmCopy;
    face.Pen.Color = clWhite;
    face.Brush.Color = clWhite;
    face.Rectangle(kGlyphArea);
  }
  if (style_.fourColour && (card.Suit == 3 || card.Suit == 4)) Recolour(face, card.Suit);
  return pictures_.BlankImage;
}

// What a place is drawn as, in drawing order, at the positions of the layout.
void DescribePlace(const TableState& table, int width, int col, int row, Drawings& out) {
  if (col >= kReserveColumn) {
    // The column becomes bare table (frame and interior green), then each
    // card is drawn over the lower part of the one before.
    out.Box(ReserveClearRect(width), clGreen);
    for (int i = 1; i <= table.ReserveCount; ++i) out.Face(ReservePosition(width, i), table.Deck[i]);
    return;
  }
  const TPile& pile = table.At(col, row);
  if (pile.Empty) {
    if (pile.Outline) out.Box(EmptyPlaceRect(width, col, row), clBlack);
    return;
  }
  if (pile.IsStack) {
    if (pile.TopIndex == 6) {
      if (pile.FaceUp) {
        out.Face(BasePosition(width, col, row), pile.Cards[6]);
      } else {
        out.Back(BasePosition(width, col, row));
      }
      return;
    }
    // The back of the current top card is drawn last, uppermost.
    for (int i = 6; i >= pile.TopIndex && i >= 1; --i) out.Back(StackPosition(width, col, row, i));
    if (pile.FaceUp && pile.TopIndex >= 1 && pile.TopIndex <= 6)
      out.Face(OverlapPosition(width, col, row), pile.Cards[pile.TopIndex]);
    return;
  }
  // A build pile or court cell: the Base card, and the Top card drawn once
  // for every card of the run, thickening down and to the right.
  out.Face(BasePosition(width, col, row), pile.Base);
  if (pile.Top.Rank != pile.Base.Rank) {
    const int n = pile.Top.Rank - pile.Base.Rank + 1;
    for (int i = 1; i <= n; ++i) out.Face(RunPosition(width, col, row, i), pile.Top);
  }
}

void TableDrawing::Describe(int col, int row, Drawings& out) const {
  DescribePlace(table_, target_.ClientWidth(), col, row, out);
}

namespace {

bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

Rect Intersection(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The smallest rectangle holding both (an empty one adds nothing).
Rect Union(const Rect& a, const Rect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

constexpr Rect kEverywhere{-32768, -32768, 32767, 32767};

}  // namespace

int TableDrawing::Slot(int col, int row) { return col >= kReserveColumn ? kSlots - 1 : (col - 1) * 4 + (row - 1); }

void TableDrawing::Perform(const Drawings& drawings, const Rect& clip) {
  TCanvas& canvas = target_.Canvas();
  const std::size_t n = drawings.size();
  // Drawings of one run show the same face again and again: compose it once.
  TCard composed{-1, -1};
  const TBitmap* face = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const Drawing& d = drawings[i];
    // What this drawing shows: its bounds within the clip, less those of
    // every later one. (Cut too finely to follow, what is left is drawn
    // whole: still right.)
    Rects shown;
    shown.Add(Intersection(d.bounds, clip));
    for (std::size_t j = i + 1; culling_ && j < n && shown.size() > 0; ++j)
      if (!shown.Subtract(drawings[j].bounds)) break;
    if (shown.size() == 0) continue;
    const TBitmap* picture = nullptr;
    // FaceImage holds the card back; faces are composed on BlankImage.
    if (d.kind == Drawing::Back) picture = &pictures_.FaceImage;
    if (d.kind == Drawing::Face) {
      if (d.card != composed) face = &GetBitmap(d.card);
      composed = d.card;
      picture = face;
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (picture) {
        canvas.Draw(d.bounds.left, d.bounds.top, *picture, shown[k]);
      } else {
        canvas.Pen.Color = d.pen;
        canvas.Rectangle(d.bounds, shown[k]);
      }
    }
  }
}

void TableDrawing::DrawPlace(int col, int row, const Rect& clip, bool whole) {
  Drawings drawings;
  Describe(col, row, drawings);
  Rect bounds{};
  for (std::size_t i = 0; i < drawings.size(); ++i) bounds = Union(bounds, drawings[i].bounds);
  // Drawn only in part, a place that changed and is yet to be redrawn (an
  // undo changes many at once) may still show its last drawing elsewhere:
  // both are kept to be cleared.
  Rect& drawn = drawn_[static_cast<std::size_t>(Slot(col, row))];
  drawn = whole ? bounds : Union(drawn, bounds);
  if (!IsEmpty(Intersection(bounds, clip))) Perform(drawings, clip);
}

Rect TableDrawing::PlaceBounds(int col, int row) const {
  Drawings drawings;
  Describe(col, row, drawings);
  Rect bounds{};
  for (std::size_t i = 0; i < drawings.size(); ++i) bounds = Union(bounds, drawings[i].bounds);
  return bounds;
}

// Everything a place can ever be drawn over, whatever it holds: its empty
// frame, the base and overlap cards, the six stack steps and a run of
// thirteen; for the reserve its clearing and sixteen cards.
Rect TableDrawing::Reach(int col, int row) {
  const int width = target_.ClientWidth();
  if (width != reachWidth_) {
    reachWidth_ = width;
    for (int c = 1; c <= kReserveColumn; ++c)
      for (int r = 1; r <= (c == kReserveColumn ? 1 : 4); ++r) reach_[static_cast<std::size_t>(Slot(c, r))] = Extent(c, r);
  }
  return reach_[static_cast<std::size_t>(Slot(col, row))];
}

Rect TableDrawing::Extent(int col, int row) const {
  const int width = target_.ClientWidth();
  const auto card = [](Point at) {
    return Rect{at.x, at.y, static_cast<std::int16_t>(at.x + kCardWidth), static_cast<std::int16_t>(at.y + kCardHeight)};
  };
  if (col >= kReserveColumn)
    return Union(ReserveClearRect(width), Union(card(ReservePosition(width, 1)), card(ReservePosition(width, kFullReserve))));
  Rect reach = Union(EmptyPlaceRect(width, col, row), card(BasePosition(width, col, row)));
  reach = Union(reach, card(OverlapPosition(width, col, row)));
  for (int i = 1; i <= 6; ++i) reach = Union(reach, card(StackPosition(width, col, row, i)));
  return Union(reach, card(RunPosition(width, col, row, kKing)));
}

void TableDrawing::UpdatePile(int col, int row) {
  TCanvas& canvas = target_.Canvas();
  canvas.Pen.Mode = TPenMode::pmCopy;
  Drawings drawings;
  Describe(col, row, drawings);
  Rect now{};
  for (std::size_t i = 0; i < drawings.size(); ++i) now = Union(now, drawings[i].bounds);
  Rect& drawn = drawn_[static_cast<std::size_t>(Slot(col, row))];
  const Rect area = Intersection(Union(drawn, now), Rect{0, 0, static_cast<std::int16_t>(std::min(canvas.Width(), 32767)),
                                                         static_cast<std::int16_t>(std::min(canvas.Height(), 32767))});
  drawn = now;  // the area holds all of its last drawing and its new one
  if (IsEmpty(area)) return;
  // The full redraw, within the area: the window's colour (which the
  // canvas's brush follows) where this place's first and last drawings
  // will not lie (they are opaque, and the largest: the base card or the
  // empty frame, the reserve's clearing and its last card), then every
  // place in the order it draws them (those that can reach into the area:
  // the others draw nothing there).
  Rects bare;
  bare.Add(area);
  if (drawings.size() > 0 && !(bare.Subtract(drawings.front().bounds) && bare.Subtract(drawings.back().bounds))) {
    bare = Rects{};
    bare.Add(area);
  }
  for (std::size_t i = 0; i < bare.size(); ++i) canvas.Fill(canvas.Brush.Color, bare[i]);
  const int self = Slot(col, row);
  for (int c = 1; c <= kReserveColumn; ++c) {
    for (int r = 1; r <= (c == kReserveColumn ? 1 : 4); ++r) {
      if (Slot(c, r) == self) {
        if (!IsEmpty(Intersection(now, area))) Perform(drawings, area);
      } else if (!IsEmpty(Intersection(Reach(c, r), area))) {
        DrawPlace(c, r, area, false);
      }
    }
  }
  // The pen is black again after the reserve's green clearing.
  canvas.Pen.Color = clBlack;
}

void TableDrawing::PaintDrawing(QPainter& painter, const Drawing& d, QPointF offset) const {
  const QColor green(0, 128, 0);
  const QRectF r = QRectF(d.bounds.left, d.bounds.top, d.bounds.Width(), d.bounds.Height()).translated(offset);
  switch (d.kind) {
    case Drawing::Back:
      painter.setRenderHint(QPainter::SmoothPixmapTransform, style_.large);
      painter.drawImage(r, pictures_.FaceImage.Image());
      break;
    case Drawing::Face:
      if (style_.large) {
        PaintLargeFace(painter, r, d.card, style_.fourColour);
      } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(r, const_cast<TableDrawing*>(this)->GetBitmap(d.card).Image());
      }
      break;
    case Drawing::Box:
      // The frame one table pixel wide, the interior the table's.
      painter.fillRect(r, d.pen == clGreen ? green : QColor(Qt::black));
      painter.fillRect(r.adjusted(1, 1, -1, -1), green);
      break;
  }
}

void TableDrawing::PaintScene(QPainter& painter) const {
  painter.fillRect(QRectF(0, 0, target_.ClientWidth(), 32767), QColor(0, 128, 0));
  const auto paint = [&](int col, int row) {
    Drawings drawings;
    Describe(col, row, drawings);
    for (const Drawing& d : drawings) PaintDrawing(painter, d);
  };
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) paint(col, row);
  paint(kReserveColumn, 1);
}

void TableDrawing::ArenaUpdate() {
  target_.Repaint();
  TCanvas& canvas = target_.Canvas();
  canvas.Pen.Color = clBlack;
  canvas.Pen.Mode = TPenMode::pmCopy;
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) DrawPlace(col, row, kEverywhere, true);
  DrawPlace(kReserveColumn, 1, kEverywhere, true);
  canvas.Pen.Color = clBlack;
}

}  // namespace corvale

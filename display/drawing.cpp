#include "display/drawing.h"

#include "display/geometry.h"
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

const TBitmap* Pictures::Pip(int suit) const {
  switch (suit) {
    case 1: return &Image1;
    case 2: return &Image2;
    case 3: return &Image3;
    case 4: return &Image4;
    default: return nullptr;
  }
}

const TBitmap& TableDrawing::GetBitmap(TCard card) {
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
  return pictures_.BlankImage;
}

void TableDrawing::DrawReserve() {
  TCanvas& canvas = target_.Canvas();
  const int width = target_.ClientWidth();
  canvas.Pen.Color = clGreen;
  canvas.Rectangle(ReserveClearRect(width));
  for (int i = 1; i <= table_.ReserveCount; ++i) {
    const Point at = ReservePosition(width, i);
    canvas.Draw(at.x, at.y, GetBitmap(table_.Deck[i]));
  }
  canvas.Pen.Color = clBlack;
}

void TableDrawing::UpdatePile(int col, int row) {
  TCanvas& canvas = target_.Canvas();
  canvas.Pen.Mode = TPenMode::pmCopy;
  if (col >= kReserveColumn) {
    DrawReserve();
    return;
  }
  const int width = target_.ClientWidth();
  const TPile& pile = table_.At(col, row);
  const TBitmap& back = pictures_.FaceImage;

  if (pile.Empty) {
    if (pile.Outline) canvas.Rectangle(EmptyPlaceRect(width, col, row));
    return;
  }
  if (pile.IsStack) {
    if (pile.TopIndex == 6) {
      const Point at = BasePosition(width, col, row);
      canvas.Draw(at.x, at.y, pile.FaceUp ? GetBitmap(pile.Cards[6]) : back);
      return;
    }
    // The back of the current top card is drawn last, uppermost.
    for (int i = 6; i >= pile.TopIndex && i >= 1; --i) {
      const Point at = StackPosition(width, col, row, i);
      canvas.Draw(at.x, at.y, back);
    }
    if (pile.FaceUp && pile.TopIndex >= 1 && pile.TopIndex <= 6) {
      const Point at = OverlapPosition(width, col, row);
      canvas.Draw(at.x, at.y, GetBitmap(pile.Cards[pile.TopIndex]));
    }
    return;
  }
  // A build pile or court cell: the Base card, and the Top card drawn once
  // for every card of the run, thickening down and to the right.
  const Point base = BasePosition(width, col, row);
  canvas.Draw(base.x, base.y, GetBitmap(pile.Base));
  if (pile.Top.Rank != pile.Base.Rank) {
    const int n = pile.Top.Rank - pile.Base.Rank + 1;
    for (int i = 1; i <= n; ++i) {
      const Point at = RunPosition(width, col, row, i);
      canvas.Draw(at.x, at.y, GetBitmap(pile.Top));
    }
  }
}

void TableDrawing::ArenaUpdate() {
  target_.Repaint();
  target_.Canvas().Pen.Color = clBlack;
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) UpdatePile(col, row);
  UpdatePile(kReserveColumn, 1);
}

}  // namespace corvale

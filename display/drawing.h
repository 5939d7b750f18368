#pragma once

#include <array>
#include <memory>

#include "display/faces.h"
#include "display/place_drawings.h"
#include "game/table.h"
#include "platform/canvas.h"

#include <QPointF>

class QPainter;

namespace corvale {

// The main window's hidden picture holders.
struct Pictures {
  // The names are the game's own and read the wrong way round: FaceImage
  // holds the card BACK (what a face-down card shows), BlankImage the blank
  // FACE on which every face is composed.
  TBitmap BlankImage;   // the blank face; every face is composed on it
  TBitmap FaceImage;    // the card back (not a face)
  TBitmap Image1, Image2, Image3, Image4;  // the pips of suits 1 to 4
  TBitmap NumPic;       // the rank glyphs: 13 x (7 x 11), black row, red row
  TBitmap TempPic;      // the load buffer of a chosen card back

  // Puts the built-in pictures into the holders.
  void LoadBuiltIn();
  // The game's own card back again, in place of a chosen picture.
  void LoadBuiltInBack();
  const TBitmap* Pip(int suit) const;
};

// What drawing needs of the main window.
class DrawingTarget {
 public:
  virtual ~DrawingTarget() = default;
  virtual TCanvas& Canvas() = 0;
  virtual int ClientWidth() const = 0;
  // Repaints the whole window at once: the client area becomes the table
  // colour everywhere and the status line draws itself again.
  virtual void Repaint() = 0;
};

// Draws the table on the window's surface. The table always shows exactly
// what a full redraw of its state would: a place that changed is redrawn by
// drawing the whole table again, in the full redraw's order, clipped to the
// area that the place's last drawing and its new one cover, with the table
// colour under it. So cards that left a place leave nothing behind (the
// strips beside a run that became shorter, the rows of the card that was
// last in a shrunken reserve), and where places overlap (a narrow window)
// each pixel shows what the full redraw's last drawing there puts. Only the
// drawings inside that area are made, so the cost stays that of a place.
// Within one place, parts that a later drawing of the same place covers are
// not drawn at all (the pixels come out the same).
class TableDrawing {
 public:
  TableDrawing(DrawingTarget& target, Pictures& pictures, const TableState& table)
      : target_(target), pictures_(pictures), table_(table) {}

  // Composes the face of `card` on BlankImage and returns BlankImage; the
  // next call replaces it, so the caller draws it at once. With large faces
  // it returns the card's own large face instead.
  const TBitmap& GetBitmap(TCard card);

  // The faces: Classic (the game's pictures, pixel for pixel, clubs and
  // diamonds recoloured with four colours) or Large. The caller redraws.
  void SetStyle(const FaceStyle& style);
  const FaceStyle& Style() const { return style_; }

  // The whole table as the full redraw draws it, in table pixels, on a
  // painter that may hold any scale: faces drawn at the painter's own
  // resolution (large ones as shapes and text, never a scaled bitmap),
  // backs scaled, frames as filled rectangles.
  void PaintScene(QPainter& painter) const;
  // One drawing so, moved by `offset` table pixels: a card in the faces in
  // use (classic faces and backs as crisp blocks at a whole-number scale),
  // or a frame.
  void PaintDrawing(QPainter& painter, const Drawing& drawing, QPointF offset = {}) const;
  // One grid place for Col 1-4, Row 1-4; the whole reserve for Col 5 or more.
  void UpdatePile(int col, int row);
  // The whole table: repaint the window, then every place and the reserve.
  void ArenaUpdate();

  // The bounds of what a place is drawn as now, in table pixels (empty for
  // nothing): the area its marks and a screen reader's rectangle follow.
  Rect PlaceBounds(int col, int row) const;

  // With culling off every drawing of a place is made whole, in order: the
  // reference against which culling is checked to change no pixel.
  void SetCulling(bool on) { culling_ = on; }

 private:
  static constexpr int kSlots = 17;  // 16 grid places and the reserve
  static int Slot(int col, int row);
  void Describe(int col, int row, Drawings& out) const;
  // Everything a place can ever be drawn over, whatever it holds (kept for
  // the width it was worked out for).
  Rect Reach(int col, int row);
  Rect Extent(int col, int row) const;
  void Perform(const Drawings& drawings, const Rect& clip);
  // Draws one place, touching only the pixels inside `clip`, and remembers
  // where it lies (`whole`: the clip held all it drew before).
  void DrawPlace(int col, int row, const Rect& clip, bool whole);

  DrawingTarget& target_;
  Pictures& pictures_;
  const TableState& table_;
  bool culling_ = true;
  FaceStyle style_;
  std::array<std::unique_ptr<TBitmap>, 53> large_;  // the large faces at a zoom of one, by OrderedIndex (0: none)
  // What each place was last drawn over, to be cleared when it changes.
  std::array<Rect, kSlots> drawn_{};
  std::array<Rect, kSlots> reach_{};
  int reachWidth_ = -1;
};

}  // namespace corvale

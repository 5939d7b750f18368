#pragma once

#include "game/table.h"
#include "platform/canvas.h"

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

// Draws the table on the window's surface. Nothing is cleared before a
// place is drawn except what the empty-place and the reserve clearing
// rectangles cover: pixels of an earlier drawing that a new one does not
// cover stay until something is drawn over them. Within one place, parts
// that a later drawing of the same place covers are not drawn at all (the
// pixels come out the same).
class TableDrawing {
 public:
  TableDrawing(DrawingTarget& target, Pictures& pictures, const TableState& table)
      : target_(target), pictures_(pictures), table_(table) {}

  // Composes the face of `card` on BlankImage and returns BlankImage; the
  // next call replaces it, so the caller draws it at once.
  const TBitmap& GetBitmap(TCard card);
  // One grid place for Col 1-4, Row 1-4; the whole reserve for Col 5 or more.
  void UpdatePile(int col, int row);
  // The whole table: repaint the window, then every place and the reserve.
  void ArenaUpdate();

  // With culling off every drawing of a place is made whole, in order: the
  // reference against which culling is checked to change no pixel.
  void SetCulling(bool on) { culling_ = on; }

 private:
  class Drawings;
  void Describe(int col, int row, Drawings& out) const;
  void Perform(const Drawings& drawings);

  DrawingTarget& target_;
  Pictures& pictures_;
  const TableState& table_;
  bool culling_ = true;
};

}  // namespace corvale

#pragma once

#include <optional>

#include <QWidget>

#include "platform/canvas.h"

namespace corvale {

// What the client area reports to the window that owns it. Positions are
// table pixels of the client area.
class ClientEvents {
 public:
  virtual ~ClientEvents() = default;
  // A left-button click: a press and a release on the table that made no
  // drag; (x, y) is where the button went up.
  virtual void ClientClick(int x, int y) = 0;
  virtual void ClientMouseMove(int x, int y) = 0;   // pointer movement
  virtual void ClientKey(QChar character) = 0;      // a character key
  virtual void ClientResize() = 0;                  // the surface has the new size
  // The pointer, its left button held since a press at (x, y), has moved
  // the platform's drag distance from it: true when a drag begins. Then the
  // release ends it (ClientDragEnd) instead of making a click.
  virtual bool ClientDragStart(int /*x*/, int /*y*/) { return false; }
  // The release that ends a drag, at (x, y); `outside` when it came outside
  // the table (over the menu, the status line or another window).
  virtual void ClientDragEnd(int /*x*/, int /*y*/, bool /*outside*/) {}
  // Left, Right, Up, Down, Return, Enter, Space or Escape, pressed with no
  // command modifier; `repeat` for the window system's auto-repeat of a
  // held key.
  virtual void ClientCursorKey(Qt::Key /*key*/, bool /*repeat*/) {}
};

// The main window's client area. It shows a retained 32-bit picture that
// the game draws on through Canvas(), so the window system can always
// repaint it, and above that picture an optional not-xor rectangle that
// never changes the picture itself.
//
// The picture is the table in table pixels, each shown as a crisp square of
// k x k device pixels, k a whole number (the zoom), so that the table fills
// a large window and stays sharp at any desktop scale. Everything the game
// sees (ClientWidth, the positions of clicks and pointer movement, the
// overlay) is in table pixels: the client area's device pixels divided by k.
class ClientArea : public QWidget {
  Q_OBJECT

 public:
  ClientArea(ClientEvents& events, QWidget* parent);

  TCanvas& Canvas() { return surface_.Canvas(); }
  const QImage& Picture() const { return surface_.Image(); }
  // The table's size in table pixels.
  int ClientWidth() const;
  int ClientHeight() const { return surface_.Height(); }

  // The zoom k: with 0 (the default) chosen from the size, the largest whole
  // number that fits 640 x 360 table pixels (all the table ever shows
  // lies in its top 352 rows) into the device pixels of the part of the
  // client area that the status line does not cover, and never below the
  // device pixel ratio rounded down; any other value fixes it.
  void SetFixedZoom(int zoom);
  int Zoom() const { return zoom_; }
  // The zoom for an uncovered table part of device size `device` at `ratio`.
  static int ZoomFor(QSize device, qreal ratio);
  // The bottom rows of the client area that a child (the status line)
  // covers, in logical pixels: no part of the table for the zoom, and a
  // drag released over them is released outside.
  void SetCoveredBelow(int height);

  // Ends a drag that is under way without a drop: its release does nothing
  // (the hand it held was dropped by a key or a command meanwhile).
  void EndDrag();
  bool Dragging() const { return gesture_ == Gesture::Dragging; }

  // A not-xor rectangle over the picture: its frame the complement of the
  // picture under it and its interior not(brush xor picture), as drawing it
  // with a black pen, the brush and the pen mode pmNotXor would give. The
  // game shows its drag rectangle this way; the picture never changes.
  void ShowOverlay(const Rect& rect, TColor brush);
  void HideOverlay();
  bool OverlayShown() const { return overlay_.has_value(); }

  // The picture as the window shows it, the drag rectangle included.
  QImage Composed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The left button's gesture: pressed (a click or a drag to be), a drag
  // under way, a press that made no drag when it moved (its release is a
  // click), or a drag ended by the game (its release does nothing).
  enum class Gesture { None, Pressed, Dragging, NoDrag, Ended };
  struct Overlay {
    Rect rect;
    TColor brush;
  };

  QRect OverlayBounds() const;
  QImage OverlayPixels(const QRect& area) const;
  // Sizes the picture for the widget's size and pixel ratio now; true (and
  // the game told to redraw) when it changed or `force` is set.
  bool Relayout(bool force);
  // Table pixels to the widget's logical coordinates, rounded outward.
  QRect ToWidget(const QRect& table) const;
  // The table pixel under a pointer position (logical coordinates).
  QPoint TablePixelAt(const QPointF& position) const;

  ClientEvents& events_;
  TBitmap surface_;
  std::optional<Overlay> overlay_;
  Gesture gesture_ = Gesture::None;
  QPointF pressAt_;      // where the left button went down (logical)
  int coveredBelow_ = 0;
  int fixedZoom_ = 0;
  int zoom_ = 1;
  qreal ratio_ = 1.0;  // the device pixel ratio the layout was made for
};

// The overlay's pixels for `area` of `picture`: what a not-xor rectangle
// `rect` (black pen, `brush`) drawn over it would leave.
QImage NotXorRectangle(const QImage& picture, const QRect& area, const Rect& rect, TColor brush);

}  // namespace corvale

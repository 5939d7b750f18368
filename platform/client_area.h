#pragma once

#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QPainter>
#include <QWidget>

#include "platform/animation_clock.h"
#include "platform/canvas.h"
#include "platform/table_accessible.h"

namespace corvale {

// What the client area reports to the window that owns it. Positions are
// table pixels of the client area.
class ClientEvents {
 public:
  virtual ~ClientEvents() = default;
  // A left-button click: a press and a release on the table that made no
  // drag; (x, y) is where the button went up.
  virtual void ClientClick(int x, int y) = 0;
  // The second click of a double-click (the first came as a click): a
  // click unless the owner makes it more.
  virtual void ClientDoubleClick(int x, int y) { ClientClick(x, y); }
  // A right-button click: a press and a release of it on the table.
  virtual void ClientRightClick(int /*x*/, int /*y*/) {}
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
  // A key with Alt, Ctrl or Meta, or one that gives no character (F5), that
  // no enabled command took: true when the owner answered it (the shortcut
  // of a command that is disabled now).
  virtual bool ClientCommandKey(QKeyCombination /*key*/) { return false; }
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
  ~ClientArea() override;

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
  // Device pixels for each table pixel: the zoom, or with a scene (below)
  // any factor, the largest that fits 640 x 360 table pixels into the
  // uncovered part (never below the ratio rounded down, nor below 1).
  qreal Scale() const { return scale_; }
  static qreal ScaleFor(QSize device, qreal ratio);

  // The table drawn at the device's own resolution instead of as the
  // retained picture's blocks: `paint` draws the whole table in table
  // pixels on a painter scaled to the device (large faces), called again
  // whenever the picture changes. None: the picture's blocks (classic).
  void SetScene(std::function<void(QPainter&)> paint);
  bool HasScene() const { return static_cast<bool>(scene_); }

  // Whether the table stands in the middle of the part the status line
  // does not cover where the zoom leaves space around it (in the real
  // window; tests and the driver keep it at the top left, where table
  // pixels and client positions meet). An offset in device pixels only:
  // table pixels, and positions once it is taken off, are the same.
  void SetCentred(bool centred);
  // The columns of table pixels that anything is drawn in, [left, right),
  // for a table `width` pixels wide: what is centred across (none: the
  // whole width).
  void SetDrawnSpan(std::function<std::pair<int, int>(int width)> span);
  QPoint Offset() const { return offset_; }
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

  // Pictures over the table that are never drawn into it, under the drag
  // rectangle and the marks: `paint` draws in table pixels on a painter
  // that may hold any scale (at whole-number zooms the layers are drawn at
  // table pixels and shown in blocks like the picture).
  //
  // An animation: drawn at its progress from 0 to 1 over `durationMs` of
  // the clock, a frame at every tick, and gone when it reaches 1 (or at
  // once, FinishAnimation). A new one finishes the one before.
  void StartAnimation(int durationMs, std::function<void(QPainter&, double progress)> paint);
  void FinishAnimation();
  bool Animating() const { return static_cast<bool>(animation_.paint); }
  double AnimationProgress() const;
  // The held card: drawn until it is taken away (an empty function),
  // above the animation.
  void SetFloating(std::function<void(QPainter&)> paint);
  bool Floating() const { return static_cast<bool>(floating_); }
  // The clock animations run on: the display's unless set (tests step
  // their own). It must outlive the client area, or be set again.
  void SetClock(AnimationClock* clock);
  AnimationClock& Clock() const { return *clock_; }

  // The picture as the window shows it, the drag rectangle included.
  QImage Composed() const;

  // Marks over the picture, never drawn into it: rings just outside a
  // rectangle of table pixels, each table pixel of them a crisp k x k
  // block like the picture's. The keyboard cursor's ring is two pixels of
  // yellow inside a black line (it stands out on the table, on faces and
  // on the back); the others lie just outside it, two pixels wide: the
  // place a held hand came from in black and cyan dashes; a hint's card to
  // move in a whole magenta frame, its target in magenta corners only, so
  // that the two are told apart at a glance (by shape, not only colour;
  // side by side, the frame gives way where it would touch the corners);
  // the place that would take a held hand, lit in two pixels of orange
  // outside all the others.
  struct Mark {
    enum class Style { Cursor, Held, HintCard, HintTarget, Lit };
    Rect around;
    Style style = Style::Cursor;
    friend bool operator==(const Mark&, const Mark&) = default;
  };
  void SetMarks(std::vector<Mark> marks);
  const std::vector<Mark>& Marks() const { return marks_; }
  // The picture as the window shows it, the drag rectangle and the marks
  // included.
  QImage Shown() const;
  // What the window shows, at its device pixels: the table at its scale
  // and offset, the overlays and the marks.
  QImage ShownOnDevice() const;

  // For screen readers: the places of the table, one accessible child each
  // (platform/table_accessible.h), and what the owner tells them after an
  // event: places that went or came (reserve cards), a place's name that
  // changed, the place a held hand came from, and where the focus is.
  void SetAccessibleModel(const AccessibleTableModel* model);
  const AccessibleTableModel* AccessibleModel() const { return model_; }
  // Places went and came at index `from` (reserve cards): the ones that
  // went, with the names they had, then `inserted` new ones. Each place is
  // an object of its own, so a card that leaves is told as itself and the
  // ones after it move up.
  void AccessiblePlacesChanged(int from, const std::vector<QString>& removed, int inserted);
  void AccessibleNameChanged(int index);
  void AccessibleSelectionChanged(int index, bool selected);
  void AccessibleFocusChanged();
  // The accessible child of place `index` (made once, kept while it lasts).
  QAccessibleInterface* PlaceInterface(int index);
  int IndexOfPlace(const QAccessibleInterface* iface) const;
  // Table pixels to the screen's logical coordinates.
  QRect TableToGlobal(const QRect& table) const;
  // Hears every accessibility event the table sends, as it is sent: its
  // kind and the place it is about (-1: the table). For tests, which have
  // no screen reader to hear them.
  void SetAccessibleListener(std::function<void(QAccessible::Event, int)> listener) {
    accessibleListener_ = std::move(listener);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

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
  // The table pixels the marks cover, and the marks drawn on `part` (the
  // table pixels from `origin` on).
  QRect MarksBounds() const;
  void PaintMarks(QImage& part, QPoint origin) const;
  // Every pixel of the marks, in table pixels.
  void ForEachMarkPixel(const std::function<void(int x, int y, QRgb colour)>& put) const;
  // Paints `device` (device pixels of the widget) as the window shows it.
  void PaintDevice(QPainter& painter, const QRect& device, bool relaid) const;
  QSize DeviceSize() const;
  // A table pixel's square on the device (whole device pixels).
  QRect DeviceRect(int x, int y, int w, int h) const;
  void DropPlaceInterfaces();
  void Tell(QAccessibleEvent& event, int index);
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
  std::vector<Mark> marks_;
  const AccessibleTableModel* model_ = nullptr;
  std::vector<QAccessible::Id> placeIds_;
  // Places that went, kept for readers that ask them their name a moment
  // after they went.
  std::vector<QAccessible::Id> departed_;
  static constexpr int kDepartedMs = 5000;
  std::function<void(QAccessible::Event, int)> accessibleListener_;
  Gesture gesture_ = Gesture::None;
  QPointF pressAt_;      // where the left button went down (logical)
  bool rightPressed_ = false;  // the right button went down on the table
  bool secondPress_ = false;   // the press under way is a double-click's second
  int coveredBelow_ = 0;
  int fixedZoom_ = 0;
  int zoom_ = 1;
  qreal scale_ = 1.0;
  qreal ratio_ = 1.0;  // the device pixel ratio the layout was made for
  bool centred_ = false;
  std::function<std::pair<int, int>(int width)> span_;
  QPoint offset_;      // where table pixel (0, 0) lies, in device pixels
  // Paints the animation and the held card on a painter in table pixels.
  void PaintLayers(QPainter& painter) const;
  bool HasLayers() const { return Animating() || Floating(); }
  void Tick(std::uint64_t generation);

  struct Animation {
    std::int64_t startMs = 0;
    int durationMs = 0;
    std::function<void(QPainter&, double)> paint;
    std::uint64_t generation = 0;
  };
  Animation animation_;
  std::uint64_t generations_ = 0;
  std::function<void(QPainter&)> floating_;
  DisplayClock displayClock_;
  AnimationClock* clock_ = &displayClock_;

  std::function<void(QPainter&)> scene_;
  mutable QImage sceneImage_;  // the scene at device pixels, made again when the picture changes
  mutable bool sceneStale_ = true;
};

// The overlay's pixels for `area` of `picture`: what a not-xor rectangle
// `rect` (black pen, `brush`) drawn over it would leave.
QImage NotXorRectangle(const QImage& picture, const QRect& area, const Rect& rect, TColor brush);

}  // namespace corvale

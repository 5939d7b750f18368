#include "platform/client_area.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace corvale {
namespace {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The pixel under a pointer position: toward the top-left, so a position
// anywhere inside a pixel names that pixel.
QPoint PixelAt(const QPointF& p) {
  return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

}  // namespace

QImage NotXorRectangle(const QImage& picture, const QRect& area, const Rect& rect, TColor brush) {
  QImage pixels = picture.copy(area);
  TCanvas canvas(&pixels);
  canvas.Pen = TPen{clBlack, TPenMode::pmNotXor};
  canvas.Brush.Color = brush;
  canvas.Rectangle(rect.left - area.left(), rect.top - area.top(), rect.right - area.left(),
                   rect.bottom - area.top());
  return pixels;
}

ClientArea::ClientArea(ClientEvents& events, QWidget* parent) : QWidget(parent), events_(events) {
  // Every pixel comes from the retained picture: no background to erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  Canvas().SetDamageListener([this](const Rect& r) { update(ToQRect(r)); });
}

int ClientArea::ClientWidth() const { return std::min(width(), 32767); }

void ClientArea::ShowOverlay(const Rect& rect, TColor brush) {
  const QRect old = OverlayBounds();
  overlay_ = Overlay{rect, brush};
  update(old);
  update(OverlayBounds());
}

void ClientArea::HideOverlay() {
  if (!overlay_) return;
  update(OverlayBounds());
  overlay_.reset();
}

QRect ClientArea::OverlayBounds() const {
  if (!overlay_) return {};
  return ToQRect(overlay_->rect) & rect();
}

QImage ClientArea::OverlayPixels(const QRect& area) const {
  return NotXorRectangle(surface_.Image(), area, overlay_->rect, overlay_->brush);
}

QImage ClientArea::Composed() const {
  QImage picture = surface_.Image().copy();
  const QRect bounds = OverlayBounds() & picture.rect();
  if (!bounds.isEmpty()) {
    QPainter painter(&picture);
    painter.drawImage(bounds.topLeft(), OverlayPixels(bounds));
  }
  return picture;
}

void ClientArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Scaled pictures (a device pixel ratio above 1) keep hard pixel edges.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QImage& picture = surface_.Image();
  for (const QRect& r : event->region()) painter.drawImage(r, picture, r);
  const QRect bounds = OverlayBounds() & event->rect();
  if (!bounds.isEmpty()) painter.drawImage(bounds, OverlayPixels(bounds));
}

void ClientArea::resizeEvent(QResizeEvent*) {
  surface_.SetSize(width(), height());
  events_.ClientResize();
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
}

// The second press of a double-click is a press like any other: each click
// of a fast double-click is one click.
void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !leftPressed_) return;
  leftPressed_ = false;
  // A click is a press and a release on the table; a release that ends a
  // press made elsewhere (on a dialog that just closed) is not one.
  const QPoint at = PixelAt(event->position());
  if (rect().contains(at)) events_.ClientClick(at.x(), at.y());
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = PixelAt(event->position());
  events_.ClientMouseMove(at.x(), at.y());
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // A key pressed with Alt, Ctrl or Meta is a command, not a character,
  // even where the window system gives it a text (Alt+f gives "f").
  constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
  if (text.isEmpty() || (event->modifiers() & kCommandModifiers)) {
    QWidget::keyPressEvent(event);
    return;
  }
  for (QChar c : text) events_.ClientKey(c);
}

}  // namespace corvale

#include "platform/client_area.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

namespace corvale {
namespace {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The table at a zoom of one: the classic width, and the height that holds
// everything it ever shows (a full reserve ends at row 351).
constexpr int kClassicWidth = 640;
constexpr int kTableHeight = 360;

// a div b toward minus infinity (a pointer left of the area gives a
// negative position, whose pixel lies left of 0 too).
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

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
  Canvas().SetDamageListener([this](const Rect& r) {
    sceneStale_ = true;
    update(scene_ ? rect() : ToWidget(ToQRect(r)));
  });
  InstallTableAccessibility();
}

ClientArea::~ClientArea() {
  // No frame of a clock that outlives the area comes back to it.
  if (Animating()) clock_->Cancel();
  DropPlaceInterfaces();
}

int ClientArea::ClientWidth() const { return std::min(surface_.Width(), 32767); }

int ClientArea::ZoomFor(QSize device, qreal ratio) {
  const int fromRatio = std::max(1, static_cast<int>(std::floor(ratio)));
  const int fromSize = std::min(device.width() / kClassicWidth, device.height() / kTableHeight);
  return std::max(fromRatio, fromSize);
}

qreal ClientArea::ScaleFor(QSize device, qreal ratio) {
  const qreal least = std::max(1.0, std::floor(ratio));
  return std::max(least, std::min(device.width() / qreal(kClassicWidth), device.height() / qreal(kTableHeight)));
}

void ClientArea::SetFixedZoom(int zoom) {
  fixedZoom_ = std::max(0, zoom);
  Relayout(false);
}

void ClientArea::SetScene(std::function<void(QPainter&)> paint) {
  scene_ = std::move(paint);
  sceneStale_ = true;
  sceneImage_ = QImage();
  Relayout(true);
  update();
}

void ClientArea::SetCentred(bool centred) {
  centred_ = centred;
  Relayout(false);
  update();
}

void ClientArea::SetDrawnSpan(std::function<std::pair<int, int>(int width)> span) {
  span_ = std::move(span);
  Relayout(false);
  update();
}

void ClientArea::SetCoveredBelow(int height) {
  coveredBelow_ = std::max(0, height);
  Relayout(false);
}

QSize ClientArea::DeviceSize() const {
  return QSize(static_cast<int>(std::floor(width() * ratio_)), static_cast<int>(std::floor(height() * ratio_)));
}

bool ClientArea::Relayout(bool force) {
  ratio_ = devicePixelRatioF();
  const QSize device = DeviceSize();
  const QSize uncovered(device.width(), static_cast<int>(std::floor(std::max(0, height() - coveredBelow_) * ratio_)));
  const int zoom = fixedZoom_ > 0 ? fixedZoom_ : ZoomFor(uncovered, ratio_);
  const qreal scale = scene_ && fixedZoom_ == 0 ? ScaleFor(uncovered, ratio_) : qreal(zoom);
  const QSize table(static_cast<int>(std::floor(device.width() / scale)), static_cast<int>(std::floor(device.height() / scale)));
  // The table's own part (its width, and the rows all it shows lies in)
  // in the middle of the uncovered part, in whole device pixels.
  // Across, what is drawn (the columns' cards, the reserve) stands in the
  // middle, where it fits: the green margins either side even.
  QPoint offset;
  if (centred_) {
    offset = QPoint(std::max(0, static_cast<int>(std::floor((device.width() - table.width() * scale) / 2))),
                    std::max(0, static_cast<int>(std::floor((uncovered.height() - kTableHeight * scale) / 2))));
    if (span_) {
      const auto [left, right] = span_(table.width());
      if (left < right && (right - left) * scale <= device.width())
        offset.setX(static_cast<int>(std::floor((device.width() - (right - left) * scale) / 2 - left * scale)));
    }
  }
  if (!force && zoom == zoom_ && scale == scale_ && offset == offset_ && table == surface_.Image().size()) return false;
  zoom_ = zoom;
  scale_ = scale;
  offset_ = offset;
  sceneStale_ = true;
  surface_.SetSize(table.width(), table.height());
  update();
  events_.ClientResize();
  return true;
}

QRect ClientArea::DeviceRect(int x, int y, int w, int h) const {
  const auto at = [&](int t, int o) { return static_cast<int>(std::lround(t * scale_)) + o; };
  return QRect(QPoint(at(x, offset_.x()), at(y, offset_.y())), QPoint(at(x + w, offset_.x()) - 1, at(y + h, offset_.y()) - 1));
}

QRect ClientArea::ToWidget(const QRect& table) const {
  if (scale_ == 1.0 && ratio_ == 1.0 && offset_.isNull()) return table;
  const QRect device = DeviceRect(table.x(), table.y(), table.width(), table.height());
  return QRectF(device.x() / ratio_, device.y() / ratio_, (device.width() + 1) / ratio_, (device.height() + 1) / ratio_)
      .toAlignedRect()
      .adjusted(-1, -1, 1, 1);
}

QPoint ClientArea::TablePixelAt(const QPointF& p) const {
  const qreal x = std::floor(p.x() * ratio_) - offset_.x();
  const qreal y = std::floor(p.y() * ratio_) - offset_.y();
  // At a fractional scale a device pixel shows the table pixel its middle
  // lies in (as the drawing fills it), and names that one.
  if (scene_) return QPoint(static_cast<int>(std::floor((x + 0.5) / scale_)), static_cast<int>(std::floor((y + 0.5) / scale_)));
  return QPoint(FloorDiv(static_cast<int>(x), zoom_), FloorDiv(static_cast<int>(y), zoom_));
}

void ClientArea::ShowOverlay(const Rect& rect, TColor brush) {
  const QRect old = OverlayBounds();
  overlay_ = Overlay{rect, brush};
  update(ToWidget(old));
  update(ToWidget(OverlayBounds()));
}

void ClientArea::HideOverlay() {
  if (!overlay_) return;
  update(ToWidget(OverlayBounds()));
  overlay_.reset();
}

QRect ClientArea::OverlayBounds() const {
  if (!overlay_) return {};
  return ToQRect(overlay_->rect) & surface_.Image().rect();
}

QImage ClientArea::OverlayPixels(const QRect& area) const {
  return NotXorRectangle(surface_.Image(), area, overlay_->rect, overlay_->brush);
}

void ClientArea::StartAnimation(int durationMs, std::function<void(QPainter&, double)> paint) {
  FinishAnimation();
  if (!paint || durationMs <= 0) return;
  // A frame for every refresh of the screen it is shown on.
  if (clock_ == &displayClock_ && screen()) displayClock_.SetRefreshRate(screen()->refreshRate());
  animation_ = Animation{clock_->NowMs(), durationMs, std::move(paint), ++generations_};
  update();
  const std::uint64_t generation = animation_.generation;
  clock_->NextFrame([this, generation] { Tick(generation); });
}

void ClientArea::Tick(std::uint64_t generation) {
  if (!Animating() || animation_.generation != generation) return;
  if (AnimationProgress() >= 1) {
    FinishAnimation();
    return;
  }
  update();
  clock_->NextFrame([this, generation] { Tick(generation); });
}

void ClientArea::FinishAnimation() {
  if (!Animating()) return;
  animation_ = Animation{};
  clock_->Cancel();
  update();
}

double ClientArea::AnimationProgress() const {
  if (!Animating()) return 1;
  const double t = static_cast<double>(clock_->NowMs() - animation_.startMs) / animation_.durationMs;
  return std::clamp(t, 0.0, 1.0);
}

void ClientArea::SetFloating(std::function<void(QPainter&)> paint) {
  if (!paint && !floating_) return;
  floating_ = std::move(paint);
  update();
}

void ClientArea::SetClock(AnimationClock* clock) {
  FinishAnimation();
  clock_ = clock ? clock : &displayClock_;
}

void ClientArea::PaintLayers(QPainter& painter) const {
  if (!HasLayers()) return;
  painter.save();
  // Classic pixels stay whole pixels; large faces draw their own edges.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (Animating()) animation_.paint(painter, AnimationProgress());
  if (floating_) floating_(painter);
  painter.restore();
}

QImage ClientArea::Composed() const {
  QImage picture = surface_.Image().copy();
  if (HasLayers()) {
    QPainter layers(&picture);
    PaintLayers(layers);
  }
  const QRect bounds = OverlayBounds() & picture.rect();
  if (!bounds.isEmpty()) {
    QPainter painter(&picture);
    painter.drawImage(bounds.topLeft(), OverlayPixels(bounds));
  }
  return picture;
}

QImage ClientArea::Shown() const {
  QImage picture = Composed();
  PaintMarks(picture, QPoint(0, 0));
  return picture;
}

namespace {

// How far outside its rectangle a mark's rings lie, and how they look.
struct Ring {
  int distance;
  QRgb colour;
  QRgb dash;        // every other run of four pixels, when not the colour
  int corners = 0;  // drawn only this far along each side from a corner (0: all of it)
};

constexpr int kCornerReach = 9;

constexpr QRgb kYellow = 0xFFFFFF00u, kBlack = 0xFF000000u, kCyan = 0xFF00FFFFu, kMagenta = 0xFFFF00FFu,
              kOrange = 0xFFFF8C00u;

std::vector<Ring> RingsOf(ClientArea::Mark::Style style) {
  switch (style) {
    // Two pixels of yellow, a black line outside them.
    case ClientArea::Mark::Style::Cursor: return {{1, kYellow, kYellow}, {2, kYellow, kYellow}, {3, kBlack, kBlack}};
    case ClientArea::Mark::Style::Held: return {{4, kCyan, kBlack}, {5, kBlack, kCyan}};
    case ClientArea::Mark::Style::HintCard: return {{4, kMagenta, kMagenta}, {5, kMagenta, kMagenta}};
    case ClientArea::Mark::Style::HintTarget:
      return {{4, kMagenta, kMagenta, kCornerReach}, {5, kMagenta, kMagenta, kCornerReach}};
    // Outside all the others: two pixels of orange.
    case ClientArea::Mark::Style::Lit: return {{6, kOrange, kOrange}, {7, kOrange, kOrange}};
  }
  return {};
}

constexpr int kMarkReach = 7;  // the outermost ring's distance

}  // namespace

void ClientArea::SetMarks(std::vector<Mark> marks) {
  if (marks == marks_) return;
  const QRect before = MarksBounds();
  marks_ = std::move(marks);
  update(ToWidget(before));
  update(ToWidget(MarksBounds()));
}

QRect ClientArea::MarksBounds() const {
  QRect bounds;
  for (const Mark& m : marks_)
    bounds |= ToQRect(m.around).adjusted(-kMarkReach, -kMarkReach, kMarkReach, kMarkReach);
  return bounds & surface_.Image().rect();
}

void ClientArea::PaintMarks(QImage& part, QPoint origin) const {
  ForEachMarkPixel([&](int x, int y, QRgb colour) {
    const int px = x - origin.x(), py = y - origin.y();
    if (px >= 0 && py >= 0 && px < part.width() && py < part.height()) part.setPixel(px, py, colour);
  });
}

void ClientArea::ForEachMarkPixel(const std::function<void(int x, int y, QRgb colour)>& put) const {
  const auto rings = [](const Mark& m, const std::function<void(int, int, QRgb)>& each) {
    for (const Ring& ring : RingsOf(m.style)) {
      // The ring's pixels run just outside the rectangle, `distance` out.
      const int l = m.around.left - ring.distance, t = m.around.top - ring.distance;
      const int r = m.around.right - 1 + ring.distance, b = m.around.bottom - 1 + ring.distance;
      const auto colour = [&](int along) { return (along / 4) % 2 ? ring.dash : ring.colour; };
      const auto shown = [&](int along, int length) {
        return ring.corners == 0 || along < ring.corners || length - along <= ring.corners;
      };
      for (int x = l; x <= r; ++x) {
        if (!shown(x - l, r - l + 1)) continue;
        each(x, t, colour(x - l));
        each(x, b, colour(x - l));
      }
      for (int y = t + 1; y < b; ++y) {
        if (!shown(y - t, b - t + 1)) continue;
        each(l, y, colour(y - t));
        each(r, y, colour(y - t));
      }
    }
  };
  // A hint's card and target side by side: the card's frame gives way
  // where it would run into the target's corners (inside them, or a pixel
  // from them), so that the two stay apart.
  std::vector<QRect> targets;
  for (const Mark& m : marks_)
    if (m.style == Mark::Style::HintTarget) targets.push_back(ToQRect(m.around).adjusted(-7, -7, 7, 7));
  for (const Mark& m : marks_) {
    const bool yields = m.style == Mark::Style::HintCard && !targets.empty();
    rings(m, [&](int x, int y, QRgb colour) {
      if (yields && std::any_of(targets.begin(), targets.end(), [&](const QRect& r) { return r.contains(x, y); })) return;
      put(x, y, colour);
    });
  }
}

void ClientArea::paintEvent(QPaintEvent* event) {
  // Qt sends no event when the window moves to a screen of another pixel
  // ratio: the layout follows the ratio seen here.
  const bool relaid = devicePixelRatioF() != ratio_ && Relayout(true);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (scale_ == 1.0 && ratio_ == 1.0 && offset_.isNull() && !scene_ && !HasLayers()) {
    // The classic size: the picture as it is, pixel for pixel.
    const QImage& picture = surface_.Image();
    for (const QRect& r : event->region()) painter.drawImage(r, picture, r);
    const QRect bounds = OverlayBounds() & event->rect();
    if (!bounds.isEmpty()) painter.drawImage(bounds, OverlayPixels(bounds));
    const QRect marked = MarksBounds() & event->rect();
    if (!marked.isEmpty()) {
      QImage part = picture.copy(marked);
      if (!bounds.isEmpty()) {
        QPainter over(&part);
        over.drawImage(bounds.topLeft() - marked.topLeft(), OverlayPixels(bounds));
      }
      PaintMarks(part, marked.topLeft());
      painter.drawImage(marked.topLeft(), part);
    }
    return;
  }
  painter.setWorldTransform(QTransform::fromScale(1 / ratio_, 1 / ratio_));
  const QRegion region = relaid ? QRegion(rect()) : event->region();
  for (const QRect& r : region)
    PaintDevice(painter, QRectF(r.x() * ratio_, r.y() * ratio_, r.width() * ratio_, r.height() * ratio_).toAlignedRect(), relaid);
}

QImage ClientArea::ShownOnDevice() const {
  QImage shown(DeviceSize(), QImage::Format_RGB32);
  QPainter painter(&shown);
  PaintDevice(painter, shown.rect(), false);
  return shown;
}

void ClientArea::PaintDevice(QPainter& painter, const QRect& device, bool) const {
  const QColor green(0, 128, 0);
  const QImage& picture = surface_.Image();
  painter.save();
  painter.setClipRect(device);
  painter.fillRect(device, green);
  if (scene_) {
    // The scene at the device's own resolution, made again when the picture changed.
    if (sceneStale_ || sceneImage_.size() != DeviceSize()) {
      sceneImage_ = QImage(DeviceSize(), QImage::Format_RGB32);
      sceneImage_.fill(green);
      QPainter scene(&sceneImage_);
      scene.translate(offset_);
      scene.scale(scale_, scale_);
      scene.setClipRect(QRectF(0, 0, picture.width(), picture.height()));
      scene_(scene);
      sceneStale_ = false;
    }
    painter.drawImage(device, sceneImage_, device);
    if (HasLayers()) {
      painter.save();
      painter.translate(offset_);
      painter.scale(scale_, scale_);
      PaintLayers(painter);
      painter.restore();
    }
    if (overlay_) {
      // The not-xor rectangle over what the device shows: its frame one
      // table pixel wide.
      const QRect outer = DeviceRect(overlay_->rect.left, overlay_->rect.top, overlay_->rect.Width(), overlay_->rect.Height());
      const QRect inner = DeviceRect(overlay_->rect.left + 1, overlay_->rect.top + 1, overlay_->rect.Width() - 2,
                                     overlay_->rect.Height() - 2);
      const QRect area = outer & device & sceneImage_.rect();
      if (!area.isEmpty()) {
        QImage part = sceneImage_.copy(area);
        const QRgb brush = 0xFF000000u | overlay_->brush;
        for (int y = 0; y < part.height(); ++y) {
          auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
          for (int x = 0; x < part.width(); ++x) {
            const QPoint at(area.x() + x, area.y() + y);
            row[x] = inner.contains(at) ? 0xFF000000u | ~(brush ^ row[x]) : 0xFF000000u | ~row[x];
          }
        }
        painter.drawImage(area.topLeft(), part);
      }
    }
    ForEachMarkPixel([&](int x, int y, QRgb colour) {
      const QRect block = DeviceRect(x, y, 1, 1);
      if (block.intersects(device)) painter.fillRect(block, QColor::fromRgb(colour));
    });
    painter.restore();
    return;
  }
  // In device pixels: each table pixel becomes a block of k x k of them,
  // copied exactly, never resampled at a fractional scale.
  const int k = zoom_;
  const QRect shifted = device.translated(-offset_);
  const QRect table =
      QRect(QPoint(FloorDiv(shifted.left(), k), FloorDiv(shifted.top(), k)), QPoint(FloorDiv(shifted.right(), k), FloorDiv(shifted.bottom(), k))) &
      picture.rect();
  if (!table.isEmpty()) {
    QImage part = picture.copy(table);
    if (HasLayers()) {
      QPainter layers(&part);
      layers.translate(-table.topLeft());
      PaintLayers(layers);
    }
    const QRect overlay = OverlayBounds() & table;
    if (!overlay.isEmpty()) {
      QPainter over(&part);
      over.drawImage(overlay.topLeft() - table.topLeft(), OverlayPixels(overlay));
    }
    if (MarksBounds().intersects(table)) PaintMarks(part, table.topLeft());
    painter.drawImage(offset_ + table.topLeft() * k, part.scaled(part.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  painter.restore();
}

void ClientArea::resizeEvent(QResizeEvent*) { Relayout(true); }

void ClientArea::EndDrag() {
  if (gesture_ == Gesture::Dragging) gesture_ = Gesture::Ended;
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) rightPressed_ = true;
  if (event->button() != Qt::LeftButton) return;
  gesture_ = Gesture::Pressed;
  pressAt_ = event->position();
  secondPress_ = false;
}

// The second press of a double-click is a press like any other, and its
// release (when it made no drag) the double-click.
void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
  secondPress_ = event->button() == Qt::LeftButton;
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const bool pressed = std::exchange(rightPressed_, false);
    const QPoint at = TablePixelAt(event->position());
    if (pressed && QRectF(rect()).contains(event->position()))
      events_.ClientRightClick(std::min(at.x(), surface_.Width() - 1), std::min(at.y(), surface_.Height() - 1));
    return;
  }
  if (event->button() != Qt::LeftButton || gesture_ == Gesture::None) return;
  const Gesture gesture = std::exchange(gesture_, Gesture::None);
  const QPoint at = TablePixelAt(event->position());
  if (gesture == Gesture::Ended) return;
  if (gesture == Gesture::Dragging) {
    const QRectF table(0, 0, width(), height() - coveredBelow_);
    events_.ClientDragEnd(at.x(), at.y(), !table.contains(event->position()));
    return;
  }
  // A click is a press and a release on the table; a release that ends a
  // press made elsewhere (on a dialog that just closed) is not one.
  if (!QRectF(rect()).contains(event->position())) return;
  const int x = std::min(at.x(), surface_.Width() - 1), y = std::min(at.y(), surface_.Height() - 1);
  if (std::exchange(secondPress_, false)) {
    events_.ClientDoubleClick(x, y);
  } else {
    events_.ClientClick(x, y);
  }
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  // Movement as far as the platform's drag distance (in logical pixels,
  // measured as the Manhattan length) from a press may begin a drag; the
  // owner says whether the press was on something it can pick up.
  if (gesture_ == Gesture::Pressed && (event->buttons() & Qt::LeftButton) &&
      (event->position() - pressAt_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
    const QPoint from = TablePixelAt(pressAt_);
    gesture_ = Gesture::NoDrag;  // until the owner says otherwise (it may show a box meanwhile)
    if (events_.ClientDragStart(from.x(), from.y()) && gesture_ == Gesture::NoDrag) gesture_ = Gesture::Dragging;
  }
  const QPoint at = TablePixelAt(event->position());
  events_.ClientMouseMove(at.x(), at.y());
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // A key pressed with Alt, Ctrl or Meta is a command, not a character,
  // even where the window system gives it a text (Alt+f gives "f").
  constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
  if (event->modifiers() & kCommandModifiers) {
    if (!events_.ClientCommandKey(event->keyCombination())) QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
      events_.ClientCursorKey(static_cast<Qt::Key>(event->key()), event->isAutoRepeat());
      return;
    default: break;
  }
  if (text.isEmpty()) {
    if (!events_.ClientCommandKey(event->keyCombination())) QWidget::keyPressEvent(event);
    return;
  }
  for (QChar c : text) events_.ClientKey(c);
}

}  // namespace corvale

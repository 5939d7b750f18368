#include "platform/panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvale {

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMouseTracking(true);
}

void TPanel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // Screen readers read the caption as the panel's name, and hear of each
  // change (setting the name reports it).
  setAccessibleName(caption);
  update();
}

void TPanel::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TPanel::SetBevels(Bevel outer, Bevel inner) {
  outer_ = outer;
  inner_ = inner;
  update();
}

namespace {

// A raised ring is light along the top and left and shadowed along the
// bottom and right; a lowered one the other way round.
void DrawBevel(QPainter& painter, const QRect& r, TPanel::Bevel bevel) {
  if (bevel == TPanel::Bevel::None) return;
  const QColor light(255, 255, 255), shadow(128, 128, 128);
  const bool raised = bevel == TPanel::Bevel::Raised;
  painter.setPen(raised ? light : shadow);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(raised ? shadow : light);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  DrawBevel(painter, r, outer_);
  if (outer_ != Bevel::None) r.adjust(1, 1, -1, -1);
  DrawBevel(painter, r, inner_);
  if (inner_ != Bevel::None) r.adjust(1, 1, -1, -1);
  if (caption_.isEmpty()) return;
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(r.adjusted(1, 0, -2, 0), static_cast<int>(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine,
                   caption_);
}

void TPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvale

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
  update();
}

void TPanel::SetAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  // Raised bevel: light along the top and left, shadow along the bottom and right.
  painter.setPen(QColor(255, 255, 255));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(r.adjusted(2, 1, -3, -1), static_cast<int>(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine,
                   caption_);
}

void TPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void TPanel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace corvale

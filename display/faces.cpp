#include "display/faces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

namespace corvale {
namespace {

const char* RankText(int rank) {
  static const char* const kRanks[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  return rank >= 1 && rank <= 13 ? kRanks[rank] : "";
}

// The symbols in a box of kUnit x kUnit, the point of a heart at the
// bottom, given in fractions of the box. The union of the parts flattens
// their curves into lines a fraction of a unit long: in a box this large
// the lines are far shorter than a device pixel at any size drawn.
constexpr double kUnit = 1000;

QPainterPath UnitShape(int suit) {
  QPainterPath path;
  const auto circle = [](double x, double y, double r) {
    QPainterPath c;
    c.addEllipse(QPointF(x * kUnit, y * kUnit), r * kUnit, r * kUnit);
    return c;
  };
  const auto polygon = [](std::initializer_list<QPointF> points) {
    QPolygonF scaled;
    for (const QPointF& p : points) scaled << p * kUnit;
    QPainterPath p;
    p.addPolygon(scaled);
    p.closeSubpath();
    return p;
  };
  switch (suit) {
    case 1:  // spade: a point up, two lobes below, a stem
      path = circle(0.28, 0.6, 0.24)
                 .united(circle(0.72, 0.6, 0.24))
                 .united(polygon({{0.04, 0.63}, {0.5, 0.0}, {0.96, 0.63}}))
                 .united(polygon({{0.5, 0.6}, {0.72, 1.0}, {0.28, 1.0}}));
      break;
    case 2:  // heart
      path = circle(0.28, 0.3, 0.27)
                 .united(circle(0.72, 0.3, 0.27))
                 .united(polygon({{0.03, 0.4}, {0.97, 0.4}, {0.5, 1.0}}));
      break;
    case 3:  // club: three round leaves, notched apart, on a stem
      path = circle(0.5, 0.2, 0.2)
                 .united(circle(0.2, 0.6, 0.2))
                 .united(circle(0.8, 0.6, 0.2))
                 .united(circle(0.5, 0.5, 0.14))
                 .united(polygon({{0.5, 0.5}, {0.7, 1.0}, {0.3, 1.0}}));
      break;
    case 4:  // diamond
      path = polygon({{0.5, 0.0}, {0.9, 0.5}, {0.5, 1.0}, {0.1, 0.5}});
      break;
    default: break;
  }
  return path;
}

}  // namespace

QColor SuitColour(int suit, bool fourColour) {
  switch (suit) {
    case 2: return QColor(200, 0, 0);
    case 3: return fourColour ? QColor(0, 128, 0) : QColor(0, 0, 0);
    case 4: return fourColour ? QColor(0, 0, 224) : QColor(200, 0, 0);
    default: return QColor(0, 0, 0);
  }
}

QPainterPath SuitShape(int suit, const QRectF& box) {
  const double side = std::min(box.width(), box.height());
  QTransform place;
  place.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  place.scale(side / kUnit, side / kUnit);
  return place.map(UnitShape(suit));
}

void PaintLargeFace(QPainter& painter, const QRectF& card, TCard c, bool fourColour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // In the card's own units: 55 x 80, however large it is drawn.
  painter.translate(card.topLeft());
  painter.scale(card.width() / 55.0, card.height() / 80.0);
  const QRectF face(0.5, 0.5, 54, 79);
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(face, 4, 4);
  if (c.Suit >= 1 && c.Suit <= 4 && c.Rank >= 1 && c.Rank <= 13) {
    const QColor ink = SuitColour(c.Suit, fourColour);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(15);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(ink);
    const QString rank = QString::fromLatin1(RankText(c.Rank));
    const QFontMetricsF metrics(font);
    // A 10 is drawn a little narrower, so that the index keeps its box.
    const double stretch = rank.size() > 1 ? 0.8 : 1.0;
    const double rankWidth = metrics.horizontalAdvance(rank) * stretch;
    painter.save();
    painter.translate(kLargeIndexBox.left() + 1, 0);
    painter.scale(stretch, 1.0);
    painter.drawText(QRectF(0, kLargeIndexBox.top(), 40, kLargeIndexBox.height()), Qt::AlignLeft | Qt::AlignVCenter, rank);
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const double x = kLargeIndexBox.left() + 1 + rankWidth + 1.5;
    painter.drawPath(SuitShape(c.Suit, QRectF(x, kLargeIndexBox.top() + 1.5, 14, 14)));
    // The symbol in the middle.
    painter.drawPath(SuitShape(c.Suit, QRectF(10.5, 30, 34, 34)));
  }
  painter.restore();
}

}  // namespace corvale

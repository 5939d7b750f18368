// Large faces, judged as a player reads them rather than by how they are
// drawn: the index inside the 18 rows a reserve card shows under the next,
// suits of one colour told apart there by shape, each suit in its colour,
// a large symbol in the middle; at zoom 1, 2 and between.

#include <QImage>
#include <QPainter>
#include <QTest>

#include "display/faces.h"
#include "pictures/pictures.h"

namespace corvale {
namespace {

constexpr int kW = 55, kH = 80;

struct Face {
  QImage image;
  qreal scale;
  // The ink of device pixel (x, y): what is clearly not the white of the
  // face (the frame's edge and the table outside it aside).
  bool Ink(int x, int y) const {
    const QColor c = image.pixelColor(x, y);
    return c.red() + c.green() + c.blue() < 3 * 200;
  }
  int Device(qreal table) const { return static_cast<int>(std::floor(table * scale)); }
};

Face Draw(TCard card, bool fourColour, qreal scale) {
  Face face{QImage(static_cast<int>(std::ceil(kW * scale)), static_cast<int>(std::ceil(kH * scale)), QImage::Format_RGB32),
            scale};
  face.image.fill(QColor(0, 128, 0));
  QPainter painter(&face.image);
  painter.scale(scale, scale);
  PaintLargeFace(painter, QRectF(0, 0, kW, kH), card, fourColour);
  return face;
}

// The colour an ink pixel that is fully inked (not an edge's blend) reads as.
enum class Hue { Black, Red, Green, Blue, Other };
Hue HueOf(const QColor& c) {
  const int r = c.red(), g = c.green(), b = c.blue();
  if (std::max({r, g, b}) < 80) return Hue::Black;
  if (r > 150 && g < 60 && b < 60) return Hue::Red;
  if (g > 90 && r < 50 && b < 50) return Hue::Green;
  if (b > 150 && r < 50 && g < 50) return Hue::Blue;
  return Hue::Other;
}

Hue Expected(int suit, bool fourColour) {
  switch (suit) {
    case 2: return Hue::Red;
    case 3: return fourColour ? Hue::Green : Hue::Black;
    case 4: return fourColour ? Hue::Blue : Hue::Red;
    default: return Hue::Black;
  }
}

// Device pixels of the face's inside (its frame and rounded corners left
// out) between table rows top and bottom.
template <typename F>
void ForInside(const Face& face, qreal top, qreal bottom, F each) {
  const int margin = face.Device(2) + 1;
  for (int y = std::max(margin, face.Device(top)); y < std::min(face.Device(bottom), face.image.height() - margin); ++y)
    for (int x = margin; x < face.image.width() - margin; ++x) each(x, y);
}

const char* SuitName(int suit) {
  static const char* const kNames[] = {"", "spades", "hearts", "clubs", "diamonds"};
  return kNames[suit];
}

void Scales() {
  QTest::addColumn<qreal>("scale");
  for (const qreal s : {1.0, 2.0, 1.5, 2.75}) QTest::newRow(qPrintable(QStringLiteral("x%1").arg(s))) << s;
}

}  // namespace

class FacesTest : public QObject {
  Q_OBJECT

 private slots:
  // Above the middle symbol all ink lies in the index's box, and that box
  // ends within the 18 rows a reserve card shows: there is ink in it, of
  // the rank's glyph and the suit's symbol side by side.
  void theIndexLiesWhollyInTheReserveStrip_data() { Scales(); }
  void theIndexLiesWhollyInTheReserveStrip() {
    QFETCH(qreal, scale);
    QVERIFY(kLargeIndexBox.bottom() <= 18);
    for (std::int8_t suit = 1; suit <= 4; ++suit) {
      for (std::int8_t rank = 1; rank <= 13; ++rank) {
        const Face face = Draw(TCard{suit, rank}, false, scale);
        const QRect box(face.Device(kLargeIndexBox.left()) - 1, face.Device(kLargeIndexBox.top()) - 1,
                        face.Device(kLargeIndexBox.width()) + 3, face.Device(kLargeIndexBox.height()) + 3);
        int inside = 0, outside = 0, left = 0, right = 0;
        ForInside(face, 0, 28, [&](int x, int y) {
          if (!face.Ink(x, y)) return;
          (box.contains(x, y) ? inside : outside)++;
          (x < box.center().x() ? left : right)++;
        });
        const QString what = QStringLiteral("%1 of %2 at x%3").arg(rank).arg(SuitName(suit)).arg(scale);
        QVERIFY2(outside == 0, qPrintable(what + QStringLiteral(": %1 pixels of ink outside the index").arg(outside)));
        QVERIFY2(inside >= 25 * scale * scale, qPrintable(what + QStringLiteral(": %1 pixels of index").arg(inside)));
        QVERIFY2(left > 0 && right > 0, qPrintable(what + QStringLiteral(": the index is not rank and suit")));
      }
    }
  }

  // In the strip, a spade and a club, and a heart and a diamond, of one
  // rank differ in three times as many pixels (for each table pixel) as
  // the classic spade and club pips do, and every index differs from every
  // other.
  void suitsOfOneColourAreToldApartInTheStrip_data() { Scales(); }
  void suitsOfOneColourAreToldApartInTheStrip() {
    QFETCH(qreal, scale);
    const QImage spade = LoadBuiltIn(BuiltInPicture::Spade), club = LoadBuiltIn(BuiltInPicture::Club);
    QCOMPARE(spade.size(), club.size());
    int classic = 0;
    for (int y = 0; y < spade.height(); ++y)
      for (int x = 0; x < spade.width(); ++x) classic += spade.pixel(x, y) != club.pixel(x, y);
    QVERIFY(classic > 0);
    const auto strip = [&](TCard card) {
      const Face face = Draw(card, false, scale);
      std::vector<bool> ink;
      ForInside(face, 0, 18, [&](int x, int y) { ink.push_back(face.Ink(x, y)); });
      return ink;
    };
    const auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
      int n = 0;
      for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
      return n;
    };
    std::vector<std::vector<bool>> all;
    for (std::int8_t rank = 1; rank <= 13; ++rank) {
      std::vector<std::vector<bool>> suits;
      for (std::int8_t suit = 1; suit <= 4; ++suit) suits.push_back(strip(TCard{suit, rank}));
      for (const auto& [a, b] : {std::pair{0, 2}, std::pair{1, 3}}) {
        const int n = differing(suits[a], suits[b]);
        QVERIFY2(n >= 3 * classic * scale * scale,
                 qPrintable(QStringLiteral("%1: %2 and %3 differ in %4 pixels").arg(rank).arg(SuitName(a + 1)).arg(SuitName(b + 1)).arg(n)));
      }
      all.insert(all.end(), suits.begin(), suits.end());
    }
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) QVERIFY2(all[i] != all[j], qPrintable(QStringLiteral("%1, %2").arg(i).arg(j)));
  }

  // The fully inked pixels of the index and of the middle are the suit's
  // colour: red and black, or with four colours green clubs and blue
  // diamonds. The middle symbol is large and stands in the middle.
  void eachSuitIsDrawnInItsColourWithALargeSymbol_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("fourColour");
    for (const qreal s : {1.0, 2.0, 1.5})
      for (const bool four : {false, true})
        QTest::newRow(qPrintable(QStringLiteral("x%1%2").arg(s).arg(four ? ", four colours" : ""))) << s << four;
  }
  void eachSuitIsDrawnInItsColourWithALargeSymbol() {
    QFETCH(qreal, scale);
    QFETCH(bool, fourColour);
    for (std::int8_t suit = 1; suit <= 4; ++suit) {
      for (const std::int8_t rank : {std::int8_t(1), std::int8_t(10), std::int8_t(13)}) {
        const Face face = Draw(TCard{suit, rank}, fourColour, scale);
        const QString what = QStringLiteral("%1 of %2").arg(rank).arg(SuitName(suit));
        for (const auto& [top, bottom] : {std::pair{0.0, 18.0}, std::pair{24.0, 76.0}}) {
          int right = 0, wrong = 0;
          QRect bounds;
          ForInside(face, top, bottom, [&](int x, int y) {
            const Hue hue = HueOf(face.image.pixelColor(x, y));
            if (hue == Hue::Other || !face.Ink(x, y)) return;
            (hue == Expected(suit, fourColour) ? right : wrong)++;
            bounds |= QRect(x, y, 1, 1);
          });
          QVERIFY2(wrong == 0 && right > 0,
                   qPrintable(what + QStringLiteral(": %1 pixels of its colour, %2 of another").arg(right).arg(wrong)));
          if (top > 0) {
            QVERIFY2(bounds.width() >= 25 * scale && bounds.height() >= 25 * scale, qPrintable(what + ": a small symbol"));
            QVERIFY(std::abs(bounds.center().x() - face.image.width() / 2.0) <= 2 * scale);
          }
        }
      }
    }
  }

  // Drawn at the device's resolution, not a picture of zoom 1 made larger:
  // at zoom 2 the edges fall on odd device pixels too (a picture doubled
  // would leave every aligned 2 x 2 block one colour), and at zoom 3 the
  // index is no copy of zoom 1's blown up.
  void theFaceIsDrawnAtTheDevicesResolution() {
    const Face one = Draw(TCard{1, 12}, false, 1), two = Draw(TCard{1, 12}, false, 2), three = Draw(TCard{1, 12}, false, 3);
    int mixed = 0;
    for (int y = 0; y + 1 < two.image.height(); y += 2)
      for (int x = 0; x + 1 < two.image.width(); x += 2) {
        const QRgb p = two.image.pixel(x, y);
        mixed += two.image.pixel(x + 1, y) != p || two.image.pixel(x, y + 1) != p || two.image.pixel(x + 1, y + 1) != p;
      }
    QVERIFY2(mixed > 100, qPrintable(QString::number(mixed)));
    int differ = 0;
    for (int y = 0; y < 18 * 3; ++y)
      for (int x = 0; x < 38 * 3; ++x) differ += three.Ink(x, y) != one.Ink(x / 3, y / 3);
    QVERIFY2(differ > 50, qPrintable(QString::number(differ)));
  }

  // The card before the first deal is a blank face: white, framed, no ink.
  void theZeroCardIsABlankFace() {
    const Face face = Draw(TCard{}, false, 2);
    int ink = 0;
    ForInside(face, 0, kH, [&](int x, int y) { ink += face.Ink(x, y); });
    QCOMPARE(ink, 0);
    QCOMPARE(face.image.pixelColor(55, 80), QColor(Qt::white));
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::FacesTest)
#include "faces_test.moc"

// At a device pixel ratio of 2 the table is shown scaled without smoothing:
// every table pixel becomes a 2 x 2 block of exactly its colour.

#include <QTest>

#include "display/geometry.h"
#include "tests/windows/program_fixture.h"

namespace corvale {

class HiDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void theTableStaysCrisp() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    QCOMPARE(f.client().devicePixelRatioF(), 2.0);
    const QImage shown = f.client().grab().toImage();
    const QImage picture = f.client().Composed();
    QCOMPARE(shown.size(), picture.size() * 2);
    // Around a stack of backs and the reserve: edges, frames and glyphs.
    const Point stack = BasePosition(640, 2, 2);
    const Point reserve = ReservePosition(640, 1);
    for (const QRect& area : {QRect(stack.x - 4, stack.y - 4, 70, 90), QRect(reserve.x - 4, 0, 64, 100)}) {
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          const QRgb p = picture.pixel(x, y) | 0xFF000000u;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              QCOMPARE(shown.pixel(2 * x + dx, 2 * y + dy) | 0xFF000000u, p);
        }
      }
    }
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::HiDpiTest)
#include "hidpi_test.moc"

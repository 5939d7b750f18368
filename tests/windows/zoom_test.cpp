// The table shown at a whole-number zoom k: each table pixel a crisp block
// of k x k device pixels, pointer positions divided by k. Run at a device
// pixel ratio of 1 and again of 1.5 (QT_SCALE_FACTOR).

#include <QMouseEvent>
#include <QTest>

#include "display/faces.h"
#include "display/geometry.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

// What the client area reports, for the click mapping alone.
class Recorder : public ClientEvents {
 public:
  void ClientClick(int x, int y) override { clicks.emplace_back(x, y); }
  void ClientMouseMove(int x, int y) override { moves.emplace_back(x, y); }
  void ClientKey(QChar) override {}
  void ClientResize() override {}
  std::vector<std::pair<int, int>> clicks, moves;
};

// Pointer movement to the middle of device pixel (x, y), which may lie left
// of or above the widget (the pointer is grabbed while a button is held).
void MoveToDevice(QWidget& widget, int x, int y) {
  const qreal ratio = widget.devicePixelRatioF();
  const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
  QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &move);
}

// A press and release at the middle of device pixel (x, y).
void ClickAtDevice(QWidget& widget, int x, int y) {
  const qreal ratio = widget.devicePixelRatioF();
  const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
  const QPointF global = widget.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

// The logical size whose device size holds `device` pixels at least.
QSize LogicalFor(QSize device, qreal ratio) {
  return QSize(static_cast<int>(std::ceil(device.width() / ratio)), static_cast<int>(std::ceil(device.height() / ratio)));
}

// Empty when `shown` (device pixels) holds `picture` with every pixel a
// k x k block, its top-left corner at `origin` or the nearest device pixel
// right of and below it, down to device row `bottom` (the status line lies
// below).
QString CompareBlocks(const QImage& shown, const QImage& picture, int k, int bottom, QPoint origin = {}) {
  for (int oy = origin.y(); oy <= origin.y() + 1; ++oy) {
    for (int ox = origin.x(); ox <= origin.x() + 1; ++ox) {
      bool same = true;
      for (int y = 0; same && y < picture.height() && oy + (y + 1) * k <= bottom; ++y)
        for (int x = 0; same && x < picture.width() && ox + (x + 1) * k <= shown.width(); ++x)
          for (int dy = 0; same && dy < k; ++dy)
            for (int dx = 0; same && dx < k; ++dx)
              same = ox + x * k + dx >= shown.width() || ox + x * k + dx < 0 ||  // off either side
                     (shown.pixel(ox + x * k + dx, oy + y * k + dy) | 0xFF000000u) == (picture.pixel(x, y) | 0xFF000000u);
      if (same) return {};
    }
  }
  return QStringLiteral("no origin shows the picture in %1 x %1 blocks").arg(k);
}

// The device row where the status line starts.
int TableBottom(ProgramFixture& f) {
  return static_cast<int>(std::floor((f.form().Panel1->y() - f.client().y()) * f.client().devicePixelRatioF()));
}

// The program at a client area of `device` pixels (the status line's rows
// included), the table centred as in the real window, a game dealt.
void ShowCentred(ProgramFixture& f, QSize device, bool large) {
  if (large) f.form().Large1->trigger();
  f.client().SetCentred(true);
  const QSize logical = LogicalFor(device, f.client().devicePixelRatioF());
  f.form().SetClientSize(logical.width(), logical.height());
  QTRY_COMPARE(f.client().size(), logical);
  f.form().Deal1->trigger();
}

// A click at the middle of the device pixels that show table pixel (x, y).
void ClickTablePixel(ProgramFixture& f, int x, int y) {
  const qreal k = f.client().Scale();
  const QPoint o = f.client().Offset();
  ClickAtDevice(f.client(), o.x() + static_cast<int>(std::floor((x + 0.5) * k)), o.y() + static_cast<int>(std::floor((y + 0.5) * k)));
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void theZoomSettingIsPlainDigitsFrom1To64_data() {
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("zoom");
    QTest::newRow("not set") << false << QString() << 0;
    QTest::newRow("1") << true << "1" << 1;
    QTest::newRow("2") << true << "2" << 2;
    QTest::newRow("64") << true << "64" << 64;
    for (const char* bad : {"", "0", "65", "100", "02", "+3", "-1", " 2", "2 ", "2x", "1.5", "two"})
      QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromLatin1(bad)))) << true << bad << 0;
  }
  void theZoomSettingIsPlainDigitsFrom1To64() {
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(int, zoom);
    QCOMPARE(ZoomSetting(set ? std::optional<std::string>(value.toStdString()) : std::nullopt), zoom);
  }

  // The device size is that of the table's part above the status line.
  void theZoomFollowsTheDeviceSizeAndRatio_data() {
    QTest::addColumn<QSize>("device");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("zoom");
    // Maximised on screens at 100%: 1024 x 768, 1920 x 1080, 2560 x 1440
    // and 3840 x 2160, less the title, the menu and the status line.
    QTest::newRow("1024 x 768") << QSize(1024, 687) << 1.0 << 1;
    QTest::newRow("1920 x 1080") << QSize(1920, 999) << 1.0 << 2;
    QTest::newRow("2560 x 1440") << QSize(2560, 1359) << 1.0 << 3;
    QTest::newRow("3840 x 2160") << QSize(3840, 2079) << 1.0 << 5;
    // Either side of each bound: 640 across, 360 down.
    QTest::newRow("1279 x 720") << QSize(1279, 720) << 1.0 << 1;
    QTest::newRow("1280 x 719") << QSize(1280, 719) << 1.0 << 1;
    QTest::newRow("1280 x 720") << QSize(1280, 720) << 1.0 << 2;
    QTest::newRow("too small") << QSize(639, 359) << 1.0 << 1;
    // Desktop scales: never below the ratio rounded down.
    QTest::newRow("125%") << QSize(1280, 875) << 1.25 << 2;
    QTest::newRow("150%") << QSize(1920, 1050) << 1.5 << 2;
    QTest::newRow("200%") << QSize(3840, 2000) << 2.0 << 5;
    QTest::newRow("a small window at 200%") << QSize(908, 700) << 2.0 << 2;
  }
  void theZoomFollowsTheDeviceSizeAndRatio() {
    QFETCH(QSize, device);
    QFETCH(qreal, ratio);
    QFETCH(int, zoom);
    QCOMPARE(ClientArea::ZoomFor(device, ratio), zoom);
  }

  // The status line's rows are no part of the table the zoom fits: a
  // client area 720 device rows high with the status line over 21 of them
  // has room for 699, less than twice 360.
  void theStatusLineIsNoPartOfTheTableThatTheZoomFits() {
    if (ProgramFixture(false).client().devicePixelRatioF() != 1.0) QSKIP("sizes given for a ratio of 1");
    ProgramFixture f;
    f.form().SetClientSize(1280, 720 + 21);
    QTRY_COMPARE(f.client().height(), 741);
    QCOMPARE(f.client().Zoom(), 2);
    f.form().SetClientSize(1280, 740);
    QTRY_COMPARE(f.client().height(), 740);
    QCOMPARE(f.client().Zoom(), 1);
  }

  void clicksReachTheGameInTablePixels_data() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("k=2") << 2;
    QTest::newRow("k=3") << 3;
  }
  void clicksReachTheGameInTablePixels() {
    QFETCH(int, zoom);
    Recorder events;
    QWidget window;
    ClientArea area(events, &window);
    area.SetFixedZoom(zoom);
    const qreal ratio = window.devicePixelRatioF();
    const QSize table(640, 480);
    area.resize(LogicalFor(table * zoom, ratio));
    window.resize(area.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(area.Zoom(), zoom);
    const int width = area.ClientWidth();
    QVERIFY(width >= 640);

    // Both sides of every column and row boundary of the hit test, at the
    // table width the zoom gives.
    struct Case {
      int x, y;
      Place place;
    };
    const int w = width / 5;
    std::vector<Case> cases;
    for (int i = 1; i <= 4; ++i) {
      cases.push_back({i * w - 72 - 1, 100, {static_cast<std::int16_t>(i - 1), 2}});
      cases.push_back({i * w - 72, 100, {static_cast<std::int16_t>(i), 2}});
    }
    cases.push_back({width - 65, 100, {4, 2}});
    cases.push_back({width - 64, 100, {5, 6}});
    for (const auto& [y, row] : std::vector<std::pair<int, int>>{{4, 0}, {5, 1}, {89, 1}, {90, 2}, {174, 2}, {175, 3},
                                                                   {259, 3}, {260, 4}, {345, 4}, {346, 0}})
      cases.push_back({100, y, {static_cast<std::int16_t>(row ? 1 : 0), static_cast<std::int16_t>(row)}});
    cases.back().place.Col = 1;
    cases[cases.size() - 10].place.Col = 1;

    for (const Case& c : cases) {
      for (int d = 0; d < zoom; ++d) {
        // Every device pixel of the table pixel (x, y) names it.
        events.clicks.clear();
        ClickAtDevice(area, c.x * zoom + d, c.y * zoom + (zoom - 1 - d));
        QCOMPARE(events.clicks.size(), size_t(1));
        QCOMPARE(events.clicks[0], std::make_pair(c.x, c.y));
        QCOMPARE(HitTest(c.x, c.y, width, 16), c.place);
      }
    }
  }

  // Left of or above the table a position divides toward minus infinity:
  // at k = 2 device pixel -1 is table pixel -1, and -3 is -2.
  void positionsLeftOfAndAboveTheTableRoundDown() {
    Recorder events;
    QWidget window;
    ClientArea area(events, &window);
    area.SetFixedZoom(2);
    area.resize(LogicalFor(QSize(1280, 960), window.devicePixelRatioF()));
    window.resize(area.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::vector<std::pair<int, int>> devices = {{-1, -1}, {-3, -3}, {-4, 0}, {-5, 5}, {0, -2}, {3, -1}};
    const std::vector<std::pair<int, int>> tables = {{-1, -1}, {-2, -2}, {-2, 0}, {-3, 2}, {0, -1}, {1, -1}};
    for (const auto& [x, y] : devices) MoveToDevice(area, x, y);
    QCOMPARE(events.moves, tables);
  }

  // At a fractional ratio the table is never wider or higher than the
  // device pixels the widget has (an odd logical width at 150% has a half
  // device pixel that is no pixel).
  void thePictureNeverOutgrowsTheDevicePixels() {
    Recorder events;
    QWidget window;
    ClientArea area(events, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal ratio = area.devicePixelRatioF();
    // Sizes at k = 1 (where each device pixel counts) and k = 2.
    for (const auto& [first, height] : std::vector<std::pair<int, int>>{{601, 301}, {1279, 723}}) {
      for (int width = first; width <= first + 8; ++width) {
        area.resize(width, height);
        window.resize(area.size());
        QTRY_COMPARE(area.width(), width);
        QVERIFY2(area.ClientWidth() * area.Zoom() <= static_cast<int>(std::floor(width * ratio)),
                 qPrintable(QStringLiteral("width %1: %2 x %3").arg(width).arg(area.ClientWidth()).arg(area.Zoom())));
        QVERIFY(area.ClientHeight() * area.Zoom() <= static_cast<int>(std::floor(height * ratio)));
      }
    }
  }

  void theShownPictureIsTheTableInBlocks() {
    ProgramFixture f;
    const qreal ratio = f.client().devicePixelRatioF();
    const int zoom = 2;
    f.form().SetClientSize(LogicalFor(QSize(640, 480) * zoom, ratio).width(),
                           LogicalFor(QSize(640, 480) * zoom, ratio).height());
    QTRY_COMPARE(f.client().Zoom(), zoom);
    QVERIFY(f.client().ClientWidth() >= 640);
    f.form().Deal1->trigger();
    QCOMPARE(CompareBlocks(f.client().grab().toImage(), f.client().Composed(), zoom, TableBottom(f)), QString());

    // With the drag rectangle shown too, and after it moves.
    f.ClickAt(static_cast<int>((ReservePosition(f.client().ClientWidth(), 1).x + 20) * zoom / ratio), 10);
    QVERIFY(f.form().Hand().Dragging);
    for (const QPoint p : {QPoint(300, 300), QPoint(310, 420)}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(p) * zoom / ratio, f.client().mapToGlobal(QPointF(p) * zoom / ratio),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&f.client(), &move);
      QCOMPARE(f.form().DragCentre()->x, p.x());
      QCOMPARE(CompareBlocks(f.client().grab().toImage(), f.client().Composed(), zoom, TableBottom(f)), QString());
    }
  }

  // With large faces the scale is any factor: the largest that fits 640 x
  // 360 table pixels into the uncovered device pixels, never below the
  // ratio rounded down nor below 1.
  void theLargeFacesScaleIsAnyFactorThatFits_data() {
    QTest::addColumn<QSize>("device");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("1024 x 768") << QSize(1024, 687) << 1.0 << 1.6;
    QTest::newRow("1920 x 1080") << QSize(1920, 999) << 1.0 << 999 / 360.0;
    QTest::newRow("2560 x 1440") << QSize(2560, 1359) << 1.0 << 1359 / 360.0;
    QTest::newRow("too small") << QSize(500, 300) << 1.0 << 1.0;
    QTest::newRow("150%, wide") << QSize(2880, 1050) << 1.5 << 1050 / 360.0;
    QTest::newRow("200%, small") << QSize(908, 700) << 2.0 << 2.0;
  }
  void theLargeFacesScaleIsAnyFactorThatFits() {
    QFETCH(QSize, device);
    QFETCH(qreal, ratio);
    QFETCH(qreal, scale);
    QCOMPARE(ClientArea::ScaleFor(device, ratio), scale);
  }

  // Large faces at a fractional scale, centred: ClientWidth is the device
  // width divided by the scale, rounded down; each click names the table
  // pixel shown under it; the table stands in the middle of the spare
  // device pixels; and a card is drawn at the device's resolution, the
  // same as the face drawn straight onto the device at that scale.
  void largeFacesAtAFractionalScaleKeepTablePixels() {
    ProgramFixture f;
    ShowCentred(f, QSize(1500, 921), true);
    ClientArea& area = f.client();
    const qreal k = area.Scale();
    QVERIFY2(k != std::floor(k), qPrintable(QString::number(k)));
    const int deviceWidth = static_cast<int>(std::floor(area.width() * area.devicePixelRatioF()));
    QCOMPARE(area.ClientWidth(), static_cast<int>(std::floor(deviceWidth / k)));
    const QPoint o = area.Offset();
    const int uncovered = TableBottom(f);
    // The spare device pixels split evenly, to within the pixel that
    // rounding to whole device pixels leaves: across, either side of what
    // is drawn (the first column's cards to the reserve's right edge).
    const int left = std::max(0, area.ClientWidth() / 5 - 72), right = area.ClientWidth() - 10;
    QVERIFY(std::abs((deviceWidth - (o.x() + right * k)) - (o.x() + left * k)) < 2);
    QVERIFY(std::abs((uncovered - (o.y() + 360 * k)) - o.y()) < 2);
    QVERIFY(o.y() > 0 || o.x() > 0);

    const int w = area.ClientWidth();
    const Point reserve = ReservePosition(w, 16);
    const TCard last = f.form().Table().Deck[16];
    // The last reserve card's face, drawn alone at the same place and scale
    // (its rounded corners show the card before it: left out).
    QImage alone(area.ShownOnDevice().size(), QImage::Format_RGB32);
    alone.fill(QColor(0, 128, 0));
    {
      QPainter painter(&alone);
      painter.translate(o);
      painter.scale(k, k);
      PaintLargeFace(painter, QRectF(reserve.x, reserve.y, kCardWidth, kCardHeight), last, false);
    }
    const QImage shown = area.grab().toImage();
    const auto device = [&](double t, int offset) { return offset + static_cast<int>(std::ceil(t * k)); };
    const QRect card(QPoint(device(reserve.x, o.x()) + 1, device(reserve.y + 5, o.y())),
                     QPoint(device(reserve.x + kCardWidth, o.x()) - 2, device(reserve.y + kCardHeight - 5, o.y())));
    int differ = 0;
    for (int y = card.top(); y <= card.bottom(); ++y)
      for (int x = card.left(); x <= card.right(); ++x) differ += shown.pixel(x, y) != alone.pixel(x, y);
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels of the card differ").arg(differ)));

    // A click on the reserve's last card takes it up; the drag rectangle
    // follows the pointer in table pixels.
    ClickTablePixel(f, reserve.x + 20, reserve.y + 40);
    QVERIFY(f.form().Hand().Dragging);
    QCOMPARE(f.form().Hand().SrcCol, kReserveColumn);
    QCOMPARE(f.form().Hand().SrcRow, 16);
    const Point empty = BasePosition(w, 1, 2);
    MoveToDevice(area, o.x() + static_cast<int>(std::floor((empty.x + 20.5) * k)),
                 o.y() + static_cast<int>(std::floor((empty.y + 30.5) * k)));
    QCOMPARE(f.form().DragCentre()->x, empty.x + 20);
    QCOMPARE(f.form().DragCentre()->y, empty.y + 30);
  }

  // At any scale and offset, every device pixel names the table pixel it
  // shows: both sides of table pixel boundaries, at a scale of 2.34375
  // with the table moved down by the spare rows.
  void clicksReachTheGameInTablePixelsAtAnyScale() {
    Recorder events;
    QWidget window;
    ClientArea area(events, &window);
    area.SetScene([](QPainter&) {});
    area.SetCentred(true);
    const qreal ratio = window.devicePixelRatioF();
    area.resize(LogicalFor(QSize(1500, 1000), ratio));
    window.resize(area.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal k = area.Scale();
    const QPoint o = area.Offset();
    QVERIFY(k != std::floor(k));
    QVERIFY(o.y() > 0);
    for (const int t : {0, 1, 2, 63, 64, 127, 128, 300, 351, 400, 500, 639}) {
      // The device pixels whose middles lie in table pixel t, across and down.
      const int first = static_cast<int>(std::ceil(t * k - 0.5)), last = static_cast<int>(std::ceil((t + 1) * k - 0.5)) - 1;
      for (const int d : {first, last}) {
        events.clicks.clear();
        ClickAtDevice(area, o.x() + d, o.y() + std::min(d, 900));
        QVERIFY2(events.clicks.size() == 1, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(t).arg(d).arg(o.x()).arg(o.y())));
        QCOMPARE(events.clicks[0].first, t);
        if (d <= 900) QCOMPARE(events.clicks[0].second, t);
      }
    }
    // Above the table, in the spare rows the centring leaves: negative.
    events.clicks.clear();
    ClickAtDevice(area, o.x() + 10, o.y() - 1);
    QCOMPARE(events.clicks.at(0).second, -1);
  }

  // The classic table centred: the picture is the same, only shown further
  // right and down; clicks, the drag rectangle and the marks all follow.
  void theClassicTableCentredIsOnlyShownElsewhere_data() {
    QTest::addColumn<QSize>("device");
    QTest::newRow("1920 x 1080") << QSize(1920, 1000);
    QTest::newRow("1024 x 768") << QSize(1024, 708);
    QTest::newRow("2560 x 1440") << QSize(2560, 1360);
  }
  void theClassicTableCentredIsOnlyShownElsewhere() {
    QFETCH(QSize, device);
    ProgramFixture f;
    ShowCentred(f, device, false);
    ClientArea& area = f.client();
    const int k = area.Zoom();
    const QPoint o = area.Offset();
    QVERIFY(std::abs((TableBottom(f) - (o.y() + 360 * k)) - o.y()) <= 1);
    const int w = area.ClientWidth();
    QCOMPARE(w, static_cast<int>(std::floor(area.width() * area.devicePixelRatioF())) / k);
    QCOMPARE(CompareBlocks(area.grab().toImage(), area.Composed(), k, TableBottom(f), o), QString());
    // Centred across too: as much green left of the first column's cards as
    // right of the reserve, on the screen (within a table pixel).
    {
      const QImage shown = area.grab().toImage();
      const int row = o.y() + (ReservePosition(w, 1).y + 10) * k;  // through the reserve's first card
      const int column = o.y() + (BasePosition(w, 1, 2).y + 40) * k;  // through (1,2)'s frame
      const QRgb green = qRgb(0, 128, 0);
      int left = 0, right = 0;
      while (left < shown.width() && (shown.pixel(left, column) | 0xFF000000u) == green) ++left;
      while (right < shown.width() && (shown.pixel(shown.width() - 1 - right, row) | 0xFF000000u) == green) ++right;
      QVERIFY2(std::abs(left - right) <= k, qPrintable(QStringLiteral("%1 left, %2 right").arg(left).arg(right)));
    }

    // The reserve's last card taken up by a click on it, dragged with its
    // rectangle, and set down on an empty place of the left column.
    const Point reserve = ReservePosition(w, 16);
    ClickTablePixel(f, reserve.x + 20, reserve.y + 40);
    QVERIFY(f.form().Hand().Dragging);
    QCOMPARE(f.form().Hand().SrcRow, 16);
    const Point empty = BasePosition(w, 1, 2);
    MoveToDevice(area, o.x() + (empty.x + 20) * k, o.y() + (empty.y + 30) * k);
    QCOMPARE(f.form().DragCentre()->x, empty.x + 20);
    QCOMPARE(f.form().DragCentre()->y, empty.y + 30);
    QCOMPARE(CompareBlocks(area.grab().toImage(), area.Composed(), k, TableBottom(f), o), QString());

    // The keyboard cursor's ring, drawn over the picture, stands at the offset too.
    ClickTablePixel(f, reserve.x + 20, reserve.y + 40);  // put back
    QVERIFY(!f.form().Hand().Dragging);
    QTest::keyClick(&area, Qt::Key_Left);
    QVERIFY(!area.Marks().empty());
    QCOMPARE(CompareBlocks(area.grab().toImage(), area.Shown(), k, TableBottom(f), o), QString());
  }

  void aResizeAcrossABoundaryRedrawsAtTheNewZoom() {
    if (ProgramFixture(false).client().devicePixelRatioF() != 1.0) QSKIP("sizes given for a ratio of 1");
    ProgramFixture f;
    f.form().Deal1->trigger();
    for (const auto& [width, zoom] : std::vector<std::pair<int, int>>{{1300, 2}, {1200, 1}, {1300, 2}}) {
      f.form().SetClientSize(width, 800);
      QTRY_COMPARE(f.client().width(), width);
      QCOMPARE(f.client().Zoom(), zoom);
      QCOMPARE(f.client().ClientWidth(), width / zoom);
      // The reserve stands at the new table width's right edge, at once.
      const Point reserve = ReservePosition(width / zoom, 1);
      QCOMPARE(QColor(f.client().Picture().pixel(reserve.x + 30, reserve.y + 10)), QColor(Qt::white));
      QCOMPARE(CompareBlocks(f.client().grab().toImage(), f.client().Composed(), zoom, TableBottom(f)), QString());
    }
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::ZoomTest)
#include "zoom_test.moc"

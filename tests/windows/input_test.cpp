// Playing without clicking: drags with the mouse (or a finger) on the
// offscreen platform, at a zoom of 1 and 2.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>

#include "display/geometry.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

// The game at zoom k with the ordered deck dealt (after a first deal that
// only starts the count), positions given in table pixels.
class Table {
 public:
  explicit Table(int zoom) : k(zoom) {
    f.client().SetFixedZoom(k);
    f.form().SetClientSize(640 * k, 480 * k);
    QTRY_COMPARE(f.client().ClientWidth(), 640);
    f.form().Deal1->trigger();
    f.QueueDeck(OrderedDeck());
    f.dialogs.QueueInput(std::nullopt);
    f.form().Deal1->trigger();
    f.dialogs.Lines.clear();
  }

  // The middle of table pixel (x, y), in the client area's logical pixels.
  QPointF At(QPoint table) {
    const qreal ratio = f.client().devicePixelRatioF();
    return QPointF((table.x() * k + k / 2.0) / ratio, (table.y() * k + k / 2.0) / ratio);
  }
  void Send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, f.client().mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.client(), &event);
  }
  void Press(QPoint table) { Send(QEvent::MouseButtonPress, At(table), Qt::LeftButton, Qt::LeftButton); }
  void MoveHeld(QPointF at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
  void Release(QPointF at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
  // A press at `from`, four steps of movement to `to`, the release there.
  void Drag(QPoint from, QPointF to) {
    Press(from);
    const QPointF start = At(from);
    for (int i = 1; i <= 4; ++i) MoveHeld(start + (to - start) * i / 4);
    Release(to);
  }
  void Drag(QPoint from, QPoint to) { Drag(from, At(to)); }

  // Points inside places, in table pixels.
  static QPoint Reserve(int i) { return QPoint(600, (i - 1) * 18 + 2 + 9); }
  static QPoint Grid(int col, int row) {
    const Point base = BasePosition(640, col, row);
    return QPoint(base.x + 20, base.y + 30);
  }

  const TableState& state() { return f.form().Table(); }

  ProgramFixture f;
  int k;
};

}  // namespace

class InputTest : public QObject {
  Q_OBJECT

 private:
  static void Zooms() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("k=1") << 1;
    QTest::newRow("k=2") << 2;
  }

 private slots:
  void aReserveCardDraggedOntoAnEmptyBuildPileLandsThere_data() { Zooms(); }
  void aReserveCardDraggedOntoAnEmptyBuildPileLandsThere() {
    QFETCH(int, zoom);
    Table t(zoom);
    t.Press(Table::Reserve(1));
    t.MoveHeld(t.At(Table::Reserve(1)) + QPointF(40, 40));
    // Picked up at the drag's start, as a click there would: the status
    // caption is written, and the rectangle follows the pointer.
    QVERIFY(t.f.form().Hand().Dragging);
    QVERIFY(t.f.client().Dragging());
    QVERIFY(t.f.form().DragCentre().has_value());
    t.MoveHeld(t.At(Table::Grid(1, 2)));
    t.Release(t.At(Table::Grid(1, 2)));
    QCOMPARE(t.state().At(1, 2).Base, (TCard{kSpade, kAce}));
    QCOMPARE(t.state().ReserveCount, 15);
    QVERIFY(!t.f.form().Hand().Dragging);
    QVERIFY(!t.f.form().DragCentre());
    QVERIFY(!t.f.client().Dragging());
  }

  void aRunDraggedOntoACourtCellIsChargedAndOneBackOnItsCellIsNot_data() { Zooms(); }
  void aRunDraggedOntoACourtCellIsChargedAndOneBackOnItsCellIsNot() {
    QFETCH(int, zoom);
    Table t(zoom);
    t.Drag(Table::Reserve(11), Table::Grid(1, 3));  // the Jack of spades onto an empty build pile
    t.Drag(Table::Reserve(11), Table::Grid(1, 3));  // the Queen, now at position 11, onto it
    QCOMPARE(t.state().At(1, 3).Top, (TCard{kSpade, 12}));
    QTest::keyClick(&t.f.client(), Qt::Key_F);  // 80, so that a charge shows
    t.Drag(Table::Grid(1, 3), Table::Grid(1, 1));
    QCOMPARE(t.state().At(1, 1).Base, (TCard{kSpade, 11}));
    QCOMPARE(t.state().At(1, 1).Top, (TCard{kSpade, 12}));
    QVERIFY(t.state().At(1, 3).Empty);
    QCOMPARE(t.state().Score, 70);
    QCOMPARE(t.f.form().ScoreCaption(), QStringLiteral("Score: 70"));
    // Dragged back onto its own cell: dropped, at no cost.
    t.Drag(Table::Grid(1, 1), Table::Grid(1, 1) + QPoint(10, 5));
    QVERIFY(!t.f.form().Hand().Dragging);
    QCOMPARE(t.state().Score, 70);
    // Two clicks there are still charged, as the rules say.
    t.f.ClickAt(Table::Grid(1, 1).x() * zoom, Table::Grid(1, 1).y() * zoom);
    t.f.ClickAt(Table::Grid(1, 1).x() * zoom, Table::Grid(1, 1).y() * zoom);
    QCOMPARE(t.state().Score, 60);
  }

  void aDragReleasedOnTheReserveOrOutsideTheTableMovesNothing_data() { Zooms(); }
  void aDragReleasedOnTheReserveOrOutsideTheTableMovesNothing() {
    QFETCH(int, zoom);
    Table t(zoom);
    QTest::keyClick(&t.f.client(), Qt::Key_F);
    const TableState before = t.state();
    const QPointF statusLine(t.At(QPoint(300, 0)).x(), t.f.client().height() - 5);
    const QPointF leftOfTheWindow(-30, t.At(QPoint(0, 200)).y());
    const QPointF belowTheWindow(t.At(QPoint(300, 0)).x(), t.f.client().height() + 40);
    for (const QPointF& to : {t.At(Table::Reserve(8)), statusLine, leftOfTheWindow, belowTheWindow}) {
      t.Drag(Table::Reserve(13), to);  // the King of spades
      QVERIFY(!t.f.form().Hand().Dragging);
      QVERIFY(!t.f.form().DragCentre());
      QCOMPARE(t.state().ReserveCount, 16);
      QVERIFY(t.state().Arena == before.Arena);
      QCOMPARE(t.state().Score, before.Score);
    }
    QCOMPARE(t.f.form().ScoreCaption(), QStringLiteral("Score: 80"));
    // In a window so low that the status line lies over row 4, a release
    // on it is outside, though the build pile below would take the card.
    t.f.form().SetClientSize(640 * zoom, 300 * zoom);
    QTRY_COMPARE(t.f.client().height(), 300 * zoom);
    const QPointF overRow4(t.At(Table::Grid(1, 4)).x(), t.f.client().height() - 10);
    QCOMPARE(HitTest(Table::Grid(1, 4).x(), 300 - 10 / zoom - 1, 640, 16), (Place{1, 4}));
    t.Drag(Table::Reserve(13), overRow4);
    QVERIFY(t.state().At(1, 4).Empty);
    QCOMPARE(t.state().ReserveCount, 16);
  }

  void aPressThatPicksNothingUpGivesOneClickWhereTheButtonGoesUp_data() { Zooms(); }
  void aPressThatPicksNothingUpGivesOneClickWhereTheButtonGoesUp() {
    QFETCH(int, zoom);
    Table t(zoom);
    // From a face-down stack (which a click would turn) to another one: the
    // release turns that one, and only that one.
    t.Drag(Table::Grid(2, 2), Table::Grid(3, 3));
    QVERIFY(!t.state().At(2, 2).FaceUp);
    QVERIFY(t.state().At(3, 3).FaceUp);
    QCOMPARE(t.state().Score, 5);
    QVERIFY(!t.f.form().Hand().Dragging);
    // From an empty build pile onto a reserve card: the release picks it up.
    t.Drag(Table::Grid(1, 4), Table::Reserve(2));
    QVERIFY(t.f.form().Hand().Dragging);
    QCOMPARE(t.f.form().Hand().HandBase, (TCard{kSpade, 2}));
    // With a hand held a drag is no drag: one click where the button goes
    // up, which puts the Two on the empty build pile there.
    t.Drag(Table::Reserve(5), Table::Grid(4, 2));
    QCOMPARE(t.state().At(4, 2).Base, (TCard{kSpade, 2}));
    QCOMPARE(t.state().ReserveCount, 15);
  }

  void aMovementWithinTheDragDistanceIsAClick_data() { Zooms(); }
  void aMovementWithinTheDragDistanceIsAClick() {
    QFETCH(int, zoom);
    Table t(zoom);
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    QVERIFY(distance >= 2);
    const QPointF at = t.At(Table::Reserve(1));
    t.Press(Table::Reserve(1));
    t.MoveHeld(at + QPointF(distance - 1, 0));  // a Manhattan length just short of it
    t.MoveHeld(at + QPointF(0, distance - 1));
    QVERIFY(!t.f.form().Hand().Dragging);
    t.Release(at + QPointF(distance - 1, 0));
    QVERIFY(t.f.form().Hand().Dragging);  // the click picked the card up
    QCOMPARE(t.f.form().Hand().HandBase, (TCard{kSpade, kAce}));
    QCOMPARE(t.state().ReserveCount, 16);
    QVERIFY(!t.f.client().Dragging());
  }

  void aDealDuringADragEndsItAndItsReleaseDoesNothing() {
    Table t(1);
    t.Press(Table::Reserve(1));
    t.MoveHeld(t.At(Table::Grid(1, 2)));
    QVERIFY(t.f.client().Dragging());
    t.f.form().Deal1->trigger();  // reports the game, deals the next
    QVERIFY(!t.f.form().Hand().Dragging);
    QVERIFY(!t.f.client().Dragging());
    t.Release(t.At(Table::Grid(1, 2)));
    QVERIFY(t.state().At(1, 2).Empty);
    QCOMPARE(t.state().ReserveCount, 16);
    QVERIFY(!t.f.form().Hand().Dragging);
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::InputTest)
#include "input_test.moc"

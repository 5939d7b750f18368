// Playing without clicking: drags with the mouse (or a finger) on the
// offscreen platform, at a zoom of 1 and 2.

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QSet>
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


// A deck whose deal is easy to play to a busy table: the spades Ace to King
// and the hearts Ace to Three in the reserve, and on the stack (3,4) the
// clubs Ace (on top) to Six, which can all go onto one build pile.
TDeck BusyDeck() {
  TDeck deck;
  int i = 1;
  for (std::int8_t r = 1; r <= 13; ++r) deck[i++] = TCard{kSpade, r};
  for (std::int8_t r = 1; r <= 3; ++r) deck[i++] = TCard{kHeart, r};
  for (std::int8_t r = 6; r >= 1; --r) deck[i++] = TCard{kClub, r};  // Deck[17] (the bottom) to Deck[22] (the top)
  for (std::int8_t r = 4; r <= 13; ++r) deck[i++] = TCard{kHeart, r};
  for (std::int8_t r = 7; r <= 13; ++r) deck[i++] = TCard{kClub, r};
  for (std::int8_t r = 1; r <= 13; ++r) deck[i++] = TCard{kDiamond, r};
  return deck;
}

// What the table tells a screen reader, as "event: name" lines (the name
// of the place as it is when the event is sent).
class Heard {
 public:
  explicit Heard(ClientArea& area) : area_(area) {
    area.SetAccessibleListener([this](QAccessible::Event type, int index) {
      const char* kind = nullptr;
      switch (type) {
        case QAccessible::Focus: kind = "focus"; break;
        case QAccessible::NameChanged: kind = "name"; break;
        case QAccessible::ObjectCreated: kind = "created"; break;
        case QAccessible::ObjectDestroyed: kind = "destroyed"; break;
        default: return;
      }
      QAccessibleInterface* iface =
          index < 0 ? QAccessible::queryAccessibleInterface(&area_) : area_.PlaceInterface(index);
      lines_ << QStringLiteral("%1: %2").arg(QLatin1String(kind), iface->text(QAccessible::Name));
    });
  }
  ~Heard() { area_.SetAccessibleListener({}); }
  QStringList Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  ClientArea& area_;
  QStringList lines_;
};

// Empty when every pixel of `shown` is a k x k block of equal pixels.
QString Crisp(const QImage& shown, int k, const QRect& area) {
  for (int y = area.top(); y < area.bottom(); y += k)
    for (int x = area.left(); x < area.right(); x += k)
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx)
          if (shown.pixel(x + dx, y + dy) != shown.pixel(x, y)) return QStringLiteral("(%1, %2)").arg(x).arg(y);
  return {};
}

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

  // ---- the keyboard ----------------------------------------------------------------

  void theFirstKeyOnlyShowsTheCursorAndReturnClicksItsPlace() {
    Table t(1);
    QVERIFY(!t.f.form().Cursor().Shown());
    QVERIFY(t.f.client().Marks().empty());
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // shows it, on the first stack: no click
    QVERIFY(t.f.form().Cursor().Shown());
    QCOMPARE(t.f.form().Cursor().Col(), 2);
    QCOMPARE(t.f.form().Cursor().Row(), 2);
    QVERIFY(!t.state().At(2, 2).FaceUp);
    QTest::keyClick(&t.f.client(), Qt::Key_Space);  // a click on (2,2): the King of diamonds turns
    QVERIFY(t.state().At(2, 2).FaceUp);
    QCOMPARE(t.f.form().ScoreCaption(), QStringLiteral("Score: 5"));
    // A held key clicks once: its repeats do nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(&t.f.client(), &repeat);
    QVERIFY(!t.f.form().Hand().Dragging);
    QTest::keyClick(&t.f.client(), Qt::Key_Enter, Qt::KeypadModifier);  // picks the King up
    QVERIFY(t.f.form().Hand().Dragging);
    // Up from (2,2) stays; Left twice reaches (1,2), Up the court cell.
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up}) QTest::keyClick(&t.f.client(), k);
    QCOMPARE(t.f.form().Cursor().Col(), 1);
    QCOMPARE(t.f.form().Cursor().Row(), 1);
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // onto the court cell: +5, -10
    QCOMPARE(t.state().At(1, 1).Base, (TCard{kDiamond, kKing}));
    QCOMPARE(t.f.form().ScoreCaption(), QStringLiteral("Score: 0"));
    // A mouse click hides the cursor, and the next key shows it at the click.
    t.f.ClickAt(Table::Reserve(3).x(), Table::Reserve(3).y());
    QVERIFY(!t.f.form().Cursor().Shown());
    QVERIFY(t.f.client().Marks().empty());
    QVERIFY(t.f.form().Hand().Dragging);
    QTest::keyClick(&t.f.client(), Qt::Key_Down);
    QCOMPARE(t.f.form().Cursor().Col(), 5);
    QCOMPARE(t.f.form().Cursor().Row(), 3);
    // Escape drops the held hand, at no cost, shown or not.
    QTest::keyClick(&t.f.client(), Qt::Key_Escape);
    QVERIFY(!t.f.form().Hand().Dragging);
    QCOMPARE(t.state().ReserveCount, 16);
  }

  void escapeEndsADragAndItsReleaseDoesNothing() {
    Table t(1);
    t.Press(Table::Reserve(1));
    t.MoveHeld(t.At(Table::Grid(1, 2)));
    QVERIFY(t.f.client().Dragging());
    QTest::keyClick(&t.f.client(), Qt::Key_Escape);
    QVERIFY(!t.f.form().Hand().Dragging);
    QVERIFY(!t.f.client().Dragging());
    t.Release(t.At(Table::Grid(1, 2)));
    QVERIFY(t.state().At(1, 2).Empty);
    QVERIFY(!t.f.form().Hand().Dragging);
  }

  // The marks lie over the picture, never in it, as crisp blocks at every
  // zoom: two yellow pixels in a black line around the cursor's place, and
  // dashes around the held hand's source.
  void theMarksAreOverThePictureAndCrisp_data() { Zooms(); }
  void theMarksAreOverThePictureAndCrisp() {
    QFETCH(int, zoom);
    Table t(zoom);
    // Shown on (2,2), to the empty (1,2) (a click there does nothing), then
    // to (3,3), whose card is turned and picked up; then one place left.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Return, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                      Qt::Key_Return, Qt::Key_Return})
      QTest::keyClick(&t.f.client(), k);
    QVERIFY(t.f.form().Hand().Dragging);
    QTest::keyClick(&t.f.client(), Qt::Key_Left);
    QCOMPARE(t.f.client().Marks().size(), 2u);
    const QImage picture = t.f.client().Picture().copy();
    const QImage shown = t.f.client().Shown();
    QCOMPARE(t.f.client().Composed(), picture);  // no drag rectangle: the marks are not in the picture
    const Rect empty = EmptyPlaceRect(640, 2, 3);
    // The cursor on (2,3), a face-down stack: yellow just outside its frame
    // and its cards, black outside that.
    const Rect around = t.f.client().Marks()[0].around;
    QVERIFY(around.left <= empty.left && around.bottom >= empty.bottom);
    QCOMPARE(QColor(shown.pixel(around.left - 1, around.top + 30)), QColor(Qt::yellow));
    QCOMPARE(QColor(shown.pixel(around.left - 2, around.top + 30)), QColor(Qt::yellow));
    QCOMPARE(QColor(shown.pixel(around.left - 3, around.top + 30)), QColor(Qt::black));
    QCOMPARE(shown.pixel(around.left, around.top + 30), picture.pixel(around.left, around.top + 30));
    // The held hand's source (3,3): dashes of two colours just outside.
    const Rect held = t.f.client().Marks()[1].around;
    QSet<QRgb> dashes;
    for (int x = held.left; x < held.right; ++x) dashes.insert(shown.pixel(x, held.top - 4));
    QCOMPARE(dashes, (QSet<QRgb>{0xFF00FFFFu, 0xFF000000u}));
    // Nothing else differs from the picture.
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) differing += shown.pixel(x, y) != picture.pixel(x, y);
    QVERIFY(differing > 0);
    QVERIFY(differing < 2 * 2 * (5 * 2) * (85 + 90));
    // On the screen: every table pixel a crisp k x k block, marks included.
    const QImage grabbed = t.f.client().grab().toImage();
    const QRect marked(QPoint((held.left - 6) * zoom, (around.top - 6) * zoom),
                       QPoint((held.right + 6) * zoom - 1, (held.bottom + 6) * zoom - 1));
    QCOMPARE(Crisp(grabbed, zoom, marked), QString());
    QCOMPARE(QColor(grabbed.pixel((around.left - 1) * zoom, (around.top + 30) * zoom)), QColor(Qt::yellow));
  }

  // ---- the screen reader --------------------------------------------------------------

  void everyPlaceIsAnAccessibleChildWithItsName() {
    ProgramFixture f;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&f.client());
    QCOMPARE(table->role(), QAccessible::List);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Card table"));
    QCOMPARE(table->childCount(), 14);  // no reserve before the first deal
    QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("not dealt, court cell, left"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.form().Panel1)->role(), QAccessible::StatusBar);
    QCOMPARE(QAccessible::queryAccessibleInterface(f.form().Label1)->text(QAccessible::Name),
             QStringLiteral("Best score: none"));
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Deal to begin."));

    f.form().Deal1->trigger();
    f.QueueDeck(BusyDeck());
    f.dialogs.QueueInput(std::nullopt);
    f.form().Deal1->trigger();
    QCOMPARE(QAccessible::queryAccessibleInterface(f.form().Label1)->text(QAccessible::Name),
             QStringLiteral("Best score: 0"));
    QCOMPARE(f.form().BestCaption(), QStringLiteral("Best: 0"));
    const auto click = [&](QPoint p) { f.ClickAt(p.x(), p.y()); };
    const auto move = [&](QPoint from, QPoint to) {
      click(from);
      click(to);
    };
    move(Table::Reserve(1), Table::Grid(1, 2));  // the Ace of spades
    move(Table::Reserve(1), Table::Grid(1, 2));  // the Two onto it
    move(Table::Reserve(9), Table::Grid(1, 1));  // the Jack of spades
    move(Table::Reserve(9), Table::Grid(1, 1));  // the Queen onto it
    for (int card = 1; card <= 6; ++card) {      // the clubs Ace to Six off (3,4)
      click(Table::Grid(3, 4));                  // turned
      move(Table::Grid(3, 4), Table::Grid(1, 4));
    }
    move(Table::Reserve(9), Table::Grid(3, 4));  // the King of spades onto the emptied stack
    click(Table::Grid(2, 2));                    // turned
    click(Table::Grid(1, 1));                    // the court cell's run picked up
    QVERIFY(f.form().Hand().Dragging);

    const QStringList expected = {
        "Jack to Queen of spades, court cell, left, picked up",
        "empty, court cell, right",
        "Ace to 2 of spades, build pile, column 1, row 2",
        "King of diamonds face up, 5 more below, stack, column 2, row 2",
        "face down, 6 cards, stack, column 3, row 2",
        "empty, build pile, column 4, row 2",
        "empty, build pile, column 1, row 3",
        "face down, 6 cards, stack, column 2, row 3",
        "face down, 6 cards, stack, column 3, row 3",
        "empty, build pile, column 4, row 3",
        "Ace to 6 of clubs, build pile, column 1, row 4",
        "face down, 6 cards, stack, column 2, row 4",
        "King of spades face up, stack, column 3, row 4",
        "empty, build pile, column 4, row 4",
        "3 of spades, reserve card 1 of 11",
        "4 of spades, reserve card 2 of 11",
        "5 of spades, reserve card 3 of 11",
        "6 of spades, reserve card 4 of 11",
        "7 of spades, reserve card 5 of 11",
        "8 of spades, reserve card 6 of 11",
        "9 of spades, reserve card 7 of 11",
        "10 of spades, reserve card 8 of 11",
        "Ace of hearts, reserve card 9 of 11",
        "2 of hearts, reserve card 10 of 11",
        "3 of hearts, reserve card 11 of 11",
    };
    QStringList names;
    for (int i = 0; i < table->childCount(); ++i) {
      QAccessibleInterface* child = table->child(i);
      QCOMPARE(child->role(), QAccessible::ListItem);
      QVERIFY(child->state().focusable);
      QCOMPARE(child->parent(), table);
      QCOMPARE(table->indexOfChild(child), i);
      names << child->text(QAccessible::Name);
    }
    QCOMPARE(names, expected);
    QVERIFY(table->child(0)->state().selected);  // the held hand's source
    QVERIFY(!table->child(1)->state().selected);
    // Each child lies where its place is drawn, on the screen.
    const Point base = BasePosition(640, 2, 2);
    QVERIFY(table->child(3)->rect().contains(f.client().mapToGlobal(QPoint(base.x + 20, base.y + 20))));
    QCOMPARE(table->childAt(f.client().mapToGlobal(QPoint(base.x + 20, base.y + 20)).x(),
                            f.client().mapToGlobal(QPoint(base.x + 20, base.y + 20)).y()),
             table->child(3));
  }

  // Focus events name the place the cursor moves to; a reserve card that
  // leaves goes, as itself, before the names of those that changed; the
  // status line's text is its name.
  void aScreenReaderHearsEveryMoveAndEveryChange() {
    Table t(1);
    Heard heard(t.f.client());
    t.f.client().setFocus();
    QTRY_VERIFY(t.f.client().hasFocus());
    heard.Clear();
    QTest::keyClick(&t.f.client(), Qt::Key_Right);  // shows the cursor on (2,2)
    QCOMPARE(heard.Lines(), QStringList{"focus: face down, 6 cards, stack, column 2, row 2"});
    heard.Clear();
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // turns it
    QCOMPARE(heard.Lines(), QStringList{"name: King of diamonds face up, 5 more below, stack, column 2, row 2"});
    heard.Clear();
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}) QTest::keyClick(&t.f.client(), k);
    QCOMPARE(heard.Lines(), (QStringList{"focus: face down, 6 cards, stack, column 3, row 2",
                                          "focus: empty, build pile, column 4, row 2",
                                          "focus: 3 of hearts, reserve card 16 of 16"}));
    for (int i = 0; i < 15; ++i) QTest::keyClick(&t.f.client(), Qt::Key_Up);
    heard.Clear();
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // picks the Ace of spades up
    QCOMPARE(heard.Lines(), QStringList{"name: Ace of spades, reserve card 1 of 16, picked up"});
    QTest::keyClick(&t.f.client(), Qt::Key_Left);  // back to (4,2), where the reserve was entered
    heard.Clear();
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // puts it there
    const QStringList lines = heard.Lines();
    // The card that left goes as itself; those below it move up one.
    QCOMPARE(lines.first(), QStringLiteral("destroyed: Ace of spades, reserve card 1 of 16, picked up"));
    QVERIFY(lines.contains(QStringLiteral("name: Ace of spades, build pile, column 4, row 2")));
    QVERIFY(lines.contains(QStringLiteral("name: 2 of spades, reserve card 1 of 15")));
    QVERIFY(lines.contains(QStringLiteral("name: 3 of hearts, reserve card 15 of 15")));
    QCOMPARE(lines.size(), 1 + 1 + 15);
    // The score is read from the status bar, whose name follows its text.
    QTest::keyClick(&t.f.client(), Qt::Key_F);
    heard.Clear();
    QTest::keyClick(&t.f.client(), Qt::Key_Escape);  // drops nothing: no hand is held
    QVERIFY(heard.Lines().isEmpty());
    QTest::keyClick(&t.f.client(), Qt::Key_Up);
    QTest::keyClick(&t.f.client(), Qt::Key_Return);  // the court cell (4,1): nothing held, nothing on it
    QCOMPARE(QAccessible::queryAccessibleInterface(t.f.form().Panel1)->text(QAccessible::Name),
             QStringLiteral("Score: 85"));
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

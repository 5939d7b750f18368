// Moves seen happening, on a clock the tests step: a put-down slides between
// its source and its target while the target keeps its earlier picture, the
// last frame is the still table, and no event waits for a picture; the card
// carried under the pointer, the place lit that would take it, sending a
// card home, and a hint's marks kept apart.

#include <random>
#include <set>
#include <tuple>

#include <QMouseEvent>
#include <QTest>

#include "display/faces.h"
#include "display/geometry.h"
#include "display/motion.h"
#include "tests/game/random_play.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

// The ordered game with moves seen on a stepped clock (and the card
// carried, when asked).
struct Animated {
  explicit Animated(bool held = false) {
    g.f.client().SetClock(&clock);
    g.f.form().AnimateMoves1->trigger();
    if (held) g.f.form().ShowHeldCard1->trigger();
  }
  ~Animated() { g.f.client().SetClock(nullptr); }
  SteppedClock clock;
  OrderedGame g;
};

// Where `part` stands in `image`: every top-left corner where it matches.
std::vector<QPoint> Find(const QImage& image, const QImage& part) {
  std::vector<QPoint> at;
  const QImage a = image.convertToFormat(QImage::Format_RGB32), b = part.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y + b.height() <= a.height(); ++y)
    for (int x = 0; x + b.width() <= a.width(); ++x)
      if (a.copy(x, y, b.width(), b.height()) == b) at.emplace_back(x, y);
  return at;
}

QImage Region(const QImage& image, const Rect& r) { return image.copy(r.left, r.top, r.Width(), r.Height()); }

Rect CardAt(Point p) { return Drawings::CardRect(p); }

void MoveTo(ClientArea& area, int x, int y) {
  QMouseEvent move(QEvent::MouseMove, QPointF(x + 0.5, y + 0.5), area.mapToGlobal(QPointF(x + 0.5, y + 0.5)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&area, &move);
}

void RightClick(ProgramFixture& f, Point p) { f.ClickAt(p.x, p.y, Qt::RightButton); }

// The place the lit mark names (by the middle of its rectangle), if any.
std::optional<Place> LitPlace(ProgramFixture& f) {
  for (const ClientArea::Mark& m : f.client().Marks())
    if (m.style == ClientArea::Mark::Style::Lit)
      return HitTest((m.around.left + m.around.right) / 2, (m.around.top + m.around.bottom) / 2,
                     f.client().ClientWidth(), f.form().Table().ReserveCount);
  return std::nullopt;
}

// A click's middle point on each grid place, and on a reserve card.
std::vector<std::pair<Place, Point>> PlacesToTry() {
  std::vector<std::pair<Place, Point>> places;
  for (std::int16_t row = 1; row <= 4; ++row)
    for (std::int16_t col = 1; col <= 4; ++col)
      if (KindOf(col, row) != PlaceKind::NoPlace) places.push_back({Place{col, row}, OrderedGame::Grid(col, row)});
  places.push_back({Place{kReserveColumn, 3}, OrderedGame::Reserve(3)});
  return places;
}

// Paints a card face as the window shows it at `scale` (classic faces as
// blocks of a whole-number zoom), its top-left at table point `at`.
QImage Expected(QSize device, qreal scale, QPointF at, TCard card, bool large, const QImage& classic) {
  QImage image(device, QImage::Format_RGB32);
  image.fill(QColor(0, 128, 0));
  QPainter painter(&image);
  painter.scale(scale, scale);
  if (large) {
    PaintLargeFace(painter, QRectF(at, QSizeF(kCardWidth, kCardHeight)), card, false);
  } else {
    painter.drawImage(QRectF(at, QSizeF(kCardWidth, kCardHeight)), classic);
  }
  return image;
}

}  // namespace

class MotionTest : public QObject {
  Q_OBJECT

 private slots:
  // The reserve's last card (the 3 of hearts) put down on the empty build
  // pile (1,2) by two clicks: a frame on the way shows it between the two,
  // the target still bare; the last frame is the still table.
  void aPutDownSlidesWhileItsTargetWaits() {
    Animated a;
    OrderedGame still;
    QImage before;
    for (OrderedGame* g : {&a.g, &still}) {
      g->Click(OrderedGame::Reserve(16));
      before = g->f.client().Picture().copy();
      g->Click(OrderedGame::Grid(1, 2));
    }
    ClientArea& area = a.g.f.client();
    QVERIFY(area.Animating());
    const int width = area.ClientWidth();
    const Point from = ReservePosition(width, 16), to = BasePosition(width, 1, 2);
    const QImage face = Region(still.f.client().Picture(), CardAt(to));
    const Rect target = EmptyPlaceRect(width, 1, 2);

    a.clock.Advance(kSlideMs / 5);
    const QImage frame = area.Shown();
    // The target as it was: bare, though the rules drew the card there.
    QCOMPARE(Region(frame, target), Region(before, target).convertToFormat(frame.format()));
    QVERIFY(Region(frame, target) != Region(area.Picture(), target).convertToFormat(frame.format()));
    QCOMPARE(QColor(frame.pixel(to.x + 27, to.y + 40)), QColor(0, 128, 0));
    // The card on its way, strictly between the two (the eye follows it).
    const std::vector<QPoint> seen = Find(frame, face);
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY2(seen[0].x() > to.x + 20 && seen[0].x() < from.x - 20, qPrintable(QString::number(seen[0].x())));
    const double along = double(seen[0].x() - from.x) / (to.x - from.x);
    QVERIFY(std::abs((seen[0].y() - from.y) - along * (to.y - from.y)) <= 2);
    // The reserve's place shows without it already.
    QVERIFY(Find(Region(frame, CardAt(from)), face).empty());

    a.clock.Advance(kSlideMs);
    QVERIFY(!area.Animating());
    QCOMPARE(area.Shown(), still.f.client().Shown());
    QCOMPARE(area.Shown(), area.Picture().convertToFormat(area.Shown().format()));
  }

  // A card let go where it is refused slides back from where it was
  // carried to its place, which stays without it until it arrives.
  void aRefusedCardSlidesBack() {
    Animated a(true);
    ClientArea& area = a.g.f.client();
    const int width = area.ClientWidth();
    const Point home = ReservePosition(width, 16);
    const QImage face = Region(area.Picture(), CardAt(home));
    a.g.Click(OrderedGame::Reserve(16));
    MoveTo(area, 300, 400);  // carried over bare table
    a.g.Click(OrderedGame::Grid(2, 2));  // a face-down stack takes nothing
    QVERIFY(!a.g.f.form().Hand().Dragging);
    QVERIFY(area.Animating());
    a.clock.Advance(kSlideMs / 5);
    const std::vector<QPoint> seen = Find(area.Shown(), face);
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY(seen[0].x() > 300 - 26 && seen[0].x() < home.x);
    a.clock.Advance(kSlideMs);
    QVERIFY(!area.Animating());
    QCOMPARE(Find(area.Shown(), face), std::vector<QPoint>{QPoint(home.x, home.y)});
  }

  // A card turned flips edge-on about its middle: half way it is narrower
  // than a card, and no face is seen at its end yet.
  void aTurnFlips() {
    Animated a;
    a.g.Click(OrderedGame::Grid(2, 2));
    ClientArea& area = a.g.f.client();
    QVERIFY(area.Animating());
    const int width = area.ClientWidth();
    const Point face = OverlapPosition(width, 2, 2);
    a.clock.Advance(kFlipMs / 3);
    const QImage frame = area.Shown();
    QVERIFY(frame != area.Picture().convertToFormat(frame.format()));
    QCOMPARE(QColor(frame.pixel(face.x + 50, face.y + 40)), QColor(0, 128, 0));  // its right side not there yet
    a.clock.Advance(kFlipMs);
    QVERIFY(!area.Animating());
    QCOMPARE(QColor(area.Shown().pixel(face.x + 50, face.y + 40)), QColor(Qt::white));
  }

  // Undo slides the card back: on the way the reserve's last place stays
  // bare until it arrives, and the still table is the one before the move.
  void undoSlidesTheOtherWay() {
    Animated a;
    a.g.Click(OrderedGame::Reserve(16));
    a.g.Click(OrderedGame::Grid(1, 2));
    a.clock.Advance(kSlideMs * 2);
    const int width = a.g.f.client().ClientWidth();
    const QImage face = Region(a.g.f.client().Picture(), CardAt(BasePosition(width, 1, 2)));
    a.g.f.form().Undo1->trigger();
    QVERIFY(a.g.f.client().Animating());
    a.clock.Advance(kSlideMs / 5);
    const std::vector<QPoint> seen = Find(a.g.f.client().Shown(), face);
    QCOMPARE(seen.size(), std::size_t{1});
    QVERIFY(seen[0].x() > BasePosition(width, 1, 2).x + 20 && seen[0].x() < ReservePosition(width, 16).x - 20);
    a.clock.Advance(kSlideMs);
    OrderedGame fresh;
    QCOMPARE(a.g.f.client().Shown(), fresh.f.client().Shown());
  }

  // Whatever comes during an animation finishes it and is handled as it
  // would be without one: random clicks, keys and commands, some the moment
  // an animation began, give the same tables, scores and hands at every
  // step as with moves not seen.
  void fastInputMeetsTheSameTablesAsWithoutAnimation() {
    std::mt19937 pick(11);
    Animated a(true);
    OrderedGame still;
    for (int event = 0; event < 400; ++event) {
      const int kind = static_cast<int>(pick() % 10);
      const int col = static_cast<int>(pick() % 6), row = static_cast<int>(1 + pick() % 16);
      const Point at = col == 5 ? OrderedGame::Reserve(std::min(row, 16)) : OrderedGame::Grid(std::max(col, 1), 1 + row % 4);
      for (OrderedGame* g : {&a.g, &still}) {
        switch (kind) {
          case 0: g->Key(Qt::Key_F); break;
          case 1: g->f.form().Undo1->trigger(); break;
          case 2: g->f.form().Redo1->trigger(); break;
          case 3: RightClick(g->f, at); break;
          case 4: QTest::keyClick(&g->f.client(), Qt::Key_S); break;
          case 5: g->Key(Qt::Key_Right); break;
          default: g->Click(at); break;
        }
      }
      if (pick() % 3) a.clock.Advance(static_cast<int>(pick() % 120));
      QVERIFY2(a.g.table().Arena == still.table().Arena && a.g.table().Deck == still.table().Deck,
               qPrintable(QStringLiteral("event %1").arg(event)));
      QCOMPARE(a.g.table().Score, still.table().Score);
      QCOMPARE(a.g.table().ReserveCount, still.table().ReserveCount);
      QCOMPARE(a.g.f.form().Hand().Dragging, still.f.form().Hand().Dragging);
      QCOMPARE(a.g.undo(), still.undo());
      QCOMPARE(a.g.f.form().ScoreCaption(), still.f.form().ScoreCaption());
    }
    // Once nothing is held or moves, the very same picture.
    for (OrderedGame* g : {&a.g, &still}) g->Key(Qt::Key_Escape);
    a.clock.Advance(1000);
    QVERIFY(!a.g.f.client().Animating());
    QCOMPARE(a.g.f.client().Composed(), still.f.client().Composed());
  }

  // The card carried goes with the pointer, drawn as the faces in use at
  // the zoom in use; its place shows what lies under it: the reserve's last
  // card taken up shows the card before it whole.
  void theHeldCardIsDrawnUnderThePointer_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<QSize>("client");
    QTest::newRow("classic, zoom 1") << false << QSize(640, 480);
    QTest::newRow("classic, zoom 2") << false << QSize(1280, 741);
    QTest::newRow("large, scale 1") << true << QSize(640, 480);
    QTest::newRow("large, scale 2.5") << true << QSize(1600, 921);
  }
  void theHeldCardIsDrawnUnderThePointer() {
    QFETCH(bool, large);
    QFETCH(QSize, client);
    if (ProgramFixture(false).client().devicePixelRatioF() != 1.0) QSKIP("sizes given for a ratio of 1");
    Animated a(true);
    ProgramFixture& f = a.g.f;
    if (large) f.form().Large1->trigger();
    f.form().SetClientSize(client.width(), client.height());
    QTRY_COMPARE(f.client().size(), client);
    ClientArea& area = f.client();
    const qreal k = area.Scale();
    const int width = area.ClientWidth();
    const TCard card = f.form().Table().Deck[16];
    const QImage classic = Region(area.Picture(), CardAt(ReservePosition(width, 16)));
    const Point reserve = ReservePosition(width, 16);
    f.ClickAt(static_cast<int>((reserve.x + 20) * k), static_cast<int>((reserve.y + 40) * k));
    QVERIFY(f.form().Hand().Dragging);
    QVERIFY(area.Floating());
    // Over bare table (the no place (2,1)), so that nothing shows at its
    // corners; held by the point the click took, 20 pixels from its left
    // edge and 40 from its top (not centred on the pointer).
    MoveTo(area, static_cast<int>(250 * k), static_cast<int>(45 * k));
    const QPointF at(250 - 20, 45 - 40);
    const QImage shown = area.ShownOnDevice();
    const QImage expected = Expected(shown.size(), k, at, card, large, classic);
    const QRect device = QRectF(at * k, QSizeF(kCardWidth, kCardHeight) * k).toAlignedRect().adjusted(2, 2, -2, -2);
    QCOMPARE(shown.copy(device), expected.copy(device));
    QVERIFY(!area.OverlayShown());  // no rectangle beside it
    if (!large && k == 1) {
      // Under it, the reserve as if it were gone: card 15 whole.
      OrderedGame gone;
      gone.Click(OrderedGame::Reserve(16));
      gone.Click(OrderedGame::Grid(1, 2));
      const Rect fifteen = CardAt(ReservePosition(width, 15));
      QCOMPARE(Region(area.Shown(), fifteen), Region(gone.f.client().Shown(), fifteen));
    }
    // With the option off, the classic rectangle again.
    f.form().ShowHeldCard1->trigger();
    QVERIFY(!area.Floating());
    MoveTo(area, static_cast<int>(310 * k), static_cast<int>(200 * k));
    QVERIFY(area.OverlayShown());
  }

  // While the hand is carried over a place, that place is lit exactly when
  // the put-down there would take it (the rules' own click, on a copy of
  // the game, says); with the keyboard, the cursor's place is.
  void thePlaceThatWouldTakeTheHandIsLit() {
    Animated a(true);
    ProgramFixture& f = a.g.f;
    a.g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));  // the Ace of spades on (1,2)
    a.clock.Advance(1000);
    int lit = 0, dark = 0;
    // The 2, Jack and King of spades from the reserve, and the Ace's run.
    for (const Point hand : {OrderedGame::Reserve(1), OrderedGame::Reserve(10), OrderedGame::Reserve(12),
                             OrderedGame::Grid(1, 2)}) {
      a.g.Click(hand);
      QVERIFY(f.form().Hand().Dragging);
      for (const auto& [place, point] : PlacesToTry()) {
        MoveTo(f.client(), point.x, point.y);
        Game copy = f.form().CurrentGame();
        const bool takes = copy.Click(place).kind == Outcome::Kind::Moved;
        QCOMPARE(LitPlace(f).has_value(), takes);
        if (takes) QCOMPARE(*LitPlace(f), place);
        (takes ? lit : dark)++;
      }
      a.g.Key(Qt::Key_Escape);
      a.clock.Advance(1000);
    }
    QVERIFY(lit >= 10 && dark >= 20);  // both kinds were seen

    // Held with the keyboard: the cursor's place, lit when it would take it.
    a.g.Click(OrderedGame::Reserve(12));  // the King of spades; the cursor shows here next
    a.g.Key(Qt::Key_Escape);
    a.g.Key(Qt::Key_Left);    // shows the cursor on it
    a.g.Key(Qt::Key_Return);  // takes it up by the keyboard: not carried
    QVERIFY(f.form().Hand().Dragging);
    QVERIFY(!f.client().Floating());
    QCOMPARE(LitPlace(f), std::nullopt);  // its own place
    const struct {
      Qt::Key key;
      std::optional<Place> lit;
    } steps[] = {{Qt::Key_Left, Place{4, 2}},  // an empty build pile
                 {Qt::Key_Up, Place{4, 1}},    // an empty court cell
                 {Qt::Key_Left, Place{1, 1}},  // the other one, past the two no places
                 {Qt::Key_Down, std::nullopt}};  // the Ace of spades: no King on it
    for (const auto& step : steps) {
      a.g.Key(step.key);
      QCOMPARE(LitPlace(f), step.lit);
    }
  }

  // A right click sends the card home as its two clicks would (one step,
  // told as the put-down); with nowhere to go nothing moves and it is said
  // so; with a hand held, a right click drops it. The key s does the same
  // on the cursor's place, and for the hand held.
  void aRightClickOrSSendsACardHome() {
    OrderedGame sent, clicked;
    Said said(sent.f.form());
    sent.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));  // the Ace of spades
    clicked.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
    said.Take();
    RightClick(sent.f, OrderedGame::Reserve(1));  // the 2 of spades: onto the Ace
    clicked.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
    QVERIFY(sent.table().Arena == clicked.table().Arena && sent.table().Deck == clicked.table().Deck);
    QCOMPARE(sent.table().Score, clicked.table().Score);
    QCOMPARE(sent.undo(), std::size_t{2});
    QCOMPARE(said.Take(), QStringList{"2 of spades on build pile, column 1, row 2. Score 0."});

    const TableState before = sent.table();
    RightClick(sent.f, OrderedGame::Reserve(14));  // the 3 of hearts: no home
    QVERIFY(sent.table().Arena == before.Arena && sent.table().Deck == before.Deck);
    QCOMPARE(said.Take(), QStringList{"Nowhere to send the 3 of hearts."});

    sent.Click(OrderedGame::Reserve(1));  // the 3 of spades held
    RightClick(sent.f, OrderedGame::Grid(1, 2));
    QVERIFY(!sent.f.form().Hand().Dragging);
    QCOMPARE(said.Take(), (QStringList{"Picked up 3 of spades, reserve card 1 of 14.", "Dropped."}));
    QCOMPARE(sent.undo(), std::size_t{2});

    // s: the cursor shown first (on the place last clicked), then the card
    // on its place sent: the cursor taken to the reserve's first card.
    QTest::keyClick(&sent.f.client(), Qt::Key_S);
    QCOMPARE(sent.undo(), std::size_t{2});
    for (int i = 0; i < 4; ++i) QTest::keyClick(&sent.f.client(), Qt::Key_Right);  // into the reserve, its last card
    for (int i = 0; i < 13; ++i) QTest::keyClick(&sent.f.client(), Qt::Key_Up);
    said.Take();
    QTest::keyClick(&sent.f.client(), Qt::Key_S);
    QCOMPARE(sent.undo(), std::size_t{3});
    QCOMPARE(sent.table().At(1, 2).Top, (TCard{1, 3}));
    QCOMPARE(said.Take(), QStringList{"3 of spades on build pile, column 1, row 2. Score 0."});
    // And the hand held, sent from where it was taken.
    sent.Click(OrderedGame::Reserve(1));  // the 4 of spades
    QTest::keyClick(&sent.f.client(), Qt::Key_S);
    QCOMPARE(sent.undo(), std::size_t{4});
    QCOMPARE(sent.table().At(1, 2).Top, (TCard{1, 4}));
    // A double-click: the first click picks the 5 of spades up, the second
    // sends it home, one step; the undo takes it back whole.
    said.Take();
    const Point five = OrderedGame::Reserve(1);
    sent.f.DoubleClickAt(five.x, five.y);
    QVERIFY(!sent.f.form().Hand().Dragging);
    QCOMPARE(sent.undo(), std::size_t{5});
    QCOMPARE(sent.table().At(1, 2).Top, (TCard{1, 5}));
    QCOMPARE(said.Take(), (QStringList{"Picked up 5 of spades, reserve card 1 of 12.",
                                       "5 of spades on build pile, column 1, row 2. Score 0."}));
  }

  // A hint's card and its target side by side, (1,2) above (1,3): the
  // card's frame gives way near the target's corners, which stay whole,
  // so that no pixel of one touches the other; apart, the frame is whole.
  void theHintsMarksStayApartWhenNeighbours() {
    ProgramFixture f;
    ClientArea& area = f.client();
    const int width = area.ClientWidth();
    const auto magenta = [&](std::vector<ClientArea::Mark> marks) {
      area.SetMarks(std::move(marks));
      std::set<std::pair<int, int>> at;
      const QImage shown = area.Shown();
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
          if ((shown.pixel(x, y) | 0xFF000000u) == 0xFFFF00FFu) at.insert({x, y});
      return at;
    };
    using Style = ClientArea::Mark::Style;
    for (const auto& [col, row, neighbours] : std::vector<std::tuple<int, int, bool>>{{1, 3, true}, {4, 4, false}}) {
      const Rect card = EmptyPlaceRect(width, 1, 2), target = EmptyPlaceRect(width, col, row);
      const auto frame = magenta({{card, Style::HintCard}});
      const auto corners = magenta({{target, Style::HintTarget}});
      const auto both = magenta({{card, Style::HintCard}, {target, Style::HintTarget}});
      std::set<std::pair<int, int>> left;  // what is left of the frame
      for (const auto& p : both)
        if (!corners.count(p)) left.insert(p);
      for (const auto& p : corners) QVERIFY(both.count(p));  // the corners whole
      for (const auto& p : left) QVERIFY(frame.count(p));
      QCOMPARE(left == frame, !neighbours);
      QVERIFY(left.size() > frame.size() / 2);  // the frame still plainly there
      for (const auto& [x, y] : left)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) QVERIFY2(!corners.count({x + dx, y + dy}), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::MotionTest)
#include "motion_test.moc"

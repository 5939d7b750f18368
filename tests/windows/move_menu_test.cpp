// The Move menu: undo and redo, hints, winnable deals; and Help.

#include <condition_variable>
#include <mutex>

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "display/geometry.h"
#include "game/solver.h"
#include "tests/windows/program_fixture.h"
#include "windows/solver_worker.h"

namespace corvale {
namespace {

[[nodiscard]] bool WaitForHint(ProgramFixture& f) {
  return WaitUntil([&] { return !f.form().Waiting(); });
}

}  // namespace

class MoveMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- undo and redo -------------------------------------------------------------------

  void eachKindOfStepIsUndoneAndRedone_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("step");
    QTest::newRow("a card turned up") << 0 << true;
    QTest::newRow("a move") << 1 << true;
    QTest::newRow("a run completed") << 2 << true;
    QTest::newRow("a refusal charged on a court cell") << 3 << true;
    QTest::newRow("the key f") << 4 << true;
    QTest::newRow("a pick-up alone") << 5 << false;
    QTest::newRow("a hand dropped") << 6 << false;
    QTest::newRow("a charge the floor at 0 cancels") << 7 << false;
    QTest::newRow("a move charged below 0") << 8 << true;
  }
  void eachKindOfStepIsUndoneAndRedone() {
    QFETCH(int, which);
    QFETCH(bool, step);
    OrderedGame g;
    // What comes before the event.
    if (which == 2) {
      g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
      for (int card = 2; card <= 12; ++card) g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
    }
    if (which == 3) g.Key(Qt::Key_F);
    if (which == 3 || which == 7) g.Move(OrderedGame::Reserve(13), OrderedGame::Grid(1, 1));  // the King of spades onto a court cell
    if (which == 6) g.Click(OrderedGame::Reserve(1));
    const std::size_t steps = g.undo();
    const TableState before = g.table();
    switch (which) {
      case 0: g.Click(OrderedGame::Grid(2, 2)); break;
      case 1: g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2)); break;
      case 2: g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2)); break;  // the King: Ace to King leaves the table
      case 3: g.Move(OrderedGame::Reserve(11), OrderedGame::Grid(1, 1)); break;  // the Jack onto the King: refused, -10
      case 4: g.Key(Qt::Key_F); break;
      case 5: g.Click(OrderedGame::Reserve(1)); break;
      case 6: g.Click(Point{20, 440}); break;  // on nothing
      case 7: g.Move(OrderedGame::Reserve(11), OrderedGame::Grid(1, 1)); break;  // refused at a score of 0
      case 8: g.Move(OrderedGame::Reserve(13), OrderedGame::Grid(4, 1)); break;  // taken, -10 floored at 0
    }
    if (which == 2) QCOMPARE(g.table().ReserveCount, 3);
    const TableState after = g.table();
    QCOMPARE(g.undo(), steps + (step ? 1 : 0));
    QCOMPARE(g.f.form().Undo1->isEnabled(), g.undo() > 0);
    if (!step) {
      QVERIFY(SameTable(before, after));
      return;
    }
    QVERIFY(!SameTable(before, after));
    // After each of undo and redo the picture is the table's, as a full
    // redraw gives it.
    const auto drawnAsAFullRedraw = [&] {
      const QImage shown = g.f.client().Picture().copy();
      g.f.form().ArenaUpdate();
      return shown == g.f.client().Picture();
    };
    g.f.form().Undo1->trigger();
    QVERIFY(SameTable(g.table(), before));
    QVERIFY(drawnAsAFullRedraw());
    QVERIFY(!g.f.form().Hand().Dragging);
    QCOMPARE(g.f.form().ScoreCaption(), QStringLiteral("Score: %1").arg(before.Score));
    QVERIFY(g.f.form().Redo1->isEnabled());
    g.f.form().Redo1->trigger();
    QVERIFY(SameTable(g.table(), after));
    QVERIFY(!g.f.form().Redo1->isEnabled());
    QVERIFY(drawnAsAFullRedraw());
  }

  void aNewStepEndsRedoAndADealOrAWinEndsBoth() {
    OrderedGame g;
    g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
    g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));
    QCOMPARE(g.undo(), 2u);
    g.f.form().Undo1->trigger();
    QCOMPARE(g.f.form().RedoSteps(), 1u);
    g.Click(OrderedGame::Grid(3, 3));  // a new step: a card turned
    QCOMPARE(g.f.form().RedoSteps(), 0u);
    QVERIFY(!g.f.form().Redo1->isEnabled());
    QCOMPARE(g.undo(), 2u);
    // Undo all the way: the table as dealt.
    TableState dealt;
    {
      ScriptedRandom random;
      const auto values = ShuffleValuesFor(OrderedDeck());
      QVERIFY(values.has_value());
      for (int v : *values) random.Queue(v);
      DealTable(dealt, random);
    }
    g.f.form().Undo1->trigger();
    g.f.form().Undo1->trigger();
    QVERIFY(SameTable(g.table(), dealt));
    QVERIFY(!g.f.form().Undo1->isEnabled());
    g.f.form().Redo1->trigger();
    g.f.form().Deal1->trigger();  // the Deal command ends both histories
    QCOMPARE(g.undo(), 0u);
    QCOMPARE(g.f.form().RedoSteps(), 0u);
    QVERIFY(!g.f.form().Undo1->isEnabled());
    QVERIFY(!g.f.form().Redo1->isEnabled());

    // A won game: its last click deals the next, and nothing can be undone.
    OrderedGame w(Deck1());
    const SolveResult r = Solve(w.table());
    QVERIFY(r.winnable);
    for (const SolverMove& m : r.line) w.Play(m);
    QVERIFY(w.f.dialogs.Lines.front().rfind("message \"Good job!", 0) == 0);
    QCOMPARE(w.undo(), 0u);
    QVERIFY(!w.f.form().Undo1->isEnabled());
  }

  // A command that drops the hand during a drag ends the drag: the release
  // then puts nothing down.
  void aCommandDuringADragEndsIt_data() {
    QTest::addColumn<bool>("undo");
    QTest::newRow("Undo") << true;
    QTest::newRow("Hint") << false;
  }
  void aCommandDuringADragEndsIt() {
    QFETCH(bool, undo);
    OrderedGame g;
    g.Move(OrderedGame::Reserve(1), OrderedGame::Grid(1, 2));  // something to undo
    const auto send = [&](QEvent::Type type, Point p, Qt::MouseButton button, Qt::MouseButtons held) {
      const QPointF at(p.x + 0.5, p.y + 0.5);
      QMouseEvent event(type, at, g.f.client().mapToGlobal(at), button, held, Qt::NoModifier);
      QCoreApplication::sendEvent(&g.f.client(), &event);
    };
    const Point from = OrderedGame::Reserve(5), to = OrderedGame::Grid(1, 3);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
      send(QEvent::MouseMove,
           Point{static_cast<std::int16_t>(from.x + (to.x - from.x) * i / 4),
                 static_cast<std::int16_t>(from.y + (to.y - from.y) * i / 4)},
           Qt::NoButton, Qt::LeftButton);
    QVERIFY(g.f.client().Dragging());
    QVERIFY(g.f.form().Hand().Dragging);
    (undo ? g.f.form().Undo1 : g.f.form().Hint1)->trigger();
    QVERIFY(!g.f.client().Dragging());
    QVERIFY(!g.f.form().Hand().Dragging);
    const TableState before = g.table();
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(SameTable(g.table(), before));
    QVERIFY(g.table().At(1, 3).Empty);
    QVERIFY(!g.f.form().Hand().Dragging);
    QVERIFY(WaitForHint(g.f));
  }

  // ---- hints -----------------------------------------------------------------------------

  void followingTheHintsWinsAWinnableDeal() {
    OrderedGame g(Deck1());
    Solver check;
    for (int step = 0; step < 400 && g.f.dialogs.Lines.empty(); ++step) {
      g.f.form().Hint1->trigger();
      QVERIFY(WaitForHint(g.f));
      const auto& hint = g.f.form().ShownHint();
      QVERIFY2(hint.has_value(), "a winnable table has a hint");
      const Place source = hint->source;
      const std::optional<Place> target = hint->target;
      g.Click(OrderedGame::At(source));
      if (target) g.Click(OrderedGame::At(*target));
      if (!g.f.dialogs.Lines.empty()) break;
      // Every step leaves a table that can still be won.
      QVERIFY(check.Solve(g.table()).winnable);
    }
    QVERIFY(!g.f.dialogs.Lines.empty());
    QVERIFY(g.f.dialogs.Lines.front().rfind("message \"Good job!", 0) == 0);
  }

  void aTableThatCannotBeWonSaysSo() {
    OrderedGame g(Deck79());
    g.f.form().Hint1->trigger();
    QVERIFY(WaitForHint(g.f));
    QCOMPARE(g.f.dialogs.Lines, std::deque<std::string>{"message \"This deal cannot be won.\""});  // it never could be
    QVERIFY(!g.f.form().ShownHint());
  }

  void aHintIsMarkedToldAndGoesWithTheNextSteps() {
    OrderedGame g;
    QTest::keyClick(&g.f.client(), Qt::Key_Down);  // the keyboard cursor shown, on (2,2)
    g.Click(OrderedGame::Reserve(5));  // a held hand (the click hides the cursor): the hint drops it
    QVERIFY(g.f.form().Hand().Dragging);
    g.f.form().Hint1->trigger();
    QVERIFY(!g.f.form().Hand().Dragging);
    QVERIFY(WaitForHint(g.f));
    const auto countHints = [&] {
      const std::vector<ClientArea::Mark>& marks = g.f.client().Marks();
      return std::count_if(marks.begin(), marks.end(),
                           [](const ClientArea::Mark& m) {
                             return m.style == ClientArea::Mark::Style::HintCard ||
                                    m.style == ClientArea::Mark::Style::HintTarget;
                           });
    };
    // The ordered deck: first the King of diamonds on (2,2) is turned up,
    // one place marked.
    QVERIFY(g.f.form().ShownHint().has_value());
    QCOMPARE(g.f.form().ShownHint()->source, (Place{2, 2}));
    QVERIFY(!g.f.form().ShownHint()->target);
    QCOMPARE(QString::fromStdString(g.f.form().ShownHint()->text), QStringLiteral("Hint: turn up the stack at column 2, row 2."));
    QCOMPARE(countHints(), 1);
    QVERIFY(!g.f.form().Cursor().Shown());
    g.Click(OrderedGame::Grid(2, 2));
    QVERIFY(!g.f.form().ShownHint());
    QCOMPARE(countHints(), 0);
    // Then a move: both places marked, told to screen readers and in the
    // status line's tooltip; the table's description stays its own.
    QStringList said;
    g.f.form().Speech().Flush();
    g.f.form().Speech().SetListener([&](const QString& words) { said << words; });
    const QString description = g.f.client().accessibleDescription();
    g.f.form().Hint1->trigger();
    QVERIFY(WaitForHint(g.f));
    const auto& hint = g.f.form().ShownHint();
    QVERIFY(hint.has_value());
    QCOMPARE(hint->source, (Place{2, 2}));
    QCOMPARE(hint->target, std::optional<Place>(Place{1, 2}));
    QCOMPARE(QString::fromStdString(hint->text), QStringLiteral("Hint: move the King of diamonds, stack, column 2, row 2, to build pile, column 1, row 2."));
    QCOMPARE(g.f.form().Panel1->toolTip(), QString::fromStdString(hint->text));
    QTRY_COMPARE(said, QStringList{QString::fromStdString(hint->text)});
    QCOMPARE(g.f.client().accessibleDescription(), description);
    QCOMPARE(countHints(), 2);
    // The card to move and its target are marked apart: a whole frame round
    // the card, only the corners of one round the target.
    {
      const std::vector<ClientArea::Mark>& marks = g.f.client().Marks();
      const auto of = [&](ClientArea::Mark::Style style) {
        return *std::find_if(marks.begin(), marks.end(), [&](const ClientArea::Mark& m) { return m.style == style; });
      };
      const ClientArea::Mark card = of(ClientArea::Mark::Style::HintCard);
      const ClientArea::Mark target = of(ClientArea::Mark::Style::HintTarget);
      const QImage shown = g.f.client().Shown();
      const auto topMiddle = [&](const ClientArea::Mark& m) { return shown.pixel((m.around.left + m.around.right) / 2, m.around.top - 4); };
      const auto topCorner = [&](const ClientArea::Mark& m) { return shown.pixel(m.around.left - 4, m.around.top - 4); };
      QCOMPARE(topMiddle(card), 0xFFFF00FFu);
      QCOMPARE(topCorner(card), 0xFFFF00FFu);
      QCOMPARE(topCorner(target), 0xFFFF00FFu);
      QVERIFY(topMiddle(target) != 0xFFFF00FFu);
    }
    // The next click: the source's mark goes, the target's stays while the
    // hand is held; the put-down takes it away too.
    g.Click(OrderedGame::Grid(2, 2));
    QVERIFY(g.f.form().ShownHint().has_value());
    QVERIFY(!g.f.form().ShownHint()->sourceShown);
    QCOMPARE(countHints(), 1);
    g.Click(OrderedGame::Grid(1, 2));
    QCOMPARE(g.table().At(1, 2).Base, (TCard{kDiamond, kKing}));
    QVERIFY(!g.f.form().ShownHint());
    QVERIFY(g.f.form().Panel1->toolTip().isEmpty());
    QCOMPARE(countHints(), 0);
    // With the keyboard cursor shown, a hint takes it to the first place.
    QTest::keyClick(&g.f.client(), Qt::Key_Left);
    QCOMPARE(g.f.form().Cursor().Col(), 1);  // shown where the click was
    g.f.form().Hint1->trigger();
    QVERIFY(WaitForHint(g.f));
    QVERIFY(g.f.form().ShownHint().has_value());
    const Place first = g.f.form().ShownHint()->source;
    QCOMPARE(g.f.form().Cursor().Col(), first.Col);
    QCOMPARE(g.f.form().Cursor().Row(), first.Row);
  }

  // A search under way is cancelled by a click, which then acts as ever;
  // nothing is shown and nothing keeps running.
  void aClickCancelsASearchUnderWay() {
    OrderedGame g;
    SolveGate gate;
    g.f.form().Searches().SetSolve(gate.Solve());
    g.f.form().Hint1->trigger();
    QVERIFY(gate.WaitEntered());
    QVERIFY(g.f.form().Searches().Running());
    g.Click(OrderedGame::Grid(2, 2));  // a face-down stack: turned
    QVERIFY(!g.f.form().Searches().Running());
    QVERIFY(gate.cancelled);
    QVERIFY(g.table().At(2, 2).FaceUp);
    QCoreApplication::processEvents();
    QVERIFY(!g.f.form().ShownHint());
    QVERIFY(g.f.dialogs.Lines.empty());
    // A key and a command cancel it the same way.
    gate.entered = false;
    g.f.form().Hint1->trigger();
    QVERIFY(gate.WaitEntered());
    QTest::keyClick(&g.f.client(), Qt::Key_F);
    QVERIFY(!g.f.form().Searches().Running());
    QCOMPARE(g.table().Score, 5 + 80);
    gate.entered = false;
    g.f.form().Hint1->trigger();
    QVERIFY(gate.WaitEntered());
    g.f.form().Undo1->trigger();
    QVERIFY(!g.f.form().Searches().Running());
    QCOMPARE(g.table().Score, 5);
    QCoreApplication::processEvents();
    QVERIFY(!g.f.form().ShownHint());
    // Let go, a search shows its hint.
    gate.open = true;
    g.f.form().Hint1->trigger();
    QVERIFY(WaitForHint(g.f));
    QVERIFY(g.f.form().ShownHint().has_value());
    // Closing the window cancels one too (on a new deal, with no line of an
    // earlier hint to follow).
    g.f.dialogs.QueueInput(std::nullopt);
    g.f.form().Deal1->trigger();
    gate.open = false;
    gate.entered = false;
    gate.cancelled = false;
    g.f.form().Hint1->trigger();
    QVERIFY(gate.WaitEntered());
    QVERIFY(g.f.form().close());
    QVERIFY(!g.f.form().Searches().Running());
    QVERIFY(gate.cancelled);
  }

  // ---- winnable deals only -------------------------------------------------------------

  void everyDealCanBeWonWithWinnableDealsOnly() {
    ProgramFixture f;
    f.random.Seed(1234);
    f.form().WinnableDealsOnly1->trigger();
    QVERIFY(f.form().WinnableDealsOnly1->isChecked());
    QVERIFY(f.form().WinnableDealsOnly());
    Solver solver;
    for (int deal = 0; deal < 1000; ++deal) {
      f.dialogs.QueueInput(std::nullopt);
      f.form().Deal1->trigger();
      const SolveResult r = solver.Solve(f.form().Table());
      QVERIFY2(r.winnable, qPrintable(QStringLiteral("deal %1").arg(deal)));
      TableState played = f.form().Table();
      QVERIFY(PlayLine(played, r.line));
    }
  }

  // ---- help ----------------------------------------------------------------------------------

  void helpShowsHowToPlay() {
    ProgramFixture f;
    THelpForm& help = f.program->HelpForm;
    QCOMPARE(help.windowTitle(), QStringLiteral("How to Play"));
    QVERIFY(help.Memo1->isReadOnly());
    QVERIFY(help.isSizeGripEnabled());
    const QString text = help.Text();
    for (const char* part : {"The aim", "Build piles", "Court cells", "Keys", "Escape", "The Move menu",
                             "Undo", "Hint", "Winnable Deals Only"})
      QVERIFY2(text.contains(QString::fromLatin1(part)), part);
    QCOMPARE(help.Button1->text(), QStringLiteral("&Close"));
    f.form().Help2->trigger();
    QCOMPARE(f.dialogs.Lines.back(), std::string("dialog \"How to Play\""));
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    help.Button1->click();
    QVERIFY(!help.isVisible());
  }

  // A hint shown for the winning move: its marks are gone when the game's
  // end is reported, not left on the cleared table.
  void noHintMarkOutlastsAWonGame() {
    OrderedGame w(Deck1());
    const SolveResult r = Solve(w.table());
    QVERIFY(r.winnable);
    for (std::size_t i = 0; i + 1 < r.line.size(); ++i) w.Play(r.line[i]);
    w.f.form().Hint1->trigger();
    QVERIFY(WaitForHint(w.f));
    QVERIFY(w.f.form().ShownHint().has_value());
    w.Click(OrderedGame::At(r.line.back().from));  // picked up: the target's mark stays
    QVERIFY(!w.f.client().Marks().empty());
    std::optional<std::size_t> marksAtTheEnd;
    w.f.dialogs.Log = [&](const std::string& line) {
      w.f.dialogs.Lines.push_back(line);
      if (!marksAtTheEnd) marksAtTheEnd = w.f.client().Marks().size();
    };
    w.f.dialogs.QueueInput(std::nullopt);
    w.Click(OrderedGame::At(r.line.back().to));
    QVERIFY(w.f.dialogs.Lines.front().rfind("message \"Good job!", 0) == 0);
    QCOMPARE(marksAtTheEnd, std::optional<std::size_t>(0));
  }

 private:
  static TDeck Deck1() { return SeedDeck(1); }
  static TDeck Deck79() { return SeedDeck(79); }
};

}  // namespace corvale

QTEST_MAIN(corvale::MoveMenuTest)
#include "move_menu_test.moc"

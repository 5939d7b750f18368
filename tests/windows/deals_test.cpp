// Deals in the window: every deal has a number, Select Deal deals one by
// its number, Winnable Deals Only keeps numbers whose deal can be won, and
// a deal that would end a game with a step in it as lost asks first.

#include <deque>

#include <QAction>
#include <QTest>

#include "game/deal.h"
#include "game/moves.h"
#include "tests/game/random_play.h"
#include "tests/windows/program_fixture.h"

namespace corvale {
namespace {

const std::string kQuestion = "question \"Deal a new game? This game counts as lost.\" [Don't ask again] -> ";
const std::string kRefusal = "message \"Type a deal number from 0 to 4294967295.\"";

// The game's own kind of source, its deal numbers given by the test.
class NumberedRandom final : public RandomSource {
 public:
  void Randomize() override {}
  int Next(int) override { throw std::logic_error("a numbered source is never shuffled from"); }
  bool DealsByNumber() const override { return true; }
  std::uint32_t NextDealNumber() override {
    if (numbers.empty()) throw std::logic_error("no deal number left");
    const std::uint32_t n = numbers.front();
    numbers.pop_front();
    return n;
  }
  std::deque<std::uint32_t> numbers;
};

// The program on that source, in a folder of its own.
struct NumberedProgram {
  explicit NumberedProgram(std::deque<std::uint32_t> numbers) {
    QDir::setCurrent(folder.path());
    random.numbers = std::move(numbers);
    program = std::make_unique<Program>(dialogs, random);
  }
  ~NumberedProgram() {
    program.reset();
    QDir::setCurrent(QDir::tempPath());
  }
  TForm1& form() { return program->Form1; }

  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  NumberedRandom random;
  std::unique_ptr<Program> program;
};

bool SameDeal(const TableState& a, const TableState& b) {
  if (a.ReserveCount != b.ReserveCount) return false;
  for (int i = 1; i <= 52; ++i)
    if (!(a.Deck[i] == b.Deck[i])) return false;
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row)
      for (int k = 1; k <= 6; ++k)
        if (!(a.At(col, row).Cards[k] == b.At(col, row).Cards[k])) return false;
  return true;
}

// The lines that were questions before a deal, and the answers given.
std::vector<std::string> Questions(const std::deque<std::string>& lines) {
  std::vector<std::string> asked;
  for (const std::string& line : lines)
    if (line.rfind(kQuestion, 0) == 0) asked.push_back(line.substr(kQuestion.size()));
  return asked;
}

// A step on the table: the first play there is.
void MakeAStep(ProgramFixture& f) {
  const std::vector<Play> plays = Plays(f.form().Table());
  QVERIFY(!plays.empty());
  const Place from = plays.front().from;
  const Point at = OrderedGame::At(from);
  f.ClickAt(at.x, at.y);
  if (plays.front().to) {
    const Place to = *plays.front().to;
    const Point there = OrderedGame::At(to);
    f.ClickAt(there.x, there.y);
  }
  QVERIFY(f.form().CurrentGame().Played());
}

void AskOn(TForm1& form) {
  if (!form.AskBeforeDealing1->isChecked()) form.AskBeforeDealing1->trigger();
  QVERIFY(form.AskBeforeDealing1->isChecked());
}

}  // namespace

class DealsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every deal of the game's own source is the deal of its number, and
  // Select Deal shows the number of the deal on the table.
  void eachDealIsTheDealOfItsNumber() {
    NumberedProgram p({79, 4294967295u, 0});
    for (const std::uint32_t number : {79u, 4294967295u, 0u}) {
      p.form().Deal1->trigger();
      QCOMPARE(p.form().CurrentGame().DealNumber(), std::optional<std::uint32_t>(number));
      QVERIFY(SameDeal(p.form().Table(), DealForSeed(number)));
      p.dialogs.Lines.clear();
      p.form().SelectDeal1->trigger();  // cancelled
      QCOMPARE(p.dialogs.Lines.back(),
               "input \"Select Deal\" \"Deal number:\" \"" + std::to_string(number) + "\" -> cancel");
    }
  }

  // Winnable Deals Only passes over the numbers of deals that cannot be
  // won (79, 0, 34 and 36 never can) and keeps the first that can.
  void winnableDealsOnlyKeepsTheFirstNumberThatCanBeWon() {
    NumberedProgram p({79, 0, 34, 36, 1, 79});
    p.form().WinnableDealsOnly1->trigger();
    p.form().Deal1->trigger();
    QCOMPARE(p.form().CurrentGame().DealNumber(), std::optional<std::uint32_t>(1));
    QVERIFY(SameDeal(p.form().Table(), DealForSeed(1)));
    QCOMPARE(p.random.numbers, std::deque<std::uint32_t>{79});
    // Off again, a lost deal is dealt as any other.
    p.form().WinnableDealsOnly1->trigger();
    p.form().Deal1->trigger();
    QCOMPARE(p.form().CurrentGame().DealNumber(), std::optional<std::uint32_t>(79));
  }

  // Select Deal deals the number typed (spaces around it are no part of
  // it); anything else is refused with the range, and asked again with
  // what was typed; Cancel deals nothing.
  void selectDealTakesANumberInRangeOrNothing() {
    OrderedGame g;
    TForm1& form = g.f.form();
    const TableState before = g.table();
    const std::uint64_t id = form.CurrentGame().Id();
    const QString refused[] = {"", "abc", "-1", "+5", "4294967296", "99999999999999999999", "1e3", "12x", "0x10", "٣"};
    for (const QString& text : refused) g.f.dialogs.QueueInput(text);
    g.f.dialogs.QueueInput(std::nullopt);
    form.SelectDeal1->trigger();
    // The ordered deck is no numbered deal: nothing is offered at first.
    QCOMPARE(g.f.dialogs.Lines.front(), std::string("input \"Select Deal\" \"Deal number:\" \"\" -> \"\""));
    std::size_t refusals = 0;
    for (std::size_t i = 0; i < g.f.dialogs.Lines.size(); ++i) {
      if (g.f.dialogs.Lines[i] != kRefusal) continue;
      ++refusals;
      const std::string next = g.f.dialogs.Lines[i + 1];
      const std::string typed = Quoted(refused[refusals - 1]);
      QVERIFY2(next.rfind("input \"Select Deal\" \"Deal number:\" " + typed + " -> ", 0) == 0, next.c_str());
    }
    QCOMPARE(refusals, std::size(refused));
    QCOMPARE(g.f.dialogs.Lines.back().substr(g.f.dialogs.Lines.back().size() - 9), std::string("-> cancel"));
    QVERIFY(SameDeal(g.table(), before));
    QCOMPARE(form.CurrentGame().Id(), id);

    for (const auto& [typed, number] : std::vector<std::pair<QString, std::uint32_t>>{
             {" 42 ", 42}, {"0", 0}, {"4294967295", 4294967295u}, {"007", 7}}) {
      g.f.dialogs.Lines.clear();
      g.f.dialogs.QueueInput(typed);
      form.SelectDeal1->trigger();
      QCOMPARE(form.CurrentGame().DealNumber(), std::optional<std::uint32_t>(number));
      QVERIFY(SameDeal(g.table(), DealForSeed(number)));
      QCOMPARE(g.f.dialogs.Lines.size(), std::size_t{1});  // the untouched game before it ended in silence
    }
  }

  // Asked exactly when the deal would end a game with a step in it as
  // lost (a step undone counts too); No keeps the game as it is, Yes ends
  // it as a loss. Neither the first deal nor one of an unplayed game asks.
  void theQuestionComesWhenAGameWithAStepWouldBeLost() {
    ProgramFixture f;
    TForm1& form = f.form();
    AskOn(form);
    form.Deal1->trigger();  // the first deal: nothing to lose
    form.Deal1->trigger();  // no step made
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{});

    MakeAStep(f);
    const TableState played = form.Table();
    const std::uint64_t id = form.CurrentGame().Id();
    f.dialogs.Lines.clear();
    f.dialogs.QueueYesNoChecked(false, false);
    form.Deal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{"no"});
    QCOMPARE(f.dialogs.Lines.size(), std::size_t{1});  // nothing ended, nothing told
    QCOMPARE(form.CurrentGame().Id(), id);
    QVERIFY(SameDeal(form.Table(), played));

    // Undone, the step still counts; Select Deal asks as Deal does.
    form.Undo1->trigger();
    f.dialogs.Lines.clear();
    f.dialogs.QueueInput(QStringLiteral("1"));
    f.dialogs.QueueYesNoChecked(false, false);
    form.SelectDeal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{"no"});
    QCOMPARE(form.CurrentGame().Id(), id);

    // Restart ends nothing: never asked.
    form.Redo1->trigger();
    f.dialogs.Lines.clear();
    form.Restart1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{});
    QCOMPARE(form.CurrentGame().Id(), id);

    f.dialogs.QueueYesNoChecked(true, false);
    f.dialogs.QueueInput(std::nullopt);
    form.Deal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{"yes"});
    QCOMPARE(f.dialogs.Lines[1].rfind("message \"You scored ", 0), std::size_t{0});  // ended, as a loss
    QVERIFY(form.CurrentGame().Id() != id);
    QVERIFY(form.AskBeforeDealing1->isChecked());
  }

  // "Don't ask again" turns the question off as the menu item does; with
  // it off, a played game is dealt anew without a question.
  void dontAskAgainTurnsTheMenuItemOff() {
    ProgramFixture f;
    TForm1& form = f.form();
    AskOn(form);
    form.Deal1->trigger();
    MakeAStep(f);
    f.dialogs.Lines.clear();
    f.dialogs.QueueYesNoChecked(false, true);  // No, and never again
    form.Deal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{"no, checked"});
    QVERIFY(!form.AskBeforeDealing1->isChecked());
    const std::uint64_t id = form.CurrentGame().Id();  // kept: the answer was No
    form.Deal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines).size(), std::size_t{1});
    QVERIFY(form.CurrentGame().Id() != id);
  }

  // A table the settled verdict finds lost is no game to lose: dealt at
  // once. Until the verdict is in, it asks.
  void aLostTableIsDealtWithoutAQuestion() {
    ProgramFixture f;
    TForm1& form = f.form();
    AskOn(form);
    form.Deal1->trigger();
    form.ShowWhetherWinnable1->trigger();
    form.SelectNextDeal(79);  // a deal that cannot be won
    form.Deal1->trigger();
    QVERIFY(SettleSearches(form));
    MakeAStep(f);
    QVERIFY(SettleSearches(form));
    QCOMPARE(form.TableVerdict(), TForm1::Verdict::Lost);
    f.dialogs.Lines.clear();
    form.Deal1->trigger();
    QCOMPARE(Questions(f.dialogs.Lines), std::vector<std::string>{});
    QCOMPARE(f.dialogs.Lines.front().rfind("message \"You scored", 0), std::size_t{0});
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::DealsTest)
#include "deals_test.moc"

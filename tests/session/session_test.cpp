// The session without a window: what ends a game and what its end asks,
// when Deal asks, which commands may be used and why not, the keys, the
// hint and Undo to Winnable on scripted answers, the resume's words and the
// options' table.
#include "session/session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "game/deal.h"
#include "game/solver.h"
#include "scores/highscores.h"

namespace corvale {
namespace {

// Answers the session's questions from a script and logs every one, in
// order, with what was shown before it.
struct ScriptedHost final : SessionHost {
  // Words are logged in quotes after the score and left out when empty, so a silent end reads "end
  // 0" and a spoken one carries its text on the same line.
  void ShowEnd(std::int32_t score, const std::string& words) override {
    log.push_back("end " + std::to_string(score) + (words.empty() ? "" : " \"" + words + "\""));
  }
  void ShowMessage(const std::string& text) override { log.push_back("message \"" + text + "\""); }
  std::optional<std::string> AskName(const std::string& defaultName) override {
    log.push_back("name \"" + defaultName + "\"");
    // With no scripted name left, the player accepts the name offered. A scripted nullopt stands
    // for Cancel, which is why an empty queue and an empty answer are told apart here.
    std::optional<std::string> answer = names.empty() ? std::optional<std::string>(defaultName) : names.front();
    if (!names.empty()) names.pop_front();
    return answer;
  }
  void ShowHighScores() override { log.push_back("high scores"); }
  DealAnswer AskToDeal() override {
    log.push_back("ask to deal");
    // The first value says whether to deal, the second whether to stop asking. Unscripted, the
    // answer is to deal and to go on being asked, so the option stays as the test set it.
    DealAnswer answer = deals.empty() ? DealAnswer{true, false} : deals.front();
    if (!deals.empty()) deals.pop_front();
    return answer;
  }
  std::optional<std::string> AskDealNumber(const std::string& typed) override {
    log.push_back("deal number \"" + typed + "\"");
    // Unlike the name box, this one cancels when the script runs out. A refused number makes the
    // session ask again, so an answer that repeated itself would keep SelectDeal asking without
    // end.
    std::optional<std::string> answer = numbers.empty() ? std::nullopt : numbers.front();
    if (!numbers.empty()) numbers.pop_front();
    return answer;
  }
  bool AskYesNo(const std::string& question) override {
    log.push_back("yes/no \"" + question + "\"");
    return true;
  }
  std::vector<std::string> log;
  std::deque<DealAnswer> deals;
  std::deque<std::optional<std::string>> numbers;
  std::deque<std::optional<std::string>> names;
};

// A session in a folder of its own, its writer started there, the deals by
// number from seed 0, the first deal made.
struct SessionFixture : ::testing::Test {
  SessionFixture() {
    // The temporary folder becomes the current one before the score file is loaded and the writer
    // started, so that neither works in the folder the tests were run from. The writer must be
    // running before the first event, as a game's end is handed to it.
    QDir::setCurrent(dir.path());
    TScores table;
    SetDefaults(table);
    ScoreFile scores;
    scores.Load(table);
    writer.Start(std::move(scores), table);
    session.SetHost(&host);
  }
  // The destructor's body runs before the members are destroyed, so the folder is no longer the
  // current one when dir removes it.
  ~SessionFixture() override { QDir::setCurrent(QDir::tempPath()); }

  // One event of play, as the window runs it; its words.
  template <typename F>
  std::string Event(F&& calls) {
    // Time stands at 0 for these events. The result stays in last until the next Event replaces
    // it, so a test that needs more than the words must read last before it runs another one.
    session.BeginEvent(0, nullptr);
    calls();
    last = session.EndEvent(nullptr);
    return last.words;
  }
  // Clicks a move of a solver's line: its source turned up first where it
  // lies face down, then picked up and put down.
  void Play(const SolverMove& move) {
    // Each click is an event of its own, so a face-down source takes three: turn up, pick up, put
    // down. Afterwards last holds what the final click showed.
    if (TurnsUp(session.CurrentGame().Table(), move.from.Col, move.from.Row)) Event([&] { session.Click(move.from); });
    Event([&] { session.Click(move.from); });
    Event([&] { session.Click(move.to); });
  }
  // The record also holds resets of the statistics, which are no games; they are left out so that
  // the size of the result is the number of games ended.
  std::vector<GameEnd> Ends() const {
    std::vector<GameEnd> ends;
    for (const GameEnd& end : session.Data().Record())
      if (end.kind != GameEnd::Kind::Reset) ends.push_back(end);
    return ends;
  }

  QTemporaryDir dir;
  // A fixed seed makes the deals the same on each run, so a failure can be repeated.
  SeededRandom random{0};
  // The empty callback drops the writer's reports. What a test reads from session.Data() is
  // therefore what the session recorded itself, without waiting for the writer.
  DataWriter writer{[](const DataWriter::Report&) {}};
  // Made from random and writer, so it has to stay below them: members are built in the order they
  // are declared and destroyed in reverse.
  Session session{random, writer};
  ScriptedHost host;
  Session::Shown last;
};

// The winning line of the deal in play, by the solver.
std::vector<SolverMove> WinningLine(const TableState& table) {
  Solver solver;
  const SolveResult result = solver.Solve(table);
  // An expectation does not stop the test, so a caller must still check that the line is not empty
  // before it uses line.back().
  EXPECT_TRUE(result.winnable && result.decided);
  return result.line;
}

// ---- a game's end --------------------------------------------------------------

TEST_F(SessionFixture, TheFirstDealIsNoGameAndAnUntouchedDealCountsForNothing) {
  Event([&] { session.DealAtStart(); });
  EXPECT_TRUE(host.log.empty()) << "the first deal ends nothing";
  EXPECT_EQ(session.Best(), 0);
  EXPECT_TRUE(session.CurrentGame().Dealt());
  EXPECT_TRUE(last.redrawAll);
  const std::uint64_t first = session.CurrentGame().Id();
  EXPECT_EQ(Event([&] { session.Deal(); }), "New deal.");
  EXPECT_TRUE(Ends().empty()) << "a deal never played is no game in the statistics";
  EXPECT_TRUE(host.log.empty()) << "and ends in silence: no score box, no name";
  EXPECT_NE(session.CurrentGame().Id(), first) << "dealt anew";
  // A step taken back still counts: the game was played.
  Event([&] { session.Click(Place{2, 2}); });
  // Undo brings the dealt table back, but the game still counts as played, so the Deal below ends
  // it with a score of 0 instead of passing over it.
  Event([&] { session.Undo(); });
  Event([&] { session.Deal(); });
  EXPECT_EQ(host.log.front(), "end 0");
  EXPECT_EQ(Ends().size(), 1u);
}

TEST_F(SessionFixture, APlayedGameEndedByDealIsLostReportedAndFollowedByTheNextDeal) {
  Event([&] { session.DealAtStart(); });
  const std::uint64_t played = session.CurrentGame().Id();
  Event([&] { session.Key(U'f'); });  // 80 points: a step
  // Drops whatever was logged so far, so that the exact comparison below sees the questions and
  // boxes of this one Deal.
  host.log.clear();
  const std::string words = Event([&] { session.Deal(); });
  // No question without the option; the end, its box, the name (80 beats
  // the table of zeros), the table, then the new deal.
  EXPECT_EQ(host.log, (std::vector<std::string>{"end 80", "message \"You scored 80.  You got a new personal best.\"",
                                                "name \"joe\"", "high scores"}));
  EXPECT_EQ(words, "New deal.");
  ASSERT_EQ(Ends().size(), 1u);
  EXPECT_EQ(Ends()[0].kind, GameEnd::Kind::Lost);
  EXPECT_EQ(Ends()[0].identity, played);
  EXPECT_EQ(Ends()[0].score, 80);
  // The best score was 0 before this game, so 80 is also the new personal best that the message
  // names.
  EXPECT_EQ(session.Best(), 80);
  EXPECT_EQ(session.Data().Scores()[1].Score, 80);
  EXPECT_NE(session.CurrentGame().Id(), played);
  EXPECT_FALSE(session.CurrentGame().Played());
}

TEST_F(SessionFixture, TheNameBoxOffersTheNameTypedLastAndCancelEntersJoe) {
  Event([&] { session.DealAtStart(); });
  const auto endAPlayedGame = [&] {
    Event([&] { session.Key(U'f'); });
    Event([&] { session.Deal(); });
  };
  // The first game is entered as "ann"; the second answer is a Cancel. Both games score 80.
  host.names = {std::string("ann"), std::nullopt};
  endAPlayedGame();
  endAPlayedGame();
  std::vector<std::string> asked;
  for (const std::string& line : host.log)
    if (line.rfind("name ", 0) == 0) asked.push_back(line);
  EXPECT_EQ(asked, (std::vector<std::string>{"name \"joe\"", "name \"ann\""}));
  EXPECT_EQ(session.LastName(), "ann") << "a cancel keeps the name typed last";
  // The cancelled game is entered under "joe" although the box offered "ann". It stands first
  // because a new score goes above an equal one, which pushes "ann" to entry 2.
  EXPECT_EQ(session.Data().Scores()[1].Name.View(), "joe");
  EXPECT_EQ(session.Data().Scores()[2].Name.View(), "ann");
}

TEST_F(SessionFixture, TheWinningClickIsSaidThenTheBoxesThenTheNextDeal) {
  session.SelectNextDeal(4);  // deal 4 can be won
  Event([&] { session.DealAtStart(); });
  const std::vector<SolverMove> line = WinningLine(session.CurrentGame().Table());
  ASSERT_FALSE(line.empty());
  // Plays the line up to its last move but one. Writing i + 1 < line.size() avoids subtracting
  // from an unsigned size.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) Play(line[i]);
  // The identity and the score must be read before the last move: the same event that wins the
  // game also deals the next one, and CurrentGame() then speaks of that.
  const std::uint64_t won = session.CurrentGame().Id();
  const std::int32_t score = session.CurrentGame().Table().Score;
  host.log.clear();
  Play(line.back());
  ASSERT_GE(host.log.size(), 2u);
  // What the last click did and the win are heard with the ended table,
  // before the first box; the new deal's words only after the boxes.
  EXPECT_EQ(host.log[0].rfind("end ", 0), 0u) << host.log[0];
  EXPECT_NE(host.log[0].find(" The game is won.\""), std::string::npos) << host.log[0];
  EXPECT_EQ(host.log[1].rfind("message \"Good job!  You scored ", 0), 0u) << host.log[1];
  EXPECT_EQ(last.words, "New deal.");
  ASSERT_EQ(Ends().size(), 1u);
  EXPECT_EQ(Ends()[0].kind, GameEnd::Kind::Won);
  EXPECT_EQ(Ends()[0].identity, won);
  EXPECT_GT(Ends()[0].score, score);
  EXPECT_NE(session.CurrentGame().Id(), won);
  EXPECT_EQ(session.CurrentGame().Table().Score, 0);
}

TEST_F(SessionFixture, SelectDealTakesANumberForTheNextDealOnlyAndRefusesAnythingElse) {
  Event([&] { session.DealAtStart(); });
  const std::optional<std::uint32_t> first = session.CurrentGame().DealNumber();
  ASSERT_TRUE(first);
  // Three tries in a row: a letter among the digits, a number one above the largest 32-bit value,
  // and a valid one with spaces around it, which is accepted.
  host.numbers = {std::string("12a"), std::string("4294967296"), std::string(" 79 ")};
  Event([&] { session.SelectDeal(); });
  // Each refusal shows the message and opens the box again with the refused text in it, while the
  // first box offers the number of the deal in play. No end is logged, because the game was not
  // touched.
  EXPECT_EQ(host.log, (std::vector<std::string>{"deal number \"" + std::to_string(*first) + "\"",
                                                "message \"Type a deal number from 0 to 4294967295.\"",
                                                "deal number \"12a\"",
                                                "message \"Type a deal number from 0 to 4294967295.\"",
                                                "deal number \"4294967296\""}));
  EXPECT_EQ(session.CurrentGame().DealNumber(), 79u);
  // The number is the deal's seed, so DealForSeed gives the same table without a session.
  EXPECT_TRUE(SameTable(session.CurrentGame().Table(), DealForSeed(79)));
  Event([&] { session.Deal(); });
  EXPECT_NE(session.CurrentGame().DealNumber(), 79u) << "the selected number is for one deal only";
  host.log.clear();
  host.numbers = {std::nullopt};
  const std::uint64_t id = session.CurrentGame().Id();
  Event([&] { session.SelectDeal(); });
  EXPECT_EQ(session.CurrentGame().Id(), id) << "Cancel deals nothing";
}

TEST_F(SessionFixture, DealAsksOnlyForAGameThatWouldCountAsLostAndNoKeepsIt) {
  // Set by hand, because a bare session deals without asking, whatever default the options' table
  // gives.
  session.SetOption(Option::AskBeforeDealing, true);
  Event([&] { session.DealAtStart(); });
  Event([&] { session.Deal(); });
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask to deal"), 0) << "an untouched game loses nothing";
  Event([&] { session.Key(U'f'); });
  host.log.clear();
  const std::uint64_t played = session.CurrentGame().Id();
  // No to the deal. The log then holds the question alone: no end, no boxes, and nothing added to
  // the record.
  host.deals = {{false, false}};
  Event([&] { session.Deal(); });
  EXPECT_EQ(host.log, std::vector<std::string>{"ask to deal"});
  EXPECT_EQ(session.CurrentGame().Id(), played) << "No keeps the game in play";
  EXPECT_TRUE(Ends().empty());
  host.log.clear();
  // Yes to the deal, together with the wish not to be asked again, which turns the option off and
  // is heard at the start of the event's words.
  host.deals = {{true, true}};
  const std::string words = Event([&] { session.Deal(); });
  EXPECT_EQ(host.log.front(), "ask to deal");
  EXPECT_FALSE(session.OptionOn(Option::AskBeforeDealing)) << "Don't ask again";
  EXPECT_EQ(words.rfind("Ask before dealing: off.", 0), 0u) << words;
  EXPECT_NE(session.CurrentGame().Id(), played);
}

// ---- commands and keys -----------------------------------------------------------

// Every command, enabled or not with its words, and the disabled
// shortcut's answer the same words.
TEST_F(SessionFixture, EachCommandIsAvailableOrSaysWhyNotAndItsShortcutSaysTheSame) {
  // One step of a running story. make brings the session from the state of the case before to this
  // one, and an empty make keeps that state, so the order of the cases matters and none can be
  // moved on its own.
  struct Case {
    const char* when;
    std::function<void()> make;
    Command command;
    bool enabled;
    std::string whyNot;
  };
  const std::string notDealt = "Nothing is dealt yet: Ctrl+D deals.";
  const std::vector<Case> cases{
      {"before a deal", [] {}, Command::Undo, false, notDealt},
      {"before a deal", [] {}, Command::Redo, false, notDealt},
      {"before a deal", [] {}, Command::Hint, false, notDealt},
      {"before a deal", [] {}, Command::UndoToWinnable, false, notDealt},
      {"dealt", [&] { Event([&] { session.DealAtStart(); }); }, Command::Undo, false, "Nothing to undo."},
      {"dealt", [] {}, Command::Redo, false, "Nothing to redo."},
      {"dealt", [] {}, Command::Hint, true, ""},
      {"dealt", [] {}, Command::UndoToWinnable, false, "Nothing to undo."},
      {"a step", [&] { Event([&] { session.Key(U'f'); }); }, Command::Undo, true, ""},
      {"a step", [] {}, Command::UndoToWinnable, true, ""},
      {"a step, known winnable",
       [&] {
         // Gives the session a winnable answer for the table in play without running a solver.
         // With that known there is nothing to go back for, so the command is refused although
         // there is a step to undo.
         session.SetOption(Option::ShowWhetherWinnable, true);
         SolveResult winnable;
         winnable.winnable = true;
         session.SearchAnswered(session.CurrentGame().Table(), winnable);
       },
       Command::UndoToWinnable, false, "This game can still be won as it stands."},
      {"undone", [&] { Event([&] { session.Undo(); }); }, Command::Redo, true, ""},
  };
  for (const Case& c : cases) {
    c.make();
    const Session::Availability available = session.Available(c.command);
    EXPECT_EQ(available.enabled, c.enabled) << c.when << ", command " << static_cast<int>(c.command);
    EXPECT_EQ(available.whyNot, c.whyNot) << c.when << ", command " << static_cast<int>(c.command);
    if (!c.enabled) {
      // Pressing the shortcut of a disabled command must leave the game alone, as the next case
      // builds on the same state.
      EXPECT_EQ(Event([&] { session.DisabledShortcut(c.command); }), c.whyNot) << c.when;
      EXPECT_EQ(last.answer, c.whyNot) << "shown as well as said: " << c.when;
    }
  }
}

TEST_F(SessionFixture, TheKeysSayTheStateSendHomeAndMoveTheCursor) {
  Event([&] { session.DealAtStart(); });
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Escape, false); }), "No card is held.");
  EXPECT_EQ(last.answer, "No card is held.") << "an answer that changed nothing is shown too";
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Up, false); }), "") << "the first arrow only shows the cursor";
  EXPECT_TRUE(session.Cursor().Shown());
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Up, false); }), "No place further up.")
      << "the no place above the stack is skipped";
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Left, false); }), "");
  // One step left has reached column 1, the leftmost, so the same key pressed again has nowhere to
  // go and says so.
  EXPECT_EQ(session.Cursor().Col(), 1);
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Left, false); }), "No place further left.");
  EXPECT_EQ(last.answer, "No place further left.");
  const std::string facts = Event([&] { session.Key(U'i'); });
  EXPECT_EQ(last.answer, "") << "what the player asked for is no answer to show";
  EXPECT_EQ(facts.rfind("Score 0, best 0.", 0), 0u) << facts;
  EXPECT_EQ(Event([&] { session.Key(U'r'); }).rfind("Reserve, 16 cards: ", 0), 0u);
  EXPECT_EQ(Event([&] { session.Key(U't'); }).rfind("Table: ", 0), 0u);
  // Return on the court cell picks nothing up; the held key acts once.
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Click, false); }), "Nothing to pick up.");
  // The second argument marks the repeats of a key held down. A repeated Click does nothing and
  // says nothing, where the first press gave an answer.
  EXPECT_EQ(Event([&] { session.CursorKeyPressed(CursorKey::Click, true); }), "");
  const std::string turned = Event([&] { session.Key(U'f'); });
  EXPECT_EQ(turned.rfind("Turned up: ", 0), 0u) << turned;
  EXPECT_NE(turned.find(" Score 80."), std::string::npos) << turned;
}

TEST_F(SessionFixture, ADragBackOnItsOwnSourceIsOnlyDropped) {
  session.SelectNextDeal(7);
  Event([&] { session.DealAtStart(); });
  const Place reserve{kReserveColumn, 1};
  bool started = false;
  // Event returns the words, so the result of DragStart is carried out through a captured
  // variable.
  Event([&] { started = session.DragStart(reserve); });
  ASSERT_TRUE(started);
  EXPECT_TRUE(session.CurrentGame().Hand().Dragging);
  EXPECT_TRUE(session.TakeHandEffects().clicked) << "the window puts the carried card away at a click";
  Event([&] { session.DragEnd(reserve); });
  EXPECT_FALSE(session.CurrentGame().Hand().Dragging);
  EXPECT_EQ(last.words, "Dropped.");
  // Picking a card up and putting it back is no step, so this game would still count for nothing
  // if the next deal came now.
  EXPECT_FALSE(session.CurrentGame().Played());
  EXPECT_FALSE(session.DragStart(Place{})) << "nothing to drag there";
}

// ---- the hint and Undo to Winnable on scripted answers ---------------------------

TEST_F(SessionFixture, AHintWaitsForTheSearchItAsksForAndShowsItsFirstStep) {
  session.SelectNextDeal(4);
  Event([&] { session.DealAtStart(); });
  const TableState dealt = session.CurrentGame().Table();
  EXPECT_EQ(Event([&] { session.Hint(); }), "");
  // The session does not search by itself: it hands out the table to be searched and waits. The
  // test plays the window's part and gives the answer.
  ASSERT_TRUE(last.startSearch) << "the hint asks for the table's search";
  EXPECT_TRUE(SameTable(*last.startSearch, dealt));
  EXPECT_TRUE(session.Waiting());
  SolveResult answer;
  answer.winnable = true;
  // A line whose first step turns a stack up. Such a step has a source but no place to go to, so
  // the hint shown below has no target.
  answer.line = {SolverMove{Place{2, 2}, Place{0, 0}}};
  session.SearchAnswered(dealt, answer);
  // An answer arrives between the player's events, so Event is not used. EndEvent still has to be
  // called to collect what the answer led to, and last is set by hand.
  last = session.EndEvent(nullptr);
  EXPECT_EQ(last.words, "Hint: turn up the stack at column 2, row 2.");
  ASSERT_TRUE(session.ShownHint());
  EXPECT_EQ(session.ShownHint()->source, (Place{2, 2}));
  EXPECT_FALSE(session.ShownHint()->target);
  EXPECT_FALSE(session.Waiting());
  // The next event takes the first mark away; the hint goes with it.
  Event([&] { session.Key(U'i'); });
  EXPECT_FALSE(session.ShownHint());
}

TEST_F(SessionFixture, AHintOnALostTableSaysSoInABox) {
  Event([&] { session.DealAtStart(); });
  Event([&] { session.Hint(); });
  // A result with winnable left at its default stands for a table that is lost.
  SolveResult lost;
  session.SearchAnswered(session.CurrentGame().Table(), lost);
  session.EndEvent(nullptr);
  EXPECT_EQ(host.log, std::vector<std::string>{"message \"This deal cannot be won.\""});
  EXPECT_FALSE(session.ShownHint());
}

TEST_F(SessionFixture, UndoToWinnableTakesBackTheStepsToTheLastWinnableTableAndSaysThem) {
  Event([&] { session.DealAtStart(); });
  const TableState dealt = session.CurrentGame().Table();
  Event([&] { session.Click(Place{2, 2}); });  // two turns
  // The table after the first turn, kept as the place where the undo must stop.
  const TableState one = session.CurrentGame().Table();
  Event([&] { session.Click(Place{3, 2}); });
  Event([&] { session.UndoToWinnable(); });
  // Each earlier table in turn as the search asks: the last is lost, the
  // table before it winnable.
  SolveResult winnable, lost;
  winnable.winnable = true;
  // Goes on while the session asks for another search. The limit of 4 makes a session that keeps
  // asking fail the checks below instead of hanging the test.
  for (int asked = 0; asked < 4 && last.startSearch; ++asked) {
    const TableState table = *last.startSearch;
    // The table after both turns matches neither and is answered as lost. The dealt table would be
    // winnable too, so ending at one, a single step back, shows that the nearest winnable table is
    // chosen and not the earliest.
    session.SearchAnswered(table, SameCards(table, one) || SameCards(table, dealt) ? winnable : lost);
    last = session.EndEvent(nullptr);
  }
  EXPECT_TRUE(SameTable(session.CurrentGame().Table(), one));
  EXPECT_EQ(last.words.rfind("Took back 1 step. Undone: ", 0), 0u) << last.words;
  // The message shown gives the count alone, while the spoken words go on to name what was undone.
  EXPECT_EQ(last.verdictMessage, "Took back 1 step.");
}

// ---- the resume's words and the options ------------------------------------------

// A writer started in the current folder.
void StartWriter(DataWriter& writer) {
  TScores table;
  SetDefaults(table);
  ScoreFile scores;
  scores.Load(table);
  // The ScoreFile is moved into the writer, so the local one must not be used after this.
  writer.Start(std::move(scores), table);
}

TEST(SessionResume, TheResumeWordsAreSaidFirstOnlyWhenAKeyCutsThemShort) {
  // Two rounds, each in a fresh folder: a key 100 after the window came up, while the words are
  // still being heard, and one 6000 after, when they are over.
  for (const std::int64_t readFor : {std::int64_t{100}, std::int64_t{6000}}) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    SeededRandom random{0};
    TableState kept;
    {
      // A copy that kept its game and ended.
      DataWriter writer{[](const DataWriter::Report&) {}};
      StartWriter(writer);
      Session played{random, writer};
      // Games are not kept until asked, so this comes before the deal; without it there would be
      // nothing to resume.
      played.Data().KeepGames();
      played.DealAtStart();
      played.EndEvent(nullptr);
      played.Key(U'f');
      played.EndEvent(nullptr);
      // Waits up to ten seconds for the kept game to be journalled. The block must not end
      // earlier, since the second writer finds the game by what the first one left behind.
      ASSERT_TRUE(writer.WaitJournalled(std::chrono::seconds(10)));
      kept = played.CurrentGame().Table();
    }
    DataWriter writer{[](const DataWriter::Report&) {}};
    StartWriter(writer);
    Session resumed{random, writer};
    std::vector<std::string> problems;
    ASSERT_TRUE(resumed.Resume(writer.EndedGames(), problems));
    EXPECT_TRUE(SameTable(resumed.CurrentGame().Table(), kept));
    EXPECT_EQ(resumed.ResumeWords(), "Your last game, resumed. Score 80.");
    // The resume's words count as being heard from this moment, so the event below begins readFor
    // later.
    resumed.WindowActivated(1000);
    resumed.BeginEvent(1000 + readFor, nullptr);
    resumed.Key(U'i');
    const std::string words = resumed.EndEvent(nullptr).words;
    if (readFor < 5000) {
      // Cut short, the words are said again in front of the key's own, which is why "Score 80"
      // comes twice: once from the resume and once from the facts.
      EXPECT_EQ(words.rfind("Your last game, resumed. Score 80. Score 80,", 0), 0u) << words;
    } else {
      EXPECT_EQ(words.rfind("Score 80,", 0), 0u) << "heard already: " << words;
    }
    // Either way the words are used up by the first key and are not said again.
    EXPECT_TRUE(resumed.ResumeWords().empty());
    QDir::setCurrent(QDir::tempPath());
  }
}

TEST(SessionOptions, EachOptionHasOneKeyAndItsDefault) {
  struct Expected {
    Option option;
    const char* key;
    bool byDefault;
  };
  const std::vector<Expected> expected{
      {Option::AskBeforeDealing, "AskBeforeDealing", true},   {Option::ShowWhetherWinnable, "ShowWhetherWinnable", true},
      {Option::WinnableDealsOnly, "WinnableDealsOnly", false}, {Option::LargeFaces, "LargeFaces", false},
      {Option::FourColourSuits, "FourColourSuits", false},    {Option::AnimateMoves, "AnimateMoves", true},
      {Option::ShowHeldCard, "ShowHeldCard", true},
  };
  // An option added to kOptions fails here until it gets a row in the table above.
  ASSERT_EQ(expected.size(), kOptions.size());
  std::set<std::string> keys;
  for (const Expected& e : expected) {
    EXPECT_STREQ(InfoOf(e.option).key, e.key);
    EXPECT_EQ(InfoOf(e.option).byDefault, e.byDefault) << e.key;
    // A set drops duplicates, so two options that shared a key would leave it smaller than
    // kOptions.
    keys.insert(InfoOf(e.option).key);
  }
  EXPECT_EQ(keys.size(), kOptions.size()) << "each key once";
}

TEST_F(SessionFixture, AnOptionChangedIsSaidByItsName) {
  const std::vector<std::pair<Option, std::string>> cases{
      {Option::AnimateMoves, "Animate moves"}, {Option::LargeFaces, "Card faces"}, {Option::WinnableDealsOnly, "Winnable deals only"}};
  for (const auto& [caseOption, name] : cases) {
    const Option option = caseOption;  // a lambda may not name a structured binding (clang 14)
    // The card faces are the exception in the wording: they are "large" or "classic", as in "Card
    // faces: large.", where the other two say "on" or "off".
    EXPECT_EQ(Event([&] { session.ChangeOption(option, true); }),
              name + ": " + (option == Option::LargeFaces ? "large" : "on") + ".");
    EXPECT_TRUE(session.OptionOn(option));
    EXPECT_EQ(Event([&] { session.ChangeOption(option, false); }),
              name + ": " + (option == Option::LargeFaces ? "classic" : "off") + ".");
  }
}

}  // namespace
}  // namespace corvale

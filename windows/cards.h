#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "display/drawing.h"
#include "display/geometry.h"
#include "game/cursor.h"
#include "game/game.h"
#include "game/moves.h"
#include "game/solver.h"
#include "game/random.h"
#include "platform/announcer.h"
#include "platform/client_area.h"
#include "platform/dialogs.h"
#include "platform/dispatch.h"
#include "platform/panel.h"
#include "platform/table_accessible.h"
#include "scores/data_writer.h"
#include "scores/datafiles.h"
#include "scores/game_slots.h"
#include "scores/highscores.h"

class QAction;
class QLabel;
class QMenu;

namespace corvale {

class SolverWorker;
class Settings;
class TAboutBox;
class TDeckForm;
class TForm2;
class THelpForm;
class TStatisticsForm;

// The main window: the green table, its menu and its status line. It owns
// all the game's state: the table, the hand, the high-score table and the
// card-back path. Every window event and menu command runs its handler
// through the dispatch point, which reports the platform's errors.
class TForm1 : public QMainWindow,
               private ClientEvents,
               private DrawingTarget,
               private GameWindow,
               private AccessibleTableModel {
  Q_OBJECT

 public:
  // `created` runs once the window exists, just before FormCreate loads the
  // data files: from then on its handlers may be reached (a signal during a
  // start-up error box ends the program through SaveUnasked).
  TForm1(Dialogs& dialogs, RandomSource& random, const std::function<void(TForm1&)>& created = {});
  ~TForm1() override;

  // The dialogs are created after the main window; it learns of them here.
  void SetDialogForms(TDeckForm& deckForm, TForm2& form2, TAboutBox& aboutBox, THelpForm& helpForm,
                      TStatisticsForm& statisticsForm);
  // Whether the game in progress is kept for the next start (in the game
  // as started from the desktop; not in tests and the headless driver,
  // unless they ask): after every change and at the close.
  void SetKeepGames(bool keep);
  // Takes the newest kept game no other copy plays, and shows it as it
  // was; keeps games from then on.
  void ResumeGame();
  // The settings file, which remembers Winnable Deals Only across runs
  // (none in tests and the headless driver, which keep nothing).
  void SetSettings(Settings* settings);

  // Handlers.
  void FormCreate();
  void FormClose();
  void FormClick(int X, int Y);
  // A drag: the pointer moved far enough from a press at (X, Y) on a place
  // a click would pick a hand up from: picked up as that click would, true.
  // False (nothing done) anywhere else, or while a hand is held.
  bool FormDragStart(int X, int Y);
  // The release that ends a drag: a click at (X, Y), but dropped at no cost
  // back on the drag's own source, and dropped outside the table.
  void FormDragEnd(int X, int Y, bool Outside);
  void FormMouseMove(int X, int Y);
  void FormKeyPress(QChar Key);
  // The keys of the keyboard cursor: the arrows move it, Return, Enter and
  // Space click its place (a held key once), Escape drops a held hand.
  // While the cursor is hidden, an arrow, Return, Enter or Space only
  // shows it.
  void FormKeyDown(Qt::Key Key, bool Repeat);
  void FormResize();
  void Deal1Click();
  void Restart1Click();
  void Statistics1Click();
  // Reset in the Statistics dialog: asks first.
  void ResetStatistics();
  // The player's record as this copy knows it: what the file holds, then
  // this copy's game ends that wait to be saved.
  const std::vector<GameEnd>& Record() const { return record_; }
  void Deck1Click();
  void HighScores1Click();
  void Exit1Click();
  void AboutCorvale1Click();
  void Help2Click();
  void Undo1Click();
  void Redo1Click();
  void Hint1Click();
  // Takes back the fewest steps after which the game can be won again,
  // found by searches of the earlier tables off the event thread (any
  // event cancels them); one Redo makes them all again.
  void UndoToWinnable1Click();
  void ShowWhetherWinnable1Click();
  void WinnableDealsOnly1Click();

  void Deal();
  void EndGame(bool Won) override;

  // Saves the high scores as the close does, but asks nothing: for a
  // signal that ends the program and the session manager's end of session.
  // A table that could not be read is left as it is; every failure goes to
  // standard error, as there may be no window to show it in.
  void SaveUnasked();
  // The session manager asks the program to save what it holds (it may go
  // on afterwards): the high scores are merged, without waiting for it.
  void SaveForSession();
  // The writer of the data files (for tests and the headless driver, which
  // wait for it).
  DataWriter& Saves() { return writer_; }
  // What the status line's message label says (all of it).
  QString MessageCaption() const;
  void UpdatePile(int Col, int Row) override;
  void ArenaUpdate();
  const TBitmap& GetBitmap(TCard card) { return drawing_.GetBitmap(card); }

  // The state, for the dialogs, tests and the headless driver.
  const TableState& Table() const { return game_.Table(); }
  const THand& Hand() const { return game_.Hand(); }
  const Game& CurrentGame() const { return game_; }
  const TScores& Scores() const { return scores_; }
  const Pictures& Images() const { return pictures_; }
  // The card-back path (file-system bytes; empty for the built-in back).
  const ShortString& BackFile() const { return backFile_; }
  ClientArea& Client() { return *client_; }
  // What screen readers are told after each event.
  Announcer& Speech() { return *announcer_; }
  // The drag rectangle's centre while it is shown.
  std::optional<Point> DragCentre() const;
  EventDispatch& Dispatch() { return dispatch_; }
  const KeyboardCursor& Cursor() const { return cursor_; }
  // A hint on the table: the place to click first and, for a move, where
  // to put the hand (none for a card to turn up).
  struct Hint {
    Place source;
    std::optional<Place> target;
    bool sourceShown = true;  // the source's mark goes with the next event
    QString text;             // what a screen reader is told
  };
  const std::optional<Hint>& ShownHint() const { return hint_; }
  // The worker that searches for the verdict, the hint and Undo to
  // Winnable, one search at a time.
  SolverWorker& Searches() { return *searches_; }
  // What is known of the table in play: settled by a search of it (or of a
  // table it was reached from by the rules, for a lost one), or not yet.
  enum class Verdict { Unknown, Winnable, Lost };
  Verdict TableVerdict() const;
  // Whether the status line says when the game can no longer be won (Move >
  // Show Whether Winnable); while it does, a check follows every change of
  // the table.
  bool ShowsWhetherWinnable() const { return showVerdict_; }
  // A hint or Undo to Winnable waits for the worker.
  bool Waiting() const { return hintWaiting_ || earlier_.has_value(); }
  bool WinnableDealsOnly() const { return winnableOnly_; }
  std::size_t UndoSteps() const { return game_.UndoHistory().size(); }
  // How many shuffles the last deal took (more than one with Winnable
  // Deals Only when a deal was dealt again).
  int LastDealShuffles() const { return shuffles_; }
  std::size_t RedoSteps() const { return game_.RedoHistory().size(); }
  // The places in the order a screen reader reads them: the grid row by
  // row, left to right (the no places left out), then the reserve cards.
  static Place PlaceAt(int index);
  static int IndexOf(Place place);
  QString ScoreCaption() const;
  QString BestCaption() const;

  // Gives the client area this size (the window grows by its menu bar).
  void SetClientSize(int width, int height);

  // Components, by the names the game has always given them.
  TPanel* Panel1 = nullptr;           // the status line; its caption is "Score: N"
  QLabel* Label1 = nullptr;           // in Panel1: the best score since start-up
  QLabel* Label2 = nullptr;           // in Panel1: what the player must know now (a save waiting, a lost game)
  QMenu* Game1 = nullptr;             // the Game menu
  QAction* Deal1 = nullptr;           // Game > Deal (Ctrl+D): ends the game, deals
  QAction* Restart1 = nullptr;        // Game > Restart (F5): the same deal again, as one step
  QAction* Statistics1 = nullptr;     // Game > Statistics: the TStatisticsForm
  QAction* Deck1 = nullptr;           // Game > Deck (Ctrl+K): the card-back dialog
  QAction* HighScores1 = nullptr;     // Game > High Scores: the TForm2 dialog
  QAction* N1 = nullptr;              // the separator above Exit
  QAction* Exit1 = nullptr;           // Game > Exit: closes the window (with its save)
  QMenu* Move1 = nullptr;             // the Move menu
  QAction* Undo1 = nullptr;           // Move > Undo (Ctrl+Z): takes back the last step
  QAction* Redo1 = nullptr;           // Move > Redo (Ctrl+Shift+Z): makes it again
  QAction* N2 = nullptr;              // the separator above Hint
  QAction* Hint1 = nullptr;           // Move > Hint (Ctrl+H): marks a step of a winning line
  QAction* UndoToWinnable1 = nullptr;  // Move > Undo to Winnable (Ctrl+Shift+H)
  QAction* N3 = nullptr;              // the separator below Undo to Winnable
  QAction* ShowWhetherWinnable1 = nullptr;  // Move > Show Whether Winnable (checkable)
  QAction* WinnableDealsOnly1 = nullptr;  // Move > Winnable Deals Only (checkable)
  QMenu* Help1 = nullptr;             // the Help menu
  QAction* Help2 = nullptr;           // Help > Help (F1): the How to Play window
  QAction* AboutCorvale1 = nullptr;   // Help > About Corvale: the TAboutBox

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Every click, whatever made it (a mouse click, the release of a drag, a
  // key), comes here with the place it hit: the move rules, then the
  // status caption.
  void ClickOn(Place place);
  // Drops a held hand without a put-down, as a click on no place does,
  // ending a drag that holds it.
  void DropHeldHand();
  // What the event did, told to screen readers at its end: the words of
  // the outcome of an event of play on the table it met, with the score
  // where the outcome changed it; the steps an undo took back or a redo
  // made again; any other words.
  void Tell(const Outcome& what, const TableState& before);
  void TellSteps(const std::string& done, const std::vector<Step>& steps);
  void Say(const std::string& words);

  // Before every click, key and command: a hint search under way is
  // cancelled, and a hint's first mark goes.
  void BeforeEvent();
  // After every event: a hint whose hand is no longer held goes, the cursor
  // follows the reserve, the marks show where the cursor, the held hand's
  // source and a hint are, the Move menu's commands are enabled as they
  // may be used, and screen readers hear what changed.
  void AfterEvent();
  // Runs an event of play (a click, a drag's end, a key) through the
  // dispatch point, between BeforeEvent and AfterEvent; one that changed the
  // table or the score, with no deal on the way, is a step of the undo
  // history.
  void PlayEvent(const std::function<void()>& handler);
  void HintFound(const SolveResult& result);
  // Marks the first step of a winning line and tells screen readers of it.
  void ShowHint(const SolverMove& first);
  // Nothing waits for the worker any more: the hint and Undo to Winnable
  // are given up, the busy pointer goes; a check of the table in play goes
  // on while the verdict is shown.
  void GiveUpWaiting();
  void ClearHint();
  // The worker's answers: what is known of tables searched, the most
  // recent last (a verdict stays true of its table for good).
  struct Known {
    TableState table;
    std::uint64_t digest;
    SolveResult result;
  };
  const Known* KnownOf(const TableState& table) const;
  void Remember(const TableState& table, const SolveResult& result);
  // A table reached by steps of the rules from a lost one is lost: known
  // without a search (so the message stays, and is not heard again).
  void FollowLostTables();
  // Gives the worker what is wanted now (an earlier table for Undo to
  // Winnable, else the table in play when its verdict is shown or a hint
  // waits), and answers from what is known already.
  void RunSearches();
  void SearchOf(const TableState& table);
  // Undo to Winnable's next earlier table to search, or its end: false
  // once it is over.
  bool UndoToWinnableProbe(const Known& known);
  TableState EarlierTable(std::size_t stepsBack) const;
  void ShowVerdict();
  void UpdateBusyPointer();
  void UpdateMoveMenu();
  // The deal as Winnable Deals Only keeps it: a winning line found within
  // the budget of states.
  bool WinnableWithinBudget(const TableState& table);
  void UpdateMarks();
  void Announce();
  // The table pixels a mark of the place lies around (and its accessible
  // rectangle): a grid place's empty frame grown over every card drawn
  // there; a reserve card's visible strip, the whole card for the last.
  Rect MarkRect(Place place) const;

  // AccessibleTableModel
  int PlaceCount() const override;
  QString PlaceName(int index) const override;
  QRect PlaceRect(int index) const override;
  int FocusedPlace() const override;
  int SelectedPlace() const override;

  // ClientEvents
  void ClientCursorKey(Qt::Key key, bool repeat) override;
  bool ClientDragStart(int x, int y) override;
  void ClientDragEnd(int x, int y, bool outside) override;
  void ClientClick(int x, int y) override;
  void ClientMouseMove(int x, int y) override;
  void ClientKey(QChar character) override;
  void ClientResize() override;
  // DrawingTarget
  TCanvas& Canvas() override { return client_->Canvas(); }
  int ClientWidth() const override { return client_->ClientWidth(); }
  void Repaint() override;

  void LoadCardBack();
  void LoadBackPicture(const std::string& path);
  void BuildMenu();
  void BuildStatusLine();
  QAction* AddCommand(QMenu* menu, const QString& caption, const char* shortcut, void (TForm1::*handler)());
  void SetBest(std::int32_t best);
  void WriterReported(const DataWriter::Report& report);
  std::optional<DataWriter::Result> WaitForSave(int job);
  // The status line's message label: one message for each cause, shown in
  // this order, each gone when its cause ends (empty text).
  enum class Message { SaveWaiting, Verdict };
  void SetMessage(Message cause, const QString& text);
  void LayOutStatusLine();
  std::map<Message, QString> messages_;
  // The game kept for the next start: the slot, and what was last written.
  std::optional<DataWriter::KeptGame> GameToKeep();
  void KeepGame();
  bool keepGames_ = false;
  std::optional<GameSlots> gameSlots_;
  std::string keptText_;
  std::vector<GameEnd> record_;
  void ShowScore(std::int32_t score);

  Dialogs& dialogs_;
  RandomSource& random_;
  EventDispatch dispatch_;

  Game game_;
  TScores scores_;
  // Writes the data files off this thread; what it reports comes back here.
  DataWriter writer_;
  // Entries given to the writer, with their jobs, until a report of that
  // job or a later one has them.
  std::vector<std::pair<int, PendingEntry>> recorded_;
  std::set<int> handledJobs_;           // jobs whose failure the close reports itself
  std::set<std::string> shownErrors_;   // each cause's error is shown once, until a save works
  // The best score since start-up: none before the first deal. Label1
  // shows it, and is never read back.
  std::optional<std::int32_t> best_;
  ShortString backFile_;
  Pictures pictures_;
  ClientArea* client_ = nullptr;
  TableDrawing drawing_;

  int failedCloses_ = 0;
  // Where the hand of the drag under way came from.
  Place dragSource_;
  int shuffles_ = 0;
  bool winnableOnly_ = false;
  Settings* settings_ = nullptr;
  Solver dealSolver_;                  // the check of a new deal, on the event thread
  SolverWorker* searches_ = nullptr;   // every other search, off it
  bool busy_ = false;                  // the busy pointer is shown
  bool showVerdict_ = false;
  bool inEvent_ = false;               // between BeforeEvent and AfterEvent
  bool hintWaiting_ = false;
  std::vector<Known> known_;
  // Undo to Winnable under way: the fewest steps back k to a winnable
  // table lies above `lost` (k known lost; -1 none yet) and at or below
  // `won` (known winnable; none yet); `limit` steps reach the table dealt.
  struct EarlierSearch {
    long long lost = -1;
    std::optional<long long> won;
    long long limit = 0;
    long long probe = 0;
  };
  std::optional<EarlierSearch> earlier_;
  // Undo to Winnable's answer, shown while its table stands.
  std::optional<std::pair<TableState, QString>> verdictNote_;
  QStringList messageWords_;           // the messages that came during an event, heard after its words
  std::optional<Hint> hint_;
  std::vector<SolverMove> plan_;  // the winning line the last hint came from
  KeyboardCursor cursor_;
  // What screen readers were last told: every place's name, the focus (-1
  // the table) and the held hand's source (-1 none).
  std::vector<QString> spoken_;
  std::vector<TCard> spokenReserve_;  // the reserve's cards as they were told
  int spokenFocus_ = -1;
  int spokenSelected_ = -1;
  // What a screen reader is told once the event ends.
  QString speech_;
  Announcer* announcer_ = nullptr;

  TDeckForm* DeckForm = nullptr;
  TForm2* Form2 = nullptr;
  TAboutBox* AboutBox = nullptr;
  THelpForm* HelpForm = nullptr;
  TStatisticsForm* StatisticsForm = nullptr;
};

// The states a new deal's search may take under Winnable Deals Only before
// the deal is dealt again: a winnable deal whose line lies further is
// skipped (the survey of 200 000 deals finds 73 of 188 686, 0.04 %).
inline constexpr std::uint64_t kWinnableDealBudget = 50000;

}  // namespace corvale

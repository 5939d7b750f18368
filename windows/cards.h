#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>

#include "display/drawing.h"
#include "display/geometry.h"
#include "display/spoken.h"
#include "game/cursor.h"
#include "game/game.h"
#include "game/moves.h"
#include "game/solver.h"
#include "game/random.h"
#include "game/verdicts.h"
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
#include "scores/player_data.h"
#include "windows/status_line.h"
#include "windows/table_motion.h"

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

// The main window: the green table, its menu and its status line. It wires
// every window event and menu command, through the dispatch point (which
// reports the platform's errors), to the rooms that decide: the game value
// (the rules and the histories), the verdicts, the player's data, the
// spoken table and the status line; and it draws, runs the dialogs, the
// solver worker and the data writer, and says what each event did.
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
  // From now on the game in progress is kept for the next start (in the
  // game as started from the desktop; not in tests and the headless
  // driver, unless they ask): after every change and at the close.
  void KeepGames() { playerData_.KeepGames(); }
  // Takes the newest kept game no other copy plays, and shows it as it
  // was; keeps games from then on. True when a game was resumed.
  bool ResumeGame();
  // The window's start when there is no game to resume: the first game is
  // dealt at once, as the first Deal command deals it.
  void DealAtStart();
  // The next deal is deal `number` (corvale-trace's deal-number), as
  // Select Deal makes it.
  void SelectNextDeal(std::uint32_t number) { selected_ = number; }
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
  // A right click: the card or run a click there would pick up is sent
  // home (Game::SendHome); with a hand held, it is dropped as Escape does.
  void FormRightClick(int X, int Y);
  // Character keys: f turns every card up; s sends the card or run on the
  // cursor's place home (the hand held, when one is), or shows the cursor.
  void FormKeyPress(QChar Key);
  // The keys of the keyboard cursor: the arrows move it, Return, Enter and
  // Space click its place (a held key once), Escape drops a held hand.
  // While the cursor is hidden, an arrow, Return, Enter or Space only
  // shows it.
  void FormKeyDown(Qt::Key Key, bool Repeat);
  void FormResize();
  void Deal1Click();
  // Asks for a deal's number (the current one shown) and deals it as Deal
  // does; anything that is not a number from 0 to 4294967295 is refused.
  void SelectDeal1Click();
  void AskBeforeDealing1Click();
  void CardFaces1Click();
  void FourColourSuits1Click();
  void AnimateMoves1Click();
  void ShowHeldCard1Click();
  void Restart1Click();
  void Statistics1Click();
  // Reset in the Statistics dialog: asks first.
  void ResetStatistics();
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
  // Whether a deal may end the game in progress: asked first when it would
  // count as lost (a step was made in it) and no settled verdict finds it
  // lost already (then nothing is lost by it).
  bool MayDealAnew();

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
  DataWriter& Writer() { return writer_; }
  // What the status line's message label says (all of it).
  QString MessageCaption() const { return statusLine_->MessageCaption(); }
  void UpdatePile(int Col, int Row) override;
  void ArenaUpdate();
  const TBitmap& GetBitmap(TCard card) { return drawing_.GetBitmap(card); }

  // The state, for the dialogs, tests and the headless driver.
  const TableState& Table() const { return game_.Table(); }
  const THand& Hand() const { return game_.Hand(); }
  const Game& CurrentGame() const { return game_; }
  const TScores& Scores() const { return playerData_.Scores(); }
  // The player's record as this copy knows it: what the file holds, then
  // this copy's game ends that wait to be saved.
  const std::vector<GameEnd>& Record() const { return playerData_.Record(); }
  const Pictures& Images() const { return pictures_; }
  // The card-back path (file-system bytes; empty for the built-in back).
  const ShortString& BackFile() const { return backFile_; }
  ClientArea& Client() { return *client_; }
  // What screen readers are told after each event.
  Announcer& Speech() { return statusLine_->Speech(); }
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
  using Verdict = Verdicts::Verdict;
  Verdict TableVerdict() const { return verdicts_.Of(game_); }
  // Whether the status line says when the game can no longer be won (Move >
  // Show Whether Winnable); while it does, a check follows every change of
  // the table.
  bool ShowsWhetherWinnable() const { return showVerdict_; }
  // A hint or Undo to Winnable waits for the worker.
  bool Waiting() const { return verdicts_.Waiting(); }
  bool WinnableDealsOnly() const { return winnableOnly_; }
  // Deal asks first when the game in progress would count as lost.
  bool AsksBeforeDealing() const { return askBeforeDealing_; }
  std::size_t UndoSteps() const { return game_.UndoHistory().size(); }
  // How many shuffles the last deal took (more than one with Winnable
  // Deals Only when a deal was dealt again).
  int LastDealShuffles() const { return shuffles_; }
  std::size_t RedoSteps() const { return game_.RedoHistory().size(); }
  QString ScoreCaption() const { return statusLine_->ScoreCaption(); }
  QString BestCaption() const { return statusLine_->BestCaption(); }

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
  QAction* SelectDeal1 = nullptr;     // Game > Select Deal... (Ctrl+G): a deal by its number
  QAction* N4 = nullptr;              // the separator above Ask Before Dealing
  QAction* AskBeforeDealing1 = nullptr;  // Game > Ask Before Dealing (checkable)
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
  QMenu* View1 = nullptr;             // the View menu
  QMenu* CardFaces1 = nullptr;        // View > Card Faces
  QAction* Classic1 = nullptr;        // View > Card Faces > Classic (radio): the game's own pictures
  QAction* Large1 = nullptr;          // View > Card Faces > Large (radio): large indices and suits
  QAction* FourColourSuits1 = nullptr;  // View > Four-Colour Suits (checkable): clubs green, diamonds blue
  QAction* AnimateMoves1 = nullptr;  // View > Animate Moves (checkable): every move seen happening
  QAction* ShowHeldCard1 = nullptr;  // View > Show Held Card (checkable): the card carried, its target lit
  QMenu* Help1 = nullptr;             // the Help menu
  QAction* Help2 = nullptr;           // Help > Help (F1): the How to Play window
  QAction* AboutCorvale1 = nullptr;   // Help > About Corvale: the TAboutBox

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Every click, whatever made it (a mouse click, the release of a drag, a
  // key), comes here with the place it hit: the move rules, then the
  // status caption.
  void ClickOn(Place place);
  // The card or run a click on `from` would pick up, sent home; told.
  void SendHome(Place from);
  // The place lit under the held hand: the one under the card carried or
  // dragged (or, held with the keyboard, the cursor's), when it would take it.
  std::optional<Place> LitTarget() const;
  // Why a command of the menus is disabled now, in a few words.
  std::string WhyDisabled(const QAction* action) const;
  // Drops a held hand without a put-down, as a click on no place does,
  // ending a drag that holds it.
  void DropHeldHand();
  // What the event did, told to screen readers at its end: the words of
  // the outcome of an event of play on the table it met, with the score
  // where the outcome changed it; the steps an undo took back or a redo
  // made again; any other words.
  void Tell(const Outcome& what, const TableState& before);
  // Undo's, Redo's or Undo to Winnable's steps, each where its card went
  // ("Nothing to undo." / "Nothing to redo." for none).
  void TellSteps(bool undone, const std::vector<Step>& steps);
  void Say(const std::string& words);

  // Before every click, key and command: a hint or Undo to Winnable under
  // way is given up (and its search cancelled), and a hint's first mark goes.
  void BeforeEvent();
  // After every event: the searches wanted now, a hint whose hand is no
  // longer held goes, the cursor follows the reserve, the marks show where
  // the cursor, the held hand's source and a hint are, the Move menu's
  // commands are enabled as they may be used, screen readers hear what
  // changed, and the game is kept.
  void AfterEvent();
  // Runs an event of play (a click, a drag's end, a key) through the
  // dispatch point, between BeforeEvent and AfterEvent; one that changed the
  // table or the score, with no deal on the way, is a step of the undo
  // history.
  void PlayEvent(const std::function<void()>& handler);
  // Runs the searches the verdicts want now, and shows what they say.
  void RunSearches();
  void SearchOf(const TableState& table);
  void HintFound(const Verdicts::HintAnswer& answer);
  // Marks the first step of a winning line and tells screen readers of it.
  void ShowHint(const SolverMove& first);
  // Nothing waits for the worker any more: the hint and Undo to Winnable
  // are given up, the busy pointer goes; a check of the table in play goes
  // on while the verdict is shown.
  void GiveUpWaiting();
  void ClearHint();
  void UpdateBusyPointer();
  void UpdateMoveMenu();
  void UpdateMarks();
  // Sends screen readers what changed of the places since they were told.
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
  void ClientRightClick(int x, int y) override;
  void WinningMove(const Outcome& what) override;
  bool ClientCommandKey(QKeyCombination key) override;
  void ClientMouseMove(int x, int y) override;
  void ClientKey(QChar character) override;
  void ClientResize() override;
  // DrawingTarget
  TCanvas& Canvas() override { return client_->Canvas(); }
  int ClientWidth() const override { return client_->ClientWidth(); }
  void Repaint() override;

  // The faces the View menu chose, drawn from now on (the whole table again).
  void ApplyFaces();
  void LoadCardBack();
  void LoadBackPicture(const std::string& path);
  void BuildMenu();
  QAction* AddCommand(QMenu* menu, const QString& caption, const char* shortcut, void (TForm1::*handler)());
  void WriterReported(const DataWriter::Report& report);
  // A file of the data folder that cannot be used, and the like: said in a
  // message box and on standard error.
  void TellProblem(const std::string& problem);
  std::optional<DataWriter::Result> WaitForSave(int job);

  Dialogs& dialogs_;
  RandomSource& random_;
  EventDispatch dispatch_;

  Game game_;
  // Writes the data files off this thread; what it reports comes back here.
  DataWriter writer_;
  PlayerData playerData_;
  Verdicts verdicts_;
  SpokenTable spoken_;
  std::unique_ptr<StatusLine> statusLine_;  // made once the window has its font
  ShortString backFile_;
  Pictures pictures_;
  ClientArea* client_ = nullptr;
  TableDrawing drawing_;
  std::unique_ptr<TableMotion> motion_;  // what is seen moving, and the card carried

  int failedCloses_ = 0;
  // Where the hand of the drag under way came from.
  Place dragSource_;
  // The table the last click met (the winning move's words name its places).
  TableState clickMet_;
  int shuffles_ = 0;
  bool winnableOnly_ = false;
  bool askBeforeDealing_ = false;     // off without a settings file (tests, the driver)
  std::optional<std::uint32_t> selected_;  // the number the next deal takes
  Settings* settings_ = nullptr;
  SolverWorker* searches_ = nullptr;   // every search but a new deal's check
  bool busy_ = false;                  // the busy pointer is shown
  bool showVerdict_ = false;
  bool inEvent_ = false;               // between BeforeEvent and AfterEvent
  std::optional<Hint> hint_;
  KeyboardCursor cursor_;
  // What a screen reader is told once the event ends.
  QString speech_;
  // How a move of the keyboard cursor is told this event: as a focus event
  // (a reader reads the place), in the event's own words, or not at all
  // (words that name the place already, a hint's).
  enum class FocusTold { ByEvent, InWords, Unsaid };
  FocusTold focusTold_ = FocusTold::ByEvent;
  // A resumed game's words, until the first event; when the window was
  // first active (on the client area's clock), and how long a reader takes
  // to say them from then.
  std::string resumeWords_;
  std::optional<std::int64_t> resumeReadFrom_;
  static constexpr int kResumeReadMs = 5000;

  TDeckForm* DeckForm = nullptr;
  TForm2* Form2 = nullptr;
  TAboutBox* AboutBox = nullptr;
  THelpForm* HelpForm = nullptr;
  TStatisticsForm* StatisticsForm = nullptr;
};

}  // namespace corvale

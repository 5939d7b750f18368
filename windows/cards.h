#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>

#include "display/drawing.h"
#include "display/geometry.h"
#include "game/cursor.h"
#include "game/game.h"
#include "game/moves.h"
#include "game/solver.h"
#include "game/random.h"
#include "game/verdicts.h"
#include "session/session.h"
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

// The main window: the green table, its menu and its status line. Each
// window event and menu command becomes, through the dispatch point (which
// reports the platform's errors), one call of the session (session/), which
// decides; the window shows what it says: the places that changed, the
// marks, the status line, the menus, the moves seen and the words. It owns
// what needs a window system or a thread: the drawing, the dialogs, the
// solver worker, the data writer and the settings file.
class TForm1 : public QMainWindow,
               private ClientEvents,
               private DrawingTarget,
               private SessionHost,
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
  void KeepGames() { session_.Data().KeepGames(); }
  // Takes the newest kept game no other copy plays, and shows it as it
  // was; keeps games from then on. True when a game was resumed.
  bool ResumeGame();
  // The window's start when there is no game to resume: the first game is
  // dealt at once, as the first Deal command deals it.
  void DealAtStart();
  // The next deal is deal `number` (corvale-trace's deal-number), as
  // Select Deal makes it.
  void SelectNextDeal(std::uint32_t number) { session_.SelectNextDeal(number); }
  // The settings file, which remembers the options across runs (none in
  // tests and the headless driver, which keep nothing).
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
  // The second click of a double-click: the card or run the first picked
  // up is sent home, as a right click sends it.
  void FormDoubleClick(int X, int Y);
  // Character keys, for the session's key map: i tells the state, r the
  // reserve, t the table; f turns every card up; s sends the card or run on
  // the cursor's place home (the hand held, when one is), or shows the cursor.
  void FormKeyPress(QChar Key);
  // The keys of the keyboard cursor: the arrows move it, Return, Enter and
  // Space click its place (a held key once), Escape drops a held hand.
  // While the cursor is hidden, an arrow, Return, Enter or Space only
  // shows it.
  void FormKeyDown(Qt::Key Key, bool Repeat);
  void FormResize();
  // The game ends as won (or not) with its score as it stands: reported,
  // then the next deal.
  void EndGame(bool Won);
  void Deal1Click();
  // Asks for a deal's number (the current one shown) and deals it as Deal
  // does; anything that is not a number from 0 to 4294967295 is refused.
  void SelectDeal1Click();
  void AskBeforeDealing1Click();
  void CardFaces1Click();
  void FourColourSuits1Click();
  void AnimateMoves1Click();
  void ShowHeldCard1Click();
  // View > Full Screen (F11): the window over the whole screen, and back
  // to the state it had.
  void FullScreen1Click();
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
  void UpdatePile(int Col, int Row);
  void ArenaUpdate();
  const TBitmap& GetBitmap(TCard card) { return drawing_.GetBitmap(card); }

  // The state, for the dialogs, tests and the headless driver.
  const TableState& Table() const { return session_.CurrentGame().Table(); }
  const THand& Hand() const { return session_.CurrentGame().Hand(); }
  const Game& CurrentGame() const { return session_.CurrentGame(); }
  const TScores& Scores() const { return session_.Data().Scores(); }
  // The player's record as this copy knows it: what the file holds, then
  // this copy's game ends that wait to be saved.
  const std::vector<GameEnd>& Record() const { return session_.Data().Record(); }
  const Pictures& Images() const { return pictures_; }
  // The card-back path (file-system bytes; empty for the built-in back).
  const ShortString& BackFile() const { return backFile_; }
  ClientArea& Client() { return *client_; }
  // What screen readers are told after each event.
  Announcer& Speech() { return statusLine_->Speech(); }
  // The drag rectangle's centre while it is shown.
  std::optional<Point> DragCentre() const;
  EventDispatch& Dispatch() { return dispatch_; }
  const KeyboardCursor& Cursor() const { return session_.Cursor(); }
  const std::optional<Session::TableHint>& ShownHint() const { return session_.ShownHint(); }
  // The worker that searches for the verdict, the hint and Undo to
  // Winnable, one search at a time.
  SolverWorker& Searches() { return *searches_; }
  // What is known of the table in play: settled by a search of it (or of a
  // table it was reached from by the rules, for a lost one), or not yet.
  using Verdict = Verdicts::Verdict;
  Verdict TableVerdict() const { return session_.TableVerdict(); }
  // Whether the status line says when the game can no longer be won (Move >
  // Show Whether Winnable); while it does, a check follows every change of
  // the table.
  bool ShowsWhetherWinnable() const { return session_.OptionOn(Option::ShowWhetherWinnable); }
  // A hint or Undo to Winnable waits for the worker.
  bool Waiting() const { return session_.Waiting(); }
  bool WinnableDealsOnly() const { return session_.OptionOn(Option::WinnableDealsOnly); }
  std::size_t UndoSteps() const { return CurrentGame().UndoHistory().size(); }
  // How many shuffles the last deal took (more than one with Winnable
  // Deals Only when a deal was dealt again).
  int LastDealShuffles() const { return session_.LastDealShuffles(); }
  std::size_t RedoSteps() const { return CurrentGame().RedoHistory().size(); }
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
  QAction* N5 = nullptr;              // the separator above Full Screen
  QAction* FullScreen1 = nullptr;     // View > Full Screen (F11, checkable)
  QMenu* Help1 = nullptr;             // the Help menu
  QAction* Help2 = nullptr;           // Help > Help (F1): the How to Play window
  QAction* AboutCorvale1 = nullptr;   // Help > About Corvale: the TAboutBox

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Runs an event through the dispatch point: the session's BeginEvent,
  // `handler` (the session's calls), then what the session says is shown.
  void PlayEvent(const std::function<void()>& handler);
  void BeforeEvent();
  void AfterEvent();
  // After a click at (X, Y) (`held`: a hand was held before it): the hand
  // picked up is grabbed there and carried.
  void Clicked(bool held, int X, int Y);
  // What a session call did to the hand: a drag under way ends, and the
  // drag rectangle and the carried card go at a click.
  void ApplyHandEffects();
  // The places that changed since the table was last drawn, drawn again.
  void RedrawChanged();
  // The searches the session wants, and the busy pointer while a hint or
  // Undo to Winnable waits for one.
  void RunSearch(const Session::Shown& shown);
  void UpdateBusyPointer();
  // The menu items whose use the session decides, with their commands.
  std::array<std::pair<QAction*, Command>, 4> CommandItems() const;
  void UpdateMenus();
  void UpdateMarks();
  // The options the session holds, shown in the menus, kept in the
  // settings file and applied to the drawing and the motion.
  void ShowOptions();
  // Sends screen readers what changed of the places since they were told.
  void Announce(const Session::Shown& shown);
  // The place under the held hand's drag rectangle or carried card.
  std::optional<Place> PlaceUnderHand() const;
  // The table pixels a mark of the place lies around (and its accessible
  // rectangle): a grid place's empty frame grown over every card drawn
  // there; a reserve card's visible strip, the whole card for the last.
  Rect MarkRect(Place place) const;
  Place PlaceAt(int x, int y) const;

  // SessionHost
  void ShowEnd(std::int32_t score, const std::string& words) override;
  void ShowMessage(const std::string& text) override;
  std::optional<std::string> AskName(const std::string& defaultName) override;
  void ShowHighScores() override;
  DealAnswer AskToDeal() override;
  std::optional<std::string> AskDealNumber(const std::string& typed) override;
  bool AskYesNo(const std::string& question) override;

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
  void ClientDoubleClick(int x, int y) override;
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

  // Writes the data files off this thread; what it reports comes back here.
  DataWriter writer_;
  Session session_;
  std::unique_ptr<StatusLine> statusLine_;  // made once the window has its font
  ShortString backFile_;
  Pictures pictures_;
  ClientArea* client_ = nullptr;
  TableDrawing drawing_;
  TableState drawn_;  // the table as last drawn
  std::unique_ptr<TableMotion> motion_;  // what is seen moving, and the card carried

  int failedCloses_ = 0;
  Settings* settings_ = nullptr;
  // The options as the menus and the settings file show them.
  std::array<bool, kOptions.size()> shownOptions_{};
  std::string shownName_;  // the name typed last, as the settings file has it
  SolverWorker* searches_ = nullptr;   // every search but a new deal's check
  bool busy_ = false;                  // the busy pointer is shown
  bool maximizedBeforeFullScreen_ = false;
  bool playerEvent_ = false;           // the event under way is the player's (not a search's answer)

  TDeckForm* DeckForm = nullptr;
  TForm2* Form2 = nullptr;
  TAboutBox* AboutBox = nullptr;
  THelpForm* HelpForm = nullptr;
  TStatisticsForm* StatisticsForm = nullptr;
};

}  // namespace corvale

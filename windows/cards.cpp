#include "windows/cards.h"

#include <algorithm>
#include <limits>
#include <ctime>
#include <iostream>
#include <iterator>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

#include "display/names.h"
#include "game/deal.h"
#include "game/game_file.h"
#include "platform/announcer.h"
#include "platform/application.h"
#include "platform/color.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/qt_dialogs.h"
#include "platform/text.h"
#include "scores/datafiles.h"
#include "platform/recordfile.h"
#include "platform/settings.h"
#include "windows/Deckedit.h"
#include "windows/help.h"
#include "windows/solver_worker.h"
#include "windows/about.h"
#include "windows/cardshs.h"
#include "windows/statistics.h"
#include "windows/fonts.h"

namespace corvale {
namespace {

const QString kTableDescription = QStringLiteral(
    "Click a face-down stack to turn its top card, click a card to pick it up and click a place to put it down. "
    "Or use the arrow keys to go from place to place and Return to click the place; Escape drops a card.");
// When the stored table could not be read: at start-up, or at a save since.
QString ReplaceUnreadableQuestion(bool sinceStartUp) {
  return QStringLiteral("The high scores in corvale.dat could not be read %1, so saving now would replace them. "
                        "Replace them?")
      .arg(sinceStartUp ? QStringLiteral("when the game started") : QStringLiteral("at the last save"));
}
// How long a close waits for its save before it shows why.
constexpr std::chrono::milliseconds kCloseGrace{700};
// Why a save waits, in the status line and in the close's waiting window.
QString SaveWaitingText(DataWriter::Report::Cause cause) {
  switch (cause) {
    case DataWriter::Report::Cause::Lock:
      return QStringLiteral("High scores are waiting to be saved: another copy holds the score file.");
    case DataWriter::Report::Cause::Disk: return QStringLiteral("High scores are waiting to be saved: the disk is slow.");
    case DataWriter::Report::Cause::None: break;
  }
  return {};
}
constexpr int kRestoredWidth = 454;
constexpr int kRestoredHeight = 395;
// Inside the card back's frame ring.
constexpr Rect kBackInterior{1, 1, 54, 79};

}  // namespace

TForm1::TForm1(Dialogs& dialogs, RandomSource& random, const std::function<void(TForm1&)>& created)
    : dialogs_(dialogs), random_(random), dispatch_(dialogs),
      writer_([this](const DataWriter::Report& report) {
        // From the writer's thread to this one.
        QMetaObject::invokeMethod(this, [this, report] { WriterReported(report); }, Qt::QueuedConnection);
      }),
      drawing_(*this, pictures_, game_.Table()) {
  setWindowTitle(QStringLiteral("Corvale"));
  setFont(SystemFont());

  searches_ = new SolverWorker(this);
  client_ = new ClientArea(*this, this);
  motion_ = std::make_unique<TableMotion>(*client_, drawing_);
  client_->setAccessibleName(QStringLiteral("Card table"));
  client_->setAccessibleDescription(kTableDescription);
  client_->Canvas().Brush.Color = clGreen;  // the form's colour
  setCentralWidget(client_);
  BuildMenu();
  statusLine_ = std::make_unique<StatusLine>(this);
  Panel1 = statusLine_->Panel();
  Label1 = statusLine_->BestLabel();
  Label2 = statusLine_->MessageLabel();
  client_->SetCoveredBelow(StatusLine::kHeight);
  pictures_.LoadBuiltIn();

  resize(kRestoredWidth, kRestoredHeight);
  CentreOnScreen(*this);

  UpdateMoveMenu();
  if (created) created(*this);
  dispatch_.Run([this] { FormCreate(); });
  client_->setFocus();
  // What the places are called before anything happened: told as changes
  // from here on.
  spoken_.Reset(game_.Table(), game_.Hand(), game_.Dealt(), FocusedPlace());
  client_->SetAccessibleModel(this);
}

TForm1::~TForm1() = default;

void TForm1::SetDialogForms(TDeckForm& deckForm, TForm2& form2, TAboutBox& aboutBox, THelpForm& helpForm,
                            TStatisticsForm& statisticsForm) {
  DeckForm = &deckForm;
  Form2 = &form2;
  AboutBox = &aboutBox;
  HelpForm = &helpForm;
  StatisticsForm = &statisticsForm;
}

void TForm1::SetSettings(Settings* settings) {
  settings_ = settings;
  winnableOnly_ = settings_ && settings_->Flag("WinnableDealsOnly", false);
  WinnableDealsOnly1->setChecked(winnableOnly_);
  // The players who want to know are most: on unless turned off.
  showVerdict_ = settings_ && settings_->Flag("ShowWhetherWinnable", true);
  ShowWhetherWinnable1->setChecked(showVerdict_);
  askBeforeDealing_ = settings_ && settings_->Flag("AskBeforeDealing", true);
  AskBeforeDealing1->setChecked(askBeforeDealing_);
  (settings_ && settings_->Flag("LargeFaces", false) ? Large1 : Classic1)->setChecked(true);
  FourColourSuits1->setChecked(settings_ && settings_->Flag("FourColourSuits", false));
  // Moves are seen, and the card carried: on unless turned off (off with no
  // settings file, in the tests and the driver).
  AnimateMoves1->setChecked(settings_ && settings_->Flag("AnimateMoves", true));
  motion_->SetAnimate(AnimateMoves1->isChecked());
  ShowHeldCard1->setChecked(settings_ && settings_->Flag("ShowHeldCard", true));
  motion_->SetShowHeld(ShowHeldCard1->isChecked());
  ApplyFaces();
  RunSearches();
  UpdateMoveMenu();
}

QAction* TForm1::AddCommand(QMenu* menu, const QString& caption, const char* shortcut,
                            void (TForm1::*handler)()) {
  QAction* action = menu->addAction(caption);
  if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  if (handler)
    connect(action, &QAction::triggered, this, [this, handler] {
      BeforeEvent();
      dispatch_.Run([&] { (this->*handler)(); });
      AfterEvent();
    });
  return action;
}

void TForm1::BuildMenu() {
  Game1 = menuBar()->addMenu(QStringLiteral("&Game"));
  Deal1 = AddCommand(Game1, QStringLiteral("&Deal"), "Ctrl+D", &TForm1::Deal1Click);
  // Ctrl+N, the desktop's new-game key, deals too; the menu shows Ctrl+D.
  Deal1->setShortcuts({QKeySequence(QStringLiteral("Ctrl+D")), QKeySequence(QStringLiteral("Ctrl+N"))});
  SelectDeal1 = AddCommand(Game1, QStringLiteral("Se&lect Deal..."), "Ctrl+G", &TForm1::SelectDeal1Click);
  Restart1 = AddCommand(Game1, QStringLiteral("&Restart"), "F5", &TForm1::Restart1Click);
  Deck1 = AddCommand(Game1, QStringLiteral("Dec&k"), "Ctrl+K", &TForm1::Deck1Click);
  HighScores1 = AddCommand(Game1, QStringLiteral("High &Scores"), nullptr, &TForm1::HighScores1Click);
  Statistics1 = AddCommand(Game1, QStringLiteral("S&tatistics"), nullptr, &TForm1::Statistics1Click);
  N4 = Game1->addSeparator();
  AskBeforeDealing1 = AddCommand(Game1, QStringLiteral("&Ask Before Dealing"), nullptr, &TForm1::AskBeforeDealing1Click);
  AskBeforeDealing1->setCheckable(true);
  N1 = Game1->addSeparator();
  Exit1 = AddCommand(Game1, QStringLiteral("E&xit"), "Ctrl+Q", &TForm1::Exit1Click);
  Move1 = menuBar()->addMenu(QStringLiteral("&Move"));
  Undo1 = AddCommand(Move1, QStringLiteral("&Undo"), "Ctrl+Z", &TForm1::Undo1Click);
  Redo1 = AddCommand(Move1, QStringLiteral("&Redo"), "Ctrl+Shift+Z", &TForm1::Redo1Click);
  N2 = Move1->addSeparator();
  Hint1 = AddCommand(Move1, QStringLiteral("&Hint"), "Ctrl+H", &TForm1::Hint1Click);
  UndoToWinnable1 = AddCommand(Move1, QStringLiteral("Undo &to Winnable"), "Ctrl+Shift+H", &TForm1::UndoToWinnable1Click);
  N3 = Move1->addSeparator();
  ShowWhetherWinnable1 = AddCommand(Move1, QStringLiteral("&Show Whether Winnable"), nullptr,
                                    &TForm1::ShowWhetherWinnable1Click);
  ShowWhetherWinnable1->setCheckable(true);
  WinnableDealsOnly1 = AddCommand(Move1, QStringLiteral("&Winnable Deals Only"), nullptr,
                                  &TForm1::WinnableDealsOnly1Click);
  WinnableDealsOnly1->setCheckable(true);
  View1 = menuBar()->addMenu(QStringLiteral("&View"));
  CardFaces1 = View1->addMenu(QStringLiteral("Card &Faces"));
  auto* faces = new QActionGroup(this);
  Classic1 = AddCommand(CardFaces1, QStringLiteral("&Classic"), nullptr, &TForm1::CardFaces1Click);
  Large1 = AddCommand(CardFaces1, QStringLiteral("&Large"), nullptr, &TForm1::CardFaces1Click);
  for (QAction* face : {Classic1, Large1}) {
    face->setCheckable(true);
    faces->addAction(face);
  }
  Classic1->setChecked(true);
  FourColourSuits1 = AddCommand(View1, QStringLiteral("Four-Colour &Suits"), nullptr, &TForm1::FourColourSuits1Click);
  FourColourSuits1->setCheckable(true);
  View1->addSeparator();
  AnimateMoves1 = AddCommand(View1, QStringLiteral("&Animate Moves"), nullptr, &TForm1::AnimateMoves1Click);
  AnimateMoves1->setCheckable(true);
  ShowHeldCard1 = AddCommand(View1, QStringLiteral("Show &Held Card"), nullptr, &TForm1::ShowHeldCard1Click);
  ShowHeldCard1->setCheckable(true);
  Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
  Help2 = AddCommand(Help1, QStringLiteral("&Help..."), "F1", &TForm1::Help2Click);
  AboutCorvale1 = AddCommand(Help1, QStringLiteral("&About Corvale"), nullptr, &TForm1::AboutCorvale1Click);
  // A menu closed without a command (Escape, a click elsewhere) gives the
  // keyboard back to the table, as on other desktops: not to the menu bar,
  // where the arrows and f would go nowhere a player can see.
  for (QMenu* menu : {Game1, Move1, View1, CardFaces1, Help1})
    connect(menu, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget() && isActiveWindow()) client_->setFocus(Qt::PopupFocusReason);
      });
    });
}

void TForm1::SetClientSize(int width, int height) {
  const int menu = isVisible() ? this->height() - client_->height() : menuBar()->sizeHint().height();
  resize(width, height + menu);
}

std::optional<Point> TForm1::DragCentre() const {
  if (!client_->OverlayShown()) return std::nullopt;
  return Point{game_.Hand().LastX, game_.Hand().LastY};
}

void TForm1::WriterReported(const DataWriter::Report& report) {
  const PlayerData::Reaction reaction = playerData_.Reported(report);
  if (reaction.saved) {
    if (Form2 && Form2->isVisible()) Form2->FormShow();
    if (StatisticsForm && StatisticsForm->isVisible()) StatisticsForm->FormShow();
  }
  if (reaction.saveWaiting) statusLine_->SetMessage(StatusLine::Message::SaveWaiting, SaveWaitingText(*reaction.saveWaiting));
  if (reaction.error) {
    std::cerr << "corvale: " << *reaction.error << ".\n";
    dialogs_.ErrorBox(QString::fromStdString(*reaction.error) + QStringLiteral("."));
  }
  if (reaction.problem) TellProblem(*reaction.problem);
}

void TForm1::TellProblem(const std::string& problem) {
  // There may be no window to see it in (a session ending): on standard error too.
  std::cerr << "corvale: " << problem << '\n';
  dialogs_.ShowMessage(QString::fromStdString(problem));
}

// ---- start-up and shut-down ---------------------------------------------------

void TForm1::FormCreate() {
  random_.Randomize();
  // What saves killed before their rename left behind.
  RemoveStaleSaves();
  TScores table;
  SetDefaults(table);
  // Each data file is a step of its own: a failure with one is reported and
  // the next still runs, so a bad card back never keeps the stored scores
  // from being read (and then replaced by the defaults at close).
  dispatch_.Run([this] { LoadCardBack(); });
  // The writer takes over the scores as they were read, before a failure
  // to read them is reported: a signal during that box saves through it.
  ScoreFile scores;
  std::optional<std::string> failure;
  try {
    scores.Load(table);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  playerData_.SetScores(table);
  writer_.Start(std::move(scores), table);
  if (failure) dialogs_.ErrorBox(QString::fromStdString(*failure) + QStringLiteral("."));
}

void TForm1::LoadCardBack() {
  ShortString path;
  if (!LoadBackFile(path)) return;
  // The remembered back is applied only once the file has been read whole.
  // A path whose file has gone means the built-in back, without a word;
  // the file keeps the stale path until a back is next chosen.
  const std::string file(path.View());
  if (!FileExists(file)) return;
  LoadBackPicture(file);
  backFile_ = path;
}

// Loads a picture into TempPic and scales it into the back's interior; the
// frame ring is never touched. Raises the picture's error, changing nothing.
void TForm1::LoadBackPicture(const std::string& path) {
  pictures_.TempPic.Assign(LoadPicture(path));
  pictures_.FaceImage.Canvas().StretchDraw(kBackInterior, pictures_.TempPic.Image());
}

// Waits for the writer's job `job`: a moment, then with a window that says
// why and lets the player quit at once. Nothing when the player quits.
std::optional<DataWriter::Result> TForm1::WaitForSave(int job) {
  playerData_.ReportsItself(job);  // its failure is the close's to report
  DataWriter::Result result = writer_.Wait(job, kCloseGrace);
  if (result.done) return result;
  const bool finished = dialogs_.ShowWaiting(SaveWaitingText(writer_.WaitsFor()) +
                                                 QStringLiteral(" Quit Now, and they are saved at the next start."),
                                             [&] { return writer_.Wait(job, std::chrono::milliseconds(0)).done; });
  if (!finished) return std::nullopt;
  return writer_.Wait(job, std::chrono::milliseconds(0));
}

void TForm1::FormClose() {
  // The cards live by value in the table's fixed arrays: there are no card
  // cells to release, and play can go on if the save below fails.
  if (const std::optional<DataWriter::KeptGame> game = playerData_.GameToKeep(game_)) {
    writer_.KeepGame(game->slot, game->text);
  } else if (const std::optional<std::string> why = playerData_.WhyNotKept(game_)) {
    TellProblem(*why);
  }
  if (playerData_.ClaimsFail() && playerData_.FirstTimeOf(kCannotLockText)) TellProblem(kCannotLockText);
  std::optional<DataWriter::Result> saved = WaitForSave(writer_.SaveScores());
  if (saved && !saved->saved && saved->unreadable && !saved->error) {
    // The stored table could not be read: writing this session's table over
    // it would lose every score it holds, so only the player may choose
    // that. Without a yes, this session's entries wait for the next start.
    if (dialogs_.AskYesNo(ReplaceUnreadableQuestion(saved->unreadableSinceStartUp)))
      saved = WaitForSave(writer_.ReplaceScores(playerData_.Scores()));
  }
  if (saved && saved->error) throw SaveError(*saved->error);
  // Saved, or kept waiting for the next start (the player would not wait).
  if (const std::optional<std::string> lost = writer_.StopAndKeep())
    std::cerr << "corvale: the high scores could not be kept for the next start: " << *lost << ".\n";
}

void TForm1::SaveUnasked() {
  // The save of the close, tried once without a wait for the lock; what
  // it cannot save waits in this copy's own file, flushed, for the next
  // start, and so does the game in progress. Within a second, whatever
  // the disk does.
  if (const std::optional<std::string> why = playerData_.WhyNotKept(game_)) std::cerr << "corvale: " << *why << '\n';
  writer_.SaveScores();
  if (const std::optional<std::string> lost = writer_.StopAndKeep(playerData_.GameToKeep(game_)))
    std::cerr << "corvale: the high scores could not be kept for the next start: " << *lost << ".\n";
  RemoveOwnTemporaries();
}

void TForm1::SaveForSession() { writer_.SaveScores(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // The close waits for no search.
  GiveUpWaiting();
  searches_->Cancel();
  if (dispatch_.Run([this] { FormClose(); })) {
    failedCloses_ = 0;
    event->accept();
    return;
  }
  // The close is abandoned so that the player can try again. A file that
  // can never be written would keep the game open for good, so from the
  // second failure in a row the player may choose to quit all the same.
  ++failedCloses_;
  if (failedCloses_ >= 2 &&
      dialogs_.AskYesNo(QStringLiteral("The high scores could not be saved. Quit without saving them?"))) {
    event->accept();
    return;
  }
  event->ignore();
}

// ---- the table ------------------------------------------------------------------

void TForm1::ClientClick(int x, int y) {
  PlayEvent([&] { FormClick(x, y); });
}

void TForm1::ClientRightClick(int x, int y) {
  PlayEvent([&] { FormRightClick(x, y); });
}

bool TForm1::ClientCommandKey(QKeyCombination key) {
  // The shortcut of a command that is disabled now: said why, and nothing
  // else happens (the menu keeps its look).
  for (QMenu* menu : {Game1, Move1, View1, Help1})
    for (QAction* action : menu->actions()) {
      if (action->isEnabled() || !action->shortcuts().contains(QKeySequence(key))) continue;
      PlayEvent([&] { Say(WhyDisabled(action)); });
      return true;
    }
  return false;
}

std::string TForm1::WhyDisabled(const QAction* action) const {
  if (!game_.Dealt()) return "Nothing is dealt yet: Ctrl+D deals.";
  if (action == Redo1) return "Nothing to redo.";
  if (action == UndoToWinnable1 && game_.CanUndo()) return std::string(Verdicts::kWinnableAsItStands) + ".";
  return "Nothing to undo.";
}

bool TForm1::ClientDragStart(int x, int y) {
  BeforeEvent();
  bool started = false;
  dispatch_.Run([&] { started = FormDragStart(x, y); });
  AfterEvent();
  return started;
}

void TForm1::ClientDragEnd(int x, int y, bool outside) {
  PlayEvent([&] { FormDragEnd(x, y, outside); });
}

void TForm1::ClientMouseMove(int x, int y) {
  dispatch_.Run([&] { FormMouseMove(x, y); });
}

void TForm1::ClientKey(QChar character) {
  PlayEvent([&] { FormKeyPress(character); });
}

void TForm1::ClientCursorKey(Qt::Key key, bool repeat) {
  PlayEvent([&] { FormKeyDown(key, repeat); });
}

void TForm1::ClientResize() {
  const QPoint origin = client_->geometry().topLeft();
  statusLine_->SetGeometry(QRect(origin.x(), origin.y() + client_->height() - StatusLine::kHeight, client_->width(),
                                StatusLine::kHeight));
  dispatch_.Run([this] { FormResize(); });
  UpdateMarks();
}

// (X, Y) is where the click was made in the client area: the position the
// window system gave the button's release, not the pointer's position now,
// and never measured from the window's outer frame, whose size differs from
// one desktop to the next.
void TForm1::FormClick(int X, int Y) {
  const Place place = HitTest(X, Y, ClientWidth(), game_.Table().ReserveCount);
  // A mouse click hides the keyboard cursor; it shows next on this place.
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  ClickOn(place);
  // A card picked up by a click is carried from where it was clicked.
  if (game_.Hand().Dragging && motion_->ShowsHeld() && game_.TrackPointer(X, Y)) motion_->Carry(game_);
}

void TForm1::FormRightClick(int X, int Y) {
  // With a hand held, a right click drops it, as Escape does.
  if (game_.Hand().Dragging) {
    DropHeldHand();
    return;
  }
  const Place place = HitTest(X, Y, ClientWidth(), game_.Table().ReserveCount);
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  SendHome(place);
}

void TForm1::SendHome(Place from) {
  const TableState before = game_.Table();
  const Outcome out = game_.SendHome(from, *this);
  if (!out.won) Tell(out, before);
}

void TForm1::ClickOn(Place place) {
  // The drag rectangle and the carried card go at every click.
  client_->HideOverlay();
  motion_->Put();
  const TableState before = game_.Table();
  clickMet_ = before;
  const Outcome out = game_.Click(place, *this);
  // A won game's end is told by its message box, and then its next deal.
  if (!out.won) Tell(out, before);
}

void TForm1::Tell(const Outcome& what, const TableState& before) {
  std::string words = OutcomeWords(what, before, game_.Dealt());
  if (words.empty() && what.kind == Outcome::Kind::None && what.from.Col) words = "Nothing to pick up.";
  if (OutcomeTellsScore(what)) words += ScoreWords(game_.Table().Score);
  Say(words);
}

void TForm1::Say(const std::string& words) {
  // All an event says, in the order it happened ("Dropped." before a hint).
  if (words.empty()) return;
  if (!speech_.isEmpty()) speech_ += QLatin1Char(' ');
  speech_ += QString::fromStdString(words);
}

void TForm1::DropHeldHand() {
  client_->EndDrag();
  if (game_.Hand().Dragging) ClickOn(Place{});
}

bool TForm1::FormDragStart(int X, int Y) {
  const Place place = HitTest(X, Y, ClientWidth(), game_.Table().ReserveCount);
  if (!PicksUp(game_.Table(), game_.Hand(), place.Col, place.Row)) return false;
  cursor_.Hide();
  ClickOn(place);
  dragSource_ = Place{game_.Hand().SrcCol, game_.Hand().SrcRow};
  return game_.Hand().Dragging;
}

void TForm1::FormDragEnd(int X, int Y, bool Outside) {
  const Place place = Outside ? Place{} : HitTest(X, Y, ClientWidth(), game_.Table().ReserveCount);
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  // A put-down or a card sent back slides from where the rectangle was let go.
  if (client_->OverlayShown()) motion_->DraggedTo(QPointF(game_.Hand().LastX - 26, game_.Hand().LastY - 40));
  // Back where it started, the hand is only dropped: no court cell charges
  // for a drag that came back (a second click on the source does charge).
  ClickOn(place == dragSource_ ? Place{} : place);
}

void TForm1::FormMouseMove(int X, int Y) {
  if (!game_.TrackPointer(X, Y)) return;
  if (motion_->Carry(game_)) {
    UpdateMarks();  // the place under it lit when it would take it
  } else {
    client_->ShowOverlay(DragRect(game_.Hand().LastX, game_.Hand().LastY), clGreen);
  }
}

void TForm1::FormKeyPress(QChar Key) {
  // The game's state on request; nothing changes.
  if (Key == QLatin1Char('i')) {
    GameFacts facts;
    facts.score = game_.Table().Score;
    facts.best = statusLine_->Best();
    facts.dealt = game_.Dealt();
    facts.deal = game_.DealNumber();
    switch (verdicts_.Of(game_)) {
      case Verdict::Winnable: facts.verdict = "This game can still be won."; break;
      case Verdict::Lost: facts.verdict = verdicts_.LostWords(game_) + "."; break;
      default:
        if (showVerdict_) facts.verdict = "Checking whether this game can be won.";
        break;
    }
    Say(FactsWords(game_.Table(), game_.Hand(), facts));
    return;
  }
  if (Key == QLatin1Char('r')) {
    Say(game_.Dealt() ? ReserveWords(game_.Table()) : "Nothing is dealt yet: Ctrl+D deals.");
    return;
  }
  if (Key == QLatin1Char('t')) {
    Say(TableWords(game_.Table(), game_.Hand(), game_.Dealt()));
    return;
  }
  if (Key == QLatin1Char('s')) {
    // The card or run on the cursor's place (or the hand held) sent home.
    if (const THand hand = game_.Hand(); hand.Dragging) {
      DropHeldHand();
      SendHome(Place{hand.SrcCol, hand.SrcRow});
    } else if (cursor_.Shown()) {
      SendHome(Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())});
    } else {
      cursor_.Show(game_.Table().ReserveCount);
    }
    return;
  }
  const TableState before = game_.Table();
  Tell(game_.PressKey(Key.unicode(), *this), before);
}

void TForm1::FormKeyDown(Qt::Key Key, bool Repeat) {
  if (Key == Qt::Key_Escape) {
    if (game_.Hand().Dragging) {
      DropHeldHand();
    } else {
      Say("No card is held.");
    }
    return;
  }
  const bool click = Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Space;
  if (click && Repeat) return;  // a held key acts once
  if (!cursor_.Shown()) {
    cursor_.Show(game_.Table().ReserveCount);
    return;
  }
  if (click) {
    // The same road as a mouse click that hits the cursor's place.
    ClickOn(Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())});
    return;
  }
  using Arrow = KeyboardCursor::Arrow;
  const Arrow arrow = Key == Qt::Key_Left ? Arrow::Left : Key == Qt::Key_Right ? Arrow::Right
                      : Key == Qt::Key_Up ? Arrow::Up : Arrow::Down;
  const Place at{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())};
  cursor_.Move(arrow, game_.Table().ReserveCount);
  if (at == Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())}) {
    // At the table's edge: the cursor stays, and says why.
    Say(arrow == Arrow::Left ? "No place further left." : arrow == Arrow::Right ? "No place further right."
        : arrow == Arrow::Up ? "No place further up." : "No place further down.");
  }
}

// ---- the keyboard cursor, its marks, and screen readers ------------------------------

namespace {

Rect Union(const Rect& a, const Rect& b) {
  if (a.left >= a.right || a.top >= a.bottom) return b;
  if (b.left >= b.right || b.top >= b.bottom) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

Rect TForm1::MarkRect(Place place) const {
  const int width = client_->ClientWidth();
  if (place.Col == kReserveColumn) {
    const Point at = ReservePosition(width, place.Row);
    const int height = place.Row == game_.Table().ReserveCount ? kCardHeight : kReserveStep;
    return Rect{at.x, at.y, static_cast<std::int16_t>(at.x + kCardWidth), static_cast<std::int16_t>(at.y + height)};
  }
  return Union(EmptyPlaceRect(width, place.Col, place.Row), drawing_.PlaceBounds(place.Col, place.Row));
}

int TForm1::PlaceCount() const { return SpokenTable::PlaceCount(game_.Table()); }

QString TForm1::PlaceName(int index) const {
  const Place p = SpokenTable::PlaceAt(index);
  return QString::fromStdString(corvale::PlaceName(game_.Table(), game_.Hand(), p.Col, p.Row, game_.Dealt()));
}

QRect TForm1::PlaceRect(int index) const {
  const Rect r = MarkRect(SpokenTable::PlaceAt(index));
  return QRect(r.left, r.top, r.Width(), r.Height());
}

int TForm1::FocusedPlace() const {
  if (!cursor_.Shown()) return -1;
  return SpokenTable::IndexOf(Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())});
}

int TForm1::SelectedPlace() const {
  const THand& hand = game_.Hand();
  return hand.Dragging ? SpokenTable::IndexOf(Place{hand.SrcCol, hand.SrcRow}) : -1;
}

bool TForm1::event(QEvent* event) {
  // The resume's words are read from the first activation on.
  if (event->type() == QEvent::WindowActivate && !resumeWords_.empty() && !resumeReadFrom_)
    resumeReadFrom_ = client_->Clock().NowMs();
  return QMainWindow::event(event);
}

void TForm1::BeforeEvent() {
  if (!resumeWords_.empty()) {
    client_->setAccessibleName(QStringLiteral("Card table"));
    // Cut short by this key, or never begun: said before anything of it,
    // the place the key moves to in the same words.
    if (!resumeReadFrom_ || client_->Clock().NowMs() - *resumeReadFrom_ < kResumeReadMs) {
      Say(resumeWords_);
      focusTold_ = FocusTold::InWords;
    }
    resumeWords_.clear();
    resumeReadFrom_.reset();
  }
  // What still moves arrives at once: the event meets the still table.
  motion_->Before(game_);
  // What the last event said goes before anything of this one.
  statusLine_->Speech().Flush();
  statusLine_->BeginEvent();
  inEvent_ = true;
  // Every event gives up a hint or Undo to Winnable under way; the check of
  // the table in play goes on unless the event changes the table.
  GiveUpWaiting();
  if (searches_->Running() && !verdicts_.KeepsSearch(searches_->Searching(), game_, showVerdict_)) searches_->Cancel();
  if (hint_) hint_->sourceShown = false;
}

void TForm1::AfterEvent() {
  statusLine_->BeginEvent();
  inEvent_ = true;
  RunSearches();
  // A hint's target stays while the hand it names is held.
  if (hint_ && !hint_->sourceShown && !game_.Hand().Dragging) ClearHint();
  cursor_.Follow(game_.Table().ReserveCount);
  // What the event did, seen moving; the score and the words at once.
  motion_->After(game_);
  // Always the running score, whatever the event was.
  statusLine_->ShowScore(game_.Table().Score);
  UpdateMarks();
  UpdateMoveMenu();
  Announce();
  // After every event that changed the game: then a copy that ends however
  // it ends (a kill, a lost display) leaves its game for the next start.
  if (const std::optional<DataWriter::KeptGame> game = playerData_.ChangedGame(game_))
    writer_.KeepGame(game->slot, game->text);
  if (playerData_.ClaimsFail() && playerData_.FirstTimeOf(kCannotLockText)) TellProblem(kCannotLockText);
  // What the event did, once, after everything screen readers hear of the
  // places it changed; then the messages it brought.
  inEvent_ = false;
  statusLine_->EndEvent(std::exchange(speech_, QString()));
}

void TForm1::UpdateMoveMenu() {
  Undo1->setEnabled(game_.CanUndo());
  Redo1->setEnabled(game_.CanRedo());
  Hint1->setEnabled(game_.Dealt());
  // Nothing to go back for while the table is known to be winnable; with
  // the verdict not shown the player may ask all the same.
  UndoToWinnable1->setEnabled(game_.CanUndo() && !(showVerdict_ && verdicts_.Of(game_) == Verdict::Winnable));
}

// ---- the Move menu ---------------------------------------------------------------------

void TForm1::PlayEvent(const std::function<void()>& handler) {
  BeforeEvent();
  dispatch_.Run(handler);
  AfterEvent();
}

void TForm1::Undo1Click() {
  client_->EndDrag();
  client_->HideOverlay();
  TellSteps(true, game_.Undo(*this));
}

void TForm1::Redo1Click() {
  client_->EndDrag();
  client_->HideOverlay();
  TellSteps(false, game_.Redo(*this));
}

void TForm1::TellSteps(bool undone, const std::vector<Step>& steps) {
  if (steps.empty()) {
    Say(undone ? "Nothing to undo." : "Nothing to redo.");
    return;
  }
  std::string words;
  if (steps.size() > 1) words = (undone ? "Took back " : "Made again ") + std::to_string(steps.size()) + " steps.";
  // Each step, the last one made first when taken back.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = undone ? steps[steps.size() - 1 - i] : steps[i];
    words += (words.empty() ? "" : " ") + std::string(undone ? "Undone: " : "Redone: ") +
             (undone ? UndoneWords(step) : OutcomeWords(step.what, step.before, true));
  }
  Say(words + ScoreWords(game_.Table().Score));
}

void TForm1::Hint1Click() {
  if (!statusLine_->Best()) return;
  DropHeldHand();
  ClearHint();
  // Answered at once from the last hint's line, or by what is known of the
  // table, or by its check (the one under way, when there is one), once
  // the event ends.
  if (const std::optional<SolverMove> next = verdicts_.AskHint(game_.Table())) ShowHint(*next);
}

void TForm1::GiveUpWaiting() {
  verdicts_.GiveUpWaiting();
  UpdateBusyPointer();
}

void TForm1::UpdateBusyPointer() {
  const bool busy = verdicts_.Waiting() && searches_->Running();
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

// ---- the verdict, and Undo to Winnable -------------------------------------------------

void TForm1::RunSearches() {
  verdicts_.FollowLostTables(game_);
  // Undo to Winnable first: each earlier table it asks of, in turn, until
  // it ends.
  const Verdicts::UndoProgress undo = verdicts_.StepUndoToWinnable(game_);
  if (undo.search) {
    SearchOf(*undo.search);
    UpdateBusyPointer();
    return;
  }
  if (undo.undo) {
    client_->EndDrag();
    client_->HideOverlay();
    ClearHint();
    const std::vector<Step> steps = game_.UndoSteps(*undo.undo, *this);
    // "Took back 3 steps." (the note the message label shows), then each.
    Say(steps.size() == 1 ? "Took back 1 step." : "");
    TellSteps(true, steps);
  }
  // Asked for, the answer is said even when the line shows it already.
  if (undo.answer) Say(*undo.answer + ".");
  if (const std::optional<Verdicts::HintAnswer> answer = verdicts_.TakeHintAnswer(game_))
    dispatch_.Run([&] { HintFound(*answer); });
  statusLine_->SetMessage(StatusLine::Message::Verdict, QString::fromStdString(verdicts_.Message(game_, showVerdict_)),
                          !undo.undo && !undo.answer);
  if (const std::optional<TableState> play = verdicts_.SearchOfPlay(game_, showVerdict_)) {
    SearchOf(*play);
  } else {
    searches_->Cancel();
  }
  UpdateBusyPointer();
}

void TForm1::SearchOf(const TableState& table) {
  if (searches_->Running() && SameCards(searches_->Searching(), table)) return;
  searches_->Start(table, [this, table](const SolveResult& result) {
    verdicts_.Remember(table, result);
    // An event under way takes the answer up at its end.
    if (!inEvent_) AfterEvent();
  });
}

void TForm1::UndoToWinnable1Click() {
  if (!game_.Dealt()) return;
  DropHeldHand();
  verdicts_.AskUndoToWinnable(game_);
}

void TForm1::ShowWhetherWinnable1Click() {
  showVerdict_ = ShowWhetherWinnable1->isChecked();
  if (settings_) settings_->SetFlag("ShowWhetherWinnable", showVerdict_);
  Say(showVerdict_ ? "Show whether winnable: on." : "Show whether winnable: off.");
}

void TForm1::HintFound(const Verdicts::HintAnswer& answer) {
  if (!answer.winnable) {
    dialogs_.ShowMessage(QString::fromStdString(verdicts_.LostWords(game_)) + QStringLiteral("."));
    return;
  }
  ShowHint(answer.first);
}

void TForm1::ShowHint(const SolverMove& first) {
  Hint hint;
  hint.source = first.from;
  const TableState& table = game_.Table();
  const bool turn = TurnsUp(table, first.from.Col, first.from.Row);
  if (!turn) hint.target = first.to;
  hint.text = QString::fromStdString(HintName(table, first.from.Col, first.from.Row, turn ? 0 : first.to.Col,
                                              first.to.Row));
  hint_ = hint;
  // The cursor goes to the hint's card, and its words name the place: a
  // reader hears them at once, not the place read first.
  if (cursor_.Shown()) {
    cursor_.MoveTo(hint.source.Col, hint.source.Row);
    focusTold_ = FocusTold::Unsaid;
  }
  statusLine_->SetTip(hint.text);
  // Heard even when the cursor stands on the hinted place already.
  Say(hint.text.toStdString());
}

void TForm1::ClearHint() {
  if (!hint_) return;
  hint_.reset();
  statusLine_->SetTip(QString());
}

void TForm1::WinnableDealsOnly1Click() {
  winnableOnly_ = WinnableDealsOnly1->isChecked();
  if (settings_) settings_->SetFlag("WinnableDealsOnly", winnableOnly_);
  Say(winnableOnly_ ? "Winnable deals only: on." : "Winnable deals only: off.");
}

void TForm1::Help2Click() {
  if (HelpForm) dialogs_.ShowModal(*HelpForm);
}

void TForm1::UpdateMarks() {
  std::vector<ClientArea::Mark> marks;
  if (hint_) {
    if (hint_->sourceShown) marks.push_back({MarkRect(hint_->source), ClientArea::Mark::Style::HintCard});
    if (hint_->target) marks.push_back({MarkRect(*hint_->target), ClientArea::Mark::Style::HintTarget});
  }
  // Only for a player of the keyboard: with the mouse alone the table looks
  // as it always has.
  if (cursor_.Shown()) {
    marks.push_back({MarkRect(Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())}),
                     ClientArea::Mark::Style::Cursor});
    if (const THand& hand = game_.Hand(); hand.Dragging)
      marks.push_back({MarkRect(Place{hand.SrcCol, hand.SrcRow}), ClientArea::Mark::Style::Held});
  }
  if (const std::optional<Place> lit = LitTarget()) marks.push_back({MarkRect(*lit), ClientArea::Mark::Style::Lit});
  client_->SetMarks(std::move(marks));
}

std::optional<Place> TForm1::LitTarget() const {
  const THand& hand = game_.Hand();
  if (!motion_->ShowsHeld() || !hand.Dragging) return std::nullopt;
  // Under the card carried or dragged; else, held with the keyboard, the cursor's place.
  Place over;
  if (motion_->Carrying() || client_->Dragging()) {
    over = HitTest(hand.LastX, hand.LastY, ClientWidth(), game_.Table().ReserveCount);
  } else if (cursor_.Shown()) {
    over = Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())};
  } else {
    return std::nullopt;
  }
  if (!WouldTake(game_.Table(), hand, over.Col, over.Row)) return std::nullopt;
  return over;
}

void TForm1::Announce() {
  const SpokenTable::Changes changes = spoken_.Update(game_.Table(), game_.Hand(), game_.Dealt(), FocusedPlace());
  if (changes.replaced) {
    std::vector<QString> went;
    for (const std::string& name : changes.replaced->went) went.push_back(QString::fromStdString(name));
    client_->AccessiblePlacesChanged(changes.replaced->from, went, changes.replaced->came);
  }
  for (int index : changes.renamed) client_->AccessibleNameChanged(index);
  if (changes.deselected >= 0) client_->AccessibleSelectionChanged(changes.deselected, false);
  if (changes.selected >= 0) client_->AccessibleSelectionChanged(changes.selected, true);
  if (changes.focusMoved) {
    switch (std::exchange(focusTold_, FocusTold::ByEvent)) {
      case FocusTold::ByEvent: client_->AccessibleFocusChanged(); break;
      case FocusTold::InWords:
        Say(FocusedPlace() >= 0 ? corvale::PlaceName(game_.Table(), game_.Hand(), cursor_.Col(), cursor_.Row(), game_.Dealt()) + "."
                                : std::string());
        break;
      case FocusTold::Unsaid: break;
    }
  }
  focusTold_ = FocusTold::ByEvent;
}

void TForm1::FormResize() { ArenaUpdate(); }

void TForm1::Repaint() {
  client_->Canvas().Fill(clGreen);
  Panel1->update();
}

void TForm1::UpdatePile(int Col, int Row) { drawing_.UpdatePile(Col, Row); }

void TForm1::ArenaUpdate() { drawing_.ArenaUpdate(); }

// ---- games -----------------------------------------------------------------------

void TForm1::Deal() {
  client_->EndDrag();
  client_->HideOverlay();
  GiveUpWaiting();
  ClearHint();
  verdicts_.ForgetPlan();
  // Every deal has a number from the random source (or is the deal the
  // player selected); with Winnable Deals Only a number is kept only once a
  // winning line of its deal is found. A source that is not the game's own
  // (a script) is shuffled from as it gives its values.
  shuffles_ = 0;
  TableState dealt = game_.Table();
  std::optional<std::uint32_t> number = std::exchange(selected_, std::nullopt);
  if (number) {
    dealt = DealForSeed(*number);
    ++shuffles_;
  } else {
    do {
      if (random_.DealsByNumber()) {
        number = random_.NextDealNumber();
        dealt = DealForSeed(*number);
      } else {
        number = random_.NumberOfNextShuffle();
        DealTable(dealt, random_);
      }
      ++shuffles_;
    } while (winnableOnly_ && !verdicts_.WinnableWithinBudget(dealt));
  }
  game_.Deal(dealt, NewIdentity(), number);
  FormResize();
  Say("New deal.");
}

void TForm1::WinningMove(const Outcome& what) {
  // Heard first: what the last click did, then that the game is won; then
  // the box that reports it.
  Say(OutcomeWords(what, clickMet_, true) + " The game is won.");
  statusLine_->Speech().Say(std::exchange(speech_, QString()));
  statusLine_->Speech().Flush();
}

void TForm1::EndGame(bool Won) {
  const std::optional<std::int32_t> best = statusLine_->Best();
  if (!best) {
    // Whatever happened before the first deal does not count as a game.
    statusLine_->SetBest(0);
    Deal();
    return;
  }
  const std::int32_t score = game_.Table().Score;
  // The status line shows the score the message reports, unfloored; no
  // hint mark stays on the table of a game that has ended.
  statusLine_->ShowScore(score);
  ClearHint();
  verdicts_.ForgetPlan();
  UpdateMarks();
  // A game counts when it ends: won, or dealt anew after a step was made
  // in it (one undone since too). A deal of a game never played is none.
  if (Won || game_.Played()) {
    const GameEnd end{Won ? GameEnd::Kind::Won : GameEnd::Kind::Lost, game_.Id(), std::time(nullptr), score};
    playerData_.EndRecorded(end);
    writer_.RecordEnd(end);
  }
  // Over before any box is shown: a close or a signal meanwhile keeps the
  // game no more, and its kept file goes once its end is on disk.
  writer_.GameEnded(game_.Id(), playerData_.GameEnded(game_.Id()));
  const bool newBest = IsNewPersonalBest(*best, score);
  if (newBest) statusLine_->SetBest(score);
  dialogs_.ShowMessage(QString::fromStdString(EndGameMessage(Won, score, newBest)));
  if (Qualifies(playerData_.Scores(), score)) {
    const QString name = dialogs_.InputBox(QStringLiteral("Congrats!"),
                                           QStringLiteral("You got a high score.  Please enter your name."),
                                           QStringLiteral("joe"));
    // In the table at once; waiting in this copy's own file, flushed, a
    // moment later, and then merged into the stored table, off the event
    // thread. A failure is reported when it comes, and the game goes on.
    const PendingEntry entry{ShortString::From(ToWindows1252(name)), score, NewIdentity()};
    playerData_.EntryRecorded(writer_.Record(entry), entry);
    if (Form2) dialogs_.ShowModal(*Form2);
  }
  Deal();
}

void TForm1::Deal1Click() {
  if (MayDealAnew()) EndGame(false);
}

bool TForm1::MayDealAnew() {
  if (!askBeforeDealing_ || !game_.Dealt() || !game_.Played() || !statusLine_->Best()) return true;
  if (verdicts_.Of(game_) == Verdict::Lost) return true;
  const Dialogs::Answer answer =
      dialogs_.AskYesNoWithCheckBox(QStringLiteral("Deal a new game? This game counts as lost."), QStringLiteral("Don't ask again"));
  if (answer.checked) {
    AskBeforeDealing1->setChecked(false);
    AskBeforeDealing1Click();
  }
  return answer.yes;
}

void TForm1::SelectDeal1Click() {
  const std::optional<std::uint32_t> current = game_.Dealt() ? game_.DealNumber() : std::nullopt;
  QString typed = current ? QString::number(*current) : QString();
  for (;;) {
    const std::optional<QString> answer = dialogs_.AskText(QStringLiteral("Select Deal"), QStringLiteral("Deal number:"), typed);
    if (!answer) return;
    bool ok = false;
    const QString text = answer->trimmed();
    const qulonglong value = text.toULongLong(&ok);
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (ok && digits && value <= std::numeric_limits<std::uint32_t>::max()) {
      if (!MayDealAnew()) return;
      selected_ = static_cast<std::uint32_t>(value);
      EndGame(false);
      return;
    }
    dialogs_.ShowMessage(QStringLiteral("Type a deal number from 0 to 4294967295."));
    typed = *answer;
  }
}

void TForm1::AskBeforeDealing1Click() {
  askBeforeDealing_ = AskBeforeDealing1->isChecked();
  if (settings_) settings_->SetFlag("AskBeforeDealing", askBeforeDealing_);
  Say(askBeforeDealing_ ? "Ask before dealing: on." : "Ask before dealing: off.");
}

void TForm1::CardFaces1Click() {
  const bool large = Large1->isChecked();
  if (settings_) settings_->SetFlag("LargeFaces", large);
  ApplyFaces();
  Say(large ? "Card faces: large." : "Card faces: classic.");
}

void TForm1::FourColourSuits1Click() {
  const bool on = FourColourSuits1->isChecked();
  if (settings_) settings_->SetFlag("FourColourSuits", on);
  ApplyFaces();
  Say(on ? "Four-colour suits: on." : "Four-colour suits: off.");
}

void TForm1::AnimateMoves1Click() {
  const bool on = AnimateMoves1->isChecked();
  if (settings_) settings_->SetFlag("AnimateMoves", on);
  motion_->SetAnimate(on);
  Say(on ? "Animate moves: on." : "Animate moves: off.");
}

void TForm1::ShowHeldCard1Click() {
  const bool on = ShowHeldCard1->isChecked();
  if (settings_) settings_->SetFlag("ShowHeldCard", on);
  motion_->SetShowHeld(on);
  Say(on ? "Show held card: on." : "Show held card: off.");
}

void TForm1::ApplyFaces() {
  const FaceStyle style{Large1->isChecked(), FourColourSuits1->isChecked()};
  if (style == drawing_.Style() && style.large == client_->HasScene()) return;
  drawing_.SetStyle(style);
  // Large faces are drawn at the device's own resolution, at any scale.
  if (style.large) {
    client_->SetScene([this](QPainter& painter) { drawing_.PaintScene(painter); });
  } else {
    client_->SetScene({});
  }
  FormResize();
  UpdateMarks();
}

void TForm1::DealAtStart() {
  BeforeEvent();
  dispatch_.Run([this] { EndGame(false); });
  AfterEvent();
}

void TForm1::Restart1Click() {
  client_->EndDrag();
  client_->HideOverlay();
  ClearHint();
  if (game_.Restart(*this)) {
    Say("Restarted: the deal as it was dealt." + ScoreWords(game_.Table().Score));
  } else {
    Say(game_.Dealt() ? "Nothing to restart: the table is as it was dealt." : "Nothing is dealt yet: Ctrl+D deals.");
  }
}

void TForm1::Statistics1Click() {
  if (StatisticsForm) dialogs_.ShowModal(*StatisticsForm);
}

void TForm1::ResetStatistics() {
  if (!dialogs_.AskYesNo(QStringLiteral("Reset the statistics? Every game counted so far is cleared from them.")))
    return;
  const GameEnd reset{GameEnd::Kind::Reset, NewIdentity(), std::time(nullptr), 0};
  playerData_.EndRecorded(reset);
  writer_.RecordEnd(reset);
  statusLine_->Speech().Say(QStringLiteral("The statistics are reset."));
}

// ---- the game kept for the next start --------------------------------------------------

bool TForm1::ResumeGame() {
  std::vector<std::string> problems;
  std::optional<Game> taken = playerData_.TakeKeptGame(writer_.EndedGames(), problems);
  for (const std::string& problem : problems)
    if (playerData_.FirstTimeOf(problem)) TellProblem(problem);
  if (!taken) return false;
  // As it was: the table, the score, Undo and Redo; no hand held, the
  // cursor hidden, no hint. Its end is reported as any game's: the best
  // since this start is 0.
  game_ = std::move(*taken);
  cursor_.Hide();
  ClearHint();
  verdicts_.ForgetPlan();
  statusLine_->SetBest(0);
  FormResize();
  // Read first: the table's name carries the words until the first event
  // (a screen reader reads it as the window gets the focus, before the
  // table's instructions), and a key pressed before they can have been
  // heard says them first (BeforeEvent).
  resumeWords_ = "Your last game, resumed." + ScoreWords(game_.Table().Score);
  client_->setAccessibleName(QString::fromStdString(resumeWords_) + QStringLiteral(" Card table"));
  AfterEvent();
  return true;
}

void TForm1::Deck1Click() {
  if (!DeckForm) return;
  dialogs_.ShowModal(*DeckForm);
  const std::optional<ShortString> chosen = DeckForm->Accepted();
  if (!chosen) return;
  // A picture that fails to load raises its error here: the back in use
  // stays, and so does its path.
  LoadBackPicture(std::string(chosen->View()));
  backFile_ = *chosen;
  // The stretch covered the four pixels diagonally inside the frame's cut
  // corners; a choice made here restores them to black. The remembered back
  // applied at start-up does not, and keeps the picture's own colours
  // there: that difference is the game's, and is kept on purpose, so do not
  // "fix" either path to match the other.
  TCanvas& back = pictures_.FaceImage.Canvas();
  for (auto [x, y] : {std::pair{1, 1}, {53, 1}, {1, 78}, {53, 78}}) back.SetPixel(x, y, clBlack);
  FormResize();
  writer_.SaveBack(backFile_);
}

void TForm1::HighScores1Click() {
  if (Form2) dialogs_.ShowModal(*Form2);
}

void TForm1::Exit1Click() { close(); }

void TForm1::AboutCorvale1Click() {
  if (AboutBox) dialogs_.ShowModal(*AboutBox);
}

}  // namespace corvale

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
// Where the settings file keeps the name typed last.
constexpr const char* kLastNameKey = "LastName";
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
      session_(random, writer_),
      drawing_(*this, pictures_, session_.CurrentGame().Table()) {
  session_.SetHost(this);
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
  // From the first column's cards to the reserve's right edge.
  client_->SetDrawnSpan([](int width) {
    return std::pair<int, int>{std::max<int>(0, BasePosition(width, 1, 1).x), ReservePosition(width, 1).x + kCardWidth};
  });
  pictures_.LoadBuiltIn();

  resize(kRestoredWidth, kRestoredHeight);
  CentreOnScreen(*this);

  UpdateMenus();
  if (created) created(*this);
  dispatch_.Run([this] { FormCreate(); });
  client_->setFocus();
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
  // Each option as the file gives it, or its default; every one off with
  // no settings file (the tests and the driver).
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    shownOptions_[i] = settings_ && settings_->Flag(kOptions[i].key, kOptions[i].byDefault);
    session_.SetOption(kOptions[i].option, shownOptions_[i]);
  }
  if (settings_) session_.SetLastName(settings_->Text(kLastNameKey, Session::kDefaultName));
  shownName_ = session_.LastName();
  ShowOptions();
  AfterEvent();
}

void TForm1::ShowOptions() {
  const std::array<QAction*, kOptions.size()> items{AskBeforeDealing1, ShowWhetherWinnable1, WinnableDealsOnly1, Large1,
                                                    FourColourSuits1, AnimateMoves1, ShowHeldCard1};
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const bool on = session_.OptionOn(kOptions[i].option);
    if (items[i] == Large1) {
      (on ? Large1 : Classic1)->setChecked(true);  // one of two radio items
    } else {
      items[i]->setChecked(on);
    }
    if (on == shownOptions_[i]) continue;
    shownOptions_[i] = on;
    if (settings_) settings_->SetFlag(kOptions[i].key, on);
  }
  if (session_.LastName() != shownName_) {
    shownName_ = session_.LastName();
    if (settings_) settings_->SetText(kLastNameKey, shownName_);
  }
  motion_->SetAnimate(session_.OptionOn(Option::AnimateMoves));
  motion_->SetShowHeld(session_.OptionOn(Option::ShowHeldCard));
  ApplyFaces();
}

QAction* TForm1::AddCommand(QMenu* menu, const QString& caption, const char* shortcut,
                            void (TForm1::*handler)()) {
  QAction* action = menu->addAction(caption);
  if (shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  if (handler) connect(action, &QAction::triggered, this, [this, handler] { PlayEvent([&] { (this->*handler)(); }); });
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
  N5 = View1->addSeparator();
  FullScreen1 = AddCommand(View1, QStringLiteral("F&ull Screen"), "F11", &TForm1::FullScreen1Click);
  FullScreen1->setCheckable(true);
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
  return Point{Hand().LastX, Hand().LastY};
}

void TForm1::WriterReported(const DataWriter::Report& report) {
  const PlayerData::Reaction reaction = session_.Data().Reported(report);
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
  session_.Data().SetScores(table);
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
  session_.Data().ReportsItself(job);  // its failure is the close's to report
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
  if (const std::optional<DataWriter::KeptGame> game = session_.Data().GameToKeep(session_.CurrentGame())) {
    writer_.KeepGame(game->slot, game->text);
  } else if (const std::optional<std::string> why = session_.Data().WhyNotKept(session_.CurrentGame())) {
    TellProblem(*why);
  }
  if (session_.Data().ClaimsFail() && session_.Data().FirstTimeOf(kCannotLockText)) TellProblem(kCannotLockText);
  std::optional<DataWriter::Result> saved = WaitForSave(writer_.SaveScores());
  if (saved && !saved->saved && saved->unreadable && !saved->error) {
    // The stored table could not be read: writing this session's table over
    // it would lose every score it holds, so only the player may choose
    // that. Without a yes, this session's entries wait for the next start.
    if (dialogs_.AskYesNo(ReplaceUnreadableQuestion(saved->unreadableSinceStartUp)))
      saved = WaitForSave(writer_.ReplaceScores(session_.Data().Scores()));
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
  if (const std::optional<std::string> why = session_.Data().WhyNotKept(session_.CurrentGame())) std::cerr << "corvale: " << *why << '\n';
  writer_.SaveScores();
  if (const std::optional<std::string> lost = writer_.StopAndKeep(session_.Data().GameToKeep(session_.CurrentGame())))
    std::cerr << "corvale: the high scores could not be kept for the next start: " << *lost << ".\n";
  RemoveOwnTemporaries();
}

void TForm1::SaveForSession() { writer_.SaveScores(); }

void TForm1::closeEvent(QCloseEvent* event) {
  // The close waits for no search.
  session_.GiveUpWaiting();
  searches_->Cancel();
  UpdateBusyPointer();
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

// ---- events -----------------------------------------------------------------------

void TForm1::PlayEvent(const std::function<void()>& handler) {
  BeforeEvent();
  dispatch_.Run([&] {
    handler();
    ApplyHandEffects();
  });
  AfterEvent();
}

namespace {
// The table of the search under way, if any.
const TableState* SearchingOf(const SolverWorker& searches) { return searches.Running() ? &searches.Searching() : nullptr; }
}  // namespace

void TForm1::BeforeEvent() {
  if (!session_.ResumeWords().empty()) client_->setAccessibleName(QStringLiteral("Card table"));
  // What still moves arrives at once: the event meets the still table.
  motion_->Before(CurrentGame());
  // What the last event said goes before anything of this one.
  statusLine_->Speech().Flush();
  statusLine_->BeginEvent();
  if (session_.BeginEvent(client_->Clock().NowMs(), SearchingOf(*searches_))) searches_->Cancel();
  playerEvent_ = true;
  UpdateBusyPointer();
}

void TForm1::AfterEvent() {
  statusLine_->BeginEvent();
  const Session::Shown shown = session_.EndEvent(SearchingOf(*searches_));
  ApplyHandEffects();
  RunSearch(shown);
  statusLine_->SetMessage(StatusLine::Message::Verdict, QString::fromStdString(shown.verdictMessage), shown.sayVerdict);
  // Seen as well as heard: why nothing happened, until the player's next
  // event (a search's answer is none).
  if (std::exchange(playerEvent_, false))
    statusLine_->SetMessage(StatusLine::Message::Answer, QString::fromStdString(shown.answer), false);
  if (shown.redrawAll) {
    FormResize();
  } else {
    RedrawChanged();
  }
  // What the event did, seen moving; the score and the words at once.
  motion_->After(CurrentGame());
  if (const std::optional<std::int32_t> best = session_.Best()) statusLine_->SetBest(*best);
  // Always the running score, whatever the event was.
  statusLine_->ShowScore(session_.ShownScore());
  statusLine_->SetTip(ShownHint() ? QString::fromStdString(ShownHint()->text) : QString());
  ShowOptions();
  UpdateMarks();
  UpdateMenus();
  Announce(shown);
  for (const std::string& problem : shown.problems) TellProblem(problem);
  // What the event did, once, after everything screen readers hear of the
  // places it changed; then the messages it brought.
  statusLine_->EndEvent(QString::fromStdString(shown.words));
}

void TForm1::ApplyHandEffects() {
  const Session::HandEffects effects = session_.TakeHandEffects();
  if (effects.endDrag) client_->EndDrag();
  if (effects.clicked) {
    client_->HideOverlay();
    motion_->Put();
  }
}

void TForm1::RedrawChanged() {
  for (const Place& place : ChangedPlaces(drawn_, Table())) UpdatePile(place.Col, place.Row);
  drawn_ = Table();
}

void TForm1::RunSearch(const Session::Shown& shown) {
  if (shown.startSearch) {
    const TableState table = *shown.startSearch;
    searches_->Start(table, [this, table](const SolveResult& result) {
      session_.SearchAnswered(table, result);
      // An event under way takes the answer up at its end.
      if (!session_.InEvent()) AfterEvent();
    });
  } else if (shown.cancelSearch) {
    searches_->Cancel();
  }
  UpdateBusyPointer();
}

void TForm1::UpdateBusyPointer() {
  const bool busy = session_.Waiting() && searches_->Running();
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

std::array<std::pair<QAction*, Command>, 4> TForm1::CommandItems() const {
  return {{{Undo1, Command::Undo}, {Redo1, Command::Redo}, {Hint1, Command::Hint}, {UndoToWinnable1, Command::UndoToWinnable}}};
}

void TForm1::UpdateMenus() {
  for (const auto& [action, command] : CommandItems()) action->setEnabled(session_.Available(command).enabled);
}

// ---- the table ------------------------------------------------------------------

Place TForm1::PlaceAt(int x, int y) const { return HitTest(x, y, client_->ClientWidth(), Table().ReserveCount); }

void TForm1::ClientClick(int x, int y) {
  PlayEvent([&] { FormClick(x, y); });
}

void TForm1::ClientRightClick(int x, int y) {
  PlayEvent([&] { FormRightClick(x, y); });
}

void TForm1::ClientDoubleClick(int x, int y) {
  PlayEvent([&] { FormDoubleClick(x, y); });
}

bool TForm1::ClientCommandKey(QKeyCombination key) {
  // The shortcut of a command that is disabled now: said why, and nothing
  // else happens (the menu keeps its look).
  for (const auto& item : CommandItems()) {
    if (item.first->isEnabled() || !item.first->shortcuts().contains(QKeySequence(key))) continue;
    const Command command = item.second;
    PlayEvent([&] { session_.DisabledShortcut(command); });
    return true;
  }
  return false;
}

bool TForm1::ClientDragStart(int x, int y) {
  bool started = false;
  PlayEvent([&] { started = FormDragStart(x, y); });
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
  const bool held = Hand().Dragging;
  session_.Click(PlaceAt(X, Y));
  Clicked(held, X, Y);
}

void TForm1::Clicked(bool held, int X, int Y) {
  ApplyHandEffects();
  // A card picked up by a click is carried from where it was clicked, by
  // the point of it the click took.
  if (!held) motion_->Grab(CurrentGame(), QPointF(X, Y));
  if (Hand().Dragging && motion_->ShowsHeld() && session_.TrackPointer(X, Y)) motion_->Carry(CurrentGame());
}

void TForm1::FormRightClick(int X, int Y) { session_.RightClick(PlaceAt(X, Y)); }

void TForm1::FormDoubleClick(int X, int Y) {
  const bool held = Hand().Dragging;
  session_.DoubleClick(PlaceAt(X, Y));
  Clicked(held, X, Y);
}

bool TForm1::FormDragStart(int X, int Y) {
  if (!session_.DragStart(PlaceAt(X, Y))) return false;
  motion_->Grab(CurrentGame(), QPointF(X, Y));  // held by the point pressed
  return true;
}

void TForm1::FormDragEnd(int X, int Y, bool Outside) {
  // A put-down or a card sent back slides from where the rectangle was let go.
  if (client_->OverlayShown()) motion_->DraggedTo(QPointF(Hand().LastX - 26, Hand().LastY - 40));
  session_.DragEnd(Outside ? Place{} : PlaceAt(X, Y));
}

void TForm1::FormMouseMove(int X, int Y) {
  if (!session_.TrackPointer(X, Y)) return;
  if (motion_->Carry(CurrentGame())) {
    UpdateMarks();  // the place under it lit when it would take it
  } else {
    client_->ShowOverlay(DragRect(Hand().LastX, Hand().LastY), clGreen);
  }
}

void TForm1::FormKeyPress(QChar Key) { session_.Key(Key.unicode()); }

void TForm1::FormKeyDown(Qt::Key Key, bool Repeat) {
  const CursorKey key = Key == Qt::Key_Escape ? CursorKey::Escape
                        : Key == Qt::Key_Left ? CursorKey::Left : Key == Qt::Key_Right ? CursorKey::Right
                        : Key == Qt::Key_Up ? CursorKey::Up : Key == Qt::Key_Down ? CursorKey::Down
                        : CursorKey::Click;  // Return, Enter and Space
  session_.CursorKeyPressed(key, Repeat);
}

// ---- the marks, and screen readers ----------------------------------------------------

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
    const int height = place.Row == Table().ReserveCount ? kCardHeight : kReserveStep;
    return Rect{at.x, at.y, static_cast<std::int16_t>(at.x + kCardWidth), static_cast<std::int16_t>(at.y + height)};
  }
  return Union(EmptyPlaceRect(width, place.Col, place.Row), drawing_.PlaceBounds(place.Col, place.Row));
}

int TForm1::PlaceCount() const { return SpokenTable::PlaceCount(Table()); }

QString TForm1::PlaceName(int index) const {
  const Place p = SpokenTable::PlaceAt(index);
  return QString::fromStdString(corvale::PlaceName(Table(), Hand(), p.Col, p.Row, CurrentGame().Dealt()));
}

QRect TForm1::PlaceRect(int index) const {
  const Rect r = MarkRect(SpokenTable::PlaceAt(index));
  return QRect(r.left, r.top, r.Width(), r.Height());
}

int TForm1::FocusedPlace() const { return session_.FocusedPlace(); }

int TForm1::SelectedPlace() const { return session_.SelectedPlace(); }

bool TForm1::event(QEvent* event) {
  // The resume's words are read from the first activation on.
  if (event->type() == QEvent::WindowActivate) session_.WindowActivated(client_->Clock().NowMs());
  return QMainWindow::event(event);
}

void TForm1::UpdateMarks() {
  static constexpr auto kStyles = std::array{ClientArea::Mark::Style::HintCard, ClientArea::Mark::Style::HintTarget,
                                             ClientArea::Mark::Style::Cursor, ClientArea::Mark::Style::Held};
  std::vector<ClientArea::Mark> marks;
  for (const Session::Mark& mark : session_.Marks())
    marks.push_back({MarkRect(mark.place), kStyles[static_cast<std::size_t>(mark.style)]});
  if (const std::optional<Place> lit = session_.LitTarget(PlaceUnderHand()))
    marks.push_back({MarkRect(*lit), ClientArea::Mark::Style::Lit});
  client_->SetMarks(std::move(marks));
}

std::optional<Place> TForm1::PlaceUnderHand() const {
  if (!motion_->Carrying() && !client_->Dragging()) return std::nullopt;
  return PlaceAt(Hand().LastX, Hand().LastY);
}

void TForm1::Announce(const Session::Shown& shown) {
  const SpokenTable::Changes& changes = shown.spoken;
  if (changes.replaced) {
    std::vector<QString> went;
    for (const std::string& name : changes.replaced->went) went.push_back(QString::fromStdString(name));
    client_->AccessiblePlacesChanged(changes.replaced->from, went, changes.replaced->came);
  }
  for (int index : changes.renamed) client_->AccessibleNameChanged(index);
  if (changes.deselected >= 0) client_->AccessibleSelectionChanged(changes.deselected, false);
  if (changes.selected >= 0) client_->AccessibleSelectionChanged(changes.selected, true);
  if (shown.focusEvent) client_->AccessibleFocusChanged();
}

void TForm1::FormResize() { ArenaUpdate(); }

void TForm1::Repaint() {
  client_->Canvas().Fill(clGreen);
  Panel1->update();
}

void TForm1::UpdatePile(int Col, int Row) { drawing_.UpdatePile(Col, Row); }

void TForm1::ArenaUpdate() {
  drawing_.ArenaUpdate();
  drawn_ = Table();
}

// ---- what the session asks --------------------------------------------------------

void TForm1::ShowEnd(std::int32_t score, const std::string& words) {
  // The table as the game ended, its score unfloored, no hint on it; then
  // the words heard before the box.
  RedrawChanged();
  if (const std::optional<std::int32_t> best = session_.Best()) statusLine_->SetBest(*best);
  statusLine_->ShowScore(score);
  statusLine_->SetTip(QString());
  UpdateMarks();
  if (words.empty()) return;
  statusLine_->Speech().Say(QString::fromStdString(words));
  statusLine_->Speech().Flush();
}

void TForm1::ShowMessage(const std::string& text) { dialogs_.ShowMessage(QString::fromStdString(text)); }

std::optional<std::string> TForm1::AskName(const std::string& defaultName) {
  const std::optional<QString> typed = dialogs_.AskName(
      QStringLiteral("Congrats!"), QStringLiteral("You got a high score.  Please enter your name."), FromWindows1252(defaultName));
  if (!typed) return std::nullopt;
  return ToWindows1252(*typed);
}

void TForm1::ShowHighScores() {
  if (Form2) dialogs_.ShowModal(*Form2);
}

SessionHost::DealAnswer TForm1::AskToDeal() {
  const Dialogs::Answer answer =
      dialogs_.AskWithCheckBox(QStringLiteral("Deal a new game?"), QStringLiteral("This game counts as lost."),
                               QStringLiteral("D&eal"), QStringLiteral("&Keep Playing"), QStringLiteral("Don't ask again"));
  return DealAnswer{answer.yes, answer.checked};
}

std::optional<std::string> TForm1::AskDealNumber(const std::string& typed) {
  const std::optional<QString> answer =
      dialogs_.AskText(QStringLiteral("Select Deal"), QStringLiteral("Deal number:"), QString::fromStdString(typed));
  if (!answer) return std::nullopt;
  return answer->toStdString();
}

bool TForm1::AskYesNo(const std::string& question) { return dialogs_.AskYesNo(QString::fromStdString(question)); }

// ---- the commands ---------------------------------------------------------------

void TForm1::Deal1Click() { session_.Deal(); }

void TForm1::SelectDeal1Click() { session_.SelectDeal(); }

void TForm1::EndGame(bool Won) { PlayEvent([&] { session_.EndGame(Won); }); }

void TForm1::DealAtStart() { PlayEvent([this] { session_.DealAtStart(); }); }

void TForm1::Restart1Click() { session_.Restart(); }

void TForm1::Undo1Click() { session_.Undo(); }

void TForm1::Redo1Click() { session_.Redo(); }

void TForm1::Hint1Click() { session_.Hint(); }

void TForm1::UndoToWinnable1Click() { session_.UndoToWinnable(); }

void TForm1::AskBeforeDealing1Click() { session_.ChangeOption(Option::AskBeforeDealing, AskBeforeDealing1->isChecked()); }

void TForm1::ShowWhetherWinnable1Click() {
  session_.ChangeOption(Option::ShowWhetherWinnable, ShowWhetherWinnable1->isChecked());
}

void TForm1::WinnableDealsOnly1Click() { session_.ChangeOption(Option::WinnableDealsOnly, WinnableDealsOnly1->isChecked()); }

void TForm1::CardFaces1Click() { session_.ChangeOption(Option::LargeFaces, Large1->isChecked()); }

void TForm1::FourColourSuits1Click() { session_.ChangeOption(Option::FourColourSuits, FourColourSuits1->isChecked()); }

void TForm1::AnimateMoves1Click() { session_.ChangeOption(Option::AnimateMoves, AnimateMoves1->isChecked()); }

void TForm1::ShowHeldCard1Click() { session_.ChangeOption(Option::ShowHeldCard, ShowHeldCard1->isChecked()); }

void TForm1::ApplyFaces() {
  const FaceStyle style{session_.OptionOn(Option::LargeFaces), session_.OptionOn(Option::FourColourSuits)};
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

void TForm1::FullScreen1Click() {
  if (FullScreen1->isChecked()) {
    // Back to the state it had when it leaves full screen again.
    maximizedBeforeFullScreen_ = isMaximized();
    showFullScreen();
  } else if (maximizedBeforeFullScreen_) {
    showMaximized();
  } else {
    showNormal();
  }
}

void TForm1::changeEvent(QEvent* event) {
  // The window manager may end full screen itself: the menu follows.
  if (event->type() == QEvent::WindowStateChange && FullScreen1) FullScreen1->setChecked(isFullScreen());
  QMainWindow::changeEvent(event);
}

void TForm1::Help2Click() {
  if (HelpForm) dialogs_.ShowModal(*HelpForm);
}

void TForm1::Statistics1Click() {
  if (StatisticsForm) dialogs_.ShowModal(*StatisticsForm);
}

void TForm1::ResetStatistics() {
  if (const std::optional<std::string> words = session_.ResetStatistics())
    statusLine_->Speech().Say(QString::fromStdString(*words));
}

// ---- the game kept for the next start --------------------------------------------------

bool TForm1::ResumeGame() {
  std::vector<std::string> problems;
  const bool resumed = session_.Resume(writer_.EndedGames(), problems);
  for (const std::string& problem : problems) TellProblem(problem);
  if (!resumed) return false;
  // Read first: the table's name carries the words until the first event
  // (a screen reader reads it as the window gets the focus, before the
  // table's instructions).
  client_->setAccessibleName(QString::fromStdString(session_.ResumeWords()) + QStringLiteral(" Card table"));
  AfterEvent();
  return true;
}

void TForm1::Deck1Click() {
  if (!DeckForm) return;
  dialogs_.ShowModal(*DeckForm);
  const std::optional<ShortString> chosen = DeckForm->Accepted();
  if (!chosen) return;
  if (chosen->View().empty()) {
    // Built-in: the game's own back, remembered as no path is.
    pictures_.LoadBuiltInBack();
    backFile_ = *chosen;
    FormResize();
    writer_.SaveBack(backFile_);
    return;
  }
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

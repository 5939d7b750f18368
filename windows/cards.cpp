#include "windows/cards.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <iterator>

#include <QAction>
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

const QString kDealToBegin = QStringLiteral("Deal to begin.");
const QString kLostText = QStringLiteral("This game can no longer be won");
// The verdicts remembered (each a table and perhaps its line): enough for a
// long game's Undo to Winnable, small beside the solver's own table.
constexpr std::size_t kKnownTables = 512;

// A digest of the cards in their places, so that a table is looked up among
// the verdicts known without comparing it with each.
std::uint64_t CardsDigest(const TableState& t) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](int v) { h = (h ^ static_cast<std::uint8_t>(v)) * 1099511628211ull; };
  const auto card = [&mix](TCard c) { mix(c.Suit), mix(c.Rank); };
  for (int col = 1; col <= 4; ++col)
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      card(p.Top), card(p.Base);
      mix(p.IsStack | p.FaceUp << 1 | p.Empty << 2 | p.Outline << 3);
      mix(p.TopIndex);
      for (int i = 1; i <= 6; ++i) card(p.Cards[i]);
    }
  mix(t.ReserveCount);
  for (int i = 1; i <= t.ReserveCount; ++i) card(t.Deck[i]);
  return h;
}
const QString kTableDescription = QStringLiteral(
    "Click a face-down stack to turn its top card, click a card to pick it up and click a place to put it down. "
    "Or use the arrow keys to go from place to place and Return to click the place; Escape drops a card.");
// When the stored table could not be read: at start-up, or at a save since.
QString ReplaceUnreadableQuestion(bool sinceStartUp) {
  return QStringLiteral("The high scores in corvale.dat could not be read %1, so saving now would replace them. "
                        "Replace them?")
      .arg(sinceStartUp ? QStringLiteral("when the game started") : QStringLiteral("at the last save"));
}
constexpr int kPanelHeight = 21;
// How long a close waits for its save before it shows why.
constexpr std::chrono::milliseconds kCloseGrace{700};
const QString kSaveWaitingText = QStringLiteral(
    "High scores are waiting to be saved: the score file is locked by another copy or program");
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
  client_->setAccessibleName(QStringLiteral("Card table"));
  client_->setAccessibleDescription(kTableDescription);
  client_->Canvas().Brush.Color = clGreen;  // the form's colour
  setCentralWidget(client_);
  BuildMenu();
  BuildStatusLine();
  client_->SetCoveredBelow(kPanelHeight);
  pictures_.LoadBuiltIn();

  resize(kRestoredWidth, kRestoredHeight);
  CentreOnScreen(*this);

  UpdateMoveMenu();
  if (created) created(*this);
  dispatch_.Run([this] { FormCreate(); });
  client_->setFocus();
  // What the places are called before anything happened: told as changes
  // from here on.
  for (int i = 0; i < PlaceCount(); ++i) spoken_.push_back(PlaceName(i));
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
  Restart1 = AddCommand(Game1, QStringLiteral("&Restart"), "F5", &TForm1::Restart1Click);
  Deck1 = AddCommand(Game1, QStringLiteral("Dec&k"), "Ctrl+K", &TForm1::Deck1Click);
  HighScores1 = AddCommand(Game1, QStringLiteral("High &Scores"), nullptr, &TForm1::HighScores1Click);
  Statistics1 = AddCommand(Game1, QStringLiteral("S&tatistics"), nullptr, &TForm1::Statistics1Click);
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
  Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
  Help2 = AddCommand(Help1, QStringLiteral("&Help..."), "F1", &TForm1::Help2Click);
  AboutCorvale1 = AddCommand(Help1, QStringLiteral("&About Corvale"), nullptr, &TForm1::AboutCorvale1Click);
  // A menu closed without a command (Escape, a click elsewhere) gives the
  // keyboard back to the table, as on other desktops: not to the menu bar,
  // where the arrows and f would go nowhere a player can see.
  for (QMenu* menu : {Game1, Move1, Help1})
    connect(menu, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget() && isActiveWindow()) client_->setFocus(Qt::PopupFocusReason);
      });
    });
}

void TForm1::BuildStatusLine() {
  // A child of the window, not of the table, lying over the table's bottom
  // edge: so that a screen reader finds it beside the table's places.
  Panel1 = new TPanel(this);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  Panel1->setPalette(palette);
  Panel1->SetAlignment(Qt::AlignRight);
  Panel1->SetCaption(QStringLiteral("Score: 0"));

  Panel1->SetAccessibleRole(QAccessible::StatusBar);
  announcer_ = new Announcer(Panel1);

  Label1 = new QLabel(Panel1);
  Label1->setAutoFillBackground(true);
  Label1->setPalette(palette);
  Label1->move(2, 2);
  Label1->setText(kDealToBegin);
  // A bare number says nothing when it is heard alone: the name says what
  // it is (the visible text stays the number).
  Label1->setAccessibleName(QStringLiteral("Best score: none"));
  Label1->adjustSize();

  Label2 = new QLabel(Panel1);
  Label2->setPalette(palette);
  Label2->setTextFormat(Qt::PlainText);
}

void TForm1::SetBest(std::int32_t best) {
  best_ = best;
  Label1->setText(QStringLiteral("Best: ") + QString::number(best));
  Label1->setAccessibleName(QStringLiteral("Best score: ") + QString::number(best));
  Label1->adjustSize();
  LayOutStatusLine();
}

void TForm1::SetClientSize(int width, int height) {
  const int menu = isVisible() ? this->height() - client_->height() : menuBar()->sizeHint().height();
  resize(width, height + menu);
}

std::optional<Point> TForm1::DragCentre() const {
  if (!client_->OverlayShown()) return std::nullopt;
  return Point{game_.Hand().LastX, game_.Hand().LastY};
}

void TForm1::ShowScore(std::int32_t score) {
  Panel1->SetCaption(QStringLiteral("Score: ") + QString::number(score));
  LayOutStatusLine();
}

void TForm1::WriterReported(const DataWriter::Report& report) {
  using Kind = DataWriter::Report::Kind;
  switch (report.kind) {
    case Kind::Saved:
      // The merged table, with this copy's entries that still wait, and
      // those recorded after the job it answers (a report of an earlier
      // job may come after a score entered the table).
      scores_ = report.table;
      for (const PendingEntry& p : report.pending)
        if (!FindIdentity(scores_, p.identity) && Qualifies(scores_, p.score))
          InsertHighScore(scores_, p.name, p.score, p.identity);
      std::erase_if(recorded_, [&](const auto& r) { return r.first <= report.job; });
      for (const auto& [job, p] : recorded_)
        if (!FindIdentity(scores_, p.identity) && Qualifies(scores_, p.score))
          InsertHighScore(scores_, p.name, p.score, p.identity);
      if (Form2 && Form2->isVisible()) Form2->FormShow();
      {
        // What the writer had when it saved, and what this copy added since.
        std::vector<GameEnd> record = report.record;
        for (const GameEnd& end : record_)
          if (std::none_of(record.begin(), record.end(), [&](const GameEnd& e) { return e.identity == end.identity; }))
            record.push_back(end);
        record_ = std::move(record);
      }
      if (StatisticsForm && StatisticsForm->isVisible()) StatisticsForm->FormShow();
      SetMessage(Message::SaveWaiting, {});
      shownErrors_.clear();  // the causes have ended
      break;
    case Kind::Waiting: SetMessage(Message::SaveWaiting, kSaveWaitingText); break;
    case Kind::Failed:
      SetMessage(Message::SaveWaiting, {});
      if (handledJobs_.count(report.job)) break;  // the close reports its own
      if (shownErrors_.insert(report.message).second)
        dialogs_.ErrorBox(QString::fromStdString(report.message) + QStringLiteral("."));
      break;
    case Kind::BackSaved: break;
  }
}

void TForm1::SetMessage(Message cause, const QString& text) {
  const QString before = messages_[cause];
  if (text == before) return;
  messages_[cause] = text;
  QStringList shown;
  for (const auto& [which, words] : messages_)
    if (!words.isEmpty()) shown << words;
  const QString all = shown.join(QStringLiteral("  "));
  Label2->setAccessibleName(all);
  Label2->setToolTip(all);
  LayOutStatusLine();
  // Heard once, when it comes, after the words of what made it (those of
  // an event are said at its end).
  if (text.isEmpty()) return;
  if (inEvent_) {
    messageWords_ << text;
  } else {
    announcer_->Say(text);
  }
}

QString TForm1::MessageCaption() const { return Label2->accessibleName(); }

void TForm1::LayOutStatusLine() {
  // Left to right: the best score, the message (cut short with "..." when
  // the line is narrow: all of it is its name and tooltip), the score.
  const int left = Label1->x() + Label1->width() + 8;
  const int right = Panel1->width() - Panel1->fontMetrics().horizontalAdvance(Panel1->Caption()) - 12;
  const int width = std::max(0, right - left);
  Label2->setGeometry(left, 2, width, kPanelHeight - 4);
  Label2->setText(Label2->fontMetrics().elidedText(Label2->accessibleName(), Qt::ElideRight, width));
}

QString TForm1::ScoreCaption() const { return Panel1->Caption(); }
QString TForm1::BestCaption() const { return Label1->text(); }

// ---- start-up and shut-down ---------------------------------------------------

void TForm1::FormCreate() {
  random_.Randomize();
  // What saves killed before their rename left behind.
  RemoveStaleSaves();
  SetDefaults(scores_);
  // Each data file is a step of its own: a failure with one is reported and
  // the next still runs, so a bad card back never keeps the stored scores
  // from being read (and then replaced by the defaults at close).
  dispatch_.Run([this] { LoadCardBack(); });
  // The writer takes over the scores as they were read, before a failure
  // to read them is reported: a signal during that box saves through it.
  ScoreFile scores;
  std::optional<std::string> failure;
  try {
    scores.Load(scores_);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  writer_.Start(std::move(scores), scores_);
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
  handledJobs_.insert(job);  // its failure is the close's to report
  DataWriter::Result result = writer_.Wait(job, kCloseGrace);
  if (result.done) return result;
  const bool finished = dialogs_.ShowWaiting(kSaveWaitingText + QStringLiteral(" Quit now, and they are saved at the next start."),
                                             [&] { return writer_.Wait(job, std::chrono::milliseconds(0)).done; });
  if (!finished) return std::nullopt;
  return writer_.Wait(job, std::chrono::milliseconds(0));
}

void TForm1::FormClose() {
  // The cards live by value in the table's fixed arrays: there are no card
  // cells to release, and play can go on if the save below fails.
  if (const std::optional<DataWriter::KeptGame> game = GameToKeep()) writer_.KeepGame(game->slot, game->text);
  std::optional<DataWriter::Result> saved = WaitForSave(writer_.SaveScores());
  if (saved && !saved->saved && saved->unreadable && !saved->error) {
    // The stored table could not be read: writing this session's table over
    // it would lose every score it holds, so only the player may choose
    // that. Without a yes, this session's entries wait for the next start.
    if (dialogs_.AskYesNo(ReplaceUnreadableQuestion(saved->unreadableSinceStartUp)))
      saved = WaitForSave(writer_.ReplaceScores(scores_));
  }
  if (saved && saved->error) throw SaveError(*saved->error);
  // Saved, or kept waiting for the next start (the player would not wait).
  if (const std::optional<std::string> lost = writer_.StopAndKeep())
    std::cerr << "corvale: the high scores could not be kept for the next start: " << *lost << ".\n";
}

void TForm1::SaveUnasked() {
  // No wait for the lock: what cannot be saved now waits in this copy's own
  // file, flushed, for the next start; so does the game in progress.
  if (const std::optional<std::string> lost = writer_.StopAndKeep(GameToKeep()))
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
  Panel1->setGeometry(origin.x(), origin.y() + client_->height() - kPanelHeight, client_->width(), kPanelHeight);
  Panel1->raise();
  LayOutStatusLine();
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
}

void TForm1::ClickOn(Place place) {
  // The drag rectangle goes at every click.
  client_->HideOverlay();
  const TableState before = game_.Table();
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

void TForm1::Say(const std::string& words) { speech_ = QString::fromStdString(words); }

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
  // Back where it started, the hand is only dropped: no court cell charges
  // for a drag that came back (a second click on the source does charge).
  ClickOn(place == dragSource_ ? Place{} : place);
}

void TForm1::FormMouseMove(int X, int Y) {
  if (game_.TrackPointer(X, Y)) client_->ShowOverlay(DragRect(game_.Hand().LastX, game_.Hand().LastY), clGreen);
}

void TForm1::FormKeyPress(QChar Key) {
  const TableState before = game_.Table();
  Tell(game_.PressKey(Key.unicode(), *this), before);
}

void TForm1::FormKeyDown(Qt::Key Key, bool Repeat) {
  if (Key == Qt::Key_Escape) {
    if (game_.Hand().Dragging) DropHeldHand();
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
  cursor_.Move(arrow, game_.Table().ReserveCount);
}

// ---- the keyboard cursor, its marks, and screen readers ------------------------------

namespace {

// The fourteen grid places in reading order.
constexpr Place kGridOrder[] = {{1, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3},
                                {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
constexpr int kGridPlaces = static_cast<int>(std::size(kGridOrder));

Rect Union(const Rect& a, const Rect& b) {
  if (a.left >= a.right || a.top >= a.bottom) return b;
  if (b.left >= b.right || b.top >= b.bottom) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

Place TForm1::PlaceAt(int index) {
  if (index < kGridPlaces) return kGridOrder[index];
  return Place{static_cast<std::int16_t>(kReserveColumn), static_cast<std::int16_t>(index - kGridPlaces + 1)};
}

int TForm1::IndexOf(Place place) {
  if (place.Col == kReserveColumn) return place.Row >= 1 ? kGridPlaces + place.Row - 1 : -1;
  for (int i = 0; i < kGridPlaces; ++i)
    if (kGridOrder[i] == place) return i;
  return -1;
}

Rect TForm1::MarkRect(Place place) const {
  const int width = client_->ClientWidth();
  if (place.Col == kReserveColumn) {
    const Point at = ReservePosition(width, place.Row);
    const int height = place.Row == game_.Table().ReserveCount ? kCardHeight : kReserveStep;
    return Rect{at.x, at.y, static_cast<std::int16_t>(at.x + kCardWidth), static_cast<std::int16_t>(at.y + height)};
  }
  return Union(EmptyPlaceRect(width, place.Col, place.Row), drawing_.PlaceBounds(place.Col, place.Row));
}

int TForm1::PlaceCount() const { return kGridPlaces + game_.Table().ReserveCount; }

QString TForm1::PlaceName(int index) const {
  const Place p = PlaceAt(index);
  return QString::fromStdString(corvale::PlaceName(game_.Table(), game_.Hand(), p.Col, p.Row, game_.Dealt()));
}

QRect TForm1::PlaceRect(int index) const {
  const Rect r = MarkRect(PlaceAt(index));
  return QRect(r.left, r.top, r.Width(), r.Height());
}

int TForm1::FocusedPlace() const {
  if (!cursor_.Shown()) return -1;
  return IndexOf(Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())});
}

int TForm1::SelectedPlace() const {
  const THand& hand = game_.Hand();
  return hand.Dragging ? IndexOf(Place{hand.SrcCol, hand.SrcRow}) : -1;
}

void TForm1::BeforeEvent() {
  // What the last event said goes before anything of this one.
  announcer_->Flush();
  inEvent_ = true;
  // Every event gives up a hint or Undo to Winnable under way; the check of
  // the table in play goes on unless the event changes the table.
  GiveUpWaiting();
  if (searches_->Running() && !(showVerdict_ && SameCards(searches_->Searching(), game_.Table())))
    searches_->Cancel();
  if (hint_) hint_->sourceShown = false;
}

void TForm1::AfterEvent() {
  inEvent_ = true;
  RunSearches();
  // A hint's target stays while the hand it names is held.
  if (hint_ && !hint_->sourceShown && !game_.Hand().Dragging) ClearHint();
  cursor_.Follow(game_.Table().ReserveCount);
  // Always the running score, whatever the event was.
  ShowScore(game_.Table().Score);
  UpdateMarks();
  UpdateMoveMenu();
  Announce();
  KeepGame();
  // What the event did, once, after everything screen readers hear of the
  // places it changed; then the messages it brought.
  inEvent_ = false;
  if (!speech_.isEmpty()) announcer_->Say(std::exchange(speech_, QString()));
  for (const QString& words : std::exchange(messageWords_, {})) announcer_->Say(words);
}

void TForm1::UpdateMoveMenu() {
  Undo1->setEnabled(game_.CanUndo());
  Redo1->setEnabled(game_.CanRedo());
  Hint1->setEnabled(game_.Dealt());
  // Nothing to go back for while the table is known to be winnable; with
  // the verdict not shown the player may ask all the same.
  UndoToWinnable1->setEnabled(game_.CanUndo() && !(showVerdict_ && TableVerdict() == Verdict::Winnable));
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
  TellSteps("Undone: ", game_.Undo(*this));
}

void TForm1::Redo1Click() {
  client_->EndDrag();
  client_->HideOverlay();
  TellSteps("Redone: ", game_.Redo(*this));
}

void TForm1::TellSteps(const std::string& done, const std::vector<Step>& steps) {
  if (steps.empty()) return;
  std::string words;
  if (steps.size() == 1) {
    words = OutcomeWords(steps.front().what, steps.front().before, true);
  } else {
    words = std::to_string(steps.size()) + " steps.";
  }
  Say(done + words + ScoreWords(game_.Table().Score));
}

void TForm1::Hint1Click() {
  if (!best_) return;
  DropHeldHand();
  ClearHint();
  // The line the last hint came from, once its first step is made (or, for
  // a card to turn up, not yet), when it still wins from the table as it
  // stands: following the hints then always comes nearer to the win (a
  // fresh search could lead back and forth between two tables).
  if (!plan_.empty()) {
    for (const std::vector<SolverMove>& line : {std::vector<SolverMove>(plan_.begin() + 1, plan_.end()), plan_}) {
      TableState played = game_.Table();
      if (line.empty() || !PlayLine(played, line)) continue;
      plan_ = line;
      ShowHint(plan_.front());
      return;
    }
  }
  // Answered by what is known of the table, or by its check (the one
  // under way, when there is one), once the event ends.
  hintWaiting_ = true;
}

void TForm1::GiveUpWaiting() {
  hintWaiting_ = false;
  earlier_.reset();
  UpdateBusyPointer();
}

void TForm1::UpdateBusyPointer() {
  const bool busy = Waiting() && searches_->Running();
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

// ---- the verdict, and Undo to Winnable -------------------------------------------------

TForm1::Verdict TForm1::TableVerdict() const {
  if (!game_.Dealt()) return Verdict::Unknown;
  const Known* known = KnownOf(game_.Table());
  if (!known) return Verdict::Unknown;
  return known->result.winnable ? Verdict::Winnable : Verdict::Lost;
}

const TForm1::Known* TForm1::KnownOf(const TableState& table) const {
  const std::uint64_t digest = CardsDigest(table);
  for (auto it = known_.rbegin(); it != known_.rend(); ++it)
    if (it->digest == digest && SameCards(it->table, table)) return &*it;
  return nullptr;
}

void TForm1::Remember(const TableState& table, const SolveResult& result) {
  if (!result.decided || KnownOf(table)) return;
  if (known_.size() >= kKnownTables) known_.erase(known_.begin());
  known_.push_back(Known{table, CardsDigest(table), result});
}

void TForm1::FollowLostTables() {
  if (!game_.Dealt() || KnownOf(game_.Table())) return;
  // Back along the steps that led here, as far as they are moves of the
  // rules (a restart is none): a lost table on the way makes this one lost.
  // The table before is known but for a check cancelled on the way, or a
  // few such: a short look back is enough.
  constexpr int kLookBack = 8;
  const std::vector<Step>& steps = game_.UndoHistory();
  const TableState* at = &game_.Table();
  int looked = 0;
  for (auto it = steps.rbegin(); it != steps.rend() && looked++ < kLookBack; ++it) {
    if (it->what.kind == Outcome::Kind::Restarted || !SameCards(it->after, *at)) break;
    at = &it->before;
    if (const Known* known = KnownOf(*at)) {
      if (!known->result.winnable) {
        SolveResult lost;
        lost.winnable = false;
        Remember(game_.Table(), lost);
      }
      return;
    }
  }
}

TableState TForm1::EarlierTable(std::size_t stepsBack) const {
  const std::vector<Step>& steps = game_.UndoHistory();
  return stepsBack == 0 ? game_.Table() : steps[steps.size() - stepsBack].before;
}

void TForm1::RunSearches() {
  FollowLostTables();
  // Undo to Winnable: each earlier table it asks of, in turn, until it ends.
  while (earlier_) {
    const TableState probe = EarlierTable(static_cast<std::size_t>(earlier_->probe));
    const Known* known = KnownOf(probe);
    if (!known) {
      SearchOf(probe);
      UpdateBusyPointer();
      return;
    }
    if (!UndoToWinnableProbe(*known)) break;
  }
  if (hintWaiting_ && game_.Dealt()) {
    if (const Known* known = KnownOf(game_.Table())) {
      hintWaiting_ = false;
      const SolveResult result = known->result;
      dispatch_.Run([&] { HintFound(result); });
    }
  }
  ShowVerdict();
  if (game_.Dealt() && (showVerdict_ || hintWaiting_) && !KnownOf(game_.Table())) {
    SearchOf(game_.Table());
  } else {
    searches_->Cancel();
  }
  UpdateBusyPointer();
}

void TForm1::SearchOf(const TableState& table) {
  if (searches_->Running() && SameCards(searches_->Searching(), table)) return;
  searches_->Start(table, [this, table](const SolveResult& result) {
    Remember(table, result);
    // An event under way takes the answer up at its end.
    if (!inEvent_) AfterEvent();
  });
}

bool TForm1::UndoToWinnableProbe(const Known& known) {
  EarlierSearch& e = *earlier_;
  if (known.result.winnable) {
    e.won = e.probe;
  } else {
    e.lost = e.probe;
  }
  // Tables only get lost along moves of the rules: so the first winnable
  // table going back is found by doubling the steps, then halving between.
  long long next;
  if (e.won) {
    next = *e.won - e.lost <= 1 ? -1 : (e.lost + *e.won) / 2;
  } else if (e.lost >= e.limit) {
    next = -1;
  } else {
    next = std::min(e.limit, std::max(1LL, e.lost * 2));
  }
  if (next >= 0) {
    e.probe = next;
    return true;
  }
  const std::optional<long long> won = e.won;
  earlier_.reset();
  QString note;
  if (!won) {
    note = QStringLiteral("No earlier table of this game can be won");
  } else if (*won == 0) {
    note = QStringLiteral("This game can still be won as it stands");
  } else {
    client_->EndDrag();
    client_->HideOverlay();
    ClearHint();
    TellSteps("Undone to a table that can be won: ", game_.UndoSteps(static_cast<std::size_t>(*won), *this));
    return false;
  }
  verdictNote_.emplace(game_.Table(), note);
  SetMessage(Message::Verdict, note);
  return false;
}

void TForm1::ShowVerdict() {
  // Undo to Winnable's answer stays while its table does.
  if (verdictNote_ && SameCards(verdictNote_->first, game_.Table()) && game_.Dealt()) return;
  verdictNote_.reset();
  SetMessage(Message::Verdict, showVerdict_ && TableVerdict() == Verdict::Lost ? kLostText : QString());
}

void TForm1::UndoToWinnable1Click() {
  if (!game_.Dealt()) return;
  DropHeldHand();
  // The steps back reach no further than the last restart: each restart
  // begins again at the table dealt, the first of the steps after it.
  const std::vector<Step>& steps = game_.UndoHistory();
  long long limit = 0;
  for (auto it = steps.rbegin(); it != steps.rend() && it->what.kind != Outcome::Kind::Restarted; ++it) ++limit;
  earlier_ = EarlierSearch{-1, std::nullopt, limit, 0};
}

void TForm1::ShowWhetherWinnable1Click() {
  showVerdict_ = ShowWhetherWinnable1->isChecked();
  if (settings_) settings_->SetFlag("ShowWhetherWinnable", showVerdict_);
  Say(showVerdict_ ? "Show whether winnable: on." : "Show whether winnable: off.");
}

void TForm1::HintFound(const SolveResult& result) {
  if (!result.winnable || result.line.empty()) {
    plan_.clear();
    dialogs_.ShowMessage(QStringLiteral("This game can no longer be won."));
    return;
  }
  plan_ = result.line;
  ShowHint(plan_.front());
}

void TForm1::ShowHint(const SolverMove& first) {
  Hint hint;
  hint.source = Place{first.from.col, first.from.row};
  const TableState& table = game_.Table();
  const bool turn = first.from.col != kReserveColumn && table.At(first.from.col, first.from.row).IsStack &&
                    !table.At(first.from.col, first.from.row).FaceUp;
  if (!turn) hint.target = Place{first.to.col, first.to.row};
  hint.text = QString::fromStdString(HintName(table, first.from.col, first.from.row, turn ? 0 : first.to.col,
                                              first.to.row));
  hint_ = hint;
  if (cursor_.Shown()) cursor_.MoveTo(hint.source.Col, hint.source.Row);
  Panel1->setToolTip(hint.text);
  // Heard even when the cursor stands on the hinted place already.
  Say(hint.text.toStdString());
}

void TForm1::ClearHint() {
  if (!hint_) return;
  hint_.reset();
  Panel1->setToolTip(QString());
}

void TForm1::WinnableDealsOnly1Click() {
  winnableOnly_ = WinnableDealsOnly1->isChecked();
  if (settings_) settings_->SetFlag("WinnableDealsOnly", winnableOnly_);
  Say(winnableOnly_ ? "Winnable deals only: on." : "Winnable deals only: off.");
}

bool TForm1::WinnableWithinBudget(const TableState& table) {
  const SolveResult r = dealSolver_.Solve(table, {}, SolveLimits{kWinnableDealBudget, nullptr});
  Remember(table, r);  // the new deal's verdict is known at once
  return r.decided && r.winnable;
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
  client_->SetMarks(std::move(marks));
}

void TForm1::Announce() {
  std::vector<QString> names;
  names.reserve(static_cast<std::size_t>(PlaceCount()));
  for (int i = 0; i < PlaceCount(); ++i) names.push_back(PlaceName(i));
  // Reserve cards that went or came first: the run of cards that differs
  // between the reserve as it was told and as it is.
  const TableState& table = game_.Table();
  std::vector<TCard> reserve(table.Deck.begin(), table.Deck.begin() + table.ReserveCount);
  const std::size_t shorter = std::min(reserve.size(), spokenReserve_.size());
  std::size_t same = 0, sameEnd = 0;
  while (same < shorter && reserve[same] == spokenReserve_[same]) ++same;
  while (sameEnd < shorter - same &&
         reserve[reserve.size() - 1 - sameEnd] == spokenReserve_[spokenReserve_.size() - 1 - sameEnd])
    ++sameEnd;
  const int went = static_cast<int>(spokenReserve_.size() - same - sameEnd);
  const int came = static_cast<int>(reserve.size() - same - sameEnd);
  if (went > 0 || came > 0) {
    const int from = kGridPlaces + static_cast<int>(same);
    const auto at = [from](std::vector<QString>& v) { return v.begin() + from; };
    client_->AccessiblePlacesChanged(from, std::vector<QString>(at(spoken_), at(spoken_) + went), came);
    spoken_.erase(at(spoken_), at(spoken_) + went);
    spoken_.insert(at(spoken_), at(names), at(names) + came);
    // What was told of places after them is told of the place they moved to.
    const auto follow = [&](int& index) {
      if (index >= from + went) index += came - went;
      else if (index >= from) index = -1;
    };
    follow(spokenSelected_);
    follow(spokenFocus_);
  }
  spokenReserve_ = std::move(reserve);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != spoken_[i]) client_->AccessibleNameChanged(static_cast<int>(i));
  spoken_ = std::move(names);
  const int selected = SelectedPlace();
  if (selected != spokenSelected_) {
    if (spokenSelected_ >= 0) client_->AccessibleSelectionChanged(spokenSelected_, false);
    if (selected >= 0) client_->AccessibleSelectionChanged(selected, true);
    spokenSelected_ = selected;
  }
  const int focused = FocusedPlace();
  if (focused != spokenFocus_) {
    spokenFocus_ = focused;
    client_->AccessibleFocusChanged();
  }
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
  plan_.clear();
  // With Winnable Deals Only a deal is kept only once a winning line of it
  // is found; else the next random values shuffle anew.
  shuffles_ = 0;
  TableState dealt = game_.Table();
  do {
    DealTable(dealt, random_);
    ++shuffles_;
  } while (winnableOnly_ && !WinnableWithinBudget(dealt));
  game_.Deal(dealt, NewIdentity());
  FormResize();
  Say("New deal.");
}

void TForm1::EndGame(bool Won) {
  if (!best_) {
    // Whatever happened before the first deal does not count as a game.
    SetBest(0);
    Deal();
    return;
  }
  const std::int32_t score = game_.Table().Score;
  // The status line shows the score the message reports, unfloored; no
  // hint mark stays on the table of a game that has ended.
  ShowScore(score);
  ClearHint();
  plan_.clear();
  UpdateMarks();
  // A game counts when it ends: won, or dealt anew after a step was made
  // in it (one undone since too). A deal of a game never played is none.
  if (Won || game_.Played()) {
    const GameEnd end{Won ? GameEnd::Kind::Won : GameEnd::Kind::Lost, game_.Id(), std::time(nullptr), score};
    record_.push_back(end);
    writer_.RecordEnd(end);
  }
  const bool newBest = IsNewPersonalBest(*best_, score);
  if (newBest) SetBest(score);
  dialogs_.ShowMessage(QString::fromStdString(EndGameMessage(Won, score, newBest)));
  if (Qualifies(scores_, score)) {
    const QString name = dialogs_.InputBox(QStringLiteral("Congrats!"),
                                           QStringLiteral("You got a high score.  Please enter your name."),
                                           QStringLiteral("joe"));
    // In the table at once; waiting in this copy's own file, flushed, a
    // moment later, and then merged into the stored table, off the event
    // thread. A failure is reported when it comes, and the game goes on.
    const PendingEntry entry{ShortString::From(ToWindows1252(name)), score, NewIdentity()};
    InsertHighScore(scores_, entry.name, entry.score, entry.identity);
    recorded_.push_back({writer_.Record(entry), entry});
    if (Form2) dialogs_.ShowModal(*Form2);
  }
  Deal();
}

void TForm1::Deal1Click() { EndGame(false); }

void TForm1::Restart1Click() {
  client_->EndDrag();
  client_->HideOverlay();
  ClearHint();
  if (game_.Restart(*this)) Say("Restarted: the deal as it was dealt." + ScoreWords(game_.Table().Score));
}

void TForm1::Statistics1Click() {
  if (StatisticsForm) dialogs_.ShowModal(*StatisticsForm);
}

void TForm1::ResetStatistics() {
  if (!dialogs_.AskYesNo(QStringLiteral("Reset the statistics? Every game counted so far is cleared from them.")))
    return;
  const GameEnd reset{GameEnd::Kind::Reset, NewIdentity(), std::time(nullptr), 0};
  record_.push_back(reset);
  writer_.RecordEnd(reset);
  announcer_->Say(QStringLiteral("The statistics are reset."));
}

// ---- the game kept for the next start --------------------------------------------------

void TForm1::SetKeepGames(bool keep) {
  keepGames_ = keep;
  if (keep && !gameSlots_) gameSlots_.emplace(kSlotsFileName);
}

void TForm1::ResumeGame() {
  SetKeepGames(true);
  std::vector<std::string> problems;
  std::optional<GameSlots::Taken> taken = gameSlots_->TakeNewest(problems);
  for (const std::string& problem : problems) dialogs_.ShowMessage(QString::fromStdString(problem));
  if (!taken) return;
  // As it was: the table, the score, Undo and Redo; no hand held, the
  // cursor hidden, no hint. Its end is reported as any game's: the best
  // since this start is 0.
  game_ = std::move(taken->game);
  cursor_.Hide();
  ClearHint();
  plan_.clear();
  SetBest(0);
  keptText_ = WriteGameFile(game_, 0);
  FormResize();
  Say("Your last game, resumed." + ScoreWords(game_.Table().Score));
  AfterEvent();
}

std::optional<DataWriter::KeptGame> TForm1::GameToKeep() {
  if (!keepGames_ || !game_.Dealt()) return std::nullopt;
  const int slot = gameSlots_->SlotForKeeping();
  if (!slot) return std::nullopt;
  Game kept = game_;
  kept.DropHand();  // a held hand is not kept
  // Written in milliseconds: of two games closed in one second, the later is resumed first.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return DataWriter::KeptGame{slot, WriteGameFile(kept, now.count())};
}

void TForm1::KeepGame() {
  // After every event that changed the game: then a copy that ends however
  // it ends (a kill, a lost display) leaves its game for the next start.
  if (!keepGames_ || !game_.Dealt()) return;
  Game kept = game_;
  kept.DropHand();
  std::string now = WriteGameFile(kept, 0);
  if (now == keptText_) return;
  if (const std::optional<DataWriter::KeptGame> game = GameToKeep()) {
    keptText_ = std::move(now);
    writer_.KeepGame(game->slot, game->text);
  }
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

// corvale-trace: runs the real game on Qt's offscreen platform, fed by a
// script of events, and prints what a player would see.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/quit_signals.h"
#include "platform/recordfile.h"
#include "scores/datafiles.h"
#include "scores/statistics.h"
#include "platform/scripted_dialogs.h"
#include "platform/text.h"
#include "tools/script.h"
#include "windows/solver_worker.h"
#include "windows/program.h"

namespace corvale::trace {
namespace {

constexpr int kExitMalformed = 2;

// A slow disk, saves held at known points, a folder flush that fails and
// locks that fail, for the tests of copies saving at once: every flush of
// the data files takes `fsyncDelay` longer; the next save, once it holds
// the save lock, waits at its first write (`holdInSave`), or just before
// its rename of "corvale.dat" (`holdBeforeRename`) or just after it, before
// the folder is flushed (`holdAfterRename`), until a byte can be read from
// the named FIFO; the next flush of the folder after a rename of
// "corvale.dat" fails (`failFolderFlush`); every flock, or every byte-range
// lock, fails as where the system has no locks (`failFlock`, `failFcntl`).
struct SlowDisk {
  static inline std::chrono::milliseconds fsyncDelay{0};
  static inline std::string holdInSave;
  static inline std::string holdBeforeRename;
  static inline std::string holdAfterRename;
  static inline std::atomic<bool> failFolderFlush{false};
  static inline std::atomic<bool> failFlock{false};  // every flock as on a file system without the lock service
  static inline std::atomic<bool> failFcntl{false};  // every byte-range lock likewise
  static inline std::atomic<bool> renamedTable{false};  // the last rename was of "corvale.dat"
  static inline std::mutex mutex;
  static inline std::set<int> folders;  // open descriptors of folders

  // Opening blocks until the test opens the other end: then it knows that
  // this copy is there.
  static void WaitAt(std::string& fifo) {
    const std::string name = std::exchange(fifo, std::string());
    const int wait = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (wait >= 0) {
      while (::read(wait, &byte, 1) < 0 && errno == EINTR) {
      }
      ::close(wait);
    }
  }
  static int Open(const char* path, int flags, unsigned mode) {
    const int fd = RealRecordFileCalls().open(path, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY)) {
      const std::lock_guard<std::mutex> hold(mutex);
      folders.insert(fd);
    }
    return fd;
  }
  static int Close(int fd) {
    {
      const std::lock_guard<std::mutex> hold(mutex);
      folders.erase(fd);
    }
    return RealRecordFileCalls().close(fd);
  }
  static int Fsync(int fd) {
    if (fsyncDelay.count() > 0) std::this_thread::sleep_for(fsyncDelay);
    bool folder = false;
    {
      const std::lock_guard<std::mutex> hold(mutex);
      folder = folders.count(fd) > 0;
    }
    if (folder && renamedTable.exchange(false) && failFolderFlush.exchange(false)) {
      errno = EIO;
      return -1;
    }
    return RealRecordFileCalls().fsync(fd);
  }
  static long Write(int fd, const void* data, std::size_t size) {
    if (SaveLock::HeldHere() && !holdInSave.empty()) WaitAt(holdInSave);
    return RealRecordFileCalls().write(fd, data, size);
  }
  static int Rename(const char* from, const char* to) {
    const bool table = std::string(to) == kScoresFileName;
    if (!holdBeforeRename.empty() && table) WaitAt(holdBeforeRename);
    const int result = RealRecordFileCalls().rename(from, to);
    renamedTable = table && result == 0;
    if (!holdAfterRename.empty() && table && result == 0) WaitAt(holdAfterRename);
    return result;
  }
  static int Flock(int fd, int operation) {
    if (failFlock) {
      errno = ENOLCK;
      return -1;
    }
    return RealRecordFileCalls().flock(fd, operation);
  }
  static int LockRange(int fd, int command, void* range) {
    if (failFcntl) {
      errno = ENOLCK;
      return -1;
    }
    return RealRecordFileCalls().lockRange(fd, command, range);
  }
  static void Install() {
    static RecordFileCalls calls = [] {
      RecordFileCalls c = RealRecordFileCalls();
      c.open = Open;
      c.close = Close;
      c.fsync = Fsync;
      c.write = Write;
      c.rename = Rename;
      c.flock = Flock;
      c.lockRange = LockRange;
      return c;
    }();
    SetRecordFileCalls(&calls);
  }
};

// Qt's own notices about the offscreen platform say nothing about the game.
void QuietPlatformNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints")) || message.startsWith(QLatin1String("QStandardPaths:")))
    return;
  std::cerr << qPrintable(qFormatLogMessage(type, QMessageLogContext(), message)) << '\n';
}

class Driver {
 public:
  Driver() {
    dialogs_.Log = [](const std::string& line) { std::cout << line << '\n'; };
    program_ = std::make_unique<Program>(dialogs_, random_);
    dialogs_.OnShowModal = [this](QDialog& form) { PlayDialog(form); };
    TForm1& form = program_->Form1;
    // Table pixels are client pixels here, whatever the size or setting,
    // so that every script keeps its meaning.
    form.Client().SetFixedZoom(1);
    // Moves (once `animate on`) run on the script's own clock (`advance`).
    form.Client().SetClock(&clock_);
    form.SetClientSize(640, 480);
    form.show();
    Settle();
    Resize(640, 480);
    // The writer's start-up work (taking over what copies that ended left
    // waiting, reading the statistics) is settled before the first command,
    // as every command's is after it.
    WaitForSaves();
  }

  void SaveUnasked() { program_->Form1.SaveUnasked(); }

  // Runs one command; false once the main window has closed.
  bool Run(const Command& c) {
    TForm1& form = program_->Form1;
    switch (c.kind) {
      case Command::Size: Resize(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1])); break;
      case Command::Random:
        for (long long v : c.numbers) random_.Queue(static_cast<int>(v));
        break;
      case Command::Seed: random_.Seed(static_cast<std::uint32_t>(c.numbers[0])); break;
      case Command::Deck:
        for (int v : c.values) random_.Queue(v);
        break;
      case Command::Deal: form.Deal1->trigger(); break;
      case Command::Click: Click(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1])); break;
      case Command::Move: Move(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1])); break;
      case Command::Drag:
        Drag(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]), static_cast<int>(c.numbers[2]),
             static_cast<int>(c.numbers[3]));
        break;
      case Command::Key: Key(QString::fromStdString(c.text)); break;
      case Command::Answer: dialogs_.QueueInput(QString::fromStdString(c.text)); break;
      case Command::Cancel: dialogs_.QueueInput(std::nullopt); break;
      case Command::Yes: dialogs_.QueueYesNo(true); break;
      case Command::No: dialogs_.QueueYesNo(false); break;
      case Command::Back:
        backPath_ = QString::fromStdString(c.text);
        form.Deck1->trigger();
        break;
      case Command::HighScores: form.HighScores1->trigger(); break;
      case Command::Close:
        if (form.close()) return false;
        break;
      case Command::Dump: Dump(); break;
      case Command::Png:
      case Command::PngShown: {
        const QImage picture = c.kind == Command::Png ? form.Client().Composed() : form.Client().Shown();
        if (!picture.save(QString::fromStdString(c.text), "PNG"))
          std::cerr << "corvale-trace: line " << c.line << ": cannot write " << c.text << '\n';
        break;
      }
      case Command::Press: Press(c.text); break;
      case Command::Undo: form.Undo1->trigger(); break;
      case Command::Redo: form.Redo1->trigger(); break;
      case Command::Hint: Hint(); break;
      case Command::Winnable:
        if (form.WinnableDealsOnly1->isChecked() != (c.text == "on")) form.WinnableDealsOnly1->trigger();
        break;
      case Command::Verdict:
        if (form.ShowWhetherWinnable1->isChecked() != (c.text == "on")) form.ShowWhetherWinnable1->trigger();
        break;
      case Command::Faces: (c.text == "large" ? form.Large1 : form.Classic1)->trigger(); break;
      case Command::FourColour:
        if (form.FourColourSuits1->isChecked() != (c.text == "on")) form.FourColourSuits1->trigger();
        break;
      case Command::Animate:
        if (form.AnimateMoves1->isChecked() != (c.text == "on")) form.AnimateMoves1->trigger();
        break;
      case Command::HeldCard:
        if (form.ShowHeldCard1->isChecked() != (c.text == "on")) form.ShowHeldCard1->trigger();
        break;
      case Command::Advance: clock_.Advance(static_cast<int>(c.numbers[0])); break;
      case Command::RightClick: Click(static_cast<int>(c.numbers[0]), static_cast<int>(c.numbers[1]), Qt::RightButton); break;
      case Command::AskBeforeDealing:
        if (form.AskBeforeDealing1->isChecked() != (c.text == "on")) form.AskBeforeDealing1->trigger();
        break;
      case Command::DealNumber: form.SelectNextDeal(static_cast<std::uint32_t>(c.numbers[0])); break;
      case Command::UndoToWinnable:
        form.UndoToWinnable1->trigger();
        WaitForSearches();
        break;
      case Command::Pictures: WritePictures(QString::fromStdString(c.text), c.line); break;
      case Command::RedrawCheck: RedrawCheck(); break;
      case Command::FsyncDelay:
        SlowDisk::fsyncDelay = std::chrono::milliseconds(c.numbers[0]);
        SlowDisk::Install();
        break;
      case Command::HoldInSave:
        SlowDisk::holdInSave = c.text;
        SlowDisk::Install();
        break;
      case Command::HoldBeforeRename:
        SlowDisk::holdBeforeRename = c.text;
        SlowDisk::Install();
        break;
      case Command::HoldAfterRename:
        SlowDisk::holdAfterRename = c.text;
        SlowDisk::Install();
        break;
      case Command::FailFolderFlush:
        SlowDisk::failFolderFlush = true;
        SlowDisk::Install();
        break;
      case Command::QuitWaiting: dialogs_.QueueQuitWaiting(); break;
      case Command::FailLocks:
        SlowDisk::failFlock = c.text != "fcntl";
        SlowDisk::failFcntl = c.text != "flock";
        SlowDisk::Install();
        break;
      case Command::Journalled:
        // Once this line is printed, everything so far is in this copy's
        // own flushed files: a kill from here on loses none of it.
        while (!form.Writer().WaitJournalled(std::chrono::milliseconds(20))) Settle();
        std::cout << "journalled\n";
        break;
      case Command::Restart: form.Restart1->trigger(); break;
      case Command::Statistics: PrintStatistics(); break;
      case Command::ResetStatistics: form.ResetStatistics(); break;
      case Command::CloseKeep:
        form.KeepGames();
        if (form.close()) return false;
        break;
      case Command::Resume: form.ResumeGame(); break;
      case Command::Wait: {
        std::string fifo = c.text;
        SlowDisk::WaitAt(fifo);
        break;
      }
    }
    Settle();
    WaitForSaves();
    return true;
  }

 private:
  static void Settle() { QCoreApplication::processEvents(); }

  // The saves of the data files run beside the game: each command's are
  // done (or wait for another copy's lock, and said so) before the next
  // command, so that what a script prints is the same at every run.
  void WaitForSaves() {
    DataWriter& saves = program_->Form1.Writer();
    while (!saves.WaitSettled(std::chrono::milliseconds(20))) Settle();
    Settle();
  }

  ClientArea& Client() { return program_->Form1.Client(); }

  // Until the worker has answered what the window waits for (a hint, Undo
  // to Winnable) and the check of the table in play. Each answer is taken
  // up on this thread, and may start the next search; what waits with no
  // search under way would wait for ever, and is not waited for.
  void WaitForSearches() {
    TForm1& form = program_->Form1;
    while (form.Searches().Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Settle();
  }

  void Resize(int width, int height) {
    program_->Form1.SetClientSize(width, height);
    // The window system answers the resize with events; wait for them.
    for (int i = 0; i < 100 && (Client().width() != width || Client().height() != height); ++i) Settle();
  }

  // A press and a release at client position (x, y). A real click always
  // lies inside the client area, so a point outside it is first moved to the
  // nearest pixel inside, which the hit test puts in the same place.
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF inside(std::clamp(x, 0, Client().width() - 1), std::clamp(y, 0, Client().height() - 1));
    const QPointF global = Client().mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&Client(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Client(), &release);
  }

  // A press at (x1, y1), moved inside the client area like a click's, then
  // movement to (x2, y2) in four steps with the button held, and the
  // release there, wherever that is (outside the client area too).
  void Drag(int x1, int y1, int x2, int y2) {
    const QPointF from(std::clamp(x1, 0, Client().width() - 1), std::clamp(y1, 0, Client().height() - 1));
    const QPointF to(x2, y2);
    QMouseEvent press(QEvent::MouseButtonPress, from, Client().mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&Client(), &press);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
      const QPointF at = from + (to - from) * i / kSteps;
      QMouseEvent move(QEvent::MouseMove, at, Client().mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&Client(), &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, Client().mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&Client(), &release);
  }

  void Move(int x, int y) {
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, Client().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Client(), &move);
  }

  // The Hint command, and its answer once the search has ended: the place
  // to click first and, for a move, where to put the hand.
  void Hint() {
    TForm1& form = program_->Form1;
    form.Hint1->trigger();
    WaitForSearches();
    if (const auto& hint = form.ShownHint()) {
      std::cout << "hint " << hint->source.Col << ' ' << hint->source.Row;
      if (hint->target) std::cout << " -> " << hint->target->Col << ' ' << hint->target->Row;
      std::cout << '\n';
    }
  }

  // A key of the keyboard cursor, pressed and let go.
  void Press(const std::string& name) {
    static const std::pair<const char*, Qt::Key> kKeys[] = {
        {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
    for (const auto& [word, key] : kKeys) {
      if (name != word) continue;
      const QString text = key == Qt::Key_Return ? QStringLiteral("\r")
                           : key == Qt::Key_Enter ? QStringLiteral("\r")
                           : key == Qt::Key_Space ? QStringLiteral(" ")
                           : key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                   : QString();
      QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, text);
      QCoreApplication::sendEvent(&Client(), &press);
      QKeyEvent release(QEvent::KeyRelease, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier, text);
      QCoreApplication::sendEvent(&Client(), &release);
    }
  }

  void Key(const QString& character) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QCoreApplication::sendEvent(&Client(), &press);
  }

  // The table as it stands against a full redraw of the same state: the
  // number of pixels that differ (the picture is the full redraw after).
  void RedrawCheck() {
    const QImage before = Client().Picture().copy();
    program_->Form1.ArenaUpdate();
    const QImage& after = Client().Picture();
    long differ = 0;
    for (int y = 0; y < after.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
      for (int x = 0; x < after.width(); ++x) differ += a[x] != b[x];
    }
    std::cout << "redraw " << differ << '\n';
  }

  void PlayDialog(QDialog& form) {
    if (auto* scores = qobject_cast<TForm2*>(&form)) {
      for (const QString& line : scores->Lines()) std::cout << "memo " << Quoted(line) << '\n';
    } else if (auto* deck = qobject_cast<TDeckForm*>(&form)) {
      // A name the dialog refuses is reported (the message is printed), and
      // the dialog, left open by it, is cancelled.
      deck->Edit1->setText(backPath_);
      deck->OKBtn->click();
      if (!deck->Accepted()) deck->CancelBtn->click();
    }
  }

  void Dump() {
    const TForm1& form = program_->Form1;
    const TableState& t = form.Table();
    const THand& h = form.Hand();
    if (form.ShowsWhetherWinnable()) {
      WaitForSearches();
      const TForm1::Verdict verdict = form.TableVerdict();
      std::cout << "verdict "
                << (verdict == TForm1::Verdict::Winnable ? "winnable" : verdict == TForm1::Verdict::Lost ? "lost" : "unknown")
                << '\n';
      std::cout << "status-message " << Quoted(form.MessageCaption()) << '\n';
    }
    if (const auto number = form.CurrentGame().DealNumber(); number && form.CurrentGame().Dealt()) {
      std::cout << "deal-number " << *number << '\n';
    } else {
      std::cout << "deal-number none\n";
    }
    std::cout << "score " << t.Score << '\n';
    std::cout << "panel " << Quoted(program_->Form1.ScoreCaption()) << '\n';
    std::cout << "label " << Quoted(program_->Form1.BestCaption()) << '\n';
    std::cout << "hand " << h.Dragging << ' ' << CardText(h.HandBase) << ' ' << CardText(h.HandTop) << ' '
              << h.SrcCol << ' ' << h.SrcRow << '\n';
    if (const auto drag = program_->Form1.DragCentre()) {
      std::cout << "drag " << drag->x << ' ' << drag->y << '\n';
    } else {
      std::cout << "drag none\n";
    }
    if (const KeyboardCursor& cursor = form.Cursor(); cursor.Shown()) {
      std::cout << "cursor " << cursor.Col() << ' ' << cursor.Row() << '\n';
    } else {
      std::cout << "cursor none\n";
    }
    std::cout << "reserve " << t.ReserveCount;
    for (int i = 1; i <= t.ReserveCount; ++i) std::cout << ' ' << CardText(t.Deck[i]);
    std::cout << '\n';
    for (int col = 1; col <= 4; ++col) {
      for (int row = 1; row <= 4; ++row) {
        const TPile& p = t.At(col, row);
        std::cout << "pile " << col << ' ' << row << ' ' << p.Empty << p.FaceUp << p.Outline << p.IsStack << " top "
                  << CardText(p.Top) << " base " << CardText(p.Base) << " index " << int{p.TopIndex} << " cards";
        if (p.IsStack && p.TopIndex >= 1 && p.TopIndex <= 6)
          for (int k = p.TopIndex; k <= 6; ++k) std::cout << ' ' << CardText(p.Cards[k]);
        std::cout << '\n';
      }
    }
    std::cout << "scores\n";
    for (int k = 1; k <= 10; ++k) {
      const THighScore& e = form.Scores()[k];
      std::cout << "entry " << k << ' ' << e.Score << ' ' << Quoted(FromWindows1252(e.Name.View())) << '\n';
    }
    std::cout << "end\n";
  }

  void PrintStatistics() {
    const Statistics s = Summarize(program_->Form1.Record());
    std::cout << "statistics played " << s.played << " won " << s.won << " current "
              << (s.current > 0 ? "+" : "") << s.current << " longest-won " << s.longestWon << " longest-lost "
              << s.longestLost << " best " << (s.best ? std::to_string(*s.best) : std::string("none")) << '\n';
  }

  void WritePictures(const QString& folder, int line) {
    const Pictures& p = program_->Form1.Images();
    const std::pair<const char*, const TBitmap*> pictures[] = {
        {"FaceImage", &p.FaceImage}, {"BlankImage", &p.BlankImage}, {"Image1", &p.Image1}, {"Image2", &p.Image2},
        {"Image3", &p.Image3},       {"Image4", &p.Image4},         {"NumPic", &p.NumPic}};
    QDir().mkpath(folder);
    for (const auto& [name, bitmap] : pictures) {
      const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
      if (!bitmap->Image().save(path, "PNG"))
        std::cerr << "corvale-trace: line " << line << ": cannot write " << path.toStdString() << '\n';
    }
  }

  ScriptedDialogs dialogs_;
  ScriptedRandom random_;
  SteppedClock clock_;  // outlives the program, whose client area runs on it
  std::unique_ptr<Program> program_;
  QString backPath_;
};

}  // namespace
}  // namespace corvale::trace

int main(int argc, char* argv[]) {
  using namespace corvale::trace;
  if (argc > 2) {
    std::cerr << "usage: corvale-trace [SCRIPT]\n";
    return kExitMalformed;
  }
  std::ifstream file;
  if (argc == 2) {
    file.open(argv[1]);
    if (!file) {
      std::cerr << "corvale-trace: cannot read " << argv[1] << '\n';
      return kExitMalformed;
    }
  }
  std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;

  // The whole script is read and checked before the game starts, so a
  // malformed line never leaves a half-played run behind.
  std::vector<Command> commands;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      auto c = ParseLine(line, number);
      if (c && c->kind == Command::Resume && !commands.empty())
        throw std::invalid_argument("resume must be the script's first command");
      if (c) commands.push_back(std::move(*c));
    } catch (const std::invalid_argument& e) {
      std::cerr << "corvale-trace: line " << number << ": " << e.what() << '\n';
      return kExitMalformed;
    }
  }

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotices);
  QApplication app(argc, argv);
  corvale::StartApplication();
  std::cout.setf(std::ios::unitbuf);
  Driver driver;
  // A signal ends the copy as it ends the game: what it holds is kept, at
  // once (handled whenever the driver waits for the game's events).
  corvale::QuitSignals quit([&driver](int) {
    driver.SaveUnasked();
    std::fflush(nullptr);
    ::_exit(0);
  });
  for (const Command& c : commands)
    if (!driver.Run(c)) break;
  return 0;
}

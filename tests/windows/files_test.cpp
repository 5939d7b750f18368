// The data files and the card back, seen from the running program.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "pictures/pictures.h"
#include "platform/qt_dialogs.h"
#include "scores/datafiles.h"
#include "platform/recordfile.h"
#include "tests/support/unwritable.h"
#include "tests/windows/program_fixture.h"

namespace corvale {

namespace {

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Ten default entries, or the first one named and scoring 77.
QByteArray ScoresFile(const char* firstName = nullptr) {
  TScores scores;
  SetDefaults(scores);
  if (firstName) {
    scores[1].Name = ShortString::From(firstName);
    scores[1].Score = 77;
  }
  QByteArray bytes;
  for (const THighScore& e : scores) {
    const ScoreRecord r = EncodeScore(e);
    bytes.append(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
  }
  return bytes;
}

QByteArray BackFileFor(const QString& path) {
  const BackRecord r = EncodeBack(ShortString::From(QFile::encodeName(path).toStdString()));
  return QByteArray(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size()));
}

// A bitmap of four coloured quarters, saved by Qt (a 40-byte header).
QString MakeBitmap(const QString& path, QRgb topLeft = 0xFFFF0000u) {
  QImage picture(20, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      picture.setPixel(x, y, x < 10 ? (y < 10 ? topLeft : 0xFF00FF00u) : (y < 10 ? 0xFF0000FFu : 0xFFFFFF00u));
  if (!picture.save(path, "BMP")) qFatal("cannot write a bitmap");
  return path;
}

bool FrameRingUnchanged(const QImage& back, const QImage& builtIn) {
  for (int x = 0; x < 55; ++x)
    if (back.pixel(x, 0) != builtIn.pixel(x, 0) || back.pixel(x, 79) != builtIn.pixel(x, 79)) return false;
  for (int y = 0; y < 80; ++y)
    if (back.pixel(0, y) != builtIn.pixel(0, y) || back.pixel(54, y) != builtIn.pixel(54, y)) return false;
  return true;
}

// Plays the card-back dialog: types `text` and presses OK (or Cancel).
void AnswerDeckDialog(ProgramFixture& f, const QString& text, bool ok = true) {
  f.dialogs.OnShowModal = [text, ok](QDialog& form) {
    auto* deck = qobject_cast<TDeckForm*>(&form);
    if (!deck) return;
    deck->Edit1->setText(text);
    (ok ? deck->OKBtn : deck->CancelBtn)->click();
  };
}

// Reads of the record files fail with EIO while one of these lives.
class UnreadableFiles {
 public:
  UnreadableFiles() {
    calls_ = RealRecordFileCalls();
    calls_.read = [](int, void*, std::size_t) -> long {
      errno = EIO;
      return -1;
    };
    previous_ = SetRecordFileCalls(&calls_);
  }
  ~UnreadableFiles() { SetRecordFileCalls(previous_); }

 private:
  RecordFileCalls calls_{};
  const RecordFileCalls* previous_ = nullptr;
};

const char* const kReplaceQuestion =
    "question \"The high scores in corvale.dat could not be read when the game started, so saving now would "
    "replace them. Replace them?\"";
const char* const kReplaceLaterQuestion =
    "question \"The high scores in corvale.dat could not be read at the last save, so saving now would "
    "replace them. Replace them?\"";

// Another program that holds the save lock's file and the stored table's
// own lock, as anyone who may read the folder can, until it is told to let
// go (or, so that a game that waited on them itself is not stuck for good,
// a long while has passed).
class ForeignHolder {
 public:
  ForeignHolder() {
    if (!QFile::exists(kScoresFileName)) Put(kScoresFileName, ScoresFile());
    std::promise<void> held;
    std::future<void> ready = held.get_future();
    thread_ = std::thread([this, held = std::move(held)]() mutable {
      const int lock = ::open(kLockFileName, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
      const int table = ::open(kScoresFileName, O_RDONLY | O_CLOEXEC);
      ::flock(lock, LOCK_EX);
      ::flock(table, LOCK_EX);
      holding_ = true;
      held.set_value();
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait_for(hold, std::chrono::seconds(20), [&] { return released_; });
      holding_ = false;
      ::close(table);
      ::close(lock);
    });
    ready.wait();
  }
  ~ForeignHolder() {
    Release();
    thread_.join();
  }
  void Release() {
    const std::lock_guard<std::mutex> hold(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool Holding() const { return holding_; }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::atomic<bool> holding_{false};
};

const QString kWaitingMessage =
    QStringLiteral("High scores are waiting to be saved: another copy holds the score file.");

}  // namespace

class FilesTest : public QObject {
  Q_OBJECT

 private slots:
  void noFilesMeansDefaultsAndTheFirstCloseWritesThem() {
    ProgramFixture f;
    QVERIFY(f.dialogs.Lines.empty());
    QVERIFY(f.form().close());
    QCOMPARE(Contents(kScoresFileName).size(), 2580);
    QCOMPARE(Contents(kScoresFileName), ScoresFile());
    QVERIFY(!QFile::exists(kBackFileName));
  }

  void storedScoresAreReadAtStartAndWrittenBackAtClose() {
    ProgramFixture f(true, [] { Put(kScoresFileName, ScoresFile("kept")); });
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("kept"));
    f.form().HighScores1->trigger();
    QCOMPARE(f.program->Form2.Lines().front(), QStringLiteral("kept    77"));
    QVERIFY(f.form().close());
    QCOMPARE(Contents(kScoresFileName), ScoresFile("kept"));
  }

  void anEmptyScoreFileIsReportedAndRewrittenWholeAtClose() {
    ProgramFixture f(true, [] { Put(kScoresFileName, ""); });
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"error \"Read beyond end of file.\""});
    QVERIFY(f.form().close());
    QCOMPARE(Contents(kScoresFileName).size(), 2580);
  }

  void theRememberedBackIsAppliedAtStart() {
    ProgramFixture f(true, [] {
      Put(kBackFileName, BackFileFor(MakeBitmap(QDir::current().filePath("back.bmp"))));
    });
    QVERIFY(f.dialogs.Lines.empty());
    const QImage back = f.form().Images().FaceImage.Image();
    const QImage builtIn = LoadBuiltIn(BuiltInPicture::Face);
    QVERIFY(FrameRingUnchanged(back, builtIn));
    // Stretched over 53 x 78: the quarters, and the corners inside the ring
    // keep the picture's own colours on this path.
    QCOMPARE(back.pixel(1, 1), 0xFFFF0000u);
    QCOMPARE(back.pixel(53, 1), 0xFF0000FFu);
    QCOMPARE(back.pixel(1, 78), 0xFF00FF00u);
    QCOMPARE(back.pixel(53, 78), 0xFFFFFF00u);
    QCOMPARE(back.pixel(20, 30), 0xFFFF0000u);
  }

  void aRememberedBackThatIsGoneMeansTheBuiltInOneSilently() {
    const QByteArray record = BackFileFor(QStringLiteral("/nowhere/back.bmp"));
    ProgramFixture f(true, [&] { Put(kBackFileName, record); });
    QVERIFY(f.dialogs.Lines.empty());
    QCOMPARE(f.form().Images().FaceImage.Image(), LoadBuiltIn(BuiltInPicture::Face).convertToFormat(QImage::Format_RGB32));
    QVERIFY(f.form().close());
    QCOMPARE(Contents(kBackFileName), record);  // the stale path stays
  }

  void aBadCardBackDoesNotKeepTheScoresFromBeingRead() {
    for (const QByteArray& back : {QByteArray("\x05short", 6), QByteArray()}) {
      ProgramFixture f(true, [&] {
        Put(kScoresFileName, ScoresFile("kept"));
        if (back.isEmpty()) {
          Put(QStringLiteral("bad.bmp"), "not a bitmap at all");
          Put(kBackFileName, BackFileFor(QDir::current().filePath("bad.bmp")));
        } else {
          Put(kBackFileName, back);
        }
      });
      QCOMPARE(f.dialogs.Lines.size(), size_t(1));
      QCOMPARE(f.dialogs.Lines.front(), std::string(back.isEmpty() ? "error \"Bitmap image is not valid.\""
                                                                   : "error \"Read beyond end of file.\""));
      QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("kept"));
      QVERIFY(f.form().BackFile().View().empty());
    }
  }

  void theDialogSaysWhyANameIsRefused() {
    ProgramFixture f;
    Put(QStringLiteral("picture.txt"), "x");
    Put(QStringLiteral("mp"), "x");
    MakeBitmap(QDir::current().filePath("xbmp"));
    const QImage before = f.form().Images().FaceImage.Image();
    QDir::current().mkdir(QStringLiteral("backs.bmp"));
    const std::pair<QString, std::string> refusals[] = {
        {QString(), "Type the name of a bitmap file, or choose one with Browse."},
        {QStringLiteral("missing.bmp"), "There is no file named missing.bmp."},
        {QStringLiteral("picture.txt"), "picture.txt is not a bitmap file: its name must end in bmp."},
        {QStringLiteral("mp"), "mp is not a bitmap file: its name must end in bmp."},
        {QStringLiteral("picture.txt/"), "There is no file named picture.txt/."},
        {QStringLiteral("backs.bmp"), "backs.bmp is a folder: choose a bitmap file in it."},
    };
    for (const auto& [name, message] : refusals) {
      f.dialogs.Lines.clear();
      AnswerDeckDialog(f, name);
      f.form().Deck1->trigger();
      QCOMPARE(f.dialogs.Lines, (std::deque<std::string>{"dialog \"Select Deck Back\"", "message \"" + message + "\""}));
      QVERIFY(!f.program->DeckForm.Accepted());
      QVERIFY(f.form().BackFile().View().empty());
      QVERIFY(!QFile::exists(kBackFileName));
    }
    // A name that ends in the letters bmp without a dot passes the dialog,
    // then fails to load.
    f.dialogs.Lines.clear();
    AnswerDeckDialog(f, QDir::current().filePath("xbmp"));
    f.form().Deck1->trigger();
    QCOMPARE(f.dialogs.Lines.back(), std::string("error \"Unknown picture file extension (.).\""));
    QCOMPARE(f.form().Images().FaceImage.Image(), before);
    QVERIFY(f.form().BackFile().View().empty());
    QVERIFY(!QFile::exists(kBackFileName));
    // Cancel changes nothing either.
    MakeBitmap(QDir::current().filePath("good.bmp"));
    AnswerDeckDialog(f, QStringLiteral("good.bmp"), false);
    f.form().Deck1->trigger();
    QCOMPARE(f.form().Images().FaceImage.Image(), before);
  }

  // Shown for real: the name field has the focus with its text selected, a
  // name typed at once replaces it, and Enter presses OK. A refused name
  // leaves the dialog open with the name selected, the back in use and its
  // file as they were; a corrected one is taken.
  void theDeckDialogTakesANameTypedAtOnceAndStaysOpenAfterARefusal() {
    ProgramFixture f;
    const QString first = MakeBitmap(QDir::current().filePath("first.bmp"));
    AnswerDeckDialog(f, first);
    f.form().Deck1->trigger();
    f.WaitForSaves();
    const QByteArray stored = Contents(kBackFileName);
    const QImage back = f.form().Images().FaceImage.Image();
    const QString second = MakeBitmap(QDir::current().filePath("second.bmp"), 0xFF0000FFu);
    f.dialogs.Lines.clear();
    bool checked = false;
    f.dialogs.OnShowModal = [&](QDialog& form) {
      auto* deck = qobject_cast<TDeckForm*>(&form);
      if (!deck) return;
      deck->show();
      QVERIFY(QTest::qWaitForWindowActive(deck));
      QCOMPARE(QApplication::focusWidget(), deck->Edit1);
      QCOMPARE(deck->Edit1->selectedText(), first);
      QTest::keyClicks(deck->Edit1, QStringLiteral("missing.bmp"));
      QCOMPARE(deck->Edit1->text(), QStringLiteral("missing.bmp"));
      QTest::keyClick(deck->Edit1, Qt::Key_Return);
      QCOMPARE(f.dialogs.Lines.back(), std::string("message \"There is no file named missing.bmp.\""));
      QVERIFY(deck->isVisible());
      QCOMPARE(QApplication::focusWidget(), deck->Edit1);
      QCOMPARE(deck->Edit1->selectedText(), QStringLiteral("missing.bmp"));
      QCOMPARE(f.form().Images().FaceImage.Image(), back);
      QCOMPARE(Contents(kBackFileName), stored);
      QTest::keyClicks(deck->Edit1, second);
      QTest::keyClick(deck->Edit1, Qt::Key_Return);
      QVERIFY(!deck->isVisible());
      checked = true;
    };
    f.form().Deck1->trigger();
    QVERIFY(checked);
    f.WaitForSaves();
    QCOMPARE(f.form().Images().FaceImage.Image().pixel(20, 30), 0xFF0000FFu);
    QCOMPARE(Contents(kBackFileName), BackFileFor(second));
  }

  // Built-in gives the game's own back again, at once, and remembers no
  // path (which the next start reads as the built-in back).
  void theBuiltInButtonGivesBackTheGamesOwnBack() {
    const QImage own = LoadBuiltIn(BuiltInPicture::Face).convertToFormat(QImage::Format_RGB32);
    {
      ProgramFixture f;
      f.form().Deal1->trigger();
      AnswerDeckDialog(f, MakeBitmap(QDir::current().filePath("red.bmp")));
      f.form().Deck1->trigger();
      QCOMPARE(f.form().Images().FaceImage.Image().pixel(20, 30), 0xFFFF0000u);
      f.dialogs.OnShowModal = [](QDialog& form) {
        if (auto* deck = qobject_cast<TDeckForm*>(&form)) deck->BuiltInBtn->click();
      };
      f.form().Deck1->trigger();
      f.WaitForSaves();
      QCOMPARE(f.form().Images().FaceImage.Image().convertToFormat(QImage::Format_RGB32), own);
      const Point stack = StackPosition(640, 3, 4, 1);
      QCOMPARE(f.client().Picture().pixel(stack.x + 5, stack.y + 30), own.pixel(5, 30));  // the table redrawn
      QVERIFY(f.form().BackFile().View().empty());
      QCOMPARE(Contents(kBackFileName), BackFileFor(QString()));
    }
  }

  void anAcceptedBackShowsAtOnceAndIsRemembered() {
    ProgramFixture f;
    f.form().Deal1->trigger();
    f.ClickAt(600, 5);  // hold a reserve card
    QTest::keyClick(&f.client(), Qt::Key_F);
    const THand hand = f.form().Hand();
    const std::int32_t score = f.form().Table().Score;
    const QString path = MakeBitmap(QDir::current().filePath("Mixed.BmP"));
    AnswerDeckDialog(f, path);
    f.form().Deck1->trigger();
    f.WaitForSaves();
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"dialog \"Select Deck Back\""});

    const QImage back = f.form().Images().FaceImage.Image();
    QVERIFY(FrameRingUnchanged(back, LoadBuiltIn(BuiltInPicture::Face)));
    for (auto [x, y] : {std::pair{1, 1}, {53, 1}, {1, 78}, {53, 78}}) QCOMPARE(back.pixel(x, y), 0xFF000000u);
    QCOMPARE(back.pixel(20, 30), 0xFFFF0000u);
    // The table was redrawn: the stacks show the new back; the game is as it was.
    // (Every stack was turned by the key: the backs show left of the faces.)
    const Point stack = StackPosition(640, 3, 4, 1);
    QCOMPARE(f.client().Picture().pixel(stack.x + 5, stack.y + 30), 0xFFFF0000u);
    QCOMPARE(f.form().Hand().Dragging, hand.Dragging);
    QCOMPARE(f.form().Table().Score, score);
    QCOMPARE(Contents(kBackFileName), BackFileFor(path));

    // A second choice replaces the whole interior; the dialog kept its text.
    MakeBitmap(QDir::current().filePath("blue.bmp"), 0xFF0000FFu);
    f.dialogs.OnShowModal = [](QDialog& form) {
      auto* deck = qobject_cast<TDeckForm*>(&form);
      QCOMPARE(deck->Edit1->text(), QDir::current().filePath("Mixed.BmP"));
      deck->Edit1->setText(QStringLiteral("blue.bmp"));
      deck->OKBtn->click();
    };
    f.form().Deck1->trigger();
    QCOMPARE(f.form().Images().FaceImage.Image().pixel(20, 30), 0xFF0000FFu);
    QCOMPARE(f.form().BackFile().View(), std::string_view("blue.bmp"));
  }

  void aBackThatCannotBeRememberedStillShows() {
    ProgramFixture f;
    const QString path = MakeBitmap(QDir::current().filePath("back.bmp"));
    Put(kBackFileName, "old");
    Unwritable locked(kBackFileName);
    if (!locked.ok()) QSKIP("cannot make a file unwritable here");
    AnswerDeckDialog(f, path);
    f.form().Deck1->trigger();
    f.WaitForSaves();
    QCOMPARE(f.dialogs.Lines.back(), std::string("error \"File access denied.\""));
    QCOMPARE(f.form().Images().FaceImage.Image().pixel(20, 30), 0xFFFF0000u);
    QCOMPARE(Contents(kBackFileName), QByteArray("old"));
  }

  void aFailedSaveAbandonsTheCloseAndTheSecondOffersToQuit() {
    ProgramFixture f(true, [] { Put(kScoresFileName, ScoresFile("kept")); });
    Unwritable locked(kScoresFileName);
    if (!locked.ok()) QSKIP("cannot make a file unwritable here");
    QVERIFY(!f.form().close());
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"error \"File access denied.\""});
    QVERIFY(f.form().isVisible());
    f.form().Deal1->trigger();  // play goes on
    QCOMPARE(f.form().Table().ReserveCount, 16);

    f.dialogs.Lines.clear();
    f.dialogs.QueueYesNo(false);
    QVERIFY(!f.form().close());
    QCOMPARE(f.dialogs.Lines.size(), size_t(2));
    QCOMPARE(f.dialogs.Lines.back(),
             std::string("question \"The high scores could not be saved. Quit without saving them?\" -> no"));
    f.dialogs.QueueYesNo(true);
    QVERIFY(f.form().close());
    QCOMPARE(Contents(kScoresFileName), ScoresFile("kept"));
  }

  void aPathPastTheBytesOfAStoredTextIsNeverCut() {
    ProgramFixture f;
    // A bitmap whose whole path is exactly 255 bytes, in nested folders (a
    // single name may not pass 255 bytes either).
    QString folder = QDir::current().absolutePath();
    while (folder.size() < 200) {
      folder += QStringLiteral("/") + QString(40, QLatin1Char('d'));
      QVERIFY(QDir().mkpath(folder));
    }
    const QString exact = folder + QStringLiteral("/") + QString(255 - folder.size() - 5, QLatin1Char('b')) +
                          QStringLiteral(".bmp");
    QCOMPARE(QFile::encodeName(exact).size(), 255);
    MakeBitmap(exact);
    const QImage back = f.form().Images().FaceImage.Image();

    // Typed, the field takes no byte past 255: an ASCII letter or a
    // two-byte letter when one byte is left.
    f.dialogs.OnShowModal = [&](QDialog& form) {
      auto* deck = qobject_cast<TDeckForm*>(&form);
      deck->Edit1->setText(exact.chopped(1));
      QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
      QCoreApplication::sendEvent(deck->Edit1, &accented);
      QCOMPARE(deck->Edit1->text(), exact.chopped(1));
      QTest::keyClicks(deck->Edit1, QStringLiteral("px"));
      QCOMPARE(deck->Edit1->text(), exact);
      deck->CancelBtn->click();
    };
    f.form().Deck1->trigger();

    // Put there by a program, a longer name is refused at OK without a word;
    // its first 255 bytes, which name the bitmap above, are not loaded.
    for (const QString& longer : {exact + QStringLiteral("5.bmp"), exact.chopped(4) + QString::fromUtf8("\xC3\xA9.bmp")}) {
      f.dialogs.Lines.clear();
      AnswerDeckDialog(f, longer);
      f.form().Deck1->trigger();
      QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"dialog \"Select Deck Back\""});
      QCOMPARE(f.form().Images().FaceImage.Image(), back);
      QVERIFY(f.form().BackFile().View().empty());
      QVERIFY(!QFile::exists(kBackFileName));
    }

    // Chosen with Browse, a longer name is not put into the field.
    f.dialogs.OnShowModal = [&](QDialog& form) {
      auto* deck = qobject_cast<TDeckForm*>(&form);
      deck->Edit1->setText(QStringLiteral("kept.bmp"));
      f.dialogs.QueueOpenFile(exact + QStringLiteral("5.bmp"));
      deck->Button1->click();
      QCOMPARE(deck->Edit1->text(), QStringLiteral("kept.bmp"));
      f.dialogs.QueueOpenFile(exact);
      deck->Button1->click();
      QCOMPARE(deck->Edit1->text(), exact);
      deck->OKBtn->click();
    };
    f.form().Deck1->trigger();
    QCOMPARE(f.form().BackFile().View(), std::string_view(QFile::encodeName(exact).constData()));
  }

  // The High Scores dialog shows the new entry at once; the save, beside
  // the game, has it in the file a moment later.
  void aScoreIsSavedAMomentAfterItEntersTheTable() {
    ProgramFixture f(true, [] { Put(kScoresFileName, ScoresFile()); });
    f.form().Deal1->trigger();
    f.PlayAStepAndTakeItBack();
    f.dialogs.QueueInput(QStringLiteral("ann"));
    QString shown;
    f.dialogs.OnShowModal = [&](QDialog& form) {
      if (auto* scores = qobject_cast<TForm2*>(&form)) shown = scores->Lines().front();
    };
    f.form().Deal1->trigger();
    QCOMPARE(shown, QStringLiteral("ann    0"));
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
    f.WaitForSaves();
    QCOMPARE(Contents(kScoresFileName).mid(1, 3), QByteArray("ann"));
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
  }

  // A save waits for another program's locks off the event thread: the
  // window answers every event meanwhile, the entry shows in the table at
  // once and waits in this copy's own file, and the status line says why
  // until the save is made.
  void aSaveThatWaitsForALockNeverHoldsUpTheWindow() {
    ProgramFixture f;
    f.form().Writer().SetSlowAfter(std::chrono::milliseconds(20));
    ForeignHolder holder;
    f.form().Deal1->trigger();
    PlayAStepAndTakeItBack(f.form());
    f.dialogs.QueueInput(QStringLiteral("ann"));
    f.form().Deal1->trigger();  // the game ends: its entry is saved
    QVERIFY(holder.Holding());
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
    const Point stack = OrderedGame::Grid(2, 2);
    f.ClickAt(stack.x, stack.y);  // answered while the save waits
    QVERIFY(f.form().Table().At(2, 2).FaceUp);
    QVERIFY(holder.Holding());
    QTRY_COMPARE(f.form().MessageCaption(), kWaitingMessage);
    QVERIFY(holder.Holding());
    QTRY_VERIFY(QFile::exists(QStringLiteral("corvale.wait.1")));
    QCOMPARE(Contents(kScoresFileName), ScoresFile());
    holder.Release();
    QTRY_COMPARE(Contents(kScoresFileName).mid(1, 3), QByteArray("ann"));
    QTRY_COMPARE(f.form().MessageCaption(), QString());
    QTRY_VERIFY(!QFile::exists(QStringLiteral("corvale.wait.1")));
  }

  // A close whose save only waits shows why and lets the player quit at
  // once: the entry waits in this copy's file, and the next start of any
  // copy merges it (once).
  void aCloseThatOnlyWaitsMayQuitAndTheNextStartSavesTheEntry() {
    ProgramFixture f;
    {
      ForeignHolder holder;
      f.form().Deal1->trigger();
      PlayAStepAndTakeItBack(f.form());
      f.dialogs.QueueInput(QStringLiteral("ann"));
      f.form().Deal1->trigger();
      f.dialogs.Lines.clear();
      f.dialogs.QueueQuitWaiting();
      QVERIFY(f.form().close());
      QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"waiting \"" + kWaitingMessage.toStdString() +
                                                        " Quit Now, and they are saved at the next start.\" -> quit"});
      QCOMPARE(Contents(kScoresFileName), ScoresFile());
      QVERIFY(QFile::exists(QStringLiteral("corvale.wait.1")));
    }
    for (int start = 0; start < 2; ++start) {
      ScriptedDialogs dialogs;
      ScriptedRandom random;
      Program next(dialogs, random);
      WaitForSaves(next.Form1);
      QCOMPARE(next.Form1.Scores()[1].Name.View(), std::string_view("ann"));
      QCOMPARE(next.Form1.Scores()[2].Name.View(), std::string_view("Knock Me Off!"));  // not twice
      QVERIFY(!QFile::exists(QStringLiteral("corvale.wait.1")));
      QVERIFY(next.Form1.close());
    }
    TScores stored;
    SetDefaults(stored);
    LoadScores(stored);
    QCOMPARE(stored[1].Name.View(), std::string_view("ann"));
    QCOMPARE(stored[2].Name.View(), std::string_view("Knock Me Off!"));
  }

  // A close that waits and then saves asks the player nothing more.
  void aCloseThatWaitsGoesOnItsOwnOnceTheLockIsLetGo() {
    ProgramFixture f;
    ForeignHolder holder;
    f.form().Deal1->trigger();
    PlayAStepAndTakeItBack(f.form());
    f.dialogs.QueueInput(QStringLiteral("ann"));
    f.form().Deal1->trigger();
    f.dialogs.Log = [&](const std::string& line) {
      f.dialogs.Lines.push_back(line);
      if (line.rfind("waiting ", 0) == 0) holder.Release();
    };
    QVERIFY(f.form().close());
    QVERIFY(f.dialogs.Lines.back().rfind("waiting ", 0) == 0);
    QCOMPARE(Contents(kScoresFileName).mid(1, 3), QByteArray("ann"));
    QVERIFY(!QFile::exists(QStringLiteral("corvale.wait.1")));
  }

  void twoGamesInOneFolderKeepEachOthersScores() {
    ProgramFixture first;  // in a fresh folder; the second game starts there too
    ScriptedDialogs dialogs;
    ScriptedRandom random;
    Program second(dialogs, random);
    first.form().Deal1->trigger();
    second.Form1.Deal1->trigger();
    PlayAStepAndTakeItBack(first.form());
    first.dialogs.QueueInput(QStringLiteral("ann"));
    first.form().Deal1->trigger();  // saved at once
    first.WaitForSaves();
    PlayAStepAndTakeItBack(second.Form1);
    dialogs.QueueInput(QStringLiteral("bob"));
    second.Form1.Deal1->trigger();  // merged with what the first saved
    WaitForSaves(second.Form1);
    QCOMPARE(second.Form1.Scores()[1].Name.View(), std::string_view("bob"));
    QCOMPARE(second.Form1.Scores()[2].Name.View(), std::string_view("ann"));
    // The first closes last, and keeps the second's score.
    QVERIFY(second.Form1.close());
    QVERIFY(first.form().close());
    TScores stored;
    SetDefaults(stored);
    LoadScores(stored);
    QCOMPARE(stored[1].Name.View(), std::string_view("bob"));
    QCOMPARE(stored[2].Name.View(), std::string_view("ann"));
    QCOMPARE(stored[3].Name.View(), std::string_view("Knock Me Off!"));
  }

  void aStoredTableThatCannotBeReadIsReplacedOnlyWithAYes() {
    for (const bool yes : {false, true}) {
      QByteArray before;
      std::unique_ptr<UnreadableFiles> unreadable;
      ProgramFixture f(true, [&] {
        Put(kScoresFileName, ScoresFile("kept"));
        before = Contents(kScoresFileName);
        unreadable = std::make_unique<UnreadableFiles>();
      });
      QCOMPARE(f.dialogs.Lines.back(), std::string("error \"I/O error 5.\""));
      f.dialogs.Lines.clear();

      // A score enters the table: nothing is written over the stored one.
      f.form().Deal1->trigger();
      PlayAStepAndTakeItBack(f.form());
      f.dialogs.QueueInput(QStringLiteral("Late"));
      f.form().Deal1->trigger();
      f.WaitForSaves();
      QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("Late"));
      QCOMPARE(Contents(kScoresFileName), before);
      QVERIFY(std::none_of(f.dialogs.Lines.begin(), f.dialogs.Lines.end(),
                           [](const std::string& line) { return line.rfind("error", 0) == 0; }));

      f.dialogs.Lines.clear();
      f.dialogs.QueueYesNo(yes);
      QVERIFY(f.form().close());  // either answer quits
      QCOMPARE(f.dialogs.Lines, std::deque<std::string>{std::string(kReplaceQuestion) + (yes ? " -> yes" : " -> no")});
      unreadable.reset();
      if (yes) {
        TScores stored;
        SetDefaults(stored);
        LoadScores(stored);
        QCOMPARE(stored[1].Name.View(), std::string_view("Late"));
        QCOMPARE(stored[2].Name.View(), std::string_view("Knock Me Off!"));
      } else {
        QCOMPARE(Contents(kScoresFileName), before);  // byte for byte
      }
    }
  }

  void aTableThatBecomesUnreadableLaterIsSaidToBeSoAtTheClose() {
    ProgramFixture f(true, [] { Put(kScoresFileName, ScoresFile("kept")); });
    const QByteArray before = Contents(kScoresFileName);
    UnreadableFiles unreadable;
    f.form().Deal1->trigger();
    PlayAStepAndTakeItBack(f.form());
    f.dialogs.QueueInput(QStringLiteral("Late"));
    f.form().Deal1->trigger();
    f.WaitForSaves();
    QVERIFY(std::find(f.dialogs.Lines.begin(), f.dialogs.Lines.end(), "error \"I/O error 5.\"") != f.dialogs.Lines.end());
    f.dialogs.Lines.clear();
    f.dialogs.QueueYesNo(false);
    QVERIFY(f.form().close());
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{std::string(kReplaceLaterQuestion) + " -> no"});
    QCOMPARE(Contents(kScoresFileName), before);
  }

  void aReportOfAnEarlierSaveKeepsAScoreThatEnteredSince() {
    // The start-up merge's report still queued when a score enters the
    // table: it must not take the score out of the table shown.
    ProgramFixture f(false);
    QVERIFY(f.form().Writer().WaitSettled(std::chrono::seconds(20)));  // its report waits, undelivered
    f.form().Deal1->trigger();
    PlayAStepAndTakeItBack(f.form());
    f.dialogs.QueueInput(QStringLiteral("ann"));
    f.form().Deal1->trigger();
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
    QCoreApplication::processEvents();  // the start-up report, then none yet of the entry's save
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
    f.WaitForSaves();
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
  }

  void aFailedSaveAtATableChangeIsReportedAndPlayGoesOn() {
    ProgramFixture f;
    QVERIFY(QDir().mkdir(kScoresFileName));  // a folder where the file would be
    f.form().Deal1->trigger();
    PlayAStepAndTakeItBack(f.form());
    f.dialogs.QueueInput(QStringLiteral("ann"));
    f.form().Deal1->trigger();
    f.WaitForSaves();  // the save's error comes when the save ends, after the dialog
    QCOMPARE(f.dialogs.Lines, (std::deque<std::string>{
                                  "message \"You scored 0.\"",
                                  "input \"Congrats!\" \"You got a high score.  Please enter your name.\" \"joe\" -> "
                                  "\"ann\"",
                                  "dialog \"High Scores\"", "error \"File access denied.\""}));
    QCOMPARE(f.form().Table().ReserveCount, 16);  // dealt
    QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("ann"));
    // The close fails as before, and from the second failure offers to quit.
    f.dialogs.Lines.clear();
    QVERIFY(!f.form().close());
    QCOMPARE(f.dialogs.Lines, std::deque<std::string>{"error \"File access denied.\""});
    f.dialogs.QueueYesNo(true);
    QVERIFY(f.form().close());
  }

  void theOpenFileDialogNeverMovesTheCurrentFolder() {
    QTemporaryDir here, elsewhere;
    QDir::setCurrent(here.path());
    const QString picture = MakeBitmap(elsewhere.filePath("PICTURE.BMP"));
    bool caseInsensitive = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      caseInsensitive = !(dialog->filter() & QDir::CaseSensitive);
      dialog->setDirectory(elsewhere.path());
      dialog->selectFile(picture);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides the public accept()
    });
    QtDialogs dialogs;
    OpenFileRequest request{QStringLiteral("*.bmp"), QStringLiteral("Bitmap files (*.bmp)"), true};
    QVERIFY(dialogs.OpenFile(request));
    QCOMPARE(request.FileName, picture);
    QCOMPARE(QDir::currentPath(), QDir(here.path()).canonicalPath());
    QVERIFY(caseInsensitive);
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::FilesTest)
#include "files_test.moc"

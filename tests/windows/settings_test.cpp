// Winnable Deals Only remembered in the settings file. Each test runs in a
// process of its own (the settings' location is fixed at a process's first
// use), with XDG_CONFIG_HOME set to a folder of the test's.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/settings.h"
#include "tests/windows/program_fixture.h"

namespace corvale {

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  // The name typed last is offered by the next name box, this run and the
  // next; Cancel still enters "joe" and keeps the name remembered.
  void theNameTypedLastIsOfferedAgain() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    {
      Settings settings({});
      ProgramFixture f;
      f.form().SetSettings(&settings);
      if (f.form().AskBeforeDealing1->isChecked()) f.form().AskBeforeDealing1->trigger();
      f.form().Deal1->trigger();
      PlayAStepAndTakeItBack(f.form());
      f.dialogs.QueueInput(QString::fromUtf8("Zoë Ann"));
      f.form().Deal1->trigger();
      PlayAStepAndTakeItBack(f.form());
      f.dialogs.QueueInput(std::nullopt);
      f.form().Deal1->trigger();
      const std::deque<std::string> lines(f.dialogs.Lines.begin(), f.dialogs.Lines.end());
      QVERIFY(std::count(lines.begin(), lines.end(),
                         "input \"Congrats!\" \"You got a high score.  Please enter your name.\" \"joe\" -> \"Zoë Ann\"") == 1);
      QVERIFY(std::count(lines.begin(), lines.end(),
                         "input \"Congrats!\" \"You got a high score.  Please enter your name.\" \"Zoë Ann\" -> cancel") == 1);
      QCOMPARE(f.form().Scores()[1].Name.View(), std::string_view("joe"));
      QCOMPARE(f.form().Scores()[2].Name.View(), std::string_view("Zo\xEB Ann"));
    }
    {
      Settings settings({});
      ProgramFixture f;
      f.form().SetSettings(&settings);
      if (f.form().AskBeforeDealing1->isChecked()) f.form().AskBeforeDealing1->trigger();
      f.form().Deal1->trigger();
      PlayAStepAndTakeItBack(f.form());
      f.dialogs.Lines.clear();
      f.form().Deal1->trigger();
      QVERIFY(std::count(f.dialogs.Lines.begin(), f.dialogs.Lines.end(),
                         "input \"Congrats!\" \"You got a high score.  Please enter your name.\" \"Zoë Ann\" -> \"Zoë Ann\"") == 1);
    }
  }

  void winnableDealsOnlySurvivesARestart() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    std::vector<std::string> told;
    const auto report = [&](const std::string& what) { told.push_back(what); };
    {
      Settings settings(report);
      ProgramFixture f;
      f.form().SetSettings(&settings);
      QVERIFY(!f.form().WinnableDealsOnly1->isChecked());  // nothing stored yet
      f.form().WinnableDealsOnly1->trigger();
      QVERIFY(f.form().WinnableDealsOnly());
      // Show Whether Winnable is on until turned off.
      QVERIFY(f.form().ShowWhetherWinnable1->isChecked());
      QVERIFY(f.form().ShowsWhetherWinnable());
      f.form().ShowWhetherWinnable1->trigger();
      QVERIFY(!f.form().ShowsWhetherWinnable());
    }
    const QString file = config.filePath(QStringLiteral("corvale/corvale.conf"));
    QVERIFY(QFile::exists(file));
    QFile conf(file);
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray stored = conf.readAll();
    QVERIFY(stored.contains("WinnableDealsOnly=true"));
    QVERIFY(stored.contains("ShowWhetherWinnable=false"));
    {
      Settings settings(report);
      ProgramFixture f;
      f.form().SetSettings(&settings);
      QVERIFY(f.form().WinnableDealsOnly1->isChecked());
      QVERIFY(f.form().WinnableDealsOnly());
      QVERIFY(!f.form().ShowWhetherWinnable1->isChecked());  // remembered off
      QVERIFY(!f.form().ShowsWhetherWinnable());
      f.form().WinnableDealsOnly1->trigger();  // and off again
    }
    {
      Settings settings(report);
      ProgramFixture f;
      f.form().SetSettings(&settings);
      QVERIFY(!f.form().WinnableDealsOnly1->isChecked());
    }
    QVERIFY(told.empty());
  }

  // The card faces, four-colour suits and the question before a deal are
  // remembered the same way; "Don't ask again" is the menu item's choice.
  void theFacesAndTheQuestionSurviveARestart() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    {
      Settings settings({});
      ProgramFixture f;
      f.form().SetSettings(&settings);
      QVERIFY(f.form().Classic1->isChecked());  // nothing stored yet
      QVERIFY(!f.form().FourColourSuits1->isChecked());
      QVERIFY(f.form().AskBeforeDealing1->isChecked());
      QVERIFY(!f.client().HasScene());
      f.form().Large1->trigger();
      QVERIFY(f.form().Large1->isChecked() && !f.form().Classic1->isChecked());
      f.form().FourColourSuits1->trigger();
      f.form().Deal1->trigger();
      f.ClickAt(OrderedGame::Grid(2, 2).x, OrderedGame::Grid(2, 2).y);  // turns a card: a step
      f.dialogs.QueueYesNoChecked(true, true);
      f.dialogs.QueueInput(std::nullopt);
      f.form().Deal1->trigger();
      QVERIFY(!f.form().AskBeforeDealing1->isChecked());
    }
    QFile conf(config.filePath(QStringLiteral("corvale/corvale.conf")));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray stored = conf.readAll();
    for (const char* line : {"LargeFaces=true", "FourColourSuits=true", "AskBeforeDealing=false"})
      QVERIFY2(stored.contains(line), stored.constData());
    {
      Settings settings({});
      ProgramFixture f;
      f.form().SetSettings(&settings);
      QVERIFY(f.form().Large1->isChecked());
      QVERIFY(f.form().FourColourSuits1->isChecked());
      QVERIFY(!f.form().AskBeforeDealing1->isChecked());
      QVERIFY(f.client().HasScene());  // drawn large from the start
      f.form().Classic1->trigger();
      QVERIFY(!f.client().HasScene());
    }
    Settings settings({});
    QVERIFY(!settings.Flag("LargeFaces", true));
  }

  // XDG_CONFIG_HOME under a plain file: no folder can be made there (root
  // too cannot). Told once, and play goes on.
  void aSettingsFolderThatCannotBeWrittenIsToldOnce() {
    QTemporaryDir root;
    QFile plain(root.filePath(QStringLiteral("a file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("a file/config")).toLocal8Bit());
    std::vector<std::string> told;
    Settings settings([&](const std::string& what) { told.push_back(what); });
    ProgramFixture f;
    f.form().SetSettings(&settings);
    QVERIFY(!f.form().WinnableDealsOnly1->isChecked());
    f.form().WinnableDealsOnly1->trigger();
    f.form().WinnableDealsOnly1->trigger();
    f.form().WinnableDealsOnly1->trigger();
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].find("could not be written") != std::string::npos);
    QVERIFY(told[0].find("a file/config/corvale/corvale.conf") != std::string::npos);
    f.form().Deal1->trigger();
    QCOMPARE(f.form().Table().ReserveCount, 16);
  }

  // A settings file that cannot be read (here a folder in its place, which
  // stops root too): told once, and the option starts off.
  void aSettingsFileThatCannotBeReadIsToldOnce() {
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("corvale/corvale.conf")));
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    std::vector<std::string> told;
    Settings settings([&](const std::string& what) { told.push_back(what); });
    ProgramFixture f;
    f.form().SetSettings(&settings);
    QVERIFY(!f.form().WinnableDealsOnly1->isChecked());
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].find("could not be read") != std::string::npos);
    f.form().WinnableDealsOnly1->trigger();
    QVERIFY(f.form().WinnableDealsOnly());  // the session keeps the choice
    QCOMPARE(told.size(), 1u);
  }

  // Only a plain file of at most 64 KB is read: a FIFO (which a blocking
  // open would wait on for ever) and a huge sparse file are told once and
  // left as they are, the defaults hold, and the game starts.
  void aSettingsFileThatIsNoSmallPlainFileIsToldAndLeftAlone_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a sparse file of 1 GB") << false;
  }
  void aSettingsFileThatIsNoSmallPlainFileIsToldAndLeftAlone() {
    QFETCH(bool, fifo);
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("corvale")));
    const QByteArray path = QFile::encodeName(config.filePath(QStringLiteral("corvale/corvale.conf")));
    if (fifo) {
      QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    } else {
      QFile big(QString::fromLocal8Bit(path));
      QVERIFY(big.open(QIODevice::WriteOnly));
      QVERIFY(big.resize(qint64(1) << 30));
    }
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    std::vector<std::string> told;
    Settings settings([&](const std::string& what) { told.push_back(what); });
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].find("could not be read") != std::string::npos);
    QVERIFY(told[0].find(fifo ? "not a plain file" : "larger than 64 KB") != std::string::npos);
    ProgramFixture f;
    f.form().SetSettings(&settings);
    QVERIFY(!f.form().WinnableDealsOnly1->isChecked());
    f.form().WinnableDealsOnly1->trigger();  // the session keeps it, the file is left
    QVERIFY(f.form().WinnableDealsOnly());
    QCOMPARE(told.size(), 1u);
    struct stat info {};
    QCOMPARE(::lstat(path.constData(), &info), 0);
    QCOMPARE(S_ISFIFO(info.st_mode), fifo);
    if (!fifo) QCOMPARE(static_cast<long long>(info.st_size), 1LL << 30);
  }

  // What else the file holds stays, and a key is set in place.
  void otherLinesOfTheFileAreKept() {
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("corvale")));
    const QString path = config.filePath(QStringLiteral("corvale/corvale.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nOther=1\nWinnableDealsOnly=false\n\n[Window]\nSize=3\n");
    file.close();
    Settings settings(path.toStdString(), {});
    QVERIFY(!settings.Flag("WinnableDealsOnly", true));
    QVERIFY(settings.SetFlag("WinnableDealsOnly", true));
    QVERIFY(settings.SetFlag("ShowWhetherWinnable", false));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[General]\nOther=1\nWinnableDealsOnly=true\nShowWhetherWinnable=false\n\n"
                                        "[Window]\nSize=3\n"));
    Settings again(path.toStdString(), {});
    QVERIFY(again.Flag("WinnableDealsOnly", false));
    QVERIFY(!again.Flag("ShowWhetherWinnable", true));
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::SettingsTest)
#include "settings_test.moc"

// The status line by itself, in a bare window: the order of its messages,
// their elision, what a screen reader is told of each part and when.

#include <QLabel>
#include <QTest>
#include <QWidget>

#include "platform/announcer.h"
#include "platform/panel.h"
#include "windows/status_line.h"

namespace corvale {

// Drives a StatusLine directly, without a game behind it, and checks its captions, label texts,
// accessible names and spoken words. Each test builds its own Line, so no message, score or
// waiting speech passes from one test to the next. Messages and scores go in through the setters;
// what is seen is read from the captions and labels, and what is heard is collected by a listener
// until Said() takes it.
class StatusLineTest : public QObject {
  Q_OBJECT

  using Message = StatusLine::Message;

  struct Line {
    Line() : line(&window) {
      window.resize(640, 100);
      line.SetGeometry(QRect(0, 79, 640, StatusLine::kHeight));
      line.Speech().SetListener([this](const QString& words) { said << words; });
    }
    QStringList Said() {
      // Sends the words still waiting, so no test has to wait for them; the exchange then empties
      // the list, and the next call returns only what was said since.
      line.Speech().Flush();
      return std::exchange(said, {});
    }
    // Declared before the status line, which takes its address: members are built in this order
    // and destroyed in reverse, so the window outlives the line.
    QWidget window;
    StatusLine line;
    QStringList said;
  };

 private slots:
  void theMessagesStandInTheOrderOfTheirCauses() {
    Line l;
    // Set in the opposite order to the one expected, so the caption cannot pass by merely
    // following the order of the calls.
    l.line.SetMessage(Message::Verdict, QStringLiteral("This game can no longer be won"));
    l.line.SetMessage(Message::SaveWaiting, QStringLiteral("High scores are waiting to be saved"));
    QCOMPARE(l.line.MessageCaption(),
             QStringLiteral("High scores are waiting to be saved  This game can no longer be won"));
    QCOMPARE(l.line.MessageLabel()->toolTip(), l.line.MessageCaption());
    l.line.SetMessage(Message::SaveWaiting, QString());
    QCOMPARE(l.line.MessageCaption(), QStringLiteral("This game can no longer be won"));
    QCOMPARE(l.line.MessageLabel()->text(), QStringLiteral("This game can no longer be won"));
  }

  void aNarrowLineCutsTheMessageButItsNameHoldsAll() {
    Line l;
    const QString all = QStringLiteral("High scores are waiting to be saved: another copy holds the score file");
    l.line.SetMessage(Message::SaveWaiting, all);
    QCOMPARE(l.line.MessageLabel()->text(), all);
    l.line.SetGeometry(QRect(0, 79, 260, StatusLine::kHeight));
    const QString shown = l.line.MessageLabel()->text();
    QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < all.size(), qPrintable(shown));
    QCOMPARE(l.line.MessageLabel()->accessibleName(), all);
    // It never reaches the score at the right.
    const QLabel* label = l.line.MessageLabel();
    // The score ends at the right edge, so its text starts at 260 less its width; a caption 60
    // pixels wide would start at 200.
    const int scoreLeft = 260 - l.line.Panel()->fontMetrics().horizontalAdvance(l.line.ScoreCaption());
    QVERIFY(label->geometry().right() < scoreLeft);
  }

  void theBestAndTheScoreSayWhatTheyAre() {
    Line l;
    QCOMPARE(l.line.BestCaption(), StatusLine::kDealToBegin);
    QCOMPARE(l.line.BestLabel()->accessibleName(), QStringLiteral("Best score: none"));
    // With no best score the optional is empty, not 0.
    QVERIFY(!l.line.Best());
    l.line.SetBest(80);
    QCOMPARE(l.line.BestCaption(), QStringLiteral("Best: 80"));
    QCOMPARE(l.line.BestLabel()->accessibleName(), QStringLiteral("Best score: 80"));
    QCOMPARE(l.line.Best(), std::optional<std::int32_t>(80));
    QCOMPARE(l.line.ScoreCaption(), QStringLiteral("Score: 0"));
    l.line.ShowScore(-10);
    QCOMPARE(l.line.ScoreCaption(), QStringLiteral("Score: -10"));
    QCOMPARE(l.line.Panel()->AccessibleRole(), QAccessible::StatusBar);
  }

  // A message that comes during an event is heard after the event's own
  // words, in one utterance; one that comes at another time at once; each
  // once, and a message that goes is not heard.
  void aMessageIsHeardOnceAfterTheWordsOfWhatMadeIt() {
    Line l;
    l.line.BeginEvent();
    l.line.SetMessage(Message::Verdict, QStringLiteral("This game can no longer be won"));
    // Said() flushes, yet nothing comes: until EndEvent the message is held back even from a
    // flush.
    QVERIFY(l.Said().isEmpty());
    l.line.EndEvent(QStringLiteral("Ace of clubs on build pile, column 1, row 2. Score 5."));
    QCOMPARE(l.Said(), QStringList{QStringLiteral(
                           "Ace of clubs on build pile, column 1, row 2. Score 5. This game can no longer be won")});
    // The verdict is set again with the same words, so only the pick-up is heard.
    l.line.BeginEvent();
    l.line.SetMessage(Message::Verdict, QStringLiteral("This game can no longer be won"));
    l.line.EndEvent(QStringLiteral("Picked up 7 of hearts, reserve card 2 of 9."));
    QCOMPARE(l.Said(), QStringList{QStringLiteral("Picked up 7 of hearts, reserve card 2 of 9.")});
    l.line.SetMessage(Message::SaveWaiting, QStringLiteral("High scores are waiting to be saved"));
    QCOMPARE(l.Said(), QStringList{QStringLiteral("High scores are waiting to be saved")});
    l.line.SetMessage(Message::SaveWaiting, QString());
    // An event without words of its own shows that the cleared message left nothing waiting.
    l.line.BeginEvent();
    l.line.EndEvent(QString());
    QVERIFY(l.Said().isEmpty());
  }
};

}  // namespace corvale

QTEST_MAIN(corvale::StatusLineTest)
#include "status_line_test.moc"

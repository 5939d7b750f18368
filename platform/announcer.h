#pragma once

#include <functional>

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QTimer>

namespace corvale {

class TPanel;

// Speech for a screen reader that comes from no visible widget.
//
// Qt 6.4 has no announcement event (Qt 6.8 brought QAccessibleAnnouncementEvent,
// which Orca 45 hears: that is where Send would use it), and Orca 43 hears
// neither a description change sent by Qt 6.4 (whose bridge sends the
// object, not its new text, with the event) nor a name change of a list
// item (it drops those before any script sees them). What Orca 43 does
// speak, whatever has the focus, is an object of the notification role
// that becomes showing; inside a status bar it says no role name before it.
// So the announcer is an accessible child of the status line with that
// role, with no widget and no place on the screen: each announcement
// becomes its name, which is told first (so that a reader's cache holds the
// new text), and then it shows again.
//
// Qt 6.4's bridge sends a reader the object of an event, and the reader
// asks for its name when it comes to the event: two announcements a moment
// apart (a pick-up and the put-down that follows at once) would both be
// read with the second's words. So each announcement takes the next of a
// few notifications in turn, and keeps its words there until that one
// comes round again; the status line shows the newest as its child.
//
// A reader speaks what it is told in turn, but a change of the focus cuts
// short what it was saying, and closing a menu or a dialog gives the focus
// back a moment after the command has run. So what is said waits a short
// moment, and anything said meanwhile joins it: the words of an action and
// a message it causes are one utterance, in that order. The next key or
// click sends what waits at once, before it is handled.
class Announcer : public QObject {
  Q_OBJECT

 public:
  // How long words wait for the focus to settle and for more to join them.
  static constexpr int kSettleMs = 150;

  explicit Announcer(TPanel* statusLine);
  ~Announcer() override;

  // Says `text`, after what waits to be said.
  void Say(const QString& text);
  // Sends what waits now.
  void Flush();
  bool Waiting() const { return !pending_.isEmpty(); }
  // What was said last (a reader that asks the notification hears this).
  const QString& Said() const { return words_[newest_]; }
  // Hears every announcement as it is sent: for tests, which have no
  // screen reader to hear them.
  void SetListener(std::function<void(const QString&)> listener) { listener_ = std::move(listener); }

  // The accessible child of the status line that spoke last.
  QAccessibleInterface* Interface() const;

  // How many notifications take turns: more than a reader can fall behind
  // by in the time announcements come one after another.
  static constexpr int kNotifications = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Send(const QString& text);

  QAccessible::Id ids_[kNotifications] = {};
  QString words_[kNotifications];
  int newest_ = 0;
  QString pending_;
  QTimer settle_;
  std::function<void(const QString&)> listener_;
};

}  // namespace corvale

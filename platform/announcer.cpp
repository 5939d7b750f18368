/*
 * Gathers words to be spoken, holds them until a quiet spell or the next key or click, and sends
 * them through a ring of accessible objects that have no widget. Say fills pending_; Flush empties
 * it into Send, which writes the next slot of words_ and raises two events on that slot's object.
 * The objects read words_ by pointer, so they are unregistered before the announcer goes.
 */
#include "platform/announcer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <utility>
#include <QWidget>

#include "platform/panel.h"

namespace corvale {
namespace {

// A notification the announcer shows: named by its announcement, without a
// rectangle of its own.
class NotificationAccessible final : public QAccessibleInterface {
 public:
  NotificationAccessible(TPanel* panel, const QString* words) : panel_(panel), words_(words) {}

  bool isValid() const override { return panel_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return panel_ ? panel_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return panel_ ? QAccessible::queryAccessibleInterface(panel_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? *words_ : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  // Becomes null when the panel is destroyed, and isValid then turns false.
  QPointer<TPanel> panel_;
  // Points at a slot of the announcer's words_, so the name changes as soon as Send writes there.
  const QString* words_;
};

}  // namespace

Announcer::Announcer(TPanel* statusLine) : QObject(statusLine) {
  for (int i = 0; i < kNotifications; ++i)
    ids_[i] = QAccessible::registerAccessibleInterface(new NotificationAccessible(statusLine, &words_[i]));
  statusLine->SetAccessibleExtra([this] { return Interface(); });
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &Announcer::Flush);
  // Installed on the application, the filter sees input for any widget before that widget does.
  QCoreApplication::instance()->installEventFilter(this);
}

Announcer::~Announcer() {
  QCoreApplication::instance()->removeEventFilter(this);
  // Destroyed with the status line (as its child), the panel is no TPanel
  // any more and its extra goes with it.
  if (auto* panel = qobject_cast<TPanel*>(parent())) panel->SetAccessibleExtra({});
  for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* Announcer::Interface() const { return QAccessible::accessibleInterface(ids_[newest_]); }

void Announcer::Say(const QString& text) {
  if (text.isEmpty()) return;
  pending_ = pending_.isEmpty() ? text : pending_ + QLatin1Char(' ') + text;
  // Starting again restarts the wait: words said at 0 and 100 ms go out together at 250 ms.
  settle_.start();
}

void Announcer::Flush() {
  settle_.stop();
  if (pending_.isEmpty()) return;
  // pending_ is emptied before Send runs, so a listener that calls Say begins a new wait and its
  // words are kept.
  Send(std::exchange(pending_, QString()));
}

bool Announcer::eventFilter(QObject*, QEvent* event) {
  // Before the next input is handled: a reader then hears the last
  // action's words before any of the next one's.
  if (!pending_.isEmpty() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
       event->type() == QEvent::ShortcutOverride))
    Flush();
  // The event is never swallowed, only preceded by the waiting words.
  return false;
}

void Announcer::Send(const QString& text) {
  // The first announcement takes slot 1, and slot 7 is followed by 0.
  newest_ = (newest_ + 1) % kNotifications;
  words_[newest_] = text;
  if (listener_) listener_(text);
  QAccessibleInterface* iface = Interface();
  QAccessibleEvent named(iface, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&named);
  QAccessibleEvent shown(iface, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace corvale

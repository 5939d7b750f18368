#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace corvale {

// Turns SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C,
// `kill`) into a call on the event loop, so that the game can save before
// it ends instead of being cut off. The handler only writes the signal's
// number to a pipe (the one thing safe to do there); a QSocketNotifier
// reads it in whichever event loop is running, a dialog's nested one too.
// One instance at a time; its destruction restores the default actions.
class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  void Read();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvale

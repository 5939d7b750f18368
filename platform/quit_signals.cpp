/*
 * Carries a signal from its handler to the event loop through one process-wide pipe. The
 * constructor has the pipe and notifier ready before it installs the handlers, and the destructor
 * restores the default actions before it closes the pipe.
 */
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace corvale {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};

extern "C" void WriteSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // A full pipe already holds a signal that will be handled.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  // Without a pipe the signals keep the actions they had. Non-blocking ends keep WriteSignal from
  // hanging on a full pipe.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Read);
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  delete notifier_;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void QuitSignals::Read() {
  unsigned char number = 0;
  // Takes one byte per activation; the notifier fires again while more are waiting.
  if (::read(g_pipe[0], &number, 1) == 1 && onSignal_) onSignal_(number);
}

}  // namespace corvale

#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>

#include "platform/quit_signals.h"

namespace corvale {
namespace {

void (*HandlerOf(int signal))(int) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// The handler itself only writes the signal's number to a pipe: the save
// runs later, from the event loop, once.
TEST(QuitSignals, ASignalBecomesOneCallOnTheEventLoop) {
  int argc = 1;
  char name[] = "quit_signals_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<int> calls;
  {
    QuitSignals quit([&](int signal) { calls.push_back(signal); });
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(calls.empty());  // not from inside the handler
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, std::vector<int>{SIGTERM});
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(::raise(SIGHUP), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<int>{SIGTERM, SIGHUP}));
    EXPECT_NE(HandlerOf(SIGINT), SIG_DFL);
  }
  // Ended: each signal has its default action again.
  for (int s : {SIGTERM, SIGHUP, SIGINT}) EXPECT_EQ(HandlerOf(s), SIG_DFL) << s;
}

}  // namespace
}  // namespace corvale

#include "platform/dispatch.h"

#include <cstdio>

#include <QString>

namespace corvale {

void EventDispatch::Report(const char* message) noexcept {
  try {
    dialogs_.ErrorBox(QString::fromUtf8(message) + QLatin1Char('.'));
  } catch (...) {
    // The box itself failed (out of memory, most likely): there is no
    // window left to tell, so say it on the terminal rather than crash.
    std::fprintf(stderr, "corvale: %s.\n", message);
  }
}

}  // namespace corvale

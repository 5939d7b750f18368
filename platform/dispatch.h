#pragma once

#include <exception>
#include <utility>

#include "platform/dialogs.h"
#include "platform/errors.h"

namespace corvale {

// The one place where event handlers run. An error raised inside a handler
// ends that handler; its message, followed by ".", is shown in the standard
// error box, and the program goes on with the next event. Qt never sees an
// exception. Returns true when the handler ran to its end.
class EventDispatch {
 public:
  explicit EventDispatch(Dialogs& dialogs) : dialogs_(dialogs) {}

  template <typename Handler>
  bool Run(Handler&& handler) noexcept {
    try {
      std::forward<Handler>(handler)();
      return true;
    } catch (const std::exception& e) {
      Report(e.what());
    } catch (...) {
      Report("Unexpected error");
    }
    return false;
  }

 private:
  void Report(const char* message) noexcept;

  Dialogs& dialogs_;
};

}  // namespace corvale

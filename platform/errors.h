#pragma once

#include <stdexcept>
#include <string>

namespace corvale {

// The errors the platform raises. A handler does not catch them: the event
// dispatch shows the message in the standard error box and play goes on.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A file operation failed; the code selects the message.
class IoError : public Exception {
 public:
  explicit IoError(int code) : Exception(MessageFor(code)), code_(code) {}
  int Code() const { return code_; }
  static std::string MessageFor(int code);

 private:
  int code_;
};

// A picture that cannot be loaded as one.
class InvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace corvale

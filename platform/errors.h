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

  // The error for a failed system call. The conditions the game names have
  // their own codes:
  //   ENOENT                        2  "File not found"
  //   ENOTDIR, ENAMETOOLONG, ELOOP  3  "Invalid filename"
  //   EMFILE, ENFILE                4  "Too many open files"
  //   EACCES, EPERM, EISDIR, EROFS  5  "File access denied"
  //   ENOSPC, EDQUOT              101  "Disk full"
  // Any other errno n is "I/O error n", whatever the table says for code n.
  static IoError FromErrno(int error);

 private:
  IoError(int code, std::string message) : Exception(std::move(message)), code_(code) {}

  int code_;
};

// The codes of the conditions a record file reports by itself.
constexpr int kReadBeyondEnd = 100;  // a read returned less than one record
constexpr int kDiskFull = 101;       // a write stored less than one record

// A picture that cannot be loaded as one.
class InvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace corvale

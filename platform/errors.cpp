/*
 * Maps errno values to a small set of numbered conditions and supplies the message for each
 * number.
 */
#include "platform/errors.h"

#include <cerrno>

namespace corvale {

std::string IoError::MessageFor(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 15: return "Invalid drive";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

IoError IoError::FromErrno(int error) {
  switch (error) {
    case ENOENT: return IoError(2);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return IoError(3);
    case EMFILE:
    case ENFILE: return IoError(4);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return IoError(5);
    case ENOSPC:
    case EDQUOT: return IoError(kDiskFull);
    // The text is passed in so that MessageFor is not consulted: errno 5 (EIO) must read "I/O
    // error 5", not the "File access denied" of code 5.
    default: return IoError(error, "I/O error " + std::to_string(error));
  }
}

}  // namespace corvale

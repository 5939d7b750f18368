#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvale {

// The game's settings file, where the desktop keeps such files:
// $XDG_CONFIG_HOME/corvale/corvale.conf (by default ~/.config/corvale/...),
// in the INI form Qt's settings use ("[General]", then "Key=true").
//
// It is the game's convenience, not its data, and it is read before the
// window shows: so it is opened without blocking (a FIFO in its place
// would otherwise hold the start for ever) and checked on the descriptor
// it opened, and only a plain file of at most 64 KB is read or written.
// Anything else, and a file that cannot be read or written, is told once
// through `report` (standard error in the game); the defaults hold at once
// and the file is left as it is.
class Settings {
 public:
  static constexpr long long kLargest = 64 * 1024;

  explicit Settings(std::function<void(const std::string&)> report);
  // The file at `path` (for tests).
  Settings(std::string path, std::function<void(const std::string&)> report);
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The value stored under `key`, or `otherwise` when there is none or the
  // file could not be read.
  bool Flag(const char* key, bool otherwise);
  // Stores it; false (and told, the first time) when the file could not be
  // written or may not be.
  bool SetFlag(const char* key, bool value);
  // A text (any bytes) stored under `key`, or `otherwise`; and stored. In
  // the file, bytes that are not printable ASCII, spaces and "%" stand as
  // %XX, so the line reads back as it was written.
  std::string Text(const char* key, const std::string& otherwise);
  bool SetText(const char* key, const std::string& value);

  // Where the file is.
  const std::string& Path() const { return path_; }

 private:
  void Read();
  // The value of `key` as the file holds it (trimmed), or none.
  std::optional<std::string> Value(const char* key);
  bool SetValue(const char* key, const std::string& value);
  void Report(const std::string& what);

  std::string path_;
  std::function<void(const std::string&)> report_;
  std::vector<std::string> lines_;  // the file as read, each line as it was
  bool usable_ = true;              // a plain file of at most 64 KB, or none
  bool reported_ = false;
};

}  // namespace corvale

#pragma once

#include <functional>
#include <memory>
#include <string>

class QSettings;

namespace corvale {

// The game's settings file, where the platform keeps such files (on Linux
// $XDG_CONFIG_HOME/corvale/corvale.conf, by default ~/.config/...). A file
// that cannot be read or written is told once, through `report` (standard
// error in the game), and the game goes on without it.
class Settings {
 public:
  explicit Settings(std::function<void(const std::string&)> report);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The value stored under `key`, or `otherwise` when there is none or the
  // file could not be read.
  bool Flag(const char* key, bool otherwise);
  // Stores it; false (and told, the first time) when the file could not be
  // written.
  bool SetFlag(const char* key, bool value);

  // Where the file is.
  std::string Path() const;

 private:
  void Report(const std::string& what);

  std::unique_ptr<QSettings> settings_;
  std::function<void(const std::string&)> report_;
  bool readable_ = true;
  bool reported_ = false;
};

}  // namespace corvale

/*
 * Keeps the settings file in memory as a list of lines, read once by the constructor. Lookups
 * search those lines; a store changes or adds one line and then writes the whole list back through
 * AtomicRecordWriter, so comments, other sections and unknown keys survive. `usable_` guards both
 * directions: once it is false, lookups give the caller's default and stores are refused. Flags
 * and texts are thin layers over the same Value and SetValue.
 */
#include "platform/settings.h"

#include <cctype>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QStandardPaths>

#include "platform/errors.h"
#include "platform/recordfile.h"

namespace corvale {
namespace {

std::string DefaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("corvale/corvale.conf"))
      .toStdString();
}

// Strips "\r" too, so lines ending in CRLF compare equal to plain ones. For "  ab " the first kept
// index is 2 and the last 3, giving a length of 2.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool IsSection(const std::string& line) { return !line.empty() && line.front() == '['; }

// The line of `key` in the [General] section, or -1; `end` is where that
// section ends (where a new key goes), or -1 when there is none.
int FindKey(const std::vector<std::string>& lines, const std::string& key, int& end) {
  // With the lines "[General]", "A=1", "" and "[Other]", `end` goes to 1, then 2, and the blank
  // line leaves it there. A new key is thus inserted at index 2, right after "A=1" and before the
  // blank line.
  bool general = false;
  end = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string line = Trimmed(lines[static_cast<std::size_t>(i)]);
    if (IsSection(line)) {
      // The next section header ends the search, so a second [General] further down is not looked
      // at.
      if (general) return -1;
      general = line == "[General]";
      if (general) end = i + 1;
      continue;
    }
    if (!general) continue;
    if (!line.empty()) end = i + 1;  // after the section's last line that says something
    const auto equals = line.find('=');
    // The first of several equal keys wins, for reading and for replacing alike.
    if (equals != std::string::npos && Trimmed(line.substr(0, equals)) == key) return i;
  }
  return -1;
}

}  // namespace

Settings::Settings(std::function<void(const std::string&)> report) : Settings(DefaultPath(), std::move(report)) {}

Settings::Settings(std::string path, std::function<void(const std::string&)> report)
    : path_(std::move(path)), report_(std::move(report)) {
  // Read may already call `report_`, so it runs in the body, after the members are set up.
  Read();
}

void Settings::Report(const std::string& what) {
  if (reported_ || !report_) return;
  reported_ = true;
  report_("the settings file " + path_ + " " + what);
}

void Settings::Read() {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // `usable_` stays true here, so a later store can create the file.
    if (errno == ENOENT || errno == ENOTDIR) return;  // none (or none can be) yet: the defaults
    usable_ = false;
    Report(std::string("could not be read: ") + std::strerror(errno));
    return;
  }
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    usable_ = false;
    Report("could not be read: it is not a plain file");
  } else if (info.st_size > kLargest) {
    usable_ = false;
    Report("could not be read: it is larger than 64 KB");
  } else {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        usable_ = false;
        Report(std::string("could not be read: ") + std::strerror(errno));
        break;
      }
      if (n == 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
      // The limit is checked again on the bytes actually read, which bounds memory to one chunk
      // above it.
      if (static_cast<long long>(text.size()) > kLargest) {  // grew since it was measured
        usable_ = false;
        Report("could not be read: it is larger than 64 KB");
        break;
      }
    }
  }
  ::close(fd);
  // Text read before a failure is dropped, so `lines_` never holds part of a file.
  if (!usable_) return;
  std::size_t from = 0;
  // A final newline adds no empty line: "a\nb\n" gives two lines. SetValue ends each line with a
  // newline, so such a file is written back unchanged apart from the key stored.
  while (from < text.size()) {
    const auto end = text.find('\n', from);
    lines_.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
}

std::optional<std::string> Settings::Value(const char* key) {
  if (!usable_) return std::nullopt;
  int end = -1;
  const int at = FindKey(lines_, key, end);
  if (at < 0) return std::nullopt;
  const std::string& line = lines_[static_cast<std::size_t>(at)];
  // Splits at the first "=", so a value may itself contain "=".
  return Trimmed(line.substr(line.find('=') + 1));
}

bool Settings::Flag(const char* key, bool otherwise) {
  const std::optional<std::string> value = Value(key);
  // The match is exact: "True", "1" or a missing value gives `otherwise`.
  if (value == "true") return true;
  if (value == "false") return false;
  return otherwise;
}

bool Settings::SetFlag(const char* key, bool value) { return SetValue(key, value ? "true" : "false"); }

std::string Settings::Text(const char* key, const std::string& otherwise) {
  const std::optional<std::string> value = Value(key);
  if (!value) return otherwise;
  std::string text;
  for (std::size_t i = 0; i < value->size(); ++i) {
    const char c = (*value)[i];
    // A "%" without two hex digits after it is kept as it stands, so a hand-edited "50%" reads as
    // written, while "a%20b" reads as "a b".
    if (c == '%' && i + 2 < value->size() && std::isxdigit(static_cast<unsigned char>((*value)[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>((*value)[i + 2]))) {
      text += static_cast<char>(std::stoi(value->substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += c;
    }
  }
  return text;
}

bool Settings::SetText(const char* key, const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // A newline left bare would split the line, spaces at the ends would be trimmed on reading,
    // and a bare "%" could be taken for an escape. A space, 0x20, is written from its two halves 2
    // and 0 as "%20".
    if (byte <= 0x20 || byte >= 0x7F || c == '%') {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      escaped += c;
    }
  }
  return SetValue(key, escaped);
}

bool Settings::SetValue(const char* key, const std::string& value) {
  // No lines are held for a file that could not be read, so writing now would replace its contents
  // with this one key.
  if (!usable_) {
    Report("is left as it is: it could not be read");
    return false;
  }
  const std::string line = std::string(key) + "=" + value;
  int end = -1;
  const int at = FindKey(lines_, key, end);
  if (at >= 0) {
    // The change is made in memory before the file is written. If the write raises, the new value
    // still holds for this object and goes out with the next store that succeeds.
    lines_[static_cast<std::size_t>(at)] = line;
  } else if (end >= 0) {
    lines_.insert(lines_.begin() + end, line);
  } else {
    // Sets the new section off with a blank line, unless the file is empty or already ends in one.
    if (!lines_.empty() && !Trimmed(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[General]");
    lines_.push_back(line);
  }
  std::string text;
  for (const std::string& l : lines_) text += l + "\n";
  try {
    const std::string folder = FolderOf(path_);
    // Qt reports only success or failure here, so errno supplies the reason, with EACCES when it
    // is 0.
    if (!QDir().mkpath(QString::fromStdString(folder))) throw IoError::FromErrno(errno ? errno : EACCES);
    // The file as it is now: a plain file (or none), no larger than it may be.
    struct stat info {};
    // A path that cannot be examined passes on to the writer, which covers a file not made yet.
    if (::stat(path_.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > kLargest)) {
      usable_ = false;
      Report("is left as it is: it is not a plain file of at most 64 KB");
      return false;
    }
    AtomicRecordWriter file(path_);
    file.Write(text.data(), text.size());
    file.Commit();
  } catch (const std::exception& e) {
    // `usable_` is left true, so a later store tries again, but Report stays silent after its
    // first message.
    Report(std::string("could not be written: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace corvale

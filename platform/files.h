#pragma once

#include <string>

#include <QString>

namespace corvale {

// True when `path` names an ordinary file (a folder of that name does not count).
bool FileExists(const std::string& path);
// True when `path` names a folder.
bool FolderExists(const std::string& path);

// A path as the file system's own bytes, and back.
std::string FileSystemName(const QString& path);
QString FromFileSystemName(const std::string& bytes);

}  // namespace corvale

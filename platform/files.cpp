/*
 * Asks the file system what a path is, and converts paths between Qt's strings and raw bytes.
 */
#include "platform/files.h"

#include <sys/stat.h>

#include <QFile>

namespace corvale {

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links: a link to a file counts, a dangling one does not.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FileSystemName(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromFileSystemName(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace corvale

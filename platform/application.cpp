/*
 * Keeps the application title in one static string behind a setter and a getter, and cuts the
 * executable's name from its path.
 */
#include "platform/application.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace corvale {
namespace {

QString& Title() {
  static QString title;
  return title;
}

}  // namespace

void SetApplicationTitle(const QString& title) { Title() = title; }
const QString& ApplicationTitle() { return Title(); }

QString ExecutableFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

}  // namespace corvale

#pragma once

#include <QString>

namespace corvale {

// The application title: shown for the program as a whole and used as the
// caption of the standard error box.
void SetApplicationTitle(const QString& title);
const QString& ApplicationTitle();

// The file name of the running executable, without its folder.
QString ExecutableFileName();

}  // namespace corvale

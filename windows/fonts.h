#pragma once

#include <QFont>

namespace corvale {

// The main window's and the high-score list's font: a 13-pixel bold sans serif.
QFont SystemFont();
// The dialogs' font: an 8-point (11-pixel) bold sans serif.
QFont DialogFont();

}  // namespace corvale

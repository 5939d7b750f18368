#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace corvale {

// The game's 8-bit character set is Windows-1252. Every byte decodes to a
// character (the five bytes it leaves unassigned become the C1 controls of
// the same value), and every character it holds encodes back to its byte;
// any other character is stored as "?".
QString FromWindows1252(std::string_view bytes);
std::string ToWindows1252(const QString& text);

}  // namespace corvale

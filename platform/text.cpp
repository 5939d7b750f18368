/*
 * Converts between bytes and Unicode text through one table for 0x80 to 0x9F; outside that range a
 * byte and its code point are equal. Decoding indexes the table and encoding searches it, so a
 * change to the table reaches both directions.
 */
#include "platform/text.h"

#include <array>

#include <QList>

namespace corvale {
namespace {

// 0x80..0x9F; 0 marks the five unassigned bytes, which map to U+0080+n.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t Decode(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t mapped = kHigh[byte - 0x80];
  return mapped ? mapped : static_cast<char16_t>(byte);
}

char Encode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    const char16_t mapped = kHigh[i];
    // U+20AC is found at index 0 and gives 0x80; U+0081 matches the empty slot at index 1 and
    // gives 0x81.
    if (mapped ? mapped == c : 0x80 + i == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char b : bytes) text.append(QChar(Decode(static_cast<unsigned char>(b))));
  return text;
}

std::string ToWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // UCS-4 joins surrogate pairs, so an emoji outside the 16-bit range becomes one "?", not two.
  for (char32_t c : text.toUcs4()) bytes.push_back(Encode(c));
  return bytes;
}

}  // namespace corvale

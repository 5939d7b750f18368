#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include <QImage>

// Lets a failed image comparison say where the images differ, not which bytes
// the QImage object holds.
inline void PrintTo(const QImage& image, std::ostream* os) {
  *os << image.width() << "x" << image.height() << " image";
}

// The first differing pixel of two images, for failure messages.
inline std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "first difference at (%d, %d): %08x vs %08x", x, y, a.pixel(x, y), b.pixel(x, y));
        return text;
      }
  return "no pixel differs";
}

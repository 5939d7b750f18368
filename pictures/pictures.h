#pragma once

#include <QImage>

namespace corvale {

// The pictures built into the program, kept as XPM pixel art.
enum class BuiltInPicture {
  Face,     // the card back, 55 x 80
  Blank,    // the blank card face, 55 x 80
  Spade,    // the four pips, 7 x 8
  Heart,
  Club,
  Diamond,
  NumPic,   // the rank glyphs, 91 x 22
  Icon,     // the program icon, 32 x 32
};

// Decodes one built-in picture. The XPM text is read straight from the
// program's resources, without going through the image-format plugins.
QImage LoadBuiltIn(BuiltInPicture picture);

}  // namespace corvale

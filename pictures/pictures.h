#pragma once

#include <QIcon>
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
  OkGlyph,      // the glyphs of the OK and Cancel buttons, 13 x 13
  CancelGlyph,
};

// Decodes one built-in picture. The XPM text is read straight from the
// program's resources, without going through the image-format plugins.
QImage LoadBuiltIn(BuiltInPicture picture);

// A built-in picture as a button's icon: the OK and Cancel glyphs (the
// style's own icons would have the icon theme searched).
QIcon ButtonGlyph(BuiltInPicture glyph);

}  // namespace corvale

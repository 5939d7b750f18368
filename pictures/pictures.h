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
  Icon16,   // the same drawn again for the small sizes of menus and panels
  Icon22,
  Icon24,
  OkGlyph,      // the glyphs of the OK and Cancel buttons, 13 x 13
  CancelGlyph,
};

// Decodes one built-in picture. The XPM text is read straight from the
// program's resources, without going through the image-format plugins.
QImage LoadBuiltIn(BuiltInPicture picture);

// The program icon at the sizes of the icon theme, never smoothed: 16, 22
// and 24 are drawings of their own, 48 the 24 doubled, and 64, 128 and 256
// the 32 at two, four and eight times. Any other size gives a null image.
QImage ProgramIcon(int size);

// The program icon as one rectangle for every run of pixels of a colour in
// a row of the 32-pixel drawing: an SVG that scales without blurring.
QByteArray ProgramIconSvg();

// A built-in picture as a button's icon: the OK and Cancel glyphs (the
// style's own icons would have the icon theme searched).
QIcon ButtonGlyph(BuiltInPicture glyph);

}  // namespace corvale

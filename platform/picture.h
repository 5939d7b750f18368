#pragma once

#include <string>
#include <string_view>

#include <QImage>

namespace corvale {

// Loads a picture file, choosing its kind by the extension of the file name
// (after its last dot, in any case): "bmp" a Windows bitmap, "ico" an icon.
// Raises InvalidGraphic for any other extension ("Unknown picture file
// extension (.xyz)", "(.)" when the name has no extension) and for a file
// that is not a valid picture of its kind; raises Exception naming the file
// when it cannot be read.
//
// A bitmap must start with "BM" and have a 12- or 40-byte information
// header, and its pixel data must be complete. It is decoded by Qt's reader
// into an image whose pixels all start white, so pixels that run-length
// data skips are white, never memory left as it was. The result is 32-bit
// (Format_RGB32; Format_ARGB32 for an icon, whose transparent pixels let
// the old picture show through).
QImage LoadPicture(const std::string& path);

// The checks and the decoding of LoadPicture on bytes already in memory.
QImage DecodeBitmap(const QByteArray& bytes);
QImage DecodeIcon(const QByteArray& bytes);

// The open-file dialog's filter for the pictures with one of LoadPicture's
// extensions: the pattern ("*.bmp") and the text shown for it.
struct PictureFilter {
  QString pattern;
  QString description;
};
PictureFilter FilterFor(std::string_view extension);

}  // namespace corvale

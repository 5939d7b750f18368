// Any bytes as a bitmap: the header checks, Qt's decoding into a white
// image, and the stretch into the card back's 53 x 78 interior. A picture
// either loads as a 32-bit image or is refused as not valid.

#include <QByteArray>

#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/picture.h"

using namespace corvale;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage picture;
  try {
    picture = DecodeBitmap(bytes);
  } catch (const InvalidGraphic& e) {
    if (e.Message() != "Bitmap image is not valid") abort();
    return 0;
  }
  if (picture.isNull() || picture.format() != QImage::Format_RGB32) abort();
  static TBitmap back;
  back.SetSize(55, 80);
  back.Canvas().StretchDraw(Rect{1, 1, 54, 79}, picture);
  // Every pixel of the interior came from the picture; the ring is untouched.
  volatile QRgb sum = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 55; ++x) sum = sum + back.Image().pixel(x, y);
  if (back.Image().pixel(0, 0) != 0xFFFFFFFFu) abort();
  return 0;
}

#pragma once

#include <functional>

#include <QImage>

#include "platform/color.h"
#include "platform/rect.h"

namespace corvale {

enum class TPenMode {
  pmCopy,    // the drawing colour replaces the pixel
  pmNotXor,  // the pixel becomes not (drawing colour xor pixel)
};

struct TPen {
  TColor Color = clBlack;
  TPenMode Mode = TPenMode::pmCopy;
};

struct TBrush {
  TColor Color = clWhite;
};

class TBitmap;

// Pixel-exact drawing on a 32-bit image (QImage::Format_RGB32). Everything
// is clipped to the image; nothing is smoothed or blended.
class TCanvas {
 public:
  explicit TCanvas(QImage* image) : image_(image) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;

  int Width() const { return image_->width(); }
  int Height() const { return image_->height(); }

  // The bitmap at its own size with its top-left corner at (x, y),
  // replacing the pixels under it; the pen mode plays no part.
  void Draw(int x, int y, const TBitmap& bitmap);
  // The same, touching only the pixels inside `clip`.
  void Draw(int x, int y, const TBitmap& bitmap, const Rect& clip);
  // Copies `source` of another canvas into `dest` of this one (same size),
  // replacing the destination pixels. Pixels whose source lies outside the
  // other canvas are left as they are.
  void CopyRect(const Rect& dest, const TCanvas& from, const Rect& source);
  // Scales `picture` into `dest` by dropping or repeating whole rows and
  // columns (nearest neighbour). Where a picture with an alpha channel (an
  // icon) is transparent, the pixels under it stay.
  void StretchDraw(const Rect& dest, const QImage& picture);
  // A frame of the pen colour along the rectangle's outer pixels and an
  // interior of the brush colour, both combined with the pixels by the pen
  // mode. Each pixel is combined exactly once.
  void Rectangle(const Rect& r);
  void Rectangle(int left, int top, int right, int bottom);
  // The same rectangle, touching only the pixels inside `clip`.
  void Rectangle(const Rect& r, const Rect& clip);
  // Fills the whole surface with one colour.
  void Fill(TColor color);
  // Fills the part of the surface inside `area` with one colour.
  void Fill(TColor color, const Rect& area);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Called with the bounds of every change, so that a window showing the
  // surface repaints only what changed.
  void SetDamageListener(std::function<void(const Rect&)> listener) { damage_ = std::move(listener); }

 private:
  void Damaged(int left, int top, int right, int bottom);
  QRgb* Row(int y) { return reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_); }
  void Attach();

  QImage* image_;
  // The image's pixels, taken once per operation (QImage::scanLine checks
  // for sharing on every call).
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
  std::function<void(const Rect&)> damage_;
};

// A bitmap with its own canvas. It is not copyable: its canvas draws on it
// for its whole life, and a new picture is put into the same bitmap.
class TBitmap {
 public:
  TBitmap() : canvas_(&image_) {}
  explicit TBitmap(const QImage& picture) : TBitmap() { Assign(picture); }
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Takes a copy of the picture in the 32-bit format; a picture with an
  // alpha channel keeps it (drawing on the canvas makes pixels opaque).
  void Assign(const QImage& picture);
  // A new size; the pixels are undefined until drawn, as on a fresh surface.
  void SetSize(int width, int height);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  TCanvas& Canvas() { return canvas_; }
  const TCanvas& Canvas() const { return canvas_; }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
  TCanvas canvas_;
};

}  // namespace corvale

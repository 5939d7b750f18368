/*
 * Draws on 32-bit pixels in a QImage's memory: bitmaps, stretched pictures, framed rectangles,
 * fills and single pixels. The calls that write rows themselves clip to the surface, then call
 * Attach to refresh the pointer and stride, write through Row, and report the changed area through
 * Damaged.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace corvale {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;

// Sets the alpha byte and leaves the channels in place: 0x123456 is stored as 0xFF123456.
inline QRgb ToPixel(TColor c) { return kOpaque | (c & 0xFFFFFFu); }
inline TColor FromPixel(QRgb p) { return p & 0xFFFFFFu; }

}  // namespace

void TCanvas::Damaged(int left, int top, int right, int bottom) {
  if (damage_ && left < right && top < bottom)
    damage_(Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)});
}

// bits() detaches an image whose pixels are shared, which can move them, so the pointer is fetched
// again before writing; an old one could lead into another copy's pixels.
void TCanvas::Attach() {
  bits_ = image_->bits();
  stride_ = image_->bytesPerLine();
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  Draw(x, y, bitmap, Rect{0, 0, 32767, 32767});
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, const Rect& clip) {
  const QImage& src = bitmap.Image();
  // For a 55-pixel-wide bitmap at x = -5 on a wide canvas, x0 is 0 and x1 is 50, and reading
  // starts 5 pixels into each source row.
  const int x0 = std::max({x, 0, static_cast<int>(clip.left)});
  const int y0 = std::max({y, 0, static_cast<int>(clip.top)});
  const int x1 = std::min({x + src.width(), Width(), static_cast<int>(clip.right)});
  const int y1 = std::min({y + src.height(), Height(), static_cast<int>(clip.bottom)});
  if (x0 >= x1 || y0 >= y1) return;
  Attach();
  const int width = x1 - x0;
  // Pitches are counted in pixels, not bytes, because they advance QRgb pointers.
  const qsizetype inPitch = src.bytesPerLine() / 4, outPitch = stride_ / 4;
  const QRgb* in = reinterpret_cast<const QRgb*>(src.constBits()) + (y0 - y) * inPitch + (x0 - x);
  QRgb* out = Row(y0) + x0;
  // Most pieces of a table are whole card rows or the one-pixel edges that
  // show of a card under another; each gets its own tight loop.
  if (width == 1) {
    for (int row = y0; row < y1; ++row, in += inPitch, out += outPitch) *out = *in;
  } else if (width <= 8) {
    for (int row = y0; row < y1; ++row, in += inPitch, out += outPitch)
      for (int k = 0; k < width; ++k) out[k] = in[k];
  } else {
    const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    for (int row = y0; row < y1; ++row, in += inPitch, out += outPitch) std::memcpy(out, in, bytes);
  }
  Damaged(x0, y0, x1, y1);
}

void TCanvas::CopyRect(const Rect& dest, const TCanvas& from, const Rect& source) {
  const int w = std::min(dest.Width(), source.Width());
  const int h = std::min(dest.Height(), source.Height());
  // Clip against both surfaces, in the destination's coordinates.
  const int dx = source.left - dest.left, dy = source.top - dest.top;
  // -dx is the destination column where source column 0 lands. With dest.left 10 and source.left
  // -4, dx is -14 and copying starts at column 14.
  const int x0 = std::max({0, static_cast<int>(dest.left), -dx});
  const int y0 = std::max({0, static_cast<int>(dest.top), -dy});
  const int x1 = std::min({Width(), dest.left + w, from.Width() - dx});
  const int y1 = std::min({Height(), dest.top + h, from.Height() - dy});
  if (x0 >= x1 || y0 >= y1) return;
  Attach();
  // Looked up after Attach: if both canvases draw on one image, its pixels may just have moved.
  const QImage& picture = *from.image_;
  const qsizetype pitch = picture.bytesPerLine();
  const uchar* src = picture.constBits() + static_cast<std::ptrdiff_t>(y0 + dy) * pitch + static_cast<std::ptrdiff_t>(x0 + dx) * 4;
  for (int row = y0; row < y1; ++row, src += pitch)
    std::memmove(Row(row) + x0, src, static_cast<std::size_t>(x1 - x0) * sizeof(QRgb));
  Damaged(x0, y0, x1, y1);
}

void TCanvas::StretchDraw(const Rect& dest, const QImage& picture) {
  const int dw = dest.Width(), dh = dest.Height();
  if (dw <= 0 || dh <= 0 || picture.isNull()) return;
  const bool alpha = picture.hasAlphaChannel();
  const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  const QImage src = picture.format() == format ? picture : picture.convertToFormat(format);
  const int sw = src.width(), sh = src.height();
  const int x0 = std::max(0, static_cast<int>(dest.left)), x1 = std::min(Width(), static_cast<int>(dest.right));
  const int y0 = std::max(0, static_cast<int>(dest.top)), y1 = std::min(Height(), static_cast<int>(dest.bottom));
  Attach();
  for (int y = y0; y < y1; ++y) {
    // The source row and column under the centre of each destination pixel.
    const int sy = static_cast<int>((2LL * (y - dest.top) + 1) * sh / (2LL * dh));
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    QRgb* to = Row(y);
    for (int x = x0; x < x1; ++x) {
      // Stretching 32 pixels to 64, offsets 0 and 1 give 0, offset 2 gives 160 / 128 = 1 and
      // offset 63 gives 4064 / 128 = 31, so the index stays inside the source.
      const int sx = static_cast<int>((2LL * (x - dest.left) + 1) * sw / (2LL * dw));
      // Alpha is a cutoff, not a blend: 127 leaves the destination as it is, 128 is drawn opaque.
      if (alpha && qAlpha(from[sx]) < 128) continue;
      to[x] = kOpaque | from[sx];
    }
  }
  Damaged(x0, y0, x1, y1);
}

void TCanvas::Rectangle(const Rect& r) { Rectangle(r, Rect{-32768, -32768, 32767, 32767}); }

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  Rectangle(Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), static_cast<std::int16_t>(right),
                 static_cast<std::int16_t>(bottom)});
}

void TCanvas::Rectangle(const Rect& r, const Rect& clip) {
  const int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (left >= right || top >= bottom) return;
  const int cx0 = std::max({static_cast<int>(clip.left), left, 0});
  const int cx1 = std::min({static_cast<int>(clip.right), right, Width()});
  const int cy0 = std::max({static_cast<int>(clip.top), top, 0});
  const int cy1 = std::min({static_cast<int>(clip.bottom), bottom, Height()});
  if (cx0 >= cx1 || cy0 >= cy1) return;
  Attach();
  const bool copy = Pen.Mode == TPenMode::pmCopy;
  const TColor pen = Pen.Color, brush = Brush.Color;
  // Pixels x0..x1-1 of one row, cut to the clip, combined by the pen mode.
  auto span = [&](QRgb* row, int x0, int x1, TColor color) {
    x0 = std::max(x0, cx0);
    x1 = std::min(x1, cx1);
    if (x0 >= x1) return;
    if (copy) {
      std::fill(row + x0, row + x1, ToPixel(color));
    } else {
      // Drawing the same colour twice restores the pixel: black over 0x123456 gives 0xEDCBA9, and
      // black again gives 0x123456.
      for (int x = x0; x < x1; ++x) row[x] = ToPixel(~(color ^ FromPixel(row[x])));
    }
  };
  for (int y = cy0; y < cy1; ++y) {
    QRgb* row = Row(y);
    // Edges are tested against the whole rectangle, not the clip, so a side that is cut off gets
    // no border at the cut.
    if (y == top || y == bottom - 1) {
      span(row, left, right, pen);
      continue;
    }
    span(row, left, left + 1, pen);
    // A rectangle one pixel wide has its left edge only. Drawing the right edge on the same pixel
    // would undo it in the inverting mode.
    if (right - 1 > left) {
      span(row, left + 1, right - 1, brush);
      span(row, right - 1, right, pen);
    }
  }
  Damaged(cx0, cy0, cx1, cy1);
}

void TCanvas::Fill(TColor color) {
  // QImage::fill detaches by itself, so no Attach is needed here.
  image_->fill(ToPixel(color));
  Damaged(0, 0, Width(), Height());
}

void TCanvas::Fill(TColor color, const Rect& area) {
  const int x0 = std::max(0, static_cast<int>(area.left)), x1 = std::min(Width(), static_cast<int>(area.right));
  const int y0 = std::max(0, static_cast<int>(area.top)), y1 = std::min(Height(), static_cast<int>(area.bottom));
  if (x0 >= x1 || y0 >= y1) return;
  Attach();
  for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, ToPixel(color));
  Damaged(x0, y0, x1, y1);
}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return clBlack;
  // constScanLine reads without detaching a shared image.
  return FromPixel(reinterpret_cast<const QRgb*>(image_->constScanLine(y))[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  Attach();
  Row(y)[x] = ToPixel(color);
  Damaged(x, y, x + 1, y + 1);
}

void TBitmap::Assign(const QImage& picture) {
  image_ = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // When the format already matches, the conversion returns a shared copy; detaching gives the
  // bitmap its own pixels now.
  image_.detach();
}

void TBitmap::SetSize(int width, int height) {
  // The same size keeps the picture; any other size drops it and starts white, with a negative
  // side taken as 0.
  if (width == image_.width() && height == image_.height()) return;
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(ToPixel(clWhite));
}

}  // namespace corvale

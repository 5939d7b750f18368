#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

namespace corvale {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;

inline QRgb ToPixel(TColor c) { return kOpaque | (c & 0xFFFFFFu); }
inline TColor FromPixel(QRgb p) { return p & 0xFFFFFFu; }

}  // namespace

void TCanvas::Damaged(int left, int top, int right, int bottom) {
  if (damage_ && left < right && top < bottom)
    damage_(Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)});
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  const QImage& src = bitmap.Image();
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + src.width(), Width()), y1 = std::min(y + src.height(), Height());
  if (x0 >= x1 || y0 >= y1) return;
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(QRgb);
  for (int row = y0; row < y1; ++row) {
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(row - y)) + (x0 - x);
    auto* to = reinterpret_cast<QRgb*>(image_->scanLine(row)) + x0;
    std::memcpy(to, from, bytes);
  }
  Damaged(x0, y0, x1, y1);
}

void TCanvas::CopyRect(const Rect& dest, const TCanvas& from, const Rect& source) {
  const int w = std::min(dest.Width(), source.Width());
  const int h = std::min(dest.Height(), source.Height());
  // Clip against both surfaces, in the destination's coordinates.
  const int dx = source.left - dest.left, dy = source.top - dest.top;
  const int x0 = std::max({0, static_cast<int>(dest.left), -dx});
  const int y0 = std::max({0, static_cast<int>(dest.top), -dy});
  const int x1 = std::min({Width(), dest.left + w, from.Width() - dx});
  const int y1 = std::min({Height(), dest.top + h, from.Height() - dy});
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    const auto* src = reinterpret_cast<const QRgb*>(from.image_->constScanLine(row + dy)) + (x0 + dx);
    auto* to = reinterpret_cast<QRgb*>(image_->scanLine(row)) + x0;
    std::memmove(to, src, static_cast<std::size_t>(x1 - x0) * sizeof(QRgb));
  }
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
  for (int y = y0; y < y1; ++y) {
    // The source row and column under the centre of each destination pixel.
    const int sy = static_cast<int>((2LL * (y - dest.top) + 1) * sh / (2LL * dh));
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(image_->scanLine(y));
    for (int x = x0; x < x1; ++x) {
      const int sx = static_cast<int>((2LL * (x - dest.left) + 1) * sw / (2LL * dw));
      if (alpha && qAlpha(from[sx]) < 128) continue;
      to[x] = kOpaque | from[sx];
    }
  }
  Damaged(x0, y0, x1, y1);
}

void TCanvas::Span(int y, int x0, int x1, TColor color) {
  if (y < 0 || y >= Height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, Width());
  if (x0 >= x1) return;
  auto* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
  if (Pen.Mode == TPenMode::pmCopy) {
    std::fill(row + x0, row + x1, ToPixel(color));
  } else {
    for (int x = x0; x < x1; ++x) row[x] = ToPixel(~(color ^ FromPixel(row[x])));
  }
}

void TCanvas::Rectangle(const Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  const TColor pen = Pen.Color, brush = Brush.Color;
  Span(top, left, right, pen);
  if (bottom - 1 > top) Span(bottom - 1, left, right, pen);
  for (int y = top + 1; y < bottom - 1; ++y) {
    Span(y, left, left + 1, pen);
    if (right - 1 > left) {
      Span(y, left + 1, right - 1, brush);
      Span(y, right - 1, right, pen);
    }
  }
  Damaged(std::max(left, 0), std::max(top, 0), std::min(right, Width()), std::min(bottom, Height()));
}

void TCanvas::Fill(TColor color) {
  image_->fill(ToPixel(color));
  Damaged(0, 0, Width(), Height());
}

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return clBlack;
  return FromPixel(reinterpret_cast<const QRgb*>(image_->constScanLine(y))[x]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = ToPixel(color);
  Damaged(x, y, x + 1, y + 1);
}

void TBitmap::Assign(const QImage& picture) {
  image_ = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image_.detach();
}

void TBitmap::SetSize(int width, int height) {
  if (width == image_.width() && height == image_.height()) return;
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(ToPixel(clWhite));
}

}  // namespace corvale

#include "platform/picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include <QBuffer>
#include <QImageReader>

#include "platform/errors.h"
#include "platform/posix_io.h"

namespace corvale {
namespace {

constexpr qsizetype kLargestFile = 64 * 1024 * 1024;
// A card back is shown at 53 x 78; a picture of more than 32 million pixels
// (128 MB decoded, Qt's own limit for images it reads) is refused before
// anything is allocated for it. Run-length data can claim any size in a
// few bytes.
constexpr std::int64_t kLargestPicture = 32 * 1024 * 1024;
const char* const kInvalidBitmap = "Bitmap image is not valid";
const char* const kInvalidIcon = "Icon image is not valid";

std::uint32_t U32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::int32_t I32(const QByteArray& b, qsizetype at) { return static_cast<std::int32_t>(U32(b, at)); }

[[noreturn]] void Invalid() { throw InvalidGraphic(kInvalidBitmap); }

// True when the run-length data from `at` reaches its end-of-bitmap code,
// or covers every row, before the file ends.
bool RunLengthComplete(const QByteArray& b, qsizetype at, int height, bool fourBit) {
  int row = 0;
  while (at + 1 < b.size()) {
    const auto count = static_cast<unsigned char>(b[at]);
    const auto code = static_cast<unsigned char>(b[at + 1]);
    at += 2;
    if (count != 0) continue;  // a run of one value
    if (code == 0) {           // end of line
      if (++row >= height) return true;
    } else if (code == 1) {    // end of bitmap
      return true;
    } else if (code == 2) {    // jump
      if (at + 1 >= b.size()) return false;
      row += static_cast<unsigned char>(b[at + 1]);
      at += 2;
      if (row >= height) return true;
    } else {                   // literal pixels, padded to a word
      const qsizetype bytes = fourBit ? (code + 1) / 2 : code;
      at += bytes + (bytes & 1);
      if (at > b.size()) return false;
    }
  }
  return false;
}

// The header checks, and whether the pixel data is all there.
void CheckBitmap(const QByteArray& b) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') Invalid();
  const std::uint32_t headerSize = U32(b, 14);
  if (headerSize != 12 && headerSize != 40) Invalid();
  if (b.size() < 14 + static_cast<qsizetype>(headerSize)) Invalid();
  std::int64_t width, height;
  std::uint32_t bits, compression = 0;
  if (headerSize == 12) {
    width = U16(b, 18);
    height = U16(b, 20);
    bits = U16(b, 24);
  } else {
    width = I32(b, 18);
    height = I32(b, 22);
    bits = U16(b, 28);
    compression = U32(b, 30);
  }
  if (width <= 0 || height == 0 || width > 32767 || height > 32767 || height < -32767) Invalid();
  if (width * (height < 0 ? -height : height) > kLargestPicture) Invalid();
  const std::uint32_t offset = U32(b, 10);
  if (offset >= static_cast<std::uint32_t>(b.size())) Invalid();
  const std::int64_t rows = height < 0 ? -height : height;
  if (compression == 1 || compression == 2) {
    if (height < 0 || !RunLengthComplete(b, offset, static_cast<int>(rows), compression == 2)) Invalid();
    return;
  }
  const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
  if (static_cast<std::int64_t>(offset) + rowBytes * rows > b.size()) Invalid();
}

QImage Read(const QByteArray& bytes, const char* format, QImage into) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(false);
  if (!reader.read(&into)) return {};
  return into;
}

// The picture formats, by the extension that names them: how to decode
// one, the message for a file that is not a valid picture of its kind, and
// what the open-file dialog calls its files.
struct PictureFormat {
  const char* extension;  // lower case, after the name's last dot
  QImage (*decode)(const QByteArray&);
  const char* invalid;
  const char* files;
};

const PictureFormat kFormats[] = {
    {"bmp", DecodeBitmap, kInvalidBitmap, "Bitmap files"},
    {"ico", DecodeIcon, kInvalidIcon, "Icon files"},
};

const PictureFormat* FormatFor(const std::string& extension) {
  for (const PictureFormat& f : kFormats)
    if (extension == f.extension) return &f;
  return nullptr;
}

}  // namespace

QImage DecodeBitmap(const QByteArray& bytes) {
  CheckBitmap(bytes);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader probe(&buffer, "bmp");
  // A top-down bitmap reports its height as negative.
  const QSize size(probe.size().width(), std::abs(probe.size().height()));
  const QImage::Format format = probe.imageFormat();
  if (!size.isValid() || size.isEmpty()) Invalid();

  // Qt's reader decodes into an image of the right size and format that it
  // is given. A 32-bit one starts white. An indexed one cannot start
  // "white" (its palette comes from the file), so it is decoded twice from
  // two different starting values: a pixel that differs between the two was
  // never written, and becomes white.
  if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
    QImage white(size, format);
    if (white.isNull()) Invalid();
    white.fill(0xFFFFFFFFu);
    const QImage image = Read(bytes, "bmp", white);
    if (image.isNull()) Invalid();
    return image.convertToFormat(QImage::Format_RGB32);
  }
  QImage low(size, format), high(size, format);
  if (low.isNull() || high.isNull()) Invalid();
  low.fill(0);
  high.fill(format == QImage::Format_Indexed8 ? 0xFF : 1);
  const QImage a = Read(bytes, "bmp", low), b = Read(bytes, "bmp", high);
  if (a.isNull() || b.isNull() || a.size() != size || b.size() != size) Invalid();

  QImage out(size, QImage::Format_RGB32);
  const QList<QRgb> palette = a.colorTable();
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int index = a.pixelIndex(x, y);
      if (index != b.pixelIndex(x, y)) {
        row[x] = 0xFFFFFFFFu;
      } else {
        // An index past the palette (a damaged file) shows black.
        row[x] = 0xFF000000u | (index < palette.size() ? palette[index] : 0u);
      }
    }
  }
  return out;
}

QImage DecodeIcon(const QByteArray& bytes) {
  const QImage image = Read(bytes, "ico", QImage());
  if (image.isNull()) throw InvalidGraphic(kInvalidIcon);
  return image.convertToFormat(QImage::Format_ARGB32);
}

PictureFilter FilterFor(std::string_view extension) {
  const PictureFormat* format = FormatFor(std::string(extension));
  const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format ? format->extension : "");
  return PictureFilter{pattern, QString::fromLatin1(format ? format->files : "") + QStringLiteral(" (") + pattern +
                                    QStringLiteral(")")};
}

QImage LoadPicture(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const PictureFormat* format = FormatFor(extension);
  if (!format) throw InvalidGraphic("Unknown picture file extension (." + extension + ")");

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw Exception("Cannot open file \"" + path + "\". " + std::strerror(errno));
  QByteArray bytes;
  char chunk[65536];
  for (;;) {
    const long n = TransferAll([&](std::size_t done, std::size_t left) { return ::read(fd, chunk + done, left); },
                               sizeof chunk);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      throw Exception("Cannot read file \"" + path + "\". " + std::strerror(error));
    }
    bytes.append(chunk, n);
    if (bytes.size() > kLargestFile) {
      ::close(fd);
      throw InvalidGraphic(format->invalid);
    }
    if (static_cast<std::size_t>(n) < sizeof chunk) break;  // the end of the file
  }
  ::close(fd);
  return format->decode(bytes);
}

}  // namespace corvale

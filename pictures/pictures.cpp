/*
 * Turns the XPM pixel art in the program's resources into images, icons and an SVG. A request
 * names a picture; its text is cut into strings, QImage's XPM constructor decodes them, and a
 * static cache keeps the result for later requests. The icon sizes, the SVG and the button glyphs
 * all start from those cached images. The cache takes no lock, so calls must not overlap across
 * threads.
 */
#include "pictures/pictures.h"

#include <vector>

#include <QByteArray>
#include <QFile>
#include <QPixmap>

// Resources of a static library are registered by hand, once.
static void InitPictureResources() {
  // Stands outside the namespace because Q_INIT_RESOURCE declares a function that has to be found
  // at global scope.
  static const bool done = [] {
    Q_INIT_RESOURCE(pictures);
    return true;
  }();
  (void)done;
}

namespace corvale {
namespace {

const char* ResourceOf(BuiltInPicture picture) {
  switch (picture) {
    case BuiltInPicture::Face: return ":/pictures/face.xpm";
    case BuiltInPicture::Blank: return ":/pictures/blank.xpm";
    case BuiltInPicture::Spade: return ":/pictures/spade.xpm";
    case BuiltInPicture::Heart: return ":/pictures/heart.xpm";
    case BuiltInPicture::Club: return ":/pictures/club.xpm";
    case BuiltInPicture::Diamond: return ":/pictures/diamond.xpm";
    case BuiltInPicture::NumPic: return ":/pictures/numpic.xpm";
    case BuiltInPicture::Icon: return ":/pictures/icon.xpm";
    case BuiltInPicture::Icon16: return ":/pictures/icon16.xpm";
    case BuiltInPicture::Icon22: return ":/pictures/icon22.xpm";
    case BuiltInPicture::Icon24: return ":/pictures/icon24.xpm";
    case BuiltInPicture::OkGlyph: return ":/pictures/ok.xpm";
    case BuiltInPicture::CancelGlyph: return ":/pictures/cancel.xpm";
  }
  return "";
}

// The string literals of an XPM file, in order: the header, the colours
// and the pixel rows. The pictures are our own, so a simple scan suffices:
// no literal holds an escaped quote.
std::vector<QByteArray> XpmStrings(const QByteArray& text) {
  std::vector<QByteArray> strings;
  // Starting at the first brace passes over any quotes in a comment ahead of it; text without a
  // brace gives no strings.
  qsizetype at = text.indexOf("{");
  while (at >= 0) {
    const qsizetype open = text.indexOf('"', at);
    if (open < 0) break;
    const qsizetype close = text.indexOf('"', open + 1);
    if (close < 0) break;
    strings.push_back(text.mid(open + 1, close - open - 1));
    at = close + 1;
  }
  return strings;
}

QImage Decode(BuiltInPicture picture) {
  InitPictureResources();
  QFile file(QString::fromLatin1(ResourceOf(picture)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const std::vector<QByteArray> strings = XpmStrings(file.readAll());
  // These pointers lead into the byte arrays, so `strings` must stay alive and unchanged until the
  // image is built.
  std::vector<const char*> lines;
  lines.reserve(strings.size() + 1);
  for (const QByteArray& s : strings) lines.push_back(s.constData());
  lines.push_back(nullptr);
  return QImage(lines.data());
}

}  // namespace

QImage LoadBuiltIn(BuiltInPicture picture) {
  // Each picture is decoded once; the copies handed out share its pixels.
  static QImage decoded[static_cast<int>(BuiltInPicture::CancelGlyph) + 1];
  // The enumerator is the index, which fits only while CancelGlyph stays last in the enum.
  QImage& cached = decoded[static_cast<int>(picture)];
  // A failed decode leaves the entry null, so the next request tries again.
  if (cached.isNull()) cached = Decode(picture);
  return cached;
}

QImage ProgramIcon(int size) {
  // The fast transformation repeats source pixels without blending: 32 to 256 makes each one an 8
  // by 8 block.
  const auto scaled = [size](BuiltInPicture picture) {
    return LoadBuiltIn(picture).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  };
  switch (size) {
    case 16: return LoadBuiltIn(BuiltInPicture::Icon16);
    case 22: return LoadBuiltIn(BuiltInPicture::Icon22);
    case 24: return LoadBuiltIn(BuiltInPicture::Icon24);
    case 48: return scaled(BuiltInPicture::Icon24);
    case 32:
    case 64:
    case 128:
    case 256: return scaled(BuiltInPicture::Icon);
    default: return {};
  }
}

QByteArray ProgramIconSvg() {
  const QImage icon = LoadBuiltIn(BuiltInPicture::Icon).convertToFormat(QImage::Format_ARGB32);
  QByteArray svg = QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n");
  for (int y = 0; y < icon.height(); ++y) {
    // No step in the loop header: x jumps to the end of each run. A row coloured A A A B gives
    // runs at 0 (width 3) and at 3 (width 1).
    for (int x = 0; x < icon.width();) {
      const QRgb colour = icon.pixel(x, y);
      int end = x + 1;
      while (end < icon.width() && icon.pixel(end, y) == colour) ++end;
      // A fully transparent run writes nothing, but x still moves past it.
      if (qAlpha(colour) != 0) {
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"#%4\"/>\n")
                   .arg(x)
                   .arg(y)
                   .arg(end - x)
                   .arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                   .toLatin1();
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

QIcon ButtonGlyph(BuiltInPicture glyph) { return QIcon(QPixmap::fromImage(LoadBuiltIn(glyph))); }

}  // namespace corvale

#include "pictures/pictures.h"

#include <vector>

#include <QByteArray>
#include <QFile>
#include <QPixmap>

// Resources of a static library are registered by hand, once.
static void InitPictureResources() {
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
  QImage& cached = decoded[static_cast<int>(picture)];
  if (cached.isNull()) cached = Decode(picture);
  return cached;
}

QIcon ButtonGlyph(BuiltInPicture glyph) { return QIcon(QPixmap::fromImage(LoadBuiltIn(glyph))); }

}  // namespace corvale

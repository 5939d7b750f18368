/*
 * Builds the two fonts from one bold helper, sized in pixels so that screen DPI does not scale
 * them.
 */
#include "windows/fonts.h"

namespace corvale {
namespace {

QFont BoldSans(int pixels) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

}  // namespace

QFont SystemFont() { return BoldSans(13); }
QFont DialogFont() { return BoldSans(11); }

}  // namespace corvale

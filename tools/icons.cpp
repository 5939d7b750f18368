// Writes the program icon for the desktop's icon theme: every size the
// theme asks for, never smoothed, and a scalable SVG.
//
//   corvale-icons FOLDER      writes FOLDER/corvale-N.png for N = 16 22 24
//                             32 48 64 128 256, and FOLDER/corvale.svg

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QImage>

#include "pictures/pictures.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvale-icons FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(folder.path());
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString path = folder.filePath(QStringLiteral("corvale-%1.png").arg(size));
    if (!corvale::ProgramIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "corvale-icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  QFile svg(folder.filePath(QStringLiteral("corvale.svg")));
  if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(corvale::ProgramIconSvg()) < 0) {
    std::fprintf(stderr, "corvale-icons: cannot write %s\n", qPrintable(svg.fileName()));
    return 1;
  }
  return 0;
}

// Writes the program icon for the desktop's icon theme: the built-in
// 32 x 32 picture and larger sizes scaled without smoothing.
//
//   corvale-icons FOLDER      writes FOLDER/corvale-N.png for N = 32 64 128 256

#include <cstdio>

#include <QDir>
#include <QImage>

#include "pictures/pictures.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvale-icons FOLDER\n");
    return 2;
  }
  const QImage icon = corvale::LoadBuiltIn(corvale::BuiltInPicture::Icon);
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  for (int size : {32, 64, 128, 256}) {
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("corvale-%1.png").arg(size));
    if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path, "PNG")) {
      std::fprintf(stderr, "corvale-icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

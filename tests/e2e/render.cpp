// Renders the game's own status line or High Scores dialog, with the real
// widgets on the current display, as a PPM on standard output. The real-
// window tests compare these with screen captures, so that they check text
// without reading it.
//
//   corvale-e2e-render panel WIDTH CAPTION LABEL
//   corvale-e2e-render scores NAME SCORE [NAME SCORE ...]
//   corvale-e2e-render menu WIDTH        where the Move menu's title and its
//                                       Undo item lie, as text

#include <cstdio>
#include <iostream>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "platform/scripted_dialogs.h"
#include "windows/program.h"

namespace {

void WritePpm(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  std::printf("P6\n%d %d\n255\n", rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) std::fwrite(rgb.constScanLine(y), 3, static_cast<std::size_t>(rgb.width()), stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  corvale::StartApplication();
  const QStringList args = QApplication::arguments();
  QTemporaryDir folder;  // no data files are read from the caller's folder
  QDir::setCurrent(folder.path());
  corvale::ScriptedDialogs dialogs;
  corvale::ScriptedRandom random;
  corvale::Program program(dialogs, random);

  if (args.size() == 5 && args[1] == QLatin1String("panel")) {
    corvale::TForm1& form = program.Form1;
    // Laid out like a shown window, but never mapped.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.SetClientSize(args[2].toInt(), 480);
    QCoreApplication::processEvents();
    if (form.Panel1->width() != args[2].toInt()) {
      std::cerr << "the status line is " << form.Panel1->width() << " pixels wide\n";
      return 1;
    }
    form.Panel1->SetCaption(args[3]);
    form.Label1->setText(args[4]);
    form.Label1->adjustSize();
    WritePpm(form.Panel1->grab().toImage());
    return 0;
  }
  if (args.size() >= 2 && args.size() % 2 == 0 && args[1] == QLatin1String("scores")) {
    corvale::TScores scores;
    corvale::SetDefaults(scores);
    for (int i = 2, k = 1; i + 1 < args.size() && k <= 10; i += 2, ++k)
      corvale::InsertHighScore(scores, corvale::ShortString::From(args[i].toStdString()), args[i + 1].toInt());
    corvale::TForm2 dialog(scores, nullptr);
    dialog.FormShow();
    WritePpm(dialog.grab().toImage());
    return 0;
  }
  if (args.size() == 3 && args[1] == QLatin1String("menu")) {
    corvale::TForm1& form = program.Form1;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.SetClientSize(args[2].toInt(), 480);
    QCoreApplication::processEvents();
    // The title in the menu bar (in the window), and the item in the menu
    // that opens below the title's bottom-left corner.
    const QRect title = form.menuBar()->actionGeometry(form.Move1->menuAction()).translated(form.menuBar()->pos());
    form.Move1->ensurePolished();
    form.Move1->adjustSize();
    const QRect undo = form.Move1->actionGeometry(form.Undo1);
    std::printf("title %d %d %d %d\nundo %d %d %d %d\n", title.x(), title.y(), title.width(), title.height(), undo.x(),
                undo.y(), undo.width(), undo.height());
    return 0;
  }
  std::cerr << "usage: corvale-e2e-render panel WIDTH CAPTION LABEL | scores NAME SCORE ... | menu WIDTH\n";
  return 2;
}

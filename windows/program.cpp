#include "windows/program.h"

#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QSessionManager>
#include <QIcon>
#include <QPixmap>

#include "pictures/pictures.h"
#include "platform/application.h"
#include "platform/qt_dialogs.h"
#include "platform/quit_signals.h"

namespace corvale {

Program::Program(Dialogs& dialogs, RandomSource& random)
    : Form1(dialogs, random),
      DeckForm(dialogs, &Form1),
      Form2(Form1.Scores(), &Form1),
      AboutBox(&Form1) {
  Form1.SetDialogForms(DeckForm, Form2, AboutBox);
}

void StartApplication() {
  SetApplicationTitle(QStringLiteral("Corvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("corvale"));
  // The sizes a window manager, a task bar and a switcher ask for.
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
  QApplication::setWindowIcon(icon);
}

int ZoomSetting() {
  const QByteArray text = qgetenv("CORVALE_ZOOM");
  if (text.isEmpty()) return 0;
  bool ok = false;
  const int zoom = text.toInt(&ok);
  if (ok && zoom >= 1 && zoom <= 64) return zoom;
  std::fprintf(stderr, "corvale: CORVALE_ZOOM must be a whole number from 1 to 64; the table is sized to the window\n");
  return 0;
}

int RunGame(QApplication& app, const std::function<void(Program&)>& shown) {
  StartApplication();
  QtDialogs dialogs;
  SeededRandom random;
  Program program(dialogs, random);
  // A signal to end the program saves first, then ends it at once: the
  // event loops of any dialog open now must not run on (the name box would
  // go on to record a score and deal).
  QuitSignals quit([&program](int) {
    program.Form1.SaveUnasked();
    std::fflush(nullptr);
    ::_exit(0);
  });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &program.Form1,
                   [&program](QSessionManager&) { program.Form1.SaveUnasked(); });
  program.Form1.Client().SetFixedZoom(ZoomSetting());
  if (shown) shown(program);
  program.Form1.showMaximized();
  return app.exec();
}

}  // namespace corvale

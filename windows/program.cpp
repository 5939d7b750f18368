#include "windows/program.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QSessionManager>
#include <QIcon>
#include <QPixmap>

#include "pictures/pictures.h"
#include "platform/application.h"
#include "platform/qt_dialogs.h"
#include "platform/quit_signals.h"
#include "platform/settings.h"

namespace corvale {

Program::Program(Dialogs& dialogs, RandomSource& random, const std::function<void(TForm1&)>& created)
    : Form1(dialogs, random, created),
      DeckForm(dialogs, &Form1),
      Form2(Form1.Scores(), &Form1),
      AboutBox(&Form1),
      HelpForm(&Form1),
      StatisticsForm(Form1.Record(), [this] { Form1.ResetStatistics(); }, &Form1) {
  Form1.SetDialogForms(DeckForm, Form2, AboutBox, HelpForm, StatisticsForm);
}

void StartApplication() {
  SetApplicationTitle(QStringLiteral("Corvale"));
  QGuiApplication::setDesktopFileName(QStringLiteral("corvale"));
  // The sizes a window manager, a task bar and a switcher ask for.
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
  QApplication::setWindowIcon(icon);
}

int ZoomSetting(const std::optional<std::string>& value) {
  if (!value) return 0;
  const std::string& text = *value;
  // Plain digits with no sign, space or leading zero: "2", never " 2" or "+2".
  const bool digits = !text.empty() && text.size() <= 2 && text[0] != '0' &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && std::stoi(text) <= 64) return std::stoi(text);
  std::fprintf(stderr, "corvale: CORVALE_ZOOM must be a whole number from 1 to 64; the table is sized to the window\n");
  return 0;
}

int ZoomSetting() {
  if (!qEnvironmentVariableIsSet("CORVALE_ZOOM")) return ZoomSetting(std::nullopt);
  return ZoomSetting(qgetenv("CORVALE_ZOOM").toStdString());
}

int RunGame(QApplication& app, const std::function<void(Program&)>& shown) {
  StartApplication();
  QtDialogs dialogs;
  SeededRandom random;
  // A signal to end the program saves first, then ends it at once: the
  // event loops of any dialog open now must not run on (the name box would
  // go on to record a score and deal). The handling is in place before the
  // main window loads the data files, so that a signal during a start-up
  // error box (whose nested loop reads the signal) saves and ends the game
  // as a later one does, before the main event loop has ever run.
  TForm1* main = nullptr;
  QuitSignals quit([&main](int) {
    if (main) main->SaveUnasked();
    std::fflush(nullptr);
    ::_exit(0);
  });
  // The settings file is the game's convenience, not its data: one that
  // cannot be read or written is told on standard error and play goes on.
  // It is read once the signals are handled: a signal meanwhile ends the
  // game as one at any other moment does.
  Settings settings([](const std::string& what) { std::fprintf(stderr, "corvale: %s\n", what.c_str()); });
  Program program(dialogs, random, [&main](TForm1& form) { main = &form; });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &program.Form1,
                   [&program](QSessionManager&) { program.Form1.SaveForSession(); });
  program.Form1.Client().SetFixedZoom(ZoomSetting());
  program.Form1.Client().SetCentred(true);
  program.Form1.SetSettings(&settings);
  // The game closed last comes back, and every game is kept from now on;
  // without one, a game is dealt at once.
  if (!program.Form1.ResumeGame()) program.Form1.DealAtStart();
  if (shown) shown(program);
  program.Form1.showMaximized();
  return app.exec();
}

}  // namespace corvale

#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QApplication>

#include "windows/Deckedit.h"
#include "windows/about.h"
#include "windows/cards.h"
#include "windows/cardshs.h"
#include "windows/help.h"
#include "windows/statistics.h"

namespace corvale {

// The program's six windows, created once at start-up in this order: the
// main window (whose creation reads the data files), the card-back dialog,
// the high-score dialog, the About box, How to Play and the Statistics
// dialog. The dialogs are hidden between uses and keep their contents.
class Program {
 public:
  // `created` is handed to the main window (TForm1).
  Program(Dialogs& dialogs, RandomSource& random, const std::function<void(TForm1&)>& created = {});

  TForm1 Form1;
  TDeckForm DeckForm;
  TForm2 Form2;
  TAboutBox AboutBox;
  THelpForm HelpForm;
  TStatisticsForm StatisticsForm;
};

// Sets the application's title and icon; the first step of start-up.
void StartApplication();

// The zoom the player set with CORVALE_ZOOM (a whole number from 1 to 64 in
// plain digits: each table pixel shown as that many screen pixels across),
// or 0 to fit the table to the window. Any other value, an empty one
// included, is reported on standard error and ignored.
int ZoomSetting();
// The same for a given value of the variable (nothing: not set).
int ZoomSetting(const std::optional<std::string>& value);

// The program as it starts from the desktop: the application set up, the
// six windows created, the main window shown maximised, events handled
// until it closes. `shown` runs just before the main window is shown.
int RunGame(QApplication& app, const std::function<void(Program&)>& shown = {});

}  // namespace corvale

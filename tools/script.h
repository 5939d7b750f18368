#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/table.h"

namespace corvale::trace {

// One command of a trace script.
struct Command {
  enum Kind {
    Size, Random, Seed, Deck, Deal, Click, Move, Key, Answer, Cancel, Yes, No, Back, HighScores, Close, Dump, Png,
    Pictures, FsyncDelay, HoldInSave, Drag, RedrawCheck, Press, PngShown, Undo, Redo, Hint, Winnable,
    HoldBeforeRename, FailFolderFlush, QuitWaiting, Restart, Statistics, CloseKeep, Resume, Wait, ResetStatistics,
    Verdict, UndoToWinnable, FailLocks, Journalled, HoldAfterRename, Faces, FourColour, AskBeforeDealing,
    DealNumber, Animate, HeldCard, Advance, RightClick
  };
  Kind kind;
  int line = 0;
  std::vector<long long> numbers;  // size, random, seed, click, move, drag, fsync-delay, deal-number, advance,
                                   // right-click
  std::vector<int> values;         // deck: the 52 shuffle values
  std::string text;                // key, press, answer, back, png, png-shown, pictures, hold-in-save,
                                   // hold-before-rename, hold-after-rename, winnable, verdict, fail-locks,
                                   // faces, four-colour, ask-before-dealing, animate, held-card
};

// Parses one line; blank lines and comments give nothing. Raises
// std::invalid_argument with the reason for a malformed line.
std::optional<Command> ParseLine(const std::string& line, int number);

// "S:R" for a card; the zero card is "0:0".
std::string CardText(TCard card);

}  // namespace corvale::trace

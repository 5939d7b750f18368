/*
 * Parses one line of a text script at a time into a Command, or into nothing for a blank line or a
 * comment. ParseLine cuts the line in two ways, into words for numeric and fixed arguments and
 * into a verbatim remainder for free text, then picks a branch by the command's name. Each branch
 * checks its arguments before storing them, and bad input leaves as std::invalid_argument with a
 * message naming what was wrong.
 */
#include "tools/script.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "game/deal.h"

namespace corvale::trace {
namespace {

// The whole word must be a decimal integer: from_chars skips no blanks and takes no plus sign, so
// "+3", "3x" and an empty word are all bad numbers, as is one too big for long long. The bounds lo
// and hi are both allowed.
long long Number(const std::string& word, long long lo, long long hi) {
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) throw std::invalid_argument("bad number \"" + word + "\"");
  if (value < lo || value > hi)
    throw std::invalid_argument("number " + word + " outside " + std::to_string(lo) + " to " + std::to_string(hi));
  return value;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Splits at the first colon. In "1:2:3" the rank word is "2:3", which Number refuses because it
// stops before the end. The range checks come before the casts, so both values fit in eight bits.
TCard ParseCard(const std::string& word) {
  const auto colon = word.find(':');
  if (colon == std::string::npos) throw std::invalid_argument("bad card \"" + word + "\" (write Suit:Rank)");
  const auto suit = static_cast<std::int8_t>(Number(word.substr(0, colon), 1, 4));
  const auto rank = static_cast<std::int8_t>(Number(word.substr(colon + 1), 1, 13));
  return TCard{suit, rank};
}

// The command's own name is words[0], hence one more word than count.
void ExpectCount(const std::vector<std::string>& words, std::size_t count, const std::string& name) {
  if (words.size() != count + 1)
    throw std::invalid_argument(name + " takes " + std::to_string(count) + " number" + (count == 1 ? "" : "s"));
}

}  // namespace

// Gives the Suit:Rank form that ParseCard reads.
std::string CardText(TCard card) { return std::to_string(card.Suit) + ":" + std::to_string(card.Rank); }

namespace {

// The commands that take nothing.
std::optional<Command::Kind> PlainCommand(const std::string& name) {
  static const std::pair<const char*, Command::Kind> kPlain[] = {
      {"deal", Command::Deal},         {"cancel", Command::Cancel},
      {"yes", Command::Yes},           {"no", Command::No},
      {"highscores", Command::HighScores}, {"close", Command::Close},
      {"dump", Command::Dump},         {"redraw-check", Command::RedrawCheck},
      {"undo", Command::Undo},         {"redo", Command::Redo},
      {"hint", Command::Hint},         {"fail-folder-flush", Command::FailFolderFlush},
      {"quit-waiting", Command::QuitWaiting}, {"restart", Command::Restart},
      {"statistics", Command::Statistics},   {"close-keep", Command::CloseKeep},
      {"resume", Command::Resume},           {"reset-statistics", Command::ResetStatistics},
      {"undo-to-winnable", Command::UndoToWinnable},   {"journalled", Command::Journalled},
  };
  for (const auto& [word, kind] : kPlain)
    if (name == word) return kind;
  return std::nullopt;
}

}  // namespace

std::optional<Command> ParseLine(const std::string& raw, int number) {
  std::string line = raw;
  // Without this a line ending in CR LF would leave the CR in the text arguments: "key a" would
  // count as two characters and be refused.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto first = line.find_first_not_of(" \t");
  // A # opens a comment only as the first non-blank character; further on it belongs to the
  // arguments.
  if (first == std::string::npos || line[first] == '#') return std::nullopt;
  line.erase(0, first);
  // Only a space ends the name. A tab there stays part of it, and the name then matches no
  // command.
  const auto space = line.find(' ');
  const std::string name = line.substr(0, space);
  // The rest of the line after one space, for the commands that take text.
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  // Words drops repeated and trailing blanks, while rest keeps them: "key" followed by two spaces
  // has a single word, but its rest is one space, a valid key.
  const std::vector<std::string> words = Words(line);
  constexpr long long kCoordinate = 32767;

  // Dump only fills the field; every branch that returns sets its own kind.
  Command c{Command::Dump, number, {}, {}, {}};
  // Checks the count first, then holds every argument to the same bounds.
  auto numbers = [&](std::size_t count, long long lo, long long hi) {
    ExpectCount(words, count, name);
    for (std::size_t i = 1; i < words.size(); ++i) c.numbers.push_back(Number(words[i], lo, hi));
  };

  if (name == "size") {
    c.kind = Command::Size;
    numbers(2, 1, 16384);
  } else if (name == "random") {
    c.kind = Command::Random;
    if (words.size() < 2) throw std::invalid_argument("random takes one or more values");
    for (std::size_t i = 1; i < words.size(); ++i) c.numbers.push_back(Number(words[i], 0, 51));
  } else if (name == "seed") {
    c.kind = Command::Seed;
    numbers(1, 0, std::numeric_limits<std::uint32_t>::max());
  } else if (name == "deck") {
    c.kind = Command::Deck;
    if (words.size() != 53) throw std::invalid_argument("deck takes 52 cards");
    TDeck deck;
    // The deck is indexed from 1, which lines up with words, where the name takes index 0.
    for (int i = 1; i <= 52; ++i) deck[i] = ParseCard(words[static_cast<std::size_t>(i)]);
    // The command carries the shuffle values for this deck, not the cards. A repeated card means
    // another is absent, so no values exist.
    const auto values = ShuffleValuesFor(deck);
    if (!values) throw std::invalid_argument("deck is not a permutation of the 52 cards");
    c.values.assign(values->begin(), values->end());
  } else if (const auto plain = PlainCommand(name)) {
    ExpectCount(words, 0, name);
    c.kind = *plain;
  } else if (name == "faces") {
    c.kind = Command::Faces;
    if (words.size() != 2 || (words[1] != "classic" && words[1] != "large"))
      throw std::invalid_argument("faces takes classic or large");
    c.text = words[1];
  } else if (name == "deal-number") {
    c.kind = Command::DealNumber;
    numbers(1, 0, std::numeric_limits<std::uint32_t>::max());
  } else if (name == "advance") {
    c.kind = Command::Advance;
    numbers(1, 0, 60000);
  } else if (name == "winnable" || name == "verdict" || name == "four-colour" || name == "ask-before-dealing" ||
             name == "animate" || name == "held-card") {
    // The last arm takes whatever the others don't name, so a name added to the condition above
    // needs its own arm here or it becomes AskBeforeDealing.
    c.kind = name == "winnable"      ? Command::Winnable
             : name == "verdict"     ? Command::Verdict
             : name == "four-colour" ? Command::FourColour
             : name == "animate"     ? Command::Animate
             : name == "held-card"   ? Command::HeldCard
                                     : Command::AskBeforeDealing;
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
      throw std::invalid_argument(name + " takes on or off");
    c.text = words[1];
  } else if (name == "fail-locks") {
    c.kind = Command::FailLocks;
    if (words.size() != 2 || (words[1] != "flock" && words[1] != "fcntl" && words[1] != "all"))
      throw std::invalid_argument("fail-locks takes flock, fcntl or all");
    c.text = words[1];
  } else if (name == "click" || name == "move" || name == "right-click") {
    c.kind = name == "click" ? Command::Click : name == "move" ? Command::Move : Command::RightClick;
    numbers(2, -kCoordinate - 1, kCoordinate);
  } else if (name == "drag") {
    c.kind = Command::Drag;
    numbers(4, -kCoordinate - 1, kCoordinate);
  } else if (name == "key") {
    c.kind = Command::Key;
    std::size_t characters = 0;  // UTF-8: count the bytes that start a character
    // For example, é is the bytes C3 A9: C3 counts, A9 is a continuation byte and doesn't, which
    // makes one character.
    for (char ch : rest) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    if (characters != 1) throw std::invalid_argument("key takes one character");
    c.text = rest;
  } else if (name == "press") {
    c.kind = Command::Press;
    static const char* const kKeys[] = {"Left", "Right", "Up", "Down", "Return", "Enter", "Space", "Escape"};
    // The match is exact, capitals included.
    if (words.size() != 2 || std::find(std::begin(kKeys), std::end(kKeys), words[1]) == std::end(kKeys))
      throw std::invalid_argument("press takes one of Left Right Up Down Return Enter Space Escape");
    c.text = words[1];
  } else if (name == "answer") {
    c.kind = Command::Answer;
    // An empty answer is accepted.
    c.text = rest;
  } else if (name == "back") {
    c.kind = Command::Back;  // an empty name is one the dialog may be given
    c.text = rest;
  } else if (name == "fsync-delay") {
    c.kind = Command::FsyncDelay;
    numbers(1, 0, 3600000);  // up to an hour: a disk that never flushes while a test looks
  } else if (name == "png" || name == "png-shown" || name == "pictures" || name == "hold-in-save" ||
             name == "hold-before-rename" || name == "hold-after-rename" || name == "wait") {
    // As with the on/off commands, a name without its own arm falls through to the last kind,
    // HoldBeforeRename.
    c.kind = name == "png"            ? Command::Png
             : name == "png-shown"    ? Command::PngShown
             : name == "pictures"     ? Command::Pictures
             : name == "hold-in-save" ? Command::HoldInSave
             : name == "wait"         ? Command::Wait
             : name == "hold-after-rename" ? Command::HoldAfterRename
                                      : Command::HoldBeforeRename;
    // Taken from rest, so a path may contain spaces; extra blanks before or after it become part
    // of it.
    if (rest.empty()) throw std::invalid_argument(name + " takes a path");
    c.text = rest;
  } else {
    throw std::invalid_argument("unknown command \"" + name + "\"");
  }
  return c;
}

}  // namespace corvale::trace

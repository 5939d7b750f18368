/*
 * Saves a game as lines of text and rebuilds it from them. The writer stores two full tables, the
 * dealt and the current one, but only the kind and places of each step. The reader takes the lines
 * in the same fixed order, plays the steps again from the dealt table by the move rules, and
 * accepts the file only if they lead to the stored current table. CheckTable guards each table on
 * the way, and the first failure ends the reading with its reason in `why`. Two smaller readers
 * fetch just the identity or the saving time from the start of the text.
 */
#include "game/game_file.h"

#include "game/deal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

namespace corvale {
namespace {

// Take removes this and the space after it, so a first line "corvale game 1" leaves just the
// version "1".
constexpr const char* kHeader = "corvale game";

struct KindName {
  Outcome::Kind kind;
  const char* name;
};
// The writer and the reader both look names up here, so changing a name makes files that contain
// it unreadable.
constexpr KindName kStepKinds[] = {
    {Outcome::Kind::Turned, "turned"},     {Outcome::Kind::Moved, "moved"},
    {Outcome::Kind::Refused, "refused"},   {Outcome::Kind::Dropped, "dropped"},
    {Outcome::Kind::AllTurned, "all-turned"}, {Outcome::Kind::Restarted, "restarted"},
};

// Puts a space before the card, then suit and rank as numbers: " 4:13" for the King of diamonds, "
// 0:0" for no card.
void AddCard(std::string& line, TCard card) {
  line += ' ';
  line += std::to_string(card.Suit);
  line += ':';
  line += std::to_string(card.Rank);
}

// Writes 214 words: score and reserve count, 52 deck cards, then 10 words for each of the 16
// places. ParseTable reads them by position alone, so the order here and there must change
// together.
std::string TableLine(const TableState& t) {
  std::string line = std::to_string(t.Score);
  line += ' ';
  line += std::to_string(t.ReserveCount);
  for (int i = 1; i <= 52; ++i) AddCard(line, t.Deck[i]);
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      AddCard(line, p.Top);
      AddCard(line, p.Base);
      line += ' ';
      for (bool flag : {p.IsStack, p.FaceUp, p.Empty, p.Outline}) line += flag ? '1' : '0';
      line += ' ';
      line += std::to_string(p.TopIndex);
      for (int k = 1; k <= 6; ++k) AddCard(line, p.Cards[k]);
    }
  }
  return line;
}

// ---- reading ---------------------------------------------------------------------

class Words {
 public:
  explicit Words(const std::string& line) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words_.push_back(w);
  }
  // Callers test this after the last expected word, so that extra words on a line are refused.
  bool Done() const { return next_ == words_.size(); }
  std::optional<std::string> Word() {
    if (next_ >= words_.size()) return std::nullopt;
    return words_[next_++];
  }
  template <typename T>
  std::optional<T> Number(T lo, T hi) {
    const auto w = Word();
    if (!w) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(w->data(), w->data() + w->size(), value);
    // The whole word must be the number: "12x" stops early and is refused, and a value too large
    // for T comes back as an error. The word is used up even when it fails.
    if (error != std::errc() || end != w->data() + w->size() || value < lo || value > hi) return std::nullopt;
    return value;
  }
  std::optional<TCard> Card() {
    const auto w = Word();
    if (!w) return std::nullopt;
    const auto colon = w->find(':');
    if (colon == std::string::npos) return std::nullopt;
    int suit = -1, rank = -1;
    const char* text = w->data();
    const auto [s, e1] = std::from_chars(text, text + colon, suit);
    // Each half must be read to its very end, so "1:" and "1:5x" both fail.
    const auto [r, e2] = std::from_chars(text + colon + 1, text + w->size(), rank);
    if (e1 != std::errc() || e2 != std::errc() || s != text + colon || r != text + w->size()) return std::nullopt;
    // Zero stands for no card only when both halves are zero: "0:0" passes, "0:5" does not.
    if (suit < 0 || suit > 4 || rank < 0 || rank > 13 || (suit == 0) != (rank == 0)) return std::nullopt;
    return TCard{static_cast<std::int8_t>(suit), static_cast<std::int8_t>(rank)};
  }

 private:
  std::vector<std::string> words_;
  std::size_t next_ = 0;
};

// Checks only the form and range of each word; whether the cards make a possible table is left to
// CheckTable, and leftover words to the caller's Done test.
std::optional<TableState> ParseTable(Words& w) {
  TableState t;
  const auto score = w.Number<std::int32_t>(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  const auto count = w.Number<int>(0, kFullReserve);
  if (!score || !count) return std::nullopt;
  t.Score = *score;
  t.ReserveCount = static_cast<std::int16_t>(*count);
  for (int i = 1; i <= 52; ++i) {
    const auto card = w.Card();
    if (!card) return std::nullopt;
    t.Deck[i] = *card;
  }
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      TPile& p = t.At(col, row);
      // Declarators are evaluated from left to right, so Top is read before Base, as TableLine
      // wrote them.
      const auto top = w.Card(), base = w.Card();
      const auto flags = w.Word();
      // 7 is one past the six stack cards and marks a stack with none left.
      const auto index = w.Number<int>(0, 7);
      if (!top || !base || !flags || !index || flags->size() != 4 ||
          flags->find_first_not_of("01") != std::string::npos)
        return std::nullopt;
      p.Top = *top;
      p.Base = *base;
      p.IsStack = (*flags)[0] == '1';
      p.FaceUp = (*flags)[1] == '1';
      p.Empty = (*flags)[2] == '1';
      p.Outline = (*flags)[3] == '1';
      p.TopIndex = static_cast<std::int8_t>(*index);
      for (int k = 1; k <= 6; ++k) {
        const auto card = w.Card();
        if (!card) return std::nullopt;
        p.Cards[k] = *card;
      }
    }
  }
  return t;
}

bool IsCard(TCard c) { return c.Suit >= 1 && c.Suit <= 4 && c.Rank >= 1 && c.Rank <= 13; }
bool IsCardOrNone(TCard c) { return IsCard(c) || (c.Suit == 0 && c.Rank == 0); }

}  // namespace

// Counts each card in play and then requires each suit to be there completely or not at all. On
// failure `why` gets the reason; on success it is left alone.
bool CheckTable(const TableState& t, std::string& why) {
  std::array<int, 53> seen{};  // by OrderedIndex
  // Call this only for a real card: 0:0 would give index -13, outside the array.
  const auto see = [&](TCard c) { ++seen[static_cast<std::size_t>((c.Suit - 1) * 13 + c.Rank)]; };
  if (t.ReserveCount < 0 || t.ReserveCount > kFullReserve) return why = "a reserve of that many cards", false;
  for (int i = 1; i <= 52; ++i) {
    if (!IsCardOrNone(t.Deck[i])) return why = "a deck slot that holds no card", false;
    // Only the first ReserveCount slots are in play. The later ones still hold cards that were
    // dealt to the stacks, and counting them would report those cards twice.
    if (i <= t.ReserveCount) {
      if (!IsCard(t.Deck[i])) return why = "a reserve card that is none", false;
      see(t.Deck[i]);
    }
  }
  for (int col = 1; col <= 4; ++col) {
    for (int row = 1; row <= 4; ++row) {
      const TPile& p = t.At(col, row);
      const PlaceKind kind = KindOf(col, row);
      for (TCard c : {p.Top, p.Base}) if (!IsCardOrNone(c)) return why = "a place with a card that is none", false;
      for (int k = 1; k <= 6; ++k) if (!IsCardOrNone(p.Cards[k])) return why = "a stack slot that holds no card", false;
      if (p.TopIndex < 0 || p.TopIndex > 7) return why = "a stack index out of range", false;
      if (p.IsStack != (col == 2 || col == 3)) return why = "a place of the wrong kind", false;
      if (kind == PlaceKind::NoPlace) {
        if (!p.Empty || p.Outline) return why = "something on a place that is none", false;
        continue;
      }
      if (!p.Outline) return why = "a place without its frame", false;
      if (kind == PlaceKind::StackPile) {
        if (p.TopIndex < 1) return why = "a stack never dealt", false;
        // Empty and TopIndex tell the same thing twice, so they must agree: 7 exactly when the
        // stack is empty.
        if (p.Empty != (p.TopIndex == 7)) return why = "a stack both empty and not", false;
        // The cards still on the stack run from TopIndex to 6; with TopIndex 5, cards 5 and 6 are
        // counted and slots 1 to 4 are leftovers.
        for (int k = p.TopIndex; k <= 6; ++k) {
          if (!IsCard(p.Cards[k])) return why = "a stack card that is none", false;
          see(p.Cards[k]);
        }
        continue;
      }
      if (p.Empty) continue;
      // A run is stored as its two end cards only, the lower in Base, so one suit and Base not
      // above Top are all it needs to be well formed.
      if (!IsCard(p.Base) || !IsCard(p.Top) || p.Base.Suit != p.Top.Suit || p.Base.Rank > p.Top.Rank)
        return why = "a run that is not one suit in order", false;
      if (kind == PlaceKind::CourtCell && p.Base.Rank < kJack) return why = "a court cell's run from below a Jack", false;
      if (kind == PlaceKind::BuildPile && p.Base.Rank == kAce && p.Top.Rank == kKing)
        return why = "a completed run still on a build pile", false;
      // Counts the cards between the ends as well: Base 3 and Top 6 stand for the ranks 3, 4, 5
      // and 6.
      for (int r = p.Base.Rank; r <= p.Top.Rank; ++r) see(TCard{p.Base.Suit, static_cast<std::int8_t>(r)});
    }
  }
  for (int suit = 1; suit <= 4; ++suit) {
    int present = 0;
    for (int rank = 1; rank <= 13; ++rank) {
      const int n = seen[static_cast<std::size_t>((suit - 1) * 13 + rank)];
      if (n > 1) return why = "a card twice on the table", false;
      present += n;
    }
    // The cards that are not on the table left it as one completed run.
    if (present != 0 && present != 13) return why = "cards missing that were no completed run", false;
  }
  return true;
}

// Lays both histories out as one line of steps in playing order: the undo history, then the redo
// groups from the next one to the last. If step 6 was undone alone and then steps 4 and 5
// together, the redo history holds {6}, {4, 5}; going backwards gives 4, 5, 6 and the line "undone
// 3 2 1".
std::string WriteGameFile(const Game& game, std::int64_t savedAt) {
  std::vector<const Step*> steps;
  for (const Step& s : game.UndoHistory()) steps.push_back(&s);
  std::string groups;
  std::size_t undone = 0;
  const auto& redo = game.RedoHistory();
  for (auto group = redo.rbegin(); group != redo.rend(); ++group) {
    for (const Step& s : *group) steps.push_back(&s);
    groups += " " + std::to_string(group->size());
    undone += group->size();
  }
  // Sixteen hex digits and the closing zero. The leading zeros matter, since the readers insist on
  // 16 characters.
  char identity[17];
  std::snprintf(identity, sizeof identity, "%016llx", static_cast<unsigned long long>(game.Id()));
  std::string text = std::string(kHeader) + " " + std::to_string(kGameFileVersion) + "\n";
  text += "identity " + std::string(identity) + "\n";
  text += "saved " + std::to_string(savedAt) + "\n";
  text += "played " + std::to_string(game.Played() ? 1 : 0) + "\n";
  text += "deal " + (game.DealNumber() ? std::to_string(*game.DealNumber()) : std::string("none")) + "\n";
  text += "dealt " + TableLine(game.DealtTable()) + "\n";
  text += "steps " + std::to_string(steps.size()) + "\n";
  for (const Step* s : steps) {
    const auto name = std::find_if(std::begin(kStepKinds), std::end(kStepKinds),
                                   [&](const KindName& k) { return k.kind == s->what.kind; });
    // The tables of a step are not written, because the reader gets them by playing the step
    // again.
    text += std::string("step ") + (name != std::end(kStepKinds) ? name->name : "none") + " " +
            std::to_string(s->what.from.Col) + " " + std::to_string(s->what.from.Row) + " " +
            std::to_string(s->what.to.Col) + " " + std::to_string(s->what.to.Row) + "\n";
  }
  text += "undone " + std::to_string(undone) + groups + "\n";
  text += "table " + TableLine(game.Table()) + "\n";
  text += "end\n";
  return text;
}

namespace {

// The lines of a game file, each split at its first word.
struct Lines {
  std::vector<std::string> lines;
  std::size_t next = 0;
  std::optional<std::string> Take(const std::string& key) {
    if (next >= lines.size()) return std::nullopt;
    const std::string& line = lines[next];
    // The space belongs to the comparison: without it the key "deal" would also match a "dealt"
    // line. On a mismatch `next` stays put, so the line is not lost.
    if (line.rfind(key + " ", 0) != 0 && line != key) return std::nullopt;
    ++next;
    return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
  }
};

// A line end at the very end of the text adds no empty line, which lets the reader demand that
// "end" is the last line.
Lines Split(const std::string& text) {
  Lines l;
  std::size_t from = 0;
  while (from < text.size()) {
    const auto end = text.find('\n', from);
    if (end == std::string::npos) {
      l.lines.push_back(text.substr(from));  // no end of line: cut short
      break;
    }
    l.lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return l;
}

}  // namespace

namespace {

// Version 1 files are still read, so the older layout stays accepted beside the current one.
bool KnownVersion(const std::optional<std::string>& header) {
  return header && (*header == std::to_string(kGameFileVersion) || *header == "1");
}

}  // namespace

std::optional<std::uint64_t> GameFileIdentity(const std::string& text) {
  // The wanted lines stand at the very start, so a long step list need not be split.
  Lines l = Split(text.substr(0, 4096));
  const auto header = l.Take(kHeader);
  if (!KnownVersion(header)) return std::nullopt;
  const auto line = l.Take("identity");
  if (!line || line->size() != 16) return std::nullopt;
  std::uint64_t identity = 0;
  const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), identity, 16);
  // An identity of 0 counts as no identity, here and in ReadGameFile.
  if (error != std::errc() || end != line->data() + line->size() || identity == 0) return std::nullopt;
  return identity;
}

std::optional<std::int64_t> GameFileSavedAt(const std::string& text) {
  Lines l = Split(text.substr(0, 4096));
  const auto header = l.Take(kHeader);
  if (!KnownVersion(header)) return std::nullopt;
  // Taken only to move on to the next line; its digits are not looked at here.
  if (!l.Take("identity")) return std::nullopt;
  const auto saved = l.Take("saved");
  if (!saved) return std::nullopt;
  Words w(*saved);
  const auto at = w.Number<std::int64_t>(0, std::numeric_limits<std::int64_t>::max());
  if (!at || !w.Done()) return std::nullopt;
  return at;
}

// Works from the top of the file down, then compares the parts with each other, and builds the
// game only when everything agrees. A result without a value always comes with a reason in `why`.
std::optional<ReadGame> ReadGameFile(const std::string& text, std::string& why) {
  // Tested before anything is split, so the work on an oversized text is not even begun.
  if (text.size() > kLargestGameFile) return why = "it is larger than a game file can be", std::nullopt;
  Lines l = Split(text);
  const auto header = l.Take(kHeader);
  if (!header) return why = "it is not a game file of this game", std::nullopt;
  int fileVersion = 0;
  {
    Words w(*header);
    const auto version = w.Number<int>(1, std::numeric_limits<int>::max());
    if (!version || !w.Done()) return why = "it is not a game file of this game", std::nullopt;
    // Kept apart from the damage message, since such a file may be whole and yet have a layout
    // unknown here.
    if (*version > kGameFileVersion) return why = "it comes from a later version of the game", std::nullopt;
    fileVersion = *version;
  }
  const auto cut = [&] { return why = "it is cut short or damaged", std::nullopt; };
  ReadGame read;
  std::uint64_t identity = 0;
  bool played = false;
  std::optional<std::uint32_t> number;
  {
    const auto line = l.Take("identity");
    if (!line || line->size() != 16) return cut();
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), identity, 16);
    if (error != std::errc() || end != line->data() + line->size() || identity == 0) return cut();
  }
  {
    const auto line = l.Take("saved");
    if (!line) return cut();
    Words w(*line);
    const auto at = w.Number<std::int64_t>(0, std::numeric_limits<std::int64_t>::max());
    if (!at || !w.Done()) return cut();
    read.savedAt = *at;
  }
  {
    const auto line = l.Take("played");
    if (!line) return cut();
    Words w(*line);
    const auto p = w.Number<int>(0, 1);
    if (!p || !w.Done()) return cut();
    played = *p == 1;
  }
  // Version 1 has no "deal" line; its games stay without a number and skip the comparison with a
  // numbered deal at the end.
  if (fileVersion >= 2) {
    const auto line = l.Take("deal");
    if (!line) return cut();
    if (*line != "none") {
      Words w(*line);
      const auto n = w.Number<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max());
      if (!n || !w.Done()) return cut();
      number = *n;
    }
  }
  TableState dealt;
  {
    const auto line = l.Take("dealt");
    if (!line) return cut();
    Words w(*line);
    const auto t = ParseTable(w);
    if (!t || !w.Done()) return cut();
    dealt = *t;
    if (!CheckTable(dealt, why)) return why = "its deal breaks the rules: " + why, std::nullopt;
    // Every game is dealt at score 0: the steps' scores follow from there.
    if (dealt.Score != 0) return why = "its deal has a score no deal has", std::nullopt;
  }
  std::size_t count = 0;
  {
    const auto line = l.Take("steps");
    if (!line) return cut();
    Words w(*line);
    // The upper limit bounds the replay below as well as the group sizes read later.
    const auto n = w.Number<std::size_t>(0, 1000000);
    if (!n || !w.Done()) return cut();
    count = *n;
  }
  // The steps made again by the rules, from the dealt table.
  std::vector<Step> steps;
  TableState table = dealt;
  for (std::size_t i = 0; i < count; ++i) {
    const auto line = l.Take("step");
    if (!line) return cut();
    Words w(*line);
    const auto name = w.Word();
    // These ranges only keep the numbers sane; whether a place suits the step is found out by
    // playing it. For "all-turned" and "restarted" the places are read but not used.
    const auto fromCol = w.Number<int>(0, kReserveColumn), fromRow = w.Number<int>(0, kFullReserve);
    const auto toCol = w.Number<int>(0, kReserveColumn), toRow = w.Number<int>(0, kFullReserve);
    if (!name || !fromCol || !fromRow || !toCol || !toRow || !w.Done()) return cut();
    const auto kind = std::find_if(std::begin(kStepKinds), std::end(kStepKinds),
                                   [&](const KindName& k) { return *name == k.name; });
    if (kind == std::end(kStepKinds)) return cut();
    const Place from{static_cast<std::int16_t>(*fromCol), static_cast<std::int16_t>(*fromRow)};
    const Place to{static_cast<std::int16_t>(*toCol), static_cast<std::int16_t>(*toRow)};
    const TableState before = table;
    // A fresh hand for each step is enough, because picking up is no step of its own: a move
    // replays both of its clicks within one pass.
    THand hand;
    Outcome done;
    switch (kind->kind) {
      case Outcome::Kind::Turned: done = Click(table, hand, from.Col, from.Row); break;
      case Outcome::Kind::AllTurned: done = PressKey(table, U'f'); break;
      case Outcome::Kind::Restarted:
        table = dealt;
        done.kind = Outcome::Kind::Restarted;
        break;
      default:
        // Moved, refused and dropped steps all begin with a pick-up; the second click then has to
        // end in the very kind the file names.
        if (Click(table, hand, from.Col, from.Row).kind != Outcome::Kind::PickedUp) return cut();
        done = Click(table, hand, to.Col, to.Row);
        break;
    }
    // The rules must give the recorded kind and a changed table, just as Record keeps only
    // changes. A step that wins the game is refused too.
    if (done.kind != kind->kind || done.won || SameTable(before, table)) return why = "a step breaks the rules", std::nullopt;
    if (!CheckTable(table, why)) return why = "a step leads to a table that breaks the rules: " + why, std::nullopt;
    // Keeps the outcome the rules gave now, which holds more than the kind and places in the file.
    steps.push_back(Step{before, table, done});
  }
  std::size_t undone = 0;
  std::vector<std::size_t> groups;
  {
    const auto line = l.Take("undone");
    if (!line) return cut();
    Words w(*line);
    const auto n = w.Number<std::size_t>(0, count);
    if (!n) return cut();
    undone = *n;
    std::size_t sum = 0;
    // Each group has at least one step, since Redo takes the front and back of a group without
    // asking. The sizes must add up to the undone total, or the slices cut below would miss steps
    // or run past the end.
    while (!w.Done()) {
      const auto g = w.Number<std::size_t>(1, count);
      if (!g) return cut();
      groups.push_back(*g);
      sum += *g;
    }
    if (sum != undone) return cut();
  }
  TableState current;
  {
    const auto line = l.Take("table");
    if (!line) return cut();
    Words w(*line);
    const auto t = ParseTable(w);
    if (!t || !w.Done()) return cut();
    current = *t;
  }
  // "end" must be there and be the last line, so both a shortened file and one with text after it
  // are refused.
  if (!l.Take("end") || l.next != l.lines.size()) return cut();
  // Undone steps count here too, because undoing does not take back that the game was played.
  if (!played && !steps.empty()) return why = "its steps and its being played disagree", std::nullopt;
  const std::size_t made = count - undone;
  // With 6 steps and 3 undone, `made` is 3 and the current table must equal the one after
  // steps[2]. With none left made, it must equal the deal.
  const TableState& expected = made == 0 ? dealt : steps[made - 1].after;
  if (!(current.Arena == expected.Arena) || !(current.Deck == expected.Deck) ||
      current.ReserveCount != expected.ReserveCount || current.Score != expected.Score)
    return why = "its table is not where its steps lead", std::nullopt;
  if (!CheckTable(current, why)) return why = "its table breaks the rules: " + why, std::nullopt;

  std::vector<Step> undo(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(made));
  std::vector<std::vector<Step>> redo;
  std::size_t at = made;
  std::vector<std::vector<Step>> forward;  // the next redo first
  for (std::size_t g : groups) {
    // Continuing that case, sizes 2 and 1 cut steps[3] and steps[4] into the first group and
    // steps[5] into the second.
    forward.emplace_back(steps.begin() + static_cast<std::ptrdiff_t>(at), steps.begin() + static_cast<std::ptrdiff_t>(at + g));
    at += g;
  }
  // Redo takes its next group from the back, so the order is turned round; this undoes the
  // backward walk in WriteGameFile.
  redo.assign(forward.rbegin(), forward.rend());
  // A numbered deal is that deal: its table is what the number gives.
  if (number) {
    // The shuffle's deck and the stacks it laid (what is left of an
    // earlier game in the places' unused fields plays no part).
    const TableState numbered = DealForSeed(*number);
    // Dealing again from the number must give the same deck, reserve and stack cards, so a number
    // cannot be joined to some other deal.
    bool same = numbered.Deck == dealt.Deck && SameReserve(numbered, dealt);
    for (int col = 2; col <= 3; ++col)
      for (int row = 2; row <= 4; ++row) same = same && numbered.At(col, row).Cards == dealt.At(col, row).Cards;
    if (!same) return why = "its deal is not the deal of its number", std::nullopt;
  }
  // Resumed checks nothing itself, so this must stay after all the tests above.
  read.game = Game::Resumed(dealt, current, identity, played, std::move(undo), std::move(redo), number);
  return read;
}

}  // namespace corvale

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/spoken.h"
#include "game/cursor.h"
#include "game/game.h"
#include "game/random.h"
#include "game/verdicts.h"
#include "scores/data_writer.h"
#include "scores/player_data.h"

namespace corvale {

// The options of the menus: what each is called in the settings file, what
// it is when the file says nothing, and how a screen reader names it when
// it changes ("Animate moves: on.").
enum class Option {
  AskBeforeDealing,
  ShowWhetherWinnable,
  WinnableDealsOnly,
  LargeFaces,
  FourColourSuits,
  AnimateMoves,
  ShowHeldCard,
};
struct OptionInfo {
  Option option;
  const char* key;       // in the settings file
  bool byDefault;        // with a settings file that does not name it
  const char* name;      // "Ask before dealing"
  const char* onWords;   // said when it is turned on
  const char* offWords;  // and off
};
inline constexpr std::array<OptionInfo, 7> kOptions{{
    {Option::AskBeforeDealing, "AskBeforeDealing", true, "Ask before dealing", "on", "off"},
    {Option::ShowWhetherWinnable, "ShowWhetherWinnable", true, "Show whether winnable", "on", "off"},
    {Option::WinnableDealsOnly, "WinnableDealsOnly", false, "Winnable deals only", "on", "off"},
    {Option::LargeFaces, "LargeFaces", false, "Card faces", "large", "classic"},
    {Option::FourColourSuits, "FourColourSuits", false, "Four-colour suits", "on", "off"},
    {Option::AnimateMoves, "AnimateMoves", true, "Animate moves", "on", "off"},
    {Option::ShowHeldCard, "ShowHeldCard", true, "Show held card", "on", "off"},
}};
const OptionInfo& InfoOf(Option option);

// The commands whose use depends on the game: enabled in the menus, or the
// words their shortcut answers with while they are not.
enum class Command { Undo, Redo, Hint, UndoToWinnable };

// The keys of the keyboard cursor.
enum class CursorKey { Left, Right, Up, Down, Click, Escape };

// What the session asks of the player, and what must be seen and heard
// before it asks: the window answers with its boxes, tests and the headless
// driver from a script. Texts are UTF-8 but for the name, which is the
// high-score table's bytes (Windows-1252).
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // A game ended: the table as it ended and `score`, the score its end
  // reports, are to be shown, and `words` heard, before the first box.
  virtual void ShowEnd(std::int32_t score, const std::string& words) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // The high-score name, in the table's bytes (Windows-1252), the box
  // holding `defaultName` at first; none on Cancel.
  virtual std::optional<std::string> AskName(const std::string& defaultName) = 0;
  virtual void ShowHighScores() = 0;
  // Whether to deal when the game in progress would count as lost, and
  // whether the player asked not to be asked again.
  struct DealAnswer {
    bool deal = false;
    bool dontAskAgain = false;
  };
  virtual DealAnswer AskToDeal() = 0;
  // Select Deal's number as typed (starting from `typed`); none on Cancel.
  virtual std::optional<std::string> AskDealNumber(const std::string& typed) = 0;
  virtual bool AskYesNo(const std::string& question) = 0;
};

// One player's session of play, without a window: the game and its undo
// history, what is known of which tables can be won, the player's data, the
// keyboard cursor, the hint, the deal loop, when a game counts and how it
// ends, when a command may be used, what every key does and what every
// event says. The window turns its events into the calls below (places
// already hit-tested), runs what the session asks for (the searches, the
// boxes through SessionHost, the writer's thread) and shows what it says.
//
// An event is BeginEvent, one or more calls, then EndEvent, which says what
// to show. A search's answer comes back through SearchAnswered.
class Session {
 public:
  // A mark on a place of the table.
  enum class MarkStyle { HintCard, HintTarget, Cursor, Held };
  struct Mark {
    Place place;
    MarkStyle style;
  };
  // A hint on the table: the place to click first and, for a move, where
  // to put the hand (none for a card to turn up).
  struct TableHint {
    Place source;
    std::optional<Place> target;
    bool sourceShown = true;  // the source's mark goes with the next event
    std::string text;         // what a screen reader is told
  };
  // What the end of an event asks the window to show.
  struct Shown {
    std::string words;        // what the event did, told once
    // Why the event changed nothing, when it did not ("Nothing to undo."):
    // part of its words, and shown until the next event.
    std::string answer;
    bool redrawAll = false;   // a new game is on the table: all of it drawn again
    std::string verdictMessage;
    bool sayVerdict = true;   // a new message is heard (not when the words said it)
    SpokenTable::Changes spoken;
    bool focusEvent = false;  // the focus moved, to be told as a focus event
    std::optional<TableState> startSearch;  // the search to run now
    bool cancelSearch = false;              // or: no search is of use now
    std::vector<std::string> problems;      // to be told in a box and on standard error
  };
  // Whether a command may be used now, and why not.
  struct Availability {
    bool enabled = true;
    std::string whyNot;
  };

  Session(RandomSource& random, DataWriter& writer);

  void SetHost(SessionHost* host) { host_ = host; }
  // The options as the settings file gives them (every one off without a
  // settings file: tests and the headless driver).
  void SetOption(Option option, bool on) { options_[static_cast<std::size_t>(option)] = on; }
  bool OptionOn(Option option) const { return options_[static_cast<std::size_t>(option)]; }
  // The name typed in the last name box (the table's bytes), which the next
  // one offers: "joe" until one is typed. Kept in the settings file.
  static constexpr const char* kDefaultName = "joe";
  void SetLastName(const std::string& name) { lastName_ = name; }
  const std::string& LastName() const { return lastName_; }

  // ---- events ----

  // An event begins (`now`: the window's clock, in ms; `searching`: the
  // table of the search under way, if any). True when that search is of no
  // use any more and is to be cancelled.
  bool BeginEvent(std::int64_t now, const TableState* searching);
  // The event ended: what to show. `searching` as for BeginEvent.
  Shown EndEvent(const TableState* searching);
  // A search's answer for `table`: kept; outside an event, the caller
  // shows it as an event's end (EndEvent).
  void SearchAnswered(const TableState& table, const SolveResult& result);
  bool InEvent() const { return inEvent_; }

  // A click on a place (none: on nothing) by the mouse: the cursor hides.
  void Click(Place place);
  // A press on `place` moved far enough to drag: picked up as a click
  // would, true; false (nothing done) anywhere a click picks nothing up.
  bool DragStart(Place place);
  // The release of a drag over `place` (none: outside the table): a click
  // there, but a drop at no cost back on the drag's own source.
  void DragEnd(Place place);
  void RightClick(Place place);
  // The second click of a double-click on `place`: the hand the first
  // click picked up there is sent home, as a right click sends it (one
  // step); anywhere else, a click.
  void DoubleClick(Place place);
  // A character key: i, r and t tell the state, s sends home, f turns up.
  void Key(char32_t key);
  void CursorKeyPressed(CursorKey key, bool repeat);
  // The pointer moved to (x, y) in table pixels: true when a held hand
  // follows it.
  bool TrackPointer(int x, int y) { return game_.TrackPointer(x, y); }

  // The commands.
  void Deal();
  void DealAtStart();
  // Ends the game in progress as won (or lost) with its score as it
  // stands, as a winning click or Deal does, and deals the next one.
  void EndGame(bool won) { EndWith(won, game_.Table().Score); }
  void SelectDeal();
  void Restart();
  void Undo();
  void Redo();
  void Hint();
  void UndoToWinnable();
  // An option's menu item was changed by the player: told.
  void ChangeOption(Option option, bool on);
  // Reset in the Statistics dialog, outside any event: asks first; what to
  // tell once it is reset.
  std::optional<std::string> ResetStatistics();
  // The shortcut of a command that is disabled now: said why.
  void DisabledShortcut(Command command);
  // The next deal is deal `number`, as Select Deal makes it (the driver).
  void SelectNextDeal(std::uint32_t number) { selected_ = number; }

  // Takes the newest kept game no other copy plays (`ended`: the games
  // whose end is recorded); true when it is resumed. Its words are told
  // first (ResumeWords), until the first event.
  bool Resume(const std::vector<std::uint64_t>& ended, std::vector<std::string>& problems);
  const std::string& ResumeWords() const { return resumeWords_; }
  // The window was first active at `now`: the resume's words are read from then.
  void WindowActivated(std::int64_t now);

  // The hand's effects on the window since they were last taken: a drag
  // under way ended (`endDrag`), a click was made (the drag rectangle and
  // the carried card go).
  struct HandEffects {
    bool endDrag = false;
    bool clicked = false;
  };
  HandEffects TakeHandEffects() { return std::exchange(effects_, HandEffects{}); }

  // ---- what is shown ----

  Availability Available(Command command) const;
  std::vector<Mark> Marks() const;
  const std::optional<TableHint>& ShownHint() const { return hint_; }
  // The best score since start-up (none before the first deal).
  std::optional<std::int32_t> Best() const { return best_; }
  // The score the status line shows: the game's, or a game's end's unfloored.
  std::int32_t ShownScore() const { return game_.Table().Score; }
  const Game& CurrentGame() const { return game_; }
  const KeyboardCursor& Cursor() const { return cursor_; }
  // The index of the cursor's place in reading order (-1: hidden), and of
  // the held hand's source (-1: none).
  int FocusedPlace() const;
  int SelectedPlace() const;
  Verdicts::Verdict TableVerdict() const { return verdicts_.Of(game_); }
  bool Waiting() const { return verdicts_.Waiting(); }
  // A hint or Undo to Winnable waits no more (the window closes).
  void GiveUpWaiting() { verdicts_.GiveUpWaiting(); }
  int LastDealShuffles() const { return shuffles_; }
  PlayerData& Data() { return playerData_; }
  const PlayerData& Data() const { return playerData_; }
  // The place a lit target would be on, given the place under the held
  // hand (none: it is not over the table): the cursor's when nothing is
  // carried and the keyboard holds it.
  std::optional<Place> LitTarget(std::optional<Place> under) const;

 private:
  void Say(const std::string& words);
  // Says why an event changes nothing: heard, and shown too.
  void SayWhyNot(const std::string& words);
  void ClickOn(Place place);
  void SendHome(Place from);
  void DropHeldHand();
  void Tell(const Outcome& what, const TableState& before);
  void TellSteps(bool undone, const std::vector<Step>& steps);
  // A winning click (`last`, on the table `before`): its words, then the
  // game's end.
  void Won(const Outcome& last, const TableState& before);
  // The game ends (a deal, a win) with the score its end reports: counted
  // when it was won or played, its boxes, then the next deal.
  void EndWith(bool won, std::int32_t score);
  void DealNext();
  bool MayDealAnew();
  void RunSearches(Shown& shown, const TableState* searching);
  void ShowHint(const SolverMove& first);
  void ClearHint() { hint_.reset(); }
  Place CursorPlace() const;

  RandomSource& random_;
  DataWriter& writer_;
  SessionHost* host_ = nullptr;
  std::array<bool, kOptions.size()> options_{};
  std::string lastName_ = kDefaultName;

  Game game_;
  Verdicts verdicts_;
  PlayerData playerData_;
  SpokenTable spoken_;
  KeyboardCursor cursor_;
  std::optional<TableHint> hint_;
  std::optional<std::int32_t> best_;
  std::optional<std::uint32_t> selected_;  // the number the next deal takes
  int shuffles_ = 0;
  Place dragSource_;        // where the hand of the drag under way came from
  bool inEvent_ = false;
  bool dealtInEvent_ = false;
  HandEffects effects_;
  std::string speech_;      // what the event says, in the order it happened
  std::string answer_;      // why it changed nothing
  // How a move of the keyboard cursor is told this event: as a focus event
  // (a reader reads the place), in the event's own words, or not at all
  // (words that name the place already, a hint's).
  enum class FocusTold { ByEvent, InWords, Unsaid };
  FocusTold focusTold_ = FocusTold::ByEvent;
  // A resumed game's words, until the first event; when the window was
  // first active, and how long a reader takes to say them from then.
  std::string resumeWords_;
  std::optional<std::int64_t> resumeReadFrom_;
  static constexpr int kResumeReadMs = 5000;
};

}  // namespace corvale

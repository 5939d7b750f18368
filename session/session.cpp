#include "session/session.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

#include "display/names.h"
#include "game/deal.h"
#include "game/moves.h"
#include "scores/highscores.h"

namespace corvale {
namespace {

constexpr const char* kNotDealt = "Nothing is dealt yet: Ctrl+D deals.";

// A deal's number as typed: digits only (white space around them aside),
// within the numbers deals have.
std::optional<std::uint32_t> DealNumberOf(const std::string& typed) {
  constexpr const char* kSpace = " \t\n\v\f\r";
  const auto first = typed.find_first_not_of(kSpace);
  if (first == std::string::npos) return std::nullopt;
  const auto last = typed.find_last_not_of(kSpace);
  std::uint64_t value = 0;
  for (auto i = first; i <= last; ++i) {
    const char c = typed[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

const OptionInfo& InfoOf(Option option) {
  return *std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionInfo& o) { return o.option == option; });
}

Session::Session(RandomSource& random, DataWriter& writer) : random_(random), writer_(writer) {
  // What the places are called before anything happened: told as changes
  // from here on.
  spoken_.Reset(game_.Table(), game_.Hand(), game_.Dealt(), FocusedPlace());
}

// ---- events ---------------------------------------------------------------------

bool Session::BeginEvent(std::int64_t now, const TableState* searching) {
  if (!resumeWords_.empty()) {
    // Cut short by this event, or never begun: said before anything of it,
    // the place a key moves to in the same words.
    if (!resumeReadFrom_ || now - *resumeReadFrom_ < kResumeReadMs) {
      Say(resumeWords_);
      focusTold_ = FocusTold::InWords;
    }
    resumeWords_.clear();
    resumeReadFrom_.reset();
  }
  inEvent_ = true;
  // Every event gives up a hint or Undo to Winnable under way; the check of
  // the table in play goes on unless the event changes the table.
  verdicts_.GiveUpWaiting();
  if (hint_) hint_->sourceShown = false;
  return searching && !verdicts_.KeepsSearch(*searching, game_, OptionOn(Option::ShowWhetherWinnable));
}

void Session::WindowActivated(std::int64_t now) {
  if (!resumeWords_.empty() && !resumeReadFrom_) resumeReadFrom_ = now;
}

Session::Shown Session::EndEvent(const TableState* searching) {
  inEvent_ = true;
  Shown shown;
  RunSearches(shown, searching);
  // A hint's target stays while the hand it names is held.
  if (hint_ && !hint_->sourceShown && !game_.Hand().Dragging) ClearHint();
  cursor_.Follow(game_.Table().ReserveCount);
  // Screen readers hear what changed of the places since they were told.
  shown.spoken = spoken_.Update(game_.Table(), game_.Hand(), game_.Dealt(), FocusedPlace());
  if (shown.spoken.focusMoved) {
    switch (focusTold_) {
      case FocusTold::ByEvent: shown.focusEvent = true; break;
      case FocusTold::InWords:
        if (FocusedPlace() >= 0) Say(PlaceName(game_.Table(), game_.Hand(), cursor_.Col(), cursor_.Row(), game_.Dealt()) + ".");
        break;
      case FocusTold::Unsaid: break;
    }
  }
  focusTold_ = FocusTold::ByEvent;
  // After every event that changed the game: then a copy that ends however
  // it ends (a kill, a lost display) leaves its game for the next start.
  if (const std::optional<DataWriter::KeptGame> game = playerData_.ChangedGame(game_))
    writer_.KeepGame(game->slot, game->text);
  if (playerData_.ClaimsFail() && playerData_.FirstTimeOf(kCannotLockText)) shown.problems.push_back(kCannotLockText);
  shown.redrawAll = std::exchange(dealtInEvent_, false);
  shown.words = std::exchange(speech_, std::string());
  shown.answer = std::exchange(answer_, std::string());
  inEvent_ = false;
  return shown;
}

void Session::SearchAnswered(const TableState& table, const SolveResult& result) { verdicts_.Remember(table, result); }

void Session::Say(const std::string& words) {
  // All an event says, in the order it happened ("Dropped." before a hint).
  if (words.empty()) return;
  if (!speech_.empty()) speech_ += ' ';
  speech_ += words;
}

void Session::SayWhyNot(const std::string& words) {
  Say(words);
  if (!answer_.empty() && !words.empty()) answer_ += ' ';
  answer_ += words;
}

Place Session::CursorPlace() const {
  return Place{static_cast<std::int16_t>(cursor_.Col()), static_cast<std::int16_t>(cursor_.Row())};
}

void Session::Click(Place place) {
  // A mouse click hides the keyboard cursor; it shows next on this place.
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  ClickOn(place);
}

bool Session::DragStart(Place place) {
  if (!PicksUp(game_.Table(), game_.Hand(), place.Col, place.Row)) return false;
  cursor_.Hide();
  ClickOn(place);
  dragSource_ = Place{game_.Hand().SrcCol, game_.Hand().SrcRow};
  return game_.Hand().Dragging;
}

void Session::DragEnd(Place place) {
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  // Back where it started, the hand is only dropped: no court cell charges
  // for a drag that came back (a second click on the source does charge).
  ClickOn(place == dragSource_ ? Place{} : place);
}

void Session::RightClick(Place place) {
  // With a hand held, a right click drops it, as Escape does.
  if (game_.Hand().Dragging) {
    DropHeldHand();
    return;
  }
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  SendHome(place);
}

void Session::DoubleClick(Place place) {
  const THand& hand = game_.Hand();
  if (!hand.Dragging || !(Place{hand.SrcCol, hand.SrcRow} == place)) {
    Click(place);
    return;
  }
  cursor_.NoteClick(place.Col, place.Row);
  cursor_.Hide();
  effects_.clicked = true;
  game_.DropHand();  // held by the first click: no drop to tell
  SendHome(place);
}

void Session::ClickOn(Place place) {
  // The drag rectangle and the carried card go at every click.
  effects_.clicked = true;
  const TableState before = game_.Table();
  const Outcome out = game_.Click(place);
  if (out.won) {
    Won(out, before);
    return;
  }
  Tell(out, before);
}

void Session::Won(const Outcome& last, const TableState& before) {
  // Heard first: what the winning click did, then that the game is won;
  // then the box that reports it.
  Say(OutcomeWords(last, before, true) + " The game is won.");
  EndWith(true, last.score);
}

void Session::SendHome(Place from) {
  const TableState before = game_.Table();
  const Outcome out = game_.SendHome(from);
  if (out.won) {
    Won(out, before);
    return;
  }
  Tell(out, before);
}

void Session::DropHeldHand() {
  effects_.endDrag = true;
  if (game_.Hand().Dragging) ClickOn(Place{});
}

void Session::Tell(const Outcome& what, const TableState& before) {
  std::string words = OutcomeWords(what, before, game_.Dealt());
  if (words.empty() && what.kind == Outcome::Kind::None && what.from.Col) {
    SayWhyNot("Nothing to pick up.");
    return;
  }
  if (what.kind == Outcome::Kind::Nowhere) {
    SayWhyNot(words);
    return;
  }
  if (OutcomeTellsScore(what)) words += ScoreWords(game_.Table().Score);
  Say(words);
}

void Session::Key(char32_t key) {
  // The game's state on request; nothing changes.
  if (key == U'i') {
    GameFacts facts;
    facts.score = game_.Table().Score;
    facts.best = best_;
    facts.dealt = game_.Dealt();
    facts.deal = game_.DealNumber();
    switch (verdicts_.Of(game_)) {
      case Verdicts::Verdict::Winnable: facts.verdict = "This game can still be won."; break;
      case Verdicts::Verdict::Lost: facts.verdict = verdicts_.LostWords(game_) + "."; break;
      default:
        if (OptionOn(Option::ShowWhetherWinnable)) facts.verdict = "Checking whether this game can be won.";
        break;
    }
    Say(FactsWords(game_.Table(), game_.Hand(), facts));
    return;
  }
  if (key == U'r') {
    if (game_.Dealt()) {
      Say(ReserveWords(game_.Table()));
    } else {
      SayWhyNot(kNotDealt);
    }
    return;
  }
  if (key == U't') {
    Say(TableWords(game_.Table(), game_.Hand(), game_.Dealt()));
    return;
  }
  if (key == U's') {
    // The card or run on the cursor's place (or the hand held) sent home.
    if (const THand hand = game_.Hand(); hand.Dragging) {
      DropHeldHand();
      SendHome(Place{hand.SrcCol, hand.SrcRow});
    } else if (cursor_.Shown()) {
      SendHome(CursorPlace());
    } else {
      cursor_.Show(game_.Table().ReserveCount);
    }
    return;
  }
  const TableState before = game_.Table();
  Tell(game_.PressKey(key), before);
}

void Session::CursorKeyPressed(CursorKey key, bool repeat) {
  if (key == CursorKey::Escape) {
    if (game_.Hand().Dragging) {
      DropHeldHand();
    } else {
      SayWhyNot("No card is held.");
    }
    return;
  }
  if (key == CursorKey::Click && repeat) return;  // a held key acts once
  if (!cursor_.Shown()) {
    cursor_.Show(game_.Table().ReserveCount);
    return;
  }
  if (key == CursorKey::Click) {
    // The same road as a mouse click that hits the cursor's place.
    ClickOn(CursorPlace());
    return;
  }
  using Arrow = KeyboardCursor::Arrow;
  const Arrow arrow = key == CursorKey::Left ? Arrow::Left : key == CursorKey::Right ? Arrow::Right
                      : key == CursorKey::Up ? Arrow::Up : Arrow::Down;
  const Place at = CursorPlace();
  cursor_.Move(arrow, game_.Table().ReserveCount);
  if (at == CursorPlace()) {
    // At the table's edge: the cursor stays, and says why.
    SayWhyNot(arrow == Arrow::Left ? "No place further left." : arrow == Arrow::Right ? "No place further right."
              : arrow == Arrow::Up ? "No place further up." : "No place further down.");
  }
}

// ---- the commands ---------------------------------------------------------------

Session::Availability Session::Available(Command command) const {
  const auto no = [](const std::string& why) { return Availability{false, why}; };
  if (!game_.Dealt()) return no(kNotDealt);
  switch (command) {
    case Command::Undo: return game_.CanUndo() ? Availability{} : no("Nothing to undo.");
    case Command::Redo: return game_.CanRedo() ? Availability{} : no("Nothing to redo.");
    case Command::Hint: return Availability{};
    case Command::UndoToWinnable:
      // Nothing to go back for while the table is known to be winnable;
      // with the verdict not shown the player may ask all the same.
      if (!game_.CanUndo()) return no("Nothing to undo.");
      if (OptionOn(Option::ShowWhetherWinnable) && verdicts_.Of(game_) == Verdicts::Verdict::Winnable)
        return no(std::string(Verdicts::kWinnableAsItStands) + ".");
      return Availability{};
  }
  return Availability{};
}

void Session::DisabledShortcut(Command command) { SayWhyNot(Available(command).whyNot); }

void Session::Undo() {
  effects_.endDrag = effects_.clicked = true;
  TellSteps(true, game_.Undo());
}

void Session::Redo() {
  effects_.endDrag = effects_.clicked = true;
  TellSteps(false, game_.Redo());
}

void Session::TellSteps(bool undone, const std::vector<Step>& steps) {
  if (steps.empty()) {
    SayWhyNot(undone ? "Nothing to undo." : "Nothing to redo.");
    return;
  }
  std::string words;
  if (steps.size() > 1) words = (undone ? "Took back " : "Made again ") + std::to_string(steps.size()) + " steps.";
  // Each step, the last one made first when taken back.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = undone ? steps[steps.size() - 1 - i] : steps[i];
    words += (words.empty() ? "" : " ") + std::string(undone ? "Undone: " : "Redone: ") +
             (undone ? UndoneWords(step) : OutcomeWords(step.what, step.before, true));
  }
  Say(words + ScoreWords(game_.Table().Score));
}

void Session::Restart() {
  effects_.endDrag = effects_.clicked = true;
  ClearHint();
  if (game_.Restart()) {
    Say("Restarted: the deal as it was dealt." + ScoreWords(game_.Table().Score));
  } else {
    SayWhyNot(game_.Dealt() ? "Nothing to restart: the table is as it was dealt." : kNotDealt);
  }
}

void Session::Hint() {
  // No hint before the first deal.
  if (!best_) return;
  DropHeldHand();
  ClearHint();
  // Answered at once from the last hint's line, or by what is known of the
  // table, or by its check (the one under way, when there is one), once
  // the event ends.
  if (const std::optional<SolverMove> next = verdicts_.AskHint(game_.Table())) ShowHint(*next);
}

void Session::ShowHint(const SolverMove& first) {
  TableHint hint;
  hint.source = first.from;
  const TableState& table = game_.Table();
  const bool turn = TurnsUp(table, first.from.Col, first.from.Row);
  if (!turn) hint.target = first.to;
  hint.text = HintName(table, first.from.Col, first.from.Row, turn ? 0 : first.to.Col, first.to.Row);
  hint_ = hint;
  // The cursor goes to the hint's card, and its words name the place: a
  // reader hears them at once, not the place read first.
  if (cursor_.Shown()) {
    cursor_.MoveTo(hint.source.Col, hint.source.Row);
    focusTold_ = FocusTold::Unsaid;
  }
  // Heard even when the cursor stands on the hinted place already.
  Say(hint.text);
}

void Session::UndoToWinnable() {
  if (!game_.Dealt()) return;
  DropHeldHand();
  verdicts_.AskUndoToWinnable(game_);
}

void Session::ChangeOption(Option option, bool on) {
  SetOption(option, on);
  const OptionInfo& info = InfoOf(option);
  Say(std::string(info.name) + ": " + (on ? info.onWords : info.offWords) + ".");
}

std::optional<std::string> Session::ResetStatistics() {
  if (!host_ || !host_->AskYesNo("Reset the statistics? Every game counted so far is cleared from them."))
    return std::nullopt;
  const GameEnd reset{GameEnd::Kind::Reset, NewIdentity(), std::time(nullptr), 0};
  playerData_.EndRecorded(reset);
  writer_.RecordEnd(reset);
  return "The statistics are reset.";
}

// ---- the searches ---------------------------------------------------------------

void Session::RunSearches(Shown& shown, const TableState* searching) {
  const bool showVerdict = OptionOn(Option::ShowWhetherWinnable);
  verdicts_.FollowLostTables(game_);
  const auto searchOf = [&](const TableState& table) {
    if (!(searching && SameCards(*searching, table))) shown.startSearch = table;
  };
  // Undo to Winnable first: each earlier table it asks of, in turn, until
  // it ends.
  const Verdicts::UndoProgress undo = verdicts_.StepUndoToWinnable(game_);
  if (undo.search) {
    searchOf(*undo.search);
    return;
  }
  if (undo.undo) {
    effects_.endDrag = effects_.clicked = true;
    ClearHint();
    const std::vector<Step> steps = game_.UndoSteps(*undo.undo);
    // "Took back 3 steps." (the note the message label shows), then each.
    Say(steps.size() == 1 ? "Took back 1 step." : "");
    TellSteps(true, steps);
  }
  // Asked for, the answer is said even when the line shows it already.
  if (undo.answer) Say(*undo.answer + ".");
  if (const std::optional<Verdicts::HintAnswer> answer = verdicts_.TakeHintAnswer(game_)) {
    if (!answer->winnable) {
      if (host_) host_->ShowMessage(verdicts_.LostWords(game_) + ".");
    } else {
      ShowHint(answer->first);
    }
  }
  shown.verdictMessage = verdicts_.Message(game_, showVerdict);
  shown.sayVerdict = !undo.undo && !undo.answer;
  if (const std::optional<TableState> play = verdicts_.SearchOfPlay(game_, showVerdict)) {
    searchOf(*play);
  } else {
    shown.cancelSearch = true;
  }
}

// ---- games ----------------------------------------------------------------------

void Session::DealAtStart() { EndWith(false, game_.Table().Score); }

void Session::Deal() {
  if (MayDealAnew()) EndWith(false, game_.Table().Score);
}

bool Session::MayDealAnew() {
  if (!OptionOn(Option::AskBeforeDealing) || !game_.Dealt() || !game_.Played() || !best_) return true;
  // A game known lost already loses nothing by a new deal.
  if (verdicts_.Of(game_) == Verdicts::Verdict::Lost) return true;
  if (!host_) return true;
  const SessionHost::DealAnswer answer = host_->AskToDeal();
  if (answer.dontAskAgain) ChangeOption(Option::AskBeforeDealing, false);
  return answer.deal;
}

void Session::SelectDeal() {
  if (!host_) return;
  const std::optional<std::uint32_t> current = game_.Dealt() ? game_.DealNumber() : std::nullopt;
  std::string typed = current ? std::to_string(*current) : std::string();
  for (;;) {
    const std::optional<std::string> answer = host_->AskDealNumber(typed);
    if (!answer) return;
    if (const std::optional<std::uint32_t> number = DealNumberOf(*answer)) {
      if (!MayDealAnew()) return;
      selected_ = *number;
      EndWith(false, game_.Table().Score);
      return;
    }
    host_->ShowMessage("Type a deal number from 0 to 4294967295.");
    typed = *answer;
  }
}

void Session::EndWith(bool won, std::int32_t score) {
  effects_.endDrag = effects_.clicked = true;
  if (!best_) {
    // Whatever happened before the first deal does not count as a game.
    best_ = 0;
    DealNext();
    return;
  }
  ClearHint();
  verdicts_.ForgetPlan();
  // Over before any box is shown: a close or a signal meanwhile keeps the
  // game no more, and its kept file goes once its end is on disk.
  writer_.GameEnded(game_.Id(), playerData_.GameEnded(game_.Id()));
  // A game counts when it ends: won, or dealt anew after a step was made
  // in it (one undone since too). A deal of a game never played is none,
  // and ends in silence: no score to report, no name to ask.
  if (!won && !game_.Played()) {
    DealNext();
    return;
  }
  const GameEnd end{won ? GameEnd::Kind::Won : GameEnd::Kind::Lost, game_.Id(), std::time(nullptr), score};
  playerData_.EndRecorded(end);
  writer_.RecordEnd(end);
  // A won game's words are heard before its box; the words of a deal come
  // after the boxes, with the new deal's.
  const std::string words = won ? std::exchange(speech_, std::string()) : std::string();
  const bool newBest = IsNewPersonalBest(*best_, score);
  if (newBest) best_ = score;
  if (host_) {
    // The table as it ended, and the score its end reports, unfloored.
    host_->ShowEnd(score, words);
    host_->ShowMessage(EndGameMessage(won, score, newBest));
    if (Qualifies(playerData_.Scores(), score)) {
      // The name typed last is offered; Cancel enters the game's own.
      const std::optional<std::string> typed = host_->AskName(lastName_);
      if (typed) lastName_ = *typed;
      const std::string name = typed ? *typed : kDefaultName;
      // In the table at once; waiting in this copy's own file, flushed, a
      // moment later, and then merged into the stored table, off the event
      // thread. A failure is reported when it comes, and the game goes on.
      const PendingEntry entry{ShortString::From(name), score, NewIdentity()};
      playerData_.EntryRecorded(writer_.Record(entry), entry);
      host_->ShowHighScores();
    }
  }
  DealNext();
}

void Session::DealNext() {
  effects_.endDrag = effects_.clicked = true;
  verdicts_.GiveUpWaiting();
  ClearHint();
  verdicts_.ForgetPlan();
  // Every deal has a number from the random source (or is the deal the
  // player selected); with Winnable Deals Only a number is kept only once a
  // winning line of its deal is found. A source that is not the game's own
  // (a script) is shuffled from as it gives its values.
  shuffles_ = 0;
  TableState dealt = game_.Table();
  std::optional<std::uint32_t> number = std::exchange(selected_, std::nullopt);
  if (number) {
    dealt = DealForSeed(*number);
    ++shuffles_;
  } else {
    do {
      if (random_.DealsByNumber()) {
        number = random_.NextDealNumber();
        dealt = DealForSeed(*number);
      } else {
        number = random_.NumberOfNextShuffle();
        DealTable(dealt, random_);
      }
      ++shuffles_;
    } while (OptionOn(Option::WinnableDealsOnly) && !verdicts_.WinnableWithinBudget(dealt));
  }
  game_.Deal(dealt, NewIdentity(), number);
  dealtInEvent_ = true;
  Say("New deal.");
}

bool Session::Resume(const std::vector<std::uint64_t>& ended, std::vector<std::string>& problems) {
  std::vector<std::string> found;
  std::optional<Game> taken = playerData_.TakeKeptGame(ended, found);
  for (const std::string& problem : found)
    if (playerData_.FirstTimeOf(problem)) problems.push_back(problem);
  if (!taken) return false;
  // As it was: the table, the score, Undo and Redo; no hand held, the
  // cursor hidden, no hint. Its end is reported as any game's: the best
  // since this start is 0.
  game_ = std::move(*taken);
  cursor_.Hide();
  ClearHint();
  verdicts_.ForgetPlan();
  best_ = 0;
  dealtInEvent_ = true;
  // Read first: a screen reader hears them as the window gets the focus,
  // and a key pressed before they can have been heard says them first
  // (BeginEvent).
  resumeWords_ = "Your last game, resumed." + ScoreWords(game_.Table().Score);
  return true;
}

// ---- what is shown --------------------------------------------------------------

int Session::FocusedPlace() const { return cursor_.Shown() ? SpokenTable::IndexOf(CursorPlace()) : -1; }

int Session::SelectedPlace() const {
  const THand& hand = game_.Hand();
  return hand.Dragging ? SpokenTable::IndexOf(Place{hand.SrcCol, hand.SrcRow}) : -1;
}

std::vector<Session::Mark> Session::Marks() const {
  std::vector<Mark> marks;
  if (hint_) {
    if (hint_->sourceShown) marks.push_back({hint_->source, MarkStyle::HintCard});
    if (hint_->target) marks.push_back({*hint_->target, MarkStyle::HintTarget});
  }
  // Only for a player of the keyboard: with the mouse alone the table looks
  // as it always has.
  if (cursor_.Shown()) {
    marks.push_back({CursorPlace(), MarkStyle::Cursor});
    if (const THand& hand = game_.Hand(); hand.Dragging) marks.push_back({Place{hand.SrcCol, hand.SrcRow}, MarkStyle::Held});
  }
  return marks;
}

std::optional<Place> Session::LitTarget(std::optional<Place> under) const {
  const THand& hand = game_.Hand();
  if (!OptionOn(Option::ShowHeldCard) || !hand.Dragging) return std::nullopt;
  // Under the card carried or dragged; else, held with the keyboard, the cursor's place.
  Place over;
  if (under) {
    over = *under;
  } else if (cursor_.Shown()) {
    over = CursorPlace();
  } else {
    return std::nullopt;
  }
  if (!WouldTake(game_.Table(), hand, over.Col, over.Row)) return std::nullopt;
  return over;
}

}  // namespace corvale

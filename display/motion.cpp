/*
 * Turns one change of the table into flights timed from 0 to 1 and places held back meanwhile,
 * then paints any moment of it. The builders (StepMotion, DealMotion, ReturnMotion) work from
 * table states and a width and draw nothing. The painters take the finished Motion, ask FrameOf
 * where each flight is, and paint over a picture that already shows the current table. A held
 * place covers that result until its cards have arrived. Flights need their final times and
 * targets before Hold runs, because Hold reads both.
 */
#include "display/motion.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QRegion>

#include "display/drawing.h"

namespace corvale {
namespace {

// Held places are found by comparing Place values, so a reserve place, whose Row is a card's
// number, must go through PlaceOf first; otherwise card 4 and card 5 would count as two places.
constexpr Place kReserve{kReserveColumn, 1};

bool IsReserve(Place p) { return p.Col >= kReserveColumn; }
// The reserve is one place to drawing: its cards are one column.
Place PlaceOf(Place p) { return IsReserve(p) ? kReserve : p; }

std::vector<Drawing> Describe(const TableState& table, int width, Place place) {
  Drawings d;
  DescribePlace(table, width, place.Col, place.Row, d);
  return std::vector<Drawing>(d.begin(), d.end());
}

// An empty rectangle counts as nothing. Without these two tests the zero rectangle BoundsOf starts
// from would stretch every result to the window's corner.
Rect Union(const Rect& a, const Rect& b) {
  if (a.left >= a.right || a.top >= a.bottom) return b;
  if (b.left >= b.right || b.top >= b.bottom) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect BoundsOf(const std::vector<Drawing>& drawings) {
  Rect r{};
  for (const Drawing& d : drawings) r = Union(r, d.bounds);
  return r;
}

Drawing Moved(Drawing d, Point by) {
  d.bounds = Rect{static_cast<std::int16_t>(d.bounds.left + by.x), static_cast<std::int16_t>(d.bounds.top + by.y),
                  static_cast<std::int16_t>(d.bounds.right + by.x), static_cast<std::int16_t>(d.bounds.bottom + by.y)};
  return d;
}

// Hold and Lifted look for these drawings with == among those DescribePlace made, so all fields
// must agree. A difference would leave the card showing in its place as well as in the hand or
// flight.
Drawing FaceAt(Point at, TCard card) { return Drawing{Drawing::Face, Drawings::CardRect(at), card, 0}; }
Drawing BackAt(Point at) { return Drawing{Drawing::Back, Drawings::CardRect(at), {}, 0}; }

QPointF F(Point p) { return QPointF(p.x, p.y); }
Point P(QPointF p) {
  return Point{static_cast<std::int16_t>(std::lround(p.x())), static_cast<std::int16_t>(std::lround(p.y()))};
}

// Where the hand's lowest card comes to lie on `to` (a place that took it),
// so that its topmost card lands where the place shows its topmost card.
QPointF Landing(const TableState& before, const Outcome& what, int width) {
  const Place to = what.to;
  const TPile& pile = before.At(to.Col, to.Row);
  // On a stack's place or an empty one the hand becomes the base itself, so there is no run to
  // line up with.
  if (KindOf(to.Col, to.Row) == PlaceKind::StackPile || pile.Empty) return F(BasePosition(width, to.Col, to.Row));
  const int topRank = what.completed ? kKing : what.top.Rank;
  // A run draws its top card once per rank from its base. With base 3 and a hand of 6 to 8 this is
  // drawing 8 - 3 + 1 = 6, at 59 - 3 = 56 pixels left of the anchor and 77 above it.
  const Point topmost = RunPosition(width, to.Col, to.Row, topRank - pile.Base.Rank + 1);
  if (what.base == what.top) return F(topmost);
  const int n = what.top.Rank - what.base.Rank + 1;
  // Takes off the offset HandLook gives the hand's last drawing. For 6 to 8, n is 3 and the offset
  // (14, 1), so the lowest card lands 70 left of the anchor and 78 above it. Both places must use
  // the same whole-number halves.
  return F(topmost) - QPointF(13 + n / 2, n / 2);
}

// A stack's top card turned up: from its back to its face beside the backs.
Flight TurnFlight(const TableState& before, Place at, int width) {
  const TPile& pile = before.At(at.Col, at.Row);
  // The sixth card has no backs left under it, so it turns where it lies. An earlier one also
  // moves: card 3 goes from (-70, -78) to (-59, -80), counted from the anchor.
  const bool last = pile.TopIndex == 6;
  Flight f;
  f.firstLook = {BackAt(Point{0, 0})};
  f.look = {FaceAt(Point{0, 0}, pile.Cards[pile.TopIndex])};
  f.from = F(last ? BasePosition(width, at.Col, at.Row) : StackPosition(width, at.Col, at.Row, pile.TopIndex));
  f.to = F(last ? BasePosition(width, at.Col, at.Row) : OverlapPosition(width, at.Col, at.Row));
  f.departs = f.lands = at;
  return f;
}

// Gives the same flight run backwards in time. A flight over 0 to 4/7 becomes one over 3/7 to 1,
// so what happened last comes first. The looks are swapped only for a flip, since a plain flight
// would otherwise be left with an empty look.
Flight Reversed(Flight f) {
  std::swap(f.from, f.to);
  std::swap(f.departs, f.lands);
  if (!f.firstLook.empty()) std::swap(f.look, f.firstLook);
  const double start = 1 - f.end, end = 1 - f.start;
  f.start = start;
  f.end = end;
  return f;
}

// The places the flights land on, held until their last flight is in: a
// grid place shows its picture from before (`from`); the reserve, whose
// cards close up or open out, shows the table as it will be (`to`) without
// the cards still on their way to it. With `bare`, every place shows the
// table to come without what is on its way (a deal).
void Hold(Motion& m, const TableState& from, const TableState& to, int width, bool bare) {
  for (const Flight& f : m.flights) {
    if (f.lands.Col == 0) continue;
    const Place place = PlaceOf(f.lands);
    auto held = std::find_if(m.held.begin(), m.held.end(), [&](const HeldPlace& h) { return h.place == place; });
    if (held == m.held.end()) {
      HeldPlace h;
      h.place = place;
      const std::vector<Drawing> before = Describe(from, width, place), after = Describe(to, width, place);
      // Covers the old and the new picture, so that clearing this area leaves no strip of either
      // behind.
      h.area = Union(BoundsOf(before), BoundsOf(after));
      if (IsReserve(place)) h.area = Union(h.area, ReserveClearRect(width));
      if (bare || IsReserve(place)) {
        h.shows = after;
      } else {
        h.shows = before;
      }
      // Replaces the default of 1, which the maximum below could never bring down to the real end
      // of the last flight.
      h.until = 0;
      m.held.push_back(std::move(h));
      held = m.held.end() - 1;
    }
    held->until = std::max(held->until, f.end);
    if (bare || IsReserve(place)) {
      // Less what the flight becomes when it lands.
      for (const Drawing& d : f.look) {
        // The target is rounded to whole pixels to match the bounds in the place's drawings. One
        // match is erased for each drawing of the look, so equal drawings go one at a time; if
        // none matches, the picture stays as it is.
        const Drawing landed = Moved(d, P(f.to));
        const auto at = std::find(held->shows.begin(), held->shows.end(), landed);
        if (at != held->shows.end()) held->shows.erase(at);
      }
    }
  }
}

// The forward motion of a step, from its table before to its table after.
Motion Forward(const Step& step, int width, std::optional<QPointF> letGo) {
  const TableState& x = step.before;
  const Outcome& what = step.what;
  Motion m;
  switch (what.kind) {
    case Outcome::Kind::Moved: {
      // A completing move lasts 200 * 7 / 4 = 350 ms, and the hand arrives at 4/7 of that, still
      // 200 ms. The remaining 150 ms belong to the run leaving.
      m.durationMs = what.completed ? kSlideMs * 7 / 4 : kSlideMs;
      const double arrives = what.completed ? 4.0 / 7 : 1;
      // With five reserve cards and the third taken, cards 4 and 5 move up 18 pixels to positions
      // 3 and 4. Taking the last card makes no such flights, so the reserve is then not held at
      // all.
      if (IsReserve(what.from)) {
        // The cards after it close up, one step each.
        for (int j = what.from.Row + 1; j <= x.ReserveCount; ++j) {
          Flight shift;
          shift.look = {FaceAt(Point{0, 0}, x.Deck[j])};
          shift.from = F(ReservePosition(width, j));
          shift.to = F(ReservePosition(width, j - 1));
          shift.end = arrives;
          shift.departs = shift.lands = kReserve;
          m.flights.push_back(std::move(shift));
        }
      }
      Flight hand;
      hand.look = HandLook(what.base, what.top);
      hand.from = letGo ? *letGo : F(HandOrigin(x, what.from, width));
      hand.to = Landing(x, what, width);
      hand.end = arrives;
      hand.departs = what.from;
      hand.lands = what.to;
      // Added after the reserve's cards, because flights are painted in list order and the hand
      // has to pass over them.
      m.flights.push_back(hand);
      if (what.completed) {
        // Ace to King leaves, sliding down off the table.
        Flight run;
        run.look = HandLook(TCard{what.base.Suit, kAce}, TCard{what.base.Suit, kKing});
        run.from = F(BasePosition(width, what.to.Col, what.to.Row));
        // Even from row 1, whose cards start at y 5, this ends at 405, below RowBottom's 346. The
        // run has no landing place, so Hold skips it.
        run.to = run.from + QPointF(0, 400);
        run.start = arrives;
        run.departs = what.to;
        m.flights.push_back(std::move(run));
      }
      break;
    }
    case Outcome::Kind::Turned:
      m.durationMs = kFlipMs;
      m.flights.push_back(TurnFlight(x, what.from, width));
      break;
    case Outcome::Kind::AllTurned:
      m.durationMs = kFlipMs;
      for (std::int16_t col = 2; col <= 3; ++col)
        for (std::int16_t row = 2; row <= 4; ++row) {
          const TPile& pile = x.At(col, row);
          // Compares both tables, so only a pile that was face down and is face up afterwards
          // flips.
          if (!pile.Empty && !pile.FaceUp && step.after.At(col, row).FaceUp) m.flights.push_back(TurnFlight(x, Place{col, row}, width));
        }
      break;
    // A kind with no case here gives a motion without flights and a duration of 0, which Empty()
    // reports.
    default: break;
  }
  return m;
}

}  // namespace

// The top card's offsets are those of RunPosition measured from BasePosition, so a carried run
// looks like one lying on the table. For 5 to 7 the 7 is drawn at (13, 0), (14, 1) and (14, 1),
// over the 5 at (0, 0). The top must not rank below the base, or only the base is drawn.
std::vector<Drawing> HandLook(TCard base, TCard top) {
  std::vector<Drawing> look{FaceAt(Point{0, 0}, base)};
  if (top != base) {
    const int n = top.Rank - base.Rank + 1;
    for (int i = 1; i <= n; ++i)
      look.push_back(FaceAt(Point{static_cast<std::int16_t>(13 + i / 2), static_cast<std::int16_t>(i / 2)}, top));
  }
  return look;
}

Point HandOrigin(const TableState& table, Place from, int width) {
  if (IsReserve(from)) return ReservePosition(width, from.Row);
  const TPile& pile = table.At(from.Col, from.Row);
  // A turned card with backs still under it lies 13 pixels to the right of them; the sixth card
  // and a run's base lie at the base position. The table must still hold the hand.
  if (pile.IsStack && pile.TopIndex < 6) return OverlapPosition(width, from.Col, from.Row);
  return BasePosition(width, from.Col, from.Row);
}

Drawings Lifted(const TableState& table, const THand& hand, int width) {
  Drawings out;
  const Place from{hand.SrcCol, hand.SrcRow};
  if (IsReserve(from)) {
    Drawings all;
    DescribePlace(table, width, kReserveColumn, 1, all);
    const Drawing card = FaceAt(ReservePosition(width, from.Row), table.Deck[from.Row]);
    for (const Drawing& d : all)
      if (!(d == card)) out.Add(d);
    return out;
  }
  // Works on a copy, so that the caller's table keeps the hand while it is only being carried.
  TableState without = table;
  UpdateSource(without, hand, hand.SrcCol);
  DescribePlace(without, width, from.Col, from.Row, out);
  return out;
}

Motion StepMotion(const Step& step, bool backward, int width, std::optional<QPointF> letGo) {
  if (step.what.kind == Outcome::Kind::Restarted) return backward ? Motion{} : DealMotion(step.after, width);
  // The point of letting go counts only going forward; undone, the hand returns to the place it
  // was taken from.
  Motion m = Forward(step, width, backward ? std::nullopt : letGo);
  if (backward) {
    std::reverse(m.flights.begin(), m.flights.end());
    for (Flight& f : m.flights) f = Reversed(f);
    // The tables change roles here, since an undo starts from the later one and ends at the
    // earlier.
    Hold(m, step.after, step.before, width, false);
  } else {
    Hold(m, step.before, step.after, width, false);
  }
  return m;
}

Motion DealMotion(const TableState& dealt, int width) {
  Motion m;
  m.durationMs = kDealMs;
  // At x = -63 a card 55 wide ends at -8, wholly outside the left edge.
  const QPointF pack(-kCardWidth - 8, 140);
  std::vector<Flight> flights;
  for (std::int16_t col = 2; col <= 3; ++col)
    for (std::int16_t row = 2; row <= 4; ++row) {
      const TPile& pile = dealt.At(col, row);
      if (!pile.IsStack || pile.Empty) continue;
      // Counts down so that the deepest back is dealt and painted first and the top card last. The
      // test against 1 keeps a TopIndex of 0 from adding a seventh back.
      for (int i = 6; i >= pile.TopIndex && i >= 1; --i) {
        Flight f;
        f.look = {BackAt(Point{0, 0})};
        f.from = pack;
        f.to = F(StackPosition(width, col, row, i));
        f.lands = Place{col, row};
        flights.push_back(std::move(f));
      }
    }
  for (int i = 1; i <= dealt.ReserveCount; ++i) {
    Flight f;
    f.look = {FaceAt(Point{0, 0}, dealt.Deck[i])};
    f.from = pack;
    f.to = F(ReservePosition(width, i));
    f.lands = kReserve;
    flights.push_back(std::move(f));
  }
  // One after the other: each on its way for 0.6 of the deal.
  const double n = static_cast<double>(std::max<std::size_t>(1, flights.size()));
  for (std::size_t k = 0; k < flights.size(); ++k) {
    // Starts are spread over the first 0.4 of the deal. Of 50 cards the last flies from 0.392 to
    // 0.992, so none ends after 1, and each takes 0.6 * 400 = 240 ms.
    flights[k].start = 0.4 * static_cast<double>(k) / n;
    flights[k].end = flights[k].start + 0.6;
  }
  m.flights = std::move(flights);
  // Has to follow the timing loop, as it takes each place's release from the flights' ends. The
  // dealt table serves as both before and after, with the cards under way removed.
  Hold(m, dealt, dealt, width, true);
  return m;
}

Motion ReturnMotion(const TableState& table, const THand& hand, QPointF letGo, int width) {
  Motion m;
  m.durationMs = kSlideMs;
  const Place source{hand.SrcCol, hand.SrcRow};
  Flight f;
  f.look = HandLook(hand.HandBase, hand.HandTop);
  f.from = letGo;
  f.to = F(HandOrigin(table, source, width));
  f.lands = source;
  m.flights.push_back(std::move(f));
  // Built by hand rather than by Hold, because the table never changed: the place has to show
  // Lifted's picture, without the hand. Its `until` stays at 1, the moment the flight ends.
  HeldPlace h;
  h.place = PlaceOf(source);
  const Drawings lifted = Lifted(table, hand, width);
  h.shows.assign(lifted.begin(), lifted.end());
  h.area = Union(BoundsOf(h.shows), BoundsOf(Describe(table, width, h.place)));
  if (IsReserve(source)) h.area = Union(h.area, ReserveClearRect(width));
  m.held.push_back(std::move(h));
  return m;
}

double HeldUntil(const Motion& motion, Place place) {
  for (const HeldPlace& h : motion.held)
    if (h.place == PlaceOf(place)) return h.until;
  return 0;
}

std::optional<FlightFrame> FrameOf(const Motion& motion, const Flight& f, double t) {
  FlightFrame frame;
  if (t < f.start) {
    // Unseen until its time: a completed run must not show before the hand that completes it has
    // arrived.
    if (!f.waits) return std::nullopt;
    frame.at = f.from;
    frame.firstLook = !f.firstLook.empty();
    return frame;
  }
  if (t >= f.end) {
    // Landed: seen where it lands while the place still shows without it.
    if (f.lands.Col == 0 || t >= HeldUntil(motion, f.lands)) return std::nullopt;
    frame.at = QPointF(std::round(f.to.x()), std::round(f.to.y()));
    return frame;
  }
  // The two tests above have dealt with a flight whose start equals its end, so this never divides
  // by zero.
  const double local = (t - f.start) / (f.end - f.start);
  const double eased = 1 - std::pow(1 - local, 3);  // quick away, gently in
  const QPointF at = f.from + (f.to - f.from) * eased;
  frame.at = QPointF(std::round(at.x()), std::round(at.y()));
  if (!f.firstLook.empty()) {
    // The width falls from 1 to nothing at half way and grows back; at an eased 0.25 it is about
    // 0.71. The floor of 0.05 keeps the painter's scale from reaching zero. The picture changes at
    // the narrowest moment, which the easing brings on after about a fifth of the flight's time.
    frame.width = std::max(0.05, std::abs(std::cos(eased * 3.14159265358979)));
    frame.firstLook = eased < 0.5;
  }
  return frame;
}

namespace {

void PaintTableWith(QPainter& painter, const TableDrawing& drawing, const TableState& now, int width,
                    const std::vector<const HeldPlace*>& held) {
  const auto paint = [&](Place place) {
    // The pointers refer to the caller's held places, which must outlive this call.
    const auto h = std::find_if(held.begin(), held.end(), [&](const HeldPlace* p) { return p->place == place; });
    if (h != held.end()) {
      for (const Drawing& d : (*h)->shows) drawing.PaintDrawing(painter, d);
      return;
    }
    Drawings d;
    DescribePlace(now, width, place.Col, place.Row, d);
    for (const Drawing& each : d) drawing.PaintDrawing(painter, each);
  };
  // The order decides which card lies on top where places overlap, held or not.
  for (std::int16_t col = 1; col <= 4; ++col)
    for (std::int16_t row = 1; row <= 4; ++row) paint(Place{col, row});
  paint(kReserve);
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

void PaintFlight(QPainter& painter, const TableDrawing& drawing, const Flight& f, const FlightFrame& frame) {
  const std::vector<Drawing>& look = frame.firstLook ? f.firstLook : f.look;
  painter.save();
  painter.translate(frame.at);
  if (frame.width < 1) {
    // Edge-on about its middle.
    const double middle = kCardWidth / 2.0;
    // Moves the middle to the origin for the scaling and back again. At half width a card spans
    // 13.75 to 41.25 instead of 0 to 55.
    painter.translate(middle, 0);
    painter.scale(frame.width, 1);
    painter.translate(-middle, 0);
  }
  for (const Drawing& d : look) drawing.PaintDrawing(painter, d);
  painter.restore();
}

}  // namespace

void PaintMotion(QPainter& painter, const TableDrawing& drawing, const TableState& now, const Motion& motion, double t,
                 int width) {
  std::vector<const HeldPlace*> held;
  QRegion region;
  for (const HeldPlace& h : motion.held)
    if (t < h.until) {
      held.push_back(&h);
      region += ToQRect(h.area);
    }
  if (!held.empty()) {
    painter.save();
    // Narrows the clip the painter already has instead of replacing it. The fill covers the
    // bounding box of all areas, and only this region keeps it off the places between them.
    painter.setClipRegion(region, Qt::IntersectClip);
    painter.fillRect(region.boundingRect(), QColor(0, 128, 0));
    PaintTableWith(painter, drawing, now, width, held);
    painter.restore();
  }
  // Painted after the clip is restored, since flights cross parts of the table that no held area
  // covers.
  for (const Flight& f : motion.flights)
    if (const std::optional<FlightFrame> frame = FrameOf(motion, f, t)) PaintFlight(painter, drawing, f, *frame);
}

void PaintHeld(QPainter& painter, const TableDrawing& drawing, const TableState& now, const THand& hand, QPointF at,
               int width) {
  HeldPlace lifted;
  lifted.place = PlaceOf(Place{hand.SrcCol, hand.SrcRow});
  const Drawings without = Lifted(now, hand, width);
  lifted.shows.assign(without.begin(), without.end());
  lifted.area = Union(BoundsOf(lifted.shows), BoundsOf(Describe(now, width, lifted.place)));
  if (IsReserve(lifted.place)) lifted.area = Union(lifted.area, ReserveClearRect(width));
  painter.save();
  painter.setClipRect(ToQRect(lifted.area), Qt::IntersectClip);
  painter.fillRect(ToQRect(lifted.area), QColor(0, 128, 0));
  // The whole table is drawn within the clip, so neighbours that reach into the cleared area come
  // back too.
  PaintTableWith(painter, drawing, now, width, {&lifted});
  painter.restore();
  Flight f;
  f.look = HandLook(hand.HandBase, hand.HandTop);
  // The defaults, full width and no first look, paint the hand flat as HandLook gives it.
  FlightFrame frame;
  frame.at = QPointF(std::round(at.x()), std::round(at.y()));
  PaintFlight(painter, drawing, f, frame);
}

}  // namespace corvale

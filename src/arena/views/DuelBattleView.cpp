/*
 * Runs an arena duel on screen, from the fighters' entry to the walk off at the end. A start
 * method first loads battle_ and then calls reset, which reads the seed and fighters from it. From
 * then on update moves the duel forward by local time, room frames or the shared clock, depending
 * on the mode, and reports settlement and exit through events. Taps pass from handle_input through
 * press and release, and end as a like, a fighter selection, a surrender or a turned result page.
 * Drawing and hit testing share the same rectangle methods in arena units, and without a host the
 * view falls back to its own textures and viewport.
 */
#include "arena/views/DuelBattleView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arena/ArenaOnline.hpp"
#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/DamageRanking.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/Growth.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "platform/TextLayout.hpp"
#include "shell/MainScene.hpp"
#include "shell/TipBanner.hpp"

namespace tovel {

namespace {

using arena::Phase;

// The number of rows in this table bounds the trait ids that rebuild_chip_record accepts.
constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
constexpr Rect RESULT_PANEL{65, 429, 620, 242};
constexpr double PAGE_TEXT_Y = 734;
constexpr Color SHADOW{0, 0, 0, 1};
constexpr Color DARK_FRAME{0.08f, 0.07f, 0.06f, 1};

// Eased step from 0 at or below a to 1 at or above b; a and b must differ, since their distance is
// the divisor. Halfway gives half: smoothstep(0.48, 0.8, 0.64) has t = 0.5 and returns 0.25 * 2 =
// 0.5.
double smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Overshoots a little past 1 before settling.
double back_out(double t) {
  // Starts at 0 for t = 0 and ends at 1 for t = 1, with a peak of about 1.1 near t = 0.58. Callers
  // clamp t first, because the cubic runs away outside that range.
  const double u = t - 1;
  return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
}

Color side_color(int64_t side) { return side == 0 ? DuelBattleView::LEFT_COLOR : DuelBattleView::RIGHT_COLOR; }

std::string fill_number(const char* pattern, int64_t value) {
  return TextFormat::replace_values(pattern, {Value(value)});
}

// A surrender is tested before the battle's own win reason, so its text takes precedence. With no
// reason the line is empty; draw_centre asks for it only when there is a winner.
std::string reason_text(const arena::DuelBattle& b) {
  if (b.surrendered()) return "己方勇者主动撤退了";
  switch (b.win_reason()) {
    case arena::WinReason::KNOCKOUT:
      return "对手的勇者全部被打趴了";
    case arena::WinReason::SURVIVORS:
      return "站着的勇者多于对手";
    case arena::WinReason::HEALTH:
      return "勇者们的总生命高于对手。";
    case arena::WinReason::NONE:
      break;
  }
  return "";
}

// The ten-point star, drawn as triangles about its centre (it is concave).
void fill_star(Canvas& c, Vec2 centre, double size, Color color) {
  // Offsets from the centre with y pointing down, multiplied by size: size 1 gives a star 20 units
  // wide.
  static constexpr Vec2 OUTLINE[10] = {{0, -10}, {3, -3}, {10, -3}, {5, 2},  {7, 9},
                                       {0, 5},   {-7, 9}, {-5, 2}, {-10, -3}, {-3, -3}};
  // Each outline edge makes one triangle with the centre; the modulo joins the tenth point back to
  // the first.
  for (size_t i = 0; i < 10; ++i) {
    const Vec2 a = OUTLINE[i], b = OUTLINE[(i + 1) % 10];
    const Vec2 tri[3] = {centre, {centre.x + a.x * size, centre.y + a.y * size},
                         {centre.x + b.x * size, centre.y + b.y * size}};
    c.fill_polygon(tri, color);
  }
}

}  // namespace

// The addresses of the tables and the clock are kept, so both must outlive this view. Host and
// textures may be null.
DuelBattleView::DuelBattleView(const arena::DuelTables& tables, const Clock& clock, MainScene* host,
                               Textures* textures)
    : FeatureView("DuelBattleView"), tables_(&tables), clock_(&clock), textures_(textures), battle_(tables) {
  // With a null host, layout comes from viewport and images from textures_; the host's visual
  // contracts and details panel are then skipped.
  ui = host;
  // A room's likes land with the screen's own effects and log line.
  lockstep_.apply_like = [this](int64_t side, int64_t frame) { play_like(side, frame); };
}

DuelBattleView::~DuelBattleView() = default;

int64_t DuelBattleView::clock_ms() const { return clock_->monotonic_ms(); }

// ---------------------------------------------------------------- starts

void DuelBattleView::start(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                           int64_t local_side, int64_t initial_rating, const std::vector<int64_t>& roles) {
  // The battle is set up before reset, because reset takes the presentation seed and the list of
  // roles from it.
  battle_.setup(left_name, right_name, seed_value, roles);
  const int64_t own = std::max<int64_t>(0, initial_rating);
  // There is no separate opponent rating here, so both nameplates show the player's own, floored
  // at 0.
  reset(Mode::DEMO, local_side, initial_rating, {own, own});
}

void DuelBattleView::start_pve(const std::string& player_name, int64_t rating,
                               const std::vector<arena::FighterConfig>& player_team,
                               const ArenaPve::Opponent& opponent, int64_t seed_value) {
  // The player takes side 0, with the left team and the first rating; the opponent's rating is
  // used as given.
  battle_.setup_pve(player_name, opponent.name, seed_value, {player_team, opponent.team});
  reset(Mode::PVE, 0, rating, {std::max<int64_t>(0, rating), opponent.rating});
}

void DuelBattleView::start_networked(Mode kind, const Value& match_info) {
  // Shared start of practice and ranked duels. Seat 0 becomes the left side and seat 1 the right
  // on both devices; just the local side differs between them.
  const Value& seats = get_array(match_info, "seats");
  std::array<std::vector<arena::RosterEntry>, 2> teams;
  std::array<std::string, 2> names;
  std::array<int64_t, 2> ratings{0, 0};
  for (int64_t seat = 0; seat < 2; ++seat) {
    const Value& s = get(seats, seat);
    names[static_cast<size_t>(seat)] = get_text(s, "name");
    ratings[static_cast<size_t>(seat)] = std::max<int64_t>(0, get_int(s, "rating"));
    // The client hands over validated entries only.
    for (const Value& entry : get_array(s, "team")) teams[static_cast<size_t>(seat)].push_back(ArenaOnline::roster_entry(entry));
  }
  battle_.setup_ranked(names[0], names[1], get_int(match_info, "seed"), teams);
  // The side is used as an array index from here on, so a value outside 0 and 1 is pulled into
  // range first.
  const int64_t side = std::clamp<int64_t>(get_int(match_info, "side"), 0, 1);
  reset(kind, side, ratings[static_cast<size_t>(side)], ratings);
  // Set after reset, which clears it to 0; update hands it to the lockstep as the start moment of
  // a ranked duel.
  start_local_ms_ = get_int(match_info, "start_local_ms");
}

void DuelBattleView::start_practice(const Value& match_info, FrameSource frame_source) {
  start_networked(Mode::PRACTICE, match_info);
  // Stored after start_networked, because the reset inside it drops the previous frame source.
  frame_source_ = std::move(frame_source);
}

void DuelBattleView::start_ranked(const Value& match_info) { start_networked(Mode::RANKED, match_info); }

void DuelBattleView::apply_ranked_result(const Value& result) {
  // The first non-empty result stands and later ones are ignored. One that arrives while the fight
  // still runs is kept in official_ and shown by reached_result.
  if (!official_.empty() || !result.is_object()) return;
  official_ = result;
  if (battle_.phase() == Phase::RESULT) show_official_result();
}

void DuelBattleView::show_official_result() {
  // Both numbers are clamped before use: the reason is cast to an enum and the winner later
  // indexes the players. A missing winner reads as -1, which is shown as a draw.
  const int64_t reason = std::clamp<int64_t>(get_int(official_, "reason"), 0, 3);
  battle_.apply_official_result(std::clamp<int64_t>(get_int(official_, "winner", -1), -1, 1),
                                static_cast<arena::WinReason>(reason));
  queue_redraw();
}

// Returns the view to a fresh state, so one object can run several duels. It expects battle_ to be
// set up already. Whatever belongs to a single mode, such as the frame source or the start time,
// must be set after this call.
void DuelBattleView::reset(Mode kind, int64_t side, int64_t rating, std::array<int64_t, 2> ratings) {
  frame_source_ = nullptr;
  official_ = Value::object();
  start_local_ms_ = 0;
  lockstep_.reset(clock_ms());
  mode_ = kind;
  started_ = true;
  running_ = true;
  settled_ = false;
  exit_sent_ = false;
  local_side_ = std::clamp<int64_t>(side, 0, 1);
  initial_rating_ = std::max<int64_t>(0, rating);
  seat_ratings_ = ratings;
  // Ten seconds before the clock's zero, so the cooldown is not counted from zero when a duel
  // starts early in the clock's life.
  last_like_press_ms_ = -10000;
  time_given_ = 0;
  result_page_ = 0;
  opponent_left_ = false;
  // In these fields a negative value means none: no retreat waiting, no leave tip shown, no
  // fighter selected, no chip held.
  pending_retreat_ = -1;
  leave_tip_age_ = -1;
  hearts_.clear();
  stars_.clear();
  selected_ = -1;
  chip_record_ = Value::object();
  held_chip_ = -1;
  result_armed_ = fight_armed_ = pointer_down_ = false;
  // Its own sequence, apart from the duel's: likes must not change a fight.
  presentation_.set_seed(battle_.rng().seed() ^ 0x5eedf00dULL);
  warm_up_.clear();
  // Queues one name prefix per role and pose. Fighters that share a role add nothing new, since a
  // prefix already queued is skipped.
  for (const arena::Fighter& f : battle_.fighters()) {
    for (const char* pose : POSES) {
      char prefix[48];
      // Must have the same form as the prefix in pose_image, or the wrong pictures are loaded
      // ahead: role 7 with pose "move" gives "role7_move_".
      std::snprintf(prefix, sizeof prefix, "role%lld_%s_", static_cast<long long>(f.config.role), pose);
      if (std::find(warm_up_.begin(), warm_up_.end(), prefix) == warm_up_.end()) warm_up_.emplace_back(prefix);
    }
  }
  queue_redraw();
}

// ---------------------------------------------------------------- rating

int64_t DuelBattleView::rating_change() const {
  // Before the result there is no winner to settle from, so the change reads as 0.
  if (battle_.phase() != Phase::RESULT) return 0;
  const int64_t winner = battle_.winner();
  // Coded as 1 for a win, 0 for a loss and -1 for a draw: with local side 0, winner 1 gives 0.
  // Practice takes a score of 1, 0 or 0.5 instead, which is why it is worked out separately below.
  const int64_t result = winner < 0 ? -1 : (winner == local_side_ ? 1 : 0);
  switch (mode_) {
    case Mode::PVE:
      return ArenaPve::rating_change(initial_rating_, seat_ratings_[static_cast<size_t>(opponent_side())], result);
    case Mode::DEMO:
      return ArenaPve::demo_change(initial_rating_, result);
    case Mode::PRACTICE:
      return arena::practice_rating_change(initial_rating_, seat_ratings_[static_cast<size_t>(opponent_side())],
                                           winner < 0 ? 0.5 : (winner == local_side_ ? 1.0 : 0.0));
    case Mode::RANKED:
      // A ranked change is never calculated on the device; it is read from the official result.
      return get_int(official_, "delta");
  }
  return 0;
}

int64_t DuelBattleView::new_rating() const {
  // For a ranked duel the official rating is taken as it stands, not added up from the delta;
  // until it is there the initial rating is returned. In the other modes an initial 1200 with a
  // change of -8 shows 1192.
  if (mode_ == Mode::RANKED) return get_int(official_, "rating", initial_rating_);
  return initial_rating_ + rating_change();
}

// ---------------------------------------------------------------- frame

void DuelBattleView::update(double delta) {
  // Once running_ is cleared, by a stalled room or a finished exit, later frames change nothing.
  if (!started_ || !running_) return;
  // A NaN, infinite or negative step counts as 0, so it cannot spoil the ages that are added up
  // below.
  if (!std::isfinite(delta) || delta < 0) delta = 0;
  // One pose sequence a frame, loaded before the fighters need it.
  if (!warm_up_.empty()) {
    // Copied, not referenced, because the erase on the next line destroys the queue's first
    // string.
    const std::string prefix = warm_up_.front();
    warm_up_.erase(warm_up_.begin());
    // The returned texture is dropped; the call is made for the loading, so that the picture is
    // ready at its first use.
    for (const std::string& key : sequence(prefix)) image(key);
  }
  // Kept to notice the step into the result, whichever of the branches below moves the battle.
  const Phase before = battle_.phase();
  // Networked duels get their time through apply_input until the result.
  const bool networked = mode_ == Mode::PRACTICE || mode_ == Mode::RANKED;
  // Exactly one source of time applies per frame. A frame source feeds the lockstep, a ranked duel
  // without one follows the clock, and the offline modes use delta. A practice duel without a
  // source gets no time here. After the result, delta drives each mode, so the panel and the walk
  // off keep moving.
  if (frame_source_ && before != Phase::RESULT) {
    lockstep_.feed(frame_source_(), clock_ms());
    if (lockstep_.check_stall(clock_ms())) {
      // The room went quiet: stop here, unsettled; the lobby ends the duel.
      running_ = false;
      // Returns without a settlement, an exit event or a redraw; sync_failed is the one signal
      // given.
      if (events.sync_failed) events.sync_failed();
      return;
    }
  } else if (mode_ == Mode::RANKED && before != Phase::RESULT) {
    lockstep_.run_by_clock(clock_ms(), start_local_ms_);
  } else if (!networked || before == Phase::RESULT) {
    battle_.advance(delta);
  }
  if (before != Phase::RESULT && battle_.phase() == Phase::RESULT) reached_result();

  // Keeps counting after the tip has disappeared. The age stays at 0 or above, and that is what
  // stops the tip from being shown a second time.
  if (leave_tip_age_ >= 0) leave_tip_age_ += delta;
  // Effects are added at the end and age by the same delta, so the oldest is at the front and
  // trimming from the front is enough.
  for (Heart& h : hearts_) h.age += delta;
  for (Star& s : stars_) s.age += delta;
  while (!hearts_.empty() && hearts_.front().age >= EFFECT_LIFE) hearts_.erase(hearts_.begin());
  while (!stars_.empty() && stars_.front().age >= EFFECT_LIFE) stars_.erase(stars_.begin());

  if (opponent_left_) begin_opponent_walk(opponent_side());
  // A retreat announced during the fight waits here until the result, then starts once and is
  // cleared.
  if (pending_retreat_ >= 0 && battle_.phase() == Phase::RESULT) {
    begin_opponent_walk(pending_retreat_);
    pending_retreat_ = -1;
  }
  queue_redraw();
  // Only the local side's walk ends the duel, not the opponent's. The epsilon lets a sum of frame
  // times that falls just short of EXIT_TIME count as reached.
  if (walking_off() && walk_off_age() + arena::EPSILON >= arena::EXIT_TIME && !exit_sent_) {
    // Both flags are set before the events, so a handler that looks at the view finds it stopped.
    // The room is left first and exited comes last.
    running_ = false;
    exit_sent_ = true;
    if (events.room_leave_requested) events.room_leave_requested(local_side_);
    if (events.exited) events.exited();
  }
}

// Called on the step into the result, from update or apply_input. A ranked duel raises no settled
// event: it shows the official result if that has arrived and otherwise waits for
// apply_ranked_result.
void DuelBattleView::reached_result() {
  hearts_.clear();
  stars_.clear();
  if (mode_ == Mode::RANKED) {
    if (!official_.empty()) show_official_result();
    return;
  }
  // A surrender has settled the duel already, so the flag keeps the rating from being handed out
  // twice.
  if (settled_) return;
  settled_ = true;
  const int64_t winner = battle_.winner();
  // A draw has winner -1 and is reported as not won, along with whatever change the mode gives for
  // it.
  if (events.settled) events.settled(winner >= 0 && winner == local_side_, rating_change());
}

void DuelBattleView::begin_opponent_walk(int64_t side) { battle_.begin_retreat(side); }

// A retreat age below 0 means that side is not walking. walk_off_age therefore floors it at 0 and
// cannot by itself tell "not walking" from "just started".
bool DuelBattleView::walking_off() const { return battle_.retreat_ages()[static_cast<size_t>(local_side_)] >= 0; }

double DuelBattleView::walk_off_age() const {
  return std::max(0.0, battle_.retreat_ages()[static_cast<size_t>(local_side_)]);
}

// ---------------------------------------------------------------- inputs

void DuelBattleView::apply_input(const StepInput& input) {
  // Applies one step in a fixed order: time, likes, the result, then departures. Likes thus land
  // at the moment the step's time describes.
  if (!started_) return;
  const Phase before = battle_.phase();
  // The time is counted from the start of the duel, not since the last step: 2.0 after 1.5
  // advances by 0.5. A repeated, older or negative time advances nothing.
  if (input.time >= 0 && battle_.phase() != Phase::RESULT && input.time > time_given_) {
    battle_.advance(input.time - time_given_);
    time_given_ = input.time;
  }
  for (int64_t side = 0; side < 2; ++side)
    if (input.likes[static_cast<size_t>(side)]) play_like(side, input.frame);
  if (before != Phase::RESULT && battle_.phase() == Phase::RESULT) reached_result();
  if (input.left_side >= 0) room_player_left(input.left_side);
  if (input.retreat_side >= 0) opponent_retreat_started(input.retreat_side);
}

void DuelBattleView::play_like(int64_t side, int64_t frame) {
  // The battle decides whether a like counts; a refused one leaves no stars and no log line. Stars
  // rise for the opponent's likes alone, as the player's own tap already gets a heart in
  // like_press.
  if (!battle_.encourage(side)) return;
  if (side == opponent_side()) {
    for (int i = 0; i < 3; ++i) {
      Star s;
      s.side = side;
      // Spreads three stars about 23 apart with a shift of up to 5: the first lands between -28
      // and -18, the middle one between -5 and 5, the last between 18 and 28.
      s.offset = (i - 1) * 23.0 + static_cast<double>(presentation_.randi_range(-5, 5));
      s.rise = static_cast<double>(presentation_.randi_range(85, 155));
      s.size = presentation_.randf_range(0.65, 1.05);
      stars_.push_back(s);
    }
  }
  // A like with a negative frame number belongs to no room frame and is not logged.
  if (frame >= 0)
    log_out("TAP_ARENA like frame=" + std::to_string(frame) + " side=" + std::to_string(side) +
             " count=" + std::to_string(battle_.likes()[static_cast<size_t>(side)]));
}

void DuelBattleView::like_press(Vec2 point) {
  // Likes count during the fight and not in ranked duels. A press within the cooldown is dropped
  // whole, without a heart, and does not restart the cooldown.
  if (!started_ || battle_.phase() != Phase::FIGHT || mode_ == Mode::RANKED) return;
  const int64_t now = clock_ms();
  if (now - last_like_press_ms_ < LIKE_COOLDOWN_MS) return;
  last_like_press_ms_ = now;
  if (mode_ == Mode::PRACTICE) {
    // The like reaches the duel when it comes back in a frame, on both devices alike.
    if (events.like_requested) events.like_requested();
  } else {
    // Without a room the like is put into a step of its own, so it takes the same path as one that
    // arrives in a frame.
    StepInput own;
    own.likes[static_cast<size_t>(local_side_)] = true;
    apply_input(own);
  }
  Heart h;
  const VisualObjects::Point origin = VisualObjects::heart_origin({point.x, point.y}, presentation_);
  h.origin = {origin.x, origin.y};
  // Read after the like above. Offline, a tap that reaches the threshold shows the rallied heart
  // at once; in practice the like is still on its way, so the heart shows the level before it.
  h.rallied = battle_.encouragement()[static_cast<size_t>(local_side_)] >= arena::ENCOURAGEMENT_WAKE;
  int64_t low = 0, high = 0;
  if (ui && ui->model) {
    if (const VisualActor* actor = BattleVisuals::contracts(ui->model->data()).find(LIKE_ACTOR)) {
      low = to_int(actor->rise_min);
      high = to_int(actor->rise_max);
    }
  }
  // Both limits stay 0 when there is no host or no such actor, and then the heart gets a rise of
  // 0. The generator is asked only for a real range.
  h.rise = high > low ? presentation_.randi_range(low, high) : low;
  hearts_.push_back(h);
  if (events.local_like_feedback) events.local_like_feedback();
}

void DuelBattleView::surrender() {
  // Available against the computer and before settlement. The rating change is read after
  // surrender_pve, because it is 0 outside the result phase, and settled_ is set before the event
  // so that the loss is reported once.
  if (mode_ != Mode::PVE || settled_) return;
  if (!battle_.surrender_pve()) return;
  hearts_.clear();
  stars_.clear();
  settled_ = true;
  if (events.settled) events.settled(false, rating_change());
}

void DuelBattleView::opponent_retreat_started(int64_t side) {
  // Accepts the opponent's side only, and not when it is walking already, so a repeated message
  // does not restart the walk.
  if (!started_ || side != opponent_side() || battle_.retreat_ages()[static_cast<size_t>(side)] >= 0) return;
  if (battle_.phase() == Phase::RESULT) {
    battle_.begin_retreat(side);
  } else {
    // Fighters cannot walk away in the middle of a fight; update starts the retreat when the
    // result comes.
    pending_retreat_ = side;
  }
  if (leave_tip_age_ < 0) leave_tip_age_ = 0;
  queue_redraw();
}

void DuelBattleView::room_player_left(int64_t side) {
  // Leaving is handled once per duel. It hides the opponent's nameplate and also counts as a
  // retreat, so a player who drops out without retreating first still walks off.
  if (!started_ || side != opponent_side() || opponent_left_) return;
  opponent_left_ = true;
  if (leave_tip_age_ < 0) leave_tip_age_ = 0;
  opponent_retreat_started(side);
  queue_redraw();
}

void DuelBattleView::clear_fighter_selection() { select_fighter(-1); }

void DuelBattleView::select_fighter(int64_t index) {
  // An index outside the list, -1 included, clears the selection. The held chip is dropped as
  // well, since its number refers to the previous fighter's traits.
  selected_ = index >= 0 && index < static_cast<int64_t>(battle_.fighters().size()) ? index : -1;
  held_chip_ = -1;
  rebuild_chip_record();
  queue_redraw();
}

// Packs the fighter's traits into the record layout that MembersView draws, so that its chips can
// be reused here. Without a selection or a model the record stays an empty object and draw_details
// shows no chips.
void DuelBattleView::rebuild_chip_record() {
  chip_record_ = Value::object();
  if (selected_ < 0 || !ui || !ui->model) return;
  const RuntimeState& m = *ui->model;
  const arena::FighterConfig& config = battle_.fighters()[static_cast<size_t>(selected_)].config;
  Value raw = Value::array();
  // Room for 52 values: the highest slot written below is 44 + 7 = 51, for the eighth trait.
  for (int i = 0; i < 52; ++i) raw.push_back(0);
  const auto trait_rows = static_cast<int64_t>(m.data().table(HERO_TRAITS).size());
  const auto top_level = static_cast<int64_t>(m.data().table(Growth::LEVEL_TABLE).size());
  // The model's constant may be higher than the level table is long, so the lower of the two
  // limits the level shown.
  const int64_t level_cap = std::min(to_int(m.constant(17)), top_level);
  int64_t kept = 0;
  const Value traits = config.traits.is_array() ? config.traits : Value::array();
  for (const Value& trait : traits) {
    if (kept >= 8) break;
    const int64_t id = as_int(get(trait, 0));
    // Ids are counted from 1. A skipped id uses no slot, so the kept ones stay side by side: ids
    // 3, 0 and 5 in a table of ten rows fill slots 15 and 16 with 3 and 5, and the count becomes
    // 2.
    if (id < 1 || id > trait_rows) continue;
    raw[static_cast<size_t>(15 + kept)] = id;
    raw[static_cast<size_t>(23 + kept)] = std::min(as_int(get(trait, 1)), level_cap);
    raw[static_cast<size_t>(31 + kept)] = as_int(get(trait, 2));
    raw[static_cast<size_t>(44 + kept)] = as_int(get(trait, 3));
    ++kept;
  }
  // The number of kept traits, written last because skipped entries do not count towards it.
  raw[14] = kept;
  chip_record_ = Value{{"kind", 1}, {"uid", 0}, {"raw", raw}};
}

// ---------------------------------------------------------------- taps

Vec2 DuelBattleView::to_arena(Vec2 window_pixels) const {
  if (ui) return ui->display_layout.to_canvas(window_pixels);
  // Undoes the frame's transform: with scale 2 and offset 100, pixel 300 becomes arena position
  // 100.
  const CanvasTransform t = frame().arena;
  return {(window_pixels.x - t.offset.x) / t.scale, (window_pixels.y - t.offset.y) / t.scale};
}

bool DuelBattleView::handle_input(const InputEvent& event) {
  // Returns true when the event is used up here. Before a start, and for events of other kinds, it
  // passes them on.
  if (!started_) return false;
  bool pressed = false, cancelled = false;
  Vec2 at{};
  if (const auto* b = std::get_if<MouseButtonEvent>(&event)) {
    // A mouse event made from a touch is skipped, since the tap also comes as a touch event and
    // would otherwise count twice.
    if (b->button != MouseButton::Left || b->from_touch) return false;
    pressed = b->pressed;
    cancelled = b->cancelled;
    at = b->position;
  } else if (const auto* t = std::get_if<TouchEvent>(&event)) {
    pressed = t->pressed;
    cancelled = t->cancelled;
    at = t->position;
  } else {
    // Drags and motion are measured at the release.
    return std::holds_alternative<MouseMotionEvent>(event) || std::holds_alternative<TouchDragEvent>(event);
  }
  // During the walk off taps are swallowed without effect, so they do not reach what lies behind
  // the duel.
  if (walking_off()) return true;
  const Vec2 point = to_arena(at);
  if (pressed) {
    press(point);
  } else {
    release(point, cancelled);
  }
  return true;
}

void DuelBattleView::press(Vec2 point) {
  if (!started_ || walking_off()) return;
  pointer_down_ = true;
  // Trait chips come first, because they are on screen while a fighter is selected. Holding one
  // disarms the tap, so letting go neither closes the details nor sends a like.
  if (battle_.phase() == Phase::FIGHT && selected_ >= 0 && ui && ui->model) {
    const int64_t chips = MembersView::member_trait_count(chip_record_);
    for (int64_t i = 0; i < chips; ++i) {
      if (ui->selection.member_trait_rect(i).contains(point)) {
        held_chip_ = i;
        result_armed_ = fight_armed_ = false;
        queue_redraw();
        return;
      }
    }
  }
  // Remembers the phase in which the press began. A finger put down in the fight and lifted after
  // the result appears does nothing, so the first result page is not skipped by accident.
  result_armed_ = battle_.phase() == Phase::RESULT;
  fight_armed_ = battle_.phase() == Phase::FIGHT;
  press_point_ = point;
}

void DuelBattleView::release(Vec2 point, bool cancelled) {
  // A release without a press seen by this view is ignored.
  if (!started_ || walking_off() || !pointer_down_) return;
  pointer_down_ = false;
  // Letting go of a chip just ends its hint, wherever the finger is by then.
  if (held_chip_ >= 0) {
    held_chip_ = -1;
    queue_redraw();
    return;
  }
  // Copied before they are cleared, so no armed state is left behind on any of the paths below.
  const bool fight = fight_armed_, result = result_armed_;
  fight_armed_ = result_armed_ = false;
  if (fight && !cancelled && battle_.phase() == Phase::FIGHT) {
    const double dx = point.x - press_point_.x, dy = point.y - press_point_.y;
    // A straight-line distance: 3 across and 4 down counts as 5. Past the slop the gesture is a
    // drag and does nothing. Turning a result page has no such limit.
    if (std::sqrt(dx * dx + dy * dy) <= TAP_SLOP) fight_tap(point);
    return;
  }
  if (result && !cancelled && battle_.phase() == Phase::RESULT && !awaiting_official()) turn_result_page();
}

void DuelBattleView::turn_result_page() {
  // Page 0 names the winner, page 1 the rating change and page 2 the new rating. The next tap
  // starts the local retreat; if the battle refuses it, no event is raised.
  if (result_page_ < 2) {
    ++result_page_;
  } else if (battle_.begin_retreat(local_side_)) {
    selected_ = -1;
    held_chip_ = -1;
    if (events.retreat_requested) events.retreat_requested(local_side_);
  }
  queue_redraw();
}

void DuelBattleView::fight_tap(Vec2 point) {
  // Targets are tried in order: the retreat button, the like counters, a ranking name, a fighter,
  // then empty ground.
  if (mode_ == Mode::PVE && retreat_rect().contains(point)) return surrender();
  for (int64_t side = 0; side < 2; ++side) {
    // The opponent's counter takes the tap too but does nothing with it, so it does not fall
    // through to a fighter or a like.
    if (like_counter_rect(side).contains(point)) {
      if (side == local_side_) like_press(point);
      return;
    }
  }
  const int64_t before = selected_;
  int64_t chosen = -1;
  // The ranking is drawn only while no fighter is selected, so its names can be tapped only then.
  // Unlike a tap on the ground, a name can also select a fallen fighter.
  if (before < 0) {
    const std::vector<int64_t> order = battle_.damage_order();
    for (size_t row = 0; row < order.size(); ++row)
      if (ranking_name_rect(row).contains(point)) chosen = order[row];
  }
  // The band reaches from 108 above the feet to 8 below them; outside it a tap cannot hit a
  // fighter.
  if (chosen < 0 && point.y >= FOOT_Y - 108 && point.y <= FOOT_Y + 8) {
    // The nearest living fighter; the first in order on equal distance.
    double best = 38;
    const auto& fighters = battle_.fighters();
    for (size_t i = 0; i < fighters.size(); ++i) {
      const double d = std::fabs(fighters[i].x - point.x);
      // The first candidate may be exactly 38 away, a later one must be strictly closer. With
      // fighters at 100 and 120 a tap at 110 is 10 from both and picks the one earlier in the
      // list.
      if (fighters[i].hp <= 0 || d > best || (chosen >= 0 && d >= best)) continue;
      best = d;
      chosen = static_cast<int64_t>(i);
    }
  }
  // Tapping the selected fighter again keeps the selection as it is; tapping empty ground clears
  // it.
  if (chosen != selected_ || chosen < 0) select_fighter(chosen);
  // Empty ground sends a like only if nothing was selected, so the tap that closes the details is
  // not a like as well.
  if (chosen < 0 && before < 0) like_press(point);
}

// ---------------------------------------------------------------- layout

DuelBattleView::Frame DuelBattleView::frame() const {
  Frame f;
  if (ui) {
    f.arena = ui->display_layout.installed ? ui->display_layout.canvas_transform() : CanvasTransform{};
    f.visible = ui->screen_rect();
    const Rect safe = ui->safe_screen_rect();
    const double x0 = std::max(safe.x, f.visible.x), y0 = std::max(safe.y, f.visible.y);
    const double x1 = std::min(safe.x + safe.w, f.visible.x + f.visible.w);
    const double y1 = std::min(safe.y + safe.h, f.visible.y + f.visible.h);
    // The safe area is cut to the visible part. If the two do not overlap, the whole visible area
    // is used, so the layout never works with a negative size.
    f.safe = x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : f.visible;
    const Vec2 view = ui->display_layout.applied.viewport;
    f.landscape = view.x > view.y;
    return f;
  }
  // Fits the whole arena into the viewport and centres it. The small floor keeps the divisions
  // below defined when the viewport has no size yet.
  const double s = std::max(1e-6, std::min(viewport.x / arena::WIDTH, viewport.y / MainScene::H));
  f.arena.scale = s;
  f.arena.offset = {(viewport.x - arena::WIDTH * s) / 2, (viewport.y - MainScene::H * s) / 2};
  // The viewport expressed in arena units, so its origin can be negative: 1600 pixels at scale 2
  // with an offset of 50 give x = -25 and a width of 800.
  f.visible = {-f.arena.offset.x / s, -f.arena.offset.y / s, viewport.x / s, viewport.y / s};
  f.safe = f.visible;
  f.landscape = viewport.x > viewport.y;
  return f;
}

Rect DuelBattleView::like_counter_rect(int64_t side) const {
  const Rect safe = frame().safe;
  const double x = side == 0 ? safe.x + 30 : safe.x + safe.w - 30 - 190;
  // Its middle is 40 above the safe bottom: with the bottom at 1000 the box spans 931 to 989.
  // draw_likes and fight_tap both use this rectangle, so the drawn box and the tap area agree.
  return {x, safe.y + safe.h - 40 - 29, 190, 58};
}

Rect DuelBattleView::retreat_rect() const {
  const Rect safe = frame().safe;
  return {safe.x + safe.w / 2 - 64, safe.y + safe.h - 65, 128, 50};
}

Rect DuelBattleView::nameplate_rect(int64_t side, double width) const {
  const Frame f = frame();
  const double inset = f.landscape ? 24 : 0;
  const Rect area = f.landscape ? f.safe : f.visible;
  // The cap ends a plate 80 before the middle of the area, which leaves 160 free for the clock. In
  // a portrait area 750 wide a plate is at most 271 wide and spans 24 to 295 on the left.
  const double w = std::min(width + 36, area.w / 2 - 104 - inset);
  const double x = side == 0 ? area.x + 24 + inset : area.x + area.w - 24 - inset - w;
  return {x, area.y + 16 + inset, w, 88};
}

Rect DuelBattleView::ranking_name_rect(size_t row) const {
  const Frame f = frame();
  if (f.landscape) {
    Rect panel = BattleRanking::tablet_layout(f.safe);
    // The shift of 64 must match the one in draw_ranking, or taps would miss the drawn names.
    return BattleRanking::tablet_name_rect({panel.x, panel.y + 64}, row);
  }
  return BattleRanking::bottom_name_rect(row);
}

std::string DuelBattleView::pose_image(const arena::Fighter& f, double* x_out, bool* facing_left) const {
  // Gives the picture for the moment, and through the optional outputs the place and direction to
  // draw it. Entry and walk off override the fighter's own position and pose here, so callers
  // should use x_out and not f.x.
  const Frame fr = frame();
  const double margin = (fr.visible.w - arena::WIDTH) / 2;
  std::string pose = arena::pose_name(f.clip);
  double time = f.pose_age;
  double x = f.x;
  bool left = f.facing < 0;
  const double walk = battle_.retreat_ages()[static_cast<size_t>(f.side)];
  if (battle_.phase() == Phase::ENTRY) {
    const double slot = static_cast<double>(f.slot);
    // Fighters start outside the visible edge, further out for higher slots: with no margin slot 2
    // starts at -230, and side 1 mirrors that about the arena.
    double start = -margin - 100 - slot * 65;
    if (f.side == 1) start = arena::WIDTH - start;
    // Slots set off 0.065 s apart and run for 1.53 s, so slot 2 moves from 0.13 s to 1.66 s and
    // stands after that.
    const double t = std::clamp((battle_.age() - slot * 0.065) / 1.53, 0.0, 1.0);
    // Quick at first and slower towards the end; at t = 1 the term vanishes and x is exactly f.x.
    x = start + (f.x - start) * (1 - std::pow(1 - t, 1.4));
    pose = t < 1 ? "move" : "stand";
    time = battle_.age();
  } else if (walk >= 0) {
    const double speed = std::max(1.0, f.config.retreat_speed.value_or(f.config.speed));
    // Both sides leave to the left, at the retreat speed if the fighter has one and never slower
    // than 1 unit a second.
    x = f.x - speed * walk;
    left = true;
    pose = "move";
    time = walk;
  }
  if (x_out) *x_out = x;
  if (facing_left) *facing_left = left;
  const bool slow = pose == "stand" || pose == "win";
  const bool loops = slow || pose == "move" || pose == "sleep";
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "role%lld_%s_", static_cast<long long>(f.config.role), pose.c_str());
  const std::vector<std::string> keys = sequence(prefix);
  // With no pictures the key is empty; x_out and facing_left are already filled in, so the health
  // bar can still be placed.
  if (keys.empty()) return "";
  const auto n = static_cast<int64_t>(keys.size());
  // Standing and winning run at 4 pictures a second, the rest at the arena's frame time. The tiny
  // addend keeps a time on a picture boundary from rounding down to the one before. Standing with
  // 4 pictures at 1.3 s gives index 5, which loops to 1, the second picture.
  const auto i = static_cast<int64_t>(std::floor(std::max(0.0, time) * (slow ? 4.0 : 1.0 / arena::FRAME_TIME) + 1e-9));
  // Poses that do not loop stay on their last picture once the sequence has run out.
  return keys[static_cast<size_t>(loops ? i % n : std::min(i, n - 1))];
}

// ---------------------------------------------------------------- images

const Texture* DuelBattleView::image(const std::string& key) const {
  if (ui) return ui->art.texture(key);
  return textures_ ? textures_->get(key) : nullptr;
}

std::vector<std::string> DuelBattleView::sequence(const std::string& prefix) const {
  if (ui) return ui->art.sequence(prefix);
  std::vector<std::string> keys;
  if (!textures_) return keys;
  // Without a host the pictures are counted from 1 up to the first missing number, at most 39, so
  // a gap hides those after it.
  for (int i = 1; i <= 39; ++i) {
    std::string key = prefix + std::to_string(i);
    if (!textures_->exists(key)) break;
    keys.push_back(std::move(key));
  }
  return keys;
}

// ---------------------------------------------------------------- drawing

void DuelBattleView::paint() {
  if (ui) draw(ui->canvas_target());
}

void DuelBattleView::draw(Canvas& c) {
  if (!started_) return;
  const Frame f = frame();
  // From here on positions are in arena units, including those handed to the helper methods.
  c.set_base_transform(f.arena.offset, f.arena.scale);
  c.clear(BLACK);
  draw_backdrop(c, f);
  // The fallen are drawn first, so the living stand in front of them.
  for (const arena::Fighter& fighter : battle_.fighters())
    if (fighter.hp <= 0) draw_fighter(c, f, fighter);
  for (const arena::Fighter& fighter : battle_.fighters())
    if (fighter.hp > 0) draw_fighter(c, f, fighter);
  // Clock and nameplates.
  label(c, std::to_string(battle_.seconds_remaining()), {arena::WIDTH / 2, f.visible.y + 53}, 40, BattleRanking::BRIGHT);
  draw_plates(c, f);
  const bool fight = battle_.phase() == Phase::FIGHT;
  if (fight) draw_likes(c, f);
  draw_numbers(c);
  if (fight) {
    if (selected_ < 0) {
      draw_ranking(c, f);
    } else {
      draw_details(c);
    }
  }
  draw_centre(c, f);
  draw_leave_tip(c, f);
  if (walking_off()) {
    // The fade begins 0.36 s into the walk and is fully black at EXIT_TIME. It is drawn last, to
    // cover everything above.
    const double a = smoothstep(0.36, arena::EXIT_TIME, walk_off_age());
    c.fill_rect(f.visible, {0, 0, 0, static_cast<float>(a)});
  }
}

void DuelBattleView::draw_backdrop(Canvas& c, const Frame& f) {
  struct Layer {
    const char* key;
    Rect rect;
    double cut;
  };
  // The battle backdrop for a camera at 375.
  const Layer layers[] = {{"ground13_bg", {-65 - 0.8 * 375, 20, 1630, 748}, 0},
                          {"ground14_bg", {-65 - 1.1 * 375, -10, 1630, 748}, 0},
                          {"ground15_bg", {-1.17 * 375, 0.5, 1630, 667}, 0},
                          {"ground12_bg", {-25 - 375, 627, 1630, 706}, 64}};
  const double margin = (f.visible.w - arena::WIDTH) / 2;
  const double left = -margin, right = arena::WIDTH + margin;
  for (const Layer& layer : layers) {
    const Texture* t = image(layer.key);
    if (!t) continue;
    SpriteOptions o;
    Rect dest = layer.rect;
    if (layer.cut > 0) {
      // The ground strip loses 64 at both ends, in the source and on screen alike, so that the
      // repeated copies join without their borders.
      o.source = Rect{layer.cut, 0, t->width() - 2 * layer.cut, static_cast<double>(t->height())};
      dest = {dest.x + layer.cut, dest.y, dest.w - 2 * layer.cut, dest.h};
    }
    // Steps back until a copy covers the left edge, then repeats to the right one. The ground
    // strip starts at -336 and is 1502 wide, so one copy reaches to 1166 and a wider view gets a
    // second.
    double x = dest.x;
    while (x > left) x -= dest.w;
    for (; x < right; x += dest.w) c.draw_texture(*t, {x, dest.y, dest.w, dest.h}, o);
  }
}

void DuelBattleView::draw_fighter(Canvas& c, const Frame& f, const arena::Fighter& fighter) {
  double x = fighter.x;
  bool left = false;
  const std::string key = pose_image(fighter, &x, &left);
  const bool walking = battle_.retreat_ages()[static_cast<size_t>(fighter.side)] >= 0;
  // A walking fighter more than 128 past the left edge is no longer drawn.
  if (walking && x < f.visible.x - 128) return;
  if (const Texture* t = key.empty() ? nullptr : image(key)) {
    SpriteOptions o;
    o.flip_h = left;
    if (fighter.hurt > 0) o.tint = HURT_TINT;
    const double w = t->width(), h = t->height();
    // The fighter's position lies 128 in from the picture's left edge, or from its right edge when
    // mirrored. A picture 300 wide starts at x - 128 unflipped and at x - 172 flipped, so turning
    // round does not shift the body.
    const double rx = left ? x - (w - 128) : x - 128;
    c.draw_texture(*t, {rx, FOOT_Y - 164, w, h}, o);
  }
  if (fighter.clip == arena::Pose::SLEEP && battle_.phase() != Phase::ENTRY && !walking && ui && ui->model) {
    const BattleContracts& contracts = BattleVisuals::contracts(ui->model->data());
    const double life = BattleVisuals::effect_lifetime(contracts, SLEEP_ACTOR);
    // The sleep puff repeats every 1.4 s and is not drawn for the part of the cycle beyond the
    // effect's lifetime.
    const double age = std::fmod(std::max(0.0, fighter.pose_age), 1.4);
    if (age < life) {
      // The visuals measure y upwards from the bottom, so it is turned over here and back again
      // when the picture is drawn.
      const double px = x + 20, py = MainScene::H - (FOOT_Y - 79);
      Value puff{{"actor", SLEEP_ACTOR}, {"kind", "burst"},  {"x", px},           {"y", py},
                 {"origin_x", px},       {"origin_y", py},   {"age", age},        {"screen_space", true}};
      const BattleVisuals::Picture p = BattleVisuals::picture(contracts, puff);
      ui->paint_on(c, [&] { ui->draw_visual_picture(p, {p.point.x, MainScene::H - p.point.y}); });
    }
  }
  if (fighter.hp > 0 && !walking) {
    // Each slot's bar sits 9 higher than the one before, which keeps the bars readable when
    // teammates stand close together.
    const double y = FOOT_Y - 78 - static_cast<double>(fighter.slot) * 9;
    c.fill_rect({x - 24, y - 5, 48, 10}, DARK_FRAME);
    // The divisor is at least 1 and the ratio is clamped, so a fighter configured with no health
    // divides by 1 and health above the configured value shows a full bar.
    const double ratio = std::clamp(static_cast<double>(fighter.hp) / std::max<double>(1, fighter.config.hp), 0.0, 1.0);
    if (ratio > 0) c.fill_rect({x - 22, y - 3, 44 * ratio, 6}, side_color(fighter.side));
  }
}

void DuelBattleView::draw_plates(Canvas& c, const Frame& f) {
  FontMetrics& metrics = c.metrics();
  for (int64_t side = 0; side < 2; ++side) {
    if (side == opponent_side() && opponent_left_) continue;
    const std::string& name = battle_.players()[static_cast<size_t>(side)];
    const std::string rating =
        fill_number(mode_ == Mode::PVE ? "PvE 积分 %d" : "积分 %d", seat_ratings_[static_cast<size_t>(side)]);
    // The plate follows the wider of the two lines. nameplate_rect may then cap it, so the name
    // can shrink to size 18 to fit, while the rating's minimum is its full size.
    const double width = std::max(metrics.text_width(FontSlot::Ui, 28, name), metrics.text_width(FontSlot::Ui, 28, rating));
    const Rect r = nameplate_rect(side, width);
    nine(c, "btn_9px", r, 9);
    const bool right = side == 1;
    line_text(c, name, r.x + 18, r.y + 27, 28, side_color(side), r.w - 36, right, 18);
    line_text(c, rating, r.x + 18, r.y + 62, 28, BattleRanking::DIM, r.w - 36, right, 28);
  }
  (void)f;
}

void DuelBattleView::draw_likes(Canvas& c, const Frame& f) {
  for (int64_t side = 0; side < 2; ++side) {
    const Rect r = like_counter_rect(side);
    nine(c, "btn_9px", r, 9);
    line_text(c, fill_number("已点赞 %d", battle_.likes()[static_cast<size_t>(side)]), r.x + 14, r.y + r.h / 2, 28,
              BattleRanking::DIM, r.w - 28, side == 1, 18);
  }
  // Hearts: the battle's like burst from the visuals' heart origin.
  const BattleContracts* contracts = ui && ui->model ? &BattleVisuals::contracts(ui->model->data()) : nullptr;
  for (const Heart& h : hearts_) {
    const char* key = h.rallied ? "heart_2" : "heart";
    if (contracts) {
      Value o{{"actor", LIKE_ACTOR}, {"kind", "burst"},       {"x", h.origin.x}, {"y", h.origin.y},
              {"origin_x", h.origin.x}, {"origin_y", h.origin.y}, {"age", h.age}, {"rise", h.rise},
              {"screen_space", true}, {"image", key}};
      const BattleVisuals::Picture p = BattleVisuals::picture(*contracts, o);
      ui->paint_on(c, [&] { ui->draw_visual_picture(p, {p.point.x, MainScene::H - p.point.y}); });
    } else if (const Texture* t = image(key)) {
      const double y = MainScene::H - h.origin.y - 90 * h.age;
      SpriteOptions o;
      o.tint = WHITE.with_alpha(static_cast<float>(1 - h.age));
      c.draw_texture(*t, {h.origin.x - 20, y - 20, 40, 40}, o);
    }
  }
  for (const Star& s : stars_) {
    const Rect counter = like_counter_rect(s.side);
    const double start = s.side == 0 ? counter.x + 57 : counter.x + counter.w - 57;
    // Fast at first, then slowing: at age 0.5 a star has already covered 0.75 of its rise.
    const double e = 1 - (1 - s.age) * (1 - s.age);
    const Vec2 centre{start + s.offset * (1 + 0.5 * e), f.safe.y + f.safe.h - 28 - e * s.rise};
    fill_star(c, centre, s.size, STAR_GOLD.with_alpha(static_cast<float>(1 - smoothstep(0.35, 1, s.age))));
  }
  if (mode_ == Mode::PVE) {
    const Rect r = retreat_rect();
    nine(c, "btn_9px", r, 9);
    line_text(c, "撤退", r.x, r.y + r.h / 2, 28, BattleRanking::DIM, r.w, false, 28, true);
  }
}

void DuelBattleView::draw_numbers(Canvas& c) {
  FontMetrics& metrics = c.metrics();
  for (const arena::FloatingNumber& n : battle_.numbers()) {
    // Fully visible until 0.48 s and gone at 0.8 s, after which the number is skipped.
    const double a = 1 - smoothstep(0.48, 0.8, n.age);
    if (!(a > 0)) continue;
    const std::string text = std::to_string(n.amount);
    const double x = n.x + (n.side == 1 ? 36 : -36) * n.age;
    const double y = 508 - 80 * n.age;
    const double w = metrics.text_width(FontSlot::HitNumbers, 23, text);
    // Turns the wanted middle into a baseline: an ascent of 20 and a descent of 6 put it 7 below
    // y, so the text reaches 13 above and 13 below.
    const double base = y + (metrics.ascent(FontSlot::HitNumbers, 23) - metrics.descent(FontSlot::HitNumbers, 23)) / 2;
    // Coloured for the side opposite to the number's own.
    c.draw_text(FontSlot::HitNumbers, 23, {std::round(x - w / 2), std::round(base)}, text,
                side_color(1 - n.side).with_alpha(static_cast<float>(a)));
  }
}

void DuelBattleView::draw_ranking(Canvas& c, const Frame& f) {
  std::vector<BattleRanking::Row> rows;
  for (int64_t index : battle_.damage_order()) {
    const arena::Fighter& fighter = battle_.fighters()[static_cast<size_t>(index)];
    BattleRanking::Row row;
    row.uid = index;
    row.name = battle_.fighter_name(fighter);
    row.damage = static_cast<double>(std::max<int64_t>(0, fighter.damage));
    row.total = std::max<int64_t>(0, fighter.damage);
    row.alive = fighter.hp > 0;
    row.bar_color = side_color(fighter.side);
    rows.push_back(row);
  }
  if (f.landscape) {
    Rect panel = BattleRanking::tablet_layout(f.safe);
    // The same shift as in ranking_name_rect; change both together.
    panel.y += 64;
    BattleRanking::draw_tablet_rows(c, FontSlot::Ui, panel, rows);
  } else {
    BattleRanking::draw_bottom_rows(c, FontSlot::Ui, rows, "total");
  }
}

void DuelBattleView::draw_details(Canvas& c) {
  const arena::Fighter& fighter = battle_.fighters()[static_cast<size_t>(selected_)];
  double x = fighter.x;
  // Only the position is wanted here, so that the marker points at the place where the fighter is
  // drawn.
  pose_image(fighter, &x);
  const Vec2 tri[3] = {{x - 11, FOOT_Y - 124}, {x + 11, FOOT_Y - 124}, {x, FOOT_Y - 110}};
  c.fill_polygon(tri, side_color(fighter.side));
  const std::string name = battle_.fighter_name(fighter);
  // The full panel borrows the drawing of the battle screen. Without that view or a model, the
  // name alone is shown.
  auto* battle_view = ui ? dynamic_cast<BattleView*>(ui->feature_view("Battle")) : nullptr;
  if (!battle_view || !ui->model) {
    label(c, name, {arena::WIDTH / 2, 729}, 32, side_color(fighter.side), 600, 22);
    return;
  }
  const arena::FighterConfig& config = fighter.config;
  std::string subtitle = config.job;
  // At the level cap the percentage gives way to "Max"; a negative experience adds nothing to the
  // line.
  if (config.level_cap > 0 && config.level >= config.level_cap) {
    subtitle += "，经验Max";
  } else if (config.experience >= 0) {
    subtitle += fill_number("，经验%d%%", config.experience);
  }
  std::string level;
  if (config.level > 0) {
    // The cap is shown only when it is not below the level: level 12 with cap 20 reads "等级12/20",
    // with cap 0 just "等级12".
    level = config.level_cap >= config.level
                ? TextFormat::replace_values("等级%d/%d", {Value(config.level), Value(config.level_cap)})
                : fill_number("等级%d", config.level);
  }
  std::vector<std::string> layers;
  const Value portrait = config.portrait.is_array() ? config.portrait : Value::array();
  for (const Value& layer : portrait) {
    const std::string key = as_text(layer);
    if (!key.empty()) layers.push_back(key);
  }
  // Without a portrait the first standing picture of the role takes its place.
  if (layers.empty()) layers.push_back(TextFormat::replace_values("role%d_stand_1", {Value(config.role)}));
  std::string summary;
  const std::string damage = ui->source_amount(static_cast<double>(fighter.damage));
  if (mode_ == Mode::PVE) {
    char reduction[32];
    // Stored as a fraction and shown in percent: 0.125 gives 12.5%.
    std::snprintf(reduction, sizeof reduction, "%.1f", config.reduction * 100);
    summary = "攻击" + ui->source_amount(config.attack) + "，减伤" + reduction + "%，总伤害" + damage;
  } else {
    summary = "攻击" + std::to_string(to_int(std::round(config.attack))) + "，防御" +
              std::to_string(to_int(std::round(config.defense))) + "，总伤害" + damage;
  }
  auto* members = dynamic_cast<MembersView*>(ui->feature_view("Members"));
  ui->paint_on(c, [&] {
    battle_view->draw_hero_identity(name, layers, subtitle, level, palette::INK);
    battle_view->draw_battle_hero_bar("生命", static_cast<double>(std::max<int64_t>(0, fighter.hp)),
                                      static_cast<double>(fighter.max_hp), 732);
    battle_view->draw_battle_hero_bar("体力", fighter.stamina, arena::STAMINA_CAP, 787);
    ui->text(summary, 155, 889, 28, palette::INK, 550);
    // This return leaves the lambda only; identity, bars and summary are drawn by then, and just
    // the chips are left out.
    if (!members || !chip_record_.is_object() || chip_record_.empty()) return;
    const int64_t chips = MembersView::member_trait_count(chip_record_);
    for (int64_t i = 0; i < chips; ++i)
      if (i != held_chip_) members->draw_member_trait(chip_record_, i, false);
    // The held chip and its hint come last, so they lie on top of the other chips.
    if (held_chip_ >= 0 && held_chip_ < chips) {
      members->draw_member_trait(chip_record_, held_chip_, true);
      members->draw_member_trait_hint(chip_record_, held_chip_);
    }
  });
}

void DuelBattleView::draw_centre(Canvas& c, const Frame& f) {
  const Vec2 centre{arena::WIDTH / 2, MainScene::H / 2};
  const double age = battle_.age();
  switch (battle_.phase()) {
    case Phase::ENTRY:
      return;
    case Phase::COUNTDOWN: {
      // Rounds the remaining time up: age 1.2 leaves 1.8 and shows 2. The epsilon makes exactly
      // 1.0 show 2 already, and the clamp keeps the start at 3 and the end at 1.
      const int64_t digit = std::clamp<int64_t>(to_int(std::ceil(3 - age - arena::EPSILON)), 1, 3);
      const double within = age - std::floor(age);
      // The digit shrinks from 108 to 86 within its second, then the next one starts large again.
      label(c, std::to_string(digit), centre, static_cast<int>(std::lround(108 - 22 * within)), BattleRanking::BRIGHT);
      return;
    }
    case Phase::FIGHT:
      if (age < 0.55) label(c, "开打", centre, 60, BattleRanking::BRIGHT);
      return;
    case Phase::RESULT:
      break;
  }
  if (walking_off()) return;
  // Comes before the pages, so a ranked duel shows neither a winner nor a rating until the
  // official result is in.
  if (awaiting_official()) {
    label(c, CONFIRMING, centre, 36, BattleRanking::BRIGHT);
    return;
  }
  const bool pve = mode_ == Mode::PVE;
  if (result_page_ == 1) {
    const int64_t change = rating_change();
    char text[64];
    // The plus flag prints the sign for gains as well, such as +12 or -8, and no change appears as
    // +0.
    std::snprintf(text, sizeof text, pve ? "PvE 积分%+lld" : "竞技场积分%+lld", static_cast<long long>(change));
    label(c, text, {centre.x, PAGE_TEXT_Y}, 30, palette::GOLD);
    return;
  }
  if (result_page_ == 2) {
    const std::string text = fill_number(pve ? "现在 PvE 积分为 %d" : "现在竞技场积分为 %d。", new_rating());
    label(c, text, {centre.x, PAGE_TEXT_Y}, 30, palette::GOLD);
    return;
  }
  // The panel grows from 0.6 to full size in 0.3 s and swells to about 1.04 on the way.
  const double scale = 0.6 + 0.4 * back_out(std::clamp(age / 0.3, 0.0, 1.0));
  const Vec2 mid{RESULT_PANEL.x + RESULT_PANEL.w / 2, RESULT_PANEL.y + RESULT_PANEL.h / 2};
  // The offset keeps the panel's middle fixed while it scales, since mid * scale plus the offset
  // is mid again. pop_transform must follow on both branches, or later drawing would stay scaled.
  c.push_transform({mid.x - mid.x * scale, mid.y - mid.y * scale}, scale);
  nine(c, "msgbox_1", RESULT_PANEL, 16);
  const int64_t winner = battle_.winner();
  if (winner < 0) {
    label(c, "平局", {mid.x, mid.y - 25}, 58, BattleRanking::BRIGHT);
    label(c, "这样也可以？", {mid.x, mid.y + 45}, 32, BattleRanking::INK);
  } else {
    label(c, "胜利者", {mid.x, mid.y - 70}, 32, BattleRanking::INK);
    label(c, battle_.players()[static_cast<size_t>(winner)], {mid.x, mid.y - 8}, 54, WINNER_GOLD, RESULT_PANEL.w - 60, 30);
    label(c, reason_text(battle_), {mid.x, mid.y + 62}, 28, BattleRanking::INK, RESULT_PANEL.w - 60, 20);
  }
  c.pop_transform();
  (void)f;
}

void DuelBattleView::draw_leave_tip(Canvas& c, const Frame& f) {
  if (leave_tip_age_ < 0 || leave_tip_age_ >= LEAVE_TIP_TIME) return;
  const Rect r = TipBanner::bounds_for(f.visible, leave_tip_age_);
  if (const Texture* t = image("msg_bg")) c.draw_texture(*t, r);
  const std::string name = battle_.players()[static_cast<size_t>(opponent_side())];
  // The name is put in place of the mark, never read as a format.
  std::string text = "玩家%s 离开了";
  text.replace(text.find("%s"), 2, name);
  label(c, text, {r.x + r.w / 2, r.y + r.h / 2}, 28, BattleRanking::INK, r.w - 40, 20);
}

void DuelBattleView::label(Canvas& c, const std::string& text, Vec2 centre, int size, Color color, double width,
                           int minimum, double alpha) {
  FontMetrics& metrics = c.metrics();
  // A width of 0 stands for no practical limit, and a minimum of 0 for no shrinking below the
  // given size.
  const TextFormat::LineFit fit = TextFormat::layout(metrics, FontSlot::Ui, text, size, width > 0 ? width : 4000,
                                                     minimum > 0 ? minimum : size);
  const double base =
      std::round(centre.y + (metrics.ascent(FontSlot::Ui, fit.size) - metrics.descent(FontSlot::Ui, fit.size)) / 2);
  const double left = std::round(centre.x - fit.width / 2);
  // The shadow goes first, 2 units right and down, so the text lies over it.
  c.draw_text(FontSlot::Ui, fit.size, {left + 2, base + 2}, fit.text, SHADOW.with_alpha(static_cast<float>(alpha)));
  c.draw_text(FontSlot::Ui, fit.size, {left, base}, fit.text, color.with_alpha(color.a * static_cast<float>(alpha)));
}

void DuelBattleView::line_text(Canvas& c, const std::string& text, double x, double y, int size, Color color,
                               double width, bool right, int minimum, bool centred) {
  FontMetrics& metrics = c.metrics();
  // The width is kept at 1 or more, because a narrow plate can leave no room for its text.
  const TextFormat::LineFit fit = TextFormat::layout(metrics, FontSlot::Ui, text, size, std::max(1.0, width), minimum);
  const double base =
      std::round(y + (metrics.ascent(FontSlot::Ui, fit.size) - metrics.descent(FontSlot::Ui, fit.size)) / 2);
  // Centring wins over right alignment when both are asked for; y is the middle of the line, not
  // its baseline.
  const double left = centred ? x + (width - fit.width) / 2 : right ? x + width - fit.width : x;
  c.draw_text(FontSlot::Ui, fit.size, {std::round(left), base}, fit.text, color);
}

void DuelBattleView::nine(Canvas& c, const std::string& key, Rect r, int margin) {
  // A missing picture leaves the box out, while text drawn over it by the caller still appears.
  if (const Texture* t = image(key)) c.draw_nine_slice(*t, r, Margins{margin, margin, margin, margin});
}

}  // namespace tovel

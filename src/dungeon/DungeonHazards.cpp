/*
 * Runs the traps, projectiles and illusions that floor affixes bring into a run, and finds which
 * units they touch. All state lives in the run's value tree: `hazards` holds the records and
 * `hazard_schedule` one timer record per affix. `step` first matches both to the active affixes,
 * then lets the schedules create records, advances each record by its serial, and last tests
 * contacts. It applies no damage itself but returns hits for the caller. Creating records can move
 * the list's storage, so references into it need care. The picture and motion functions at the end
 * read records without changing them.
 */
#include "dungeon/DungeonHazards.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/NumberText.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/VisualObjects.hpp"
#include "dungeon/Segments.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::DungeonHazards {
namespace {

constexpr double DEG = std::numbers::pi / 180.0;
// Hazard heights grow upward, unlike a unit's `y`: a spike rises from 650 to 710, while a rock
// falls from 1305 to 715. `overlaps` converts between the two directions.
constexpr double SPIKE_DOWN_Y = 650, SPIKE_UP_Y = 710, SPIKE_MOVE = 0.5;
constexpr double BLADE_Y = 550, BLADE_UP_Y = 700, BLADE_RISE = 0.1, BLADE_HOLD = 1.0, BLADE_DOWN_Y = 500,
                 BLADE_FALL = 0.5;
constexpr double ROCK_Y = 1305, ROCK_LAND_Y = 715, ROCK_FALL = 0.5;
constexpr double STONE_Y = 880, STONE_SPEED = 300;
constexpr double BODY_TOP = 739, GROUND = 634;

// One row per illusion affix: the actor it appears as, the height it stands at and how it idles
// and walks.
struct Illusion {
  int64_t affix, actor;
  double y;
  // In tenths of a second: 5 and 20 give a pause of 0.5 to 2 seconds.
  int64_t think_low, think_high;
  double walk_speed;
};
constexpr Illusion ILLUSIONS[] = {{19, 128, 780, 5, 20, 50},  {20, 131, 780, 5, 20, 50},  {21, 123, 760, 10, 50, 100},
                                  {22, 134, 739, 5, 40, 130}, {29, 136, 739, 5, 40, 130}, {30, 138, 739, 5, 40, 130},
                                  {31, 141, 739, 5, 40, 130}};

const Illusion* illusion(int64_t affix) {
  for (const Illusion& i : ILLUSIONS)
    if (i.affix == affix) return &i;
  return nullptr;
}

// Returns 0 for an affix without a trap, which is what `is_trap` tests.
int64_t trap_actor(int64_t affix) {
  for (const TrapActor& t : TRAPS)
    if (t.affix == affix) return t.actor;
  return 0;
}

double elapsed(const Value& run) { return get_real(run, "elapsed"); }

// The chance of an affix acting, in ten-thousandths: it is compared with a roll of 1..10000, so
// 2500 means one time in four.
double column7(const BattleHost& host, int64_t affix) { return host.number(Dungeon::AFFIXES, affix, 7); }

// The draw is made before the divisor is looked at, so a zero divisor gives no wait but still uses
// one random number. Bounds 5 and 20 with divisor 10 give 0.5 to 2.0.
double wait(Rng& rng, const SourceWait& w) {
  const int64_t v = rng.randi_range(to_int(w.low), to_int(w.high));
  return w.divisor > 0 ? static_cast<double>(v) / w.divisor : 0.0;
}

// Kind 1 starts slowly, 2 ends slowly, 3 does both, and other kinds are linear. At t = 0.25 they
// give 0.0625, 0.4375, 0.125 and 0.25.
double ease(int64_t kind, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (kind) {
    case 1: return t * t;
    case 2: return 1 - (1 - t) * (1 - t);
    case 3: return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    default: return t;
  }
}

Value fresh_pool() {
  Value pool = Value::array();
  for (int64_t c = 1; c <= 44; ++c) pool.push_back(c);
  return pool;
}

// Takes a cell out of the pool, so one pool does not give the same cell twice. `limit` counts
// positions among the cells still left, not cell numbers: with limit 20, cell 21 slides into reach
// after the first pick. An empty or malformed pool gives 0 without a draw.
int64_t pick_cell(Rng& rng, Value& pool, int64_t limit) {
  if (!pool.is_array() || pool.empty()) return 0;
  const int64_t n = std::min<int64_t>(limit, static_cast<int64_t>(pool.size()));
  const int64_t at = rng.randi_range(0, n - 1);
  const int64_t cell = as_int(pool[static_cast<size_t>(at)]);
  pool.erase(pool.begin() + at);
  return cell;
}

// Replaces a missing or malformed list with an empty one. The returned reference is looked up
// again after the write, because `slot` may have added the key. Records inside it can move when
// the list grows or loses an entry.
Value& hazards_of(Value& run) {
  Value* list = find(run, "hazards");
  if (!list || !list->is_array()) {
    slot(run, "hazards") = Value::array();
    list = find(run, "hazards");
  }
  return *list;
}

// Room for every record one step can add, so records held during the step
// stay where they are.
void reserve(Value& run) { hazards_of(run).get_ref<Value::array_t&>().reserve(hazards_of(run).size() + 64); }

// A schedule's affix, as its key's text reads as a number. Keys the game
// writes are plain digits, read here without the general parse.
int64_t affix_of(std::string_view key) {
  // Nine digits fit easily in the result, so this loop needs no overflow test; "26" becomes 2 * 10
  // + 6.
  if (!key.empty() && key.size() <= 9) {
    int64_t id = 0;
    bool digits = true;
    for (const char ch : key) {
      if (ch < '0' || ch > '9') {
        digits = false;
        break;
      }
      id = id * 10 + (ch - '0');
    }
    if (digits) return id;
  }
  return to_int(parse_number_prefix(key));
}

// Serials identify records because positions shift with each erase; -1 means the record is gone.
int64_t index_of(const Value& list, int64_t serial) {
  for (size_t i = 0; i < list.size(); ++i)
    if (get_int(list[i], "serial") == serial) return static_cast<int64_t>(i);
  return -1;
}

// The move starts from the current height, so a spike struck halfway through its rise falls from
// there instead of jumping to the top first.
void start_move(Value& h, const char* phase, double to_y, double duration, int64_t easing) {
  slot(h, "phase") = phase;
  slot(h, "from_y") = get_real(h, "y");
  slot(h, "to_y") = to_y;
  slot(h, "duration") = duration;
  slot(h, "easing") = easing;
  slot(h, "clock") = 0.0;
}

// Advances a rise or fall; true when it arrived.
bool move(Value& h, double delta) {
  const double clock = get_real(h, "clock") + delta;
  const double duration = get_real(h, "duration");
  slot(h, "clock") = record_number(clock);
  // `EPS` absorbs rounding from summing many small steps, and the final height is set exactly so
  // that no error carries into the next move.
  if (clock + EPS >= duration) {
    slot(h, "y") = get_real(h, "to_y");
    return true;
  }
  const double from = get_real(h, "from_y"), to = get_real(h, "to_y");
  // A spike rising from 650 to 710 in 0.5 s is a quarter through at 0.125 s; easing 3 turns that
  // into 0.125, giving a height of 657.5.
  slot(h, "y") = record_number(from + (to - from) * ease(get_int(h, "easing"), duration > 0 ? clock / duration : 1.0));
  return false;
}

// Under a truce no wait is drawn; the flag makes `advance_trap` draw one when the truce is over.
// Otherwise the timer of 0 would raise the spike at once.
void spike_wait(BattleHost& host, Value& h) {
  if (truce(host.dungeon())) {
    slot(h, "down_wait_cancelled") = true;
    slot(h, "timer") = 0.0;
  } else {
    slot(h, "down_wait_cancelled") = false;
    slot(h, "timer") = record_number(wait(host.rng(), contract(host).spike_wait));
  }
}

// Dust, shake and sound of a blade or rock reaching its mark, once.
void landing(BattleHost& host, Value& h) {
  if (get_bool(h, "landed")) return;
  slot(h, "landed") = true;
  const int64_t actor = get_int(h, "actor");
  const SourceContract& c = contract(host);
  auto it = c.landings.find(actor);
  if (it == c.landings.end()) return;
  const SourceLanding& l = it->second;
  const double x = get_real(h, "x"), y = get_real(h, "y");
  // The scatter is drawn from this generator and not from `host.rng()`, so the number of dust
  // pieces does not shift the draws that decide the battle.
  Rng g = VisualObjects::presentation_rng(host, get_int(h, "serial"), actor * 164);
  for (const SourceDust& d : l.dust) {
    const double fx = x + static_cast<double>(g.randi_range(to_int(d.x.low), to_int(d.x.high)));
    const double fy = y + static_cast<double>(g.randi_range(to_int(d.y.low), to_int(d.y.high)));
    const double deg = static_cast<double>(g.randi_range(to_int(d.direction.low), to_int(d.direction.high)));
    VisualObjects::fragment(host, BattleVisuals::DUST, fx, fy, deg, g);
  }
  if (l.shake > 0) MonsterFeedback::shake(host, l.shake);
  if (!l.sound_source.empty()) host.queue_sound_node(l.sound_source, x, 0);
}

// Moves one trap through its phases; true tells `step` to erase the record. Spikes return false
// throughout, since they cycle down, rise, up, fall and down again until their affix goes.
bool advance_trap(BattleHost& host, Value& h, double delta) {
  const int64_t actor = get_int(h, "actor");
  const std::string phase = get_text(h, "phase");
  if (actor == SPIKE) {
    if (phase == "down") {
      // A truce holds a spike only while it is down. One already rising, up or falling finishes
      // that movement.
      if (truce(host.dungeon())) {
        slot(h, "down_wait_cancelled") = true;
        return false;
      }
      if (get_bool(h, "down_wait_cancelled")) spike_wait(host, h);
      const double timer = get_real(h, "timer") - delta;
      slot(h, "timer") = record_number(timer);
      if (timer <= 0) start_move(h, "rise", SPIKE_UP_Y, SPIKE_MOVE, 3);
    } else if (phase == "rise") {
      if (move(h, delta)) {
        slot(h, "phase") = "up";
        slot(h, "timer") = record_number(wait(host.rng(), contract(host).spike_up_wait));
      }
    } else if (phase == "up") {
      const double timer = get_real(h, "timer") - delta;
      slot(h, "timer") = record_number(timer);
      if (timer <= 0) start_move(h, "fall", SPIKE_DOWN_Y, SPIKE_MOVE, 3);
    } else if (phase == "fall") {
      if (move(h, delta)) {
        slot(h, "phase") = "down";
        spike_wait(host, h);
      }
    }
    return false;
  }
  if (actor == STONE) {
    const SourceBounds& b = contract(host).stone_cleanup;
    // Computed from the start and the age, so rounding does not build up over the steps. A stone
    // starting at 1680 and facing -1 is at 1680 - 300 * 2 = 1080 after two seconds.
    double x = get_real(h, "start_x") + get_real(h, "facing", 1) * STONE_SPEED * get_real(h, "age");
    x = std::clamp(x, b.min_x, b.max_x);
    slot(h, "x") = record_number(x);
    // The clamp above puts a stone that went past a bound exactly on it, so touching either bound
    // ends it.
    return x <= b.min_x || x >= b.max_x;
  }
  if (actor == BLADE) {
    // A blade passes once through rise (0.1 s), hold (1 s) and fall (0.5 s). Its landing effects
    // play at the top of the rise, and the end of the fall removes it.
    if (phase == "rise") {
      if (move(h, delta)) {
        slot(h, "phase") = "up";
        slot(h, "timer") = BLADE_HOLD;
        landing(host, h);
      }
    } else if (phase == "up") {
      const double timer = get_real(h, "timer") - delta;
      slot(h, "timer") = record_number(timer);
      if (timer <= 0) start_move(h, "fall", BLADE_DOWN_Y, BLADE_FALL, 1);
    } else if (phase == "fall") {
      return move(h, delta);
    }
    return false;
  }
  if (actor == ROCK) {
    // A rock is removed in the step in which it lands; this catches a record that is already in
    // the landed phase.
    if (phase == "landed") return true;
    if (phase == "wait") {
      const double timer = get_real(h, "timer") - delta;
      slot(h, "timer") = record_number(timer);
      if (timer <= 0) start_move(h, "fall", ROCK_LAND_Y, ROCK_FALL, 1);
    } else if (phase == "fall") {
      if (move(h, delta)) {
        slot(h, "phase") = "landed";
        landing(host, h);
        return true;
      }
    }
    return false;
  }
  return false;
}

// The position follows from the age, which `advance_independent` has already increased, so `delta`
// is not needed. True asks for removal.
bool advance_projectile(BattleHost& host, Value& h, double delta) {
  const double age = get_real(h, "age");
  const SourceContract& c = contract(host);
  const double x = position_at(c, h).x;
  slot(h, "x") = record_number(x);
  if (get_int(h, "actor") == SHAMAN_SHOT && c.shaman_cleanup.present &&
      (x <= c.shaman_cleanup.min_x || x >= c.shaman_cleanup.max_x))
    return true;
  (void)delta;
  // The shot outlives its duration by `EPS`, so the step that reaches the end exactly still shows
  // and tests it there.
  return age > get_real(h, "duration") + EPS || x < -200 || x > 1700;
}

// Puts 1 to 20 spikes on different cells, 25 apart: cell 1 is at x 225 and cell 44 at 1300. Each
// cell is drawn before that spike's wait, and changing this order would change what a given random
// sequence produces.
void place_spikes(BattleHost& host) {
  Rng& rng = host.rng();
  const int64_t count = rng.randi_range(1, 20);
  Value pool = fresh_pool();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t cell = pick_cell(rng, pool, 44);
    Value* h = record(host, 24, SPIKE, static_cast<double>(cell) * 25 + 200, SPIKE_DOWN_Y, "trap");
    if (!h) continue;
    slot((*h), "phase") = "down";
    spike_wait(host, *h);
  }
}

// Drops 1 to 15 rocks on different cells, 54 apart, each with its own wait before it falls. The
// first pick lies between x 254 (cell 1) and 1280 (cell 20).
void drop_rocks(BattleHost& host) {
  Rng& rng = host.rng();
  const int64_t count = rng.randi_range(1, 15);
  Value pool = fresh_pool();
  for (int64_t i = 0; i < count; ++i) {
    const int64_t cell = pick_cell(rng, pool, 20);
    Value* h = record(host, 27, ROCK, static_cast<double>(cell) * 54 + 200, ROCK_Y, "trap");
    if (!h) continue;
    slot((*h), "phase") = "wait";
    slot((*h), "timer") = record_number(wait(rng, contract(host).rock_wait));
  }
}

// Releases the blades of a burst one by one while its window `for_remaining` is open. At most one
// blade appears per call, even if `delta` covers several spacings. The result says whether a burst
// or window was still running, which marks the step as changed.
bool blade_batch(BattleHost& host, Value& s, double delta) {
  const SourceContract& c = contract(host);
  const double pending = get_real(s, "pending");
  // With no blades left the window still runs down, because `refresh` keeps the schedule of a
  // removed affix as long as it is open.
  if (pending <= 0) {
    const double open = get_real(s, "for_remaining");
    if (has(s, "for_remaining")) slot(s, "for_remaining") = record_number(std::max(0.0, open - delta));
    return open > 0;
  }
  // A schedule without a window gets one long enough for its remaining blades, less the time
  // already gathered towards the next one, but not above the normal window.
  if (!has(s, "for_remaining"))
    slot(s, "for_remaining") = record_number(std::min(c.blade_window, pending * c.blade_spacing - get_real(s, "burst_clock")));
  const double open = get_real(s, "for_remaining");
  // Only time inside the window counts: with 0.01 s left, a step of 0.02 s adds 0.01.
  double burst = get_real(s, "burst_clock") + std::min(delta, std::max(0.0, open));
  if (burst + EPS >= c.blade_spacing) {
    // The excess is carried over so that spacing stays even on average; the floor of 0 covers a
    // blade released slightly early through `EPS`.
    burst = std::max(0.0, burst - c.blade_spacing);
    slot(s, "pending") = record_number(pending - 1);
    Value* pool = find(s, "pool");
    if (!pool || !pool->is_array()) {
      slot(s, "pool") = fresh_pool();
      pool = find(s, "pool");
    }
    // The pool is kept in the schedule between steps, which keeps the blades of one burst on
    // different cells.
    const int64_t cell = pick_cell(host.rng(), *pool, 20);
    if (Value* h = record(host, 26, BLADE, static_cast<double>(cell) * 54 + 200, BLADE_Y, "trap"))
      start_move(*h, "rise", BLADE_UP_Y, BLADE_RISE, 1);
  }
  slot(s, "burst_clock") = record_number(burst);
  const double left = std::max(0.0, open - delta);
  slot(s, "for_remaining") = record_number(left);
  // Blades not released by the time the window closes are dropped.
  if (left <= 0) slot(s, "pending") = 0;
  return true;
}

double think_time(Rng& rng, const Illusion& i) {
  return static_cast<double>(rng.randi_range(i.think_low, i.think_high)) / 10.0;
}

// Uses one draw, so its place among the other draws matters.
int drawn_facing(Rng& rng) { return rng.randi_range(0, 1) == 0 ? 1 : -1; }

// Returns an illusion to standing and draws its next pause. The clock restarts because the
// animation frame is read from it.
void go_idle(RuntimeState& m, Value& h, const Illusion& i) {
  slot(h, "phase") = "idle";
  slot(h, "clip") = "stand";
  slot(h, "clock") = 0.0;
  slot(h, "timer") = think_time(m.rng, i);
}

}  // namespace

bool is_trap(int64_t affix) { return trap_actor(affix) != 0; }
bool is_illusion(int64_t affix) { return illusion(affix) != nullptr; }

const SourceContract& contract(const BattleHost& host) { return DungeonSource::contract(host.data()); }

bool enabled(const Value& run, int64_t id) {
  for (const Value& e : get_array(run, "effects"))
    if (get_int(e, "id") == id) return true;
  return false;
}

namespace {

// The run's affix ids read once, for the many `enabled` questions of one
// refresh; only valid while the effect list is left alone.
class AffixIds {
 public:
  explicit AffixIds(const Value& run) : run_(run) {
    for (const Value& e : get_array(run, "effects")) {
      // Past 32 affixes the copy is incomplete, so `has` falls back to searching the run's own
      // list; the answer stays right and only costs more.
      if (count_ == std::size(ids_)) {
        overflow_ = true;
        break;
      }
      ids_[count_++] = get_int(e, "id");
    }
  }
  bool has(int64_t id) const {
    if (overflow_) return enabled(run_, id);
    for (size_t i = 0; i < count_; ++i)
      if (ids_[i] == id) return true;
    return false;
  }

 private:
  const Value& run_;
  int64_t ids_[32] = {};
  size_t count_ = 0;
  bool overflow_ = false;
};

}  // namespace
bool enabled(const RuntimeState& m, int64_t id) { return enabled(m.dungeon, id); }

// True while the essence timer `truce` is above zero. Traps and illusions start no new attack
// then, but movements already under way go on.
bool truce(const Value& run) {
  return get_real(get_object(get_object(run, "essence"), "timers"), "truce") > 0;
}
bool truce(const RuntimeState& m) { return truce(m.dungeon); }

double party_trait(const RuntimeState& m, int64_t id) { return BattlePartyParameters::value(m, id); }

bool behind_ground(const SourceContract& c, const Value& hazard) {
  return c.behind_ground.count(get_int(hazard, "actor")) > 0;
}

// Adds a record with the fields common to all kinds; the caller fills in the rest. An unknown
// actor or one without a positive width gives nullptr and uses no serial. The pointer holds only
// until the list's storage moves, which `step` prevents by reserving room beforehand.
Value* record(BattleHost& host, int64_t id, int64_t actor, double x, double y, const std::string& kind) {
  const SourceActor* a = contract(host).find(actor);
  if (!a || !(a->width > 0)) return nullptr;
  Value& run = host.dungeon();
  // Serials start at 1 and are not reused while the counter is kept, so a stored serial cannot
  // come to mean a newer record.
  const int64_t serial = std::max<int64_t>(1, get_int(run, "hazard_next_id", 1));
  slot(run, "hazard_next_id") = serial + 1;
  Value& list = hazards_of(run);
  list.push_back({{"serial", serial},
                  {"id", id},
                  {"actor", actor},
                  {"x", record_number(x)},
                  {"y", record_number(y)},
                  {"kind", kind},
                  {"radius", record_number(a->width / 2)},
                  {"age", 0.0},
                  {"delay", 0.0},
                  {"damage", 0.0},
                  {"hit", false},
                  {"contacts", Value::object()},
                  {"facing", 1},
                  {"phase", "idle"},
                  {"clock", 0.0}});
  host.queue_presentation({{"kind", "actor_spawn_sound"}, {"actor", actor}, {"x", record_number(x)}});
  return &list.back();
}

// Brings records and schedules in line with the active affixes. Illusions and spikes leave at once
// with their affix, since nothing else ends them there; other traps and shots run out by
// themselves. The result reports removed records, not schedule changes.
bool refresh(RuntimeState& m) {
  Value& run = m.dungeon;
  if (!run.is_object()) return false;
  if (!find(run, "hazard_schedule") || !get(run, "hazard_schedule").is_object()) slot(run, "hazard_schedule") = Value::object();
  bool removed = false;
  // Nothing below touches the effect list.
  const AffixIds on(run);
  {
    Value& list = hazards_of(run);
    std::vector<Value> gone;
    auto leaving = [&](const Value& h) {
      const bool npc = text_is(h, "kind", "npc");
      return (npc || get_int(h, "actor") == SPIKE) && !on.has(get_int(h, "id"));
    };
    for (auto it = list.begin(); it != list.end();) {
      if (!leaving(*it)) {
        ++it;
        continue;
      }
      // Copied before the erase destroys the record, because `retire` needs its position and
      // serial for the debris.
      if (get_text(*it, "kind") == "npc") gone.push_back(*it);
      it = list.erase(it);
      removed = true;
    }
    ModelHost host(m);
    for (const Value& h : gone) retire(host, h);
  }
  Value& schedules = slot(m.dungeon, "hazard_schedule");
  std::vector<std::string> drop;
  for (const auto& [key, s] : schedules.items()) {
    const int64_t id = affix_of(key);
    if (on.has(id)) continue;
    // A burst or window that has already begun is allowed to finish after its affix is gone.
    if (get_real(s, "pending") > 0 || get_real(s, "for_remaining") > 0) continue;
    drop.push_back(key);
  }
  // Erased in a second pass, since removing keys during the loop over them would upset the
  // iteration.
  for (const std::string& key : drop) schedules.erase(key);
  for (int64_t id : HAZARD_AFFIXES) {
    if (!on.has(id)) continue;
    const std::string key = std::to_string(id);
    // An existing schedule is left as it is; replacing it would reset `started` and place the
    // spikes or illusion a second time.
    if (has(schedules, key)) continue;
    schedules[key] = {{"started", false}, {"clock", 0.0}, {"pending", 0}, {"burst_clock", 0.0}, {"pool", Value::array()}};
  }
  return removed;
}

// Drives the three repeating traps: stones (25), blades (26) and rocks (27). Every full interval
// rolls once against the affix's chance. True means that something worth marking as changed took
// place.
bool generators(BattleHost& host, int64_t affix, Value& s, double delta) {
  if (affix != 25 && affix != 26 && affix != 27) return false;
  const SourceContract& c = contract(host);
  bool changed = false;
  // The running burst and the rock window are advanced before the interval test, so one opened in
  // this step keeps its full length.
  if (affix == 26 && blade_batch(host, s, delta)) changed = true;
  if (affix == 27 && has(s, "for_remaining"))
    slot(s, "for_remaining") = record_number(std::max(0.0, get_real(s, "for_remaining") - delta));
  const Value& run = host.dungeon();
  if (get_bool(run, "armed") && enabled(run, affix)) {
    double clock = get_real(s, "clock") + delta;
    const double interval = affix == 25 ? c.stone : affix == 26 ? c.blade : c.rock;
    if (clock + EPS >= interval) {
      // The remainder is kept so that intervals do not drift; the floor of 0 covers firing
      // slightly early through `EPS`.
      clock = std::max(0.0, clock - interval);
      changed = true;
      // Drawn before the truce is considered, so a truce prevents the trap without skipping this
      // draw.
      const int64_t roll = host.rng().randi_range(1, 10000);
      const bool go = static_cast<double>(roll) <= column7(host, affix) && !truce(host.dungeon());
      // Rocks do not use `go`: the roll is stored with the window and judged again in each step
      // below, so a truce ending inside the window still lets them fall.
      if (affix == 27) {
        slot(s, "for_remaining") = record_number(c.rock_window);
        slot(s, "window_roll") = roll;
        slot(s, "window_eligible") = false;
      } else if (affix == 25 && go) {
        // The flag names the direction of travel: a stone going left starts at 1680 with facing
        // -1, the other at -180 with facing 1.
        const bool left = host.rng().randi_range(1, 2) == 1;
        const double x = left ? 1680.0 : -180.0;
        if (Value* h = record(host, 25, STONE, x, STONE_Y, "trap")) {
          slot((*h), "facing") = left ? -1 : 1;
          slot((*h), "start_x") = x;
          slot((*h), "phase") = "roll";
        }
      } else if (affix == 26 && go) {
        slot(s, "pending") = host.rng().randi_range(1, 10);
        slot(s, "burst_clock") = 0.0;
        slot(s, "pool") = fresh_pool();
        slot(s, "for_remaining") = record_number(c.blade_window);
      }
    }
    slot(s, "clock") = record_number(clock);
  } else {
    // Unarmed or without the affix, the interval starts over instead of pausing.
    slot(s, "clock") = 0.0;
  }
  if (affix == 27 && get_real(s, "for_remaining") > 0) {
    // A missing roll counts as 10001, one above the highest roll that can be drawn.
    const double roll = get_real(s, "window_roll", 10001);
    const bool eligible = roll <= column7(host, 27) && !truce(host.dungeon());
    // Rocks drop on the change from not eligible to eligible. Remaining eligible drops no more,
    // but a truce that begins and ends within the window causes another drop.
    if (eligible && !get_bool(s, "window_eligible")) {
      drop_rocks(host);
      changed = true;
    }
    slot(s, "window_eligible") = eligible;
  }
  return changed;
}

bool advance_independent(BattleHost& host, Value& h, double delta) {
  // Must come before the dispatch, because stones and projectiles compute their position from the
  // age.
  slot(h, "age") = record_number(get_real(h, "age") + delta);
  if (text_is(h, "kind", "trap")) return advance_trap(host, h, delta);
  if (text_is(h, "kind", "projectile")) return advance_projectile(host, h, delta);
  return false;
}

// Advances the hazards by one step and returns the hits together with whether the run changed
// noticeably. Contacts are tested last, so they use this step's positions.
StepResult step(RuntimeState& m, double delta) {
  StepResult out;
  ModelHost host(m);
  VisualObjects::prepare(host);
  out.dirty = refresh(m);
  reserve(m.dungeon);
  const SourceContract& c = contract(host);
  const double now = elapsed(m.dungeon);

  std::vector<std::string> keys;
  // Before the entry time no schedule moves.
  if (!(now + EPS < c.entry)) {
    const Value& schedules = get_object(m.dungeon, "hazard_schedule");
    keys.reserve(schedules.size());
    // The keys are copied and each schedule is looked up again, so the loop holds no iterator into
    // the run while traps and illusions are being added to it.
    for (const auto& [key, s] : schedules.items()) keys.push_back(key);
  }
  for (const std::string& key : keys) {
    Value* s = find(slot(m.dungeon, "hazard_schedule"), key);
    if (!s) continue;
    const int64_t affix = affix_of(key);
    // The first visit only starts a schedule: spikes or an illusion are placed once here, and
    // interval clocks begin counting with the next step.
    if (!get_bool(*s, "started")) {
      slot((*s), "started") = true;
      out.dirty = true;
      if (affix == 24) place_spikes(host);
      if (is_illusion(affix)) spawn_npc(m, affix);
      continue;
    }
    if (generators(host, affix, *s, delta)) out.dirty = true;
  }

  // A list of serials taken beforehand survives erasing during the loop. A shot fired by an
  // illusion in this loop is not in it and first moves in the next step, whereas traps created
  // above move already.
  std::vector<int64_t> serials;
  for (const Value& h : get_array(m.dungeon, "hazards")) serials.push_back(get_int(h, "serial"));
  for (int64_t serial : serials) {
    Value& list = hazards_of(m.dungeon);
    const int64_t at = index_of(list, serial);
    if (at < 0) continue;
    Value& h = list[static_cast<size_t>(at)];
    // A record without an actor can be neither moved nor tested, so it is dropped.
    if (!has(h, "actor")) {
      list.erase(list.begin() + at);
      out.dirty = true;
      continue;
    }
    if (text_is(h, "kind", "npc")) {
      const std::string phase = get_text(h, "phase");
      const size_t count = list.size();
      const double age = get_real(h, "age") + delta;
      battle_units::set_number(slot(h, "age"), age);
      update_npc(m, h, delta);
      // `update_npc` may have added a shot or changed the phase, so the record is searched for
      // again. Mere walking or waiting does not mark the run as changed.
      const Value& after = hazards_of(m.dungeon);
      const int64_t again = index_of(after, serial);
      if (after.size() != count || again < 0 || !text_is(after[static_cast<size_t>(again)], "phase", phase))
        out.dirty = true;
      continue;
    }
    if (advance_independent(host, h, delta)) {
      Value& now_list = hazards_of(m.dungeon);
      const int64_t gone = index_of(now_list, serial);
      if (gone >= 0) now_list.erase(now_list.begin() + gone);
      out.dirty = true;
    }
  }

  // Contacts: traps, shots and a charging affix-21 illusion.
  struct Body {
    std::string key;
    int64_t uid;
    Value* unit;
  };
  std::vector<Body> bodies;
  bool bodies_read = false;
  // Listed at the first hazard that hurts: nothing before it writes a unit.
  Value& units = slot(m.dungeon, "units");
  auto read_bodies = [&] {
    bodies_read = true;
    for (auto& [key, unit] : units.items()) {
      // Units without life, and those dead, reviving or fled, cannot be touched.
      if (!(get_real(unit, "hp") > 0)) continue;
      if (const Value* p = find(unit, "phase"); p && p->is_string()) {
        const std::string& phase = known<std::string>(*p);
        if (same_text(phase, "dead") || same_text(phase, "revive") || same_text(phase, "fled")) continue;
      }
      bodies.push_back({key, get_int(unit, "uid"), &unit});
    }
  };
  Value& list = hazards_of(m.dungeon);
  for (size_t i = 0; i < list.size();) {
    Value& h = list[i];
    const bool hurts = text_is(h, "kind", "trap") || text_is(h, "kind", "projectile") ||
                       (text_is(h, "kind", "npc") && get_int(h, "id") == 21 && text_is(h, "phase", "charge"));
    bool removed = false;
    if (hurts && !bodies_read) read_bodies();
    if (hurts) {
      if (!get(h, "contacts").is_object()) slot(h, "contacts") = Value::object();
      for (const Body& b : bodies) {
        const bool now_touching = overlaps(c, h, *b.unit);
        // Found again after a hit: the hit and a spike's fall add keys to
        // the hazard, which moves the contact record.
        Value* contacts = &slot(h, "contacts");
        const bool before = get_bool(*contacts, b.key);
        // A hit is reported on entering contact. A unit standing in a trap for ten steps is hit
        // once, and again only after it has left and come back.
        if (now_touching && !before) {
          out.hits.push_back({get_int(h, "id"), b.uid});
          slot(h, "hit") = true;
          out.dirty = true;
          // A spike that hits withdraws at once from its present height, whatever its phase was.
          if (get_int(h, "actor") == SPIKE) start_move(h, "fall", SPIKE_DOWN_Y, SPIKE_MOVE, 3);
          // This shot is spent on the first unit it reaches in the order of `bodies`; units
          // further on are not tested.
          if (get_int(h, "actor") == SHAMAN_SHOT) {
            removed = true;
            break;
          }
          contacts = &slot(h, "contacts");
        }
        slot(*contacts, b.key) = now_touching;
      }
    }
    // After an erase the next record sits at index `i`, so the index advances only when nothing
    // was removed.
    if (removed)
      list.erase(list.begin() + static_cast<long>(i));
    else
      ++i;
  }
  return out;
}

// Removes the illusions and leaves traps and shots in place. The schedules are not touched, so an
// illusion already marked as started does not return while its schedule lasts.
void victory(RuntimeState& m) {
  Value& list = hazards_of(m.dungeon);
  std::vector<Value> gone;
  Value kept = Value::array();
  for (Value& h : list) {
    if (get_text(h, "kind") == "npc")
      gone.push_back(std::move(h));
    else
      kept.push_back(std::move(h));
  }
  // The remaining records are stored before the debris is made, because the old list now consists
  // of emptied, moved-from entries.
  slot(m.dungeon, "hazards") = std::move(kept);
  ModelHost host(m);
  for (const Value& h : gone) retire(host, h);
}

// ---- illusions ----

void spawn_npc(RuntimeState& m, int64_t affix) {
  const Illusion* i = illusion(affix);
  if (!i) return;
  ModelHost host(m);
  const double x = static_cast<double>(m.rng.randi_range(200, 1300));
  Value* h = record(host, affix, i->actor, x, i->y, "npc");
  if (!h) return;
  slot((*h), "phase") = "idle";
  slot((*h), "clip") = "stand";
  slot((*h), "timer") = think_time(m.rng, *i);
  slot((*h), "facing") = drawn_facing(m.rng);
  slot((*h), "target_x") = record_number(x);
  slot((*h), "speed") = 0.0;
  slot((*h), "fired") = false;
}

// Advances one illusion through idle, then a walk, charge or attack, and back to idle. `h` lies
// inside the hazard list, so a shot added here could move it; `step` reserves room before calling.
void update_npc(RuntimeState& m, Value& h, double delta) {
  const int64_t affix = get_int(h, "id");
  const Illusion* i = illusion(affix);
  if (!i) return;
  ModelHost host(m);
  const int64_t serial = get_int(h, "serial");
  const double clock_now = get_real(h, "clock") + delta;
  battle_units::set_number(slot(h, "clock"), clock_now);
  // Sorted once, before the writes below: no other text reads as a phase.
  enum class Phase { Idle, Move, Attack, Other };
  const Phase phase = [&] {
    const Value* p = find(h, "phase");
    const std::string_view text = p && p->is_string() ? std::string_view(known<std::string>(*p)) : "";
    if (same_text(text, "idle")) return Phase::Idle;
    if (same_text(text, "move") || same_text(text, "charge")) return Phase::Move;
    if (same_text(text, "attack")) return Phase::Attack;
    return Phase::Other;
  }();
  const double x = get_real(h, "x");
  if (phase == Phase::Idle) {
    const double timer = get_real(h, "timer") - delta;
    battle_units::set_number(slot(h, "timer"), timer);
    if (timer > 0) return;
    // Drawn whenever a pause ends, also when a truce or an unarmed run rules out an attack.
    const int64_t r = m.rng.randi_range(1, 10000);
    // The party's trait 71 lowers the chance by its share: 2000 with a trait of 0.25 leaves 1500,
    // or 15 in 100.
    const double p = m.number(Dungeon::AFFIXES, affix, 7) * (1 - party_trait(m, 71));
    const bool attack = static_cast<double>(r) <= p && get_bool(m.dungeon, "armed") && !truce(m);
    slot(h, "clock") = 0.0;
    slot(h, "fired") = false;
    // Affix 21 has no shot: its attack is the charge below, which `step` treats as a hurting
    // contact.
    if (attack && affix != 21) {
      slot(h, "phase") = "attack";
      slot(h, "clip") = "atk";
      // These two fire as the attack begins; setting `fired` first keeps the attack phase from
      // firing again.
      if (affix == 19 || affix == 20) {
        slot(h, "fired") = true;
        // A copy, because the new shot is added to the very list that `h` refers into.
        const Value shooter = h;
        spawn_projectile(host, shooter);
      }
      return;
    }
    slot(h, "phase") = attack ? "charge" : "move";
    slot(h, "clip") = "move";
    if (attack) {
      const SourceActor* a = contract(host).find(get_int(h, "actor"));
      if (a && !a->motion.sound_source.empty()) m.queue_sound_node(a->motion.sound_source, x);
    }
    const int64_t distance = attack ? m.rng.randi_range(300, 1000)
                             : affix == 21 ? m.rng.randi_range(50, 300)
                                           : m.rng.randi_range(50, 500);
    // Near the edges the illusion turns inward, and then no facing is drawn.
    const int facing = x < 200 ? 1 : x > 1300 ? -1 : drawn_facing(m.rng);
    slot(h, "facing") = facing;
    // Keeps the goal on the stage: from x 1250 facing right, a distance of 400 would give 1650 and
    // becomes 1400.
    slot(h, "target_x") = record_number(std::clamp(x + static_cast<double>(distance * facing), 100.0, 1400.0));
    slot(h, "speed") = attack ? 300.0 : i->walk_speed;
    return;
  }
  if (phase == Phase::Move) {
    const double target = get_real(h, "target_x");
    const double step = get_real(h, "speed") * delta;
    // Limiting the step to the target makes the arrival exact, so the equality test below is
    // reliable.
    const double nx = target > x ? std::min(target, x + step) : std::max(target, x - step);
    battle_units::set_number(slot(h, "x"), nx);
    if (nx == target) {
      slot(h, "facing") = drawn_facing(m.rng);
      go_idle(m, h, *i);
    }
    return;
  }
  if (phase == Phase::Attack) {
    const SourceActor* a = contract(host).find(get_int(h, "actor"));
    if (!a) return;
    const double clock = get_real(h, "clock");
    // `fired` limits an attack to one shot, however many steps follow the firing moment.
    if (!get_bool(h, "fired") && clock + EPS >= NPCMotion::fire_at(*a)) {
      slot(h, "fired") = true;
      const Value shooter = h;
      spawn_projectile(host, shooter);
      Value& list = hazards_of(m.dungeon);
      // Looked up by serial again, since adding the shot may have moved the record.
      const int64_t at = index_of(list, serial);
      if (at < 0) return;
      Value& again = list[static_cast<size_t>(at)];
      if (clock + EPS >= NPCMotion::end_at(*a)) go_idle(m, again, *i);
      return;
    }
    if (clock + EPS >= NPCMotion::end_at(*a)) go_idle(m, h, *i);
  }
}

// Creates the shot for the side the illusion faces. Sound and position come from the actor's
// motion data, speed and reach from the affix. The sound is queued even if that side has no shot.
void spawn_projectile(BattleHost& host, const Value& illusion) {
  const SourceActor* a = contract(host).find(get_int(illusion, "actor"));
  if (!a || !a->motion.present) return;
  const double x = get_real(illusion, "x"), y = get_real(illusion, "y");
  if (!a->motion.sound_source.empty()) host.queue_sound_node(a->motion.sound_source, x, 0);
  const int facing = get_int(illusion, "facing", 1) < 0 ? -1 : 1;
  const SourceSpawn& b = facing > 0 ? a->motion.unflipped : a->motion.flipped;
  if (!b.present) return;
  const int64_t affix = get_int(illusion, "id");
  double duration = 0.3, distance = 125;
  int direction = facing;
  // For these two affixes the shot's actor, not the illusion's facing, decides the direction: 129
  // and 132 fly right, the others left.
  if (affix == 19 || affix == 20) direction = (b.actor == 129 || b.actor == 132) ? 1 : -1;
  // Distance 0 keeps the shot where it appeared for its 0.1 s.
  if (affix == 22 || affix == 29) duration = 0.1, distance = 0;
  if (affix == 30) duration = 4, distance = 1600;
  if (affix == 31) duration = 1.5, distance = 350;
  const double sx = x + b.x;
  Value* shot = record(host, affix, b.actor, sx, y + b.y, "projectile");
  if (!shot) return;
  slot((*shot), "start_x") = record_number(sx);
  slot((*shot), "facing") = direction;
  slot((*shot), "duration") = duration;
  slot((*shot), "distance") = distance;
  slot((*shot), "source_rotation") = record_number(b.rotation);
  slot((*shot), "phase") = "fly";
}

// Gives the position `extra` seconds after the stored state without changing the record, so a
// picture can be drawn between two steps. Traps are returned at their stored place.
Point position_at(const SourceContract& c, const Value& h, double extra) {
  (void)c;
  const std::string kind = get_text(h, "kind");
  const double x = get_real(h, "x"), y = get_real(h, "y");
  if (kind == "projectile") {
    const double a = get_real(h, "age") + extra;
    const double duration = get_real(h, "duration");
    const int64_t affix = get_int(h, "id");
    double p = duration > 0 ? a / duration : 1.0;
    // Out for one second, slowing down, then back within half a second, speeding up. With distance
    // 350 it is 262.5 away both at 0.5 s and at 1.25 s.
    if (affix == 31) p = a < 1 ? ease(2, a) : 1 - ease(1, (a - 1) / 0.5);
    if (affix == 30) p = a / 4;
    return {get_real(h, "start_x") + get_real(h, "facing", 1) * get_real(h, "distance") * std::clamp(p, 0.0, 1.0), y};
  }
  if (kind == "npc") {
    const std::string phase = get_text(h, "phase");
    if (phase == "move" || phase == "charge") {
      // Same rule as the walk in `update_npc`, so the predicted position does not pass the target
      // either.
      const double target = get_real(h, "target_x");
      const double step = get_real(h, "speed") * extra;
      return {target > x ? std::min(target, x + step) : std::max(target, x - step), y};
    }
  }
  return {x, y};
}

// Places the actor's shape around its centre. Points are fractions of its size: (1, 0) of an 80 by
// 40 actor at (300, 700) becomes (340, 680). Without polygons the whole rectangle is used; circles
// give none and are handled in `overlaps`.
std::vector<Polygon> polygons(const SourceActor& a, Point at) {
  std::vector<Polygon> out;
  if (a.circle) return out;
  static const std::vector<SourcePolygon> box = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const SourcePolygon& p : a.polygons.empty() ? box : a.polygons) {
    Polygon placed;
    placed.reserve(p.size());
    for (const SourcePoint& v : p) placed.push_back({at.x + (v.x - 0.5) * a.width, at.y + (v.y - 0.5) * a.height});
    out.push_back(std::move(placed));
  }
  return out;
}

namespace {

// Counts the edges crossed by a ray to the right; an odd number means inside. Level edges fail the
// first condition, which also keeps the division from being by zero.
bool inside(Point p, const Polygon& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

bool polygons_meet(const Polygon& a, const Polygon& b) {
  // Fewer than three points enclose no area, and `inside` relies on the list not being empty.
  if (a.size() < 3 || b.size() < 3) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Point& a0 = a[i];
    const Point& a1 = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j)
      if (segments::meet(a0, a1, b[j], b[(j + 1) % b.size()])) return true;
  }
  // No edges cross: either apart, or one wholly inside the other.
  return inside(a[0], b) || inside(b[0], a);
}

// Tests cheaply first: bounding boxes, then the circle rule, and only then polygon against
// polygon. Merely touching boxes or a touching circle counts as overlap.
bool overlaps(const SourceContract& c, const Value& h, const Value& unit) {
  const SourceActor* a = c.find(get_int(h, "actor"));
  if (!a) return false;
  const Point p{get_real(h, "x"), get_real(h, "y")};
  const double ux = get_real(unit, "x");
  // Turns the unit's downward `y` into the hazards' upward one: a unit on the ground at 634 is
  // placed at 739, and one at 600 is higher, at 773.
  const Point q{ux, BODY_TOP - (get_real(unit, "y", GROUND) - GROUND)};
  const double left = ux - 42, right = ux + 39, bottom = q.y - 43, top = q.y + 40;
  const double hw = a->width / 2, hh = a->height / 2;
  if (p.x + hw < left || p.x - hw > right || p.y + hh < bottom || p.y - hh > top) return false;
  if (a->circle) {
    // The point of the unit's box nearest the circle's centre. If it is 18 and 24 away, 324 + 576
    // = 900 just touches a radius of 30.
    const double nx = std::clamp(p.x, left, right), ny = std::clamp(p.y, bottom, top);
    const double dx = nx - p.x, dy = ny - p.y;
    return dx * dx + dy * dy <= hw * hw;
  }
  const SourceActor* body = c.find(DungeonSource::HERO_BODY);
  if (!body) return false;
  for (const Polygon& bp : polygons(*body, q))
    for (const Polygon& hp : polygons(*a, p))
      if (polygons_meet(bp, hp)) return true;
  return false;
}

// Builds what to draw for a hazard `extra` seconds after its state. Illusions follow their phase
// clock through `NPCMotion`, everything else its age. An unknown actor gives an empty picture.
Picture picture(const SourceContract& c, const Value& h, double extra) {
  Picture out;
  const int64_t actor_id = get_int(h, "actor");
  const SourceActor* a = c.find(actor_id);
  if (!a) return out;
  out.point = position_at(c, h, extra);
  out.width = a->width;
  out.height = a->height;
  if (get_text(h, "kind") == "npc") {
    out.image = NPCMotion::frame(*a, h, extra);
    out.facing = NPCMotion::facing(*a, h);
    out.tinted = true;
    out.alpha = NPCMotion::tint(*a, h, extra);
    return out;
  }
  const double age = get_real(h, "age") + extra;
  out.image = a->image;
  if (!a->animations.empty() && !a->animations[0].frames.empty()) {
    const SourceClip& clip = a->animations[0];
    const int64_t n = static_cast<int64_t>(clip.frames.size());
    int64_t index = std::max<int64_t>(0, to_int(std::floor(age * clip.fps)));
    // Ten frames into an 8-frame clip, a looping clip shows index 2 and any other stays on its
    // last, 7.
    index = clip.loop ? index % n : std::min(index, n - 1);
    out.image = clip.frames[static_cast<size_t>(index)];
  }
  double degrees = -a->rotation;
  const int facing = get_int(h, "facing", 1) < 0 ? -1 : 1;
  // From here on a later rule replaces an earlier one. A rotation stored in the record wins over
  // all, which is the case for shots made by `spawn_projectile`.
  if (get_int(h, "id") == 25) degrees = age * 90 * facing;
  if (actor_id == SHAMAN_SHOT) degrees = -(facing > 0 ? c.shaman_positive : c.shaman_negative);
  if (actor_id == BOOMERANG) {
    const SourceActor* thrower = c.find(141);
    if (thrower) degrees = -thrower->motion.flipped.rotation;
  }
  if (has(h, "source_rotation")) degrees = -get_real(h, "source_rotation");
  out.rotation = degrees * DEG;
  out.facing = a->flip_x ? -1 : 1;
  return out;
}

// Scatters six pieces of debris where an illusion stood; other kinds leave none. It does not
// remove the record: the callers have already taken it out of the list.
void retire(BattleHost& host, const Value& h) {
  if (get_text(h, "kind") != "npc") return;
  const int64_t actor = get_int(h, "actor");
  Rng g = VisualObjects::presentation_rng(host, get_int(h, "serial"), actor * 73);
  const double x = get_real(h, "x"), y = get_real(h, "y");
  static const int64_t RANGES[6][2] = {{80, 100}, {80, 100}, {90, 120}, {90, 120}, {60, 90}, {60, 90}};
  for (const auto& range : RANGES) {
    const double fx = x + static_cast<double>(g.randi_range(-50, 50));
    const double fy = y + static_cast<double>(g.randi_range(-50, 50));
    const double degrees = static_cast<double>(g.randi_range(range[0], range[1]));
    VisualObjects::fragment(host, BattleVisuals::DEBRIS, fx, fy, degrees, g);
  }
}

}  // namespace tovel::DungeonHazards

namespace tovel::NPCMotion {
namespace {

int64_t frame_index(const SourceClip& clip, double time) {
  const int64_t n = static_cast<int64_t>(clip.frames.size());
  if (n == 0) return 0;
  // The small addition makes a time that rounding left just short of a frame's start count as
  // having reached it.
  const int64_t i = std::max<int64_t>(0, to_int(std::floor((time + 0.0000001) * clip.fps)));
  return clip.loop ? i % n : std::min(i, n - 1);
}

// A missing clip or a rate of 0 counts as one frame per second, so callers can divide by the
// result.
double fps_of(const SourceClip* c) { return c && c->fps > 0 ? c->fps : 1.0; }

}  // namespace

const SourceClip* clip(const SourceActor& config, const std::string& kind) {
  return config.clip(config.motion.sequence(kind));
}

double fire_at(const SourceActor& config) {
  const SourceClip* attack = clip(config, "attack");
  if (!attack) return 0;
  // Frames are numbered from 1, so frame 5 at 10 frames per second fires after 0.4 s.
  return std::max(0.0, config.motion.fire_frame - 1) / fps_of(attack);
}

double reverse_at(const SourceActor& config) { return fire_at(config) + config.motion.reverse_delay; }

double end_at(const SourceActor& config) {
  const double frames = std::max(0.0, config.motion.end_frame - 1);
  if (config.motion.has("reverse")) return reverse_at(config) + frames / fps_of(clip(config, "reverse"));
  return frames / fps_of(clip(config, "attack"));
}

std::string_view frame(const SourceActor& config, const Value& h, double extra) {
  const std::string phase = get_text(h, "phase");
  const char* kind = phase == "charge" ? "charge" : phase == "move" ? "move" : phase == "attack" ? "attack" : "idle";
  double time = get_real(h, "clock") + extra;
  const SourceClip* c = clip(config, kind);
  if (phase == "attack" && config.motion.has("reverse") && time >= reverse_at(config)) {
    c = clip(config, "reverse");
    // The reverse clip has to start at its own first frame, so the time before it is taken off.
    time -= reverse_at(config);
  }
  if (!c || c->frames.empty()) return config.image;
  return c->frames[static_cast<size_t>(frame_index(*c, time))];
}

// Fades from the actor's own alpha to its target over the record's age, which phase changes do not
// reset. From 1 to 0.5 over 2 s gives 0.75 after one second. The lower limit on the duration
// avoids dividing by zero.
double tint(const SourceActor& config, const Value& h, double extra) {
  const double t =
      std::clamp((get_real(h, "age") + extra) / std::max(0.000001, config.motion.fade_duration), 0.0, 1.0);
  return config.alpha + (config.motion.fade_target - config.alpha) * t;
}

int facing(const SourceActor& config, const Value& h) {
  const std::string phase = get_text(h, "phase");
  const int f = get_int(h, "facing", 1) < 0 ? -1 : 1;
  // The flip settings apply only while walking or charging; standing and attacking use the plain
  // sign of the facing.
  if (phase != "move" && phase != "charge") return f;
  const bool flip = f > 0 ? config.motion.flip_positive : config.motion.flip_negative;
  return flip ? -1 : 1;
}

}  // namespace tovel::NPCMotion

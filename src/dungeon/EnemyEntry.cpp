/*
 * Takes an enemy from its spawn time through a wait, a fall and a bounce to rest, and animates
 * what follows: the recoil from a hit, screen shake, dust and debris, and the lunge of an
 * attacking unit. State sits in the records: `entry` and `feedback` on the enemy, `attack_motion`
 * on the unit, `shake` on the run. Positions are worked out from the run's `elapsed`; the steps
 * store them, while the point functions only compute them `extra` seconds ahead. MonsterMotion's
 * begin must come before its step, which merely ages an enemy that has no `entry`.
 */
#include "dungeon/EnemyEntry.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dungeon/BattleRecords.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

constexpr double EPS = 0.000001;

// Reals are what these records mostly hold: read one without the call the
// general conversion costs.
double real_value(const Value& v) {
  const double* d = v.get_ptr<const double*>();
  return d ? *d : as_real(v);
}

// A missing key and a value that is not a number both give `def`.
double real_of(const Value& v, std::string_view key, double def = 0.0) {
  const Value* x = find(v, key);
  return x && is_number(*x) ? real_value(*x) : def;
}

bool running(const Value& run) {
  const Value* s = find(run, "state");
  return s && s->is_string() && same_text(known<std::string>(*s), "running");
}

double elapsed(const BattleHost& host) { return real_of(host.dungeon(), "elapsed"); }

double round_to(double x, double step) { return std::round(x / step) * step; }

double height_of(const BattleHost& host, const Value& enemy) {
  return host.number(Dungeon::ENEMIES, get_int(enemy, "id"), 5);
}

// Depends only on the run's seed and the uid, so the uid must be set before anything is drawn. The
// product is unsigned and may wrap.
uint64_t enemy_seed(BattleHost& host, const Value& enemy) {
  return host.rng().seed() ^ (static_cast<uint64_t>(get_int(enemy, "uid")) * 982451653u);
}

double draw_seconds(Rng& g) { return static_cast<double>(g.randi_range(100, 300)) / 100; }

}  // namespace

namespace MonsterMotion {

bool spawned(const Value& enemy) { return !get_bool(get_object(enemy, "entry"), "pending"); }

bool ready(const Value& enemy) {
  // spawned() and the impact read from one look-up of the entry.
  const Value* entry = find(enemy, "entry");
  // Without an entry there is no fall to wait for. With one, the enemy is ready from the impact,
  // 0.2 s into the fall, not from the landing at 0.4 s.
  if (!entry || !entry->is_object()) return true;
  return !get_bool(*entry, "pending") && get_bool(*entry, "impacted");
}

void begin(RuntimeState& m, Value& enemy, int64_t sequence) {
  ModelHost host(m);
  sequence = std::max<int64_t>(1, sequence);
  int64_t serial = 0;
  if (!has(enemy, "uid")) {
    serial = get_int(m.dungeon, "enemy_serial") + 1;
    slot(enemy, "uid") = serial;
  }
  // Comes after the uid, which seeds the flip time drawn here.
  MonsterFeedback::initialize(host, enemy);
  const double now = get_real(m.dungeon, "elapsed");
  // The first enemy spawns at once and the others queue up: sequence 2 after 5 s, 3 after 6.5 s, 4
  // after 8 s. The delay is added on top, so sequence 3 starts to fall at 7 s and the first at 4
  // s.
  const double spawn_at = sequence == 1 ? now : now + 5.0 + 1.5 * static_cast<double>(sequence - 2);
  slot(enemy, "entry") = {{"spawn_at", record_number(spawn_at)},
                    {"delay", sequence == 1 ? 4.0 : 0.5},
                    {"sequence", sequence},
                    {"pending", sequence > 1},
                    {"impacted", false},
                    {"phase", sequence > 1 ? "pending" : "waiting"}};
  slot(enemy, "age") = 0.0;
  // Needs the new entry and the zero age, since point_y reads both; with the delay still ahead it
  // gives the height at the top of the fall.
  slot(enemy, "y") = record_number(point_y(host, enemy, 0));
  // Last: a new key in the run may move the records inside it, `enemy` too.
  if (serial > 0) slot(m.dungeon, "enemy_serial") = serial;
}

namespace {

// The height on the way down, `since` seconds after the fall began.
double fall_y(const BattleHost& host, const Value& enemy, double since) {
  const double c = round_to(since, 0.000001);
  if (c >= 0.4) return 635.0;  // landed: the height of the picture no longer matters
  const double h = height_of(host, enemy);
  // Chosen so that middle_y gives 1500 here whatever the picture's height: for h = 200 the start
  // is -63, and 1337 + 63 + 100 = 1500.
  const double start = 1337.0 - 1500.0 + h / 2;
  if (c < 0) return start;
  // The fall speeds up with the square of time: from -63, half of the 0.3 s covers a quarter of
  // the way, to 116.5.
  if (c < 0.3) return start + (655.0 - start) * (c / 0.3) * (c / 0.3);
  if (c < 0.4) {
    const double t = (c - 0.3) / 0.1;
    // Eases in and out between 655 and 635, so the bounce has no jerk at either end; at c = 0.35
    // both e and the way covered are one half, giving 645.
    const double e = t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    return 655.0 + (635.0 - 655.0) * e;
  }
  return 635.0;
}

}  // namespace

// Gives the height `extra` seconds past the stored age and writes nothing. An enemy without an
// entry stays at its stored y.
double point_y(const BattleHost& host, const Value& enemy, double extra) {
  const Value* entry = find(enemy, "entry");
  if (!entry || !entry->is_object()) return real_of(enemy, "y");
  return fall_y(host, enemy, real_of(enemy, "age") + extra - real_of(*entry, "delay"));
}

namespace {

// What a step reads from the entry, taken in one walk (the first of each
// key, as find gives it). The step's own writes leave these keys alone
// until they have been used.
struct EntryReads {
  bool pending = false, impacted = false, dust = false;
  double spawn_at = 0, delay = 0;
  // The phase as the entry holds it, text or not: read in place, the
  // entry's members stay put until a key is added to the entry itself.
  const Value* phase = nullptr;
};

// The entry must already be known to be an object. Sorting keys by length first leaves at most two
// text comparisons for each member.
EntryReads read_entry(const Value& entry) {
  EntryReads r;
  bool seen[6] = {};
  for (const auto& [key, v] : entry.get_ref<const Value::object_t&>()) {
    int which = -1;
    switch (key.size()) {
      case 4:
        if (same_text(key, "dust")) which = 0;
        break;
      case 5:
        if (same_text(key, "delay"))
          which = 1;
        else if (same_text(key, "phase"))
          which = 2;
        break;
      case 7:
        if (same_text(key, "pending")) which = 3;
        break;
      case 8:
        if (same_text(key, "spawn_at"))
          which = 4;
        else if (same_text(key, "impacted"))
          which = 5;
        break;
      default:
        break;
    }
    // Only the first of a repeated key counts, to agree with find.
    if (which < 0 || seen[which]) continue;
    seen[which] = true;
    switch (which) {
      case 0: r.dust = as_bool(v); break;
      case 1: r.delay = is_number(v) ? real_value(v) : 0.0; break;
      case 2: r.phase = &v; break;
      case 3: r.pending = as_bool(v); break;
      case 4: r.spawn_at = is_number(v) ? real_value(v) : 0.0; break;
      default: r.impacted = as_bool(v); break;
    }
  }
  return r;
}

}  // namespace

// True means something besides age and height changed: the spawn, the phase, the impact or the
// dust. `delta` matters only for enemies without an entry; the rest follow the run's clock.
bool step(RuntimeState& m, Value& enemy_in, double delta) {
  if (!running(m.dungeon)) return false;
  ModelHost host(m);
  Value* enemy = &enemy_in;
  // The run's main enemy is a field of the run record, which moves when the
  // shake is first added; a wave enemy sits in its list and stays put. Asked
  // only before the first write to the run record (the shake), when it is
  // still the answer it was on entry.
  std::optional<bool> main_known;
  auto main_enemy = [&] {
    if (!main_known) main_known = &enemy_in == find(m.dungeon, "monster");
    return *main_known;
  };
  Value* entry = find(*enemy, "entry");
  if (!entry || !entry->is_object()) {
    slot((*enemy), "age") = record_number(real_of(*enemy, "age") + delta);
    return false;
  }
  bool changed = false;
  const double now = get_real(m.dungeon, "elapsed");
  // `entry` sits inside the enemy record: found again only once a write has
  // added a key to the enemy (which may move its members).
  size_t fields = enemy->size();
  auto keep_entry = [&] {
    if (enemy->size() == fields) return;
    fields = enemy->size();
    entry = find(*enemy, "entry");
  };
  const EntryReads read = read_entry(*entry);
  // Taken from the clock rather than summed up, so no error builds up over the steps. The rounding
  // keeps binary noise off the phase limits: spawn_at 6.5, delay 0.5 and now 7.2 give age 0.7 and
  // c = 0.2.
  const double age = std::max(0.0, round_to(now - read.spawn_at, 0.0001));
  const double delay = read.delay;
  const double c = round_to(age - delay, 0.0001);
  const char* phase = c < 0 ? "waiting" : c < 0.3 ? "fall" : c < 0.4 ? "bounce" : "settled";
  // The stored phase, compared before any write can move the entry.
  bool phase_moves = false, from_waiting = false;
  {
    // `held` may view `other` or the entry's own text, so both comparisons are done inside this
    // block, while either is still valid.
    std::string other;
    std::string_view held;
    if (read.phase && read.phase->is_string()) {
      held = known<std::string>(*read.phase);
    } else if (read.phase) {
      other = as_text(*read.phase);
      held = other;
    }
    phase_moves = held != phase;
    from_waiting = held == "waiting";
  }
  if (read.pending) {
    // Before its time a queued enemy is left wholly untouched, age and phase included.
    if (now + EPS < read.spawn_at) return false;
    slot((*entry), "pending") = false;
    // Defense is settled at the spawn, not when the enemy was queued, so it takes the effect and
    // the pulse as they stand now. A stored base skips the level formula and effect 1, but not the
    // pulse.
    double defense = 0;
    if (const Value* base = find(*enemy, "balance_base_defense"); base && is_number(*base)) {
      defense = as_real(*base);
    } else {
      const int64_t id = get_int(*enemy, "id");
      const double level = real_of(*enemy, "level", 1.0);
      // With 10 in column 7, exponent 2, level 4 and an effect of 0.5 this is (10 + 9) * 1.5 =
      // 28.5; a pulse of 0.1 then makes 31.35, rounded up to 32.
      defense = (m.number(Dungeon::ENEMIES, id, 7) + std::pow(level - 1, m.number(Dungeon::ENEMIES, id, 9))) *
                (1 + Dungeon::effect(m, 1));
    }
    const double pulse = get_real(get_object(m.dungeon, "death_pulse"), "defense");
    if (pulse > 0) defense = std::ceil(defense * (1 + pulse));
    slot((*enemy), "defense") = record_number(defense);
    changed = true;
  }
  keep_entry();
  Value& age_field = slot((*enemy), "age");
  battle_units::set_number(age_field, age);
  const double stored_age = is_number(age_field) ? as_real(age_field) : 0.0;  // as the record now reads
  keep_entry();
  bool opens_fight = false;
  if (phase_moves) {
    slot((*entry), "phase") = phase;
    changed = true;
    // The fight opens when the stored phase leaves \"waiting\", that is when the fall starts.
    // Going from \"pending\" to \"waiting\" does not open it.
    opens_fight = from_waiting;
  }
  // point_y, from the age and delay in hand (the phase is all that changed).
  const double y = fall_y(host, *enemy, stored_age + 0.0 - delay);
  battle_units::set_number(slot((*enemy), "y"), y);
  keep_entry();
  const bool alive = real_of(*enemy, "hp") > 0;
  // The impact comes while the picture is still falling. An enemy with no hp left gets none, so it
  // does not become ready through this step.
  if (!read.impacted && c + EPS >= 0.2 && alive) {
    slot((*entry), "impacted") = true;
    const bool first = get_int(*entry, "sequence", 1) == 1;
    main_enemy();
    host.queue_sound_node(first ? "A035-B00114" : "A035-B00135", real_of(*enemy, "x"), 0);
    MonsterFeedback::shake(host, 1);
    // The shake may have moved the run's members, which leaves the old pointer to the main enemy
    // dangling.
    if (main_enemy()) enemy = &m.dungeon["monster"];
    changed = true;
    // Looked up outright: keep_entry compares only the number of fields and would not notice that
    // the whole enemy record had moved.
    entry = find(*enemy, "entry");
    fields = enemy->size();
  }
  keep_entry();
  // 0.3 s is where the fall turns into the bounce. A dead enemy is marked too, but raises no dust.
  if (!read.dust && c + EPS >= 0.3) {
    slot((*entry), "dust") = true;
    main_enemy();
    if (alive) MonsterFeedback::landing(host, *enemy);
    if (main_enemy()) enemy = &m.dungeon["monster"];
    changed = true;
  }
  // Last: opening the fight record adds to the run record too.
  if (opens_fight) BattleRecords::begin(m, *enemy);
  return changed;
}

}  // namespace MonsterMotion

namespace MonsterFeedback {

void initialize(BattleHost& host, Value& enemy) {
  // A second call must not redraw the flip time or reset the serial, as random calls this on every
  // draw.
  if (find(enemy, "feedback")) return;
  Rng g(enemy_seed(host, enemy) ^ 590035u);
  const double flip_at = real_of(enemy, "age") + draw_seconds(g);
  slot(enemy, "feedback") = {{"facing", 1}, {"flip_ready", false}, {"flip_at", record_number(flip_at)}, {"serial", 0}};
}

// Each call raises the stored serial and so starts a new stream, which the same run seed, uid and
// serial will repeat. The serial is at least 1 after a fresh initialize, whose own stream has no
// serial mixed in.
Rng random(BattleHost& host, Value& enemy) {
  initialize(host, enemy);
  Value& f = enemy["feedback"];
  const int64_t serial = get_int(f, "serial") + 1;
  slot(f, "serial") = serial;
  return Rng(enemy_seed(host, enemy) ^ (static_cast<uint64_t>(serial) * 131u) ^ 590035u);
}

namespace {

double recoil_x(const Value& recoil, double time) {
  const double t = std::clamp((time - real_of(recoil, "at")) / 0.1, 0.0, 1.0);
  const double start = real_of(recoil, "start");
  // Fast at first, then slowing: from 700 to 800, half of the 0.1 s already reaches 775.
  const double x = start + (real_of(recoil, "target") - start) * (1 - (1 - t) * (1 - t));
  return std::clamp(x, 200.0, 1300.0);
}

// The fragment's height: the middle of the enemy's picture, in visual y.
double middle_y(const BattleHost& host, const Value& enemy) {
  return 1337.0 - real_of(enemy, "y") + height_of(host, enemy) / 2;
}

}  // namespace

// Arms the turn once the enemy is old enough and carries a running recoil into the stored x.
bool step(BattleHost& host, Value& enemy) {
  Value* f = find(enemy, "feedback");
  if (!f || !f->is_object()) return false;
  bool changed = false;
  if (!get_bool(*f, "flip_ready") && real_of(enemy, "age") + EPS >= real_of(*f, "flip_at")) {
    slot((*f), "flip_ready") = true;
    changed = true;
  }
  if (const Value* recoil = find(*f, "recoil"); recoil && recoil->is_object()) {
    const double now = elapsed(host);
    const double x = recoil_x(*recoil, now);
    // Read before x is written, because a new key in the enemy could move the recoil record. For
    // the same reason the erase looks up the feedback again.
    const bool done = (now - real_of(*recoil, "at")) / 0.1 >= 1.0;
    slot(enemy, "x") = record_number(x);
    if (done) enemy["feedback"].erase("recoil");
    changed = true;
  }
  return changed;
}

double point_x(const BattleHost& host, const Value& enemy, double extra) {
  const Value* recoil = find(get_object(enemy, "feedback"), "recoil");
  if (!recoil || !recoil->is_object()) return real_of(enemy, "x");
  return recoil_x(*recoil, elapsed(host) + extra);
}

// Starts a recoil away from the attacker, may turn the enemy and throws one piece of debris. A new
// hit replaces a running recoil and starts from the stored x. The draws share one stream, so
// changing their order changes the results after them.
void hit(BattleHost& host, Value& enemy, double attacker_x) {
  if (!running(host.dungeon()) || get_bool(enemy, "rewarded")) return;
  Rng g = random(host, enemy);
  const double x = real_of(enemy, "x");
  // An attacker at the very same x counts as standing on the left and pushes right.
  const int direction = attacker_x <= x ? 1 : -1;
  const double span = std::max(1.0, host.constant(4));
  const double amount = static_cast<double>(g.randi_range(0, std::max<int64_t>(0, to_int(std::floor(host.constant(5))))));
  // The push grows with the room on that side: with span 1500, x = 300 and amount 50 it ends at
  // 390 to the right but at 240 to the left.
  double target = direction > 0 ? x + amount * ((span - x) / span + 1) : x - amount * (x / span + 1);
  // One unit wider than the limits in recoil_x, so a target of 199 still comes to rest at 200.
  target = std::clamp(target, 199.0, 1301.0);
  Value& f = enemy["feedback"];
  slot(f, "recoil") = battle_units::Fields()
                          .add("at", record_number(elapsed(host)))
                          .add("start", record_number(x))
                          .add("target", record_number(target))
                          .record;
  // A turn needs the flip to be armed and disarms it again, so quick hits from alternating sides
  // do not make the enemy spin.
  if (get_bool(f, "flip_ready") && get_int(f, "facing", 1) != direction) {
    slot(f, "facing") = direction;
    slot(f, "flip_ready") = false;
    slot(f, "flip_at") = record_number(real_of(enemy, "age") + draw_seconds(g));
  }
  const double angle = static_cast<double>(direction > 0 ? g.randi_range(60, 85) : g.randi_range(95, 120));
  const double fx = x + static_cast<double>(g.randi_range(-50, 50));
  const double fy = middle_y(host, enemy) + static_cast<double>(g.randi_range(-50, 50));
  VisualObjects::fragment(host, BattleVisuals::DEBRIS, fx, fy, angle, g);
}

void landing(BattleHost& host, Value& enemy) {
  Rng g = random(host, enemy);
  const double x = real_of(enemy, "x");
  const double y = middle_y(host, enemy) - 100;
  for (int i = 0; i < 10; ++i) {
    // The first five puffs start at or right of the enemy's x, the other five at or left of it.
    const double dx = static_cast<double>(i < 5 ? g.randi_range(0, 130) : g.randi_range(-130, 0));
    const double degrees = static_cast<double>(g.randi_range(85, 95));
    VisualObjects::fragment(host, BattleVisuals::DUST, x + dx, y, degrees, g);
  }
}

void shatter(BattleHost& host, Value& enemy) {
  Rng g = random(host, enemy);
  const double x = real_of(enemy, "x");
  const double y = middle_y(host, enemy);
  // x and y are taken beforehand: the shake may move the run's members, and with them a main
  // enemy, so `enemy` is not touched after this.
  shake(host, 2);
  host.queue_sound_node("A035-B00232", x, 0);
  static const int64_t RANGES[8][2] = {{80, 100}, {80, 100}, {90, 120}, {90, 120},
                                       {90, 120}, {60, 90},  {60, 90},  {60, 90}};
  for (const auto& range : RANGES) {
    const double fx = x + static_cast<double>(g.randi_range(-50, 50));
    const double fy = y + static_cast<double>(g.randi_range(-50, 50));
    const double degrees = static_cast<double>(g.randi_range(range[0], range[1]));
    VisualObjects::fragment(host, BattleVisuals::DEBRIS, fx, fy, degrees, g);
  }
}

// Draws the three swings of a shake and overwrites one still running. Kinds without a range of
// their own use 7 to 13.
void shake(BattleHost& host, int64_t kind) {
  Rng g = VisualObjects::presentation_rng(host, kind, 590);
  int64_t low = 7, high = 13;
  if (kind == 1) low = 8, high = 15;
  if (kind == 2) low = 10, high = 20;
  if (kind == 4) low = 5, high = 10;
  const int64_t up = g.randi_range(low, high);
  const int64_t down = g.randi_range(low, high);
  const int64_t last = g.randi_range(low, high);
  host.dungeon()["shake"] = {
      {"at", record_number(elapsed(host))}, {"kind", kind}, {"up", up}, {"down", down}, {"last", last}};
}

// Swings to -up, down and -last at 0.1 s intervals, then back to 0 by 0.4 s. With 10, 12 and 8
// this gives -5 at 0.05 s, 1 at 0.15 s, 2 at 0.25 s and -4 at 0.35 s. Kind 5 leaves out the last
// swing and returns from `down` to 0 by 0.3 s.
double shake_y(const BattleHost& host, double extra) {
  const Value& run = host.dungeon();
  if (!running(run)) return 0;
  const Value* s = find(run, "shake");
  if (!s || !s->is_object()) return 0;
  const double t = std::max(0.0, elapsed(host) + extra - real_of(*s, "at"));
  const double e = get_int(*s, "kind") == 5 ? 0.2 : 0.3;
  const double up = real_of(*s, "up"), down = real_of(*s, "down"), last = real_of(*s, "last");
  if (t < 0.1) return -up * t / 0.1;
  if (t < 0.2) return -up + (down + up) * (t - 0.1) / 0.1;
  if (e > 0.25 && t < 0.3) return down + (-last - down) * (t - 0.2) / 0.1;
  if (t < e + 0.1) {
    const double from = e > 0.25 ? -last : down;
    return from * (1 - (t - e) / 0.1);
  }
  return 0;
}

}  // namespace MonsterFeedback

namespace BattleActionMotion {

namespace {

double lunge_x(const BattleHost& host, const Value& motion, double time) {
  // The lower bound keeps a duration of zero from dividing by zero.
  const double duration = std::max(EPS, VisualObjects::contracts(host).motion_duration);
  const double t = std::clamp((time - real_of(motion, "at")) / duration, 0.0, 1.0);
  const double from = real_of(motion, "from");
  return from + (real_of(motion, "to") - from) * (1 - (1 - t) * (1 - t));
}

}  // namespace

// Works out the reach as hit does its push, longer where there is more room ahead, but does not
// clamp the end. Only the motion is stored here; step moves x.
void begin(BattleHost& host, Value& unit, int facing) {
  const BattleContracts& c = VisualObjects::contracts(host);
  const double span = std::max(1.0, host.constant(c.span_constant));
  const int64_t most = std::max<int64_t>(0, to_int(std::floor(host.constant(c.amount_constant))));
  const double x = real_of(unit, "x");
  const double now = elapsed(host);
  Rng g = VisualObjects::presentation_rng(host, get_int(unit, "uid"), 990995);
  const double amount = static_cast<double>(g.randi_range(0, most));
  const double to = facing > 0 ? x + amount * ((span - x) / span + 1) : x - amount * (x / span + 1);
  slot(unit, "attack_motion") =
      battle_units::Fields().add("at", record_number(now)).add("from", record_number(x)).add("to", record_number(to)).record;
}

double point_x(const BattleHost& host, const Value& unit, double extra) {
  const Value* motion = find(unit, "attack_motion");
  if (!motion || !motion->is_object()) return real_of(unit, "x");
  return lunge_x(host, *motion, elapsed(host) + extra);
}

// True only on the step that ends the lunge; while it runs, x changes but the result is false.
bool step(BattleHost& host, Value& unit) {
  const Value* motion = find(unit, "attack_motion");
  if (!motion || !motion->is_object()) return false;
  const double now = elapsed(host);
  const double duration = VisualObjects::contracts(host).motion_duration;
  if (now + EPS >= real_of(*motion, "at") + duration) {
    // Copied out first, as writing x may move the unit's members and the erase destroys the
    // motion.
    const double to = real_of(*motion, "to");
    slot(unit, "x") = record_number(to);
    unit.erase("attack_motion");
    return true;
  }
  slot(unit, "x") = record_number(lunge_x(host, *motion, now));
  return false;
}

}  // namespace BattleActionMotion
}  // namespace tovel

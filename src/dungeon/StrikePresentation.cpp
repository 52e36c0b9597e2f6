/*
 * Carries a strike from its cast to what is seen of it. Casting spawns a visual object; the
 * outcome is then attached to the flying shot, or shown at once when there is none to carry it.
 * Each step ages and moves the objects and presents an attached outcome on contact. The state
 * lives in the run record: its visuals, damage numbers, enemies and units. Since a spawn can move
 * records, the step first walks the objects while collecting removals, impacts and children, then
 * applies them in that order and finds objects and enemies again by id.
 */
#include "dungeon/StrikePresentation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "dungeon/BattleSnapshotCommon.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleUnits.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "dungeon/HeroTactics.hpp"
#include "dungeon/SourceCollision.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::StrikePresentation {

using VisualObjects::Point;

namespace {

// Ages are sums of many small steps, so a limit counts as reached when the sum falls short by a
// rounding error.
constexpr double EPS = 0.000001;

double real_of(const Value& v, std::string_view key, double def = 0.0) {
  const Value* x = find(v, key);
  return x && is_number(*x) ? as_real(*x) : def;
}

// The view borrows the text inside the record and must not be used after that record is changed or
// moved.
std::string_view text_view(const Value& v, std::string_view key) {
  const Value* x = find(v, key);
  if (!x || !x->is_string()) return {};
  return known<std::string>(*x);
}

// Where VisualObjects::spawn puts the keys every object is read by, each
// step; an object read from a save keeps them there too, and a look-up
// finds them anywhere else.
namespace place {
constexpr size_t ID = 0, ACTOR = 1, KIND = 5, X = 6, Y = 7, AGE = 10;
}

// `at` is the place tried for the key, and a missing key reads as 0.
int64_t int_at(const Value& o, size_t at, std::string_view key) {
  const Value* x = battle_snapshot::find_at(o, at, key);
  return x ? as_int(*x) : 0;
}

std::string_view kind_text(const Value& o) {
  const Value* x = battle_snapshot::find_at(o, place::KIND, "kind");
  if (!x || !x->is_string()) return {};
  return known<std::string>(*x);
}

bool boomerang(int64_t actor) { return actor == 251 || actor == 252; }

// The aim lies 10 beside the enemy's x: for an enemy at 900, actor 252 aims at 890 and the others
// at 910.
double follow_x(int64_t actor, double enemy_x) { return actor == 252 ? enemy_x - 10 : enemy_x + 10; }

// Stands in for the run's enemy list of the floors module until it takes a
// host: `monsters` when the run has waves, else the single `monster`.
template <typename F>
void each_enemy(Value& run, F&& f) {
  // `f` returns true to end the walk. It must not add or remove enemies, as the loop holds a
  // reference into the list.
  Value* list = find(run, "monsters");
  if (list && list->is_array() && !list->empty()) {
    for (Value& e : *list)
      if (f(e)) return;
    return;
  }
  Value* one = find(run, "monster");
  if (one && one->is_object() && !one->empty()) f(*one);
}

// The pointer leads into the run record, so it has to be fetched again after anything that may add
// a key or an entry there. Of enemies sharing a uid the first is taken.
Value* enemy_by_uid(Value& run, int64_t uid) {
  Value* found = nullptr;
  each_enemy(run, [&](Value& e) {
    if (get_int(e, "uid") != uid) return false;
    found = &e;
    return true;
  });
  return found;
}

// The unit's current enemy as a writable record, or nullptr.
Value* unit_enemy(BattleHost& host, const Value& unit) {
  // The unit's enemy arrives as a constant record, so its uid is used to find the same one in the
  // run for writing.
  const Value& e = Dungeon::enemy_for(host, unit);
  if (!e.is_object() || e.empty()) return nullptr;
  return enemy_by_uid(host.dungeon(), get_int(e, "uid"));
}

// A damage number in the run's list (the same record as the run's popups),
// kept to the last 24.
void popup(BattleHost& host, double x, const std::string& text, int direction, double y) {
  // Only a thrown number, one with a direction, stores `throw_direction` and a height. Their
  // absence marks a plain text such as "MISS", and number_lifetime chooses the duration by it.
  Value& numbers = slot(host.dungeon(), "numbers");
  if (!numbers.is_array()) numbers = Value::array();
  Value p = battle_units::Fields().add("x", record_number(x)).add("text", text).add("friendly", false).add("age", 0.0).record;
  if (direction != 0) {
    slot(p, "throw_direction") = direction < 0 ? -1 : 1;
    battle_units::set_number(slot(p, "y"), y);
  }
  numbers.push_back(std::move(p));
  // The oldest numbers stand in front and go first; with one too many, exactly the first is
  // erased.
  if (numbers.size() > Dungeon::POPUP_LIMIT)
    numbers.erase(numbers.begin(), numbers.begin() + static_cast<long>(numbers.size() - Dungeon::POPUP_LIMIT));
}

// Damage is at least 1 on a hit and 0 otherwise, so a hit worked out as 0.4 is still recorded as
// 1. A critical flag counts only together with a hit. `presented` starts false and is what later
// limits the strike to one showing.
Value payload(const RuntimeState& m, const Value& unit, const Value& member, int64_t skill, const std::string& result,
              double damage, bool critical) {
  const bool hit = result == "hit";
  return battle_units::Fields()
      .add("outcome", result)
      .add("damage", hit ? record_number(std::max(1.0, damage)) : Value(0))
      .add("critical", hit && critical)
      .add("skill", shown_skill(m, member, skill))
      .add("attacker_x", record_number(real_of(unit, "x")))
      .add("presented", false)
      .record;
}

// Ids are compared one by one, and the pointer is good until the list grows, shrinks or moves.
Value* object_by_id(Value& objects, int64_t id) {
  for (Value& o : objects)
    if (get_int(o, "id") == id) return &o;
  return nullptr;
}

// The kinds of visual object the step treats apart.
enum class Kind { Other, Projectile, Pet, Whale, Item, Fragment };

Kind kind_of(std::string_view kind) {
  if (kind == "projectile") return Kind::Projectile;
  if (kind == "pet") return Kind::Pet;
  if (kind == "whale") return Kind::Whale;
  if (kind == "item") return Kind::Item;
  if (kind == "fragment") return Kind::Fragment;
  return Kind::Other;
}

// An impact noted during the walk and shown after it, because its marker is a new object in the
// list being walked. The enemy is kept by uid, as a pointer might not survive the spawns in
// between; `has_enemy` separates no target from uid 0.
struct Impact {
  Point point;
  int64_t object_id = 0;
  Value copy;  // the projectile as it was, in case it was removed
  int64_t enemy_uid = 0;
  bool has_enemy = false;
  bool marker = false;
};

// An object to be spawned after the walk. `age` is the time that has already passed since its
// proper start within this step, so its animation doesn't lag behind by a part of a step.
struct Child {
  int64_t actor = 0;
  Point point;
  double age = 0;
  int64_t owner = 0;
};

}  // namespace

// Skill 0 stands for no particular skill and is replaced by the number in cell 18 of the member's
// role.
int64_t shown_skill(const RuntimeState& m, const Value& member, int64_t skill) {
  if (skill != 0) return skill;
  return to_int(m.number("2_职业配置表_Table", get_int(member, "role"), 18));
}

// Returns the new object's id for a projectile and 0 in every other case. That id is the `shot`
// resolve_cast expects, and 0 there means that no object carries the outcome.
int64_t emit(RuntimeState& m, Value& unit, const Value& member, int64_t skill) {
  ModelHost host(m);
  VisualObjects::initialize(host);
  const Value* enemy = unit_enemy(host, unit);
  // Without an enemy a cast shows nothing, except a support skill while the hero AI is on. From
  // here on `enemy` may therefore be null, and the aim position takes its place.
  if (!enemy && !(hero_ai::enabled(m) && HeroBattleTactics::support_from_position(skill))) return 0;
  const int64_t id = shown_skill(m, member, skill);
  const double aim = Dungeon::aim_position_x(m, unit);
  const double x = real_of(unit, "x");
  // The unit faces its aim, but during an attack the facing stored with that attack wins, so the
  // effect doesn't flip when the aim changes sides midway.
  int facing = x <= aim ? 1 : -1;
  if (text_view(unit, "phase") == "attack" && has(unit, "attack_facing"))
    facing = real_of(unit, "attack_facing") < 0 ? -1 : 1;
  const BattleContracts& c = VisualObjects::contracts(host);
  const BirthRoute* route = BattleVisuals::birth_spec(c, id, facing);
  if (!route) return 0;
  const Point at = VisualObjects::birth_position(host, unit, *route, aim);
  const int64_t owner = get_int(unit, "uid");
  const int64_t target = enemy ? get_int(*enemy, "uid") : 0;
  const double enemy_x = enemy ? real_of(*enemy, "x") : aim;
  if (id == PET_SKILL) {
    const double seconds = BattleTraitParameters::value(m, member, PET_SKILL);
    // An owner keeps one active pet. The older ones are sent away before the new one is spawned,
    // else the loop would catch the new one too; those already leaving are skipped so that their
    // age isn't reset.
    for (Value& o : slot(slot(m.dungeon, "visuals"), "objects")) {
      if (text_view(o, "kind") == "pet" && get_int(o, "owner") == owner && text_view(o, "phase") != "disappear") {
        slot(o, "phase") = "disappear";
        slot(o, "age") = 0.0;
      }
    }
    Value& pet = VisualObjects::spawn(host, route->actor, at.x, at.y, owner, 0, facing, "pet");
    slot(pet, "remaining") = record_number(seconds);
    // The goal starts at the pet's own place, so it has nowhere to run until an idle turn draws a
    // goal.
    slot(pet, "target_x") = get(pet, "x");
    slot(pet, "duration_clock") = 0.0;
    return 0;
  }
  if (std::find(PROJECTILES.begin(), PROJECTILES.end(), id) != PROJECTILES.end()) {
    Value& shot = VisualObjects::spawn(host, route->actor, at.x, at.y, owner, target, facing, "projectile");
    // The aim is stored on the shot, so it still has a place to fly to when its target can no
    // longer be followed.
    battle_units::set_number(slot(shot, "aim_x"), follow_x(route->actor, enemy_x));
    return get_int(shot, "id");
  }
  VisualObjects::spawn(host, route->actor, at.x, at.y, owner, 0, facing, id == WHALE_SKILL ? "whale" : "burst");
  return 0;
}

// With a live shot the outcome is only stored on it, and step shows it on contact. Otherwise it is
// shown right away near the aim, provided the contracts list the skill as a direct impact.
void resolve_cast(RuntimeState& m, int64_t shot, const Value& unit, const Value& member, int64_t skill,
                  const std::string& result, double damage, bool critical) {
  ModelHost host(m);
  Value strike = payload(m, unit, member, skill, result, damage, critical);
  if (shot != 0) {
    // `find` comes first so that a run without objects isn't given an empty list merely by asking.
    Value* objects = find(get_object(m.dungeon, "visuals"), "objects") ? &slot(slot(m.dungeon, "visuals"), "objects") : nullptr;
    if (Value* o = objects ? object_by_id(*objects, shot) : nullptr) {
      slot((*o), "strike") = std::move(strike);
      return;
    }
    // The shot is gone already: the outcome is shown like a direct strike.
  }
  if (!VisualObjects::contracts(host).direct_impact(get_int(strike, "skill"))) return;
  const int64_t uid = get_int(unit, "uid");
  const double aim = Dungeon::aim_position_x(m, unit);
  // The scatter is drawn from a generator made for presentation and not from the host's own. x is
  // drawn before y, and swapping the two would change both positions.
  Rng g = VisualObjects::presentation_rng(host, uid, 981094);
  const bool miss = result == "miss";
  // A miss scatters wider than other outcomes: with the aim at 900 it appears between 850 and 950,
  // a hit between 880 and 920.
  const double px = aim + static_cast<double>(miss ? g.randi_range(-50, 50) : g.randi_range(-20, 20));
  const double py = 750.0 + static_cast<double>(g.randi_range(0, 30));
  if (result == "hit") VisualObjects::spawn(host, BattleVisuals::HIT_MARKER, px, py, uid);
  Value carrier = battle_units::Fields().add("owner", uid).add("strike", std::move(strike)).record;
  // Looked up after the spawn: a new key in the run moves its records.
  Value* enemy = unit_enemy(host, unit);
  present_strike(host, carrier, {px, py}, enemy);
}

// Shows a strike once, as a number or "MISS" with its sound. `object` may be a live visual or a
// loose record with `owner` and `strike`. `enemy` may be null, which drops the enemy's reaction
// but keeps the number.
void present_strike(BattleHost& host, Value& object, Point point, Value* enemy) {
  Value* strike = find(object, "strike");
  if (!strike || !strike->is_object() || get_bool(*strike, "presented")) return;
  // Marked before anything is shown, so a shot that touches again later finds its strike already
  // used.
  slot((*strike), "presented") = true;
  const int64_t owner = get_int(object, "owner");
  if (text_is(*strike, "outcome", "miss")) {
    popup(host, point.x, "MISS", 0, 0);
    host.queue_sound_node("A081-B00003", point.x, owner);
    return;
  }
  // An outcome other than hit or miss counts as presented but shows nothing.
  if (!text_is(*strike, "outcome", "hit")) return;
  const double attacker_x = real_of(*strike, "attacker_x");
  const bool critical = get_bool(*strike, "critical");
  const double damage = real_of(*strike, "damage");
  // The number flies away from the attacker: from 400 towards an enemy at 700 gives 1, the other
  // way round -1. Without an enemy the point of impact decides.
  const double from = enemy ? real_of(*enemy, "x") : point.x;
  const int direction = from >= attacker_x ? 1 : -1;
  // Rounding goes up, so 12.2 is shown as 13 and no fraction reaches the screen.
  std::string text = TextFormat::number(std::ceil(damage));
  if (critical) text += "!";
  // Turns the downward y of the visuals into a height, 65 lower: a point at y 760 gives 512.
  popup(host, point.x, text, direction, 1337.0 - point.y - 65.0);
  const VisualActor* marker = VisualObjects::contracts(host).find(BattleVisuals::HIT_MARKER);
  // The enemy flinches only if it hasn't been rewarded yet and the hit marker's shape at this
  // point overlaps it. A number can thus appear beside an enemy that doesn't react.
  if (enemy && !get_bool(*enemy, "rewarded") && marker && touches_target(host, *marker, point, *enemy)) {
    slot((*enemy), "hurt") = 0.15;
    MonsterFeedback::hit(host, *enemy, attacker_x);
  }
  if (critical) {
    host.queue_sound_node("A008-B00006", point.x, owner);
    MonsterFeedback::shake(host, 5);
  }
}

// An object without a recorded outcome counts as a hit.
std::string outcome(const Value& object) {
  const Value* strike = find(object, "strike");
  if (!strike || !strike->is_object() || !has(*strike, "outcome")) return "hit";
  return get_text(*strike, "outcome");
}

namespace {
// outcome(object) == "miss", without copying the text.
bool missed(const Value& object) {
  const Value* strike = find(object, "strike");
  return strike && strike->is_object() && text_is(*strike, "outcome", "miss");
}
}  // namespace

// Enemy y counts upwards while visuals count downwards, hence the subtraction. An enemy at y 600
// with a height of 200 has its centre at 837.
Point target_center(const BattleHost& host, const Value& enemy) {
  const double h = host.number(Dungeon::ENEMIES, get_int(enemy, "id"), 5);
  return {real_of(enemy, "x"), 1337.0 - real_of(enemy, "y") + h / 2};
}

bool touches_target(const BattleHost& host, const VisualActor& entry, Point point, const Value& enemy) {
  const int64_t id = get_int(enemy, "id");
  const Point size{host.number(Dungeon::ENEMIES, id, 4), host.number(Dungeon::ENEMIES, id, 5)};
  // The enemy's width and height come from its table row, and the contracts' boss inset trims that
  // box on all sides.
  return SourceCollision::against_rect(SourceCollision::box_of(entry), point, target_center(host, enemy), size,
                                       VisualObjects::contracts(host).boss_collision_inset);
}

// True while the shot is in contact, not just at the first touch; step picks out the beginning. A
// missing or rewarded enemy is never touched.
bool projectile_contact(const BattleHost& host, const Value& object, Point point, const Value* enemy) {
  if (!enemy || get_bool(*enemy, "rewarded")) return false;
  const VisualActor* e = VisualObjects::contracts(host).find(get_int(object, "actor"));
  if (!e || !e->projectile_contact || e->collision == "A010") return false;
  const double ex = real_of(*enemy, "x");
  // The gate asks that the shot has reached the enemy's x from its side. With ">=" and an enemy at
  // 900, a shot at 905 has crossed and one at 895 hasn't; without either gate that part always
  // holds. A "coordinate" collision then needs no shape test.
  const bool crossed = e->gate == ">=" ? point.x >= ex : e->gate == "<=" ? point.x <= ex : true;
  return crossed && (e->collision == "coordinate" || touches_target(host, *e, point, *enemy));
}

Value* enemy_for(BattleHost& host, const Value& object) { return enemy_by_uid(host.dungeon(), get_int(object, "target")); }

// One active pet of any owner is enough, and several give no more than 0.5. A pet on its way out,
// or with no time remaining, protects no longer.
double guard(const BattleHost& host) {
  for (const Value& o : get_array(get_object(host.dungeon(), "visuals"), "objects"))
    if (text_view(o, "kind") == "pet" && text_view(o, "phase") != "disappear" && real_of(o, "remaining") > 0)
      return 0.5;
  return 0.0;
}

// Constant sideways speed with gravity on the height, where negative y is up. A plain number
// thrown left is at (-72.5, -15) after half a second: -265 x 0.5 + 940 x 0.25 / 2.
Point damage_number_offset(double age, int direction, bool critical) {
  const double lx = direction * (critical ? 198.0 : 145.0);
  const double ly = critical ? -320.0 : -265.0;
  return {lx * age, ly * age + 940.0 * age * age / 2};
}

double number_lifetime(const Value& popup_record) {
  return has(popup_record, "throw_direction") ? DAMAGE_THROW_LIFETIME : 1.2;
}

// Answers an object with a true entry for each touched unit, keyed as in `units`. One whale is
// enough, so the inner loop stops at the first.
Value whale_overlaps(BattleHost& host) {
  Value out = Value::object();
  const Value& objects = get_array(get_object(host.dungeon(), "visuals"), "objects");
  std::vector<std::pair<int64_t, Point>> whales;
  const BattleContracts& c = VisualObjects::contracts(host);
  for (const Value& o : objects)
    if (kind_text(o) == "whale") whales.push_back({int_at(o, place::ACTOR, "actor"), BattleVisuals::position_at(c, o)});
  if (whales.empty()) return out;
  for (const auto& [key, unit] : get_object(host.dungeon(), "units").items()) {
    const Point centre{real_of(unit, "x"), 1373.0 - real_of(unit, "y")};
    for (const auto& [actor, at] : whales) {
      if (SourceCollision::overlap(c, BattleVisuals::HERO_SHAPE, centre, actor, at)) {
        out[key] = true;
        break;
      }
    }
  }
  return out;
}

// Compares this step's contacts with the stored ones and hints only for units that weren't touched
// before; a unit staying under a whale gets no second hint. Returns whether the set of contacts
// changed.
bool whale_contact_step(BattleHost& host) {
  VisualObjects::initialize(host);
  // Mostly no whale touches anyone, as in the step before: nothing to write.
  auto none_before = [&] {
    const Value* before = find(get_object(host.dungeon(), "visuals"), "whale_contact");
    return before && before->is_object() && before->empty();
  };
  // And mostly no whale is out at all: then no overlap needs building.
  bool whale_out = false;
  for (const Value& o : get_array(get_object(host.dungeon(), "visuals"), "objects"))
    if (kind_text(o) == "whale") {
      whale_out = true;
      break;
    }
  // With no whale out the step may end early only if the stored contacts are empty too. Otherwise
  // the last ones must still be cleared below.
  if (!whale_out && none_before()) return false;
  Value current = whale_overlaps(host);
  if (current.empty() && none_before()) return false;
  // A copy on purpose, as the next write replaces the stored contacts that the loop still compares
  // with.
  const Value previous = get_object(get_object(host.dungeon(), "visuals"), "whale_contact");
  const bool changed = current != previous;
  slot(slot(host.dungeon(), "visuals"), "whale_contact") = current;
  for (auto it = current.begin(); it != current.end(); ++it) {
    if (has(previous, it.key())) continue;
    const Value* unit = find(get_object(host.dungeon(), "units"), it.key());
    if (unit) VisualObjects::hint(host, BattleVisuals::WHALE_HINT, Value(*unit));
  }
  return changed;
}

// Advances the visuals by `delta` seconds. Returns true for changes such as a new phase, contact,
// spawn or removal, while mere movement and ageing don't count. `contacts` switches the whale
// test.
bool step(BattleHost& host, double delta, bool contacts) {
  VisualObjects::initialize(host);
  const BattleContracts& c = VisualObjects::contracts(host);
  std::vector<int64_t> removals;
  std::vector<Impact> impacts;
  std::vector<Child> children;
  bool changed = false;
  Value& run = host.dungeon();

  size_t phase_at = 0;
  for (const auto& [key, unit] : get_object(run, "units").items()) {
    (void)key;
    const Value* phase = find_near(unit, phase_at, "phase");
    if (!phase || !phase->is_string() || !same_text(known<std::string>(*phase), "sleep")) continue;
    // A sleeper puffs whenever its pose age passes a whole second. From 1.95 with a delta of 0.1
    // the floor rises from 1 to 2, and the puff starts with an age of 0.05. The pose age is read
    // as it stood before this delta.
    const double p = real_of(unit, "pose_age");
    const double after = std::floor(p + delta + EPS);
    if (after > std::floor(p + EPS))
      children.push_back({BattleVisuals::SLEEP_PUFF,
                          {real_of(unit, "x") + 20, 1393.0 - real_of(unit, "y")},
                          std::max(0.0, p + delta - after),
                          get_int(unit, "uid")});
  }

  const bool warm = real_of(get_object(run, "mood"), "encouragement") >= 150;
  // The selection pool is asked for at most once a step, and only when a shot needs the answer.
  bool selectable_known = false, selectable = false;
  // slot, not operator[]: the run record is long, and slot finds keys fast.
  Value& objects = slot(slot(run, "visuals"), "objects");
  for (Value& o : objects) {
    const int64_t id = int_at(o, place::ID, "id");
    const int64_t actor = int_at(o, place::ACTOR, "actor");
    // Told apart at once: a key added to the object below may move its texts.
    const Kind kind = kind_of(kind_text(o));
    const VisualActor* e = c.find(actor);
    const Value* age_at = battle_snapshot::find_at(o, place::AGE, "age");
    const double before = age_at && is_number(*age_at) ? as_real(*age_at) : 0.0;
    // Ids are only noted here, since erasing would shift the objects under the running loop. An id
    // noted twice does no harm, as they end up in a set.
    auto remove = [&] { removals.push_back(id); };
    // Fixes the place a boomerang returns from: its last aim, or its origin if it has no aim. A
    // stored `return_x` also tells that the turn has been made.
    auto turn_back = [&] {
      slot(o, "return_x") = record_number(real_of(o, "aim_x", real_of(o, "origin_x")));
      changed = true;
    };
    // An object already a second old without a turning point, for instance one placed at that age,
    // gets it before its position is worked out.
    if (boomerang(actor) && before >= 1 && !has(o, "return_x")) turn_back();
    const double age = before + delta;
    battle_units::set_number(battle_snapshot::slot_at(o, place::AGE, "age"), age);
    Value* target = nullptr;
    if (kind == Kind::Projectile) {
      target = enemy_for(host, o);
      // The aim follows the target until that is rewarded. Afterwards the last aim stays, so the
      // shot flies on to where the enemy was.
      if (target && !get_bool(*target, "rewarded")) battle_units::set_number(slot(o, "aim_x"), follow_x(actor, real_of(*target, "x")));
      // The turn comes at the age of 1, after the aim was refreshed, so the way back starts from
      // the target's latest place.
      if (boomerang(actor) && before < 1 && age + 0.0000001 >= 1 && !has(o, "return_x")) turn_back();
    }
    // The position is derived from the record, so age, aim and turning point have to be written
    // before this line.
    const Point point = BattleVisuals::position_at(c, o);
    battle_units::set_number(battle_snapshot::slot_at(o, place::X, "x"), point.x);
    battle_units::set_number(battle_snapshot::slot_at(o, place::Y, "y"), point.y);
    if (actor == BattleVisuals::HEART) slot(o, "image") = warm ? "heart_2" : "heart";

    if (kind == Kind::Pet) {
      // The remaining time falls by whole seconds and the clock restarts at 0. With steps of 0.3
      // the clock goes 0.3, 0.6, 0.9, 1.2, and the fourth step takes one second off.
      double clock = real_of(o, "duration_clock") + delta;
      if (clock + EPS >= 1) {
        slot(o, "remaining") = record_number(std::max(0.0, real_of(o, "remaining") - 1));
        clock = 0;
      }
      battle_units::set_number(slot(o, "duration_clock"), clock);
      std::string_view phase = text_view(o, "phase");
      if (real_of(o, "remaining") <= 0 && phase != "disappear") {
        slot(o, "phase") = "disappear";
        slot(o, "age") = 0.0;
        changed = true;
        // The age was just set to 0, so the vanishing animation is first measured in the next
        // step.
        continue;
      }
      if (phase == "disappear") {
        if (age + EPS >= 4.0 / 15) remove();
      } else if (phase == "appear") {
        if (age + EPS >= 6.0 / 15) {
          slot(o, "phase") = "idle";
          slot(o, "age") = 0.0;
          slot(o, "clock") = 0.0;
          changed = true;
        }
      } else if (phase == "idle") {
        const double idle = real_of(o, "clock") + delta;
        battle_units::set_number(slot(o, "clock"), idle);
        // After two idle seconds the pet starts to run on one of two equal draws, else it idles
        // for another two. The draws come from the host's generator, so their number and order
        // affect everything drawn from it later.
        if (idle + EPS >= 2) {
          slot(o, "clock") = 0.0;
          changed = true;
          if (host.rng().randi_range(1, 2) == 2) {
            slot(o, "phase") = "run";
            slot(o, "wait") = record_number(static_cast<double>(host.rng().randi_range(1, 10)) / 10);
            slot(o, "target_x") = host.rng().randi_range(200, 1300);
            slot(o, "age") = 0.0;
          }
        }
      } else if (phase == "run") {
        const double x = real_of(o, "x"), goal = real_of(o, "target_x", x);
        slot(o, "facing") = goal >= x ? 1 : -1;
        const double stride = 400.0 * delta;
        // A pet runs 400 a second, so 20 in a step of 0.05. A goal within one stride is taken
        // exactly, which keeps it from overshooting and swinging to and fro.
        const double next = std::fabs(goal - x) <= stride ? goal : x + (goal > x ? stride : -stride);
        battle_units::set_number(slot(o, "x"), next);
        if (std::fabs(goal - next) < 1e-9) {
          slot(o, "phase") = "idle";
          slot(o, "age") = 0.0;
          changed = true;
        }
      }
      continue;
    }

    if (kind == Kind::Projectile) {
      // Such a shot ends with its last frame and skips the contact, floor and range tests below.
      if (e && e->frame_end) {
        if (age + EPS >= e->frame_end_seconds) remove();
        continue;
      }
      const bool active = projectile_contact(host, o, point, target);
      const Value* was = find(o, "contact_active");
      // Without a stored contact the older `hit` flag stands in, so a shot that had already hit
      // doesn't strike again.
      const bool prior = was ? as_bool(*was) : get_bool(o, "hit");
      if (!was || as_bool(*was) != active) changed = true;
      slot(o, "contact_active") = active;
      const bool miss = missed(o);
      // Acts only when contact begins. A boomerang touching again on its way back gives another
      // impact, but its strike has been presented by then.
      if (active && !prior) {
        const bool first = !get_bool(o, "hit");
        slot(o, "hit") = true;
        changed = true;
        // The copy is taken before any removal, so the outcome can still be shown when this
        // contact also destroys the shot.
        impacts.push_back({point, id, o, target ? get_int(*target, "uid") : 0, target != nullptr, !miss});
        // These two shots add one effect at their first real hit, 50 below the enemy's lower edge.
        if (first && !miss && (actor == 214 || actor == 215) && target) {
          const Point centre = target_center(host, *target);
          const double h = host.number(Dungeon::ENEMIES, get_int(*target, "id"), 5);
          children.push_back({158, {centre.x, centre.y + h / 2 + 50}, 0.0, get_int(o, "owner")});
        }
        if (e && (miss ? e->destroy_on_miss : e->destroy_on_hit)) remove();
      }
      if (e && e->floor_explosion) {
        const VisualObjects::FloorImpact landed = VisualObjects::floor_impact(c, o);
        if (landed.found) {
          // A shot that reached the floor without touching its target shows its strike here, so
          // the outcome isn't lost.
          if (e->marker_on_floor && !get_bool(o, "hit")) {
            slot(o, "hit") = true;
            impacts.push_back(
                {landed.point, id, o, target ? get_int(*target, "uid") : 0, target != nullptr, !miss});
          }
          // The explosion takes over the time passed since landing, which may fall between two
          // steps.
          children.push_back({e->explosion_actor,
                              {landed.point.x + e->explosion_x, landed.point.y + e->explosion_y},
                              landed.age,
                              get_int(o, "owner")});
          remove();
          continue;
        }
      }
      if (actor == BattleVisuals::FADING_SHOT) {
        if (!selectable_known) {
          selectable = !Dungeon::selection_pool(host).empty();
          selectable_known = true;
        }
        if (!selectable) remove();
      }
      if (boomerang(actor)) {
        // A boomerang lives for exactly two seconds, out and back, and may leave the picture
        // meanwhile; the other shots are dropped outside the bounds or after 12 seconds.
        if (age >= 2) remove();
      } else if (point.x < -300 || point.x > 1800 || point.y < -300 || age > 12) {
        remove();
      }
      continue;
    }
    if (kind == Kind::Whale) {
      if (point.x >= 1600 || point.x <= -100) remove();
      continue;
    }
    if (kind == Kind::Item) {
      if (age + EPS >= 1) remove();
      continue;
    }
    if (kind == Kind::Fragment) {
      if (age + EPS >= (actor == BattleVisuals::DEBRIS ? 2.0 : 1.0)) remove();
      continue;
    }
    // The flag on the object keeps its child from being spawned again in later steps. With
    // `child_at` 0.5 and an age of 0.53 the child starts at 0.03.
    if (e && e->child_effect && !get_bool(o, "cross_spawned") && age + EPS >= e->child_at) {
      slot(o, "cross_spawned") = true;
      changed = true;
      children.push_back({e->child_actor,
                          {point.x + e->child_x, point.y + e->child_y},
                          std::max(0.0, age - e->child_at),
                          get_int(o, "owner")});
    }
    if (age + EPS >= BattleVisuals::effect_lifetime(c, actor)) remove();
  }

  // Removing comes before the spawns below, while the reference to the list is still good and the
  // ids still match the walk.
  if (!removals.empty()) {
    std::unordered_set<int64_t> gone(removals.begin(), removals.end());
    if (Value::array_t* items = objects.get_ptr<Value::array_t*>()) {
      // The ones that stay move up in place, in order.
      size_t kept = 0;
      for (size_t i = 0; i < items->size(); ++i) {
        if (gone.count(get_int((*items)[i], "id"))) {
          changed = true;
          continue;
        }
        if (kept != i) (*items)[kept].swap((*items)[i]);
        ++kept;
      }
      items->erase(items->begin() + static_cast<std::ptrdiff_t>(kept), items->end());
    } else {
      Value kept = Value::array();
      for (Value& o : objects) {
        if (gone.count(get_int(o, "id")))
          changed = true;
        else
          kept.push_back(std::move(o));
      }
      // The survivors were moved out one by one, so the rebuilt list has to replace the old one
      // even when nothing was removed.
      objects = std::move(kept);
    }
  }

  for (Impact& impact : impacts) {
    const int64_t owner = get_int(impact.copy, "owner");
    // The marker is spawned first because that may move the records; the enemy and the shot are
    // looked up only afterwards.
    if (impact.marker) VisualObjects::spawn(host, BattleVisuals::HIT_MARKER, impact.point.x, impact.point.y, owner);
    Value* enemy = impact.has_enemy ? enemy_by_uid(host.dungeon(), impact.enemy_uid) : nullptr;
    Value* live = object_by_id(slot(slot(host.dungeon(), "visuals"), "objects"), impact.object_id);
    // The live shot is preferred so that `presented` stays on it. Marking the copy is enough only
    // when the shot itself is gone.
    present_strike(host, live ? *live : impact.copy, impact.point, enemy);
    changed = true;
  }

  for (const Child& child : children) {
    // A child whose whole lifetime already lies within this step isn't spawned at all.
    if (child.age + EPS >= BattleVisuals::effect_lifetime(c, child.actor)) continue;
    Value& o = VisualObjects::spawn(host, child.actor, child.point.x, child.point.y, child.owner);
    battle_units::set_number(slot(o, "age"), child.age);
    changed = true;
    const VisualActor* e = c.find(child.actor);
    Value* shake = find(host.dungeon(), "shake");
    // A shake belonging to the new effect is moved back by the child's age, so picture and shake
    // share one starting time.
    if (e && e->shake_on_spawn != 0 && shake && shake->is_object())
      slot((*shake), "at") = record_number(get_real(*shake, "at") - child.age);
  }

  // Whales are tested last, at the places they reached in this step and after those that left were
  // removed.
  if (contacts && whale_contact_step(host)) changed = true;
  return changed;
}

}  // namespace tovel::StrikePresentation

/*
 * Runs a fixed-step 2D duel between two sides of up to three fighters, from entry and countdown
 * through the fight to a result. Legacy tables are first turned into role, animation and trait
 * records, and a setup call resets the state and builds the fighters. After that, advance turns
 * elapsed time into steps, and the fight phase lets each living fighter rest, think, walk or
 * strike. Strikes are queued and applied once everyone has acted, then the end of the fight is
 * checked. Fighters refer to each other by index into fighters_, so that vector must not be
 * reordered while a fight runs.
 */
#include "arena/DuelBattle.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/BattleDamage.hpp"
#include "dungeon/HeroBattleAI.hpp"
#include "heroes/Team.hpp"

namespace tovel::arena {

namespace {

const char* const ROLE_TABLE = "2_职业配置表_Table";
const char* const ANIMATION_TABLE = "2_角色动画配置表_Table";
const char* const TRAIT_TABLE = "2_角色特性配置表_Table";

// Halves away from zero.
int64_t round_away(double v) { return to_int(std::round(v)); }

// Gives null both for a missing table and for one whose rows are not an array, so from_legacy
// reports the two cases alike.
const Value* table_rows(const Value& tables, const char* name) {
  const Value* t = find(tables, name);
  if (!t) return nullptr;
  const Value* rows = find(*t, "rows");
  return rows && rows->is_array() ? rows : nullptr;
}

// Columns count from 1. If the cell is missing or not a number, out keeps its old value, which is
// why callers that ignore the result start it at 0.
bool number_cell(const Value& row, int64_t column, double& out) {
  const Value* c = at(row, column - 1);
  if (!c || !is_number(*c)) return false;
  out = c->get<double>();
  return std::isfinite(out);
}

struct PresetRow {
  int64_t role;
  int64_t hp;
  double attack, defense, reach, speed;
};
// One row per slot, used for both sides by setup. Passing other roles there swaps only the role
// id; the numbers here stay.
constexpr std::array<PresetRow, 3> PRESET{{
    {1, 1250, 103, 48, 53.0, 138.0},
    {4, 950, 126, 28, 91.0, 159.0},
    {11, 840, 97, 20, 168.0, 127.0},
}};

bool excluded_skill(int64_t s) { return s == 109 || s == 116 || s == 149; }

}  // namespace

const char* pose_name(Pose pose) {
  switch (pose) {
    case Pose::STAND: return "stand";
    case Pose::MOVE: return "move";
    case Pose::ATTACK: return "attack";
    case Pose::SKILL: return "skill";
    case Pose::SKILL2: return "skill2";
    case Pose::SLEEP: return "sleep";
    case Pose::DIE: return "die";
    case Pose::WIN: return "win";
  }
  // Reached only if the value matches no enumerator.
  return "stand";
}

const char* behaviour_name(Behaviour phase) {
  switch (phase) {
    case Behaviour::THINK: return "think";
    case Behaviour::MOVE: return "move";
    case Behaviour::ATTACK: return "attack";
    case Behaviour::REST_SEEK: return "rest_seek";
    case Behaviour::REST: return "rest";
  }
  return "think";
}

// Role ids start at 1, so id 1 is the first element. Other ids outside the table give null; the
// pointer lives only as long as the vector stays unchanged.
const DuelTables::Role* DuelTables::role(int64_t id) const {
  if (id < 1 || id > static_cast<int64_t>(roles.size())) return nullptr;
  return &roles[static_cast<size_t>(id - 1)];
}

// Null means either an id out of range or an empty entry.
const DuelTables::Animation* DuelTables::animation(int64_t id) const {
  if (id < 1 || id > static_cast<int64_t>(animations.size())) return nullptr;
  const auto& a = animations[static_cast<size_t>(id - 1)];
  return a ? &*a : nullptr;
}

// Stops at the first problem, returning nullopt and, if error is given, the reason. Roles and
// animations are filled in the same loop, so one id finds the matching entry in both.
std::optional<DuelTables> DuelTables::from_legacy(const Value& tables, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DuelTables> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const Value* roles = table_rows(tables, ROLE_TABLE);
  const Value* anims = table_rows(tables, ANIMATION_TABLE);
  const Value* traits = table_rows(tables, TRAIT_TABLE);
  if (!roles) return fail(std::string("table ") + ROLE_TABLE + " is missing");
  if (!anims) return fail(std::string("table ") + ANIMATION_TABLE + " is missing");
  if (!traits) return fail(std::string("table ") + TRAIT_TABLE + " is missing");
  DuelTables out;
  for (size_t i = 0; i < roles->size(); ++i) {
    const Value& row = (*roles)[i];
    Role r;
    r.job = as_text(get(row, 0));
    double s1 = 0, s2 = 0;
    // These columns are mandatory: one bad cell rejects the whole import, unlike the skill, impact
    // and trait cells further down.
    bool ok = number_cell(row, 3, r.move_speed) && number_cell(row, 4, r.base_hp) &&
              number_cell(row, 9, r.base_attack) && number_cell(row, 13, r.reach) &&
              number_cell(row, 14, r.skill_reach) && number_cell(row, 15, r.skill2_reach) &&
              number_cell(row, 16, r.first_skill_chance);
    if (!ok) return fail("role " + std::to_string(i + 1) + " has a non-numeric duel column");
    // A missing skill cell means "no such skill".
    number_cell(row, 11, s1);
    number_cell(row, 12, s2);
    r.skill1 = to_int(s1);
    r.skill2 = to_int(s2);
    out.roles.push_back(r);
    Animation a;
    const Value* arow = at(*anims, static_cast<int64_t>(i));
    if (!arow || !arow->is_array()) return fail("role " + std::to_string(i + 1) + " has no animation row");
    // Pairs of 1-based impact columns for the basic attack, first skill and second skill, in the
    // same order as the frame counts in columns 2, 3 and 4.
    static constexpr std::array<std::array<int64_t, 2>, 3> IMPACT_COLUMNS{{{8, 9}, {12, 13}, {14, 15}}};
    for (size_t c = 0; c < 3; ++c) {
      double n = 0;
      if (!number_cell(*arow, static_cast<int64_t>(2 + c), n))
        return fail("animation row " + std::to_string(i + 1) + " has a non-numeric frame count");
      a.frames[c] = to_int(n);
      for (size_t k = 0; k < 2; ++k) {
        double f = 0;
        number_cell(*arow, IMPACT_COLUMNS[c][k], f);  // a blank impact cell is no impact
        a.impacts[c][k] = to_int(f);
      }
    }
    out.animations.push_back(a);
  }
  // A trait is added even when its cells are blank, because skill ids are positions in this list
  // and a skipped row would shift the later ones.
  for (size_t i = 0; i < traits->size(); ++i) {
    Trait t;
    number_cell((*traits)[i], 7, t.force);
    number_cell((*traits)[i], 19, t.stamina);
    out.traits.push_back(t);
  }
  return out;
}

// Any action without a reach of its own, including the basic attack, uses the general reach.
double FighterConfig::action_reach(int64_t action) const {
  if (action == 1 && skill_reach) return *skill_reach;
  if (action == 2 && skill2_reach) return *skill2_reach;
  return reach;
}

// Compares the running state exactly, doubles included, but not config: two fighters with
// different stats can still compare equal.
bool Fighter::operator==(const Fighter& o) const {
  return uid == o.uid && side == o.side && slot == o.slot && x == o.x && facing == o.facing && hp == o.hp &&
         max_hp == o.max_hp && clip == o.clip && pose_age == o.pose_age && damage == o.damage && phase == o.phase &&
         enemy_uid == o.enemy_uid && think_left == o.think_left && stamina == o.stamina && rest_x == o.rest_x &&
         next_hit == o.next_hit && target == o.target && strikes == o.strikes && hurt == o.hurt && intent == o.intent;
}

// Needs a role id that is in the table, as the lookup result is dereferenced directly. The actions
// are not set here; add_fighters fills them in.
FighterConfig DuelBattle::ranked_config(const DuelTables& tables, const RosterEntry& entry) {
  const DuelTables::Role& r = *tables.role(entry.role);
  FighterConfig c;
  c.role = entry.role;
  c.name = entry.name;
  c.job = r.job;
  c.level = entry.level;
  c.level_cap = entry.level_cap;
  c.experience = entry.experience;
  c.traits = entry.traits;
  c.portrait = entry.portrait;
  // The cap also limits defense below, which can reach at most 22 + 26 = 48.
  double base_hp = std::min(r.base_hp, 650.0);
  double m = entry.talent == 1 ? 1.04 : 1.0;
  // With a base of 400 and talent 1 this is (850 + 260) * 1.04 = 1154.4, stored as 1154.
  c.hp = round_away((850.0 + base_hp * 0.65) * m);
  // The clamp keeps attack between 90 and 123.
  c.attack = 75.0 + std::clamp(r.base_attack, 5.0, 16.0) * 3.0;
  c.defense = 22.0 + base_hp * 0.04;
  c.reach = std::max(1.0, r.reach);
  c.skill_reach = std::max(1.0, r.skill_reach);
  c.skill2_reach = std::max(1.0, r.skill2_reach);
  c.skill_bonus = entry.talent == 2 ? 0.08 : 0.0;
  c.speed = r.move_speed * 0.95;
  c.retreat_speed = r.move_speed;
  auto w = Team::tactic_weights(static_cast<double>(entry.tactic_x) * 0.1, static_cast<double>(entry.tactic_y) * 0.1);
  // Starts at zero so that a shorter weight list still leaves four defined values. Having tactic
  // set makes choose_action roll against these weights instead of counting strikes.
  std::array<double, 4> weights{};
  for (size_t i = 0; i < 4 && i < w.size(); ++i) weights[i] = w[i];
  c.tactic = weights;
  return c;
}

// Returns exactly three profiles, indexed by intent: 0 for the basic attack, 1 and 2 for the
// skills. An unknown role or animation still yields usable profiles of one frame with skill 0.
std::vector<ActionProfile> DuelBattle::action_profiles(const DuelTables& tables, int64_t role) {
  const DuelTables::Role* r = tables.role(role);
  const DuelTables::Animation* a = tables.animation(role);
  std::vector<ActionProfile> out;
  for (int64_t i = 0; i < 3; ++i) {
    ActionProfile p;
    p.clip = i == 0 ? Pose::ATTACK : (i == 1 ? Pose::SKILL : Pose::SKILL2);
    p.skill = i == 0 ? 0 : (r ? (i == 1 ? r->skill1 : r->skill2) : 0);
    int64_t n = std::max<int64_t>(1, a ? a->frames[static_cast<size_t>(i)] : 1);
    if (a) {
      for (int64_t f : a->impacts[static_cast<size_t>(i)]) {
        // Impact frames count from 1, so frame 5 hits after four frame times. Blank cells (0) and
        // frames past the end are dropped, and two impacts on the same frame become one hit.
        if (f <= 0 || f > n) continue;
        double t = static_cast<double>(f - 1) * FRAME_TIME;
        if (std::find(p.hits.begin(), p.hits.end(), t) == p.hits.end()) p.hits.push_back(t);
      }
    }
    // Without a valid impact the hit falls on the last frame. The list is therefore never empty,
    // and impact can divide by its size.
    if (p.hits.empty()) p.hits.push_back(static_cast<double>(n - 1) * FRAME_TIME);
    // advance_action walks the hits with a single cursor, so they must be in ascending order.
    std::sort(p.hits.begin(), p.hits.end());
    // Skill ids are 1-based positions in the trait table. An id outside it gets the fixed cost and
    // a force of 1 instead of clamped trait values.
    if (p.skill >= 1 && p.skill <= static_cast<int64_t>(tables.traits.size())) {
      const DuelTables::Trait& t = tables.traits[static_cast<size_t>(p.skill - 1)];
      p.stamina = std::clamp(t.stamina, 18.0, 36.0);
      p.force = std::clamp(t.force, 1.25, 2.1);
    } else {
      p.stamina = i == 0 ? 14.0 : 22.0;
      p.force = 1.0;
    }
    p.duration = static_cast<double>(n) * FRAME_TIME;
    out.push_back(std::move(p));
  }
  return out;
}

std::string DuelBattle::fighter_name(const Fighter& fighter) const {
  if (!fighter.config.name.empty()) return fighter.config.name;
  const DuelTables::Role* r = tables_->role(fighter.config.role);
  return r ? r->job : std::string();
}

// Returns indexes into fighters_, highest damage first. The stable sort keeps ties in fighter
// order: damages 50, 80, 50 give 1, 0, 2.
std::vector<int64_t> DuelBattle::damage_order() const {
  std::vector<int64_t> order;
  for (size_t i = 0; i < fighters_.size(); ++i) order.push_back(static_cast<int64_t>(i));
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
    return fighters_[static_cast<size_t>(a)].damage > fighters_[static_cast<size_t>(b)].damage;
  });
  return order;
}

// Must run before add_fighters, which appends to the cleared list and reads pve_. A retreat age of
// -1 means that side has not begun to retreat.
void DuelBattle::reset(const std::string& left_name, const std::string& right_name, int64_t seed_value, bool pve) {
  phase_ = Phase::ENTRY;
  age_ = 0;
  elapsed_ = 0;
  winner_ = -1;
  win_reason_ = WinReason::NONE;
  players_ = {left_name, right_name};
  fighters_.clear();
  numbers_.clear();
  likes_ = {0, 0};
  encouragement_ = {0, 0};
  last_like_ = {-1, -1};
  retreat_ages_ = {-1, -1};
  pve_ = pve;
  surrendered_ = false;
  remainder_ = 0;
  steps_ = 0;
  // Random draws come from this one generator, so adding, removing or reordering a draw changes
  // what follows for the same seed.
  rng_.set_seed(static_cast<uint64_t>(seed_value));
}

// Takes at most three fighters per side and ignores the rest. Side 0 gets uids 1 to 3 and side 1
// gets 4 to 6, even if a team is short.
void DuelBattle::add_fighters(const std::array<std::vector<FighterConfig>, 2>& teams) {
  for (int64_t side = 0; side < 2; ++side) {
    const auto& team = teams[static_cast<size_t>(side)];
    for (int64_t slot = 0; slot < 3 && slot < static_cast<int64_t>(team.size()); ++slot) {
      Fighter f;
      f.config = team[static_cast<size_t>(slot)];
      // PvE fighters keep the actions they came with. Those need entries 0 to 2, because
      // choose_action looks up both skills by index.
      if (!pve_) f.config.actions = action_profiles(*tables_, f.config.role);
      const DuelTables::Role* r = tables_->role(f.config.role);
      // The table value is in ten-thousandths: 6500 becomes a weight of 0.65.
      f.config.first_skill_weight = r ? r->first_skill_chance / 10000.0 : 0.0;
      f.uid = side * 3 + slot + 1;
      f.side = side;
      f.slot = slot;
      double lineup = LINEUP[static_cast<size_t>(slot)];
      f.x = side == 0 ? lineup : WIDTH - lineup;
      f.facing = side == 0 ? 1.0 : -1.0;
      f.hp = f.config.hp;
      f.max_hp = f.config.hp;
      // Slots start thinking 0.11 apart (0, 0.11, 0.22) so that a team does not act in unison.
      f.think_left = static_cast<double>(slot) * 0.11;
      fighters_.push_back(std::move(f));
    }
  }
  // fight_step writes to this buffer by index without resizing it.
  new_x_.assign(fighters_.size(), 0.0);
}

void DuelBattle::setup(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                       const std::vector<int64_t>& roles) {
  reset(left_name, right_name, seed_value, false);
  std::vector<FighterConfig> team;
  for (size_t i = 0; i < PRESET.size(); ++i) {
    FighterConfig c;
    // The override applies only when exactly three roles are given; any other count falls back to
    // the preset ids.
    c.role = roles.size() == 3 ? roles[i] : PRESET[i].role;
    const DuelTables::Role* r = tables_->role(c.role);
    c.job = r ? r->job : std::string();
    c.hp = PRESET[i].hp;
    c.attack = PRESET[i].attack;
    c.defense = PRESET[i].defense;
    c.reach = PRESET[i].reach;
    c.speed = PRESET[i].speed;
    team.push_back(std::move(c));
  }
  add_fighters({team, team});
}

void DuelBattle::setup_ranked(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                              const std::array<std::vector<RosterEntry>, 2>& teams) {
  reset(left_name, right_name, seed_value, false);
  std::array<std::vector<FighterConfig>, 2> configs;
  for (size_t s = 0; s < 2; ++s)
    for (const RosterEntry& e : teams[s]) configs[s].push_back(ranked_config(*tables_, e));
  add_fighters(configs);
}

void DuelBattle::setup_pve(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                           const std::array<std::vector<FighterConfig>, 2>& teams) {
  reset(left_name, right_name, seed_value, true);
  add_fighters(teams);
}

// pose_age also times hits and rest, so restart must be true when the same pose begins anew.
// Without it, repeating the current pose leaves its age running.
void DuelBattle::set_pose(Fighter& f, Pose pose, bool restart) {
  if (f.clip == pose && !restart) return;
  f.clip = pose;
  f.pose_age = 0;
}

// Replaces the computed outcome, but only once the fight has reached its result. A winner of -1
// stands for a draw.
bool DuelBattle::apply_official_result(int64_t winner, WinReason reason) {
  if (phase_ != Phase::RESULT || winner < -1 || winner > 1) return false;
  winner_ = winner;
  win_reason_ = reason;
  age_ = 0;
  return true;
}

void DuelBattle::change_phase(Phase phase) {
  phase_ = phase;
  age_ = 0;
}

// Time is carried over between calls: a delta of two and a half steps runs two and keeps half.
// Negative deltas count as zero, and non-finite ones are dropped before they can spoil the
// remainder.
void DuelBattle::advance(double delta) {
  if (!std::isfinite(delta)) return;
  remainder_ += std::max(0.0, delta);
  // Counted once: at a large enough remainder, taking one step's time off
  // no longer changes it.
  const double count = std::floor((remainder_ + EPSILON) / STEP);
  if (count > LONG_ADVANCE_STEPS) {
    long_advance(to_int(count));
    // Subtracts the whole stretch at once, with the clamp absorbing rounding error so the leftover
    // stays within one step.
    remainder_ = std::clamp(remainder_ - count * STEP, 0.0, STEP - EPSILON);
    return;
  }
  while (remainder_ + EPSILON >= STEP) {
    step();
    remainder_ -= STEP;
  }
}

// Once the result is in and the last hurt and floating number are gone, a
// step only moves clocks on, so the rest of a long stretch is added at once.
void DuelBattle::long_advance(int64_t count) {
  auto settled = [&] {
    if (phase_ != Phase::RESULT || !numbers_.empty()) return false;
    for (const Fighter& f : fighters_)
      if (f.hurt > 0) return false;
    return true;
  };
  // Steps are run for real until things have settled, since fighting, hurt timers and floating
  // numbers depend on them.
  while (count > 0 && !settled()) {
    step();
    --count;
  }
  if (count <= 0) return;
  const double time = static_cast<double>(count) * STEP;
  // The step counter stops at its maximum instead of overflowing.
  steps_ = count > INT64_MAX - steps_ ? INT64_MAX : steps_ + count;
  age_ += time;
  for (Fighter& f : fighters_) f.pose_age += time;
  for (double& r : retreat_ages_)
    if (r >= 0) r += time;
}

// The cooldown runs on fight time, separately for each side. A like adds 15 up to the limit and
// step removes 0.4 each time, so a single like is used up after 38 steps.
bool DuelBattle::encourage(int64_t side) {
  if (phase_ != Phase::FIGHT || side < 0 || side > 1) return false;
  size_t s = static_cast<size_t>(side);
  if (elapsed_ - last_like_[s] + EPSILON < LIKE_COOLDOWN) return false;
  last_like_[s] = elapsed_;
  likes_[s] += 1;
  encouragement_[s] = std::min(ENCOURAGEMENT_LIMIT, encouragement_[s] + 15.0);
  return true;
}

// Works once per side, as an age of 0 or more marks a retreat already under way.
bool DuelBattle::begin_retreat(int64_t side) {
  if (phase_ != Phase::RESULT || side < 0 || side > 1) return false;
  size_t s = static_cast<size_t>(side);
  if (retreat_ages_[s] >= 0) return false;
  retreat_ages_[s] = 0;
  return true;
}

// Side 0 is the one giving up, so side 1 wins whatever the health. The reason stays NONE and
// surrendered_ tells this apart from a draw.
bool DuelBattle::surrender_pve() {
  if (!pve_ || phase_ != Phase::FIGHT) return false;
  winner_ = 1;
  surrendered_ = true;
  win_reason_ = WinReason::NONE;
  for (Fighter& f : fighters_)
    if (f.hp > 0) set_pose(f, f.side == 1 ? Pose::WIN : Pose::STAND, false);
  change_phase(Phase::RESULT);
  return true;
}

int64_t DuelBattle::seconds_remaining() const {
  // Rounds up, so 3.2 seconds left shows 4. EPSILON stops a tiny rounding excess over 3 from
  // showing as 4.
  return static_cast<int64_t>(std::ceil(std::max(0.0, LIMIT - elapsed_ - EPSILON)));
}

void DuelBattle::step() {
  ++steps_;
  age_ += STEP;
  for (Fighter& f : fighters_) {
    f.pose_age += STEP;
    f.hurt = std::max(0.0, f.hurt - STEP);
  }
  for (FloatingNumber& n : numbers_) n.age += STEP;
  // Numbers are appended with age 0 and grow older together, so the expired ones are at the front
  // and removing a prefix is enough.
  size_t drop = 0;
  while (drop < numbers_.size() && numbers_[drop].age >= 0.8) ++drop;
  numbers_.erase(numbers_.begin(), numbers_.begin() + static_cast<std::ptrdiff_t>(drop));
  switch (phase_) {
    case Phase::ENTRY:
      if (age_ + EPSILON >= ENTRY_TIME) change_phase(Phase::COUNTDOWN);
      break;
    case Phase::COUNTDOWN:
      if (age_ + EPSILON >= COUNTDOWN_TIME) change_phase(Phase::FIGHT);
      break;
    case Phase::FIGHT:
      elapsed_ += STEP;
      // True only on the step that crosses a whole second, so regeneration comes once a second. It
      // skips the fallen, which keeps them from being revived.
      if (pve_ && std::floor(elapsed_ + EPSILON) > std::floor(elapsed_ - STEP + EPSILON)) {
        for (Fighter& f : fighters_)
          if (f.hp > 0) f.hp = std::min(f.max_hp, f.hp + round_away(f.config.regen));
      }
      fight_step();
      for (double& e : encouragement_) e = std::max(0.0, e - 0.4);
      break;
    case Phase::RESULT:
      for (double& r : retreat_ages_)
        if (r >= 0) r += STEP;
      break;
  }
}

// Decisions are made against the positions and losses from the start of the step: moves go to
// new_x_ and hits to queued_. Writing them directly would favour fighters with a low index. Heals,
// stamina and behaviour changes do take effect at once.
void DuelBattle::fight_step() {
  std::array<std::vector<size_t>, 2> living;
  for (size_t i = 0; i < fighters_.size(); ++i)
    if (fighters_[i].hp > 0) living[static_cast<size_t>(fighters_[i].side)].push_back(i);
  for (size_t i = 0; i < fighters_.size(); ++i) new_x_[i] = fighters_[i].x;
  queued_.clear();
  for (size_t i = 0; i < fighters_.size(); ++i) {
    if (fighters_[i].hp <= 0) continue;
    size_t side = static_cast<size_t>(fighters_[i].side);
    update_fighter(i, living[side], living[1 - side]);
  }
  for (size_t i = 0; i < fighters_.size(); ++i) fighters_[i].x = new_x_[i];
  // Because hits land after everyone has acted, two fighters can fell each other in the same step.
  for (const QueuedHit& h : queued_) {
    Fighter& target = fighters_[static_cast<size_t>(h.target)];
    // Only health actually removed is credited: a hit of 50 on 30 health adds 30 to the attacker's
    // damage, while the floating number shows 50.
    int64_t dealt = std::min(target.hp, h.damage);
    target.hp -= dealt;
    fighters_[static_cast<size_t>(h.source)].damage += dealt;
    target.hurt = 0.15;
    numbers_.push_back({target.x, h.damage, target.side, 0.0});
    if (target.hp == 0 && target.clip != Pose::DIE) set_pose(target, Pose::DIE, true);
  }
  check_result();
}

void DuelBattle::update_fighter(size_t index, const std::vector<size_t>& allies, const std::vector<size_t>& enemies) {
  Fighter& f = fighters_[index];
  switch (f.phase) {
    case Behaviour::REST_SEEK: {
      double step = f.config.speed * STEP;
      // The min and max land exactly on rest_x instead of overshooting, which the equality test
      // below relies on.
      double nx = f.rest_x > f.x ? std::min(f.rest_x, f.x + step) : std::max(f.rest_x, f.x - step);
      new_x_[index] = nx;
      if (nx == f.rest_x) {
        f.phase = Behaviour::REST;
        set_pose(f, Pose::SLEEP, true);
      }
      return;
    }
    case Behaviour::REST: {
      double r = pve_ ? f.config.stamina_recovery : 1.0;
      f.stamina = std::min(STAMINA_CAP, f.stamina + REST_RECOVERY * STEP * r);
      // Normal waking needs both the minimum rest time and enough stamina. A rallied side may wake
      // as soon as stamina is above the rest threshold.
      bool wake = (rallied(f.side) && f.stamina > REST_THRESHOLD) ||
                  (f.pose_age + EPSILON >= hero_ai::MIN_REST && f.stamina >= STAMINA_CAP * hero_ai::REST_EXIT);
      if (wake) thinking_pause(f);
      return;
    }
    case Behaviour::ATTACK:
      advance_action(f, index, allies);
      return;
    case Behaviour::THINK:
    case Behaviour::MOVE:
      break;
  }
  if (f.think_left > 0) {
    f.think_left = std::max(0.0, f.think_left - STEP);
    return;
  }
  if (enemies.empty()) return;
  // The choice is kept while walking, so it is not rolled again each step. thinking_pause clears
  // it.
  if (f.intent < 0) f.intent = choose_action(f, allies);
  bool rest = f.intent < 0;
  double reach = rest ? f.config.reach : f.config.action_reach(f.intent);

  std::vector<hero_ai::TargetCandidate> candidates;
  candidates.reserve(enemies.size());
  for (size_t e : enemies) {
    const Fighter& en = fighters_[e];
    // Counts other living allies already walking to or striking this enemy, as input for the
    // target choice.
    int64_t commitments = 0;
    for (size_t a : allies) {
      if (a == index) continue;
      const Fighter& al = fighters_[a];
      if (al.hp > 0 && (al.phase == Behaviour::MOVE || al.phase == Behaviour::ATTACK) && al.enemy_uid == en.uid)
        ++commitments;
    }
    candidates.push_back({en.uid, en.x, static_cast<double>(en.hp), static_cast<double>(en.max_hp), commitments});
  }
  // The result is a position in candidates, which must therefore be filled in the same order as
  // enemies.
  size_t enemy_index = enemies[static_cast<size_t>(hero_ai::target(candidates, f.x, reach, f.enemy_uid))];
  const Fighter& enemy = fighters_[enemy_index];
  double distance = enemy.x - f.x;
  // When both stand on the same spot, the side's starting direction decides.
  double facing = distance > 0 ? 1.0 : (distance < 0 ? -1.0 : (f.side == 0 ? 1.0 : -1.0));
  f.enemy_uid = enemy.uid;

  if (rest) {
    double margin = static_cast<double>(f.slot) * FORMATION_SPACING;
    // Retreats 156 plus a margin per slot away from the enemy: slot 0 at 400 with the enemy to the
    // right heads for 244. The margin also moves the clamp, so resting fighters do not pile up at
    // an edge.
    f.rest_x = std::clamp(f.x - facing * (156.0 + margin), LEFT_EDGE + margin, RIGHT_EDGE - margin);
    f.phase = Behaviour::REST_SEEK;
    f.facing = -facing;
    set_pose(f, Pose::MOVE, true);
    return;
  }

  double lane = hero_ai::formation_lane(f.slot + 1, static_cast<int64_t>(allies.size()));
  double desired = hero_ai::approach_x(f.x, enemy.x, reach, lane, LEFT_EDGE, RIGHT_EDGE);
  // If an ally stands too close to the chosen spot, aim one spacing behind that ally instead, but
  // only where the enemy would still be in reach.
  for (size_t a : allies) {
    if (a == index) continue;
    const Fighter& al = fighters_[a];
    if (std::fabs(al.x - desired) < FORMATION_SPACING) {
      double offset = al.x - facing * FORMATION_SPACING;
      if (std::fabs(offset - enemy.x) <= reach) desired = std::clamp(offset, LEFT_EDGE, RIGHT_EDGE);
    }
  }
  const ActionProfile& action = f.config.actions[static_cast<size_t>(f.intent)];
  // These two skills act on allies in impact, so the fighter uses them without walking first.
  bool support = action.skill == 6 || action.skill == 107;
  // With a reach of 53 an enemy nearer than 21.2 is too close; with a reach of 168 the limit is
  // 28.
  bool crowded = std::fabs(distance) < std::min(28.0, reach * 0.4);
  // Being within 3 of the desired spot counts as arrived, which prevents endless small
  // corrections. The fighter then strikes, and impact checks the distance again.
  if (!support && (std::fabs(distance) > reach || crowded) && std::fabs(f.x - desired) > 3.0) {
    f.phase = Behaviour::MOVE;
    double dir = desired - f.x;
    f.facing = dir > 0 ? 1.0 : (dir < 0 ? -1.0 : f.facing);
    set_pose(f, Pose::MOVE, false);
    double step = f.config.speed * STEP;
    new_x_[index] = desired > f.x ? std::min(desired, f.x + step) : std::max(desired, f.x - step);
    return;
  }
  f.phase = Behaviour::ATTACK;
  f.facing = facing;
  // Stamina is paid when the action starts, even if its hits later miss.
  f.stamina = std::max(0.0, f.stamina - action.stamina);
  f.target = static_cast<int64_t>(enemy_index);
  f.next_hit = 0;
  f.strikes += 1;
  // The restart sets pose_age to 0, and the hit times are measured from there.
  set_pose(f, action.clip, true);
}

// Returns -1 to rest, 0 for the basic attack, or 1 or 2 for a skill. Low stamina forces a rest
// before anything is rolled.
int64_t DuelBattle::choose_action(Fighter& f, const std::vector<size_t>& allies) {
  if (f.stamina <= REST_THRESHOLD) return -1;
  bool skill = false;
  if (f.config.tactic) {
    // One roll serves both ends of the range. With w[3] = 2000 and w[2] = 3000, a roll of 1500
    // rests if stamina is low enough and the side is not rallied, 5000 attacks, and 8000 uses a
    // skill.
    double roll = rng_.randf() * 10000.0;
    const auto& w = *f.config.tactic;
    if (!rallied(f.side) && f.stamina < STAMINA_CAP * hero_ai::REST_EXIT && roll < w[3]) return -1;
    skill = roll >= 10000.0 - w[2];
  } else {
    // Without tactics every third strike tries a skill: strikes 0 and 1 are basic, 2 is not.
    skill = (f.strikes + 1) % 3 == 0;
  }
  if (!skill) return 0;
  int64_t preferred = rng_.randf() < f.config.first_skill_weight ? 1 : 2;
  auto passes = [&](int64_t i) {
    const ActionProfile& a = f.config.actions[static_cast<size_t>(i)];
    if (a.skill <= 0 || excluded_skill(a.skill)) return false;
    if (pve_ && !a.enabled) return false;
    // Healing is worth choosing only if a living ally, the fighter included, is hurt enough. The
    // same idea applies to stamina for 107.
    if (a.skill == 6) {
      return std::any_of(allies.begin(), allies.end(), [&](size_t k) {
        const Fighter& al = fighters_[k];
        return static_cast<double>(al.hp) < hero_ai::HEAL_TRIGGER * static_cast<double>(al.max_hp);
      });
    }
    if (a.skill == 107) {
      return std::any_of(allies.begin(), allies.end(), [&](size_t k) {
        return fighters_[k].stamina < STAMINA_CAP * hero_ai::ENERGIZE_TRIGGER;
      });
    }
    return true;
  };
  if (passes(preferred)) return preferred;
  // 3 - preferred swaps 1 and 2. If neither skill passes, the basic attack is used.
  if (passes(3 - preferred)) return 3 - preferred;
  return 0;
}

void DuelBattle::advance_action(Fighter& f, size_t index, const std::vector<size_t>& allies) {
  const ActionProfile& action = f.config.actions[static_cast<size_t>(std::max<int64_t>(0, f.intent))];
  // A loop, so that several hits falling due in one step are all delivered. It runs before the
  // duration check so the last hit is not lost.
  while (f.next_hit < static_cast<int64_t>(action.hits.size()) &&
         f.pose_age + EPSILON >= action.hits[static_cast<size_t>(f.next_hit)]) {
    impact(f, index, action, allies);
    ++f.next_hit;
  }
  if (f.pose_age + EPSILON >= action.duration) thinking_pause(f);
}

void DuelBattle::impact(Fighter& f, size_t index, const ActionProfile& action, const std::vector<size_t>& allies) {
  int64_t s = action.skill;
  double mastery = pve_ ? action.level_scale : 1.0;
  // The effect is split over the action's hits, so more impacts do not make it stronger overall.
  double k = static_cast<double>(action.hits.size());
  if (s == 6) {
    for (size_t a : allies) {
      Fighter& al = fighters_[a];
      // With 1250 maximum health, two hits and a mastery of 1, each hit heals 62.5, rounded to 63.
      // The gain is at least 1.
      int64_t gain = std::max<int64_t>(1, round_away(static_cast<double>(al.max_hp) * 0.1 * mastery / k));
      al.hp = std::min(al.max_hp, al.hp + gain);
    }
    return;
  }
  if (s == 107) {
    for (size_t a : allies) {
      Fighter& al = fighters_[a];
      al.stamina = std::min(STAMINA_CAP, al.stamina + 20.0 * mastery / k);
    }
    return;
  }
  if (f.target < 0) return;
  const Fighter& target = fighters_[static_cast<size_t>(f.target)];
  // The target was fixed when the action began and may have fallen or walked off since. A slack of
  // 16 beyond the reach forgives small movements.
  if (target.hp == 0 || std::fabs(target.x - f.x) > f.config.action_reach(f.intent) + 16.0) return;
  double multiplier = action.force + (s > 0 ? f.config.skill_bonus : 0.0);
  double fluctuation = 0.82 + rng_.randf() * (1.18 - 0.82);
  double damage = damage_formula(f.config.attack * multiplier, target.config.defense, fluctuation);
  if (pve_) {
    // A hit bonus of 0.1 against a dodge of 0.25 gives 0.78. The clamp leaves at least a 45
    // percent chance.
    double hit_chance = std::clamp(0.93 + f.config.hit - target.config.dodge, 0.45, 1.0);
    if (s != 115 && rng_.randf() > hit_chance) return;
    // Pierce removes a share of the reduction: 0.3 with a pierce of 0.5 leaves 0.15, so 85 percent
    // of the damage gets through.
    double mitigation = target.config.reduction * (1.0 - f.config.pierce);
    bool critical = s == 4 || s == 145 || rng_.randf() < f.config.crit;
    damage *= mastery * (1.0 - mitigation) * (critical ? f.config.crit_multiplier : 1.0);
  }
  queued_.push_back({static_cast<int64_t>(index), f.target, std::max<int64_t>(1, round_away(damage / k))});
}

// The common way out of an action or a rest; clearing intent makes the fighter choose afresh after
// the pause.
void DuelBattle::thinking_pause(Fighter& f) {
  f.phase = Behaviour::THINK;
  f.intent = -1;
  double v = 0.6 + rng_.randf() * (1.1 - 0.6);
  // Encouragement shortens the pause: a value of 44 multiplies it by 0.93.
  double pause = hero_ai::think_period(v) * (1.0 - 0.35 * encouragement_[static_cast<size_t>(f.side)] / 220.0);
  if (pve_) pause *= f.config.think_scale;
  f.think_left = pause;
  set_pose(f, Pose::STAND, true);
}

// The fight ends when a side has no one left or time runs out. Survivors are compared first, then
// total health: two against two with 700 to 650 is won on HEALTH. If both sides fall together,
// everything is equal and the result is a draw.
void DuelBattle::check_result() {
  std::array<int64_t, 2> count{0, 0};
  std::array<int64_t, 2> total{0, 0};
  for (const Fighter& f : fighters_) {
    if (f.hp <= 0) continue;
    count[static_cast<size_t>(f.side)] += 1;
    total[static_cast<size_t>(f.side)] += f.hp;
  }
  if (count[0] > 0 && count[1] > 0 && elapsed_ + EPSILON < LIMIT) return;
  if (count[0] != count[1]) {
    winner_ = count[0] > count[1] ? 0 : 1;
    win_reason_ = (count[0] == 0 || count[1] == 0) ? WinReason::KNOCKOUT : WinReason::SURVIVORS;
  } else if (total[0] != total[1]) {
    winner_ = total[0] > total[1] ? 0 : 1;
    win_reason_ = WinReason::HEALTH;
  } else {
    winner_ = -1;
    win_reason_ = WinReason::NONE;
  }
  // Only the living change pose, so the fallen stay in DIE.
  for (Fighter& f : fighters_)
    if (f.hp > 0) set_pose(f, winner_ >= 0 && f.side == winner_ ? Pose::WIN : Pose::STAND, false);
  change_phase(Phase::RESULT);
}

}  // namespace tovel::arena

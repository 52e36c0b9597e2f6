#pragma once
// A tower run over the shipped tables for the battle rules' tests: traits
// can be given to members before the run starts (their table value set to
// what the test needs), units and enemies are reached by uid, and every
// state can be put through the real save check.
#include <algorithm>
#include <string>
#include <vector>

#include "dungeon/Dungeon.hpp"
#include "dungeon/EnemyEntry.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Team.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::test {

// Runs every enemy of the run past its entry: the run's time moves on to
// the last landing and each entry steps there, so every enemy is spawned,
// impacted and on the ground (with the sound, shake, dust and fight record
// of its landing). The rest of the run and the generator are left alone,
// so a test that does not care about the fall in starts from a fight
// already joined.
inline void land_enemies(RuntimeState& m) {
  std::vector<Value*> all;
  bool waves = false;
  if (Value* list = find(m.dungeon, "monsters"); list && list->is_array() && !list->empty()) {
    waves = true;
    for (Value& e : *list) all.push_back(&e);
  } else if (Value* one = find(m.dungeon, "monster"); one && one->is_object()) {
    all.push_back(one);
  }
  double landed = get_real(m.dungeon, "elapsed");
  for (const Value* e : all) {
    const Value& entry = get_object(*e, "entry");
    if (!entry.empty()) landed = std::max(landed, get_real(entry, "spawn_at") + get_real(entry, "delay") + 0.4);
  }
  m.dungeon["elapsed"] = landed;
  // Stepped by index: a landing may add keys to the run, moving its records.
  const size_t n = all.size();
  for (size_t i = 0; i < n; ++i) {
    Value& e = waves ? m.dungeon["monsters"][i] : m.dungeon["monster"];
    MonsterMotion::step(m, e, 0.0);
  }
  if (waves) Dungeon::sync_monster(m);
}

struct BattleFixture : Heroes {
  static constexpr const char* TRAITS = "2_角色特性配置表_Table";
  bool own_party = false;

  // Trait `id` is worth `value` at level 1 (set before the model is built).
  void trait_worth(int64_t id, double value) {
    set_cell(tables, TRAITS, id, 7, value);
    for (int64_t c = 8; c <= 10; ++c) set_cell(tables, TRAITS, id, c, value);
  }
  // A warrior holding the given traits at level 1, grade 1.
  // The new game's own members are dropped first, so a test's party is
  // exactly the warriors it makes.
  Value& warrior(std::initializer_list<int64_t> traits = {}, int64_t role = 1) {
    if (!own_party) {
      m().members = Value::array();
      m().equipped = Value::object();
      own_party = true;
    }
    Value cells = Value::object();
    int64_t s = 0;
    for (int64_t id : traits) {
      cells[std::to_string(15 + s)] = id;
      cells[std::to_string(23 + s)] = 1;
      cells[std::to_string(31 + s)] = 1;
      ++s;
    }
    cells["14"] = s;
    cells["7"] = 50;
    cells["11"] = 50;
    cells["12"] = 500;
    return add(1, role, cells);
  }
  RuntimeState& start() {
    RuntimeState& s = m();
    place_runes();
    s.checkpoint();
    EXPECT_TRUE(Dungeon::start(s)) << s.last_error;
    return s;
  }
  Value& unit(int64_t uid) { return m().dungeon["units"][std::to_string(uid)]; }
  Value& member(int64_t uid) { return m().members[static_cast<size_t>(m().member_index(uid))]; }
  // Rune column `column` totals `value` once rune `id` (an advanced rune
  // aimed at it) is placed: the tuning's values are set before the build.
  void rune_worth(int64_t id, int64_t column, double value) {
    set_cell(tables, "1_符文配置表_Table", id, 11, column);
    tuning["columns"][static_cast<size_t>(column - 2)] = Value::array({value, value, 1e9});
    set_cell(tables, "2_战队配置表_Table", 1, 16, 28);
    placed.push_back(id);
  }
  // Places the runes of rune_worth; with none left to place, takes them off.
  void place_runes() {
    for (int64_t id : placed) EXPECT_GT(Team::add_rune(m(), id), 0) << id;
  }
  std::vector<int64_t> placed;
  // A carried item of table row `row` with `uses` in slot 7 of the member.
  Value& carry(int64_t uid, int64_t row, int64_t uses = 3) {
    Value item = Gear::item(m(), row, "shop");
    Gear::assign_identity(m(), item);
    item["raw"][1] = uses;
    Value& slots = m().equipped[std::to_string(uid)];
    if (!slots.is_array()) {
      slots = Value::array();
      for (int i = 0; i < 8; ++i) slots.push_back(nullptr);
    }
    slots[7] = std::move(item);
    return slots[7];
  }
  // A snapshotted trait value on the unit.
  void snap(int64_t uid, int64_t id, double v) {
    unit(uid)["trait_parameters"]["values"][std::to_string(id)] = record_number(v);
  }
};

}  // namespace tovel::test

/*
 * Lets the visual rules run on contracts built in memory instead of the shipped files. Each
 * fixture function returns one table set or contract as JSON, fixture_data() stores them under the
 * names BattleVisuals uses, and FakeHost owns the result next to a generator with a fixed seed.
 * Rules change the run record and queue cues through the host interface, and tests read both back.
 * Actor numbers tie the contracts together: birth routes, child effects and floor explosions name
 * actors of the visual contract, so a renumbered actor must change in all of them.
 */
#pragma once
// A small host for the battle's presentation rules: a run record, a
// generator, fixture contracts and the few table cells they read (enemy
// sizes, constants 4 and 5, the lunge rows, job attack skills), and the cues
// they queue.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "dungeon/BattleVisuals.hpp"
#include "dungeon/VisualObjects.hpp"
#include "model/DataTables.hpp"

namespace tovel::test {

// Frame names count from 1: clip("hit_", 4, 20, false) holds hit_1 to hit_4 and plays for 4 / 20 =
// 0.2 s. A count of 0 gives an empty frame list.
inline Value clip(const std::string& prefix, int frames, double fps, bool loop, int sequence = 0) {
  Value f = Value::array();
  for (int i = 1; i <= frames; ++i) f.push_back(prefix + std::to_string(i));
  return {{"sequence", sequence}, {"frames", f}, {"fps", fps}, {"loop", loop}};
}

// Each actor carries just the fields its tests need and leaves the others out, so the parser has
// to cope with their absence. Tests quote these numbers, so a changed speed, size or clip length
// moves their expected times and positions.
inline Value fixture_visual_contract_file() {
  // Braces whose elements are all pairs led by a string become an object; lists are written with
  // Value::array so that their type does not depend on what they hold. Two clip lengths matter to
  // the pet tests: actor 184 appears for 6 / 15 = 0.4 s and vanishes for 4 / 15 s. Actor 51 has
  // equal rise bounds, which pins its rise at 7.
  Value actors = {
      {"9", {{"name", "hit"}, {"width", 60}, {"height", 60}, {"animations", Value::array({clip("hit_", 4, 20, false)})}}},
      {"12", {{"name", "debris"}}},
      {"15", {{"name", "dust"}}},
      {"50",
       {{"name", "rise"},
        {"image", "rise"},
        {"width", 40},
        {"height", 20},
        {"auxiliary",
         {{"rise_min", 10}, {"rise_max", 20}, {"dx", 8}, {"duration", 0.5}, {"ttl", 1.0},
          {"target_size", Value::array({60, 30})}, {"fade_duration", 1.0}, {"fade_easing", 2}}}}},
      {"51", {{"name", "flat_rise"}, {"auxiliary", {{"rise_min", 7}, {"rise_max", 7}, {"duration", 0.5}, {"ttl", 0.7}}}}},
      {"60",
       {{"name", "dart"},
        {"width", 20},
        {"height", 20},
        {"motion", Value::array({Value{{"class", "MoveBehavior"}, {"direction", 0}, {"speed", 100}}})},
        {"projectile_contact",
         {{"collision", "coordinate"}, {"gate", ">="}, {"destroy_on_hit", false}, {"destroy_on_miss", false}}}}},
      {"61",
       {{"name", "bomb"},
        {"width", 20},
        {"height", 20},
        {"motion",
         Value::array({Value{{"class", "MoveBehavior"}, {"direction", 90}, {"speed", 500}},
                       Value{{"class", "AccelerateBehavior"}, {"direction", 270}, {"acceleration", 1000}}})},
        {"projectile_contact", {{"collision", "box"}, {"gate", "any"}, {"destroy_on_hit", true}}},
        {"floor_explosion", {{"actor", 62}, {"x", 0}, {"y", 30}, {"marker_on_floor", true}}}}},
      {"62", {{"name", "blast"}, {"animations", Value::array({clip("blast_", 3, 10, false)})}, {"shake_on_spawn", 4}}},
      {"63",
       {{"name", "burst"},
        {"animations", Value::array({clip("burst_", 4, 10, false)})},
        {"child_effect", {{"actor", 64}, {"at", 0.1}, {"x", 5}, {"y", 6}}}}},
      {"64", {{"name", "spark"}, {"image", "spark"}, {"animations", Value::array({clip("spark_", 1, 10, false)})}}},
      {"65", {{"name", "late_parent"}, {"animations", Value::array({clip("p_", 6, 10, false)})},
              {"child_effect", {{"actor", 64}, {"at", 0.0}}}}},
      {"70", {{"name", "loop"}, {"animations", Value::array({clip("loop_", 3, 10, true)})}, {"blend_mode", 2}}},
      {"71", {{"name", "hint"}, {"image", "hint"}, {"float_fade", {{"duration", 0.5}, {"rise", 40}, {"fade_delay", 0.2},
                                                                   {"fade_duration", 0.4}}}}},
      {"72", {{"name", "timed"}, {"frame_end", {{"seconds", 0.7}}}}},
      {"82", {{"name", "puff"}, {"auxiliary", {{"rise_min", 20}, {"rise_max", 30}, {"duration", 0.8}, {"ttl", 1.0}}}}},
      {"85", {{"name", "smoke"}}},
      {"103", {{"name", "sparkle"}}},
      {"104", {{"name", "light"}, {"image", "light"}, {"width", 178}, {"height", 400}}},
      {"158", {{"name", "follow"}, {"animations", Value::array({clip("f_", 3, 10, false)})}}},
      {"184",
       {{"name", "pet"},
        {"animations",
         Value::array({clip("appear_", 6, 15, false, 16), clip("idle_", 2, 5, true, 26), clip("run_", 2, 5, true, 34),
                       clip("vanish_", 4, 15, false, 11)})}}},
      {"187", {{"name", "whale_hint"}, {"image", "wh"}}},
      {"190", {{"name", "whale"}, {"width", 100}, {"height", 50}}},
      {"199",
       {{"name", "heart"}, {"image", "heart"}, {"auxiliary", {{"rise_min", 30}, {"rise_max", 50}, {"duration", 0.5}, {"ttl", 0.9}}}}},
      {"205", {{"name", "fading"}, {"motion", Value::array({Value{{"class", "MoveBehavior"}, {"direction", 0}, {"speed", 10}}})},
               {"projectile_contact", {{"collision", "coordinate"}, {"gate", ">="}}}}},
      {"214", {{"name", "orb"}, {"width", 40}, {"height", 40},
               {"motion", Value::array({Value{{"class", "MoveBehavior"}, {"direction", 0}, {"speed", 500}}})},
               {"projectile_contact", {{"collision", "box"}, {"gate", ">="}, {"destroy_on_hit", true}, {"destroy_on_miss", true}}}}},
      {"251", {{"name", "boomerang"}, {"width", 30}, {"height", 30},
               {"projectile_contact", {{"collision", "box"}, {"gate", "any"}}}}},
      {"252", {{"name", "boomerang_back"}, {"width", 30}, {"height", 30}}},
  };
  // The two constants of attack_motion are row numbers counted from 1, so 30 and 31 mean indices
  // 29 and 30 in fixture_tables(), a span of 1000 and an amount of 30.
  return {{"actors", actors},
          {"direct_impact_skills", Value::array({1})},
          {"boss_collision_inset", 0},
          {"floor_collider", {{"x", 0}, {"width", 1000}, {"top", 700}}},
          {"attack_motion", {{"span_constant", 30}, {"amount_constant", 31}, {"duration", 0.2}}}};
}

// Routes are keyed by skill and then by the side the unit faces. A facing of 1 takes the right
// one: skill 3 from a unit at x 400 is born at 400 + 20 = 420.
inline Value fixture_birth_contract() {
  auto route = [](int64_t actor, const char* x_basis, double dx, double dy) {
    return Value{{"actor", actor}, {"x_basis", x_basis}, {"x_offset", dx}, {"y_basis", "owner"}, {"y_offset", dy}};
  };
  // The one route that draws a random number. The sign of -1 subtracts the draw: with an aim at
  // 900, a draw of 3 gives 897. Keep the other routes free of random_x, as a test expects them to
  // draw nothing.
  Value jittered = route(9, "aim", 0, 0);
  jittered["random_x"] = Value::array({-5, 5});
  jittered["random_sign"] = -1;
  // Skill 145 uses a different actor for each side, and skill 6 has a route for the right side
  // only.
  return {{"routes",
           {{"1", {{"left", jittered}, {"right", jittered}}},
            {"3", {{"left", route(60, "owner", -20, 10)}, {"right", route(60, "owner", 20, 10)}}},
            {"145", {{"left", route(252, "owner", -20, 0)}, {"right", route(251, "owner", 20, 0)}}},
            {"120", {{"left", route(214, "owner", -20, 0)}, {"right", route(214, "owner", 20, 0)}}},
            {"107", {{"left", route(190, "owner", 0, 0)}, {"right", route(190, "owner", 0, 0)}}},
            {"116", {{"left", route(184, "owner", -40, 0)}, {"right", route(184, "owner", 40, 0)}}},
            {"6", {{"right", route(63, "owner", 0, 0)}}}}}};
}

// Corners are a flat list of x, y pairs in fractions of the width, for y as well. Actor 190 is 100
// by 50, so its lower half-unit y of 0.5 becomes 0.5 × 100 − 25 = 25, the edge of its height. At x
// 80 it spans 30 to 130 and overlaps actor 18's −40 to 40; at x 100 it starts at 50 and does not.
inline Value fixture_collision_contract() {
  return {{"actors",
           {{"18", {{"width", 80}, {"height", 80}, {"polygons", Value::array({Value::array({0, 0, 1, 0, 1, 1, 0, 1})})}}},
            {"190", {{"width", 100}, {"height", 50}, {"polygons", Value::array({Value::array({0, 0, 1, 0, 1, 0.5, 0, 0.5})})}}}}}};
}

inline Value fixture_tables() {
  Value constants = Value::array();
  // Rows are numbered from 1 by the readers and from 0 here, so constant n sits at index n − 1.
  // Forty rows cover the highest index written below, 30.
  for (int i = 1; i <= 40; ++i) constants.push_back(Value::array({0}));
  constants[3][0] = 1500;  // recoil span
  constants[4][0] = 12;    // largest recoil push
  constants[29][0] = 1000; // lunge span
  constants[30][0] = 30;   // lunge amount
  // Columns shift by one in the same way: index 3 is column 4. The row must keep its 17 cells even
  // though most stay 0.
  Value enemy = Value::array();
  for (int c = 1; c <= 17; ++c) enemy.push_back(0);
  enemy[3] = 100;  // width
  enemy[4] = 120;  // height
  enemy[6] = 10;   // defence base
  enemy[8] = 1.0;  // defence growth exponent
  Value jobs = Value::array();
  Value job = Value::array();
  for (int c = 1; c <= 18; ++c) job.push_back(0);
  // Column 18 holds the job's attack skill: skill 1 for the first job, skill 3 for the second.
  job[17] = 1;
  jobs.push_back(job);
  // push_back stored a copy, so changing this one leaves the first job's row as it was.
  Value bow = job;
  bow[17] = 3;
  jobs.push_back(bow);
  // The same enemy row is given twice, so enemies 1 and 2 have equal sizes and defence.
  return {{"1_常量配置表_Table", {{"rows", constants}}},
          {"4_BOSS配置表_Table", {{"rows", Value::array({enemy, enemy})}}},
          {"2_职业配置表_Table", {{"rows", jobs}}}};
}

// The contracts are stored before the tables are handed out, so a FakeHost cannot be asked for one
// that is not there yet.
inline DataTables fixture_data() {
  DataTables d = DataTables::from_values(fixture_tables(), Value::object());
  d.set_file(BattleVisuals::FILE, fixture_visual_contract_file());
  d.set_file(BattleVisuals::BIRTH_FILE, fixture_birth_contract());
  d.set_file(BattleVisuals::COLLISION_FILE, fixture_collision_contract());
  return d;
}

// Owns its tables, generator and records, so hosts in one test do not affect each other. The run
// record, cues and camera are public: tests stage a scene by writing to them and check the outcome
// by reading them.
class FakeHost final : public BattleHost {
 public:
  FakeHost() : data_(fixture_data()) {
    // Equal seeds make two hosts replay the same rises. Tests ask the generator for its seed, so
    // they do not depend on this number.
    rng_.set_seed(424242);
    // Starts without a monster or visuals; a test adds the enemy it needs, and the first spawn
    // makes the visual store.
    run = {{"state", "running"}, {"elapsed", 0.0}, {"units", Value::object()}, {"numbers", Value::array()}};
  }
  Value& dungeon() override { return run; }
  const Value& dungeon() const override { return run; }
  Rng& rng() override { return rng_; }
  const DataTables& data() const override { return data_; }
  double number(std::string_view table, int64_t row, int64_t column) const override {
    return data_.number(table, row, column);
  }
  double constant(int64_t row) const override { return data_.constant(row); }
  void queue_presentation(const Value& cue) override { cues.push_back(cue); }
  // Goes into the same list as the other cues, told apart by its kind, so the order between sounds
  // and presentation cues is kept.
  void queue_sound_node(const std::string& source, double x, int64_t owner) override {
    cues.push_back({{"kind", "sound_node"}, {"source", source}, {"x", x}, {"owner", owner}});
  }
  double view_camera_offset() const override { return camera; }
  // Half of this width centres the view on the enemy: at x 900 the stage scrolls by 900 − 375 =
  // 525.
  double view_visible_width() const override { return 750.0; }
  const BattleContracts& contracts() const { return BattleVisuals::contracts(data_); }
  // Indexing creates absent keys, so a call before anything was spawned leaves an empty visuals
  // entry in the run record. The elements may move when an object is added; do not hold a
  // reference to one across a spawn.
  Value& objects() { return run["visuals"]["objects"]; }

  Value run;
  Value cues = Value::array();
  // NaN means that no manual camera is set and the view follows the enemy; a number scrolls to
  // that offset within the stage.
  double camera = std::numeric_limits<double>::quiet_NaN();

 private:
  DataTables data_;
  Rng rng_;
};

}  // namespace tovel::test

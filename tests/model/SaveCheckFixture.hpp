#pragma once
// What every in-memory save slot of the rule tests checks its writes
// against: the fixture visual contract (tests/fixtures/saves) and the shrine
// rules of the model's own rules, as the real store is handed them; and
// records that tests set directly, in the least form that check accepts.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Json.hpp"
#include "model/MemorySaveBackend.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

inline const Value& fixture_visual_contract() {
  static const Value contract = [] {
    return get_object(fixture_json("saves/check_data.json"), "visual_contract");
  }();
  return contract;
}

inline SaveCheckData fixture_check_data(const Value& rules) {
  SaveCheckData data;
  data.visual_contract = fixture_visual_contract();
  data.sanctuary_rules = get_object(rules, "sanctuary");
  return data;
}

// A memory slot that runs the real save check on every write.
inline std::unique_ptr<MemorySaveBackend> checked_slot(const Value& rules,
                                                       std::string path = "/user/saves/tovel_v1.json") {
  return std::make_unique<MemorySaveBackend>(std::move(path), fixture_check_data(rules));
}

// A finished training session whose record the save accepts.
inline Value finished_training(int64_t session, Value students, Value teachers, bool acknowledged = false) {
  return {{"state", "finished"},
          {"reason", "time"},
          {"session", session},
          {"duration", 30.0},
          {"remaining", 0.0},
          {"elapsed", 30.0},
          {"sim_fraction", 0.0},
          {"students", std::move(students)},
          {"teachers", std::move(teachers)},
          {"log", Value::array()},
          {"pending_departures", Value::array()},
          {"teacher_due", Value::object()},
          {"student_due", Value::object()},
          {"efficiency", Value::object()},
          {"report", Value::object()},
          {"poses", Value::object()},
          {"acknowledged", acknowledged}};
}

// A tower run on floor 1 fought by member `uid`, in the least form the save
// accepts; `state` "running" or "finished" (a victory whose gold is paid).
inline Value tower_run(int64_t uid, const std::string& state = "finished") {
  const bool running = state == "running";
  Value unit = {{"uid", uid},       {"phase", "think"}, {"clip", "stand"},  {"hits", Value::array()},
                {"hp", 100.0},      {"max_hp", 100.0},  {"stamina", 10.0},  {"x", 400.0},
                {"y", 634.0},       {"pose_age", 0.0},  {"timer", 0.0},     {"skill", 0.0},
                {"charge", 0.0},    {"guard_until", 0.0}, {"damage", 0.0}};
  Value monster = {{"id", 1},          {"level", 1},      {"hp", running ? 30.0 : 0.0},
                   {"max_hp", 30.0},   {"defense", 0.0},  {"magic_defense", 0.0},
                   {"evasion", 0.0},   {"xp", 5.0},       {"x", 1000.0},
                   {"y", 634.0},       {"age", 2.0},      {"regen_clock", 0.0},
                   {"hurt", 0.0}};
  Value run = {{"state", state},
               {"mode", "tower"},
               {"loot", Value::array()},
               {"floor", 1},
               {"start_floor", 1},
               {"kills", running ? 0 : 1},
               {"gold", 0},
               {"xp", 0},
               {"elapsed", 10.0},
               {"fraction", 0.0},
               {"hazard_clock", 0.0},
               {"transition", 0.0},
               {"claimed_gold", !running},
               {"clock", {{"started", true}, {"started_at", 0.0}, {"seconds", 10}, {"remaining", 170}, {"fraction", 0.0}}},
               {"effects", Value::array()},
               {"numbers", Value::array()},
               {"hazards", Value::array()},
               {"hazard_schedule", Value::object()},
               {"log", Value::array()},
               {"units", {{std::to_string(uid), unit}}},
               {"monster", monster}};
  if (!running) run["reason"] = "victory";
  return run;
}

}  // namespace tovel::test

/*
 * Turns what is left moving at a battle's end into a self-contained packet, and plays such a
 * packet out in a private run record. configure rebuilds just enough of a run for the hazard and
 * visual rules, restoring the generator so that their draws go on from the saved state. advance
 * saves up the caller's time and spends it in whole steps, each running the schedules, then the
 * hazards, then the visuals. Once nothing is left the replay clears itself. Table reads go through
 * source_, so the state given to configure must outlive the replay.
 */
#include "dungeon/BattleRemains.hpp"

#include <algorithm>
#include <vector>

#include "base/Log.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/StrikePresentation.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

// Lets a sum of frame times that falls a hair short of STEP through rounding still count as a
// whole step.
constexpr double EPS = 0.000001;

const DataTables& no_data() {
  static const DataTables empty;
  return empty;
}

}  // namespace

Value BattleRemains::packet(const RuntimeState& m) {
  const Value& run = m.dungeon;
  Value hazards = Value::array();
  for (const Value& h : get_array(run, "hazards"))
    if (get_text(h, "kind") != "npc") hazards.push_back(h);
  const Value& visuals = get_object(run, "visuals");
  Value objects = Value::array();
  for (const Value& o : get_array(visuals, "objects"))
    if (get_text(o, "kind") != "fragment") objects.push_back(o);
  Value schedule = Value::object();
  for (const auto& [key, s] : get_object(run, "hazard_schedule").items()) {
    // A schedule entry is carried over only under these two keys, and only while it still has
    // something pending or time remaining.
    if (key != "26" && key != "27") continue;
    if (get_real(s, "pending") > 0 || get_real(s, "for_remaining") > 0) schedule[key] = s;
  }
  const Value* shake = find(run, "shake");
  return {{"kind", "battle_remains"},
          {"hazards", std::move(hazards)},
          {"objects", std::move(objects)},
          {"next_id", get_int(visuals, "next_id", 1)},
          {"hazard_next_id", get_int(run, "hazard_next_id", 1)},
          {"schedule", std::move(schedule)},
          {"effects", get_array(run, "effects")},
          {"elapsed", get_real(run, "elapsed")},
          {"shake", shake && shake->is_object() ? *shake : Value::object()},
          {"truce", get_real(get_object(get_object(run, "essence"), "timers"), "truce")},
          {"encouragement", get_real(get_object(run, "mood"), "encouragement")},
          {"rng_seed", m.rng.seed_text()},
          {"rng_state", m.rng.state_text()}};
}

bool BattleRemains::configure(const RuntimeState& m, const Value& p) {
  clear();
  const auto seed = Rng::parse_text(get_text(p, "rng_seed"));
  const auto state = Rng::parse_text(get_text(p, "rng_state"));
  // The type is tested as well as the text: a seed stored as a number is refused even if its
  // digits would parse. By now clear has run, so a refused packet also ends the replay before it.
  if (!get(p, "rng_seed").is_string() || !get(p, "rng_state").is_string() || !seed || !state) {
    log_line("battle remains: the packet's generator seed or state is no whole number; nothing is replayed");
    return false;
  }
  source_ = &m;
  camera_ = Dungeon::camera_offset(m);
  visible_width_ = m.view_visible_width;
  rng_.set_seed(*seed);
  rng_.set_state(*state);
  // Units, enemies and popups start empty, so the rules find their usual keys but no hero or enemy
  // behind them.
  run_ = {{"state", "running"},
          {"elapsed", get_real(p, "elapsed")},
          {"armed", false},
          {"hazards", get_array(p, "hazards")},
          {"hazard_next_id", get_int(p, "hazard_next_id", 1)},
          {"hazard_schedule", get_object(p, "schedule")},
          {"effects", get_array(p, "effects")},
          {"visuals",
           {{"next_id", get_int(p, "next_id", 1)},
            {"objects", get_array(p, "objects")},
            {"whale_contact", Value::object()}}},
          {"units", Value::object()},
          {"monsters", Value::array()},
          {"monster", Value::object()},
          {"numbers", Value::array()},
          {"essence", {{"timers", {{"truce", get_real(p, "truce")}}}}},
          {"mood", {{"encouragement", get_real(p, "encouragement")}}},
          {"shake", get_object(p, "shake")}};
  return true;
}

void BattleRemains::clear() {
  run_ = Value::object();
  // Waiting cues are dropped too; step sets them aside when it ends the replay itself.
  presentations = Value::array();
  source_ = nullptr;
  fraction_ = 0;
}

void BattleRemains::advance(double delta) {
  // Written as a negation so that a NaN delta is refused along with zero and negative ones.
  if (!active() || !(delta > 0)) return;
  // With STEP 0.02, a delta of 0.05 on an empty fraction runs two steps and leaves 0.01 for the
  // next call.
  fraction_ += delta;
  while (active() && fraction_ + EPS >= STEP) step();
}

void BattleRemains::step() {
  // A step let through by EPS can start with slightly less than STEP saved, hence the floor at
  // zero.
  fraction_ = std::max(0.0, fraction_ - STEP);
  VisualObjects::prepare(*this);
  slot(run_, "elapsed") = get_real(run_, "elapsed") + STEP;
  Value& timers = run_["essence"]["timers"];
  slot(timers, "truce") = std::max(0.0, get_real(timers, "truce") - STEP);

  // The keys are copied first because finished entries are erased from the schedule inside the
  // loop.
  std::vector<std::string> keys;
  for (const auto& [key, s] : get_object(run_, "hazard_schedule").items()) keys.push_back(key);
  for (const std::string& key : keys) {
    Value* s = find(run_["hazard_schedule"], key);
    if (!s) continue;
    DungeonHazards::generators(*this, as_int(Value(key)), *s, STEP);
    // Found again after the generator has run, since it works on the same run record and the old
    // pointer may no longer hold.
    s = find(run_["hazard_schedule"], key);
    if (s && get_real(*s, "pending") <= 0 && get_real(*s, "for_remaining") <= 0) run_["hazard_schedule"].erase(key);
  }

  // Hazards are followed by serial because an erase shifts the indexes. One added while these
  // advance is not in the list and first moves in the next step.
  std::vector<int64_t> serials;
  for (const Value& h : get_array(run_, "hazards")) serials.push_back(get_int(h, "serial"));
  Value& list = run_["hazards"];
  // The hazard being advanced is passed by reference into this very list. The spare room lets up
  // to 64 more be appended without a reallocation that would move it.
  list.get_ref<Value::array_t&>().reserve(list.size() + 64);
  for (int64_t serial : serials) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (get_int(list[i], "serial") != serial) continue;
      if (DungeonHazards::advance_independent(*this, list[i], STEP)) list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  }

  StrikePresentation::step(*this, STEP, false);

  const Value* shake = find(run_, "shake");
  const double shaken = shake && shake->is_object() && has(*shake, "at") ? get_real(*shake, "at") : -100.0;
  const bool empty = get_array(run_, "hazards").empty() && get_array(get_object(run_, "visuals"), "objects").empty() &&
                     get_object(run_, "hazard_schedule").empty();
  // A shake at 12.0 keeps an otherwise empty replay alive until elapsed passes 12.5.
  if (empty && get_real(run_, "elapsed") - shaken > SETTLE) {
    // clear would throw away the cues of this last step before the main scene has played them.
    Value kept = std::move(presentations);
    clear();
    presentations = std::move(kept);
  }
}

// With no replay configured the tables read as empty, and numbers and constants as 0.
const DataTables& BattleRemains::data() const { return source_ ? source_->data() : no_data(); }

double BattleRemains::number(std::string_view table, int64_t row, int64_t column) const {
  return source_ ? source_->number(table, row, column) : 0.0;
}

double BattleRemains::constant(int64_t row) const { return source_ ? source_->constant(row) : 0.0; }

void BattleRemains::queue_presentation(const Value& cue) { presentations.push_back(cue); }

void BattleRemains::queue_sound_node(const std::string& source, double x, int64_t owner) {
  presentations.push_back({{"kind", "sound_node"}, {"source", source}, {"x", x}, {"owner", owner}});
}

}  // namespace tovel

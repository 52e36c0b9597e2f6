#pragma once
// The replay of a finished battle's leftovers: the finish hands over what is
// still moving (shots, traps, blade batches and rock windows, visual
// objects, the shake) and the main scene plays it out here in fixed steps,
// in a private run copy with its own generator and cue list, until nothing
// is left. The model is only read (its tables), never changed.
#include <cstdint>
#include <string>

#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "dungeon/VisualObjects.hpp"

namespace tovel {

class RuntimeState;

class BattleRemains final : public Dungeon::BattleHost {
 public:
  static constexpr double STEP = 0.02;
  static constexpr double SETTLE = 0.5;  // seconds after the last shake

  // What the finish of a run hands to the replay, as the cue "battle_remains".
  static Value packet(const RuntimeState& m);

  // Replaces any running replay; a packet whose generator texts are no
  // whole numbers starts none (and says so in the log).
  bool configure(const RuntimeState& m, const Value& packet);
  bool active() const { return !run_.empty(); }
  void advance(double delta);
  void clear();

  // Cues of the replayed steps, in order; the main scene plays and empties them.
  Value presentations = Value::array();
  double fraction() const { return fraction_; }

  // The host the hazard and visual rules run on.
  Value& dungeon() override { return run_; }
  const Value& dungeon() const override { return run_; }
  Rng& rng() override { return rng_; }
  const DataTables& data() const override;
  double number(std::string_view table, int64_t row, int64_t column) const override;
  double constant(int64_t row) const override;
  void queue_presentation(const Value& cue) override;
  void queue_sound_node(const std::string& source, double x, int64_t owner) override;
  void queue_sound_node(const std::string& source) { queue_sound_node(source, 750.0, 0); }
  double view_camera_offset() const override { return camera_; }
  double view_visible_width() const override { return visible_width_; }

 private:
  void step();

  Value run_ = Value::object();
  Rng rng_;
  const RuntimeState* source_ = nullptr;
  double camera_ = 0;
  double visible_width_ = 750;
  double fraction_ = 0;
};

}  // namespace tovel

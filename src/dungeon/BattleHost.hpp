#pragma once
// What the battle's hazard and visual steps need from whoever runs them: the
// live model during a run, or the remains replay after it (its own run copy,
// generator and cue list). Rules that serve both take a BattleHost.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Rng.hpp"
#include "base/Value.hpp"

namespace tovel {
class DataTables;
class RuntimeState;
}

namespace tovel::Dungeon {

class BattleHost {
 public:
  virtual ~BattleHost() = default;

  // Table look-ups, rows and columns from 1 (always the model's tables).
  virtual double number(std::string_view table, int64_t row, int64_t column) const = 0;
  virtual double constant(int64_t row) const = 0;
  virtual void queue_presentation(const Value& payload) = 0;
  // The model's cue defaults to x 375, the replay's to 750; callers pass x.
  virtual void queue_sound_node(const std::string& node, double x, int64_t owner = 0) = 0;

  virtual Value& dungeon() = 0;
  virtual const Value& dungeon() const = 0;
  virtual Rng& rng() = 0;
  // The dragged battle camera; NaN while the camera follows the action.
  virtual double view_camera_offset() const = 0;
  virtual double view_visible_width() const = 0;
  // The loaded data, for the battle contracts parsed with it.
  virtual const DataTables& data() const = 0;
};

// The live model as a battle host.
class ModelHost final : public BattleHost {
 public:
  explicit ModelHost(RuntimeState& model) : m_(model) {}

  double number(std::string_view table, int64_t row, int64_t column) const override;
  double constant(int64_t row) const override;
  void queue_presentation(const Value& payload) override;
  void queue_sound_node(const std::string& node, double x, int64_t owner = 0) override;
  Value& dungeon() override;
  const Value& dungeon() const override;
  Rng& rng() override;
  double view_camera_offset() const override;
  double view_visible_width() const override;
  const DataTables& data() const override;

  RuntimeState& model() const { return m_; }

 private:
  RuntimeState& m_;
};

}  // namespace tovel::Dungeon

#pragma once
// The battle presentation companions of the main scene: the party's run out
// of the camp, the replay of a finished battle's leftovers, the loot chests
// falling on the result screen. None of them is saved.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "dungeon/BattleRemains.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

class RuntimeState;
class GameAudio;

// Plays a positional node sound at x, heard from a camera x.
using FootstepSink = std::function<void(const std::string& node, double x, double camera)>;

// The warriors running from their camp spots off the right of the screen.
class BattleApproach {
 public:
  static constexpr double END_X = 1600.0;
  static constexpr double SPRITE_MARGIN = 128.0;
  static constexpr double REFERENCE_RUN = 815.0;
  static constexpr double CAMERA_X = 700.0;
  static constexpr double CAMERA_DURATION = 0.5;
  static constexpr double FRAME_INTERVAL = 0.06;
  static constexpr const char* FOOTSTEP = "A018-B00304";

  struct Runner {
    Vec2 start{};
    double end_x = 0;
    double speed = 1;
    double arrival = 0;
    int64_t role = 1;
    int64_t frames = 1;
    int64_t feet[2] = {-1, -1};
  };

  double age = 0;
  double duration = 0;
  double origin = 0;
  // By member uid, in member order.
  std::vector<std::pair<int64_t, Runner>> runners;

  void clear();
  void begin(RuntimeState& m, double camera_origin, double visible_right = END_X - SPRITE_MARGIN);
  bool active() const { return age < duration; }
  double camera(double at) const;
  Vec2 point(const Runner& runner, double at) const;
  std::string frame_key(const Runner& runner) const;
  const Runner* runner(int64_t uid) const;
  // Returns the part of delta the run-in did not use; footsteps go to the
  // sink when one is given (at most two per runner and call).
  double advance(double delta, const FootstepSink& footsteps = nullptr);
};

// The loot chests of a finished run falling into fifteen lanes.
class QuestChestView {
 public:
  static constexpr int64_t LANE_COUNT = 15;
  static constexpr double LANE_X_CAP = 726.0;
  static constexpr double GROUND_Y = 620.0;
  struct Slot {
    int64_t lane = 0;
    double x = 0;
    double born = 0;
  };
  struct Opened {
    int64_t iid = 0;
    Vec2 point{};
    std::string icon;
    double age = 0;
  };
  struct Row {
    int64_t iid = 0;
    Vec2 point{};
    Value item;
    bool landed = false;
  };

  double age = 0;
  std::map<int64_t, Slot> slots;
  std::vector<Opened> opened;

  static bool eligible(const RuntimeState& m);
  void clear();
  void sync(const RuntimeState& m);
  // True when the number of landed chests changed.
  bool step(const RuntimeState& m, double delta);
  Vec2 point(int64_t iid) const;
  int64_t landed_count(const RuntimeState& m) const;
  std::vector<Row> rows(const RuntimeState& m);
  void show_open(int64_t iid, Vec2 chest_point, const std::string& icon);
};

}  // namespace tovel

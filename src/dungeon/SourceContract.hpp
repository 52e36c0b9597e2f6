#pragma once
// The floor hazards' source contract (data/dungeon_source_contract.json):
// each hazard actor's size, shape, pictures and, for the illusions, how they
// animate and what they shoot; the schedules' timers, waits, clean-up bounds
// and landing effects. Parsed once with the loaded data and kept with it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Value.hpp"
#include "model/DataCheck.hpp"

namespace tovel {

class DataTables;

struct SourceClip {
  int64_t sequence = 0;
  std::vector<std::string> frames;
  double fps = 10.0;
  bool loop = false;
};

struct SourceSpawn {
  bool present = false;
  int64_t actor = 0;
  double x = 0, y = 0, rotation = 0;
};

// How an illusion animates and shoots.
struct SourceMotion {
  bool present = false;
  // Clip kind (idle, move, charge, attack, reverse) -> animation sequence.
  std::unordered_map<std::string, int64_t> clips;
  double fire_frame = 1, reverse_delay = 0, end_frame = 1;
  double fade_target = 1, fade_duration = 0;
  bool flip_positive = false, flip_negative = false;
  std::string sound_source;
  SourceSpawn unflipped, flipped;
  bool has(const std::string& kind) const { return clips.count(kind) > 0; }
  int64_t sequence(const std::string& kind) const;
};

struct SourcePoint {
  double x = 0, y = 0;
};
using SourcePolygon = std::vector<SourcePoint>;

struct SourceActor {
  int64_t id = 0;
  double width = 0, height = 0;
  bool circle = false;
  // Normalised to the actor's box; empty means the whole box.
  std::vector<SourcePolygon> polygons;
  std::string image;
  std::vector<SourceClip> animations;
  double rotation = 0;
  bool flip_x = false, visible = true;
  double alpha = 1;
  SourceMotion motion;
  // The first animation of a sequence, or nullptr.
  const SourceClip* clip(int64_t sequence) const;
};

struct SourceWait {
  double low = 0, high = 0, divisor = 1;
};

struct SourceRange {
  double low = 0, high = 0;
};

struct SourceDust {
  SourceRange x, y, direction;
};

struct SourceLanding {
  std::vector<SourceDust> dust;
  int64_t shake = 0;
  std::string sound_source;
};

struct SourceBounds {
  bool present = false;
  double min_x = 0, max_x = 0;
};

struct SourceContract {
  std::unordered_map<int64_t, SourceActor> actors;
  std::unordered_set<int64_t> behind_ground;
  double entry = 0, stone = 1, blade = 1, rock = 1, blade_window = 0, blade_spacing = 1, rock_window = 0;
  SourceWait spike_wait, spike_up_wait, rock_wait;
  SourceBounds stone_cleanup, shaman_cleanup;  // "106", "140"
  std::unordered_map<int64_t, SourceLanding> landings;
  double shaman_positive = 0, shaman_negative = 0;
  Value raw = Value::object();

  const SourceActor* find(int64_t id) const;
  static SourceContract parse(const Value& file);
};

namespace DungeonSource {

inline constexpr const char* FILE = "dungeon_source_contract.json";
inline constexpr int64_t HERO_BODY = 18;

const SourceContract& contract(const DataTables& data);

// The checks the rules need of the contract: hazard actors in range,
// positive sizes, divisors and frame rates, short windows, known shake
// kinds, bounds in order, and every actor the rules name with its clips.
DataCheck::Faults check(const Value& file);
void add_data_needs(DataCheck::Registry& registry);

}  // namespace DungeonSource
}  // namespace tovel

#pragma once
// The heroes of a running battle ranked by the damage they dealt: a side
// panel on tablets and desktop, and a bottom list for phones that the
// dungeon battle keeps switched off. The arena's duel view paints its own
// fighters with the same two row painters and name cells. Holds no state:
// the battle HUD hands in what it knows of the main scene.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.hpp"
#include "platform/Geometry.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::BattleRanking {

inline constexpr bool ENABLED = false;
inline constexpr size_t MAX_ROWS = 10;
inline constexpr Rect AREA{35, 705, 650, 550};
inline constexpr double BOTTOM_BAR_X = 245.0;
inline constexpr double BOTTOM_BAR_WIDTH = 425.0;
inline constexpr Color INK{0.603922f, 0.54902f, 0.458824f, 1};
inline constexpr Color DIM{0.352941f, 0.321569f, 0.266667f, 1};
inline constexpr Color BRIGHT{0.76f, 0.7f, 0.58f, 1};

struct Row {
  int64_t uid = 0;
  std::string name;
  double damage = 0;  // never below 0
  int64_t total = 0;  // damage rounded up
  int64_t dps = 0;    // per counted second, rounded up
  int64_t order = 0;  // place in the member list
  bool alive = false;
  std::optional<Color> bar_color;  // the duel colours its sides
};

// What the ranking reads of the main scene and the battle screens (the
// battle view's ranking_scene).
struct Scene {
  const RuntimeState* model = nullptr;
  bool tablet = false;
  bool desktop = false;
  bool live_game = false;
  std::string screen;
  std::string member_return_screen;
  Rect safe{0, 0, 750, 1334};
  bool foe_inspected = false;
  std::string mode = "total";  // the battle screens' battle_rank_mode: "total" or "dps"
};

// A hit target for the HUD to register: a member name (opens the member's
// sheet) or the bottom list's mode toggle.
struct Target {
  std::string id;
  Rect rect;
  int64_t uid = 0;
  bool toggle = false;
};

// The warriors with a unit in the run, highest damage first (ties keep the
// member order), at most MAX_ROWS.
std::vector<Row> entries(const RuntimeState& m);

bool tablet_visible(const Scene& scene);
Rect tablet_layout(Rect safe);
Rect tablet_rect(const Scene& scene);
Rect tablet_name_rect(Vec2 origin, size_t index);
Rect bottom_name_rect(size_t index);
bool visible(const Scene& scene);
// "total" <-> "dps"; the HUD rebuilds its targets and redraws after.
void toggle(std::string& mode);
// The targets of the panel or the bottom list; none while neither shows.
std::vector<Target> build(const Scene& scene);
void draw_tablet(Canvas& canvas, const Scene& scene);
void draw(Canvas& canvas, const Scene& scene);

void draw_tablet_rows(Canvas& canvas, FontSlot font, Rect panel, const std::vector<Row>& rows);
void draw_bottom_rows(Canvas& canvas, FontSlot font, const std::vector<Row>& rows,
                      const std::string& mode = "total");

}  // namespace tovel::BattleRanking

#pragma once
// The wish shrine's screen (route "sanctuary"), painted and bound for the
// camp view: a wish page to choose, pay for, cancel and claim a wish, and a
// prayer page that previews the next tower floor. Switched off in this
// build: the shrine's records run, its screen does not open.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

class MainScene;

namespace SanctuaryUI {

inline constexpr bool ENABLED = false;
// Whether the screen is on: ENABLED, unless a test switched it.
bool enabled();
void set_enabled_for_test(bool on);

inline constexpr Rect ENTRY{458, 792, 100, 50};
inline constexpr Rect BACK{89.5, 1272, 461, 48};
inline constexpr Rect WISH_TAB{89.5, 856, 220, 55};
inline constexpr Rect PRAYER_TAB{330.5, 856, 220, 55};
inline constexpr Rect CANCEL{89.5, 1198, 220, 55};
inline constexpr Rect CLAIM{330.5, 1198, 220, 55};
inline constexpr Rect REFRESH{89.5, 1198, 461, 55};
inline constexpr int64_t PER_PAGE = 3;
inline constexpr Rect row_rect(int64_t i) { return {89.5, 982 + 58.0 * static_cast<double>(i), 461, 52}; }

// What the screen keeps while it is open.
struct ShrineView {
  std::string mode = "wish";
  int64_t page = 0;
  Value preview = Value::object();
};

void build(MainScene& s);
void draw(MainScene& s);
void switch_mode(MainScene& s, const std::string& mode);
void act(MainScene& s, const std::string& action, int64_t id);
void page(MainScene& s, int direction);
void donate_dialog(MainScene& s, const Value& item);
// The choices of the page: wish targets without a wish, else donations.
Value choices(MainScene& s);
int64_t last_page(MainScene& s);

}  // namespace SanctuaryUI
}  // namespace tovel

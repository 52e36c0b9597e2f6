#pragma once
// The material mixer's presentation: open or not, the timed mix, the gold
// tap and hold, and the result's age. Kept beside the bag's view, read by
// the shell where a press or a screen change must end a hold.
#include <cstdint>
#include <string>
#include <vector>

namespace tovel {

struct MixerScreenState {
  // What the smith says after a top gold upgrade.
  static inline const std::vector<std::string> GOLD_CELEBRATION_LINES = {
      "真是幸运女神降临！她还给铁砧点了个赞。",   "铁匠刚才擦了擦眼睛，又把数字数了一遍。",
      "连魔王都停下来问，今天是你过生日吗？",     "铁砧说它这辈子没见过这么顺眼的数字。",
      "幸运女神说这是手艺。她把骰子藏起来了。", "幸运女神亲自来敲了最后一锤。铁匠申请放一天假。"};
  static constexpr double MIXER_WINDUP = 0.5;
  static constexpr double MIXER_DURATION = 1.5;
  static constexpr double GOLD_TAP_DURATION = 1.0;
  static constexpr double GOLD_REPEAT_INTERVAL = 0.25;
  bool mixer_open = false;
  double mixer_material_elapsed = -1.0;
  double mixer_hold_elapsed = 0.0;
  bool mixer_gold_pressed = false;
  bool mixer_gold_attempted = false;
  bool mixer_gold_blocked = false;
  int64_t mixer_gold_single_id = 0;
  double mixer_result_age = 0.25;

  // A timed mix runs, a gold tap is pending or the button is held.
  bool busy() const { return mixer_material_elapsed >= 0 || mixer_gold_single_id > 0 || mixer_gold_pressed; }
};

}  // namespace tovel

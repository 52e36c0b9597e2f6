#pragma once
// The material mixer's presentation: open or not, the gold-upgrade hold and
// the result's age.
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
  double mixer_hold_elapsed = 0.0;
  bool mixer_gold_pressed = false;
  double mixer_result_age = 0.25;
};

}  // namespace tovel

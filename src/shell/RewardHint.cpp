// The hint over a held reward cell: what the reward is and how much of it.
// Commissions, the offline report and the letters share it.
#include "heroes/Gear.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void MainScene::draw_reward_hint(const Value& reward) {
  if (!model || !reward.is_object() || reward.empty()) return;
  constexpr Rect STRIP{87.5, 565.5, 575, 77};
  const int64_t id = get_int(reward, "id");
  const double amount = get_real(reward, "amount");
  const std::string count = id == 1 ? TextFormat::gold(amount) : source_amount(amount);
  nine_panel("msgbox_5", STRIP);
  text(Gear::template_name(*model, id) + " x" + count, STRIP.x + 20, STRIP.y + STRIP.h / 2, 24, palette::DIM,
       STRIP.w - 40, ALIGN_CENTER);
}

}  // namespace tovel

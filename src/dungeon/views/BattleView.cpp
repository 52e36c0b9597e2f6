#include "dungeon/views/BattleView.hpp"

#include "dungeon/views/BattleScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void BattleView::on_enter(const std::string& from, const std::string& to) {
  if (!ui || to != "dungeon_result") return;
  // Back from the bag, the result screen carries on where it was.
  if (from == "inventory" && ui->inventory_parent_screen == "dungeon_result") return;
  // A new result starts from the coins the run already holds.
  double picked = 0;
  if (ui->model) {
    for (const Value& coin : get_array(ui->model->dungeon, "coin_rewards")) {
      if (get_bool(coin, "claimed")) picked += get_real(coin, "amount");
    }
  }
  BattleScreenState& b = ui->state<BattleScreenState>();
  b.battle_result_age = 0;
  b.battle_result_walk = Value();
  b.battle_auto_exit_tried = false;
  b.battle_coin_total = b.battle_coin_display = picked;
  b.battle_coin_notice = 0;
  b.coin_sweep = Value::object();
  b.battle_coin_pickups = Value::array();
  b.battle_coin_landings = Value::array();
  b.coin_pointer_active = false;
}

}  // namespace tovel

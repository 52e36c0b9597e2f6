// The run's coins on the result screen: where each falls and lands, the
// pickups flying off, the running total's notice, and the sweep paid in
// before a save.
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "camp/views/CampScreenState.hpp"
#include "dungeon/CoinRewards.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

// A coin counts as waiting until its token is a key in the sweep, so coins swept but not yet paid
// no longer hold up the exit. With coins 4 and 5 pending and only "4" in the sweep, the answer is
// true.
bool BattleView::battle_coins_waiting() const {
  if (!ui || !ui->model) return false;
  const Value& sweep = ui->state<BattleScreenState>().coin_sweep;
  for (const Value& coin : CoinRewards::pending(*ui->model)) {
    if (!has(sweep, std::to_string(get_int(coin, "token")))) return true;
  }
  return false;
}

// Takes the age from the screen's clock and the coin's token at each call, so no per-coin timer
// has to be stored or advanced.
double BattleView::battle_coin_age(const Value& coin) const {
  return CoinPresentation::age(ui->state<BattleScreenState>().battle_result_age, get_int(coin, "token"));
}

bool BattleView::battle_coin_landed(const Value& coin) const {
  return battle_coin_age(coin) >= CoinPresentation::impact_at();
}

// The coin's x is stored in MainScene::W units and stretched over the safe rect: an x of half W
// falls in the middle of the safe width, whatever the display. The y depends on the coin's age
// alone.
Vec2 BattleView::battle_coin_point(const Value& coin) const {
  const Rect safe = ui->safe_screen_rect();
  return {safe.x + get_real(coin, "x") / MainScene::W * safe.w, CoinPresentation::y_at(battle_coin_age(coin))};
}

void BattleView::show_coin_pickup(const Value& coin) {
  const int64_t token = get_int(coin, "token");
  const Vec2 at = battle_coin_point(coin);
  // Spreads pickups over 0 to 200 by token, the same way each time. Token 3 gives 219 % 201 = 18.
  // The second + 201 and % 201 keep a negative token in range: -1 gives -73, then 128.
  const int64_t spread = ((token * 73) % 201 + 201) % 201;
  // Smaller y is higher on the screen, so the minimum makes the pickup rise by at least 80 even
  // when the coin already lies near its target height.
  const double to_y = std::min(at.y - 80, static_cast<double>(MainScene::H) - (800 + static_cast<double>(spread)));
  // The pickup holds its own copy of the start point and spin age, so it can fly on after the coin
  // itself has been swept and paid.
  ui->state<BattleScreenState>().battle_coin_pickups.push_back(Value{
      {"token", token}, {"x", at.x}, {"from_y", at.y}, {"to_y", to_y}, {"spin_age", battle_coin_age(coin)}, {"age", 0.0}});
}

// True means no swept coin is left unpaid, which includes having no finished run or an empty
// sweep. False means the payment failed; the sweep is then kept so that a later call can try
// again.
bool BattleView::commit_swept_coins() {
  if (!ui || !ui->model || get_text(ui->model->dungeon, "state") != "finished") return true;
  RuntimeState& model = *ui->model;
  BattleScreenState& b = ui->state<BattleScreenState>();
  std::vector<int64_t> tokens;
  for (const auto& [token, amount] : b.coin_sweep.items()) {
    (void)amount;
    // Sweep keys must be decimal integers, as collect_coin_stroke writes them; stoll throws on
    // other text.
    tokens.push_back(std::stoll(token));
  }
  if (tokens.empty()) return true;
  bool any_pending = false;
  for (const Value& coin : CoinRewards::pending(model)) {
    any_pending = any_pending || has(b.coin_sweep, std::to_string(get_int(coin, "token")));
  }
  // Coins already paid leave nothing to commit.
  if (any_pending && !CoinRewards::collect(model, tokens, false)) return false;
  // Emptied only after a successful payment, because update_battle_coin_notice adds the sweep on
  // top of the amount already picked.
  b.coin_sweep = Value::object();
  return true;
}

// Shows paid and swept coins as one sum. A rise in that sum restarts the five-second notice, and
// the displayed number climbs towards it only while the notice lasts.
void BattleView::update_battle_coin_notice(double delta) {
  BattleScreenState& b = ui->state<BattleScreenState>();
  double picked = CoinRewards::picked_amount(*ui->model);
  for (const auto& [token, amount] : b.coin_sweep.items()) {
    (void)token;
    picked += as_real(amount);
  }
  if (picked > b.battle_coin_total) {
    b.battle_coin_total = picked;
    b.battle_coin_notice = 5.0;
  }
  if (b.battle_coin_notice > 0) {
    b.battle_coin_notice = std::max(0.0, b.battle_coin_notice - delta);
    // Closes a share of the gap that grows with the frame time: a gap of 60 at delta 0.05 moves 60
    // * 0.3 = 18. Treating the gap as at least 1 stops the climb from slowing without end, and the
    // min below prevents overshoot.
    const double step = std::max(1.0, picked - b.battle_coin_display) * std::min(1.0, 6 * std::max(0.0, delta));
    b.battle_coin_display = std::min(picked, b.battle_coin_display + step);
  }
}

void BattleView::advance_coin_presentation(double delta) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  if (get_text(s.model->dungeon, "reason") == "retreat") return;
  // Survivors are moved into a fresh array instead of erased in place, so the loop never changes
  // the length of the list it walks.
  Value kept = Value::array();
  for (Value& pickup : b.battle_coin_pickups) {
    const double age = get_real(pickup, "age") + std::max(0.0, delta);
    if (age >= CoinPresentation::PICKUP_LIFETIME) continue;
    pickup["age"] = age;
    kept.push_back(std::move(pickup));
  }
  b.battle_coin_pickups = std::move(kept);
  for (const Value& coin : CoinRewards::pending(*s.model)) {
    const std::string token = std::to_string(get_int(coin, "token"));
    if (has(b.battle_coin_landings, token) || !battle_coin_landed(coin)) continue;
    // Records the landing so that the sound plays once per token, although the coin stays pending
    // in later frames.
    b.battle_coin_landings[token] = true;
    play_result_node("A067-B00006");
  }
}

// The cue is logged even when there is no audio device object or model; only playback depends on
// them.
void BattleView::play_result_node(const std::string& node) {
  MainScene& s = *ui;
  Value cue{{"kind", "sound_node"}, {"source", node}, {"x", 375.0}};
  s.audio.ui_sound_log.push_back(cue);
  if (s.audio.game_audio && s.model) s.audio.game_audio->receive(*s.model, cue);
}

// ---------------------------------------------------------------- sweeping

bool BattleView::collect_coin_stroke(Vec2 from, Vec2 to) {
  if (!ui || !ui->model) return false;
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  bool picked = false;
  for (const Value& coin : CoinRewards::pending(*s.model)) {
    const std::string token = std::to_string(get_int(coin, "token"));
    // A coin still in the air cannot be picked, and each is swept once.
    if (has(b.coin_sweep, token) || !battle_coin_landed(coin)) continue;
    const Vec2 at = battle_coin_point(coin);
    // Tests the whole segment, so a fast swipe still takes coins between two pointer positions.
    // Equal ends make it a tap at one point.
    if (!CoinPresentation::stroke_hits({at.x, at.y}, {from.x, from.y}, {to.x, to.y})) continue;
    const double amount = get_real(coin, "amount");
    // Only the screen's sweep changes here. The model is paid later through commit_swept_coins,
    // and the key also stops this coin from being swept twice.
    b.coin_sweep[token] = amount;
    show_coin_pickup(coin);
    b.battle_coin_total += amount;
    picked = true;
  }
  if (picked) {
    // Swept coins show at once instead of counting up. As the total was raised in the loop, the
    // next notice update finds no new rise from them.
    b.battle_coin_display = b.battle_coin_total;
    b.battle_coin_notice = 5.0;
    // One sound for the whole stroke, however many coins it took.
    play_result_node(CoinRewards::PICKUP_SOUND);
  }
  return picked;
}

bool BattleView::coin_input(const InputEvent& event, Vec2 point) {
  if (!ui) return false;
  MainScene& s = *ui;
  if (!s.live_game || s.screen != "dungeon_result" || s.modal_open()) return false;
  // A retreat's result takes no pointer input.
  if (get_text(s.model->dungeon, "reason") == "retreat") return false;
  BattleScreenState& b = s.state<BattleScreenState>();
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  Vec2 previous = point;
  // Rebuilds where the pointer was before this event. The subtraction is done in display units and
  // the result converted, so both ends of the stroke are canvas points.
  if (motion) {
    Vec2 before = s.display_layout.to_canvas({motion->position.x - motion->relative.x,
                                            motion->position.y - motion->relative.y});
    previous = before;
  }
  // Hits a 48 by 30 box centred on the chest's point and returns its iid, with 0 standing for no
  // chest.
  auto on_landed_chest = [&](Vec2 p) -> int64_t {
    for (const QuestChestView::Row& row : b.quest_chests.rows(*s.model)) {
      if (row.landed && Rect{row.point.x - 24, row.point.y - 15, 48, 30}.contains(p)) return row.iid;
    }
    return 0;
  };
  if (motion && !motion->held(MouseButton::Left)) {
    bool hovering = !motion->from_touch && s.pointer.ui_touches.empty() && !s.pointer.ui_pointer_down;
    if (!hovering) return false;
    s.state<CampScreenState>().quest_chest_hover = on_landed_chest(point);
    // A mouse passing over landed coins takes them with no button held. Touch motion was turned
    // away above.
    return collect_coin_stroke(previous, point);
  }
  if (button && button->button == MouseButton::Left && !button->pressed) {
    if (!b.coin_pointer_active) return false;
    b.coin_pointer_active = false;
    // Covers the last stretch from the stored pointer to the release point, which may not have had
    // a motion event of its own.
    if (!s.pointer.ui_pointer_cancelled) collect_coin_stroke(b.coin_pointer, point);
    const bool swept = static_cast<int64_t>(b.coin_sweep.size()) > b.coin_sweep_start_count;
    // A press that took no coin counts as a tap to leave. If the sweep held 3 coins at the press
    // and still holds 3 now, it was such a tap; with 4 the run stays open.
    if (!swept && !s.pointer.ui_pointer_cancelled && battle_result_press_ready() && !battle_result_has_manual_exit()) {
      finish_dungeon();
    }
    return true;
  }
  bool press = button && button->button == MouseButton::Left && button->pressed;
  bool drag = motion && motion->held(MouseButton::Left);
  if (!press && !drag) return false;
  // Comes before the chest and ground checks, so once the coins are gone a press anywhere leaves,
  // provided the delay has passed and no exit button is offered.
  if (press && battle_result_press_ready() && !battle_result_has_manual_exit() && !battle_coins_waiting()) {
    finish_dungeon();
    return true;
  }
  // A press on a landed chest is the chest's.
  if (press && on_landed_chest(point) != 0) return false;
  if (press && point.y > BattleScreenState::COIN_GROUND_Y + 19.5) return false;
  // Relies on the pointer state having been updated for this event already: ui_pointer_down must
  // be set before the press arrives here.
  if (press && s.pointer.ui_pointer_down && !s.pointer.ui_pointer_cancelled) {
    b.coin_pointer_active = true;
    b.coin_sweep_start_count = static_cast<int64_t>(b.coin_sweep.size());
  } else if (drag && !b.coin_pointer_active && s.pointer.ui_pointer_down && !s.pointer.ui_pointer_cancelled && s.pointer.ui_pointer_control.empty()) {
    // A held drag may start a sweep without a press of its own, but not when a control owns the
    // pointer, or dragging from a button would pick coins.
    b.coin_pointer_active = true;
    b.coin_sweep_start_count = static_cast<int64_t>(b.coin_sweep.size());
  }
  // Kept for the release stroke and for advance_result_screen, which sweeps at this point while
  // the finger rests.
  b.coin_pointer = point;
  if (!b.coin_pointer_active || s.pointer.ui_pointer_cancelled) return false;
  return collect_coin_stroke(drag ? previous : point, point);
}

}  // namespace tovel

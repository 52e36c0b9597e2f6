/*
 * Draws the battle's heads-up display, the foe and hero panels and the result overlay, and binds
 * the presses that go with them. paint and bind_primary both branch on the dungeon_result screen,
 * and both take their rectangles, chest rows and ranking scene from shared helpers, so a change to
 * one usually needs the other. The run itself is read from the model, while ages, coins and
 * selections come from BattleScreenState. on_enter has to run before a new result is painted,
 * because it resets the clocks and totals that the overlay reads.
 */
#include "dungeon/views/BattleView.hpp"

#include <algorithm>
#include <cmath>

#include "dungeon/DamageRanking.hpp"
#include "base/Utf8.hpp"
#include "dungeon/BattleAttack.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleMood.hpp"
#include "dungeon/CoinRewards.hpp"
#include "heroes/AttributeSources.hpp"
#include "heroes/Growth.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "camp/views/CampScreenState.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";

// Looks up a row of the interface text table in the player's language, language 0 when none is
// set. The model must exist.
std::string ui_text(MainScene& ui, int64_t row) {
  return TextFormat::localized(ui.model->data(), get_int(ui.model->settings, "language", 0), UI_TEXTS, row);
}

// Strips spaces, tabs and newlines from both ends, the back first. A text of blanks alone is
// emptied by that first pass and comes back empty.
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
  size_t a = 0;
  while (a < s.size() && (s[a] == ' ' || s[a] == '\n' || s[a] == '\t')) ++a;
  return s.substr(a);
}

}  // namespace

// Relies on a BattleView being registered under "Battle" before the first call.
BattleView& BattleView::of(MainScene& ui) { return *dynamic_cast<BattleView*>(ui.feature_view("Battle")); }

// Prepares the result screen only; entering any other screen leaves the state as it was. The
// fragments are not reset here, since they expire through advance_result_fragments.
void BattleView::on_enter(const std::string& from, const std::string& to) {
  if (!ui || to != "dungeon_result") return;
  // Back from the bag, the result screen carries on where it was, its
  // chests landed at once.
  if (from == "inventory" && ui->inventory_parent_screen == "dungeon_result") {
    BattleScreenState& b = ui->state<BattleScreenState>();
    // Steps the chests to the age kept from before the bag was opened, which puts them back on the
    // ground without a second fall.
    if (ui->model) b.quest_chests.step(*ui->model, b.battle_result_age);
    return;
  }
  // A new result starts from the coins the run already holds.
  const double picked = ui->model ? CoinRewards::picked_amount(*ui->model) : 0.0;
  BattleScreenState& b = ui->state<BattleScreenState>();
  // The walk, the banners and the coin notice are all timed from this age or started afresh, so
  // these fields must be reset together.
  b.battle_result_age = 0;
  b.battle_result_walk.reset();
  b.battle_auto_exit_tried = false;
  // Total and display start equal, so coins picked up earlier are not counted up again on screen.
  b.battle_coin_total = b.battle_coin_display = picked;
  b.battle_coin_notice = 0;
  b.coin_sweep = Value::object();
  b.battle_coin_pickups = Value::array();
  b.battle_coin_landings = Value::object();
  b.coin_pointer_active = false;
}

// Paints the overlay that suits the screen; without a model there is nothing to read and nothing
// is drawn.
void BattleView::paint() {
  if (!ui || !ui->model) return;
  if (ui->screen == "dungeon_result") {
    draw_battle_result();
  } else {
    draw_battle_hud();
  }
}

// Registers the press targets for the current screen and returns true on each path, even when it
// binds nothing.
bool BattleView::bind_primary() {
  if (!ui || !ui->model) return true;
  MainScene& s = *ui;
#ifdef TOVEL_DEV_TOOLS
  if (s.dev_runs.preview && s.screen == "battle") {
    preview_views::bind_action(s);
    return true;
  }
#endif
  if (s.screen == "dungeon_result") {
    for (const QuestChestView::Row& row : s.state<BattleScreenState>().quest_chests.rows(*s.model)) {
      if (!row.landed) continue;
      // Copied out because the callbacks run later, when the row may be gone. They look the chest
      // up again by this id.
      const int64_t iid = row.iid;
      // Matches the 48 by 30 box that draw_battle_result paints at the same point.
      const Rect r{row.point.x - 24, row.point.y - 15, 48, 30};
      HitOptions o;
      o.fixed = true;
      // Pressing only marks the chest, which makes draw_battle_result show the arrow above it; the
      // claim is made by the other callback.
      o.on_pressed = [&s, iid] { s.state<CampScreenState>().quest_chest_hover = iid; };
      s.hit("quest_chest_" + std::to_string(iid), r, [this, iid] { open_quest_chest(iid); }, std::move(o));
    }
    // The same test and region decide whether draw_battle_result paints the button, so target and
    // picture appear together.
    if (battle_result_has_manual_exit()) {
      s.hit("dungeon_finish", region("ClaimAndExit"), [this] { finish_dungeon(); }, {.fixed = true});
    }
    return true;
  }
  // No target at all while the timeout settles or a flight holds the camera.
  if (!Dungeon::accepts_commands(*s.model) || battle_escape_focus(s)) return true;
  s.add_scene_controls();
  s.add_battle_controls();
  // Built from the same ranking_scene that the display draws from, so the targets follow the rows'
  // layout and the current mode.
  for (const BattleRanking::Target& t : BattleRanking::build(ranking_scene())) {
    if (t.toggle) {
      s.hit(t.id, t.rect, [&s] {
        // The mode changes both the labels and their order, so the targets are rebuilt and the
        // interface redrawn.
        BattleRanking::toggle(s.state<BattleScreenState>().battle_rank_mode);
        s.rebuild();
        s.invalidate_ui();
      });
    } else {
      // Keeps the uid, not an index, because the member order may change before the press. The
      // index is looked up then, and a member who is gone makes the press do nothing.
      const int64_t uid = t.uid;
      s.hit(t.id, t.rect, [&s, uid] {
        const int64_t index = s.model->member_index(uid);
        if (index < 0) return;
        s.model->selected_member = index;
        s.go("party", "battle");
      });
    }
  }
  return true;
}

// Measured from the safe area, the damage rate from its left edge and the countdown from its
// right. With a safe area from 0 to 750 and y at 40, they stand at (30, 94) and (715, 104).
Value BattleView::battle_hud_anchors() const {
  Rect safe = ui->safe_screen_rect();
  return Value{{"dps", Value::array({safe.x + 30, safe.y + 54})},
               {"countdown", Value::array({safe.right() - 35, safe.y + 64})}};
}

// Draws the floor, likes and clock first, then either the timeout banner alone or the ranking and
// foe panel.
void BattleView::draw_battle_hud() {
  MainScene& s = *ui;
  const Value& run = s.model->dungeon;
  const Rect safe = s.safe_screen_rect();
  const std::string mode = get_text(run, "mode", "tower");
  if (mode == "tower" && has(run, "floor")) {
    s.text(TextFormat::replace_values("第 %d 层", {get_int(run, "floor")}), safe.x + safe.w / 2 - 125, safe.y + 54, 32,
           palette::INK, 250, MainScene::ALIGN_CENTER);
  }
  if (battle_likes_visible()) {
    s.text("已点赞 " + std::to_string(BattleMood::like_count(*s.model)), safe.x + 30, safe.bottom() - 40, 28,
           palette::DIM, 465);
  }
  const Value& clock = get_object(run, "clock");
  // Quests show neither the damage rate nor the countdown, and other modes show them only once the
  // clock has started.
  if (get_bool(clock, "started") && mode != "quest") {
    const Value anchors = battle_hud_anchors();
    const Value& dps = get(anchors, "dps");
    s.text(s.source_amount(static_cast<double>(BattleClock::dps(*s.model))) + ui_text(s, 55), as_real(get(dps, 0)),
           as_real(get(dps, 1)), 28, palette::DIM, 465);
    if (BattleClock::has_deadline(*s.model)) {
      const Value& at = get(anchors, "countdown");
      s.battle_number(std::to_string(to_int(BattleClock::remaining(*s.model))), {as_real(get(at, 0)), as_real(get(at, 1))},
                      64, palette::DIM, MainScene::ALIGN_RIGHT);
    }
  }
  // While the timeout settles, the banner replaces the ranking and foe panel. Its age counts from
  // two seconds before the due time: due at 62 and now 60.5 gives an age of 0.5.
  if (BattleClock::pending(*s.model)) {
    s.notices.draw_notice_banner(Messages::render(*s.model, 21),
                         get_real(run, "elapsed") - get_real(clock, "timeout_due") + 2.0);
    return;
  }
  const BattleRanking::Scene ranking = ranking_scene();
  // The tablet part is drawn whether or not a foe is inspected; the ranking below gives way to the
  // foe panel.
  BattleRanking::draw_tablet(s.canvas_target(), ranking);
  const Value foe = inspected_foe();
  if (!foe.is_null() && !foe.empty()) {
    draw_battle_foe(foe);
  } else {
    BattleRanking::draw(s.canvas_target(), ranking);
  }
}

void BattleView::draw_battle_foe(const Value& enemy) {
  MainScene& s = *ui;
  const Value& run = s.model->dungeon;
  const Rect box = foe_screen_rect(enemy);
  const Value& frames = get_array(get(s.ui_routes, "member_selection"), "arrow_frames");
  if (!frames.empty()) {
    const auto n = static_cast<int64_t>(frames.size());
    // Ten frames a second, wrapped to the list length: at 1.35 seconds with four frames, 13 gives
    // frame 1. The second remainder keeps the index in range even for a negative time.
    const int64_t i = ((static_cast<int64_t>(std::floor(s.elapsed * 10)) % n) + n) % n;
    s.sprite(as_text(frames[static_cast<size_t>(i)]), box.x + box.w / 2 - 7.5, 648);
  }
  s.sprite("kulou", 44, 712);
  const int64_t language = get_int(s.model->settings, "language", 0);
  const int64_t id = get_int(enemy, "id");
  s.text(TextFormat::localized(s.model->data(), language, Dungeon::ENEMIES, id), 95, 729, 32, palette::INK, 450);
  // In the tower the label shows the floor number; other modes show the foe's own level.
  const std::string level = get_text(run, "mode", "tower") == "tower"
                                ? TextFormat::replace_values(ui_text(s, 240), {get_int(run, "floor")})
                                : ui_text(s, 46) + std::to_string(to_int(get_real(enemy, "level")));
  s.text(level, 535, 731, 28, palette::DIM, 145, MainScene::ALIGN_RIGHT);
  s.sprite("bar_wide_frame", 87, 772);
  const double hp = get_real(enemy, "hp"), max_hp = get_real(enemy, "max_hp");
  // A maximum below 1 counts as 1, which avoids dividing by zero, and the clamp keeps the fill
  // inside its frame. With 300 of 1200 health the fill is 145 wide.
  const double ratio = std::clamp(hp / std::max(1.0, max_hp), 0.0, 1.0);
  if (ratio > 0) s.sprite("bar_wide_fill", 93, 778, 580 * ratio, 28);
  // Rounded up, so a foe with a fraction of a point left does not read as 0.
  s.text(s.source_amount(std::ceil(hp)) + "/" + s.source_amount(std::ceil(max_hp)), 89, 793, 28, palette::BATTLE_BRIGHT,
         592, MainScene::ALIGN_CENTER);
  // Evasion is held in hundredths of a percent and rounded up: 1250 shows as 13%.
  s.text("物防" + s.source_amount(std::ceil(get_real(enemy, "defense"))) + "，魔防" +
             s.source_amount(std::ceil(get_real(enemy, "magic_defense"))) + "，闪避" +
             s.source_amount(std::ceil(get_real(enemy, "evasion") / 100)) + "%",
         95, 889, 28, palette::INK, 585);
  const Value& effects = get_array(run, "effects");
  const Value& affixes = s.model->table(Dungeon::AFFIXES);
  // The effect whose id equals the size of the affix table gets the second bar and darker ink.
  // Without a table, -1 stands in for that id.
  const int64_t special = affixes.is_array() ? static_cast<int64_t>(affixes.size()) : -1;
  // At most eight effects are listed, 38 apart from y 951 to 1217; further ones are not shown.
  for (size_t i = 0; i < effects.size() && i < 8; ++i) {
    const double y = 951 + 38 * static_cast<double>(i);
    const int64_t affix = get_int(effects[i], "id");
    const bool is_special = affix == special;
    s.sprite(is_special ? "bar_2" : "bar_1", 89, y - 19, 582, 38);
    const std::string label = TextFormat::localized(s.model->data(), language, Dungeon::AFFIXES, affix) + "+" +
                              std::to_string(get_int(effects[i], "level")) + "，" +
                              TextFormat::localized(s.model->data(), language, Dungeon::AFFIXES, affix, 3, 4);
    s.text(label, 134, y, 28, is_special ? palette::INK : palette::DIM, 548);
  }
  const std::vector<Value> pool = battle_selection_pool();
  const auto n = static_cast<int64_t>(pool.size());
  const int64_t inspected = s.state<BattleScreenState>().inspected_foe_uid;
  // One dot for each foe in the selection pool, with the inspected one lit. battle_foe_tab places
  // each dot from its index and the pool size.
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(pool[static_cast<size_t>(i)], "uid");
    draw_battle_dot(battle_foe_tab(i, n, uid), uid == inspected);
  }
}

void BattleView::draw_battle_dot(Rect rect, bool selected) {
  ui->sprite(selected ? "touch_point_1" : "touch_point_0", rect.x, rect.y, 30, 30);
}

// Layers the result overlay from the coins up to the claim button, so later steps cover earlier
// ones.
void BattleView::draw_battle_result() {
  MainScene& s = *ui;
  const Value& run = s.model->dungeon;
  const BattleScreenState& b = s.state<BattleScreenState>();
  // Coins on the ground or falling, then the ones flying up after a sweep.
  if (get_text(run, "reason") != "retreat") {
    for (const Value& coin : CoinRewards::pending(*s.model)) {
      // A swept coin is left out here because it is drawn among the pickups instead.
      if (has(b.coin_sweep, std::to_string(get_int(coin, "token")))) continue;
      const double age = battle_coin_age(coin);
      // A negative age means that the coin has not begun to fall yet.
      if (age < 0) continue;
      const Vec2 at = battle_coin_point(coin);
      s.sprite("gold_" + std::to_string(CoinPresentation::frame_at(age)), at.x - CoinPresentation::BOX_W / 2,
               at.y - CoinPresentation::BOX_H / 2, CoinPresentation::BOX_W, CoinPresentation::BOX_H);
    }
  }
  for (const Value& pickup : b.battle_coin_pickups) {
    const CoinPresentation::Point at = CoinPresentation::pickup_point(pickup);
    const double age = get_real(pickup, "age");
    const auto alpha = static_cast<float>(1 - std::clamp(age, 0.0, 1.0));
    // Adding the spin age lets the coin go on turning from the frame it had when it was swept up.
    s.sprite("gold_" + std::to_string(CoinPresentation::frame_at(get_real(pickup, "spin_age") + age)),
             at.x - CoinPresentation::BOX_W / 2, at.y - CoinPresentation::BOX_H / 2, CoinPresentation::BOX_W,
             CoinPresentation::BOX_H, WHITE.with_alpha(alpha));
  }
  // 3. Chests.
  for (const QuestChestView::Row& row : s.state<BattleScreenState>().quest_chests.rows(*s.model)) {
    s.sprite("box_2_0", row.point.x - 24, row.point.y - 15, 48, 30);
    if (row.landed && s.state<CampScreenState>().quest_chest_hover == row.iid) {
      s.sprite("jiantou", row.point.x - 7.5, 648);
    }
    // Only items of equipment level 5 and above get their name shown.
    if (equipment_level(s, row.item) >= 5) {
      draw_equipment_label(s, row.item, item_display_name(s, row.item), 80, 630, 24, 590, MainScene::ALIGN_CENTER);
    }
  }
  // 4. Opened chests.
  for (const QuestChestView::Opened& o : b.quest_chests.opened) {
    // Full opacity for the first half second, then gone by one second: at age 0.75 it is 0.5. Lid
    // and icon fade together while the icon rises by 35 units a second.
    const float alpha = static_cast<float>(std::clamp(2 - 2 * o.age, 0.0, 1.0));
    s.sprite("box_2_1", o.point.x - 24, 596, 48, 39, WHITE.with_alpha(alpha));
    s.sprite(o.icon, o.point.x - 16, 570 - 35 * o.age, 32, 32, WHITE.with_alpha(alpha));
  }
  // 5. The coin notice.
  if (b.battle_coin_notice > 0) {
    s.text(trim(ui_text(s, 1)), 0, 167, 28, palette::DIM, MainScene::W, MainScene::ALIGN_CENTER);
    s.battle_number("+" + s.source_amount(std::round(b.battle_coin_display)), {375, 213}, 40, palette::INK);
  }
  // 6. The outcome banner.
  const bool delayed = BattleOutcome::press_delay(run) >= 0;
  // A delayed outcome loses its banner once the departure starts. Any other outcome keeps it
  // during the departure, but only for the first 1.5 seconds of banner age.
  if (b.battle_departure_age < 0 || !delayed) {
    const int64_t n = BattleOutcome::notice(run);
    double a = b.battle_result_age;
    // The victory banner waits half a second, since a negative age is not drawn.
    if (n == 2) a -= 0.5;
    // Starts two seconds in, which is the age the display's timeout banner has at the due time, so
    // the banner carries on without playing its entrance again.
    if (n == 21) a += 2.0;
    if (n > 0 && a >= 0 && (delayed || a < 1.5)) s.notices.draw_notice_banner(Messages::render(*s.model, n), a);
    const double reward = b.battle_result_age - 1.0;
    // A won quest shows a second banner while the result's age is between 1.0 and 2.5 seconds.
    if (get_text(run, "mode") == "quest" && n == 2 && reward >= 0 && reward < 1.5) {
      s.notices.draw_notice_banner(Messages::render(*s.model, 63), reward);
    }
  }
  // 7. The claim button.
  if (battle_result_has_manual_exit()) {
    // The label tells the player when loot does not fit and the rest will be sent on; the press
    // itself is the same.
    const std::string label = battle_loot_overflow() > 0 ? "寄送余下战利品并返回" : "领取并返回营地";
    s.text_button("btn_3_0", region("ClaimAndExit"), label, 28);
  }
}

// Gathers what the ranking needs into one value, for drawing and for binding alike. It holds a
// plain pointer to the model, so build it anew for each use and do not store it.
BattleRanking::Scene BattleView::ranking_scene() const {
  const MainScene& s = *ui;
  BattleRanking::Scene r;
  r.model = s.model.get();
  r.tablet = s.display_layout.tablet;
  r.desktop = s.display_layout.desktop;
  r.live_game = s.live_game;
  r.screen = s.screen;
  r.member_return_screen = s.member_return_screen;
  r.safe = s.safe_screen_rect();
  r.foe_inspected = s.state<BattleScreenState>().inspected_foe_uid > 0;
  r.mode = s.state<BattleScreenState>().battle_rank_mode;
  return r;
}

// ---------------------------------------------------------------- hero panel

bool BattleView::hero_can_show_traits(const MainScene& ui, const Value& member) {
  // Needs a unit in the current run with both health and stamina above zero; a member who is not
  // in the run gets false.
  if (!ui.model) return false;
  const Value& unit = get_object(get_object(ui.model->dungeon, "units"), std::to_string(get_int(member, "uid")));
  return !unit.empty() && get_real(unit, "hp") > 0 && get_real(unit, "stamina") > 0;
}

void BattleView::draw_battle_hero(const Value& member) {
  MainScene& s = *ui;
  const Value& unit = get_object(get_object(s.model->dungeon, "units"), std::to_string(get_int(member, "uid")));
  // A member without a unit in this run has no battle figures to show, so the panel stays blank.
  if (unit.empty()) return;
  const Value& raw = get_array(member, "raw");
  const int64_t level = get_int(member, "level");
  const int64_t cap = Growth::effective_cap(*s.model, member);
  // Stays "Max" at the level cap. Below it, the share of the level's need is shown: 150 of 600
  // reads 25%. The need counts as at least 1, which avoids dividing by zero.
  std::string experience = "Max";
  if (level < cap) {
    const double need = std::max(1.0, s.model->number("2_升级配置表_Table", level, 1));
    experience = std::to_string(to_int(std::round(as_real(get(raw, 4)) / need * 100))) + "%";
  }
  const Color name_color = as_real(get(raw, 43)) > 0 ? Color{0.714f, 0.569f, 0.224f, 1} : palette::INK;
  draw_hero_identity(get_text(member, "name"), s.selection.avatar_layers(member), get_text(member, "job") + "，经验" + experience,
                     TextFormat::replace_values("等级%d/%d", {level, cap}), name_color);
  // Dark ink: the plate is light.
  s.nine_button(region("BattleRecords"), ui_text(s, 236), 28, Color{0.22f, 0.17f, 0.12f, 1});
  draw_battle_hero_bar("生命", get_real(unit, "hp"), get_real(unit, "max_hp"), 732);
  // Stamina is measured against the recovery cap taken from the model, not a maximum held by the
  // unit.
  draw_battle_hero_bar("体力", get_real(unit, "stamina"), BattleAttack::stamina_recovery_cap(*s.model), 787);
  s.text(AttributeSources::warrior_summary(*s.model, member), 155, 889, 28, palette::INK, 550);
  // Stands in for the traits when they are withheld, with one text for a hero without health and
  // another for one without stamina.
  if (!hero_can_show_traits(s, member)) {
    s.text(ui_text(s, get_real(unit, "hp") <= 0 ? 66 : 194), 0, 1001, 28, palette::DIM, MainScene::W,
           MainScene::ALIGN_CENTER);
  }
  // The card's own chips and worn slots, as the camp card draws them.
  if (auto* card = dynamic_cast<MembersView*>(s.feature_view("Members"))) {
    // The traits follow the same test as the message above, so the two never overlap; the
    // equipment is drawn either way.
    if (hero_can_show_traits(s, member)) card->draw_member_traits(member);
    card->draw_member_equipment(member);
  }
  const auto& units = get_object(s.model->dungeon, "units");
  const auto n = static_cast<int64_t>(units.size());
  int64_t i = 0;
  // One dot per unit in the run, lit for the selected actor. The count n covers all units, so i
  // must advance for each of them to keep the spacing right.
  for (const auto& [key, u] : units.items()) {
    const int64_t uid = get_int(u, "uid");
    draw_battle_dot(s.selection.selection_dot_rect("battle_member", i, n, uid, s.selection.selected_actor_uid), uid == s.selection.selected_actor_uid);
    ++i;
  }
}

// The avatar layers share one box and are drawn in list order, so later ones cover earlier ones.
void BattleView::draw_hero_identity(const std::string& name, const std::vector<std::string>& layers,
                                    const std::string& subtitle, const std::string& level_text, Color name_color) {
  MainScene& s = *ui;
  s.sprite("kuang_3", 24, 708, 112, 112);
  for (const std::string& layer : layers) s.sprite(layer, 32, 716, 96, 96);
  s.text(name, 155, 729, 32, name_color, 377);
  s.text(subtitle, 155, 789, 28, palette::DIM, 377);
  s.text(level_text, 155, 829, 28, palette::DIM, 377);
}

// The fill is clamped to its frame but the number is not capped at the maximum: 250 of 200 fills
// the bar and still reads 250. Negative values read 0, fractions round up, and an empty bar draws
// no fill at all.
void BattleView::draw_battle_hero_bar(const std::string& label, double value, double maximum, double y) {
  MainScene& s = *ui;
  s.sprite("bar_small_frame", 550.5, y - 17);
  const double ratio = std::clamp(value / std::max(1.0, maximum), 0.0, 1.0);
  if (ratio > 0) s.sprite("bar_small_fill", 556.5, y - 11, 143 * ratio, 22);
  s.text(label, 469, y, 28, palette::DIM, 76, MainScene::ALIGN_CENTER);
  s.text(std::to_string(std::max<int64_t>(0, to_int(std::ceil(value)))), 550, y + 1, 28, palette::INK, 155,
         MainScene::ALIGN_CENTER);
}

}  // namespace tovel

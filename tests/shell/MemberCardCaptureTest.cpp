// The member card on the software renderer, kept under <build>/qa/ for a
// look: a warrior with its chips and worn gear, a held chip's hint and the
// weapon slot's pick grid.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "party/views/EquipmentView.hpp"
#include "shell/CaptureSession.hpp"
#include "shell/ViewSupport.hpp"

namespace tovel {
namespace {

TEST(MemberCardCapture, WarriorCardHintAndWornItemHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  RuntimeState& m = *s.model;
  // A second warrior, so the card offers the dispatch.
  Value raw = get(m.members[0], "raw");
  const int64_t uid = m.next_id++;
  raw[0] = "副手";
  raw[1] = uid;
  m.members.push_back(m.member_from_raw(raw, uid));
  Growth::refresh_member(m, m.members.back());
  capture.runner().run(10, 1.0 / 30);
  s.selection.select_member(get_int(m.members[0], "uid"));
  capture.runner().run(10, 1.0 / 30);
  ASSERT_EQ(s.screen, "party");
  capture.shot("member_card.png");
  // The pixels under the frame and the name line are painted.
  SdlCanvas& canvas = capture.canvas();
  for (Vec2 p : {Vec2{80, 760}, Vec2{300, 1190}}) {
    auto rgba = canvas.read_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 30) << p.x << "," << p.y;
  }
  if (s.find_hit("trait_0")) {
    const Vec2 chip = test::control_centre(s, "trait_0");
    capture.runner().frame(1.0 / 30, {test::mouse(s, chip, true)});
    capture.runner().run(2, 1.0 / 30);
    capture.shot("member_card_hint.png");
    capture.runner().frame(1.0 / 30, {test::mouse(s, chip, false)});
  }
  // The weapon grid with two swords in the warehouse.
  for (int64_t row = 1, given = 0; given < 2 && row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()); ++row) {
    Value item = Gear::item(m, row);
    if (item.empty() || Gear::category(m, item) != 11) continue;
    Gear::assign_identity(m, item);
    m.inventory.push_back(std::move(item));
    ++given;
  }
  s.equipment_view()->begin_equipment_pick(get_int(m.members[0], "uid"), 0);
  capture.runner().run(10, 1.0 / 30);
  ASSERT_EQ(s.screen, "equipment_pick");
  capture.shot("equipment_pick.png");
  // The first sword from the bag: the target screen asks who wears it.
  s.go("inventory");
  s.equipment_view()->item_dialog(static_cast<int64_t>(m.inventory.size()) - 1);
  s.equipment_view()->item_primary();
  capture.runner().run(10, 1.0 / 30);
  ASSERT_EQ(s.screen, "item_targets");
  capture.shot("item_targets.png");
  // A warrior's potion: the target screen with its confirm and notice.
  s.equipment_view()->return_to_inventory();
  for (int64_t row = 1; row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()); ++row) {
    Value item = Gear::item(m, row);
    if (item.empty() || Gear::category(m, item) != 2) continue;
    Gear::assign_identity(m, item);
    m.inventory.push_back(std::move(item));
    break;
  }
  s.equipment_view()->item_dialog(static_cast<int64_t>(m.inventory.size()) - 1);
  s.equipment_view()->item_primary();
  capture.runner().run(10, 1.0 / 30);
  ASSERT_EQ(s.screen, "item_targets");
  capture.shot("item_targets_use.png");
  capture.expect_all_art();
}

TEST(MemberCardCapture, TheBattleHeroPanelHasItsChipsAndSlots) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  test::battle_view(s).start_dungeon();
  for (int i = 0; i < 600 && !(s.screen == "battle" && s.state<BattleScreenState>().battle_arrival_left <= 0); ++i) {
    capture.runner().run(1, 1.0 / 30);
  }
  ASSERT_EQ(s.screen, "battle");
  s.model->selected_member = 0;
  s.go("party", "battle");
  capture.runner().run(5, 1.0 / 30);
  capture.shot("member_card_battle.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

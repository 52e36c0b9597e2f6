// The worn slots and their pick grid on the real scene, driven by control
// ids: equipping from the grid, the grid's three ways out, grids of 0 and
// 32 choices and a warrior who leaves while the grid is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/Messages.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// A new item of the first row in the category into the warehouse.
int64_t give(MainScene& s, int64_t category) {
  RuntimeState& m = *s.model;
  for (int64_t row = 1; row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()); ++row) {
    Value item = Gear::item(m, row);
    if (item.empty() || Gear::category(m, item) != category) continue;
    Gear::assign_identity(m, item);
    const int64_t iid = get_int(item, "iid");
    m.inventory.push_back(std::move(item));
    return iid;
  }
  ADD_FAILURE() << "no item of category " << category;
  return 0;
}

struct Journey {
  ShellRig rig;
  MainScene* s = nullptr;
  int64_t uid = 0;
  Journey() {
    rig.use_memory_slot();
    s = &test::camp(rig);
    s->auto_hints = false;
    uid = get_int(s->model->members[0], "uid");
  }
  void click(const std::string& id) {
    ASSERT_NE(s->find_hit(id), nullptr) << id << " on " << s->screen;
    test::click(rig, id);
  }
  bool wears(int64_t slot) const { return item_cells::is_item(get(Gear::slots(*s->model, uid), slot)); }
};

TEST(EquipmentPick, CampFigureSlotGridEquipThenTakeOffByControlId) {
  Journey j;
  MainScene& s = *j.s;
  ASSERT_FALSE(j.wears(0));
  const int64_t sword = give(s, 11);
  give(s, 12);  // a helmet stays out of the weapon grid
  j.click("actor_" + std::to_string(j.uid));
  ASSERT_EQ(s.screen, "party");
  j.click("equipped_0");
  ASSERT_EQ(s.screen, "equipment_pick");
  EXPECT_EQ(s.popup.max_page(), 0);
  EXPECT_EQ(s.find_hit("pick_equipment_" + std::to_string(sword + 1)), nullptr);
  j.click("pick_equipment_" + std::to_string(sword));
  EXPECT_EQ(s.screen, "party");
  EXPECT_TRUE(j.wears(0));
  EXPECT_EQ(Gear::index_of(*s.model, sword), -1);
  // Its card takes it off again.
  j.click("equipped_0");
  EXPECT_EQ(get_text(s.modal, "action"), "equipment_manage");
  j.click("modal_confirm");
  EXPECT_FALSE(j.wears(0));
  EXPECT_GE(Gear::index_of(*s.model, sword), 0);
  // The card still returns to the camp it came from.
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "adventure");
}

TEST(EquipmentPick, TheGridsThreeWaysOut) {
  Journey j;
  MainScene& s = *j.s;
  // From the bag: back cell and back key to the card, a tap outside to the bag page.
  s.go("inventory");
  s.selection.select_member(j.uid);
  ASSERT_EQ(s.member_return_screen, "inventory");
  struct Case {
    const char* how;
    const char* screen;
  };
  for (const Case& c : {Case{"equipment_back", "party"}, Case{"back", "party"}, Case{"deselect_background", "inventory"}}) {
    SCOPED_TRACE(c.how);
    if (s.screen != "party") s.selection.select_member(j.uid);
    j.click("equipped_0");
    ASSERT_EQ(s.screen, "equipment_pick");
    if (std::string(c.how) == "back") {
      s.handle_back("ui");
    } else {
      j.click(c.how);
    }
    EXPECT_EQ(s.screen, c.screen);
    if (s.screen == "party") {
      EXPECT_EQ(s.member_return_screen, "inventory");
    }
  }
}

TEST(EquipmentPick, EmptyAndFullGridsAndAWarriorWhoLeaves) {
  Journey j;
  MainScene& s = *j.s;
  EquipmentView& bag = *s.equipment_view();
  // No fitting item: no cells, both page buttons dim, one page.
  auto& items = s.model->inventory;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const Value& item) { return Gear::category(*s.model, item) == 12; }),
              items.end());
  bag.begin_equipment_pick(j.uid, 1);
  ASSERT_EQ(s.screen, "equipment_pick");
  EXPECT_EQ(s.popup.max_page(), 0);
  int cells = 0;
  for (const HitTarget& h : s.hit_targets()) cells += h.id.starts_with("pick_equipment_") ? 1 : 0;
  EXPECT_EQ(cells, 0);
  // 32 weapons: 31 on the first page, one on the second.
  s.go("adventure");
  while (static_cast<int64_t>(EquipmentView::equipment_choices(*s.model, 0).size()) < 32) give(s, 11);
  bag.begin_equipment_pick(j.uid, 0);
  EXPECT_EQ(s.popup.max_page(), 1);
  auto count_cells = [&] {
    int n = 0;
    for (const HitTarget& h : s.hit_targets()) n += h.id.starts_with("pick_equipment_") ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count_cells(), 31);
  j.click("next_page");
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(count_cells(), 1);
  // The warrior leaves while the grid is open: a tap says so, back goes to the camp.
  const int64_t iid = EquipmentView::equipment_choices(*s.model, 0).back();
  s.model->members.erase(s.model->members.begin());
  s.state<PartyScreenState>().equipment_target_uid = j.uid;
  test::clear_toasts(s);
  bag.equipment_pick_dialog(iid);
  EXPECT_EQ(s.notices.toast, "装备或角色已发生变化");
  EXPECT_GE(Gear::index_of(*s.model, iid), 0);
  bag.leave_equipment_grid();
  EXPECT_EQ(s.screen, "adventure");
}

TEST(ItemTargets, BagItemToTheTargetScreenAndOntoAWarrior) {
  Journey j;
  MainScene& s = *j.s;
  RuntimeState& m = *s.model;
  m.inventory = Value::array();
  const int64_t sword = give(s, 11);
  s.go("inventory");
  j.rig.frames(2);
  j.click("item_0");
  ASSERT_EQ(get_text(s.modal, "action"), "item_actions");
  ASSERT_NE(s.find_hit("item_primary"), nullptr);
  j.click("item_primary");
  ASSERT_EQ(s.screen, "item_targets");
  EXPECT_NE(s.find_hit("target_cancel"), nullptr);
  j.click("target_0");
  EXPECT_EQ(s.screen, "party");
  EXPECT_TRUE(j.wears(0));
  EXPECT_EQ(Gear::index_of(m, sword), -1);
  // The card came from the bag.
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "inventory");
}

TEST(ItemTargets, ATeacherItemOnAWarriorLeavesTheConfirmDimAndUnbound) {
  Journey j;
  MainScene& s = *j.s;
  RuntimeState& m = *s.model;
  const int64_t book = give(s, 3);
  PartyScreenState& party = s.state<PartyScreenState>();
  party.pending_item = book;
  party.target_action = "item_use";
  party.pending_target = 0;
  s.go("item_targets");
  EquipmentView& bag = *s.equipment_view();
  j.click("target_0");
  EXPECT_EQ(s.selection.selected_actor_uid, j.uid);
  EXPECT_FALSE(bag.item_target_can_apply());
  EXPECT_EQ(s.find_hit("target_apply"), nullptr);
  EXPECT_GE(Gear::index_of(m, book), 0);
  // A tap outside the roster does nothing; the item gone sends back to the bag.
  bag.item_target(99);
  EXPECT_EQ(s.screen, "item_targets");
  m.inventory.erase(m.inventory.begin() + Gear::index_of(m, book));
  test::clear_toasts(s);
  bag.item_target(0);
  EXPECT_EQ(s.screen, "inventory");
  EXPECT_EQ(s.notices.toast, "物品已经不在仓库");
}

TEST(ItemTargets, AWarriorItemFromTheBagIsUsedByTheConfirmAndSaved) {
  Journey j;
  MainScene& s = *j.s;
  RuntimeState& m = *s.model;
  m.inventory = Value::array();
  const int64_t potion = give(s, 2);
  s.go("inventory");
  j.rig.frames(2);
  j.click("item_0");
  test::clear_toasts(s);
  j.click("item_primary");
  ASSERT_EQ(s.screen, "item_targets");
  // The first warrior is the target at once, and notice 124 names the item.
  EXPECT_EQ(s.state<PartyScreenState>().target_action, "item_use");
  EXPECT_EQ(s.selection.selected_actor_uid, j.uid);
  const std::string name = item_display_name(s, m.inventory[static_cast<size_t>(Gear::index_of(m, potion))]);
  EXPECT_EQ(s.notices.toast, Messages::render(m, 124, Value::array({name})));
  EXPECT_NE(s.notices.toast.find(name), std::string::npos) << s.notices.toast;
  const size_t events = m.events.size();
  j.click("target_apply");
  EXPECT_EQ(s.screen, "inventory");
  EXPECT_GT(m.events.size(), events);
  EXPECT_EQ(Gear::index_of(m, potion), -1) << "a single use is spent";
  ASSERT_TRUE(j.rig.memory->checks_writes());
  EXPECT_TRUE(s.checkpoint_on_exit()) << m.last_error;
}

}  // namespace
}  // namespace tovel

// Bag taps and quick sale on synthetic pooled cells: a tap counts only when
// its cell still shows the pressed item under the same sale epoch; quick
// sale sells at once, the hint goes with the mode, and the switch refuses
// while the gear is locked.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "heroes/Gear.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

Rect cell_rect(int64_t slot) { return {100 + 110.0 * static_cast<double>(slot), 900, 100, 100}; }

struct Bag : ::testing::Test {
  ShellRig rig;
  MainScene* s = nullptr;
  EquipmentView* bag = nullptr;
  std::vector<int64_t> iids;

  void SetUp() override {
    s = &test::camp(rig);
    s->go("inventory");
    ASSERT_EQ(s->screen, "inventory");
    bag = s->equipment_view();
    ASSERT_NE(bag, nullptr);
    s->model->inventory = Value::array();
    for (int64_t row : {10, 11, 12}) {
      Value item = Gear::item(*s->model, row);
      ASSERT_FALSE(item.empty()) << row;
      Gear::assign_identity(*s->model, item);
      iids.push_back(get_int(item, "iid"));
      s->model->inventory.push_back(std::move(item));
    }
    bind();
  }
  // What the grid does at each binding: cell i shows inventory item i.
  void bind() {
    for (int64_t i = 0; i < 3; ++i) {
      const Value& item = get(s->model->inventory, i);
      bag->bag_cell(i, cell_rect(i), item.is_object() ? get_int(item, "iid") : 0);
    }
  }
  bool held(int64_t iid) const { return Gear::index_of(*s->model, iid) >= 0; }
  std::string hint() const { return Messages::render(*s->model, 129, Value::array()); }
  bool hint_waiting() const {
    if (s->notices.toast == hint()) return true;
    return std::any_of(s->notices.toast_queue.begin(), s->notices.toast_queue.end(),
                       [&](const Value& t) { return get_text(t, "text") == hint(); });
  }
};

TEST_F(Bag, ATapThatNoLongerMatchesItsPressDoesNothing) {
  struct Case {
    const char* name;
    void (*between)(Bag&);
  };
  const Case cases[] = {
      {"quick sale switched on", [](Bag& b) { b.s->equipment_view()->set_quick_sale(true); }},
      {"quick sale switched off",
       [](Bag& b) {
         b.s->equipment_view()->set_quick_sale(true);
         b.bag->stamp_bag_press("item_0");
         b.s->equipment_view()->set_quick_sale(false);
       }},
      // The grid scrolled: the same control shows another item now.
      {"scrolled", [](Bag& b) { b.bag->bag_cell(0, cell_rect(0), b.iids[2]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->equipment_view()->set_quick_sale(false);
    bind();
    bag->stamp_bag_press("item_0");
    c.between(*this);
    const double gold = s->model->gold;
    bag->inventory_click(0);
    EXPECT_FALSE(s->modal_open());
    EXPECT_TRUE(held(iids[0]));
    EXPECT_EQ(s->model->gold, gold);
    // The stamps went with that tap: the next one reads the cell afresh.
    EXPECT_FALSE(s->find_hit("item_0")->pressed_iid.has_value());
  }
}

TEST_F(Bag, QuickSaleSellsEachTapAndItsHintGoesWithIt) {
  bag->toggle_quick_sale();
  ASSERT_TRUE(s->state<PartyScreenState>().quick_sale);
  EXPECT_EQ(s->state<PartyScreenState>().quick_sale_epoch, 1);
  EXPECT_TRUE(hint_waiting());
  bind();
  for (int64_t n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const int64_t iid = get_int(get(s->model->inventory, 0), "iid");
    const double gold = s->model->gold;
    const int64_t price = Gear::sale_price(*s->model, get(s->model->inventory, 0));
    s->notices.toast_queue = Value::array();
    bag->stamp_bag_press("item_0");
    bag->inventory_click(0);
    EXPECT_FALSE(held(iid));
    EXPECT_EQ(s->model->gold, gold + static_cast<double>(price));
    EXPECT_FALSE(s->modal_open()) << "no confirmation";
    const std::string sold = Messages::render(*s->model, 54, Value::array({TextFormat::gold(price)}));
    const Value& queue = s->notices.toast_queue;
    EXPECT_TRUE(s->notices.toast == sold || (!queue.empty() && get_text(queue.back(), "text") == sold));
    bind();
  }
  EXPECT_TRUE(s->model->checkpoint()) << s->model->last_error;

  // Through real input: press and release on the cell sell it too.
  const int64_t last = get_int(get(s->model->inventory, 0), "iid");
  test::send(rig, {test::mouse(*s, test::centre(cell_rect(0)), true)}, 0);
  test::send(rig, {test::mouse(*s, test::centre(cell_rect(0)), false)}, 0);
  EXPECT_FALSE(held(last));

  s->show_source_notice(129);
  bag->toggle_quick_sale();
  EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
  EXPECT_FALSE(hint_waiting()) << "switching off removes the hint, queued or showing";
}

TEST_F(Bag, WithoutQuickSaleATapOpensTheCard) {
  bag->stamp_bag_press("item_1");
  bag->inventory_click(1);
  ASSERT_TRUE(s->modal_open());
  EXPECT_EQ(get_int(s->modal, "index"), iids[1]);
  EXPECT_TRUE(held(iids[1]));
  s->close_modal();
  // A cell showing nothing, or an item that left the warehouse, does nothing.
  bag->bag_cell(2, cell_rect(2), 0);
  bag->inventory_click(2);
  s->model->inventory.erase(s->model->inventory.begin());
  bag->inventory_click(0);
  bag->inventory_click(9);
  EXPECT_FALSE(s->modal_open());
}

TEST_F(Bag, TheSwitchOnlyActsOnTheOpenBagOutsideRunsAndTraining) {
  for (Value* record : {&s->model->dungeon, &s->model->training}) {
    const Value before = *record;
    (*record)["state"] = "running";
    bag->toggle_quick_sale();
    EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
    rig.frames(1);
    EXPECT_EQ(s->notices.toast, "请先结束战斗或训练");
    *record = before;
    s->notices.toast.clear();
    s->notices.toast_left = 0;
  }

  s->show_dialog("", "", "information");
  bag->toggle_quick_sale();
  EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
  s->close_modal();
  s->state<MixerScreenState>().mixer_open = true;
  bag->toggle_quick_sale();
  EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
  s->state<MixerScreenState>().mixer_open = false;

  bag->toggle_quick_sale();
  ASSERT_TRUE(s->state<PartyScreenState>().quick_sale);
  // Leaving the bag, for the warehouse or anywhere, ends it.
  s->go("warehouse");
  EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
  EXPECT_EQ(s->state<PartyScreenState>().quick_sale_epoch, 2);
}

}  // namespace
}  // namespace tovel

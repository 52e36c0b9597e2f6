// The bag as a new player meets it, on the software renderer: from the camp
// into the bag, a card held to sell, quick sale, the warehouse dragged and
// closed, then the mixer (installed here) taking an item and mixing. The
// pictures are kept under <build>/qa/ for a look.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataRows.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

struct Journey {
  test::CaptureSession& c;
  MainScene& s() { return c.scene(); }
  void frame(std::vector<InputEvent> events = {}, double dt = 1.0 / 60) {
    c.clock().advance_us(static_cast<int64_t>(dt * 1e6));
    c.runner().frame(dt, std::move(events));
  }
  void play(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) frame();
  }
  Vec2 at(const std::string& id) { return test::control_centre(s(), id); }
  void click(const std::string& id) {
    const Vec2 p = at(id);
    ASSERT_GT(p.x, -1000) << "no control " << id << " on " << s().screen;
    frame({test::mouse(s(), p, true)});
    frame({test::mouse(s(), p, false)});
  }
  int64_t items() { return static_cast<int64_t>(s().model->inventory.size()); }
};

TEST(BagJourney, FromTheCampThroughTheBagTheWarehouseAndTheMixer) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  Journey j{capture};
  MainScene& s = j.s();
  j.click("nav_2");
  ASSERT_EQ(s.screen, "inventory");
  j.play(0.3);
  capture.shot("bag_inventory.png");
  ASSERT_GE(j.items(), 6);

  // A card, held to sell: one sale, no sale dialog.
  const int64_t first = get_int(s.model->inventory[0], "iid");
  j.click("item_0");
  ASSERT_TRUE(s.modal_open());
  EXPECT_EQ(get_text(s.modal, "action"), "item_actions");
  j.play(0.3);
  capture.shot("bag_item_popup.png");
  const double gold = s.model->gold;
  const Vec2 sell = j.at("item_sell");
  j.frame({test::mouse(s, sell, true)});
  j.play(s.destructive_hold.time() + 0.2);
  j.frame({test::mouse(s, sell, false)});
  EXPECT_FALSE(s.modal_open());
  EXPECT_LT(Gear::index_of(*s.model, first), 0);
  EXPECT_GT(s.model->gold, gold);

  // Quick sale: a tap sells at once.
  j.click("quick_sale");
  ASSERT_TRUE(s.state<PartyScreenState>().quick_sale);
  const int64_t before = j.items();
  j.click("item_0");
  EXPECT_EQ(j.items(), before - 1);
  EXPECT_FALSE(s.modal_open());
  j.click("quick_sale");

  // The warehouse slides in; a drag past the top stretches and springs back.
  j.click("bag_view_all");
  ASSERT_EQ(s.screen, "warehouse");
  EXPECT_FALSE(s.state<PartyScreenState>().quick_sale);
  j.play(0.4);
  const Vec2 from = j.at("item_0");
  j.frame({test::mouse(s, from, true)});
  for (int k = 1; k <= 6; ++k) j.frame({test::drag_to(s, {from.x, from.y + 12.0 * (k - 1)}, {from.x, from.y + 12.0 * k})});
  auto* bag = s.equipment_view();
  ASSERT_NE(bag, nullptr);
  EXPECT_LT(bag->warehouse_scroll, 0) << "stretched above the top";
  j.frame({test::mouse(s, {from.x, from.y + 72}, false)});
  EXPECT_FALSE(s.modal_open()) << "a drag opens nothing";
  j.play(1.0);
  EXPECT_EQ(bag->warehouse_scroll, 0) << "sprung back exactly";
  capture.shot("bag_warehouse.png");
  j.click("warehouse_close");
  EXPECT_EQ(s.screen, "inventory");

  // The mixer, installed by hand: an item goes in from its card and mixes.
  s.model->set_data_value(data_row::MIXER, 1);
  s.rebuild();
  j.play(0.1);
  ASSERT_NE(s.find_hit("blend_action"), nullptr);
  const int64_t mixable = [&] {
    for (size_t i = 0; i < s.model->inventory.size(); ++i) {
      if (Gear::can_put(*s.model, s.model->inventory[i])) return static_cast<int64_t>(i);
    }
    return int64_t{-1};
  }();
  ASSERT_GE(mixable, 0);
  s.equipment_view()->item_dialog(mixable);
  j.play(0.3);
  j.click("item_mix");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(s.state<MixerScreenState>().mixer_open);
  EXPECT_EQ(s.model->blend.size(), 1u);
  j.play(0.3);
  capture.shot("bag_mixer.png");
  j.click("blend_action");
  j.play(0.5);
  capture.shot("bag_mixer_working.png");
  j.play(1.7);
  EXPECT_LT(s.state<MixerScreenState>().mixer_material_elapsed, 0) << "the timed mix ended";
  j.click("bag_view_all");
  j.play(0.5);
  capture.shot("bag_warehouse_mixer.png");
  j.click("warehouse_close");

  // A +20 piece: its name in rainbow letters.
  Value piece = Gear::item(*s.model, 24);
  Gear::assign_identity(*s.model, piece);
  Equipment032::set_gold_level(*s.model, piece, 20);
  s.model->inventory.push_back(piece);
  s.rebuild();
  s.equipment_view()->item_dialog(static_cast<int64_t>(s.model->inventory.size()) - 1);
  j.play(0.4);
  capture.shot("bag_item_rainbow.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

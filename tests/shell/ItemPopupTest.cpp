// Item texts and the bag's item card: level colours (ink below +5, the
// table up to +19, rainbow letters at +20), names of supplies, the
// condition line, which buttons a card offers, and selling by tap or hold.
#include <gtest/gtest.h>

#include <cmath>

#include "InputSupport.hpp"
#include "party/views/EquipmentView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataRows.hpp"
#include "model/TextFormat.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/ViewSupport.hpp"

namespace tovel {
namespace {

using test::ShellRig;

struct Card : ::testing::Test {
  ShellRig rig;
  MainScene* s = nullptr;
  void SetUp() override {
    s = &test::camp(rig);
    s->go("inventory");
    s->model->inventory = Value::array();
  }
  int64_t add(int64_t row, double level = 0, double count = -1) {
    Value item = Gear::item(*s->model, row);
    Gear::assign_identity(*s->model, item);
    if (level > 0) item_cells::set_raw(item, 12, level);
    if (count >= 0) item_cells::set_raw(item, 1, count);
    s->model->inventory.push_back(item);
    return get_int(item, "iid");
  }
  void open(int64_t iid) {
    s->equipment_view()->item_dialog(Gear::index_of(*s->model, iid));
    ASSERT_TRUE(s->modal_open());
    rig.frames(1);
  }
  std::string ui_text(int64_t row) { return TextFormat::localized(s->model->data(), 0, "1_翻译文本表_Table", row); }
};

TEST_F(Card, LevelColoursInkBelowFiveTheTableToNineteenRainbowAtTwenty) {
  struct Case {
    double level;
    const char* colour;  // nullptr: ink; "rainbow": gradient letters
    bool badge;
  };
  const Case cases[] = {{0, nullptr, false}, {4, nullptr, false},  {5, "#E4E9F1", true},
                        {9, "#398BD8", true}, {19, "#DC515D", true}, {20, "rainbow", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    s->model->inventory = Value::array();
    const int64_t iid = add(10, c.level);
    const Value& item = s->model->inventory[0];
    EXPECT_EQ(equipment_level(*s, item), static_cast<int64_t>(c.level));
    rig.canvas.clear_calls();
    draw_equipment_label(*s, item, "木长弓", 100, 500, 32, 400);
    draw_equipment_badge(*s, item, {100, 600, 80, 80}, 0);
    const std::string plus = "+" + std::to_string(static_cast<int64_t>(c.level));
    const CanvasCall* badge = rig.canvas.find_text(plus);
    EXPECT_EQ(badge != nullptr, c.badge);
    if (c.colour == nullptr) {
      const CanvasCall* label = rig.canvas.find_text("木长弓");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->color, palette::INK);
    } else if (std::string(c.colour) == "rainbow") {
      const auto gradient = rig.canvas.of(CanvasOp::GradientText);
      ASSERT_EQ(gradient.size(), 1u);
      EXPECT_EQ(gradient[0].text, "木长弓");
      // A left and a right colour for each of the three glyphs, each glyph
      // starting where the one before ended.
      ASSERT_EQ(gradient[0].colors.size(), 6u);
      EXPECT_EQ(gradient[0].colors[1], gradient[0].colors[2]);
      EXPECT_NE(gradient[0].colors[0], gradient[0].colors[5]);
      EXPECT_EQ(badge->color, EquipmentInk::hex(EquipmentInk::RAINBOW[4]));
    } else {
      const CanvasCall* label = rig.canvas.find_text("木长弓");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->color, EquipmentInk::hex(c.colour));
      EXPECT_EQ(badge->color, EquipmentInk::hex(c.colour));
    }
    (void)iid;
  }
}

// The card is pale sand: its plain heading and condition line take the dark
// ink, which the light ink of the bag's dark cells would wash out on it.
TEST_F(Card, APlainCardsHeadingAndConditionReadOnTheSand) {
  const int64_t iid = add(6, 0, 3);
  const Value item = s->model->inventory[0];
  rig.canvas.clear_calls();
  open(iid);
  for (const std::string& text : {item_display_name(*s, item), item_popup_condition(*s, item)}) {
    const CanvasCall* call = rig.canvas.find_text(text);
    ASSERT_NE(call, nullptr) << text;
    EXPECT_GE(test::contrast_on_sand(call->color), 3.0) << text;
  }
}

TEST_F(Card, TheRainbowWrapsWithANonNegativeRemainderAndTravelsEveryFiveSeconds) {
  using EquipmentInk::color_at;
  using EquipmentInk::hex;
  EXPECT_EQ(color_at(0, 0), hex(EquipmentInk::RAINBOW[0]));
  // x * 0.86 - phase below zero wraps to the top of the cycle, not below it.
  EXPECT_EQ(color_at(0, 0.2), color_at(0, -0.8));
  const Color wrapped = color_at(0, 0.2);  // p = 0.8 * 5 = 4: the last stop
  EXPECT_EQ(wrapped, hex(EquipmentInk::RAINBOW[4]));
  EXPECT_EQ(EquipmentInk::phase_at(5.0), 0.0);
  EXPECT_DOUBLE_EQ(EquipmentInk::phase_at(1.25), 0.25);
  const Color odd = color_at(std::nan(""), INFINITY);
  EXPECT_EQ(odd, hex(EquipmentInk::RAINBOW[0]));
}

TEST_F(Card, SuppliesAreNamedWithTheirCountAndWornCardsUseANoBreakSpace) {
  const int64_t iid = add(6, 0, 3);
  const Value& item = s->model->inventory[0];
  const std::string base = Gear::display_name(*s->model, item);
  EXPECT_EQ(item_display_name(*s, item), base + " x3");
  EXPECT_EQ(item_popup_condition(*s, item), ui_text(150));
  s->show_dialog("", "", "equipment_readonly", 7);
  EXPECT_EQ(item_display_name(*s, item), base + "\u00A0x3");
  s->close_modal();
  open(iid);
  EXPECT_EQ(get_text(s->modal, "title"), base + " x3");
}

TEST_F(Card, TheConditionLineByCategoryAndWear) {
  const int64_t sword = add(10);
  const Value& gear = s->model->inventory[0];
  EXPECT_EQ(item_popup_condition(*s, gear),
            TextFormat::replace_values(ui_text(140), {Value(TextFormat::number(item_cells::raw(gear, 1), 3))}));
  // No shipped gear is unwearing, so the table is changed for this check.
  Value& tables = const_cast<DataTables&>(s->model->data()).mutable_tables();
  tables[item_cells::ITEMS]["rows"][9][8] = 1;
  EXPECT_EQ(item_popup_condition(*s, gear), ui_text(149));
  add(1444);
  EXPECT_EQ(item_popup_condition(*s, s->model->inventory[1]), ui_text(151));
  (void)sword;
}

TEST_F(Card, StatRowsPackWithTheSeparatorAndColourRaisedStats) {
  add(5);  // life 190, dodge 60
  const Value& cap = s->model->inventory[0];
  const auto entries = item_property_entries(*s, cap);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, TextFormat::replace_values(ui_text(174), {Value("190")}).substr(0, entries[0].text.size()));
  EXPECT_EQ(entries[1].text.find("0.6"), entries[1].text.size() - 3) << "dodge shown / 100 with one decimal";
  const auto rows = item_property_rows(*s, cap, 480);
  ASSERT_EQ(rows.size(), 1u) << "two short entries share a row";
  ASSERT_EQ(rows[0].spans.size(), 3u);
  EXPECT_EQ(rows[0].spans[1].text, ui_text(45));
  // Raised by an enchantment (bit = cell): green.
  const auto raised = item_property_entries(*s, cap, 1 << 3);
  EXPECT_EQ(raised[0].color, palette::MATERIAL_UPGRADE_INK);
  EXPECT_EQ(raised[1].color, palette::INK);
  // Too narrow for one entry: it is split, and each piece, continuations
  // included, starts a row of its own with no separator.
  const auto narrow = item_property_rows(*s, cap, 90);
  EXPECT_GT(narrow.size(), 2u);
  for (const ContentRow& r : narrow) EXPECT_EQ(r.spans.size(), 1u) << r.text;
}

TEST_F(Card, WhatACardOffersByCategory) {
  s->model->set_data_value(data_row::MIXER, 1);
  struct Case {
    int64_t row;
    bool primary;
    bool mix;
    double sell_width;
  };
  // A weapon: equip and sell (and mix, as gear); a material: sell (full
  // width) and mix; old paper: sell only.
  const Case cases[] = {{10, true, true, 206}, {1578, false, true, 461}, {1444, false, false, 461}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    s->model->inventory = Value::array();
    open(add(c.row));
    EXPECT_EQ(s->find_hit("item_primary") != nullptr, c.primary);
    EXPECT_EQ(s->find_hit("item_mix") != nullptr, c.mix);
    const HitTarget* sell = s->find_hit("item_sell");
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->rect.w, c.sell_width);
    s->close_modal();
  }
  // A card whose item left offers nothing.
  const int64_t gone = add(1578);
  open(gone);
  s->model->inventory = Value::array();
  s->rebuild();
  EXPECT_EQ(s->find_hit("item_sell"), nullptr);
  EXPECT_EQ(s->find_hit("item_mix"), nullptr);
}

TEST_F(Card, AShortTapOnSellAsksAFullHoldSellsOnce) {
  const int64_t kept = add(10);
  const int64_t sold = add(11);
  open(kept);
  test::click(rig, "item_sell");
  ASSERT_TRUE(s->modal_open());
  EXPECT_EQ(get_text(s->modal, "action"), "item_sale");
  EXPECT_GE(Gear::index_of(*s->model, kept), 0);
  s->close_modal();

  open(sold);
  const double gold = s->model->gold;
  const int64_t price = Gear::sale_price(*s->model, s->model->inventory[1]);
  const Vec2 at = test::control_centre(*s, "item_sell");
  test::send(rig, {test::mouse(*s, at, true)});
  for (int i = 0; i < 90; ++i) rig.frames(1, 1.0 / 30);
  test::send(rig, {test::mouse(*s, at, false)});
  EXPECT_FALSE(s->modal_open());
  EXPECT_LT(Gear::index_of(*s->model, sold), 0);
  EXPECT_EQ(s->model->gold, gold + static_cast<double>(price)) << "sold once";
  EXPECT_GE(Gear::index_of(*s->model, kept), 0);
  EXPECT_TRUE(s->model->checkpoint()) << s->model->last_error;
}

TEST_F(Card, ThePrimaryActionRemembersWhatAndForWhom) {
  const int64_t weapon = add(10);
  s->page = 0;
  open(weapon);
  s->equipment_view()->item_primary();
  const PartyScreenState& party = s->state<PartyScreenState>();
  EXPECT_EQ(party.pending_item, weapon);
  EXPECT_EQ(party.target_action, "item_equip");
  EXPECT_EQ(party.pending_target, 0);
  EXPECT_FALSE(s->modal_open());
  // Gone before the tap: the card closes and says so.
  open(weapon);
  s->model->inventory = Value::array();
  s->equipment_view()->item_primary();
  EXPECT_FALSE(s->modal_open());
}

}  // namespace
}  // namespace tovel

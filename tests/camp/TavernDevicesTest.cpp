/*
 * Tests the tavern's lamps: where they hang, which colour they show and whether the lit colours
 * meet a requirement. State sits in consecutive slot rows of the data table, with on/off in cell
 * 0, colour in cell 1 and the position as text in cell 2; a slot counts only while the installed
 * number covers it. Changes that take effect append an event, refused ones return false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camp/CampFixture.hpp"
#include "camp/TavernDevices.hpp"

namespace tovel {
namespace {

namespace TD = TavernDevices;

void install(RuntimeState& m, int64_t lamps, std::initializer_list<const char*> xs = {}) {
  m.set_data_value(data_row::LAMPS_INSTALLED, lamps);
  int64_t s = 0;
  for (const char* x : xs) m.set_data_cell(data_row::LAMP_SLOT_1 + s++, 2, x);
}

void light(RuntimeState& m, int64_t slot, int64_t colour, bool on = true) {
  m.set_data_cell(data_row::LAMP_SLOT_1 + slot, 0, on ? 1 : 0);
  m.set_data_cell(data_row::LAMP_SLOT_1 + slot, 1, colour);
}

TEST(TavernDevices, PositionsKeepOrderAndRoom) {
  struct Case {
    int64_t lamps;
    std::vector<const char*> stored;
    std::vector<double> shown;
  };
  // Lamps keep 36 apart and stay between 18 and 732. Stored 100 and 110 become 100 and 136; three
  // at 740 are pushed back from the right edge to 660, 696 and 732. Text that is no plain finite
  // number gives the slot's default, and so do hexadecimal and a leading space.
  const std::vector<Case> cases = {
      {2, {"100", "110"}, {100, 136}},
      {1, {"5"}, {18}},
      {3, {"740", "740", "740"}, {660, 696, 732}},
      // Not a number as the save reads it: the default of the coordinate table.
      {1, {"nan"}, {375}},
      {1, {"1e999"}, {375}},
      {1, {"0x20"}, {375}},
      {3, {"", "abc", " 1"}, {190, 375, 560}},
  };
  for (const Case& c : cases) {
    test::Camp camp;
    RuntimeState& m = camp.m();
    m.set_data_value(data_row::LAMPS_INSTALLED, c.lamps);
    for (size_t s = 0; s < c.stored.size(); ++s) {
      m.set_data_cell(data_row::LAMP_SLOT_1 + static_cast<int64_t>(s), 2, c.stored[s]);
    }
    EXPECT_EQ(TD::positions(m), c.shown) << c.stored[0];
  }
}

TEST(TavernDevices, MovesStopAtTheNeighbours) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  install(m, 3, {"100", "300", "500"});
  // Slot 1 hangs between 100 and 500, which leaves it 100 + 36 = 136 to 500 - 36 = 464.
  EXPECT_DOUBLE_EQ(TD::clamp_x(m, 1, 50), 136);
  EXPECT_DOUBLE_EQ(TD::clamp_x(m, 1, 700), 464);
  EXPECT_DOUBLE_EQ(TD::clamp_x(m, 0, -10), 18);
  EXPECT_DOUBLE_EQ(TD::clamp_x(m, 2, 900), 732);

  const size_t events = m.events.size();
  ASSERT_TRUE(TD::move(m, 1, 700)) << m.last_error;
  EXPECT_DOUBLE_EQ(TD::x(m, 1), 464);
  EXPECT_EQ(as_text(m.data_cell(data_row::LAMP_SLOT_2, 2)), "464");
  ASSERT_EQ(m.events.size(), events + 1);
  EXPECT_EQ(get_text(m.events.back(), "event"), "lamp_move");
  // Where it already is: accepted, nothing committed.
  EXPECT_TRUE(TD::move(m, 1, 470));
  EXPECT_EQ(m.events.size(), events + 1);
  // Refused silently: a slot not installed, a non-finite x.
  m.last_error.clear();
  EXPECT_FALSE(TD::move(m, 3, 200));
  EXPECT_FALSE(TD::move(m, -1, 200));
  EXPECT_FALSE(TD::move(m, 0, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(TD::move(m, 0, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(m.last_error, "");
  EXPECT_EQ(m.events.size(), events + 1);
}

TEST(TavernDevices, ColoursNeedTheAnalyserAndAnUnlock) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  install(m, 2);
  m.set_data_value(data_row::CRYSTAL_ANALYSER, 0);
  // Both conditions fail here; the message shows that the slot is checked before the analyser.
  EXPECT_FALSE(TD::set_color(m, 2, 1));
  EXPECT_EQ(m.last_error, "这个灯位尚未安装设备");
  EXPECT_FALSE(TD::set_color(m, 0, 1));
  EXPECT_EQ(m.last_error, "需要先安装晶石分析装置，才能选择灯光颜色");
  m.set_data_value(data_row::CRYSTAL_ANALYSER, 1);
  // Unlock rows count from colour 1, so colour 5 is at offset 4.
  m.set_data_value(data_row::LAMP_COLOUR_FIRST + 4, 0);
  EXPECT_FALSE(TD::set_color(m, 0, 5));
  EXPECT_EQ(m.last_error, "这种灯光颜色还没有解锁");
  EXPECT_FALSE(TD::set_color(m, 0, 9));
  EXPECT_FALSE(TD::unlocked(m, 0));

  m.set_data_value(data_row::LAMP_COLOUR_FIRST + 4, 1);
  m.set_data_value(data_row::LAMP_COLOUR_FIRST, 1);
  // Both lamps start off, so choosing a colour must also switch the lamp on. Slot 0 remains off,
  // which gives 050.
  light(m, 0, 0, false);
  light(m, 1, 0, false);
  ASSERT_TRUE(TD::set_color(m, 1, 5)) << m.last_error;
  // The selection is stored from 0, one below the colour number.
  EXPECT_EQ(m.selected_light, 4);
  EXPECT_EQ(get(get(m.events.back(), "details"), "combination"), "050");
  ASSERT_TRUE(TD::set_color(m, 0, 1));
  EXPECT_EQ(TD::combination(m), "150");

  // Off keeps the colour in the table; the combination shows 0 until relit.
  ASSERT_TRUE(TD::toggle(m, 1));
  EXPECT_EQ(get_text(m.events.back(), "event"), "lamp_toggle");
  EXPECT_EQ(get(get(m.events.back(), "details"), "on"), false);
  EXPECT_EQ(TD::lamp(m, 1), (TD::Lamp{1, true, false, 5}));
  EXPECT_EQ(TD::combination(m), "100");
  ASSERT_TRUE(TD::toggle(m, 1));
  EXPECT_EQ(TD::combination(m), "150");
  EXPECT_FALSE(TD::toggle(m, 2));
  EXPECT_EQ(m.last_error, "这个灯位尚未安装设备");
  // A slot out of range reads as a default lamp instead of failing.
  EXPECT_EQ(TD::lamp(m, 7), TD::Lamp{});
}

TEST(TavernDevices, RequirementsIgnoreLampOrder) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  install(m, 2);
  light(m, 0, 1);
  light(m, 1, 3);
  light(m, 2, 6);  // not installed: counts as off
  // This passes although neither 5 nor 7 is lit: the leading 0 makes the requirement ask for
  // nothing.
  EXPECT_TRUE(TD::matches(m, {0, 5, 7}));
  EXPECT_TRUE(TD::matches(m, {3, 1, 0}));
  install(m, 3);
  // The third lamp now counts, and its colour 6 is one light too many for a requirement of two
  // colours; switched off, it fits the 0.
  EXPECT_FALSE(TD::matches(m, {3, 1, 0}));
  light(m, 2, 6, false);
  EXPECT_TRUE(TD::matches(m, {3, 1, 0}));
  EXPECT_FALSE(TD::matches(m, {3, 1}));
}

TEST(TavernDevices, ColoursComeFromTheLightTable) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const Color c = TD::color(m, 1);
  EXPECT_FLOAT_EQ(c.r, static_cast<float>(m.number(TD::LIGHTS, 1, 4) / 255.0));
  EXPECT_FLOAT_EQ(c.b, static_cast<float>(m.number(TD::LIGHTS, 1, 6) / 255.0));
  // Numbers outside the table are pulled to its ends: 0 reads as 1 and 99 as 8.
  EXPECT_EQ(TD::color(m, 0), TD::color(m, 1));
  EXPECT_EQ(TD::color(m, 99), TD::color(m, 8));
}

TEST(TavernDevices, LampStateSurvivesASave) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  install(m, 2, {"100", "300"});
  m.set_data_value(data_row::CRYSTAL_ANALYSER, 1);
  m.set_data_value(data_row::LAMP_COLOUR_FIRST + 2, 1);
  // 250.5 is within reach, as slot 1 at 300 allows up to 264, so the half must come back from the
  // save.
  ASSERT_TRUE(TD::move(m, 0, 250.5)) << m.last_error;
  ASSERT_TRUE(TD::set_color(m, 1, 3)) << m.last_error;
  const std::vector<double> shown = TD::positions(m);
  const std::string combo = TD::combination(m);
  RuntimeState& back = camp.reload();
  EXPECT_EQ(TD::positions(back), shown);
  EXPECT_EQ(TD::combination(back), combo);
  EXPECT_EQ(back.selected_light, 2);
}

}  // namespace
}  // namespace tovel

/*
 * Checks how tavern guests are generated, let in, priced and saved. Some tests copy the model's
 * random generator, make the expected draws on the copy and compare them with the real call, so
 * the order of draws is part of what is tested. Candidate numbers from 201 select rows of the
 * fixed character table, 201 being row 1. Guests are pushed into the tavern list by hand where a
 * test needs them, and a saveable check or a reload confirms that the result can be stored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "camp/TavernDevices.hpp"
#include "camp/TeacherPrice.hpp"
#include "world/World.hpp"
#include "heroes/Growth.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/Recruitment.hpp"

namespace tovel {
namespace {

constexpr const char* DRINKS = "3_酒吧商品配置表_Table";
constexpr const char* FIXED = "2_特定角色表_Table";
constexpr const char* NAMES = "1_姓名职业表_Table";
constexpr const char* TAVERN = "3_酒吧等级配置表_Table";

// Replaces the whole drink list, keyed by the drink number as text, so an empty argument leaves
// nothing in stock. refresh_stocked runs last, when the new list is complete.
void stock(RuntimeState& m, std::initializer_list<int64_t> drinks) {
  m.drinks = Value::object();
  for (int64_t d : drinks) m.drinks[std::to_string(d)] = {{"active", true}, {"quantity", 5}, {"level", 0}};
  m.refresh_stocked();
}

// Lights the lamps a special guest asks for and plays its record.
void please(RuntimeState& m, int64_t row) {
  // The table counts records from one and uses 0 for none, whereas m.music counts from zero and
  // uses -1: a cell of 3 becomes music 2.
  const int64_t record = to_int(m.number(FIXED, row, 41));
  m.music = record > 0 ? record - 1 : -1;
  m.set_data_value(data_row::LAMPS_INSTALLED, 3);
  for (int64_t s = 0; s < 3; ++s) {
    const int64_t colour = to_int(m.number(FIXED, row, 42 + s));
    // A colour of 0 asks for a dark lamp, so that slot is switched off and does not keep what an
    // earlier call set.
    m.set_data_cell(data_row::LAMP_SLOT_1 + s, 0, colour > 0 ? 1 : 0);
    m.set_data_cell(data_row::LAMP_SLOT_1 + s, 1, colour);
  }
}

// Drawing from the copy tells what generate will draw without moving the model's own generator.
// The copy is taken afresh before each kind, because generate may make more draws than the ones
// compared here.
TEST(Recruitment, GenerationDrawsInTheOrderOfItsKind) {
  test::Heroes h;
  RuntimeState& m = h.m();
  const int64_t names = static_cast<int64_t>(m.table(NAMES).size());
  // A plain warrior of job 1 (a man): two name parts, then IQ, then courage.
  Rng replay = m.rng;
  const int64_t first = replay.randi_range(1, names);
  const int64_t second = replay.randi_range(1, names);
  const int64_t iq = replay.randi_range(1, 100);
  const int64_t courage = replay.randi_range(30, to_int(m.number("2_战队配置表_Table", 1, 14)));
  Value w = Recruitment::generate(m, 1, 0, 0.03);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(get_text(w, "name"), as_text(m.cell(NAMES, first, 1)) + as_text(m.cell(NAMES, second, 2)));
  EXPECT_EQ(as_int(get(get(w, "raw"), 6)), iq);
  // Drink numbers start at 0 and table rows at 1, so drink 0 reads row 1. Its bonus scales the
  // drawn courage and constant 23 caps the result: 50 with a bonus of 0.2 gives 60 unless the cap
  // is lower.
  EXPECT_DOUBLE_EQ(as_real(get(get(w, "raw"), 7)),
                   std::min(m.constant(23), (1 + m.number(DRINKS, 1, 18)) * static_cast<double>(courage)));
  EXPECT_EQ(get_int(w, "generation_revision"), 3);
  EXPECT_EQ(as_text(get(get(w, "raw"), 52)), "375,688");
  EXPECT_EQ(as_int(get(get(w, "raw"), 15)), m.number("2_职业配置表_Table", 1, 11));
  const int64_t count = as_int(get(get(w, "raw"), 14));
  EXPECT_TRUE(count >= 2 && count <= 8);
  // A teacher: names, expedition and training draws, then its first trait in 1..15.
  replay = m.rng;
  replay.randi_range(1, names);
  replay.randi_range(1, names);
  replay.randi_range(5000, 10000);
  replay.randi_range(5000, 10000);
  const int64_t trait = replay.randi_range(1, 15);
  Value t = Recruitment::generate(m, 101, 1, 0.03);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(as_int(get(get(t, "raw"), 11)), trait);
  EXPECT_GE(as_int(get(get(t, "raw"), 10)), 1 + 2);  // role 1 brings two innate traits
  EXPECT_EQ(get_int(t, "price"), Training::teacher_price(m, get(t, "raw"), m.number("2_教官配置表_Table", 1, 8)));
  // A fixed warrior skips the name: IQ in 50..150 comes first.
  replay = m.rng;
  const int64_t fixed_iq = replay.randi_range(50, 150);
  Value f = Recruitment::generate(m, 206, 2, 0.03);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(get_text(f, "name"), as_text(m.cell(FIXED, 6, 1)));
  EXPECT_EQ(as_int(get(get(f, "raw"), 6)), fixed_iq);
  EXPECT_EQ(as_int(get(get(f, "raw"), 43)), 206);
  EXPECT_EQ(as_text(get(get(f, "raw"), 77)), as_text(m.cell(FIXED, 6, 45)));
  // Unknown candidates and drinks make nothing and take no uid.
  const int64_t next = m.next_id;
  EXPECT_TRUE(Recruitment::generate(m, 99, 0).empty());
  EXPECT_TRUE(Recruitment::generate(m, 1, 44).empty());
  EXPECT_TRUE(Recruitment::generate(m, 1, -1).empty());
  EXPECT_EQ(m.next_id, next);
}

// A tavern without room still makes four draws for each attempt: the drink, the boost, the
// candidate and a roll up to 10000. Stopping early would leave the generator in another state and
// change what later draws give.
TEST(Recruitment, AFullTavernStillDrawsEveryAttempt) {
  test::Heroes h;
  for (Value& row : h.tables[TAVERN]["rows"]) row[4] = 0;  // no room at all
  h.build();
  RuntimeState& m = h.m();
  stock(m, {0, 2});
  m.music = -1;
  Rng replay = m.rng;
  const Value ids = Value::array({4, 9, 14, 19});
  for (int i = 0; i < Recruitment::ATTEMPTS; ++i) {
    // Two drinks are stocked, so the draw picks a position in that list: 0 is drink 0 and 1 is
    // drink 2.
    const int64_t drink = replay.randi_range(0, 1) == 0 ? 0 : 2;
    replay.randi_range(2, 4);  // boost between team rows 1 and 2
    replay.randi_range(0, to_int(m.number(DRINKS, drink + 1, 7)) - 1);
    replay.randi_range(1, 10000);
  }
  // visit succeeds with a drink in stock even though nobody came in, and returns false once
  // nothing is stocked.
  ASSERT_TRUE(Recruitment::visit(m));
  EXPECT_EQ(m.rng.state(), replay.state());
  EXPECT_TRUE(m.guests.empty());
  EXPECT_EQ(get_text(m.events.back(), "event"), "visitor");
  EXPECT_EQ(get_int(get(m.events.back(), "details"), "attempt_limit"), 10);
  stock(m, {});
  EXPECT_FALSE(Recruitment::visit(m));
}

TEST(Recruitment, GuestsOfEveryDrinkAtFirstAndLastTeamLevelCanBeSaved) {
  test::Heroes h;
  RuntimeState& m = h.m();
  const double cap = m.constant(44);
  for (int64_t level : {1, 21}) {
    m.team_level = level;
    for (int64_t drink = 0; drink < 44; ++drink) {
      m.guests = Value::array();
      const std::string text = as_text(m.cell(DRINKS, drink + 1, 8));
      const int64_t count = to_int(m.number(DRINKS, drink + 1, 7));
      int64_t taken = 0;
      // The cell holds candidate numbers separated by spaces, and the count limits how many are
      // used: "1 4 101" with a count of 2 yields 1 and 4.
      for (size_t at = 0; at < text.size() && taken < count;) {
        const size_t end = text.find(' ', at);
        // At the last number end is npos; substr then takes the rest of the text, and the next
        // line moves at to the end to stop the loop.
        const int64_t candidate = std::stoll(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
        ++taken;
        Value guest = Recruitment::generate(m, candidate, drink);
        ASSERT_FALSE(guest.empty()) << "drink " << drink << " candidate " << candidate;
        const double price = get_real(guest, "price");
        EXPECT_GT(price, 0);
        if (level == 1 && candidate < 200) {
          EXPECT_LT(price, cap) << "drink " << drink << " candidate " << candidate;
        }
        if (get_int(guest, "kind") == 1) {
          const double hp = as_real(get(get(guest, "raw"), 12));
          EXPECT_TRUE(hp >= 100 && hp < 5000) << hp;
        } else {
          EXPECT_GT(as_real(get(get(guest, "raw"), 8)), 0) << "teachers give lessons some experience";
        }
        m.guests.push_back(std::move(guest));
      }
      EXPECT_TRUE(h.saveable()) << "team level " << level << " drink " << drink;
    }
  }
}

TEST(Recruitment, EverySpecialGuestCanCome) {
  test::Heroes h;
  RuntimeState& m = h.m();
  stock(m, {0});
  for (int64_t row = 1; row <= 17; ++row) {
    SCOPED_TRACE("special guest " + std::to_string(200 + row));
    m.guests = Value::array();
    please(m, row);
    const Value e = Recruitment::eligibility(m, 200 + row);
    ASSERT_TRUE(get_bool(e, "allowed")) << get_text(e, "reason");
    EXPECT_GT(get_real(e, "weight"), 0);
    // Some drink lists it within the candidates it uses.
    bool listed = false;
    for (int64_t d = 1; d <= 44 && !listed; ++d) {
      // A space on both sides makes the search match whole numbers, also at either end of the
      // text, so 201 is not found inside 1201.
      const std::string text = " " + as_text(m.cell(DRINKS, d, 8)) + " ";
      listed = text.find(" " + std::to_string(200 + row) + " ") != std::string::npos;
    }
    EXPECT_TRUE(listed);
    Value guest = Recruitment::generate(m, 200 + row, 0);
    ASSERT_FALSE(guest.empty());
    // Teachers keep their trait count in column 10 and warriors in column 14, and both are held to
    // the same limit of 8.
    EXPECT_LE(as_int(get(get(guest, "raw"), get_int(guest, "kind") == 2 ? 10 : 14)), 8);
    m.guests.push_back(guest);
    EXPECT_TRUE(h.saveable());
    // Now in the tavern: not again, and it blocks nobody else of another job.
    EXPECT_EQ(get_text(Recruitment::eligibility(m, 200 + row), "reason"), "这名固定人物已经在队伍或酒馆中");
  }
}

TEST(Recruitment, SpecialGuestRefusals) {
  test::Heroes h;
  RuntimeState& m = h.m();
  please(m, 1);  // row 1 asks nothing of lamps or records
  EXPECT_TRUE(get_bool(Recruitment::eligibility(m, 201), "allowed"));
  m.guests.push_back(Recruitment::generate(m, 101, 0));  // a plain teacher of the same role
  EXPECT_EQ(get_text(Recruitment::eligibility(m, 201), "reason"), "酒馆里已有同职业的客人");
  m.guests = Value::array();
  please(m, 2);  // row 2 wants lamp colour 1 with the other two lamps dark
  EXPECT_TRUE(get_bool(Recruitment::eligibility(m, 202), "allowed"));
  m.set_data_cell(data_row::LAMP_SLOT_1 + 1, 0, 1);
  m.set_data_cell(data_row::LAMP_SLOT_1 + 1, 1, 4);
  EXPECT_EQ(get_text(Recruitment::eligibility(m, 202), "reason"), "灯光组合尚未满足");
  please(m, 3);  // row 3 wants record 3
  // please has already set the lamps row 3 asks for, so the missing record is what remains to
  // refuse.
  m.music = -1;
  EXPECT_EQ(get_text(Recruitment::eligibility(m, 203), "reason"), "需要播放对应唱片");
  EXPECT_EQ(get_text(Recruitment::eligibility(m, 300), "reason"), "酒类没有有效的职业候选");
  EXPECT_EQ(get_text(Recruitment::eligibility(m, 0), "reason"), "酒类没有有效的职业候选");
}

// Three colours are compared in sorted order: lamps 5 and 6 with one dark slot read as 0, 5, 6,
// which {6, 0, 5} also sorts to. A 0 in the first place of the request means no requirement, while
// a list of two colours is refused.
TEST(Recruitment, LampRequirementsCompareSortedColours) {
  test::Heroes h;
  RuntimeState& m = h.m();
  m.set_data_value(data_row::LAMPS_INSTALLED, 2);
  for (int64_t s = 0; s < 3; ++s) {
    m.set_data_cell(data_row::LAMP_SLOT_1 + s, 0, 1);
    m.set_data_cell(data_row::LAMP_SLOT_1 + s, 1, 5 + s);
  }
  EXPECT_TRUE(TavernDevices::matches(m, {6, 0, 5}));   // the third lamp is not installed
  EXPECT_FALSE(TavernDevices::matches(m, {5, 6, 7}));
  EXPECT_TRUE(TavernDevices::matches(m, {0, 9, 9}));   // no requirement
  EXPECT_FALSE(TavernDevices::matches(m, {5, 6}));
  m.set_data_cell(data_row::LAMP_SLOT_1, 0, 0);        // switched off
  EXPECT_FALSE(TavernDevices::matches(m, {6, 5, 0}));
  EXPECT_TRUE(TavernDevices::matches(m, {6, 0, 0}));
}

// Each term is cut to a whole number before the sum, so a gain smaller than one step does not move
// the price: 14 points at 0.1 count as 1, not 1.4.
TEST(Recruitment, PricesFollowTheirTerms) {
  test::Heroes h;
  RuntimeState& m = h.m();
  Value raw = Value::array();
  for (int i = 0; i < 81; ++i) raw.push_back(0);
  raw[6] = 150;   // IQ: trunc(0.01 x 150) = 1
  raw[10] = 25;   // growth: trunc(0.05 x 25) = 1
  raw[9] = 60;    // level cap: trunc(0.02 x 60) = 1
  raw[7] = 100;   // courage: trunc(0.01 x 100) = 1
  // positives: trunc(0.5 x 3) = 1; base 1400 x (1 + 0.5 + 5) = 9100
  EXPECT_EQ(Recruitment::warrior_price(m, raw, 3, 0.5), 9100);
  raw[6] = "150";  // numbers saved as text read the same
  EXPECT_EQ(Recruitment::warrior_price(m, raw, 3, 0.5), 9100);
  m.team_level = 21;
  EXPECT_EQ(Recruitment::warrior_price(m, raw, 3, 1e9), static_cast<int64_t>(m.constant(44)));

  m.team_level = 1;
  Value t = Value::array();
  for (int i = 0; i < 81; ++i) t.push_back(0);
  t[2] = 1;
  t[7] = 130;  // expedition: trunc(130 / 60) = 2
  t[8] = 65;   // training: trunc(65 / 30) = 2
  t[10] = 5;   // four traits beyond the first: trunc(0.3 x 4) = 1
  for (int c = 20; c <= 26; ++c) t[static_cast<size_t>(c)] = 2;  // 14 points: trunc(0.1 x 14) = 1
  EXPECT_EQ(Training::teacher_price(m, t, 0), 1400 * (1 + 6));
  // Leaving out the last argument adds 1.0 here: 1400 x 8 = 11200, against 9800 with an explicit
  // 0.
  EXPECT_EQ(Training::teacher_price(m, t), static_cast<int64_t>(std::ceil(1400 * (1 + 1.0 + 6))));
}

TEST(Recruitment, VisitsTickedInSurviveSaveAndReload) {
  test::Heroes h;
  RuntimeState& m = h.m();
  stock(m, {0, 1, 2});
  Value before = m.snapshot();
  ASSERT_TRUE(m.commit(before, "stock", {{"row", 1}, {"charged", 0}}));
  // Guests come by chance, so time moves in steps of 600, at most 20 of them, and stops at the
  // first arrival.
  for (int i = 0; i < 20 && m.guests.empty(); ++i) World::advance_visitors(m, 600);
  ASSERT_FALSE(m.guests.empty());
  EXPECT_GE(m.tutorial_step, 3);
  ASSERT_TRUE(m.checkpoint());
  const Value saved = h.slot->stored();
  // Copied before build makes a new model, after which the test works through again and no longer
  // through m.
  const Value guests = m.guests;
  const int64_t next = m.next_id;
  RuntimeState& again = h.build(saved);
  EXPECT_EQ(again.guests, guests);
  EXPECT_EQ(again.next_id, next);
  // Recruiting one moves it, price and all, into the party.
  const int64_t uid = get_int(again.guests[0], "uid");
  again.gold = 1e7;
  ASSERT_TRUE(again.recruit(uid)) << again.last_error;
  EXPECT_GE(again.member_index(uid), 0);
  EXPECT_TRUE(h.saveable());
}

}  // namespace
}  // namespace tovel

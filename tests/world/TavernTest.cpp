/*
 * Runs the tavern's player operations on an in-memory game: contracts, the sale list, expansion,
 * recruiting, dismissal and the record player. Each test builds its own Bar or Tavern, so nothing
 * carries over between tests, while the steps inside one test build on each other. An operation
 * answers with a bool and leaves its reason in last_error, and refused() checks the two together.
 * The details of a success are read from the back of events, so that check has to come before
 * another operation adds an event.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "camp/TavernActions.hpp"
#include "world/TickFixture.hpp"

namespace tovel {
namespace {

using test::Tavern;

// Refused with this message for the player.
::testing::AssertionResult refused(bool done, const RuntimeState& m, std::string_view error) {
  // An operation that was carried out has already changed the state, so its message is not
  // compared.
  if (done) return ::testing::AssertionFailure() << "carried out; expected refusal \"" << error << "\"";
  // m is a reference and this body runs after the call passed as `done`, so the message read here
  // is the one that call left. Passing m.last_error itself could read it too early, because
  // arguments have no fixed evaluation order.
  if (m.last_error != error) {
    return ::testing::AssertionFailure() << "refused with \"" << m.last_error << "\", expected \"" << error << "\"";
  }
  return ::testing::AssertionSuccess();
}

// Keys in the order the object yields them, so that tests can check a drink's position as well as
// its presence.
std::vector<std::string> keys(const Value& drinks) {
  std::vector<std::string> out;
  for (const auto& [k, v] : drinks.items()) out.push_back(k);
  return out;
}

// Fixture contracts (after the economy rewrite of level-1 prices): 0 supply of
// drinks 0 and 1; 1 improvement of both, needing 0; 2 upgrade of drink 0 into
// 2; 3 supply needing qualification 2; 4 upgrade of 0 into 1; 5 upgrade of 2 into 0.
struct Bar : Tavern {
  // Enough gold that price does not get in the way; tests of the gold refusal lower it or ask for
  // more.
  Bar() { m().gold = 1e9; }
};

TEST(Tavern, ContractRefusalsInOrder) {
  Bar t;
  RuntimeState& m = t.m();
  // -1 and 6 lie just outside the six contracts, 0 to 5.
  EXPECT_TRUE(refused(m.sign_contract(-1), m, "合同不存在"));
  EXPECT_TRUE(refused(m.sign_contract(6), m, "合同不存在"));
  EXPECT_TRUE(refused(m.sign_contract(3), m, "当前经营资质不足"));
  EXPECT_TRUE(refused(m.sign_contract(1), m, "请先签订前置合同"));
  EXPECT_TRUE(refused(m.sign_contract(2), m, "尚未获得需要升级的酒类"));
  // Gold is taken away only for contract 0, which has no other reason to be refused.
  m.gold = 0;
  EXPECT_TRUE(refused(m.sign_contract(0), m, "金币不足"));
  // A refusal leaves no drink and no event behind.
  EXPECT_TRUE(m.drinks.empty());
  EXPECT_TRUE(m.events.empty());
}

TEST(Tavern, SupplyUnlocksTwoDrinksSecondFirst) {
  Bar t;
  RuntimeState& m = t.m();
  // Contract 0 is row 1 of the table, and the event below reports that same row number.
  const double price = m.number("3_签约配置表_Table", 1, 3);
  ASSERT_TRUE(m.sign_contract(0));
  EXPECT_EQ(keys(m.drinks), (std::vector<std::string>{"1", "0"}));
  // A supplied drink arrives off sale and at level 0; signing does not stock it.
  EXPECT_EQ(m.drinks["0"], (Value{{"active", false}, {"quantity", 5}, {"level", 0}}));
  EXPECT_EQ(m.gold, 1e9 - price);
  EXPECT_EQ(m.tutorial_step, 1);
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"row", 1}, {"price", to_int(price)}}));
  EXPECT_TRUE(refused(m.sign_contract(0), m, "已经签订这份合同"));
  ASSERT_TRUE(m.sign_contract(1));
  EXPECT_EQ(get_int(m.drinks["0"], "level"), 1);
  EXPECT_EQ(get_int(m.drinks["1"], "level"), 1);
}

TEST(Tavern, UpgradeTakesThePlaceOfTheDrink) {
  Bar t;
  RuntimeState& m = t.m();
  ASSERT_TRUE(m.sign_contract(0));
  ASSERT_TRUE(m.sign_contract(1));
  // On sale before the upgrade, so that the active flag has something to carry over.
  ASSERT_TRUE(m.buy_drink(0));
  ASSERT_TRUE(m.sign_contract(2));
  // Contract 0 left the order {"1", "0"}. The upgrade removes 0 and puts 2 at the front, not in
  // the second slot that 0 had.
  EXPECT_EQ(keys(m.drinks), (std::vector<std::string>{"2", "1"}));
  // The new drink inherits being on sale, but its level starts again at 0 although drink 0 had
  // reached 1.
  EXPECT_EQ(m.drinks["2"], (Value{{"active", true}, {"quantity", 5}, {"level", 0}}));
  EXPECT_EQ(m.stocked, (std::vector<int64_t>{2}));
}

TEST(Tavern, UpgradeIntoAHeldDrinkKeepsTheHeldEntry) {
  Bar t;
  RuntimeState& m = t.m();
  ASSERT_TRUE(m.sign_contract(0));
  ASSERT_TRUE(m.sign_contract(1));  // both at level 1
  ASSERT_TRUE(m.buy_drink(1));
  ASSERT_TRUE(m.sign_contract(4));  // drink 0 into drink 1, which is held and on sale
  EXPECT_EQ(keys(m.drinks), (std::vector<std::string>{"1"}));
  // Quantity 3 and level 1 are drink 1's own values; a fresh entry would be back at level 0, as in
  // the test above.
  EXPECT_EQ(m.drinks["1"], (Value{{"active", true}, {"quantity", 3}, {"level", 1}}));
  EXPECT_EQ(m.stocked, (std::vector<int64_t>{1}));
}

TEST(Tavern, SaleListSizeAndExpansion) {
  Bar t;
  RuntimeState& m = t.m();
  ASSERT_TRUE(m.sign_contract(0));
  EXPECT_TRUE(refused(m.buy_drink(2), m, "请先签订相应的供应商合同"));
  ASSERT_TRUE(m.buy_drink(0));
  EXPECT_EQ(m.tutorial_step, 2);
  // At level 1 the list has one place, so drink 0 is both on sale already and facing a full list;
  // the duplicate is reported first.
  EXPECT_TRUE(refused(m.buy_drink(0), m, "该酒类已在出售"));
  EXPECT_TRUE(refused(m.buy_drink(1), m, "出售清单已满，可以下架或扩建"));

  m.gold = 0;
  EXPECT_TRUE(refused(TavernActions::expand(m), m, "金币不足"));
  m.gold = 1e9;
  ASSERT_TRUE(TavernActions::expand(m));
  EXPECT_EQ(m.tavern_level, 2);
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"level", 2}, {"price", 4000}}));
  ASSERT_TRUE(m.buy_drink(1));
  EXPECT_EQ(m.stocked, (std::vector<int64_t>{0, 1}));
  // Level 2 to 3 needs permit 1 in the economy's list, then the table ends.
  ASSERT_TRUE(TavernActions::expand(m));
  EXPECT_TRUE(refused(TavernActions::expand(m), m, "酒馆已经达到最高等级"));
}

TEST(Tavern, ExpansionNeedsThePermit) {
  Value levels = Value::array();
  // Five levels replace the fixture's table, which ends at level 3 and so has no step from 3 to
  // test.
  for (int i = 1; i <= 5; ++i) levels.push_back(Value::array({i, 0, 100, i, 2}));
  Tavern t(Value(), Value::object(), {{"3_酒吧等级配置表_Table", {{"rows", levels}}}});
  RuntimeState& m = t.m();
  m.gold = 1e9;
  m.tavern_level = 3;  // the step from 3 needs permit 2
  EXPECT_TRUE(refused(TavernActions::expand(m), m, "扩建需要 铜牌 冒险许可证"));
  EXPECT_EQ(m.tavern_level, 3);
  // The permit is read from this data value; raising it to 2 is all that changes between the
  // refusal and the success.
  m.set_data_value(data_row::DIFFICULTY, 2);
  ASSERT_TRUE(TavernActions::expand(m));
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"level", 4}, {"price", 9000}}));
}

TEST(Tavern, UnstockingTheLastDrinkStopsTheClocks) {
  Bar t;
  RuntimeState& m = t.m();
  // Set directly to get two places on the sale list without an expansion.
  m.tavern_level = 2;
  ASSERT_TRUE(m.sign_contract(0));
  ASSERT_TRUE(m.buy_drink(0));
  ASSERT_TRUE(m.buy_drink(1));
  m.sale_clock = 12.5;
  m.visitor_clock = 27.5;
  ASSERT_TRUE(m.unstock(0));
  // Unstocking only takes the drink off sale: it stays held, in the same position.
  EXPECT_EQ(keys(m.drinks), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(m.sale_clock, 12.5);
  EXPECT_EQ(m.visitor_clock, 27.5);
  ASSERT_TRUE(m.unstock(1));
  EXPECT_EQ(m.sale_clock, 0);
  // The sale clock is cleared, but the visitor clock only drops to a whole 10 second count: 27.5
  // keeps two counts, which is 20.
  EXPECT_EQ(m.visitor_clock, 20);
  // Rows count from one, so drink 1 is row 2; 3 is the quantity it still has.
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"row", 2}, {"remaining", 3}}));
  EXPECT_TRUE(refused(m.unstock(1), m, "该酒类未在出售"));
  // Drink 2 was never supplied, and gets the same answer as a held drink that is off sale.
  EXPECT_TRUE(refused(m.unstock(2), m, "该酒类未在出售"));
}

TEST(Tavern, RecruitSeatsHeroesAndTeachersApart) {
  Bar t;  // team level 1: 3 seats, 1 of them a teacher's
  RuntimeState& m = t.m();
  const int64_t a = t.add_member(1);
  const int64_t teacher = t.add_guest(2, 50);
  const int64_t b = t.add_guest(1, 100);
  const int64_t c = t.add_guest(1, 100);
  m.selected_member = 0;

  // The teacher joins first, so the hero after him has to be inserted ahead of him rather than
  // appended.
  ASSERT_TRUE(m.recruit(teacher));
  ASSERT_TRUE(m.recruit(b));
  EXPECT_EQ(get_int(m.members[0], "uid"), a);
  EXPECT_EQ(get_int(m.members[1], "uid"), b);  // before the teacher
  EXPECT_EQ(get_int(m.members[2], "uid"), teacher);
  EXPECT_EQ(m.selected_member, 0);
  EXPECT_EQ(m.recruited, 2);
  EXPECT_EQ(m.tutorial_step, 4);
  EXPECT_EQ(m.saved_table("保存_解锁表_Table")[0], Value::array({1, 1}));
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"uid", b}, {"price", 100}}));

  // Three seats less one for a teacher leave two for heroes, and a and b hold them.
  EXPECT_TRUE(refused(m.recruit(c), m, "勇者编制已满，教官席位不能由勇者占用"));
  const int64_t second_teacher = t.add_guest(2, 50);
  EXPECT_TRUE(refused(m.recruit(second_teacher), m, "教官人数已满"));
  // Recruiting took b out of the guests, so the same uid is no longer found there.
  EXPECT_TRUE(refused(m.recruit(b), m, "这位客人已经离开或加入队伍"));
}

TEST(Tavern, RecruitRefusals) {
  Bar t;
  RuntimeState& m = t.m();
  const int64_t fixed_member = t.add_member(1, {{"43", 203}});
  (void)fixed_member;
  // Cell 43 holds 203 in both records while the uids differ, so the match rests on that cell and
  // not on the uid.
  const int64_t twin = t.add_guest(1, 10, {{"43", 203}});
  const int64_t dear = t.add_guest(1, 2e9);
  m.dungeon["state"] = "running";
  EXPECT_TRUE(refused(m.recruit(999), m, "请先结束战斗，再招募新成员"));  // refused before the guest is looked up
  m.dungeon["state"] = "idle";
  m.training = {{"state", "running"}};
  // Guest 999 does not exist, so this answer also shows that training is checked before the guest.
  EXPECT_TRUE(refused(m.recruit(999), m, "请先结束本次训练，再招募新成员"));
  m.training = {{"state", "idle"}};
  EXPECT_TRUE(refused(m.recruit(dear), m, "金币不足"));
  EXPECT_TRUE(refused(m.recruit(twin), m, "这位固定人物已经加入队伍"));
}

TEST(Tavern, DismissKeepsTheSelectionByUid) {
  Bar t;
  RuntimeState& m = t.m();
  const int64_t hero = t.add_member(1);
  const int64_t teacher = t.add_member(2);
  const int64_t hero2 = t.add_member(1);
  // The selection is an index into members, so it is compared through the uid after the list has
  // changed.
  m.selected_member = m.member_index(hero2);
  m.equipped[std::to_string(teacher)] = Value::array();
  EXPECT_TRUE(refused(TavernActions::dismiss_staff(m, hero), m, "请选择需要辞退的教官；勇者离队请使用派遣"));
  // The teacher stands in both lists and the hero in one, which shows that only the dismissed uid
  // is taken out.
  m.training = {{"state", "finished"}, {"teachers", Value::array({teacher})},
                {"pending_departures", Value::array({teacher, hero})}};
  ASSERT_TRUE(TavernActions::dismiss_staff(m, teacher));
  EXPECT_EQ(m.member_index(teacher), -1);
  EXPECT_EQ(m.selected_member, m.member_index(hero2));
  EXPECT_FALSE(has(m.equipped, std::to_string(teacher)));
  EXPECT_EQ(get(m.training, "teachers"), Value::array());
  EXPECT_EQ(get(m.training, "pending_departures"), Value::array({hero}));
  EXPECT_EQ(get(m.events.back(), "details"),
            (Value{{"uid", teacher}, {"name", "教官" + std::to_string(teacher)}, {"gold_returned", 0}}));
  m.training = {{"state", "running"}};
  // hero2 is no teacher either, so the running session is reported before the wrong kind.
  EXPECT_TRUE(refused(TavernActions::dismiss_staff(m, hero2), m, "请先结束战斗或训练"));
}

TEST(Tavern, RecordPlayer) {
  Bar t;
  RuntimeState& m = t.m();
  ASSERT_EQ(m.music_owned, (std::vector<int64_t>{0, 1}));
  EXPECT_TRUE(refused(m.play_music(2), m, "尚未获得这张唱片"));
  // Audio is switched off first to show that playing a record turns it on again.
  m.settings["audio"] = false;
  ASSERT_TRUE(m.play_music(1));
  EXPECT_EQ(m.music, 1);
  EXPECT_TRUE(get_bool(m.settings, "audio"));
  ASSERT_TRUE(m.play_music(1));  // the playing record stops
  EXPECT_EQ(m.music, -1);
  // Stopping keeps the last record, which is what the toggle below starts again.
  EXPECT_EQ(get_int(m.settings, "last_record"), 1);
  ASSERT_TRUE(m.toggle_record_player());
  EXPECT_EQ(m.music, 1);
  ASSERT_TRUE(m.toggle_record_player());
  EXPECT_EQ(m.music, -1);
  m.settings["last_record"] = 7;  // not owned: the first owned record
  ASSERT_TRUE(m.toggle_record_player());
  EXPECT_EQ(m.music, 0);
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"row", 1}}));

  m.set_data_value(data_row::RECORD_PLAYER, 0);
  EXPECT_TRUE(refused(m.play_music(0), m, "请先安装唱片机"));
  // -1 means that nothing plays. The player is still missing here, yet an empty collection is the
  // reason given.
  m.music = -1;
  m.music_owned.clear();
  EXPECT_TRUE(refused(m.toggle_record_player(), m, "尚未获得唱片"));
}

TEST(Tavern, MusicCollection) {
  Bar t;
  RuntimeState& m = t.m();
  EXPECT_EQ(m.music_recorded_at(0), "2025/1/1 9:5");
  EXPECT_EQ(m.music_recorded_at(1), "");  // stored as "0"
  EXPECT_EQ(m.music_recorded_at(5), "");
  // 01:07 UTC plus the fixture clock's 480 minutes; the stored text pads neither month, day, hour
  // nor minute.
  t.clock.set_unix(1709600820);  // 2024-03-05 09:07 at +8
  m.collect_music(4);
  // Collecting a record twice adds it once.
  m.collect_music(4);
  EXPECT_EQ(m.music_owned, (std::vector<int64_t>{0, 1, 4}));
  EXPECT_EQ(m.music_recorded_at(4), "2024/3/5 9:7");
}

TEST(Tavern, GuideAudioAndTrainingAcknowledge) {
  Bar t;
  RuntimeState& m = t.m();
  EXPECT_EQ(m.guide(), "先到酒馆的「合约」签订水果酒订单");
  m.tutorial_step = 9;
  EXPECT_EQ(m.guide(), "上架樱桃酒吸引教官，回营地开始训练");
  ASSERT_TRUE(m.set_audio(false));
  EXPECT_FALSE(get_bool(m.settings, "audio"));
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"enabled", false}}));

  EXPECT_TRUE(refused(m.acknowledge_training(), m, "没有待确认的训练结果"));
  m.training = test::finished_training(4, Value::array(), Value::array());
  const size_t writes = t.slot->writes().size();
  ASSERT_TRUE(m.acknowledge_training());
  EXPECT_EQ(t.slot->writes().size(), writes + 1);  // written at once
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"session", 4}}));
  // A confirmed result gets a different message from having no result at all.
  EXPECT_TRUE(refused(m.acknowledge_training(), m, "训练结果已经确认"));
}

}  // namespace
}  // namespace tovel

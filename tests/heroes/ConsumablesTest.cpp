/*
 * Covers using an item from the warehouse: the refusals, the change each kind makes, the notice it
 * reports, and the one-shot books that stay armed until a battle or training clears them.
 * Gear::use takes the item's iid and, for training items, a member's uid, then changes the model
 * and fills the notice with an id and its values. A refused or uncommitted use has to leave the
 * snapshot as it was. Some devices depend on others, so tests install a lamp before the analyser,
 * the analyser before a colour and the player before a record. The last test checks the item table
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/HeroesFixture.hpp"
#include "heroes/Team.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "model/SaveCheckFixture.hpp"

namespace tovel {
namespace {

// Shipped item rows the tests use.
constexpr int64_t SWORD = 4;
constexpr int64_t POTION = 6;  // a carried supply
constexpr int64_t GUARD_BOOK = 170;
constexpr int64_t STUDY_BOOK = 174;
constexpr int64_t WISDOM_FRUIT = 177;  // warrior IQ (target 7)
constexpr int64_t PATIENCE_TEA = 181;  // teacher patience (target 7)
constexpr int64_t GOLD_BAG = 184;      // random gold
constexpr int64_t PERMIT_LETTER = 186;
constexpr int64_t TAVERN_PLAN = 187;
constexpr int64_t LAMP = 188;
constexpr int64_t STORAGE_BOX = 189;
constexpr int64_t RED_CRYSTAL = 190;
constexpr int64_t GOLD_CHEST = 197;  // fixed gold
constexpr int64_t TEAM_NOTES = 200;  // fixed team proficiency
constexpr int64_t ANALYSER = 201;
constexpr int64_t RECORD_ONE = 202;
constexpr int64_t RECORD_PLAYER = 222;
constexpr int64_t MIXER = 223;
constexpr int64_t SCROLL = 224;  // expedition experience
constexpr int64_t WOOD = 1400;   // material
constexpr int64_t FLYER = 1550;
constexpr int64_t STONE = 1555;

// The model is built from h.tables, so item_cell has to run before the first m() call or be
// followed by a reset of h.model. The notice holds what the latest use reported.
struct Rig {
  test::Heroes h;
  Value notice;

  RuntimeState& m() { return h.m(); }
  void item_cell(int64_t row, int64_t column, const Value& v) {
    test::set_cell(h.tables, Gear::ITEMS, row, column, v);
  }
  // Puts a new item straight into the inventory, whatever the warehouse capacity is, and returns
  // its iid. The identity is assigned before the push because use looks the item up by iid.
  int64_t give(int64_t row) {
    Value it = Gear::item(m(), row, "quest");
    EXPECT_FALSE(it.empty()) << row;
    Gear::assign_identity(m(), it);
    m().inventory.push_back(it);
    return get_int(it, "iid");
  }
  // Each call gives a fresh item first, so using the same row twice tests the state the first use
  // left behind and not a missing item.
  bool use(int64_t row, int64_t uid = 0, bool now = false) { return Gear::use(m(), give(row), uid, &notice, now); }
  int64_t warrior() {
    m();
    return get_int(h.add(1, 1), "uid"); }
  // Raw cell 6 is the patience of a teacher but the IQ of a warrior, so raw(uid, 6) means either
  // one depending on the member.
  int64_t teacher(double patience) { return get_int(h.add(2, 1, {{"6", patience}}), "uid"); }
  // Looks the member up again on each call, so readings taken before and after a use both come
  // from the current model.
  double raw(int64_t uid, int64_t cell) {
    return as_real(get(get(m().member_by_uid(uid), "raw"), cell));
  }
};

TEST(ItemUse, RefusalsComeInOrderWithTheirNoticesAndChangeNothing) {
  // A notice of 0 stands for a refusal that sets last_error but reports no notice id.
  struct Case {
    const char* name;
    int64_t row;
    std::function<void(Rig&)> setup;
    std::string message;
    int64_t notice;
    bool with_warrior = false;
  };
  const std::vector<Case> cases = {
      {"material", WOOD, nullptr, "这种材料不能直接使用，请放入混合器", 0},
      {"gear", SWORD, nullptr, "这个道具的对应功能尚未开放", 0},
      {"carried supply", POTION, nullptr, "这个道具的对应功能尚未开放", 0},
      {"training without member", WISDOM_FRUIT, nullptr, "请选择勇者", 0},
      {"storage full", STORAGE_BOX, [](Rig& r) { r.m().set_data_value(data_row::WAREHOUSE_CAPACITY, 500); },
       "仓库已经扩到上限", 89},
      {"tavern at top", TAVERN_PLAN, [](Rig& r) { r.m().tavern_level = 10; }, "酒馆已经达到最高等级", 86},
      {"three lamps", LAMP, [](Rig& r) { r.m().set_data_value(data_row::LAMPS_INSTALLED, 3); },
       "已经安装三台照明设备", 85},
      {"colour without analyser", RED_CRYSTAL, [](Rig& r) { r.m().set_data_value(data_row::CRYSTAL_ANALYSER, 0); },
       "请先安装晶石分析装置", 99},
      {"colour already on",
       RED_CRYSTAL,
       [](Rig& r) {
         // Data row 26 is the one the red crystal sets, so 1 makes its lamp already unlocked. The
         // analyser has to be on, or its own refusal could answer instead.
         r.m().set_data_value(data_row::CRYSTAL_ANALYSER, 1);
         r.m().set_data_value(26, 1);
       },
       "这盏彩色灯已经解锁", 91},
      {"analyser without lamp", ANALYSER, [](Rig& r) { r.m().set_data_value(data_row::LAMPS_INSTALLED, 0); },
       "先获得并安装一台照明设备", 102},
      {"permit at top", PERMIT_LETTER, [](Rig& r) { r.m().set_data_value(data_row::DIFFICULTY, 11); },
       "许可证已达到当前方向的边界", 24},
      {"permit with exam applied", PERMIT_LETTER, [](Rig& r) { r.m().progression["exam"]["state"] = "applied"; },
       "请先处理已申请的考核，再变更许可证", 0},
      {"record player twice", RECORD_PLAYER, [](Rig& r) { r.m().set_data_value(data_row::RECORD_PLAYER, 1); },
       "这台设备已经安装", 107},
      {"mixer twice", MIXER, [](Rig& r) { r.m().set_data_value(data_row::MIXER, 1); }, "这台设备已经安装", 110},
      {"record without player", RECORD_ONE, [](Rig& r) { r.m().set_data_value(data_row::RECORD_PLAYER, 0); },
       "请先安装唱片机", 108},
      {"record owned",
       RECORD_ONE,
       [](Rig& r) {
         // The player has to be installed, or the refusal for a missing player would answer
         // instead. Record one is kept under index 0.
         r.m().set_data_value(data_row::RECORD_PLAYER, 1);
         r.m().collect_music(0);
       },
       "这张唱片已经收录", 104},
      {"scroll without warrior", SCROLL, nullptr, "至少需要一名勇者承接经验", 0},
      {"rune bar full",
       STONE,
       [](Rig& r) {
         // The break ends the loop when add_rune returns 0 and the count stops growing; otherwise
         // it could run forever.
         while (Team::rune_count(r.m()) < Team::rune_capacity(r.m()))
           if (Team::add_rune(r.m(), 50) == 0) break;
       },
       "符文栏位已满，提高战队等级后增加栏位", 72},
      {"locked by training", TEAM_NOTES, [](Rig& r) { r.m().training["state"] = "running"; },
       "请先结束战斗或训练，再使用物品", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    // With no members left, the scroll finds no warrior to take its experience, and the other
    // cases do not depend on who is in the team.
    r.m().members = Value::array();
    if (c.setup) c.setup(r);
    // The item is given before the snapshot is taken, so the comparison also shows that the
    // refused item stayed in the warehouse.
    const int64_t iid = r.give(c.row);
    const Value before = r.m().snapshot();
    EXPECT_FALSE(Gear::use(r.m(), iid, 0, &r.notice));
    EXPECT_EQ(r.m().last_error, c.message);
    EXPECT_EQ(get_int(r.notice, "id"), c.notice);
    EXPECT_EQ(r.m().snapshot(), before);
  }
  Rig r;
  EXPECT_FALSE(Gear::use(r.m(), 999999, 0, &r.notice));
  EXPECT_EQ(r.m().last_error, "物品已经不在仓库");
}

// A stone whose rune finds no place (a rune row aimed at no column) stays
// where it was, and no notice names a rune that was not added.
TEST(ItemUse, ARuneStoneWhoseRuneIsRefusedIsKept) {
  Rig r;
  // Column 11 says what a rune acts on. It is cleared for all 90 rows because the test does not
  // choose which rune the stone yields.
  for (int64_t id = 1; id <= 90; ++id) test::set_cell(r.h.tables, Team::RUNE_INFO_TABLE, id, 11, 0);
  const int64_t iid = r.give(STONE);
  const Value before = r.m().snapshot();
  EXPECT_FALSE(Gear::use(r.m(), iid, 0, &r.notice));
  EXPECT_FALSE(r.m().last_error.empty());
  EXPECT_TRUE(r.notice.empty());
  EXPECT_EQ(r.m().snapshot(), before);
}

TEST(ItemUse, TrainingDrawsOnceAndHoldsTheCaps) {
  Rig r;
  // Column 27 is the amount. For training it is the upper bound of a single draw, here from 1 to
  // 3.
  r.item_cell(WISDOM_FRUIT, 27, 3);
  const int64_t w = r.warrior();
  std::vector<RngDraw> draws;
  r.m().rng.record_draws(&draws);
  const double iq = r.raw(w, 6);
  ASSERT_TRUE(r.use(WISDOM_FRUIT, w)) << r.m().last_error;
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].lo, 1);
  EXPECT_EQ(draws[0].hi, 3);
  const double gained = r.raw(w, 6) - iq;
  EXPECT_GE(gained, 1);
  EXPECT_LE(gained, 3);
  EXPECT_EQ(get_int(get(r.m().events.back(), "details"), "amount"), static_cast<int64_t>(gained));
  r.m().rng.record_draws(nullptr);

  // An amount of 0 still gives 1; IQ never passes constant 55.
  r.item_cell(WISDOM_FRUIT, 27, 0);
  // Dropping the model makes the next m() build one from the edited table; without this the old
  // amount of 3 would still apply. The first warrior goes with the old model, so a second one is
  // added.
  r.h.model.reset();
  const int64_t w2 = r.warrior();
  const double iq2 = r.raw(w2, 6);
  ASSERT_TRUE(r.use(WISDOM_FRUIT, w2));
  EXPECT_EQ(r.raw(w2, 6), std::min(iq2 + 1, r.m().constant(55)));
  EXPECT_FALSE(r.use(PATIENCE_TEA, w2));
  EXPECT_EQ(r.m().last_error, "请选择教官");

  // Patience stops at 2000 and is refused there.
  const int64_t t = r.teacher(1999);
  ASSERT_TRUE(r.use(PATIENCE_TEA, t));
  EXPECT_EQ(r.raw(t, 6), 2000);
  EXPECT_FALSE(r.use(PATIENCE_TEA, t));
  EXPECT_EQ(r.m().last_error, "这名教官的耐心已经满了");
  EXPECT_TRUE(r.m().checkpoint()) << r.m().last_error;
}

TEST(ItemUse, ResourcesDevicesAndTheirBanners) {
  Rig r;
  // These edits come before m() so that the model is built with them. Column 26 is the notice, 27
  // the amount and 28 the data row the item acts on.
  r.item_cell(STORAGE_BOX, 27, 50);
  r.item_cell(GOLD_CHEST, 27, 1000);
  r.item_cell(GOLD_CHEST, 26, 5);
  r.item_cell(TEAM_NOTES, 28, 38);  // a tower-floor item
  RuntimeState& m = r.m();

  // The box offers 50, but from 480 only 20 fit below the limit of 500. The notice reports the 20
  // really gained, not the 50 offered.
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 480);
  ASSERT_TRUE(r.use(STORAGE_BOX)) << m.last_error;
  EXPECT_EQ(m.data_int(data_row::WAREHOUSE_CAPACITY), 500);
  EXPECT_EQ(r.notice, (Value{{"id", 90}, {"values", Value::array({20})}}));

  const double gold = m.gold;
  const double income = m.data_value(data_row::GOLD_INCOME);
  ASSERT_TRUE(r.use(GOLD_CHEST));
  EXPECT_EQ(m.gold, gold + 1000);
  EXPECT_EQ(m.data_value(data_row::GOLD_INCOME), income + 1000);
  EXPECT_EQ(r.notice, (Value{{"id", 5}, {"values", Value::array({"1000"})}}));

  // Using the item sends floor 17 back to 1 and does not add to it.
  m.set_data_value(data_row::TOWER_FLOOR, 17);
  ASSERT_TRUE(r.use(TEAM_NOTES));
  EXPECT_EQ(m.data_int(data_row::TOWER_FLOOR), 1);

  // The bag's gain is random, so the test can only hold it to its range of 1 to 2000.
  const double before_bag = m.gold;
  ASSERT_TRUE(r.use(GOLD_BAG));
  EXPECT_GE(m.gold - before_bag, 1);
  EXPECT_LE(m.gold - before_bag, 2000);

  // Lamp, analyser, colour; the player and a record; the mixer.
  m.set_data_value(data_row::LAMPS_INSTALLED, 0);
  m.set_data_value(data_row::CRYSTAL_ANALYSER, 0);
  ASSERT_TRUE(r.use(LAMP));
  EXPECT_EQ(r.notice, (Value{{"id", 84}, {"values", Value::array({1})}}));
  ASSERT_TRUE(r.use(ANALYSER));
  EXPECT_EQ(m.data_int(data_row::CRYSTAL_ANALYSER), 1);
  ASSERT_TRUE(r.use(RED_CRYSTAL));
  EXPECT_EQ(m.data_int(26), 1);
  m.set_data_value(data_row::RECORD_PLAYER, 0);
  ASSERT_TRUE(r.use(RECORD_PLAYER));
  EXPECT_EQ(get_int(r.notice, "id"), 109);
  ASSERT_TRUE(r.use(RECORD_ONE));
  EXPECT_EQ(get_int(r.notice, "id"), 103);
  EXPECT_NE(std::find(m.music_owned.begin(), m.music_owned.end(), 0), m.music_owned.end());

  // The permit rises by one and names its new level.
  m.set_data_value(data_row::DIFFICULTY, 2);
  ASSERT_TRUE(r.use(PERMIT_LETTER));
  EXPECT_EQ(m.data_int(data_row::DIFFICULTY), 3);
  EXPECT_EQ(get_int(r.notice, "id"), 88);
  EXPECT_EQ(get(r.notice, "values").size(), 1u);

  // A rune stone names its rune; the flyer pulls the next guests forward.
  ASSERT_TRUE(r.use(STONE));
  EXPECT_EQ(get_int(r.notice, "id"), 73);
  // Starting the clock at 0 shows that the flyer itself moved it to at least 1800.
  m.visitor_clock = 0;
  ASSERT_TRUE(r.use(FLYER));
  EXPECT_GE(m.visitor_clock, 1800);
  EXPECT_EQ(m.data_int(data_row::VISIT_RESET), 30);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Every usable item the game ships, used where its use is allowed, names a
// banner that renders; resources show the amount they gave.
TEST(ItemUse, EveryShippedUsableItemShowsItsBanner) {
  Rig r;
  RuntimeState& m = r.m();
  // The shipped notices are loaded into the model because the banners below are rendered from
  // them.
  m.mutable_data().set_notifications(test::shipped_tables().notifications());
  const int64_t w = r.warrior();
  const int64_t t = r.teacher(0);
  int used = 0;
  std::set<int64_t> types;
  for (int64_t row = 4; row <= static_cast<int64_t>(m.table(Gear::ITEMS).size()); ++row) {
    const int64_t type = static_cast<int64_t>(m.number(Gear::ITEMS, row, 7));
    // Only these types count as usable. Rows that yield no item are skipped too, so used counts
    // real uses.
    const bool usable = (type >= 1 && type <= 10) || (type >= 19 && type <= 24) || type == 98 || type == 99;
    if (!usable || Gear::item(m, row, "quest").empty()) continue;
    SCOPED_TRACE("item row " + std::to_string(row));
    const int64_t target = static_cast<int64_t>(m.number(Gear::ITEMS, row, 28));
    // The state each kind needs to be usable.
    Consumables::clear(m);
    // Battle and training books are both cleared, since a book armed by an earlier row would make
    // the next one be refused.
    Consumables::clear(m, true);
    m.set_data_value(data_row::DIFFICULTY, 2);
    m.tavern_level = 1;
    m.set_data_value(data_row::WAREHOUSE_CAPACITY, 100);
    // A lamp, type 7, starts with none installed. The others get one because the analyser cannot
    // be used without it.
    m.set_data_value(data_row::LAMPS_INSTALLED, type == 7 ? 0 : 1);
    m.set_data_value(data_row::CRYSTAL_ANALYSER, type == 20 ? 0 : 1);
    // A colour's target is its own data row. It is reset so that an earlier crystal of the same
    // colour does not count as already unlocked.
    if (type == 9) m.set_data_value(target, 0);
    m.set_data_value(data_row::RECORD_PLAYER, type == 23 ? 0 : 1);
    m.set_data_value(data_row::MIXER, 0);
    m.music_owned.clear();
    // Earlier items may have raised the patience, and a teacher who has reached the cap refuses
    // more, so it goes back to 0 for each row.
    r.m().members[static_cast<size_t>(m.member_index(t))]["raw"][6] = 0;

    // Type 2 needs a warrior and type 3 a teacher; the other types are used with uid 0, which
    // names no member.
    ASSERT_TRUE(r.use(row, type == 2 ? w : type == 3 ? t : 0)) << m.last_error;
    const int64_t id = get_int(r.notice, "id");
    const Value values = get(r.notice, "values");
    ASSERT_GT(id, 0) << "no banner";
    const std::string text = Messages::render(m, id, values);
    EXPECT_FALSE(text.empty()) << "notice " << id << " renders empty with " << values.dump();
    if (type == 4 || type == 19) {
      // The amount is taken from the committed event, so the banner has to show the gain that was
      // applied and not just any number.
      const int64_t amount = get_int(get(m.events.back(), "details"), "amount");
      EXPECT_GT(amount, 0);
      EXPECT_NE(text.find(std::to_string(amount)), std::string::npos) << text;
    }
    types.insert(type);
    ++used;
  }
  // Books, both training kinds, both resource kinds, colours, the flyer
  // and every device were among them.
  for (int64_t type : {1, 2, 3, 4, 9, 10, 19, 20, 21, 22, 23, 24, 98, 99}) EXPECT_TRUE(types.count(type)) << type;
  EXPECT_GT(used, 40);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(ItemUse, AFailedCommitUndoesTheUseItemIncluded) {
  Rig r;
  const int64_t iid = r.give(GOLD_CHEST);
  const Value before = r.m().snapshot();
  // A read-only model makes the commit fail. The gold, the item and the notice all have to end up
  // as they were before the use.
  r.m().read_only = true;
  EXPECT_FALSE(Gear::use(r.m(), iid, 0, &r.notice));
  r.m().read_only = false;
  EXPECT_EQ(r.m().snapshot(), before);
  EXPECT_GE(Gear::index_of(r.m(), iid), 0);
  EXPECT_TRUE(r.notice.empty());
}

TEST(OneShotBooks, OneAtATimeAndClearedByTheirBattleOrTraining) {
  Rig r;
  RuntimeState& m = r.m();
  ASSERT_TRUE(r.use(GUARD_BOOK)) << m.last_error;
  Value armed = Consumables::pending(m);
  ASSERT_EQ(armed.size(), 1u);
  // The book arms data row 39, taking its amount from column 27 and its description from column 3
  // of the item table.
  EXPECT_EQ(get_int(armed[0], "row"), 39);
  EXPECT_EQ(get_real(armed[0], "amount"), m.number(Gear::ITEMS, GUARD_BOOK, 27));
  EXPECT_EQ(get_text(armed[0], "description"), as_text(m.cell(Gear::ITEMS, GUARD_BOOK, 3)));

  // One armed book blocks any other, even though this one is for training and the first for
  // battle.
  EXPECT_FALSE(r.use(STUDY_BOOK));
  EXPECT_EQ(m.last_error, "已有一次性效果生效，完成对应战斗或训练后再使用");
  EXPECT_EQ(get_int(r.notice, "id"), 74);

  // Counts the queued notices with the given id: 75 announces a cleared battle book and 106 a
  // cleared training book.
  auto cues = [&](int64_t id) {
    int64_t n = 0;
    for (const Value& cue : m.pending_presentations)
      if (get_text(cue, "kind") == "source_notice" && get_int(cue, "id") == id) ++n;
    return n;
  };
  m.pending_presentations = Value::array();
  Consumables::clear(m, true);  // the training row was not armed
  EXPECT_EQ(cues(106), 0);
  Consumables::clear(m);
  EXPECT_EQ(cues(75), 1);
  EXPECT_TRUE(Consumables::pending(m).empty());
  // Clearing ends the effect but leaves the description in the data row, so that text alone does
  // not mean that a book is armed.
  EXPECT_EQ(as_text(m.data_cell(39, 2)), as_text(m.cell(Gear::ITEMS, GUARD_BOOK, 3)));
  // Nothing is armed any more, so a second clear must not queue the notice again.
  Consumables::clear(m);
  EXPECT_EQ(cues(75), 1);

  ASSERT_TRUE(r.use(STUDY_BOOK));
  m.pending_presentations = Value::array();
  // The end of a battle has to leave a training book armed and silent.
  Consumables::clear(m);
  EXPECT_EQ(cues(75), 0);
  Consumables::clear(m, true);
  EXPECT_EQ(cues(106), 1);

  // Row 44 holds no one-shot effect, so it is refused as a bad configuration even though no book
  // is armed.
  EXPECT_FALSE(Consumables::allowed(m, 44));
  EXPECT_EQ(m.last_error, "这件秘典的效果配置无效");
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(ItemUseData, TargetsAndNoticesTheRulesCannotHonourAreRefused) {
  struct Case {
    int64_t row;
    int64_t column;
    Value value;
    std::string expect;
  };
  // Each case breaks one cell of an item row: column 28 is the use target, 27 the record number
  // for a record, and 26 the notice.
  const std::vector<Case> cases = {
      {GUARD_BOOK, 28, 44, "row 170: use target 44"},
      {WISDOM_FRUIT, 28, 2, "row 177: use target 2"},  // would write the uid
      {GOLD_BAG, 28, 38, "row 184: use target 38"},
      {RED_CRYSTAL, 28, 25, "row 190: use target 25"},
      {GOLD_CHEST, 28, 11, "row 197: use target 11"},
      {RECORD_ONE, 27, 21, "row 202: record 21"},
      {GOLD_CHEST, 26, 9999, "row 197: notice 9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    DataTables d = test::shipped_tables();
    Value tables = d.tables();
    test::set_cell(tables, Gear::ITEMS, c.row, c.column, c.value);
    DataTables patched = DataTables::from_values(tables, d.rules());
    // from_values receives only tables and rules, so the shipped notices are put back for the
    // notice ids to be looked up in.
    patched.set_notifications(d.notifications());
    DataCheck::Registry r;
    Consumables::add_data_needs(r);
    const std::string summary = DataCheck::summary(DataCheck::check(patched, r));
    EXPECT_NE(summary.find(c.expect), std::string::npos) << summary;
  }
  // The shipped tables have to give an empty result, so a rule that is too strict for the real
  // items fails here.
  DataCheck::Registry r;
  Consumables::add_data_needs(r);
  EXPECT_TRUE(DataCheck::check(test::shipped_tables(), r).empty());
}

}  // namespace
}  // namespace tovel

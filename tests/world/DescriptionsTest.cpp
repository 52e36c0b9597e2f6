/*
 * Checks the Chinese texts shown for traits and dungeon effects, from single amounts up to whole
 * multi-line descriptions. The first tests call the pure text functions; the later ones build a
 * model with small hand-made tables and read complete entries through it. Those tables place a
 * trait or effect at the row before its id, so the id in a hero's slot, the row and the expected
 * text must be changed together.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heroes/Descriptions.hpp"
#include "world/MessagesFixture.hpp"

namespace tovel {
namespace {

using test::MessageRig;
using test::table_row;

TEST(DescriptionsAmount, ShownByAmountKind) {
  struct Case {
    double value;
    int64_t kind;
    bool teacher;
    const char* want;
  };
  // Kind 0 is a fraction shown as a percentage, kind 1 is in hundredths and kind 2 is taken as it
  // is. Amounts round up: 0.125 gives 12.5 and shows 13, and 7.2 shows 8. Teachers keep one
  // decimal for kind 1, so 1250 reads 12.5 for them and 13 for a hero, and 1234 reads 12.3.
  const std::vector<Case> cases = {
      {0.125, 0, false, "13"},  {1250, 1, true, "12.5"}, {1250, 1, false, "13"}, {7.2, 2, false, "8"},
      // Products that land a hair above a whole number show that number.
      {0.07, 0, false, "7"},    {0.14, 0, false, "14"},  {0.55, 0, false, "55"}, {1200, 1, true, "12"},
      {1234, 1, true, "12.3"},  {5, 2, false, "5"},      {0, 0, false, "0"},     {123456, 7, false, "12.3万"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Descriptions::amount_text(c.value, c.kind, c.teacher), c.want) << c.value << " kind " << c.kind;
  }
}

TEST(DescriptionsWording, FixedTextsOfSomeTraits) {
  using namespace Descriptions;
  EXPECT_EQ(teacher_effect_text(19, "12", "原文"), "12%几率勇者等级上限+10");
  EXPECT_EQ(teacher_effect_text(22, "5", "原文"), "5%几率勇者攻击+3");
  EXPECT_EQ(teacher_effect_text(24, "5", "原文"), "5%几率勇者成长+2");
  EXPECT_EQ(teacher_effect_text(31, "7", "原文"), "成功离线探险的额外寻宝次数+7%");
  // A trait without a fixed wording gets the table's own text back unchanged.
  EXPECT_EQ(teacher_effect_text(20, "7", "原文"), "原文");
  EXPECT_EQ(teacher_note_text(31, "原文"), "全队叠加上限50%；失败不生效");
  EXPECT_EQ(teacher_note_text(29, "原文"), "需空位，且无同名／互斥天赋");
  EXPECT_EQ(teacher_note_text(30, "原文"), "原文");
  EXPECT_EQ(warrior_effect_text(79, "偶尔误伤队友造成50%伤害"), "10%几率误伤队友：50%伤害");
  // Every occurrence of the victory wording is replaced, not just the first. Trait 36 below has
  // the same wording and keeps it, so the rule goes by trait id and not by text.
  EXPECT_EQ(warrior_effect_text(35, "胜利时金币+5%，胜利时经验+1"), "委托胜利时金币+5%，委托胜利时经验+1");
  EXPECT_EQ(warrior_effect_text(59, "胜利时金币-5%"), "委托胜利时金币-5%");
  EXPECT_EQ(warrior_effect_text(36, "胜利时金币-5%"), "胜利时金币-5%");
  const std::pair<int64_t, const char*> notes[] = {
      {28, "仅人物经验；不影响技能熟练度"}, {54, "仅人物经验；不影响技能熟练度"},
      {79, "仅伤害命中触发，不会误伤自己"}, {82, "相对原有崩溃几率按比例调整"},
      {91, "相对原有崩溃几率按比例调整"}, {87, "探索结束判定，免除单件磨损"},
      {86, "原文"},
  };
  for (const auto& [trait, want] : notes) EXPECT_EQ(warrior_note_text(trait, "原文"), want) << trait;
  for (int64_t trait : {1, 79, 157}) EXPECT_FALSE(warrior_inactive(trait));
}

// A model whose tables hold just the rows the tests read, plus one hero and one teacher to
// describe. The tables are filled with blank rows so that high ids can be reached: trait 79 needs
// index 78.
struct DescriptionRig {
  MessageRig rig;
  RuntimeState* m = nullptr;

  DescriptionRig() {
    Value hero = Value::array();
    for (int r = 0; r < 80; ++r) hero.push_back(table_row(21, {}));
    // Index 4 is trait 5. The keys given to table_row count columns from 1, whereas plain indexes
    // such as raw[14] count from 0.
    hero[4] = table_row(21, {{1, "重击"}, {3, "一记重击"}, {5, 1}, {7, 0.07}, {8, 0.07}, {14, 0},
                             {15, "造成%d%伤害，消耗%s体力"}, {17, 0}, {19, 12.6}});
    hero[9] = table_row(21, {{1, "天生好手"}, {3, "天生好手"}, {5, 2}, {7, 1250}, {8, 1250}, {14, 1},
                             {15, "攻击提升%d%"}, {17, 1}});
    hero[78] = table_row(21, {{1, "冒失"}, {3, "手忙脚乱"}, {5, 3}, {7, 7.2}, {8, 7.2}, {14, 2},
                              {15, "偶尔误伤队友造成%d点伤害"}, {17, 1}});
    Value teacher = Value::array();
    for (int r = 0; r < 31; ++r) teacher.push_back(table_row(14, {}));
    teacher[2] = table_row(14, {{1, "传授"}, {3, "为%d加成"}, {5, 1250}, {6, 0}, {8, 3},
                                {9, "%d%几率传授%s"}, {11, 1}, {13, "仅在训练中生效"}});
    teacher[30] = table_row(14, {{1, "寻宝"}, {3, "离线寻宝"}, {5, 0.07}, {6, 0}, {8, 0}, {9, "原文"},
                                 {11, 0}, {13, "原注"}});
    Value effects = Value::array();
    for (int r = 0; r < 17; ++r) effects.push_back(table_row(10, {}));
    effects[0] = table_row(10, {{1, "利爪"}, {3, "魔物攻击更高"}, {5, 2.2}, {6, 1}, {8, 2}, {9, "攻击+%d"}});
    effects[1] = table_row(10, {{1, "幻影"}, {3, "魔物更难命中"}, {5, 150}, {6, 12.5}, {8, 2}, {9, "闪避+%d"}});
    effects[6] = table_row(10, {{1, "坚甲"}, {3, "魔物更加坚固"}, {5, 0.8}, {6, 0.2}, {8, 0}, {9, "魔物减伤+%d%"}});
    effects[16] = table_row(10, {{1, "枯竭"}, {3, "治疗减弱"}, {5, 2550}, {6, 0}, {8, 1}, {9, "恢复降低%d%"}});
    // The upgrade table gives the proficiency a level needs: 12.5 for level 1, which is the
    // right-hand number in "3.5 / 12.5".
    Value extra = {
        {"2_角色特性配置表_Table", {{"rows", hero}}},
        {"2_教官特性配置表_Table", {{"rows", teacher}}},
        {"4_副本特效配置表_Table", {{"rows", effects}}},
        {"2_升级配置表_Table", {{"rows", Value::array({table_row(2, {{2, 12.5}}), table_row(2, {{2, 30}})})}}},
        {"2_职业配置表_Table",
         {{"rows", Value::array({table_row(12, {{1, "剑士"}, {6, 10}, {11, 5}, {12, 79}}),
                                 table_row(12, {{1, "弓手"}, {6, 12}})})}}},
    };
    m = &rig.build(extra);
  }

  Value hero() const {
    Value raw = table_row(81, {{1, "艾琳"}, {2, 1}, {3, 1}, {4, 5}, {6, 1}});
    raw[14] = 3;
    // Cells 15 onwards hold the trait ids and 23 onwards their levels, one cell per slot; raw[14]
    // is the slot count. The third slot is at level 20 to reach the text for full proficiency.
    for (int slot = 0; slot < 3; ++slot) {
      raw[15 + slot] = Value::array({5, 79, 10})[slot];
      raw[23 + slot] = Value::array({1, 1, 20})[slot];
      raw[31 + slot] = 1;
    }
    // Proficiency of the first slot. The second slot's cell is left alone and shows as 0.0.
    raw[44] = 3.5;
    return m->member_from_raw(raw, 1);
  }
  Value teacher() const {
    Value raw = table_row(81, {{1, "老周"}, {2, 7}, {3, 1}, {6, 2}});
    raw[10] = 3;
    // Trait 3 fills two slots on purpose: one without a target and one with, so both wordings come
    // from the same table row.
    for (int slot = 0; slot < 3; ++slot) {
      raw[11 + slot] = Value::array({3, 3, 31})[slot];
      raw[19 + slot] = 1;
    }
    raw[36] = 10;  // slot 1 passes on hero trait 10
    return m->member_from_raw(raw, 7);
  }
};

TEST(DescriptionsTraits, HeroAndTeacherSlots) {
  DescriptionRig r;
  struct Case {
    const char* name;
    bool teacher;
    int64_t slot;
    int64_t id;
    int64_t target;
    const char* text;
  };
  // The job skill's cost of 12.6 rounds up to 13, and trait 79's 7.2 to 8. Trait 10 and trait 3
  // both hold 1250, read as 13% for the hero and 12.5% for the teacher.
  const std::vector<Case> cases = {
      {"a castable job skill: cost and progress", false, 0, 5, 0,
       "一记重击\n造成7%伤害，消耗13体力\n消耗体力 13\n熟练度 3.5 / 12.5"},
      {"trait 79 rewritten, its fixed note first", false, 1, 79, 0,
       "手忙脚乱\n10%几率误伤队友：8点伤害\n仅伤害命中触发，不会误伤自己\n\n熟练度 0.0 / 12.5"},
      {"level 20: proficiency full, after an empty line", false, 2, 10, 0, "天生好手\n攻击提升13%\n\n熟练度已满"},
      {"targeting trait without a target", true, 0, 3, 0,
       "为未指定特性加成\n12.5%几率传授未指定特性\n仅在训练中生效"},
      {"targeting trait with a target", true, 1, 3, 10, "为天生好手加成\n12.5%几率传授天生好手\n仅在训练中生效"},
      {"trait 31: fixed effect and note", true, 2, 31, 0,
       "离线寻宝\n成功离线探险的额外寻宝次数+7%\n全队叠加上限50%；失败不生效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value d = Descriptions::trait_details(*r.m, c.teacher ? r.teacher() : r.hero(), c.slot);
    EXPECT_EQ(get_int(d, "id"), c.id);
    EXPECT_EQ(get_int(d, "target"), c.target);
    EXPECT_EQ(get_text(d, "text"), c.text);
  }
  const Value skill = Descriptions::trait_details(*r.m, r.hero(), 0);
  EXPECT_EQ(get_text(skill, "name"), "重击");
  EXPECT_EQ(get_int(skill, "level"), 1);
  EXPECT_DOUBLE_EQ(get_real(skill, "value"), 0.07);
  // The hero has three slots, so 3 is the first index past the end; a slot out of range gives an
  // empty value.
  for (int64_t slot : {3, -1, 8}) EXPECT_TRUE(Descriptions::trait_details(*r.m, r.hero(), slot).empty()) << slot;
  // One-decimal texts round a tie away from zero, never to even.
  Value tied = r.hero();
  // 12.25 is exact in binary and so a true tie; rounding to even would print 12.2. The member is
  // rebuilt from its raw cells so that everything derived from them follows.
  tied["raw"][44] = 12.25;
  tied = r.m->member_from_raw(get(tied, "raw"), 1);
  const std::string text = get_text(Descriptions::trait_details(*r.m, tied, 0), "text");
  EXPECT_NE(text.find("熟练度 12.3 / 12.5"), std::string::npos) << text;
  // Only the first eight slots count, whatever the count cell says.
  Value crowded = r.hero();
  crowded["raw"][14] = 12;
  EXPECT_TRUE(Descriptions::trait_details(*r.m, crowded, 8).empty());
}

TEST(DescriptionsEffects, DungeonEffectAtALevel) {
  DescriptionRig r;
  struct Case {
    int64_t id;
    int64_t level;
    double value;
    const char* text;
  };
  // The value is the base plus one step for each level above the first: effect 7 at level 3 is 0.8
  // + 2 x 0.2 = 1.2. The note on the 99% cap shows at 120% but not at 80%.
  const std::vector<Case> cases = {
      {7, 1, 0.8, "魔物更加坚固\n魔物减伤+80%"},
      {7, 3, 1.2, "魔物更加坚固\n魔物减伤+120%\n实际减伤上限99%"},
      {2, 2, 162.5, "魔物更难命中\n魔物闪避判定值+162.5（万分制，合计取整）"},
      {17, 1, 2550, "治疗减弱\n恢复降低25.5%\n恢复量最低为0，不会转为伤害"},
      {1, 1, 2.2, "魔物攻击更高\n攻击+3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Value e = Descriptions::dungeon_effect(*r.m, c.id, c.level);
    EXPECT_NEAR(get_real(e, "value"), c.value, 1e-9);
    EXPECT_EQ(get_int(e, "level"), c.level);
    EXPECT_EQ(get_text(e, "text"), c.text);
  }
  EXPECT_EQ(get_text(Descriptions::dungeon_effect(*r.m, 7, 1), "name"), "坚甲");
}

}  // namespace
}  // namespace tovel

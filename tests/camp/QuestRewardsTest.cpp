/*
 * Tests how a raw quest record gets its route and its rewards. setup() turns the slot index into a
 * route, retitles the quest and bounds its enemy count; assign() then writes the amounts for that
 * route and tier and draws item drops from the pools that pools() builds. Rewards land in fixed
 * cells: 6 to 8 hold experience, gold and badges, 9 onward the drops and 14 their number.
 */
#include <gtest/gtest.h>

#include <set>

#include "camp/QuestRewards031.hpp"
#include "world/TickFixture.hpp"

namespace tovel {
namespace {

using test::Tavern;
namespace QR = QuestRewards031;

Value fresh_raw(const std::string& title, int64_t enemies) {
  Value raw = Value::array();
  for (int i = 0; i < 16; ++i) raw.push_back(0);
  raw[0] = title;
  raw[4] = enemies;
  raw[9] = 77;  // leftovers the assignment must clear
  raw[14] = 3;
  return raw;
}

TEST(QuestRewards, SetupGivesEachSlotItsRoute) {
  struct Case {
    int64_t index;
    int64_t generated;
    const char* route;
    const char* title;
    int64_t kind;
    int64_t enemies;
  };
  // The route bounds the generated enemy count: standard turns 5 into 2 and keeps 1, elite raises
  // 1 to 2 and lowers 5 to 3.
  const Case cases[] = {{0, 5, "supply", "补给委托 · 林间", 1, 1},   {1, 5, "standard", "普通委托 · 林间", 1, 2},
                        {2, 1, "standard", "普通委托 · 林间", 1, 1}, {3, 1, "elite", "精英委托 · 林间", 2, 2},
                        {3, 5, "elite", "精英委托 · 林间", 2, 3},    {4, 2, "risk", "高危委托 · 林间", 3, 2}};
  for (const Case& c : cases) {
    Value raw = fresh_raw("林间", c.generated);
    EXPECT_EQ(QR::setup(raw, c.index), c.route) << c.index;
    EXPECT_EQ(raw[0], c.title);
    EXPECT_EQ(raw[1], c.kind);
    EXPECT_EQ(raw[4], c.enemies) << c.index << "/" << c.generated;
  }
  // Index 5 has no route: the answer is empty and the title stays untouched.
  Value raw = fresh_raw("林间", 2);
  EXPECT_EQ(QR::setup(raw, 5), "");
  EXPECT_EQ(raw[0], "林间");
}

TEST(QuestRewards, RewardsScaleTheTierAmounts) {
  Tavern t;
  const QR::Pools none;
  struct Case {
    const char* route;
    int64_t tier;
    double exam_cost;
    int64_t xp, gold, badges;
  };
  // At tier 3 and equal cost, supply pays 312 of the standard 480 experience (65%) and 9900 of
  // 18000 gold (55%). Tier 0 is paid as tier 1.
  const Case cases[] = {
      {"standard", 3, 10, 480, 18000, 7},      {"supply", 3, 10, 312, 9900, 4},  {"supply", 1, 0, 130, 2200, 1},
      {"supply", 0, 0, 130, 2200, 1},          {"risk", 14, 20, 30800, 7280000, 24},  // premium risk at tier 11
      {"elite", 2, 5, 528, 16650, 5},
  };
  for (const Case& c : cases) {
    Value raw = fresh_raw("x", 1);
    QR::assign(t.m(), raw, c.tier, c.exam_cost, c.route, none);
    EXPECT_EQ(raw[3], 0);
    EXPECT_EQ(raw[6], c.xp) << c.route << c.tier;
    EXPECT_EQ(raw[7], c.gold) << c.route << c.tier;
    EXPECT_EQ(raw[8], c.badges) << c.route << c.tier;
    for (int cell = 9; cell <= 14; ++cell) EXPECT_EQ(raw[cell], 0) << cell;
  }
}

TEST(QuestRewards, PoolsKeepGearToTheTierAndMaterialsTwoTiersDown) {
  Tavern t;
  // Fixture rows: 4 gear rank 1, 5 gear rank 3, 7 material rank 1, 8 material rank 2, 9 gear rank 2.
  QR::Pools p1 = QR::pools(t.m(), 1);
  EXPECT_EQ(p1.gear, (std::vector<int64_t>{4}));
  EXPECT_EQ(p1.materials, (std::vector<int64_t>{7}));
  // Gear must match the tier's rank exactly, so tier 3 skips row 9 of rank 2. Materials reach from
  // two ranks below up to the tier itself, here ranks 1 to 3.
  QR::Pools p3 = QR::pools(t.m(), 3);
  EXPECT_EQ(p3.gear, (std::vector<int64_t>{5}));
  EXPECT_EQ(p3.materials, (std::vector<int64_t>{7, 8}));
  QR::Pools p5 = QR::pools(t.m(), 5);
  EXPECT_TRUE(p5.gear.empty());
  EXPECT_TRUE(p5.materials.empty());  // ranks 3..5 hold no material
}

TEST(QuestRewards, DropsComeFromCopiesOfThePools) {
  const QR::Pools gear_only{{4, 5, 9}, {}};
  for (bool revision : {false, true}) {
    Tavern t(Value{{"reward_revision", revision}});
    Value raw = fresh_raw("x", 1);
    QR::assign(t.m(), raw, 1, 1, "risk", gear_only);
    // Without materials the risk route keeps its one gear drop, unless the
    // revision lets the material draws fall back on the gear left.
    const int64_t drops = as_int(raw[14]);
    EXPECT_EQ(drops, revision ? 3 : 1);
    // A set drops repeats, so equal sizes prove that no id was drawn twice.
    std::set<int64_t> ids;
    for (int64_t i = 0; i < drops; ++i) ids.insert(as_int(raw[static_cast<size_t>(9 + i)]));
    EXPECT_EQ(static_cast<int64_t>(ids.size()), drops);
  }
  Tavern t;
  const QR::Pools both{{4}, {7, 8}};
  Value raw = fresh_raw("x", 1);
  QR::assign(t.m(), raw, 3, 1, "elite", both);
  // One gear and one material: the gear pool holds just row 4, while either material may be drawn.
  EXPECT_EQ(raw[14], 2);
  EXPECT_EQ(raw[9], 4);
  EXPECT_TRUE(raw[10] == 7 || raw[10] == 8);
}

}  // namespace
}  // namespace tovel

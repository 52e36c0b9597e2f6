/*
 * Checks which hero values a battle freezes when it starts and which it keeps reading live. The
 * tests change gear, traits or raw cells after Dungeon::start or after the move speeds are
 * captured, then compare the parameter look-ups with values taken earlier. Max hp, decisions,
 * party auras and move speed follow different rules, so each is probed at its own moment: during
 * the fight, after the retreat, or while the party is shown and hidden.
 */
#include <gtest/gtest.h>

#include "dungeon/BattleDecisionParameters.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/RunFixture.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"

namespace tovel::test {
namespace {

Value& first_warrior(RuntimeState& s) {
  for (Value& mb : s.members)
    if (get_int(mb, "kind") == 1) return mb;
  return s.members[0];
}

// Puts trait `id` at `level` into the next free slot of a warrior.
void give_trait(Value& member, int64_t id, int64_t level) {
  // Cell 14 counts the traits held and so gives the next free slot. Ids start at cell 15, levels
  // at 23 and a third block at 31: slot 2 writes cells 17, 25 and 33. The slot must stay below 8,
  // or the id would land on the first level.
  Value& raw = member["raw"];
  const int64_t slot = as_int(get(raw, 14));
  raw[14] = slot + 1;
  raw[static_cast<size_t>(15 + slot)] = id;
  raw[static_cast<size_t>(23 + slot)] = level;
  raw[static_cast<size_t>(31 + slot)] = 1;
}

TEST(BattleSnapshots, GearFrozenForTheFightLiveAfterItTraits18And45AlwaysLive) {
  RunFixture t;
  RuntimeState& s = t.party();
  const int64_t uid = get_int(first_warrior(s), "uid");
  Value cap = t.loot_item(5);  // a cap with life
  s.inventory.push_back(cap);
  // Measured before the cap goes on, so cap_life is the cap's share alone whatever else the
  // warrior wears.
  const double bare = Gear::equipment_sum(s, uid, 4);
  ASSERT_TRUE(Gear::equip(s, get_int(cap, "iid"), uid)) << s.last_error;
  const double cap_life = Gear::equipment_sum(s, uid, 4) - bare;
  ASSERT_GT(cap_life, 0);
  ASSERT_TRUE(s.checkpoint());
  ASSERT_TRUE(Dungeon::start(s));
  const double worn = RoleActorParameters::max_hp(s, first_warrior(s));
  const double idle = BattleDecisionParameters::value(s, first_warrior(s), "idle");

  // The cap breaks mid-fight: the fight keeps its life.
  Value* slots = Gear::stored_slots(s, uid);
  ASSERT_NE(slots, nullptr);
  for (Value& it : *slots)
    if (it.is_object() && get_int(it, "iid") == get_int(cap, "iid")) it = nullptr;
  EXPECT_DOUBLE_EQ(RoleActorParameters::max_hp(s, first_warrior(s)), worn);

  // Traits 18 and 45 are read live even now.
  give_trait(first_warrior(s), 18, 1);
  const double strong = RoleActorParameters::max_hp(s, first_warrior(s));
  EXPECT_DOUBLE_EQ(strong, worn + Growth::trait_value(s, get_array(first_warrior(s), "raw"), 18));
  give_trait(first_warrior(s), 45, 1);
  const double weak = Growth::trait_value(s, get_array(first_warrior(s), "raw"), 45);
  ASSERT_GT(weak, 0);
  EXPECT_DOUBLE_EQ(RoleActorParameters::max_hp(s, first_warrior(s)), strong * (1 - weak));

  // After the finish the result screen shows the broken cap; decisions stay frozen.
  ASSERT_TRUE(Dungeon::retreat(s));
  // With a worn value of 500, a cap of 40, trait 18 adding 20 and trait 45 taking a tenth, the
  // fight shows 520 × 0.9 = 468 and the result screen (520 - 40) × 0.9 = 432.
  EXPECT_DOUBLE_EQ(RoleActorParameters::max_hp(s, first_warrior(s)), (strong - cap_life) * (1 - weak));
  first_warrior(s)["raw"][7] = 99;
  EXPECT_DOUBLE_EQ(BattleDecisionParameters::value(s, first_warrior(s), "idle"), idle);
}

TEST(BattleSnapshots, TheLaterWarriorInMemberOrderDecidesAnAura) {
  RunFixture t;
  RuntimeState& s = t.party();
  std::vector<Value*> warriors;
  for (Value& mb : s.members)
    if (get_int(mb, "kind") == 1) warriors.push_back(&mb);
  ASSERT_GE(warriors.size(), 2u);
  // With the stronger aura first, neither taking the best nor taking the first would give the
  // expected value; only the later warrior's does.
  give_trait(*warriors[0], 68, 10);  // the stronger aura first
  give_trait(*warriors[1], 68, 1);
  const double later = Growth::trait_value(s, get_array(*warriors[1], "raw"), 68);
  ASSERT_LT(later, Growth::trait_value(s, get_array(*warriors[0], "raw"), 68));
  ASSERT_TRUE(Dungeon::start(s));
  EXPECT_DOUBLE_EQ(BattlePartyParameters::value(s, 68), later);
  give_trait(*warriors[1], 69, 1);  // learnt mid-fight: not in the snapshot
  EXPECT_DOUBLE_EQ(BattlePartyParameters::value(s, 69), 0.0);
}

TEST(BattleSnapshots, MoveSpeedRecordUnderReconcileAndSetVisible) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(RoleActorParameters::set_visible(s, true));
  RoleActorParameters::reconcile(s);
  auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& [key, v] : get_object(s.role_actor_parameters, "values").items()) out.push_back(key);
    return out;
  };
  std::vector<std::string> warriors;
  for (const Value& mb : s.members) {
    if (get_int(mb, "kind") == 1) warriors.push_back(std::to_string(get_int(mb, "uid")));
    else EXPECT_DOUBLE_EQ(RoleActorParameters::value(s, mb), 0.0);  // teachers do not walk into battle
  }
  EXPECT_EQ(keys(), warriors);
  const Value before = s.role_actor_parameters;
  EXPECT_TRUE(RoleActorParameters::set_visible(s, true));
  // False means nothing had to change, whereas set_visible reports success even when the party is
  // already shown.
  EXPECT_FALSE(RoleActorParameters::reconcile(s));
  EXPECT_EQ(s.role_actor_parameters, before);

  // A speed captured while visible holds against a live change.
  Value& w = first_warrior(s);
  const double frozen = RoleActorParameters::value(s, w);
  give_trait(w, 34, 1);
  EXPECT_DOUBLE_EQ(RoleActorParameters::value(s, w), frozen);

  // Hiding drops the captured speeds, so look-ups fall back to the current one. Showing the party
  // again captures afresh and now includes trait 34.
  ASSERT_TRUE(RoleActorParameters::set_visible(s, false));
  EXPECT_TRUE(keys().empty());
  EXPECT_DOUBLE_EQ(RoleActorParameters::value(s, w), get_real(RoleActorParameters::current(s, w), "speed"));
  ASSERT_TRUE(RoleActorParameters::set_visible(s, true));
  EXPECT_EQ(keys(), warriors);
  EXPECT_DOUBLE_EQ(RoleActorParameters::value(s, w), get_real(RoleActorParameters::current(s, w), "speed"));
}

}  // namespace
}  // namespace tovel::test

/*
 * Checks which saved dungeon runs the save validation accepts. A case is a name, a change made to
 * a payload, and whether the changed payload must pass. Many cases sit close to a limit or differ
 * from an accepted case in one field, so that field explains the refusal. Some set
 * profile_revision back, because older saves may lack fields that newer ones must have. A helper
 * that builds a whole situation, such as a finished or a quest run, is called before the case's
 * own change, since it would overwrite that change.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/SaveFixtures.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {
namespace {

using test::at_pointer;
using test::erase;
using test::run_rich_cases;
using test::set;

// The defaults put a coin at a place the check accepts, so a case needs to name only what it
// tests. Tokens must differ within one list, and the amounts must add up to the run's gold.
Value coin(int token, double amount, bool claimed, double y = 600) {
  return Value{{"token", token}, {"amount", amount}, {"claimed", claimed}, {"x", 375.0}, {"y", y}};
}

// The run ends in victory with 100 gold waiting as two coins.
void finish(Value& p) {
  set(p, "/dungeon/state", "finished");
  set(p, "/dungeon/reason", "victory");
  set(p, "/dungeon/gold", 100.0);
  set(p, "/dungeon/base_gold", 90.0);
  set(p, "/dungeon/coin_rewards", Value::array({coin(1, 60, false), coin(2, 40, true)}));
}

// Sets the fields a quest run needs together: the mode, difficulty and time limit, a copy of the
// first quest in progression, and that quest's uid. Needs a payload with at least one quest.
void quest_run(Value& p) {
  set(p, "/dungeon/mode", "quest");
  set(p, "/dungeon/difficulty", 3);
  set(p, "/dungeon/time_limit", 180);
  set(p, "/dungeon/quest", at_pointer(p, "/progression/quests/0"));
  set(p, "/dungeon/quest_uid", 1);
}

TEST(DungeonValidation, RunStatesAndCoins) {
  // Idle runs are judged loosely: without loot even a units value of 5 passes, but party
  // parameters are still examined. Finished runs are judged by their coins, which must match the
  // gold and the claimed flags.
  run_rich_cases({
      {"idle with loot", [](Value& p) { set(p, "/dungeon/state", "idle"); }, false},
      {"idle without loot ignores the rest", [](Value& p) {
         set(p, "/dungeon/state", "idle");
         set(p, "/dungeon/loot", Value::array());
         set(p, "/dungeon/units", 5);
       }, true},
      {"idle with malformed party parameters", [](Value& p) {
         set(p, "/dungeon", Value::parse(R"({"state":"idle","loot":[],"party_parameters":{"version":1,"values":{}}})"));
       }, false},
      {"unknown state", [](Value& p) { set(p, "/dungeon/state", "paused"); }, false},
      {"running with claimed gold", [](Value& p) { set(p, "/dungeon/claimed_gold", true); }, false},
      {"finished with matching coins", finish, true},
      {"finished unclaimed without coins", [](Value& p) {
         // Both coins and 100 unclaimed gold are set first, then the list is taken away: unclaimed
         // gold on a finished run has to be backed by coins.
         finish(p);
         erase(p, "/dungeon/coin_rewards");
       }, false},
      {"finished unclaimed with coins at 12", [](Value& p) {
         // At revision 12 a coin list is refused even though its sum is right. The clock and the
         // role actor parameters go too, as in the accepted revision 14 case, so that the coins
         // are what is left to object to.
         finish(p);
         set(p, "/profile_revision", 12);
         erase(p, "/role_actor_parameters");
         erase(p, "/dungeon/clock");
       }, false},
      {"finished without reason", [](Value& p) {
         finish(p);
         erase(p, "/dungeon/reason");
       }, false},
      {"coins on a running run", [](Value& p) {
         set(p, "/dungeon/coin_rewards", Value::array());
         set(p, "/dungeon/base_gold", 0);
       }, false},
      {"51 coins", [](Value& p) {
         finish(p);
         Value coins = Value::array();
         // Tokens run from 1 to 50, and the last coin, at i = 50, takes token 1 again.
         for (int i = 0; i < 51; ++i) coins.push_back(coin(i % 50 + 1, 0, false));
         // The other coins are worth 0, so this one keeps the sum equal to the 100 gold and the
         // sum is not what fails.
         coins[0]["amount"] = 100.0;
         set(p, "/dungeon/coin_rewards", coins);
       }, false},
      {"two coins with token 7", [](Value& p) {
         // The amounts still add up to 100; the shared token is the fault.
         finish(p);
         set(p, "/dungeon/coin_rewards", Value::array({coin(7, 60, false), coin(7, 40, false)}));
       }, false},
      {"coin at y 682", [](Value& p) {
         // 600 is accepted for y and 682 is not, so the upper limit lies between them.
         finish(p);
         set(p, "/dungeon/coin_rewards/0/y", 682);
       }, false},
      {"coin sum 100.0000001 for 100", [](Value& p) {
         // 60 + 40.0000001 is over the gold by 0.0000001, which the comparison lets pass as
         // rounding. The next case is off by 0.1 and is refused.
         finish(p);
         set(p, "/dungeon/coin_rewards/1/amount", 40.0000001);
       }, true},
      {"coin sum 100 for 99.9", [](Value& p) {
         finish(p);
         set(p, "/dungeon/gold", 99.9);
       }, false},
      {"all coins claimed, gold not", [](Value& p) {
         // Coin 2 is claimed from the start, so claiming the first coin leaves none open. The gold
         // must then be marked claimed as well, which the next case does.
         finish(p);
         set(p, "/dungeon/coin_rewards/0/claimed", true);
       }, false},
      {"all coins claimed and gold claimed", [](Value& p) {
         finish(p);
         set(p, "/dungeon/coin_rewards/0/claimed", true);
         set(p, "/dungeon/claimed_gold", true);
       }, true},
      {"no coins, gold not claimed", [](Value& p) {
         // An empty list matches a gold of 0, but it also has no open coin, so the same rule asks
         // for claimed_gold.
         finish(p);
         set(p, "/dungeon/gold", 0);
         set(p, "/dungeon/coin_rewards", Value::array());
       }, false},
      {"coins without base gold", [](Value& p) {
         finish(p);
         erase(p, "/dungeon/base_gold");
       }, false},
      {"floor 0", [](Value& p) { set(p, "/dungeon/floor", 0.5); }, false},
      {"shake kind 3", [](Value& p) { set(p, "/dungeon/shake/kind", 3); }, false},
      {"likes 1.5", [](Value& p) { set(p, "/dungeon/likes", 1.5); }, false},
      {"no units", [](Value& p) { set(p, "/dungeon/units", Value::object()); }, false},
      {"no current enemy", [](Value& p) { erase(p, "/dungeon/monster"); }, false},
      {"mood encouragement 220", [](Value& p) { set(p, "/dungeon/mood/encouragement", 220); }, true},
      {"mood encouragement 220.5", [](Value& p) { set(p, "/dungeon/mood/encouragement", 220.5); }, false},
      {"mood clock 1", [](Value& p) { set(p, "/dungeon/mood/continuous_clock", 1); }, false},
      {"wear slot 7", [](Value& p) {
         set(p, "/dungeon/wear", Value::parse(R"([{"broken":false,"uid":1,"slot":7,"iid":4,"remaining":3}])"));
       }, false},
      {"exam without monsters", [](Value& p) {
         set(p, "/dungeon/mode", "exam");
         set(p, "/dungeon/difficulty", 3);
         set(p, "/dungeon/time_limit", 180);
         // An exam run needs its list of enemies; the single current enemy is not enough.
         erase(p, "/dungeon/monsters");
       }, false},
      {"quest run", quest_run, true},
      {"quest run without quest uid", [](Value& p) {
         // The quest copy stays in place, so it does not make up for the missing uid.
         quest_run(p);
         erase(p, "/dungeon/quest_uid");
       }, false},
      {"quest difficulty 12", [](Value& p) {
         // Difficulty 3 passes in the plain quest run above; 12 is beyond the range.
         quest_run(p);
         set(p, "/dungeon/difficulty", 12);
       }, false},
  });
}

TEST(DungeonValidation, Clock) {
  // The start may not lie after the elapsed time of 48.26, apart from a small tolerance:
  // 48.2600005 is over by 0.0000005 and passes, 48.26001 is over by 0.00001 and does not. A due
  // timeout needs a remaining time of 0, and the remaining time must be a whole number.
  run_rich_cases({
      {"no clock at 15", [](Value& p) { erase(p, "/dungeon/clock"); }, false},
      {"no clock at 14", [](Value& p) {
         set(p, "/profile_revision", 14);
         // The clock may be absent at revision 14, while the case above drops it at the payload's
         // own revision and is refused.
         erase(p, "/role_actor_parameters");
         erase(p, "/dungeon/clock");
       }, true},
      {"clock not started with seconds 3", [](Value& p) {
         set(p, "/dungeon/clock", Value::parse(R"({"started":false,"started_at":0,"seconds":3,"remaining":180,"fraction":0})"));
       }, false},
      {"started 0.00001 after elapsed", [](Value& p) { set(p, "/dungeon/clock/started_at", 48.26001); }, false},
      {"started just at elapsed", [](Value& p) { set(p, "/dungeon/clock/started_at", 48.2600005); }, true},
      {"fraction 1", [](Value& p) { set(p, "/dungeon/clock/fraction", 1); }, false},
      {"remaining 3.5", [](Value& p) { set(p, "/dungeon/clock/remaining", 3.5); }, false},
      {"timeout due when time is up", [](Value& p) {
         set(p, "/dungeon/clock/remaining", 0);
         set(p, "/dungeon/clock/timeout_due", 50.0);
       }, true},
      {"timeout due with time left", [](Value& p) { set(p, "/dungeon/clock/timeout_due", 50.0); }, false},
      {"timeout due on a quest run", [](Value& p) {
         // The clock values are those of the accepted timeout case above; the quest mode is what
         // rules them out.
         quest_run(p);
         set(p, "/dungeon/clock/remaining", 0);
         set(p, "/dungeon/clock/timeout_due", 50.0);
       }, false},
  });
}

TEST(DungeonValidation, Units) {
  // Units are stored under their uid, and key and uid must agree. A phase brings its own required
  // fields: revive needs a ratio, wander a target, supply a pending supply. Parameter sets must be
  // complete, so losing key 85 and being left with 27 trait values is refused. Limits differ by
  // trait: 2.5 is accepted for 42 but not for 43.
  run_rich_cases({
      {"key 1 holding uid 2", [](Value& p) { set(p, "/dungeon/units/1/uid", 2); }, false},
      {"unit of no member", [](Value& p) {
         // Copies a valid unit and changes key and uid alike, so they agree and the refusal comes
         // from 40 not belonging to the roster.
         Value u = at_pointer(p, "/dungeon/units/2");
         u["uid"] = 40;
         set(p, "/dungeon/units/40", u);
       }, false},
      {"unit of a guest", [](Value& p) {
         // The same copy with uid 5 passes, since a guest may have a unit too.
         Value u = at_pointer(p, "/dungeon/units/2");
         u["uid"] = 5;
         set(p, "/dungeon/units/5", u);
       }, true},
      {"move without attack clip", [](Value& p) { erase(p, "/dungeon/units/1/attack_clip"); }, false},
      {"wander without target", [](Value& p) { set(p, "/dungeon/units/2/phase", "wander"); }, false},
      {"revive without ratio", [](Value& p) { set(p, "/dungeon/units/2/phase", "revive"); }, false},
      {"revive with ratio", [](Value& p) {
         set(p, "/dungeon/units/2/phase", "revive");
         set(p, "/dungeon/units/2/revive_ratio", 0.3);
       }, true},
      {"supply without pending supply", [](Value& p) { set(p, "/dungeon/units/2/phase", "supply"); }, false},
      {"unknown phase", [](Value& p) { set(p, "/dungeon/units/2/phase", "dance"); }, false},
      {"think pending false without period", [](Value& p) {
         set(p, "/dungeon/units/2/think_pending", false);
         // The flag and the period come as a pair: even a false flag needs its period, and the
         // next case shows that a period needs its flag.
         erase(p, "/dungeon/units/2/think_period");
       }, false},
      {"period without pending", [](Value& p) { erase(p, "/dungeon/units/2/think_pending"); }, false},
      {"period 0.01", [](Value& p) { set(p, "/dungeon/units/2/think_period", 0.01); }, false},
      {"landing age without landing from", [](Value& p) { set(p, "/dungeon/units/2/landing_age", 0.1); }, false},
      {"landing pair", [](Value& p) {
         set(p, "/dungeon/units/2/landing_age", 0.1);
         set(p, "/dungeon/units/2/landing_from", 600);
       }, true},
      {"max hp 0", [](Value& p) { set(p, "/dungeon/units/2/max_hp", 0); }, false},
      {"negative hit", [](Value& p) { set(p, "/dungeon/units/2/hits/0", -1); }, false},
      {"attack motion of 4", [](Value& p) {
         set(p, "/dungeon/units/2/attack_motion", Value::parse(R"({"at":0,"from":1,"to":2,"x":3})"));
       }, false},
      {"supply kind 4", [](Value& p) {
         set(p, "/dungeon/units/2/supply", Value::parse(R"({"kind":4,"amount":1,"remaining":1,"clock":0})"));
       }, false},
      {"hesitations 4", [](Value& p) { set(p, "/dungeon/units/2/ai_hesitations", 4); }, false},
      {"no reduction parameters at 20", [](Value& p) { erase(p, "/dungeon/units/2/reduction_parameters"); }, false},
      {"no reduction parameters at 19", [](Value& p) {
         set(p, "/profile_revision", 19);
         // Required from revision 20 on, so a payload marked 19 may lack them.
         erase(p, "/dungeon/units/2/reduction_parameters");
       }, true},
      {"no reduction parameters once finished", [](Value& p) {
         // A finished run has no more need of them, so the same gap is accepted without going back
         // a revision.
         finish(p);
         erase(p, "/dungeon/units/2/reduction_parameters");
       }, true},
      {"27 trait values", [](Value& p) { erase(p, "/dungeon/units/2/trait_parameters/values/85"); }, false},
      {"trait 43 of 2.5", [](Value& p) { set(p, "/dungeon/units/2/trait_parameters/values/43", 2.5); }, false},
      {"trait 42 of 2.5", [](Value& p) { set(p, "/dungeon/units/2/trait_parameters/values/42", 2.5); }, true},
      {"stamina costs of 2", [](Value& p) { erase(p, "/dungeon/units/2/stamina_parameters/costs/2"); }, false},
      {"equipment hit 800.5", [](Value& p) { set(p, "/dungeon/units/2/equipment_parameters/hit", 800.5); }, false},
      {"equipment critical damage 0.5", [](Value& p) {
         set(p, "/dungeon/units/2/equipment_parameters/critical_damage", 0.5);
       }, true},
      {"decision version 2", [](Value& p) { set(p, "/dungeon/units/2/decision_parameters/version", 2); }, false},
      {"party parameters of 6 values", [](Value& p) { erase(p, "/dungeon/party_parameters/values/72"); }, false},
  });
}

TEST(DungeonValidation, HazardsEnemiesAndVisuals) {
  // Ids in the orb and visual lists must be below the stored next id, which is why an orb with id
  // 2 and a visual with id 8 fail. A miss must carry damage 0 and no critical flag, and a hit of
  // 0.5 is refused. Whale contact lists touched units, so the key must be a unit of the run and
  // the value true.
  run_rich_cases({
      {"hazard id 23", [](Value& p) { set(p, "/dungeon/hazards/0/id", 23); }, false},
      {"hazard id 28", [](Value& p) { set(p, "/dungeon/hazards/0/id", 28); }, false},
      {"hazard without actor at 6", [](Value& p) {
         set(p, "/profile_revision", 6);
         // These two are dropped in the revision 5 case as well, so the revision alone separates
         // the refused case from the accepted one.
         erase(p, "/role_actor_parameters");
         erase(p, "/dungeon/clock");
         erase(p, "/dungeon/hazards/0/actor");
       }, false},
      {"hazard without actor at 5", [](Value& p) {
         set(p, "/profile_revision", 5);
         // At revision 5 a hazard may still come without its actor; from 6 on it must have one.
         erase(p, "/role_actor_parameters");
         erase(p, "/dungeon/clock");
         erase(p, "/dungeon/hazards/0/actor");
       }, true},
      {"hazard actor 110", [](Value& p) { set(p, "/dungeon/hazards/0/actor", 110); }, false},
      {"projectile hazard without distance", [](Value& p) { erase(p, "/dungeon/hazards/0/distance"); }, false},
      {"falling hazard without heights", [](Value& p) { set(p, "/dungeon/hazards/0/phase", "fall"); }, false},
      {"npc hazard without clip", [](Value& p) { set(p, "/dungeon/hazards/0/kind", "npc"); }, false},
      {"schedule window of 5.5 s", [](Value& p) { set(p, "/dungeon/hazard_schedule/20/for_remaining", 5.5); }, false},
      {"effect 34", [](Value& p) { set(p, "/dungeon/effects/0/id", 34); }, false},
      {"effect twice", [](Value& p) { p["dungeon"]["effects"].push_back(at_pointer(p, "/dungeon/effects/0")); }, false},
      {"enemy id 105", [](Value& p) { set(p, "/dungeon/monster/id", 105); }, false},
      {"listed enemy id 105", [](Value& p) { set(p, "/dungeon/monsters/1/id", 105); }, false},
      {"enemy max hp 0", [](Value& p) { set(p, "/dungeon/monster/max_hp", 0); }, false},
      {"feedback facing 0.5", [](Value& p) { set(p, "/dungeon/monster/feedback/facing", 0.5); }, false},
      {"entry sequence 0", [](Value& p) { set(p, "/dungeon/monster/entry/sequence", 0); }, false},
      {"two enemies share a uid", [](Value& p) { set(p, "/dungeon/monsters/1/uid", 4); }, false},
      {"listed enemy without rewarded", [](Value& p) { erase(p, "/dungeon/monsters/1/rewarded"); }, false},
      {"empty enemy list", [](Value& p) { set(p, "/dungeon/monsters", Value::array()); }, false},
      {"orb id at next id", [](Value& p) { set(p, "/dungeon/essence/objects/0/id", 2); }, false},
      {"orb timers without truce", [](Value& p) { erase(p, "/dungeon/essence/timers/truce"); }, false},
      {"pet of actor 12", [](Value& p) { set(p, "/dungeon/visuals/objects/2/actor", 12); }, false},
      {"pet without remaining", [](Value& p) { erase(p, "/dungeon/visuals/objects/2/remaining"); }, false},
      {"miss with damage", [](Value& p) { set(p, "/dungeon/visuals/objects/0/strike/outcome", "miss"); }, false},
      {"miss without damage", [](Value& p) {
         set(p, "/dungeon/visuals/objects/0/strike/outcome", "miss");
         set(p, "/dungeon/visuals/objects/0/strike/damage", 0);
         set(p, "/dungeon/visuals/objects/0/strike/critical", false);
       }, true},
      {"hit of 0.5", [](Value& p) { set(p, "/dungeon/visuals/objects/0/strike/damage", 0.5); }, false},
      {"strike skill 158", [](Value& p) { set(p, "/dungeon/visuals/objects/0/strike/skill", 158); }, false},
      {"strike on a burst", [](Value& p) {
         set(p, "/dungeon/visuals/objects/1/strike", at_pointer(p, "/dungeon/visuals/objects/0/strike"));
       }, false},
      {"unknown actor", [](Value& p) { set(p, "/dungeon/visuals/objects/1/actor", 999); }, false},
      {"rise above the actor's range", [](Value& p) { set(p, "/dungeon/visuals/objects/1/rise", 61); }, false},
      {"auxiliary actor without rise", [](Value& p) { erase(p, "/dungeon/visuals/objects/1/rise"); }, false},
      {"heart image", [](Value& p) { set(p, "/dungeon/visuals/objects/4/image", "star"); }, false},
      {"sparkle size 11", [](Value& p) { set(p, "/dungeon/visuals/objects/5/initial_size", 11); }, false},
      {"fragment of actor 9", [](Value& p) { set(p, "/dungeon/visuals/objects/3/actor", 9); }, false},
      {"item without image", [](Value& p) { erase(p, "/dungeon/visuals/objects/6/image"); }, false},
      {"visual id twice", [](Value& p) { set(p, "/dungeon/visuals/objects/6/id", 1); }, false},
      {"visual id at next id", [](Value& p) { set(p, "/dungeon/visuals/objects/6/id", 8); }, false},
      {"whale contact of no unit", [](Value& p) { set(p, "/dungeon/visuals/whale_contact/9", true); }, false},
      {"whale contact false", [](Value& p) { set(p, "/dungeon/visuals/whale_contact/1", false); }, false},
      {"popup direction 0.5", [](Value& p) { set(p, "/dungeon/numbers/0/throw_direction", 0.5); }, false},
      {"log line without time", [](Value& p) { erase(p, "/dungeon/log/0/time"); }, false},
  });
}

// Calls two of the checks directly, without a payload around them. Given an object that lacks
// required fields, they must answer false and not throw.
TEST(DungeonValidation, ChecksAlone) {
  EXPECT_FALSE(SaveValidation::valid_enemy(Value::parse(R"({"id":1,"level":1})")));
  EXPECT_FALSE(SaveValidation::valid_clock(Value::object()));
}

}  // namespace
}  // namespace tovel

/*
 * Pins down which saved progress the validator accepts by editing a well-filled save payload. Each
 * row of the three tables holds a label, an edit addressed by JSON pointer, and the expected
 * verdict: true if the payload must still be accepted, false if it must be refused. Many rows sit
 * right at a limit, often with a partner on the other side, so moving a bound or a revision gate
 * turns a specific row red. The last test calls two of the validators directly on bare values.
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

// Where a row replaces a whole record, the other fields are kept plausible so that a single value
// is at stake: the two hero_damage records differ only in 0.5 seconds with hero 1 against 1 second
// with hero 0, and both are refused. Gold income may be fractional, a kill count may not. The
// block is checked by revision: quest_rune_types of 4 is refused in the payload as it stands, yet
// the same edit passes once the revision is set to 20.
TEST(ProgressValidation, AchievementsAndBattleRecords) {
  run_rich_cases({
      {"a third battle record", [](Value& p) {
         set(p, "/achievement_state/battle_records/team_damage",
             at_pointer(p, "/achievement_state/battle_records/team_dps"));
       }, false},
      {"team record with a hero", [](Value& p) { set(p, "/achievement_state/battle_records/team_dps/hero_uid", 3); },
       false},
      {"hero record over 0.5 s", [](Value& p) {
         set(p, "/achievement_state/battle_records/hero_damage",
             Value::parse(R"({"mode":"quest","value":5,"target":2,"seconds":0.5,"hero_uid":1})"));
       }, false},
      {"hero record of hero 0", [](Value& p) {
         set(p, "/achievement_state/battle_records/hero_damage",
             Value::parse(R"({"mode":"quest","value":5,"target":2,"seconds":1,"hero_uid":0})"));
       }, false},
      {"record of mode exam", [](Value& p) { set(p, "/achievement_state/battle_records/team_dps/mode", "exam"); },
       false},
      {"job 25", [](Value& p) { set(p, "/achievement_state/jobs/25", true); }, false},
      {"job 3 false", [](Value& p) { set(p, "/achievement_state/jobs/3", false); }, false},
      {"special guest 200", [](Value& p) { set(p, "/achievement_state/special_guests/200", true); }, false},
      {"quest rune types 4", [](Value& p) { set(p, "/achievement_state/quest_rune_types", 4); }, false},
      {"route mask 16", [](Value& p) { set(p, "/achievement_state/progress/route_mask", 16); }, false},
      {"gold income 10.5", [](Value& p) { set(p, "/achievement_state/progress/gold_income", 10.5); }, true},
      {"kills 10.5", [](Value& p) { set(p, "/achievement_state/progress/kills", 10.5); }, false},
      {"negative unlock", [](Value& p) { set(p, "/achievement_state/unlocked/Y01", -1); }, false},
      {"no achievement state at 21", [](Value& p) { erase(p, "/achievement_state"); }, false},
      {"bad achievement state at 20", [](Value& p) {
         set(p, "/profile_revision", 20);
         set(p, "/achievement_state/quest_rune_types", 4);
       }, true},
  });
}

// Ids must be unique and below their next-id counter, so a message with id 4 is refused when the
// counter is 4. Dispatch rows change the roster uid and the member's uid together, because a
// mismatch is refused by itself and would hide the rule under test: uid 2 is still in the party, 5
// is still a guest, 7 is the next id. Mail must expire later than it is delivered, since equal
// times are refused, and must carry items. History entries are accepted whatever they hold.
TEST(ProgressValidation, MessagesAndDispatch) {
  run_rich_cases({
      {"1001 messages", [](Value& p) {
         // Ids run from 1 to 1001 and next_id becomes 1002, so ids and counter agree and only the
         // number of messages can cause the refusal.
         Value entries = Value::array();
         for (int i = 1; i <= 1001; ++i) {
           // Copies an entry the payload already holds, so everything but the id is known to be
           // well formed.
           Value e = at_pointer(p, "/messages/entries/0");
           e["id"] = i;
           entries.push_back(e);
         }
         set(p, "/messages/entries", entries);
         set(p, "/messages/next_id", 1002);
       }, false},
      {"two equal ids", [](Value& p) { set(p, "/messages/entries/2/id", 2); }, false},
      {"an id equal to next id", [](Value& p) { set(p, "/messages/entries/2/id", 4); }, false},
      {"read id equal to next id", [](Value& p) { set(p, "/messages/read_id", 4); }, false},
      {"first id 0", [](Value& p) { set(p, "/messages/entries/0/id", 0); }, false},
      {"message without kind", [](Value& p) { erase(p, "/messages/entries/1/kind"); }, false},
      {"no messages at 10", [](Value& p) { erase(p, "/messages"); }, false},
      {"dispatched member still in the party", [](Value& p) {
         set(p, "/dispatch/roster/0/uid", 2);
         set(p, "/dispatch/roster/0/member/uid", 2);
       }, false},
      {"dispatched member still a guest", [](Value& p) {
         set(p, "/dispatch/roster/0/uid", 5);
         set(p, "/dispatch/roster/0/member/uid", 5);
       }, false},
      {"rank 8", [](Value& p) { set(p, "/dispatch/roster/0/rank", 8); }, false},
      {"status retired", [](Value& p) { set(p, "/dispatch/roster/0/status", "retired"); }, false},
      {"member record of another uid", [](Value& p) { set(p, "/dispatch/roster/0/member/uid", 9); }, false},
      {"roster uid at next id", [](Value& p) {
         set(p, "/dispatch/roster/0/uid", 7);
         set(p, "/dispatch/roster/0/member/uid", 7);
       }, false},
      {"claimed mail letter", [](Value& p) { set(p, "/dispatch/letters/1/claimed", true); }, false},
      {"mail letter paying gold", [](Value& p) { set(p, "/dispatch/letters/1/gold", 5); }, false},
      {"mail expiring at delivery", [](Value& p) {
         set(p, "/dispatch/letters/1/expires_at", at_pointer(p, "/dispatch/letters/1/delivery_at"));
       }, false},
      {"empty mail", [](Value& p) { set(p, "/dispatch/letters/1/items", Value::array()); }, false},
      {"mail without quest flag", [](Value& p) { erase(p, "/dispatch/letters/1/quest_victory"); }, false},
      {"letter id at next letter id", [](Value& p) { set(p, "/dispatch/letters/0/id", 3); }, false},
      {"two letters share an id", [](Value& p) { set(p, "/dispatch/letters/1/id", 1); }, false},
      {"history not looked into", [](Value& p) { set(p, "/dispatch/history/0", "x"); }, true},
  });
}

// Limits are tried from both sides where they are easy to get wrong by one: 72 hours is 72 * 3600
// = 259200 seconds and passes, 259201 does not; a remainder of 239 passes, 240 does not.
// Difficulty 11 is fine for a commission but not for the exam. A reward cell beyond the
// commission's count is ignored, so the value 3 refused in raw/10 is accepted in raw/11. Shop uids
// may be 0, but not twice, and local records must number exactly six.
TEST(ProgressValidation, WorldTimeProgressionAndRecords) {
  run_rich_cases({
      {"report of 72 hours", [](Value& p) { set(p, "/world_time/last_report/seconds", 259200); }, true},
      {"report of 72 hours and a second", [](Value& p) { set(p, "/world_time/last_report/seconds", 259201); },
       false},
      {"report of 3 days", [](Value& p) { set(p, "/world_time/last_report/days", 3); }, false},
      {"remainder 240", [](Value& p) { set(p, "/world_time/tavern_offline_remainder", 240); }, false},
      {"remainder 239", [](Value& p) { set(p, "/world_time/tavern_offline_remainder", 239); }, true},
      {"online minutes 1.5", [](Value& p) { set(p, "/world_time/tavern_online_minutes", 1.5); }, false},
      {"expedition without lost", [](Value& p) { erase(p, "/world_time/pending_expedition/lost"); }, false},
      {"rollback as number", [](Value& p) { set(p, "/world_time/rollback", 0); }, false},
      {"exam of difficulty 11", [](Value& p) { set(p, "/progression/exam/difficulty", 11); }, false},
      {"commission of difficulty 11", [](Value& p) { set(p, "/progression/quests/0/difficulty", 11); }, true},
      {"commission of difficulty 12", [](Value& p) { set(p, "/progression/quests/0/difficulty", 12); }, false},
      {"commission reward row 3", [](Value& p) { set(p, "/progression/quests/0/raw/10", 3); }, false},
      {"reward cell past the count", [](Value& p) { set(p, "/progression/quests/0/raw/11", 3); }, true},
      {"commission uid at next quest id", [](Value& p) { set(p, "/progression/quests/1/uid", 3); }, false},
      {"two commissions share a uid", [](Value& p) { set(p, "/progression/quests/1/uid", 1); }, false},
      {"commission raw of 16", [](Value& p) { erase(p, "/progression/quests/0/raw/16"); }, false},
      {"commission route 4", [](Value& p) { set(p, "/progression/quests/0/raw/1", 4); }, false},
      {"commission title a number", [](Value& p) { set(p, "/progression/quests/0/raw/0", 1); }, false},
      {"idle exam without difficulty", [](Value& p) { set(p, "/progression/exam", Value::parse(R"({"state":"idle"})")); },
       true},
      {"exam state done", [](Value& p) { set(p, "/progression/exam/state", "done"); }, false},
      {"two shop rows with uid 0", [](Value& p) { set(p, "/progression/shop/rows/1/uid", 0); }, false},
      {"shop row currency 3", [](Value& p) { set(p, "/progression/shop/rows/0/currency", 3); }, false},
      {"shop row uid at next id", [](Value& p) { set(p, "/progression/shop/rows/1/uid", 2); }, false},
      {"records of five", [](Value& p) { erase(p, "/progression/local_records/b6"); }, false},
      {"records of seven", [](Value& p) {
         set(p, "/progression/local_records/b7", at_pointer(p, "/progression/local_records/b1"));
       }, false},
      {"record uid at next id", [](Value& p) { set(p, "/progression/local_records/b3/uid", 7); }, false},
      {"record time 1.5", [](Value& p) { set(p, "/progression/local_records/b3/time", 1.5); }, false},
      {"records not checked before 11", [](Value& p) {
         set(p, "/profile_revision", 10);
         // Four sections go at once, so one acceptance shows that revision 10 requires none of
         // them. Without lowering the revision, losing record b6 alone is already enough for a
         // refusal.
         erase(p, "/progression/local_records");
         erase(p, "/role_actor_parameters");
         erase(p, "/dungeon/clock");
         erase(p, "/training/actions");
       }, true},
  });
}

// An empty object is a valid set of battle records, as a player may have none yet, but an empty
// array is not, so the type is checked even with nothing inside. valid_records is stricter and
// refuses an empty object, in line with the rows above that refuse five or seven records.
TEST(ProgressValidation, BattleRecordSetAlone) {
  EXPECT_TRUE(SaveValidation::valid_battle_records(Value::object()));
  EXPECT_FALSE(SaveValidation::valid_battle_records(Value::array()));
  EXPECT_FALSE(SaveValidation::valid_records(Value::object(), 1));
}

}  // namespace
}  // namespace tovel

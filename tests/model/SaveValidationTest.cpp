/*
 * Checks which save payloads SaveValidation::valid_payload accepts and which it refuses. Nearly
 * all checks are table rows: a row picks one of two fixtures, edits a private copy of it through
 * slash-separated paths, and states the expected verdict. One shared runner loops over the rows,
 * and one separate test confirms that both fixtures pass unedited. The rows often sit in pairs on
 * either side of a limit or a revision number, so changing a limit in the validator should turn a
 * specific named row red.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/SaveFixtures.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {
namespace {

using test::erase;
using test::at_pointer;
using test::set;

// One row of a table. Rows are built by position, so the field order here must match every
// initializer list below.
struct Case {
  // Printed when the row fails. All rows of a test share one EXPECT line, so this text is what
  // tells them apart.
  const char* what;
  bool rich;  // the rich fixture, else the minimal one
  // Changes the payload in place. It receives the whole payload, so it can make several edits
  // where a single one would trip a different rule first.
  std::function<void(Value&)> edit;
  bool valid;
};

// Builds the check data and both fixtures once per call, then runs the rows in order. The fixtures
// are const, so a row can't alter the starting point of the next one.
void run_cases(const std::vector<Case>& cases) {
  const SaveCheckData data = test::check_data();
  const Value minimal = test::minimal_payload();
  const Value rich = test::rich_payload();
  for (const auto& c : cases) {
    // Must stay a copy. With a shared payload the edits would pile up, and a row expecting refusal
    // could pass because of damage done by an earlier row.
    Value p = c.rich ? rich : minimal;
    // An exception thrown by an edit isn't caught here, so it ends the whole test and the
    // remaining rows don't run.
    c.edit(p);
    // EXPECT rather than ASSERT, so a wrong verdict is recorded and the loop goes on to the
    // remaining rows.
    EXPECT_EQ(SaveValidation::valid_payload(p, data), c.valid) << c.what;
  }
}

// An item with one raw cell and iid 0. Other rows show that losing just raw cell 13 is enough for
// refusal, so this one can't get through wherever items are checked. It serves both to prove that
// a check runs and to prove that one is skipped.
Value bad_item() { return Value::parse(R"({"raw": [1], "iid": 0})"); }

// The baseline for all the tables. If a fixture were refused unedited, each row expecting false on
// it would pass without testing its own edit.
TEST(SaveValidation, FixturesPass) {
  const SaveCheckData data = test::check_data();
  EXPECT_TRUE(SaveValidation::valid_payload(test::minimal_payload(), data));
  EXPECT_TRUE(SaveValidation::valid_payload(test::rich_payload(), data));
}

// The revision decides which rules apply. It must be a whole number, not text; 0 and 24 are
// refused, and a missing one is treated as 1. Item checks start at 3, and actor parameters become
// mandatory at 19. Below 19 they may be absent, but if present they must still be well formed,
// which is why version 2 fails at revision 18.
TEST(SaveValidation, IdentityAndRevisionGates) {
  // The rows on actor parameter values tie the entries to the roster: dropping warrior 3 fails,
  // and so does adding teacher 4. Hidden parameters are accepted only with an empty values object.
  run_cases({
      {"schema 0", false, [](Value& p) { set(p, "/schema", 0); }, false},
      {"schema missing", false, [](Value& p) { erase(p, "/schema"); }, false},
      {"revision 0", false, [](Value& p) { set(p, "/profile_revision", 0); }, false},
      {"revision 22.5", false, [](Value& p) { set(p, "/profile_revision", 22.5); }, false},
      {"revision text", false, [](Value& p) { set(p, "/profile_revision", "23"); }, false},
      {"revision 24", false, [](Value& p) { set(p, "/profile_revision", 24); }, false},
      {"missing revision counts as 1", true, [](Value& p) { erase(p, "/profile_revision"); }, true},
      {"other source version", false, [](Value& p) { set(p, "/source_version", "0.4.90"); }, false},
      {"rng state not a text", false, [](Value& p) { set(p, "/rng_state", 5); }, false},
      {"revision 2 ignores items", false,
       [](Value& p) {
         set(p, "/profile_revision", 2);
         // Removes the item fields that revision 3 insists on. The same removal is done in the
         // next row, so the two rows together fix the boundary between 2 and 3.
         for (const char* k : {"/equipped", "/blend", "/craft_output", "/next_item_id"}) erase(p, k);
         // Acceptance with this item in the inventory shows that revision 2 skips item checks
         // altogether, not just the missing fields.
         p["inventory"].push_back(bad_item());
       },
       true},
      {"revision 3 checks items", false,
       [](Value& p) {
         set(p, "/profile_revision", 3);
         for (const char* k : {"/equipped", "/blend", "/craft_output", "/next_item_id"}) erase(p, k);
       },
       false},
      {"revision 19 needs actor parameters", false, [](Value& p) { erase(p, "/role_actor_parameters"); }, false},
      {"revision 18 without actor parameters", false,
       [](Value& p) {
         set(p, "/profile_revision", 18);
         // Removes the whole key. This is accepted at 18, while the same removal at the fixture's
         // own revision is refused in the row above.
         erase(p, "/role_actor_parameters");
       },
       true},
      {"revision 18 with malformed actor parameters", false,
       [](Value& p) {
         set(p, "/profile_revision", 18);
         set(p, "/role_actor_parameters/version", 2);
       },
       false},
      {"actor parameters hidden but filled", true, [](Value& p) { set(p, "/role_actor_parameters/visible", false); },
       false},
      {"actor parameters hidden and empty", true,
       [](Value& p) {
         set(p, "/role_actor_parameters/visible", false);
         set(p, "/role_actor_parameters/values", Value::object());
       },
       true},
      {"actor parameters miss a warrior", true, [](Value& p) { erase(p, "/role_actor_parameters/values/3"); }, false},
      {"actor parameters for a teacher", true,
       [](Value& p) { set(p, "/role_actor_parameters/values/4", at_pointer(p, "/role_actor_parameters/values/1")); },
       false},
      {"actor parameter entry of 5 keys", true, [](Value& p) { set(p, "/role_actor_parameters/values/1/x", 1); },
       false},
  });
}

// Number rules differ by field. Tavern level may have a fraction, so 10.9 passes and 11 fails, but
// a record number must be whole. Gold given as text is refused, while a drink quantity of "12" is
// accepted. Ids must stay below their next-id counter: with the counter at 7, a selected uid of 7
// fails.
TEST(SaveValidation, TopLevelNumbersAndLists) {
  run_cases({
      {"tavern level 10.9", false, [](Value& p) { set(p, "/tavern_level", 10.9); }, true},
      {"tavern level 11", false, [](Value& p) { set(p, "/tavern_level", 11); }, false},
      {"team level 22", false, [](Value& p) { set(p, "/team_level", 22); }, false},
      {"gold -0.5", false, [](Value& p) { set(p, "/gold", -0.5); }, false},
      {"gold as text", false, [](Value& p) { set(p, "/gold", "5"); }, false},
      {"sales a bool", false, [](Value& p) { set(p, "/sales", true); }, false},
      {"next id 0", false, [](Value& p) { set(p, "/next_id", 0); }, false},
      {"selected uid equal to next id", true, [](Value& p) { set(p, "/selected_member_uid", 7); }, false},
      {"contract 40", false, [](Value& p) { set(p, "/contracts", Value::parse("[40]")); }, false},
      {"record 19", false, [](Value& p) { set(p, "/music_owned", Value::parse("[19]")); }, true},
      {"record 1.5", false, [](Value& p) { set(p, "/music_owned", Value::parse("[1.5]")); }, false},
      {"volume 1.5", false, [](Value& p) { set(p, "/settings/music_volume", 1.5); }, false},
      {"audio switch as number", false, [](Value& p) { set(p, "/settings/audio", 1); }, false},
      {"known items 1602", false,
       [](Value& p) {
         Value known = Value::object();
         // Both ends are included, so this makes 1605 - 4 + 1 = 1602 entries, the largest count
         // accepted. Keys are the ids written as text.
         for (int i = 4; i <= 1605; ++i) known[std::to_string(i)] = true;
         set(p, "/known_items", known);
       },
       true},
      {"known items 1603", false,
       [](Value& p) {
         // Starts from an empty object that replaces the fixture's own, so the count depends on
         // this loop alone.
         Value known = Value::object();
         for (int i = 4; i <= 1605; ++i) known[std::to_string(i)] = true;
         // Takes the count from 1602 to 1603.
         known["x"] = true;
         set(p, "/known_items", known);
       },
       false},
      {"known item 3", false, [](Value& p) { set(p, "/known_items/3", true); }, false},
      {"drink without quantity", true, [](Value& p) { erase(p, "/drinks/0/quantity"); }, false},
      {"drink quantity as text", true, [](Value& p) { set(p, "/drinks/0/quantity", "12"); }, true},
      {"drink level null", true, [](Value& p) { set(p, "/drinks/0/level", nullptr); }, false},
      {"training clock without anchor", true, [](Value& p) { erase(p, "/training_clock/anchor"); }, false},
  });
}

// Members and guests draw uids from one space, so giving a guest uid 2 clashes with a member.
// Erasing a list's last index leaves it one short: removing raw/80 leaves 80 cells where 81 are
// needed. The data table must have exactly 66 rows, so 65 and 67 both fail.
TEST(SaveValidation, MembersAndLegacyTables) {
  // Warehouse capacity may be a number or numeric text, with 500 accepted and 501 and -1 refused.
  // The rows with 1e12 and "1e308" matter because converting a double beyond int range to int is
  // undefined in C++, so the range has to be tested before any such conversion. For runes, the
  // count row must agree with the slots: in the rich fixture row 4 passes as "2" and fails as 1,
  // while rows past 90 aren't compared.
  run_cases({
      {"member raw of 80", true, [](Value& p) { erase(p, "/members/0/raw/80"); }, false},
      {"member uid at next id", true, [](Value& p) { set(p, "/guests/0/uid", 7); }, false},
      {"member and guest share a uid", true, [](Value& p) { set(p, "/guests/0/uid", 2); }, false},
      {"member without uid", true, [](Value& p) { erase(p, "/members/1/uid"); }, false},
      {"member name a number", true, [](Value& p) { set(p, "/members/0/name", 5); }, false},
      {"data table of 65", false, [](Value& p) { erase(p, "/saved/保存_数据表_Table/0"); }, false},
      {"data table of 67", false, [](Value& p) { p["saved"]["保存_数据表_Table"].push_back(Value::parse("[0]")); },
       false},
      {"warehouse capacity 500", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", 500); }, true},
      {"warehouse capacity \"84\"", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", "84"); }, true},
      {"warehouse capacity 501", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", 501); }, false},
      {"warehouse capacity 1e12", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", 1e12); }, false},
      {"warehouse capacity \"1e308\"", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", "1e308"); },
       false},
      {"warehouse capacity -1", false, [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", -1); }, false},
      {"warehouse capacity an object", false,
       [](Value& p) { set(p, "/saved/保存_数据表_Table/7/0", Value::object()); }, false},
      {"warehouse capacity row empty", false,
       [](Value& p) { set(p, "/saved/保存_数据表_Table/7", Value::array()); }, false},
      {"help table of 15", false, [](Value& p) { erase(p, "/saved/保存_帮助配表_Table/15"); }, false},
      {"help flag 2", false, [](Value& p) { set(p, "/saved/保存_帮助配表_Table/3/0", 2); }, false},
      {"help flag x", false, [](Value& p) { set(p, "/saved/保存_帮助配表_Table/3/0", "x"); }, false},
      {"help flag \"1\"", false, [](Value& p) { set(p, "/saved/保存_帮助配表_Table/3/0", "1"); }, true},
      {"help row empty", false, [](Value& p) { set(p, "/saved/保存_帮助配表_Table/3", Value::array()); }, false},
      {"rune slot 0 with token 5", false, [](Value& p) { set(p, "/rune_tokens/4", 5); }, false},
      {"two slots share a token", true, [](Value& p) { set(p, "/rune_tokens/1", 1); }, false},
      {"rune token at next rune id", true, [](Value& p) { set(p, "/rune_tokens/2", 4); }, false},
      {"rune count row disagrees", true, [](Value& p) { set(p, "/saved/保存_符文数量表_Table/4/0", 1); }, false},
      {"rune count row as text", true, [](Value& p) { set(p, "/saved/保存_符文数量表_Table/4/0", "2"); }, true},
      {"rune id 91", true, [](Value& p) { set(p, "/saved/保存_战队符文表_Table/2/0", 91); }, false},
      {"unchecked count rows past 90", false, [](Value& p) { set(p, "/saved/保存_符文数量表_Table/95/0", 7); }, true},
      {"27 rune tokens", false, [](Value& p) { erase(p, "/rune_tokens/0"); }, false},
  });
}

// An iid may occur once in the entire save, not once per list. The first rows each make one
// container collide with another: inventory, dungeon loot, dispatched gear, escrow, mail, offline
// loot and blend. A new place that stores items needs a similar row. Each iid must also be below
// the next item id, so 12 fails when the counter is 12.
TEST(SaveValidation, OwnedItems) {
  // An item's id is its first raw cell minus 1: cell "101" with id 100 passes, even as text, while
  // id 101 fails. The rows for cells 3 and 1606 move the id along with the cell, so that the
  // cell's range is what refuses them and not a mismatch.
  run_cases({
      {"same iid in inventory and run loot", true, [](Value& p) { set(p, "/dungeon/loot/0/iid", 1); }, false},
      {"same iid in inventory and dispatched gear", true,
       [](Value& p) { set(p, "/dispatch/roster/0/equipment/0/iid", 1); }, false},
      {"same iid in escrow and mail", true, [](Value& p) { set(p, "/progression/sanctuary/escrow/0/iid", 8); },
       false},
      {"same iid in offline loot and blend", true, [](Value& p) { set(p, "/world_time/pending_loot/0/iid", 5); },
       false},
      {"iid at next item id", true, [](Value& p) { set(p, "/inventory/1/iid", 12); }, false},
      {"id is not the first cell minus 1", true, [](Value& p) { set(p, "/inventory/1/id", 101); }, false},
      {"first cell 3", true,
       [](Value& p) {
         set(p, "/inventory/1/raw/0", 3);
         set(p, "/inventory/1/id", 2);
       },
       false},
      {"first cell 1606", true,
       [](Value& p) {
         set(p, "/inventory/1/raw/0", 1606);
         set(p, "/inventory/1/id", 1605);
       },
       false},
      {"first cell as text", true, [](Value& p) { set(p, "/inventory/1/raw/0", "101"); }, true},
      {"raw of 13", true, [](Value& p) { erase(p, "/inventory/1/raw/13"); }, false},
      {"enchanted missing", true, [](Value& p) { erase(p, "/inventory/1/enchanted"); }, false},
      {"equipped list of 7", true, [](Value& p) { erase(p, "/equipped/2/7"); }, false},
      {"equipped slot a number", true, [](Value& p) { set(p, "/equipped/2/3", 0); }, false},
      {"blend of 9", true,
       [](Value& p) {
         // The rich fixture's single entry plus these eight nulls makes nine.
         for (int i = 0; i < 8; ++i) p["blend"].push_back(Value(nullptr));
       },
       false},
      {"bad gear roll", true, [](Value& p) { set(p, "/inventory/0/gear_roll/quality", 25); }, false},
      {"bad star roll", true, [](Value& p) { set(p, "/inventory/0/star_rolls/0/0", 2); }, false},
      {"enchant delta of 11", true,
       [](Value& p) { set(p, "/inventory/1/material_enchant_delta", Value::parse("[0,0,0,0,0,0,0,0,0,0,0]")); },
       false},
      {"gold failures 3", true, [](Value& p) { set(p, "/inventory/1/gold_failures", 3); }, false},
      {"roster gear of 7 slots", true, [](Value& p) { erase(p, "/dispatch/roster/0/equipment/7"); }, false},
      {"mail items not a list", true, [](Value& p) { set(p, "/dispatch/letters/1/items", Value::object()); }, false},
      {"shrine record of 8 keys", true, [](Value& p) { set(p, "/progression/sanctuary/extra", 1); }, false},
      {"progression not a dictionary", false, [](Value& p) { set(p, "/progression", Value::array()); }, false},
      {"bad mixer output", true, [](Value& p) { set(p, "/craft_output", bad_item()); }, false},
  });
}

// How strictly training is checked depends on its state. Running training must name existing
// members as students, so 99, teacher 4 and guest 5 are refused, while finished training may keep
// students who have left. Idle training doesn't have its actions examined.
TEST(SaveValidation, TrainingAuxiliaryAndArena) {
  // Arena teams follow a looser rule than training: four members or a repeated uid fail, but
  // unknown uids 40 and 41 pass. In the pve rows matches is raised to 20 so that 8 losses break
  // the cap on losses itself; with 2 matches, 3 losses fail because they exceed the matches
  // played.
  run_cases({
      {"finished training with dismissed students", true,
       [](Value& p) {
         set(p, "/training/state", "finished");
         set(p, "/training/students", Value::parse("[99]"));
       },
       true},
      {"running training with dismissed students", true,
       [](Value& p) { set(p, "/training/students", Value::parse("[99]")); }, false},
      {"student who is a teacher", true, [](Value& p) { set(p, "/training/students", Value::parse("[4]")); }, false},
      {"student who is a guest", true, [](Value& p) { set(p, "/training/students", Value::parse("[5]")); }, false},
      {"repeated teacher", true, [](Value& p) { set(p, "/training/teachers", Value::parse("[4, 4]")); }, false},
      {"unknown training state", true, [](Value& p) { set(p, "/training/state", "paused"); }, false},
      {"remaining above duration", true, [](Value& p) { set(p, "/training/remaining", 600.5); }, false},
      {"duration 0", true, [](Value& p) { set(p, "/training/duration", 0); }, false},
      {"running without actions at 12", true, [](Value& p) { erase(p, "/training/actions"); }, false},
      {"running without actions at 11", true,
       [](Value& p) {
         set(p, "/profile_revision", 11);
         // Running training needs its actions from revision 12 on, so the same removal passes at
         // 11.
         erase(p, "/training/actions");
       },
       true},
      {"action x 1500.5", true, [](Value& p) { set(p, "/training/actions/3/x", 1500.5); }, false},
      {"action facing 0", true, [](Value& p) { set(p, "/training/actions/3/facing", 0); }, false},
      {"action under another key", true,
       [](Value& p) {
         // Takes a copy before the erase; a reference would be left dangling. The action goes back
         // unchanged under key 2, so only the key is wrong.
         Value a = at_pointer(p, "/training/actions/3");
         erase(p, "/training/actions/3");
         set(p, "/training/actions/2", a);
       },
       false},
      {"action teacher not teaching", true, [](Value& p) { set(p, "/training/actions/3/teacher", 1); }, false},
      {"behaviour log of 2001", true,
       [](Value& p) {
         // Must be a reference, so that the entries land in the payload. Filling up with copies of
         // the first entry keeps each one well formed, leaving the length of 2001 as the reason
         // for refusal; the log must hold at least one entry to begin with.
         Value& log = at_pointer(p, "/training/behavior_log");
         while (log.size() < 2001) log.push_back(log[0]);
       },
       false},
      {"idle training keeps odd actions", false,
       [](Value& p) { set(p, "/training/actions", Value::parse(R"({"1": 5})")); }, true},
      {"effect with age", true, [](Value& p) { set(p, "/auxiliary/objects/0/age", 0.5); }, false},
      {"effect rise out of range", true, [](Value& p) { set(p, "/auxiliary/objects/0/rise", 61); }, false},
      {"arena team of 4", true, [](Value& p) { set(p, "/arena/team", Value::parse("[1,2,3,4]")); }, false},
      {"arena team repeats", true, [](Value& p) { set(p, "/arena/team", Value::parse("[1,1]")); }, false},
      {"arena team of unknown uids", true, [](Value& p) { set(p, "/arena/team", Value::parse("[40,41]")); }, true},
      {"arena wins above matches", true, [](Value& p) { set(p, "/arena/wins", 10); }, false},
      {"pve losses 8", true,
       [](Value& p) {
         set(p, "/arena/pve/matches", 20);
         set(p, "/arena/pve/losses", 8);
       },
       false},
      {"pve losses 3 after 2 matches", true,
       [](Value& p) {
         set(p, "/arena/pve/matches", 2);
         set(p, "/arena/pve/wins", 0);
         set(p, "/arena/pve/losses", 3);
       },
       false},
  });
}

}  // namespace
}  // namespace tovel

/*
 * Checks how a RuntimeState comes into being: from a slot that is empty, filled, recovered or
 * refused, from the templates of a new game, and through single calls on a scratch model. Each
 * case builds its own ModelRig, which holds the clock, the in-memory slot and the model, so
 * nothing carries over between cases. Payloads come from saved_game(), sometimes edited, and reach
 * the slot before the model is built; the outcome is read from the model's public fields and the
 * slot's writes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/RuntimeStateFixture.hpp"

namespace tovel {
namespace {

using test::ModelRig;

Value saved_game() {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  test::make_rich(m);
  return m.snapshot();
}

// One row of the load table: the first fields set up slot, options and clock, the rest say what
// the model must show.
struct ConstructionCase {
  const char* name;
  // False puts an empty object in the slot, and startup_save_time is then expected to be 0.
  bool has_payload;
  bool recovered;
  // When set, the model must take this text over word for word as last_error and turn read-only.
  std::string store_error;
  bool load_existing;
  int64_t clock_shift;  // seconds the clock stands after the save's last_seen
  // Expected:
  bool read_only;
  std::string last_error;
  size_t writes_at_construction;
  int pending_after;  // -1: left to the offline resume
  bool gold_loaded;
};

TEST(RuntimeStateConstruction, EveryLoadOutcome) {
  const Value game = saved_game();
  const std::string incompatible = "存档由较新版本创建，原文件已保留，请使用对应版本打开。";
  const std::string damaged = "存档校验失败，原文件已保留。请勿直接覆盖。";
  const std::vector<ConstructionCase> cases = {
      {"no file: new game saved at once", false, false, "", true, 0, false, "", 1, false, false},
      {"valid main file", true, false, "", true, 0, false, "", 0, -1, true},
      {"recovered copy: message, save pending", true, true, "", true, 0, false, "已从可用的完整副本恢复存档", 0, true,
       true},
      {"clock set back wins over recovery", true, true, "", true, -3600, false,
       "设备时间发生回拨，本次不发放离线收益", 0, true, true},
      {"other version: read-only", false, false, incompatible, true, 0, true, incompatible, 0, true, false},
      {"every copy damaged: read-only", false, false, damaged, true, 0, true, damaged, 0, true, false},
      {"scratch model writes nothing", false, false, "", false, 0, false, "", 0, true, false},
  };
  for (const ConstructionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModelRig rig;
    // The clock is set before build() because the model compares it with last_seen during
    // construction: a shift of -3600 puts it an hour before the save and gives the rollback
    // message.
    rig.clock.set_unix(get_int(game, "last_seen") + c.clock_shift);
    ModelOptions options;
    options.load_existing = c.load_existing;
    RuntimeState& m = rig.build(options, [&](MemorySaveBackend& b) {
      b.set_load(c.has_payload ? game : Value::object(), c.recovered, c.store_error);
    });
    EXPECT_EQ(m.read_only, c.read_only);
    EXPECT_EQ(m.last_error, c.last_error);
    EXPECT_EQ(rig.slot->writes().size(), c.writes_at_construction);
    if (c.pending_after >= 0) {
      EXPECT_EQ(m.checkpoint_pending, c.pending_after == 1);
    }
    EXPECT_EQ(m.gold, c.gold_loaded ? 12345.5 : 0.0);
    EXPECT_EQ(m.startup_save_time, c.has_payload ? get_int(game, "last_seen") : 0);

    // Afterwards: a read-only model never writes; the others save when asked.
    Value before = m.snapshot();
    // Gold changes outside commit(), so `before` has to be taken first. A refused commit puts the
    // old state back, which is why the read-only branch expects 0.0 and not 1.0.
    m.gold += 1;
    bool committed = m.commit(before, "lamp_move", {{"slot", 0}, {"x", 1}});
    EXPECT_EQ(committed, !c.read_only);
    EXPECT_EQ(m.checkpoint_if_pending(), !c.read_only);
    if (c.read_only) {
      EXPECT_TRUE(rig.slot->writes().empty());
      EXPECT_TRUE(rig.slot->stored().empty());  // the slot keeps what was there
      EXPECT_EQ(m.gold, 0.0);
      EXPECT_EQ(m.last_error, c.last_error);
    } else {
      ASSERT_FALSE(rig.slot->writes().empty());
      EXPECT_EQ(get_real(rig.slot->stored(), "gold"), m.gold);
    }
  }
}

TEST(RuntimeStateConstruction, PayloadThatCannotBeTakenBackIsTreatedAsDamaged) {
  Value game = saved_game();
  // "12x" is not all digits, so the payload cannot be applied. The model then stands as after a
  // damaged file: read-only, no gold, and the slot not written over.
  game["rng_state"] = "12x";
  ModelRig rig;
  RuntimeState& m = rig.load(game);
  EXPECT_TRUE(m.read_only);
  EXPECT_EQ(m.last_error, "存档校验失败，原文件已保留。请勿直接覆盖。");
  EXPECT_EQ(m.gold, 0.0);
  EXPECT_TRUE(rig.slot->writes().empty());
}

TEST(RuntimeStateConstruction, OldRevisionIsSavedAtOnce) {
  Value game = saved_game();
  // Revision 22 is one below the current 23, so construction writes the upgraded game once and
  // leaves nothing pending, whereas a valid save of the current revision causes no write.
  game["profile_revision"] = 22;
  ModelRig rig;
  RuntimeState& m = rig.load(game);
  ASSERT_EQ(rig.slot->writes().size(), 1u);
  EXPECT_EQ(get_int(rig.slot->stored(), "profile_revision"), 23);
  EXPECT_FALSE(m.checkpoint_pending);
}

TEST(RuntimeStateNewGame, StartsFromTheSaveTemplates) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  // The blank template row is skipped; uid 7 lies above data row 14 (3).
  ASSERT_EQ(m.members.size(), 2u);
  EXPECT_EQ(get_text(m.members[0], "name"), "艾琳");
  EXPECT_EQ(get_text(m.members[0], "job"), "弓手");
  EXPECT_EQ(get_text(m.members[0], "portrait"), "face_1");
  EXPECT_EQ(get_real(m.members[0], "attack"), 30.0);
  EXPECT_EQ(get_int(m.members[0], "iq"), 7);
  EXPECT_EQ(get_text(m.members[1], "job"), "剑术教官");
  EXPECT_EQ(get_text(m.members[1], "portrait"), "face_7");
  // Cut to 60 cells, the row no longer yields face_7, and the portrait falls back to old_face_7.
  Value short_raw = get(m.members[1], "raw");
  while (short_raw.size() > 60) short_raw.erase(short_raw.size() - 1);
  EXPECT_EQ(get_text(m.member_from_raw(short_raw, 7), "portrait"), "old_face_7");
  // The highest uid in use wins over the stored counter: max(7, 3) + 1 = 8.
  EXPECT_EQ(m.next_id, 8);
  // Warehouse rows, contracts and records from their templates.
  ASSERT_EQ(m.inventory.size(), 2u);
  EXPECT_EQ(get_int(m.inventory[0], "id"), 3);
  EXPECT_EQ(get_text(m.inventory[0], "name"), "短剑");
  EXPECT_EQ(get_text(m.inventory[0], "icon"), "icon_sword");
  EXPECT_GE(get_int(m.inventory[1], "iid"), 1);
  EXPECT_EQ(m.owned_contracts, (std::vector<int64_t>{0}));
  EXPECT_EQ(m.music_owned, (std::vector<int64_t>{1}));
  ASSERT_EQ(m.drinks.size(), 2u);
  EXPECT_EQ(get_int(get_object(m.drinks, "0"), "quantity"), 5);
  EXPECT_TRUE(m.stocked.empty());
  EXPECT_EQ(m.gold, 0.0);
  EXPECT_EQ(m.data_value(data_row::GOLD), 0.0);
  EXPECT_EQ(m.data_value(data_row::TRAINING_BASE_DURATION), 3.0);
  EXPECT_EQ(m.last_seen, rig.clock.unix_seconds());
  EXPECT_EQ(m.rune_tokens.size(), 28u);
  EXPECT_EQ(m.rune_tokens[0], 1);
  EXPECT_EQ(m.next_rune_id, 2);
  // The message log starts from the legacy table's non-blank rows.
  ASSERT_EQ(get_array(m.messages, "entries").size(), 1u);
  EXPECT_EQ(get_int(m.messages, "next_id"), 2);
  EXPECT_TRUE(get_bool(m.settings, "damage_numbers"));
  EXPECT_EQ(get_real(m.settings, "ambient_volume"), 1.0);
}

TEST(RuntimeStateNewGame, ContractEffectsShapeTheDrinkMap) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  m.drinks = Value::object();
  m.apply_contract(0);  // supply: drinks 0 and 1
  m.apply_contract(2);  // improvement of 0 and 1
  m.apply_contract(3);  // upgrade 3 -> 2: drink 3 not held, nothing
  ASSERT_EQ(m.drinks.size(), 2u);
  EXPECT_EQ(get_int(get_object(m.drinks, "1"), "level"), 1);
  m.unlock_drink(3);
  m.drinks["0"]["active"] = true;
  m.place_drink(0, get_object(m.drinks, "0"));
  m.apply_contract(3);  // drink 3 becomes drink 2 in place, level 0
  std::vector<std::string> keys;
  for (const auto& [k, v] : m.drinks.items()) keys.push_back(k);
  // Order matters, so the keys are compared as a list: drink 2 stands where drink 3 stood, between
  // 0 and 1.
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "2", "1"}));
  // Rebuilds stocked from the drink map; of 0, 2 and 1 only drink 0 was made active.
  m.refresh_stocked();
  EXPECT_EQ(m.stocked, (std::vector<int64_t>{0}));
}

TEST(RuntimeState, RestoredIdsKeepFirstSeenWholeNumbers) {
  // 3.0 counts as the whole number 3 and drops out as a duplicate. Below, 2.5, the text "4" and
  // null are skipped, while -1 stays.
  EXPECT_EQ(RuntimeState::restored_ids(Value::array({3, 3.0, 1})), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(RuntimeState::restored_ids(Value::array({2.5, "4", 5, nullptr, -1, 5})), (std::vector<int64_t>{5, -1}));
  EXPECT_TRUE(RuntimeState::restored_ids(Value::object()).empty());
}

TEST(RuntimeState, VisitorViewLockSnapsTheClockOnce) {
  ModelRig rig;
  RuntimeState& m = rig.scratch();
  m.visitor_clock = 27.5;
  m.set_visitor_view_locked(true);
  EXPECT_EQ(m.visitor_clock, 20.0);
  m.visitor_clock = 27.5;
  // Only the change from unlocked to locked moves the clock; locking again while locked must leave
  // 27.5 alone.
  m.set_visitor_view_locked(true);
  EXPECT_EQ(m.visitor_clock, 27.5);
}

}  // namespace
}  // namespace tovel

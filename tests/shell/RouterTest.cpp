// The router on the real main scene: navigation bar clicks and Escape from
// the camp, number keys, and the saves written at the crossings, read back
// from the save file in the test's per-user folder.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"

#include "InputSupport.hpp"
#include "camp/views/CampScreenState.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "party/views/BooksScreenState.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"

namespace tovel {
namespace {

using test::click;
using test::send;
using test::ShellRig;

// Gold as the save file in the per-user folder holds it.
double saved_gold(ShellRig& rig) {
  std::string text = test::read_text(rig.user.path() / "saves/tovel_v1.json");
  auto envelope = json::parse(text);
  if (!envelope) return -1;
  auto payload = json::parse(get_text(*envelope, "payload_json"));
  return payload ? get_real(*payload, "gold", -1) : -1;
}

void escape(ShellRig& rig) {
  rig.clock.advance_us(400'000);  // past the back debounce
  send(rig, {test::key(Key::Escape)});
}

// A change the model has not written yet.
void pending_gold(MainScene& s, double gold) {
  s.model->gold = gold;
  s.model->checkpoint_pending = true;
}

TEST(Router, NavigationBarClicksSwitchScreensAndEscapeWalksBack) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  ASSERT_EQ(s.screen, "adventure");
  const char* expected[] = {"adventure", "team", "inventory", "shop", "settings"};
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE(i);
    click(rig, "nav_" + std::to_string(i));
    EXPECT_EQ(s.screen, expected[i]);
  }
  escape(rig);
  EXPECT_EQ(s.screen, "adventure");
  click(rig, "nav_2");
  ASSERT_EQ(s.screen, "inventory");
  escape(rig);
  EXPECT_EQ(s.screen, "adventure") << "the bag returns to where it was opened from";
  escape(rig);
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(rig.quits, 0);
  // Back on the title quits after a successful exit checkpoint.
  escape(rig);
  EXPECT_EQ(rig.quits, 1);
  EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
}

TEST(Router, NumberKeysPressTheNavigationBar) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.audio.ui_sound_log.clear();
  send(rig, {test::key(Key::Digit3)});
  EXPECT_EQ(s.screen, "inventory");
  ASSERT_EQ(s.audio.ui_sound_log.size(), 1u);
  EXPECT_EQ(get_int(s.audio.ui_sound_log[0], "event"), 2001);
  s.show_dialog("", "", "information");
  send(rig, {test::key(Key::Digit1)});
  EXPECT_EQ(s.screen, "inventory");
  // Repeats are ignored.
  s.modal = Value::object();
  send(rig, {KeyEvent{Key::Digit1, 0, true, true}});
  EXPECT_EQ(s.screen, "inventory");
}

TEST(Router, CrossingsWriteThePendingSave) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  // Not a crossing: nothing written.
  double before = saved_gold(rig);
  click(rig, "nav_1");
  pending_gold(s, 4321);
  click(rig, "nav_2");
  EXPECT_EQ(saved_gold(rig), before);
  // Returning to the camp writes it.
  click(rig, "nav_0");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(saved_gold(rig), 4321);

  // Into the tavern through the door, and out again by the back key.
  pending_gold(s, 5555);
  s.go("tavern");
  EXPECT_EQ(saved_gold(rig), 5555);
  EXPECT_FALSE(get_bool(s.model->role_actor_parameters, "visible", true));
  pending_gold(s, 6666);
  s.go("drinks");
  EXPECT_EQ(saved_gold(rig), 5555) << "moving inside the tavern is no crossing";
  s.go("adventure");
  EXPECT_EQ(saved_gold(rig), 6666);
  EXPECT_TRUE(get_bool(s.model->role_actor_parameters, "visible", false));
}

TEST(Router, TitleToCampSavesAndAFailedSaveKeepsTheRoute) {
  ShellRig rig;
  rig.use_memory_slot();
  MainScene& s = rig.start();
  s.title_flow.startup.configure(false);
  size_t writes = rig.memory->writes().size();
  s.model->checkpoint_pending = true;
  s.go("adventure");
  EXPECT_EQ(rig.memory->writes().size(), writes + 1);

  rig.memory->fail_writes("存档写入失败");
  s.model->checkpoint_pending = true;
  s.go("tavern");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.last_go_refusal, "save");
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "存档写入失败");
}

TEST(Router, GoRulesForSanctuaryPagesAndReadOnlySaves) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.go("sanctuary");
  EXPECT_EQ(s.screen, "adventure");
  s.go("inventory", "", 9999);
  EXPECT_EQ(s.page, s.popup.max_page());
  s.go("team", "", 3);
  EXPECT_EQ(s.page, 0) << "only the paged routes keep a page";

  s.model->read_only = true;
  s.model->last_error = "当前存档不可写";
  s.go("shop");
  EXPECT_EQ(s.screen, "title");
}

TEST(Router, TavernExpansionAndTrainingOpeners) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.model->set_data_value(data_row::DIFFICULTY, 11);
  ASSERT_TRUE(test::tavern_view(s).can_expand_tavern());
  test::tavern_view(s).expand_dialog();
  ASSERT_EQ(get_text(s.modal, "action"), "expand");
  EXPECT_FALSE(get_text(s.modal, "title").empty());
  EXPECT_FALSE(get_text(s.modal, "message").empty());
  // A full-grown tavern offers no expansion.
  s.modal = Value::object();
  s.model->tavern_level = static_cast<int64_t>(s.model->table(TavernView::TAVERN_LEVELS).size());
  EXPECT_FALSE(test::tavern_view(s).can_expand_tavern());
  test::tavern_view(s).expand_dialog();
  EXPECT_FALSE(s.modal_open());

  s.model->set_data_value(data_row::TRAINING_CHARGES, 0);
  if (s.model->training_charges() <= 0) {
    test::training_view(s).training_dialog();
    EXPECT_FALSE(s.modal_open());
    EXPECT_EQ(s.notices.toast, Messages::render(*s.model, 8));
  }
}

TEST(Router, FrameClockLeavesOutTimeSpentSuspended) {
  FrameClock clock;
  EXPECT_EQ(clock.next(1'000'000, false), 0.0) << "the first frame carries nothing";
  EXPECT_DOUBLE_EQ(clock.next(1'016'000, false), 0.016);
  EXPECT_EQ(clock.next(61'016'000, true), 0.0) << "a minute away while paused";
  EXPECT_DOUBLE_EQ(clock.next(61'032'000, false), 0.016);
}

// Entering a screen resets what its view keeps: a new battle result starts
// from the coins the run holds, but back from the bag it carries on.
TEST(Router, ScreensResetTheirOwnStateOnEntry) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.model->dungeon["coin_rewards"] =
      Value::array({Value{{"token", 1}, {"amount", 7.0}, {"claimed", true}}, Value{{"token", 2}, {"amount", 3.0}}});
  BattleScreenState& b = s.state<BattleScreenState>();
  b.coin_sweep["9"] = 1.0;
  b.battle_result_age = 4.0;
  s.go("dungeon_result");
  EXPECT_TRUE(b.coin_sweep.empty());
  EXPECT_DOUBLE_EQ(b.battle_result_age, 0.0);
  EXPECT_DOUBLE_EQ(b.battle_coin_total, 7.0);

  b.coin_sweep["2"] = 3.0;
  s.inventory_parent_screen = "dungeon_result";
  s.go("inventory");
  s.go("dungeon_result");
  EXPECT_EQ(b.coin_sweep.size(), 1u) << "resumed from the bag";

  CampScreenState& camp = s.state<CampScreenState>();
  camp.training_result_index = 3;
  s.go("training_result");
  EXPECT_EQ(camp.training_result_index, 0);
  camp.training_result_index = 2;
  s.go("training_result");
  EXPECT_EQ(camp.training_result_index, 2) << "the same screen again is no entry";

  BooksScreenState& books = s.state<BooksScreenState>();
  books.codex_category = 2;
  s.go("codex");
  EXPECT_EQ(books.codex_category, 0) << "a codex opened anew starts at the first category";
  books.codex_category = 1;
  s.go("codex");
  EXPECT_EQ(books.codex_category, 1);
}

}  // namespace
}  // namespace tovel

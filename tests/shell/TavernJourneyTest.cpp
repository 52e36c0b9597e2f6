// A new player's evening in the tavern, played by control ids with the
// hints on: through the door, the help page, a contract, a drink on sale, a
// guest who comes while the player is out, the recruitment, the lamps, and
// back out; the save written at the door holds it all after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "InputSupport.hpp"
#include "TavernSupport.hpp"
#include "camp/TavernDevices.hpp"
#include "model/HelpHints.hpp"
#include "party/views/BooksScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;
namespace TD = TavernDevices;

void through_the_door(ShellRig& rig, const std::string& to) {
  MainScene& s = rig.scene();
  if (to == "tavern") {
    test::click(rig, "enter_tavern");
  } else {
    test::click(rig, "leave_tavern");
  }
  ASSERT_TRUE(s.tavern_passage.active()) << to;
  for (int i = 0; i < 40 && s.tavern_passage.active() && s.screen != "help"; ++i) rig.frames(1, 0.25);
}

// The rest of the walk; a help page the door opened on the way is read and closed.
void finish_passage(ShellRig& rig) {
  for (int i = 0; i < 40 && rig.scene().tavern_passage.active(); ++i) {
    if (rig.scene().screen == "help") test::click(rig, "book_return");
    rig.frames(1, 0.25);
  }
}

void nav(ShellRig& rig, const std::string& screen) {
  MainScene& s = rig.scene();
  const Value& inside = get_array(s.ui_routes, "inside");
  for (size_t i = 0; i < inside.size(); ++i) {
    if (get_text(inside[i], "screen") == screen) return test::click(rig, "nav_" + std::to_string(i));
  }
  ADD_FAILURE() << "no navigation entry for " << screen;
}

TEST(TavernJourney, AnEveningFromTheCampAndBack) {
  ShellRig rig;
  rig.auto_hints = true;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  ASSERT_TRUE(s.auto_hints);
  m.gold = 500000;

  // 0. The first camp opens its own help page, once.
  ASSERT_EQ(s.screen, "help");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, 0);
  test::click(rig, "book_return");
  rig.frames(5);
  ASSERT_EQ(s.screen, "adventure");

  // 1. In through the door: the first visit opens the help page.
  through_the_door(rig, "tavern");
  ASSERT_EQ(s.screen, "help");
  EXPECT_EQ(s.state<BooksScreenState>().book_parent, "tavern");
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "tavern");
  finish_passage(rig);

  // 2. The first contract, then its drink on sale.
  nav(rig, "contracts");
  ASSERT_EQ(s.screen, "contracts");
  test::click(rig, "row_0");
  ASSERT_EQ(get_text(s.modal, "action"), "contract") << m.last_error;
  test::click(rig, "modal_confirm");
  ASSERT_FALSE(m.owned_contracts.empty()) << m.last_error;
  nav(rig, "drinks");
  ASSERT_EQ(s.screen, "drinks");
  test::click(rig, "row_0");
  ASSERT_EQ(get_text(s.modal, "action"), "drink") << m.last_error;
  test::click(rig, "modal_confirm");
  ASSERT_FALSE(m.stocked.empty()) << m.last_error;
  const std::vector<int64_t> stocked = m.stocked;
  const std::vector<int64_t> contracts = m.owned_contracts;

  // 3. Out to the camp until a visitor comes (the clock stands still inside).
  nav(rig, "tavern");
  through_the_door(rig, "adventure");
  finish_passage(rig);
  ASSERT_EQ(s.screen, "adventure");
  for (int i = 0; i < 400 && m.guests.empty(); ++i) rig.frames(1, 1.0);
  ASSERT_FALSE(m.guests.empty()) << "a guest comes while a drink is on sale";

  // 4. Back in: the guest strolls in, is tapped and recruited.
  through_the_door(rig, "tavern");
  finish_passage(rig);
  ASSERT_EQ(s.screen, "tavern");
  ASSERT_NE(s.find_hit("guest_0"), nullptr);
  const int64_t uid = get_int(m.guests[0], "uid");
  test::click(rig, "guest_0");
  ASSERT_EQ(s.screen, "guest");
  test::click(rig, "guest_recruit");
  ASSERT_EQ(get_text(s.modal, "action"), "recruit");
  test::click(rig, "modal_confirm");
  ASSERT_FALSE(m.member_by_uid(uid).empty()) << m.last_error;
  EXPECT_EQ(s.screen, "tavern");

  // 5. Lamps from the bag (a fixture): one slid along, one coloured.
  test::install_lamps(m, 2, {"200", "500"}, true);
  s.rebuild();
  test::send(rig, {test::mouse(s, {200, 64}, true)});
  test::send(rig, {test::drag_to(s, {200, 64}, {260, 64})});
  test::send(rig, {test::mouse(s, {260, 64}, false)});
  EXPECT_DOUBLE_EQ(TD::x(m, 0), 260);
  test::click(rig, "lamp_1");
  ASSERT_EQ(get_text(s.modal, "action"), "lamp_color");
  test::click(rig, "modal_light_1");
  EXPECT_EQ(TD::lamp(m, 1).color_id, 2);

  // 6. Out again: the crossing save keeps the evening.
  through_the_door(rig, "adventure");
  finish_passage(rig);
  ASSERT_EQ(s.screen, "adventure");
  EXPECT_FALSE(m.checkpoint_pending);

  rig.runner.reset();
  MainScene& again = rig.start();
  ASSERT_TRUE(again.model) << again.stop_message();
  RuntimeState& n = *again.model;
  EXPECT_EQ(n.owned_contracts, contracts);
  EXPECT_EQ(n.stocked, stocked);
  EXPECT_FALSE(n.member_by_uid(uid).empty());
  EXPECT_DOUBLE_EQ(TD::x(n, 0), 260);
  EXPECT_TRUE(TD::lamp(n, 1).on);
  EXPECT_EQ(TD::lamp(n, 1).color_id, 2);
  EXPECT_TRUE(HelpHints::seen(n, 10));
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// The save the README names for trying the lamps and records: three lamps
// (two lit in colour), the analyser, every colour, the record player with
// five records and one playing, a drink on sale. Written by the game's own
// store, so it passes the same save check; TOVEL_WRITE_TAVERN_FIXTURE=1
// writes it afresh.
TEST(TavernJourney, TheLampsAndRecordsSaveLoads) {
  const std::filesystem::path fixture = test::fixture_dir() / "saves" / "tavern_evening" / "saves" / "tovel_v1.json";
  if (const char* write = std::getenv("TOVEL_WRITE_TAVERN_FIXTURE"); write && std::string(write) == "1") {
    ShellRig rig;
    MainScene& s = test::camp(rig);
    RuntimeState& m = *s.model;
    m.gold = 300000;
    ASSERT_TRUE(m.sign_contract(0)) << m.last_error;
    ASSERT_TRUE(m.buy_drink(0)) << m.last_error;
    test::install_lamps(m, 3, {"190", "375", "560"});
    ASSERT_TRUE(TD::set_color(m, 0, 2)) << m.last_error;
    ASSERT_TRUE(TD::set_color(m, 2, 6)) << m.last_error;
    test::own_records(m, 5);
    ASSERT_TRUE(m.play_music(2)) << m.last_error;
    ASSERT_TRUE(m.checkpoint()) << m.last_error;
    std::filesystem::create_directories(fixture.parent_path());
    std::filesystem::copy_file(std::filesystem::path(rig.user.str()) / "saves" / "tovel_v1.json", fixture,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ShellRig rig;
  std::filesystem::create_directories(std::filesystem::path(rig.user.str()) / "saves");
  std::filesystem::copy_file(fixture, std::filesystem::path(rig.user.str()) / "saves" / "tovel_v1.json");
  MainScene& s = test::camp(rig);
  ASSERT_TRUE(s.model) << s.stop_message();
  RuntimeState& m = *s.model;
  EXPECT_FALSE(m.read_only) << m.last_error;
  EXPECT_EQ(TD::count(m), 3);
  EXPECT_TRUE(TD::regulator(m));
  EXPECT_EQ(TD::combination(m), "206");
  EXPECT_EQ(m.music_owned.size(), 5u);
  EXPECT_EQ(m.music, 2);
  EXPECT_FALSE(m.stocked.empty());
}

}  // namespace
}  // namespace tovel

// The arena lobby on the real main scene, headless: the machine opens it,
// three warriors are picked from the line-up, the offline search gives up
// after a minute and a match against the computer settles the PvE profile.
#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "arena/ArenaPve.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "model/SaveStore.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

using test::ShellRig;
using Stage = ArenaLobbyView::Stage;

// Clones of the first warrior until the roster holds `total` warriors.
void add_warriors(RuntimeState& m, size_t total) {
  Value proto;
  size_t warriors = 0;
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 1) {
      // The first warrior serves as the pattern, and those already there count towards the total,
      // so only the shortfall is added.
      if (proto.is_null()) proto = member;
      ++warriors;
    }
  // A failed assertion leaves only this helper, not the calling test. That holds for the other
  // helpers here as well.
  ASSERT_FALSE(proto.is_null());
  // Members are added only after the loop above has ended, since growing the list while walking it
  // could invalidate the walk. A roster that already holds enough warriors is left alone.
  for (int64_t k = 0; warriors < total; ++k, ++warriors) {
    Value raw = get(proto, "raw");
    // The uid comes from the model's own counter, which moves on with each clone, so later members
    // do not get the same one.
    const int64_t uid = m.next_id++;
    raw[0] = "勇者" + std::to_string(uid);
    raw[1] = uid;
    // This value runs from 1 to 17 and then starts again: k = 0 gives 1, k = 16 gives 17 and k =
    // 17 gives 1.
    raw[2] = 1 + k % 17;
    m.members.push_back(m.member_from_raw(raw, uid));
  }
}

// The uids come in roster order, so tests can use the first three both to pick a team and to
// predict what is stored.
std::vector<int64_t> warrior_uids(const RuntimeState& m) {
  std::vector<int64_t> out;
  for (const Value& member : m.members)
    if (get_int(member, "kind") == 1) out.push_back(get_int(member, "uid"));
  return out;
}

void press_machine(ShellRig& rig) {
  const std::vector<HitTarget>& hits = rig.scene().hit_targets();
  const auto machine = std::find_if(hits.begin(), hits.end(), [](const HitTarget& h) { return h.id == "arena_machine"; });
  ASSERT_NE(machine, hits.end());
  // Only its left end stands on the screen before the camp is panned, and a
  // wandering figure may stand in front of it: tap where nothing lies over it.
  const Rect r = machine->rect;
  // The scan tries points on a grid, 4 px apart across and 8 px down, starting 4 px inside the
  // edges.
  for (double y = r.y + 4; y < r.y + r.h; y += 8) {
    for (double x = r.x + 4; x < std::min(r.x + r.w, 746.0); x += 4) {
      const Vec2 at{x, y};
      // Targets later in the list count as lying over the machine. Invisible ones do not block the
      // tap.
      const bool covered = std::any_of(machine + 1, hits.end(), [&](const HitTarget& h) {
        return h.visible && h.placed.contains(at);
      });
      // The scan ends with the first tap, so neither the iterator nor the target list is used
      // after the scene has handled it.
      if (!covered) return test::tap(rig, at);
    }
  }
  FAIL() << "the machine is covered everywhere";
}

// A camp with at least four warriors, one more than a team needs, and shortcuts to its scene and
// lobby. Both pointers refer to the scene that rig runs, so they must not outlive this object.
struct Lobby {
  ShellRig rig;
  MainScene* s = nullptr;
  ArenaLobbyView* lobby = nullptr;
  Lobby() {
    s = &test::camp(rig);
    add_warriors(*s->model, 4);
    lobby = s->arena_lobby;
    rig.frames(2);
  }
  // Picks the first three warriors through the line-up and confirms.
  void pick_three() {
    test::click(rig, "arena_slot_0");
    ASSERT_EQ(lobby->stage, Stage::SELECT);
    // The warriors need time to walk into line. The limit of 120 frames turns a line-up that never
    // finishes into a failure instead of a hang.
    for (int i = 0; i < 120 && !lobby->lined_up; ++i) rig.frames(1);
    ASSERT_TRUE(lobby->lined_up);
    rig.frames(1);
    const auto uids = warrior_uids(*s->model);
    for (size_t i = 0; i < 3; ++i) {
      test::click(rig, "arena_hero_" + std::to_string(uids[i]));
      // The toggle is pressed only for a warrior who is not in the draft yet, so one already
      // chosen is not toggled a second time.
      if (std::find(lobby->draft.begin(), lobby->draft.end(), uids[i]) == lobby->draft.end())
        test::click(rig, "arena_toggle");
    }
    ASSERT_EQ(lobby->draft.size(), 3u);
    test::click(rig, "arena_selection_confirm");
  }
};

TEST(ArenaLobbyScene, StagesFromTheMachine) {
  Lobby t;
  ASSERT_TRUE(t.lobby);
  press_machine(t.rig);
  ASSERT_EQ(t.lobby->stage, Stage::PREPARE);
  // Fewer than three warriors: the search cannot start.
  EXPECT_FALSE(t.s->find_hit("arena_match"));
  EXPECT_TRUE(t.s->find_hit("arena_slot_2"));
  // The three slots can be pressed while empty, but a tactics button needs a warrior in its slot.
  EXPECT_FALSE(t.s->find_hit("arena_tactics_0"));
  // Back from the selection keeps the stored team.
  test::click(t.rig, "arena_slot_1");
  ASSERT_EQ(t.lobby->stage, Stage::SELECT);
  t.lobby->back();
  EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
  EXPECT_TRUE(t.lobby->line.empty());
  EXPECT_TRUE(get_array(t.s->model->arena, "team").empty());

  t.pick_three();
  ASSERT_EQ(t.lobby->stage, Stage::PREPARE);
  const auto uids = warrior_uids(*t.s->model);
  // The team is stored as uids in the order they were picked.
  EXPECT_EQ(get_array(t.s->model->arena, "team"), Value::array({uids[0], uids[1], uids[2]}));
  EXPECT_TRUE(t.s->model->checkpoint_pending);
  // Saving here clears the pending flag, so the check after the second confirmation can tell
  // whether that one asked for a save.
  ASSERT_TRUE(t.s->model->checkpoint_if_pending()) << t.s->model->last_error;
  // The same three again: nothing to save.
  test::click(t.rig, "arena_slot_0");
  // No hero is clicked this time, so confirming hands back the team the selection opened with.
  for (int i = 0; i < 120 && !t.lobby->lined_up; ++i) t.rig.frames(1);
  test::click(t.rig, "arena_selection_confirm");
  EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
  EXPECT_FALSE(t.s->model->checkpoint_pending);
  EXPECT_TRUE(t.s->find_hit("arena_match"));
  EXPECT_TRUE(t.s->find_hit("arena_tactics_2"));
  // A slot's tactics open the editor over the popup; closing it comes back.
  test::click(t.rig, "arena_tactics_1");
  EXPECT_EQ(get_text(t.s->modal, "action"), "tactics");
  // The editor is told the warrior's uid, not the number of the slot that was pressed.
  EXPECT_EQ(get_int(t.s->modal, "index"), uids[1]);
  t.s->close_modal();
  t.rig.frames(1);
  EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
  EXPECT_TRUE(t.s->find_hit("arena_match"));

  // Searching: back returns, and offline the search gives up after 60 s.
  test::click(t.rig, "arena_match");
  ASSERT_EQ(t.lobby->stage, Stage::MATCH);
  t.lobby->back();
  EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
  test::click(t.rig, "arena_match");
  // 236 frames of 0.25 s make 59 s, just short of the limit. The 8 frames after that add 2 s and
  // carry the search past 60 s. The search cancelled before must not count, or this one would end
  // too early.
  t.rig.frames(59 * 4, 0.25);
  EXPECT_EQ(t.lobby->stage, Stage::MATCH);
  t.rig.frames(8, 0.25);
  EXPECT_EQ(t.lobby->stage, Stage::PREPARE);
  EXPECT_EQ(t.s->notices.toast, ArenaLobbyView::NO_PLAYER);

  // Back from the popup writes the save and closes.
  t.lobby->back();
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
}

TEST(ArenaLobbyScene, SearchingLinesNeverRepeat) {
  Lobby t;
  t.s->model->arena["team"] = Value::array();
  press_machine(t.rig);
  t.pick_three();
  test::click(t.rig, "arena_match");
  ASSERT_EQ(t.lobby->stage, Stage::MATCH);
  std::set<int64_t> seen;
  int64_t last = t.lobby->message_index;
  for (int i = 0; i < 25; ++i) {
    // Each step must bring a new line. The 25 steps of 2 s make 50 s, which stays below the 60 s
    // at which the search gives up.
    t.lobby->advance(2.0);
    EXPECT_NE(t.lobby->message_index, last);
    last = t.lobby->message_index;
    seen.insert(last);
  }
  // More than three different lines rules out a search that merely swaps between two or three.
  EXPECT_GT(seen.size(), 3u);
}

// Texture keys drawn in the frame just run.
std::set<std::string> drawn_keys(ShellRig& rig) {
  // The canvas keeps its calls until they are cleared, so callers clear them before the frame they
  // want to look at. A key drawn several times appears once.
  std::set<std::string> keys;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) keys.insert(c.key);
  return keys;
}

TEST(ArenaLobbyScene, MatchTheComputerPlaysTheDuelBackToCamp) {
  Lobby t;
  press_machine(t.rig);
  t.pick_three();
  RuntimeState& m = *t.s->model;
  // Read before the match, because settling it overwrites the stored profile and the expected
  // result is worked out from the old one.
  const ArenaPve::Profile before = ArenaPve::profile(m.arena);
  test::click(t.rig, "arena_match");
  test::click(t.rig, "arena_match_computer");
  EXPECT_EQ(t.lobby->stage, Stage::ENTER);
  EXPECT_TRUE(get_bool(t.lobby->scheduled, "pve"));
  // The seed is noted while the duel is still only scheduled. It is what lets the test build the
  // same opponent and the same fight again below.
  const int64_t seed = get_int(t.lobby->scheduled, "seed");
  // The clock moves on by 16667 µs, a 60th of a second, with each frame. 200 rounds give the
  // entrance about 3.3 s.
  for (int i = 0; i < 200 && t.lobby->stage != Stage::DUEL; ++i) {
    t.rig.clock.advance_us(16667);
    t.rig.frames(1);
  }
  ASSERT_EQ(t.lobby->stage, Stage::DUEL);
  DuelBattleView* duel = t.lobby->duel_view();
  ASSERT_TRUE(duel);
  EXPECT_EQ(duel->mode(), DuelBattleView::Mode::PVE);

  // The duel covers the screen: the camp under it is not drawn at all.
  t.rig.canvas.clear_calls();
  t.rig.frames(1);
  const std::set<std::string> keys = drawn_keys(t.rig);
  EXPECT_TRUE(keys.count("ground12_bg"));
  EXPECT_FALSE(keys.count("arena_pvp1") || keys.count("arena_pvp0"));
  EXPECT_FALSE(keys.count("ground3_bg"));

  // Fought out on the frame time, nothing touched.
  for (int i = 0; i < 60 * 130 && duel->battle().phase() != arena::Phase::RESULT; ++i) t.rig.frames(1);
  // The loop allows 130 seconds' worth of frames at 60 a second, so a duel that never ends fails
  // here instead of hanging.
  ASSERT_EQ(duel->battle().phase(), arena::Phase::RESULT);

  // The same duel built apart from the lobby, from the same seed and teams.
  const auto tables = arena::DuelTables::from_legacy(m.tables());
  ASSERT_TRUE(tables);
  // The outer loop follows the team and the inner one the roster, so the fighters stand in the
  // order they were picked. Swapping the loops would give roster order and could set up a
  // different fight.
  Value members = Value::array();
  for (const Value& uid : get_array(m.arena, "team"))
    for (const Value& member : m.members)
      if (get_int(member, "uid") == as_int(uid)) members.push_back(member);
  ArenaPve::PeakTeams peaks;
  // The opponent depends on the rating and losses from before the match. The settled profile could
  // produce another team from the same seed.
  const ArenaPve::Opponent opponent = ArenaPve::opponent(m, *tables, peaks, before.rating, before.losses, seed);
  arena::DuelBattle same(*tables);
  same.setup_pve(t.lobby->pve_player_name(), opponent.name, seed, {ArenaPve::fighters(m, *tables, members), opponent.team});
  // One step covers the entry, the countdown, the full time limit and a second more. Ending like
  // the duel run frame by frame shows that the outcome does not depend on the step size.
  same.advance(arena::ENTRY_TIME + arena::COUNTDOWN_TIME + arena::LIMIT + 1);
  ASSERT_EQ(same.phase(), arena::Phase::RESULT);
  EXPECT_EQ(same.winner(), duel->battle().winner());
  EXPECT_EQ(same.win_reason(), duel->battle().win_reason());
  // Equal health and damage for each fighter is a stricter test than the same winner, which two
  // different fights could share.
  for (size_t i = 0; i < same.fighters().size(); ++i) {
    EXPECT_EQ(same.fighters()[i].hp, duel->battle().fighters()[i].hp) << i;
    EXPECT_EQ(same.fighters()[i].damage, duel->battle().fighters()[i].damage) << i;
  }
  const bool draw = same.winner() < 0, won = same.winner() == 0;
  // The player is side 0 and a negative winner means a draw. The outcome is passed as 1 for a win,
  // 0 for a loss and -1 for a draw.
  const int64_t change = ArenaPve::rating_change(before.rating, opponent.rating, draw ? -1 : (won ? 1 : 0));
  const ArenaPve::Profile settled = ArenaPve::settle(before, won, draw, change);
  EXPECT_EQ(ArenaPve::profile(m.arena), settled);
  EXPECT_EQ(duel->rating_change(), change);

  // Three taps: the rating change, the new rating, then the walk-off.
  const Vec2 middle{375, 667};
  test::tap(t.rig, middle);
  EXPECT_EQ(duel->result_page(), 1);
  test::tap(t.rig, middle);
  EXPECT_EQ(duel->result_page(), 2);
  test::tap(t.rig, middle);
  EXPECT_TRUE(duel->walking_off());
  for (int i = 0; i < 60 * 4 && t.lobby->stage == Stage::DUEL; ++i) t.rig.frames(1);
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  // The lobby has let go of its duel view by now, so the duel pointer taken earlier must not be
  // used from here on.
  EXPECT_FALSE(t.lobby->duel_view());
  EXPECT_EQ(t.s->screen, "adventure");
  // Back in the camp the save on disk holds the new profile.
  SaveStore store(t.rig.files, t.rig.clock, t.rig.files.user_path(MainScene::SAVE_SLOT));
  // The profile is read back from the file and not from the model, which proves that returning to
  // camp wrote the save.
  const Value payload = get(store.inspect(t.rig.files.user_path(MainScene::SAVE_SLOT)), "payload");
  EXPECT_EQ(ArenaPve::profile(get_object(payload, "arena")), settled);
}

// Runs the lobby's duel from "匹配电脑" to the camp, tapping through the pages.
void fight_the_computer(ShellRig& rig, ArenaLobbyView& lobby) {
  test::click(rig, "arena_match");
  test::click(rig, "arena_match_computer");
  for (int i = 0; i < 200 && lobby.stage != Stage::DUEL; ++i) {
    rig.clock.advance_us(16667);
    rig.frames(1);
  }
  ASSERT_EQ(lobby.stage, Stage::DUEL);
  // Only frames are run here. The phase is not checked after the loop, so a duel that has not
  // ended shows up as a lobby that never closes.
  for (int i = 0; i < 60 * 130 && lobby.duel()->phase() != arena::Phase::RESULT; ++i) rig.frames(1);
  // One tap for each step: to the rating change, to the new rating and to the walk-off, which then
  // gets up to 4 s.
  for (int i = 0; i < 3; ++i) test::tap(rig, {375, 667});
  for (int i = 0; i < 60 * 4 && lobby.stage == Stage::DUEL; ++i) rig.frames(1);
  ASSERT_EQ(lobby.stage, Stage::CLOSED);
}

// Call this before the rig's camp is opened, so that the save is in place when the game looks for
// it.
void copy_save(const std::filesystem::path& from, ShellRig& to) {
  std::filesystem::create_directories(to.user.path() / "saves");
  std::filesystem::copy_file(from, to.user.path() / MainScene::SAVE_SLOT,
                             std::filesystem::copy_options::overwrite_existing);
}

// The save the README names: three warriors in the arena team, ready to
// match the computer; the new rating is there after a restart.
TEST(ArenaLobbyScene, TheReadmesArenaSaveFightsAndKeepsTheRating) {
  ShellRig rig;
  copy_save(std::filesystem::path(TOVEL_TEST_FIXTURES) / "saves/arena_three_warriors.json", rig);
  MainScene& s = test::camp(rig);
  ASSERT_FALSE(s.model->read_only) << s.model->last_error;
  ArenaLobbyView& lobby = *s.arena_lobby;
  // team() lists only warriors still on the roster, so three here means that all the stored uids
  // were found.
  ASSERT_EQ(lobby.team().size(), 3u);
  press_machine(rig);
  ASSERT_EQ(lobby.stage, Stage::PREPARE);
  ASSERT_TRUE(s.find_hit("arena_match"));
  fight_the_computer(rig, lobby);
  const ArenaPve::Profile after = ArenaPve::profile(s.model->arena);
  // Exactly one match, so the save must start with none played.
  EXPECT_EQ(after.matches, 1);

  // The second rig has a user folder of its own and receives only the save file, so whatever it
  // knows of the match came through that file.
  ShellRig again;
  copy_save(rig.user.path() / MainScene::SAVE_SLOT, again);
  MainScene& restarted = test::camp(again);
  ASSERT_FALSE(restarted.model->read_only) << restarted.model->last_error;
  EXPECT_EQ(ArenaPve::profile(restarted.model->arena), after);
  restarted.arena_lobby->open();
  // Clearing the calls first means that the rating must be drawn by the opened popup and cannot be
  // left over from an earlier frame.
  again.canvas.clear_calls();
  again.frames(20);
  EXPECT_TRUE(again.canvas.find_text(std::to_string(after.rating)));
}

// Back (the Escape key) in every stage, from a lobby with its team picked.
TEST(ArenaLobbyScene, BackInEachStage) {
  // reach brings a lobby with its team picked into the stage under test, and after is the stage
  // expected once Escape has been pressed.
  struct Case {
    const char* name;
    std::function<void(Lobby&)> reach;
    Stage after;
  };
  auto to_duel = [](Lobby& t, arena::Phase phase) {
    test::click(t.rig, "arena_match");
    test::click(t.rig, "arena_match_computer");
    // duel() is null until the duel has begun, so it is tested before its phase is read. The limit
    // is 20 s at 60 frames a second.
    for (int i = 0; i < 60 * 20 && !(t.lobby->duel() && t.lobby->duel()->phase() == phase); ++i) {
      t.rig.clock.advance_us(16667);
      t.rig.frames(1);
    }
    ASSERT_TRUE(t.lobby->duel() && t.lobby->duel()->phase() == phase);
  };
  const std::vector<Case> cases = {
      {"prepare", [](Lobby&) {}, Stage::CLOSED},
      {"select", [](Lobby& t) { test::click(t.rig, "arena_slot_0"); }, Stage::PREPARE},
      {"match", [](Lobby& t) { test::click(t.rig, "arena_match"); }, Stage::PREPARE},
      {"enter",
       [](Lobby& t) {
         // The duel is scheduled but has not begun, so going back calls it off and returns to the
         // popup.
         test::click(t.rig, "arena_match");
         test::click(t.rig, "arena_match_computer");
       },
       Stage::PREPARE},
      {"entry", [&](Lobby& t) { to_duel(t, arena::Phase::ENTRY); }, Stage::CLOSED},
      {"countdown", [&](Lobby& t) { to_duel(t, arena::Phase::COUNTDOWN); }, Stage::CLOSED},
      {"fight",
       [&](Lobby& t) {
         to_duel(t, arena::Phase::FIGHT);
         // With a fighter selected, Escape only closes that selection and the fight goes on.
         t.lobby->duel_view()->select_fighter(0);
       },
       Stage::DUEL},
  };
  for (const Case& c : cases) {
    Lobby t;
    press_machine(t.rig);
    t.pick_three();
    c.reach(t);
    // Kept after the stage is reached, so that only what Escape itself changes could make the
    // comparison below fail.
    const Value arena = t.s->model->arena;
    test::send(t.rig, {test::key(Key::Escape), test::key(Key::Escape, false)});
    EXPECT_EQ(t.lobby->stage, c.after) << c.name;
    if (c.after == Stage::DUEL) {
      // -1 stands for no fighter selected.
      EXPECT_EQ(t.lobby->duel_view()->selected(), -1);
    }
    // Nothing is settled or chosen by going back.
    EXPECT_EQ(t.s->model->arena, arena) << c.name;
  }
}

TEST(ArenaLobbyScene, ADepartedWarriorLeavesAnEmptySlotAndTheStoredTeamStays) {
  Lobby t;
  const auto uids = warrior_uids(*t.s->model);
  // The middle uid belongs to no one on the roster, as if that warrior had left.
  const Value stored = Value::array({uids[0], 987654, uids[2]});
  t.s->model->arena["team"] = stored;
  press_machine(t.rig);
  ASSERT_EQ(t.lobby->stage, Stage::PREPARE);
  EXPECT_EQ(t.lobby->team(), (std::vector<int64_t>{uids[0], uids[2]}));
  // Two warriors remain, so tactics buttons 0 and 1 exist and 2 does not. The match needs all
  // three and cannot be started.
  EXPECT_TRUE(t.s->find_hit("arena_tactics_1"));
  EXPECT_FALSE(t.s->find_hit("arena_tactics_2"));
  EXPECT_FALSE(t.s->find_hit("arena_match"));
  t.rig.canvas.clear_calls();
  t.rig.frames(1);
  EXPECT_TRUE(t.rig.canvas.find_text(ArenaLobbyView::EMPTY_SLOT));
  // Showing the gap must not rewrite the team: the missing uid stays stored until the player
  // chooses anew.
  EXPECT_EQ(get(t.s->model->arena, "team"), stored);
}

TEST(ArenaLobbyScene, RefusedWhileATrainingResultWaits) {
  Lobby t;
  // A finished training whose result has not been collected keeps the lobby shut. The machine can
  // still be pressed, but answers with a notice.
  t.s->model->training["state"] = "finished";
  t.rig.frames(1);
  press_machine(t.rig);
  EXPECT_EQ(t.lobby->stage, Stage::CLOSED);
  EXPECT_EQ(t.s->notices.toast, ArenaLobbyView::REFUSED);
}

TEST(ArenaLobbyScene, DrawKeepsTheLossStreak) {
  Lobby t;
  t.s->model->arena["pve"] = ArenaPve::profile_value({3200, 4, 10, 3});
  t.lobby->settle_pve(false, true, 0);
  // The draw adds one match, 10 to 11. With a change of 0 the rating stays at 3200, and the last
  // number stays at 3 because a draw neither adds to it nor resets it.
  EXPECT_EQ(ArenaPve::profile(t.s->model->arena), (ArenaPve::Profile{3200, 4, 11, 3}));
  EXPECT_TRUE(t.s->model->checkpoint_pending);
}

// Drives the lobby by calling its methods instead of clicking, and takes a picture at each stop.
// The check for missing art comes last, so it covers all the frames run before it.
TEST(ArenaLobbyCapture, EveryStageHasItsArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  add_warriors(*s.model, 4);
  ArenaLobbyView* lobby = s.arena_lobby;
  ASSERT_TRUE(lobby);
  capture.runner().run(3, 1.0 / 60);
  capture.shot("arena_camp.png");
  lobby->open();
  // The frames before each picture give the popup and the line-up time to finish moving.
  capture.runner().run(30, 1.0 / 60);
  capture.shot("arena_prepare.png");
  lobby->select_warriors(warrior_uids(*s.model)[0]);
  capture.runner().run(90, 1.0 / 60);
  lobby->toggle_warrior();
  capture.runner().run(2, 1.0 / 60);
  capture.shot("arena_select.png");
  // The draft is replaced outright, so the selection ends with exactly three warriors whatever the
  // toggle above left in it.
  lobby->draft = {};
  for (size_t i = 0; i < 3; ++i) lobby->draft.push_back(warrior_uids(*s.model)[i]);
  lobby->finish_selection(true);
  lobby->start_match();
  capture.runner().run(30, 1.0 / 60);
  capture.shot("arena_match.png");
  capture.expect_all_art();
}

// Plays one whole duel against the computer at the given screen size and takes a picture at each
// stage. The prefix keeps the pictures of the two screen shapes apart.
void capture_duel(int width, int height, const std::string& prefix) {
  test::CaptureSession capture(width, height);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  add_warriors(*s.model, 4);
  ArenaLobbyView* lobby = s.arena_lobby;
  ASSERT_TRUE(lobby);
  Value team = Value::array();
  for (size_t i = 0; i < 3; ++i) team.push_back(warrior_uids(*s.model)[i]);
  // The team is written straight into the arena state, so the selection stage is skipped.
  s.model->arena["team"] = team;
  // Moves the clock and the frame time together, one 60th of a second at a time. Even a very short
  // span runs at least one frame.
  auto frames = [&](double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      capture.clock().advance_us(16667);
      capture.runner().frame(1.0 / 60);
    }
  };
  lobby->open();
  frames(0.5);
  capture.shot(prefix + "prepare.png");
  lobby->start_match();
  lobby->match_computer();
  for (int i = 0; i < 200 && lobby->stage != Stage::DUEL; ++i) frames(1.0 / 60);
  ASSERT_EQ(lobby->stage, Stage::DUEL);
  DuelBattleView* duel = lobby->duel_view();
  frames(0.8);
  capture.shot(prefix + "entry.png");
  frames(2.0);
  capture.shot(prefix + "countdown.png");
  // Waits for the phase itself, for at most 600 frames or 10 s, so the fight pictures do not
  // depend on the exact length of the countdown.
  for (int i = 0; i < 600 && duel->battle().phase() != arena::Phase::FIGHT; ++i) frames(1.0 / 60);
  frames(0.7);
  duel->like_press({300, 900});
  frames(0.3);
  capture.shot(prefix + "fight.png");
  // A fight could already be over by now, so the picture with a fighter's details is taken only
  // while it still runs.
  if (duel->battle().phase() == arena::Phase::FIGHT) {
    duel->select_fighter(0);
    frames(1.0 / 60);
    capture.shot(prefix + "details.png");
    // Clears the selection so that the details do not lie over the result pictures.
    duel->clear_fighter_selection();
  }
  for (int i = 0; i < 60 * 130 && duel->battle().phase() != arena::Phase::RESULT; ++i) frames(1.0 / 60);
  frames(0.5);
  capture.shot(prefix + "result.png");
  // A press and a release at the same point make one tap, and each of the three taps moves the
  // result on by one step.
  duel->press({375, 667});
  duel->release({375, 667}, false);
  frames(0.1);
  capture.shot(prefix + "rating_change.png");
  duel->press({375, 667});
  duel->release({375, 667}, false);
  frames(0.1);
  capture.shot(prefix + "new_rating.png");
  duel->press({375, 667});
  duel->release({375, 667}, false);
  // 1.2 s catches the fighters on their way out. The 2 s after that leave time for the walk-off to
  // end and the lobby to close.
  frames(1.2);
  capture.shot(prefix + "walk_off.png");
  frames(2.0);
  EXPECT_EQ(lobby->stage, Stage::CLOSED);
  frames(1.0);
  capture.shot(prefix + "back_in_camp.png");
  capture.expect_all_art();
}

TEST(ArenaDuelCapture, EveryStageOfTheDuel) { capture_duel(750, 1334, "duel_"); }

// The same run with width and height swapped, so the landscape layout has to find its art too.
TEST(ArenaDuelCapture, EveryStageOfTheDuelInLandscape) { capture_duel(1334, 750, "duel_landscape_"); }

}  // namespace
}  // namespace tovel

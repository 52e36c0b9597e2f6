// The back chain shared by Escape, the platform's back request and the
// Android gesture: one step per screen, and its debounce.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "party/views/BooksScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "camp/views/CampScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// Moves the pinned clock before the call, so `wait_ms` is the gap since the previous back in the
// same rig. The default of 1000 ms is well past the keyboard debounce, so a test that passes no
// gap gets a back that counts.
void back(ShellRig& rig, const std::string& origin = "keyboard", int64_t wait_ms = 1000) {
  rig.clock.advance_us(wait_ms * 1000);
  rig.scene().handle_back(origin);
}

TEST(BackChain, EachScreenStepsBackAlongTheTable) {
  struct Case {
    const char* from;
    const char* to;
    // Fills in the return target for screens whose parent depends on where they were opened from.
    // It is null where the table needs no preparation.
    std::function<void(MainScene&)> setup;
  };
  const Case cases[] = {
      {"guest", "drinks", [](MainScene& s) { s.state<CampScreenState>().guest_return_screen = "drinks"; }},
      {"audio_settings", "settings", nullptr},
      {"achievements", "settings", nullptr},
      {"member_records", "party",
       [](MainScene& s) { s.state<BooksScreenState>().record_member_uid = get_int(s.model->members[0], "uid"); }},
      {"codex", "settings", nullptr},
      {"statistics", "settings", nullptr},
      {"help", "tavern", [](MainScene& s) { s.state<BooksScreenState>().book_parent = "tavern"; }},
      {"battle_log", "settings", [](MainScene& s) { s.state<BooksScreenState>().book_parent = "settings"; }},
      {"messages", "settings", [](MainScene& s) { s.state<BooksScreenState>().book_parent = "settings"; }},
      {"local_records", "settings", nullptr},
      {"letters", "team", [](MainScene& s) { s.state<CampScreenState>().letters_return_screen = "team"; }},
      {"frontline", "adventure",
       [](MainScene& s) { s.state<CampScreenState>().letters_return_screen = "adventure"; }},
      {"item_targets", "inventory", nullptr},
      {"equipment_pick", "party",
       [](MainScene& s) { s.state<PartyScreenState>().equipment_target_uid = get_int(s.model->members[0], "uid"); }},
      {"party", "team", [](MainScene& s) { s.member_return_screen = "team"; }},
      {"warehouse", "inventory", nullptr},
      {"inventory", "dungeon_result", [](MainScene& s) { s.inventory_parent_screen = "dungeon_result"; }},
      {"drinks", "tavern", nullptr},
      {"contracts", "tavern", nullptr},
      {"adventure", "title", nullptr},
      {"team", "adventure", nullptr},
      {"shop", "adventure", nullptr},
      {"settings", "adventure", nullptr},
  };
  // One rig serves all rows, so state written by one setup is still there for later rows. A row
  // whose target depends on such a field has to set it itself: `letters` and `frontline` share
  // `letters_return_screen` and expect different screens.
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    // An open dialog would take the back itself and leave the screen unchanged, so each row starts
    // without one.
    s.modal = Value::object();
    s.screen = c.from;
    // Calling an empty `std::function` throws, hence the test for rows with `nullptr`.
    if (c.setup) c.setup(s);
    back(rig);
    EXPECT_EQ(s.screen, c.to);
    EXPECT_EQ(s.modal, Value::object());
  }
}

TEST(BackChain, DialogsAndTheTavernDoor) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  struct Case {
    const char* action;
    bool stays_open;
  };
  for (Case c : {Case{"quest_start", false}, Case{"teacher_departure", true}, Case{"information", false},
                 Case{"privacy", true}, Case{"blocking_notice", true}}) {
    SCOPED_TRACE(c.action);
    s.show_dialog("", "", c.action);
    // Drops sounds logged so far, including any from opening the dialog, so the last entry checked
    // below comes from the back.
    s.audio.ui_sound_log.clear();
    back(rig);
    EXPECT_EQ(s.modal_open(), c.stays_open);
    EXPECT_EQ(s.screen, "adventure");
    if (std::string(c.action) == "quest_start") {
      ASSERT_FALSE(s.audio.ui_sound_log.empty());
      EXPECT_EQ(get_int(s.audio.ui_sound_log.back(), "event"), 2002);
    }
  }
  // The last case, `blocking_notice`, is still open here and would keep the next back from
  // reaching the tavern.
  s.modal = Value::object();
  // On the tavern, back starts the walk to the camp instead of switching.
  s.go("tavern");
  back(rig);
  EXPECT_EQ(s.screen, "tavern");
  EXPECT_EQ(s.tavern_passage.destination, "adventure");
  // Nothing steps back while the passage runs.
  back(rig);
  // The helper waited another second, so it is the running passage that holds this back, not the
  // debounce. No frame runs between the two calls, so the walk cannot have ended.
  EXPECT_EQ(s.screen, "tavern");
  EXPECT_EQ(s.tavern_passage.destination, "adventure");
}

TEST(BackChain, RunningTrainingAsksToStop) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  // Without a running training, back on `team` goes straight to `adventure`, as in the table
  // above.
  s.model->training["state"] = "running";
  s.screen = "team";
  back(rig);
  EXPECT_EQ(get_text(s.modal, "action"), "training_stop");
  EXPECT_EQ(s.screen, "team");
}

TEST(BackChain, DebounceByOrigin) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    // Time between the two backs; the first one has the helper's full second before it, which
    // keeps the cases apart.
    int64_t gap_ms;
    const char* expected;
  };
  // From `team`, one accepted back ends on `adventure` and two end on `title`, so the expected
  // screen tells whether the second counted. For the keyboard, 200 ms is swallowed and 350 ms
  // passes, so the limit lies between them.
  const Case cases[] = {
      {"keyboard twice 200 ms apart", "keyboard", "keyboard", 200, "adventure"},
      {"keyboard twice 350 ms apart", "keyboard", "keyboard", 350, "title"},
      {"android twice 200 ms apart", "android", "android", 200, "title"},
      {"platform right after android", "android", "platform", 0, "adventure"},
      {"a game call is never debounced", "keyboard", "ui", 0, "title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.screen = "team";
    back(rig, c.first);
    ASSERT_EQ(s.screen, "adventure");
    back(rig, c.second, c.gap_ms);
    EXPECT_EQ(s.screen, c.expected);
  }
}

TEST(BackChain, TheBackKeyActsOnceThoughItArrivesTwice) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.screen = "team";
  // The events below bypass `back()`, so the clock is moved by hand, here by one second.
  rig.clock.advance_us(1'000'000);
  // The platform hands the key over as a key press and as a back request.
  test::send(rig, {test::key(Key::AndroidBack), LifecycleEvent{Lifecycle::BackRequest}});
  // Had both deliveries counted, the screen would be `title`.
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.pointer.last_back_origin, "platform");
}

}  // namespace
}  // namespace tovel

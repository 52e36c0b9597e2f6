// Help that opens by itself the first time a screen is met: once per
// screen, over that screen, and never over a dialog or on a save that
// cannot be written.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "heroes/Catalogue.hpp"
#include "model/DataRows.hpp"
#include "model/HelpHints.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/CaptureSession.hpp"
#include "shell/SystemView.hpp"

namespace tovel {
namespace {

using test::ShellRig;

int64_t topic_shown(const MainScene& s) { return s.screen == "help" ? s.state<BooksScreenState>().help_topic + 1 : 0; }

// Started with the hints on and every topic but `unread` read, so the test
// sees only the context it is about.
MainScene& camp_with_one_topic_unread(ShellRig& rig, int64_t unread) {
  rig.auto_hints = true;
  MainScene& s = rig.start();
  for (int64_t t = 1; t <= HelpHints::TOPICS; ++t) {
    if (t != unread) {
      EXPECT_TRUE(HelpHints::opened(*s.model, t));
    }
  }
  test::enter_camp(s);
  rig.frames(2);
  return s;
}

int64_t first_warrior(const RuntimeState& m) {
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 1) return get_int(member, "uid");
  }
  return 0;
}

TEST(ContextHelp, EachContextOpensItsTopicOnceOverItsOwnScreen) {
  struct Case {
    const char* context;
    int64_t topic;
    // A text the screen under the book draws.
    const char* underlay_text;
  };
  for (Case c : {Case{"adventure", 1, "派遣名单"}, Case{"party", 9, ""}, Case{"inventory", 14, ""},
                 Case{"music", 15, ""}}) {
    SCOPED_TRACE(c.context);
    ShellRig rig;
    MainScene& s = camp_with_one_topic_unread(rig, c.topic);
    RuntimeState& m = *s.model;
    const std::string context = c.context;
    if (context == "party") {
      s.selection.select_member(first_warrior(m));
    } else if (context == "inventory") {
      m.set_data_value(data_row::MIXER, 1);
      s.go("inventory");
    } else if (context == "music") {
      s.go("tavern");
      rig.frames(2);
      s.go("music");
    }
    rig.frames(2);
    ASSERT_EQ(topic_shown(s), c.topic);
    EXPECT_EQ(s.state<BooksScreenState>().book_parent, context);
    EXPECT_TRUE(HelpHints::seen(m, c.topic));
    // The book lies over the screen it opened on: its panel and navigation.
    rig.frames(30);
    s.invalidate_ui();
    rig.canvas.clear_calls();
    rig.frames(1);
    EXPECT_TRUE(rig.canvas.find_text(get_text(Catalogue::help(m, c.topic - 1), "name")));
    if (context == "party") {
      EXPECT_TRUE(rig.canvas.find_text(get_text(get(m.members, m.member_index(first_warrior(m))), "name")));
    }
    if (*c.underlay_text) {
      EXPECT_TRUE(rig.canvas.find_text(c.underlay_text));
    }
    if (context != "party") {
      EXPECT_TRUE(rig.canvas.find_texture("info_bg1"));
    }

    test::click(rig, "book_return");
    rig.frames(5);
    EXPECT_EQ(s.screen, context) << "leaving the book returns to its screen";
    if (context == "party") {
      EXPECT_EQ(s.selection.selected_actor_uid, first_warrior(m));
    }
    // Read once, it does not come back.
    s.go("adventure");
    rig.frames(2);
    if (context == "party") {
      s.selection.select_member(first_warrior(m));
    } else {
      s.go(c.context);
    }
    rig.frames(3);
    EXPECT_EQ(s.screen, context);
  }
}

TEST(ContextHelp, AWarriorsCardFromABattleOrATeachersCardOpensNothing) {
  ShellRig rig;
  MainScene& s = camp_with_one_topic_unread(rig, 9);
  RuntimeState& m = *s.model;
  const int64_t uid = first_warrior(m);
  s.go("party", "battle");
  rig.frames(3);
  EXPECT_EQ(s.screen, "party");
  EXPECT_FALSE(HelpHints::seen(m, 9));
  EXPECT_EQ(HelpHints::pending(m, "party", get(m.members, m.member_index(uid)), "training"), 0);
  Value teacher = get(m.members, m.member_index(uid));
  teacher["kind"] = 2;
  EXPECT_EQ(HelpHints::pending(m, "party", teacher, "adventure"), 0);
}

TEST(ContextHelp, NeverOverADialogNorOnASaveThatCannotBeWritten) {
  {
    ShellRig rig;
    MainScene& s = camp_with_one_topic_unread(rig, 1);
    // The camp's first frames opened it; a fresh rig holds the dialog first.
    ASSERT_EQ(topic_shown(s), 1);
  }
  ShellRig rig;
  rig.auto_hints = true;
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  test::enter_camp(s);
  s.show_dialog("", "一封信", "close");
  rig.frames(10);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(HelpHints::seen(m, 1)) << "not over a dialog";
  s.close_modal();
  m.read_only = true;
  rig.frames(10);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(HelpHints::seen(m, 1)) << "nothing is marked on a save that cannot be written";
  m.read_only = false;
  rig.frames(2);
  EXPECT_EQ(topic_shown(s), 1) << "once the way is clear it opens";
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Kept under <build>/qa/ for a look: the help page over a warrior's card
// and over the camp.
TEST(ContextHelp, CaptureOverTheCardAndTheCamp) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = true;
  capture.runner().run(40, 1.0 / 30);
  ASSERT_EQ(s.screen, "help");
  capture.shot("help_over_camp.png");
  s.state<BooksScreenState>().help_topic = 0;
  SystemView* system = dynamic_cast<SystemView*>(s.feature_view("System"));
  ASSERT_TRUE(system);
  system->close_source_book();
  capture.runner().run(5, 1.0 / 30);
  s.selection.select_member(first_warrior(*s.model));
  capture.runner().run(40, 1.0 / 30);
  ASSERT_EQ(s.screen, "help");
  capture.shot("help_over_card.png");
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

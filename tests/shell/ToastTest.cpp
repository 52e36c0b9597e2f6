// Toast timing and queueing, numbered notices, the source banner and its
// geometry, and item notices.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "model/Messages.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The sound log keeps growing over a test, so tests clear it before the action they measure. This
// counts the entries of one kind and leaves other cues out of the number.
int sounds_of(const MainScene& s, const std::string& kind) {
  int n = 0;
  for (const Value& cue : s.audio.ui_sound_log) n += get_text(cue, "kind") == kind ? 1 : 0;
  return n;
}

TEST(Toast, QueueTimingAndImmediate) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  // Each row is one frame and starts from the state the row before left, so their order matters.
  // Two frames of 0.12 use up the rise with 3.0 still left, 2.5 brings that to 0.5, and the next
  // 0.5 ends the first text and puts up the second with its full 3.0 in the same frame.
  struct Step {
    double delta;
    const char* showing;
    double left;
  };
  s.notify("第一条");
  s.notify("第二条");
  EXPECT_EQ(s.notices.toast, "第一条") << "an idle banner starts at once";
  // The duration counts from the end of the 0.24 s rise.
  const Step steps[] = {{0.12, "第一条", 3.0}, {0.12, "第一条", 3.0}, {2.5, "第一条", 0.5},
                        {0.5, "第二条", 3.0},  {0.24, "第二条", 3.0}, {3.0, "", 0.0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.showing);
    rig.frames(1, step.delta);
    EXPECT_EQ(s.notices.toast, step.showing);
    EXPECT_NEAR(s.notices.toast_left, step.left, 1e-9);
  }
  EXPECT_FALSE(s.notices.toast_visible());

  s.notify("慢");
  s.notify("   ");  // blank: dropped
  // The slow text is already showing when this arrives, so an immediate toast takes the banner
  // over and brings its own duration of 2.0.
  s.notify("急", 2.0, true);
  EXPECT_EQ(s.notices.toast, "急");
  EXPECT_NEAR(s.notices.toast_left, 2.0, 1e-9);
  // 2.24 is the 0.24 rise plus the 2.0 asked for; the further 0.01 carries the check past the
  // exact end.
  rig.frames(1, 2.24);
  rig.frames(1, 0.01);
  EXPECT_EQ(s.notices.toast, "") << "the replaced toast is not resumed";
  EXPECT_TRUE(s.notices.toast_queue.empty());
}

TEST(Toast, WaitsWhileNotAllowed) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.go("letters");
  s.notify("来信");
  // 300 frames of 0.02 make 6 s, well over the 3 s a toast lasts, so a toast that aged while
  // waiting would be gone by now.
  rig.frames(300, 0.02);
  EXPECT_FALSE(s.notices.toast_visible());
  s.go("adventure");
  // A frame of zero length is enough to take the text from the queue, and it uses none of the
  // duration, which is why 3.0 can be checked below.
  rig.frames(1, 0.0);
  EXPECT_EQ(s.notices.toast, "来信");
  EXPECT_NEAR(s.notices.toast_left, 3.0, 1e-9) << "its full duration is kept";
  EXPECT_TRUE(s.notices.toast_visible());
  struct Case {
    const char* name;
    std::function<void(MainScene&)> set;
    bool allowed;
  };
  const Case cases[] = {
      {"camp", [](MainScene&) {}, true},
      {"quest dialog", [](MainScene& m) { m.show_dialog("", "", "quest_start"); }, true},
      {"other dialog", [](MainScene& m) { m.show_dialog("", "", "expand"); }, false},
      {"renovation", [](MainScene& m) { m.renovation_age = 0.5; }, false},
      {"message list", [](MainScene& m) { m.screen = "messages"; }, false},
      // A title at rest shows them (a refused start, a failed save); its film does not.
      {"title at rest", [](MainScene& m) { m.screen = "title"; }, true},
      {"title credits", [](MainScene& m) { m.screen = "title"; m.title_flow.startup.credits_age = 1.0; }, false},
      {"intro", [](MainScene& m) { m.screen = "title"; m.title_flow.startup.intro = true; }, false},
      {"entry slide", [](MainScene& m) { m.title_flow.startup.entering = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every field a case may change goes back to rest first, so a case can't pass or fail because
    // of the one before it. The ages rest at -1, since an age from 0 up would be a running effect.
    s.screen = "adventure";
    s.modal = Value::object();
    s.renovation_age = -1;
    s.title_flow.startup.credits_age = -1;
    s.title_flow.startup.intro = false;
    s.title_flow.startup.entering = false;
    c.set(s);
    EXPECT_EQ(s.notices.toast_allowed(), c.allowed);
  }
}

TEST(Toast, QueuedTextIsNotQueuedTwice) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.go("letters");  // toasts wait here
  for (int i = 0; i < 3; ++i) s.notify("存档写入失败");
  s.notify("另一条");
  // Three equal texts make one entry and the different one makes the second. The order of first
  // arrival is kept.
  ASSERT_EQ(s.notices.toast_queue.size(), 2u);
  EXPECT_EQ(get_text(s.notices.toast_queue[0], "text"), "存档写入失败");
  // An immediate one moves to the front instead of doubling.
  s.notify("另一条", 3.0, true);
  // The screen still holds toasts back, so even the immediate text stays in the queue, now at its
  // head.
  ASSERT_EQ(s.notices.toast_queue.size(), 2u);
  EXPECT_EQ(get_text(s.notices.toast_queue[0], "text"), "另一条");
}

TEST(Toast, NoticeWhoseTextIsAMappedErrorSoundsOnce) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  const std::string rendered = Messages::render(*s.model, 26);
  // The test needs a notice whose own text maps back to its number. Only then could showing it be
  // taken for an error as well and sound a second time.
  ASSERT_EQ(Messages::error_notice(rendered), 26) << "notice 26 reads as its own error";
  s.audio.ui_sound_log.clear();
  s.show_source_notice(26, Value::array(), true);
  EXPECT_EQ(s.audio.ui_sound_log.size(), 1u);
  EXPECT_EQ(s.notices.toast, rendered);
}

TEST(Toast, ErrorsBecomeNumberedNotices) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  const std::string rendered = Messages::render(*s.model, 26);
  ASSERT_FALSE(rendered.empty());
  s.audio.ui_sound_log.clear();
  s.model->last_error = "金币不足";
  // The text matches the error mapped to notice 26, so the notice's text and its own duration
  // replace the plain text and the 9.0 asked for here.
  s.notify("金币不足", 9.0);
  EXPECT_EQ(s.notices.toast, rendered);
  EXPECT_NEAR(s.notices.toast_left, Messages::duration(*s.model, 26), 1e-9);
  EXPECT_EQ(s.reported_error, "金币不足") << "the frame loop does not toast it again";
  ASSERT_EQ(s.audio.ui_sound_log.size(), 1u);
  EXPECT_EQ(get_text(s.audio.ui_sound_log[0], "kind"), "notification_sound");
  EXPECT_EQ(get_int(s.audio.ui_sound_log[0], "id"), 26);
  // These frames give the loop its chance to report last_error. It equals reported_error, so
  // nothing joins the queue.
  rig.frames(2);
  EXPECT_TRUE(s.notices.toast_queue.empty());

  // A notice that renders empty still shows the plain error, silently.
  const Value kept = Messages::definitions(*s.model);
  // The edit is made on a copy, so the kept definitions can be put back unchanged. With the notice
  // disabled the raw text shows for 3.0, not for the 9.0 asked.
  Value entries = kept;
  entries["26"]["enabled"] = false;
  s.model->mutable_data().set_notifications(entries);
  s.notices.toast_queue = Value::array();
  // With no time left on the old toast the banner counts as idle, so the next text shows at once
  // instead of queueing behind it.
  s.notices.toast_left = 0;
  s.audio.ui_sound_log.clear();
  s.notify("金币不足", 9.0);
  s.model->mutable_data().set_notifications(kept);
  EXPECT_EQ(s.notices.toast, "金币不足");
  EXPECT_NEAR(s.notices.toast_left, 3.0, 1e-9);
  EXPECT_TRUE(s.audio.ui_sound_log.empty());

  // Other texts stay plain toasts of the asked duration.
  s.notices.toast_left = 0;
  s.notify("随便一句", 4.5);
  EXPECT_EQ(s.notices.toast, "随便一句");
  EXPECT_NEAR(s.notices.toast_left, 4.5, 1e-9);
}

TEST(Toast, SourceBannerAndLanes) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  EXPECT_EQ(s.notices.toast_lane(), 0);
  s.audio.ui_sound_log.clear();
  s.show_source_banner(56);
  ASSERT_TRUE(s.notices.source_banner.is_object() && !s.notices.source_banner.empty());
  EXPECT_EQ(s.notices.toast_lane(), 1);
  EXPECT_EQ(sounds_of(s, "notification_sound"), 1);
  // A banner lives for its rise of 0.24 plus the duration its notice defines. The two frames stop
  // 0.01 short of that and then reach it exactly.
  const double lifetime = 0.24 + Messages::duration(*s.model, 56);
  rig.frames(1, lifetime - 0.01);
  EXPECT_FALSE(s.notices.source_banner.empty());
  rig.frames(1, 0.01);
  EXPECT_TRUE(s.notices.source_banner.empty());
  EXPECT_EQ(s.notices.toast_lane(), 0);
  // Unrenderable notices show nothing and play nothing.
  s.audio.ui_sound_log.clear();
  s.show_source_banner(999999);
  s.show_source_notice(999999);
  EXPECT_TRUE(s.notices.source_banner.empty());
  EXPECT_TRUE(s.audio.ui_sound_log.empty());
  EXPECT_EQ(s.notices.toast, "");
}

TEST(Toast, BannerGeometry) {
  // The expected numbers follow from the safe area. The width is 579 or the safe width less 32,
  // but at least 1, and is centred: (750 - 579) / 2 = 85.5. The resting top is 90 below the safe
  // top, and the rise starts 36 lower and slows down: halfway, 36 * 0.5 * 0.5 = 9 is left, giving
  // 99. Each row adds 76, the height of 68 and a gap of 8.
  struct Case {
    Rect safe;
    double seconds;
    int row;
    Rect expected;
  };
  const Case cases[] = {
      {{0, 0, 750, 1334}, 0.24, 0, {85.5, 90, 579, 68}},
      {{0, 0, 750, 1334}, 0.0, 0, {85.5, 126, 579, 68}},
      {{0, 0, 750, 1334}, 0.12, 0, {85.5, 99, 579, 68}},
      {{0, 0, 750, 1334}, 5.0, 1, {85.5, 166, 579, 68}},
      {{20, 40, 600, 1200}, 0.24, 0, {36, 130, 568, 68}},
      {{0, 0, 10, 1334}, 0.24, 0, {4.5, 90, 1, 68}},
  };
  for (const Case& c : cases) {
    Rect r = TipBanner::bounds_for(c.safe, c.seconds, c.row);
    EXPECT_DOUBLE_EQ(r.x, c.expected.x);
    EXPECT_DOUBLE_EQ(r.y, c.expected.y);
    EXPECT_DOUBLE_EQ(r.w, c.expected.w);
    EXPECT_DOUBLE_EQ(r.h, c.expected.h);
  }
}

TEST(Toast, ToastIsPaintedOnItsPlate) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.notify("你好");
  rig.frames(1, 0.3);
  RecordingCanvas c;
  // Only the tip is painted, on a fresh canvas, so the one plate and the one text recorded must be
  // the toast's own.
  s.paint_on(c, [&] { s.interface->tip->paint(); });
  auto plates = c.of(CanvasOp::Texture);
  ASSERT_EQ(plates.size(), 1u);
  EXPECT_EQ(plates[0].key, "msg_bg");
  EXPECT_EQ(c.texts(), std::vector<std::string>{"你好"});
}

TEST(Toast, ItemNoticesStartAQuarterSecondApart) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.audio.ui_sound_log.clear();
  for (int id : {0, 1, 2}) s.notices.queue_item_notice(id);
  auto started = [&] {
    int n = 0;
    for (const Value& notice : s.notices.item_notices) n += get_bool(notice, "started") ? 1 : 0;
    return n;
  };
  EXPECT_EQ(started(), 1);
  EXPECT_EQ(sounds_of(s, "sound_node"), 1);
  rig.frames(1, 0.25);
  EXPECT_EQ(started(), 2);
  rig.frames(1, 0.25);
  EXPECT_EQ(started(), 3);
  EXPECT_EQ(sounds_of(s, "sound_node"), 3);
  // The frames add up to 0.25 + 0.25 + 1.5 = 2 s since the first notice started; the later two
  // started 0.25 and 0.5 after it and remain.
  rig.frames(1, 1.5);
  EXPECT_EQ(s.notices.item_notices.size(), 2u) << "the first is gone after 2 s";
  // Hidden on the title, the notices wait with their ages.
  s.screen = "title";
  double age = get_real(s.notices.item_notices[0], "age");
  rig.frames(1, 1.0);
  EXPECT_DOUBLE_EQ(get_real(s.notices.item_notices[0], "age"), age);
}

}  // namespace
}  // namespace tovel

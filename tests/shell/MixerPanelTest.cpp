// The mixer panel on fixed frames: the gold hold's repeated attempts and
// its end, a gold tap, the +20 block, a celebrating level, a timed mix left
// before it ends, and a result that cannot come out of a full warehouse.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;
// One frame lasts 0.05 s, so the quarter second between held attempts is five frames, and a wait
// of 1.1 s is 22.
constexpr double STEP = 0.05;

// Each test starts in the camp with the mixer already open. The gold is set far above any price
// the tests meet, so no attempt fails for want of it, and the inventory is emptied so that later
// size checks count only the items a test adds itself.
struct Mixer : ::testing::Test {
  ShellRig rig;
  MainScene* s = nullptr;
  void SetUp() override {
    s = &test::camp(rig);
    s->go("inventory");
    s->model->set_data_value(data_row::MIXER, 1);
    s->model->gold = 1e9;
    s->model->inventory = Value::array();
    s->state<MixerScreenState>().mixer_open = true;
  }
  // Puts a fresh item of `row` (at a gold level) into the mixer.
  void put(int64_t row, double level = 0) {
    Value item = Gear::item(*s->model, row);
    // The identity has to come before the push, because Gear::put is given the item's iid to find
    // it by.
    Gear::assign_identity(*s->model, item);
    if (level > 0) {
      Equipment032::set_gold_level(*s->model, item, static_cast<int64_t>(level));
    }
    s->model->inventory.push_back(item);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test carries on
    // with an empty mixer.
    ASSERT_TRUE(Gear::put(*s->model, get_int(item, "iid"))) << s->model->last_error;
    s->rebuild();
    // A frame of zero length lets the rebuilt screen take effect without moving any hold or mix
    // timer.
    rig.frames(1, 0);
  }
  // This counts over the whole event list, so a test notes the number beforehand and compares the
  // difference.
  int64_t results() const {
    return std::count_if(s->model->events.begin(), s->model->events.end(),
                         [](const Value& e) { return get_text(e, "event") == "mixer_result"; });
  }
  void frames(double seconds) {
    // The small slack stops rounding in the summed steps from adding a frame: 0.2 s gives exactly
    // four. A length that is no multiple of STEP is rounded up to a whole frame.
    for (double t = 0; t < seconds - 1e-9; t += STEP) rig.frames(1, STEP);
  }
  Vec2 button() { return test::control_centre(*s, "blend_action"); }
  // A message may be on show already or still wait behind another, so both places count.
  bool toasted(const std::string& text) const {
    if (s->notices.toast == text) return true;
    return std::any_of(s->notices.toast_queue.begin(), s->notices.toast_queue.end(),
                       [&](const Value& t) { return get_text(t, "text") == text; });
  }
  std::string notice(int64_t id) const { return Messages::render(*s->model, id, Value::array()); }
};

TEST_F(Mixer, AHoldOfOnePointOneSecondsMakesFourChargedAttemptsThenHandsOver) {
  put(10);
  ASSERT_TRUE(Gear::gold_only_input(*s->model));
  const int64_t before = results();
  const double gold = s->model->gold;
  test::send(rig, {test::mouse(*s, button(), true)}, 0);
  ASSERT_TRUE(s->state<MixerScreenState>().mixer_gold_pressed);
  // The time ends between the fourth attempt at 1.0 s and a fifth that would fall at 1.25 s, so a
  // frame of drift either way does not change the count.
  frames(1.1);
  EXPECT_EQ(results() - before, 4) << "at 0.25, 0.5, 0.75 and 1.0 s";
  EXPECT_LT(s->model->gold, gold) << "each attempt is charged";
  EXPECT_FALSE(item_cells::is_item(s->model->craft_output)) << "still in the input while held";
  test::send(rig, {test::mouse(*s, button(), false)}, 0);
  ASSERT_TRUE(item_cells::is_item(s->model->craft_output));
  EXPECT_TRUE(s->model->blend.empty());
  EXPECT_FALSE(s->state<MixerScreenState>().busy());
  // Only the beginning of the text is compared, whether it is queued or on show, since its tail
  // depends on the item.
  EXPECT_TRUE(std::any_of(s->notices.toast_queue.begin(), s->notices.toast_queue.end(),
                          [](const Value& t) { return get_text(t, "text").starts_with("连续强化结束 · 请领取 "); }) ||
              s->notices.toast.starts_with("连续强化结束 · 请领取 "));
  EXPECT_TRUE(toasted(notice(113))) << "the button's action then says a result waits";
  EXPECT_TRUE(s->model->checkpoint()) << s->model->last_error;
}

TEST_F(Mixer, ATapReleasedAtPointTwoUpgradesOnceASecondLater) {
  put(10);
  const int64_t before = results();
  test::send(rig, {test::mouse(*s, button(), true)}, 0);
  // Four frames end before the first held attempt at 0.25 s, so the release turns the press into a
  // tap with its own one-second run.
  frames(0.2);
  test::send(rig, {test::mouse(*s, button(), false)}, 0);
  EXPECT_EQ(results(), before) << "nothing during the press";
  EXPECT_TRUE(s->state<MixerScreenState>().busy());
  auto* bag = s->equipment_view();
  ASSERT_NE(bag, nullptr);
  frames(0.5);
  // Progress goes from 0 to 1 over that second, counted from the release and not from the press.
  EXPECT_NEAR(bag->mixer_progress(), 0.5, 1e-9);
  // A gesture elsewhere meanwhile leaves the tap running.
  s->cancel_ui_pointer();
  EXPECT_TRUE(s->state<MixerScreenState>().busy());
  // This brings the tap to 0.95 s, one frame short. The next 0.05 s completes the second and must
  // yield exactly one result.
  frames(0.45);
  EXPECT_EQ(results(), before);
  frames(0.05);
  EXPECT_EQ(results(), before + 1);
  EXPECT_TRUE(item_cells::is_item(s->model->craft_output));
  EXPECT_FALSE(s->state<MixerScreenState>().busy());
  // While it ran, the input cells and the button refused presses.
}

TEST_F(Mixer, AtTwentyTheHoldIsBlockedAndNoTapFollows) {
  put(10, 20);
  // Field 12 of the raw item carries the gold level; checking it shows that the item really went
  // in at +20.
  ASSERT_EQ(item_cells::raw(s->model->blend[0], 12), 20);
  // Messages from the set-up are dropped so that only the press can account for the one expected
  // below.
  s->notices.toast_queue = Value::array();
  s->notices.toast.clear();
  const int64_t before = results();
  test::send(rig, {test::mouse(*s, button(), true)}, 0);
  EXPECT_TRUE(toasted("强化已达到上限（+20）"));
  frames(1.0);
  test::send(rig, {test::mouse(*s, button(), false)}, 0);
  // The wait is longer than the second a tap needs, so a tap wrongly started by the release would
  // show up as a result.
  frames(1.5);
  EXPECT_EQ(results(), before);
  EXPECT_EQ(s->state<MixerScreenState>().mixer_gold_single_id, 0);
  EXPECT_EQ(s->model->blend.size(), 1u);
}

TEST_F(Mixer, ReachingFifteenCelebratesAtOnce) {
  s->model->set_data_value(data_row::DIFFICULTY, 11);
  put(10, 14);
  const Value plan = Gear::recipe(*s->model);
  // A +14 item must still be open to a gold upgrade; otherwise the seed search below would prepare
  // a draw that never happens.
  ASSERT_EQ(get_text(plan, "mode"), "gold_upgrade") << get_text(plan, "error");
  // A seed whose next draw succeeds.
  const int64_t needed = Equipment032::GOLD_SUCCESS_BPS[14];
  uint64_t seed = 1;
  for (; seed < 10000; ++seed) {
    s->model->rng.set_seed(seed);
    if (s->model->rng.randi_range(1, 10000) <= needed) break;
  }
  // The trial draw in the loop used up the winning number, so the generator is seeded again to
  // repeat it. The test relies on the attempt being the next to draw.
  s->model->rng.set_seed(seed);
  test::send(rig, {test::mouse(*s, button(), true)}, 0);
  // This passes the attempt at 0.25 s but stops before 0.5 s, so one success alone opens the
  // dialog.
  frames(0.3);
  ASSERT_TRUE(s->modal_open());
  EXPECT_EQ(get_text(s->modal, "action"), "gold_celebration");
  EXPECT_EQ(get_text(s->modal, "message"), MixerScreenState::GOLD_CELEBRATION_LINES[0]);
  EXPECT_TRUE(item_cells::is_item(s->model->craft_output));
  EXPECT_FALSE(s->state<MixerScreenState>().mixer_gold_pressed) << "the hold ended there";
  test::send(rig, {test::mouse(*s, button(), false)}, 0);
}

TEST_F(Mixer, ATimedMixLeftAtOnePointNineKeepsItsInputs) {
  put(1578);
  ASSERT_FALSE(Gear::gold_only_input(*s->model));
  test::click(rig, "blend_action");
  // A reference, so the loop below sees the timer move with each frame. The value is zero or more
  // while a mix runs and negative when none does.
  double& elapsed = s->state<MixerScreenState>().mixer_material_elapsed;
  ASSERT_GE(elapsed, 0);
  while (elapsed < 1.9 - 1e-9) rig.frames(1, std::min(STEP, 1.9 - elapsed));
  // The loop cuts its last frame to the time remaining, so the mix is left at 1.9 s whatever the
  // click itself used up.
  EXPECT_NEAR(elapsed, 1.9, 1e-9);
  const int64_t before = results();
  s->go("adventure");
  rig.frames(1, STEP);
  EXPECT_LT(s->state<MixerScreenState>().mixer_material_elapsed, 0);
  EXPECT_EQ(results(), before);
  EXPECT_EQ(s->model->blend.size(), 1u);
}

TEST_F(Mixer, AMixOfNoRecipeSaysSoAndConsumesNothing) {
  // The starting material: alone it makes nothing.
  put(1578);
  ASSERT_FALSE(get_text(Gear::recipe(*s->model), "error").empty());
  s->notices.toast_queue = Value::array();
  test::click(rig, "blend_action");
  // The same material starts the timer in the test above, so a missing recipe does not stop the
  // mix from beginning; the wait has to outlast the whole run.
  frames(2.1);
  EXPECT_LT(s->state<MixerScreenState>().mixer_material_elapsed, 0);
  EXPECT_TRUE(toasted(notice(114)));
  EXPECT_EQ(s->model->blend.size(), 1u);
  // Its cell gives it back.
  test::click(rig, "blend_0");
  EXPECT_TRUE(s->model->blend.empty());
  EXPECT_EQ(s->model->inventory.size(), 1u);
}

TEST_F(Mixer, AFullWarehouseKeepsTheResult) {
  s->model->set_data_value(data_row::WAREHOUSE_CAPACITY, 3);
  Value made = Gear::item(*s->model, 10);
  Gear::assign_identity(*s->model, made);
  // The result is placed straight into the output cell, so the test needs no mix and no luck.
  s->model->craft_output = made;
  for (int i = 0; i < 3; ++i) {
    Value item = Gear::item(*s->model, 11);
    Gear::assign_identity(*s->model, item);
    s->model->inventory.push_back(item);
  }
  s->rebuild();
  s->notices.toast_queue = Value::array();
  test::click(rig, "craft_output");
  EXPECT_TRUE(item_cells::is_item(s->model->craft_output));
  // Three items fill the capacity of three, so the click must change neither side.
  EXPECT_EQ(s->model->inventory.size(), 3u);
  EXPECT_TRUE(toasted(notice(55)));
  // With room it comes out.
  s->model->inventory.erase(s->model->inventory.begin());
  s->rebuild();
  test::click(rig, "craft_output");
  EXPECT_FALSE(item_cells::is_item(s->model->craft_output));
  // One item was removed and the result took its place, so the size is three again; only the empty
  // output cell shows that it moved.
  EXPECT_EQ(s->model->inventory.size(), 3u);
}

}  // namespace
}  // namespace tovel

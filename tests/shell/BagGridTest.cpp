// The bag's kinetic grid through real pointer events on a pinned clock: the
// tap and drag thresholds, release speeds, the rubber band and its spring,
// wheel notches, a press that stops a glide, a second touch, and one pool
// of cell controls for a 500-item warehouse.
#include <gtest/gtest.h>

#include <cmath>

#include "InputSupport.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

struct Grid : ::testing::Test {
  ShellRig rig;
  MainScene* s = nullptr;
  EquipmentView* bag = nullptr;

  void fill(int64_t count, int64_t capacity) {
    s->model->set_data_value(data_row::WAREHOUSE_CAPACITY, capacity);
    s->model->inventory = Value::array();
    for (int64_t i = 0; i < count; ++i) {
      Value item = Gear::item(*s->model, 10 + i % 100);
      Gear::assign_identity(*s->model, item);
      s->model->inventory.push_back(std::move(item));
    }
    s->rebuild();
    frame();
  }
  void SetUp() override {
    s = &test::camp(rig);
    s->go("inventory");
    bag = s->equipment_view();
    ASSERT_NE(bag, nullptr);
    fill(100, 100);
  }
  // One frame at `ms` milliseconds after the last, carrying the events.
  void frame(std::vector<InputEvent> events = {}, double ms = 0) {
    rig.clock.advance_us(static_cast<int64_t>(ms * 1000));
    test::send(rig, std::move(events), ms / 1000);
  }
  Vec2 cell(int64_t slot) { return test::control_centre(*s, "item_" + std::to_string(slot)); }
  void press(Vec2 p) { frame({test::mouse(*s, p, true)}); }
  void move(Vec2 from, Vec2 to, double ms = 16) { frame({test::drag_to(*s, from, to)}, ms); }
  // Released `ms` after the last event, before the frame's own step.
  void release(Vec2 p, double ms = 0) {
    rig.clock.advance_us(static_cast<int64_t>(ms * 1000));
    frame({test::mouse(*s, p, false)});
  }
  // A drag in equal steps of `step` px every `ms` milliseconds.
  Vec2 drag(Vec2 from, double total, int steps, double ms = 16) {
    Vec2 at = from;
    for (int k = 0; k < steps; ++k) {
      Vec2 next{at.x, at.y + total / steps};
      move(at, next, ms);
      at = next;
    }
    return at;
  }
  int pooled() const {
    int n = 0;
    for (const HitTarget& h : s->hit_targets()) n += h.bag_pool ? 1 : 0;
    return n;
  }
};

TEST_F(Grid, EightPixelsStillTapNinePixelsScroll) {
  struct Case {
    double travel;
    bool opens;
  };
  for (const Case c : {Case{8, true}, Case{9, false}, Case{-8, true}, Case{-9, false}}) {
    SCOPED_TRACE(c.travel);
    bag->compact_scroll = 80;
    s->rebuild();
    const Vec2 at = cell(8);
    const int64_t shown = s->find_hit("item_8")->displayed_iid;
    press(at);
    move(at, {at.x, at.y + c.travel});
    release({at.x, at.y + c.travel}, 200);
    EXPECT_EQ(s->modal_open(), c.opens);
    if (c.opens) {
      EXPECT_EQ(get_int(s->modal, "index"), shown);
      s->close_modal();
    } else {
      EXPECT_EQ(bag->compact_scroll, 80 - c.travel);
    }
    frame({}, 1000);
  }
}

TEST_F(Grid, AReleaseKeepsItsSpeedOnlyRightAfterTheLastMove) {
  struct Case {
    double delay_ms;
    bool glides;
  };
  for (const Case c : {Case{40, true}, Case{125, false}, Case{300, false}}) {
    SCOPED_TRACE(c.delay_ms);
    bag->compact_scroll = 400;
    s->rebuild();
    const Vec2 at = cell(10);
    press(at);
    const Vec2 end = drag(at, -120, 6);
    const double measured = bag->drag_velocity;
    ASSERT_GT(measured, 0) << "content moving up";
    release(end, c.delay_ms);
    EXPECT_EQ(bag->gliding, c.glides);
    if (c.glides) {
      EXPECT_DOUBLE_EQ(bag->glide_velocity, measured);
    }
    frame({}, 2000);
    EXPECT_FALSE(bag->gliding);
  }
}

TEST_F(Grid, TheBandStopsAtSixtyFourAndSpringsExactlyToTheEdge) {
  // A warehouse that fits: no scrolling, yet the band still stretches.
  for (const int64_t capacity : {100, 14}) {
    SCOPED_TRACE(capacity);
    fill(10, capacity);
    bag->compact_scroll = 0;
    s->rebuild();
    const double maximum = bag->max_scroll();
    const Vec2 at = cell(0);
    press(at);
    Vec2 end = drag(at, 60, 3);
    // Beyond the top only 0.36 of the finger's travel applies.
    EXPECT_NEAR(bag->compact_scroll, -60 * 0.36, 1e-9);
    end = drag(end, 600, 10);
    EXPECT_EQ(bag->compact_scroll, -EquipmentView::MAX_OVERSCROLL);
    release(end, 300);
    EXPECT_TRUE(bag->gliding) << "a spring back runs";
    for (int i = 0; i < 120 && bag->gliding; ++i) frame({}, 16);
    EXPECT_FALSE(bag->gliding);
    EXPECT_EQ(bag->compact_scroll, 0.0);
    // And past the bottom.
    bag->compact_scroll = maximum;
    s->rebuild();
    // Past the items, on empty cells of the capacity.
    const Rect r = bag->bag_rect();
    const Vec2 empty{r.x + r.w / 2, r.y + r.h / 2};
    press(empty);
    end = drag(empty, -900, 12);
    EXPECT_EQ(bag->compact_scroll, maximum + EquipmentView::MAX_OVERSCROLL);
    release(end, 300);
    for (int i = 0; i < 120 && bag->gliding; ++i) frame({}, 16);
    EXPECT_EQ(bag->compact_scroll, maximum);
  }
}

TEST_F(Grid, AWheelNotchIsOnePitch) {
  const double pitch = bag->pitch();
  const Vec2 inside = test::to_window(*s, cell(3));
  struct Case {
    WheelDirection direction;
    double factor;
    double expected;
  };
  const Case cases[] = {
      {WheelDirection::Down, 1.0, pitch},          {WheelDirection::Down, 0.3, 2 * pitch},
      {WheelDirection::Down, 2.5, 4.5 * pitch},    {WheelDirection::Up, 1.0, 3.5 * pitch},
      {WheelDirection::Down, std::nan(""), 4.5 * pitch},
      {WheelDirection::Up, INFINITY, 3.5 * pitch},  // not finite: counts as one notch
      {WheelDirection::Up, 100, 0},                 // clamped to the top
  };
  for (const Case& c : cases) {
    frame({WheelEvent{c.direction, c.factor, inside}});
    EXPECT_DOUBLE_EQ(bag->compact_scroll, c.expected) << c.factor;
  }
  // Outside the bag the wheel does nothing here.
  frame({WheelEvent{WheelDirection::Down, 1.0, test::to_window(*s, {375, 300})}});
  EXPECT_EQ(bag->compact_scroll, 0);
}

TEST_F(Grid, APressInAGlideTakesTheCellUnderIt) {
  const Vec2 at = cell(10);
  press(at);
  const Vec2 end = drag(at, -200, 5, 10);
  release(end, 5);
  ASSERT_TRUE(bag->gliding);
  frame({}, 16);
  frame({}, 16);
  ASSERT_TRUE(bag->gliding);
  const double where = bag->compact_scroll;
  // What lies under the finger now, by the grid's own geometry.
  const Vec2 finger = cell(0);
  const Rect r = bag->bag_rect();
  const int64_t index = static_cast<int64_t>(std::floor((finger.y - r.y + where) / bag->pitch())) * 7 +
                        static_cast<int64_t>(std::floor((finger.x - r.x) / bag->pitch()));
  const int64_t expected = get_int(s->model->inventory[static_cast<size_t>(index)], "iid");
  press(finger);
  EXPECT_FALSE(bag->gliding) << "the press stopped the glide";
  EXPECT_EQ(bag->compact_scroll, where);
  release(finger, 50);
  ASSERT_TRUE(s->modal_open());
  EXPECT_EQ(get_int(s->modal, "index"), expected);
}

TEST_F(Grid, ASecondTouchReleasesAtSpeedZero) {
  bag->compact_scroll = 400;
  s->rebuild();
  const Vec2 at = cell(10);
  frame({TouchEvent{0, true, test::to_window(*s, at)}, test::mouse(*s, at, true, true)});
  const Vec2 end = drag(at, -120, 4);
  ASSERT_TRUE(bag->bag_dragging);
  frame({TouchEvent{1, true, test::to_window(*s, {300, 300})}});
  // The first finger moves on; the bag lets go without a flick.
  frame({test::drag_to(*s, end, {end.x, end.y - 30})});
  EXPECT_FALSE(bag->bag_dragging);
  EXPECT_FALSE(bag->gliding);
  EXPECT_EQ(bag->glide_velocity, 0);
}

TEST_F(Grid, FiveHundredItemsScrollOnOnePool) {
  fill(500, 500);
  // At most five rows show at once, so the pool never holds more cells.
  ASSERT_GT(pooled(), 0);
  // All the way down by the wheel, and back up by flicks.
  const Vec2 inside = test::to_window(*s, cell(3));
  for (int i = 0; i < 80; ++i) frame({WheelEvent{WheelDirection::Down, 1.0, inside}});
  EXPECT_EQ(bag->compact_scroll, bag->max_scroll());
  EXPECT_LE(pooled(), 7 * 5);
  // The last item is bound at the bottom.
  const int64_t last = get_int(s->model->inventory.back(), "iid");
  bool shown = false;
  for (const HitTarget& h : s->hit_targets()) shown |= h.visible && h.displayed_iid == last;
  EXPECT_TRUE(shown);
  for (int k = 0; k < 5; ++k) {
    const Vec2 at = cell(3);
    press(at);
    release(drag(at, 300, 5, 10), 5);
    for (int i = 0; i < 200 && bag->gliding; ++i) frame({}, 16);
  }
  EXPECT_LE(pooled(), 7 * 5);
  // A bad frame time moves nothing.
  const double before = bag->compact_scroll;
  bag->gliding = true;
  bag->glide_velocity = 1000;
  bag->advance(std::nan(""));
  bag->advance(-1);
  EXPECT_EQ(bag->compact_scroll, before);
}

TEST_F(Grid, SortingResetsBothGridsAndThePendingBookLineShows) {
  bag->compact_scroll = 160;
  bag->warehouse_scroll = 80;
  s->equipment_view()->set_quick_sale(true);
  test::click(rig, "bag_sort");
  EXPECT_EQ(bag->compact_scroll, 0);
  EXPECT_EQ(bag->warehouse_scroll, 0);
  EXPECT_FALSE(s->state<PartyScreenState>().quick_sale);
  EXPECT_EQ(s->notices.toast, "背包已整理");
  // While a run is on, sorting is refused with the model's words.
  const Value before = s->model->dungeon;
  s->model->dungeon["state"] = "running";
  s->notices.toast.clear();
  s->notices.toast_left = 0;
  test::click(rig, "bag_sort");
  rig.frames(1);
  EXPECT_EQ(s->notices.toast, "请先结束战斗或训练");
  s->model->dungeon = before;

  Consumables::activate(*s->model, data_row::EFFECT_TRAINING, 1.5, "经验提升");
  rig.canvas.clear_calls();
  s->invalidate_ui();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_text("下次训练：经验提升"), nullptr);
}

TEST(GridWithoutLayers, TheGridStillShowsAndScrolls) {
  ShellRig rig;
  MainScene& s = rig.start(false);
  test::enter_camp(s);
  rig.frames(2);
  s.go("inventory");
  rig.frames(1);
  EquipmentView* bag = s.equipment_view();
  ASSERT_NE(bag, nullptr);
  EXPECT_TRUE(bag->clip_visible);
  ASSERT_NE(s.find_hit("item_0"), nullptr);
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_NE(rig.canvas.find_texture("iconbg_1"), nullptr);
}

TEST_F(Grid, ItemsBeyondTheCapacityAllShow) {
  // An old save, or a warehouse holding more than its capacity allows now.
  fill(40, 14);
  const Vec2 inside = test::to_window(*s, cell(3));
  for (int i = 0; i < 10; ++i) frame({WheelEvent{WheelDirection::Down, 1.0, inside}});
  EXPECT_GT(bag->max_scroll(), 0);
  const int64_t last = get_int(s->model->inventory.back(), "iid");
  bool shown = false;
  for (const HitTarget& h : s->hit_targets()) shown |= h.visible && h.displayed_iid == last;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tovel

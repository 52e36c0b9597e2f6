// The popup slide (travel, easing, controls moving with it, fixed ones
// staying put) and the shared paging buttons.
#include <gtest/gtest.h>

#include "InputSupport.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The settings painter, replaced by one that registers a content control
// and a fixed one on every popup screen it serves.
class PopupProbe final : public FeatureView {
 public:
  PopupProbe() : FeatureView("SystemView") {}
  bool bind_primary() override {
    ui->hit("book_return", {181, 910.5, 461, 55}, [] {});
    ui->hit("nav_0", {0, 1200, 150, 100}, [] {}, {.fixed = true});
    return true;
  }
};

// Runs a control's action from a copy: the action rebuilds the registry
// that holds it.
void press(MainScene& s, const std::string& id) {
  std::function<void()> run = s.find_hit(id)->action;
  run();
}

struct PopupRig {
  ShellRig rig;
  MainScene* s = nullptr;
  PopupRig() {
    s = &test::camp(rig);
    s->interface->install(std::make_unique<PopupProbe>());
  }
  double placed_y(const std::string& id) {
    for (const HitTarget& h : s->hit_targets()) {
      if (h.id == id) return h.placed.y;
    }
    return -1;
  }
};

TEST(Popup, SlidesItsTravelAndFixedControlsStay) {
  struct Case {
    const char* screen;
    double travel;
    double duration;
  };
  for (Case c : {Case{"statistics", 18.0, 0.22}, Case{"warehouse", 30.0, 0.28}}) {
    SCOPED_TRACE(c.screen);
    PopupRig p;
    MainScene& s = *p.s;
    s.go(c.screen);
    EXPECT_EQ(s.popup.route, c.screen);
    EXPECT_DOUBLE_EQ(s.popup.offset_y, -c.travel);
    if (std::string(c.screen) == "statistics") {
      EXPECT_DOUBLE_EQ(p.placed_y("book_return"), 910.5 - c.travel);
      EXPECT_DOUBLE_EQ(p.placed_y("nav_0"), 1200.0) << "the navigation bar does not move";
    }
    // Back-out easing: past the resting place before it settles.
    double lowest = -c.travel;
    for (int i = 0; i < 100 && s.popup.sliding(); ++i) {
      s.popup.advance(c.duration / 20);
      lowest = std::max(lowest, s.popup.offset_y);
    }
    EXPECT_GT(lowest, 0.0);
    EXPECT_DOUBLE_EQ(s.popup.offset_y, 0.0);
    if (std::string(c.screen) == "statistics") {
      EXPECT_DOUBLE_EQ(p.placed_y("book_return"), 910.5);
    }
  }
}

TEST(Popup, NewDialogRestartsTheSlideTheSameOneDoesNot) {
  PopupRig p;
  MainScene& s = *p.s;
  s.show_dialog("", "一", "information");
  s.rebuild();
  EXPECT_DOUBLE_EQ(s.popup.offset_y, -18.0);
  s.popup.advance(0.11);
  double midway = s.popup.offset_y;
  EXPECT_GT(midway, -18.0);
  s.rebuild();
  EXPECT_DOUBLE_EQ(s.popup.offset_y, midway) << "same dialog, same route: no restart";
  // The open dialog's record changing in place (its text page, a layout
  // cache) keeps it the same dialog.
  s.modal["page"] = 1;
  s.modal["layout_cache"] = Value::array({1, 2});
  s.rebuild();
  EXPECT_DOUBLE_EQ(s.popup.offset_y, midway) << "changed in place: no restart";
  // Another dialog with the very same contents is still a new one.
  s.show_dialog("", "一", "information");
  s.rebuild();
  EXPECT_DOUBLE_EQ(s.popup.offset_y, -18.0);
  s.close_modal();
  EXPECT_DOUBLE_EQ(s.popup.offset_y, 0.0);
  EXPECT_FALSE(s.popup.sliding());
}

TEST(Popup, ShadeCoversTheScreenWhileTheContentSlides) {
  PopupRig p;
  MainScene& s = *p.s;
  s.go("codex");
  RecordingCanvas c;
  s.paint_on(c, [&] { s.paint_popup([&] { s.draw_popup_shade(); }); });
  auto fills = c.of(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].output_rect(), s.screen_rect());
  EXPECT_FLOAT_EQ(fills[0].color.a, 0.75f);
  EXPECT_DOUBLE_EQ(s.popup.paint_y, 0.0) << "restored after the paint";
}

TEST(Popup, PagingStaysWithinTheLastPage) {
  PopupRig p;
  MainScene& s = *p.s;
  s.go("inventory");
  const int64_t last = s.popup.max_page();
  EXPECT_GE(last, 0);
  s.popup.pagination();
  EXPECT_EQ(s.find_hit("previous_page")->rect, (Rect{89.5, 1204.5, 191, 55}));
  EXPECT_EQ(s.find_hit("next_page")->rect, (Rect{359.5, 1204.5, 191, 55}));
  press(s, "previous_page");
  EXPECT_EQ(s.page, 0);
  for (int64_t i = 0; i <= last + 2; ++i) {
    s.popup.pagination();
    press(s, "next_page");
  }
  EXPECT_EQ(s.page, last);

  struct Case {
    const char* view;
    Rect rect;
  };
  for (Case c : {Case{"equipment_pick", {144.5, 1204.5, 191, 55}}, Case{"team", {90, 1213, 191, 55}}}) {
    EXPECT_EQ(s.popup.page_button_rect(90, c.view), c.rect) << c.view;
  }
  // An empty list has one page.
  s.screen = "equipment_pick";
  EXPECT_EQ(s.popup.max_page(), 0);
}

}  // namespace
}  // namespace tovel

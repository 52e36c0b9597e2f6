/*
 * Checks texture lookup, the route table and the scene's basic drawing helpers against fakes that
 * record what was asked of them. The art tests pair OriginalArt with a fixed set of texture keys
 * and read the log and the request list. The Primitives tests draw through a started scene and
 * then read the recorded canvas calls back in order. Those calls pile up until clear_calls(), so
 * indexes such as texts[1] count from the last clear.
 */
#include <gtest/gtest.h>

#include "ShellFixture.hpp"
#include "shell/Interface.hpp"
#include "shell/OriginalArt.hpp"
#include "shell/Routes.hpp"

namespace tovel {
namespace {

// "nope" is asked for twice but logged and counted once; with the four bad keys that makes five
// missing. "../secret" is added to the fake textures first, so its refusal comes from the key and
// not from an absent texture.
TEST(OriginalArt, MissingKeysAreReportedOnceAndUnsafeKeysAreMissing) {
  FakeTextures textures{"role1_move_1", "role1_move_2", "role1_move_4", "btn_9px"};
  OriginalArt art(textures);
  LogCapture log;
  const std::vector<std::string>& lines = log.lines();
  EXPECT_EQ(art.texture("nope"), nullptr);
  EXPECT_EQ(art.texture("nope"), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Missing original asset: nope");
  // A key from a save that would leave the images folder is never opened.
  textures.add("../secret", 4, 4);
  for (const char* bad : {"../secret", "a/b", "a\\b", ".."}) {
    EXPECT_EQ(art.texture(bad), nullptr) << bad;
  }
  for (const std::string& req : textures.requests()) EXPECT_EQ(req.find('/'), std::string::npos) << req;
  EXPECT_EQ(art.missing().size(), 5u);
  EXPECT_NE(art.texture("btn_9px"), nullptr);
}

// role1_move_4 exists, but number 3 does not, so the sequence has two frames. At 7 frames a
// second, 0.15 s is 1.05 and picks index 1, "fx_2"; 0.45 s is 3.15 and wraps from index 3 to
// "fx_1". A prefix without frames gives an empty key.
TEST(OriginalArt, FramesStopAtTheFirstGap) {
  FakeTextures textures{"role1_move_1", "role1_move_2", "role1_move_4", "fx_1", "fx_2", "fx_3"};
  OriginalArt art(textures);
  LogCapture quiet;
  EXPECT_EQ(art.sequence("role1_move_").size(), 2u);
  const std::pair<double, const char*> at[] = {{0, "fx_1"}, {0.15, "fx_2"}, {0.3, "fx_3"}, {0.45, "fx_1"}};
  for (const auto& [seconds, key] : at) EXPECT_EQ(art.frame("fx_", seconds, 7.0), key) << seconds;
  EXPECT_EQ(art.frame("none_", 1.0), "");
}

TEST(Interface, RoutesMapThirtySixScreensOnTwelveViews) {
  const auto& routes = route_table();
  EXPECT_EQ(routes.size(), 36u);
  // Sets drop duplicates, so 36 names from 36 rows prove that no route is listed twice.
  std::set<std::string_view> views, names;
  for (const RouteRow& r : routes) {
    views.insert(r.view);
    names.insert(r.name);
  }
  EXPECT_EQ(names.size(), 36u) << "each route once";
  EXPECT_EQ(views.size(), 12u);
  EXPECT_EQ(route_view_names().size(), 12u);
  // The lists the router reads are the table's own.
  EXPECT_EQ(route_names(&RouteRow::tavern),
            (std::vector<std::string>{"tavern", "guest", "drinks", "contracts", "expand", "music", "lights"}));
  EXPECT_EQ(route_names(&RouteRow::book), (std::vector<std::string>{"help", "codex", "statistics", "achievements"}));
  EXPECT_EQ(find_route("no_such_route"), nullptr);
}

// Starts a scene for each test on a save slot in memory. The calls are cleared after the start, so
// a test sees only its own drawing.
class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.use_memory_slot();
    rig.start();
    rig.canvas.clear_calls();
  }
  test::ShellRig rig;
};

TEST_F(Primitives, UnlistedRoutesAndGridCells) {
  MainScene& s = rig.scene();
  // A route missing from the table falls back to SystemView instead of giving no view.
  EXPECT_EQ(s.interface->active_feature("no_such_route")->name(), "SystemView");
  EXPECT_EQ(s.interface->active_feature("training_result")->name(), "TrainingView");
  FeatureView* chrome = s.feature_view("PanelChrome");
  Rect first = chrome->region("NavigationSlot");
  // Cell 4 in a grid of 3 columns is column 4 % 3 = 1 and row 4 / 3 = 1, one cell and one gap of
  // 10 away from the first on both axes.
  Rect cell = chrome->grid_cell("NavigationSlot", 4, 3, 10);
  EXPECT_EQ(cell.x, first.x + first.w + 10);  // second column
  EXPECT_EQ(cell.y, first.y + first.h + 10);  // second row
  Rect half = s.system_split_rect(0, 1);
  EXPECT_EQ(half.x, s.system_entry_rect(0).x + 238.5);
  EXPECT_EQ(half.w, 222.5);
}

TEST_F(Primitives, TextFitsByShrinkingThenCutting) {
  MainScene& s = rig.scene();
  // 10 CJK characters are 280 wide at 28: at 200 they shrink to 20.
  s.text("一二三四五六七八九十", 10, 100, 28, palette::DIM, 200);
  // At 150 even 18 is too wide: cut with "…".
  s.text("一二三四五六七八九十", 10, 100, 28, palette::DIM, 150);
  // No width is given, so nothing is fitted. The baseline lands at 100 + 0.75 * 16 / 2 = 106.
  s.text("小", 10, 100, 16);
  auto texts = rig.canvas.of(CanvasOp::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].size, 20);
  EXPECT_EQ(texts[0].text, "一二三四五六七八九十");
  EXPECT_EQ(texts[1].size, 18);
  // The ellipsis takes three bytes in UTF-8, so the last three bytes are the whole character.
  EXPECT_EQ(texts[1].text.substr(texts[1].text.size() - 3), "…");
  EXPECT_EQ(texts[2].size, 16);  // never enlarged
  // Vertically centred: baseline = centre + (ascent - descent) / 2.
  EXPECT_EQ(texts[2].points[0].y, 100 + std::round((0.875 - 0.125) * 16 / 2));
}

// The two characters are 40 wide at size 20, which leaves 160 of the 200. Centring adds 80 to x
// and right alignment adds 160. With a width of -1 the alignment has no effect and x stays 100.
TEST_F(Primitives, AlignmentNeedsAWidth) {
  MainScene& s = rig.scene();
  s.text("金币", 100, 50, 20, palette::INK, -1, MainScene::ALIGN_CENTER);
  s.text("金币", 100, 50, 20, palette::INK, 200, MainScene::ALIGN_CENTER);
  s.text("金币", 100, 50, 20, palette::INK, 200, MainScene::ALIGN_RIGHT);
  auto texts = rig.canvas.of(CanvasOp::Text);
  EXPECT_EQ(texts[0].points[0].x, 100);
  EXPECT_EQ(texts[1].points[0].x, 180);
  EXPECT_EQ(texts[2].points[0].x, 260);
}

TEST_F(Primitives, ButtonsAndPanels) {
  MainScene& s = rig.scene();
  s.text_button("btn_10_0", {100, 200, 300, 120}, "甲\n乙\n丙", 30);
  auto texts = rig.canvas.of(CanvasOp::Text);
  ASSERT_EQ(texts.size(), 3u);
  // Lines 35 apart, the middle one on the centre, centred right of the inset.
  double centre = 260 + std::round(0.75 * 30 / 2);
  EXPECT_EQ(texts[1].points[0].y, centre);
  EXPECT_EQ(texts[0].points[0].y, centre - 35);
  EXPECT_EQ(texts[2].points[0].y, centre + 35);
  EXPECT_EQ(texts[1].points[0].x, 170 + (230 - 30) / 2);

  rig.canvas.clear_calls();
  s.nine_panel("msgbox_1", {0, 0, 100, 100}, 16);
  s.nine_panel("msgbox_1", {0, 0, 100, 100}, 4);  // the first margin stays
  s.nine_button({10, 10, 200, 60}, "好");
  auto nines = rig.canvas.of(CanvasOp::NineSlice);
  ASSERT_EQ(nines.size(), 3u);
  EXPECT_EQ(nines[0].margins.left, 16);
  EXPECT_EQ(nines[1].margins.left, 16);
  EXPECT_EQ(nines[2].key, "btn_9px");
  EXPECT_EQ(nines[2].margins.top, 9);
  // Missing art draws nothing and logs once.
  s.sprite("not_drawn", 0, 0);
  EXPECT_EQ(rig.canvas.find_texture("not_drawn"), nullptr);
}

TEST_F(Primitives, WrapAndNumberTexts) {
  MainScene& s = rig.scene();
  // Empty text still gives one empty line. At size 20 a width of 100 holds five characters, so the
  // sixth wraps, and the blank line between the two breaks is kept.
  EXPECT_EQ(s.wrap_lines("", 20, 100), std::vector<std::string>{""});
  EXPECT_EQ(s.wrap_lines("一二三四五六\n\n七", 20, 100),
            (std::vector<std::string>{"一二三四五", "六", "", "七"}));
  EXPECT_EQ(s.signed_display(0), "+0");
  EXPECT_EQ(s.signed_display(-3), "-3");
  EXPECT_EQ(s.source_amount(12), "12");
}

}  // namespace
}  // namespace tovel

// The member sheet and the other preview branches, on a preview run's scene
// with its run held back so the test drives the screens itself.
#ifdef TOVEL_DEV_TOOLS
#include <gtest/gtest.h>

#include <algorithm>

#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#include "shell/InputSupport.hpp"
#include "shell/TitleRig.hpp"

namespace tovel {
namespace {

// Boots the title rig with the preview run active, discards its self test so nothing else drives
// the screens, and enters the camp before a test starts. Each test then opens a screen with go(),
// calls draw() to get one isolated frame, and reads the recorded canvas calls and hit targets.
// State is checked on two sides: p() is the showcase model, s() the scene with the live model.
// Targets are triggered by their action directly, or through tap() and key events where the input
// path itself matters.
struct PreviewRig {
  test::TitleRig rig;
  MainScene* scene = nullptr;
  PreviewRig() {
    scene = &rig.boot(false, {"--ui-test"}, true);
    scene->dev_runs.self_test.reset();
    test::enter_camp(*scene);
  }
  MainScene& s() { return *scene; }
  PreviewState& p() { return *scene->dev_runs.preview; }
  // One fresh frame of the current screen, its calls alone on the canvas.
  void draw() {
    scene->rebuild();
    scene->invalidate_ui();
    // Calls are cleared after the rebuild and before the single frame, so counts such as "four
    // dots" cannot include an earlier frame's drawing.
    rig.canvas.clear_calls();
    rig.frames(1);
  }
  std::vector<CanvasCall> sprites(const std::string& key) const {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
      if (c.key == key) out.push_back(c);
    }
    return out;
  }
  bool has_text(const std::string& text) const {
    const auto t = rig.canvas.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // A tap at a canvas point through the scene's input path.
  void tap(Vec2 at) {
    // The scene takes window points, so the canvas point goes through the installed layout's
    // transform; with no layout installed a default transform is used.
    const CanvasTransform t =
        scene->display_layout.installed ? scene->display_layout.canvas_transform() : CanvasTransform{};
    const Vec2 w = t.apply(at);
    scene->handle_input(MouseButtonEvent{MouseButton::Left, true, w});
    // Press and release land on the same point, which makes this a tap and not a drag.
    scene->handle_input(MouseButtonEvent{MouseButton::Left, false, w});
  }
};

// Alpha is left out of the comparison; only red, green and blue have to match.
bool same_color(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(PreviewSheet, DotsMarkTheShownHeroAndTheDotTargetsSelect) {
  PreviewRig r;
  ASSERT_NE(r.s().dev_runs.preview, nullptr);
  EXPECT_EQ(r.s().model->gold, PreviewState::START_GOLD) << "the live screens show the showcase gold";
  r.s().go("party");
  r.draw();
  auto dots = r.sprites("quan");
  ASSERT_EQ(dots.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    // Dots stand 80 apart from x 230, so the four are expected at 230, 310, 390 and 470.
    EXPECT_EQ(dots[k].rect.x, 230 + 80.0 * static_cast<double>(k));
    EXPECT_EQ(dots[k].rect.y, 1275);
    EXPECT_TRUE(same_color(dots[k].color, k == 0 ? palette::INK : palette::DIM)) << k;
  }
  EXPECT_TRUE(r.has_text(r.p().members[0].name));
  EXPECT_TRUE(r.has_text("等级1 / 250"));
  EXPECT_TRUE(r.has_text("2000"));

  ASSERT_NE(r.s().find_hit("member_1"), nullptr);
  r.s().find_hit("member_1")->action();
  EXPECT_EQ(r.p().selected_member, 1);
  r.draw();
  dots = r.sprites("quan");
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_TRUE(same_color(dots[0].color, palette::DIM));
  EXPECT_TRUE(same_color(dots[1].color, palette::INK));
  EXPECT_TRUE(r.has_text(r.p().members[1].name));
  EXPECT_FALSE(r.has_text(r.p().members[0].name));
  // Selecting on the sheet writes the showcase selection only; the live model has a selection of
  // its own that must stay at 0.
  EXPECT_EQ(r.s().model->selected_member, 0) << "the live model is not the sheet's";
}

TEST(PreviewSheet, ArrowsWrapBothWays) {
  PreviewRig r;
  r.s().go("party");
  r.draw();
  // Left from member 0 wraps to the last of four, 3, and Right from there wraps back to 0.
  test::send(r.rig, {test::key(Key::Left)});
  EXPECT_EQ(r.p().selected_member, 3);
  test::send(r.rig, {test::key(Key::Right)});
  EXPECT_EQ(r.p().selected_member, 0);
  // Starting from 2, two steps right pass 3 and wrap to 0, so an ordinary step and a wrap are both
  // covered.
  r.p().selected_member = 2;
  test::send(r.rig, {test::key(Key::Right)});
  test::send(r.rig, {test::key(Key::Right)});
  EXPECT_EQ(r.p().selected_member, 0);
  EXPECT_EQ(r.s().screen, "party");
}

// Where the return strip overlaps the worn slots and the dots, they take the
// tap; below them the strip leads back to the camp.
TEST(PreviewSheet, OverlappingTargetsGoToTheSlotOrTheDot) {
  struct Case {
    const char* name;
    Vec2 at;
    const char* screen;
    int64_t selected;
  };
  // The dot case taps y 1262 although the dot sprite starts at y 1275: the target reaches above
  // its picture, into the strip.
  const Case cases[] = {
      {"bottom of worn slot 0", {144, 1220}, "inventory", 0},
      {"bottom of worn slot 6", {530, 1222}, "inventory", 0},
      {"worn slot 7, past the strip", {606, 1190}, "inventory", 0},
      {"top of the second dot", {342, 1262}, "party", 1},
      {"the strip between slots and dots", {500, 1240}, "adventure", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, because a tap can change both the screen and the selection that the
    // next case starts from.
    PreviewRig r;
    r.s().go("party");
    r.draw();
    r.tap(c.at);
    EXPECT_EQ(r.s().screen, c.screen);
    EXPECT_EQ(r.p().selected_member, c.selected);
  }
}

TEST(PreviewSheet, EveryTargetLiesOnTheCanvasAndTheLabelsOpenWhatTheySay) {
  PreviewRig r;
  r.s().go("party");
  r.draw();
  // The bounds are those of a 750 by 1334 canvas; a target touching the edge exactly still passes.
  for (const HitTarget& h : r.s().hit_targets()) {
    EXPECT_GE(h.rect.x, 0) << h.id;
    EXPECT_GE(h.rect.y, 0) << h.id;
    EXPECT_LE(h.rect.right(), 750) << h.id;
    EXPECT_LE(h.rect.bottom(), 1334) << h.id;
  }
  EXPECT_EQ(r.s().find_hit("nav_0"), nullptr) << "the sheet has no navigation bar";
  EXPECT_EQ(r.s().find_hit("trait_0"), nullptr);
  for (int64_t hero = 0; hero < 4; ++hero) {
    r.p().selected_member = hero;
    r.draw();
    // This label must open no dialog for any hero, so it is checked first, while none is open.
    r.s().find_hit("portrait_dispatch")->action();
    EXPECT_FALSE(r.s().modal_open());
    r.s().find_hit("portrait_tactics")->action();
    EXPECT_EQ(get_text(r.s().modal, "title"), "战术");
    EXPECT_EQ(get_text(r.s().modal, "message"), "普攻、道具、技能、休息");
    // Left open, this dialog would fail the next hero's no-dialog check and would also be there
    // when Escape is sent after the loop.
    r.s().close_modal();
  }
  // Back with no dialog open leads to the camp, as the strip does.
  test::send(r.rig, {test::key(Key::Escape)});
  EXPECT_EQ(r.s().screen, "adventure");
}

TEST(PreviewSheet, PageStartsAtTheSixBelowTheSelection) {
  PreviewRig r;
  PreviewState& p = r.p();
  while (p.members.size() < 8) p.members.push_back(p.members[p.members.size() % 4]);
  // With eight members and pages of six, selection 6 puts the page start at 6, leaving members 6
  // and 7 to show.
  p.selected_member = 6;
  r.s().go("party");
  r.draw();
  const auto dots = r.sprites("quan");
  ASSERT_EQ(dots.size(), 2u);
  // A dot's place follows its position on the page, not the member's index: member 6 stands at x
  // 230, where member 0 stands on the first page.
  EXPECT_EQ(dots[0].rect.x, 230);
  EXPECT_TRUE(same_color(dots[0].color, palette::INK));
  const HitTarget* first = r.s().find_hit("member_6");
  ASSERT_NE(first, nullptr);
  // The tap target begins 10 to the left of its dot.
  EXPECT_EQ(first->rect.x, 220);
  EXPECT_EQ(r.s().find_hit("member_0"), nullptr);
  EXPECT_NE(r.s().find_hit("member_7"), nullptr);
}

TEST(PreviewSheet, NoMembersShowsTheEmptyLineAndOnlyTheReturn) {
  PreviewRig r;
  r.p().members.clear();
  r.s().go("party");
  r.draw();
  EXPECT_TRUE(r.has_text("队伍暂无成员"));
  EXPECT_TRUE(r.sprites("quan").empty());
  ASSERT_EQ(r.s().hit_targets().size(), 1u);
  EXPECT_EQ(r.s().hit_targets().front().id, "return");
  // With nobody to select, an arrow key has to be harmless and leave the sheet open.
  test::send(r.rig, {test::key(Key::Left)});
  EXPECT_EQ(r.s().screen, "party");
}

// The bag, the contract list and the lamps act on the showcase model.
TEST(PreviewBranches, BagContractsAndLampsActOnTheShowcase) {
  PreviewRig r;
  MainScene& s = r.s();
  PreviewState& p = r.p();
  s.go("inventory");
  r.draw();
  ASSERT_NE(s.find_hit("item_8"), nullptr) << "one cell per showcase entry";
  // Cells are numbered from 0, so item_8 present and item_9 absent means nine cells.
  EXPECT_EQ(s.find_hit("item_9"), nullptr);
  s.find_hit("item_3")->action();
  EXPECT_EQ(get_text(s.modal, "action"), "blend");
  EXPECT_EQ(get_text(s.modal, "title"), p.inventory[3].name);
  // The blend starts with two entries; confirming appends the chosen item as the third, index 2,
  // and tapping blend_0 later brings it back to two.
  s.confirm_modal();
  ASSERT_EQ(p.blend.size(), 3u);
  EXPECT_EQ(p.blend[2].icon, p.inventory[3].icon);
  s.find_hit("blend_0")->action();
  EXPECT_EQ(p.blend.size(), 2u);

  s.go("contracts");
  r.draw();
  // Read before signing, so the expected gold below comes from the listed price and not from the
  // outcome.
  const double price = p.contract_price(2);
  s.find_hit("row_2")->action();
  EXPECT_EQ(get_text(s.modal, "action"), "contract");
  s.confirm_modal();
  EXPECT_EQ(p.gold, PreviewState::START_GOLD - price);
  EXPECT_TRUE(p.owns_contract(2));
  // The purchase is paid from the showcase gold, and the live model's gold has to follow it.
  EXPECT_EQ(s.model->gold, p.gold);
  s.find_hit("row_2")->action();
  EXPECT_EQ(get_text(s.modal, "action"), "contract_view") << "an owned contract only shows";
  s.close_modal();

  s.go("lights");
  r.draw();
  s.find_hit("light_4")->action();
  EXPECT_EQ(p.selected_light, 4);
}

TEST(PreviewBranches, ActionScreensCarryTheFixtureControls) {
  PreviewRig r;
  for (const char* screen : {"training", "battle"}) {
    SCOPED_TRACE(screen);
    r.s().go(screen);
    r.draw();
    ASSERT_NE(r.s().find_hit("encourage"), nullptr);
    r.s().find_hit("encourage")->action();
    EXPECT_TRUE(test::toasted(r.s(), "加油，勇者们！"));
    // Returning to the camp also gives the second screen the same starting point as the first.
    r.s().find_hit("return")->action();
    EXPECT_EQ(r.s().screen, "adventure");
  }
}

}  // namespace
}  // namespace tovel
#endif

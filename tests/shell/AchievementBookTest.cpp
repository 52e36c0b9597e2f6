// The achievement book on the real main scene, headless: the order of the
// list, its pages by control, the counts and the sliding conditions.
#include <gtest/gtest.h>

#include <filesystem>

#include "InputSupport.hpp"
#include "party/views/AchievementsView.hpp"

namespace tovel {
namespace {

using test::ShellRig;

Value catalogue(int visible, int hidden) {
  Value list = Value::array();
  for (int i = 0; i < visible + hidden; ++i) {
    list.push_back({{"id", "T" + std::to_string(i)},
                    {"name", "成就" + std::to_string(i)},
                    {"condition", "条件"},
                    {"hidden_before_unlock", i >= visible},
                    {"is_platinum", false}});
  }
  return list;
}

AchievementsView& book(MainScene& s) { return *dynamic_cast<AchievementsView*>(s.feature_view("Achievements")); }

MainScene& open_book(ShellRig& rig, const Value& entries) {
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  s.model->mutable_data().set_achievements(entries);
  s.go("settings");
  rig.frames(2);
  test::click(rig, "achievements");
  rig.frames(40);
  EXPECT_EQ(s.screen, "achievements");
  return s;
}

TEST(AchievementBook, EarnedComeFirstAndTheTotalCountsHiddenOnes) {
  ShellRig rig;
  MainScene& s = open_book(rig, catalogue(3, 2));
  s.model->achievement_state["unlocked"]["T2"] = 1;
  s.model->achievement_state["unlocked"]["T4"] = 2;  // hidden, now earned
  std::vector<std::string> order;
  for (const Value& e : book(s).rows()) order.push_back(get_text(e, "id"));
  EXPECT_EQ(order, (std::vector<std::string>{"T2", "T4", "T0", "T1"}));
  s.invalidate_ui();
  rig.canvas.clear_calls();
  rig.frames(1);
  EXPECT_TRUE(rig.canvas.find_text("已解锁 2 / 5"));
  EXPECT_TRUE(rig.canvas.find_text("成就册  1/1"));
}

TEST(AchievementBook, SixEntriesAreOnePageSevenAreTwo) {
  struct Case {
    int visible;
    int hidden;
    bool next;
  };
  for (Case c : {Case{0, 3, false}, Case{6, 1, false}, Case{7, 0, true}}) {
    ShellRig rig;
    MainScene& s = open_book(rig, catalogue(c.visible, c.hidden));
    EXPECT_EQ(s.find_hit("achievement_next") != nullptr, c.next) << c.visible;
    EXPECT_FALSE(s.find_hit("achievement_prev"));
    if (!c.next) continue;
    test::click(rig, "achievement_next");
    EXPECT_EQ(book(s).page, 1);
    EXPECT_TRUE(s.find_hit("achievement_prev"));
    EXPECT_FALSE(s.find_hit("achievement_next"));
    test::click(rig, "achievement_close");
    EXPECT_EQ(s.screen, "settings");
    // Opened again, it starts on the first page.
    test::click(rig, "achievements");
    EXPECT_EQ(book(s).page, 0);
  }
}

TEST(AchievementBook, TheStoreButtonSaysWhyOffThePhone) {
  ShellRig rig;
  MainScene& s = open_book(rig, catalogue(2, 0));
  test::clear_toasts(s);
  test::click(rig, "achievement_more");
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "请在移动版打开 TapTap 成就。");
  EXPECT_EQ(s.screen, "achievements");
}

TEST(AchievementBook, AConditionTooWideRestsSlidesAndComesBack) {
  // 52 px too wide: 0.9 s at rest, 2 s out at 26 px/s, 2 s back, a 5.8 s cycle.
  const std::pair<double, double> cases[] = {{0.0, 0},  {0.9, 0},  {1.9, 26}, {2.9, 52},
                                             {3.9, 26}, {4.9, 0},  {5.7, 0},  {5.8 + 1.9, 26}};
  for (auto [t, offset] : cases) EXPECT_DOUBLE_EQ(AchievementsView::marquee_offset(52, t), offset) << t;
  EXPECT_DOUBLE_EQ(AchievementsView::marquee_offset(-3, 2.0), 0);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Every shipped achievement has its medal among the built images, and the
// book draws the earned one as it is and the locked ones in their grey look.
TEST(AchievementBook, EveryShippedAchievementHasItsIconAndAMissingOneDrawsNothing) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  const Value& shipped = s.model->data().achievements();
  ASSERT_FALSE(shipped.empty());
  for (const Value& entry : shipped) {
    const std::string key = "achievements_" + get_text(entry, "id");
    EXPECT_TRUE(std::filesystem::is_regular_file(test::assets_dir() / "images" / (key + ".png"))) << key;
  }
  Value entries = catalogue(2, 0);
  const std::string earned = get_text(shipped[0], "id");
  entries[0]["id"] = earned;
  entries[1]["id"] = "NOPE";
  s.model->mutable_data().set_achievements(entries);
  s.model->achievement_state["unlocked"][earned] = 1;
  s.go("settings");
  rig.frames(2);
  s.go("achievements");
  rig.frames(40);
  rig.canvas.clear_calls();
  s.invalidate_ui();
  rig.frames(1);
  EXPECT_TRUE(rig.canvas.find_texture("achievements_" + earned));
  EXPECT_FALSE(rig.canvas.find_texture("achievements_NOPE"));
  EXPECT_TRUE(rig.canvas.find_text("成就1")) << "the row itself still reads";
}

}  // namespace
}  // namespace tovel

// The member card on the real scene: how a member is chosen (dots, figures,
// arrow keys), how the card is left, and what it shows for each kind of member.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"

#include <algorithm>
#include <filesystem>

#include "BattleSupport.hpp"
#include "InputSupport.hpp"
#include "dungeon/views/BattleView.hpp"
#include "party/views/BooksScreenState.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The new game's warrior copied until the roster holds `n` warriors.
void fill_roster(RuntimeState& m, int64_t n) {
  const Value first = get(get(m.members, 0), "raw");
  while (static_cast<int64_t>(m.members.size()) < n) {
    Value raw = first;
    const int64_t uid = m.next_id++;
    raw[0] = "勇者" + std::to_string(m.members.size());
    raw[1] = uid;
    m.members.push_back(m.member_from_raw(raw, uid));
    Growth::refresh_member(m, m.members.back());
  }
}

int64_t uid_at(const RuntimeState& m, int64_t i) { return get_int(get(m.members, i), "uid"); }

MembersView& card(MainScene& s) { return *dynamic_cast<MembersView*>(s.feature_view("Members")); }

bool played(const MainScene& s, const std::string& name) {
  return std::any_of(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(),
                     [&](const Value& cue) { return get_text(cue, "name") == name; });
}

bool clicked(const MainScene& s) {
  return std::any_of(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(), [](const Value& cue) {
    return get_text(cue, "kind") == "event" && get_int(cue, "event") == ui_cue::CLICK;
  });
}

bool has_text(const RecordingCanvas& c, const std::string& value) {
  const auto calls = c.of(CanvasOp::Text);
  return std::any_of(calls.begin(), calls.end(), [&](const CanvasCall& call) { return call.text == value; });
}

TEST(MemberCard, TwentyFiveMembersGetTwentyDotsAndArrowsWrapOverAll) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  fill_roster(m, 25);
  s.selection.select_member(uid_at(m, 0));
  rig.frames(2);
  ASSERT_EQ(s.screen, "party");
  for (int64_t i = 0; i < 25; ++i) {
    const HitTarget* dot = s.find_hit("member_" + std::to_string(i));
    if (i >= 20) {
      EXPECT_EQ(dot, nullptr) << i;
      continue;
    }
    ASSERT_NE(dot, nullptr) << i;
    // Placed as for a row of 20.
    EXPECT_DOUBLE_EQ(dot->rect.x + 15, m.number("1_坐标配置表_Table", 6 + i, 39)) << i;
  }
  // Left from the first reaches the last, past the dots; right wraps back.
  test::send(rig, {test::key(Key::Left)});
  EXPECT_EQ(m.selected_member, 24);
  EXPECT_EQ(s.selection.selected_actor_uid, uid_at(m, 24));
  test::send(rig, {test::key(Key::Right)});
  EXPECT_EQ(m.selected_member, 0);
  test::send(rig, {test::key(Key::Right)});
  EXPECT_EQ(m.selected_member, 1);
  EXPECT_EQ(s.screen, "party");
}

TEST(MemberCard, DotsActOnPressAndEaseWithTheirTouchAreas) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  fill_roster(m, 3);
  s.selection.select_member(uid_at(m, 0));
  rig.frames(10);  // the first dot is up
  auto& dots = s.state<PartyScreenState>().selection_dots;
  EXPECT_DOUBLE_EQ(dots["camp:" + std::to_string(uid_at(m, 0))].offset, 10.0);
  s.audio.ui_sound_log.clear();
  // A press alone selects: no release, one "button3" and no generic click.
  test::send(rig, {test::mouse(s, test::control_centre(s, "member_1"), true)}, 0.0);
  EXPECT_EQ(m.selected_member, 1);
  EXPECT_TRUE(played(s, "button3"));
  EXPECT_FALSE(clicked(s));
  test::send(rig, {test::mouse(s, test::control_centre(s, "member_1"), false)}, 0.0);
  EXPECT_EQ(m.selected_member, 1);
  // Half way through the ease: the new dot is up 7.5 px, the old one 2.5.
  rig.frames(1, 0.05);
  EXPECT_NEAR(dots["camp:" + std::to_string(uid_at(m, 1))].offset, 7.5, 1e-9);
  EXPECT_NEAR(dots["camp:" + std::to_string(uid_at(m, 0))].offset, 2.5, 1e-9);
  EXPECT_NEAR(s.find_hit("member_1")->rect.y, MainScene::H - 60 - 7.5, 1e-9);
  EXPECT_NEAR(s.find_hit("member_0")->rect.y, MainScene::H - 60 - 2.5, 1e-9);
  // Leaving the card forgets them.
  test::members_view(s).close_member_detail();
  EXPECT_TRUE(dots.empty());
}

TEST(MemberCard, OverlappingFiguresGoToTheNearerCentreAndTiesToTheEarlier) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  fill_roster(m, 3);
  rig.frames(2);  // their figures take their places
  s.rebuild();
  const std::string a = "actor_" + std::to_string(uid_at(m, 0));
  const std::string b = "actor_" + std::to_string(uid_at(m, 1));
  ASSERT_NE(s.find_hit(a), nullptr);
  ASSERT_NE(s.find_hit(b), nullptr);
  struct Case {
    Vec2 point;
    int64_t expected;  // roster index
  };
  // a centred at (340, 500), b at (360, 500).
  for (const Case& c : {Case{{355, 500}, 1}, Case{{345, 500}, 0}, Case{{350, 500}, 0}}) {
    s.move_hit(a, {300, 448, 80, 104});
    s.move_hit(b, {320, 448, 80, 104});
    // The press lands on b, the later (top) area, whatever the nearest is.
    s.pointer.ui_pointer_cancelled = false;
    s.selection.actor_pointer_press(b, c.point);
    EXPECT_EQ(s.pointer.actor_pressed_uid, uid_at(m, c.expected)) << c.point.x;
  }
  s.selection.select_scene_member(uid_at(m, 1));
  EXPECT_EQ(s.screen, "party");
  EXPECT_EQ(m.selected_member, 0);
  EXPECT_EQ(s.pointer.actor_pressed_uid, 0);
  // A uid that left the roster does nothing.
  s.go("adventure");
  s.selection.select_member(987654);
  EXPECT_EQ(s.screen, "adventure");
}

TEST(MemberCard, FrameAndSideButtonsFollowTheMemberAndTheOrigin) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  MembersView& view = card(s);
  s.selection.select_member(uid_at(m, 0));
  const Value one = view.display_member();
  ASSERT_EQ(get_int(one, "kind"), 1);
  // A single warrior: no dispatch, the plain frame.
  EXPECT_EQ(view.frame_height(one), MembersView::FRAME_PLAIN);
  EXPECT_NE(s.find_hit("portrait_tactics"), nullptr);
  EXPECT_EQ(s.find_hit("portrait_dispatch"), nullptr);
  EXPECT_NE(s.find_hit("portrait_records"), nullptr);
  fill_roster(m, 2);
  s.rebuild();
  EXPECT_EQ(view.frame_height(one), MembersView::FRAME_DISPATCH);
  EXPECT_NE(s.find_hit("portrait_dispatch"), nullptr);
  // The arena's variant: the short frame, tactics at the records marker and
  // the empty slots not bound.
  EXPECT_EQ(view.frame_height(one, true), MembersView::FRAME_PRACTICE);
  s.rebuild();
  const bool empty_bound = s.find_hit("equipped_0") != nullptr;
  view.bind_camp_details(one, true);
  EXPECT_EQ(s.find_hit("portrait_tactics")->rect, view.region("Records"));
  EXPECT_TRUE(empty_bound) << "the camp card offers the empty slot";
  // Every frame keeps its buttons inside.
  for (const char* marker : {"Records", "Tactics", "Dispatch"}) {
    const Rect r = view.region(marker);
    EXPECT_GE(r.y, 705 + 96) << marker;
  }
  EXPECT_LE(view.region("Records").bottom(), 705 + MembersView::FRAME_PRACTICE);
  EXPECT_LE(view.region("Tactics").bottom(), 705 + MembersView::FRAME_PLAIN);
  EXPECT_LE(view.region("Dispatch").bottom(), 705 + MembersView::FRAME_DISPATCH);
}

TEST(MemberCard, TraitLinesChipsAndMax) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  MembersView& view = card(s);
  s.selection.select_member(uid_at(m, 0));
  Value& member = m.members[0];
  auto paint = [&] {
    RecordingCanvas c;
    s.paint_on(c, [&] { view.paint(); });
    return c;
  };
  auto ui = [&](int64_t row) { return TextFormat::localized(m.data(), 0, "1_翻译文本表_Table", row); };
  struct Case {
    double hp, stamina;
    int64_t row;  // 0: chips
  };
  for (const Case& c : {Case{0, 100, 66}, Case{0, 0, 66}, Case{50, 0, 194}, Case{50, 100, 0}}) {
    member["raw"][8] = c.hp;
    member["raw"][13] = c.stamina;
    const RecordingCanvas drawn = paint();
    EXPECT_EQ(has_text(drawn, ui(66)), c.row == 66) << c.hp << " " << c.stamina;
    EXPECT_EQ(has_text(drawn, ui(194)), c.row == 194) << c.hp << " " << c.stamina;
  }
  // One trait at the level cap: "Max" on the roster card, the level as a guest.
  member["raw"][14] = 1;
  member["raw"][15] = 1;
  member["raw"][23] = static_cast<int64_t>(m.constant(17));
  auto chip = [&](bool guest) {
    RecordingCanvas c;
    s.paint_on(c, [&] { view.draw_member_trait(member, 0, false, guest); });
    const auto texts = c.of(CanvasOp::Text);
    return texts.empty() ? std::string() : texts.back().text;
  };
  EXPECT_TRUE(chip(false).ends_with("+Max")) << chip(false);
  EXPECT_TRUE(chip(true).ends_with("+" + std::to_string(static_cast<int64_t>(m.constant(17))))) << chip(true);
  member["raw"][23] = 3;
  EXPECT_TRUE(chip(false).ends_with("+3")) << chip(false);
  // A held skill's hint: its description over its stamina cost.
  member["raw"][15] = 4;
  {
    RecordingCanvas c;
    s.paint_on(c, [&] { view.draw_member_trait_hint(member, 0); });
    EXPECT_TRUE(has_text(c, TextFormat::localized(m.data(), 0, "2_角色特性配置表_Table", 4, 3, 4)));
    const auto texts = c.of(CanvasOp::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[1].text.starts_with(ui(193).substr(0, ui(193).find("%d")))) << texts[1].text;
  }
  // A short record reads 0 and paints without trouble.
  member["raw"] = Value::array({"短", uid_at(m, 0)});
  EXPECT_EQ(MembersView::member_trait_count(member), 0);
  paint();
}

TEST(MemberCard, ClosingReturnsWhereTheCardCameFrom) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const int64_t uid = uid_at(m, 0);
  s.selection.select_member(uid);
  EXPECT_EQ(s.member_return_screen, "adventure");
  test::click(rig, "deselect_background");
  EXPECT_EQ(s.screen, "adventure");
  // From a bag page the card returns to that page.
  s.go("inventory");
  s.page = 1;
  s.selection.select_member(uid);
  EXPECT_EQ(s.inventory_return_page, 1);
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "inventory");
  EXPECT_EQ(s.page, std::min<int64_t>(1, s.popup.max_page()));
  // Records remember whose log and come back to the card.
  s.selection.select_member(uid);
  test::click(rig, "portrait_records");
  EXPECT_EQ(s.screen, "member_records");
  EXPECT_EQ(s.state<BooksScreenState>().record_member_uid, uid);
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "party");
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "inventory");
}

TEST(MemberCard, FigureTapOpensTheCardAndAWornSlotItsPopup) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const std::string actor = "actor_" + std::to_string(uid_at(m, 0));
  // The figure has walked a while; its touch area walks with it.
  rig.frames(120);
  ASSERT_NE(s.find_hit(actor), nullptr);
  const Vec2 foot = s.selection.scene_member_point(m.members[0]);
  EXPECT_NEAR(test::control_centre(s, actor).x, foot.x, 1e-6);
  test::click(rig, actor);
  ASSERT_EQ(s.screen, "party");
  EXPECT_EQ(s.selection.selected_actor_uid, uid_at(m, 0));
  // The chips answer a hold only.
  if (const HitTarget* chip = s.find_hit("trait_0")) {
    EXPECT_TRUE(chip->options.hold_only);
  }
  const Value& worn = Gear::slots(m, uid_at(m, 0));
  for (int64_t slot = 0; slot < 8; ++slot) {
    if (!item_cells::is_item(get(worn, slot))) continue;
    test::click(rig, "equipped_" + std::to_string(slot));
    EXPECT_EQ(get_text(s.modal, "action"), "equipment_manage");
    EXPECT_EQ(s.state<PartyScreenState>().pending_target, uid_at(m, 0));
    s.close_modal();
    break;
  }
}

TEST(MemberCard, FromABattleTheHeroPanelShowsChipsAndFilledWornSlots) {
  ShellRig rig;
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  const int64_t uid = uid_at(m, 0);
  // A sword worn and a trait to show.
  for (int64_t row = 1; row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()); ++row) {
    Value item = Gear::item(m, row);
    if (item.empty() || Gear::category(m, item) != 11) continue;
    Gear::assign_identity(m, item);
    const int64_t iid = get_int(item, "iid");
    m.inventory.push_back(std::move(item));
    ASSERT_TRUE(Gear::equip(m, iid, uid)) << m.last_error;
    break;
  }
  Value& raw = m.members[0]["raw"];
  raw[14] = std::max<int64_t>(1, to_int(as_real(raw[14])));
  if (to_int(as_real(raw[15])) <= 0) raw[15] = 1;
  test::enter_battle(rig, s);
  ASSERT_EQ(s.screen, "battle");
  m.selected_member = 0;
  s.go("party", "battle");
  s.rebuild();
  ASSERT_EQ(s.member_return_screen, "battle");
  auto* battle = dynamic_cast<BattleView*>(s.feature_view("Battle"));
  auto drawn = [&] {
    RecordingCanvas c;
    s.paint_on(c, [&] { battle->draw_battle_hero(m.members[0]); });
    return c;
  };
  const std::string chip_id = "trait_0";
  // Standing: the chips and their hold, the worn sword's slot only, the
  // member dots and the records button.
  ASSERT_NE(s.find_hit(chip_id), nullptr);
  EXPECT_TRUE(s.find_hit(chip_id)->options.hold_only);
  EXPECT_NE(s.find_hit("equipped_0"), nullptr);
  EXPECT_EQ(s.find_hit("equipped_1"), nullptr) << "gear is locked during a run";
  EXPECT_NE(s.find_hit("member_0"), nullptr);
  EXPECT_EQ(s.find_hit("portrait_records")->rect, battle->region("BattleRecords"));
  RecordingCanvas standing = drawn();
  EXPECT_NE(standing.find_texture("itemnone_2"), nullptr);
  EXPECT_NE(standing.find_texture(get_text(get(Gear::slots(m, uid), 0), "icon")), nullptr);
  const size_t texts_standing = standing.of(CanvasOp::Text).size();
  // The worn sword's card is read-only.
  test::click(rig, "equipped_0");
  EXPECT_EQ(get_text(s.modal, "action"), "equipment_readonly");
  s.close_modal();
  // Fallen: no chips and no chip hits; the slots stay.
  m.dungeon["units"][std::to_string(uid)]["hp"] = 0;
  s.rebuild();
  EXPECT_EQ(s.find_hit(chip_id), nullptr);
  EXPECT_NE(s.find_hit("equipped_0"), nullptr);
  RecordingCanvas fallen = drawn();
  EXPECT_LT(fallen.of(CanvasOp::Text).size(), texts_standing);
  EXPECT_NE(fallen.find_texture("itemnone_2"), nullptr);
  EXPECT_TRUE(rig.textures.misses().empty());
}

// The README's save with a teacher, on the real on-disk store.
MainScene& teacher_camp(ShellRig& rig) {
  std::filesystem::create_directories(rig.user.path() / "saves");
  std::filesystem::copy_file(std::filesystem::path(TOVEL_TEST_FIXTURES) / "saves/teacher_camp.json",
                             rig.user.path() / "saves/tovel_v1.json");
  MainScene& s = test::camp(rig);
  EXPECT_FALSE(s.model->read_only) << s.model->last_error;
  return s;
}

int64_t teacher_uid(const RuntimeState& m) {
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == 2) return get_int(member, "uid");
  }
  return 0;
}

TEST(MemberCard, DuringPracticeTheShortFrameKeepsOnlyTheRecordsButton) {
  ShellRig rig;
  MainScene& s = teacher_camp(rig);
  RuntimeState& m = *s.model;
  MembersView& view = card(s);
  test::training_view(s).training_dialog();
  ASSERT_EQ(get_text(s.modal, "action"), "training_start") << m.last_error;
  s.confirm_modal();
  ASSERT_EQ(s.screen, "training");
  for (const int64_t uid : {uid_at(m, 0), teacher_uid(m)}) {
    SCOPED_TRACE(uid);
    s.selection.select_member(uid);
    ASSERT_EQ(s.screen, "party");
    ASSERT_TRUE(view.member_in_practice());
    EXPECT_EQ(view.frame_height(view.display_member()), MembersView::FRAME_PRACTICE);
    EXPECT_EQ(s.find_hit("portrait_tactics"), nullptr);
    EXPECT_EQ(s.find_hit("staff_dismiss"), nullptr);
    EXPECT_EQ(s.find_hit("portrait_dispatch"), nullptr);
    EXPECT_NE(s.find_hit("portrait_records"), nullptr);
    RecordingCanvas c;
    s.paint_on(c, [&] { view.paint(); });
    bool short_frame = false;
    for (const CanvasCall& call : c.of(CanvasOp::NineSlice)) {
      short_frame |= call.key == "kuang_3" && call.rect.h == MembersView::FRAME_PRACTICE;
    }
    EXPECT_TRUE(short_frame);
    test::members_view(s).close_member_detail();
    EXPECT_EQ(s.screen, "training");
  }
  // The teacher cannot be sent away while practice runs.
  s.selection.select_member(teacher_uid(m));
  view.request_staff_dismiss();
  ASSERT_EQ(get_text(s.modal, "action"), "staff_dismiss");
  test::clear_toasts(s);
  s.confirm_modal();
  EXPECT_EQ(s.notices.toast, "请先结束战斗或训练");
  EXPECT_NE(teacher_uid(m), 0);
}

TEST(MemberCard, ATeacherIsDismissedFromItsCard) {
  ShellRig rig;
  MainScene& s = teacher_camp(rig);
  RuntimeState& m = *s.model;
  const int64_t uid = teacher_uid(m);
  ASSERT_NE(uid, 0);
  const std::string name = get_text(m.member_by_uid(uid), "name");
  s.selection.select_member(uid);
  ASSERT_NE(s.find_hit("staff_dismiss"), nullptr);
  EXPECT_EQ(s.find_hit("portrait_tactics"), nullptr);
  test::click(rig, "staff_dismiss");
  ASSERT_EQ(get_text(s.modal, "action"), "staff_dismiss");
  EXPECT_EQ(get_text(s.modal, "title"), name);
  EXPECT_NE(get_text(s.modal, "message").find(name), std::string::npos) << get_text(s.modal, "message");
  // Cancel keeps the teacher; confirm lets it go.
  test::click(rig, "modal_cancel");
  EXPECT_EQ(teacher_uid(m), uid);
  EXPECT_EQ(s.screen, "party");
  test::click(rig, "staff_dismiss");
  test::clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(teacher_uid(m), 0);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.notices.toast, "教官已经离开");
  EXPECT_EQ(get_text(m.events.back(), "event"), "staff_dismiss");
  EXPECT_TRUE(s.checkpoint_on_exit()) << m.last_error;
  // A warrior's uid is refused by the rule, the roster kept.
  const auto members = m.members.size();
  s.show_dialog("", "", "staff_dismiss", uid_at(m, 0));
  test::clear_toasts(s);
  s.confirm_modal();
  EXPECT_EQ(s.notices.toast, "请选择需要辞退的教官；勇者离队请使用派遣");
  EXPECT_EQ(m.members.size(), members);
}

}  // namespace
}  // namespace tovel

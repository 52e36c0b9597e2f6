// The camp's windows on the real main scene, headless: the quest board and a
// commission's window as they are painted and answered, the permit window
// by exam state, and the wish shrine's screen, off and on.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"
#include "InputSupport.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/Sanctuary.hpp"
#include "camp/views/SanctuaryUI.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Progression.hpp"
#include "model/DataRows.hpp"
#include "model/TextFormat.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// Drives the real main scene through a headless rig and checks each window from two sides: the
// draw calls one fresh frame leaves on the recording canvas, and the hit targets, modal fields and
// model values behind it. The helpers sift those calls by key, text or rectangle, and repaint
// supplies the single frame they count in. Most tests run thirty frames before repainting, so that
// a sliding window has come to rest. A rig belongs to one test, but the shrine's switch outlives
// it, so the tests that turn it on restore it with a guard object.
std::string action(const MainScene& s) { return get_text(s.modal, "action"); }

// Plain textures come first, then nine-slices, so the result follows paint order only within one
// kind. Indexing into it, as the badge test does with cells[2], needs a key drawn by one kind
// alone.
std::vector<CanvasCall> textures(const RecordingCanvas& c, const std::string& key) {
  std::vector<CanvasCall> out;
  for (const CanvasCall& call : c.of(CanvasOp::Texture)) {
    if (call.key == key) out.push_back(call);
  }
  for (const CanvasCall& call : c.of(CanvasOp::NineSlice)) {
    if (call.key == key) out.push_back(call);
  }
  return out;
}

// Texts drawn inside a control's rectangle after the window's own panel
// (what lies under the shade is not the window's).
std::vector<std::string> texts_in(const RecordingCanvas& c, Rect r, const std::string& panel = "msgbox_2") {
  std::vector<std::string> out;
  size_t from = 0;
  // The last call with the panel's key wins. If the panel was not drawn, from stays 0 and the
  // whole frame is searched.
  for (size_t i = 0; i < c.calls().size(); ++i) {
    if (c.calls()[i].key == panel) from = i;
  }
  for (size_t i = from; i < c.calls().size(); ++i) {
    const CanvasCall& call = c.calls()[i];
    if (call.op != CanvasOp::Text) continue;
    // The text's centre decides, so a label slightly wider than its button still counts as inside
    // it.
    const Vec2 mid{call.rect.x + call.rect.w / 2, call.rect.y + call.rect.h / 2};
    if (r.contains(mid)) out.push_back(call.text);
  }
  return out;
}

// Counts whole strings only: "1234G" inside a longer text adds nothing.
size_t count_text(const RecordingCanvas& c, const std::string& text) {
  size_t n = 0;
  for (const std::string& t : c.texts()) n += t == text ? 1 : 0;
  return n;
}

// A frame painted from scratch onto the recording canvas.
void repaint(ShellRig& rig) {
  // Calls pile up on the canvas across frames, so they are cleared just before the one frame that
  // is counted; otherwise five icons would be counted once for every frame run.
  rig.scene().invalidate_ui();
  rig.canvas.clear_calls();
  rig.frames(1);
}

// Uses EXPECT rather than ASSERT because a fatal assertion can return only from a void function,
// and this one hands back the scene.
MainScene& board_camp(ShellRig& rig) {
  MainScene& s = test::camp(rig);
  s.model->quest_day_ready = true;
  EXPECT_TRUE(Progression::ensure_quests(*s.model)) << s.model->last_error;
  return s;
}

TEST(QuestBoard, FiveFullCellsSevenDimAndOnlyTheBoardsControls) {
  ShellRig rig;
  MainScene& s = board_camp(rig);
  const Value& quests = get_array(s.model->progression, "quests");
  ASSERT_EQ(quests.size(), 5u);
  test::click(rig, "quests");
  if (s.screen != "quests") s.go("quests");  // the panel's button belongs to the camp panel
  ASSERT_EQ(s.screen, "quests") << s.last_go_refusal;
  rig.frames(30);  // past the popup slide
  repaint(rig);
  const auto cells = textures(rig.canvas, "iconbg_3");
  ASSERT_EQ(cells.size(), 12u);
  int full = 0, dim = 0;
  for (const CanvasCall& c : cells) {
    // Opacity may be carried by the sprite's tint or by the call's own colour, so either one at 1
    // makes a cell full; a dim cell has neither.
    if (c.sprite.tint.a == 1.0f || c.color.a == 1.0f) ++full;
    else ++dim;
  }
  EXPECT_EQ(full, 5);
  EXPECT_EQ(dim, 7);
  int icons = 0;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) icons += c.key.starts_with("quest_") ? 1 : 0;
  EXPECT_EQ(icons, 5) << "one kind icon a commission";
  for (int64_t i = 0; i < 12; ++i) EXPECT_EQ(s.find_hit("row_" + std::to_string(i)) != nullptr, i < 5) << i;
  EXPECT_NE(s.find_hit("quest_board_close"), nullptr);
  EXPECT_EQ(s.find_hit("dungeon"), nullptr) << "no camp control under the board";
  EXPECT_TRUE(rig.scene().art.missing().empty()) << rig.scene().art.missing().front();

  // row_0 opens the first commission; cancel closes it; the close button leaves.
  test::click(rig, "row_0");
  ASSERT_EQ(action(s), "quest_start");
  // The modal's index holds the commission's uid, not its row on the board.
  EXPECT_EQ(get_int(s.modal, "index"), get_int(quests[0], "uid"));
  rig.frames(30);
  test::click(rig, "modal_cancel");
  EXPECT_FALSE(s.modal_open());
  test::click(rig, "quest_board_close");
  EXPECT_EQ(s.screen, "adventure");
}

TEST(QuestDetail, HighRiskHidesThreeValuesAndABadgeOfOneIsDimYetShown) {
  ShellRig rig;
  MainScene& s = board_camp(rig);
  // A reference into the model, so the edits below reach the dialog. It must not be used once the
  // quest list is replaced further down; uid is a plain number and outlives it.
  Value& raw = s.model->progression["quests"][0]["raw"];
  raw[1] = 3;  // high risk
  raw[3] = 1234.9;
  // Reward cell n takes its amount from field 6 + n, so field 8 belongs to cell 2, the one checked
  // by index and by control name below.
  raw[8] = 1;  // one badge
  const int64_t uid = get_int(get_array(s.model->progression, "quests")[0], "uid");
  test::adventure_view(s).quest_dialog(uid);
  rig.frames(30);
  repaint(rig);
  EXPECT_EQ(count_text(rig.canvas, "？？？？？"), 3u);
  EXPECT_EQ(count_text(rig.canvas, "1234G"), 1u) << "the deposit shows, rounded down";
  EXPECT_EQ(count_text(rig.canvas, as_text(get(raw, 2))), 0u) << "no client name";
  const auto cells = textures(rig.canvas, "iconbg_1");
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_LT(cells[2].sprite.tint.a, 1.0f) << "a badge reward of one is dimmed";
  EXPECT_EQ(textures(rig.canvas, "coin_1").size(), 1u) << "yet its icon shows";
  ASSERT_NE(s.find_hit("modal_quest_reward_2"), nullptr);
  EXPECT_TRUE(s.art.missing().empty()) << s.art.missing().front();

  // Held, the cell shows its hint; released, the hint goes.
  const Vec2 at = test::control_centre(s, "modal_quest_reward_2");
  // Only the press is sent, which keeps the pointer down while the hint is painted and checked.
  test::send(rig, {test::mouse(s, at, true)});
  EXPECT_EQ(s.pointer.reward_hint_control, "modal_quest_reward_2");
  repaint(rig);
  EXPECT_EQ(textures(rig.canvas, "msgbox_5").size(), 1u);
  EXPECT_EQ(count_text(rig.canvas, Gear::template_name(*s.model, 3) + " x1"), 1u);
  test::send(rig, {test::mouse(s, at, false)});
  EXPECT_EQ(s.pointer.reward_hint_control, "");
  EXPECT_TRUE(s.modal_open()) << "a reward cell does nothing on release";

  // Gone while open: the window paints nothing of it, and a new opening says so.
  s.model->progression["quests"] = Value::array();
  repaint(rig);
  EXPECT_EQ(textures(rig.canvas, "msgbox_7").size(), 0u);
  s.close_modal();
  // Old toasts go first, so the one read below can only come from this opening.
  test::clear_toasts(s);
  test::adventure_view(s).quest_dialog(uid);
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "委托已不存在");
}

TEST(QuestDetail, RewardCellsReadTheRawRowWithinItsBounds) {
  ShellRig rig;
  MainScene& s = board_camp(rig);
  const RuntimeState& m = *s.model;
  Value raw = get_array(m.progression, "quests")[0]["raw"];
  struct Case {
    int64_t cell;
    double amount;
    const char* count;  // nullptr: the cell is empty
  };
  // Amounts are cut, not rounded: 5500 gives "5k" and 1250000 gives "1m". Exactly 1000000 still
  // reads "1000k", so the switch to m lies above it. In cells 0 and 1 an amount of 1 counts as no
  // reward, while cell 2 shows it.
  for (Case c : {Case{1, 1250000, "1m"}, Case{1, 1000000, "1000k"}, Case{1, 5500, "5k"}, Case{1, 999, "999"},
                 Case{1, 1, nullptr}, Case{0, 1, nullptr}, Case{0, 0.5, nullptr}, Case{2, 1, "1"}}) {
    SCOPED_TRACE(std::to_string(c.cell) + " " + std::to_string(c.amount));
    Value row = raw;
    row[static_cast<size_t>(6 + c.cell)] = c.amount;
    const Value reward = AdventureView::quest_reward(*s.model, row, c.cell);
    if (!c.count) {
      EXPECT_TRUE(reward.empty());
      continue;
    }
    ASSERT_FALSE(reward.empty());
    EXPECT_EQ(get_text(reward, "count"), c.count);
  }
  // Drops beyond the row's count, unknown ids, short or odd rows: empty, never a fault.
  Value row = raw;
  // Field 14 is the drop count and the drop ids start at field 9, so cell 3 reads field 9 and cell
  // 4 reads field 10. With a count of 1, cell 4 stays empty although its id is the same as cell
  // 3's.
  row[14] = 1;
  row[9] = 5;
  row[10] = 5;
  EXPECT_FALSE(AdventureView::quest_reward(*s.model, row, 3).empty());
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, row, 4).empty()) << "past the drop count";
  // With four drops, cells 3 to 6 are within the count, so the next two cells are empty because of
  // their ids alone.
  row[14] = 4;
  row[10] = 999999;
  row[11] = 2;
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, row, 4).empty()) << "beyond the item table";
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, row, 5).empty()) << "an id below the drops";
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, row, 7).empty());
  // Cell -1 would land on field 5, which exists in the row, so the cell number itself has to be
  // checked, not just the field index.
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, row, -1).empty());
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, Value::array({"x", "y"}), 3).empty());
  EXPECT_TRUE(AdventureView::quest_reward(*s.model, Value("text"), 1).empty());
}

TEST(PermitWindow, TheApplyButtonFollowsTheExamState) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Expected labels are looked up in the game's own text table, so rewording a row there does not
  // break the test.
  auto ui = [&](int64_t row) { return TextFormat::localized(m.data(), 0, "1_翻译文本表_Table", row); };
  // The number of rows in the difficulty table serves as the highest permit, after which there is
  // none to apply for.
  const int64_t top = static_cast<int64_t>(m.table(Progression::DIFFICULTY_TABLE).size());
  struct Case {
    const char* exam;
    int64_t permit;
    std::string apply;
    std::string close;
    bool dimmed;
  };
  // The button is dimmed for two separate reasons: an application already made, or no higher
  // permit left even though the exam is idle. The next permit's name is read while this table is
  // built, before the loop changes the difficulty.
  const Case cases[] = {
      {"idle", 1, TextFormat::replace_values(ui(70), {Value(test::adventure_view(s).next_permit_name())}), ui(71), false},
      {"applied", 1, ui(88), ui(89), true},
      {"idle", top, ui(67), ui(71), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exam) + " " + std::to_string(c.permit));
    m.set_data_value(data_row::DIFFICULTY, static_cast<double>(c.permit));
    m.progression["exam"]["state"] = c.exam;
    test::adventure_view(s).certificate_dialog();
    ASSERT_EQ(action(s), "permit_info");
    rig.frames(30);
    repaint(rig);
    // The window lies over the camp panel, so its label is the last text
    // drawn in each button.
    const std::vector<std::string> apply_texts = texts_in(rig.canvas, s.find_hit("modal_apply")->rect);
    const std::vector<std::string> close_texts = texts_in(rig.canvas, s.find_hit("modal_cancel")->rect);
    ASSERT_FALSE(apply_texts.empty());
    ASSERT_FALSE(close_texts.empty());
    EXPECT_EQ(apply_texts.back(), c.apply);
    EXPECT_EQ(close_texts.back(), c.close);
    EXPECT_EQ(count_text(rig.canvas, ui(91)), std::string(c.exam) == "idle" ? 0u : 1u);
    bool shade = false;
    const Rect apply = s.find_hit("modal_apply")->rect;
    // The shade is recognised by a filled rectangle sharing the button's top-left corner; its size
    // is not compared.
    for (const CanvasCall& f : rig.canvas.of(CanvasOp::FillRect)) shade |= f.rect.x == apply.x && f.rect.y == apply.y;
    EXPECT_EQ(shade, c.dimmed);
    s.close_modal();
  }
}

TEST(WishShrine, OffNoControlLeadsThereAndItsCueIsSilentOnItOpens) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  // The first half holds only while the shrine is off by default, so the test stops here if that
  // changes.
  ASSERT_FALSE(SanctuaryUI::ENABLED);
  EXPECT_EQ(s.find_hit("sanctuary"), nullptr);
  s.go("sanctuary");
  EXPECT_EQ(s.screen, "adventure");
  test::clear_toasts(s);
  s.audio.receive(Value{{"kind", "wish_ready"}});
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "");

  SanctuaryUI::set_enabled_for_test(true);
  // The destructor puts the default back even when an ASSERT leaves the test early, so later tests
  // do not find the shrine on. Declared after the rig, it runs before the rig is torn down.
  struct Off {
    ~Off() { SanctuaryUI::set_enabled_for_test(SanctuaryUI::ENABLED); }
  } off;
  // The camp's controls were registered while the shrine was off; rebuilding registers its button.
  s.rebuild();
  ASSERT_NE(s.find_hit("sanctuary"), nullptr);
  test::click(rig, "sanctuary");
  ASSERT_EQ(s.screen, "sanctuary");
  repaint(rig);
  EXPECT_NE(rig.canvas.find_text("祈愿"), nullptr);
  EXPECT_NE(rig.canvas.find_text("材料许愿"), nullptr);
  for (const char* id : {"shrine_back", "shrine_wish", "shrine_prayer"}) EXPECT_NE(s.find_hit(id), nullptr) << id;
  test::click(rig, "shrine_prayer");
  EXPECT_EQ(s.state<SanctuaryUI::ShrineView>().mode, "prayer");
  EXPECT_NE(s.find_hit("prayer_refresh"), nullptr);
  EXPECT_EQ(s.find_hit("wish_cancel"), nullptr);
  repaint(rig);
  EXPECT_NE(rig.canvas.find_text("重新祈祷（免费）"), nullptr);
  test::clear_toasts(s);
  // The same cue that was silent above now raises a toast, so the switch alone makes the
  // difference.
  s.audio.receive(Value{{"kind", "wish_ready"}});
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "许愿已完成，返回营地后可领取材料。");
  test::click(rig, "shrine_back");
  EXPECT_EQ(s.screen, "adventure");
}


TEST(WishShrine, PagingFollowsTheShrinkingDonationsAndAPaidWishOffersNoChoice) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  SanctuaryUI::set_enabled_for_test(true);
  struct Off {
    ~Off() { SanctuaryUI::set_enabled_for_test(SanctuaryUI::ENABLED); }
  } off;
  // Twelve of the same item, each with its own identity, because material controls and donations
  // are both keyed by iid.
  for (int i = 0; i < 12; ++i) {
    Value item = Gear::item(m, 1400);
    Gear::assign_identity(m, item);
    m.inventory.push_back(std::move(item));
  }
  m.set_data_value(data_row::DIFFICULTY, 2);
  Sanctuary::observe(m);
  ASSERT_TRUE(Sanctuary::start_wish(m, 1400)) << m.last_error;
  s.go("sanctuary");
  ASSERT_EQ(s.screen, "sanctuary");
  // A reference to the live view state, so v.page shows each change made by clicks and rebuilds.
  const auto& v = s.state<SanctuaryUI::ShrineView>();
  // Donating from the last page until the list shrinks: the page follows.
  while (SanctuaryUI::last_page(s) > 0 && Sanctuary::credit(m) < Sanctuary::required(m)) {
    while (s.find_hit("wish_next")) test::click(rig, "wish_next");
    // The next button is gone on the last page, which is what ends the clicking above.
    ASSERT_EQ(v.page, SanctuaryUI::last_page(s));
    const Value list = SanctuaryUI::choices(s);
    // Pages count from 0, so page 1 starts at index PER_PAGE. This takes the first item of the
    // last page; when it is the only one there, donating it removes that page.
    const int64_t iid = get_int(list[static_cast<size_t>(v.page * SanctuaryUI::PER_PAGE)], "iid");
    test::click(rig, "wish_material_" + std::to_string(iid));
    ASSERT_EQ(action(s), "wish_donate");
    s.confirm_modal();
    // The page is compared after a rebuild, once the list has lost the donated item.
    s.rebuild();
    EXPECT_LE(v.page, SanctuaryUI::last_page(s)) << "within the pages left";
  }
  // Once a single page is left there is no paging to test, so the rest is paid straight through
  // the model. The check for an empty list guards the access to its first entry and stops the loop
  // if material runs out.
  while (Sanctuary::credit(m) < Sanctuary::required(m)) {
    const Value list = SanctuaryUI::choices(s);
    ASSERT_FALSE(list.empty()) << "not enough material to pay the wish";
    ASSERT_TRUE(Sanctuary::donate(m, get_int(list[0], "iid"))) << m.last_error;
  }
  s.rebuild();
  repaint(rig);
  // Scans every target, since the material controls' names end in iids and cannot be looked up by
  // one fixed id.
  for (const HitTarget& h : s.hit_targets()) {
    EXPECT_FALSE(h.id.starts_with("wish_material_") || h.id == "wish_previous" || h.id == "wish_next") << h.id;
  }
  EXPECT_NE(s.find_hit("wish_cancel"), nullptr);
  EXPECT_NE(rig.canvas.find_text("材料已筹齐。"), nullptr);
  // The state left by the donations must still be one the model can save.
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

}  // namespace
}  // namespace tovel

// The one dialog: its forms and controls, the confirm router, text pages,
// hold-to-confirm frame by frame, and the cards' geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "party/views/EquipmentView.hpp"
#include "shell/ModalView.hpp"
#include "heroes/Team.hpp"
#include "model/Messages.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// Collects the ids of the visible hit targets. As a set they can be compared whole, without regard
// to order, and one left over from the screen below shows up as a difference. The community button
// is left out so that it does not have to be listed with each dialog.
std::set<std::string> controls(const MainScene& s) {
  std::set<std::string> out;
  for (const HitTarget& h : s.hit_targets()) {
    if (h.visible && h.id != "taptap_community") out.insert(h.id);
  }
  return out;
}

// Looks up a named layout region, so that a button's place is compared with the layout data and
// not with numbers repeated here.
Rect marker(MainScene& s, const std::string& name) { return s.interface->overlay->region(name); }

void set_hold_time(MainScene& s, double seconds) {
  // Works on a copy of the tables and hands it back with set_data. Row 58 counted from zero is the
  // 59th, the constant that the item sale test reads as the hold time.
  DataTables data = s.model->data();
  data.mutable_tables()["1_常量配置表_Table"]["rows"][58][0] = seconds;
  s.model->set_data(data);
}

// Opens each listed action in turn and compares its form, its full set of controls and, where a
// layout marker applies, the place of its confirm button.
TEST(Dialog, EachActionTakesItsFormAndOnlyItsControls) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  struct Case {
    const char* action;
    ModalForm form;
    std::set<std::string> ids;
    const char* confirm_marker;  // where modal_confirm lies, when a marker
  };
  const Case cases[] = {
      {"expand", ModalForm::CAMP_BOX, {"modal_blocker", "modal_cancel", "modal_confirm"}, "BattleConfirm"},
      {"training_stop", ModalForm::CAMP_BOX, {"modal_blocker", "modal_cancel", "modal_confirm"}, "BattleConfirm"},
      {"dungeon_retreat", ModalForm::DUNGEON_BOX, {"modal_blocker", "modal_cancel", "modal_confirm"}, "BattleConfirm"},
      {"shop_refresh", ModalForm::REFRESH_BOX, {"modal_blocker", "modal_cancel", "modal_confirm"}, "BattleConfirm"},
      {"drink", ModalForm::TRADE, {"modal_blocker", "modal_cancel", "modal_confirm"}, "TradeConfirm"},
      {"contract_locked", ModalForm::TRADE, {"modal_blocker", "modal_cancel", "modal_locked"}, nullptr},
      {"contract_view", ModalForm::TRADE, {"modal_blocker", "modal_cancel"}, nullptr},
      {"blocking_notice", ModalForm::BLOCKING_NOTICE, {"modal_blocker"}, nullptr},
      {"information", ModalForm::CONTENT, {"modal_blocker", "information_surface", "modal_cancel"}, nullptr},
      {"privacy", ModalForm::CONTENT, {"modal_blocker", "information_surface", "modal_cancel", "modal_confirm"}, nullptr},
      {"teacher_departure", ModalForm::CONTENT, {"modal_blocker", "information_surface", "modal_confirm"}, nullptr},
      {"rune_delete", ModalForm::RUNE, {"modal_blocker", "modal_cancel", "modal_confirm"}, nullptr},
      {"quest_start", ModalForm::QUEST, {"modal_blocker", "modal_cancel", "modal_confirm"}, nullptr},
      {"permit_info", ModalForm::PERMIT, {"modal_blocker", "modal_apply", "modal_cancel"}, nullptr},
      {"tavern_info", ModalForm::TAVERN_INFO, {"modal_blocker", "modal_cancel"}, nullptr},
      {"lamp_color", ModalForm::LAMP_PICKER,
       {"modal_blocker", "modal_light_0", "modal_light_1", "modal_light_2", "modal_light_3", "modal_light_4",
        "modal_light_5", "modal_light_6", "modal_light_7"},
       nullptr},
      {"leaderboard_picker", ModalForm::LEADERBOARD,
       {"modal_blocker", "modal_board_tower", "modal_board_hero_damage", "modal_board_team_dps", "modal_board_wealth",
        "modal_board_team_damage", "modal_board_battle_likes", "modal_board_arena_pvp", "modal_board_arena_pve",
        "modal_cancel"},
       nullptr},
      {"wish_donate", ModalForm::GENERIC, {"modal_blocker", "modal_cancel", "modal_confirm", "modal_close"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(modal_form(c.action, true), c.form);
    s.show_dialog("标题", "内容", c.action);
    EXPECT_EQ(controls(s), c.ids) << "the screen's own controls are gone while it is open";
    // The marker is null where the form has no confirm button or places it in some other way;
    // several of those places are checked after the loop.
    if (c.confirm_marker) {
      EXPECT_EQ(s.button_rects.at("modal_confirm"), marker(s, c.confirm_marker));
    }
    s.close_modal();
  }
  EXPECT_TRUE(controls(s).count("nav_0")) << "closing brings the screen's controls back";
  // Outside the live game the content and trade forms do not exist.
  EXPECT_EQ(modal_form("information", false), ModalForm::GENERIC);
  EXPECT_EQ(modal_form("drink", false), ModalForm::GENERIC);
  // Fixed rectangles of the forms.
  s.show_dialog("", "", "rune_delete", 5);
  EXPECT_EQ(s.button_rects.at("modal_confirm"), ModalView::ITEM_SELL);
  s.show_dialog("", "", "wish_cancel");
  EXPECT_EQ(s.button_rects.at("modal_close"), ModalView::GENERIC_CLOSE);
  s.show_dialog("", "", "lamp_color", 0);
  // The lamp buttons are 54 apart, so the eighth starts at 169.5 + 378 = 547.5.
  EXPECT_EQ(s.button_rects.at("modal_light_7"), (Rect{169.5 + 54 * 7, 680, 33, 48}));
  s.show_dialog("", "", "leaderboard_picker");
  // The boards are stacked 70 apart and wealth is the fourth, at 368.5 + 210 = 578.5. The cancel
  // button follows the eight boards with 13 more, at 368.5 + 560 + 13 = 941.5.
  EXPECT_EQ(s.button_rects.at("modal_board_wealth"), (Rect{144.5, 368.5 + 70 * 3, 461, 55}));
  EXPECT_EQ(s.button_rects.at("modal_cancel"), (Rect{144.5, 368.5 + 70 * 8 + 13, 461, 55}));
}

TEST(Dialog, OpeningKeepsTheOpenersKeysAndRenewsTheRecord) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.audio.ui_sound_log.clear();
  // The extra record repeats the title, message, action and index with other values. The arguments
  // must win over these, while a key of the opener's own such as owner is kept.
  s.show_dialog("甲", "乙", "close", 4,
                Value{{"title", "假"}, {"action", "expand"}, {"index", 9}, {"message", "假"}, {"owner", "x"}});
  EXPECT_EQ(get_text(s.modal, "title"), "甲");
  EXPECT_EQ(get_text(s.modal, "message"), "乙");
  EXPECT_EQ(get_text(s.modal, "action"), "information") << "an unnamed action is an information card";
  EXPECT_EQ(get_int(s.modal, "index"), 4);
  EXPECT_EQ(get_text(s.modal, "owner"), "x");
  ASSERT_FALSE(s.audio.ui_sound_log.empty());
  EXPECT_EQ(get_int(s.audio.ui_sound_log.back(), "event"), 2002);
  // The token identifies one opening. Comparing contents could not tell a dialog from an identical
  // one that replaced it.
  const int64_t first = s.modal_token;
  s.show_dialog("甲", "乙", "close", 4);
  EXPECT_NE(s.modal_token, first) << "the same contents are another opening";
  // Closing with none open only rebuilds.
  s.close_modal();
  s.close_modal();
  EXPECT_FALSE(s.modal_open());
  // A blocking notice cannot be tapped away; only its owner closes it.
  s.show_blocking_notice("云存档", "正在同步", "cloud_save");
  EXPECT_EQ(get_text(s.modal, "owner"), "cloud_save");
  // One tap lands high on the screen and one at its centre, so neither the surroundings nor the
  // notice itself may close it.
  test::tap(rig, {375, 200});
  test::tap(rig, {375, 667});
  EXPECT_TRUE(s.modal_open());
}

// Confirms several actions straight through the router and checks that each one ends as listed
// without spending gold or leaving the screen. The rune and sale dialogs stay open because a plain
// confirm is not a completed hold.
TEST(Dialog, ConfirmRouterClosesFirstAndReportsRefusals) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  struct Case {
    const char* action;
    bool stays_open;
    const char* toast;  // empty: no toast expected
  };
  const Case cases[] = {
      // Training is not running: the stop is refused with the model's error.
      {"training_stop", false, "*"},
      // A new game cannot pay for the expansion: notice 26, nothing paid.
      {"expand", false, "金币不足"},
      {"rune_delete", true, ""},
      {"item_sale", true, ""},
      {"information", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // The toast, its remaining time and the queue are all reset, so that a message from the case
    // before cannot pass for this one's.
    s.notices.toast.clear();
    s.notices.toast_left = 0;
    s.notices.toast_queue = Value::array();
    const double gold = s.model->gold;
    s.show_dialog("", "", c.action, 3);
    s.confirm_modal();
    EXPECT_EQ(s.modal_open(), c.stays_open);
    EXPECT_EQ(s.screen, "adventure");
    EXPECT_EQ(s.model->gold, gold);
    rig.frames(1);
    // The star means that the toast must exist and repeat the model's last error, without fixing
    // the words here.
    if (std::string(c.toast) == "*") {
      EXPECT_FALSE(s.notices.toast.empty());
      EXPECT_EQ(s.notices.toast, s.model->last_error);
    } else {
      EXPECT_EQ(s.notices.toast, c.toast);
    }
    s.close_modal();
  }
}

// Checks the page split at its boundary, turning pages past both ends, and a report whose number
// of pages comes from its rewards and not from its text.
TEST(Dialog, TextPagesSplitAtEightLinesAndClamp) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  auto lines = [](int n) {
    std::string out;
    // The line break goes in front of each line but the first, so n lines do not end with an empty
    // extra one.
    for (int i = 0; i < n; ++i) out += (i ? "\n" : "") + std::string("第") + std::to_string(i) + "行";
    return out;
  };
  s.show_dialog("标题", lines(8), "wish_donate");
  ModalView::PageLayout one = s.interface->overlay->modal_layout();
  EXPECT_EQ(one.pages, 1);
  EXPECT_EQ(one.lines.size(), 8u);
  EXPECT_FALSE(s.find_hit("modal_text_next")) << "one page has no page buttons";

  s.show_dialog("标题", lines(9), "wish_donate");
  ModalView::PageLayout first = s.interface->overlay->modal_layout();
  EXPECT_EQ(first.pages, 2);
  EXPECT_EQ(first.lines.size(), 7u);
  EXPECT_DOUBLE_EQ(first.nav_y, 842);
  s.interface->overlay->modal_text_page(-1);
  EXPECT_EQ(s.interface->overlay->modal_layout().page, 0) << "上段 on the first page changes nothing";
  test::click(rig, "modal_text_next");
  ModalView::PageLayout second = s.interface->overlay->modal_layout();
  EXPECT_EQ(second.page, 1);
  EXPECT_EQ(second.lines, (std::vector<std::string>{"第7行", "第8行"}));
  s.interface->overlay->modal_text_page(1);
  EXPECT_EQ(s.interface->overlay->modal_layout().page, 1) << "下段 on the last page changes nothing";

  // An offline report: 3 lines of text (15 characters each) and 10 rewards.
  Value rewards = Value::array();
  for (int i = 0; i < 10; ++i) rewards.push_back(Value{{"id", i}});
  // 45 characters at 15 a line make 3 lines, which fit on one page. The ten rewards fill seven
  // cells and then three, and that is what makes two pages.
  s.show_dialog("", std::string(45, 'a'), "offline_claim", -1, Value{{"rewards", rewards}});
  ModalView::PageLayout report = s.interface->overlay->modal_layout();
  EXPECT_EQ(report.pages, 2);
  EXPECT_EQ(report.lines.size(), 3u);
  EXPECT_TRUE(s.find_hit("modal_offline_reward_6"));
  s.interface->overlay->modal_text_page(1);
  EXPECT_EQ(s.interface->overlay->modal_layout().lines, report.lines) << "the text stays on its last page";
  // Page 2 holds rewards 8 to 10: only three cells respond.
  EXPECT_TRUE(s.find_hit("modal_offline_reward_2"));
  EXPECT_FALSE(s.find_hit("modal_offline_reward_3"));
  EXPECT_TRUE(s.find_hit("modal_offline_reward_2")->options.reward_icon);
}

// Frames of the given length until `seconds` have passed; the number of
// frames it took for the dialog to close.
int hold_frames(ShellRig& rig, MainScene& s, double frame, int limit) {
  // Counts from 1, so the result is the number of frames run including the one that closed the
  // dialog. A result of -1 means that it was still open at the limit.
  for (int i = 1; i <= limit; ++i) {
    rig.frames(1, frame);
    if (!s.modal_open()) return i;
  }
  return -1;
}

// Measures how many frames of 0.1 s a held button needs before the dialog closes by itself.
TEST(Dialog, HoldCompletesInWholeTenths) {
  struct Case {
    double hold;
    int frames;  // of 0.1 s each
  };
  // A hold of 1.25 s ends in the middle of a step and needs 13 frames. One of 1.0 s must take
  // exactly 10, although adding 0.1 ten times in floating point comes out just under 1.
  for (Case c : {Case{1.25, 13}, Case{1.0, 10}}) {
    SCOPED_TRACE(c.hold);
    ShellRig rig;
    MainScene& s = test::camp(rig);
    set_hold_time(s, c.hold);
    // The dialog's index becomes the token of the hold, which is how the test sees that the press
    // started it.
    s.show_dialog("", "", "rune_delete", 77, Value{{"rune_id", 1}});
    // The press is sent without a release, so the button counts as held through the frames that
    // follow.
    s.handle_input(test::mouse(s, test::control_centre(s, "modal_confirm"), true));
    ASSERT_EQ(s.destructive_hold.token(), 77);
    EXPECT_EQ(hold_frames(rig, s, 0.1, 30), c.frames);
    // A token of 0 means that no hold is under way.
    EXPECT_EQ(s.destructive_hold.token(), 0);
  }
}

// Uses a real rune and lets go of the button after a moment, so the check covers the stored rune
// as well as the hold.
TEST(Dialog, AnEarlyReleaseOnTheRuneCardHintsAndDeletesNothing) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  const int64_t token = Team::add_rune(*s.model, 1);
  ASSERT_GT(token, 0);
  const int64_t runes = Team::rune_count(*s.model);
  s.show_dialog("", "", "rune_delete", token, Value{{"rune_id", 1}});
  Vec2 at = test::control_centre(s, "modal_confirm");
  s.notices.toast_queue = Value::array();
  s.notices.toast.clear();
  s.notices.toast_left = 0;
  // Press and release are sent with frames of 0.1 s, which keeps the hold far from complete.
  test::send(rig, {test::mouse(s, at, true)}, 0.1);
  test::send(rig, {test::mouse(s, at, false)}, 0.1);
  EXPECT_TRUE(s.modal_open());
  EXPECT_EQ(s.destructive_hold.token(), 0);
  rig.frames(1);
  EXPECT_EQ(Team::rune_count(*s.model), runes) << "the rune is still there";
  EXPECT_EQ(s.model->rune_tokens[0], token);
  const std::string hint = Messages::render(*s.model, 71, Value::array({s.destructive_hold.time()}));
  // Without this check an empty hint would equal an empty toast and the comparison below would
  // prove nothing.
  ASSERT_FALSE(hint.empty());
  EXPECT_EQ(s.notices.toast, hint) << "notice 71 tells the player to hold";
}

// Starts the same hold three times on a fresh scene and interrupts it in a different way each
// time. In each case the hold must be dropped at once and must not finish later.
TEST(Dialog, HoldIsCancelledByDraggingOffASecondTouchOrAnotherDialog) {
  struct Case {
    const char* name;
    std::function<void(ShellRig&, MainScene&)> interrupt;
  };
  const Case cases[] = {
      {"drag off", [](ShellRig& rig, MainScene& s) {
         test::send(rig, {test::drag_to(s, test::control_centre(s, "modal_confirm"), {600, 1000})});
       }},
      {"second touch", [](ShellRig& rig, MainScene&) {
         // Two fingers with different ids are down in the same batch, both away from the button.
         test::send(rig, {TouchEvent{1, true, {10, 10}, false}, TouchEvent{2, true, {20, 20}, false}});
       }},
      {"replaced dialog", [](ShellRig&, MainScene& s) { s.show_dialog("", "", "rune_delete", 77); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRig rig;
    MainScene& s = test::camp(rig);
    s.show_dialog("", "", "rune_delete", 77, Value{{"rune_id", 1}});
    s.handle_input(test::mouse(s, test::control_centre(s, "modal_confirm"), true));
    ASSERT_EQ(s.destructive_hold.token(), 77);
    c.interrupt(rig, s);
    EXPECT_EQ(s.destructive_hold.token(), 0);
    // Three seconds of frames pass with no release after the press, which gives a hold that had
    // survived the chance to finish.
    rig.frames(30, 0.1);
    EXPECT_TRUE(s.modal_open()) << "nothing was deleted";
  }
}

// Checks the size and place of a content card and which taps close it.
TEST(Dialog, ContentCardGeometry) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  s.show_dialog("说明", "一行", "information");
  Rect panel = s.interface->overlay->modal_layout().panel;
  EXPECT_DOUBLE_EQ(panel.h, 260);
  // On the 1334 high canvas a card of 260 starts at (1334 - 260) / 2 = 537.
  EXPECT_DOUBLE_EQ(panel.y, std::round((1334 - 260) / 2.0)) << "centred";
  // Only information and equipment cards close on a tap outside.
  test::tap(rig, {375, 60});
  EXPECT_FALSE(s.modal_open());
  // A music card is a content card too, yet a tap at the same place outside leaves it open.
  s.show_dialog("", "一行", "music", 0);
  test::tap(rig, {375, 60});
  EXPECT_TRUE(s.modal_open());
  // A tap on the card itself never closes it.
  s.show_dialog("说明", "一行", "information");
  test::tap(rig, {panel.x + 20, panel.y + 20});
  EXPECT_TRUE(s.modal_open());
  // The privacy text is long; its card stops at 920.
  std::string policy;
  for (int i = 0; i < 80; ++i) policy += "本游戏尊重并保护所有玩家的个人隐私。\n";
  s.show_dialog("隐私政策", policy, "privacy");
  EXPECT_LE(s.interface->overlay->modal_layout().panel.h, 920);
}

// Starts the game twice with a damaged layout file. Start-up has to end without a model, show the
// player a plain message, and leave the marker's name in the log.
TEST(Dialog, StartUpStopsOnAMissingOrStrayMarker) {
  // The first layout has no markers at all. In the second BattleConfirm starts at 700 and is 206
  // wide, so it ends at 906, beyond the 750 wide canvas.
  for (const char* bad : {R"({"ModalView": {}})",
                          R"({"ModalView": {"BattleCancel": [148, 760, 206, 55], "BattleConfirm": [700, 760, 206, 55],
                              "TradeCancel": [1,1,1,1], "TradeConfirm": [1,1,1,1], "TradeDismiss": [1,1,1,1],
                              "WideDismiss": [1,1,1,1]}})"}) {
    test::TempDir data;
    // The data folder is copied first and the layout is overwritten in the copy, which leaves the
    // shared test data as it was.
    std::filesystem::copy(test::data_dir(), data.path(), std::filesystem::copy_options::recursive);
    std::ofstream(data.path() / "ui_layout.json", std::ios::trunc) << bad;
    ShellRig rig;
    // The files have to be exchanged before the start, because start-up is what reads and checks
    // the layout.
    rig.files = LocalFiles(data.str(), rig.user.str());
    MainScene& s = rig.start();
    EXPECT_FALSE(s.model);
    EXPECT_EQ(s.stop_message(), "游戏数据文件「ui_layout.json」已损坏，游戏无法启动。请重新安装游戏后再试。");
    // The marker's name may appear in either of the two logs, so both are searched and one match
    // is enough.
    bool named = false;
    for (const std::string& line : rig.errors) named |= line.find("ModalView/") != std::string::npos;
    for (const std::string& line : rig.lines) named |= line.find("ModalView/") != std::string::npos;
    EXPECT_TRUE(named) << "the log names the marker";
  }
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Joins the painted lines with a bar after each. The bar lets a caller search for a text that ends
// its line, as with the title below, without matching the same words inside a longer sentence.
std::string drawn_text(test::ShellRig& rig) {
  std::string shown;
  for (const std::string& line : rig.canvas.texts()) shown += line + "|";
  return shown;
}

// The real scene, fed pointer and back events: the boxes the camp already
// opens paint their text and buttons and answer both.
TEST(DialogScene, ExpansionAndTrainingStopBoxesPaintAndAnswer) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  s.show_dialog("扩建酒馆", "要扩建酒馆吗？", "expand");
  rig.frames(30);
  std::string shown = drawn_text(rig);
  EXPECT_NE(shown.find("要扩建酒馆吗？"), std::string::npos) << shown;
  EXPECT_NE(shown.find("取消"), std::string::npos);
  EXPECT_NE(shown.find("确定"), std::string::npos);
  EXPECT_EQ(shown.find("扩建酒馆|"), std::string::npos) << "the camp box shows no title";
  test::click(rig, "modal_cancel");
  EXPECT_FALSE(s.modal_open());

  // The running state is set by hand, so that the back event has a training to ask about.
  s.model->training["state"] = "running";
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  ASSERT_EQ(get_text(s.modal, "action"), "training_stop");
  rig.frames(30);
  shown = drawn_text(rig);
  EXPECT_NE(shown.find("确定"), std::string::npos) << shown;
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  EXPECT_FALSE(s.modal_open()) << "back closes the box";
  s.show_dialog("", "结束训练吗？", "training_stop");
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  // The faked session ended by itself meanwhile: the box's answer is the
  // model's refusal, shown to the player (after the end's own toast).
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.model->last_error, "当前没有正在进行的训练");
  // The refusal may already be showing or still be waiting behind another toast, so the queue is
  // searched as well.
  bool told = s.notices.toast == s.model->last_error;
  for (const Value& t : s.notices.toast_queue) told |= get_text(t, "text") == s.model->last_error;
  EXPECT_TRUE(told) << s.notices.toast;
}

}  // namespace
}  // namespace tovel

#include "TitleRig.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "base/NumberText.hpp"
#include "model/TextFormat.hpp"
#include "party/views/PartyScreenState.hpp"

namespace tovel {
namespace {

using test::clear_toasts;
using test::notice_sounded;

// A stored item of the first table row whose category is in [low, high].
int64_t give_item(MainScene& s, int64_t low, int64_t high) {
  RuntimeState& m = *s.model;
  // Table rows count from 1, so the last row number equals the table size. Rows that give an empty
  // item are passed over. Each call finds the same row for the same range, but gives the stored
  // item an identity of its own.
  for (int64_t row = 1; row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()); ++row) {
    Value item = Gear::item(m, row);
    if (item.empty()) continue;
    const int64_t category = Gear::category(m, item);
    if (category < low || category > high) continue;
    Gear::assign_identity(m, item);
    const int64_t iid = get_int(item, "iid");
    m.inventory.push_back(std::move(item));
    return iid;
  }
  // Reports the failure and goes on, since a function that returns a value cannot use ASSERT. The
  // caller then gets 0 instead of an iid.
  ADD_FAILURE() << "no item of category " << low << "-" << high;
  return 0;
}

// Sends each action an index that matches nothing. The dialog must close, the gold must stay, and
// the model's reason must be shown.
TEST(DialogRouter, TradeRecruitStaffAndMusicRefusalsToastTheModelsError) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  struct Case {
    const char* action;
    int64_t index;
    const char* error;  // empty: whatever the model said
  };
  const Case cases[] = {
      {"contract", 99999, "合同不存在"},
      {"drink", 99999, "请先签订相应的供应商合同"},
      {"unstock", 99999, "该酒类未在出售"},
      {"recruit", 99999, "这位客人已经离开或加入队伍"},
      {"staff_dismiss", 99999, ""},
      {"music", 99999, ""},
      {"dispatch_send", 99999, "只有小队中的勇者可以派遣"},
      {"shop", 99999, "商品已经售出或刷新"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    clear_toasts(s);
    const double gold = s.model->gold;
    s.show_dialog("", "", c.action, c.index);
    s.confirm_modal();
    EXPECT_FALSE(s.modal_open()) << "closed before the operation";
    EXPECT_EQ(s.screen, "adventure");
    EXPECT_EQ(s.model->gold, gold);
    // Two of the cases leave the text open; for them it is enough that the toast repeats the
    // model's error.
    if (*c.error) {
      EXPECT_EQ(s.model->last_error, c.error);
    }
    // reported_error holds the error already told to the player. If it matches the model's last
    // error, the next frame has nothing new to announce.
    EXPECT_EQ(s.reported_error, s.model->last_error) << "toasted once, not again by the frame loop";
    rig.frames(1);
    EXPECT_EQ(s.notices.toast, s.model->last_error);
  }
}

// Takes one contract and one drink through signing, stocking and unstocking, in the order the
// rules need: the contract is what brings the drink into the list.
TEST(DialogRouter, SignStockAndUnstockReportWithTheirNotices) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Old notices are cleared before the dialog opens and one frame runs after it closes, so the
  // checks that follow each call read the notices of that call.
  auto confirm = [&](const char* action, int64_t index) {
    clear_toasts(s);
    s.show_dialog("", "", action, index);
    s.confirm_modal();
    EXPECT_FALSE(s.modal_open());
    rig.frames(1);
  };
  m.gold = 0;
  confirm("contract", 0);
  EXPECT_TRUE(notice_sounded(s, 26)) << "short of gold: notice 26";
  m.gold = 100000;
  confirm("contract", 0);
  ASSERT_EQ(m.owned_contracts, std::vector<int64_t>{0}) << m.last_error;
  EXPECT_NE(s.notices.toast.find(TextFormat::localized(m.data(), 0, "3_签约配置表_Table", 1)), std::string::npos) << s.notices.toast;
  EXPECT_FALSE(notice_sounded(s, 37)) << "silent";

  std::vector<int64_t> drinks;
  for (const auto& [key, entry] : m.drinks.items()) {
    if (!get_bool(entry, "active")) drinks.push_back(parse_int_strict(key).value_or(-1));
  }
  ASSERT_FALSE(drinks.empty());
  const int64_t drink = drinks.front();
  // Drinks are numbered from 0 and their name rows from 1, so drink 4 has its name in row 5. The
  // contract above follows the same rule, with 0 and row 1.
  const std::string name = TextFormat::localized(m.data(), 0, "3_酒吧商品配置表_Table", drink + 1);
  confirm("drink", drink);
  // Counting, and not just searching, also catches a drink that was put on sale twice.
  EXPECT_EQ(std::count(m.stocked.begin(), m.stocked.end(), drink), 1) << m.last_error;
  EXPECT_NE(s.notices.toast.find(name), std::string::npos) << s.notices.toast;
  confirm("unstock", drink);
  EXPECT_EQ(std::count(m.stocked.begin(), m.stocked.end(), drink), 0);
  EXPECT_FALSE(notice_sounded(s, 36)) << "silent";
  EXPECT_NE(s.notices.toast.find(name), std::string::npos) << s.notices.toast;
  // Unstocking it again: the trade card is already closed, the error toasts.
  confirm("unstock", drink);
  EXPECT_EQ(s.notices.toast, "该酒类未在出售");
  EXPECT_TRUE(m.checkpoint());
}

// Puts an item on a warrior, fills the warehouse, and tries to take the item off before and after
// one place is freed.
TEST(DialogRouter, UnequippingIntoAFullWarehouseKeepsTheCardOpen) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const int64_t iid = give_item(s, 11, 17);
  int64_t uid = 0;
  for (const Value& member : m.members) {
    // The kind is tested first, so equip is tried on warriors only. The first one who accepts the
    // item becomes the wearer.
    if (get_int(member, "kind") == 1 && Gear::equip(m, iid, get_int(member, "uid"))) {
      uid = get_int(member, "uid");
      break;
    }
  }
  ASSERT_NE(uid, 0) << m.last_error;
  int64_t slot = -1;
  const Value& worn = Gear::slots(m, uid);
  for (size_t i = 0; i < worn.size(); ++i) {
    // The slot is found by the item's iid, so the test does not depend on which slot this category
    // goes into.
    if (get_int(worn[i], "iid") == iid) slot = static_cast<int64_t>(i);
  }
  ASSERT_GE(slot, 0);
  // The dialog's index names the slot alone. The member it belongs to comes from this screen
  // state, which must be set before the card opens.
  s.state<PartyScreenState>().pending_target = uid;
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m)) give_item(s, 1, 99);

  clear_toasts(s);
  s.show_dialog("", "", "equipment_manage", slot);
  ASSERT_TRUE(s.find_hit("modal_confirm")) << "the primary takes the item off";
  ASSERT_TRUE(s.find_hit("equipment_change"));
  EXPECT_DOUBLE_EQ(s.find_hit("modal_cancel")->rect.y, s.find_hit("modal_confirm")->rect.y + 74)
      << "the cancel sits one row lower";
  test::click(rig, "modal_confirm");
  EXPECT_TRUE(s.modal_open()) << "the card stays to try again";
  EXPECT_TRUE(notice_sounded(s, 55));
  // The refused move must leave the item where it was, not halfway between the slot and the
  // warehouse.
  EXPECT_EQ(get_int(Gear::slots(m, uid)[static_cast<size_t>(slot)], "iid"), iid);

  // Frees exactly one place, which is all the item needs. The card is still open, so the same
  // button is used again without reopening it.
  m.inventory.erase(m.inventory.begin());
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(Gear::index_of(m, iid) >= 0, true) << "back in the warehouse";
  EXPECT_FALSE(notice_sounded(s, 57)) << "notice 57 is silent";
  rig.frames(1);
  EXPECT_FALSE(s.notices.toast.empty());
  EXPECT_TRUE(m.checkpoint()) << "the save takes the state the card left";
}

// Tries the sell button in its two ways: a tap that leads to a confirmation, and a hold that sells
// without one.
TEST(DialogItemCard, ATapOnSellOpensTheSaleAndAFullHoldSellsAtOnce) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const int64_t iid = give_item(s, 11, 17);
  // The card is opened by position in the bag but remembers the item's iid, which the checks below
  // use to see whether it was sold.
  const int64_t at = Gear::index_of(m, iid);
  s.equipment_view()->item_dialog(at);
  ASSERT_EQ(get_text(s.modal, "action"), "item_actions");
  EXPECT_EQ(get_int(s.modal, "index"), iid);
  ASSERT_TRUE(s.find_hit("item_sell"));
  EXPECT_TRUE(s.reading_panel && !s.reading_panel->rows().empty()) << "the item's rows show";
  const Rect panel = s.interface->overlay->modal_layout().panel;
  // The close box is 48 wide and starts 61 from the right edge of the panel, which leaves 13
  // beside it.
  EXPECT_EQ(s.find_hit("modal_cancel")->rect, (Rect{panel.x + panel.w - 61, panel.y + 8, 48, 48}));

  // A short tap: the sale confirmation, nothing sold.
  test::click(rig, "item_sell");
  ASSERT_EQ(get_text(s.modal, "action"), "item_sale");
  EXPECT_NE(get_text(s.modal, "message").find("可获得"), std::string::npos);
  EXPECT_GE(Gear::index_of(m, iid), 0);
  // Its confirm button sells only by holding.
  test::click(rig, "modal_confirm");
  EXPECT_TRUE(s.modal_open());
  EXPECT_GE(Gear::index_of(m, iid), 0);

  // A full hold on the card's sell button sells on the frame it completes.
  s.equipment_view()->item_dialog(at);
  const double gold = m.gold;
  clear_toasts(s);
  s.handle_input(test::mouse(s, test::control_centre(s, "item_sell"), true));
  ASSERT_EQ(s.destructive_hold.token(), iid);
  int frames = 0;
  // Runs until the dialog closes, with 40 frames or four seconds as the limit, so that a hold that
  // does not finish ends in a failed check.
  while (s.modal_open() && frames < 40) {
    rig.frames(1, 0.1);
    ++frames;
  }
  // Rounds the hold time up to whole frames: 1.25 s would give 12.5 and so 13. The small
  // subtraction keeps a quotient that lies a hair above a whole number from costing a frame too
  // many.
  EXPECT_EQ(frames, static_cast<int>(std::ceil(m.constant(59) / 0.1 - 1e-9)));
  EXPECT_LT(Gear::index_of(m, iid), 0);
  EXPECT_GT(m.gold, gold);
  EXPECT_FALSE(notice_sounded(s, 54)) << "the sale notice is silent";
  // The button is let go at the centre of the screen after the sale, when no dialog is left to
  // receive it.
  s.handle_input(test::mouse(s, {375, 667}, false));
  EXPECT_FALSE(s.modal_open()) << "the release after the hold does nothing more";
  EXPECT_TRUE(m.checkpoint());
}

// Presses the same button on a piece of gear and on a supply. The gear must still be in the bag
// afterwards, while the supply is put to use.
TEST(DialogItemCard, ThePrimaryButtonUsesSuppliesAtOnceAndLeavesGearToTheTargetScreen) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Gear: the wearer is chosen elsewhere; nothing is used here.
  const int64_t sword = give_item(s, 11, 17);
  s.equipment_view()->item_dialog(Gear::index_of(m, sword));
  ASSERT_TRUE(s.find_hit("item_primary"));
  EXPECT_EQ(s.find_hit("item_sell")->rect.w, 206) << "sell shares the row with the primary";
  clear_toasts(s);
  test::click(rig, "item_primary");
  EXPECT_FALSE(s.modal_open());
  EXPECT_GE(Gear::index_of(m, sword), 0);
  // A supply used from the bag: the card closes and the item's use runs,
  // taking the item or saying why not.
  const int64_t supply = give_item(s, 4, 10);
  s.equipment_view()->item_dialog(Gear::index_of(m, supply));
  ASSERT_TRUE(s.find_hit("item_primary"));
  clear_toasts(s);
  const size_t before = m.inventory.size();
  test::click(rig, "item_primary");
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  // What the supply does is left open: fewer items in the bag, a toast or a banner each shows that
  // the press had a visible result.
  EXPECT_TRUE(m.inventory.size() < before || !s.notices.toast.empty() || !s.notices.source_banner.empty())
      << m.last_error;
  EXPECT_TRUE(m.checkpoint());
}

TEST(DialogItemCard, AResourceUsedFromTheBagShowsItsBannerWithTheGain) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const int64_t bag = give_item(s, 4, 4);  // a random resource
  s.equipment_view()->item_dialog(Gear::index_of(m, bag));
  // The gain is random, so the gold is noted first and the expected banner is built from the
  // difference: 1000 before and 1250 after would give a text with 250.
  const double gold = m.gold;
  test::click(rig, "item_primary");
  rig.frames(1);
  ASSERT_LT(Gear::index_of(m, bag), 0) << m.last_error;
  const std::string gain = std::to_string(static_cast<int64_t>(m.gold - gold));
  EXPECT_EQ(get_text(s.notices.source_banner, "text"), "获得了" + gain + "金币");
  EXPECT_TRUE(m.checkpoint());
}

// Removes the item behind an open card and then tries the openers with positions that do not
// exist.
TEST(DialogItemCard, ACardWhoseItemIsGoneShowsNoRowsAndOnlyItsCloseBox) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  const int64_t iid = give_item(s, 1, 99);
  s.equipment_view()->item_dialog(Gear::index_of(*s.model, iid));
  s.model->inventory.erase(s.model->inventory.begin() + Gear::index_of(*s.model, iid));
  // The change was made directly in the model, so the scene has to be rebuilt before the card can
  // show it. The sell and primary buttons must then be gone.
  s.rebuild();
  EXPECT_EQ(controls(s), (std::set<std::string>{"modal_blocker", "information_surface", "modal_cancel"}));
  EXPECT_TRUE(s.reading_panel->rows().empty());
  // Openers given a position outside their list do nothing.
  s.close_modal();
  // The size is the first position past the end and -1 the last one before the start, so both
  // edges are covered.
  s.equipment_view()->item_dialog(static_cast<int64_t>(s.model->inventory.size()));
  s.equipment_view()->item_dialog(-1);
  test::market_view(s).list_dialog(99999);
  EXPECT_FALSE(s.modal_open());
}

// Drags the reading panel of the open card upwards by `travel` canvas
// pixels, `motion_ms` after the press, releasing `release_ms` later.
void drag_body(test::ShellRig& rig, MainScene& s, double travel, int64_t motion_ms, int64_t release_ms) {
  // The drag starts in the middle of the panel and moves to a smaller y, which scrolls the text
  // forward. The clock is moved between the events because the speed of the drag follows from the
  // time between them. The release goes straight to the scene, so a caller can look at the glide
  // as it begins.
  const Rect body = s.reading_panel->rect();
  const Vec2 from{body.x + body.w / 2, body.y + body.h / 2};
  const Vec2 to{from.x, from.y - travel};
  test::send(rig, {test::mouse(s, from, true)});
  rig.clock.advance_us(motion_ms * 1000);
  test::send(rig, {test::drag_to(s, from, to)});
  rig.clock.advance_us(release_ms * 1000);
  s.handle_input(test::mouse(s, to, false));
}

// Makes the same quick drag on two long cards. Both must scroll, but the privacy card alone may
// move on after the release.
TEST(DialogScene, PrivacyCardScrollsAndGlidesOtherCardsDoNot) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  std::string policy;
  for (int i = 0; i < 80; ++i) policy += "本游戏尊重并保护所有玩家的个人隐私。\n";
  s.show_dialog("隐私政策", policy, "privacy");
  rig.frames(30);
  ASSERT_TRUE(s.reading_panel && s.reading_panel->visible());
  EXPECT_TRUE(s.reading_panel->inertia_enabled());
  EXPECT_EQ(s.reading_panel->rect(), s.interface->overlay->content_layout().body);
  drag_body(rig, s, 60, 16, 10);
  EXPECT_TRUE(s.reading_panel->gliding());
  const double after_drag = s.reading_panel->offset();
  // One pixel less than the 60 dragged is accepted, to allow for rounding.
  EXPECT_GE(after_drag, 59);
  // Sixty frames are enough for the glide to end. It must have gone more than 100 further than the
  // drag itself.
  rig.frames(60);
  EXPECT_FALSE(s.reading_panel->gliding());
  EXPECT_GT(s.reading_panel->offset(), after_drag + 100);
  EXPECT_TRUE(s.modal_open()) << "scrolling taps nothing";

  // A long information card scrolls by dragging but never glides.
  s.show_dialog("说明", policy, "information");
  rig.frames(30);
  EXPECT_FALSE(s.reading_panel->inertia_enabled());
  EXPECT_EQ(s.reading_panel->offset(), 0) << "a new card starts at the top";
  drag_body(rig, s, 60, 16, 10);
  EXPECT_FALSE(s.reading_panel->gliding());
  EXPECT_GE(s.reading_panel->offset(), 59);
  EXPECT_TRUE(s.modal_open()) << "a drag inside the card is no outside tap";
  s.close_modal();
  EXPECT_FALSE(s.reading_panel->visible());
}

// A new Android player: the privacy card opens on the title by itself,
// scrolls, and its two buttons decide.
TEST(DialogScene, AndroidPrivacyCardScrollsThenAgreeOrRefuse) {
  // Each answer gets a title scene of its own, since refusing ends the game and agreeing changes
  // the stored consent.
  for (bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "同意" : "拒绝");
    test::TitleRig rig;
    rig.android(false);
    rig.bridge.on_call("acceptPrivacy", Value(true));
    MainScene& s = rig.boot();
    s.tap_service.config = Value{{"client_id", "id"}, {"client_token", "token"}};
    // Plays past the opening three seconds and the touch delay, with a tenth of a second to spare,
    // before the card is expected.
    rig.play(3.0 + SourceStartup::START_TOUCH_DELAY + 0.1, 0.2);
    ASSERT_EQ(get_text(s.modal, "action"), "privacy");
    rig.runner->frame(0.1);
    ASSERT_TRUE(s.reading_panel && s.reading_panel->visible());
    // Text shorter than its card could not scroll, and the drag below would then fail for the
    // wrong reason.
    ASSERT_TRUE(s.reading_panel->bar_shown()) << "the shipped policy is longer than its card";
    drag_body(rig, s, 80, 16, 10);
    EXPECT_GT(s.reading_panel->offset(), 0) << "the policy scrolls";
    rig.play(1.0);
    EXPECT_NE(rig.canvas.find_text("同意"), nullptr);
    EXPECT_NE(rig.canvas.find_text("拒绝"), nullptr);
    if (agree) {
      // From here on the platform side reports that consent is given. This has to be set before
      // the tap, so that a question asked while the answer is handled gets the new reply.
      rig.bridge.on_call("hasPrivacyConsent", Value(true));
      test::click(rig, "modal_confirm");
      EXPECT_EQ(rig.bridge.calls_to("acceptPrivacy").size(), 1u) << "consent stored";
      EXPECT_FALSE(s.modal_open());
      rig.play(1.0);
      EXPECT_NE(s.find_hit("tap_title_login"), nullptr) << "the login shows";
      EXPECT_EQ(rig.quits, 0);
    } else {
      test::click(rig, "modal_cancel");
      EXPECT_EQ(rig.quits, 1) << "refusing quits";
    }
  }
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// Writes one line per row and puts a bar in front of the text on the right. A search that starts
// with the bar therefore matches the right-hand column and not the main text.
std::string row_texts(const ModalView::ContentLayout& l) {
  std::string out;
  for (const ContentRow& r : l.rows) out += r.text + (r.right_text.empty() ? "" : "|" + r.right_text) + "\n";
  return out;
}

// Shows a star preview and a gold preview, once with a certain success and once with an even
// chance, and checks that the warning about a failure appears in the second case alone.
TEST(DialogCard, StarAndGoldPreviewsNameTheirRiskOnlyWhenThereIsOne) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  ModalView& view = *s.interface->overlay;
  for (double chance : {1.0, 0.5}) {
    SCOPED_TRACE(chance);
    // The shown percentage comes from chance_units, where 50000 reads as 50% and 25000 as 25%. It
    // stays at 50% in both rounds, while the separate chance value decides about the warning.
    Value plan{{"chance_units", 50000},
               {"capped", false},
               {"contributions", Value::array({Value{{"slot", 0}, {"chance_units", 25000}}})},
               {"ranges", Value{{"3", Value::array({10, 20})}}},
               {"materials", 2},
               {"chance", chance}};
    s.show_dialog("升星", "", "star_preview", -1,
                  Value{{"star_item", Value::object()}, {"star_plan", plan}, {"star_inputs", Value::array()}});
    ModalView::ContentLayout star = view.content_layout();
    const std::string rows = row_texts(star);
    EXPECT_NE(rows.find("成功率 50%"), std::string::npos) << rows;
    EXPECT_NE(rows.find("|+25%"), std::string::npos) << "a material's share on its right";
    EXPECT_NE(rows.find("生命  +10～20"), std::string::npos) << rows;
    // Both sides are booleans, so a warning without a risk fails just as a risk without a warning
    // does.
    EXPECT_EQ(rows.find("失败也会消耗") != std::string::npos, chance < 1) << rows;
    EXPECT_TRUE(star.pending_star) << "the star to be earned is outlined";

    // Here the footer is built from chance itself: 0.5 gives 50% and names level 2 as the one to
    // fall back to, while 1.0 gives 100% and no fallback.
    Value preview{{"mode", "gold_upgrade"},
                  {"plan", Value{{"cost", 300}, {"chance", chance}, {"failed_level", 2}}},
                  {"item", Value::object()}};
    s.show_dialog("", "", "mixer_preview", -1, Value{{"preview", preview}});
    ModalView::ContentLayout gold = view.content_layout();
    EXPECT_EQ(gold.footer_text, chance < 1 ? "成功率50%，失败回退+2" : "成功率100%");
    EXPECT_NE(row_texts(gold).find("费用 300 G"), std::string::npos);
    EXPECT_EQ(controls(s).count("modal_confirm"), 0u) << "a preview only closes";
  }
}

}  // namespace
}  // namespace tovel

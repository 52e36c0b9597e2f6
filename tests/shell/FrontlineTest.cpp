// The frontline roster and its cards, and the offline report window reached
// from the letters book, on the real main scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/ViewSupport.hpp"
#include "shell/ModalView.hpp"
#include "InputSupport.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "camp/Dispatch.hpp"
#include "camp/views/DispatchView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Recruitment.hpp"
#include "model/Messages.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

using test::ShellRig;

std::string action(const MainScene& s) { return get_text(s.modal, "action"); }

// Only m.members is counted, so a warrior drops out of the number once Dispatch::send has put them
// on the frontline roster.
int64_t warriors(const RuntimeState& m) {
  return std::count_if(m.members.begin(), m.members.end(), [](const Value& v) { return get_int(v, "kind") == 1; });
}

// A warrior joins through the tavern and leaves for the front.
int64_t send_recruit(RuntimeState& m) {
  Value guest = Recruitment::generate(m, 1, 0, 0.03);
  // The uid is copied out first, because the guest is moved into m.guests on the next line and
  // can't be relied on afterwards.
  const int64_t uid = get_int(guest, "uid");
  m.guests.push_back(std::move(guest));
  // Set again on every call, so neither this recruit's price nor what earlier ones cost decides
  // whether the recruiting works.
  m.gold = 1e9;
  // EXPECT and not ASSERT: gtest's fatal macros return without a value, which doesn't compile in a
  // function returning int64_t.
  EXPECT_TRUE(m.recruit(uid)) << m.last_error;
  EXPECT_TRUE(Dispatch::send(m, uid)) << m.last_error;
  return uid;
}

// Identity is given in a separate step after the item is built, as callers put many items of the
// same row into one array.
Value new_item(RuntimeState& m, int64_t row = 4) {
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  return item;
}

// A report of `days` away (0: sales only) with `items` waiting.
void add_report(RuntimeState& m, int64_t days, int items, double xp = 0, double gold = 0) {
  // Runs before the fields are written, so that the values below land on top of whatever it sets
  // up.
  WorldTime::initialize(m);
  // The time away is one hour plus whole days: 0 days gives 3600 seconds, 1 day gives 90000. The
  // "items" entry is only a number; the goods themselves go into pending_loot below, and both come
  // from the same argument so that they agree.
  m.world_time["last_report"] = {{"id", 1},      {"seconds", 3600 + days * 86400}, {"days", days},  {"sales", 320},
                                 {"xp", xp},     {"gold", gold},   {"lost", false},   {"advance", false},
                                 {"items", items}, {"date", "2026-01-01"}, {"floor", 2}, {"at_bottom", false},
                                 {"treasure_found", 0}, {"treasure_attempts", 0}};
  // Built as a fresh array and assigned whole, so a second report in the same test replaces the
  // earlier loot instead of adding to it.
  Value waiting = Value::array();
  for (int i = 0; i < items; ++i) waiting.push_back(new_item(m));
  m.world_time["pending_loot"] = waiting;
  m.world_time["unread"] = true;
  m.world_time["next_report_id"] = 2;
}

// Empties the inventory and refills it to capacity minus `free`, so the room left is exact
// whatever was stored before. Anything already in it is lost, so check stored goods before calling
// this. The size is cast to a signed type so that a `free` above the capacity gives an empty
// inventory and not a huge unsigned limit.
void leave_free(MainScene& s, int64_t free) {
  RuntimeState& m = *s.model;
  m.inventory = Value::array();
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m) - free) m.inventory.push_back(new_item(m));
}

// The recorded calls are cleared after the invalidation and before the frame, leaving one frame's
// drawing on the canvas. Without the clear, drawn() could succeed on words from an earlier page.
void repaint(ShellRig& rig) {
  rig.scene().invalidate_ui();
  rig.canvas.clear_calls();
  rig.frames(1);
}

// Matches a whole drawn string, so "120" isn't satisfied by a longer text that contains it;
// drawn_part below is the looser check.
bool drawn(const RecordingCanvas& c, const std::string& text) {
  const auto texts = c.texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool drawn_part(const RecordingCanvas& c, const std::string& part) {
  for (const std::string& t : c.texts())
    if (t.find(part) != std::string::npos) return true;
  return false;
}

// Reward cells painted full, and dimmed, after the window's own panel.
std::pair<int, int> reward_cells(const RecordingCanvas& c) {
  // The last panel call wins, so cells drawn before it are left out. If no panel was drawn, `from`
  // stays 0 and the whole recording is counted.
  size_t from = 0;
  for (size_t i = 0; i < c.calls().size(); ++i)
    if (c.calls()[i].key == "msgbox_3") from = i;
  int full = 0, dim = 0;
  for (size_t i = from; i < c.calls().size(); ++i) {
    const CanvasCall& call = c.calls()[i];
    if (call.key != "iconbg_1") continue;
    (call.color.a > 0.99f ? full : dim) += 1;
  }
  return {full, dim};
}

TEST(Frontline, TheSeventhWarriorIsOnTheSecondPageAndEachCardReadsItsScores) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  std::vector<int64_t> sent;
  for (int i = 0; i < 6; ++i) sent.push_back(send_recruit(m));
  ASSERT_TRUE(m.checkpoint()) << m.last_error;

  test::click(rig, "member_frontline");
  ASSERT_EQ(s.screen, "frontline");
  for (int64_t uid : sent) EXPECT_NE(s.find_hit("frontline_" + std::to_string(uid)), nullptr);
  EXPECT_EQ(s.find_hit("next_page"), nullptr) << "six rows fit one page";
  test::click(rig, "letters_return");
  ASSERT_EQ(s.screen, "adventure");

  sent.push_back(send_recruit(m));
  // A reference into the roster array, read again for the card's title below, so nothing in
  // between may add or remove roster entries.
  Value& unit = m.dispatch["roster"].back();
  unit["attack"] = 1234.56789;
  unit["defense"] = 7.5;
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  test::click(rig, "member_frontline");
  // Pages count from zero: seven warriors at six rows a page make pages 0 and 1.
  EXPECT_EQ(s.popup.max_page(), 1);
  ASSERT_NE(s.find_hit("next_page"), nullptr);
  EXPECT_EQ(s.find_hit("frontline_" + std::to_string(sent.back())), nullptr);
  repaint(rig);
  EXPECT_TRUE(drawn(rig.canvas, "下一页"));
  test::click(rig, "next_page");
  EXPECT_EQ(s.page, 1);
  const std::string row = "frontline_" + std::to_string(sent.back());
  ASSERT_NE(s.find_hit(row), nullptr) << "row 7 on page 2";
  EXPECT_EQ(s.find_hit("frontline_" + std::to_string(sent.front())), nullptr);

  test::click(rig, row);
  ASSERT_TRUE(s.modal_open());
  EXPECT_EQ(get_text(s.modal, "title"), get_text(unit, "name"));
  const std::string card = get_text(s.modal, "message");
  // The newline belongs to the match and proves where the number ends: 1234.56789 must be cut to
  // 1234.568, and 7.5 must not be padded to 7.500.
  EXPECT_NE(card.find("伤害评分 1234.568\n"), std::string::npos) << card;
  EXPECT_NE(card.find("防御评分 7.5\n"), std::string::npos) << "three places at most: " << card;
  EXPECT_NE(card.find("前线服役无法召回小队。"), std::string::npos);
  s.close_modal();

  // A uid not on the roster opens nothing.
  if (auto* view = dynamic_cast<DispatchView*>(s.feature_view("Dispatch"))) view->frontline_dialog(987654);
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(warriors(m), 1) << "the camp kept its own warrior";
}

TEST(OfflineWindow, TenRewardsMakeTwoPagesAndTheSecondShowsThree) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Eight items plus one cell each for experience and gold make the ten rewards; the sales of 320
  // get no cell.
  add_report(m, 1, 8, 120, 450);
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  test::dispatch_view(s).offline_dialog();
  ASSERT_EQ(action(s), "offline_claim");
  ASSERT_EQ(get_array(s.modal, "rewards").size(), 10u);
  const ModalView::PageLayout layout = s.interface->overlay->modal_layout();
  // With the text on a single page, the two pages expected next can only come from the rewards. It
  // also lets the same lines be looked for again after the page is turned.
  ASSERT_LE(layout.lines.size(), 4u) << "the report fits one text page";
  EXPECT_EQ(layout.pages, 2);

  repaint(rig);
  EXPECT_EQ(reward_cells(rig.canvas), std::make_pair(7, 0));
  for (const std::string& line : layout.lines) EXPECT_TRUE(drawn(rig.canvas, line)) << line;
  EXPECT_TRUE(drawn(rig.canvas, "1/2"));
  EXPECT_TRUE(drawn(rig.canvas, "待入库物资 8 件"));
  EXPECT_TRUE(drawn(rig.canvas, "120")) << "the experience cell's count";
  for (int i = 0; i < 7; ++i) EXPECT_NE(s.find_hit("modal_offline_reward_" + std::to_string(i)), nullptr);

  test::click(rig, "modal_text_next");
  repaint(rig);
  // Seven cells a page: 10 - 7 leaves three full ones, and the other four are still painted, but
  // dimmed.
  EXPECT_EQ(reward_cells(rig.canvas), std::make_pair(3, 4));
  EXPECT_TRUE(drawn(rig.canvas, "2/2"));
  for (const std::string& line : layout.lines) EXPECT_TRUE(drawn(rig.canvas, line)) << "the text stays on its last page";
  // Hit names number the cells of the visible page, not the rewards: the tenth reward is cell 2
  // here.
  EXPECT_NE(s.find_hit("modal_offline_reward_2"), nullptr);
  EXPECT_EQ(s.find_hit("modal_offline_reward_3"), nullptr) << "an empty cell takes no press";
}

TEST(OfflineWindow, TheStatusLineSaysWhatMattersMost) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  struct Case {
    const char* name;
    int64_t days;
    int items;
    bool deferred;
    const char* error;
    const char* status;
  };
  // Each case adds something that outranks the one before: sales, then waiting items, then a
  // deferred expedition, then an error. The last case keeps its items and its deferral, so the
  // error has to win over both.
  for (const Case& c : {Case{"sales only", 0, 0, false, "", "售酒收入 320G（已计入）"},
                        Case{"items wait", 1, 3, false, "", "待入库物资 3 件"},
                        Case{"deferred", 1, 3, true, "", "探险收益将在训练或战斗结束后结算。"},
                        Case{"an error", 1, 3, true, "仓库已满", "仓库已满"}}) {
    add_report(m, c.days, c.items, c.days ? 50 : 0);
    // Written in every case, since the model is shared by the loop; an empty object stands for
    // nothing deferred.
    m.world_time["pending_expedition"] = c.deferred ? Value{{"xp", 5}} : Value::object();
    test::dispatch_view(s).offline_dialog();
    // Has to follow offline_dialog, which opens the modal this writes into.
    if (*c.error) s.modal["error"] = c.error;
    repaint(rig);
    EXPECT_EQ(DispatchView::offline_status(s), c.status) << c.name;
    EXPECT_TRUE(drawn(rig.canvas, c.status)) << c.name;
    // A report without days tells only of the sales.
    EXPECT_EQ(get_text(s.modal, "title") == "离线记录", c.days == 0) << c.name;
    // Comparing with == checks both ways: the sales text must appear at zero days and must be
    // absent otherwise.
    EXPECT_EQ(drawn_part(rig.canvas, "离线售酒收入"), c.days == 0) << c.name;
    s.close_modal();
  }
}

TEST(OfflineWindow, FromTheBookItStoresWhatFitsThenTheRest) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Five items against the two free places set next: the first claim stores two and leaves three.
  add_report(m, 1, 5, 30, 0);
  leave_free(s, 2);
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  // Clearing the flag lets the unread report be presented again in the coming frames.
  s.offline_presented = false;
  rig.frames(3);
  ASSERT_EQ(s.screen, "letters") << "the unread report opens the book";

  test::click(rig, "offline_mail_details");
  ASSERT_EQ(action(s), "offline_claim");
  test::clear_toasts(s);
  test::click(rig, "modal_confirm");
  // A partial claim keeps the window open with the same action, so the same button can be pressed
  // again for the rest.
  EXPECT_EQ(action(s), "offline_claim");
  EXPECT_EQ(get_text(s.modal, "error"), "仓库已满，剩余物资已保留。");
  EXPECT_EQ(get_array(m.world_time, "pending_loot").size(), 3u);
  EXPECT_TRUE(test::notice_sounded(s, 55));
  repaint(rig);
  EXPECT_TRUE(drawn(rig.canvas, "仓库已满，剩余物资已保留。"));

  // Ten places are enough for the three items left, so the second confirm empties the loot and
  // closes the window.
  leave_free(s, 10);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(get_array(m.world_time, "pending_loot").empty());
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
  rig.frames(1);
  test::click(rig, "letters_close");
  EXPECT_EQ(s.screen, "adventure");
}

TEST(OfflineMail, TheBookWaitsForALevelUpBurstToPlayOut) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  add_report(m, 0, 0);
  const int64_t uid = get_int(m.members.front(), "uid");
  AuxiliaryEffects::spawn(m, AuxiliaryEffects::BURST, uid, AuxiliaryEffects::camp_point(m, uid));
  // Without a live burst the wait checked below would prove nothing.
  ASSERT_FALSE(get_array(m.auxiliary, "objects").empty());
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  s.offline_presented = false;
  // As many frames as are enough to open the book in the test above, so staying in the camp is due
  // to the burst.
  rig.frames(3);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(s.offline_presented) << "waiting marks nothing";
  // The limit of 600 frames turns a burst that never ends into a failed assertion instead of a
  // hang.
  for (int i = 0; i < 600 && !get_array(m.auxiliary, "objects").empty(); ++i) rig.frames(1);
  ASSERT_TRUE(get_array(m.auxiliary, "objects").empty()) << "the burst ends";
  rig.frames(2);
  EXPECT_EQ(s.screen, "letters");
  EXPECT_TRUE(s.offline_presented);
}

}  // namespace
}  // namespace tovel

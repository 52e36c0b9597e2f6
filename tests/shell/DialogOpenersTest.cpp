// The camp dialogs opened on a rule's record, confirmed through the real
// main scene: shop offers and the refresh, commissions, the permit exam,
// the frontline dispatch and the offline report.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"
#include "party/views/EquipmentView.hpp"
#include "InputSupport.hpp"
#include "party/views/BooksScreenState.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/TavernView.hpp"
#include "base/NumberText.hpp"
#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Recruitment.hpp"
#include "heroes/Team.hpp"
#include "world/WorldTime.hpp"
#include "model/DataRows.hpp"
#include "shell/ModalView.hpp"

namespace tovel {
namespace {

using test::ShellRig;

using test::notice_sounded;

// The toasts and the source banner too.
void clear_toasts(MainScene& s) {
  // Both notice channels are emptied before an action, so that a later check sees what that action
  // caused and not a leftover.
  test::clear_toasts(s);
  s.notices.source_banner = Value::object();
}

// Names the open dialog by the action key of its record, which is how these tests tell one card
// from another.
std::string action(const MainScene& s) { return get_text(s.modal, "action"); }

// Any stored item, so the warehouse can be filled.
void fill_warehouse(MainScene& s, int64_t leave_free = 0) {
  // Adds items until leave_free places remain: with a capacity of 20 and leave_free 4 it stops at
  // 16. It removes nothing, so an inventory already fuller than that stays as it is.
  RuntimeState& m = *s.model;
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m) - leave_free) {
    Value item = Gear::item(m, 4, "preview");
    Gear::assign_identity(m, item);
    m.inventory.push_back(std::move(item));
  }
}

// Frames until the battle arrival has run its course.
void run_arrival(ShellRig& rig, MainScene& s) {
  // One frame runs before the transition flag is first read. The limit of 900 ends the wait even
  // if the transition does not, so a stuck arrival shows up in the caller's screen check and not
  // as a hang.
  rig.frames(1);
  for (int i = 0; i < 900 && s.battle_transition_active(); ++i) rig.frames(1);
  rig.frames(1);
}

// Follows one offer from a wrong number through a refused payment to a purchase, then the refresh
// box through a price change, and last a purchase with no room left.
TEST(DialogOpeners, ShopOfferBuysAndAStaleRefreshPriceAsksAgain) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  ASSERT_TRUE(Commerce::ensure(m)) << m.last_error;
  const Value goods = Commerce::rows(m);
  ASSERT_FALSE(goods.empty());
  // An offer is opened by its row value, not by its place in the list. Adding 100000 gives a value
  // that no offer is expected to have.
  const int64_t uid = get_int(goods[0], "row");

  test::market_view(s).open_shop_offer(uid + 100000);
  EXPECT_FALSE(s.modal_open()) << "no offer, no card";
  test::market_view(s).open_shop_offer(uid);
  ASSERT_EQ(action(s), "shop");
  ASSERT_NE(s.equipment_view()->item_popup_value(), nullptr) << "the card shows the offer's item";
  EXPECT_NE(get_text(s.modal, "message").find(test::market_view(s).shop_price(get_real(goods[0], "price"), 1)), std::string::npos);
  ASSERT_TRUE(s.find_hit("modal_confirm"));

  // The gold is taken away while the card is open, so the refusal has to come from the confirm
  // step and not from the opener.
  m.gold = 0;
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(notice_sounded(s, 26)) << "short of gold: notice 26";

  m.gold = 1e9;
  const size_t held = m.inventory.size();
  test::market_view(s).open_shop_offer(uid);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(m.inventory.size(), held + 1) << m.last_error;
  test::market_view(s).open_shop_offer(uid);
  EXPECT_FALSE(s.modal_open()) << "sold: the offer is gone";

  // The refresh box names its price; the gold moving meanwhile asks again.
  m.gold = 1000000;
  test::market_view(s).open_shop_refresh();
  ASSERT_EQ(action(s), "shop_refresh");
  // The box keeps its quoted price in the index. In both quotes it is a hundredth of the gold
  // held: 10000 of 1000000, then 20000 of 2000000, and paying the second leaves 1980000.
  EXPECT_EQ(get_int(s.modal, "index"), 10000);
  m.gold = 2000000;
  // The batch number shows whether a refresh took place. It must stay the same when the price is
  // merely asked again and grow once the new price is accepted.
  const int64_t batch = get_int(m.progression["shop"], "batch");
  test::click(rig, "modal_confirm");
  ASSERT_EQ(action(s), "shop_refresh") << "reopened at the new price";
  EXPECT_EQ(get_int(s.modal, "index"), 20000);
  EXPECT_EQ(get_int(m.progression["shop"], "batch"), batch);
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(m.gold, 1980000);
  EXPECT_GT(get_int(m.progression["shop"], "batch"), batch);
  EXPECT_FALSE(notice_sounded(s, 130)) << "notice 130 is silent";
  // Silent concerns the sound alone: after a frame the toast still has its text.
  rig.frames(1);
  EXPECT_FALSE(s.notices.toast.empty());

  // A full warehouse: notice 55.
  fill_warehouse(s);
  // The refresh changed the batch, so the row comes from a new reading of the offers and not from
  // the older goods.
  const Value fresh = Commerce::rows(m);
  test::market_view(s).open_shop_offer(get_int(fresh[0], "row"));
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_TRUE(notice_sounded(s, 55));
  EXPECT_EQ(s.reported_error, "仓库已满");
  m.inventory.clear();
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Takes the exam through its states in order: no application, a refused payment, a paid
// application that leaves the exam ready, and the start of the run. Each part relies on the state
// the one before it left.
TEST(DialogOpeners, ThePermitWindowAppliesThenTheExamStartsItsRun) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  m.set_data_value(data_row::HERO_MEDALS, 0);
  test::adventure_view(s).certificate_dialog();
  ASSERT_EQ(action(s), "permit_info");
  ASSERT_TRUE(s.find_hit("modal_apply"));
  test::click(rig, "modal_apply");
  ASSERT_EQ(action(s), "exam_apply");
  const std::string cost = std::to_string(Progression::exam_cost(m));
  EXPECT_NE(get_text(s.modal, "message").find("需要缴纳" + cost + "枚勇者徽章"), std::string::npos)
      << get_text(s.modal, "message");
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(notice_sounded(s, 23)) << "short of badges: notice 23";
  EXPECT_EQ(s.reported_error, "勇者徽章不足");

  // Exactly the cost and nothing to spare, so this also covers the boundary where the payment just
  // succeeds.
  m.set_data_value(data_row::HERO_MEDALS, static_cast<double>(Progression::exam_cost(m)));
  test::adventure_view(s).request_permit_application();
  test::click(rig, "modal_confirm");
  ASSERT_EQ(action(s), "exam_start") << "the window reopens offering the start: " << m.last_error;
  const std::string message = get_text(s.modal, "message");
  EXPECT_NE(message.find(test::adventure_view(s).next_permit_name()), std::string::npos) << message;
  EXPECT_EQ(message.find("许可证许可证"), std::string::npos) << "the permit's name says the word once";
  // Applied already: the application is refused with its banner.
  s.close_modal();
  clear_toasts(s);
  test::adventure_view(s).request_permit_application();
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(notice_sounded(s, 25));

  // The refused second application leaves the exam ready. The window opened here therefore offers
  // the start under modal_confirm, where the first one offered modal_apply.
  test::adventure_view(s).certificate_dialog();
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  run_arrival(rig, s);
  ASSERT_EQ(s.screen, "battle") << m.last_error;
  EXPECT_EQ(get_text(m.dungeon, "mode"), "exam");
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(DialogOpeners, AtTheTopPermitTheApplicationShowsItsBanner) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // A difficulty equal to the number of table rows leaves no higher row to apply for. The exam
  // state is set to ready as well, so the missing start offer is due to the top permit and not to
  // an exam that was not applied for.
  m.set_data_value(data_row::DIFFICULTY, static_cast<double>(m.table(Progression::DIFFICULTY_TABLE).size()));
  m.progression["exam"]["state"] = "ready";
  clear_toasts(s);
  test::adventure_view(s).certificate_dialog();
  EXPECT_EQ(action(s), "permit_info") << "no start offered above the top";
  s.close_modal();
  test::adventure_view(s).request_permit_application();
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(notice_sounded(s, 24));
}

// Opens a commission whose drops need room, fills the warehouse, and follows the two confirms: the
// first leads to the overflow warning, the second starts the run.
TEST(DialogOpeners, ACommissionWarnsWhenItsDropsMayNotFitThenStartsItsRun) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  m.quest_day_ready = true;
  ASSERT_TRUE(Progression::ensure_quests(m)) << m.last_error;
  const Value& board = get_array(m.progression, "quests");
  ASSERT_FALSE(board.empty());
  // A commission that drops something.
  Value quest;
  for (const Value& q : board) {
    // Keeps the first commission whose raw cell 14 is above zero; the null check stops later
    // matches from replacing it. A commission without drops would not bring up the overflow
    // warning.
    if (quest.is_null() && as_real(get(get(q, "raw"), 14)) > 0) quest = q;
  }
  ASSERT_FALSE(quest.is_null()) << "no commission drops an item";
  const int64_t uid = get_int(quest, "uid");
  const Value& raw = get_array(quest, "raw");

  clear_toasts(s);
  test::adventure_view(s).quest_dialog(uid + 100000);
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "委托已不存在");

  test::adventure_view(s).quest_dialog(uid);
  ASSERT_EQ(action(s), "quest_start");
  EXPECT_EQ(get_text(s.modal, "title"), as_text(get(raw, 0)));
  for (int64_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // A reward cell must exist exactly when its text is not empty. Both sides are compared as
    // booleans, so a cell without text fails just as a text without a cell does.
    EXPECT_EQ(s.find_hit("modal_quest_reward_" + std::to_string(i)) != nullptr, !AdventureView::quest_reward(*s.model, raw, i).empty());
  }
  EXPECT_FALSE(AdventureView::quest_reward(*s.model, raw, 2).empty()) << "the badge cell always shows";
  // Back closes the window with the dialog cue.
  s.audio.ui_sound_log.clear();
  rig.clock.advance_us(1000000);
  s.handle_back("keyboard");
  EXPECT_FALSE(s.modal_open());

  // With this much gold the deposit cannot be what stops the start, which leaves the full
  // warehouse as the reason for the second box.
  m.gold = 1e9;
  fill_warehouse(s);
  test::adventure_view(s).quest_dialog(uid);
  test::click(rig, "modal_confirm");
  ASSERT_EQ(action(s), "quest_overflow");
  EXPECT_EQ(get_text(s.modal, "message"), "仓库空间不足，装不下的战利品将寄到邮箱。");
  // The warning carries the commission's uid on, so its own confirm can start the same commission.
  EXPECT_EQ(get_int(s.modal, "index"), uid);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  run_arrival(rig, s);
  ASSERT_EQ(s.screen, "battle") << m.last_error;
  EXPECT_EQ(get_text(m.dungeon, "mode"), "quest");
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

TEST(DialogOpeners, ACommissionThatFitsStartsAtOnceAndARefusalToastsWithTheWindowOpen) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  m.quest_day_ready = true;
  ASSERT_TRUE(Progression::ensure_quests(m)) << m.last_error;
  const int64_t uid = get_int(get_array(m.progression, "quests")[0], "uid");
  // The deposit is fixed at 500 and the gold at 499, one coin short. The first confirm must be
  // refused, and the same open window must work once the gold is there.
  m.progression["quests"][0]["raw"][3] = 500;  // the deposit
  m.gold = 499;
  test::adventure_view(s).quest_dialog(uid);
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  // The arrival wait runs after the refusal too, so a battle that started by mistake would have
  // time to change the screen before it is checked.
  run_arrival(rig, s);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_EQ(s.notices.toast, "金币不足以支付委托保证金");
  EXPECT_EQ(action(s), "quest_start") << "the window stays after a refusal";
  m.gold = 1e9;
  test::click(rig, "modal_confirm");
  run_arrival(rig, s);
  EXPECT_EQ(s.screen, "battle") << m.last_error;
  EXPECT_FALSE(s.modal_open());
}

// Counts the members of kind 1, the ones these tests send out or equip.
int64_t warriors(const RuntimeState& m) {
  int64_t n = 0;
  for (const Value& member : m.members) n += get_int(member, "kind") == 1 ? 1 : 0;
  return n;
}

// A warrior joins through the tavern, as the player would recruit one.
int64_t recruit_warrior(RuntimeState& m) {
  // The uid is read before the guest is moved into the list, since the local value cannot be
  // relied on afterwards. The gold stays at 1e9 for the caller. The result is checked with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  Value guest = Recruitment::generate(m, 1, 0, 0.03);
  const int64_t uid = get_int(guest, "uid");
  m.guests.push_back(std::move(guest));
  m.gold = 1e9;
  EXPECT_TRUE(m.recruit(uid)) << m.last_error;
  return uid;
}

// Brings the team to exactly two warriors, sends the selected one through the dialog, and checks
// that the remaining one cannot be sent.
TEST(DialogOpeners, DispatchSendsTheShownWarriorAndKeepsTheLastOne) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  while (warriors(m) < 2) recruit_warrior(m);
  while (warriors(m) > 2) {
    // One warrior is sent per pass. The break leaves the loop at once because sending changes the
    // member list being walked; the outer loop then counts again.
    for (size_t i = 0; i < m.members.size(); ++i) {
      if (get_int(m.members[i], "kind") == 1) {
        ASSERT_TRUE(Dispatch::send(m, get_int(m.members[i], "uid"))) << m.last_error;
        break;
      }
    }
  }
  int64_t uid = 0;
  std::string name;
  for (const Value& member : m.members) {
    // Takes the first warrior. The name is kept now because the member can no longer be looked up
    // once it has been sent, and the final toast is checked against it.
    if (get_int(member, "kind") == 1 && uid == 0) {
      uid = get_int(member, "uid");
      name = get_text(member, "name");
    }
  }
  s.selection.selected_actor_uid = uid;
  test::dispatch_view(s).dispatch_dialog();
  ASSERT_EQ(action(s), "dispatch_send");
  EXPECT_EQ(get_int(s.modal, "index"), uid);
  EXPECT_NE(get_text(s.modal, "message").find(name), std::string::npos) << get_text(s.modal, "message");
  ASSERT_TRUE(s.find_hit("modal_confirm"));

  // A training started meanwhile: refused with the rule's own words.
  m.training["state"] = "running";
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "请先结束训练或战斗");
  m.training["state"] = "idle";

  // The refusal closed the card, so it is opened again for the second attempt.
  test::dispatch_view(s).dispatch_dialog();
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(m.member_by_uid(uid).empty()) << m.last_error;
  EXPECT_FALSE(notice_sounded(s, 3)) << "notice 3 is silent";
  rig.frames(1);
  EXPECT_NE(s.notices.toast.find(name), std::string::npos) << s.notices.toast;

  // One warrior left: the card offers no dispatch.
  s.selection.selected_actor_uid = 0;
  for (const Value& member : m.members) {
    // One warrior is left, so this selects exactly that one. With the uid of the sent warrior the
    // card could stay shut for another reason.
    if (get_int(member, "kind") == 1) s.selection.selected_actor_uid = get_int(member, "uid");
  }
  test::dispatch_view(s).dispatch_dialog();
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Ten items wait and four places are free. The first successful claim stores 4 and leaves 6, the
// next is refused for lack of room, and the last stores the 6 once the warehouse has been emptied.
TEST(DialogOpeners, TheOfflineReportStoresWhatFitsAndKeepsTheRest) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  Value waiting = Value::array();
  for (int i = 0; i < 10; ++i) {
    Value item = Gear::item(m, 4, "preview");
    Gear::assign_identity(m, item);
    waiting.push_back(std::move(item));
  }
  m.world_time["pending_loot"] = waiting;
  m.world_time["unread"] = true;
  m.world_time["last_report"] = Value{{"id", 1}, {"seconds", 7200}, {"days", 0}, {"sales", 0}, {"xp", 0},
                                      {"gold", 0}, {"items", 10}, {"date", "2026-12-31"}};
  // The waiting items are not part of the inventory, so filling it up to four places leaves room
  // for just four of the ten.
  fill_warehouse(s, 4);

  test::dispatch_view(s).offline_dialog();
  ASSERT_EQ(action(s), "offline_claim");
  EXPECT_EQ(get_array(s.modal, "rewards").size(), 10u);
  EXPECT_TRUE(s.find_hit("modal_text_next")) << "ten cells take two pages";

  m.training["state"] = "running";
  // A running training blocks the claim. The reason goes into the open window's error key, and all
  // ten items go on waiting.
  test::click(rig, "modal_confirm");
  EXPECT_EQ(get_text(s.modal, "error"), "请先处理训练或战斗结果");
  EXPECT_EQ(get_array(m.world_time, "pending_loot").size(), 10u);
  m.training["state"] = "idle";

  clear_toasts(s);
  // Starts the claim from the second page, so that the later check for page 0 shows the window
  // going back to its start when the list shrinks.
  s.modal["text_page"] = 1;
  test::click(rig, "modal_confirm");
  ASSERT_EQ(action(s), "offline_claim") << "the rest still waits";
  EXPECT_EQ(get_array(m.world_time, "pending_loot").size(), 6u);
  // The four stored items bring the warehouse to exactly its capacity, which sets up the refusal
  // tested next.
  EXPECT_EQ(static_cast<int64_t>(m.inventory.size()), Gear::capacity(m));
  EXPECT_EQ(get_text(s.modal, "error"), "仓库已满，剩余物资已保留。");
  EXPECT_EQ(get_int(s.modal, "text_page"), 0);
  EXPECT_EQ(get_array(s.modal, "rewards").size(), 6u);
  EXPECT_TRUE(notice_sounded(s, 55));

  // Full: refused, the window stays with the rule's words.
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(action(s), "offline_claim");
  EXPECT_EQ(get_text(s.modal, "error"), WorldTime::FULL_WAREHOUSE);
  EXPECT_TRUE(notice_sounded(s, 55));

  m.inventory.clear();
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open()) << "everything stored";
  EXPECT_TRUE(get_array(m.world_time, "pending_loot").empty());
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Runs the same opener on three screens. The screen name decides which list a row belongs to and
// so which dialog opens.
TEST(DialogOpeners, ListRowsOpenTheirScreensDialogsAndAnIndexOutsideDoesNothing) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  m.quest_day_ready = true;
  ASSERT_TRUE(Progression::ensure_quests(m)) << m.last_error;
  struct Case {
    const char* screen;
    const char* action;
    int64_t rows;
  };
  const Case cases[] = {
      {"shop", "shop", static_cast<int64_t>(Commerce::rows(m).size())},
      {"quests", "quest_start", static_cast<int64_t>(get_array(m.progression, "quests").size())},
      {"auras", "information", static_cast<int64_t>(Team::aura_rows(m).size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ASSERT_GT(c.rows, 0);
    s.screen = c.screen;
    // The row count itself is the first index outside the list: with 5 rows the valid ones are 0
    // to 4.
    test::market_view(s).list_dialog(c.rows);
    EXPECT_FALSE(s.modal_open());
    test::market_view(s).list_dialog(0);
    EXPECT_EQ(action(s), c.action);
    s.close_modal();
  }
  // The loop ends on the auras screen, so this opens the first aura again, this time to read its
  // message.
  test::market_view(s).list_dialog(0);
  EXPECT_NE(get_text(s.modal, "message").find("来源："), std::string::npos);
}

// Goes through the refresh in four situations: no item, an item but nothing on sale, an item that
// vanishes while the box is open, and finally a refresh that works and spends it.
TEST(DialogOpeners, TheTavernRefreshSpendsItsItemOnlyWhileItIsStillThere) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // Built once from the item's own name and used for both cases of a missing item, so the two
  // texts have to match.
  const std::string missing = "需要背包中存在「" + s.tavern_view()->refresh_item_name() + "」";
  ASSERT_FALSE(s.tavern_view()->refresh_item_name().empty());

  // No refresh item in the bag: said at once, no box.
  clear_toasts(s);
  s.tavern_view()->request_refresh();
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(s.notices.toast, missing);

  Value item = Gear::item(m, Gear::TAVERN_REFRESH_ITEM_ID);
  ASSERT_FALSE(item.empty());
  Gear::assign_identity(m, item);
  const int64_t iid = get_int(item, "iid");
  m.inventory.push_back(item);
  EXPECT_EQ(s.tavern_view()->refresh_item_iid(), iid);
  s.tavern_view()->request_refresh();
  ASSERT_EQ(action(s), "tavern_refresh");
  // The box remembers the item by its iid, which still identifies it if its position in the bag
  // changes.
  EXPECT_EQ(get_int(s.modal, "index"), iid);
  EXPECT_NE(get_text(s.modal, "message").find("「" + s.tavern_view()->refresh_item_name() + "」"), std::string::npos);
  ASSERT_TRUE(s.find_hit("modal_confirm")) << "a content card with its confirm";

  // Nothing on sale: the rule refuses and the item stays.
  ASSERT_TRUE(m.stocked.empty()) << "a new camp sells nothing yet";
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(s.notices.toast, "请先在酒馆上架酒类");
  // A result of zero or more is a position in the bag; a negative one means the item is gone.
  EXPECT_GE(Gear::index_of(m, iid), 0);

  // The item gone while the box was open: the same words as without one.
  s.tavern_view()->request_refresh();
  // The item was pushed last, so it is at the back. The copy keeps its iid, and putting it back
  // later lets the final check follow the same item.
  const Value held = m.inventory.back();
  m.inventory.erase(m.inventory.end() - 1);
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(s.notices.toast, missing);
  m.inventory.push_back(held);

  // With a drink on sale the visitors are rolled anew and the item is spent.
  m.gold = 1e6;
  ASSERT_TRUE(m.sign_contract(0)) << m.last_error;
  int64_t drink = -1;
  // Takes the first drink that is not active yet. A key that is not a number gives -1, so the
  // search goes on to the next entry.
  for (const auto& [key, entry] : m.drinks.items()) {
    if (!get_bool(entry, "active") && drink < 0) drink = parse_int_strict(key).value_or(-1);
  }
  ASSERT_GE(drink, 0);
  ASSERT_TRUE(m.buy_drink(drink)) << m.last_error;
  s.tavern_view()->request_refresh();
  clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_LT(Gear::index_of(m, iid), 0) << m.last_error;
  // The roll may bring no guests at all, so the expected text depends on what it produced.
  EXPECT_EQ(s.notices.toast, m.guests.empty() ? "已刷新，暂时没有新访客" : "已刷新酒馆访客");
  EXPECT_EQ(m.data_value(data_row::VISIT_RESET), 0);
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Checks who owns the shared reading panel as screens and dialogs change: the records first, then
// a card over them, the records again, and nobody once the screen has moved on.
TEST(DialogOpeners, TheMemberRecordsReadInTheGlidingPanel) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  // The member 7 and the category 1 set here come back in the panel's owner key as records:7:1.
  s.state<BooksScreenState>().record_member_uid = 7;
  s.state<BooksScreenState>().record_category = 1;
  for (const char* from : {"party", "battle"}) {
    SCOPED_TRACE(from);
    s.member_return_screen = from;
    s.screen = "member_records";
    s.rebuild();
    ASSERT_TRUE(s.reading_panel && s.reading_panel->visible());
    EXPECT_EQ(s.reading_panel->owner_key(), "records:7:1");
    EXPECT_TRUE(s.reading_panel->inertia_enabled()) << "records glide after a flick";
    // The panel's place depends on the screen the records were opened from: a tall 610 by 1120
    // area from battle, a smaller 460 by 480 one from the party.
    const Rect expected = std::string(from) == "battle" ? Rect{70, 118, 610, 1120} : Rect{145, 410, 460, 480};
    EXPECT_EQ(s.reading_panel->rect(), expected);
  }
  // A card over the records takes the panel; closing it gives it back.
  s.show_dialog("说明", "一行", "information");
  // Searching backwards from position 0 is a prefix test. The rest of the key is left open because
  // it may differ between openings.
  EXPECT_EQ(s.reading_panel->owner_key().rfind("modal:information", 0), 0u);
  s.close_modal();
  EXPECT_EQ(s.reading_panel->owner_key(), "records:7:1");
  s.screen = "party";
  s.rebuild();
  EXPECT_FALSE(s.reading_panel->visible());
}

// Hands over a wrong and then a right material, cancels the wish, and cancels once more with none
// left. The refusals leave the dialog open and the successes close it.
TEST(DialogOpeners, WishDialogsHandOverAndReturnMaterialsAndStayOpenOnARefusal) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  auto hold = [&](int64_t row) {
    Value item = Gear::item(m, row);
    Gear::assign_identity(m, item);
    // The iid is read before the item is moved away and is what the caller uses to find it again.
    const int64_t iid = get_int(item, "iid");
    m.inventory.push_back(std::move(item));
    return iid;
  };
  const int64_t wood = hold(1400);
  const int64_t copper = hold(1404);  // another stage: refused
  // The difficulty is set before observe and observe runs before the wish starts, so both work
  // with the new value.
  m.set_data_value(data_row::DIFFICULTY, 2);
  Sanctuary::observe(m);
  ASSERT_TRUE(Sanctuary::start_wish(m, 1400)) << m.last_error;

  s.show_dialog("许愿", "交付这件材料？", "wish_donate", copper);
  clear_toasts(s);
  s.confirm_modal();
  EXPECT_EQ(action(s), "wish_donate") << "refused: the dialog stays";
  EXPECT_GE(Gear::index_of(m, copper), 0);
  // Its words wait for the dialog to close.
  const std::string refusal = m.last_error;
  s.close_modal();
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, refusal);

  s.show_dialog("许愿", "交付这件材料？", "wish_donate", wood);
  clear_toasts(s);
  s.confirm_modal();
  EXPECT_FALSE(s.modal_open());
  EXPECT_LT(Gear::index_of(m, wood), 0) << m.last_error;
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "材料已交付");

  s.show_dialog("许愿", "取消许愿？", "wish_cancel");
  clear_toasts(s);
  s.confirm_modal();
  EXPECT_FALSE(s.modal_open());
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "材料已返还，许愿已取消");
  EXPECT_EQ(Sanctuary::credit(m), 0);
  s.show_dialog("许愿", "取消许愿？", "wish_cancel");
  s.confirm_modal();
  EXPECT_EQ(action(s), "wish_cancel") << "no wish left to cancel";
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

}  // namespace
}  // namespace tovel

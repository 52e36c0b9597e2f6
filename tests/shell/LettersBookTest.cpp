// The letters book on the real main scene: one mail a page, its claims and
// back, refusals kept inside the book and the screens it returns to.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "camp/Dispatch.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/DispatchView.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Recruitment.hpp"
#include "model/Messages.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

using test::ShellRig;

Value new_item(RuntimeState& m, int64_t row = 4) {
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  return item;
}

// A letter from the front, delivered `ago` seconds before now (negative: later).
int64_t add_letter(RuntimeState& m, double xp, double gold, int64_t ago = 60) {
  const int64_t id = std::max<int64_t>(1, get_int(m.dispatch, "next_letter_id", 1));
  m.dispatch["next_letter_id"] = id + 1;
  m.dispatch["letters"].push_back({{"claimed", false},
                                   {"id", id},
                                   {"uid", 900 + id},
                                   {"name", "前线来信人"},
                                   {"day", Clock::day_key(m.clock().unix_seconds(), 480)},
                                   {"xp", xp},
                                   {"gold", gold},
                                   {"text", "今天守住了北面的关口，一切安好，请放心。"},
                                   {"read", false},
                                   {"merit", false},
                                   {"retired", false},
                                   {"delivery_at", m.clock().unix_seconds() - ago}});
  return id;
}

// An unread report of sales while the game was closed.
void add_offline_report(RuntimeState& m, double sales) {
  WorldTime::initialize(m);
  m.world_time["last_report"] = {{"id", 1},     {"seconds", 3600}, {"days", 0},      {"sales", sales},
                                 {"xp", 0},     {"gold", 0},       {"lost", false},  {"advance", false},
                                 {"items", 0},  {"date", "2026-01-01"}, {"floor", 1}, {"at_bottom", false},
                                 {"treasure_found", 0}, {"treasure_attempts", 0}};
  m.world_time["unread"] = true;
  m.world_time["next_report_id"] = 2;
}


TEST(LettersBook, OfflineRowLeadsArrivedLettersFollowAndTheBookPages) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  add_offline_report(m, 120);
  const int64_t first = add_letter(m, 0, 0);
  const int64_t second = add_letter(m, 30, 0);
  add_letter(m, 10, 10, -3600);  // still on its way: on no page
  ASSERT_TRUE(m.checkpoint()) << "the crafted mail is a state the save accepts";

  test::dispatch_view(s).open_letters();
  rig.frames(1);
  ASSERT_EQ(s.screen, "letters");
  const auto rows = DispatchView::mail_book_rows(s);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].offline);
  EXPECT_EQ(get_int(*rows[1].letter, "id"), first);
  EXPECT_EQ(get_int(*rows[2].letter, "id"), second);
  EXPECT_EQ(s.popup.max_page(), 2);
  EXPECT_EQ(s.find_hit("mail_previous"), nullptr);
  EXPECT_NE(s.find_hit("mail_next"), nullptr);
  EXPECT_TRUE(s.offline_presented);

  test::click(rig, "mail_next");
  EXPECT_EQ(s.page, 1);
  rig.frames(1);
  // The letter shown is marked read after its frame; the other stays unread.
  for (const Value* l : Dispatch::arrived(m)) EXPECT_EQ(get_bool(*l, "read"), get_int(*l, "id") == first);
  test::click(rig, "mail_next");
  EXPECT_EQ(s.page, 2);
  EXPECT_EQ(s.find_hit("mail_next"), nullptr);
  EXPECT_NE(s.find_hit("letters_claim"), nullptr) << "a letter with experience has a claim";
}

TEST(LettersBook, BackSettlesAMailWithoutRewardAndOneClaimTakesEveryLetter) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  add_offline_report(m, 50);
  add_letter(m, 0, 0);
  add_letter(m, 20, 0);
  add_letter(m, 0, 35);
  ASSERT_TRUE(m.checkpoint());
  test::click(rig, "nav_1");
  ASSERT_EQ(s.screen, "team");
  test::dispatch_view(s).open_letters();
  rig.frames(1);

  // The offline row holds no items: back reads it and leaves.
  ASSERT_NE(s.find_hit("letters_close"), nullptr);
  EXPECT_EQ(s.find_hit("offline_mail_claim"), nullptr);
  test::click(rig, "letters_close");
  EXPECT_EQ(s.screen, "team");
  EXPECT_FALSE(WorldTime::has_offline_mail(m));

  // The letter without experience or gold is claimed by back.
  test::dispatch_view(s).open_letters();
  rig.frames(1);
  ASSERT_EQ(DispatchView::mail_book_rows(s).size(), 3u);
  test::click(rig, "letters_close");
  EXPECT_EQ(s.screen, "team");
  ASSERT_EQ(DispatchView::mail_book_rows(s).size(), 2u);

  // One claim takes both letters left, and the book returns.
  const double gold = m.gold;
  test::dispatch_view(s).open_letters();
  rig.frames(1);
  test::click(rig, "letters_claim");
  EXPECT_EQ(s.screen, "team");
  EXPECT_TRUE(DispatchView::mail_book_rows(s).empty());
  EXPECT_DOUBLE_EQ(m.gold, gold + 35);
  EXPECT_EQ(get_text(m.events.back(), "event"), "letter_claim") << m.last_error;
}

TEST(LettersBook, AFullWarehouseRefusesTheLootMailInsideTheBook) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  Value loot = Value::array({new_item(m), new_item(m)});
  Dispatch::deliver_loot(m, loot);
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m)) m.inventory.push_back(new_item(m));
  const int64_t id = get_int(*Dispatch::arrived(m).front(), "id");
  const std::string claim = "loot_mail_claim_" + std::to_string(id);
  ASSERT_TRUE(m.checkpoint());

  // The player comes by the mailbox, held at the screen's edge by the loot.
  rig.frames(2);
  test::click(rig, "mailbox");
  ASSERT_EQ(s.screen, "letters");
  rig.frames(1);
  test::clear_toasts(s);
  test::click(rig, claim);
  rig.frames(2);
  EXPECT_EQ(s.screen, "letters");
  EXPECT_EQ(s.state<CampScreenState>().letters_error, "仓库已满，请腾出空位后领取");
  EXPECT_TRUE(s.notices.toast.empty()) << "no second word outside the book: " << s.notices.toast;
  EXPECT_TRUE(s.notices.toast_queue.empty());

  // Paging clears the word; with room the mail is claimed and leaves.
  m.inventory.erase(m.inventory.end() - 2, m.inventory.end());
  test::click(rig, claim);
  EXPECT_TRUE(s.state<CampScreenState>().letters_error.empty());
  EXPECT_TRUE(DispatchView::mail_book_rows(s).empty());
  EXPECT_EQ(s.page, 0);
  EXPECT_NE(s.find_hit("letters_close"), nullptr);
}

TEST(LettersBook, LootExpiryReadsInLocalTimeToTheMinute) {
  struct Case {
    int64_t at;
    int offset;
    const char* shown;
  };
  for (const Case& c : {Case{1767225600, 480, "2026-01-01 08:00"}, Case{1767225659, 0, "2026-01-01 00:00"},
                        Case{1767225600 - 60, -300, "2025-12-31 18:59"}, Case{1767225600 + 86399, 330,
                                                                                 "2026-01-02 05:29"}}) {
    EXPECT_EQ(DispatchView::local_expiry(c.at, c.offset), c.shown) << c.at << " " << c.offset;
  }
}

TEST(LettersBook, TheBookReturnsToTheRosterTheMemberOrTheCamp) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  add_letter(m, 10, 0);

  // From the roster: back to it.
  test::click(rig, "member_frontline");
  ASSERT_EQ(s.screen, "frontline");
  test::dispatch_view(s).open_letters();
  rig.frames(1);
  EXPECT_EQ(s.state<CampScreenState>().frontline_mail_page, 0);
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "frontline");
  EXPECT_EQ(s.state<CampScreenState>().frontline_mail_page, -1);
  test::click(rig, "letters_return");
  EXPECT_EQ(s.screen, "adventure");

  // From a member who leaves meanwhile: the camp.
  const int64_t uid = get_int(m.members.front(), "uid");
  m.selected_member = 0;  // a roster place, not a uid
  s.go("party", "team");
  ASSERT_EQ(s.screen, "party");
  test::dispatch_view(s).open_letters();
  EXPECT_EQ(s.state<CampScreenState>().letters_return_member, uid);
  test::dispatch_view(s).return_from_letters();
  EXPECT_EQ(s.screen, "party");
  EXPECT_EQ(s.member_return_screen, "team");
  test::dispatch_view(s).open_letters();
  s.state<CampScreenState>().letters_return_member = 987654;
  test::dispatch_view(s).return_from_letters();
  EXPECT_EQ(s.screen, "adventure");
}

TEST(LettersBook, AnUnreadReportOpensTheBookOnTheIdleCamp) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  add_offline_report(*s.model, 75);
  ASSERT_TRUE(s.model->checkpoint());
  s.offline_presented = false;
  rig.frames(3);
  ASSERT_EQ(s.screen, "letters");
  EXPECT_TRUE(s.offline_presented);
  test::click(rig, "letters_close");
  EXPECT_EQ(s.screen, "adventure");
  rig.frames(3);
  EXPECT_EQ(s.screen, "adventure") << "presented once";
  EXPECT_FALSE(WorldTime::has_offline_mail(*s.model));
}

TEST(Mailbox, ScrollsWithTheCameraHoldsAtTheSafeEdgeAndHops) {
  struct Place {
    double camera, safe_left;
    bool hold;
    double x;
  };
  for (const Place& c : {Place{0, 0, false, 132}, Place{-100, 0, false, 282}, Place{500, 0, false, -499},
                         Place{500, 0, true, 41}, Place{500, 30, true, 71}, Place{0, 200, true, 241},
                         Place{0, 50, true, 132}}) {
    EXPECT_DOUBLE_EQ(DispatchView::mailbox_x(c.camera, c.safe_left, c.hold), c.x) << c.camera << " " << c.hold;
  }
  struct Hop {
    double age, lift;
  };
  for (const Hop& c : {Hop{2.9, 0}, Hop{3.0, 0}, Hop{3.1, 11.25}, Hop{3.2, 15}, Hop{3.5, 11.25}, Hop{4.0, 0},
                       Hop{6.6, 0}, Hop{6.7, 11.25}}) {
    EXPECT_NEAR(DispatchView::mailbox_hop(c.age), c.lift, 1e-9) << c.age;
  }
}

TEST(Mailbox, NoticesComeAfterASecondThenEveryMinuteAndStopWhenNothingWaits) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  const std::string new_letter = Messages::render(m, 121);
  auto heard = [&s](const std::string& text) {
    if (s.notices.toast == text) return true;
    for (const Value& e : s.notices.toast_queue)
      if (get_text(e, "text") == text) return true;
    return false;
  };
  rig.frames(120);
  EXPECT_FALSE(heard(new_letter)) << "nothing waits";

  add_letter(m, 0, 5);
  ASSERT_TRUE(m.checkpoint());
  test::clear_toasts(s);
  rig.frames(55);
  ASSERT_NE(s.find_hit("mailbox"), nullptr);
  EXPECT_FALSE(heard(new_letter)) << "not before a second";
  rig.frames(10);
  EXPECT_TRUE(heard(new_letter));
  test::clear_toasts(s);
  rig.frames(59, 1.0);
  EXPECT_FALSE(heard(new_letter));
  rig.frames(2, 1.0);
  EXPECT_TRUE(heard(new_letter)) << "again a minute later";

  // Opening drops the mailbox's own notices.
  // (A plain letter leaves the box where the camera put it, off screen here.)
  test::dispatch_view(s).open_letters();
  ASSERT_EQ(s.screen, "letters");
  rig.frames(1);
  EXPECT_FALSE(heard(new_letter));
  test::click(rig, "letters_claim");
  ASSERT_EQ(s.screen, "adventure");
  test::clear_toasts(s);
  rig.frames(120, 1.0);
  EXPECT_FALSE(heard(new_letter)) << "claimed: nothing waits " << s.notices.toast << " " << Dispatch::arrived(m).size() << " " << WorldTime::has_offline_mail(m);
  EXPECT_EQ(s.state<CampScreenState>().mailbox_age, 0);

  // New mail: a second later the loot notice.
  Value loot = Value::array({new_item(m)});
  Dispatch::deliver_loot(m, loot);
  ASSERT_TRUE(m.checkpoint());
  rig.frames(30);
  EXPECT_FALSE(heard("邮箱里有待领取的战利品。"));
  rig.frames(40);
  EXPECT_TRUE(heard("邮箱里有待领取的战利品。"));
  // Loot holds the box at the safe edge, where a tap opens the book.
  const HitTarget* box = s.find_hit("mailbox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->rect.x, s.screen_rect().x) << "held at the edge, cut to the screen";
  EXPECT_GT(box->rect.w, 60);
  test::click(rig, "mailbox");
  EXPECT_EQ(s.screen, "letters");
}

TEST(Mailbox, ReadyStopsAtTheFirstDueLetter) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  EXPECT_FALSE(DispatchView::mailbox_ready(m));
  add_letter(m, 0, 0, -600);
  EXPECT_FALSE(DispatchView::mailbox_ready(m)) << "a letter still on its way";
  add_letter(m, 0, 0, 5);
  EXPECT_TRUE(DispatchView::mailbox_ready(m));
  EXPECT_EQ(Dispatch::arrived(m).size(), 1u);
  m.dispatch["letters"] = Value::array();
  add_offline_report(m, 10);
  EXPECT_TRUE(DispatchView::mailbox_ready(m));
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

using test::ShellRig;

// Far past any day the save is tried on: a loot mail lasts a week from the
// day it came, and a committed save would otherwise lose it a week after it
// was written.
constexpr int64_t FIXTURE_LOOT_EXPIRY = 4102444800;  // 2100-01-01 00:00 UTC

std::filesystem::path mail_fixture() {
  return test::fixture_dir() / "saves" / "frontline_mail" / "saves" / "tovel_v1.json";
}

// The mail save the README names, written by the game's own store:
// TOVEL_WRITE_MAIL_FIXTURE=1 writes it afresh.
void write_mail_fixture() {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  // A warrior recruited in the tavern leaves for the front.
  Value guest = Recruitment::generate(m, 1, 0, 0.03);
  const int64_t uid = get_int(guest, "uid");
  m.guests.push_back(std::move(guest));
  const double gold = m.gold;
  m.gold = 1e9;
  ASSERT_TRUE(m.recruit(uid)) << m.last_error;
  m.gold = gold;
  // Seasoned enough to serve more than the days rolled here.
  for (Value& member : m.members)
    for (int i = 0; i < 4000 && get_int(member, "uid") == uid && get_int(member, "level") < 12; ++i)
      Growth::add_experience(m, member, 200);
  ASSERT_TRUE(Dispatch::send(m, uid)) << m.last_error;
  // The front's own daily roll, on the days before, until two letters came.
  auto letters = [&m] { return Dispatch::arrived(m).size(); };
  for (int64_t day = 30; day >= 1 && letters() < 2; --day)
    Dispatch::daily_internal(m, rig.clock.unix_seconds() - day * 86400, rig.clock.tz_offset_minutes());
  ASSERT_EQ(letters(), 2u);
  ASSERT_EQ(get_array(m.dispatch, "roster").size(), 1u) << "the warrior is still at the front";
  Dispatch::deliver_loot(m, Value::array({new_item(m, 4), new_item(m, 5)}));
  for (Value& l : m.dispatch["letters"])
    if (l.contains("items")) l["expires_at"] = FIXTURE_LOOT_EXPIRY;
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  std::filesystem::create_directories(mail_fixture().parent_path());
  std::filesystem::copy_file(rig.user.path() / MainScene::SAVE_SLOT, mail_fixture(),
                             std::filesystem::copy_options::overwrite_existing);
}

// Played as the README says, days after it was written: the report of the
// days away opens the book; then the mailbox, held at the edge by the loot,
// hops and calls, and its mail is read, paged, claimed and kept.
TEST(LettersBook, TheReadmesMailSaveHopsPagesAndClaims) {
  if (const char* write = std::getenv("TOVEL_WRITE_MAIL_FIXTURE"); write && std::string(write) == "1") {
    write_mail_fixture();
    if (HasFatalFailure()) return;
  }
  ShellRig rig;
  rig.clock.set_unix(rig.clock.unix_seconds() + 3 * 86400);
  std::filesystem::create_directories(rig.user.path() / "saves");
  std::filesystem::copy_file(mail_fixture(), rig.user.path() / MainScene::SAVE_SLOT);
  MainScene& s = test::camp(rig);
  ASSERT_TRUE(s.model) << s.stop_message();
  RuntimeState& m = *s.model;
  ASSERT_FALSE(m.read_only) << m.last_error;
  ASSERT_EQ(get_array(m.dispatch, "roster").size(), 1u);

  // (after the level-up burst of the days' experience)
  for (int i = 0; i < 60 * 10 && s.screen != "letters"; ++i) rig.frames(1);
  ASSERT_EQ(s.screen, "letters") << "the days away are reported first";
  ASSERT_TRUE(DispatchView::mail_book_rows(s).front().offline);
  test::click(rig, s.find_hit("offline_mail_claim") ? "offline_mail_claim" : "letters_close");
  ASSERT_EQ(s.screen, "adventure");
  ASSERT_FALSE(WorldTime::has_offline_mail(m));

  // Loot waits: the box holds at the edge, hops, and calls within a minute
  // (its first call went out while the report waited).
  test::clear_toasts(s);
  std::vector<double> heights;
  for (int i = 0; i < 60 * 4; ++i) {
    rig.frames(1);
    const HitTarget* box = s.find_hit("mailbox");
    ASSERT_NE(box, nullptr);
    heights.push_back(box->rect.y);
  }
  bool called = false;
  for (int i = 0; i < 61 && !called; ++i) {
    rig.frames(1, 1.0);
    called = s.notices.toast == "邮箱里有待领取的战利品。";
    for (const Value& e : s.notices.toast_queue) called = called || get_text(e, "text") == "邮箱里有待领取的战利品。";
  }
  EXPECT_TRUE(called);
  const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
  EXPECT_NEAR(*high - *low, 15, 0.5) << "a hop after three seconds";
  EXPECT_EQ(s.find_hit("mailbox")->rect.x, s.screen_rect().x);

  test::click(rig, "mailbox");
  ASSERT_EQ(s.screen, "letters");
  rig.frames(1);
  auto rows = DispatchView::mail_book_rows(s);
  ASSERT_GE(rows.size(), 3u) << "the loot mail and two letters";
  ASSERT_FALSE(rows[0].offline);
  const Value& loot = *rows[0].letter;
  ASSERT_TRUE(loot.contains("items"));
  EXPECT_TRUE(rig.canvas.find_text("到期时间 " + DispatchView::local_expiry(FIXTURE_LOOT_EXPIRY, 480)));
  const int64_t loot_id = get_int(loot, "id");
  const int64_t letter_id = get_int(*rows[1].letter, "id");

  // Paging to a letter marks it read once it is shown.
  test::click(rig, "mail_next");
  ASSERT_EQ(s.page, 1);
  rig.frames(1);
  for (const Value* l : Dispatch::arrived(m)) {
    if (get_int(*l, "id") == letter_id) {
      EXPECT_TRUE(get_bool(*l, "read"));
    }
  }

  // Back to the loot: claimed into the warehouse, the letters stay.
  test::click(rig, "mail_previous");
  ASSERT_EQ(s.page, 0);
  const size_t stored = m.inventory.size();
  test::click(rig, "loot_mail_claim_" + std::to_string(loot_id));
  EXPECT_TRUE(s.state<CampScreenState>().letters_error.empty()) << s.state<CampScreenState>().letters_error;
  EXPECT_EQ(m.inventory.size(), stored + 2);
  EXPECT_FALSE(Dispatch::has_loot_mail(m));
  rows = DispatchView::mail_book_rows(s);
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(rows[0].letter->contains("items"));

  // The rest are claimed at once, and the book returns to the camp.
  if (s.find_hit("letters_claim")) {
    test::click(rig, "letters_claim");
  } else {
    test::click(rig, "letters_close");
  }
  rig.frames(2);
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(DispatchView::mail_book_rows(s).empty());
  const double gold = m.gold;
  const size_t kept = m.inventory.size();

  // Kept over a restart.
  ShellRig again;
  again.clock.set_unix(rig.clock.unix_seconds() + 60);
  std::filesystem::create_directories(again.user.path() / "saves");
  std::filesystem::copy_file(rig.user.path() / MainScene::SAVE_SLOT, again.user.path() / MainScene::SAVE_SLOT);
  MainScene& restarted = test::camp(again);
  ASSERT_FALSE(restarted.model->read_only) << restarted.model->last_error;
  EXPECT_EQ(restarted.model->inventory.size(), kept);
  EXPECT_DOUBLE_EQ(restarted.model->gold, gold);
  EXPECT_FALSE(Dispatch::has_loot_mail(*restarted.model));
}

}  // namespace
}  // namespace tovel

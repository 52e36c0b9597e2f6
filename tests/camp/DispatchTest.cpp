/*
 * Tests the life of a dispatched warrior: sending, the daily roll at the front, and the letters
 * and loot mail that come back. frontline sends a warrior and pins its strength, seed_quiet picks
 * a seed so the next roll is quiet or not, and daily_internal then has a known outcome. The roll
 * takes its time as an argument while claiming and expiry follow the camp clock, so tests move the
 * two separately. One longer test plays whole tours with the shipped numbers and checks the rates
 * of merit and death.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <vector>

#include "base/Rng.hpp"
#include "camp/CampFixture.hpp"
#include "camp/Dispatch.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Recruitment.hpp"
#include "model/DataRows.hpp"

namespace tovel {
namespace {

namespace D = Dispatch;

// 2026-01-01 08:00 at UTC+8, the fixture's clock; local midnights fall at 16:00 UTC.
constexpr int64_t DAY0 = 1767225600;
// Minutes east of UTC; 480 is eight hours.
constexpr int64_t OFFSET = 480;

using test::add_member;
using test::party;

// Seeds the model so that today's quiet-day flag comes out as `quiet`.
void seed_quiet(RuntimeState& m, bool quiet) {
  // Tries seeds from 1 upward on a throwaway generator, repeating the roll's first two draws: the
  // letter hour, 0 to 23, then the quiet flag, where 1 means quiet. The helper depends on that
  // order, and on nothing else drawing from m.rng between this call and the roll.
  for (uint64_t s = 1;; ++s) {
    Rng probe(s);
    probe.randi_range(0, 23);
    if ((probe.randi_range(0, 1) == 1) == quiet) {
      m.rng.set_seed(s);
      return;
    }
  }
}

// Sends one warrior of a party of three and pins its frontline numbers.
Value& frontline(RuntimeState& m, double attack, double defense, int64_t remaining) {
  // Three warriors, because the last one cannot be sent and some should remain in camp. The
  // returned reference points into the roster, so it must not be used once the roster changes or
  // the model is reloaded.
  const auto uids = party(m, 3);
  EXPECT_TRUE(D::send(m, uids[2])) << m.last_error;
  Value& unit = m.dispatch["roster"].back();
  unit["attack"] = attack;
  unit["defense"] = defense;
  unit["remaining"] = remaining;
  return unit;
}

Value only_letter(const RuntimeState& m) {
  const Value& letters = get_array(m.dispatch, "letters");
  EXPECT_EQ(letters.size(), 1u);
  // The size check above does not stop the test, so an empty list yields an empty object here
  // instead of an access out of range.
  return letters.empty() ? Value::object() : letters[0];
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The length is compared first; without that, the subtraction would wrap around for a string
  // shorter than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Dispatch, SendRefusesAndKeepsTheLastWarrior) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const auto uids = party(m, 2);
  const int64_t teacher = add_member(m, 2);
  // Index 2 is the last of three members. After one leaves, the highest valid index is 1, so the
  // selection has to move.
  m.selected_member = 2;
  const int64_t sent_before = m.data_int(data_row::DISPATCHES_SENT);

  EXPECT_FALSE(D::send(m, teacher));
  EXPECT_EQ(m.last_error, "只有小队中的勇者可以派遣");
  EXPECT_FALSE(D::send(m, 999));
  EXPECT_EQ(m.last_error, "只有小队中的勇者可以派遣");

  ASSERT_TRUE(D::send(m, uids[1])) << m.last_error;
  EXPECT_EQ(m.member_index(uids[1]), -1);
  EXPECT_EQ(m.selected_member, 1);  // clamped to the two left
  EXPECT_EQ(m.data_int(data_row::DISPATCHES_SENT), sent_before + 1);
  const Value& unit = get_array(m.dispatch, "roster")[0];
  EXPECT_EQ(get_int(unit, "rank"), 1);
  EXPECT_EQ(get_text(unit, "status"), "active");
  EXPECT_EQ(get_array(unit, "equipment").size(), 8u);
  EXPECT_EQ(get_int(get(unit, "member"), "uid"), uids[1]);
  // Service days are the level divided by constant 113, rounded up, with the divisor held to at
  // least 1. With a divisor of 3, level 20 would give 20 / 3 = 6.67, so 7 days.
  EXPECT_EQ(get_int(unit, "remaining"), static_cast<int64_t>(std::ceil(20 / std::max(1.0, m.constant(113)))));
  EXPECT_GT(get_real(unit, "attack"), 0);
  EXPECT_GT(get_real(unit, "defense"), 0);

  // Two members are left, but one is the teacher, who does not count as a warrior staying behind.
  EXPECT_FALSE(D::send(m, uids[0]));
  EXPECT_EQ(m.last_error, "请至少留下一位勇者守护营地");
  EXPECT_NE(m.member_index(uids[0]), -1);

  const Value dispatch = m.dispatch;
  EXPECT_EQ(camp.reload().dispatch, dispatch);
}

TEST(Dispatch, SendWaitsForTheRunToBeAcknowledged) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  const auto uids = party(m, 3);
  m.dungeon = test::tower_run(uids[0]);
  EXPECT_FALSE(D::send(m, uids[1]));
  EXPECT_EQ(m.last_error, "请先处理战斗结果");
  // A run still in progress is refused with a different message from one whose result is waiting,
  // and neither attempt may leave anything on the roster.
  m.dungeon = test::tower_run(uids[0], "running");
  EXPECT_FALSE(D::send(m, uids[1]));
  EXPECT_EQ(m.last_error, "请先结束训练或战斗");
  EXPECT_TRUE(get_array(m.dispatch, "roster").empty());
}

TEST(Dispatch, TheRollDrawsInItsFixedOrder) {
  struct Case {
    const char* what;
    double attack, defense;
    std::vector<RngDraw> after_quiet;
  };
  // Rank 1: merit rate column 3, xp cap column 4, gold cap column 5.
  const std::vector<Case> cases = {
      {"nothing happens", 0, 1e9, {{'i', 1, 10000}, {'i', 1, 10000}}},
      {"merit", 1e9, 1e9, {{'i', 1, 10000}, {'i', 1, -4}, {'i', 1, -5}, {'i', 1, 10000}}},
      {"injury and death", 0, 0, {{'i', 1, 10000}, {'i', 1, 10000}, {'i', 1, 1}}},
  };
  // The two 1 to 10000 draws are the merit and injury rolls. Huge attack makes the merit succeed,
  // which adds the experience and gold draws between them; zero defence makes the injury succeed,
  // which adds the death draw. That last draw spans 1 to 1 yet still takes a step of the
  // generator, so it belongs in the log.
  for (const Case& c : cases) {
    test::Camp camp;
    RuntimeState& m = camp.m();
    frontline(m, c.attack, c.defense, 9);
    seed_quiet(m, false);
    std::vector<RngDraw> log;
    // Recording starts after the setup and the seeding, so the log holds the draws of the daily
    // roll alone.
    m.rng.record_draws(&log);
    ASSERT_TRUE(D::daily_internal(m, DAY0 + 86400, OFFSET)) << c.what;
    m.rng.record_draws(nullptr);
    std::vector<RngDraw> want = {{'i', 0, 23}, {'i', 0, 1}};
    for (RngDraw d : c.after_quiet) {
      // Negative bounds stand for the rank table's caps.
      if (d.hi < 0) d.hi = m.number(D::RANKS, 1, static_cast<int64_t>(-d.hi));
      want.push_back(d);
    }
    EXPECT_EQ(log, want) << c.what;
    // The letter's wording draws from its own generator.
    EXPECT_EQ(m.rng.draws(), want.size()) << c.what;
  }
}

TEST(Dispatch, QuietDayAndDaysGoingBack) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  // With one day remaining and a huge attack, a normal roll would change this warrior. The roster
  // staying equal shows that a quiet day costs no service time.
  frontline(m, 1e9, 0, 1);
  const Value roster = get(m.dispatch, "roster");
  seed_quiet(m, true);
  // A quiet day returns false but still moves last_day forward, so the day cannot be rolled a
  // second time.
  EXPECT_FALSE(D::daily_internal(m, DAY0 + 86400, OFFSET));
  EXPECT_EQ(get_text(m.dispatch, "last_day"), "2026-01-02");
  EXPECT_EQ(m.data_int(data_row::NO_LETTER_TODAY), 1);
  EXPECT_EQ(get(m.dispatch, "roster"), roster);
  EXPECT_TRUE(get_array(m.dispatch, "letters").empty());

  // The same day again, or an earlier one, rolls nothing and draws nothing.
  seed_quiet(m, false);
  // The first time is 09:00 on the day already rolled, the second is the day before. The seed now
  // favours a normal day, so a roll made by mistake would show in the draw count.
  for (int64_t now : {DAY0 + 86400 + 3600, DAY0}) {
    const uint64_t draws = m.rng.draws();
    EXPECT_FALSE(D::daily_internal(m, now, OFFSET));
    EXPECT_EQ(m.rng.draws(), draws);
  }
  EXPECT_EQ(get_text(m.dispatch, "last_day"), "2026-01-02");
}

TEST(Dispatch, RetirementAndDeathLetters) {
  {
    test::Camp camp;
    RuntimeState& m = camp.m();
    // The uid is copied out at once, since the roll removes this unit from the roster.
    const int64_t uid = get_int(frontline(m, 0, 1e9, 1), "uid");
    seed_quiet(m, false);
    ASSERT_TRUE(D::daily_internal(m, DAY0 + 86400, OFFSET));
    const Value letter = only_letter(m);
    EXPECT_TRUE(get_bool(letter, "retired"));
    EXPECT_EQ(get_int(letter, "xp"), 0);
    EXPECT_EQ(get_int(letter, "gold"), 0);
    EXPECT_EQ(get_text(letter, "text"), "已完成前线服役，向你告别。");
    EXPECT_TRUE(get_array(m.dispatch, "roster").empty());
    const Value& gone = get_array(m.dispatch, "history")[0];
    EXPECT_EQ(get_int(gone, "uid"), uid);
    EXPECT_EQ(get_text(gone, "status"), "retired");
    const Value dispatch = m.dispatch;
    EXPECT_EQ(camp.reload().dispatch, dispatch);
  }
  {
    test::Camp camp;
    RuntimeState& m = camp.m();
    frontline(m, 0, 0, 1);  // would also retire today
    seed_quiet(m, false);
    ASSERT_TRUE(D::daily_internal(m, DAY0 + 86400, OFFSET));
    const Value letter = only_letter(m);
    const std::string text = get_text(letter, "text");
    // Death takes precedence over retirement: the tour also ends today, yet the letter is not
    // marked retired and the history says dead.
    EXPECT_FALSE(get_bool(letter, "retired"));
    EXPECT_EQ(get_text(get_array(m.dispatch, "history")[0], "status"), "dead");
    // Nine bytes are three Chinese characters in UTF-8, enough to recognise the row without
    // depending on the part where numbers are filled in.
    EXPECT_NE(text.find(as_text(m.cell(D::UI_TEXT, 224, 1)).substr(0, 9)), std::string::npos) << text;
    EXPECT_EQ(text.find("已完成前线服役"), std::string::npos) << text;
    EXPECT_EQ(text.find("%d"), std::string::npos) << text;
    EXPECT_TRUE(ends_with(text, "。")) << text;
    // Same day, uid and seed: the same wording.
    EXPECT_EQ(D::letter_text(m, "2026-01-02", get_int(letter, "uid"), false, false, true, true), text);
  }
}

TEST(Dispatch, MeritPromotesAndLettersArriveAtTheHour) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  Value& unit = frontline(m, 1e9, 1e9, 30);
  // One short of the merits needed, so the single merit of this roll lifts the warrior from rank 1
  // to 2.
  unit["merits"] = m.constant(110) - 1;
  seed_quiet(m, false);
  const int64_t now = DAY0 + 86400 + 60;
  ASSERT_TRUE(D::daily_internal(m, now, OFFSET));
  EXPECT_EQ(get_int(get_array(m.dispatch, "roster")[0], "rank"), 2);
  const Value letter = only_letter(m);
  EXPECT_TRUE(get_bool(letter, "merit"));
  EXPECT_GE(get_int(letter, "xp"), 1);
  EXPECT_GE(get_int(letter, "gold"), 1);
  const int64_t hour = m.data_int(data_row::LETTER_HOUR);
  // DAY0 + 86400 is 08:00 local time on the second day, so taking off eight hours gives local
  // midnight. With hour 10 the letter is due at 1767225600 + 86400 - 28800 + 36000 = 1767319200.
  const int64_t at = DAY0 + 86400 - 8 * 3600 + hour * 3600;  // local midnight + the hour
  EXPECT_EQ(get_int(letter, "delivery_at"), at);
  EXPECT_EQ(m.saved_table("保存_前线功绩表_Table").size(), 1u);

  // With hour 0, one second earlier would already be the previous local day, so the early check is
  // left out.
  if (hour > 0) {
    EXPECT_TRUE(D::arrived(m, at - 1, OFFSET).empty());
    camp.clock.set_unix(at - 1);
    EXPECT_FALSE(D::claim(m));
    EXPECT_EQ(m.last_error, "没有待领取的信件");
  }
  // The delivery second itself counts as arrived.
  camp.clock.set_unix(at);
  ASSERT_EQ(D::arrived(m).size(), 1u);
  const double gold = m.gold;
  const size_t items = m.inventory.size();
  ASSERT_TRUE(D::read_letter(m, get_int(letter, "id")));
  ASSERT_TRUE(D::claim(m)) << m.last_error;
  EXPECT_DOUBLE_EQ(m.gold, gold + get_real(letter, "gold"));
  ASSERT_EQ(m.inventory.size(), items + 1);
  const Value& orb = m.inventory.back();
  EXPECT_EQ(get_int(orb, "id"), D::EXPERIENCE_ITEM_ROW - 1);
  // The experience travels as an item: the orb keeps the letter's amount in its second raw cell,
  // and its id is the table row less one.
  EXPECT_DOUBLE_EQ(as_real(get(get(orb, "raw"), 1)), get_real(letter, "xp"));
  EXPECT_EQ(m.data_int(data_row::NO_LETTER_TODAY), 1);
  EXPECT_TRUE(m.saved_table("保存_前线功绩表_Table").empty());
  EXPECT_TRUE(D::arrived(m).empty());
  const Value dispatch = m.dispatch;
  const Value inventory = m.inventory;
  RuntimeState& back = camp.reload();
  EXPECT_EQ(back.dispatch, dispatch);
  EXPECT_EQ(back.inventory, inventory);
}

// The shipped tuning, on the game's own recruits (one of every job, four
// intakes): on the frontline a warrior earns a merit every few service
// days, reaches the top rank only after weeks, and now and then does not
// come back. Tours are pinned long so the rates show.
TEST(FrontlineTuning, MeritsComeEveryFewDaysAndDeathsAreRareButReal) {
  constexpr int INTAKES = 4;
  constexpr int RECRUITS = 24;
  constexpr int TOUR = 60;
  int service = 0, merits = 0, deaths = 0;
  std::vector<int> to_top;  // service days to the last rank
  for (int intake = 0; intake < INTAKES; ++intake) {
    test::Camp camp;
    RuntimeState& m = camp.m();
    // Fixed seeds 1 to 4 make the counts repeatable, so the limits below do not pass or fail by
    // chance from run to run.
    m.rng.set_seed(1 + static_cast<uint64_t>(intake));
    m.members = Value::array();
    m.equipped = Value::object();
    m.selected_member = 0;
    // One recruit more than will be sent, because the last warrior may not leave; the extra one
    // repeats job 1, as 1 + 24 % 24 = 1.
    for (int i = 0; i <= RECRUITS; ++i) m.members.push_back(Recruitment::generate(m, 1 + i % RECRUITS, 0));
    for (int i = 0; i < RECRUITS; ++i) {
      // The front member is sent on each pass; a sent warrior leaves the party, so the next one
      // moves up to index 0.
      ASSERT_TRUE(D::send(m, get_int(m.members[0], "uid"))) << m.last_error;
      m.dispatch["roster"].back()["remaining"] = TOUR;
    }
    std::map<int64_t, int> served, top;
    for (int day = 1; !get_array(m.dispatch, "roster").empty(); ++day) {
      // Noted before the roll, which removes the fallen and the retired; their last day must still
      // count as service.
      std::vector<int64_t> on_duty;
      for (const Value& u : get_array(m.dispatch, "roster")) on_duty.push_back(get_int(u, "uid"));
      if (!D::daily_internal(m, DAY0 + day * 86400, OFFSET)) continue;  // a quiet day
      service += static_cast<int>(on_duty.size());
      for (int64_t uid : on_duty) ++served[uid];
      // emplace keeps the first entry for a uid, so the service day on which rank 7 was first seen
      // is not overwritten on later days.
      for (const Value& u : get_array(m.dispatch, "roster"))
        if (get_int(u, "rank") == 7) top.emplace(get_int(u, "uid"), served[get_int(u, "uid")]);
    }
    for (const auto& [uid, day] : top) to_top.push_back(day);
    for (const Value& h : get_array(m.dispatch, "history")) deaths += get_text(h, "status") == "dead";
    for (const Value& l : get_array(m.dispatch, "letters")) merits += get_bool(l, "merit");
    EXPECT_TRUE(m.checkpoint()) << m.last_error;
  }
  const double rate = static_cast<double>(merits) / service;
  // The range means one merit per 2.5 to 5 service days.
  EXPECT_TRUE(rate >= 0.2 && rate <= 0.4) << rate << " merits a service day";
  ASSERT_FALSE(to_top.empty());
  std::sort(to_top.begin(), to_top.end());
  // After sorting, the middle element is the median, or the upper of the two middle values when
  // the count is even.
  EXPECT_GE(to_top[to_top.size() / 2], 15) << "the top rank comes too soon";
  EXPECT_GE(deaths, 1) << "nobody ever falls";
  // Whole-number division: 4 * 24 / 10 allows at most 9 deaths among 96 warriors.
  EXPECT_LE(deaths, INTAKES * RECRUITS / 10) << deaths << " of " << INTAKES * RECRUITS << " fell";
}

TEST(Dispatch, ExperienceIsSharedWhenStorageIsFull) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  frontline(m, 1e9, 1e9, 30);
  seed_quiet(m, false);
  ASSERT_TRUE(D::daily_internal(m, DAY0 + 86400, OFFSET));
  // Two days after the start is past the delivery hour whatever it was, since the letter was due
  // on the day before.
  camp.clock.set_unix(DAY0 + 2 * 86400);
  while (static_cast<int64_t>(m.inventory.size()) < Gear::capacity(m)) m.inventory.push_back(Gear::item(m, 4));
  for (Value& it : m.inventory) Gear::assign_identity(m, it);
  const Value members = m.members;
  ASSERT_TRUE(D::claim(m)) << m.last_error;
  EXPECT_EQ(static_cast<int64_t>(m.inventory.size()), Gear::capacity(m));
  // With no slot for the orb, the claim still succeeds and the experience goes into the members
  // instead.
  EXPECT_NE(m.members, members);  // the warriors took the experience

  // With nobody to take it, the claim waits.
  test::Camp lonely;
  RuntimeState& n = lonely.m();
  frontline(n, 1e9, 1e9, 30);
  seed_quiet(n, false);
  ASSERT_TRUE(D::daily_internal(n, DAY0 + 86400, OFFSET));
  lonely.clock.set_unix(DAY0 + 2 * 86400);
  while (static_cast<int64_t>(n.inventory.size()) < Gear::capacity(n)) n.inventory.push_back(Gear::item(n, 4));
  // The party is emptied after the letter exists, because sending needs warriors. The claim then
  // has neither a free slot nor a taker, and the letter must remain unclaimed.
  n.members = Value::array();
  n.equipped = Value::object();
  EXPECT_FALSE(D::claim(n));
  EXPECT_EQ(n.last_error, "仓库已满且没有勇者承接经验，请整理后领取");
  EXPECT_FALSE(get_bool(only_letter(n), "claimed"));
}

TEST(Dispatch, LootMailPartClaimAndExpiry) {
  test::Camp camp;
  RuntimeState& m = camp.m();
  party(m, 1);
  m.inventory = Value::array();
  Value loot = Value::array();
  for (int i = 0; i < 5; ++i) {
    Value it = Gear::item(m, 4);
    Gear::assign_identity(m, it);
    loot.push_back(it);
  }
  for (int64_t i = 0; i < Gear::capacity(m) - 2; ++i) {
    Value it = Gear::item(m, 4);
    Gear::assign_identity(m, it);
    m.inventory.push_back(it);
  }
  // Five items meet two free slots, so the first claim can only be partial.
  D::deliver_loot(m, loot, true);
  const Value mail = only_letter(m);
  const int64_t id = get_int(mail, "id");
  EXPECT_TRUE(D::has_loot_mail(m));
  EXPECT_FALSE(D::claim(m));  // loot is not a plain letter

  ASSERT_TRUE(D::claim_loot(m, id)) << m.last_error;
  const Value rest = only_letter(m);
  EXPECT_EQ(get_array(rest, "items").size(), 3u);
  // Items are taken from the front in order: loot[0] and loot[1] go to storage and loot[2] becomes
  // the first of the rest.
  EXPECT_EQ(get_array(rest, "items")[0], loot[2]);
  // A partial claim must not extend the deadline of what stays in the mail.
  EXPECT_EQ(get_int(rest, "expires_at"), get_int(mail, "expires_at"));
  EXPECT_EQ(m.inventory.back(), loot[1]);
  EXPECT_FALSE(D::claim_loot(m, id));
  EXPECT_EQ(m.last_error, "仓库已满，请腾出空位后领取");
  EXPECT_FALSE(D::claim_loot(m, id + 1));
  EXPECT_EQ(m.last_error, "这封战利品邮件已领取或过期");
  const Value dispatch = m.dispatch;
  RuntimeState& r = camp.reload();
  EXPECT_EQ(r.dispatch, dispatch);
  const int64_t expires = get_int(rest, "expires_at");
  camp.clock.set_unix(expires - 1);
  EXPECT_FALSE(D::expire_loot(r));
  EXPECT_TRUE(D::has_loot_mail(r));
  camp.clock.set_unix(expires);
  // The mail is hidden from the moment it expires, although the letter stays stored until
  // expire_loot removes it.
  EXPECT_FALSE(D::has_loot_mail(r));
  EXPECT_TRUE(D::arrived(r).empty());
  EXPECT_TRUE(D::expire_loot(r));
  EXPECT_TRUE(get_array(r.dispatch, "letters").empty());
}

// The mailbox's per-frame answers are kept between changes; after every way
// the letters change they must agree with a walk over every letter.
TEST(Dispatch, TheMailboxSummaryFollowsEveryChangeOfTheLetters) {
  test::Camp camp;
  // A pointer rather than a reference, because the reload near the end replaces the model; the
  // lambdas capture the pointer by reference and so follow it to the new one.
  RuntimeState* m = &camp.m();
  Value& unit = frontline(*m, 1e9, 1e9, 30);
  unit["merits"] = 0;
  auto item = [&] {
    Value it = Gear::item(*m, 4);
    Gear::assign_identity(*m, it);
    return it;
  };
  // Works out both answers from the arrived letters themselves, where one with items counts as
  // loot, and compares them with the quick calls.
  auto agree = [&](const char* after) {
    bool loot = false;
    for (const Value* l : D::arrived(*m)) loot = loot || has(*l, "items");
    EXPECT_EQ(D::any_arrived(*m), !D::arrived(*m).empty()) << after;
    EXPECT_EQ(D::has_loot_mail(*m), loot) << after;
  };
  agree("nothing written");

  seed_quiet(*m, false);
  const int64_t day = DAY0 + 86400 + 60;
  camp.clock.set_unix(day);
  ASSERT_TRUE(D::daily_internal(*m, day, OFFSET));
  agree("the roll wrote a letter");
  const int64_t at = get_int(only_letter(*m), "delivery_at");
  // From here to the arrival only the clock moves. A kept answer that was renewed just when
  // letters change would be out of date at this point.
  camp.clock.set_unix(at - 1);
  agree("before its hour");
  camp.clock.set_unix(at);
  agree("at its hour");
  ASSERT_TRUE(D::read_letter(*m, get_int(only_letter(*m), "id")));
  agree("read");
  ASSERT_TRUE(D::claim(*m)) << m->last_error;
  agree("claimed");

  m->inventory = Value::array();
  while (static_cast<int64_t>(m->inventory.size()) < Gear::capacity(*m) - 1) m->inventory.push_back(item());
  // Two items for one free slot, so the claim below leaves one item in the mail for the rollback
  // and expiry steps.
  D::deliver_loot(*m, Value::array({item(), item()}));
  agree("loot delivered");
  const int64_t id = get_int(get_array(m->dispatch, "letters")[0], "id");
  ASSERT_TRUE(D::claim_loot(*m, id)) << m->last_error;
  agree("loot claimed in part");

  // A refused commit rolls the claim back.
  m->inventory.erase(m->inventory.begin());
  // A slot was freed just before, so the refusal comes from the commit and not from full storage.
  m->read_only = true;
  EXPECT_FALSE(D::claim_loot(*m, id));
  m->read_only = false;
  agree("a claim rolled back");

  m = &camp.reload();
  agree("loaded");
  camp.clock.set_unix(get_int(get_array(m->dispatch, "letters")[0], "expires_at"));
  agree("loot past its time");
  ASSERT_TRUE(D::expire_loot(*m));
  agree("loot expired");
}

}  // namespace
}  // namespace tovel

/*
 * Settles what time brings outside direct play: the change of day, offline sales, the heroes'
 * offline expedition and its loot. `resume` pays for an absence and writes the report, `advance`
 * follows the clock while the game runs, and `claim` moves waiting loot into the inventory. They
 * share the record in m.world_time, which `initialize` must complete first. A clock behind the
 * record's watermark is refused by `resume` and `advance`. Expedition xp, gold and floor wait
 * there as a packet while a run or training is on, and are paid once the model is free.
 */
#include "world/WorldTime.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Clock.hpp"
#include "camp/Dispatch.hpp"
#include "camp/TavernEconomy.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/Progression.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::WorldTime {

namespace {

const char* const ITEM_TABLE = "3_道具配置表_Table";

std::string day_of(int64_t now, int64_t offset) { return Clock::day_key(now, static_cast<int>(offset)); }

bool is_hero(const Value& member) { return get_int(member, "kind") == 1; }
bool is_teacher(const Value& member) { return get_int(member, "kind") == 2; }

bool has_hero(const RuntimeState& m) { return std::any_of(m.members.begin(), m.members.end(), is_hero); }

// One offline item draw; the made item is appended to the waiting loot.
bool draw_item(RuntimeState& m, int64_t tier, bool treasure) {
  // A draw may yield nothing and is not repeated: a row above the tier, a refusal by the offline
  // limit or an empty item ends it. Success puts the item straight into the waiting loot, not into
  // the expedition packet.
  const int64_t rows = static_cast<int64_t>(m.table(ITEM_TABLE).size());
  const int64_t row = m.rng.randi_range(4, rows);
  // A table of fewer than four rows leaves no valid range, and this check refuses whatever was
  // drawn.
  if (row < 4 || row > rows) return false;
  if (m.number(ITEM_TABLE, row, 10) > static_cast<double>(tier)) return false;
  if (!Equipment032::limit_offline(m, row, tier)) return false;
  Value item = Gear::item(m, row, "offline");
  if (!item.is_object() || item.empty()) return false;
  Gear::assign_identity(m, item);
  // `claim` reads this mark to tell the commit that a treasure was among the moved items.
  if (treasure) item["expedition_treasure"] = true;
  Value& loot = m.world_time["pending_loot"];
  if (!loot.is_array()) loot = Value::array();
  loot.push_back(std::move(item));
  return true;
}


}  // namespace

void initialize(RuntimeState& m) {
  // Fills what is missing and keeps what is there. Every snapshot asks, and
  // the record is almost always whole already: then nothing is built.
  static const char* const KEYS[] = {"day",          "watermark",   "last_resume", "pending_daily", "pending_expedition",
                                     "pending_loot", "last_report", "unread",      "rollback",      "next_report_id"};
  const auto held = [&](const char* key) { return has(m.world_time, key); };
  if (m.world_time.is_object() && std::all_of(std::begin(KEYS), std::end(KEYS), held)) return;
  if (!m.world_time.is_object()) m.world_time = Value::object();
  int offset = m.clock().tz_offset_minutes();
  // Times start from last_seen, so a clock earlier than that already counts as rolled back on a
  // fresh record.
  const Value defaults = {{"day", Clock::day_key(m.last_seen, offset)},
                  {"watermark", m.last_seen},
                  {"last_resume", m.last_seen},
                  {"pending_daily", false},
                  {"pending_expedition", Value::object()},
                  {"pending_loot", Value::array()},
                  {"last_report", Value::object()},
                  {"unread", false},
                  {"rollback", false},
                  {"next_report_id", 1}};
  for (const auto& [key, value] : defaults.items()) {
    if (!has(m.world_time, key)) m.world_time[key] = value;
  }
}

// Number of the local day, with the offset in minutes. Division truncates toward zero, so a
// negative remainder steps one day down: epoch -1 at offset 0 gives -1, not 0. Epoch 57600 at
// offset 480 reaches 86400 and gives 1.
int64_t day_index(int64_t epoch, int64_t offset) {
  const int64_t t = epoch + offset * 60;
  int64_t q = t / 86400;
  if (t % 86400 < 0) --q;
  return q;
}

// While this holds, `apply_pending_internal` leaves the waiting packet and the daily mark
// untouched.
bool busy(const RuntimeState& m) { return m.run_active() || m.training_running(); }

bool has_offline_mail(const RuntimeState& m) {
  return get_bool(m.world_time, "unread") || !get_array(m.world_time, "pending_loot").empty();
}

// Bonuses of several teachers add up; heroes with the same trait do not count here.
double teacher_bonus(const RuntimeState& m, int64_t trait_id) {
  double sum = 0.0;
  for (const Value& member : m.members) {
    if (is_teacher(member)) sum += Growth::trait_value(m, get(member, "raw"), trait_id, true);
  }
  return sum;
}

// Seconds between visits: with a counter of 2 and a threshold of 30 it is 60. The threshold
// changes as soon as the first guest is in.
double visit_interval(const RuntimeState& m) {
  const double counter = get_real(m.rules(), "visitor_counter_seconds");
  const char* key = m.guests.empty() ? "empty_visitor_threshold" : "occupied_visitor_threshold";
  return counter * get_real(m.rules(), key);
}

// The row follows the current difficulty, so a change of difficulty changes these values at once.
// Columns used here: 18 base xp, 19 growth per floor, 20 deepest floor, 21 chance of getting lost,
// 22 chance of going deeper, 23 top of the gold draw.
double licence(const RuntimeState& m, int64_t column) {
  return m.number(LICENCE_TABLE, Progression::difficulty(m), column);
}

bool daily_internal(RuntimeState& m, int64_t now, int64_t offset) {
  initialize(m);
  const std::string day = day_of(now, offset);
  // Day keys are compared as text, which relies on their sorting by date. Only a later day passes,
  // so a second call on the same day does nothing, and several missed days make a single change of
  // day.
  if (!(day > get_text(m.world_time, "day"))) return false;
  m.world_time["day"] = day;
  m.world_time["pending_daily"] = true;
  m.set_data_value(data_row::TRAINING_CHARGES, Growth::training_cap(m));
  // The clock record is set up before its fields are written, and the shop likewise before the
  // reference to it is taken.
  Growth::init_clock(m);
  m.training_clock["day"] = day;
  m.training_clock["anchor"] = now;
  m.training_clock["watermark"] = now;
  Commerce::initialize(m);
  Value& shop = m.progression["shop"];
  shop["refreshes"] = 0;
  shop["day"] = day;
  m.set_data_value(data_row::SHOP_REFRESHES, 0);
  // A shop that has not been initialized gets its counters reset but no new goods.
  if (get_bool(shop, "initialized")) Commerce::generate(m);
  Dispatch::daily_internal(m, now, offset);
  return true;
}

// Returns whether anything was settled. It neither snapshots nor commits; the callers do both
// around it.
bool apply_pending_internal(RuntimeState& m) {
  if (busy(m)) return false;
  bool changed = false;
  if (get_bool(m.world_time, "pending_daily")) {
    m.world_time["pending_daily"] = false;
    changed = true;
  }
  const Value packet = get_object(m.world_time, "pending_expedition");
  if (!packet.empty()) {
    const double xp = get_real(packet, "xp");
    for (Value& member : m.members) {
      // Each hero is passed the packet's full xp; it is not divided here.
      if (is_hero(member)) Growth::shared_experience(m, member, xp, "expedition");
    }
    const double gold = get_real(packet, "gold");
    m.gold += gold;
    m.set_data_value(data_row::GOLD_INCOME, record_number(m.data_value(data_row::GOLD_INCOME) + gold));
    if (get_bool(packet, "advance")) {
      // One packet advances one floor at most, and never beyond the deepest floor of the current
      // licence.
      const double deepest = licence(m, 20);
      m.set_data_value(data_row::EXPEDITION_FLOOR,
                       record_number(std::min(m.data_value(data_row::EXPEDITION_FLOOR) + 1, deepest)));
    }
    m.world_time["pending_expedition"] = Value::object();
    changed = true;
  }
  return changed;
}

bool advance(RuntimeState& m, int64_t now, int64_t offset) {
  initialize(m);
  // An equal time is accepted. A refusal sets the flag and the message but leaves the watermark,
  // so time is accepted again once the clock has caught up.
  if (now < get_int(m.world_time, "watermark")) {
    m.world_time["rollback"] = true;
    m.last_error = RuntimeState::CLOCK_ROLLBACK_MESSAGE;
    return false;
  }
  const bool needs_day = day_of(now, offset) > get_text(m.world_time, "day");
  const bool needs_pending = !busy(m) && (get_bool(m.world_time, "pending_daily") ||
                                          !get_object(m.world_time, "pending_expedition").empty());
  // The usual path, taken about once a second from the tick: only the watermark moves, with no
  // snapshot or commit.
  if (!needs_day && !needs_pending) {
    m.world_time["watermark"] = now;
    m.world_time["rollback"] = false;
    // Only the rollback message is cleared, so an error set elsewhere stays.
    if (m.last_error == RuntimeState::CLOCK_ROLLBACK_MESSAGE) m.last_error.clear();
    return true;
  }
  // Taken before the first change, since the commit observers compare the model with it.
  Value before = m.snapshot();
  daily_internal(m, now, offset);
  // While the model is busy this does nothing, pending_daily stays set, and the commit reports the
  // day as deferred.
  apply_pending_internal(m);
  m.world_time["watermark"] = now;
  m.world_time["rollback"] = false;
  return m.commit(before, "world_day",
                  {{"day", get(m.world_time, "day")}, {"deferred", get_bool(m.world_time, "pending_daily")}});
}

// Rolls one outcome for the whole absence; the days multiply only the xp. Xp, gold and the floor
// are merely returned, but drawn loot and courage gains change the model at once. The rolls share
// m.rng, so reordering them changes the results for a given seed.
Value expedition_packet(RuntimeState& m, int64_t days) {
  const int64_t tier = Progression::difficulty(m);
  const double floor = m.data_value(data_row::EXPEDITION_FLOOR);
  double teaching = 0.0;
  double intelligence = 0.0;
  int64_t heroes = 0;
  for (const Value& member : m.members) {
    if (is_teacher(member)) teaching += as_real(get(get(member, "raw"), 7));
    if (is_hero(member)) {
      intelligence += as_real(get(get(member, "raw"), 6));
      ++heroes;
    }
  }
  // With no heroes the sum is divided by 1 and stays 0.
  intelligence /= static_cast<double>(std::max<int64_t>(1, heroes));

  const double scale = 1.0 + licence(m, 19) * floor;
  const double r = static_cast<double>(m.rng.randi_range(75, 100));
  // For 2 days, teaching 10, a roll of 80, base 50, scale 1.2 and no bonuses: 2 * (10 + 0.8 * 50 *
  // 1.2) = 116.
  const double xp = static_cast<double>(days) * (teaching + r / 100.0 * licence(m, 18) * scale) *
                    (1.0 + teacher_bonus(m, 16) + Growth::rune(m, 30));

  const double reference = m.constant(55);
  // The further the heroes' average falls below the reference, the higher the chance: 40 against
  // 100 keeps 0.6 of the base, before teachers reduce it. An average above the reference can make
  // it negative, hence the clamp when it is rolled.
  const double lost_chance =
      licence(m, 21) * (1.0 - teacher_bonus(m, 30)) * (reference - intelligence) / std::max(1.0, reference);
  const bool lost = Growth::chance(m, std::max(0.0, lost_chance));

  double gold = 0.0;
  bool deeper = false;
  if (!lost) {
    const double top = licence(m, 23);
    // The draw runs from a tenth of the top to the top, so 200 gives 20 to 200. A draw of 100 on
    // floor 2 with growth 0.1 and no teacher bonus pays 5 * 100 * 1.2 = 600.
    const int64_t g = m.rng.randi_range(to_int(std::ceil(top * 0.1)), to_int(top));
    gold = 5.0 * static_cast<double>(g) * (1.0 + teacher_bonus(m, 32) + licence(m, 19) * floor);
    draw_item(m, tier, false);
    // On the deepest floor no roll is made at all.
    if (floor < licence(m, 20)) {
      deeper = Growth::chance(m, m.constant(62) * licence(m, 22) * (1.0 + teacher_bonus(m, 34)));
    }
  }

  // Courage, raw[7] of a hero, can rise even when the expedition got lost. In a teacher the same
  // index holds the teaching value summed above, so teachers must be skipped.
  const double courage_cap = m.constant(23);
  const double courage_gain = m.number(Growth::HERO_TRAIT_TABLE, 97, 12);
  for (Value& member : m.members) {
    if (!is_hero(member)) continue;
    if (!Growth::chance(m, Growth::trait_value(m, get(member, "raw"), 97))) continue;
    Value* raw = find(member, "raw");
    // Index 7 needs at least eight entries; a shorter record is left as it is.
    if (!raw || !raw->is_array() || raw->size() <= 7) continue;
    (*raw)[7] = record_number(std::min(courage_cap, as_real((*raw)[7]) + courage_gain));
    Growth::refresh_member(m, member);
  }

  int64_t attempts = 0;
  int64_t found = 0;
  if (!lost) {
    const double cap = get_real(get_object(m.rules(), "sanctuary"), "treasure_bonus_cap");
    // The bonus is held to 0.5, so there is at most one attempt, decided by the fraction: 0.3 is
    // rolled as 3000 in ten thousand.
    const double extra = std::min(0.5, std::min(cap, std::max(0.0, teacher_bonus(m, 31))));
    attempts = to_int(std::floor(extra));
    if (extra > static_cast<double>(attempts) && Growth::chance(m, (extra - static_cast<double>(attempts)) * 10000.0)) {
      ++attempts;
    }
    for (int64_t i = 0; i < attempts; ++i) {
      // An attempt counts as found only if the draw really made an item.
      if (draw_item(m, tier, true)) ++found;
    }
  }
  return {{"xp", xp},         {"gold", lost ? 0.0 : gold}, {"lost", lost},
          {"advance", !lost && deeper}, {"days", days},     {"treasure_attempts", attempts},
          {"treasure_found", found}};
}

bool resume(RuntimeState& m, int64_t now, int64_t offset, int64_t previous, bool defer_progress) {
  initialize(m);
  if (now < get_int(m.world_time, "watermark")) {
    m.world_time["rollback"] = true;
    m.last_error = RuntimeState::CLOCK_ROLLBACK_MESSAGE;
    return false;
  }
  // A negative `previous` stands for the model's own last_seen.
  if (previous < 0) previous = m.last_seen;
  // Starting from the later of the two times keeps a stretch already settled from being paid
  // twice.
  const int64_t from = std::max(previous, get_int(m.world_time, "last_resume"));
  const int64_t seconds = std::clamp<int64_t>(now - from, 0, OFFLINE_SECONDS);
  // Saves refuse a report of more days than the report limit.
  const int64_t day_cap = std::clamp<int64_t>(to_int(m.constant(61)), 0, REPORT_DAYS_LIMIT);
  // Days are local midnights crossed, not spans of 24 hours: 23:50 to 00:10 is 1200 seconds and
  // one day. They are counted from `from`, not from the clamped seconds.
  const int64_t days = std::clamp<int64_t>(day_index(now, offset) - day_index(from, offset), 0, day_cap);

  Value before = m.snapshot();
  // Read before rewards are applied, because an advance would move the floor and the report must
  // name the one the expedition was on.
  const double report_floor = m.data_value(data_row::EXPEDITION_FLOOR);
  const bool report_bottom = report_floor >= licence(m, 20);
  const std::string today = day_of(now, offset);

  const int64_t sale = TavernEconomy::offline_sale(m, seconds, today);
  // Sales are paid at once, even while the expedition's rewards have to wait.
  m.gold += static_cast<double>(sale);
  m.sales += static_cast<double>(sale);
  m.set_data_value(data_row::GOLD_INCOME,
                   record_number(m.data_value(data_row::GOLD_INCOME) + static_cast<double>(sale)));

  const bool daily = daily_internal(m, now, offset);

  Value packet = {{"xp", 0},   {"gold", 0},  {"lost", false}, {"advance", false},
                  {"days", days}, {"treasure_attempts", 0}, {"treasure_found", 0}};
  // Without a hero the packet keeps its zeros, though the days still reach the report.
  if (days > 0 && has_hero(m)) {
    packet = expedition_packet(m, days);
    // The tavern's adjustment comes before the packet is stored, so the pending reward and the
    // report carry the same figures.
    if (TavernEconomy::enabled(m)) {
      packet["gold"] = TavernEconomy::expedition_gold(m, get_real(packet, "gold"));
      packet["xp"] = TavernEconomy::expedition_xp(m, get_real(packet, "xp"));
    }
    Value& pending = m.world_time["pending_expedition"];
    if (!pending.is_object() || pending.empty()) {
      pending = packet;
    } else {
      // A packet still waiting only grows in xp and gold; its other fields stay those of the
      // first.
      pending["xp"] = record_number(get_real(pending, "xp") + get_real(packet, "xp"));
      pending["gold"] = record_number(get_real(pending, "gold") + get_real(packet, "gold"));
    }
  }

  // When deferred, the packet stays in the record and `advance` pays it on a later tick.
  if (!defer_progress) apply_pending_internal(m);

  const double packet_xp = get_real(packet, "xp");
  if (sale > 0 || daily || packet_xp > 0) {
    // A report not yet read is folded into the new one, so its figures are not lost to the player:
    // 500 unread gold and 200 new show as 700.
    const Value previous_report =
        get_bool(m.world_time, "unread") ? get_object(m.world_time, "last_report") : Value::object();
    Value report = {{"id", get_int(m.world_time, "next_report_id", 1)},
                    {"seconds", seconds},
                    {"days", days},
                    {"sales", sale},
                    {"xp", get(packet, "xp")},
                    {"gold", get(packet, "gold")},
                    {"lost", get_bool(packet, "lost")},
                    {"advance", get_bool(packet, "advance")},
                    {"items", static_cast<int64_t>(get_array(m.world_time, "pending_loot").size())},
                    {"date", today},
                    {"floor", record_number(report_floor)},
                    {"at_bottom", report_bottom},
                    {"treasure_found", get_int(packet, "treasure_found")},
                    {"treasure_attempts", get_int(packet, "treasure_attempts")}};
    if (!previous_report.empty()) {
      // A short return without a new day keeps the earlier expedition's outcome; otherwise the
      // dialog would show only a sales note.
      if (days == 0 && get_int(previous_report, "days") > 0) {
        for (const char* key : {"days", "lost", "advance", "floor", "at_bottom"}) report[key] = get(previous_report, key);
      }
      for (const char* key : {"sales", "xp", "gold", "treasure_found", "treasure_attempts"}) {
        report[key] = record_number(get_real(report, key) + get_real(previous_report, key));
      }
    }
    m.world_time["last_report"] = std::move(report);
    m.world_time["next_report_id"] = get_int(m.world_time, "next_report_id", 1) + 1;
    m.world_time["unread"] = true;
  }

  // After a long enough absence with drinks in stock, the visitor clock is filled to a whole
  // interval, so a visit is due as soon as visitors advance. The wait is at least one second, and
  // a clock already further on is kept.
  const double due = std::max(1.0, m.constant(37) - m.data_value(data_row::VISIT_RESET));
  if (static_cast<double>(seconds) >= due && !m.stocked.empty()) {
    m.visitor_clock = std::max(m.visitor_clock, visit_interval(m));
  }

  m.world_time["last_resume"] = now;
  m.world_time["watermark"] = now;
  m.world_time["rollback"] = false;
  m.last_seen = std::max(m.last_seen, now);
  return m.commit(before, "world_resume",
                  {{"seconds", seconds},
                   {"days", days},
                   {"sales", sale},
                   {"xp", get(packet, "xp")},
                   {"deferred", !get_object(m.world_time, "pending_expedition").empty()}});
}

bool claim(RuntimeState& m) {
  initialize(m);
  // An inventory beyond its capacity counts as no free space, not as a negative number.
  const int64_t free =
      std::max<int64_t>(0, Gear::capacity(m) - static_cast<int64_t>(m.inventory.size()));
  const Value& waiting = get_array(m.world_time, "pending_loot");
  // Fails before anything is changed. With no loot waiting a full warehouse does not matter, and
  // the call simply marks the report as read.
  if (!waiting.empty() && free == 0) return m.fail(FULL_WAREHOUSE);
  Value before = m.snapshot();
  Value loot = waiting;
  // Takes what fits, oldest first: 3 free places and 5 items move 3 and leave 2.
  const int64_t moved = std::min<int64_t>(free, static_cast<int64_t>(loot.size()));
  bool treasure = false;
  for (int64_t i = 0; i < moved; ++i) {
    treasure = treasure || get_bool(loot[static_cast<size_t>(i)], "expedition_treasure");
    m.inventory.push_back(loot[static_cast<size_t>(i)]);
  }
  loot.erase(loot.begin(), loot.begin() + moved);
  const int64_t remaining = static_cast<int64_t>(loot.size());
  m.world_time["pending_loot"] = std::move(loot);
  // Unread stays set while items remain, so the next report is still merged with this one.
  m.world_time["unread"] = remaining > 0;
  return m.commit(before, "offline_claim", {{"items", moved}, {"remaining", remaining}, {"treasure", treasure}});
}

}  // namespace tovel::WorldTime

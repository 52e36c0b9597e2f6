// Save checks of the progress records: achievements and battle records, the
// message log, dispatch, world time, progression and personal records.
#include <string>
#include <unordered_set>

#include "model/SaveValidation.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::SaveValidation {

using namespace check;

namespace {

// Finite, at least 0 and whole.
bool count(const Value& v) { return whole(v) && real(v) >= 0; }

bool keys_in_range_true(const Value& map, int64_t low, int64_t high) {
  if (!map.is_object()) return false;
  for (auto it = map.begin(); it != map.end(); ++it) {
    auto k = whole_key(it.key());
    if (!k || *k < low || *k > high) return false;
    if (!(it.value().is_boolean() && it.value().get<bool>())) return false;
  }
  return true;
}

bool values_at_least_zero(const Value& map) {
  if (!map.is_object()) return false;
  for (const auto& v : map)
    if (!at_least(v, 0)) return false;
  return true;
}

bool valid_battle_record(const Value& r, bool team) {
  if (!r.is_object()) return false;
  if (!one_of(get(r, "mode"), {"tower", "quest"})) return false;
  if (!all_finite(r, {"value", "target", "seconds", "hero_uid"})) return false;
  if (!(real(get(r, "value")) > 0)) return false;
  if (!(real(get(r, "seconds")) >= 1)) return false;
  if (!whole(get(r, "target")) || as_int(get(r, "target")) < 1) return false;
  const Value& hero = get(r, "hero_uid");
  if (!whole(hero)) return false;
  return team ? real(hero) == 0 : real(hero) >= 1;
}

bool valid_roster_entry(const Value& e, const Value& payload, const MemberUids& uids,
                        std::unordered_set<int64_t>& seen) {
  if (!e.is_object()) return false;
  if (!get(e, "name").is_string() || !text_is(get(e, "status"), "active")) return false;
  if (!all_at_least(e, {"uid", "rank", "attack", "defense", "remaining", "merits"}, 0)) return false;
  if (!integer_within(get(e, "rank"), 1, 7)) return false;
  int64_t uid = as_int(get(e, "uid"));
  auto next_id = integer(get(payload, "next_id"));
  if (uid < 1 || !next_id || uid >= *next_id) return false;
  // A dispatched member has left the party and the tavern.
  if (uids.count(uid) || !seen.insert(uid).second) return false;
  const Value& member = get(e, "member");
  if (!member.is_object()) return false;
  const Value& raw = get(member, "raw");
  if (!raw.is_array() || raw.size() != 81) return false;
  auto member_uid = integer(get(member, "uid"));
  return member_uid && *member_uid == uid;
}

bool valid_letter(const Value& l, int64_t next_letter_id, std::unordered_set<int64_t>& seen) {
  if (!l.is_object()) return false;
  if (!get(l, "claimed").is_boolean()) return false;
  if (!all_text(l, {"name", "day", "text"})) return false;
  if (!all_at_least(l, {"id", "uid", "xp", "gold"}, 0)) return false;
  int64_t id = as_int(get(l, "id"));
  if (id < 1 || id >= next_letter_id || !seen.insert(id).second) return false;
  const Value* items = find(l, "items");
  if (!items) return true;
  // A loot letter: mailed items waiting to be taken, nothing else paid.
  if (!items->is_array() || items->empty()) return false;
  if (get(l, "claimed").get<bool>()) return false;
  if (as_int(get(l, "uid")) != 0 || real(get(l, "xp")) != 0 || real(get(l, "gold")) != 0) return false;
  const Value& delivery = get(l, "delivery_at");
  const Value& expires = get(l, "expires_at");
  if (!finite(delivery) || !finite(expires)) return false;
  if (real(delivery) < 0 || !(real(expires) > real(delivery))) return false;
  return get(l, "quest_victory").is_boolean();
}

bool valid_quest(const Value& q, int64_t next_quest_id, std::unordered_set<int64_t>& seen) {
  if (!q.is_object()) return false;
  const Value& raw = get(q, "raw");
  if (!raw.is_array() || raw.size() != 17) return false;
  const Value& uid = get(q, "uid");
  if (!finite(uid)) return false;
  int64_t u = as_int(uid);
  if (u < 1 || u >= next_quest_id || !seen.insert(u).second) return false;
  if (!one_of(get(q, "status"), {"available", "running", "completed"})) return false;
  auto difficulty = integer_or(q, "difficulty", 0);
  if (!difficulty || *difficulty < 1 || *difficulty > 11) return false;
  // raw cells counted from 1: cells 1 and 3 are texts, the rest numbers.
  for (size_t i = 0; i < 17; ++i) {
    bool is_text = i == 0 || i == 2;
    if (is_text ? !raw[i].is_string() : !finite(raw[i])) return false;
  }
  if (!integer_within(raw[1], 1, 3)) return false;
  if (real(raw[3]) < 0) return false;
  if (as_int(raw[4]) < 1) return false;
  if (!integer_within(raw[14], 0, 4)) return false;
  int64_t rewards = as_int(raw[14]);
  for (int64_t i = 0; i < rewards; ++i)
    if (!integer_within(raw[static_cast<size_t>(9 + i)], 4, 1605)) return false;
  return true;
}

bool valid_shop(const Value& shop) {
  if (!shop.is_object()) return false;
  if (!get(shop, "initialized").is_boolean() || !get(shop, "rows").is_array()) return false;
  if (!get(shop, "day").is_string()) return false;
  if (!all_at_least(shop, {"next_id", "refreshes", "batch"}, 0)) return false;
  double next_id = real(get(shop, "next_id"));
  std::unordered_set<int64_t> seen;
  for (const auto& row : get(shop, "rows")) {
    if (!row.is_object() || !get(row, "fixed").is_boolean()) return false;
    if (!all_finite(row, {"uid", "id", "currency", "price"})) return false;
    int64_t uid = as_int(get(row, "uid"));
    if (uid < 0 || static_cast<double>(uid) >= next_id || !seen.insert(uid).second) return false;
    if (!integer_within(get(row, "currency"), 1, 2)) return false;
    if (!integer_within(get(row, "id"), 4, 1605)) return false;
    if (real(get(row, "price")) < 0) return false;
  }
  return true;
}

}  // namespace

bool valid_achievements(const Value& s) {
  if (!s.is_object()) return false;
  if (!at_least(get(s, "wine_sales"), 0)) return false;
  if (!values_at_least_zero(get(s, "unlocked")) || !values_at_least_zero(get(s, "training_cap_gain"))) return false;
  if (!keys_in_range_true(get(s, "jobs"), 1, 24)) return false;
  if (!keys_in_range_true(get(s, "special_guests"), 201, 217)) return false;
  if (!optional(s, "natural_training_count", count)) return false;
  if (!optional(s, "quest_rune_types", [](const Value& v) { return count(v) && as_int(v) <= 3; })) return false;
  if (const Value* progress = find(s, "progress")) {
    if (!progress->is_object()) return false;
    for (auto it = progress->begin(); it != progress->end(); ++it) {
      bool fractional = it.key() == "team_damage" || it.key() == "gold_income";
      if (!at_least(it.value(), 0)) return false;
      if (!fractional && !whole(it.value())) return false;
    }
    auto mask = integer_or(*progress, "route_mask", 0);
    if (!mask || *mask > 15) return false;
  }
  return optional(s, "battle_records", valid_battle_records);
}

bool valid_battle_records(const Value& records) {
  if (!records.is_object()) return false;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (it.key() == "hero_damage") {
      if (!valid_battle_record(it.value(), false)) return false;
    } else if (it.key() == "team_dps") {
      if (!valid_battle_record(it.value(), true)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool valid_messages(const Value& log) {
  if (!log.is_object()) return false;
  const Value& entries = get(log, "entries");
  if (!entries.is_array() || entries.size() > 1000) return false;
  const Value& next = get(log, "next_id");
  const Value& read = get(log, "read_id");
  if (!count(next) || !count(read)) return false;
  if (as_int(next) < 1 || !(real(read) < real(next))) return false;
  double previous = 0;  // the first id must be at least 1
  for (const auto& e : entries) {
    if (!e.is_object() || !all_text(e, {"text", "kind"})) return false;
    for (const char* key : {"id", "time", "source_id", "uid"})
      if (!count(get(e, key))) return false;
    double id = real(get(e, "id"));
    if (!(id > previous) || !(id < real(next))) return false;
    previous = id;
  }
  return true;
}

bool valid_dispatch(const Value& payload, const MemberUids& uids) {
  const Value& d = get(payload, "dispatch");
  if (!d.is_object()) return false;
  if (!get(d, "roster").is_array() || !get(d, "letters").is_array() || !get(d, "history").is_array()) return false;
  if (!get(d, "last_day").is_string()) return false;
  const Value& next_letter = get(d, "next_letter_id");
  if (!finite(next_letter) || as_int(next_letter) < 1) return false;
  std::unordered_set<int64_t> roster_uids;
  for (const auto& e : get(d, "roster"))
    if (!valid_roster_entry(e, payload, uids, roster_uids)) return false;
  std::unordered_set<int64_t> letter_ids;
  for (const auto& l : get(d, "letters"))
    if (!valid_letter(l, as_int(next_letter), letter_ids)) return false;
  return true;
}

bool valid_world_time(const Value& w) {
  if (!w.is_object()) return false;
  if (!all_at_least(w, {"watermark", "last_resume", "next_report_id"}, 0)) return false;
  if (!get(w, "day").is_string()) return false;
  if (!optional(w, "tavern_offline_day", text)) return false;
  if (!optional(w, "tavern_online_minutes", count) || !optional(w, "tavern_offline_seconds", count)) return false;
  if (!optional(w, "tavern_offline_remainder", [](const Value& v) { return count(v) && as_int(v) <= 239; }))
    return false;
  if (!all_bool(w, {"pending_daily", "unread", "rollback"})) return false;
  const Value& expedition = get(w, "pending_expedition");
  const Value& report = get(w, "last_report");
  if (!expedition.is_object() || !report.is_object()) return false;
  if (!expedition.empty()) {
    if (!all_at_least(expedition, {"xp", "gold", "days"}, 0)) return false;
    if (!all_bool(expedition, {"lost", "advance"})) return false;
  }
  if (!report.empty()) {
    if (!all_at_least(report, {"id", "seconds", "days", "sales", "xp", "gold", "items"}, 0)) return false;
    // At most three days of absence and two expedition days are paid.
    if (as_int(get(report, "seconds")) > 259200 || as_int(get(report, "days")) > 2) return false;
    if (!get(report, "date").is_string()) return false;
  }
  return true;
}

// First-win counters of ordinary commissions: permit tier (as text) -> wins.
bool valid_wins(const Value& wins) {
  if (!wins.is_object()) return false;
  for (auto it = wins.begin(); it != wins.end(); ++it) {
    auto tier = whole_key(it.key());
    if (!tier || *tier < 1 || *tier > 11 || !whole(it.value()) || real(it.value()) < 0) return false;
  }
  return true;
}

bool valid_progression(const Value& payload) {
  const Value& p = get(payload, "progression");
  if (!p.is_object()) return false;
  const Value& exam = get(p, "exam");
  if (!exam.is_object() || !get(p, "quests").is_array()) return false;
  if (!all_at_least(p, {"watermark", "next_quest_id", "quest_batch"}, 0)) return false;
  if (!get(p, "quest_day").is_string()) return false;
  const Value& state = get(exam, "state");
  if (!one_of(state, {"idle", "waiting", "ready", "running"})) return false;
  if (revision(payload) >= 11) {
    auto next_id = integer(get(payload, "next_id"));
    if (!next_id || !valid_records(get(p, "local_records"), *next_id)) return false;
  }
  if (!text_is(state, "idle")) {
    if (!all_finite(exam, {"difficulty", "applied_at", "offset"})) return false;
    if (!integer_within(get(exam, "difficulty"), 1, 10)) return false;
    if (!get(exam, "day").is_string()) return false;
  }
  int64_t next_quest_id = as_int(get(p, "next_quest_id"));
  std::unordered_set<int64_t> seen;
  for (const auto& q : get(p, "quests"))
    if (!valid_quest(q, next_quest_id, seen)) return false;
  if (!optional(p, "balance03_wins", valid_wins)) return false;
  return optional(p, "shop", valid_shop);
}

bool valid_records(const Value& records, int64_t next_id) {
  if (!records.is_object() || records.size() != 6) return false;
  for (const char* id : {"b1", "b2", "b3", "b4", "b5", "b6"}) {
    const Value& e = get(records, id);
    if (!e.is_object() || !get(e, "name").is_string()) return false;
    if (!all_at_least(e, {"value", "time", "uid"}, 0)) return false;
    if (!whole(get(e, "time")) || !whole(get(e, "uid"))) return false;
    if (as_int(get(e, "uid")) >= next_id) return false;
  }
  return true;
}

}  // namespace tovel::SaveValidation

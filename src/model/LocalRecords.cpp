/*
 * Keeps six best values by comparing saved counters and member levels with the entries stored in
 * progression. initialize seeds the entries from sample, observe raises them, and rows pairs them
 * with their labels. Position ties it together: index i must mean the same record in IDS, LABELS,
 * the samples and the counters array in observe, and index 2 is the member level, which also
 * carries a uid and name.
 */
#include "model/LocalRecords.hpp"

#include <algorithm>
#include <string>

#include "model/DataRows.hpp"
#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::LocalRecords {

namespace {

double counter(const Value& saved_tables, int64_t row) {
  const Value& rows = get(saved_tables, data_row::TABLE);
  return cell_number(get(get(rows, data_row::index(row)), 0));
}

Value entry_from(const Value& s, int64_t time) {
  return {{"value", get_real(s, "value")}, {"time", time}, {"uid", get_int(s, "uid")}, {"name", get_text(s, "name")}};
}

}  // namespace

Value sample(const Value& saved_tables, const Value& members) {
  Value out = Value::array();
  out.push_back({{"value", counter(saved_tables, data_row::GOLD_INCOME)}});
  // The saved floor runs one ahead of the record, so 8 counts as 7; max keeps a saved 0 from
  // giving -1.
  out.push_back({{"value", std::max(0.0, counter(saved_tables, data_row::TOWER_FLOOR) - 1.0)}});
  // The highest warrior; the first in party order wins a tie.
  double best = 0.0;
  int64_t uid = 0;
  std::string name;
  if (members.is_array()) {
    for (const Value& member : members) {
      if (get_int(member, "kind") != 1) continue;
      double level = cell_number(get(get_array(member, "raw"), 3));
      // Starting from 0 with a strict comparison means a level of 0 or less names nobody, leaving
      // uid 0 and an empty name.
      if (level > best) {
        best = level;
        uid = get_int(member, "uid");
        name = get_text(member, "name");
      }
    }
  }
  out.push_back({{"value", best}, {"uid", uid}, {"name", name}});
  out.push_back({{"value", counter(saved_tables, data_row::QUESTS_COMPLETED)}});
  out.push_back({{"value", counter(saved_tables, data_row::HERO_MEDALS)}});
  out.push_back({{"value", counter(saved_tables, data_row::MONSTERS_DEFEATED)}});
  return out;
}

void initialize(RuntimeState& m) {
  // Once the key exists nothing is reseeded, so observe and rows can call this each time without
  // losing records.
  if (!m.progression.is_object() || has(m.progression, "local_records")) return;
  Value samples = sample(m.saved, m.members);
  Value records = Value::object();
  // Seeded entries carry time 0; only a later rise in observe stamps the clock's time.
  for (size_t i = 0; i < IDS.size(); ++i) records[IDS[i]] = entry_from(samples[i], 0);
  m.progression["local_records"] = std::move(records);
}

void observe(RuntimeState& m, const Value& before) {
  initialize(m);
  Value* records = find(m.progression, "local_records");
  if (!records || !records->is_object()) return;
  const int64_t now = m.clock().unix_seconds();
  // The state before the change counts too: badges spent in this commit
  // still set a best for what was held. The samples of `sample`, read
  // without building them: every commit asks and a record rarely moves.
  auto raise = [&](const Value& saved_tables, const Value& members) {
    // The 0 at index 2 just holds the place: that record uses the best member level and its
    // counter is not read.
    const int64_t counters[IDS.size()] = {data_row::GOLD_INCOME, data_row::TOWER_FLOOR, 0,
                                          data_row::QUESTS_COMPLETED, data_row::HERO_MEDALS,
                                          data_row::MONSTERS_DEFEATED};
    const Value* hero = nullptr;
    double best = 0.0;
    if (members.is_array()) {
      for (const Value& member : members) {
        if (get_int(member, "kind") != 1) continue;
        const double level = cell_number(get(get_array(member, "raw"), 3));
        if (level > best) {
          best = level;
          hero = &member;
        }
      }
    }
    for (size_t i = 0; i < IDS.size(); ++i) {
      Value* entry = find(*records, IDS[i]);
      if (!entry || !entry->is_object()) continue;
      double value = best;
      if (i == 1) {
        value = std::max(0.0, counter(saved_tables, counters[i]) - 1.0);
      } else if (i != 2) {
        value = counter(saved_tables, counters[i]);
      }
      // An equal value is skipped, so the entry keeps its first time and holder; the negated form
      // skips a NaN as well.
      if (!(value > get_real(*entry, "value"))) continue;
      const int64_t uid = i == 2 && hero ? get_int(*hero, "uid") : 0;
      const std::string name = i == 2 && hero ? get_text(*hero, "name") : std::string();
      *entry = {{"value", value}, {"time", now}, {"uid", uid}, {"name", name}};
    }
  };
  // If the record is 10 and a counter falls from 12 to 9 in this commit, the first call stores 12
  // and the second leaves it.
  raise(get(before, "saved"), get(before, "members"));
  raise(m.saved, m.members);
}

Value rows(RuntimeState& m) {
  initialize(m);
  const Value& records = get_object(m.progression, "local_records");
  Value out = Value::array();
  for (size_t i = 0; i < IDS.size(); ++i) {
    out.push_back({{"id", IDS[i]}, {"name", LABELS[i]}, {"record", get_object(records, IDS[i])}});
  }
  return out;
}

}  // namespace tovel::LocalRecords

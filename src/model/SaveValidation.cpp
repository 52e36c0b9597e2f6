// Save check of the payload's top level, members and guests, legacy tables,
// owned items, runes, training, drinks and arena; the progress and dungeon
// records have files of their own.
#include "model/SaveValidation.hpp"

#include <string>
#include <unordered_set>
#include <vector>

#include "base/Json.hpp"
#include "base/Rng.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/RecordChecks.hpp"
#include "model/ValidationWords.hpp"
#include "platform/Files.hpp"

namespace tovel::SaveValidation {

using namespace check;

namespace {

// Keys of the tables inside the payload's `saved` record. They have to match the stored text
// exactly, since a table looked up under another key fails the array tests below and the whole
// save is refused.
const char* const DATA_TABLE = "保存_数据表_Table";
const char* const WAREHOUSE_TABLE = "保存_仓库表_Table";
const char* const MEMBER_TABLE = "保存_角色表_Table";
const char* const HELP_TABLE = "保存_帮助配表_Table";
const char* const TEAM_RUNE_TABLE = "保存_战队符文表_Table";
const char* const RUNE_COUNT_TABLE = "保存_符文数量表_Table";

// A whole number from zero up, the shape shared by uids, table indexes and win counts.
bool count(const Value& v) { return whole(v) && real(v) >= 0; }

// Entries act as indexes below `limit`: with a limit of 40, 39 passes and 40 does not. An empty
// list passes, and repeated entries are not looked for.
bool list_of_whole_below(const Value& list, double limit) {
  if (!list.is_array()) return false;
  for (const auto& e : list)
    if (!count(e) || !(real(e) < limit)) return false;
  return true;
}

// Keys run from 4 to 1605, which makes 1602 possible keys. That is where the size cap comes from,
// and a larger record is refused before its entries are walked.
bool valid_known_items(const Value& known) {
  if (!known.is_object() || known.size() > 1602) return false;
  for (auto it = known.begin(); it != known.end(); ++it) {
    auto k = whole_key(it.key());
    if (!k || *k < 4 || *k > 1605 || !it.value().is_boolean()) return false;
  }
  return true;
}

bool valid_settings(const Value& s) {
  for (const char* k : {"master_volume", "music_volume", "sfx_volume", "ambient_volume"})
    if (!optional(s, k, [](const Value& v) { return within(v, 0, 1); })) return false;
  for (const char* k : {"audio", "scratches", "damage_numbers"})
    if (!optional(s, k, boolean)) return false;
  return true;
}

// `uids` is filled as a side effect. The caller passes the same set for members and guests, so a
// uid may occur once across both lists. It must also lie below `next_id`: with `next_id` 7, uid 6
// passes and 7 fails, which keeps the next uid handed out from clashing.
bool valid_member(const Value& m, int64_t next_id, MemberUids& uids) {
  if (!m.is_object()) return false;
  const Value& raw = get(m, "raw");
  if (!raw.is_array() || raw.size() != 81) return false;
  auto uid = integer_or(m, "uid", 0);
  // The fallback 0 lies outside the accepted range, so it can never stand in for a real uid.
  if (!uid || *uid < 1 || *uid >= next_id || !uids.insert(*uid).second) return false;
  if (!all_text(m, {"name", "job", "portrait"})) return false;
  return all_number(m, {"role", "kind", "attack", "iq", "growth", "courage", "hp", "max_level", "level", "price"});
}

// A hidden record must carry no values. A visible one needs exactly one entry per member of kind
// 1, keyed by the uid as decimal text: members 3 and 8 of that kind need the keys "3" and "8" and
// no others.
bool valid_role_actor_parameters(const Value& r, const Value& members) {
  if (!r.is_object() || r.size() != 3) return false;
  if (!finite(get(r, "version")) || real(get(r, "version")) != 1) return false;
  const Value& visible = get(r, "visible");
  const Value& values = get(r, "values");
  if (!visible.is_boolean() || !values.is_object()) return false;
  if (!visible.get<bool>()) return values.empty();
  size_t warriors = 0;
  for (const auto& m : members) {
    if (as_int(get(m, "kind")) != 1) continue;
    ++warriors;
    if (!has(values, std::to_string(as_int(get(m, "uid"))))) return false;
  }
  // Each warrior's key was found above and uids are already known to be distinct, so equal counts
  // prove that no extra key is left. This relies on valid_member having run first.
  if (values.size() != warriors) return false;
  for (const auto& e : values) {
    // Four entries and four required names together leave no room for an unknown field.
    if (!e.is_object() || e.size() != 4 || !all_finite(e, {"speed", "base", "fast", "slow"})) return false;
  }
  return true;
}

// The warehouse capacity sizes the saved warehouse table.
bool valid_data_table(const Value& rows) {
  // The exact row count is settled before the capacity row is read by its index, so that read
  // stays inside the table.
  if (!rows.is_array() || rows.size() != data_row::COUNT) return false;
  const Value& row = rows[static_cast<size_t>(data_row::index(data_row::WAREHOUSE_CAPACITY))];
  // A row that is no list or is empty becomes nullopt and is refused together with a cell that
  // does not read as a number.
  auto capacity = row.is_array() && !row.empty() ? cell_real(row[0]) : std::nullopt;
  return capacity && *capacity >= 0 && *capacity <= static_cast<double>(data_row::WAREHOUSE_CAPACITY_MAX);
}

// Only the first cell of the first 16 rows counts; further rows may follow and are not looked at.
// A flag may be stored as a number or as text, so 1 and "1" both pass, while 0.5 or text that does
// not parse fails.
bool valid_help_table(const Value& rows) {
  if (!rows.is_array() || rows.size() < 16) return false;
  for (size_t i = 0; i < 16; ++i) {
    const Value& row = rows[i];
    if (!row.is_array() || row.empty()) return false;
    const Value& cell = row[0];
    double flag;
    if (finite(cell)) {
      flag = real(cell);
    } else if (cell.is_string()) {
      auto d = parse_real_strict(cell.get_ref<const std::string&>());
      if (!d) return false;
      flag = *d;
    } else {
      return false;
    }
    if (flag != 0 && flag != 1) return false;
  }
  return true;
}

// Owned items are gathered from every container first, since each
// container's own shape is checked on the way.
bool gather_items(const Value& payload, int64_t rev, const SaveCheckData& data, std::vector<const Value*>& items) {
  // The list holds pointers into the payload, not copies, so the payload must stay unchanged for
  // as long as the list is used. That `inventory` is a list was settled by valid_payload, and the
  // same for `blend` by valid_items.
  for (const auto& item : get(payload, "inventory")) items.push_back(&item);
  const Value& equipped = get(payload, "equipped");
  for (const auto& slots : equipped) {
    if (!slots.is_array() || slots.size() != 8) return false;
    // Null marks an empty slot. Anything else is gathered, so that valid_item refuses a slot
    // holding something other than a record.
    for (const auto& slot : slots)
      if (!slot.is_null()) items.push_back(&slot);
  }
  for (const auto& item : get(payload, "blend")) items.push_back(&item);

  const Value* progression = find(payload, "progression");
  if (progression && !progression->is_object()) return false;
  if (progression) {
    if (const Value* sanctuary = find(*progression, "sanctuary")) {
      // The sanctuary record is checked in full before its escrow is walked. Escrowed items join
      // the same list, so they fall under the same iid rules as carried ones.
      if (!RecordChecks::sanctuary(*sanctuary, data.sanctuary_rules)) return false;
      for (const auto& item : get(*sanctuary, "escrow")) items.push_back(&item);
    }
  }
  const Value& craft = get(payload, "craft_output");
  // An empty record means there is no crafted item. Gathering it anyway would fail the save,
  // because it has no `raw` cells.
  if (!craft.empty()) items.push_back(&craft);

  // Each container is demanded only from its own revision on: a revision 4 payload is not asked
  // for dungeon loot, a revision 9 one is asked for all three. The shape needed for the walk is
  // tested here because the full dungeon, world time and dispatch checks run later in
  // valid_payload.
  if (rev >= 5) {
    const Value& dungeon = get(payload, "dungeon");
    if (!dungeon.is_object() || !get(dungeon, "loot").is_array()) return false;
    for (const auto& item : get(dungeon, "loot")) items.push_back(&item);
  }
  if (rev >= 8) {
    const Value& world = get(payload, "world_time");
    if (!world.is_object() || !get(world, "pending_loot").is_array()) return false;
    for (const auto& item : get(world, "pending_loot")) items.push_back(&item);
  }
  if (rev >= 9) {
    const Value& dispatch = get(payload, "dispatch");
    if (!dispatch.is_object() || !get(dispatch, "roster").is_array() || !get(dispatch, "letters").is_array())
      return false;
    for (const auto& letter : get(dispatch, "letters")) {
      if (!letter.is_object()) return false;
      // A letter without `items` is fine and adds nothing.
      if (const Value* mailed = find(letter, "items")) {
        if (!mailed->is_array()) return false;
        for (const auto& item : *mailed) items.push_back(&item);
      }
    }
    for (const auto& unit : get(dispatch, "roster")) {
      if (!unit.is_object()) return false;
      const Value& equipment = get(unit, "equipment");
      if (!equipment.is_array() || equipment.size() != 8) return false;
      for (const auto& slot : equipment)
        if (slot.is_object()) items.push_back(&slot);
    }
  }
  return true;
}

// Checks one item and enters its iid in the set shared by the whole payload. The first raw cell is
// the table row, and `id` must be one less: row 4 goes with id 3, row 1605 with id 1604.
bool valid_item(const Value& item, int64_t next_item_id, std::unordered_set<int64_t>& iids) {
  if (!item.is_object()) return false;
  const Value& raw = get(item, "raw");
  if (!raw.is_array() || raw.size() != 14) return false;
  // Only numeric cells are held to be finite here; cells of other types pass this step.
  for (const auto& cell : raw)
    if (cell.is_number() && !finite(cell)) return false;
  auto row = cell_integer(raw[0]);
  if (!row || *row < 4 || *row > 1605) return false;
  auto id = integer_or(item, "id", -1);
  // The fallback -1 cannot match, since the smallest accepted row gives 3.
  if (!id || *id != *row - 1) return false;
  if (!get(item, "enchanted").is_boolean()) return false;
  auto iid = integer_or(item, "iid", 0);
  // Inserting and testing in one step catches an item held twice, for instance in the inventory
  // and in an equipped slot. The iid must also be below `next_item_id`, so that the next one
  // handed out is new.
  if (!iid || *iid < 1 || *iid >= next_item_id || !iids.insert(*iid).second) return false;
  if (!all_text(item, {"name", "icon", "description"})) return false;
  if (!optional(item, "gear_roll", RecordChecks::gear_roll)) return false;
  if (!optional(item, "star_rolls", RecordChecks::star_rolls)) return false;
  if (!optional(item, "material_enchant_delta", [](const Value& v) { return finite_list(v, 12); })) return false;
  if (!optional(item, "gold_upgrade_base", [](const Value& v) { return finite_list(v, 12); })) return false;
  return optional(item, "gold_failures", [](const Value& v) { return finite(v) && integer_within(v, 0, 2); });
}

// Container shapes come first, then gathering, then the items themselves. Uniqueness can only be
// judged over all containers at once, which is why one iid set spans the whole list.
bool valid_items(const Value& payload, int64_t rev, const SaveCheckData& data) {
  if (!get(payload, "equipped").is_object() || !get(payload, "craft_output").is_object()) return false;
  const Value& blend = get(payload, "blend");
  if (!blend.is_array() || blend.size() > 8) return false;
  const Value& next = get(payload, "next_item_id");
  if (!next.is_number()) return false;
  std::vector<const Value*> items;
  if (!gather_items(payload, rev, data, items)) return false;
  std::unordered_set<int64_t> iids;
  int64_t next_item_id = as_int(next);
  for (const Value* item : items)
    if (!valid_item(*item, next_item_id, iids)) return false;
  return true;
}

// A training member list: distinct uids of party members of one kind.
bool valid_training_list(const Value& list, const Value& members, int64_t kind) {
  // An empty list is refused, so a running session needs at least one student and one teacher.
  if (!list.is_array() || list.empty()) return false;
  std::unordered_set<int64_t> seen;
  for (const auto& e : list) {
    if (!whole(e)) return false;
    int64_t uid = as_int(e);
    if (!seen.insert(uid).second) return false;
    const Value* member = nullptr;
    // The first match is enough because uids are distinct by now. Only party members are searched,
    // so a guest's uid fails here although it is in the MemberUids set.
    for (const auto& m : members)
      if (as_int(get(m, "uid")) == uid) {
        member = &m;
        break;
      }
    if (!member || as_int(get(*member, "kind")) != kind) return false;
  }
  return true;
}

// The state decides how much is checked: idle needs nothing more, finished needs the timing and
// the record shapes, and running also needs its students and teachers to be current party members
// of the right kind.
bool valid_training(const Value& payload, const MemberUids& uids, int64_t rev) {
  const Value& t = get(payload, "training");
  if (!t.is_object()) return false;
  const Value& state = get(t, "state");
  if (!one_of(state, {"idle", "running", "finished"})) return false;
  // Whatever else an idle record still holds is ignored.
  if (text_is(state, "idle")) return true;
  bool running = text_is(state, "running");
  if (!all_at_least(t, {"session", "duration", "remaining", "elapsed", "sim_fraction"}, 0)) return false;
  // With a duration of 60, a remaining time of 60 or 0 passes and 61 fails. A duration of zero is
  // refused.
  if (!(real(get(t, "duration")) > 0) || real(get(t, "remaining")) > real(get(t, "duration"))) return false;
  if (!optional(t, "team_gain", finite)) return false;
  for (const char* k : {"students", "teachers", "log", "pending_departures"})
    if (!get(t, k).is_array()) return false;
  for (const char* k : {"teacher_due", "student_due", "efficiency", "report", "poses"})
    if (!get(t, k).is_object()) return false;
  // Actions are compulsory from revision 12 on while a session runs. When present they are checked
  // at any revision, and also for a finished session.
  if (rev >= 12 && running && !has(t, "actions")) return false;
  if (has(t, "actions") && !valid_training_actions(payload, uids)) return false;
  if (running) {
    const Value& members = get(payload, "members");
    // Kind 1 are students and kind 2 teachers. A finished session skips this, so it may still name
    // members who have since left the party.
    if (!valid_training_list(get(t, "students"), members, 1)) return false;
    if (!valid_training_list(get(t, "teachers"), members, 2)) return false;
  }
  return true;
}

bool valid_training_clock(const Value& c) {
  if (!c.is_object()) return false;
  // An empty record stands for a clock that has not been set; otherwise all three fields are
  // needed.
  if (c.empty()) return true;
  return get(c, "day").is_string() && get(c, "anchor").is_number() && get(c, "watermark").is_number();
}

bool valid_drinks(const Value& drinks) {
  for (const auto& d : drinks) {
    if (!d.is_object() || !get(d, "active").is_boolean()) return false;
    // A missing quantity or level ends as nullopt, so it is refused just like one that cannot be
    // read as a number.
    const Value* quantity = find(d, "quantity");
    const Value* level = find(d, "level");
    auto q = quantity ? cell_real(*quantity) : std::nullopt;
    auto l = level ? cell_real(*level) : std::nullopt;
    if (!q || !l || *q < 0 || *l < 0) return false;
  }
  return true;
}

// Three records must agree: the 28 slots, the token of each slot and the count table. For example,
// rune 5 in two slots with tokens 3 and 9 needs `next_rune_id` of at least 10 and a 2 in the fifth
// row of the count table.
bool valid_runes(const Value& payload) {
  const Value& tokens = get(payload, "rune_tokens");
  if (!tokens.is_array() || tokens.size() != 28) return false;
  for (const auto& t : tokens)
    if (!whole(t)) return false;
  const Value& next = get(payload, "next_rune_id");
  if (!next.is_number() || as_int(next) < 1) return false;
  const Value& saved = get(payload, "saved");
  const Value& slots = get(saved, TEAM_RUNE_TABLE);
  const Value& counts = get(saved, RUNE_COUNT_TABLE);
  if (!slots.is_array() || slots.size() != 28 || !counts.is_array() || counts.size() != 100) return false;
  int64_t next_rune_id = as_int(next);
  // Rune ids from 1 to 90 index this array directly and entry 0 stays unused. The range test on
  // the id below keeps the index in bounds.
  int64_t held[91] = {};
  std::unordered_set<int64_t> seen;
  for (size_t i = 0; i < 28; ++i) {
    const Value& row = slots[i];
    if (!row.is_array() || row.size() != 47) return false;
    auto id = row.empty() ? std::nullopt : cell_integer(row[0]);
    if (!id || *id < 0 || *id > 90) return false;
    int64_t rune = *id;
    int64_t token = as_int(tokens[i]);
    // An empty slot must have token 0. It skips the `seen` set, since many empty slots share that
    // token.
    if (rune == 0) {
      if (token != 0) return false;
      continue;
    }
    if (token < 1 || token >= next_rune_id || !seen.insert(token).second) return false;
    ++held[rune];
  }
  // Rune n is counted in row n-1. The table has 100 rows, but only the first 90 are compared.
  for (int64_t rune = 1; rune <= 90; ++rune) {
    const Value& row = counts[static_cast<size_t>(rune - 1)];
    if (!row.is_array() || row.empty()) return false;
    auto n = cell_integer(row[0]);
    if (!n || *n != held[rune]) return false;
  }
  return true;
}

}  // namespace

// The least the model needs to take a payload in: mostly types, with few ranges. With `step` set,
// `inventory` and `events` may be absent. It stops at the first problem and puts the reason in
// `error` when that is given; valid_payload passes null.
bool usable(const Value& p, bool step, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!p.is_object()) return refuse("payload is not a record");
  for (const char* key : {"gold", "sales", "tavern_level", "team_level", "music", "light", "next_id", "recruited",
                          "tutorial_step", "sale_clock", "visitor_clock", "last_seen"}) {
    const Value* v = find(p, key);
    if (!v || !is_number(*v)) return refuse(std::string("missing or not a number: ") + key);
  }
  std::vector<const char*> lists = {"members", "guests", "contracts", "music_owned"};
  if (!step) {
    lists.push_back("inventory");
    lists.push_back("events");
  }
  for (const char* key : lists) {
    const Value* v = find(p, key);
    if (!v || !v->is_array()) return refuse(std::string("missing or not a list: ") + key);
  }
  for (const char* key : {"drinks", "settings", "saved"}) {
    const Value* v = find(p, key);
    if (!v || !v->is_object()) return refuse(std::string("missing or not a record: ") + key);
  }
  for (const char* key : {"members", "guests", "inventory"}) {
    for (const Value& person : get_array(p, key)) {
      if (!person.is_object()) return refuse(std::string("entry is not a record: ") + key);
    }
  }
  for (const auto& [key, entry] : get_object(p, "drinks").items()) {
    if (!entry.is_object()) return refuse("drink is not a record: " + key);
  }
  for (const char* key : {"messages", "dispatch", "world_time", "progression", "dungeon", "training",
                          "training_clock", "auxiliary", "equipped", "craft_output", "known_items",
                          "role_actor_parameters", "achievement_state", "arena"}) {
    // These records may be missing, as in older payloads, but one that is present must have the
    // right type. The same holds for the lists and numbers that follow.
    const Value* v = find(p, key);
    if (v && !v->is_object()) return refuse(std::string("not a record: ") + key);
  }
  for (const char* key : {"blend", "rune_tokens"}) {
    const Value* v = find(p, key);
    if (v && !v->is_array()) return refuse(std::string("not a list: ") + key);
  }
  for (const char* key : {"next_training_session", "next_item_id", "next_rune_id", "selected_member_uid",
                          "profile_revision"}) {
    const Value* v = find(p, key);
    if (v && !is_number(*v)) return refuse(std::string("not a number: ") + key);
  }
  const Value* state = find(p, "rng_state");
  // The generator state is required and must parse, while the seed below is checked only when
  // present. The string test comes first because the text is then taken by reference as a string.
  if (!state || !state->is_string() || !Rng::parse_text(state->get_ref<const std::string&>())) {
    return refuse("rng_state does not parse");
  }
  if (const Value* seed = find(p, "rng_seed")) {
    if (!seed->is_string() || !Rng::parse_text(seed->get_ref<const std::string&>())) {
      return refuse("rng_seed does not parse");
    }
  }
  return true;
}

// A payload without the field counts as revision 1, so none of the revision-gated checks in
// valid_payload apply to it.
int64_t revision(const Value& payload) {
  const Value* r = find(payload, "profile_revision");
  return r ? as_int(*r) : 1;
}

// Wins can never exceed matches, in the main record or under `pve`. There, losses are also capped
// at 7: 12 matches with 5 wins and 7 losses pass, 8 losses do not.
bool valid_arena(const Value& a) {
  if (!a.is_object()) return false;
  const Value& team = get(a, "team");
  if (!team.is_array() || team.size() > 3) return false;
  std::unordered_set<int64_t> seen;
  for (const auto& uid : team)
    if (!whole(uid) || real(uid) < 1 || !seen.insert(as_int(uid)).second) return false;
  for (const char* k : {"rating", "wins", "matches"})
    if (!count(get(a, k))) return false;
  if (real(get(a, "wins")) > real(get(a, "matches"))) return false;
  if (const Value* pve = find(a, "pve")) {
    if (!pve->is_object()) return false;
    for (const char* k : {"rating", "wins", "matches", "losses"})
      if (!count(get(*pve, k))) return false;
    double matches = real(get(*pve, "matches"));
    double losses = real(get(*pve, "losses"));
    if (real(get(*pve, "wins")) > matches || losses > 7 || losses > matches) return false;
  }
  return true;
}

// Expects `students` and `teachers` to be lists already, as valid_training makes sure before
// calling. Shapes and ranges hold in any state, but ties to the party and the contents of the
// behavior log are checked only while running.
bool valid_training_actions(const Value& payload, const MemberUids& uids) {
  const Value& t = get(payload, "training");
  const Value& actions = get(t, "actions");
  const Value& behavior = get(t, "behavior_log");
  if (!actions.is_object() || !behavior.is_array() || behavior.size() > 2000) return false;
  bool running = text_is(get(t, "state"), "running");
  double next_id = real(get(payload, "next_id"));
  std::unordered_set<int64_t> students;
  std::unordered_set<int64_t> teachers;
  // These sets serve for lookup only. Whether the entries are whole, distinct and of the right
  // kind is judged afterwards by valid_training_list, for a running session.
  for (const auto& s : get(t, "students")) students.insert(as_int(s));
  for (const auto& s : get(t, "teachers")) teachers.insert(as_int(s));

  for (auto it = actions.begin(); it != actions.end(); ++it) {
    auto key = whole_key(it.key());
    if (!key || *key <= 0) return false;
    const Value& a = it.value();
    if (!a.is_object()) return false;
    const Value& uid = get(a, "uid");
    // The key and the uid inside must agree, so an action under "12" has to belong to uid 12.
    if (!whole(uid) || as_int(uid) != *key) return false;
    if (!one_of(get(a, "phase"), {"think", "move", "attack", "sleep"})) return false;
    if (!get(a, "hit_done").is_boolean()) return false;
    if (!all_finite(a, {"x", "y", "from_x", "target_x", "start", "due", "move_duration", "strike_at", "finish_at",
                        "facing", "teacher"}))
      return false;
    if (!all_at_least(a, {"start", "due", "strike_at", "finish_at"}, 0)) return false;
    if (!(real(get(a, "move_duration")) > 0)) return false;
    for (const char* k : {"x", "from_x", "target_x"})
      if (!within(get(a, k), 0, 1500)) return false;
    if (!within(get(a, "y"), 0, 1334)) return false;
    if (!finite_one_of(get(a, "facing"), {-1, 1})) return false;
    const Value& teacher = get(a, "teacher");
    // Teacher 0 means none and passes without a lookup; a higher value must be a uid already
    // handed out and, while running, one of the session's teachers.
    if (!count(teacher) || !(real(teacher) < next_id)) return false;
    if (running) {
      if (!uids.count(*key) || !students.count(*key)) return false;
      if (real(teacher) > 0 && !teachers.count(as_int(teacher))) return false;
    }
  }
  // Together with the student test in the loop above, this makes the action keys and the student
  // list the same set.
  if (running) {
    for (int64_t s : students)
      if (!has(actions, std::to_string(s))) return false;
    for (const auto& e : behavior) {
      if (!e.is_object()) return false;
      // An entry always names a student with a uid above 0, while its teacher may be 0.
      if (!at_least(get(e, "time"), 0) || !above(get(e, "uid"), 0) || !at_least(get(e, "teacher"), 0)) return false;
      if (!all_text(e, {"kind", "phase"})) return false;
    }
  }
  return true;
}

// The order matters: types are settled before values are read, the revision before the checks it
// gates, and the uids of members and guests before the checks that look them up. The first failure
// ends the check, and no reason is reported.
bool valid_payload(const Value& p, const SaveCheckData& data) {
  // What the model cannot take back in is never a save.
  if (!usable(p, false, nullptr)) return false;
  if (!optional(p, "known_items", valid_known_items)) return false;

  if (!finite(get(p, "schema")) || real(get(p, "schema")) != 1) return false;
  // A revision above the highest known one is refused here, so the gates below only see values
  // from 1 to MAX_PROFILE_REVISION.
  if (!optional(p, "profile_revision",
                [](const Value& v) { return whole(v) && within(v, 1, static_cast<double>(MAX_PROFILE_REVISION)); }))
    return false;
  if (!text_is(get(p, "source_version"), "0.4.91")) return false;
  int64_t rev = revision(p);
  // From revision 21 on the achievement record must be there and valid. At revision 20 or below,
  // only the type test in `usable` applies to it.
  if (rev >= 21 && !valid_achievements(get(p, "achievement_state"))) return false;
  if (!optional(p, "arena", valid_arena)) return false;

  if (!all_finite(p, {"sales", "music", "light", "recruited", "tutorial_step", "sale_clock", "visitor_clock",
                      "last_seen"}))
    return false;
  const Value& tavern = get(p, "tavern_level");
  const Value& team = get(p, "team_level");
  if (!finite(tavern) || !integer_within(tavern, 1, 10)) return false;
  if (!finite(team) || !integer_within(team, 1, 21)) return false;
  if (!get(p, "rng_state").is_string() || !optional(p, "rng_seed", text)) return false;
  for (const char* k : {"saved", "drinks", "settings"})
    if (!get(p, k).is_object()) return false;
  for (const char* k : {"members", "inventory", "guests", "contracts", "music_owned", "events"})
    if (!get(p, k).is_array()) return false;
  if (!valid_settings(get(p, "settings"))) return false;
  if (!list_of_whole_below(get(p, "contracts"), 40) || !list_of_whole_below(get(p, "music_owned"), 20)) return false;
  if (!at_least(get(p, "gold"), 0)) return false;
  const Value& next = get(p, "next_id");
  if (!next.is_number() || as_int(next) < 1) return false;
  int64_t next_id = as_int(next);
  // Zero is accepted, and the value only has to lie below `next_id`; it is not looked up among the
  // members.
  if (!optional(p, "selected_member_uid", [&](const Value& v) { return count(v) && real(v) < real(next); }))
    return false;

  // Filled by both lists before use, then handed to the training, dungeon and dispatch checks.
  // Moving one of those above this loop would make it see an empty set.
  MemberUids uids;
  for (const char* list : {"members", "guests"})
    for (const auto& m : get(p, list))
      if (!valid_member(m, next_id, uids)) return false;
  const Value* actors = find(p, "role_actor_parameters");
  // Required from revision 19 on; an older payload may lack it, but if it has one, that is checked
  // too.
  if (rev >= 19 && !actors) return false;
  if (actors && !valid_role_actor_parameters(*actors, get(p, "members"))) return false;

  const Value& saved = get(p, "saved");
  if (!valid_data_table(get(saved, DATA_TABLE))) return false;
  if (!get(saved, WAREHOUSE_TABLE).is_array() || !get(saved, MEMBER_TABLE).is_array()) return false;
  if (!valid_help_table(get(saved, HELP_TABLE))) return false;

  // Items are judged from revision 3 on. This has to follow the list tests above, because the
  // inventory is walked without another look at its type.
  if (rev >= 3 && !valid_items(p, rev, data)) return false;
  if (!optional(p, "auxiliary", [&](const Value& v) { return RecordChecks::auxiliary(v, data.visual_contract); }))
    return false;
  if (has(p, "training") && !valid_training(p, uids, rev)) return false;
  if (rev >= 4 && !valid_runes(p)) return false;
  if (rev >= 5 && !valid_dungeon(p, uids, data)) return false;
  if (rev >= 7 && !valid_progression(p)) return false;
  if (rev >= 8 && !valid_world_time(get(p, "world_time"))) return false;
  if (rev >= 9 && !valid_dispatch(p, uids)) return false;
  if (rev >= 10 && !valid_messages(get(p, "messages"))) return false;
  if (!optional(p, "training_clock", valid_training_clock)) return false;
  return valid_drinks(get(p, "drinks"));
}

}  // namespace tovel::SaveValidation

namespace tovel {

// `out` is written only after the file has been read and parsed, so a failed load leaves it as it
// was. The visual contract comes from the data file, the sanctuary rules from the `rules` the
// caller already holds.
bool load_check_data(Files& files, const Value& rules, SaveCheckData& out, JsonFileError* error) {
  auto parsed = read_json_file(files, files.data_path(DataCheck::VISUAL_CONTRACT_FILE), JsonShape::OBJECT, error);
  if (!parsed) return false;
  out.visual_contract = std::move(*parsed);
  out.sanctuary_rules = get_object(rules, "sanctuary");
  return true;
}

}  // namespace tovel

/*
 * Turns game events into achievement unlocks and progress counters, both kept in
 * m.achievement_state. Each committed event reaches observe_commit with a snapshot of the model
 * from before it; the difference between snapshot and live model feeds the counters, and the
 * event's name selects the direct unlocks. Feats earned during a run are parked inside the run by
 * clear and turned into unlocks once a commit finds the run finished. reconcile derives the
 * remaining unlocks from the standing state and the catalogue's thresholds, and may be repeated
 * because unlock ignores an id already held. The last part checks that the catalogue fits the keys
 * and ids used here.
 */
#include "heroes/Achievements.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "store/TapProgress.hpp"

namespace tovel::Achievements {

namespace {
// The position in this list is the route's bit in route_mask, and position 3 is the one B27 asks
// for, so reordering would change the meaning of saved masks.
constexpr const char* ROUTES[] = {"supply", "standard", "elite", "risk"};
// Commits whose change in gold counts as income. Gold moved by other events is left out of
// gold_income.
constexpr const char* GOLD_EVENTS[] = {"sales",       "world_resume", "world_day",
                                       "coin_claim",  "dungeon_ack",  "letter_claim"};
// Commits after which the inventory is compared with the snapshot for new gear. "mixer_take" is
// missing here because observe counts the mixer's output separately; listing it too would count a
// crafted piece twice.
constexpr const char* GEAR_EVENTS[] = {"shop_purchase", "dungeon_claim", "dungeon_ack", "loot_mail_claim",
                                       "offline_claim"};
// Events that can raise trait levels; observe also accepts names that start with "dungeon_".
constexpr const char* SKILL_EVENTS[] = {"training_step", "training_behavior", "battle_victory", "exam_timeout"};

template <size_t N>
bool one_of(const std::string& s, const char* const (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list), [&](const char* x) { return s == x; });
}

// Decimal map keys; anything else is skipped.
bool parse_id(const std::string& key, int64_t& out) {
  // Eighteen digits are at most 999999999999999999, which fits int64_t, so the loop below cannot
  // overflow. A sign or a space makes the key invalid as well.
  if (key.empty() || key.size() > 18) return false;
  int64_t v = 0;
  for (char ch : key) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  // Written only on success, so a caller's starting value survives a bad key.
  out = v;
  return true;
}

const Value& raw_of(const Value& member) { return get_array(member, "raw"); }
int64_t raw_int(const Value& raw, int64_t cell) { return as_int(get(raw, cell)); }
bool is_warrior(const Value& member) { return raw_int(raw_of(member), 5) == 1; }

bool is_gear(const RuntimeState& m, const Value& item) {
  int64_t category = Gear::category(m, item);
  return category >= 11 && category <= 17;
}

// Warriors of the snapshot that still exist and changed: (old raw, new raw, uid).
template <typename Fn>
void each_changed_warrior(RuntimeState& m, const Value& before, Fn&& fn) {
  // member_index of each uid, read in one pass: the first member holding it.
  std::vector<int64_t> uids;
  uids.reserve(m.members.size());
  // Positions here match m.members, so the callback must not add, remove or reorder members while
  // the walk runs.
  for (const Value& member : m.members) uids.push_back(as_int(get(member, "uid")));
  auto index_of = [&](int64_t uid) -> int64_t {
    for (size_t i = 0; i < uids.size(); ++i)
      if (uids[i] == uid) return static_cast<int64_t>(i);
    return -1;
  };
  for (const Value& old_member : get_array(before, "members")) {
    // The walk starts from the snapshot, so a warrior who joined in this very commit is not
    // reported: there are no old cells to compare with.
    if (!is_warrior(old_member)) continue;
    int64_t uid = get_int(old_member, "uid");
    int64_t index = index_of(uid);
    if (index < 0) continue;
    const Value& now = m.members[static_cast<size_t>(index)];
    if (equal_value(raw_of(now), raw_of(old_member))) continue;
    fn(raw_of(old_member), raw_of(now), uid);
  }
}

// Cell 14 holds the trait count, cells 15 to 22 the ids and cells 23 to 30 the matching levels.
// The cap of 8 keeps the id scan from running into the levels. The result -1 means the trait is
// absent, which callers must tell apart from level 0.
int64_t trait_level(const Value& raw, int64_t id) {
  int64_t n = std::min<int64_t>(8, raw_int(raw, 14));
  for (int64_t s = 0; s < n; ++s) {
    if (raw_int(raw, 15 + s) == id) return raw_int(raw, 23 + s);
  }
  return -1;
}

// Takes the run as an argument because the victory commit asks about the live run, while claims
// and acknowledgements ask about the snapshot's run.
bool quest_victory(const Value& run) {
  return get_text(run, "mode") == "quest" && get_text(run, "reason") == "victory";
}

void record_quest_items(RuntimeState& m, const Value& items) {
  auto item_category = [&](const Value& item) { return Gear::category(m, item); };
  if (!items.is_array() || items.empty()) return;
  unlock(m, "D15");
  // The bits add up across runs: a category 99 item stores 1, and a category 98 item in a later
  // run makes it 1 | 2 = 3, which unlocks D16. An empty list returned above, so D15 needs at least
  // one item.
  int64_t bits = get_int(m.achievement_state, "quest_rune_types");
  for (const Value& item : items) {
    if (item_category(item) == 99) bits |= 1;
    if (item_category(item) == 98) bits |= 2;
  }
  m.achievement_state["quest_rune_types"] = bits;
  if (bits == 3) unlock(m, "D16");
}

void record_quest_victory(RuntimeState& m) {
  // quest_won also updates the route mask, so the call matters even when it returns no ids.
  for (const Value& id : quest_won(m)) unlock(m, as_text(id));
  const Value& run = m.dungeon;
  int64_t difficulty = get_int(run, "difficulty");
  if (difficulty >= 3) unlock(m, "D10");
  if (difficulty >= 6) unlock(m, "D11");
  if (difficulty >= 9) unlock(m, "D12");
  const Value& monsters = get_array(run, "monsters");
  // all_of is true for an empty list; the size test in the next condition keeps a run without
  // monsters from passing.
  bool all_killed = std::all_of(monsters.begin(), monsters.end(), [](const Value& e) { return get_bool(e, "rewarded"); });
  if (monsters.size() >= 3 && all_killed) {
    unlock(m, "D13");
    if (difficulty >= 6 && get_bool(run, "achievement_quest_intact")) unlock(m, "D14");
  }
}

void record_recruit(RuntimeState& m, int64_t uid) {
  int64_t index = m.member_index(uid);
  if (index < 0) return;
  const Value& member = m.members[static_cast<size_t>(index)];
  const Value& raw = raw_of(member);
  if (is_warrior(member)) {
    unlock(m, "R01");
    int64_t job = raw_int(raw, 2);
    // The map works as a set, so a second recruit of the same job adds nothing. The range check
    // limits it to 24 keys, which makes the size of 24 that reconcile asks for mean each job once.
    if (job >= 1 && job <= 24) m.achievement_state["jobs"][std::to_string(job)] = true;
  } else {
    unlock(m, "R02");
  }
  int64_t identity = raw_int(raw, 43);
  if (identity >= 201 && identity <= 217) {
    unlock(m, "R05");
    m.achievement_state["special_guests"][std::to_string(identity)] = true;
  }
}

// Y02 is a trait that climbs to level 20 from below; Y03 is one warrior's cell 9 rising by 20 in
// total over training steps. The walk over the warriors is skipped once neither can still be
// earned.
void record_growth(RuntimeState& m, const Value& before, const std::string& event) {
  bool y02 = !unlocked(m, "Y02");
  bool y03 = event == "training_step" && !unlocked(m, "Y03");
  if (!y02 && !y03) return;
  each_changed_warrior(m, before, [&](const Value& old_raw, const Value& new_raw, int64_t uid) {
    if (y02 && !unlocked(m, "Y02")) {
      for (const Value& id : traits(m, new_raw, false, 20)) {
        int64_t old_level = trait_level(old_raw, as_int(id));
        // The ids listed have reached 20 now, so an old level from 0 to 19 proves the crossing.
        // Going from 18 to 20 counts; a trait first gained at level 20 has the old level -1 and
        // does not.
        if (old_level >= 0 && old_level < 20) unlock(m, "Y02");
      }
    }
    if (y03 && !unlocked(m, "Y03")) {
      int64_t gain = raw_int(new_raw, 9) - raw_int(old_raw, 9);
      if (gain > 0) {
        Value& gains = m.achievement_state["training_cap_gain"];
        std::string key = std::to_string(uid);
        // Gains are summed per warrior, and losses are not subtracted: steps of +12, -5 and +8
        // give 20 and unlock Y03.
        int64_t total = get_int(gains, key) + gain;
        gains[key] = total;
        if (total >= 20) unlock(m, "Y03");
      }
    }
  });
}

// Merges the finished run's best values into the lasting records, then tests the catalogue entries
// that have a metric against those records. An equal value leaves the older record in place.
void settle_battle_records(RuntimeState& m) {
  Value& run = m.dungeon;
  Value& records = m.achievement_state["battle_records"];
  if (!records.is_object()) records = Value::object();
  for (const auto& [metric, best] : get_object(run, "achievement_record_best").items()) {
    if (get_real(best, "value") > get_real(get(records, metric), "value")) records[metric] = best;
  }
  // Erased once merged, so a later commit on the same finished run has nothing to merge again.
  run.erase("achievement_record_best");
  for (const Value& entry : entries(m)) {
    std::string metric = get_text(entry, "metric");
    if (metric.empty()) continue;
    if (best_battle_value(m, metric) >= get_real(entry, "threshold")) unlock(m, get_text(entry, "id"));
  }
}

void observe_gear(RuntimeState& m, const Value& item) {
  if (!is_gear(m, item)) return;
  // Cell 12 is the level tested. Level 3 gives E03 whether enchanted or not; E04 needs level 5 and
  // the enchantment, so holding E04 implies E03.
  double level = as_real(get(get_array(item, "raw"), 12));
  if (level < 3) return;
  unlock(m, "E03");
  if (level >= 5 && get_bool(item, "enchanted")) unlock(m, "E04");
}

// Wine ids 0..43 the player can serve: stocked ones, and those that owned
// supply contracts bring.
std::set<int64_t> unlocked_wines(const RuntimeState& m) {
  std::set<int64_t> wines;
  for (const auto& [key, unused] : m.drinks.items()) {
    int64_t id = -1;
    if (parse_id(key, id) && id >= 0 && id <= 43) wines.insert(id);
  }
  for (int64_t c : m.owned_contracts) {
    // Contract numbers start at 0 and table rows at 1, hence c + 1.
    double kind = m.number("3_签约配置表_Table", c + 1, 5);
    if (kind != 0 && kind != 2) continue;
    for (int64_t column : {6, 7}) {
      // The columns hold wine numbers counted from 1: a cell of 5 is wine 4, and an empty cell
      // read as 0 becomes -1 and is dropped by the range check.
      int64_t wine = to_int(m.number("3_签约配置表_Table", c + 1, column)) - 1;
      if (wine >= 0 && wine <= 43) wines.insert(wine);
    }
  }
  return wines;
}
}  // namespace

const Value& entries(const RuntimeState& m) { return m.data().achievements(); }

Value fresh() {
  // "progress" is left out on purpose of this shape: state creates it on first use and seeds it
  // from wine_sales.
  return {{"unlocked", Value::object()},      {"wine_sales", 0.0},
          {"jobs", Value::object()},          {"special_guests", Value::object()},
          {"training_cap_gain", Value::object()}, {"battle_records", Value::object()},
          {"natural_training_count", 0},      {"quest_rune_types", 0}};
}

void unlock(RuntimeState& m, const std::string& id) {
  if (id.empty()) return;
  if (!m.achievement_state.is_object()) m.achievement_state = fresh();
  Value& unlocked = m.achievement_state["unlocked"];
  if (!unlocked.is_object()) unlocked = Value::object();
  // The first unlock time stays. Callers can therefore call unlock again without checking, as
  // reconcile does on each pass.
  if (has(unlocked, id)) return;
  unlocked[id] = m.clock().unix_seconds();
}

bool unlocked(const RuntimeState& m, const std::string& id) {
  return has(get_object(m.achievement_state, "unlocked"), id);
}

// Lists the distinct trait ids of one warrior at minimum_level or above: table category 3 when
// negative is set, otherwise categories 1 and 2. A trait held in two slots is listed once, so the
// size of the result counts different traits.
Value traits(const RuntimeState& m, const Value& raw, bool negative, int64_t minimum_level) {
  Value ids = Value::array();
  int64_t n = std::min<int64_t>(8, raw_int(raw, 14));
  for (int64_t s = 0; s < n; ++s) {
    int64_t id = raw_int(raw, 15 + s);
    if (id <= 0 || raw_int(raw, 23 + s) < minimum_level) continue;
    int64_t category = to_int(m.number(Growth::HERO_TRAIT_TABLE, id, 5));
    bool wanted = negative ? category == 3 : (category == 1 || category == 2);
    if (wanted && std::find(ids.begin(), ids.end(), Value(id)) == ids.end()) ids.push_back(id);
  }
  return ids;
}

void migrate_tower(RuntimeState& m) {
  // The stored floor is one past the last cleared one: a value of 1 means nothing is cleared, and
  // 51 means 50 floors are.
  int64_t cleared = m.data_int(data_row::TOWER_FLOOR) - 1;
  if (cleared >= 1) unlock(m, "D01");
  for (const auto& [floor, id] : TOWER_MILESTONES) {
    if (cleared >= floor) unlock(m, id);
  }
}

// Returns the progress counters for writing. On first use it makes them, starting gold_income at
// the wine sales already recorded, and asks for a checkpoint so that the new object gets saved.
Value& state(RuntimeState& m) {
  if (!m.achievement_state.is_object()) m.achievement_state = fresh();
  Value& progress = m.achievement_state["progress"];
  if (!progress.is_object()) {
    progress = Value{{"gold_income", get_real(m.achievement_state, "wine_sales")}};
    m.checkpoint_pending = true;
  }
  return progress;
}

void add(RuntimeState& m, const std::string& key, double amount) {
  // Written as a negated test so that NaN is refused along with zero and negative amounts; a
  // counter raised through here never falls.
  if (!(amount > 0)) return;
  Value& progress = state(m);
  progress[key] = get_real(progress, key) + amount;
}

// Gathers the figures that a catalogue entry's progress_key can name: the stored counters plus the
// ones read from the model now. It needs a writable model because state may have to create the
// counters.
Value values(RuntimeState& m) {
  Value v = state(m);
  v["recruits"] = m.recruited;
  v["downs"] = m.data_int(data_row::HERO_DOWNS);
  v["trainings"] = get_int(m.achievement_state, "natural_training_count");
  v["contracts"] = static_cast<int64_t>(m.owned_contracts.size());
  v["quests"] = m.data_int(data_row::QUESTS_COMPLETED);
  v["records_collected"] = static_cast<int64_t>(m.music_owned.size());
  int64_t level = 0;
  for (const Value& member : m.members) {
    if (is_warrior(member)) level = std::max(level, raw_int(raw_of(member), 3));
  }
  v["hero_level"] = level;
  int64_t rank = 0;
  for (const Value& unit : get_array(m.dispatch, "units")) rank = std::max(rank, get_int(unit, "rank"));
  v["dispatch_rank"] = rank;
  return v;
}

// Sums the trait levels gained since the snapshot. Falls count as zero instead of cancelling
// gains: one trait going from 4 to 6 and another from 5 to 3 gives 2. A newly learned trait adds
// nothing.
int64_t skill_gains(RuntimeState& m, const Value& before) {
  int64_t total = 0;
  // Cells 14-30 (the count, the ids, the levels) of both, read once each:
  // every battle step's commit asks this of every warrior whose cells moved.
  constexpr int64_t FIRST = 14;
  // One count, eight ids and eight levels. After reading, index 0 is the count, 1 + s an id and 9
  // + s its level.
  constexpr size_t CELLS = 17;
  auto read = [](const Value& raw, int64_t (&out)[CELLS]) {
    for (size_t c = 0; c < CELLS; ++c) out[c] = raw_int(raw, FIRST + static_cast<int64_t>(c));
  };
  each_changed_warrior(m, before, [&](const Value& old_raw, const Value& new_raw, int64_t) {
    int64_t now[CELLS];
    int64_t was[CELLS];
    read(new_raw, now);
    read(old_raw, was);
    // trait_level of the old cells.
    auto old_level_of = [&](int64_t id) -> int64_t {
      const int64_t slots = std::min<int64_t>(8, was[0]);
      for (int64_t s = 0; s < slots; ++s)
        if (was[1 + s] == id) return was[9 + s];
      return -1;
    };
    // The cap of 8 also bounds the arrays: the last slot reads index 9 + 7 = 16, the end of the 17
    // cells.
    int64_t n = std::min<int64_t>(8, now[0]);
    for (int64_t s = 0; s < n; ++s) {
      int64_t id = now[1 + s];
      if (id <= 0) continue;
      int64_t old_level = old_level_of(id);
      if (old_level >= 0) total += std::max<int64_t>(0, now[9 + s] - old_level);
    }
  });
  return total;
}

// Raises the stored counters by what this commit changed. It must see the snapshot from before the
// commit, since nearly every amount is a difference or a state the commit has already overwritten.
void observe(RuntimeState& m, const Value& before, const std::string& event, const Value& details) {
  // The net change of the whole commit is taken; add drops it if the gold fell or stayed equal.
  if (one_of(event, GOLD_EVENTS)) add(m, "gold_income", m.gold - get_real(before, "gold"));
  if (one_of(event, GEAR_EVENTS)) {
    std::set<int64_t> held;
    for (const Value& item : m.inventory_of(before)) held.insert(get_int(item, "iid"));
    int64_t found = 0;
    for (const Value& item : m.inventory) {
      if (!held.count(get_int(item, "iid")) && is_gear(m, item)) ++found;
    }
    add(m, "gear_found", static_cast<double>(found));
  }
  if (event == "mixer_take" && get_bool(details, "output")) {
    // Read from the snapshot, which still holds the piece as it lay in the mixer before it was
    // taken.
    const Value& output = get_object(before, "craft_output");
    std::string mode = get_text(output, "recipe_mode");
    if (mode == "craft" && is_gear(m, output)) add(m, "gear_found", 1);
    if (mode == "fusion") add(m, "strengthenings", 1);
    if (mode == "enchant") add(m, "enchants", 1);
  }
  if (event == "letter_claim") {
    const Value& listed = get_array(details, "letters");
    int64_t claims = 0;
    for (const Value& letter : get_array(get_object(before, "dispatch"), "letters")) {
      // Letters already claimed in the snapshot are passed over, so naming one again in a later
      // claim does not raise merit_claims.
      if (!get_bool(letter, "merit") || get_bool(letter, "claimed")) continue;
      const Value& id = get(letter, "id");
      if (std::find(listed.begin(), listed.end(), id) != listed.end()) ++claims;
    }
    add(m, "merit_claims", static_cast<double>(claims));
  }
  if (one_of(event, SKILL_EVENTS) || event.rfind("dungeon_", 0) == 0) {
    add(m, "skill_levels", static_cast<double>(skill_gains(m, before)));
  }
}

// Books one cleared fight: damage and kills in any mode, then the feats reserved for tower floors
// from 200 up. Those feats are judged from `record`, which the caller must have filled for this
// fight.
void clear(RuntimeState& m, const Value& record) {
  Value& run = m.dungeon;
  if (!run.is_object()) return;
  Value& progress = state(m);
  int64_t previous = TapProgress::integer_score(get_real(progress, "team_damage"));
  progress["team_damage"] = get_real(progress, "team_damage") + std::max(0.0, get_real(record, "total"));
  // The delta is the difference between two scores of the running total, not the score of this
  // fight alone. Successive deltas thus add up to exactly the score gained by the total, however
  // single amounts are converted.
  int64_t delta = TapProgress::integer_score(get_real(progress, "team_damage")) - previous;
  run["leaderboard_damage_delta"] = get_int(run, "leaderboard_damage_delta") + delta;
  const Value& monsters = get_array(run, "monsters");
  // A run without a monster list counts as one kill; a list of three counts as three.
  progress["kills"] = get_int(progress, "kills") + (monsters.empty() ? int64_t{1} : static_cast<int64_t>(monsters.size()));

  if (get_text(run, "mode") != "tower" || get_int(run, "floor") < 200) return;
  // Marks a feat as earned inside the run instead of unlocking it. observe_commit unlocks the
  // marked ids when the run's state is "finished".
  auto pend = [&](const char* id) {
    Value& pending = run["achievement_pending"];
    if (!pending.is_object()) pending = Value::object();
    pending[id] = true;
  };
  // The chain is stored in the run, so a new run object starts from nothing. Clears below floor
  // 200 returned above and neither lengthen nor reset it.
  int64_t chain = get_int(run, "achievement_floor_chain") + 1;
  run["achievement_floor_chain"] = chain;
  if (chain >= 3) pend("B28");
  if (m.data_int(data_row::SUPPLIES_USED) == get_int(record, "supply_start")) pend("B29");
  // The default of -1 stands for no recorded time and fails the test below; exactly 10 still
  // passes.
  double remaining = get_real(record, "last_kill_remaining", -1);
  if (get_bool(record, "waves") && remaining >= 0 && remaining <= 10) pend("B26");
  // Both kinds must reach three tenths: of 1000 boss damage, 300 physical and 300 magic suffice,
  // whatever the other 400 is. Without the test for a positive total, 0 >= 0 would pass.
  double boss = get_real(record, "boss_total");
  if (boss > 0 && get_real(record, "boss_physical") >= 0.3 * boss && get_real(record, "boss_magic") >= 0.3 * boss)
    pend("B30");
}

// Returns the ids a quest victory earns and records its route. The caller unlocks them; a quest
// whose route cannot be told returns an empty list and leaves the mask alone.
Value quest_won(RuntimeState& m) {
  Value ids = Value::array();
  const Value& run = m.dungeon;
  const Value& quest = get_object(run, "quest");
  std::string route = has(quest, "balance_route") ? get_text(quest, "balance_route") : "";
  int64_t index = -1;
  for (int64_t i = 0; i < 4; ++i) {
    if (route == ROUTES[i]) index = i;
  }
  // Without a known route name, cell 1 of the quest is used, held to 1 to 3. Position 0 can
  // therefore come only from the name "supply".
  if (index < 0 && has(quest, "raw")) index = std::clamp<int64_t>(as_int(get(get_array(quest, "raw"), 1)), 1, 3);
  int64_t units = static_cast<int64_t>(get_array(run, "units").size());
  // Doubling the downs avoids a fraction when testing for half the party: with 5 units, 2 downs
  // give 4 and fail, 3 give 6 and pass.
  if (index == 3 && units >= 4 && static_cast<int64_t>(get_object(run, "achievement_downs").size()) * 2 >= units) ids.push_back("B27");
  if (index < 0) return ids;
  // The batch noted in the run comes first, so the win belongs to the batch the run carries even
  // if the progression has since moved to another.
  int64_t batch = has(run, "achievement_quest_batch") ? get_int(run, "achievement_quest_batch")
                                                       : get_int(m.progression, "quest_batch");
  Value& progress = state(m);
  // Routes must be won within one batch; a different batch number starts the mask again at zero.
  if (get_int(progress, "route_batch", -1) != batch) {
    progress["route_batch"] = batch;
    progress["route_mask"] = 0;
  }
  // Positions 0 to 3 set the bits 1, 2, 4 and 8, so 15 means each route was won. Winning a route
  // twice changes nothing.
  int64_t mask = get_int(progress, "route_mask") | (int64_t{1} << index);
  progress["route_mask"] = mask;
  if (mask == 15) ids.push_back("D19");
  return ids;
}

void observe_commit(RuntimeState& m, const Value& before, const std::string& event, const Value& details) {
  if (!m.achievement_state.is_object()) m.achievement_state = fresh();
  // Must run before wine_sales is raised below. If the counters are first created here, they are
  // seeded from wine_sales and the sale is then added; in the other order the seed would already
  // contain it and the sale would count twice.
  observe(m, before, event, details);
  Value& a = m.achievement_state;
  const Value& run_before = get_object(before, "dungeon");
  if (event == "sales") a["wine_sales"] = get_real(a, "wine_sales") + std::max(0.0, get_real(details, "income"));
  else if (event == "world_resume")
    a["wine_sales"] = get_real(a, "wine_sales") + std::max(0.0, get_real(details, "sales"));
  else if (event == "recruit") record_recruit(m, get_int(details, "uid", -1));
  else if (event == "training_acknowledge") {
    std::string reason = get_text(m.training, "reason");
    // The training loop names a run that ran its full time "time".
    if (reason == "completed" || reason == "time") {
      // Must be read before Y01 is unlocked below, or a first run would count as two. A state that
      // has Y01 but no counter starts from 1, so its next full run makes 2.
      int64_t count = has(a, "natural_training_count") ? get_int(a, "natural_training_count")
                                                        : (unlocked(m, "Y01") ? 1 : 0);
      a["natural_training_count"] = count + 1;
      unlock(m, "Y01");
    }
  } else if (event == "battle_victory") {
    if (quest_victory(m.dungeon)) record_quest_victory(m);
  } else if (event == "dungeon_claim") {
    if (quest_victory(run_before)) {
      // What was claimed is found by elimination: items in the snapshot's loot whose iid is no
      // longer in the live loot. A partial claim thus records just the part taken.
      std::set<int64_t> left;
      for (const Value& item : get_array(m.dungeon, "loot")) left.insert(get_int(item, "iid"));
      Value claimed = Value::array();
      for (const Value& item : get_array(run_before, "loot")) {
        if (!left.count(get_int(item, "iid"))) claimed.push_back(item);
      }
      record_quest_items(m, claimed);
    }
  } else if (event == "dungeon_ack") {
    if (quest_victory(run_before)) {
      const Value& loot = get_array(run_before, "loot");
      // The reported count is held between 0 and the loot's size, so the range below stays valid;
      // the first n items are taken as the ones kept.
      size_t n = std::min(loot.size(), static_cast<size_t>(std::max<int64_t>(0, get_int(details, "items"))));
      record_quest_items(m, Value(std::vector<Value>(loot.begin(), loot.begin() + static_cast<std::ptrdiff_t>(n))));
    }
  } else if (event == "loot_mail_claim") {
    if (get_bool(details, "quest_victory")) {
      const Value& inv = m.inventory;
      size_t n = std::min(inv.size(), static_cast<size_t>(std::max<int64_t>(0, get_int(details, "items"))));
      // Takes the last n inventory items, which relies on the mail claim having appended its items
      // at the end.
      record_quest_items(m, Value(std::vector<Value>(inv.end() - static_cast<std::ptrdiff_t>(n), inv.end())));
    }
  } else if (event == "mixer_take") {
    if (get_bool(details, "output") && get_text(get_object(before, "craft_output"), "recipe_mode") == "craft")
      unlock(m, "E02");
  } else if (event == "dispatch_send") unlock(m, "F01");
  else if (event == "letter_read") unlock(m, "F02");
  else if (event == "letter_claim") {
    if (get_bool(details, "merit")) unlock(m, "F03");
  } else if (event == "offline_claim") {
    if (get_bool(details, "treasure")) unlock(m, "F06");
  }

  record_growth(m, before, event);

  // Runs on any commit that finds the run finished. The run's own achievement data is erased
  // afterwards, so further commits on the same run settle nothing twice.
  if (m.dungeon.is_object() && get_text(m.dungeon, "state") == "finished") {
    settle_battle_records(m);
    m.dungeon.erase("achievement_record");
    // unlock writes to achievement_state and not to the run, so the map being walked here is not
    // changed during the loop.
    for (const auto& [id, earned] : get_object(m.dungeon, "achievement_pending").items())
      if (as_bool(earned)) unlock(m, id);
    m.dungeon.erase("achievement_pending");
    m.dungeon.erase("achievement_boss");
  }
}

// Checks the standing state against the fixed rules and the catalogue thresholds. It only adds
// unlocks: one already earned stays even if the condition no longer holds.
void reconcile(RuntimeState& m) {
  if (!m.achievement_state.is_object()) m.achievement_state = fresh();
  Value v = values(m);
  const Value& a = m.achievement_state;
  const auto& owned = m.owned_contracts;
  if (std::find(owned.begin(), owned.end(), 0) != owned.end()) unlock(m, "T01");
  double sales = get_real(a, "wine_sales");
  if (sales > 0) unlock(m, "T02");
  if (sales >= 10000000) unlock(m, "T05");
  if (m.tavern_level >= 10) unlock(m, "T04");
  // Counting the wines reads the contract table, so it stops once T06 is held. T03 cannot be
  // missed by this, as the 44 wines for T06 also satisfy its 12.
  if (!unlocked(m, "T06")) {
    size_t w = unlocked_wines(m).size();
    if (w >= 12) unlock(m, "T03");
    if (w == 44 && owned.size() == 40) unlock(m, "T06");
  }
  size_t jobs = get_object(a, "jobs").size();
  if (jobs >= 8) unlock(m, "R03");
  if (jobs >= 24) unlock(m, "R04");
  if (get_object(a, "special_guests").size() >= 8) unlock(m, "R06");
  if (get_int(v, "quests") >= 1) unlock(m, "D07");
  int64_t permit = Progression::difficulty(m);
  if (permit >= 2) unlock(m, "D17");
  if (permit >= 6) unlock(m, "D18");
  if (permit >= 11) unlock(m, "D06");
  if (unlocked(m, "F04")) unlock(m, "F07");

  int64_t centurions = 0;
  for (const Value& member : m.members) {
    if (!is_warrior(member)) continue;
    const Value& raw = raw_of(member);
    int64_t level = raw_int(raw, 3);
    if (level >= 100) ++centurions;
    if (level >= 300 && traits(m, raw, false, 20).size() >= 3) unlock(m, "Y06");
  }
  for (const auto& [uid, slots] : m.equipped.items()) {
    int64_t id = 0;
    if (!parse_id(uid, id)) continue;
    const Value member = m.member_by_uid(id);
    if (member.empty() || !is_warrior(member) || !slots.is_array()) continue;
    // E01 needs slots 0 to 6 each filled with an item whose cell 1 is above zero. An eighth slot
    // is still looked at for gear levels but has no say in `full`.
    bool full = slots.size() >= 7;
    for (size_t s = 0; s < slots.size() && s < 8; ++s) {
      const Value& item = slots[s];
      if (s < 7 && !(item.is_object() && as_real(get(get_array(item, "raw"), 1)) > 0)) full = false;
      if (item.is_object() && !unlocked(m, "E04")) observe_gear(m, item);
    }
    if (full) unlock(m, "E01");
  }
  if (centurions >= 1) unlock(m, "Y04");
  if (centurions >= 5) unlock(m, "Y05");
  if (!unlocked(m, "E04")) {
    for (const Value& item : m.inventory) observe_gear(m, item);
  }
  if (!unlocked(m, "E05")) {
    const Value& slots = m.saved_table(Team::RUNE_TABLE);
    // A set, so the same rune in two slots counts once towards the six. Slots beyond the present
    // capacity are ignored even if they still hold a rune.
    std::set<int64_t> runes;
    int64_t in_use = std::min<int64_t>(Team::rune_capacity(m), static_cast<int64_t>(slots.size()));
    for (int64_t i = 0; i < in_use; ++i) {
      int64_t id = as_int(get(slots[static_cast<size_t>(i)], 0));
      if (id > 0) runes.insert(id);
    }
    if (runes.size() >= 6) unlock(m, "E05");
  }
  if (m.music_owned.size() == 20) unlock(m, "E06");
  if (!unlocked(m, "F05")) {
    int64_t now = m.clock().unix_seconds();
    for (const Value& letter : get_array(m.dispatch, "letters")) {
      // A retired letter counts only from its delivery time on, so the unlock may come in a later
      // pass.
      if (get_bool(letter, "retired") && now >= get_real(letter, "delivery_at")) unlock(m, "F05");
    }
  }
  // Handles the entries with a progress_key; those with a metric are unlocked when a run's records
  // are settled.
  for (const Value& entry : entries(m)) {
    std::string key = get_text(entry, "progress_key");
    if (key.empty()) continue;
    if (get_real(v, key) >= get_real(entry, "threshold")) unlock(m, get_text(entry, "id"));
  }
}

double best_battle_value(const RuntimeState& m, const std::string& metric) {
  return get_real(get(get_object(m.achievement_state, "battle_records"), metric), "value");
}

// Gives the steps to report for each entry with a progress_key. The value is divided by step_unit
// and rounded down, then held between 0 and the target: 2500 with a unit of 1000 and a target of
// 10 gives 2. An unlocked entry reports its full target even if its value has since dropped.
Value platform_steps(RuntimeState& m) {
  Value steps = Value::object();
  Value v;
  for (const Value& entry : entries(m)) {
    std::string key = get_text(entry, "progress_key");
    if (key.empty()) continue;
    // Gathered at the first entry that needs it and reused for the rest.
    if (v.is_null()) v = values(m);
    std::string id = get_text(entry, "id");
    int64_t target = get_int(entry, "platform_steps");
    int64_t unit = std::max<int64_t>(1, get_int(entry, "step_unit", 1));
    int64_t current = to_int(std::floor(get_real(v, key) / static_cast<double>(unit)));
    steps[id] = unlocked(m, id) ? target : std::min(target, std::max<int64_t>(0, current));
  }
  return steps;
}

}  // namespace tovel::Achievements

namespace tovel::Achievements {

namespace {
// Must stay in step with what values returns: the first eight are stored counters, the others are
// filled in from the model. A key missing here makes the check below reject the catalogue entry
// that uses it.
constexpr const char* PROGRESS_KEYS[] = {"gold_income", "gear_found", "strengthenings", "enchants",
                                         "merit_claims", "skill_levels", "team_damage", "kills",
                                         "recruits",    "downs",        "trainings",    "contracts",
                                         "quests",      "records_collected", "hero_level", "dispatch_rank"};

// Ids the catalogue must contain. The numbers are padded to two digits, so ('R', 1, 6) gives R01
// to R06. An id left out of these spans can be absent from the catalogue without being reported.
std::vector<std::string> rule_ids() {
  std::vector<std::string> ids;
  auto span = [&](char letter, int from, int to) {
    for (int i = from; i <= to; ++i) ids.push_back(std::string(1, letter) + (i < 10 ? "0" : "") + std::to_string(i));
  };
  span('R', 1, 6);
  span('T', 1, 6);
  span('Y', 1, 6);
  span('E', 1, 6);
  span('F', 1, 7);
  span('D', 1, 7);
  span('D', 10, 19);
  span('B', 1, 6);
  span('B', 26, 30);
  return ids;
}
}  // namespace

// Returns one message per problem found, and an empty list when the catalogue passes. It goes on
// after a bad entry so that one run shows the problems of the whole list.
std::vector<std::string> check_catalogue(const Value& catalogue) {
  std::vector<std::string> out;
  if (!catalogue.is_array()) return {"the catalogue is not a list"};
  std::set<std::string> seen;
  for (size_t i = 0; i < catalogue.size(); ++i) {
    const Value& e = catalogue[i];
    std::string at = "entry " + std::to_string(i + 1);
    if (!e.is_object() || !is_text(get(e, "id")) || get_text(e, "id").empty()) {
      out.push_back(at + ": no text id");
      // The remaining checks name the entry by its id, so an entry without one is left here.
      continue;
    }
    std::string id = get_text(e, "id");
    at += " (" + id + ")";
    bool plain = std::all_of(id.begin(), id.end(), [](char ch) {
      return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
    });
    if (!plain) out.push_back(at + ": the id is not a plain identifier");
    if (!seen.insert(id).second) out.push_back(at + ": the id appears twice");
    if (!is_text(get(e, "name")) || !is_text(get(e, "condition"))) out.push_back(at + ": name or condition is not text");
    for (const char* flag : {"hidden_before_unlock", "is_platinum"}) {
      if (!get(e, flag).is_boolean()) out.push_back(at + ": " + flag + " is not true or false");
    }
    bool keyed = has(e, "progress_key");
    if (keyed && !one_of(get_text(e, "progress_key"), PROGRESS_KEYS))
      out.push_back(at + ": unknown progress_key \"" + get_text(e, "progress_key") + "\"");
    if (has(e, "metric") && get_text(e, "metric") != "hero_damage" && get_text(e, "metric") != "team_dps")
      out.push_back(at + ": unknown metric \"" + get_text(e, "metric") + "\"");
    // Both kinds of entry are unlocked by comparing a value with the threshold, so either needs a
    // number.
    if ((keyed || has(e, "metric")) && !is_number(get(e, "threshold")))
      out.push_back(at + ": the threshold is not a number");
    if (keyed) {
      if (!is_whole(get(e, "platform_steps")) || get_int(e, "platform_steps") < 0)
        out.push_back(at + ": platform_steps is not a whole number");
      // step_unit is a divisor in platform_steps, hence at least 1, while platform_steps itself
      // may be 0.
      if (!is_whole(get(e, "step_unit")) || get_int(e, "step_unit") < 1)
        out.push_back(at + ": step_unit is not a whole number of at least 1");
    }
  }
  for (const std::string& id : rule_ids()) {
    if (!seen.count(id)) out.push_back("the catalogue has no entry " + id);
  }
  return out;
}

void add_needs(DataCheck::Registry& registry, Files& files) {
  std::string path = files.data_path(CATALOGUE_FILE);
  // The file is read at registration and the lambda holds its own copy of the result, so the check
  // does not need `files` when it runs later.
  std::optional<Value> parsed = read_json_file(files, path, JsonShape::ARRAY);
  registry.add_check("achievement catalogue", [parsed](const DataTables&, DataCheck::Faults& out) {
    if (!parsed) {
      out.push_back({CATALOGUE_FILE, "missing or not a JSON list"});
      return;
    }
    for (std::string& problem : check_catalogue(*parsed)) out.push_back({CATALOGUE_FILE, problem});
  });
}

// Registers the same check on the catalogue already loaded into the data tables, which is looked
// up when the check runs.
void add_data_needs(DataCheck::Registry& registry) {
  // The file check words a missing catalogue as missing, before the check below.
  registry.require_list_file(CATALOGUE_FILE);
  registry.add_check("achievement catalogue", [](const DataTables& data, DataCheck::Faults& out) {
    if (data.achievements().empty()) {
      out.push_back({CATALOGUE_FILE, "missing or not a JSON list"});
      // Stops at the one message; going on would also list each required id as missing.
      return;
    }
    for (std::string& problem : check_catalogue(data.achievements())) out.push_back({CATALOGUE_FILE, problem});
  });
}

}  // namespace tovel::Achievements

/*
 * Runs the wish shrine: a player picks a material already discovered, pays with stored materials
 * of the same stage, wins enough battles and then claims one piece of it. The state lives in the
 * model's progression record, and paid items sit there in escrow until a claim uses them up or a
 * cancel returns them. Victories count once the price is covered, and need a run number handed out
 * when a run begins. Player actions are refused during a dungeon or training and commit
 * themselves; discovery, run start and victory just change the model. The prayer preview works on
 * a copy of the game.
 */
#include "camp/Sanctuary.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/NumberText.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Gear.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/RecordChecks.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveBackend.hpp"

namespace tovel {

namespace {

constexpr int64_t MAX_ROW = 100000;

// An item-table row written as plain decimal text, else 0.
int64_t row_of_key(const std::string& key) {
  int64_t row = 0;
  const char* end = key.data() + key.size();
  auto [p, ec] = std::from_chars(key.data(), end, row);
  // The whole key must be the number: "12a" fails because parsing stops early, and "012" fails on
  // its leading zero, so two different keys cannot name the same row.
  if (ec != std::errc() || p != end || key.empty() || key[0] == '0' || row < 1 || row > MAX_ROW) return 0;
  return row;
}

}  // namespace

// The configured materials by item row, read once per data: the rules keep
// them as a map of texts, which would be a linear search per held item.
struct SanctuaryMaterials {
  // Both vectors are indexed by row and have equal length, up to the highest configured row; rows
  // between materials hold stage 0.
  std::vector<int64_t> stage;  // 0: not a material
  std::vector<double> value;

  explicit SanctuaryMaterials(const Value& rules) {
    const Value& materials = get(rules, "materials");
    if (!materials.is_object()) return;
    int64_t top = 0;
    for (auto it = materials.begin(); it != materials.end(); ++it)
      if (it.value().is_object()) top = std::max(top, row_of_key(it.key()));
    // Without a usable material both vectors stay empty, which observe takes as the sign that
    // there is nothing to discover.
    if (top == 0) return;
    stage.assign(static_cast<size_t>(top) + 1, 0);
    value.assign(static_cast<size_t>(top) + 1, 0.0);
    for (auto it = materials.begin(); it != materials.end(); ++it) {
      const int64_t row = row_of_key(it.key());
      if (row == 0 || !it.value().is_object()) continue;
      // Raised to at least 1, because a stage of 0 would make a configured material look like none
      // at all.
      stage[static_cast<size_t>(row)] = std::max<int64_t>(1, get_int(it.value(), "stage"));
      value[static_cast<size_t>(row)] = get_real(it.value(), "value");
    }
  }
  bool has(int64_t row) const { return row > 0 && row < static_cast<int64_t>(stage.size()) && stage[row] > 0; }
  int64_t stage_of(int64_t row) const { return has(row) ? stage[static_cast<size_t>(row)] : 0; }
  double value_of(int64_t row) const { return has(row) ? value[static_cast<size_t>(row)] : 0.0; }
};

}  // namespace tovel

namespace tovel::Sanctuary {

namespace {

constexpr const char* PREVIEW_SLOT = "preview_unused.json";
using Index = SanctuaryMaterials;

int64_t row_of(const Value& item) {
  if (!item.is_object()) return 0;
  // By length first: this runs over every held item at every commit.
  for (const auto& [key, v] : item.get_ref<const Value::object_t&>()) {
    if (key.size() != 2 || key[0] != 'i' || key[1] != 'd') continue;
    // Item ids count from 0 and table rows from 1, so id 41 is row 42. A result of 0 stands for no
    // row, which the index answers with stage 0 and value 0.
    return v.is_number() ? as_int(v) + 1 : 0;
  }
  return 0;
}

int64_t permit_level(const RuntimeState& m) { return m.data_int(data_row::DIFFICULTY); }

// Looks the item up in the inventory alone, so things held elsewhere, such as in the blend or the
// dungeon loot, cannot pay for a wish.
bool storage_item(const RuntimeState& m, int64_t iid, int64_t stage, const Index& index) {
  const int64_t at = Gear::index_of(m, iid);
  if (at < 0) return false;
  return index.stage_of(row_of(m.inventory[static_cast<size_t>(at)])) == stage;
}

// Drops the escrow with its contents, so a caller that wants to return the items must move them
// out first. The known materials and the run number stay.
void reset_wish(Value& s) {
  s["target"] = 0;
  s["escrow"] = Value::array();
  s["wins"] = 0;
  s["last_win"] = "";
}

// The credit is summed from the items each time instead of being stored, so it follows the current
// rules; an item that is no longer a material counts 0.
double escrow_credit(const Value& s, const Index& index) {
  double total = 0;
  for (const Value& item : get_array(s, "escrow")) total += index.value_of(row_of(item));
  return total;
}

// A target worth 20 with a multiplier of 3 costs 60. A target that is no longer a material gives a
// price of 0, so callers check that the wish is allowed as well.
double price(const RuntimeState& m, int64_t target, const Index& index) {
  return index.value_of(target) * get_real(config(m), "wish_price_multiplier", 0);
}

// A tower token of this run: "<run>:tower:<floor>"; -1 otherwise.
int64_t tower_floor_of(const std::string& token, const std::string& run_prefix) {
  const std::string head = run_prefix + "tower:";
  if (token.rfind(head, 0) != 0) return -1;
  const std::string tail = token.substr(head.size());
  // With run 7, "7:tower:12" gives 12, while "7:tower:" and "7:tower:x" give -1. The limit of 15
  // digits keeps stoll within range, so it cannot throw.
  if (tail.empty() || tail.find_first_not_of("0123456789") != std::string::npos || tail.size() > 15) return -1;
  return std::stoll(tail);
}

// The probe's store: every checkpoint succeeds and nothing reaches a disk.
class DiscardingStore final : public SaveBackend {
 public:
  explicit DiscardingStore(std::string path) : path_(std::move(path)) {}
  Value load_slot() override { return Value::object(); }
  bool write(const Value&) override { return true; }
  Value decode(const std::string&) override { return Value::object(); }
  bool restore_cloud(const std::string&) override { return false; }
  const std::string& error() const override { return error_; }
  bool recovered() const override { return false; }
  const std::string& recovery_source() const override { return error_; }
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
  std::string error_;
};

// Checks in two passes: first each configured material by itself, then whether its price can be
// paid at all. The second pass needs sensible limits and is skipped without them.
void check_data(const DataTables& data, DataCheck::Faults& out) {
  auto fault = [&](std::string what) { out.push_back({DataCheck::RULES_FILE, "\"sanctuary\": " + std::move(what)}); };
  const Value& rules = get(data.rules(), "sanctuary");
  const Value& materials = get(rules, "materials");
  // The limits themselves are checked with the model's rules.
  if (!rules.is_object() || !materials.is_object()) return;
  const int64_t items = static_cast<int64_t>(data.table(Gear::ITEMS).size());
  const int64_t stages = static_cast<int64_t>(data.table("4_难度等级配置表_Table").size());
  // The finite test comes first because infinity equals its own floor and would otherwise pass as
  // whole.
  auto whole_from_1 = [](const Value& v) {
    return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 1 &&
           v.get<double>() == std::floor(v.get<double>());
  };
  for (auto it = materials.begin(); it != materials.end(); ++it) {
    const std::string at = "material \"" + it.key() + "\"";
    // A key that is not a row number gives 0 and is refused by the lower bound of 4 along with the
    // first three rows.
    const int64_t row = row_of_key(it.key());
    // Old paper is type 25 too, but nothing mixes it: no wish.
    if (row < 4 || row > items || to_int(data.number(Gear::ITEMS, row, 7)) != 25 ||
        data.number(Gear::ITEMS, row, 29) <= 0) {
      fault(at + " is not a mixing material of the item table (type 25)");
      continue;
    }
    const Value& stage = get(it.value(), "stage");
    if (!whole_from_1(stage) || stage.get<double>() > static_cast<double>(std::max<int64_t>(1, stages)))
      fault(at + ": stage must be a permit level 1.." + std::to_string(stages));
    if (!whole_from_1(get(it.value(), "value"))) fault(at + ": value must be a whole number from 1");
  }
  const double multiplier = get_real(rules, "wish_price_multiplier", 0);
  const double limit = get_real(rules, "escrow_limit", 0);
  if (multiplier < 1 || limit < 1) return;
  // The best payment is escrow_limit items of the stage's most valuable material.
  const Index index(rules);
  for (auto it = materials.begin(); it != materials.end(); ++it) {
    const int64_t row = row_of_key(it.key());
    if (!index.has(row)) continue;
    // The escrow holds a limited number of items, so a price above the best possible payment could
    // never be met. With a best value of 50 and a limit of 10, at most 500 can be paid; a target
    // worth 50 at a multiplier of 12 costs 600 and is reported.
    double best = 0;
    for (int64_t r = 1; r < static_cast<int64_t>(index.stage.size()); ++r)
      if (index.stage_of(r) == index.stage_of(row)) best = std::max(best, index.value_of(r));
    if (best * limit < index.value_of(row) * multiplier)
      fault("material \"" + it.key() + "\" costs " + format_shortest(index.value_of(row) * multiplier) +
            ", more than " + format_shortest(limit) + " materials of its stage can pay");
  }
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) {
  r.require_table(Gear::ITEMS);
  r.add_check("wish shrine materials", check_data);
}

const Value& config(const RuntimeState& m) { return get_object(m.rules(), "sanctuary"); }

// Safe to repeat: a filled record keeps its contents, apart from known entries that are not
// integers, which are converted in place so that 12.0 becomes 12.
void initialize(RuntimeState& m) {
  if (!m.progression.is_object()) m.progression = Value::object();
  Value* s = find(m.progression, "sanctuary");
  if (!s || !s->is_object() || s->empty()) {
    m.progression["sanctuary"] = {{"version", 1}, {"known", Value::array()}, {"target", 0}, {"escrow", Value::array()},
                                  {"wins", 0},    {"run", 0},                {"last_win", ""}};
    return;
  }
  if (Value* known = find(*s, "known"); known && known->is_array()) {
    for (Value& id : *known)
      if (!id.is_number_integer()) id = as_int(id);
  }
}

// Creates the record when needed and returns it by reference, so changes made through it go
// straight into the progression and replacing that record ends the reference.
Value& state(RuntimeState& m) {
  initialize(m);
  return m.progression["sanctuary"];
}

Value material(const RuntimeState& m, int64_t row) {
  const Value& entry = get(get(config(m), "materials"), std::to_string(row));
  return entry.is_object() ? entry : Value::object();
}

void observe(RuntimeState& m) {
  // Every commit asks; the materials are read from the rules once per data.
  std::shared_ptr<const SanctuaryMaterials> cached = m.data().sanctuary_materials();
  if (!cached) {
    cached = std::make_shared<const SanctuaryMaterials>(config(m));
    m.data().set_sanctuary_materials(cached);
  }
  const Index& index = *cached;
  // Leaves before the state is asked for, so rules without materials do not cause a record to be
  // created here.
  if (index.stage.empty()) return;
  Value& s = state(m);
  Value& known = s["known"];
  if (!known.is_array()) known = Value::array();
  // One flag per row, set first from the known list, then from the items held. This makes the pass
  // linear and a material seen in several places is added once.
  std::vector<bool> seen(index.stage.size(), false);
  for (const Value& k : known) {
    const int64_t row = as_int(k);
    if (index.has(row)) seen[static_cast<size_t>(row)] = true;
  }
  bool added = false;
  auto look = [&](const Value& item) {
    const int64_t row = row_of(item);
    if (!index.has(row) || seen[static_cast<size_t>(row)]) return;
    seen[static_cast<size_t>(row)] = true;
    added = true;
  };
  for (const Value& item : m.inventory) look(item);
  for (const Value& item : m.blend) look(item);
  for (const Value& item : get_array(m.dungeon, "loot")) look(item);
  for (const Value& item : get_array(m.world_time, "pending_loot")) look(item);
  if (m.craft_output.is_object() && !m.craft_output.empty()) look(m.craft_output);
  // With nothing new the list is left exactly as it was, including its order; sorting and
  // rebuilding happen just when a material is added.
  if (!added) return;
  // Rows the rules no longer name stay as they were; the save check decides.
  Value out = Value::array();
  for (const Value& k : known)
    if (!index.has(as_int(k))) out.push_back(k);
  for (size_t row = 0; row < seen.size(); ++row)
    if (seen[row]) out.push_back(static_cast<int64_t>(row));
  std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) { return as_int(a) < as_int(b); });
  known = std::move(out);
}

// A missing dungeon state counts as idle.
bool available(const RuntimeState& m) {
  return get_text(m.dungeon, "state", "idle") == "idle" && !m.training_running();
}

std::vector<int64_t> targets(const RuntimeState& m) {
  const Index index(config(m));
  const int64_t level = permit_level(m);
  std::vector<int64_t> out;
  const Value& s = get(m.progression, "sanctuary");
  for (const Value& k : get_array(s, "known")) {
    const int64_t row = as_int(k);
    if (index.has(row) && index.stage_of(row) <= level) out.push_back(row);
  }
  // The sorted result is a promise to allowed and start_wish, which search it by halving. Repeated
  // entries in the known list are removed after sorting, since unique compares neighbours.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Gives 0 both without a wish and for a target the rules no longer name.
int64_t required(const RuntimeState& m) {
  const int64_t target = get_int(get(m.progression, "sanctuary"), "target");
  if (target == 0) return 0;
  return to_int(price(m, target, Index(config(m))));
}

int64_t credit(const RuntimeState& m) {
  return to_int(escrow_credit(get(m.progression, "sanctuary"), Index(config(m))));
}

// Asked anew at each use rather than remembered from the start of the wish, so a lower permit
// level or changed rules suspend the wish without deleting it.
bool allowed(const RuntimeState& m) {
  const int64_t target = get_int(get(m.progression, "sanctuary"), "target");
  if (target == 0) return false;
  const std::vector<int64_t> t = targets(m);
  return std::binary_search(t.begin(), t.end(), target);
}

// Lists copies of the stored items that share the target's stage; changing them does not touch the
// inventory. Stage 0 is returned early, because otherwise the things that are not materials would
// match it.
Value donations(const RuntimeState& m) {
  Value out = Value::array();
  const int64_t target = get_int(get(m.progression, "sanctuary"), "target");
  if (target == 0) return out;
  const Index index(config(m));
  const int64_t stage = index.stage_of(target);
  if (stage == 0) return out;
  for (const Value& item : m.inventory)
    if (index.stage_of(row_of(item)) == stage) out.push_back(item);
  return out;
}

bool start_wish(RuntimeState& m, int64_t row) {
  if (!available(m)) return m.fail(BUSY);
  initialize(m);
  if (get_int(get(m.progression, "sanctuary"), "target") != 0) return m.fail("请先完成或取消当前许愿");
  const std::vector<int64_t> t = targets(m);
  // The same list that is offered as targets is checked again here, so a row from elsewhere cannot
  // start a wish.
  if (!std::binary_search(t.begin(), t.end(), row)) return m.fail("只能许愿已发现且许可证允许的普通材料");
  Value before = m.snapshot();
  Value& s = state(m);
  s["target"] = row;
  s["wins"] = 0;
  s["last_win"] = "";
  return m.commit(std::move(before), "wish_start", {{"target", row}});
}

bool donate(RuntimeState& m, int64_t iid) {
  if (!available(m)) return m.fail(BUSY);
  if (!allowed(m)) return m.fail("当前许可证不支持此许愿");
  const Index index(config(m));
  const Value& s = get(m.progression, "sanctuary");
  const int64_t target = get_int(s, "target");
  const double need = price(m, target, index);
  // Refuses further items once the price is covered. The last item may still overshoot: at 55 of
  // 60, a material worth 20 is taken and the credit becomes 75.
  if (escrow_credit(s, index) >= need) return m.fail("材料已筹齐，请通过胜利积累进度");
  if (static_cast<int64_t>(get_array(s, "escrow").size()) >= get_int(config(m), "escrow_limit", 0))
    return m.fail("本次许愿交付材料已达到上限");
  // Must come before the removal: it proves that the item is in the inventory, so the index looked
  // up again below is not negative.
  if (!storage_item(m, iid, index.stage_of(target), index)) return m.fail("只能交付仓库中同阶段的普通材料");
  Value before = m.snapshot();
  const auto at = static_cast<size_t>(Gear::index_of(m, iid));
  // The item moves whole, not as a count or a value, so a cancel can hand back the very same item.
  Value item = std::move(m.inventory[at]);
  m.inventory.erase(m.inventory.begin() + static_cast<std::ptrdiff_t>(at));
  Value& st = state(m);
  st["escrow"].push_back(std::move(item));
  const double now = escrow_credit(st, index);
  return m.commit(std::move(before), "wish_donate",
                  {{"item", iid}, {"credit", to_int(now)}, {"required", to_int(need)}});
}

bool cancel(RuntimeState& m) {
  if (!available(m)) return m.fail(BUSY);
  const Value& s = get(m.progression, "sanctuary");
  if (get_int(s, "target") == 0) return m.fail("当前没有许愿");
  // All paid items must fit at once: with a capacity of 100, 95 stored and 6 in escrow make 101
  // and the cancel is refused, with the wish left as it was.
  const int64_t held = static_cast<int64_t>(m.inventory.size() + get_array(s, "escrow").size());
  if (held > Gear::capacity(m)) return m.fail("仓库空间不足，交付材料仍完整保留，请腾出空间后取消");
  Value before = m.snapshot();
  Value& st = state(m);
  // Taken out before the reset below, which replaces the escrow with an empty list.
  Value escrow = std::move(st["escrow"]);
  const int64_t returned = static_cast<int64_t>(escrow.size());
  for (Value& item : escrow) m.inventory.push_back(std::move(item));
  reset_wish(st);
  return m.commit(std::move(before), "wish_cancel", {{"returned", returned}});
}

bool claim(RuntimeState& m) {
  if (!available(m)) return m.fail(BUSY);
  const Index index(config(m));
  const Value& s = get(m.progression, "sanctuary");
  const int64_t target = get_int(s, "target");
  // All three conditions are tested again at the claim, since the permit, the prices or the number
  // of victories asked for may differ from when the last win was counted.
  if (!allowed(m) || escrow_credit(s, index) < price(m, target, index) ||
      get_int(s, "wins") < get_int(config(m), "wish_victories", 0))
    return m.fail("许愿尚未完成");
  // One free place is enough, because the paid items are used up and do not come back. A refusal
  // here keeps the wish ready for a later claim.
  if (static_cast<int64_t>(m.inventory.size()) >= Gear::capacity(m)) return m.fail("仓库已满，许愿奖励会保留");
  Value before = m.snapshot();
  Value made = Gear::item(m, target, "wish");
  // Tested before the reset, so a reward that cannot be made costs the player neither the escrow
  // nor the victories.
  if (made.empty()) return m.fail("许愿尚未完成");
  Gear::assign_identity(m, made);
  const int64_t iid = get_int(made, "iid");
  m.inventory.push_back(std::move(made));
  reset_wish(state(m));
  return m.commit(std::move(before), "wish_claim", {{"target", target}, {"item", iid}});
}

// The run number becomes part of the victory tokens, so the same room in a later run counts again.
// It stops growing at MAX_COUNTER, and clearing the last win keeps rooms countable even then.
void begin_run(RuntimeState& m) {
  Value& s = state(m);
  s["run"] = std::min<int64_t>(MAX_COUNTER, get_int(s, "run") + 1);
  s["last_win"] = "";
}

void victory(RuntimeState& m, const std::string& room) {
  Value& s = state(m);
  const int64_t run = get_int(s, "run");
  // Before the first run has begun there is no number to build a token from, so nothing is
  // counted.
  if (run <= 0) return;
  const std::string prefix = std::to_string(run) + ":";
  const std::string token = prefix + room;
  const std::string last = get_text(s, "last_win");
  if (token == last) return;
  const int64_t last_floor = tower_floor_of(last, prefix);
  const int64_t floor = tower_floor_of(token, prefix);
  // In the tower a run must climb to score: after floor 12, a win on floor 12 or 9 is ignored and
  // one on 13 counts. Rooms that are not tower floors are compared with the last token alone.
  if (last_floor >= 0 && floor >= 0 && floor <= last_floor) return;
  // Noted before the wish is looked at, so a win that came too early for the wish cannot be
  // reported again and counted once the price is paid.
  s["last_win"] = token;
  if (!allowed(m)) return;
  const Index index(config(m));
  if (escrow_credit(s, index) < price(m, get_int(s, "target"), index)) return;
  const int64_t needed = get_int(config(m), "wish_victories", 0);
  const int64_t wins = get_int(s, "wins");
  if (wins >= needed) return;
  s["wins"] = wins + 1;
  // Queued at the exact step onto the needed number; later wins return above, so the notice
  // appears once per wish.
  if (wins + 1 == needed) m.queue_presentation({{"kind", "wish_ready"}});
}

Value prayer(RuntimeState& m) {
  if (!available(m)) return {{"error", BUSY}};
  // A copy of the game on a slot that is never loaded nor written, so the
  // tower start it tries leaves the live game and its generator alone.
  auto store = std::make_unique<DiscardingStore>(m.files().user_path(PREVIEW_SLOT));
  RuntimeState probe(m.data(), std::move(store), m.clock(), m.files(), m.model_rules());
  // These switches are copied before the snapshot is applied and the tower started, so that both
  // run under the same settings as the live game.
  probe.balance03 = m.balance03;
  probe.balance_a = m.balance_a;
  probe.balance_seed = m.balance_seed;
  probe.calibration_hp = m.calibration_hp;
  probe.v02 = m.v02;
  probe.daily_quests = m.daily_quests;
  probe.quest_day_ready = m.quest_day_ready;
  std::string error;
  if (!probe.apply(m.snapshot(), &error)) return {{"error", error.empty() ? std::string(BUSY) : error}};
  // Starts a real tower run on the probe and reads floor, enemy and effects from it, so the
  // preview follows the actual start rules. A refusal there is passed on as the error.
  if (!Dungeon::start(probe, {{"mode", "tower"}})) return {{"error", probe.last_error}};
  Value effects = Value::array();
  for (const Value& e : get_array(probe.dungeon, "effects"))
    effects.push_back({{"id", get(e, "id")}, {"level", get(e, "level")}});
  const std::vector<const Value*> foes = Dungeon::enemies(probe);
  // Uses the first enemy, or the dungeon's own monster record when the list is empty.
  const Value& first = foes.empty() ? get_object(probe.dungeon, "monster") : *foes.front();
  return {{"floor", get_int(probe.dungeon, "floor", 1)},
          {"monster", get_int(first, "id")},
          {"effects", std::move(effects)},
          {"rng_state", std::to_string(m.rng.state())}};
}

bool valid(const Value& state, const Value& rules) { return RecordChecks::sanctuary(state, rules); }

}  // namespace tovel::Sanctuary

#include "model/RuntimeState.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "model/AudioContract.hpp"
#include "model/AudioSettings.hpp"
#include "model/DataColumns.hpp"
#include "model/DataCheck.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/Messages.hpp"
#include "platform/Files.hpp"

namespace tovel {

const char* const RuntimeState::SAVE_NOT_WRITABLE = "当前存档不可写";
const char* const RuntimeState::RECOVERED_MESSAGE = "已从可用的完整副本恢复存档";
const char* const RuntimeState::CLOCK_ROLLBACK_MESSAGE = "设备时间发生回拨，本次不发放离线收益";

namespace {

const char* const ITEM_TABLE = "3_道具配置表_Table";
const char* const DRINK_TABLE = "3_酒吧商品配置表_Table";
const char* const CONTRACT_TABLE = "3_签约配置表_Table";
const char* const JOB_TABLE = "2_职业配置表_Table";
const char* const TEACHER_TABLE = "2_教官配置表_Table";

const char* const SAVED_MEMBERS = "保存_角色表_Table";
const char* const SAVED_GUESTS = "保存_招募表_Table";
const char* const SAVED_WAREHOUSE = "保存_仓库表_Table";
const char* const SAVED_CONTRACTS = "保存_签约解锁表_Table";
const char* const SAVED_MUSIC = "保存_音乐表_Table";
const char* const SAVED_SALE_LIST = "保存_出售清单表_Table";

const char* const SAVED_MESSAGES = "保存_消息记录表_Table";

// Tables a battle-step snapshot shares with the live model instead of
// copying: the warehouse (a step never reads its old rows) and the message
// texts (a step only appends).
bool is_shared_table(std::string_view name) {
  return same_text(name, SAVED_WAREHOUSE) || same_text(name, SAVED_MESSAGES);
}

// Tables a battle-step snapshot leaves out because they are rebuilt from its
// own records: the member table is the members' raw records, exactly as the
// snapshot's projection wrote them.
bool is_derived_table(std::string_view name) { return same_text(name, SAVED_MEMBERS); }

// The one table a step's observers read from the state before it (the
// personal records' counters); a step that can only commit shares the rest.
bool is_observed_table(std::string_view name) { return same_text(name, data_row::TABLE); }

// The run record's battle log.
const char* const RUN_LOG = "log";

constexpr size_t GUEST_ROW_CELLS = 48;
constexpr size_t ITEM_RAW_CELLS = item_cell::COUNT;

Value arena_default() { return {{"team", Value::array()}, {"rating", 1200}, {"wins", 0}, {"matches", 0}}; }

Value int_list(const std::vector<int64_t>& v) {
  Value out = Value::array();
  for (int64_t x : v) out.push_back(x);
  return out;
}

bool is_item(const Value& v) { return v.is_object() && !v.empty(); }

void ints_in_place(Value* list) {
  if (!list || !list->is_array()) return;
  for (Value& v : *list) v = as_int(v);
}

// An empty record with room for `n` keys. Growing an ordered record past
// its capacity copies every value already in it (its keys are const, so the
// move is not noexcept), which for a payload means whole tables copied again.
Value reserved_object(size_t n) {
  Value v = Value::object();
  v.get_ref<Value::object_t&>().reserve(n);
  return v;
}

// Writes `v` over `dst` unless it is already there. Snapshots run at every
// battle step and most rows they project have not changed since the last.
void assign_changed(Value& dst, const Value& v) {
  if (!same_value(dst, v)) dst = v;
}

// The records of an old payload, looked up in the order a new one is built
// in: each key is first sought just after the last one found.
class OldFields {
 public:
  explicit OldFields(Value* parent)
      : fields_(parent && parent->is_object() ? &parent->get_ref<Value::object_t&>() : nullptr) {}
  Value* take(std::string_view key) {
    if (!fields_) return nullptr;
    const size_t n = fields_->size();
    for (size_t k = 0; k < n; ++k) {
      const size_t i = next_ + k < n ? next_ + k : next_ + k - n;
      auto field = fields_->begin() + static_cast<std::ptrdiff_t>(i);
      if (same_text(field->first, key)) {
        next_ = i + 1;
        return &field->second;
      }
    }
    return nullptr;
  }

 private:
  Value::object_t* fields_;
  size_t next_ = 0;
};

// A copy of `v` for the payload: the old payload's copy `old` brought up to
// date when there is one, else a fresh copy.
Value copy_reusing(Value* old, const Value& v) {
  if (!old) return v;
  Value out = std::move(*old);
  assign(out, v);
  return out;
}

// The same copy of a record with one key held out: it keeps its place in
// the key order but holds null.
Value copy_reusing_without(Value* old, const Value& v, std::string_view held) {
  if (!v.is_object() || !find(v, held)) return copy_reusing(old, v);
  Value out = old && old->is_object() ? std::move(*old) : Value::object();
  auto& d = out.get_ref<Value::object_t&>();
  const auto& s = v.get_ref<const Value::object_t&>();
  bool same_keys = d.size() == s.size();
  auto j = s.begin();
  for (auto i = d.begin(); same_keys && i != d.end(); ++i, ++j) same_keys = same_text(i->first, j->first);
  if (!same_keys) {
    Value rebuilt = Value::object();
    auto& o = rebuilt.get_ref<Value::object_t&>();
    o.reserve(s.size());
    for (const auto& [k, value] : s) {
      if (same_text(k, held)) {
        o.emplace_back(k, nullptr);
      } else if (Value* kept = find(out, k)) {
        Value reused = std::move(*kept);
        assign(reused, value);
        o.emplace_back(k, std::move(reused));
      } else {
        o.emplace_back(k, value);
      }
    }
    return rebuilt;
  }
  j = s.begin();
  for (auto i = d.begin(); i != d.end(); ++i, ++j) {
    if (same_text(i->first, held)) {
      i->second = nullptr;
    } else {
      assign(i->second, j->second);
    }
  }
  return out;
}

// Makes `dst` the list of `v`'s whole numbers.
void sync_ints(Value& dst, const std::vector<int64_t>& v) {
  if (!dst.is_array()) dst = Value::array();
  auto& d = dst.get_ref<Value::array_t&>();
  d.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) d[i] = v[i];
}

// Makes `row` the list `cells`, touching only cells that differ.
void assign_row(Value& row, std::initializer_list<Value> cells) {
  if (!row.is_array()) row = Value::array();
  if (row.size() > cells.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(cells.size()), row.end());
  size_t i = 0;
  for (const Value& c : cells) {
    if (i < row.size()) {
      assign_changed(row[i], c);
    } else {
      row.push_back(c);
    }
    ++i;
  }
}

// Makes `rows` hold `count` rows, the i-th written by `write(row, i)`.
template <typename Write>
void project_rows(Value& rows, size_t count, Write write) {
  if (rows.size() > count) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(count), rows.end());
  while (rows.size() < count) rows.push_back(nullptr);
  for (size_t i = 0; i < count; ++i) write(rows[i], i);
}

}  // namespace

// A payload written over the last one of its kind: each field in the place
// it held there, so a snapshot taken at every battle step finds its keys
// and their storage where it left them. Fields asked for in another order
// than last time are appended afresh from the first one out of place.
class PayloadFields {
 public:
  explicit PayloadFields(Value&& old) {
    if (old.is_object()) {
      out_ = std::move(old);
    } else {
      out_ = reserved_object(48);
    }
    fields_ = &out_.get_ref<Value::object_t&>();
  }
  // `kept`, when given, tells whether the field is the last payload's.
  Value& field(const char* key, bool* kept = nullptr) {
    if (kept) *kept = false;
    if (next_ < fields_->size()) {
      auto& [name, value] = *(fields_->begin() + static_cast<std::ptrdiff_t>(next_));
      if (same_text(name, key)) {
        ++next_;
        if (kept) *kept = true;
        return value;
      }
      fields_->erase(fields_->begin() + static_cast<std::ptrdiff_t>(next_), fields_->end());
    }
    ++next_;
    return fields_->emplace_back(key, nullptr).second;
  }
  Value finish() {
    if (fields_->size() > next_) fields_->erase(fields_->begin() + static_cast<std::ptrdiff_t>(next_), fields_->end());
    return std::move(out_);
  }

 private:
  Value out_;
  Value::object_t* fields_;
  size_t next_ = 0;
};

const Value& RuntimeState::LIVE_BALANCE() {
  static const Value live = {{"reward_revision", true}, {"equipment032", true}, {"rune033", true},
                             {"encounter034", true},    {"gradient035", true},  {"growth037", true},
                             {"economy038", true}};
  return live;
}

bool RuntimeState::load_data(Files& files, DataTables& out, std::string* error,
                             std::span<const DataCheck::ModuleNeeds> modules, DataCheck::NewGameCheck new_game) {
  if (!out.load(files, files.data_path(DataCheck::TABLES_FILE), files.data_path(DataCheck::RULES_FILE), error)) return false;
  for (const char* file : TUNING_FILES)
    if (!out.load_file(files, files.data_path(file), error)) return false;
  // The other files every model reads, loaded once with the tables. Either
  // one refused leaves its part empty (notices render nothing, no
  // achievements), as the game has always run without them.
  Messages::load_definitions(files, out);
  // The sound contract too; one the check below refuses is left unloaded.
  if (auto audio = read_json_file(files, files.data_path(AudioContract::FILE), JsonShape::OBJECT))
    out.set_file(AudioContract::FILE, std::move(*audio));
  JsonFileError failure;
  const std::string catalogue = files.data_path(ACHIEVEMENTS_FILE);
  if (auto parsed = read_json_file(files, catalogue, JsonShape::ARRAY, &failure)) {
    out.set_achievements(std::move(*parsed));
  } else if (failure.kind != JsonFileError::Kind::MISSING) {
    log_line("ACHIEVEMENTS_REFUSED " + catalogue + ": " + failure.reason);
  }
  // Data the rules would divide by or loop on is refused here, before any model uses it.
  DataCheck::Faults faults = DataCheck::check_shipped(files, out, modules);
  // Only data that passed the checks above is safe to build a game from.
  if (faults.empty() && new_game) {
    SaveCheckData check;
    // The contract passed the file checks above.
    load_check_data(files, out.rules(), check);
    faults = new_game(out, check);
  }
  if (faults.empty()) return true;
  DataLoadError stop = DataCheck::stop_error(faults);
  if (error) *error = stop.message;
  out.set_load_error(std::move(stop));
  return false;
}

RuntimeState::RuntimeState(DataTables tables, std::unique_ptr<SaveBackend> save_store, Clock& clock, Files& files,
                           const ModelRules* rules)
    : store(std::move(save_store)), data_(std::move(tables)), clock_(clock), files_(files), rules_(rules) {
  // Empty records until a game is opened; the modules give them their shape.
  dungeon = Value::object();
  role_actor_parameters = Value::object();
  training = Value::object();
  achievement_state = Value::object();
  arena = arena_default();
  settings = {{"audio", true}};
  if (!store) {
    SaveCheckData check;
    check.sanctuary_rules = get_object(data_.rules(), "sanctuary");
    store = std::make_unique<MemorySaveBackend>("memory:slot", std::move(check));
  }
}

RuntimeState::~RuntimeState() = default;

bool RuntimeState::balance(std::string_view key) const { return get_bool(balance03, key); }

// ---------------------------------------------------------------- new game

void RuntimeState::new_game() {
  saved = Value::object();
  members = Value::array();
  inventory = Value::array();
  guests = Value::array();
  drinks = Value::object();
  events = Value::array();
  owned_contracts.clear();
  stocked.clear();
  music_owned.clear();
  blend = Value::array();
  arena = arena_default();

  for (const auto& [name, record] : tables().items()) {
    if (get_text(record, "category") == "save-template") saved[name] = get_array(record, "rows");
  }

  gold = 0.0;
  set_data_value(data_row::GOLD, 0);
  tavern_level = data_int(data_row::TAVERN_LEVEL);
  team_level = data_int(data_row::TEAM_LEVEL);
  next_id = data_int(data_row::LAST_MEMBER_UID) + 1;
  sales = 0.0;
  recruited = 0;
  selected_light = 0;
  selected_member = 0;
  music = -1;

  for (const Value& row : saved_table(SAVED_MEMBERS)) {
    if (!row.is_array() || as_text(get(row, 0)).empty()) continue;
    int64_t uid = as_int(get(row, 1));
    members.push_back(member_from_raw(row, uid));
    next_id = std::max(next_id, uid + 1);
  }
  for (const Value& row : saved_table(SAVED_WAREHOUSE)) {
    if (row.is_array() && as_int(get(row, 0)) > 0) inventory.push_back(item_from_raw(row));
  }
  for (const Value& row : saved_table(SAVED_CONTRACTS)) {
    if (as_int(get(row, 1)) == 1) owned_contracts.push_back(as_int(get(row, 0)) - 1);
  }
  for (const Value& row : saved_table(SAVED_MUSIC)) {
    if (as_int(get(row, 0)) > 0) music_owned.push_back(as_int(get(row, 0)) - 1);
  }
  for (int64_t contract : owned_contracts) apply_contract(contract);

  tutorial_step = 0;
  sale_clock = 0.0;
  visitor_clock = 0.0;
  last_seen = clock_.unix_seconds();
  settings = {{"audio", true}};
  AudioSettings::initialize(*this);

  training = Value::object();
  auxiliary = Value::object();
  training_clock = Value::object();
  next_training_session = 1;
  role_actor_parameters = Value::object();
  equipped = Value::object();
  craft_output = Value::object();
  known_items = Value::object();
  next_item_id = 1;
  rune_tokens.clear();
  next_rune_id = 1;

  dungeon = Value::object();
  progression = Value::object();
  world_time = Value::object();
  dispatch = Value::object();
  messages = Value::object();
  Messages::initialize(*this);
  achievement_state = Value::object();
  published_achievements = Value::object();
  published_achievement_steps = Value::object();
  published_leaderboard_scores = Value::object();
  refresh_stocked();
}

Value RuntimeState::member_from_raw(const Value& raw, int64_t uid) const {
  using namespace member_cell;
  Value cells = raw.is_array() ? raw : Value::array();
  int64_t kind = as_int(get(cells, KIND));
  int64_t role = as_int(get(cells, ROLE));
  const Value& portrait = cells.size() >= FULL_SIZE ? get(cells, PORTRAIT) : get(cells, OLD_PORTRAIT);
  Value member = Value::object();
  member["uid"] = uid;
  member["raw"] = cells;
  member["name"] = as_text(get(cells, NAME));
  member["job"] = as_text(cell(kind == 2 ? TEACHER_TABLE : JOB_TABLE, role, 1));
  member["role"] = role;
  member["kind"] = kind;
  member["portrait"] = as_text(portrait);
  member["attack"] = as_real(get(cells, ATTACK));
  member["iq"] = as_int(get(cells, IQ));
  member["growth"] = as_real(get(cells, GROWTH));
  member["courage"] = as_real(get(cells, COURAGE));
  member["hp"] = as_real(get(cells, HP));
  member["max_level"] = as_int(get(cells, MAX_LEVEL));
  member["level"] = as_int(get(cells, LEVEL));
  member["price"] = 0;
  return member;
}

Value RuntimeState::item_from_raw(const Value& raw) const {
  Value cells = raw.is_array() ? raw : Value::array();
  int64_t row = as_int(get(cells, item_cell::ROW));
  Value item = Value::object();
  item["id"] = row - 1;
  item["icon"] = cell(ITEM_TABLE, row, item_column::ICON);
  item["name"] = cell(ITEM_TABLE, row, item_column::NAME);
  item["description"] = cell(ITEM_TABLE, row, item_column::DESCRIPTION);
  item["attack"] = get(cells, item_cell::ATTACK);
  item["durability"] = get(cells, item_cell::DURABILITY);
  item["raw"] = std::move(cells);
  return item;
}

namespace {
// The battle asks for the same few members many times a step, so each
// thread keeps where a uid was last found and checks that member first.
// Member uids are unique (the save check refuses a roster that repeats
// one), so a member there holding the uid is the one the search finds; a
// stale guess (the roster changed, another model) only falls back to it.
constexpr size_t MEMBER_GUESSES = 64;
thread_local size_t member_guess[MEMBER_GUESSES];
}  // namespace

int64_t RuntimeState::member_index(int64_t uid) const {
  const Value::array_t* list = members.get_ptr<const Value::array_t*>();
  if (!list) {
    for (size_t i = 0; i < members.size(); ++i) {
      if (as_int(get(members[i], "uid")) == uid) return static_cast<int64_t>(i);
    }
    return -1;
  }
  size_t& guess = member_guess[static_cast<uint64_t>(uid) % MEMBER_GUESSES];
  if (guess < list->size() && as_int(get((*list)[guess], "uid")) == uid) return static_cast<int64_t>(guess);
  for (size_t i = 0; i < list->size(); ++i) {
    if (as_int(get((*list)[i], "uid")) == uid) {
      guess = i;
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

Value RuntimeState::member_by_uid(int64_t uid) const {
  int64_t i = member_index(uid);
  return i < 0 ? Value::object() : members[static_cast<size_t>(i)];
}

int64_t RuntimeState::mail_time() const {
  if (mail_time_source) return to_int(mail_time_source());
  return clock_.unix_seconds();
}

bool RuntimeState::run_active() const { return get_text(dungeon, "state") == "running"; }
bool RuntimeState::training_running() const { return get_text(training, "state") == "running"; }

void RuntimeState::set_visitor_view_locked(bool locked) {
  if (locked && !visitor_view_locked_) {
    double period = get_real(rules(), "visitor_counter_seconds");
    if (period > 0) visitor_clock = std::floor(visitor_clock / period) * period;
  }
  visitor_view_locked_ = locked;
}

// ------------------------------------------------------------- data rows

const Value& RuntimeState::saved_table(std::string_view name) const { return get_array(saved, name); }

Value& RuntimeState::saved_table_mut(std::string_view name) {
  Value& t = saved[std::string(name)];
  if (!t.is_array()) t = Value::array();
  return t;
}

Value& RuntimeState::ensure_data_row(int64_t row) {
  Value& rows = saved_table_mut(data_row::TABLE);
  while (static_cast<int64_t>(rows.size()) < row) rows.push_back(Value::array({0}));
  Value& r = rows[static_cast<size_t>(data_row::index(row))];
  if (!r.is_array()) r = Value::array({r.is_null() ? Value(0) : r});
  if (r.empty()) r.push_back(0);
  return r;
}

double RuntimeState::data_value(int64_t row) const {
  return as_real(get(get(saved_table(data_row::TABLE), data_row::index(row)), 0));
}

const Value& RuntimeState::data_cell(int64_t row, int64_t cell_index) const {
  return get(get(saved_table(data_row::TABLE), data_row::index(row)), cell_index);
}

void RuntimeState::set_data_value(int64_t row, const Value& v) {
  if (row < 1) return;
  ensure_data_row(row)[0] = v;
}

void RuntimeState::set_data_cell(int64_t row, int64_t cell_index, const Value& v) {
  if (row < 1 || cell_index < 0) return;
  Value& r = ensure_data_row(row);
  while (static_cast<int64_t>(r.size()) <= cell_index) r.push_back(0);
  r[static_cast<size_t>(cell_index)] = v;
}

// ------------------------------------------------------------ drink map

void RuntimeState::refresh_stocked() {
  stocked.clear();
  for (const auto& [key, entry] : drinks.items()) {
    if (get_bool(entry, "active")) stocked.push_back(as_int(Value(key)));
  }
}

void RuntimeState::place_drink(int64_t index, const Value& entry) {
  const std::string key = std::to_string(index);
  Value rebuilt = Value::object();
  for (const auto& [k, e] : drinks.items()) {
    if (k != key && get_bool(e, "active")) rebuilt[k] = e;
  }
  rebuilt[key] = entry;
  for (const auto& [k, e] : drinks.items()) {
    if (k != key && !get_bool(e, "active")) rebuilt[k] = e;
  }
  drinks = std::move(rebuilt);
}

void RuntimeState::unlock_drink(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(table(DRINK_TABLE).size())) return;
  if (has(drinks, std::to_string(index))) return;
  place_drink(index, {{"active", false}, {"quantity", to_int(number(DRINK_TABLE, index + 1, drink_column::QUANTITY))}, {"level", 0}});
}

void RuntimeState::project_music_collection() {
  const Value old = saved_table(SAVED_MUSIC);
  Value rows = Value::array();
  for (int64_t record : music_owned) {
    const Value* match = nullptr;
    for (const Value& r : old) {
      if (as_int(get(r, 0)) == record + 1) {
        match = &r;
        break;
      }
    }
    rows.push_back(match ? *match : Value::array({record + 1}));
  }
  saved_table_mut(SAVED_MUSIC) = std::move(rows);
}

// ------------------------------------------------------------- snapshot

void RuntimeState::project_saved_tables(bool copy_inventory, bool tables) {
  // Owning modules first. A battle step shares the message table with the
  // live model and no step reads it, so its texts are written only when a
  // snapshot is meant to be saved.
  if (copy_inventory) {
    Messages::project(*this);
  } else {
    Messages::initialize(*this);
  }
  if (rules_ && rules_->project) rules_->project(*this, copy_inventory, tables);

  // The model's own rows. The member table is left out of every battle-step
  // snapshot (it is rebuilt from the members on apply), and the contract,
  // guest, music and sale tables are read only by the save and the camp's
  // screens: a snapshot that copies no table leaves them to the next one
  // that does.
  if (tables) {
    project_rows(saved_table_mut(SAVED_MEMBERS), members.size(),
                 [&](Value& row, size_t i) { assign_changed(row, get(members[i], "raw")); });
  }

  set_data_value(data_row::GOLD, record_number(gold));
  set_data_value(data_row::TAVERN_LEVEL, tavern_level);
  set_data_value(data_row::TEAM_LEVEL, team_level);
  set_data_value(data_row::LAST_MEMBER_UID, next_id - 1);
  set_data_value(data_row::SALES, record_number(sales));
  set_data_value(data_row::MUSIC_PLAYING, music + 1);

  if (tables) {
    for (Value& row : saved_table_mut(SAVED_CONTRACTS)) {
      if (!row.is_array() || row.empty()) continue;
      int64_t contract = as_int(row[0]) - 1;
      bool owned = std::find(owned_contracts.begin(), owned_contracts.end(), contract) != owned_contracts.end();
      while (row.size() < 2) row.push_back(0);
      row[1] = owned ? 1 : 0;
    }

    project_rows(saved_table_mut(SAVED_GUESTS), guests.size(), [&](Value& row, size_t g) {
      const Value& guest = guests[g];
      const Value& raw = get_array(guest, "raw");
      if (!row.is_array()) row = Value::array();
      auto& cells = row.get_ref<Value::array_t&>();
      cells.resize(GUEST_ROW_CELLS);
      static const Value ZERO = 0;
      for (size_t i = 0; i < GUEST_ROW_CELLS; ++i) {
        const Value* cell = &ZERO;
        if (i == 4) {
          cell = &get(raw, 43);
        } else if (i == 43) {
          cell = &get(guest, "price");
        } else if (i >= 44) {
          cell = &get(raw, static_cast<int64_t>(77 + i - 44));
        } else if (i < raw.size()) {
          cell = &raw[i];
        }
        assign_changed(cells[i], *cell);
      }
    });

    project_music_collection();

    {
      Value& sale_rows = saved_table_mut(SAVED_SALE_LIST);
      const double level_step = constant(33);
      size_t n = 0;
      for (bool active : {true, false}) {
        for (const auto& [key, entry] : drinks.items()) {
          if (get_bool(entry, "active") != active) continue;
          int64_t index = as_int(Value(key));
          int64_t level = get_int(entry, "level");
          double price = number(DRINK_TABLE, index + 1, drink_column::PRICE) * (1.0 + static_cast<double>(level) * level_step);
          if (n == sale_rows.size()) sale_rows.push_back(Value::array());
          assign_row(sale_rows[n++], {index + 1, get_int(entry, "quantity"), active ? 1 : 0, level,
                                      record_number(price), record_number(number(DRINK_TABLE, index + 1, drink_column::SALE_VALUE))});
        }
      }
      if (sale_rows.size() > n) sale_rows.erase(sale_rows.begin() + static_cast<std::ptrdiff_t>(n), sale_rows.end());
    }
  }

  if (copy_inventory) {
    // The save check bounds the capacity; the clamp keeps a bad value from
    // sizing the table before it gets there.
    const size_t capacity_rows = static_cast<size_t>(
        std::clamp<int64_t>(data_int(data_row::WAREHOUSE_CAPACITY), 0, data_row::WAREHOUSE_CAPACITY_MAX));
    const size_t items = inventory.size();
    project_rows(saved_table_mut(SAVED_WAREHOUSE), std::max(items, capacity_rows), [&](Value& row, size_t i) {
      if (i < items) {
        assign_changed(row, get(inventory[i], "raw"));
        return;
      }
      // An empty place: a row of zeros.
      bool zeros = row.is_array() && row.size() == ITEM_RAW_CELLS;
      for (size_t c = 0; zeros && c < ITEM_RAW_CELLS; ++c) zeros = row[c].is_number_integer() && row[c].get<int64_t>() == 0;
      if (zeros) return;
      row = Value::array();
      for (size_t c = 0; c < ITEM_RAW_CELLS; ++c) row.push_back(0);
    });
    for (const Value& item : inventory) known_items[std::to_string(get_int(item, "id") + 1)] = true;
  }
  if (is_item(craft_output)) known_items[std::to_string(get_int(craft_output, "id") + 1)] = true;
}

Value RuntimeState::build_snapshot(bool copy_inventory) {
  // A step that can only commit is never rolled back, so it shares what no
  // observer reads from before it: the run's battle log and most tables
  // (see SHARED_RUN_LOG_KEY).
  const bool share_log = !copy_inventory && !read_only && commit_depth_ == 0;
  project_saved_tables(copy_inventory, !share_log);

  int64_t selected_uid = 0;
  if (selected_member >= 0 && selected_member < static_cast<int64_t>(members.size())) {
    selected_uid = get_int(members[static_cast<size_t>(selected_member)], "uid");
  }

  // A snapshot is written over the last one of its kind handed back,
  // changing only what changed since; either way the payload comes out the
  // same.
  Value& scratch = copy_inventory ? full_scratch_ : step_scratch_;
  PayloadFields w(std::move(scratch));
  scratch = Value();
  auto copy = [&](const char* key, const Value& v) { assign(w.field(key), v); };
  auto put = [&](const char* key, Value v) { w.field(key) = std::move(v); };
  auto ints = [&](const char* key, const std::vector<int64_t>& v) { sync_ints(w.field(key), v); };
  put("schema", SCHEMA);
  put("profile_revision", PROFILE_REVISION);
  put("source_version", SOURCE_VERSION);
  put("gold", gold);
  put("sales", sales);
  put("tavern_level", tavern_level);
  put("team_level", team_level);
  copy("members", members);
  copy("guests", guests);
  if (copy_inventory) copy("inventory", inventory);
  copy("drinks", drinks);
  ints("contracts", owned_contracts);
  ints("music_owned", music_owned);
  put("music", music);
  put("light", selected_light);
  put("next_id", next_id);
  put("recruited", recruited);
  put("tutorial_step", tutorial_step);
  put("selected_member_uid", selected_uid);
  copy("settings", settings);
  if (copy_inventory) copy("events", events);
  put("sale_clock", sale_clock);
  put("visitor_clock", visitor_clock);
  put("last_seen", last_seen);
  put("rng_seed", rng.seed_text());
  put("rng_state", rng.state_text());
  if (copy_inventory) {
    copy("saved", saved);
  } else {
    // Every table but the shared ones, whose places are kept (as null) so
    // that applying the snapshot puts the live ones back where they stood.
    const auto& live = saved.get_ref<const Value::object_t&>();
    auto left_out = [&](const std::string& name) {
      return is_shared_table(name) || is_derived_table(name) || (share_log && !is_observed_table(name));
    };
    Value& tables_copy = w.field("saved");
    // The last copy naming the same tables in the same order is written in
    // place: the table names need no new storage at every step.
    bool same_names = tables_copy.is_object() && tables_copy.size() == live.size();
    if (same_names) {
      auto i = tables_copy.get_ref<const Value::object_t&>().begin();
      for (auto j = live.begin(); same_names && j != live.end(); ++i, ++j) same_names = same_text(i->first, j->first);
    }
    if (same_names) {
      auto i = tables_copy.get_ref<Value::object_t&>().begin();
      for (const auto& [name, rows] : live) {
        if (left_out(name)) {
          i->second = nullptr;
        } else {
          assign(i->second, rows);
        }
        ++i;
      }
    } else {
      Value rebuilt = reserved_object(saved.size());
      auto& copies = rebuilt.get_ref<Value::object_t&>();
      OldFields old_tables(&tables_copy);
      for (const auto& [name, rows] : live) {
        copies.emplace_back(name, left_out(name) ? Value(nullptr) : copy_reusing(old_tables.take(name), rows));
      }
      tables_copy = std::move(rebuilt);
    }
  }
  if (copy_inventory) {
    copy("messages", messages);
  } else {
    // A step only appends messages; observers read just the numbering.
    Value& numbering = w.field("messages");
    if (!numbering.is_object()) numbering = Value::object();
    auto& kept = numbering.get_ref<Value::object_t&>();
    size_t n = 0;
    bool same_keys = true;
    for (const auto& [key, value] : messages.items()) {
      if (key == "entries") continue;
      auto at = kept.begin() + static_cast<std::ptrdiff_t>(n);
      if (same_keys && n < kept.size() && same_text(at->first, key)) {
        assign(at->second, value);
      } else {
        if (same_keys) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(n), kept.end());
        same_keys = false;
        kept.emplace_back(key, value);
      }
      ++n;
    }
    if (kept.size() > n) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(n), kept.end());
  }
  copy("dispatch", dispatch);
  copy("world_time", world_time);
  copy("progression", progression);
  if (share_log) {
    Value& run = w.field("dungeon");
    run = copy_reusing_without(&run, dungeon, RUN_LOG);
  } else {
    copy("dungeon", dungeon);
  }
  copy("training", training);
  copy("training_clock", training_clock);
  put("next_training_session", next_training_session);
  copy("auxiliary", auxiliary);
  copy_counted(w, "equipped", equipped, copy_inventory ? full_equipped_ : step_equipped_);
  copy("craft_output", craft_output);
  copy("blend", blend);
  put("next_item_id", next_item_id);
  copy("known_items", known_items);
  ints("rune_tokens", rune_tokens);
  put("next_rune_id", next_rune_id);
  copy("role_actor_parameters", role_actor_parameters);
  copy("achievement_state", achievement_state);
  copy("arena", arena);
  if (!copy_inventory) put(BATTLE_STEP_KEY, true);
  if (share_log) put(SHARED_RUN_LOG_KEY, true);
  return w.finish();
}

void RuntimeState::copy_counted(PayloadFields& w, const char* key, const CountedRecord& live, CountedCopy& known) {
  bool kept = false;
  Value& copy = w.field(key, &kept);
  // The copy this payload holds is the one last brought up to date, and the
  // record has not been written since: it is the record still.
  const void* storage = copy.is_object() ? static_cast<const void*>(&copy.get_ref<const Value::object_t&>()) : nullptr;
  if (kept && storage && storage == known.storage && known.stamp == live.stamp()) {
#ifdef TOVEL_DEV_TOOLS
    // Development builds prove it: a write the count did not see (through a
    // reference kept past a snapshot) stops the run here.
    if (!same_value(copy, live)) {
      log_line(std::string("SNAPSHOT_MISSED_WRITE ") + key);
      std::abort();
    }
#endif
    return;
  }
  assign(copy, live);
  known.storage = copy.is_object() ? static_cast<const void*>(&copy.get_ref<const Value::object_t&>()) : nullptr;
  known.stamp = live.stamp();
}

Value RuntimeState::snapshot() { return build_snapshot(true); }
Value RuntimeState::snapshot_for_battle_step() { return build_snapshot(false); }

void RuntimeState::release_snapshot(Value&& snapshot) {
  if (is_battle_step(snapshot)) {
    // Kept only while a run or a training goes on: the next step's snapshot is built in it.
    step_scratch_ = (run_active() || training_running()) ? std::move(snapshot) : Value();
    return;
  }
  step_scratch_ = Value();
  // The next full snapshot is built in this one.
  if (snapshot.is_object()) full_scratch_ = std::move(snapshot);
}

bool RuntimeState::is_battle_step(const Value& snapshot) { return get_bool(snapshot, BATTLE_STEP_KEY); }

const Value& RuntimeState::inventory_of(const Value& snapshot) const {
  if (is_battle_step(snapshot)) return inventory;
  return get_array(snapshot, "inventory");
}

std::vector<int64_t> RuntimeState::restored_ids(const Value& list) {
  std::vector<int64_t> out;
  if (!list.is_array()) return out;
  for (const Value& v : list) {
    if (!is_number(v)) continue;
    double d = as_real(v);
    if (!std::isfinite(d) || d != std::floor(d)) continue;
    int64_t id = as_int(v);
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

// ----------------------------------------------------------------- apply

bool RuntimeState::payload_usable(const Value& p, std::string* error) {
  return SaveValidation::usable(p, is_battle_step(p), error);
}

bool RuntimeState::apply(const Value& p, std::string* error) {
  if (!payload_usable(p, error)) return false;
  const bool step = is_battle_step(p);

  // 1: records with defaults.
  auxiliary = get_object(p, "auxiliary");
  achievement_state = get_object(p, "achievement_state");
  arena = has(p, "arena") ? get_object(p, "arena") : arena_default();
  arena["team"] = int_list(restored_ids(get(arena, "team")));

  // 2: cues belong to the state being replaced.
  pending_presentations = Value::array();

  // 3
  gold = get_real(p, "gold");
  sales = get_real(p, "sales");
  tavern_level = get_int(p, "tavern_level");
  team_level = get_int(p, "team_level");
  members = get_array(p, "members");
  if (!step) inventory = get_array(p, "inventory");
  guests = get_array(p, "guests");
  drinks = get_object(p, "drinks");
  role_actor_parameters = get_object(p, "role_actor_parameters");
  for (Value* list : {&members, &guests}) {
    for (Value& person : *list) person["uid"] = get_int(person, "uid");
  }

  // 4
  owned_contracts = restored_ids(get(p, "contracts"));
  music_owned = restored_ids(get(p, "music_owned"));
  music = get_int(p, "music");
  selected_light = get_int(p, "light");
  next_id = get_int(p, "next_id");
  recruited = get_int(p, "recruited");
  tutorial_step = get_int(p, "tutorial_step");
  settings = get_object(p, "settings");
  AudioSettings::initialize(*this);

  // 5: a battle-step snapshot left the shared tables and the event log out;
  // the live ones stay.
  if (!step) events = get_array(p, "events");
  if (step) {
    Value tables_in = get_object(p, "saved");
    for (auto& [name, rows] : tables_in.items()) {
      if (!rows.is_null()) continue;
      if (is_derived_table(name)) {
        rows = Value::array();
        for (const Value& m : members) rows.push_back(get(m, "raw"));
      } else if (Value* live = find(saved, name)) {
        rows = std::move(*live);
      }
    }
    saved = std::move(tables_in);
  } else {
    saved = get_object(p, "saved");
  }
  sale_clock = get_real(p, "sale_clock");
  visitor_clock = get_real(p, "visitor_clock");

  // 6: the sale list decides the drink order.
  {
    Value ordered = Value::object();
    for (const Value& row : saved_table(SAVED_SALE_LIST)) {
      std::string key = std::to_string(as_int(get(row, 0)) - 1);
      if (const Value* d = find(drinks, key); d && !has(ordered, key)) ordered[key] = *d;
    }
    for (const auto& [key, entry] : drinks.items()) {
      if (!has(ordered, key)) ordered[key] = entry;
    }
    drinks = std::move(ordered);
  }

  // 7
  // A battle step keeps the live log whole, so its numbering stays in step
  // with its entries.
  if (!step) messages = get_object(p, "messages");
  Messages::restore(*this);
  last_seen = get_int(p, "last_seen");

  // 8: seed first, then state, so the sequence continues where it was saved.
  rng.set_seed(*Rng::parse_text(get_text(p, "rng_seed", "0")));
  rng.set_state(*Rng::parse_text(get_text(p, "rng_state")));

  // 9
  training = get_object(p, "training");
  training_clock = get_object(p, "training_clock");
  for (const char* key : {"students", "teachers", "pending_departures"}) ints_in_place(find(training, key));
  if (Value* actions = find(training, "actions"); actions && (actions->is_object() || actions->is_array())) {
    for (Value& action : *actions) {
      if (!action.is_object()) continue;
      for (const char* key : {"uid", "teacher"}) {
        if (Value* v = find(action, key)) *v = as_int(*v);
      }
    }
  }
  next_training_session = get_int(p, "next_training_session", 1);

  // 10
  equipped = get_object(p, "equipped");
  blend = get_array(p, "blend");
  craft_output = get_object(p, "craft_output");
  next_item_id = get_int(p, "next_item_id", 1);
  if (has(p, "known_items")) {
    known_items = get_object(p, "known_items");
  } else {
    known_items = Value::object();
    auto know = [&](const Value& item) {
      if (is_item(item) && has(item, "id")) known_items[std::to_string(get_int(item, "id") + 1)] = true;
    };
    for (const Value& item : inventory) know(item);
    for (const Value& item : blend) know(item);
    for (const auto& [uid, slots] : equipped.items()) {
      (void)uid;
      if (slots.is_array()) {
        for (const Value& item : slots) know(item);
      }
    }
    know(craft_output);
  }

  // 11
  if (step && get_bool(p, SHARED_RUN_LOG_KEY)) {
    // The live battle log goes back into its place.
    Value* live = find(dungeon, RUN_LOG);
    const bool had_log = live != nullptr;
    Value log = had_log ? std::move(*live) : Value();
    dungeon = get_object(p, "dungeon");
    if (had_log) {
      if (Value* slot = find(dungeon, RUN_LOG)) *slot = std::move(log);
    } else {
      dungeon.erase(RUN_LOG);
    }
  } else {
    dungeon = get_object(p, "dungeon");
  }
  progression = get_object(p, "progression");
  world_time = get_object(p, "world_time");
  dispatch = get_object(p, "dispatch");

  // 12
  rune_tokens.clear();
  for (const Value& t : get_array(p, "rune_tokens")) rune_tokens.push_back(as_int(t));
  next_rune_id = get_int(p, "next_rune_id", 1);

  // 13: the modules' records, their defaults and links, and the payload's
  // migrations by revision.
  if (rules_ && rules_->restore) rules_->restore(*this, p);

  // 15
  if (has(p, "selected_member_uid")) {
    int64_t i = member_index(get_int(p, "selected_member_uid"));
    selected_member = i < 0 ? 0 : i;
  } else {
    selected_member = std::clamp<int64_t>(selected_member, 0, std::max<int64_t>(0, members.size() - 1));
  }

  // 16
  refresh_stocked();
  return true;
}

// ------------------------------------------------------- change protocol

bool RuntimeState::fail(const std::string& message) {
  last_error = message;
  return false;
}

bool RuntimeState::commit(const Value& before, const std::string& event, const Value& details) {
  if (commit_depth_ > 0) {
    // An observer must never commit: its change would escape the rollback
    // and the event log of the commit that is running.
    log_line("COMMIT_REFUSED re-entrant \"" + event + "\"");
    Value cues = std::move(pending_presentations);
    apply(before);
    pending_presentations = std::move(cues);
    return false;
  }
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(commit_depth_);
  auto trace = [&](const char* name) {
    if (on_commit_observer) on_commit_observer(name);
  };

  // 1-6: the observers, in the world's order.
  CommitContext context{before, event, &details, Value(), 0, 0};
  if (rules_) {
    for (const CommitObserver& observer : rules_->observers) {
      trace(observer.name);
      observer.run(*this, context);
    }
  }
  const Value* details_used = context.details;

  // 7
  events.push_back({{"event", event},
                    {"details", *details_used},
                    {"gold_before", get_real(before, "gold")},
                    {"gold_after", gold},
                    {"time", clock_.unix_seconds()}});
  if (events.size() > EVENT_LIMIT) events.erase(events.begin(), events.begin() + (events.size() - EVENT_LIMIT));

  // 8: save nodes are written at once, and a failed write undoes the change.
  const bool save_node = event == "training_acknowledge" || event == "dungeon_ack";
  if (read_only || (save_node && !checkpoint())) {
    std::string reason = last_error.empty() ? SAVE_NOT_WRITABLE : last_error;
    apply(before);
    // A battle-step snapshot shares the event log, so take back this entry.
    if (is_battle_step(before) && !events.empty()) events.erase(events.size() - 1);
    last_error = reason;
    return false;
  }
  // 9-11
  if (!save_node) checkpoint_pending = true;
  if (rules_ && rules_->committed) rules_->committed(*this, event);
  last_error.clear();
  refresh_stocked();

  // 12: item cues for what joined the warehouse.
  static const char* const ITEM_EVENTS[] = {"shop_purchase",  "dungeon_claim", "dungeon_ack", "loot_mail_claim",
                                            "letter_claim",   "offline_claim", "wish_claim"};
  bool item_event = std::find(std::begin(ITEM_EVENTS), std::end(ITEM_EVENTS), event) != std::end(ITEM_EVENTS) ||
                    (event == "mixer_take" && get_bool(*details_used, "output"));
  if (item_event && !is_battle_step(before)) {
    std::unordered_set<int64_t> held;
    for (const Value& item : get_array(before, "inventory")) held.insert(get_int(item, "iid"));
    for (const Value& item : inventory) {
      int64_t iid = get_int(item, "iid");
      if (held.count(iid)) continue;
      pending_presentations.push_back(
          {{"kind", "item_acquired"}, {"item_id", get_int(item, "id") + 1}, {"iid", iid}, {"via", event}});
    }
  }

  // 13: a sound for every new numbered message.
  const int64_t first_new = get_int(get_object(before, "messages"), "next_id", 1);
  const Value& entries = get_array(messages, "entries");
  size_t start = entries.size();
  while (start > 0 && get_int(entries[start - 1], "id") >= first_new) --start;
  for (size_t i = start; i < entries.size(); ++i) {
    int64_t source = get_int(entries[i], "source_id");
    if (source > 0) pending_presentations.push_back({{"kind", "notification_sound"}, {"id", source}});
  }

  // 14-17
  flush_presentations();
  changed.emit();
  if (context.likes > 0) battle_likes_settled.emit(context.likes);
  if (context.damage > 0) battle_damage_settled.emit(context.damage);
  return true;
}

bool RuntimeState::commit(Value&& before, const std::string& event, const Value& details) {
  const bool kept = commit(static_cast<const Value&>(before), event, details);
  release_snapshot(std::move(before));
  return kept;
}

bool RuntimeState::checkpoint(bool save_running_training) {
  if (read_only) return false;
  last_seen = std::max(last_seen, clock_.unix_seconds());
  // Nothing is written during a run: a reload returns to the state before it.
  if (run_active()) return true;
  if (training_running() && !save_running_training) return true;

  // What the settling before the write unlocks stands only if the write does.
  Value achievements_before = achievement_state;
  if (rules_ && rules_->before_save) rules_->before_save(*this);
  Value payload = snapshot();
  const bool written = store->write(payload);
  release_snapshot(std::move(payload));
  if (!written) {
    achievement_state = std::move(achievements_before);
    last_error = store->error();
    return false;
  }
  checkpoint_pending = false;
  if (rules_ && rules_->after_save) rules_->after_save(*this);
  checkpoint_saved.emit();
  return true;
}

bool RuntimeState::checkpoint_if_pending(bool save_running_training) {
  if (read_only) return false;
  if (!checkpoint_pending) {
    last_seen = std::max(last_seen, clock_.unix_seconds());
    return true;
  }
  return checkpoint(save_running_training);
}

void RuntimeState::queue_presentation(const Value& cue) {
  pending_presentations.push_back(cue);
  if (pending_presentations.size() > PRESENTATION_LIMIT) {
    pending_presentations.erase(pending_presentations.begin(),
                                pending_presentations.begin() + (pending_presentations.size() - PRESENTATION_LIMIT));
  }
}

void RuntimeState::queue_sound_node(const std::string& source, double x, int64_t owner) {
  queue_presentation({{"kind", "sound_node"}, {"source", source}, {"x", x}, {"owner", owner}});
}

void RuntimeState::queue_sound_id(int64_t id) { queue_presentation({{"kind", "sound_id"}, {"id", id}}); }

void RuntimeState::flush_presentations() {
  // Cues queued by a handler while these play wait for the next flush.
  Value cues = std::move(pending_presentations);
  pending_presentations = Value::array();
  if (!cues.is_array()) return;
  for (Value& cue : cues) {
    cue["serial"] = ++presentation_serial;
    presentation_event.emit(cue);
  }
}

}  // namespace tovel

#pragma once
// The one live game model: every persistent field of the game, the loaded
// tables and rules, the seeded generator, the save slot, and the change
// protocol (snapshot, commit, checkpoint) that every rule module goes
// through. Fields are public on purpose: rule modules are free functions
// that take the model first and read and write its records directly.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Clock.hpp"
#include "base/Rng.hpp"
#include "base/Signal.hpp"
#include "base/Value.hpp"
#include "model/CountedRecord.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/DataTables.hpp"
#include "model/ModelRules.hpp"
#include "model/SaveBackend.hpp"
#include "platform/Files.hpp"

namespace tovel {

// Where the camp figures stand and how they are posed; not saved. The camp
// module (camp/CampActors.hpp) moves them.
struct CampActorState {
  std::pair<double, double> wander_range{695.0, 1295.0};
  // Poses by member uid text, in the order they were made.
  Value poses = Value::object();
  // The figures' own presentation generator (the camp module seeds it at
  // random); it never touches the game's sequence.
  Rng rng;
  bool seeded = false;
};

class PayloadFields;

class RuntimeState {
 public:
  // Payload stamps written by every snapshot.
  static constexpr int64_t SCHEMA = 1;
  static constexpr int64_t PROFILE_REVISION = 23;
  static constexpr const char* SOURCE_VERSION = "0.4.91";
  static constexpr size_t EVENT_LIMIT = 200;
  static constexpr size_t PRESENTATION_LIMIT = 128;
  // Marks a battle-step snapshot: it holds neither the inventory, the
  // warehouse and message tables, the event log nor the message entries
  // (only the log's numbering), and applying it keeps the live ones. Never
  // saved; taken at every fixed battle step, so it copies only what a step
  // may change or an observer compares. Its member table is left out too
  // and rebuilt from its members on apply.
  static constexpr const char* BATTLE_STEP_KEY = "battle_step";
  // Marks a battle-step snapshot that shares the run's battle log too (its
  // place in the run record holds null): a step only appends to the log,
  // and a step's commit cannot fail unless the model is read-only or
  // already committing, so only then is the log copied.
  static constexpr const char* SHARED_RUN_LOG_KEY = "shared_run_log";
  static constexpr const char* RUNE033_FILE = "runes033.json";
  // The tuning files and battle contracts loaded with the tables; the rules
  // read them by the same names (Encounter034::FILE, Gradient035::FILE,
  // GrowthTransfer037::FILE, BattleVisuals::FILE, BIRTH_FILE, COLLISION_FILE).
  static constexpr const char* TUNING_FILES[] = {RUNE033_FILE,
                                                 "encounter034.json",
                                                 "encounter035.json",
                                                 "growth_transfer037.json",
                                                 "battle_visual_contract.json",
                                                 "battle_birth_contract.json",
                                                 "source_collision_contract.json",
                                                 "dungeon_source_contract.json"};
  static constexpr const char* ACHIEVEMENTS_FILE = "achievements.json";
  static const char* const SAVE_NOT_WRITABLE;     // "当前存档不可写"
  static const char* const RECOVERED_MESSAGE;     // "已从可用的完整副本恢复存档"
  static const char* const CLOCK_ROLLBACK_MESSAGE;  // "设备时间发生回拨，本次不发放离线收益"

  // The switch set of the live game: every revision on.
  static const Value& LIVE_BALANCE();

  // A model holding `tables` and nothing else yet: world/World.hpp opens
  // the game in it (new or loaded). The store is the slot's save backend;
  // `rules` are the world's steps for the rule modules' records (none for
  // a bare model).
  RuntimeState(DataTables tables, std::unique_ptr<SaveBackend> store, Clock& clock, Files& files,
               const ModelRules* rules = nullptr);
  ~RuntimeState();
  RuntimeState(const RuntimeState&) = delete;
  RuntimeState& operator=(const RuntimeState&) = delete;

  // Reads data/legacy_tables.json and data/p1_rules.json; false with a
  // message naming the file when either is missing or malformed. The
  // notification contract and the achievement catalogue load with them;
  // `modules` add the rule modules' needs to the data check (World::load_data
  // passes the world's list).
  // `new_game`, when given, checks that a new game built from the data saves.
  static bool load_data(Files& files, DataTables& out, std::string* error,
                        std::span<const DataCheck::ModuleNeeds> modules = {},
                        DataCheck::NewGameCheck new_game = nullptr);

  // ---- balance switches and tuning ----
  Value balance03 = Value::object();
  bool balance_a = true;
  int64_t balance_seed = 101;
  Value calibration_hp = Value::object();
  bool v02 = true;
  bool daily_quests = true;
  bool quest_day_ready = false;
  // One switch of balance03 ("equipment032", "economy038", ...).
  bool balance(std::string_view key) const;

  // ---- data and services ----
  const Value& tables() const { return data_.tables(); }
  const Value& rules() const { return data_.rules(); }
  const DataTables& data() const { return data_; }
  // Replaces the tables wholesale (the wish shrine's probe copies the live
  // model's already-configured tables).
  void set_data(DataTables tables) { data_ = std::move(tables); }
  DataTables& mutable_data() { return data_; }
  const ModelRules* model_rules() const { return rules_; }
  Rng rng;
  std::unique_ptr<SaveBackend> store;
  bool read_only = false;
  std::string last_error;
  bool checkpoint_pending = true;
  Clock& clock() const { return clock_; }
  Files& files() const { return files_; }

  // Look-ups: rows and columns count from 1 (see DataTables).
  const Value& table(std::string_view name) const { return data_.table(name); }
  const Value& cell(std::string_view name, int64_t row, int64_t column) const {
    return data_.cell(name, row, column);
  }
  double number(std::string_view name, int64_t row, int64_t column) const {
    return data_.number(name, row, column);
  }
  double constant(int64_t row) const { return data_.constant(row); }

  // ---- economy and tavern ----
  double gold = 0.0;
  double sales = 0.0;
  int64_t tavern_level = 1;
  Value drinks = Value::object();  // drink index text -> {active, quantity, level}, sale-list order
  std::vector<int64_t> stocked;    // derived from drinks by refresh_stocked
  std::vector<int64_t> owned_contracts;
  std::vector<int64_t> music_owned;
  int64_t music = -1;
  int64_t selected_light = 0;
  double sale_clock = 0.0;
  double visitor_clock = 0.0;
  int64_t tutorial_step = 0;
  bool visitor_view_locked() const { return visitor_view_locked_; }
  // Locking snaps the visitor clock down to whole counter periods first.
  void set_visitor_view_locked(bool locked);

  // ---- roster ----
  int64_t team_level = 1;
  Value members = Value::array();
  Value guests = Value::array();
  int64_t selected_member = 0;
  int64_t next_id = 1;
  int64_t recruited = 0;

  // ---- items and runes ----
  Value inventory = Value::array();
  Value blend = Value::array();
  Value craft_output = Value::object();
  // Worn gear by member uid text; its writes are counted (see CountedRecord).
  CountedRecord equipped = Value::object();
  Value known_items = Value::object();
  int64_t next_item_id = 1;
  std::vector<int64_t> rune_tokens;
  mutable Value rune033_totals = Value::object();  // a cache of rune totals, never saved
  int64_t next_rune_id = 1;

  // ---- records owned by other modules, stored whole ----
  Value dungeon;
  Value role_actor_parameters;
  Value training;
  Value training_clock = Value::object();
  int64_t next_training_session = 1;
  double training_wall_timer = 0.0;  // not saved
  Value auxiliary = Value::object();
  Value progression = Value::object();
  Value world_time = Value::object();
  Value dispatch = Value::object();
  Value messages = Value::object();
  Value events = Value::array();
  Value achievement_state;
  Value arena;
  Value saved = Value::object();
  Value settings;

  // ---- time ----
  int64_t last_seen = 0;
  // When set (by the quest-day clock), mail_time asks it instead of the device.
  std::function<double()> mail_time_source;

  // ---- platform mirrors (not saved) ----
  Value published_achievements = Value::object();
  Value published_achievement_steps = Value::object();
  Value published_leaderboard_scores = Value::object();
  std::string startup_save_hash;
  int64_t startup_save_time = 0;

  // ---- presentation (not saved) ----
  Value pending_presentations = Value::array();
  int64_t presentation_serial = 0;
  double view_camera_offset = std::numeric_limits<double>::quiet_NaN();
  double view_visible_width = 750.0;
  CampActorState camp_actors;

  // ---- signals ----
  Signal<> changed;
  Signal<> checkpoint_saved;
  Signal<int64_t> battle_likes_settled;
  Signal<int64_t> battle_damage_settled;
  Signal<const Value&> presentation_event;

  // ---- construction helpers ----
  // Resets the model's own records to a new game from the save templates;
  // the world then lets every module fill its own.
  void new_game();
  Value member_from_raw(const Value& raw, int64_t uid) const;
  // Callers pass only raw records whose cell 0 names an existing item row.
  Value item_from_raw(const Value& raw) const;
  int64_t member_index(int64_t uid) const;
  // The member record, or an empty record.
  Value member_by_uid(int64_t uid) const;

  // ---- legacy data table rows (see DataRows.hpp) ----
  // First cell of data row `row` (from 1) as a number; 0 when absent.
  double data_value(int64_t row) const;
  int64_t data_int(int64_t row) const { return to_int(data_value(row)); }
  // Sets the first cell; the row is created (padded) when missing.
  void set_data_value(int64_t row, const Value& v);
  // Cell `cell` (from 0) of data row `row` (from 1), or null.
  const Value& data_cell(int64_t row, int64_t cell) const;
  void set_data_cell(int64_t row, int64_t cell, const Value& v);
  // The saved table's rows (an empty list when absent).
  const Value& saved_table(std::string_view name) const;
  Value& saved_table_mut(std::string_view name);

  // ---- snapshot and apply ----
  Value snapshot();
  Value snapshot_for_battle_step();
  // Takes the payload back. Every key is read through checked accessors;
  // a payload that slipped past validation (a required key missing or of
  // the wrong kind, generator texts that do not parse) is refused before
  // anything changes: false, with the reason in `error`.
  bool apply(const Value& payload, std::string* error = nullptr);
  // Whole-number values without duplicates, in first-seen order.
  static std::vector<int64_t> restored_ids(const Value& list);
  static bool is_battle_step(const Value& snapshot);
  // The inventory a snapshot stands for: its own copy, or the live list for
  // a battle-step snapshot.
  const Value& inventory_of(const Value& snapshot) const;

  // ---- change protocol ----
  bool fail(const std::string& message);
  bool commit(const Value& before, const std::string& event, const Value& details = Value::object());
  // The same commit, for a caller that is done with `before`: a snapshot
  // handed over this way is reused by the next one of its kind.
  bool commit(Value&& before, const std::string& event, const Value& details = Value::object());
  // Hands back a snapshot that is no longer needed (a battle step that
  // changed nothing, a payload saved), so the next snapshot can reuse it.
  void release_snapshot(Value&& snapshot);
  bool checkpoint(bool save_running_training = false);
  bool checkpoint_if_pending(bool save_running_training = false);
  void queue_presentation(const Value& cue);
  void queue_sound_node(const std::string& source, double x = 375.0, int64_t owner = 0);
  void queue_sound_id(int64_t id);
  void flush_presentations();
  bool committing() const { return commit_depth_ > 0; }
  // Test seam: told the name of each commit observer as it runs.
  std::function<void(const char*)> on_commit_observer;

  // ---- time ----
  // The mail clock: the quest-day clock when set, else the device.
  int64_t mail_time() const;

  // ---- tavern queries and drink map ----
  int64_t tavern_value(int64_t column) const;
  int64_t capacity() const;
  int64_t teacher_capacity() const;
  void refresh_stocked();
  void place_drink(int64_t index, const Value& entry);
  void unlock_drink(int64_t index);
  void apply_contract(int64_t index);
  std::string guide() const;

  // ---- tavern, roster, music and training operations ----
  // (Expanding the tavern and dismissing staff need the rules: camp/TavernActions.hpp.)
  bool sign_contract(int64_t index);
  bool buy_drink(int64_t index);
  bool unstock(int64_t index);
  bool recruit(int64_t uid);
  bool set_audio(bool enabled);
  bool play_music(int64_t index);
  bool toggle_record_player();
  void collect_music(int64_t index);
  std::string music_recorded_at(int64_t index) const;
  void project_music_collection();
  int64_t training_charges() const;
  bool acknowledge_training();

  // True while the dungeon record's state is "running" / training's is.
  bool run_active() const;
  bool training_running() const;

 private:
  Value build_snapshot(bool copy_inventory);
  // `tables`: the snapshot copies the saved tables (all but the data table
  // are shared with a battle step that can only commit).
  void project_saved_tables(bool copy_inventory, bool tables);
  static bool payload_usable(const Value& payload, std::string* error);
  // Where a scratch payload's copy of a counted record stands: its storage
  // and the record's stamp when it was last brought up to date.
  struct CountedCopy {
    const void* storage = nullptr;
    uint64_t stamp = 0;
  };
  void copy_counted(PayloadFields& w, const char* key, const CountedRecord& live, CountedCopy& known);
  Value& ensure_data_row(int64_t row);

  // The last battle-step and full snapshots handed back, rewritten by the
  // next one of their kind.
  Value step_scratch_;
  Value full_scratch_;
  CountedCopy step_equipped_;
  CountedCopy full_equipped_;
  DataTables data_;
  Clock& clock_;
  Files& files_;
  const ModelRules* rules_ = nullptr;
  bool visitor_view_locked_ = false;
  int commit_depth_ = 0;
};

}  // namespace tovel

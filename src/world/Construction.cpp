// Opening a game: the balance set, the slot, the migrations by revision and
// every module filling what is missing, in the game's order; and the steps
// the model runs for the modules' records when it takes a payload back or
// projects a snapshot. A new module adds its initialiser to INITIALISERS,
// its restore and projection lines below, and a migration under the
// revision that introduced it.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/Log.hpp"
#include "base/Sha256.hpp"
#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "camp/TavernDevices.hpp"
#include "camp/CampScreenDataCheck.hpp"
#include "camp/TavernEconomy.hpp"
#include "camp/TavernScreenDataCheck.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingDataCheck.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/BattleScreenDataCheck.hpp"
#include "dungeon/BattleDecisionParameters.hpp"
#include "dungeon/BattleEquipmentParameters.hpp"
#include "dungeon/BattlePartyParameters.hpp"
#include "dungeon/BattleReductionParameters.hpp"
#include "dungeon/BattleTraitParameters.hpp"
#include "dungeon/BattleVisuals.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/BattleSupplies.hpp"
#include "dungeon/DungeonDataCheck.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/SourceContract.hpp"
#include "arena/ArenaDataCheck.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/BalanceDataCheck.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTraining.hpp"
#include "heroes/ItemDataCheck.hpp"
#include "heroes/MemberDataCheck.hpp"
#include "heroes/PartyScreenDataCheck.hpp"
#include "heroes/Progression.hpp"
#include "heroes/Team.hpp"
#include "model/AudioSettings.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/SaveValidation.hpp"
#include "model/Messages.hpp"
#include "platform/Files.hpp"
#include "store/TapProgress.hpp"
#include "store/TapTapService.hpp"
#include "world/World.hpp"
#include "world/WorldSteps.hpp"
#include "world/WorldTime.hpp"

namespace tovel {

namespace {

// The text every damaged save gives (the store uses the same words).
const char* const DAMAGED_SAVE = "存档校验失败，原文件已保留。请勿直接覆盖。";

// A step of opening that fills a module's record where it is missing; true
// when what it filled must be saved at once.
struct Initialiser {
  const char* name;
  bool (*run)(RuntimeState&, const ModelOptions&);
};

// Every module's record, filled where missing, in this order: the plain
// initialisers first, then the role-actor snapshot and an active run's
// battle parameters, which ask for a save when they filled anything.
const Initialiser INITIALISERS[] = {
    {"training_clock", [](RuntimeState& m, const ModelOptions&) { Growth::init_clock(m); return false; }},
    {"gear", [](RuntimeState& m, const ModelOptions&) { Gear::initialize(m); return false; }},
    {"team", [](RuntimeState& m, const ModelOptions&) { Team::initialize(m); return false; }},
    {"progression", [](RuntimeState& m, const ModelOptions&) { Progression::initialize(m); return false; }},
    {"world_time", [](RuntimeState& m, const ModelOptions&) { WorldTime::initialize(m); return false; }},
    {"dispatch", [](RuntimeState& m, const ModelOptions&) { Dispatch::initialize(m); return false; }},
    {"messages", [](RuntimeState& m, const ModelOptions&) { Messages::initialize(m); return false; }},
    {"audio_settings", [](RuntimeState& m, const ModelOptions&) { AudioSettings::initialize(m); return false; }},
    {"wish_shrine", [](RuntimeState& m, const ModelOptions&) { Sanctuary::observe(m); return false; }},
    {"role_actor_parameters",
     [](RuntimeState& m, const ModelOptions& o) { return o.load_existing && RoleActorParameters::reconcile(m); }},
    {"stamina_parameters", [](RuntimeState& m, const ModelOptions&) { return Dungeon::initialize_stamina_parameters(m); }},
    {"trait_parameters", [](RuntimeState& m, const ModelOptions&) { return BattleTraitParameters::initialize(m); }},
    {"decision_parameters", [](RuntimeState& m, const ModelOptions&) { return BattleDecisionParameters::initialize(m); }},
    {"equipment_parameters",
     [](RuntimeState& m, const ModelOptions&) { return BattleEquipmentParameters::initialize(m); }},
    {"party_parameters", [](RuntimeState& m, const ModelOptions&) { return BattlePartyParameters::initialize(m); }},
    {"reduction_parameters",
     [](RuntimeState& m, const ModelOptions&) { return BattleReductionParameters::initialize(m); }},
    {"think_clocks", [](RuntimeState& m, const ModelOptions&) { return Dungeon::initialize_think_clocks(m); }},
};

double clamp_x(double x) { return std::clamp(x * 2.0, 100.0, 1400.0); }

void double_position(Value& thing) {
  if (!thing.is_object()) return;
  if (const Value* x = find(thing, "x"); x && is_number(*x)) thing["x"] = clamp_x(as_real(*x));
  if (const Value* x = find(thing, "target_x"); x && is_number(*x)) thing["target_x"] = clamp_x(as_real(*x));
}

// Migrations of a run saved before revision 16, run whenever such a payload
// is taken back.
void migrate_run_before_16(RuntimeState& m) {
  Value& dungeon = m.dungeon;
  if (!dungeon.is_object()) return;
  // Enemies whose entry has played out get their landing dust.
  auto settle_entry = [](Value& enemy) {
    Value* entry = find(enemy, "entry");
    if (!entry || !entry->is_object()) return;
    if (get_real(enemy, "age") - get_real(*entry, "delay") >= 0.3) (*entry)["dust"] = true;
  };
  Value* monsters = find(dungeon, "monsters");
  if (monsters && monsters->is_array()) {
    for (Value& e : *monsters) settle_entry(e);
  } else if (Value* monster = find(dungeon, "monster"); monster && monster->is_object()) {
    settle_entry(*monster);
  }

  // A lone enemy without an identity gets one, and the strikes aimed at it follow.
  Value* monster = find(dungeon, "monster");
  if (!monsters && monster && monster->is_object() && !monster->empty() && !has(*monster, "uid")) {
    int64_t serial = std::max<int64_t>(1, get_int(dungeon, "floor", 1));
    (*monster)["uid"] = serial;
    const bool alive = get_real(*monster, "hp") > 0;
    // Adding a key to the run moves its members: no pointer into it survives.
    dungeon["enemy_serial"] = serial;
    if (alive && !(get_real(dungeon, "transition", 0.0) > 0)) {
      Value* visuals = find(dungeon, "visuals");
      Value* objects = visuals ? find(*visuals, "objects") : nullptr;
      if (objects && objects->is_array()) {
        for (Value& obj : *objects) {
          if (obj.is_object() && has(obj, "target") && as_int(get(obj, "target")) == 0) obj["target"] = serial;
        }
      }
    }
  }
}

// Migrations of a loaded payload by its revision, oldest first; true when
// the migrated game must be saved at once.
bool construction_migrations(RuntimeState& m, int64_t revision) {
  bool save = false;
  if (revision < 2) {
    for (Value* list : {&m.members, &m.guests}) {
      for (Value& person : *list) {
        if (as_int(get(person, "kind")) == 2) Growth::add_teacher_innates(m, person, false);
      }
    }
    save = true;
  }
  if (revision < 6) {
    Value& dungeon = m.dungeon;
    if (get_text(dungeon, "state", "idle") != "idle") {
      // The hazards are a list and their schedule a record by source; an
      // older save's schedule of any shape restarts empty.
      dungeon["hazards"] = Value::array();
      dungeon["hazard_schedule"] = Value::object();
      dungeon["armed"] = true;
      if (Value* monster = find(dungeon, "monster")) double_position(*monster);
      if (Value* units = find(dungeon, "units"); units && (units->is_object() || units->is_array())) {
        for (Value& unit : *units) double_position(unit);
      }
    }
    save = true;
  }
  if (revision < 12) {
    if (m.training_running()) TrainingActions::initialize(m);
    save = true;
  }
  if (m.balance("equipment032") || revision < 22) Gear::rebuild_enhanced_equipment(m);
  if (revision < 23) save = true;
  return save;
}

// A new game: the model's own records from the save templates, then every
// module's.
void begin_new_game(RuntimeState& m) {
  m.new_game();
  m.training = Growth::idle();
  m.role_actor_parameters = RoleActorParameters::fresh();
  Team::initialize(m);
  m.dungeon = Dungeon::idle();
  Progression::initialize(m);
  WorldTime::initialize(m);
  Dispatch::initialize(m);
  m.achievement_state = Achievements::fresh();
}

void prepare_records(RuntimeState& m) {
  m.dungeon = Dungeon::idle();
  m.role_actor_parameters = RoleActorParameters::fresh();
  m.training = Growth::idle();
  m.achievement_state = Achievements::fresh();
}

// What the game would save right after opening `payload`: a model of its
// own takes it in as the opening below does (apply, migrations, every
// initialiser), so a file that loads but could then never be saved is
// judged by the same check as every save.
std::optional<Value> taken_in(const RuntimeState& m, const ModelOptions& options, const Value& payload) {
  try {
    RuntimeState trial(m.data(), nullptr, m.clock(), m.files(), m.model_rules());
    prepare_records(trial);
    trial.balance03 = m.balance03;
    if (!trial.apply(payload, nullptr)) return std::nullopt;
    construction_migrations(trial, get_int(payload, "profile_revision", 1));
    for (const Initialiser& step : INITIALISERS) step.run(trial, options);
    return trial.snapshot();
  } catch (const std::exception& e) {
    // A file from disk that makes the rules fail is a damaged file.
    log_line(std::string("SAVE_REFUSED ") + e.what());
    return std::nullopt;
  }
}

void construct(RuntimeState& m, ModelOptions options) {
  Clock& clock = m.clock();
  // 1-2: balance set and the tables' economy rewrite.
  m.balance03 = options.candidate.is_object() ? options.candidate : RuntimeState::LIVE_BALANCE();
  if (m.balance("economy038")) {
    TavernEconomy::configure(m.mutable_data().mutable_tables());
    m.mutable_data().reindex();
  }
  // 3: the generator, seeded from the clock.
  m.rng.set_seed(mix_seed(static_cast<uint64_t>(clock.unix_seconds()), static_cast<uint64_t>(clock.monotonic_us())));

  // 5: the slot's payload.
  m.store->set_take_in([&m, &options](const Value& p) { return taken_in(m, options, p); });
  Value payload = options.load_existing ? m.store->load_slot() : Value::object();
  m.store->set_take_in({});
  bool loaded = payload.is_object() && !payload.empty();
  bool save_needed = false;
  std::string load_error = m.store->error();
  if (loaded) {
    std::string why;
    if (!m.apply(payload, &why)) {
      // A payload the checks let through but that cannot be taken back is
      // treated as a damaged save: never overwritten.
      log_line("SAVE_REFUSED " + why);
      loaded = false;
      load_error = DAMAGED_SAVE;
    }
  }
  if (loaded) {
    if (auto bytes = m.files().read(m.store->recovery_source())) m.startup_save_hash = sha256_hex(*bytes);
    m.startup_save_time = get_int(payload, "last_seen");
    m.checkpoint_pending = m.store->recovered();
    m.published_achievements = Value::object();
    for (const auto& [id, when] : get_object(m.achievement_state, "unlocked").items()) {
      (void)when;
      m.published_achievements[id] = true;
    }
    m.published_achievement_steps = Achievements::platform_steps(m);
    m.published_leaderboard_scores = TapProgress::scores(m);
    if (m.store->recovered()) m.last_error = RuntimeState::RECOVERED_MESSAGE;
    if (clock.unix_seconds() < m.last_seen) m.last_error = RuntimeState::CLOCK_ROLLBACK_MESSAGE;
    save_needed = construction_migrations(m, get_int(payload, "profile_revision", 1));
  } else {
    begin_new_game(m);
    if (!load_error.empty()) {
      m.read_only = true;
      m.last_error = load_error;
    } else if (options.load_existing) {
      save_needed = true;
    }
  }

  // 8-10: every module fills what is missing.
  for (const Initialiser& step : INITIALISERS) {
    if (step.run(m, options)) save_needed = true;
  }

  // 11: achievements, offline progress and the first save.
  if (m.read_only || !options.load_existing) return;
  if (loaded && !m.run_active()) {
    if (!has(payload, "achievement_state")) Achievements::migrate_tower(m);
    if (has(payload, "achievement_state") && !has(get_object(payload, "achievement_state"), "progress")) {
      save_needed = true;
    }
    if (!has(m.achievement_state, "natural_training_count")) {
      m.achievement_state["natural_training_count"] = Achievements::unlocked(m, "Y01") ? 1 : 0;
      save_needed = true;
    }
  }
  const int64_t now = clock.unix_seconds();
  const int64_t offset = clock.tz_offset_minutes();
  if (options.process_offline && loaded) {
    // The resume's own commit clears the last error; the player must still
    // see why the game started as it did.
    std::string notice = m.last_error;
    WorldTime::resume(m, now, offset, get_int(payload, "last_seen"), options.defer_offline_progress);
    if (m.last_error.empty()) m.last_error = notice;
  }
  if (save_needed) {
    m.checkpoint_pending = true;
    m.checkpoint();
  }
  Growth::refresh_clock(m, now, offset);
}

}  // namespace

namespace world_steps {

void restore(RuntimeState& m, const Value& p) {
  if (!has(p, "achievement_state")) m.achievement_state = Achievements::fresh();
  if (!has(p, "training")) m.training = Growth::idle();
  if (!has(p, "dungeon")) m.dungeon = Dungeon::idle();
  Progression::refresh_exam(m);
  WorldTime::initialize(m);
  Dispatch::initialize(m);
  Dungeon::restore_links(m);
  BattleClock::initialize(m, true);
  if (get_int(p, "profile_revision", 1) < 16) migrate_run_before_16(m);
  Team::initialize(m);
  Gear::initialize(m);
}

void project(RuntimeState& m, bool full, bool tables) {
  WorldTime::initialize(m);
  // The frontline, quest, shop and mixer tables are read by nothing but the
  // save: a snapshot that copies no table leaves them to the next one that
  // does.
  if (tables) {
    Dispatch::project(m);
  } else {
    Dispatch::initialize(m);
  }
  Dungeon::project(m);
  if (tables) {
    Progression::project(m);
    Commerce::project(m);
  }
  Gear::initialize(m, full);
  // The equipment table stays: the rules read worn gear's cells from it.
  Gear::project(m, tables);
  Team::initialize(m);
  RoleActorParameters::reconcile(m);
  m.set_data_value(data_row::FORMATION, Team::formation_id(m));
}

}  // namespace world_steps

namespace World {

namespace {
// What each rule module needs of the shipped data, checked at start-up.
const DataCheck::ModuleNeeds MODULE_NEEDS[] = {MemberDataCheck::add_needs, BalanceDataCheck::add_needs,
                                               Gear::add_data_needs, ArenaDataCheck::add_needs,
                                               DungeonDataCheck::add_needs, Consumables::add_data_needs,
                                               Commerce::add_data_needs, BattleSupplies::add_data_needs,
                                               BattleScreenDataCheck::add_needs, BattleVisuals::add_data_needs,
                                               TrainingDataCheck::add_needs, DungeonSource::add_data_needs,
                                               Dispatch::add_data_needs, TavernDevices::add_data_needs,
                                               Sanctuary::add_data_needs, CampScreenDataCheck::add_needs,
                                               TavernScreenDataCheck::add_needs, PartyScreenDataCheck::add_needs};
// At start-up the shipped files loaded with the tables are checked too.
const DataCheck::ModuleNeeds SHIPPED_NEEDS[] = {MemberDataCheck::add_needs, BalanceDataCheck::add_needs,
                                                Gear::add_data_needs, ArenaDataCheck::add_needs,
                                                DungeonDataCheck::add_needs, Achievements::add_data_needs,
                                                Consumables::add_data_needs, Commerce::add_data_needs,
                                                BattleSupplies::add_data_needs, BattleScreenDataCheck::add_needs,
                                                BattleVisuals::add_data_needs, TrainingDataCheck::add_needs,
                                                DungeonSource::add_data_needs, Dispatch::add_data_needs,
                                                TavernDevices::add_data_needs, Sanctuary::add_data_needs,
                                                CampScreenDataCheck::add_needs, TavernScreenDataCheck::add_needs,
                                                PartyScreenDataCheck::add_needs,
                                                TapTapService::add_data_needs};
}  // namespace

bool load_data(Files& files, DataTables& out, std::string* error) {
  return RuntimeState::load_data(files, out, error, SHIPPED_NEEDS, check_new_game);
}

DataCheck::Faults check_new_game(const DataTables& data, const SaveCheckData& check_data) {
  DataCheck::Faults out;
  const std::string what = "a new game built from the save templates ";
  try {
    FakeClock clock;
    MemoryFiles files;
    ModelOptions options;
    options.load_existing = false;
    options.process_offline = false;
    auto probe = open(data, std::make_unique<MemorySaveBackend>("data-check:slot"), clock, files, options);
    Value payload = probe->snapshot();
    if (!SaveValidation::valid_payload(payload, check_data)) out.push_back({DataCheck::TABLES_FILE, what + "fails the save check"});
  } catch (const std::exception& e) {
    // The tables come from outside the program; whatever they make the
    // model do wrong is their fault, reported as such.
    out.push_back({DataCheck::TABLES_FILE, what + "cannot be built: " + e.what()});
  }
  return out;
}

DataCheck::Registry data_registry() { return DataCheck::standard_registry(MODULE_NEEDS); }

std::unique_ptr<RuntimeState> open(DataTables tables, std::unique_ptr<SaveBackend> store, Clock& clock,
                                   Files& files, ModelOptions options) {
  auto m = std::make_unique<RuntimeState>(std::move(tables), std::move(store), clock, files, &rules());
  prepare_records(*m);
  construct(*m, std::move(options));
  return m;
}

std::vector<std::string> initialiser_names() {
  std::vector<std::string> names;
  for (const Initialiser& step : INITIALISERS) names.emplace_back(step.name);
  return names;
}

}  // namespace World

}  // namespace tovel

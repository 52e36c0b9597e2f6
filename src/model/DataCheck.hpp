#pragma once
// The check of the shipped data against what the code relies on: tables the
// code names, rows it reads by number, rule values it divides by or loops
// on. Run by the tests and before the model uses freshly loaded data; a
// fault stops the game in order (see stop_error) instead of hanging a loop
// or dividing by zero later.
//
// Modules add their own needs to the registry: write an add_*_needs
// function and call it from standard_registry().
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/DataTables.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {

class Files;

namespace DataCheck {

inline constexpr const char* TABLES_FILE = "legacy_tables.json";
inline constexpr const char* RULES_FILE = "p1_rules.json";
// What the save check reads of battle visuals (actor names, rise ranges).
inline constexpr const char* VISUAL_CONTRACT_FILE = "battle_visual_contract.json";

struct Fault {
  std::string file;  // data file name, e.g. "legacy_tables.json"
  std::string what;  // the fault, naming the table, row or key
  std::string text() const { return file + ": " + what; }
};

using Faults = std::vector<Fault>;
using CustomCheck = std::function<void(const DataTables&, Faults&)>;
// What is wrong with a data file's content, one text a fault.
using FileCheck = std::function<void(const Value& content, std::vector<std::string>& faults)>;

class Registry {
 public:
  // Data files that must exist and hold one JSON object.
  void require_file(std::string name);
  // Data files that must exist and hold one JSON list.
  void require_list_file(std::string name);
  void require_table(std::string name);
  // Row count within [min_rows, max_rows]; max_rows < 0 means no upper bound.
  void require_rows(std::string table, int64_t min_rows, int64_t max_rows = -1);
  void require_exact_rows(std::string table, int64_t rows) { require_rows(std::move(table), rows, rows); }
  // Row `row` (from 1) is there with at least `columns` cells.
  void require_row(std::string table, int64_t row, int64_t columns = 1);
  // A rule value that must be a finite number above 0 (a divisor or a loop step).
  void require_positive_rule(std::string key);
  // A rule period or count that must be a finite number of at least `min`:
  // above 0 alone lets 1e-300 through, which loops or overflows the tick.
  void require_rule_at_least(std::string key, double min);
  void require_positive_constant(int64_t row);
  void require_constant_at_most(int64_t row, double max);
  void add_check(std::string name, CustomCheck check);
  // A data file that may be missing; when there it must hold one JSON
  // object that `check` finds nothing wrong with.
  void check_optional_file(std::string name, FileCheck check);

  struct RowsNeed {
    std::string table;
    int64_t min_rows;
    int64_t max_rows;
  };
  struct RowNeed {
    std::string table;
    int64_t row;
    int64_t columns;
  };
  struct ConstantBound {
    int64_t row;
    bool positive;
    double max;
  };
  struct RuleFloor {
    std::string key;
    double min;
  };
  struct Named {
    std::string name;
    CustomCheck check;
  };

  std::vector<std::string> files;
  std::vector<std::string> list_files;
  std::vector<std::string> tables;
  std::vector<RowsNeed> rows;
  std::vector<RowNeed> named_rows;
  std::vector<std::string> positive_rules;
  std::vector<RuleFloor> rule_floors;
  std::vector<ConstantBound> constants;
  std::vector<Named> checks;
  struct OptionalFile {
    std::string name;
    FileCheck check;
  };
  std::vector<OptionalFile> optional_files;
};

// The needs of the game model, time and tavern (the data they read now).
void add_model_needs(Registry& registry);
void add_camp_needs(Registry& registry);
void add_book_needs(Registry& registry);
// What a rule module adds to the registry (the world lists them).
using ModuleNeeds = void (*)(Registry&);
// The model's needs and those of `modules`.
Registry standard_registry(std::span<const ModuleNeeds> modules = {});
// The needs plus the contract files read from the data folder (start-up).
Registry shipped_registry(Files& files, std::span<const ModuleNeeds> modules = {});
// Runs the file and table checks of shipped_registry on data loaded from
// the same folder (the two files it was loaded from are not read again).
Faults check_shipped(Files& files, const DataTables& data, std::span<const ModuleNeeds> modules = {});

// The build's project settings: the quest day clock's page is empty (no
// request) or an https address.
inline constexpr const char* SETTINGS_FILE = "project_settings.json";
inline constexpr const char* ENDPOINT_SETTING = "tolvan/quest_time_endpoint";
bool endpoint_allowed(const std::string& url);
// Adds the settings file's fault, when there is one, to the registry.
void add_settings_needs(Registry& r, Files& files);

// Checks loaded tables and rules.
Faults check(const DataTables& data, const Registry& registry);
// Reads every registered file through `files` (data_path of its name) and
// checks that it parses to an object.
Faults check_files(Files& files, const Registry& registry);

// Builds a new game from the tables, as a first start would, and checks
// that its snapshot passes the save check: a template cell of the wrong
// kind would otherwise leave a game that can never be saved.
// Whether a new game built from the data passes the save check (the world
// builds it: World::check_new_game).
using NewGameCheck = Faults (*)(const DataTables& data, const SaveCheckData& check_data);

// Every fault on its own line.
std::string summary(const Faults& faults);
// The orderly stop for a data set that fails the check: the first fault's
// file, a Chinese message for the player and a log line with every fault.
DataLoadError stop_error(const Faults& faults);

}  // namespace DataCheck
}  // namespace tovel

#pragma once
// The game's data tables (data/legacy_tables.json) and rules
// (data/p1_rules.json), loaded once per model. Table names are indexed at
// load, so every look-up is direct indexing and no look-up copies a row.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Value.hpp"

namespace tovel {

class Files;
// The mixer's index of the recipe table (heroes/Mixer.cpp builds it).
struct RecipeIndex;
// The parsed battle visual, birth and collision contracts
// (dungeon/BattleVisuals.cpp builds them from the files below).
struct BattleContracts;
struct SourceContract;
// The wish shrine's materials by item row (camp/Sanctuary.cpp builds it).
struct SanctuaryMaterials;

// Why load() refused a data file: what the shell shows on its stop screen
// (`message`, Chinese) and what goes to the log (`log_line`).
struct DataLoadError {
  std::string file;    // the path as given to load()
  std::string reason;  // short technical reason
  std::string message;
  std::string log_line;
};

// The player-facing stop message and the log line for a data file that is
// absent or damaged; shared with every other loader of shipped data.
DataLoadError data_load_error(const std::string& file, const std::string& reason);

// One cell read the way number() reads it, for rows taken by direct indexing:
// a stored number as it is, a text through its leading decimal number.
double cell_number(const Value& cell);

class DataTables {
 public:
  DataTables() = default;
  DataTables(const DataTables& other);
  DataTables& operator=(const DataTables& other);
  DataTables(DataTables&&) noexcept = default;
  DataTables& operator=(DataTables&&) noexcept = default;

  // Reads and parses both files. Each must exist and hold one JSON object;
  // otherwise false, with a message naming the file in `error`.
  // A refused load leaves the tables as they were and writes nothing; its
  // log line is printed to stderr and kept in load_error().
  bool load(Files& files, const std::string& tables_path, const std::string& rules_path, std::string* error);
  const DataLoadError& load_error() const { return load_error_; }
  // Loaded data that the data check refused: keeps the check's stop message.
  void set_load_error(DataLoadError error) { load_error_ = std::move(error); }
  // Tables and rules given directly (tests, the preview model).
  static DataTables from_values(Value tables, Value rules);

  // Tuning files read at start-up beside the tables (e.g. "runes033.json"),
  // by file name; an empty object for one not loaded.
  // Reads one more such file (a JSON object), kept under its base name; a
  // failure is kept as the load error like a failed table load.
  bool load_file(Files& files, const std::string& path, std::string* error);
  void set_file(const std::string& name, Value content);
  const Value& file(std::string_view name) const;
  bool has_file(std::string_view name) const;

  // The whole parsed objects (table name -> table record; rules object).
  const Value& tables() const { return tables_; }
  const Value& rules() const { return rules_; }
  // In-place cell rewrites right after loading (the economy balance);
  // call reindex() after any structural change.
  Value& mutable_tables() { return tables_; }
  void reindex();

  // The table record (rows, category, types, sha256), or nullptr.
  const Value* record(std::string_view name) const;
  // The table's row list; an empty list when unknown or without rows.
  const Value& table(std::string_view name) const;
  // Row and column count from 1; the integer 0 when out of range.
  const Value& cell(std::string_view name, int64_t row, int64_t column) const;
  // The cell read as a decimal number (texts through their leading number).
  double number(std::string_view name, int64_t row, int64_t column) const;
  // number("1_常量配置表_Table", row, 1).
  double constant(int64_t row) const;

  // The mixer's recipe index, built from these tables' recipe rows on first
  // use and dropped whenever the tables are reindexed.
  const std::shared_ptr<const RecipeIndex>& recipe_index() const { return recipe_index_; }
  void set_recipe_index(std::shared_ptr<const RecipeIndex> index) const { recipe_index_ = std::move(index); }
  // Likewise the battle contracts, built from the loaded files on first use
  // and dropped whenever a file is set or the tables are reindexed.
  const std::shared_ptr<const BattleContracts>& battle_contracts() const { return battle_contracts_; }
  void set_battle_contracts(std::shared_ptr<const BattleContracts> c) const { battle_contracts_ = std::move(c); }
  // And the floor hazards' source contract, kept the same way.
  const std::shared_ptr<const SourceContract>& source_contract() const { return source_contract_; }
  void set_source_contract(std::shared_ptr<const SourceContract> c) const { source_contract_ = std::move(c); }
  // And the shrine's materials, read from the rules on first use.
  const std::shared_ptr<const SanctuaryMaterials>& sanctuary_materials() const { return sanctuary_materials_; }
  void set_sanctuary_materials(std::shared_ptr<const SanctuaryMaterials> c) const {
    sanctuary_materials_ = std::move(c);
  }

  // The other data files read with the tables at start-up: the notification
  // contract's "entries" (empty when it was refused) and the achievement
  // catalogue in file order (empty when absent).
  const Value& notifications() const { return notifications_; }
  void set_notifications(Value entries) { notifications_ = std::move(entries); }
  const Value& achievements() const { return achievements_; }
  void set_achievements(Value catalogue) { achievements_ = std::move(catalogue); }

 private:
  Value tables_ = Value::object();
  Value rules_ = Value::object();
  Value files_ = Value::object();
  Value notifications_ = Value::object();
  Value achievements_ = Value::array();
  // Heterogeneous look-up: no std::string is built per query.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Entry {
    const Value* record = nullptr;
    const Value* rows = nullptr;  // nullptr when the record has no row list
  };
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> index_;
  DataLoadError load_error_;
  mutable std::shared_ptr<const RecipeIndex> recipe_index_;
  mutable std::shared_ptr<const BattleContracts> battle_contracts_;
  mutable std::shared_ptr<const SourceContract> source_contract_;
  mutable std::shared_ptr<const SanctuaryMaterials> sanctuary_materials_;
};

}  // namespace tovel

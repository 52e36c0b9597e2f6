/*
 * Loads the game's tables and rules from JSON and answers look-ups by table name, row and column.
 * An index holds pointers into the stored tables, so whatever replaces or restructures them must
 * be followed by reindex() before the next look-up. Look-ups that miss return references to shared
 * empty values, which spares callers a null check. Further data files are kept separately by base
 * name, and changing one drops the contracts parsed from them.
 */
#include "model/DataTables.hpp"

#include <optional>

#include "base/Json.hpp"
#include "base/Log.hpp"
#include "base/NumberText.hpp"
#include "platform/Files.hpp"

namespace tovel {

namespace {

// Static, so table() can hand out a reference that stays valid when the table is unknown or has no
// row list.
const Value& empty_rows() {
  static const Value v = Value::array();
  return v;
}

const Value& zero_cell() {
  static const Value v = 0;
  return v;
}

// The file's own name is what a player can report; the folder is noise.
std::string base_name(const std::string& path) {
  // "data/p1_rules.json" gives "p1_rules.json"; a path without a slash comes back whole.
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads one shipped data file that must hold a JSON object.
std::optional<Value> read_object(Files& files, const std::string& path, DataLoadError* failure) {
  // `failure` must not be null; it is written only when the result is empty.
  JsonFileError why;
  auto parsed = read_json_file(files, path, JsonShape::OBJECT, &why);
  if (!parsed) *failure = data_load_error(path, why.reason);
  return parsed;
}

}  // namespace

// Only the exact reason "missing" yields the message about an absent file; any other reason is
// told to the player as damage. `file` and the log line keep the full path, while the message
// shows the base name.
DataLoadError data_load_error(const std::string& file, const std::string& reason) {
  DataLoadError e;
  e.file = file;
  e.reason = reason;
  std::string name = base_name(file);
  if (reason == "missing")
    e.message = "缺少游戏数据文件「" + name + "」，游戏无法启动。请重新安装游戏后再试。";
  else
    e.message = "游戏数据文件「" + name + "」已损坏，游戏无法启动。请重新安装游戏后再试。";
  Value line = Value::object();
  line["file"] = file;
  line["reason"] = reason;
  // If the line can't be turned into text, "{}" stands in, so the log still carries its tag.
  e.log_line = "DATA_LOAD_FAILED " + json::compact_text(line).value_or("{}");
  return e;
}

// index_ is deliberately not copied: its pointers would lead into the other object's tables.
// reindex() builds a new one over this copy, and the cached indexes and contracts start empty.
DataTables::DataTables(const DataTables& other)
    : tables_(other.tables_),
      rules_(other.rules_),
      files_(other.files_),
      notifications_(other.notifications_),
      achievements_(other.achievements_),
      load_error_(other.load_error_) {
  reindex();
}

DataTables& DataTables::operator=(const DataTables& other) {
  if (this != &other) {
    tables_ = other.tables_;
    rules_ = other.rules_;
    files_ = other.files_;
    notifications_ = other.notifications_;
    achievements_ = other.achievements_;
    load_error_ = other.load_error_;
    reindex();
  }
  return *this;
}

bool DataTables::load(Files& files, const std::string& tables_path, const std::string& rules_path,
                      std::string* error) {
  // Both files are parsed into locals and moved in only after both succeed, which is what keeps
  // the old tables intact on a refusal. The rules aren't read once the tables have failed, so
  // `failure` describes the first fault.
  load_error_ = {};
  DataLoadError failure;
  auto tables = read_object(files, tables_path, &failure);
  std::optional<Value> rules;
  if (tables) rules = read_object(files, rules_path, &failure);
  if (!tables || !rules) {
    load_error_ = failure;
    log_line(failure.log_line);
    if (error) *error = failure.message;
    return false;
  }
  tables_ = std::move(*tables);
  rules_ = std::move(*rules);
  // The old entries point into values just replaced, so this must come before any look-up.
  reindex();
  return true;
}

bool DataTables::load_file(Files& files, const std::string& path, std::string* error) {
  DataLoadError failure;
  auto content = read_object(files, path, &failure);
  if (!content) {
    load_error_ = failure;
    log_line(failure.log_line);
    if (error) *error = failure.message;
    return false;
  }
  // Two paths with the same last part share one entry, and the later load wins. The table index
  // needs no rebuild, as it doesn't point into files_.
  files_[base_name(path)] = std::move(*content);
  battle_contracts_.reset();
  source_contract_.reset();
  return true;
}

void DataTables::set_file(const std::string& name, Value content) {
  files_[name] = std::move(content);
  battle_contracts_.reset();
  source_contract_.reset();
}

const Value& DataTables::file(std::string_view name) const {
  static const Value empty = Value::object();
  const Value* v = find(files_, std::string(name));
  return v ? *v : empty;
}

// Tells a loaded but empty object from a file that was not loaded, which file() alone can't.
bool DataTables::has_file(std::string_view name) const { return find(files_, std::string(name)) != nullptr; }

// Anything but an object is replaced by an empty one, since reindex() walks the tables by key.
DataTables DataTables::from_values(Value tables, Value rules) {
  DataTables d;
  d.tables_ = tables.is_object() ? std::move(tables) : Value::object();
  d.rules_ = rules.is_object() ? std::move(rules) : Value::object();
  d.reindex();
  return d;
}

// Drops everything derived from the tables, rules and files, then rebuilds the name index.
void DataTables::reindex() {
  recipe_index_.reset();
  sanctuary_materials_.reset();
  battle_contracts_.reset();
  source_contract_.reset();
  index_.clear();
  index_.reserve(tables_.size());
  for (auto it = tables_.begin(); it != tables_.end(); ++it) {
    const Value& record = it.value();
    // A record that isn't an object gets no entry: record() gives nullptr for it and table() an
    // empty list.
    if (!record.is_object()) continue;
    const Value* rows = find(record, "rows");
    index_[it.key()] = Entry{&record, rows && rows->is_array() ? rows : nullptr};
  }
}

const Value* DataTables::record(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second.record;
}

const Value& DataTables::table(std::string_view name) const {
  auto it = index_.find(name);
  if (it == index_.end() || !it->second.rows) return empty_rows();
  return *it->second.rows;
}

// Row 3, column 1 is read at list positions 2 and 0. A missing row and a missing column both give
// the shared 0, so callers can't tell them from a stored 0.
const Value& DataTables::cell(std::string_view name, int64_t row, int64_t column) const {
  const Value* r = at(table(name), row - 1);
  if (!r) return zero_cell();
  const Value* c = at(*r, column - 1);
  return c ? *c : zero_cell();
}

double DataTables::number(std::string_view name, int64_t row, int64_t column) const {
  return cell_number(cell(name, row, column));
}

double DataTables::constant(int64_t row) const { return number("1_常量配置表_Table", row, 1); }

double cell_number(const Value& cell) {
  if (cell.is_number()) return as_real(cell);
  if (cell.is_string()) return parse_number_prefix(cell.get_ref<const std::string&>());
  // Other cells have no decimal text form.
  return 0.0;
}

}  // namespace tovel

/*
 * Gathers what the game needs from its data files into a Registry, then tests the loaded tables,
 * rules and files against it and returns each problem as a fault. The add_*_needs functions and
 * the modules' own functions only record needs; check() and check_files() do the testing
 * afterwards, so a need must be added before they run. Faults are collected instead of stopping at
 * the first one, and their order matters because stop_error() builds the main error from the
 * first. Rows and columns are numbered from 1 in the needs and messages, while direct indexing
 * into a Value starts at 0.
 */
#include "model/DataCheck.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/NumberText.hpp"
#include "model/AudioContract.hpp"
#include "model/DataRows.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/TextFormat.hpp"
#include "model/NotificationCheck.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"

namespace tovel::DataCheck {

namespace {

const char* const CONSTANTS = "1_常量配置表_Table";
const char* const UI_TEXT = "1_翻译文本表_Table";
const char* const PROMPTS = "1_提示文本表_Table";

std::string num(double d) { return format_shortest(d); }

void table_fault(Faults& out, std::string what) { out.push_back({TABLES_FILE, std::move(what)}); }
void rules_fault(Faults& out, std::string what) { out.push_back({RULES_FILE, std::move(what)}); }

// Every table record is an object whose rows are lists.
void check_structure(const DataTables& data, Faults& out) {
  for (auto it = data.tables().begin(); it != data.tables().end(); ++it) {
    const Value& record = it.value();
    if (!record.is_object()) {
      table_fault(out, "table \"" + it.key() + "\" is not a table record");
      continue;
    }
    // An empty row list passes here; how many rows a table must have is left to the row needs in
    // the registry.
    const Value* rows = find(record, "rows");
    if (!rows || !rows->is_array()) {
      table_fault(out, "table \"" + it.key() + "\" has no row list");
      continue;
    }
    for (size_t i = 0; i < rows->size(); ++i) {
      if (!(*rows)[i].is_array()) {
        table_fault(out, "table \"" + it.key() + "\" row " + std::to_string(i + 1) + " is not a list of cells");
        // Only the first bad row of a table is reported, so one damaged table does not flood the
        // fault list.
        break;
      }
    }
  }
}

// Speech pools: a line is drawn from rows 1..sum of the count column, so
// those rows must hold the lines.
void check_speech_pools(const DataTables& data, Faults& out) {
  // These are the text columns, and each has its count two columns further on: text 4 with count
  // 6, text 40 with count 42. Column 37 is left out of the steps of three; add_model_needs asks
  // for it separately as the title's opening line.
  const int64_t text_columns[] = {4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 40};
  const Value& rows = data.table(UI_TEXT);
  for (int64_t text : text_columns) {
    int64_t count_column = text + 2;
    double total = 0;
    // The count column is summed over the whole table, not read from one cell. Counts of 2, 3 and
    // 0 give 5 lines, so rows 1 to 5 of the text column must then hold non-empty texts.
    for (int64_t r = 1; r <= static_cast<int64_t>(rows.size()); ++r) total += data.number(UI_TEXT, r, count_column);
    int64_t lines = to_int(total);
    if (lines < 1) {
      table_fault(out, std::string(UI_TEXT) + " speech column " + std::to_string(text) + " has no lines");
      continue;
    }
    for (int64_t r = 1; r <= lines; ++r) {
      if (!data.cell(UI_TEXT, r, text).is_string() || as_text(data.cell(UI_TEXT, r, text)).empty()) {
        table_fault(out, std::string(UI_TEXT) + " speech column " + std::to_string(text) + " counts " +
                             std::to_string(lines) + " lines but row " + std::to_string(r) + " has none");
        // The first gap ends this pool only; the outer loop goes on to the next column.
        break;
      }
    }
  }
}

void check_sanctuary(const DataTables& data, Faults& out) {
  const Value* s = find(data.rules(), "sanctuary");
  if (!s || !s->is_object()) {
    // None of the keys below can be looked up without the object, so this one fault ends the
    // check. Past this point the keys are tested independently and several can be reported at
    // once.
    rules_fault(out, "\"sanctuary\" is not an object");
    return;
  }
  const Value* materials = find(*s, "materials");
  if (!materials || !materials->is_object()) rules_fault(out, "\"sanctuary.materials\" is not an object");
  for (const char* key : {"wish_price_multiplier", "wish_victories", "escrow_limit"}) {
    // The type is tested before the value is taken, because get throws on a value of an unfit type
    // such as text. A number written as 2.0 is stored as a float and is refused here, although it
    // is whole.
    const Value* v = find(*s, key);
    // A limit of 0 makes every wish unpayable or free.
    if (!v || !v->is_number_integer() || v->get<int64_t>() < 1)
      rules_fault(out, std::string("\"sanctuary.") + key + "\" must be a whole number from 1");
  }
  const Value* cap = find(*s, "treasure_bonus_cap");
  if (!cap || !cap->is_number() || !std::isfinite(cap->get<double>()) || cap->get<double>() < 0)
    rules_fault(out, "\"sanctuary.treasure_bonus_cap\" must be a number from 0");
}

// Contracts name drinks and a qualification the economy rescales by level.
void check_contracts(const DataTables& data, Faults& out) {
  const char* contracts = "3_签约配置表_Table";
  // The drink limit is the size of the drink table itself. With the 44 rows that add_camp_needs
  // asks for, a contract may name drinks 1 to 44.
  int64_t drinks = static_cast<int64_t>(data.table("3_酒吧商品配置表_Table").size());
  int64_t count = static_cast<int64_t>(data.table(contracts).size());
  for (int64_t r = 1; r <= count; ++r) {
    std::string at = std::string(contracts) + " row " + std::to_string(r);
    double q = data.number(contracts, r, 4);
    // Comparing with the floor refuses fractions inside the range: 2.5 lies within 1..10 but
    // differs from its floor, 2.
    if (q < 1 || q > 10 || q != std::floor(q)) table_fault(out, at + ": qualification " + num(q) + " is not 1..10");
    double kind = data.number(contracts, r, 5);
    if (kind != 0 && kind != 1 && kind != 2) table_fault(out, at + ": kind " + num(kind) + " is not 0, 1 or 2");
    for (int64_t c : {6, 7}) {
      double d = data.number(contracts, r, c);
      if (d < 1 || d > static_cast<double>(drinks) || d != std::floor(d))
        table_fault(out, at + ": drink " + num(d) + " is not a drink row");
    }
    // 0 passes as well as a row number, and a contract may not name itself: among 40 contracts,
    // row 7 may hold 0 or 40 but not 7 or 41.
    double pre = data.number(contracts, r, 10);
    if (pre < 0 || pre > static_cast<double>(count) || pre == static_cast<double>(r))
      table_fault(out, at + ": prerequisite " + num(pre) + " is not another contract row");
  }
}

void check_tavern_levels(const DataTables& data, Faults& out) {
  const char* levels = "3_酒吧等级配置表_Table";
  int64_t count = static_cast<int64_t>(data.table(levels).size());
  for (int64_t r = 1; r <= count; ++r) {
    std::string at = std::string(levels) + " row " + std::to_string(r);
    if (data.number(levels, r, 1) < 1) table_fault(out, at + ": the sale list holds no drink");
    if (data.number(levels, r, 5) < 1) table_fault(out, at + ": the guest limit is below 1");
  }
}

// Template cells that saves copy as texts must be texts.
void check_templates(const DataTables& data, Faults& out) {
  for (auto it = data.tables().begin(); it != data.tables().end(); ++it) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test. Tables that carry the prefix later in their name are passed over.
    if (it.key().rfind("保存_", 0) != 0) continue;
    if (get_text(it.value(), "category") != "save-template")
      table_fault(out, "table \"" + it.key() + "\" is not marked \"save-template\"");
  }
  // Looked up only to learn whether the cell exists; without it the range test is skipped. Index 0
  // here and column 1 in the call below are the same cell.
  const Value* capacity = at(get(data.table(data_row::TABLE), data_row::index(data_row::WAREHOUSE_CAPACITY)), 0);
  if (capacity) {
    double c = data.number(data_row::TABLE, data_row::WAREHOUSE_CAPACITY, 1);
    // Written as the negation of the good range so that a NaN, for which every comparison is
    // false, is reported too.
    if (!(c >= 0 && c <= static_cast<double>(data_row::WAREHOUSE_CAPACITY_MAX)))
      table_fault(out, std::string(data_row::TABLE) + " row 8: warehouse capacity " + num(c) + " is not 0.." +
                           std::to_string(data_row::WAREHOUSE_CAPACITY_MAX));
  }
  const char* members = "保存_角色表_Table";
  const Value& rows = data.table(members);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string at = std::string(members) + " row " + std::to_string(i + 1);
    // The width has to be tested first: the next branch indexes cells 0, 52 and 77 directly, and
    // reading past the end of a const array is undefined. A row of the wrong width therefore gets
    // this fault alone, and its cell types are not looked at.
    if (rows[i].size() != 81) table_fault(out, at + " has " + std::to_string(rows[i].size()) + " cells, not 81");
    else if (!rows[i][0].is_string() || !rows[i][52].is_string() || !rows[i][77].is_string())
      table_fault(out, at + ": name, tactic point and portrait must be texts");
  }
  const Value& runes = data.table("保存_战队符文表_Table");
  for (size_t i = 0; i < runes.size(); ++i) {
    if (runes[i].size() != 47) {
      table_fault(out, "保存_战队符文表_Table row " + std::to_string(i + 1) + " does not have 47 cells");
      // One report stands for the whole rune table, unlike the member rows above, which are each
      // reported.
      break;
    }
  }
}

}  // namespace

// A file two modules need is still checked, and reported, once.
void Registry::require_file(std::string name) {
  if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(std::move(name));
}
// The check given here sees the parsed content and returns plain texts; check_files() adds the
// file name to them. It is not called when the file is missing or cannot be read.
void Registry::check_optional_file(std::string name, FileCheck check) {
  optional_files.push_back({std::move(name), std::move(check)});
}
// Kept apart from the other required files because check_files() expects a list at the top of
// these and an object at the top of those.
void Registry::require_list_file(std::string name) {
  if (std::find(list_files.begin(), list_files.end(), name) == list_files.end()) list_files.push_back(std::move(name));
}
// Repeats are allowed in this list; check() reports a missing table once however many needs name
// it.
void Registry::require_table(std::string name) { tables.push_back(std::move(name)); }
void Registry::require_rows(std::string table, int64_t min_rows, int64_t max_rows) {
  // Naming the table as required too is what lets check() skip the row bounds of a missing table:
  // its absence is already reported through this list. The copy must be made before the name is
  // moved away on the next line.
  tables.push_back(table);
  rows.push_back({std::move(table), min_rows, max_rows});
}
void Registry::require_row(std::string table, int64_t row, int64_t columns) {
  tables.push_back(table);
  named_rows.push_back({std::move(table), row, columns});
}
void Registry::require_positive_rule(std::string key) { positive_rules.push_back(std::move(key)); }
void Registry::require_rule_at_least(std::string key, double min) { rule_floors.push_back({std::move(key), min}); }
// Both kinds of bound share one list, and the flag tells check() which test applies. The infinite
// maximum is a filler that is not read for a positive bound.
void Registry::require_positive_constant(int64_t row) { constants.push_back({row, true, INFINITY}); }
void Registry::require_constant_at_most(int64_t row, double max) { constants.push_back({row, false, max}); }
void Registry::add_check(std::string name, CustomCheck check) { checks.push_back({std::move(name), std::move(check)}); }

// The item screens' texts: names, buttons, stat lines (which take their
// value for "%d") and condition lines; a blank one would show nothing.
void check_item_texts(const DataTables& data, Faults& out) {
  std::vector<int64_t> rows = {13, 45, 62, 89, 115, 139, 140, 149, 150, 151, 167, 169, 248};
  for (int64_t r = 173; r <= 189; ++r) rows.push_back(r);
  for (int64_t r : rows) {
    const std::string text = TextFormat::localized(data, 0, UI_TEXT, r);
    // The search finds nothing both in an empty text and in one made only of blanks. Such a row
    // gets this one fault and is not also told that its "%d" is missing.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      table_fault(out, "interface text row " + std::to_string(r) + " is blank; the item screens show it");
    } else if ((r == 140 || (r >= 173 && r <= 182)) && text.find("%d") == std::string::npos) {
      table_fault(out, "interface text row " + std::to_string(r) + " has no \"%d\" for its value");
    }
  }
}

void add_model_needs(Registry& r) {
  r.require_file(TABLES_FILE);
  r.require_file(RULES_FILE);
  r.require_file(VISUAL_CONTRACT_FILE);
  // check() runs the custom checks in the order they were added, so the shape of the records is
  // reported ahead of the other custom checks. A fault here does not keep those from running.
  r.add_check("table records", check_structure);

  // Every table the game reads, so a look-up never silently misses one.
  for (const char* name :
       {"1_符文配置表_Table", "1_英数对应表_Table", "1_姓名职业表_Table", "1_坐标配置表_Table", "1_帮助配表_Table",
        "2_角色动画配置表_Table", "2_教官动画配置表_Table", "2_角色特性配置表_Table", "2_教官特性配置表_Table",
        "2_职业特性随机表_Table", "2_教官学习天赋表_Table", "2_特定角色表_Table", "2_升级配置表_Table",
        "3_合成配置表_Table", "3_宝箱掉率表_Table", "3_阵型配置表_Table", "4_BOSS配置表_Table",
        "4_副本特效配置表_Table", "4_BOSS池配置表_Table", "4_BOSS爬塔区间池配置表_Table", "复制_商品表_安卓_Table",
        "0_商品刷新表_1_Table", "保存_招募表_Table", "保存_音乐表_Table", "保存_出售清单表_Table",
        "保存_合成表_Table", "保存_任务表_Table", "保存_商品表_Table", "保存_战场角色表_Table",
        "保存_前线功绩表_Table", "保存_消息记录表_Table", "保存_解锁表_Table"})
    r.require_table(name);

  r.require_rows(CONSTANTS, 124);
  r.require_rows(UI_TEXT, 250);
  r.require_rows(PROMPTS, 198);
  r.require_exact_rows("3_道具配置表_Table", 1605);
  r.require_exact_rows("2_职业配置表_Table", 24);
  r.require_rows("2_教官配置表_Table", 1, 100);
  r.require_rows("2_战队配置表_Table", 1, 21);
  r.require_exact_rows("4_难度等级配置表_Table", 11);
  r.require_exact_rows("3_音乐配置表_Table", 20);

  // Save templates whose shapes the save check fixes.
  r.require_exact_rows("保存_数据表_Table", 66);
  r.require_rows("保存_角色表_Table", 1);
  r.require_rows("保存_仓库表_Table", 0);
  r.require_rows("保存_装备表_Table", 8);
  r.require_exact_rows("保存_战队符文表_Table", 28);
  r.require_exact_rows("保存_符文数量表_Table", 100);
  r.require_rows("保存_帮助配表_Table", 16);
  r.require_exact_rows("保存_签约解锁表_Table", 40);
  r.add_check("save templates", check_templates);

  // Rows read by number.
  for (int64_t row : {1, 74, 105}) r.require_row(UI_TEXT, row);
  for (int64_t row : {9, 37}) r.require_row(PROMPTS, row);
  // Asks for the width of a row that is already required above. With fewer than 37 cells the row
  // is reported as too short, not as missing.
  r.require_row(UI_TEXT, 1, 37);  // the title's opening line
  for (int64_t row : {1550, 1551}) r.require_row("3_道具配置表_Table", row, 35);
  r.add_check("speech pools", check_speech_pools);
  r.add_check("item texts", check_item_texts);

  // Divisors and loop steps of the tick, visitor clock and offline resume.
  // Periods of at least a second, visits at least one counter period apart.
  for (const char* key :
       {"sale_seconds", "visitor_counter_seconds", "empty_visitor_threshold", "occupied_visitor_threshold"})
    r.require_rule_at_least(key, 1);
  r.require_positive_rule("recruitment_fee_factor");
  r.add_check("sanctuary rules", check_sanctuary);

  // Training duration, IQ reference, refill interval, hold time.
  for (int64_t row : {3, 13, 17, 23, 55, 58, 59}) r.require_positive_constant(row);
  // Offline records hold at most two expedition days.
  r.require_constant_at_most(61, 2);
}

void add_camp_needs(Registry& r) {
  r.require_exact_rows("3_酒吧等级配置表_Table", 10);
  r.require_exact_rows("3_酒吧商品配置表_Table", 44);
  r.require_exact_rows("3_签约配置表_Table", 40);
  r.require_exact_rows("3_灯光配置表_Table", 8);
  for (int64_t row = 1; row <= 5; ++row) r.require_row("1_坐标配置表_Table", row);
  // Teacher price divisors.
  for (int64_t row : {38, 64}) r.require_positive_constant(row);
  r.add_check("contracts", check_contracts);
  r.add_check("tavern levels", check_tavern_levels);
}

void add_book_needs(Registry& r) {
  // The settings menu, the codex, statistics, help and history books.
  for (int64_t row : {15, 33, 34, 35, 36, 37, 86, 87, 89, 242, 243}) r.require_row(UI_TEXT, row);
  for (int64_t row = 196; row <= 227; ++row) r.require_row(UI_TEXT, row);
  r.require_rows("1_帮助配表_Table", 16);
}

// Modules add to the same registry after the built-in needs, so their faults follow the built-in
// ones of the same kind. Nothing is removed here, so a module can add needs but not relax one.
Registry standard_registry(std::span<const ModuleNeeds> modules) {
  Registry r;
  add_model_needs(r);
  add_camp_needs(r);
  add_book_needs(r);
  for (ModuleNeeds add : modules) add(r);
  return r;
}

bool endpoint_allowed(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (url.empty()) return true;
  // The size test refuses the bare scheme, which is 8 characters long, and guarantees that index
  // 8, read next for the host, exists. The comparison respects case, so a scheme in capitals is
  // refused.
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  const char host = url[scheme.size()];
  // A separator straight after the scheme means that the host is empty. Blanks are looked for in
  // the whole text, so one at the very end is enough to refuse it.
  return host != '/' && host != '?' && host != '#' && host != ':' &&
         url.find_first_of(" \t\r\n") == std::string::npos;
}

void add_settings_needs(Registry& r, Files& files) {
  // The settings file is written by the build; without it the game uses
  // the device clock, so only a file that is there is checked.
  JsonFileError error;
  auto settings = read_json_file(files, files.data_path(SETTINGS_FILE), JsonShape::OBJECT, &error);
  std::optional<std::string> fault;
  if (!settings) {
    // A missing file is accepted, but a file that is there and cannot be read as an object is a
    // fault. An object without the endpoint key gives none, since both later branches need the key
    // to be found.
    if (!error.missing()) fault = error.reason;
  } else if (const Value* v = find(*settings, ENDPOINT_SETTING); v && !v->is_string()) {
    fault = std::string("\"") + ENDPOINT_SETTING + "\" is not text";
  } else if (v && !endpoint_allowed(v->get<std::string>())) {
    // The quest day is trusted only from a verified TLS answer.
    fault = std::string("\"") + ENDPOINT_SETTING + "\" must be empty or an https address, is \"" +
            v->get<std::string>() + "\"";
  }
  if (!fault) return;
  // The file is read while the registry is being built, but a fault can only be delivered when
  // check() runs. The text is copied into the lambda because the local variable is gone by then.
  r.add_check("project settings", [what = *fault](const DataTables&, Faults& out) { out.push_back({SETTINGS_FILE, what}); });
}

Registry shipped_registry(Files& files, std::span<const ModuleNeeds> modules) {
  Registry r = standard_registry(modules);
  add_settings_needs(r, files);
  NotificationCheck::add_needs(r, files);
  AudioContractCheck::add_needs(r, files);
  return r;
}

Faults check_shipped(Files& files, const DataTables& data, std::span<const ModuleNeeds> modules) {
  Registry r = shipped_registry(files, modules);
  // `data` was just loaded from these two, so they exist and parse already.
  std::erase_if(r.files, [](const std::string& name) { return name == TABLES_FILE || name == RULES_FILE; });
  // File faults go ahead of table and rule faults, so when both exist stop_error() builds its main
  // error from the file.
  Faults out = check_files(files, r);
  Faults more = check(data, r);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

Faults check(const DataTables& data, const Registry& registry) {
  Faults out;
  std::set<std::string> reported;
  for (const std::string& name : registry.tables) {
    // The name enters the set only when the table is missing, because the second test runs only
    // after the first holds. A table named by several needs thus gives one fault.
    if (!data.record(name) && reported.insert(name).second) table_fault(out, "table \"" + name + "\" is missing");
  }
  for (const auto& need : registry.rows) {
    if (!data.record(need.table)) continue;
    int64_t n = static_cast<int64_t>(data.table(need.table).size());
    // A negative maximum means no upper limit. A need of 1 to 21 met by 25 rows reads "has 25
    // rows, needs 1..21"; when both bounds are equal the text says "exactly".
    if (n < need.min_rows || (need.max_rows >= 0 && n > need.max_rows)) {
      std::string want = need.max_rows == need.min_rows ? "exactly " + std::to_string(need.min_rows)
                         : need.max_rows < 0         ? "at least " + std::to_string(need.min_rows)
                                                     : std::to_string(need.min_rows) + ".." + std::to_string(need.max_rows);
      table_fault(out, "table \"" + need.table + "\" has " + std::to_string(n) + " rows, needs " + want);
    }
  }
  for (const auto& need : registry.named_rows) {
    if (!data.record(need.table)) continue;
    // Needs count rows from 1 and the list from 0, so row 9 is read at index 8. A row with more
    // cells than needed passes; only a shorter one is reported.
    const Value* row = at(data.table(need.table), need.row - 1);
    if (!row) {
      table_fault(out, "table \"" + need.table + "\" row " + std::to_string(need.row) + " is missing");
    } else if (static_cast<int64_t>(row->size()) < need.columns) {
      table_fault(out, "table \"" + need.table + "\" row " + std::to_string(need.row) + " has " +
                           std::to_string(row->size()) + " cells, needs " + std::to_string(need.columns));
    }
  }
  for (const std::string& key : registry.positive_rules) {
    // A missing key and a bad value get different texts. Zero is refused along with the negatives,
    // since some of these rules serve as divisors.
    const Value* v = find(data.rules(), key);
    if (!v) {
      rules_fault(out, "\"" + key + "\" is missing");
    } else if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() <= 0) {
      rules_fault(out, "\"" + key + "\" is " + json::compact_text(*v).value_or("?") + ", must be a number above 0");
    }
  }
  for (const auto& floor : registry.rule_floors) {
    // The floor itself is allowed: with a minimum of 1, a value of 1 passes and 0.5 is reported.
    const Value* v = find(data.rules(), floor.key);
    if (!v) {
      rules_fault(out, "\"" + floor.key + "\" is missing");
    } else if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < floor.min) {
      rules_fault(out, "\"" + floor.key + "\" is " + json::compact_text(*v).value_or("?") + ", must be a number of at least " +
                           num(floor.min));
    }
  }
  for (const auto& bound : registry.constants) {
    double value = data.constant(bound.row);
    // Inside this loop the name `at` is this text and hides the look-up function used for the
    // named rows above.
    std::string at = std::string(CONSTANTS) + " constant " + std::to_string(bound.row) + " = " + num(value);
    // The negated test also catches a NaN, which a plain comparison with 0 would let pass. The
    // maximum below is inclusive: for a limit of 2, 2 passes and 2.5 is reported.
    if (bound.positive && !(value > 0)) table_fault(out, at + ", must be above 0");
    if (!bound.positive && value > bound.max) table_fault(out, at + ", must be at most " + num(bound.max));
  }
  // Runs even when faults were found above, so a custom check can meet a missing table or a short
  // row and has to cope with both.
  for (const auto& named : registry.checks) named.check(data, out);
  return out;
}

Faults check_files(Files& files, const Registry& registry) {
  Faults out;
  for (const std::string& name : registry.files) {
    JsonFileError why;
    if (!read_json_file(files, files.data_path(name), JsonShape::OBJECT, &why)) out.push_back({name, why.reason});
  }
  for (const std::string& name : registry.list_files) {
    JsonFileError why;
    if (!read_json_file(files, files.data_path(name), JsonShape::ARRAY, &why)) out.push_back({name, why.reason});
  }
  for (const auto& [name, check] : registry.optional_files) {
    JsonFileError why;
    auto content = read_json_file(files, files.data_path(name), JsonShape::OBJECT, &why);
    if (!content) {
      // Only absence is forgiven for an optional file. One that exists but is damaged or has the
      // wrong shape is reported, and its own check is skipped because there is no content to give
      // it.
      if (!why.missing()) out.push_back({name, why.reason});
      continue;
    }
    std::vector<std::string> faults;
    check(*content, faults);
    for (std::string& what : faults) out.push_back({name, std::move(what)});
  }
  return out;
}

std::string summary(const Faults& faults) {
  std::string s;
  for (const Fault& f : faults) s += f.text() + "\n";
  return s;
}

// Turns the collected faults into the one error that stops the start. The error itself is made
// from the first fault, while its log line carries the texts of all of them, so the order in which
// faults were added decides what the error names.
DataLoadError stop_error(const Faults& faults) {
  // With no faults the result is a default error, so a caller can pass in any list without testing
  // it first.
  if (faults.empty()) return {};
  DataLoadError e = data_load_error(faults.front().file, faults.front().what);
  Value line = Value::object();
  line["file"] = faults.front().file;
  Value all = Value::array();
  for (const Fault& f : faults) all.push_back(f.text());
  line["faults"] = all;
  // If the record cannot be written as text, an empty object takes its place, so the marker is
  // still logged and followed by valid JSON.
  e.log_line = "DATA_CHECK_FAILED " + json::compact_text(line).value_or("{}");
  return e;
}

}  // namespace tovel::DataCheck

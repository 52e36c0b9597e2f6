/*
 * Turns committed changes into numbered log entries and tracks how far they have been read. staged
 * maps an event to a notice id and its values, source renders that notice through the contract and
 * the text table, and add appends the text under the next id. load_definitions must have filled
 * the data first, otherwise notices render empty and only fallbacks and directly added texts reach
 * the log. Ids only grow, which lets a single read_id separate read entries from unread ones.
 */
#include "model/Messages.hpp"

#include <algorithm>
#include <utility>

#include "base/Json.hpp"
#include "base/Log.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"
#include "platform/Files.hpp"

namespace tovel::Messages {

namespace {

const char* const CONTRACT_TABLE = "3_签约配置表_Table";
const char* const DRINK_TABLE = "3_酒吧商品配置表_Table";
const char* const RUNE_TABLE = "1_符文配置表_Table";
const char* const TEAM_TABLE = "2_战队配置表_Table";

// An empty string also gives npos, so it counts as blank. Only ASCII whitespace is recognised; a
// full-width space counts as text.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

int64_t language(const RuntimeState& m) { return get_int(m.settings, "language", 1); }

// The defaults fit tables with Chinese in column 1 and English in column 2; the team table is read
// with 2 and 3 instead.
std::string localized(const RuntimeState& m, std::string_view table, int64_t row, int64_t chinese = 1,
                      int64_t english = 2) {
  return TextFormat::localized(m.data(), language(m), table, row, chinese, english);
}

// A name cell of a content table; a row that is not there names nothing.
std::string name_cell(const RuntimeState& m, std::string_view table, int64_t row) {
  const Value& cell = m.cell(table, row, 1);
  // Without this check the zero itself would be turned into text and put in the notice as a name.
  if (is_whole(cell) && as_int(cell) == 0) return "";
  return as_text(cell);
}

// Counts in details may come as a number or as the list itself.
int64_t count_of(const Value& v) { return v.is_array() ? static_cast<int64_t>(v.size()) : as_int(v); }

// The Part's own "%s" markers, filled in order by plain substitution.
std::string fill_text_markers(std::string text, std::initializer_list<std::string> values) {
  size_t from = 0;
  for (const std::string& v : values) {
    size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, v);
    // Searching resumes after the inserted value, so a marker inside a value is left alone: "%s,
    // %s" with "a%s" and "b" gives "a%s, b".
    from = at + v.size();
  }
  return text;
}

// Item names come from the gear rules (through the world); a bare model
// names the item table's row.
std::string template_name(const RuntimeState& m, int64_t row) {
  // Both the rules and the single hook may be unset, so each is tested before the call.
  if (const ModelRules* r = m.model_rules(); r && r->template_name) return r->template_name(m, row);
  return as_text(m.cell("3_道具配置表_Table", row, 1));
}

std::string display_name(const RuntimeState& m, const Value& item) {
  if (const ModelRules* r = m.model_rules(); r && r->item_name) return r->item_name(m, item);
  return get_text(item, "name");
}


// Plain words for a notice that cannot be rendered, so that a change the
// player made is never missing from the log.
bool was_running(const Value& before, std::string_view key) {
  // Looks at the snapshot; staged pairs it with the live state so that a finish is logged only in
  // the commit that goes from running to finished.
  return get_text(get_object(before, key), "state") == "running";
}

}  // namespace

int64_t outcome_notice(const Value& run) {
  const std::string reason = get_text(run, "reason");
  if (reason == "retreat") return 6;
  if (reason == "timeout") return 21;
  if (reason == "victory") return 2;
  if (reason == "completed") return 125;
  // A reason not listed gives 0, which staged takes as no notice.
  if (reason != "defeated") return 0;
  const Value& log = get_array(run, "log");
  // Read from the end, so the latest of the two kinds decides: downed then fled gives 48, fled
  // then downed gives 1. A log with neither also gives 1.
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    const std::string kind = get_text(*it, "kind");
    if (kind == "fled") return 48;
    if (kind == "downed") return 1;
  }
  return 1;
}

// ------------------------------------------------------------ the log record

void initialize(RuntimeState& m) {
  // A filled log returns at once, which is why the other functions can call this freely before
  // touching it.
  if (m.messages.is_object() && !m.messages.empty()) return;
  Value log = {{"next_id", 1}, {"read_id", 0}, {"entries", Value::array()}};
  int64_t next = 1;
  for (const Value& row : m.saved_table(LEGACY_TABLE)) {
    std::string text = as_text(get(row, 0));
    if (blank(text)) continue;
    log["entries"].push_back(
        {{"id", next}, {"time", 0}, {"text", text}, {"source_id", 0}, {"uid", 0}, {"kind", "legacy"}});
    // Blank rows use up no id: three rows with a blank middle one become ids 1 and 2, and next_id
    // ends at 3. With read_id at 0, all of them start unread.
    ++next;
  }
  log["next_id"] = next;
  m.messages = std::move(log);
}

void project(RuntimeState& m) {
  initialize(m);
  // Written in place: a snapshot projects it every time, and most rows
  // stand as the last one left them.
  const Value& entries = get_array(m.messages, "entries");
  Value& rows = m.saved_table_mut(LEGACY_TABLE);
  auto& list = rows.get_ref<Value::array_t&>();
  // Matches the table's length to the log so that row i belongs to entry i; rows left from a
  // longer log are cut off.
  list.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    Value& row = list[i];
    const Value::array_t* cells = row.get_ptr<const Value::array_t*>();
    // A row is kept only if it is exactly one string cell equal to the entry's text; anything else
    // is rebuilt below.
    if (cells && cells->size() == 1 && (*cells)[0].is_string() &&
        text_is(entries[i], "text", (*cells)[0].get_ref<const std::string&>())) {
      continue;
    }
    row = Value::array({get_text(entries[i], "text")});
  }
}

void restore(RuntimeState& m) {
  initialize(m);
  for (const char* key : {"next_id", "read_id"}) {
    // Converts a field only where it exists, so a missing one is not created here.
    if (Value* v = find(m.messages, key)) *v = as_int(*v);
  }
  if (Value* entries = find(m.messages, "entries"); entries && entries->is_array()) {
    for (Value& e : *entries) {
      for (const char* key : {"id", "time", "source_id", "uid"}) {
        if (Value* v = find(e, key)) *v = as_int(*v);
      }
    }
  }
}

// ------------------------------------------------------------ the contract

bool load_definitions(Files& files, DataTables& data, std::string* error) {
  // Cleared before reading, so a failed reload drops the earlier contract instead of leaving it in
  // force.
  data.set_notifications(Value::object());
  const std::string path = files.data_path(CONTRACT_FILE);
  JsonFileError failure;
  std::string why;
  auto parsed = read_json_file(files, path, JsonShape::OBJECT, &failure);
  if (!parsed) {
    why = failure.reason;
  } else if (!get(*parsed, "entries").is_object()) {
    why = "no \"entries\" object";
  } else {
    data.set_notifications(get(*parsed, "entries"));
    return true;
  }
  log_line("NOTIFICATION_CONTRACT_REFUSED " + path + ": " + why);
  if (error) *error = path + ": " + why;
  return false;
}

Value definitions_of(const Value& contract) {
  const Value& entries = get(contract, "entries");
  return entries.is_object() ? entries : Value::object();
}

const Value& definitions(const RuntimeState& m) { return m.data().notifications(); }

// Entries are keyed by text, so notice 37 is looked up as "37".
const Value& definition(const RuntimeState& m, int64_t id) { return get(definitions(m), std::to_string(id)); }

double duration(const RuntimeState& m, int64_t id, double fallback) {
  const Value& entry = definition(m, id);
  const Value& d = get(entry, "duration");
  // An entry whose duration is missing or not a number gets the fallback too.
  return is_number(d) ? as_real(d) : fallback;
}

std::string render(RuntimeState& m, int64_t id, const Value& values, std::string_view text_override) {
  const Value& entry = definition(m, id);
  // Tested before the override, so a disabled or retired notice stays empty even when the caller
  // supplies its own text.
  if (!entry.is_object() || !get_bool(entry, "enabled") || id == RETIRED_NOTICE) return "";
  if (!text_override.empty()) return std::string(text_override);
  for (const Value& variant : get_array(entry, "texts")) {
    int64_t row = get_int(variant, "row");
    // The first enabled variant with a nonzero row settles the result; if its text keeps an
    // unfilled marker, later variants are not tried.
    if (!get_bool(variant, "enabled") || row == 0) continue;
    // Only the placeholder rules fill a row; its text is never a format.
    std::string text = TextFormat::replace_values_from(localized(m, TEXT_TABLE, row), values);
    if (text.find("%d") != std::string::npos || text.find("%s") != std::string::npos) return "";
    return text;
  }
  return "";
}

// ------------------------------------------------------------ appending

bool add(RuntimeState& m, const std::string& text, int64_t source_id, int64_t uid, const std::string& kind,
         int64_t stamp) {
  if (blank(text)) return false;
  initialize(m);
  Value& log = m.messages;
  // The floor of 1 matters because read_id starts at 0: an entry with id 0 would never count as
  // unread.
  int64_t id = std::max<int64_t>(1, get_int(log, "next_id", 1));
  if (!get(log, "entries").is_array()) log["entries"] = Value::array();
  Value& entries = log["entries"];
  entries.push_back({{"id", id},
                     {"time", stamp >= 0 ? stamp : m.clock().unix_seconds()},
                     {"text", text},
                     {"source_id", source_id},
                     {"uid", uid},
                     {"kind", kind}});
  log["next_id"] = id + 1;
  // Cuts from the front, oldest first: 1003 entries lose the first 3. next_id is not lowered, so
  // ids are not reused and read_id stays meaningful.
  if (entries.size() > LIMIT) entries.erase(entries.begin(), entries.begin() + (entries.size() - LIMIT));
  return true;
}

bool source(RuntimeState& m, int64_t id, const Value& values, int64_t uid, const std::string& fallback,
            const std::string& kind) {
  std::string text = render(m, id, values);
  if (blank(text)) text = fallback;
  return add(m, text, id, uid, kind);
}

std::string old_name(const Value& before, int64_t uid) {
  // Searches the snapshot because a member who has just left may no longer be in the live model.
  for (const Value& member : get_array(before, "members")) {
    if (get_int(member, "uid") == uid) return get_text(member, "name");
  }
  return "人物";
}

std::string item_name(const RuntimeState& m, const Value& before, int64_t iid) {
  for (const Value& item : m.inventory_of(before)) {
    if (get_int(item, "iid") == iid) return display_name(m, item);
  }
  return "装备";
}

// ------------------------------------------------------------ commit observer

void staged(RuntimeState& m, const Value& before, const std::string& event, const Value& details) {
  initialize(m);
  // A "uid" key wins whenever it is present, even with the value 0; "member" is read only in its
  // absence.
  const int64_t uid = has(details, "uid") ? get_int(details, "uid") : get_int(details, "member");
  auto name_list = [](const std::string& v) { return Value::array({v}); };

  // At most one branch of this chain runs. An event without a branch adds nothing here but still
  // reaches the level and finish checks below.
  if (event == "contract") {
    std::string name = name_cell(m, CONTRACT_TABLE, get_int(details, "row"));
    source(m, 37, name_list(name), 0);
  } else if (event == "stock") {
    std::string name = name_cell(m, DRINK_TABLE, get_int(details, "row"));
    source(m, 34, name_list(name), 0);
  } else if (event == "unstock") {
    std::string name = name_cell(m, DRINK_TABLE, get_int(details, "row"));
    source(m, 36, name_list(name), 0);
  } else if (event == "expand") {
    source(m, 31, Value::array(), 0);
  } else if (event == "recruit") {
    // Reads the live model, unlike the departure branches, since a new recruit is not in the
    // snapshot yet.
    Value member = m.member_by_uid(uid);
    std::string name = member.empty() ? "勇者" : get_text(member, "name");
    source(m, 29, name_list(name), uid);
  } else if (event == "staff_dismiss" || event == "teacher_departure") {
    source(m, 14, name_list(old_name(before, uid)), uid, get_text(details, "name", "教官") + "离开了队伍");
  } else if (event == "dispatch_send") {
    std::string name = old_name(before, uid);
    source(m, 3, name_list(name), uid);
  } else if (event == "equip") {
    std::string name = item_name(m, before, get_int(details, "item"));
    source(m, 59, name_list(name), uid);
  } else if (event == "unequip") {
    source(m, 57, Value::array(), uid);
  } else if (event == "tactics") {
    source(m, 50, Value::array(), uid);
  } else if (event == "rune_delete") {
    std::string name = name_cell(m, RUNE_TABLE, get_int(details, "rune"));
    source(m, 70, name_list(name), 0);
  } else if (event == "shop_purchase") {
    // Bypasses source, so the entry has source_id 0, and an empty rendering adds nothing because
    // add refuses blank text.
    add(m, render(m, 51), 0, uid, "purchase");
  } else if (event == "shop_refresh") {
    source(m, 130, Value::array(), 0);
  } else if (event == "item_sale") {
    std::string gold = TextFormat::gold(get(details, "gold"));
    source(m, 54, name_list(gold), uid, "出售道具获得 " + gold + " G", "sale");
  } else if (event == "exam_apply") {
    add(m, "许可证考核已开放，随时可以开始。", 22, uid);
  } else if (event == "quests_generate") {
    // The first batch is generated silently; only later ones are announced.
    if (get_int(details, "batch") > 1) source(m, 64, Value::array(), 0);
  } else if (event == "music") {
    if (m.music < 0) {
      source(m, 39, Value::array(), 0);
    } else {
      source(m, 38, Value::array(), 0);
    }
  } else if (event == "training_start") {
    source(m, 5, Value::array(), 0);
  } else if (event == "training_stop") {
    source(m, 7, Value::array(), 0);
  } else if (event == "mixer_result") {
    if (!get_bool(details, "quiet")) {
      std::string name = template_name(m, get_int(details, "target"));
      if (get_bool(details, "success")) {
        source(m, 115, name_list(name), 0);
      } else {
        source(m, 132, name_list(name), 0);
      }
    }
  } else if (event == "letter_claim") {
    add(m,
        fill_text_markers("领取前线来信：金币 %s G，经验 %s",
                          {TextFormat::number(get(details, "gold")), TextFormat::number(get(details, "xp"))}),
        0, uid, "letter");
  } else if (event == "loot_mail_claim") {
    add(m, TextFormat::replace_values("领取邮件战利品 %d 件", {count_of(get(details, "items"))}), 0, uid, "loot");
  } else if (event == "dungeon_ack") {
    int64_t mailed = count_of(get(details, "mailed"));
    if (mailed > 0) {
      add(m, TextFormat::replace_values("战利品 %d 件已补寄到邮箱，7 天内可领取", {mailed}), 0, uid, "loot");
    }
  } else if (event == "offline_claim") {
    int64_t items = count_of(get(details, "items"));
    if (items > 0) add(m, TextFormat::replace_values("领取探险物资 %d 件", {items}), 0, uid, "loot");
  }

  // Team levels reached in this commit, lowest first.
  const int64_t gained = get_int(details, "team_levels_gained");
  // Reaching level 5 with 2 gained starts at 5 - 2 + 1 = 4 and logs levels 4 and 5. The lower
  // bound of 1 keeps an oversized gain from asking for row 0 or below.
  for (int64_t level = std::max<int64_t>(1, m.team_level - gained + 1); gained > 0 && level <= m.team_level; ++level) {
    std::string title = localized(m, TEAM_TABLE, level, 2, 3);
    source(m, 68, name_list(title), 0);
  }
  // A stop by hand has already logged notice 7 above, so it must not add the finish notice as
  // well.
  if (was_running(before, "training") && get_text(m.training, "state") == "finished" && event != "training_stop") {
    source(m, 12, Value::array(), 0);
  }
  if (was_running(before, "dungeon") && get_text(m.dungeon, "state") == "finished") {
    int64_t notice = outcome_notice(m.dungeon);
    if (notice > 0) source(m, notice, Value::array(), 0);
  }
}

// ------------------------------------------------------------ reading

int64_t unread(RuntimeState& m) {
  initialize(m);
  const int64_t read = get_int(m.messages, "read_id");
  int64_t n = 0;
  for (const Value& e : get_array(m.messages, "entries")) {
    // Counting by id rather than position stays right after add has trimmed old entries.
    if (get_int(e, "id") > read) ++n;
  }
  return n;
}

bool mark_read(RuntimeState& m, int64_t through) {
  initialize(m);
  const int64_t newest = get_int(m.messages, "next_id", 1) - 1;
  // With next_id 21 and through 50 the target is 20, so entries added later still count as unread.
  // A target at or below read_id returns early, and the mark never moves back.
  const int64_t target = std::min(through, newest);
  if (target <= get_int(m.messages, "read_id")) return true;
  Value before = m.snapshot();
  m.messages["read_id"] = target;
  // The commit carries the capped target, not the number the caller asked for.
  return m.commit(before, "messages_read", {{"through", target}});
}

int64_t error_notice(std::string_view value) {
  for (const ErrorNotice& e : ERROR_NOTICES) {
    // The whole text must match, so a message with anything added to it gives 0.
    if (value == e.message) return e.id;
  }
  return 0;
}

}  // namespace tovel::Messages

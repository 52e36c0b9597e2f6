#include "model/NotificationCheck.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "base/Json.hpp"
#include "base/NumberText.hpp"
#include "model/DataTables.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "platform/Files.hpp"

namespace tovel::NotificationCheck {

namespace {

const char* const AUDIO_FILE = "audio_contract.json";
const char* const ITEM_TABLE = "3_道具配置表_Table";
constexpr int64_t ITEM_NOTICE_COLUMN = 26;

// Every notification the game's screens, rules and log name.
constexpr Use USES[] = {
    {1, 0},   {2, 0},   {3, 1},   {4, 1},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {12, 0},
    {13, 0},  {14, 1},  {15, 1},  {16, 2},  {17, 1},  {18, 1},  {19, 1},  {20, 1},  {21, 0},  {22, 0},
    {23, 0},  {24, 0},  {25, 0},  {26, 0},  {27, 0},  {28, 0},  {29, 1},  {30, 0},  {31, 0},  {32, 0},
    {33, 0},  {34, 1},  {35, 1},  {36, 1},  {37, 1},  {38, 0},  {39, 0},  {40, 1},  {41, 1},  {45, 1},
    {47, 1},  {48, 0},  {49, 1},  {50, 0},  {51, 0},  {54, 1},  {55, 0},  {56, 0},  {57, 0},  {59, 1},
    {62, 0},  {63, 0},  {64, 0},  {65, 0},  {68, 1},  {69, 0},  {70, 1},  {71, 1},  {72, 0},  {73, 1},
    {74, 0},  {75, 0},  {84, 1},  {85, 0},  {86, 0},  {87, 0},  {88, 1},  {89, 0},  {90, 1},  {91, 0},
    {99, 0},  {101, 0}, {102, 0}, {103, 0}, {104, 0}, {106, 0}, {107, 0}, {108, 0}, {109, 0}, {110, 0},
    {111, 0}, {112, 0}, {113, 0}, {114, 0}, {115, 1}, {118, 0}, {120, 0}, {121, 0}, {124, 1}, {125, 0},
    {129, 0}, {130, 0}, {132, 1},
};
constexpr int64_t SOUNDED[] = {2, 30, 31, 63};
// Whose log text is fixed by the game: only the sound comes from the entry.
constexpr int64_t SOUND_ONLY = 22;

std::string where(int64_t id) { return "notification " + std::to_string(id) + ": "; }

// Item types whose use shows the notice their row names in column 26, and
// the values it gets: resources pass the amount gained. The other usable
// types show fixed notices of their own.
struct ItemBanner {
  int64_t type;
  int64_t values;
};
constexpr ItemBanner ITEM_BANNERS[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {9, 0}, {10, 0}, {19, 1}, {20, 0}};

size_t count(const std::string& text, std::string_view marker) {
  size_t n = 0;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) ++n;
  return n;
}

// An audio element as an event id; texts count when they are whole decimals.
std::optional<int64_t> event_id(const Value& v) {
  if (is_whole(v)) return as_int(v);
  if (is_text(v)) return parse_int_strict(v.get_ref<const std::string&>());
  return std::nullopt;
}

void check_entry(int64_t id, const Value& entry, const Value& events, const DataTables& tables, int64_t values,
                 std::vector<std::string>& out) {
  const std::string at = where(id);
  if (!entry.is_object()) {
    out.push_back(at + "the entry is not an object");
    return;
  }
  if (!get(entry, "enabled").is_boolean()) out.push_back(at + "\"enabled\" must be true or false");
  const Value& duration = get(entry, "duration");
  if (!is_number(duration) || !std::isfinite(as_real(duration)) || as_real(duration) <= 0) {
    out.push_back(at + "\"duration\" must be a number of seconds above 0");
  }
  const Value& texts = get(entry, "texts");
  if (!texts.is_array()) out.push_back(at + "\"texts\" must be a list");
  const Value* first = nullptr;
  for (const Value& variant : get_array(entry, "texts")) {
    if (!variant.is_object() || !get(variant, "enabled").is_boolean() || !is_whole(get(variant, "row"))) {
      out.push_back(at + "every text variant needs \"enabled\" (true or false) and a whole \"row\"");
      continue;
    }
    if (!first && get_bool(variant, "enabled") && get_int(variant, "row") != 0) first = &variant;
  }
  const Value& audio = get(entry, "audio");
  if (!audio.is_array()) out.push_back(at + "\"audio\" must be a list (empty for a silent notice)");
  for (const Value& element : get_array(entry, "audio")) {
    auto event = event_id(element);
    if (!event) {
      out.push_back(at + "audio element " + json::compact_text(element).value_or("?") + " is not an event id");
    } else if (!has(events, std::to_string(*event))) {
      out.push_back(at + "audio event " + std::to_string(*event) + " is not in the audio contract");
    }
  }

  // Only notices the game renders need a usable text.
  if (values < 0 || id == Messages::RETIRED_NOTICE || id == SOUND_ONLY) return;
  if (!get_bool(entry, "enabled")) {
    out.push_back(at + "is used by the game but disabled");
    return;
  }
  if (!first) {
    out.push_back(at + "has no enabled text variant with a row");
    return;
  }
  const int64_t row = get_int(*first, "row");
  const std::string text = TextFormat::localized(tables, 1, Messages::TEXT_TABLE, row);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    out.push_back(at + "row " + std::to_string(row) + " of " + Messages::TEXT_TABLE + " is empty or missing");
    return;
  }
  if (text.find("%s") != std::string::npos) out.push_back(at + "its text holds \"%s\", which never fills");
  if (static_cast<int64_t>(count(text, "%d")) > values) {
    out.push_back(at + "its text needs " + std::to_string(count(text, "%d")) + " values but gets " +
                  std::to_string(values));
  }
}

}  // namespace

std::span<const Use> uses() { return USES; }
std::span<const int64_t> sounded() { return SOUNDED; }

std::vector<std::string> check(const Value& contract, const Value& audio_contract, const DataTables& tables) {
  std::vector<std::string> out;
  const Value& entries = get(contract, "entries");
  if (!entries.is_object()) {
    out.push_back("the notification contract has no \"entries\" object");
    return out;
  }
  const Value& events = get(audio_contract, "global_events");
  if (!events.is_object()) out.push_back("the audio contract has no \"global_events\" object");

  auto present = [&](int64_t id) { return has(entries, std::to_string(id)); };
  // Items name the notice shown after their use; a carried item (type 18)
  // holds its supply kind in that column instead. A notice shared by
  // several items must fit the one that fills the fewest values.
  std::map<int64_t, int64_t> item_values;
  const Value& items = tables.table(ITEM_TABLE);
  for (size_t i = 0; i < items.size(); ++i) {
    const int64_t type = to_int(cell_number(get(items[i], 6)));
    if (type == 18) continue;
    const int64_t id = to_int(cell_number(get(items[i], ITEM_NOTICE_COLUMN - 1)));
    const std::string row = "item row " + std::to_string(i + 1);
    auto banner = std::find_if(std::begin(ITEM_BANNERS), std::end(ITEM_BANNERS),
                               [&](const ItemBanner& b) { return b.type == type; });
    if (id <= 0) {
      if (banner != std::end(ITEM_BANNERS)) {
        out.push_back(row + " (type " + std::to_string(type) + "): its use shows a notice, but column " +
                      std::to_string(ITEM_NOTICE_COLUMN) + " names none");
      }
      continue;
    }
    if (!present(id)) {
      out.push_back(where(id) + row + " names it but it is missing");
      continue;
    }
    if (banner == std::end(ITEM_BANNERS)) continue;
    if (id == Messages::RETIRED_NOTICE || id == SOUND_ONLY) {
      out.push_back(where(id) + row + " shows it after use, but it never renders");
      continue;
    }
    auto [at, fresh] = item_values.emplace(id, banner->values);
    if (!fresh) at->second = std::min(at->second, banner->values);
  }

  for (const auto& [key, entry] : entries.items()) {
    auto id = parse_int_strict(key);
    if (!id || *id <= 0) {
      out.push_back("notification key \"" + key + "\" is not a positive whole number");
      continue;
    }
    auto use = std::find_if(std::begin(USES), std::end(USES), [&](const Use& u) { return u.id == *id; });
    int64_t values = use == std::end(USES) ? -1 : use->values;
    if (auto item = item_values.find(*id); item != item_values.end())
      values = values < 0 ? item->second : std::min(values, item->second);
    check_entry(*id, entry, events, tables, values, out);
  }

  for (const Use& use : USES) {
    if (!present(use.id)) out.push_back(where(use.id) + "the game uses it but the contract has no entry");
  }
  for (const Messages::ErrorNotice& e : Messages::ERROR_NOTICES) {
    if (!present(e.id)) out.push_back(where(e.id) + "the failure \"" + e.message + "\" maps to it but it is missing");
  }
  for (int64_t id : SOUNDED) {
    if (present(id) && get_array(get(entries, std::to_string(id)), "audio").empty()) {
      out.push_back(where(id) + "audio plays it by id, so its sound list must not be empty");
    }
  }
  return out;
}

std::vector<std::string> check_files(Files& files, const DataTables& tables) {
  std::vector<std::string> out;
  auto read = [&](const char* name) -> Value {
    JsonFileError why;
    auto parsed = read_json_file(files, files.data_path(name), JsonShape::OBJECT, &why);
    if (!parsed) {
      out.push_back(why.text());
      return Value::object();
    }
    return *parsed;
  };
  Value contract = read(Messages::CONTRACT_FILE);
  Value audio = read(AUDIO_FILE);
  if (!out.empty()) return out;
  return check(contract, audio, tables);
}

void add_needs(DataCheck::Registry& registry, Files& files) {
  registry.require_file(Messages::CONTRACT_FILE);
  registry.require_file(AUDIO_FILE);
  auto read = [&](const char* name) {
    auto parsed = read_json_file(files, files.data_path(name));
    return parsed ? *parsed : Value();
  };
  Value contract = read(Messages::CONTRACT_FILE);
  Value audio = read(AUDIO_FILE);
  registry.add_check("notification contract", [contract, audio](const DataTables& tables, DataCheck::Faults& out) {
    // A file that cannot be read is already a fault of check_files.
    if (contract.is_null() || audio.is_null()) return;
    for (std::string& problem : check(contract, audio, tables)) out.push_back({Messages::CONTRACT_FILE, problem});
  });
}

}  // namespace tovel::NotificationCheck

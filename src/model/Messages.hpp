#pragma once
// The player's message log (the model's `messages`): numbered, time-stamped
// entries made from committed changes, and the numbered notifications of
// data/notification_contract.json rendered from "1_提示文本表_Table".
// Stateless: the contract is read with the tables into the model's data.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Value.hpp"

namespace tovel {
class DataTables;
class Files;
class RuntimeState;
}  // namespace tovel

namespace tovel::Messages {

inline constexpr size_t LIMIT = 1000;
inline constexpr const char* CONTRACT_FILE = "notification_contract.json";
inline constexpr const char* TEXT_TABLE = "1_提示文本表_Table";
inline constexpr const char* LEGACY_TABLE = "保存_消息记录表_Table";
// Notification 28 is never shown, whatever the contract says.
inline constexpr int64_t RETIRED_NOTICE = 28;

// Makes sure the log record exists, seeding it from the legacy message table.
void initialize(RuntimeState& m);
// Writes the log's texts into "保存_消息记录表_Table" (snapshot).
void project(RuntimeState& m);
// After apply: the log's numbers become integers again.
void restore(RuntimeState& m);

// ---- the notification contract ----
// Reads the contract from the data folder into `data` (at start-up, with
// the tables); false with a message when it is missing or not an object
// with an "entries" object. On failure the entries are empty, so every
// notice renders "".
bool load_definitions(Files& files, DataTables& data, std::string* error = nullptr);
// The contract's "entries" from a contract record (tests, the preview model).
Value definitions_of(const Value& contract);
// The model's contract entries.
const Value& definitions(const RuntimeState& m);
// One entry, or null.
const Value& definition(const RuntimeState& m, int64_t id);
// The notice's display time in seconds; `fallback` without an entry.
double duration(const RuntimeState& m, int64_t id, double fallback = 3.0);

// The text of notification `id` with `values` filled in, or "" when it is
// missing, disabled, retired or still has an unfilled marker. A non-empty
// `text_override` replaces the table text of an enabled notice.
std::string render(RuntimeState& m, int64_t id, const Value& values = Value::array(),
                   std::string_view text_override = {});

// ---- appending ----
// Appends an entry unless `text` is blank; `stamp` 0 or above replaces the
// current time. True when something was appended.
bool add(RuntimeState& m, const std::string& text, int64_t source_id = 0, int64_t uid = 0,
         const std::string& kind = "event", int64_t stamp = -1);
// Appends notification `id` rendered with `values`, or `fallback` when it
// renders empty; source_id is `id` either way. Nothing when both are empty.
bool source(RuntimeState& m, int64_t id, const Value& values = Value::array(), int64_t uid = 0,
            const std::string& fallback = {}, const std::string& kind = "event");

// Name of member `uid` in a snapshot, or "人物".
std::string old_name(const Value& before, int64_t uid);
// Display name of item `iid` in the snapshot's inventory, or "装备".
std::string item_name(const RuntimeState& m, const Value& before, int64_t iid);

// The commit observer: adds the event's messages. Never commits.
void staged(RuntimeState& m, const Value& before, const std::string& event, const Value& details);

// ---- reading ----
int64_t unread(RuntimeState& m);
// Marks entries read up to `through` (capped at the newest) with a
// "messages_read" commit; true without a commit when nothing changes.
bool mark_read(RuntimeState& m, int64_t through);

// Failure messages of the model that have a notification of their own.
struct ErrorNotice {
  const char* message;
  int64_t id;
};
inline constexpr ErrorNotice ERROR_NOTICES[] = {
    {"金币不足", 26},
    {"勇者徽章不足", 23},
    {"仓库已满", 55},
    {"训练次数已用完", 8},
    {"许可证已达到最高级", 24},
    {"教官人数已满", 33},
    {"勇者编制已满，教官席位不能由勇者占用", 32},
    {"请先安装唱片机", 108},
    {"混合器最多放入8件物品", 112},
    {"请先领取混合结果", 113},
    {"需要先安装晶石分析装置，才能选择灯光颜色", 99},
};
// Notification id of a model failure message that has one, else 0.
int64_t error_notice(std::string_view value);
// The notice of a finished run, by how it ended (a defeat reads the log for a flight).
int64_t outcome_notice(const Value& run);

}  // namespace tovel::Messages

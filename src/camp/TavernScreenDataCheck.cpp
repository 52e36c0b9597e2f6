/*
 * Registers with the data check the rows the tavern screens read and two checks over the loaded
 * tables. add_needs is the single way in: it names the needed rows and columns, then hands over
 * check_room and check_texts. Both checks append to the caller's fault list and carry on after a
 * bad cell, so one run can report several problems. Each message names the table, row or notice
 * concerned, so the data can be corrected without a debugger.
 */
#include "camp/TavernScreenDataCheck.hpp"

#include <string>

#include "base/NumberText.hpp"

namespace tovel::TavernScreenDataCheck {
namespace {

using DataCheck::Faults;

void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }

std::string at(const char* table, int64_t row, int64_t column) {
  return std::string(table) + " row " + std::to_string(row) + " column " + std::to_string(column);
}

// The sign and the speaker of every level stand in the room.
void check_room(const DataTables& d, Faults& out) {
  // Each level owns a pair of columns, x in 2 * level - 1 and y in 2 * level, so level 3 reads
  // columns 5 and 6. Only x is checked for the sign.
  for (int64_t level = 1; level <= LEVELS; ++level) {
    const double sign = d.number(COORDINATES, SIGN_ROW, 2 * level - 1);
    // The range is negated rather than turned round so that NaN fails as well. With 52 to either
    // side, x may run from 52 to 698.
    if (!(sign - 52 >= 0 && sign + 52 <= 750)) {
      fault(out, at(COORDINATES, SIGN_ROW, 2 * level - 1) + ": sign x " + format_shortest(sign) + " is off the room");
    }
    const double speaker = d.number(COORDINATES, SPEAKER_ROW, 2 * level - 1);
    // The table's y becomes a bottom edge measured from 1368: y 1000 gives bottom 368. With the 80
    // of height, y may run from 34 (bottom 1334) to 1288 (bottom 80).
    const double bottom = 1368 - d.number(COORDINATES, SPEAKER_ROW, 2 * level);
    if (!(speaker - 32 >= 0 && speaker + 32 <= 750 && bottom - 80 >= 0 && bottom <= 1334)) {
      fault(out, at(COORDINATES, SPEAKER_ROW, 2 * level - 1) + ": the speaker at x " + format_shortest(speaker) +
                     ", bottom " + format_shortest(bottom) + " is off the room");
    }
  }
  const Value& levels = d.table(TAVERN_LEVELS);
  for (int64_t row = 1; row <= static_cast<int64_t>(levels.size()); ++row) {
    const double limit = d.number(TAVERN_LEVELS, row, 5);
    // A limit of 20 passes and 21 is reported.
    if (limit > MAX_GUESTS) {
      fault(out, at(TAVERN_LEVELS, row, 5) + ": a guest limit of " + format_shortest(limit) + " is more than the " +
                     std::to_string(MAX_GUESTS) + " selection dots");
    }
  }
}

void check_texts(const DataTables& d, Faults& out) {
  struct Text {
    const char* table;
    int64_t row;
  };
  static constexpr const char* UI = "1_翻译文本表_Table";
  static constexpr const char* PROMPTS = "1_提示文本表_Table";
  static constexpr Text TEXTS[] = {
      {UI, 8},   {UI, 14},  {UI, 16},  {UI, 17},  {UI, 18},  {UI, 20},  {UI, 21},  {UI, 22},  {UI, 23},
      {UI, 24},  {UI, 33},  {UI, 34},  {UI, 45},  {UI, 48},  {UI, 49},  {UI, 50},  {UI, 51},  {UI, 52},
      {UI, 57},  {UI, 68},  {UI, 81},  {UI, 89},  {UI, 103}, {UI, 104}, {UI, 109}, {UI, 110}, {UI, 111},
      {UI, 112}, {UI, 113}, {UI, 114}, {UI, 116}, {UI, 117}, {UI, 119}, {UI, 120}, {UI, 121}, {UI, 122},
      {UI, 123}, {UI, 138}, {UI, 170}, {UI, 171}, {UI, 230}, {UI, 237}, {UI, 242}, {UI, 243}, {UI, 249},
      {UI, 250}, {PROMPTS, 38}, {PROMPTS, 39}, {PROMPTS, 57}, {PROMPTS, 58}, {PROMPTS, 197}, {PROMPTS, 198},
  };
  for (const Text& t : TEXTS) {
    if (as_text(d.cell(t.table, t.row, 1)).empty()) {
      fault(out, std::string(t.table) + " row " + std::to_string(t.row) + ": the tavern screens' text is empty");
    }
  }
  for (int64_t topic = 1; topic <= HELP_TOPICS; ++topic) {
    if (as_text(d.cell(HELP, topic, 1)).empty() || as_text(d.cell(HELP, topic, 5)).empty()) {
      fault(out, std::string(HELP) + " row " + std::to_string(topic) + ": help topic without its title or text");
    }
  }
  const Value& notices = d.notifications();
  for (int64_t id : {23, 26, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 45, 55, 130}) {
    // Data without a notification contract skips this test; otherwise all sixteen ids would be
    // reported as missing.
    if (!notices.empty() && !has(notices, std::to_string(id))) {
      fault(out, "notice " + std::to_string(id) + " of the tavern screens is not in the notification contract");
    }
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  // The last argument is the highest column check_room reads in that row: 19 for the signs, which
  // need only x, and 20 for the speakers, which need x and y.
  r.require_row(COORDINATES, SIGN_ROW, 2 * LEVELS - 1);
  r.require_row(COORDINATES, SPEAKER_ROW, 2 * LEVELS);
  for (int64_t row = FIRST_CHIP_ROW; row < FIRST_CHIP_ROW + CHIPS; ++row) r.require_row(COORDINATES, row, 4);
  r.require_rows(HELP, HELP_TOPICS);
  r.add_check("tavern room", check_room);
  r.add_check("tavern screen texts", check_texts);
}

}  // namespace tovel::TavernScreenDataCheck

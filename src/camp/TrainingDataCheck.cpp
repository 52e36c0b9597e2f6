/*
 * Checks the training tables and the visual contract for values the training floor can't work
 * with. add_needs registers three independent checks: lengths, speeds and frame counts, the width
 * of the floor, and the auxiliary effects. None changes the data; each appends faults and goes on
 * to the next row. Most comparisons are written as a negated requirement, so that a NaN cell, for
 * which every ordering is false, is reported too.
 */
#include "camp/TrainingDataCheck.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/NumberText.hpp"
#include "camp/TrainingMotion.hpp"
#include "model/DataCheck.hpp"

namespace tovel::TrainingDataCheck {

namespace {

using DataCheck::Faults;

constexpr const char* RUNES = "1_符文配置表_Table";
constexpr const char* TEACHER_TRAITS = "2_教官特性配置表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";

std::string num(double d) { return format_shortest(d); }
void fault(Faults& out, std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); }
int64_t rows(const DataTables& d, const char* table) { return static_cast<int64_t>(d.table(table).size()); }
std::string at(const char* table, int64_t row) { return std::string(table) + " row " + std::to_string(row); }
// The finite test is needed because infinity equals its own floor.
bool whole(double v) { return std::isfinite(v) && v == std::floor(v); }

void check_values(const DataTables& d, Faults& out) {
  if (!(d.constant(3) > 0)) fault(out, "constant 3 (training seconds) is " + num(d.constant(3)) + ", needs above 0");
  for (int64_t r = 1; r <= rows(d, RUNES); ++r) {
    if (!(d.number(RUNES, r, 41) >= 0)) fault(out, at(RUNES, r) + ": column 41 (training seconds) is below 0");
  }
  for (int64_t r = 1; r <= rows(d, TEACHER_TRAITS); ++r) {
    if (!(d.number(TEACHER_TRAITS, r, 7) >= 0)) fault(out, at(TEACHER_TRAITS, r) + ": column 7 (patience cost) is below 0");
  }
  const char* jobs = TrainingMotion::TEACHER_JOBS;
  const char* clips = TrainingMotion::TEACHER_ANIMATIONS;
  for (int64_t r = 1; r <= rows(d, jobs); ++r) {
    // Speed 0 is allowed: such a teacher attacks and stands but never draws a walk.
    if (!(d.number(jobs, r, 5) >= 0)) fault(out, at(jobs, r) + ": column 5 (walking speed) is below 0");
    // Each teacher role needs an animation row of the same number. The continue avoids three more
    // faults about the columns of a row that isn't there.
    if (r > rows(d, clips)) {
      fault(out, at(clips, r) + " is missing: teacher role " + std::to_string(r) + " has no animation");
      continue;
    }
    // Columns 1 to 3 count the frames of the stand, attack and move clips, the order in which
    // TrainingMotion::teacher_frame reads them.
    for (int64_t c = 1; c <= 3; ++c) {
      const double n = d.number(clips, r, c);
      if (!whole(n) || n < 1) fault(out, at(clips, r) + ": column " + std::to_string(c) + " frame count " + num(n) + " is below 1");
    }
  }
}

// A large party rests its last warrior to the right of every teacher; past
// x 1500 the save refuses the session.
void check_floor(const DataTables& d, Faults& out) {
  for (int64_t r = 1; r <= rows(d, TEAM); ++r) {
    const double members = d.number(TEAM, r, 1);
    const double teachers = d.number(TEAM, r, 10);
    // Follows the layout of TrainingMotion::rest_x, where late students stand to the right of the
    // teachers' row. With 12 members and 2 teachers, 12 - 2 - 6 leaves 4 student spacings past the
    // teachers; with 8 members or fewer the max leaves none. A change to that layout has to be
    // repeated here.
    const double x = TrainingMotion::TEACHER_START_X + TrainingMotion::TEACHER_SPACING * teachers +
                     TrainingMotion::STUDENT_SPACING * std::max(0.0, members - teachers - 6);
    if (!(x <= 1500)) fault(out, at(TEAM, r) + ": the last warrior would rest at x " + num(x) + ", beyond 1500");
  }
}

void check_effects(const DataTables& d, Faults& out) {
  // The contract file is optional for this check; without it there is nothing to test.
  if (!d.has_file(DataCheck::VISUAL_CONTRACT_FILE)) return;
  const Value& actors = get(d.file(DataCheck::VISUAL_CONTRACT_FILE), "actors");
  for (const char* id : {"80", "82"}) {
    const std::string where = std::string("actor ") + id + " auxiliary";
    const Value& aux = get(get(actors, id), "auxiliary");
    const Value& lo = get(aux, "rise_min");
    const Value& hi = get(aux, "rise_max");
    // The type tests stand first, so a missing or textual bound is reported before its value
    // matters. Equal bounds pass and mean a fixed rise.
    if (!lo.is_number() || !hi.is_number() || !whole(as_real(lo)) || !whole(as_real(hi)) || as_real(lo) > as_real(hi)) {
      out.push_back({DataCheck::VISUAL_CONTRACT_FILE, where + " needs whole \"rise_min\" <= \"rise_max\""});
    }
    if (!(get_real(aux, "ttl") > 0)) out.push_back({DataCheck::VISUAL_CONTRACT_FILE, where + " needs \"ttl\" above 0"});
  }
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  r.add_check("training values", check_values);
  r.add_check("training floor", check_floor);
  r.add_check("training effects", check_effects);
}

}  // namespace tovel::TrainingDataCheck

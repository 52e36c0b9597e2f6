/*
 * Runs training sessions, from spending a charge to the final report. `start` fills m.training
 * with the participants, a due time for each and a report per student; `tick` cuts elapsed time
 * into fixed steps, and `tick_step` fires `lesson` for a teacher or `student_pulse` for a student
 * when their time comes. Those two, like the other helpers, change members directly and leave the
 * commit to tick_step. The session ends through finish_internal, by running out of time or by
 * `stop`. Charges are refilled separately by refresh_clock.
 */
#include "heroes/GrowthTraining.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Clock.hpp"
#include "base/NumberText.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "camp/TrainingActions.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Growth.hpp"
#include "model/DataRows.hpp"
#include "model/Messages.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Growth {

namespace {

// Slack for comparing times, so a due time left at a tiny positive remainder still counts as
// reached.
constexpr double EPS = 0.000001;
constexpr const char* PERMITS = "4_难度等级配置表_Table";

// Keeps session times on tenths; repeated subtraction of a fraction would otherwise drift, as in
// 0.30000000000000004.
double round_tenth(double v) { return std::round(v * 10.0) / 10.0; }
double half_up(double x) { return std::floor(x + 0.5); }
std::string key_of(int64_t uid) { return std::to_string(uid); }

// The pointer leads into m.members and is good only until a member is added or removed.
Value* member_mut(RuntimeState& m, int64_t uid) {
  for (Value& member : m.members)
    if (get_int(member, "uid") == uid) return &member;
  return nullptr;
}

// A member the session's rules may write: a full raw record of the kind.
Value* session_member(RuntimeState& m, int64_t uid, int64_t kind) {
  Value* member = member_mut(m, uid);
  if (!member || get_int(*member, "kind") != kind) return nullptr;
  const Value* raw = find(*member, "raw");
  if (!raw || !raw->is_array() || raw->size() < static_cast<size_t>(RAW_CELLS)) return nullptr;
  return member;
}

Value& raw_of(Value& member) { return member["raw"]; }
double cell(const Value& member, int64_t c) { return as_real(get(get(member, "raw"), c)); }
void put(Value& member, int64_t c, double v) { raw_of(member)[static_cast<size_t>(c)] = std::isfinite(v) ? v : 0.0; }
void put_whole(Value& member, int64_t c, double v) { raw_of(member)[static_cast<size_t>(c)] = to_int(v); }

double teacher_trait(const RuntimeState& m, const Value& teacher, int64_t id) {
  return trait_value(m, get(teacher, "raw"), id, true);
}
double hero_trait(const RuntimeState& m, const Value& warrior, int64_t id) {
  return trait_value(m, get(warrior, "raw"), id);
}

// Returns a copy, so callers can loop over it while m.training is being written.
std::vector<int64_t> uids_of(const RuntimeState& m, const char* list) {
  std::vector<int64_t> out;
  for (const Value& v : get_array(m.training, list)) out.push_back(as_int(v));
  return out;
}

// Session members that still exist, in list order.
std::vector<int64_t> existing(RuntimeState& m, const char* list, int64_t kind) {
  std::vector<int64_t> out;
  for (int64_t uid : uids_of(m, list))
    if (session_member(m, uid, kind)) out.push_back(uid);
  return out;
}

// The list must not be empty, as the draw's upper bound would then be -1; both callers check
// first. One draw is taken even for a single entry.
int64_t pick(RuntimeState& m, const std::vector<int64_t>& from) {
  return from[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(from.size()) - 1))];
}

// Only students get a report at the start, so a teacher's uid gives nullptr.
Value* report_of(RuntimeState& m, int64_t uid) {
  Value* reports = find(m.training, "report");
  if (!reports || !reports->is_object()) return nullptr;
  Value* r = find(*reports, key_of(uid));
  return r && r->is_object() ? r : nullptr;
}

// Does nothing for a uid without a report, so callers need not check.
void tally(RuntimeState& m, int64_t uid, const char* field, double amount) {
  if (Value* r = report_of(m, uid)) (*r)[field] = get_real(*r, field) + amount;
}

// Replaces a missing or malformed map with an empty one, so the result can be written to at once.
// `lesson` also uses it for the efficiency map.
Value* due_map(RuntimeState& m, const char* name) {
  Value& map = m.training[name];
  if (!map.is_object()) map = Value::object();
  return &map;
}

std::string trait_name(const RuntimeState& m, const char* table, int64_t id) {
  return as_text(m.cell(table, id, 1));
}

using Counts = std::vector<std::pair<int64_t, std::pair<double, double>>>;

// Notes every student's totals before a change; announce_growth compares them with the totals
// afterwards.
Counts growth_counts(RuntimeState& m) {
  Counts out;
  for (int64_t uid : uids_of(m, "students")) {
    if (const Value* r = report_of(m, uid)) out.push_back({uid, {get_real(*r, "levels"), get_real(*r, "skill_levels")}});
  }
  return out;
}

// Gives each student at most one line, however many steps raised them: totals of 2 levels before
// and 4 after are announced once, with the level now reached.
void announce_growth(RuntimeState& m, const Counts& previous, int64_t teacher_uid = 0) {
  for (const auto& [uid, before] : previous) {
    const Value* r = report_of(m, uid);
    const Value* member = member_mut(m, uid);
    if (!r || !member) continue;
    const int64_t levels = to_int(get_real(*r, "levels") - before.first);
    const int64_t skills = to_int(get_real(*r, "skill_levels") - before.second);
    if (levels <= 0 && skills <= 0) continue;
    std::string text = get_text(*member, "name");
    if (levels > 0) text += "升至" + std::to_string(to_int(cell(*member, 3))) + "级";
    if (levels > 0 && skills > 0) text += "，";
    if (skills > 0) text += "技能或天赋共提升" + std::to_string(skills) + "级";
    // A level-up has its own burst and sound.
    log_event(m, "growth", text, teacher_uid, uid, levels <= 0);
  }
}

// `start` keeps the cells from the beginning of the session. finish_internal computes net changes
// from them, and linked_teaching uses them to tell which traits a student brought along.
Value fresh_report(const Value& member) {
  return {{"name", get_text(member, "name")},
          {"xp", 0.0},
          {"iq", 0.0},
          {"growth", 0.0},
          {"skill_xp", 0.0},
          {"levels", 0},
          {"attack", 0},
          {"hp", 0},
          {"courage", 0},
          {"skill_levels", 0},
          {"learned", 0},
          {"overcome", 0},
          {"start", get(member, "raw")}};
}

// Handles teacher traits 27 and 28, which both aim at the warrior trait named in cell 35 + slot.
// 27 adds proficiency to it in one random student, 28 may lower it by a level.
void linked_teaching(RuntimeState& m, Value& teacher, double ability) {
  const int64_t rows = static_cast<int64_t>(m.table(HERO_TRAIT_TABLE).size());
  for (int64_t kind : {27, 28}) {
    const int64_t slot = find_slot(get(teacher, "raw"), kind, true);
    if (slot < 0) continue;
    const int64_t target = to_int(cell(teacher, 35 + slot));
    const double strength = teacher_trait(m, teacher, kind);
    if (target < 1 || target > rows || !(strength > 0)) continue;
    std::vector<int64_t> eligible;
    std::vector<int64_t> slots;
    for (int64_t uid : existing(m, "students", 1)) {
      const Value* r = report_of(m, uid);
      if (!r) continue;
      // The slot is looked up in the starting cells and then checked in the current ones, so a
      // trait learned during this session does not qualify.
      const int64_t s = find_slot(get(*r, "start"), target);
      const Value* member = member_mut(m, uid);
      if (s < 0 || s >= std::clamp<int64_t>(to_int(cell(*member, 14)), 0, 8)) continue;
      if (to_int(cell(*member, 15 + s)) != target) continue;
      eligible.push_back(uid);
      slots.push_back(s);
    }
    if (eligible.empty()) continue;
    // Draws a position and not a uid, because `slots` runs parallel to `eligible`.
    const size_t at = static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(eligible.size()) - 1));
    const int64_t uid = eligible[at];
    const int64_t s = slots[at];
    Value& student = *member_mut(m, uid);
    // Uses only the trait-based part of the preference, without efficiency, runes or the training
    // effect.
    const double local_effect = base_preference(m, teacher, student);
    const double local_iq = 1 + (cell(student, 6) + training_iq_equipment(m, get(student, "raw"))) / 100.0;
    if (kind == 27) {
      if (cell(student, 23 + s) >= m.constant(17)) continue;
      const Value got = grant_skill_xp(m, student, s, strength * (ability + rune(m, 33)) * local_iq * local_effect);
      tally(m, uid, "skill_levels", get_real(got, "levels"));
      tally(m, uid, "skill_xp", get_real(got, "xp"));
    } else {
      // The chance stands first so its draw is taken even when the trait is at level 1, which is
      // the lowest it can go.
      if (chance(m, strength * ability * local_iq * local_effect) && cell(student, 23 + s) > 1) {
        put_whole(student, 23 + s, cell(student, 23 + s) - 1);
        tally(m, uid, "overcome", 1);
        log_event(m, "overcome", get_text(student, "name") + "克服「" + trait_name(m, HERO_TRAIT_TABLE, target) + "」一级",
                  get_int(teacher, "uid"), uid);
      }
    }
    refresh_member(m, student);
  }
}

// One teacher instructs one random student. The order of the parts fixes the order of draws, and
// earlier parts feed later ones through the learner's cells. Without a usable teacher or student
// it returns before any draw.
void lesson(RuntimeState& m, int64_t teacher_uid) {
  Value* tp = session_member(m, teacher_uid, 2);
  const std::vector<int64_t> students = existing(m, "students", 1);
  if (!tp || students.empty()) return;
  Value& teacher = *tp;
  // Covers all students, not just the learner, because linked_teaching may raise someone else.
  const Counts previous = growth_counts(m);
  const int64_t learner_uid = pick(m, students);
  Value& learner = *member_mut(m, learner_uid);
  // Fixed for the whole lesson, unlike the IQ, which the lambda below reads anew because a
  // level-up or an IQ gain can change it midway.
  const double effect = preference(m, teacher, learner);
  const double eq_iq = training_iq_equipment(m, get(learner, "raw"));
  const double ability = 1 + teacher_trait(m, teacher, 17);
  const double intellect = 1 + (cell(learner, 6) + eq_iq) / 100.0;
  auto iq = [&] { return cell(learner, 6); };

  // Drawn here and not inside transmit, which has several early returns; this way the roll is used
  // up whether or not the teacher has the trait.
  const int64_t transmit_roll = m.rng.randi_range(1, 10000);
  transmit(m, teacher, learner, ability, intellect, effect, transmit_roll);

  // One roll decides all three effects, so they are not independent: a 100 triggers each of traits
  // 3, 8 and 9 with a strength of at least 100.
  const double roll = static_cast<double>(m.rng.randi_range(1, 10000));
  if (roll <= teacher_trait(m, teacher, 3)) put(teacher, 6, std::max(0.0, cell(teacher, 6) - 50));
  if (roll <= teacher_trait(m, teacher, 8)) {
    const double old = cell(learner, 7);
    // Courage stops at 0, and the tally takes the real difference, so a student already at 0
    // records no loss.
    put(learner, 7, std::max(0.0, old - 1));
    tally(m, learner_uid, "courage", cell(learner, 7) - old);
  }
  if (roll <= teacher_trait(m, teacher, 9)) {
    Value& efficiency = *due_map(m, "efficiency");
    // Starts at 1.0 and grows by 0.5 each time for the rest of the session. `effect` was read
    // earlier, so the gain first counts in this teacher's next lesson.
    efficiency[key_of(teacher_uid)] = get_real(efficiency, key_of(teacher_uid), 1.0) + 0.5;
  }

  // An IQ of 30 with 20 from gear and runes makes intellect 1.5, so the chance is 1500 in 10000,
  // or 15%.
  if (chance(m, 1000 * intellect)) {
    // For a teacher, cell 8 is the lesson's base strength; for a warrior the same cell holds
    // maximum hit points.
    const double base = cell(teacher, 8) * (effect + 1 + teacher_trait(m, teacher, 20) + rune(m, 32));
    const double xp = training_experience(m, learner, base);
    const Value got = add_experience(m, learner, xp);
    tally(m, learner_uid, "xp", xp);
    tally(m, learner_uid, "levels", get_real(got, "levels"));
    tally(m, learner_uid, "skill_levels", get_real(got, "skill_levels"));
    tally(m, learner_uid, "iq", get_real(got, "iq"));
    tally(m, learner_uid, "growth", get_real(got, "growth"));
    log_event(m, "experience", get_text(learner, "name") + "获得经验 +" + TextFormat::fixed(xp, 1), teacher_uid,
              learner_uid);
  }

  if (chance(m, 2000 * (1 + iq() / 100.0))) {
    const double value = teacher_trait(m, teacher, 21) * effect * (1 + rune(m, 34));
    m.set_data_value(data_row::TEAM_EXPERIENCE, m.data_value(data_row::TEAM_EXPERIENCE) + value);
    // Kept in the session as well as in the team's total, so the gain of this training can be told
    // apart.
    m.training["team_gain"] = get_real(m.training, "team_gain") + value;
  }

  const double hp_gain = teacher_trait(m, teacher, 18);
  if (hp_gain > 0 && chance(m, 4000 * ability * (1 + (iq() - eq_iq) / 100.0) * effect)) {
    const double old = cell(learner, 12);
    const double raised = half_up(old + hp_gain);
    put(learner, 12, raised);
    // Cell 8 rises by the same rounded amount as cell 12, so the two stay in step without a full
    // recalculation.
    put(learner, 8, cell(learner, 8) + (raised - old));
    tally(m, learner_uid, "hp", raised - old);
  }

  if (chance(m, teacher_trait(m, teacher, 19) * ability * (1 + (iq() + eq_iq) / 100.0) * effect)) {
    const double top = static_cast<double>(m.table(LEVEL_TABLE).size());
    // Raises the student's level cap by 10 but not past the level table: with 100 rows, 30 becomes
    // 40 and 95 becomes 100.
    put_whole(learner, 9, std::min(top, cell(learner, 9) + 10));
  }

  // Ties a teacher trait to the learner's cell it raises, the rune column that helps it and the
  // report field it is tallied under.
  struct Raise {
    int64_t trait, cell, rune;
    const char* field;
  };
  static constexpr Raise RAISES[] = {{22, 11, 44, "attack"}, {23, 6, 45, "iq"}, {24, 10, 46, "growth"},
                                     {33, 7, 46, "courage"}};
  for (const Raise& r : RAISES) {
    const double amount = teacher_trait(m, teacher, r.trait) * ability * (1 + (iq() + eq_iq) / 100.0) * effect;
    // The rune bonus is added after the product, so it gives a chance even when the teacher lacks
    // the trait and `amount` is 0. All four entries take their draw in every lesson.
    if (!chance(m, amount + rune(m, r.rune))) continue;
    const double old = cell(learner, r.cell);
    double now = old;
    if (r.cell == 11) now = old + 3;
    if (r.cell == 6) now = std::min(200.0, half_up(old + 1));
    if (r.cell == 10) now = old + 2;
    if (r.cell == 7) now = std::min(200.0, old + 1);
    put(learner, r.cell, now);
    tally(m, learner_uid, r.field, now - old);
    // IQ and courage stop at 200; a success there changes nothing and is not announced.
    if (now != old) {
      log_event(m, "attribute",
                get_text(learner, "name") + "「" + trait_name(m, TEACHER_TRAIT_TABLE, r.trait) + "」获得提升",
                teacher_uid, learner_uid);
    }
  }

  // Only the first two trait slots are trained here. The drawn slot may be empty; grant_skill_xp
  // then refuses it and the tallies add 0.
  const int64_t slot = m.rng.randi_range(0, 1);
  const int64_t skill = to_int(cell(learner, 15 + slot));
  // Column 13 of the warrior trait decides which teacher trait applies: 26 when it is 1, else 25.
  const bool magical = to_int(m.number(HERO_TRAIT_TABLE, skill, 13)) == 1;
  const double strength = teacher_trait(m, teacher, magical ? 26 : 25);
  if (cell(learner, 23 + slot) < 20 && strength > 0) {
    const double value = strength * (ability + rune(m, 33)) * (1 + (iq() + eq_iq) / 100.0) * effect;
    const Value got = grant_skill_xp(m, learner, slot, value);
    tally(m, learner_uid, "skill_levels", get_real(got, "levels"));
    tally(m, learner_uid, "skill_xp", get_real(got, "xp"));
  }

  // Must come before announce_growth, so that trait levels gained here are part of the same
  // announcement.
  linked_teaching(m, teacher, ability);
  announce_growth(m, previous, teacher_uid);
  refresh_member(m, teacher);
  refresh_member(m, learner);
  log_event(m, "lesson", get_text(teacher, "name") + "指导" + get_text(learner, "name"), teacher_uid, learner_uid);
}

// A student's own regular progress, independent of any teacher: courage first, then proficiency in
// one held trait, then a possible effect on a teacher's patience.
void student_pulse(RuntimeState& m, int64_t uid) {
  Value* wp = session_member(m, uid, 1);
  if (!wp) return;
  Value& warrior = *wp;
  const Counts previous = growth_counts(m);
  const double spirit = static_cast<double>(m.rng.randi_range(1, 10000));
  const double shy = static_cast<double>(m.rng.randi_range(1, 10000));
  const double cap = m.constant(23);
  const double before = cell(warrior, 7);
  // Trait 25 can add 1 and trait 96 can take 1, then 5 is always added, limited by constant 23.
  // From 50 with only trait 25 succeeding, courage reaches 56 and the tally gets 6.
  if (spirit <= hero_trait(m, warrior, 25)) put(warrior, 7, std::min(cap, cell(warrior, 7) + 1));
  if (shy <= hero_trait(m, warrior, 96)) put(warrior, 7, std::max(0.0, cell(warrior, 7) - 1));
  put(warrior, 7, std::min(cap, cell(warrior, 7) + 5));
  tally(m, uid, "courage", cell(warrior, 7) - before);

  const int64_t traits = std::min<int64_t>(8, to_int(cell(warrior, 14)));
  if (traits > 0) {
    // Any held slot can be drawn, unlike in a lesson, which uses the first two.
    const int64_t slot = m.rng.randi_range(0, traits - 1);
    const double divisor = m.constant(55);
    // The data check keeps constant 55 above 0.
    const double iq = divisor == 0 ? 0.0 : (cell(warrior, 6) + rune(m, 4) + equipment(m, uid, 11)) / divisor;
    const double value = (1 + iq) * m.constant(67) *
                         (1 + m.data_value(data_row::EFFECT_TRAINING) - hero_trait(m, warrior, 80) + rune(m, 33));
    if (cell(warrior, 23 + slot) < m.constant(17)) {
      // A strong trait 80 can push the factor below zero; the floor turns that into no gain.
      const Value got = grant_skill_xp(m, warrior, slot, std::max(0.0, value));
      tally(m, uid, "skill_levels", get_real(got, "levels"));
      tally(m, uid, "skill_xp", get_real(got, "xp"));
    }
  }

  const std::vector<int64_t> teachers = existing(m, "teachers", 2);
  if (!teachers.empty()) {
    // Trait 81 restores and trait 90 costs a random teacher 100 patience, within 0..2000. The
    // teacher is picked before the chance is rolled, so each trait held takes two draws and a
    // trait not held takes none.
    for (int64_t kind : {81, 90}) {
      if (find_slot(get(warrior, "raw"), kind) < 0) continue;
      Value& teacher = *member_mut(m, pick(m, teachers));
      if (!chance(m, m.number(HERO_TRAIT_TABLE, kind, 12))) continue;
      const double patience = cell(teacher, 6);
      put(teacher, 6, kind == 81 ? std::min(2000.0, patience + 100) : std::max(0.0, patience - 100));
      refresh_member(m, teacher);
    }
  }
  refresh_member(m, warrior);
  announce_growth(m, previous);
}

// Closes the session in memory only; `stop` and tick_step do the commit. The state changes first,
// so training_running no longer has to hold when the results are gathered.
void finish_internal(RuntimeState& m, const std::string& reason) {
  m.training["state"] = "finished";
  m.training["reason"] = reason;
  Value departures = get_array(m.training, "pending_departures");
  for (int64_t uid : existing(m, "teachers", 2)) {
    // Teachers who ran out of patience are only listed here; they stay in the party until
    // dismiss_exhausted removes them.
    if (cell(*member_mut(m, uid), 6) <= 0) departures.push_back(uid);
  }
  m.training["pending_departures"] = std::move(departures);
  for (int64_t uid : existing(m, "students", 1)) {
    Value& member = *member_mut(m, uid);
    refresh_member(m, member);
    Value* r = report_of(m, uid);
    if (!r) continue;
    const Value& start = get(*r, "start");
    // The net values compare final and starting cells, so they cover every cause, including
    // changes that were never tallied: attack 30 at the start and 36 now gives 6.
    auto net = [&](int64_t c) { return cell(member, c) - as_real(get(start, c)); };
    (*r)["net"] = {{"attack", net(11)}, {"iq", net(6)}, {"growth", net(10)}, {"hp", net(12)}, {"courage", net(7)}};
  }
  Consumables::clear(m, true);  // a training book lasts one session
  log_event(m, "finish", reason == "completed" ? "训练完成" : "提前结束训练");
}

}  // namespace

Value idle() { return {{"state", "idle"}}; }

// Fills in only what is missing, so refresh_clock can call it every time. A new clock starts from
// last_seen, and a base duration that is not above 0 is taken from constant 3.
void init_clock(RuntimeState& m) {
  if (!m.training_clock.is_object() || m.training_clock.empty()) {
    m.training_clock = {{"day", Clock::day_key(m.last_seen, m.clock().tz_offset_minutes())},
                        {"anchor", m.last_seen},
                        {"watermark", m.last_seen}};
  }
  if (!(m.data_value(data_row::TRAINING_BASE_DURATION) > 0)) {
    m.set_data_value(data_row::TRAINING_BASE_DURATION, m.constant(3));
  }
}

int64_t training_cap(const RuntimeState& m) {
  const int64_t tier = m.data_int(data_row::DIFFICULTY);
  // The fraction is cut off only after adding the rune bonus: 5 with 1.8 gives 6.
  return std::max<int64_t>(0, to_int(std::trunc(m.number(PERMITS, tier, 40) + rune(m, 42))));
}

// Refills training charges in two ways: to the full cap on a new day, and by one after each
// interval. Returns false when the time has gone backwards or the commit fails.
bool refresh_clock(RuntimeState& m, int64_t now, int64_t offset_minutes) {
  init_clock(m);
  // The watermark is the latest time seen. Refusing anything earlier keeps a clock set back and
  // forward again from earning charges twice.
  if (now < get_int(m.training_clock, "watermark")) return false;
  const std::string day = Clock::day_key(now, static_cast<int>(offset_minutes));
  // Constant 58 less rune column 43, times 60: 30 less 5 gives 1500. The minimum of 1 holds
  // however large the rune bonus gets.
  const int64_t interval = std::max<int64_t>(1, to_int(std::trunc((m.constant(58) - rune(m, 43)) * 60)));
  const bool new_day = day > get_text(m.training_clock, "day");
  // The usual case moves only the watermark and skips both the snapshot and the commit.
  if (!new_day && now - get_int(m.training_clock, "anchor") < interval) {
    m.training_clock["watermark"] = now;
    return true;
  }
  Value before = m.snapshot();
  const int64_t cap = training_cap(m);
  bool restored = false;
  if (new_day) {
    m.set_data_value(data_row::TRAINING_CHARGES, cap);
    m.training_clock["day"] = day;
    // Moving the anchor to now also keeps the interval check below from adding a charge on top of
    // the daily reset.
    m.training_clock["anchor"] = now;
  }
  // However long the gap, one call restores at most one charge and then counts from now. At the
  // cap the anchor moves too, so full charges do not build up waiting time.
  if (now - get_int(m.training_clock, "anchor") >= interval) {
    if (m.training_charges() < cap) {
      m.set_data_value(data_row::TRAINING_CHARGES, m.training_charges() + 1);
      restored = true;
    }
    m.training_clock["anchor"] = now;
  }
  m.training_clock["watermark"] = now;
  // With no charge gained there is nothing to commit; the clock fields keep their new values in
  // memory.
  if (!new_day && !restored) return true;
  return m.commit(before, "training_clock",
                  {{"daily_reset", new_day}, {"restored", restored}, {"charges", m.training_charges()}});
}

// Everything that can refuse the start is checked before the first write, so a refusal leaves the
// charges and members as they were.
bool start(RuntimeState& m) {
  if (m.run_active()) return m.fail("请先结束地下城探索");
  if (m.training_running()) return m.fail("已经在训练中");
  if (get_text(m.training, "state") == "finished" && !get_bool(m.training, "acknowledged")) {
    return m.fail("请先查看并确认上一场训练结果");
  }
  if (m.training_charges() <= 0) return m.fail("训练次数已用完");
  Value students = Value::array();
  Value teachers = Value::array();
  for (const Value& member : m.members) {
    const int64_t uid = get_int(member, "uid");
    if (get_int(member, "kind") == 1) {
      // Cell 6 of a teacher is patience; one at 0 stays out, while every warrior takes part.
      students.push_back(uid);
    } else if (as_real(get(get(member, "raw"), 6)) > 0) {
      teachers.push_back(uid);
    }
  }
  if (students.empty()) return m.fail("没有可以参加训练的勇者");
  if (teachers.empty()) return m.fail("需要一名还有耐心的教官");

  // Taken before the first write, so commit is handed the state from before the charge, the
  // session number and the patience loss.
  Value before = m.snapshot();
  // A session the save refuses (no length) must not start: the data check
  // keeps constant 3 above 0, and this holds a stale row to one step.
  const double duration =
      std::max(TRAINING_STEP, m.data_value(data_row::TRAINING_BASE_DURATION) + rune(m, 41));
  RoleActorParameters::activate(m);
  const int64_t session = m.next_training_session++;
  m.training = {{"state", "running"},
                {"session", session},
                {"duration", duration},
                {"remaining", duration},
                {"elapsed", 0.0},
                {"sim_fraction", 0.0},
                {"students", students},
                {"teachers", teachers},
                {"teacher_due", Value::object()},
                {"student_due", Value::object()},
                {"efficiency", Value::object()},
                {"report", Value::object()},
                {"log", Value::array()},
                {"poses", Value::object()},
                {"pending_departures", Value::array()},
                {"reason", ""},
                {"acknowledged", false}};
  m.set_data_value(data_row::TRAINING_CHARGES, m.training_charges() - 1);
  for (const Value& s : students) {
    const int64_t uid = as_int(s);
    m.training["report"][key_of(uid)] = fresh_report(*member_mut(m, uid));
    // Whole tenths from 8.0 to 12.0, drawn separately for each student so that they do not all act
    // at the same moment.
    m.training["student_due"][key_of(uid)] = static_cast<double>(m.rng.randi_range(80, 120)) / 10.0;
  }
  for (const Value& t : teachers) {
    const int64_t uid = as_int(t);
    Value& teacher = *member_mut(m, uid);
    if (const Value* raw = find(teacher, "raw"); raw && raw->is_array() && raw->size() >= static_cast<size_t>(RAW_CELLS)) {
      put_whole(teacher, 9, cell(teacher, 9) + 1);
    }
    // The loss is 100 plus trait 7, so a trait value of 50 costs 150. If trait 15 succeeds, the
    // session costs no patience at all.
    double loss = 100 + teacher_trait(m, teacher, 7);
    if (chance(m, teacher_trait(m, teacher, 15))) loss = 0;
    if (const Value* raw = find(teacher, "raw"); raw && raw->is_array() && raw->size() > 6) {
      // Patience may reach 0 here. The teacher still gives lessons in this session and is listed
      // for departure when it ends.
      put(teacher, 6, std::max(0.0, cell(teacher, 6) - loss));
    }
    refresh_member(m, teacher);
    m.training["efficiency"][key_of(uid)] = 1.0;
    m.training["teacher_due"][key_of(uid)] = static_cast<double>(m.rng.randi_range(80, 150)) / 10.0;
    log_event(m, "patience", get_text(teacher, "name") + "耐心 -" + TextFormat::fixed(loss, 0), uid);
  }
  TrainingActions::initialize(m);
  return m.commit(before, "training_start",
                  {{"session", session}, {"students", students}, {"teachers", teachers}, {"duration", duration}});
}

// Ends the session early with the same report and departures as a full one. The charge spent at
// the start is not returned.
bool stop(RuntimeState& m) {
  if (!m.training_running()) return m.fail("当前没有正在进行的训练");
  Value before = m.snapshot();
  finish_internal(m, "stopped");
  return m.commit(before, "training_stop", {{"session", get(m.training, "session")}, {"elapsed", get(m.training, "elapsed")}});
}

// Turns a frame time of any length into whole training steps and carries the rest in sim_fraction.
// Without a session, the time goes straight to the auxiliary effects.
void tick(RuntimeState& m, double delta) {
  if (!m.training_running()) {
    AuxiliaryEffects::advance(m, delta);
    return;
  }
  if (!(delta > 0) || !std::isfinite(delta)) return;
  m.checkpoint_pending = true;
  double fraction = get_real(m.training, "sim_fraction") + delta;
  // With a step of 0.1, a carried 0.05 plus a delta of 0.2 gives two steps and leaves 0.05. EPS
  // lets a sum that falls just short of a full step count as one.
  const int64_t steps = to_int(std::floor((fraction + EPS) / TRAINING_STEP));
  m.training["sim_fraction"] = std::max(0.0, fraction - static_cast<double>(steps) * TRAINING_STEP);
  double consumed = 0.0;
  bool finished = false;
  for (int64_t i = 0; i < steps; ++i) {
    if (!m.training_running()) break;
    // Must be read before tick_step, which reduces `remaining`; the last step may be shorter than
    // the others.
    consumed += std::min(TRAINING_STEP, get_real(m.training, "remaining"));
    // A false result is a failed commit, and the steps left in this call are not run.
    if (!tick_step(m)) return;
    if (!m.training_running()) finished = true;
  }
  if (finished) {
    // tick_step advances the effects only for session time, so the time after the end is passed on
    // here. Five steps of 0.1 with 0.2 consumed and 0.03 carried leave 0.33.
    AuxiliaryEffects::advance(m, std::max(0.0, static_cast<double>(steps) * TRAINING_STEP - consumed +
                                                    get_real(m.training, "sim_fraction")));
  }
}

// Advances the session by one step, or by what remains if that is less. Returns false only when
// the commit fails; no running session counts as success.
bool tick_step(RuntimeState& m) {
  if (!m.training_running()) return true;
  const double remaining = std::max(0.0, get_real(m.training, "remaining"));
  const double step = std::min(TRAINING_STEP, remaining);
  const double elapsed = get_real(m.training, "elapsed");
  const std::vector<int64_t> teachers = uids_of(m, "teachers");
  const std::vector<int64_t> students = uids_of(m, "students");

  auto falls = [&](const char* map, const std::vector<int64_t>& uids) {
    const Value& dues = get(m.training, map);
    for (int64_t uid : uids)
      if (get_real(dues, key_of(uid)) <= step + EPS) return true;
    return false;
  };
  // Predicts whether this step can fire anything, so quiet steps go without a snapshot. The
  // prediction has to cover every source of `changed` below: a change in a step it calls quiet is
  // not committed, so a new kind of event needs its own test here.
  const bool eventful = remaining <= step + EPS || falls("teacher_due", teachers) || falls("student_due", students) ||
                        TrainingActions::due(m, elapsed + step);
  // A step never touches the warehouse and only appends messages, so it
  // takes the light step snapshot the battle uses.
  Value before;
  if (eventful) before = m.snapshot_for_battle_step();

  AuxiliaryEffects::advance(m, step);
  m.training["remaining"] = std::max(0.0, round_tenth(remaining - step));
  m.training["elapsed"] = round_tenth(elapsed + step);

  bool changed = false;
  // The uid lists were copied above, so lessons can write to m.training during the loop.
  for (int64_t uid : teachers) {
    double due = round_tenth(get_real(get(m.training, "teacher_due"), key_of(uid)) - step);
    while (due <= EPS) {
      lesson(m, uid);
      changed = true;
      // The next interval of 8.0 to 15.0 is added to what is left of the old one, so any overshoot
      // shortens the next wait and does not build up.
      due += static_cast<double>(m.rng.randi_range(80, 150)) / 10.0;
    }
    (*due_map(m, "teacher_due"))[key_of(uid)] = due;
  }
  for (int64_t uid : students) {
    double due = round_tenth(get_real(get(m.training, "student_due"), key_of(uid)) - step);
    while (due <= EPS) {
      student_pulse(m, uid);
      changed = true;
      due += static_cast<double>(m.rng.randi_range(80, 120)) / 10.0;
    }
    (*due_map(m, "student_due"))[key_of(uid)] = due;
  }
  AuxiliaryEffects::sleeping(m, step);
  if (TrainingActions::step(m)) changed = true;
  // Checked after lessons and pulses, so those falling due in the last step still happen and are
  // in the report.
  if (get_real(m.training, "remaining") <= EPS) {
    m.training["remaining"] = 0.0;
    finish_internal(m, "completed");
    changed = true;
  }
  if (!changed || !eventful) {
    // An event was expected but nothing changed, so the unused snapshot is handed back.
    if (eventful) m.release_snapshot(std::move(before));
    return true;
  }
  return m.commit(std::move(before), "training_step",
                  {{"session", get(m.training, "session")},
                   {"elapsed", get(m.training, "elapsed")},
                   {"state", get(m.training, "state")}});
}

// Event ids 1..3 index the three arrays, whose entry 0 is only a filler. Every teacher rolls
// separately against the trait the event provokes, so several may lose patience at once. The
// result tells whether any did.
bool behavior_internal(RuntimeState& m, int64_t student_uid, int64_t event_id) {
  static constexpr int64_t TRAITS[] = {0, 1, 5, 2};
  static constexpr const char* CAUSES[] = {"", "发呆", "打盹", "攻击失误"};
  static constexpr const char* DEEDS[] = {"", "瞎晃悠", "打盹", "攻击失误"};
  if (event_id < 1 || event_id > 3) return false;
  const int64_t trait = TRAITS[event_id];
  bool lost = false;
  for (int64_t uid : existing(m, "teachers", 2)) {
    Value& teacher = *member_mut(m, uid);
    if (!chance(m, teacher_trait(m, teacher, trait))) continue;
    const double old = cell(teacher, 6);
    put(teacher, 6, std::max(0.0, old - m.number(TEACHER_TRAIT_TABLE, trait, 7)));
    refresh_member(m, teacher);
    // Measured after the floor at 0: a loss of 50 from a patience of 20 is logged as 20, and a
    // teacher already at 0 logs nothing.
    const double fell = old - cell(teacher, 6);
    if (fell > 0) {
      lost = true;
      log_event(m, "patience",
                get_text(teacher, "name") + "因" + CAUSES[event_id] + "耐心 -" + TextFormat::fixed(fell, 1), uid,
                student_uid);
    }
  }
  log_event(m, "behavior", DEEDS[event_id], 0, student_uid);
  return lost;
}

// The committing form of behavior_internal for a single event. It accepts only students of the
// running session, and its result is that of the commit, not whether patience was lost.
bool behavior_event(RuntimeState& m, int64_t student_uid, int64_t event_id) {
  if (!m.training_running() || event_id < 1 || event_id > 3) return false;
  const std::vector<int64_t> students = uids_of(m, "students");
  if (std::find(students.begin(), students.end(), student_uid) == students.end()) return false;
  Value before = m.snapshot();
  behavior_internal(m, student_uid, event_id);
  return m.commit(before, "training_behavior", {{"student", student_uid}, {"behavior", event_id}});
}

bool dismiss_exhausted(RuntimeState& m, int64_t uid) {
  if (m.training_running()) return m.fail("请先结束训练");
  // A copy, because the name is still needed for the commit after remove_member has erased the
  // record.
  const Value member = m.member_by_uid(uid);
  // Checks the current patience and not the departure list, so a teacher who has regained some
  // since cannot be dismissed this way.
  if (member.empty() || get_int(member, "kind") != 2 || as_real(get(get(member, "raw"), 6)) > 0) {
    return m.fail("这名教官无需离职");
  }
  Value before = m.snapshot();
  remove_member(m, uid);
  return m.commit(before, "teacher_departure", {{"uid", uid}, {"name", get(member, "name")}});
}

// Every entry goes to the session log; learn, overcome, attribute and growth are also sent as
// lasting messages. `sound` can only silence a kind that has a sound, not add one to the others.
void log_event(RuntimeState& m, const std::string& kind, const std::string& text, int64_t teacher_uid,
               int64_t student_uid, bool sound) {
  Value& log = m.training["log"];
  if (!log.is_array()) log = Value::array();
  log.push_back({{"time", round_tenth(get_real(m.training, "elapsed"))},
                 {"kind", kind},
                 {"text", text},
                 {"teacher", teacher_uid},
                 {"student", student_uid}});
  // Drops the oldest entries first, so the log keeps the most recent ones and stays at a fixed
  // size.
  if (log.size() > TRAINING_LOG_LIMIT) {
    log.erase(log.begin(), log.begin() + static_cast<long>(log.size() - TRAINING_LOG_LIMIT));
  }
  if (kind == "learn" || kind == "overcome" || kind == "attribute" || kind == "growth") {
    Messages::add(m, text, 0, student_uid, "training_" + kind);
  }
  if (sound && (kind == "learn" || kind == "overcome" || kind == "growth")) m.queue_sound_id(LESSON_SOUND);
}

// A rule applies when the learner's cell is at or below the value of the teacher's trait. Matches
// do not multiply: the last one in the table wins, so the order of RULES matters. If trait 4 and
// trait 14 both match, the result is 1.5 and not 0.75.
double base_preference(const RuntimeState& m, const Value& teacher, const Value& learner) {
  struct Rule {
    int64_t trait, cell;
    double result;
  };
  static constexpr Rule RULES[] = {{4, 6, 0.5}, {12, 6, 1.5}, {10, 10, 0.5}, {13, 10, 1.5}, {11, 7, 0.5}, {14, 7, 1.5}};
  double result = 1.0;
  for (const Rule& r : RULES) {
    const double value = teacher_trait(m, teacher, r.trait);
    if (value > 0 && cell(learner, r.cell) <= value) result = r.result;
  }
  return result;
}

// Efficiency multiplies only the base part, while runes and the training effect are added on top:
// 1.5 * 1.5 + 0.1 gives 2.35.
double preference(const RuntimeState& m, const Value& teacher, const Value& learner) {
  const double efficiency = get_real(get(m.training, "efficiency"), key_of(get_int(teacher, "uid")), 1.0);
  return base_preference(m, teacher, learner) * efficiency + rune(m, 40) + m.data_value(data_row::EFFECT_TRAINING);
}

// Teaches the learner the warrior trait tied to teacher trait 29. The learner needs a free slot
// and must hold neither the trait nor its opposite from column 18. A refusal writes nothing. On
// success the named keys are still old; `lesson` refreshes them at its end.
bool transmit(RuntimeState& m, Value& teacher, Value& learner, double ability, double intellect, double effect,
              int64_t roll) {
  if (get_int(teacher, "kind") != 2 || get_int(learner, "kind") != 1) return false;
  const int64_t slot = find_slot(get(teacher, "raw"), 29, true);
  if (slot < 0) return false;
  const int64_t target = to_int(cell(teacher, 35 + slot));
  const double strength = teacher_trait(m, teacher, 29);
  if (target < 1 || target > static_cast<int64_t>(m.table(HERO_TRAIT_TABLE).size()) || !(strength > 0)) return false;
  // `roll` is compared with a strength in ten-thousandths: 500 * 1.2 * 1.5 * 1.0 = 900 succeeds on
  // rolls up to 900.
  if (static_cast<double>(roll) > std::clamp(strength * ability * intellect * effect, 0.0, 10000.0)) return false;
  const int64_t count = to_int(cell(learner, 14));
  if (count >= 8) return false;
  if (find_slot(get(learner, "raw"), target) >= 0) return false;
  const int64_t opposite = to_int(m.number(HERO_TRAIT_TABLE, target, 18));
  if (opposite > 0 && find_slot(get(learner, "raw"), opposite) >= 0) return false;
  const int64_t n = std::max<int64_t>(0, count);
  // A slot is spread over four cell ranges, and all of them are set so that nothing remains from
  // earlier use. With 3 traits held, the new one goes to cells 18, 26, 34 and 47, and the count
  // becomes 4.
  put_whole(learner, 15 + n, static_cast<double>(target));
  put_whole(learner, 23 + n, 1);
  put_whole(learner, 31 + n, static_cast<double>(random_trait_grade(m, target)));
  put(learner, 44 + n, 0.0);
  put_whole(learner, 14, static_cast<double>(n + 1));
  const int64_t uid = get_int(learner, "uid");
  tally(m, uid, "learned", 1);
  log_event(m, "learn", get_text(learner, "name") + "学会「" + trait_name(m, HERO_TRAIT_TABLE, target) + "」",
            get_int(teacher, "uid"), uid);
  return true;
}

}  // namespace tovel::Growth

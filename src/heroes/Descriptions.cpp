/*
 * Builds the player-facing texts for member traits and dungeon effects from the tables and the
 * current state, without changing either. trait_details reads one slot of a member's raw record,
 * gets the trait's value from Growth, formats it with amount_text, fills the markers in the table
 * text and then lets the hand-worded overrides replace or extend it. Teachers and warriors share
 * that path but differ in cell layout, table columns and notes. dungeon_effect computes its value
 * from a level and has its own rounding.
 */
#include "heroes/Descriptions.hpp"

#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "heroes/BalanceCurves.hpp"
#include "heroes/Growth.hpp"
#include "heroes/GrowthTransfer037.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Descriptions {

namespace {

// Products such as 0.07 × 100 land a hair above the whole number; without
// the slack they would show one more than the table says.
double round_up(double x) { return std::ceil(x - 1e-9); }
// Rounds to one decimal, halves away from zero: 1.25 becomes 1.3.
double snap_tenth(double x) { return std::round(x * 10.0) / 10.0; }

std::string text(const RuntimeState& m, const char* table, int64_t row, int64_t chinese, int64_t english) {
  return TextFormat::localized(m.data(), get_int(m.settings, "language", 1), table, row, chinese, english);
}

int64_t column_int(const RuntimeState& m, const char* table, int64_t row, int64_t column) {
  return to_int(m.number(table, row, column));
}

// The search resumes behind the inserted text, so a replacement that itself contains the marker is
// not expanded again. The marker must not be empty.
std::string replace_all(std::string s, std::string_view marker, const std::string& with) {
  for (size_t at = s.find(marker); at != std::string::npos; at = s.find(marker, at + with.size())) {
    s.replace(at, marker.size(), with);
  }
  return s;
}

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

bool one_of(int64_t v, std::initializer_list<int64_t> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Raw cell of the trait count, then the first cell of the ids and of the levels; a slot is added
// to the last two. Teacher slot 2 has its id in cell 13 and its level in cell 21, a warrior's slot
// 2 in cells 17 and 25.
struct Layout {
  int64_t count, ids, levels;
};
constexpr Layout TEACHER_CELLS{10, 11, 19};
constexpr Layout HERO_CELLS{14, 15, 23};
// Also the first cells of per-slot runs: slot 2 of a teacher keeps its target trait in cell 37,
// slot 2 of a warrior its proficiency in cell 46.
constexpr int64_t TEACHER_TARGETS = 35;
constexpr int64_t HERO_PROFICIENCY = 44;

int64_t raw_int(const Value& raw, int64_t cell) { return as_int(get(raw, cell)); }
double raw_real(const Value& raw, int64_t cell) { return as_real(get(raw, cell)); }

double trait_value(const RuntimeState& m, const Value& raw, int64_t trait, bool teacher) {
  return Growth::trait_value(m, raw, trait, teacher);
}

// Skill 0 takes its base cost from the member's job, others from the trait table. Trait 19 lowers
// the cost and trait 47 raises it, multiplied rather than summed: base 10 with 0.25 and 0.5 gives
// 10 × 0.75 × 1.5 = 11.25, rounded to 11.
double stamina_cost(const RuntimeState& m, const Value& member, int64_t skill) {
  const Value& raw = get_array(member, "raw");
  const double base = skill == 0 ? m.number(JOBS, get_int(member, "role"), 6) : m.number(HERO_TRAITS, skill, 19);
  return std::floor(base * (1 - trait_value(m, raw, 19, false)) * (1 + trait_value(m, raw, 47, false)) + 0.5);
}

// Skill factor of the growth transfer: a run keeps the stage it started
// with, so a permit raised at its settlement does not change its texts.
double skill_factor(const RuntimeState& m, const Value& member, int64_t id) {
  const int64_t stage =
      m.run_active() ? get_int(m.dungeon, "growth_transfer") : GrowthTransfer037::stage(m);
  return GrowthTransfer037::skill(m, member, id, stage);
}

double capped_effect(const RuntimeState& m, int64_t id, double value) {
  return BalanceACandidate::capped_effect(m, id, value);
}

}  // namespace

// Kind 0 is a fraction shown as a percentage, kind 1 is stored in hundredths, anything else is
// shown as it is. Whole numbers round up: 0.071 shows 8 and 4.2 shows 5. Kind 1 keeps a decimal
// for teachers only, so 250 shows 2.5 for a teacher and 3 for a warrior.
std::string amount_text(double value, int64_t kind, bool teacher) {
  if (kind == 0) return TextFormat::number(round_up(value * 100.0), 0);
  if (kind == 1) {
    if (teacher) return TextFormat::number(snap_tenth(value / 100.0), 1);
    return TextFormat::number(round_up(value / 100.0), 0);
  }
  return TextFormat::number(round_up(value), 0);
}

std::string teacher_effect_text(int64_t trait, const std::string& amount, const std::string& authored) {
  switch (trait) {
    case 19: return amount + "%几率勇者等级上限+10";
    case 22: return amount + "%几率勇者攻击+3";
    case 24: return amount + "%几率勇者成长+2";
    case 31: return "成功离线探险的额外寻宝次数+" + amount + "%";
    default: return authored;
  }
}

std::string teacher_note_text(int64_t trait, const std::string& authored) {
  switch (trait) {
    // The offline treasure rule caps the team's bonus at 50%.
    case 31: return "全队叠加上限50%；失败不生效";
    case 29: return "需空位，且无同名／互斥天赋";
    default: return authored;
  }
}

// For trait 79 the table's opening phrase is cut out and a stated chance put in front; if the
// phrase is not in the text, the table wording stays whole behind the prefix.
std::string warrior_effect_text(int64_t trait, const std::string& authored) {
  if (trait == 79) return "10%几率误伤队友：" + replace_all(authored, "偶尔误伤队友造成", "");
  if (trait == 35 || trait == 59) return replace_all(authored, "胜利时", "委托胜利时");
  return authored;
}

std::string warrior_note_text(int64_t trait, const std::string& authored) {
  switch (trait) {
    case 28:
    case 54: return "仅人物经验；不影响技能熟练度";
    case 79: return "仅伤害命中触发，不会误伤自己";
    case 82:
    case 91: return "相对原有崩溃几率按比例调整";
    case 87: return "探索结束判定，免除单件磨损";
    default: return authored;
  }
}

bool warrior_inactive(int64_t) { return false; }

Value trait_details(const RuntimeState& m, const Value& member, int64_t slot) {
  const bool teacher = get_int(member, "kind") == 2;
  const Value& raw = get_array(member, "raw");
  const Layout& cells = teacher ? TEACHER_CELLS : HERO_CELLS;
  // The count cell is limited to SLOTS, so an oversized count in a record cannot lead the reads
  // below into the next run of cells. An empty slot yields an empty object.
  if (slot < 0 || slot >= std::min<int64_t>(SLOTS, raw_int(raw, cells.count))) return Value::object();

  const int64_t id = raw_int(raw, cells.ids + slot);
  const int64_t level = raw_int(raw, cells.levels + slot);
  const double value = trait_value(m, raw, id, teacher);
  const char* table = teacher ? TEACHER_TRAITS : HERO_TRAITS;
  std::string base = text(m, table, id, 3, 4);
  std::string detail;
  std::string notes;
  int64_t target_id = 0;

  if (teacher) {
    target_id = raw_int(raw, TEACHER_TARGETS + slot);
    const int64_t kind = column_int(m, table, id, 11);
    std::string target = "未指定特性";
    // For these three values of column 8 the %d in the base text stands for the name of a warrior
    // trait. A target of 0 keeps the placeholder wording.
    if (one_of(column_int(m, table, id, 8), {3, 4, 5})) {
      if (target_id > 0) target = text(m, HERO_TRAITS, target_id, 1, 2);
      base = replace_all(base, "%d", target);
    }
    const std::string amount = amount_text(value, kind, true);
    // Here %d is the amount and %s the target, unlike the base text above, where %d was the
    // target.
    detail = replace_all(replace_all(text(m, table, id, 9, 10), "%d", amount), "%s", target);
    detail = teacher_effect_text(id, amount, detail);
    notes = text(m, table, id, 13, 14);
    if (id == 29 || id == 31) notes = teacher_note_text(id, notes);
  } else {
    const int64_t kind = column_int(m, table, id, 14);
    const std::string cost = TextFormat::number(round_up(stamina_cost(m, member, id)), 0);
    // In warrior texts %s takes the stamina cost instead of a target name.
    detail = replace_all(replace_all(text(m, table, id, 15, 16), "%d", amount_text(value, kind)), "%s", cost);
    const bool castable = column_int(m, table, id, 17) == 0;
    if (column_int(m, table, id, 5) == 1 && castable) notes = "消耗体力 " + cost;
    const int64_t role = get_int(member, "role");
    // The damage bonus line is meant for the two skills named in columns 11 and 12 of the member's
    // job, apart from the ids excluded below.
    const bool job_skill = id == column_int(m, JOBS, role, 11) || id == column_int(m, JOBS, role, 12);
    if (castable && job_skill && !one_of(id, {6, 107, 109, 111, 116, 149, 151})) {
      // The factor is a multiplier, so 1.25 shows as +25.0%, and a factor of 1 or less adds no
      // line.
      const double bonus = skill_factor(m, member, id) - 1.0;
      if (bonus > 0) notes += "\n技能等级伤害 +" + TextFormat::fixed(bonus * 100.0, 1) + "%";
    }
    // From level 20 on no next threshold is looked up in the level table.
    if (level >= 20) {
      notes += "\n熟练度已满";
    } else {
      notes += "\n熟练度 " + TextFormat::fixed(raw_real(raw, HERO_PROFICIENCY + slot), 1) + " / " +
               TextFormat::fixed(m.number(LEVELS, level, 2), 1);
    }
    detail = warrior_effect_text(id, detail);
    if (warrior_inactive(id)) notes += "\n此特性暂不生效";
    // The fixed note goes first and the cost and proficiency lines follow. Each id listed here has
    // its own case in warrior_note_text; one without a case would get its notes back and show them
    // twice.
    if (one_of(id, {28, 54, 79, 82, 87, 91})) notes = warrior_note_text(id, notes) + "\n" + notes;
  }

  return {{"id", id},
          {"name", text(m, table, id, 1, 2)},
          {"level", level},
          {"value", value},
          {"target", target_id},
          {"text", trim(base + "\n" + detail + "\n" + notes)}};
}

Value dungeon_effect(const RuntimeState& m, int64_t id, int64_t level) {
  // Level 1 gives the base alone, and each further level adds one step: base 0.1 with step 0.05
  // gives 0.2 at level 3. The cap below applies only during a run, so outside one the uncapped
  // figure is shown.
  double value = m.number(EFFECTS, id, 5) + static_cast<double>(level - 1) * m.number(EFFECTS, id, 6);
  const int64_t kind = column_int(m, EFFECTS, id, 8);
  if (m.run_active()) value = capped_effect(m, id, value);
  std::string shown;
  if (kind == 0) {
    // Rounds to the nearest tenth where amount_text would round up to a whole percent: 0.123 shows
    // 12.3 here.
    shown = TextFormat::number(snap_tenth(value * 100.0), 1);
  } else if (kind == 1) {
    shown = TextFormat::number(snap_tenth(value / 100.0), 1);
  } else {
    shown = TextFormat::number(round_up(value), 0);
  }
  std::string detail = replace_all(text(m, EFFECTS, id, 9, 10), "%d", shown);
  // Replaces the filled table text altogether and shows the value unscaled with three decimals.
  if (id == 2) detail = "魔物闪避判定值+" + TextFormat::number(value, 3) + "（万分制，合计取整）";
  // Only the text mentions the limit; the returned value is not lowered here.
  if (id == 7 && value > 0.99) detail += "\n实际减伤上限99%";
  if (id == 17) detail += "\n恢复量最低为0，不会转为伤害";
  return {{"id", id},
          {"name", text(m, EFFECTS, id, 1, 2)},
          {"level", level},
          {"value", value},
          {"text", text(m, EFFECTS, id, 3, 4) + "\n" + detail}};
}

}  // namespace tovel::Descriptions

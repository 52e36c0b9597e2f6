/*
 * Turns stocked drinks into tavern guests. A visit takes a snapshot, clears the old guests and
 * makes up to ATTEMPTS tries; a try picks a drink, a boost and a candidate id, then tests the
 * candidate's weight against a roll. An id that passes goes to generate, which fills a raw cell
 * array, turns it into a guest record and prices it. The draws share m.rng, so moving, adding or
 * skipping one changes the later results from the same generator state. Table rows count from 1,
 * while drink indexes and m.music count from 0, hence the many + 1 steps.
 */
#include "heroes/Recruitment.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "camp/TavernDevices.hpp"
#include "camp/TeacherPrice.hpp"
#include "heroes/Growth.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Recruitment {

namespace {

const char* const DRINKS = "3_酒吧商品配置表_Table";
const char* const JOBS = "2_职业配置表_Table";
const char* const TEACHERS = "2_教官配置表_Table";
const char* const FIXED = "2_特定角色表_Table";
const char* const TEAM = "2_战队配置表_Table";
const char* const NAMES = "1_姓名职业表_Table";
const char* const MUSIC = "3_音乐配置表_Table";
const char* const TRAIT_POOL = "2_职业特性随机表_Table";
const char* const LINKED = "2_教官学习天赋表_Table";
// Cells 0 to 80 are written by index in generate, so the array must be filled to this length
// first.
constexpr size_t RAW_CELLS = 81;

int64_t rows(const RuntimeState& m, const char* table) { return static_cast<int64_t>(m.table(table).size()); }

// Every run of digits in the text is one candidate id.
std::vector<int64_t> candidate_ids(const std::string& text) {
  // A current of -1 means no number is open, which keeps a real 0 apart from a gap. "7, 105" gives
  // 7 and 105.
  std::vector<int64_t> out;
  int64_t current = -1;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      // Capping after each digit keeps a long run of digits from overflowing the integer.
      if (current > 1000000) current = 1000000;
    } else if (current >= 0) {
      out.push_back(current);
      current = -1;
    }
  }
  if (current >= 0) out.push_back(current);
  return out;
}

// Picks a random row and returns one cell of it. With no name rows it returns early without a
// draw, and generate then falls back to a default name.
std::string name_part(RuntimeState& m, int64_t column) {
  const int64_t n = rows(m, NAMES);
  if (n <= 0) return "";
  return as_text(m.cell(NAMES, m.rng.randi_range(1, n), column));
}

double team(const RuntimeState& m, int64_t column) { return m.number(TEAM, m.team_level, column); }

}  // namespace

// The id range selects the source table: 7 is job row 7, 105 is teacher row 5 and 203 is fixed row
// 3. The higher ranges are tested first, so a teacher table of more than 100 rows loses its
// overlapping ids to existing fixed rows. A fixed character also carries a kind and role, which
// point on to the job or teacher tables.
Value descriptor(const RuntimeState& m, int64_t candidate) {
  if (candidate > 200 && candidate <= 200 + rows(m, FIXED)) {
    const int64_t r = candidate - 200;
    return {{"fixed", r},
            {"kind", to_int(m.number(FIXED, r, 6))},
            {"role", to_int(m.number(FIXED, r, 3))},
            {"music", to_int(m.number(FIXED, r, 41))},
            {"factor", m.number(FIXED, r, 40)}};
  }
  if (candidate > 100 && candidate <= 100 + rows(m, TEACHERS)) {
    const int64_t t = candidate - 100;
    return {{"fixed", 0},
            {"kind", 2},
            {"role", t},
            {"music", to_int(m.number(TEACHERS, t, 4))},
            {"factor", m.number(TEACHERS, t, 9)}};
  }
  if (candidate >= 1 && candidate <= rows(m, JOBS)) {
    return {{"fixed", 0},
            {"kind", 1},
            {"role", candidate},
            {"music", to_int(m.number(JOBS, candidate, 22))},
            {"factor", m.number(JOBS, candidate, 19)}};
  }
  return Value::object();
}

// Tests run from general to specific and the first failure gives the reason. The weight of an
// allowed candidate is later compared with a roll of 1 to 10000, so 2500 means a 25% chance and
// 10000 or more passes for certain.
Value eligibility(const RuntimeState& m, int64_t candidate) {
  const Value d = descriptor(m, candidate);
  if (d.empty()) return {{"allowed", false}, {"reason", "酒类没有有效的职业候选"}};
  const int64_t music = get_int(d, "music");
  // A music value of 0 sets no requirement. The table counts records from 1, so a value of 3 is
  // met when m.music is 2.
  if (music > 0 && music != m.music + 1) return {{"allowed", false}, {"reason", "需要播放对应唱片"}};
  if (get_int(d, "fixed") > 0) {
    for (const Value* list : {&m.members, &m.guests}) {
      for (const Value& p : *list) {
        // Cell 43 holds the candidate id that generate stored for a fixed character, so this finds
        // the same person among both members and guests.
        if (as_int(get(get(p, "raw"), 43)) == candidate) {
          return {{"allowed", false}, {"reason", "这名固定人物已经在队伍或酒馆中"}};
        }
      }
    }
    // A fixed character is also turned away by a guest of the same kind and role; ordinary
    // candidates skip this test and may repeat.
    for (const Value& g : m.guests) {
      if (get_int(g, "kind") == get_int(d, "kind") && get_int(g, "role") == get_int(d, "role")) {
        return {{"allowed", false}, {"reason", "酒馆里已有同职业的客人"}};
      }
    }
    const int64_t r = get_int(d, "fixed");
    const std::vector<int64_t> lamps = {to_int(m.number(FIXED, r, 42)), to_int(m.number(FIXED, r, 43)),
                                        to_int(m.number(FIXED, r, 44))};
    if (!TavernDevices::matches(m, lamps)) return {{"allowed", false}, {"reason", "灯光组合尚未满足"}};
  }
  double weight = m.number(MUSIC, m.music + 1, 5);
  // Each active drink adds to the weight, not just the one that led to this candidate. With column
  // 9 at 100, level 2, constant 33 at 0.1 and a factor of 1.5, the drink adds 100 * 1.2 * 1.5 =
  // 180.
  for (const auto& [key, entry] : m.drinks.items()) {
    if (!get_bool(entry, "active")) continue;
    // The drink map is keyed by index from 0, as text, and the table row is one higher.
    const int64_t row = as_int(Value(key)) + 1;
    weight += m.number(DRINKS, row, 9) * (1.0 + static_cast<double>(get_int(entry, "level")) * m.constant(33)) *
              get_real(d, "factor");
  }
  if (get_int(d, "fixed") > 0) weight += Growth::rune(m, 39);
  return {{"allowed", true}, {"weight", weight}, {"descriptor", d}};
}

// The range runs from the team row below the current level to the row above it, held inside the
// table at both ends. The bounds are in hundredths, so a draw of 150 returns 1.5.
double roll_boost(RuntimeState& m) {
  const int64_t n = std::max<int64_t>(1, rows(m, TEAM));
  const double lower = m.number(TEAM, std::max<int64_t>(1, m.team_level - 1), 9);
  const double upper = m.number(TEAM, std::min(n, m.team_level + 1), 9);
  return static_cast<double>(m.rng.randi_range(to_int(lower), to_int(upper))) / 100.0;
}

Value roll_visitors(RuntimeState& m) {
  Value replaced = Value::array();
  for (const Value& g : m.guests) replaced.push_back(get_int(g, "uid"));
  // The old guests go before any roll, so they neither fill the limit nor block a fixed character
  // from coming back.
  m.guests = Value::array();
  m.visitor_clock = 0.0;
  Value generated = Value::array();
  const int64_t limit = m.tavern_value(5);
  for (int64_t attempt = 0; attempt < ATTEMPTS && !m.stocked.empty(); ++attempt) {
    const int64_t drink =
        m.stocked[static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(m.stocked.size()) - 1))];
    const double boost = roll_boost(m);
    const std::vector<int64_t> ids = candidate_ids(as_text(m.cell(DRINKS, drink + 1, 8)));
    // Column 7 may promise more candidates than the text in column 8 holds; the smaller count
    // keeps the index below inside ids.
    const int64_t count = std::min<int64_t>(to_int(m.number(DRINKS, drink + 1, 7)), static_cast<int64_t>(ids.size()));
    if (count <= 0) continue;
    const int64_t candidate = ids[static_cast<size_t>(m.rng.randi_range(0, count - 1))];
    // Drawn before the eligibility test, so a refused candidate uses up this roll as well.
    const int64_t roll = m.rng.randi_range(1, 10000);
    const Value e = eligibility(m, candidate);
    if (!get_bool(e, "allowed") || static_cast<double>(roll) > get_real(e, "weight")) continue;
    // A full tavern skips the guest but does not end the loop, so the remaining attempts still
    // advance the generator.
    if (static_cast<int64_t>(m.guests.size()) >= limit) continue;
    Value guest = generate(m, candidate, drink, boost);
    if (guest.empty()) continue;
    generated.push_back({{"uid", get(guest, "uid")}, {"candidate", candidate}, {"drink", drink + 1}});
    m.guests.push_back(std::move(guest));
  }
  // The maximum lets a visit raise the tutorial step to 3 without pulling a later step back.
  if (!generated.empty()) m.tutorial_step = std::max<int64_t>(m.tutorial_step, 3);
  return {{"attempt_limit", ATTEMPTS}, {"replaced_uids", replaced}, {"generated", generated}};
}

bool visit(RuntimeState& m) {
  if (m.stocked.empty()) return false;
  // Must be taken before roll_visitors, which clears the guests and advances the generator; commit
  // receives this earlier state.
  Value before = m.snapshot();
  Value details = roll_visitors(m);
  return m.commit(std::move(before), "visitor", details);
}

// A warrior's traits sit in parallel cells: the count in 14, ids from 15, levels from 23 and
// grades from 31, eight slots each. The pool holds what may still be gained, and each gain shrinks
// it.
Value traits(RuntimeState& m, Value& raw, int64_t attempts) {
  // Three attempts is how generate asks for a fixed character, which starts with 2 positive and 3
  // negative counted. These feed both the chance below and the price.
  int64_t positive = attempts == 3 ? 2 : 0;
  int64_t negative = attempts == 3 ? 3 : 0;
  if (!raw.is_array() || raw.size() < static_cast<size_t>(Growth::RAW_CELLS)) {
    return {{"positive", positive}, {"negative", negative}, {"attempts", attempts}};
  }
  struct Entry {
    int64_t trait;
    int64_t category;
  };
  std::vector<Entry> pool;
  for (int64_t r = 1; r <= rows(m, TRAIT_POOL); ++r) {
    pool.push_back({to_int(m.number(TRAIT_POOL, r, 1)), to_int(m.number(TRAIT_POOL, r, 2))});
  }
  // Removes a trait together with its opposite from column 18, where 0 means it has none, so a
  // warrior gains neither a duplicate nor a contradiction.
  auto drop = [&](int64_t trait) {
    const int64_t opposite = to_int(m.number(Growth::HERO_TRAIT_TABLE, trait, 18));
    std::erase_if(pool, [&](const Entry& e) { return e.trait == trait || (opposite > 0 && e.trait == opposite); });
  };
  // Reads cell 14 afresh on every call, so the loops see slots added meanwhile.
  auto count = [&] { return std::clamp<int64_t>(as_int(raw[14]), 0, 8); };
  for (int64_t s = 0; s < count(); ++s) drop(as_int(raw[static_cast<size_t>(15 + s)]));
  const double divisor = team(m, 7);
  for (int64_t a = 0; a < attempts; ++a) {
    if (pool.empty() || count() >= 8) break;
    // All three draws come before the tests, so a rejected attempt still advances the generator.
    const int64_t roll = m.rng.randi_range(1, 10000);
    const int64_t roll2 = m.rng.randi_range(1, 10000);
    const size_t pick = static_cast<size_t>(m.rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1));
    const Entry chosen = pool[pick];
    const int64_t acquired = positive + negative;
    // With nothing counted yet the first test passes for certain; after that the chance falls with
    // the count. With constant 32 at 20000 and a divisor of 2, it is 10000 after one, 5000 after
    // two and 2500 after four. A divisor of 0 gives no chance instead of a division by zero.
    const double chance =
        acquired == 0 ? 10000.0 : (divisor == 0 ? 0.0 : m.constant(32) / (divisor * static_cast<double>(acquired)));
    if (static_cast<double>(roll) > chance ||
        static_cast<double>(roll2) > m.number(Growth::HERO_TRAIT_TABLE, chosen.trait, 6) + team(m, 11)) {
      continue;
    }
    // The count is below 8 here, so the slot is at most 7 and the three writes stay within their
    // own blocks, ending at cells 22, 30 and 38.
    const int64_t s = count();
    raw[static_cast<size_t>(15 + s)] = chosen.trait;
    raw[static_cast<size_t>(23 + s)] = 1;
    raw[static_cast<size_t>(31 + s)] = Growth::random_trait_grade(m, chosen.trait);
    raw[14] = s + 1;
    if (chosen.category == 2) ++positive;
    else ++negative;
    drop(chosen.trait);
  }
  const int64_t top = std::max<int64_t>(1, to_int(team(m, 6)));
  // The first two slots keep their level while the later ones are redrawn. This has to follow the
  // gaining loop, which sets each new level to 1.
  for (int64_t s = 2; s < count(); ++s) raw[static_cast<size_t>(23 + s)] = m.rng.randi_range(1, top);
  return {{"positive", positive}, {"negative", negative}, {"attempts", attempts}};
}

// Each term is cut to a whole number before summing. The cap from constant 44 applies before the
// fee factor, so a factor above 1 can push the price past it: a base of 100 with factor 0.5 and
// terms of 3 gives 450, a cap of 400 makes that 400, and a fee factor of 1.5 ends at 600.
int64_t warrior_price(const RuntimeState& m, const Value& raw, int64_t positive, double factor) {
  const double terms = std::trunc(m.constant(25) * as_real(get(raw, 6))) +
                       std::trunc(m.constant(26) * as_real(get(raw, 10))) +
                       std::trunc(m.constant(28) * static_cast<double>(positive)) +
                       std::trunc(m.constant(27) * as_real(get(raw, 9))) +
                       std::trunc(m.constant(12) * as_real(get(raw, 7)));
  const double price = std::ceil(std::min(m.constant(44), std::ceil(team(m, 15) * (1.0 + factor + terms))) *
                                 get_real(m.rules(), "recruitment_fee_factor", 1.0));
  return std::isfinite(price) ? to_int(price) : 0;
}

// Builds the raw cells in a fixed order, then branches by kind: 2 is a teacher, who is priced and
// returned inside the branch, and the rest are warriors, who reach the shared end.
Value generate(RuntimeState& m, int64_t candidate, int64_t drink_index, double boost) {
  const Value d = descriptor(m, candidate);
  if (d.empty() || drink_index < 0 || drink_index >= rows(m, DRINKS)) return Value::object();
  // NaN stands for no boost given and costs an extra draw here; roll_visitors passes the boost it
  // has already drawn.
  if (std::isnan(boost)) boost = roll_boost(m);
  const int64_t fixed = get_int(d, "fixed");
  const int64_t kind = get_int(d, "kind");
  const int64_t role = get_int(d, "role");
  const int64_t drink = drink_index + 1;
  // Ordinary guests read 0, so the added bonuses below drop out. Where a fixed column multiplies
  // instead, the code must supply 1.0 itself.
  auto fixed_col = [&](int64_t c) { return fixed > 0 ? m.number(FIXED, fixed, c) : 0.0; };

  Value raw = Value::array();
  for (size_t i = 0; i < RAW_CELLS; ++i) raw.push_back(0);
  int64_t sex = kind == 2 ? to_int(m.number(TEACHERS, role, 3)) : to_int(m.number(JOBS, role, 21));
  // The sex picks the name columns, 1 and 2 or 3 and 4, so it has to stay within 1 to 2.
  sex = std::clamp<int64_t>(sex, 1, 2);
  std::string name;
  if (fixed > 0) {
    name = as_text(m.cell(FIXED, fixed, 1));
  } else {
    name = name_part(m, 2 * sex - 1);
    // A separate statement fixes the order of the two draws; C++ does not specify which operand of
    // a single + is evaluated first.
    name += name_part(m, 2 * sex);
  }
  if (name.empty() || name == "0") name = kind == 2 ? "教官" : "勇者";
  // Taken after the early return, so a refused request uses up no id.
  const int64_t uid = m.next_id++;
  raw[0] = name;
  raw[1] = uid;
  raw[2] = role;
  raw[3] = fixed > 0 ? std::max<int64_t>(1, to_int(fixed_col(4))) : 1;
  raw[5] = kind;
  // This is the mark eligibility looks for; 0 leaves ordinary guests free to repeat.
  raw[43] = fixed > 0 ? candidate : 0;

  double price = 0;
  if (kind == 2) {
    const double scale = team(m, 13);
    const double fixed_scale = fixed > 0 ? fixed_col(8) : 1.0;
    raw[6] = m.number(TEACHERS, role, 7);
    // The draw covers the upper half of the scale and is divided by 10000, so a scale of 12000
    // multiplies by 0.6 to 1.2.
    raw[7] = fixed_scale * (m.number(DRINKS, drink, 14) + boost) * m.number(TEACHERS, role, 18) *
             static_cast<double>(m.rng.randi_range(to_int(scale * 0.5), to_int(scale))) / 10000.0;
    const double divisor = m.constant(52) == 0 ? 1.0 : m.constant(52);
    raw[8] = 2.0 * fixed_scale * (m.number(DRINKS, drink, 10) + boost) * m.number(TEACHERS, role, 6) *
             static_cast<double>(m.rng.randi_range(to_int(scale * 0.5), to_int(scale))) / 10000.0 / divisor;
    const int64_t initial = fixed > 0 ? std::clamp<int64_t>(to_int(fixed_col(11)), 1, 8) : 1;
    raw[10] = initial;
    raw[11] = m.rng.randi_range(1, 15);
    const int64_t top = std::max<int64_t>(1, to_int(team(m, 5)));
    const int64_t levelled = fixed > 0 ? 4 : 1;
    for (int64_t s = 0; s < levelled; ++s) {
      raw[static_cast<size_t>(19 + s)] = m.rng.randi_range(1, top);
      raw[static_cast<size_t>(27 + s)] = 1;
    }
    if (fixed > 0) {
      for (int64_t s = 1; s <= 3; ++s) raw[static_cast<size_t>(11 + s)] = to_int(fixed_col(12 + s));
      raw[36] = m.rng.randi_range(66, 73);
      const int64_t linked = rows(m, LINKED);
      // The two draws use separate row ranges, 1 to 37 and 38 to 77, so they pick different rows.
      // The limits shrink with the table but do not cross: 30 rows give 1 to 30 and 38 to 38.
      raw[37] = to_int(m.number(LINKED, m.rng.randi_range(1, std::min<int64_t>(37, std::max<int64_t>(1, linked))), 1));
      raw[38] = to_int(m.number(LINKED, m.rng.randi_range(38, std::max<int64_t>(38, std::min<int64_t>(77, linked))), 1));
    }
    raw[77] = fixed > 0 ? as_text(m.cell(FIXED, fixed, 45)) : as_text(m.cell(TEACHERS, role, 21));
    for (size_t i = 78; i <= 80; ++i) raw[i] = "clother_7";
    Value teacher = m.member_from_raw(raw, uid);
    Growth::add_teacher_innates(m, teacher, true);
    const double factor = fixed > 0 ? fixed_col(5) : m.number(TEACHERS, role, 8);
    // The price reads the teacher's own cells, so it has to follow the step that adds the innates.
    teacher["price"] = Training::teacher_price(m, get(teacher, "raw"), factor);
    teacher["generation_revision"] = 3;
    return teacher;
  } else {
    const double iq = static_cast<double>(fixed > 0 ? m.rng.randi_range(50, 150) : m.rng.randi_range(1, 100));
    raw[6] = iq;
    const double courage = std::min(m.constant(23), (1.0 + fixed_col(7) + m.number(DRINKS, drink, 18)) *
                                                        static_cast<double>(m.rng.randi_range(30, to_int(team(m, 14)))));
    raw[7] = courage;
    // Only whole steps of the boost count here: with no fixed bonus, 1.7 adds constant 24 once.
    const double cap = team(m, 12) + std::floor(boost + fixed_col(10)) * m.constant(24);
    raw[9] = cap;
    const double growth = (1.0 + 0.1 * (boost + fixed_col(11) + m.number(DRINKS, drink, 16))) * m.constant(22) +
                          static_cast<double>(m.rng.randi_range(1, to_int(m.constant(22) / 2)));
    raw[10] = growth;
    // Adding 0.5 before the floor rounds halves up, so 2.5 becomes 3.
    raw[11] = to_int(std::floor((boost + fixed_col(12) + m.number(DRINKS, drink, 12)) * m.number(JOBS, role, 9) + 0.5));
    // Rounds up to the next multiple of 50, so 1010 becomes 1050.
    const double hp = std::ceil(m.number(JOBS, role, 4) * (boost + fixed_col(13) + m.number(DRINKS, drink, 19)) / 50.0) * 50.0;
    raw[12] = hp;
    raw[8] = hp;
    raw[13] = m.constant(13);
    // A fixed character's count beyond 8 would write into the level cells.
    const int64_t initial = fixed > 0 ? std::clamp<int64_t>(to_int(fixed_col(15)), 0, 8) : 2;
    raw[14] = initial;
    // These slots must be filled before traits runs, since it drops the held traits and their
    // opposites from its pool.
    for (int64_t s = 0; s < initial; ++s) {
      const int64_t trait = fixed > 0 ? to_int(fixed_col(16 + s)) : to_int(m.number(JOBS, role, 11 + s));
      raw[static_cast<size_t>(15 + s)] = trait;
      raw[static_cast<size_t>(23 + s)] = 1;
      raw[static_cast<size_t>(31 + s)] =
          fixed > 0 ? std::clamp<int64_t>(to_int(fixed_col(32 + s)), 1, 3) : Growth::random_trait_grade(m, trait);
    }
    for (size_t i = 39; i <= 42; ++i) raw[i] = 2500;
    raw[52] = "375,688";
    for (size_t i = 53; i <= 60; ++i) raw[i] = 1;
    if (fixed > 0) {
      raw[77] = as_text(m.cell(FIXED, fixed, 45));
      for (size_t i = 78; i <= 80; ++i) raw[i] = "clother_7";
    } else {
      raw[77] = "clother_7";
      raw[78] = "hair_" + std::to_string(m.rng.randi_range(1, 20));
      raw[79] = "face_" + std::to_string(m.rng.randi_range(1, 24));
      // Sex 2 costs one more draw than sex 1, which shifts the draws that follow.
      raw[80] = sex == 2 ? "hair_women_" + std::to_string(m.rng.randi_range(1, 14)) : std::string("clother_7");
    }
    // Runs before pricing because the positive count is part of the price.
    const Value extra = traits(m, raw, fixed > 0 ? 3 : 6);
    const double factor = fixed > 0 ? fixed_col(5) : m.number(JOBS, role, 20);
    price = static_cast<double>(warrior_price(m, raw, get_int(extra, "positive"), factor));
  }
  Value guest = m.member_from_raw(raw, uid);
  guest["price"] = to_int(price);
  guest["generation_revision"] = 3;
  return guest;
}

}  // namespace tovel::Recruitment

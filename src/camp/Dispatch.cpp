/*
 * Sends warriors out of the squad for good, rolls at most one day of their service per calendar
 * day, and keeps the mailbox that brings back gold, experience and overflow loot. send freezes a
 * member's scores into a roster record; daily_internal rolls on those numbers, writes letters and
 * moves the dead and retired to the history; claim and claim_loot pay letters out. Roster, letters
 * and history live in m.dispatch, whose keys initialize fills in. A thread-local summary of the
 * letters answers the per-frame questions, so code that changes letters must mark it stale.
 */
#include "camp/Dispatch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "base/Clock.hpp"
#include "base/NumberText.hpp"
#include "base/Rng.hpp"
#include "dungeon/BattleAttack.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Team.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel::Dispatch {

namespace {

constexpr const char* ENEMY_TABLE = "4_BOSS配置表_Table";
constexpr const char* PROMPTS = "1_提示文本表_Table";
constexpr const char* RETIRED_TAIL = "已完成前线服役，向你告别。";

int64_t language(const RuntimeState& m) { return get_int(m.settings, "language", 1); }

double raw_cell(const Value& member, int64_t cell) { return as_real(get(get(member, "raw"), cell)); }

std::string localized(const RuntimeState& m, const char* table, int64_t row, int64_t zh = 1, int64_t en = 2) {
  return TextFormat::localized(m.data(), language(m), table, row, zh, en);
}

int64_t rank_rows(const RuntimeState& m) { return static_cast<int64_t>(m.table(RANKS).size()); }

// 64-bit FNV-1a: the result depends on the bytes alone, so a seed built from it stays the same
// between runs, which std::hash does not promise. The unsigned char keeps bytes from 0x80 up from
// being sign-extended before the xor.
uint64_t fnv1a(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// An empty tail does not match; otherwise a blank separator text would count as the end of every
// letter.
bool ends_with(const std::string& text, const std::string& tail) {
  return !tail.empty() && text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Unix time at which the local day began, with offset in minutes east of UTC. For now 100000 and
// offset 480 the shifted time is 128800, day 1, and the result is 86400 - 28800 = 57600. Integer
// division rounds towards zero, so the negative branch rounds down by hand: a shifted -1 gives day
// -1, not 0.
int64_t local_midnight(int64_t now, int64_t offset) {
  const int64_t shifted = now + offset * 60;
  const int64_t days = shifted >= 0 ? shifted / 86400 : -((-shifted + 86399) / 86400);
  return days * 86400 - offset * 60;
}

bool is_loot(const Value& letter) { return has(letter, "items"); }

int64_t item_count(const RuntimeState& m) { return static_cast<int64_t>(m.inventory.size()); }

bool has_warrior(const RuntimeState& m) {
  return std::any_of(m.members.begin(), m.members.end(), [](const Value& v) { return get_int(v, "kind") == 1; });
}

// A plain letter is due once its delivery time has come; older letters
// without one are due from the day's hour on.
bool letter_due(const RuntimeState& m, const Value& letter, int64_t now, int64_t offset) {
  if (const Value* at = find(letter, "delivery_at"); at && at->is_number()) return now >= as_int(*at);
  const std::string today = Clock::day_key(now, static_cast<int>(offset));
  if (get_text(letter, "day") < today) return true;
  return Clock::date_of(now, static_cast<int>(offset)).hour >= m.data_int(data_row::LETTER_HOUR);
}

// The fields the mailbox asks of every letter each frame, in one pass by key
// length: key look-ups over every letter ever written were most of its cost.
// A claimed letter stops the pass (the roll writes `claimed` first).
struct LetterFields {
  bool letter = false;
  bool claimed = false;
  bool loot = false;
  const Value* delivery = nullptr;
  const Value* expires = nullptr;
};

// A key's length is matched before its bytes, so memcmp compares whole keys; it still has to tell
// "claimed" from "retired" and "items" from "merit". After the early stop the other fields may be
// unset, so callers test claimed before using them. The pointers lead into the letter and last no
// longer than it does.
LetterFields fields(const Value& l) {
  LetterFields f;
  if (!l.is_object()) return f;
  f.letter = true;
  for (const auto& [key, value] : l.get_ref<const Value::object_t&>()) {
    switch (key.size()) {
      case 7:
        if (std::memcmp(key.data(), "claimed", 7) == 0) f.claimed = as_bool(value);
        break;
      case 5:
        if (std::memcmp(key.data(), "items", 5) == 0) f.loot = true;
        break;
      case 11:
        if (std::memcmp(key.data(), "delivery_at", 11) == 0) f.delivery = &value;
        break;
      case 10:
        if (std::memcmp(key.data(), "expires_at", 10) == 0) f.expires = &value;
        break;
      default:
        break;
    }
    if (f.claimed) break;
  }
  return f;
}

// What the mailbox asks every frame, kept over the letters so the frame
// does not walk every letter ever written. Any change through this module
// marks it stale; `initialize`, which runs after every load, rollback and
// snapshot, notices a letters list replaced under it.
struct ArrivalSummary {
  const RuntimeState* model = nullptr;
  const void* letters = nullptr;
  size_t size = 0;
  bool stale = true;
  // An unclaimed letter without a delivery time: due by the day's hour.
  bool by_day = false;
  bool any_loot = false;
  int64_t loot_until = 0;  // the latest expiry of unclaimed loot
  bool any_letter = false;
  int64_t letters_from = 0;  // the earliest delivery of unclaimed letters
};

thread_local ArrivalSummary summary;

std::pair<const void*, size_t> letters_key(const RuntimeState& m) {
  const Value& letters = get_array(m.dispatch, "letters");
  if (!letters.is_array()) return {nullptr, 0};
  const auto& list = letters.get_ref<const Value::array_t&>();
  return {list.data(), list.size()};
}

bool summary_current(const RuntimeState& m) {
  const auto [at, size] = letters_key(m);
  return !summary.stale && summary.model == &m && summary.letters == at && summary.size == size;
}

// Marks the summary stale when it leaves this scope (after the commit, or
// the rollback of a refused one).
struct LettersChange {
  LettersChange() {}
  LettersChange(const LettersChange&) = delete;
  LettersChange& operator=(const LettersChange&) = delete;
  ~LettersChange() { summary.stale = true; }
};

void check_data(const DataTables& data, DataCheck::Faults& out) {
  auto fault = [&](std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); };
  const int64_t ranks = static_cast<int64_t>(data.table(RANKS).size());
  for (int64_t r = 1; r <= ranks; ++r) {
    for (int64_t c : {3, 4, 5}) {
      // Rates and caps: a zero cap or rate leaves a rank that never earns or is never hurt.
      const double v = data.number(RANKS, r, c);
      if (!(std::isfinite(v) && v > 0))
        fault(std::string(RANKS) + " row " + std::to_string(r) + " column " + std::to_string(c) + " is " +
              format_shortest(v) + ", must be above 0");
    }
  }
  // Row 110 is the merit count for a promotion and must be at least 1, row 113 is a divisor in
  // scores and must be above 0, and the others may be 0. The isfinite test also stops NaN and
  // infinity.
  for (int64_t row = 110; row <= 122; ++row) {
    const double v = data.constant(row);
    const double min = row == 110 ? 1 : 0;
    const bool ok = std::isfinite(v) && (row == 113 ? v > 0 : v >= min);
    if (!ok)
      fault("constant " + std::to_string(row) + " is " + format_shortest(v) +
            (row == 113 ? ", must be above 0" : ", must be at least " + format_shortest(min)));
  }
  if (to_int(data.number("3_道具配置表_Table", EXPERIENCE_ITEM_ROW, 7)) != 22)
    fault("item row " + std::to_string(EXPERIENCE_ITEM_ROW) + " is not the experience orb (type 22)");
  for (int64_t row : {45, 223, 224, 225}) {
    const Value& cell = data.cell(UI_TEXT, row, 1);
    if (!cell.is_string() || as_text(cell).empty()) {
      fault(std::string(UI_TEXT) + " row " + std::to_string(row) + " has no letter text");
      continue;
    }
    if (row != 223) continue;
    // The promotion line takes the new rank's name once.
    for (int64_t column : {1, 2}) {
      const std::string text = as_text(data.cell(UI_TEXT, row, column));
      size_t n = 0;
      for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + 2)) ++n;
      if (n != 1 && !(column == 2 && text.empty()))
        fault(std::string(UI_TEXT) + " row 223 column " + std::to_string(column) + " holds " + std::to_string(n) +
              " \"%d\", needs one");
    }
  }
}

// What the letters book, the roster, its cards, the dispatch confirm and the
// offline report window show.
void check_screen_texts(const DataTables& data, DataCheck::Faults& out) {
  auto fault = [&](std::string what) { out.push_back({DataCheck::TABLES_FILE, std::move(what)}); };
  for (int64_t row : {33, 34, 50, 52, 89, 123, 219, 220, 221, 222}) {
    if (as_text(data.cell(UI_TEXT, row, 1)).empty())
      fault(std::string(UI_TEXT) + " row " + std::to_string(row) + ": the letters' text is empty");
  }
  // The dispatch question names the warrior in its one "%d".
  const std::string ask = as_text(data.cell(PROMPTS, 3, 1));
  if (ask.find("%d") == std::string::npos)
    fault(std::string(PROMPTS) + " row 3: the dispatch question has no \"%d\" for the name");
  const Value& notices = data.notifications();
  for (int64_t id : {3, 9, 55, 118, 120, 121}) {
    const Value& entry = get(notices, std::to_string(id));
    // An empty notification contract skips the test; otherwise each notice must exist, be enabled
    // and hold at least one text.
    if (!notices.empty() && (!entry.is_object() || !get_bool(entry, "enabled") || get_array(entry, "texts").empty()))
      fault("notice " + std::to_string(id) + " of the letters is not an enabled notice with a text");
  }
  const int64_t ranks = static_cast<int64_t>(data.table(RANKS).size());
  for (int64_t r = 1; r <= ranks; ++r) {
    if (as_text(data.cell(RANKS, r, 1)).empty())
      fault(std::string(RANKS) + " row " + std::to_string(r) + ": the rank has no name");
  }
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) {
  r.require_exact_rows(RANKS, 7);
  r.require_row("3_道具配置表_Table", EXPERIENCE_ITEM_ROW, 7);
  for (int64_t row : {45, 223, 224, 225}) r.require_row(UI_TEXT, row);
  r.require_row(PROMPTS, 3);
  r.add_check("frontline dispatch", check_data);
  r.add_check("letters and frontline texts", check_screen_texts);
}

void initialize(RuntimeState& m) {
  // Fills what is missing and keeps what is there.
  if (!m.dispatch.is_object()) m.dispatch = Value::object();
  static const Value defaults = {{"roster", Value::array()}, {"letters", Value::array()}, {"next_letter_id", 1},
                                 {"last_day", ""},           {"history", Value::array()}};
  for (const auto& [key, value] : defaults.items()) {
    if (!has(m.dispatch, key)) m.dispatch[key] = value;
  }
  // A list loaded or rolled back in place of the one summed up.
  if (summary.model == &m) {
    const auto [at, size] = letters_key(m);
    if (summary.letters != at || summary.size != size) {
      // Noting the new address is not enough: stale stays set until summed has walked the new
      // list.
      summary.stale = true;
      summary.letters = at;
      summary.size = size;
    }
  }
}

// Turns a member into the three numbers the daily roll lives on. The ingredients of attack and
// defense are weighted by constants 114 to 122, and intelligence counts in both. Gear is looked up
// by uid in the model, so send calls this while the member is still in the squad.
Value scores(const RuntimeState& m, const Value& member) {
  const int64_t uid = get_int(member, "uid");
  const Value& raw = get(member, "raw");
  auto gear = [&](int64_t column) { return Gear::equipment_sum(m, uid, column); };
  auto trait = [&](int64_t id) { return Growth::trait_value(m, raw, id); };
  auto c = [&](int64_t row) { return m.constant(row); };
  const double courage = raw_cell(member, 7) * c(122);
  const double life = (Team::formation_bonus(m, "hp") + gear(4) + Growth::rune(m, 20) + raw_cell(member, 12) +
                       trait(18) + trait(113) + trait(153)) *
                      (1.0 - trait(45)) * c(121);
  const double intelligence = (raw_cell(member, 6) + gear(11) + Growth::rune(m, 4)) * c(118);
  const double critical_damage = (1.0 + c(7) + gear(9)) * c(117);
  const double accuracy = (gear(7) + trait(119)) * c(116);
  const double critical = (gear(8) + trait(9) + trait(121)) * c(115);
  const double strike = std::ceil(BattleAttack::attack_power(m, member)) * c(114);
  const double reduction = std::max(0.0, m.data_value(data_row::EFFECT_DAMAGE_REDUCTION) + raw_cell(member, 73) +
                                             gear(5) + trait(105) + trait(147));
  const double evasion = gear(6);
  const double attack = std::ceil(strike + critical + accuracy + critical_damage + intelligence);
  const double defense = std::ceil(life + reduction * c(119) + evasion * c(120) + intelligence + courage);
  // Rounded up, with a divisor of at least 1: a cell of 100 and constant 113 at 30 give ceil(3.33)
  // = 4 days of service.
  const double remaining = std::ceil(raw_cell(member, 3) / std::max(1.0, c(113)));
  return {{"attack", attack}, {"defense", defense}, {"remaining", static_cast<int64_t>(remaining)}};
}

// Moves a warrior from the squad to the roster. The refusals come before the first change to the
// model, and at least one member of kind 1 has to stay behind.
bool send(RuntimeState& m, int64_t uid) {
  if (m.training_running() || m.run_active()) return m.fail("请先结束训练或战斗");
  if (get_text(m.dungeon, "state") == "finished") return m.fail("请先处理战斗结果");
  const Value member = m.member_by_uid(uid);
  if (member.empty() || get_int(member, "kind") != 1) return m.fail("只有小队中的勇者可以派遣");
  const auto warriors = std::count_if(m.members.begin(), m.members.end(),
                                      [](const Value& v) { return get_int(v, "kind") == 1; });
  if (warriors <= 1) return m.fail("请至少留下一位勇者守护营地");

  initialize(m);
  Value before = m.snapshot();
  const Value s = scores(m, member);
  // Service starts at rank 1 without merits. The scores, the member and its gear slots are copied
  // into the record here because remove_member below takes the squad entry away.
  Value record = {{"uid", uid},
                  {"name", get_text(member, "name")},
                  {"rank", 1},
                  {"attack", get(s, "attack")},
                  {"defense", get(s, "defense")},
                  {"remaining", get(s, "remaining")},
                  {"merits", 0},
                  {"status", "active"},
                  {"member", member},
                  {"equipment", Gear::slots(m, uid)}};
  m.dispatch["roster"].push_back(std::move(record));
  const int64_t selected = m.selected_member;
  Growth::remove_member(m, uid);
  // Keeps the selection on a valid index in the shorter list: with 4 members and index 3 selected,
  // 3 remain and the selection becomes 2.
  m.selected_member = std::clamp<int64_t>(selected, 0, std::max<int64_t>(0, static_cast<int64_t>(m.members.size()) - 1));
  m.set_data_value(data_row::DISPATCHES_SENT, m.data_int(data_row::DISPATCHES_SENT) + 1);
  return m.commit(before, "dispatch_send",
                  {{"uid", uid}, {"attack", get(s, "attack")}, {"defense", get(s, "defense")},
                   {"permanent_departure", true}});
}

// Rebuilds both saved tables from m.dispatch, so edits belong there: the next call overwrites the
// tables. Claimed letters and loot mail are left out, but letters not yet due are in.
void project(RuntimeState& m) {
  initialize(m);
  Value units = Value::array();
  for (const Value& u : get_array(m.dispatch, "roster")) {
    if (get_text(u, "status") != "active") continue;
    units.push_back(Value::array(
        {get(u, "name"), get(u, "rank"), get(u, "attack"), get(u, "defense"), get(u, "remaining"), get(u, "merits")}));
  }
  Value letters = Value::array();
  for (const Value& l : get_array(m.dispatch, "letters")) {
    if (get_bool(l, "claimed") || is_loot(l)) continue;
    letters.push_back(Value::array({get(l, "name"), get(l, "xp"), get(l, "gold"), get(l, "text")}));
  }
  m.saved_table_mut("保存_战场角色表_Table") = std::move(units);
  m.saved_table_mut("保存_前线功绩表_Table") = std::move(letters);
}

// A pool's size is the sum of its count column over the table, and its texts stand in the two
// columns before that one, from row 1 down. A count column of 10 that sums to 12 draws a row from
// 1 to 12 and reads column 8 or 9 by language. An empty pool gives no text and draws nothing.
std::string letter_phrase(const RuntimeState& m, Rng& rng, int64_t count_column) {
  const int64_t rows = static_cast<int64_t>(m.table(UI_TEXT).size());
  double size = 0;
  for (int64_t r = 1; r <= rows; ++r) size += m.number(UI_TEXT, r, count_column);
  const int64_t pool = to_int(std::floor(size));
  if (pool < 1) return "";
  const int64_t row = rng.randi_range(1, pool);
  return localized(m, UI_TEXT, row, count_column - 2, count_column - 1);
}

// The wording comes from a separate generator seeded with the day, the uid and the model's seed.
// The same inputs therefore give the same text, and choosing phrases takes no draws from m.rng,
// which the daily roll is using.
std::string letter_text(const RuntimeState& m, const std::string& day, int64_t uid, bool merit, bool promotion,
                        bool injured, bool died) {
  Rng rng(fnv1a(day + "," + std::to_string(uid) + "," + std::to_string(m.rng.seed())));
  std::string text;
  if (merit) text += letter_phrase(m, rng, MERIT_POOL);
  if (promotion) {
    int64_t rank = 1;
    // The rank is looked up in the roster, so the roll has to store a new rank there before it
    // asks for the text.
    for (const Value& u : get_array(m.dispatch, "roster"))
      if (get_int(u, "uid") == uid) rank = get_int(u, "rank", 1);
    text += TextFormat::replace_values(localized(m, UI_TEXT, 223), {Value(localized(m, RANKS, rank))});
  }
  if (injured) {
    std::string phrase = letter_phrase(m, rng, INJURY_POOL);
    const int64_t enemies = static_cast<int64_t>(m.table(ENEMY_TABLE).size());
    if (phrase.find("%d") != std::string::npos && enemies > 0) {
      phrase = TextFormat::replace_values(phrase, {Value(localized(m, ENEMY_TABLE, rng.randi_range(1, enemies)))});
    }
    text += phrase;
  }
  if (died) text += localized(m, UI_TEXT, 224);
  const std::string comma = localized(m, UI_TEXT, 45);
  // Phrases can end in a separator that expects another phrase, so a trailing one is replaced by
  // the closing text. The second branch does the same for a full-width comma when the language's
  // own separator did not match.
  if (ends_with(text, comma)) {
    text.replace(text.size() - comma.size(), comma.size(), localized(m, UI_TEXT, 225));
  } else if (ends_with(text, "，")) {
    text.replace(text.size() - std::string("，").size(), std::string("，").size(), "。");
  }
  return text;
}

// True means the roster was rolled; false stands for a day already rolled or a quiet day. Missed
// days are not made up: after a week away a single day is rolled. There is no snapshot or commit
// here, so that is left to the caller.
bool daily_internal(RuntimeState& m, int64_t now, int64_t offset) {
  const LettersChange change;
  initialize(m);
  const std::string day = Clock::day_key(now, static_cast<int>(offset));
  // A clock that went back rolls nothing.
  if (day <= get_text(m.dispatch, "last_day")) return false;
  // Written before the quiet test, so a quiet day is used up too and cannot be rolled again.
  m.dispatch["last_day"] = day;
  const int64_t hour = m.rng.randi_range(0, 23);
  m.set_data_value(data_row::LETTER_HOUR, hour);
  const int64_t quiet = m.rng.randi_range(0, 1);
  m.set_data_value(data_row::NO_LETTER_TODAY, quiet);
  if (quiet == 1) return false;

  const int64_t ranks = rank_rows(m);
  // All letters of one roll share this due time: an hour of 9 puts it 32400 seconds after local
  // midnight. If the roll runs later than that, they are due at once.
  const int64_t delivery_at = local_midnight(now, offset) + hour * 3600;
  // This reference is held while other keys of m.dispatch are written. initialize has created
  // those keys, so none of the writes inserts a new one into the object.
  Value& history = m.dispatch["history"];
  Value kept = Value::array();
  for (Value& u : m.dispatch["roster"]) {
    if (get_text(u, "status") != "active") continue;
    const int64_t uid = get_int(u, "uid");
    // The day is counted off before the rolls, so a warrior on the last day can still earn a
    // merit, be hurt or die.
    u["remaining"] = std::max<int64_t>(0, get_int(u, "remaining") - 1);
    int64_t rank = std::clamp<int64_t>(get_int(u, "rank", 1), 1, std::max<int64_t>(1, ranks));
    const double attack = get_real(u, "attack");
    // Column 3 is the chance per point of attack in ten-thousandths: attack 200 at a rate of 10
    // gives 2000, so rolls 1 to 2000 out of 10000 earn a merit, 20 percent.
    const bool merit = static_cast<double>(m.rng.randi_range(1, 10000)) <= attack * m.number(RANKS, rank, 3);
    int64_t xp = 0;
    int64_t gold = 0;
    bool promotion = false;
    if (merit) {
      xp = m.rng.randi_range(1, std::max<int64_t>(1, to_int(m.number(RANKS, rank, 4))));
      gold = m.rng.randi_range(1, std::max<int64_t>(1, to_int(m.number(RANKS, rank, 5))));
      const int64_t merits = get_int(u, "merits") + 1;
      u["merits"] = merits;
      // The merit count runs on after a promotion: with constant 110 at 3 the third merit raises
      // the rank, and so does each later one until the top rank.
      if (static_cast<double>(merits) >= m.constant(110) && rank < ranks) {
        ++rank;
        u["rank"] = rank;
        promotion = true;
        if (rank >= 3) Achievements::unlock(m, "F07");
        if (rank >= 6) Achievements::unlock(m, "F04");
      }
    }
    double defense = get_real(u, "defense");
    // More defense leaves fewer rolls that hurt: a product of 5000 injures on 5000 to 10000, and
    // one above 10000 rules an injury out. A promotion won just above already counts here.
    const bool injured = static_cast<double>(m.rng.randi_range(1, 10000)) >= defense * m.number(RANKS, rank, 4);
    bool died = false;
    if (injured) {
      defense = std::max(0.0, defense - m.constant(111));
      u["defense"] = defense;
      // The death roll runs over the defense left after the loss: 50 minus 10 is 40, and constant
      // 112 at 2 kills on 2 rolls of 40, 5 percent. The loss is kept, so later injuries are more
      // dangerous. The floor of 1 keeps the range valid at zero defense.
      const int64_t whole = std::max<int64_t>(1, to_int(std::floor(defense)));
      died = static_cast<double>(m.rng.randi_range(1, whole)) <= m.constant(112);
      if (died) u["status"] = "dead";
    }
    // Death on the last day wins over retiring, so a warrior has only one end.
    const bool retired = !died && get_int(u, "remaining") == 0;
    if (retired) u["status"] = "retired";
    if (merit || injured || retired) {
      std::string text = letter_text(m, day, uid, merit, promotion, injured, died);
      // Added after letter_text has closed its last sentence. On a last day without merit or
      // injury this tail is the whole letter.
      if (retired) text += RETIRED_TAIL;
      // Ids start at 1 because claim takes 0 to mean every due letter.
      const int64_t id = std::max<int64_t>(1, get_int(m.dispatch, "next_letter_id", 1));
      m.dispatch["next_letter_id"] = id + 1;
      // `claimed` first: the per-frame arrival scan stops there for the
      // claimed letters, which pile up over a long game.
      m.dispatch["letters"].push_back({{"claimed", false},
                                       {"id", id},
                                       {"uid", uid},
                                       {"name", get(u, "name")},
                                       {"day", day},
                                       {"xp", xp},
                                       {"gold", gold},
                                       {"text", text},
                                       {"read", false},
                                       {"merit", merit},
                                       {"retired", retired},
                                       {"delivery_at", delivery_at}});
    }
    if (get_text(u, "status") == "active") {
      kept.push_back(u);
    } else {
      history.push_back({{"uid", uid}, {"name", get(u, "name")}, {"status", get(u, "status")}, {"day", day}});
    }
  }
  m.dispatch["roster"] = std::move(kept);
  if (history.size() > HISTORY_LIMIT) history.erase(history.begin(), history.end() - HISTORY_LIMIT);
  project(m);
  return true;
}

Value unclaimed(const RuntimeState& m) {
  Value out = Value::array();
  for (const Value& l : get_array(m.dispatch, "letters"))
    if (!get_bool(l, "claimed")) out.push_back(l);
  return out;
}

// Loot goes to the front of the list, while daily letters go to the end. Nothing is committed
// here, so the new letter belongs to whatever change the caller commits. An empty or non-array
// list is ignored and uses up no id.
void deliver_loot(RuntimeState& m, const Value& items, bool quest_victory) {
  const LettersChange change;
  if (!items.is_array() || items.empty()) return;
  initialize(m);
  const int64_t now = m.mail_time();
  const int64_t id = std::max<int64_t>(1, get_int(m.dispatch, "next_letter_id", 1));
  m.dispatch["next_letter_id"] = id + 1;
  Value letter = {{"claimed", false},
                  {"id", id},
                  {"uid", 0},
                  {"name", "战利品补寄"},
                  {"day", Clock::day_key(now, m.clock().tz_offset_minutes())},
                  {"text", "仓库装不下的战利品已寄到这里。"},
                  {"xp", 0},
                  {"gold", 0},
                  {"read", true},
                  {"delivery_at", now},
                  {"expires_at", now + LOOT_MAIL_LIFETIME},
                  {"items", items},
                  {"quest_victory", quest_victory}};
  Value& letters = m.dispatch["letters"];
  letters.insert(letters.begin(), std::move(letter));
}

// The expiry second itself already counts as expired, matching the strict comparison in due_now
// and loot_waits.
bool loot_expired(const Value& letter, int64_t now) {
  return is_loot(letter) && now >= get_int(letter, "expires_at");
}

namespace {

// Walks the letters once and keeps only extremes, so the result stays right as the clock moves:
// the latest expiry tells whether any loot is left, the earliest delivery whether any letter has
// come. Deliveries at 900 and 500 give letters_from 500. The reference is to the thread's one
// summary, which the next rebuild overwrites.
const ArrivalSummary& summed(const RuntimeState& m) {
  if (summary_current(m)) return summary;
  ArrivalSummary s;
  s.model = &m;
  std::tie(s.letters, s.size) = letters_key(m);
  s.stale = false;
  for (const Value& l : get_array(m.dispatch, "letters")) {
    const LetterFields f = fields(l);
    if (!f.letter || f.claimed) continue;
    if (f.loot) {
      const int64_t until = f.expires ? as_int(*f.expires) : 0;
      s.loot_until = s.any_loot ? std::max(s.loot_until, until) : until;
      s.any_loot = true;
    } else if (f.delivery && f.delivery->is_number()) {
      const int64_t from = as_int(*f.delivery);
      s.letters_from = s.any_letter ? std::min(s.letters_from, from) : from;
      s.any_letter = true;
    } else {
      s.by_day = true;
    }
  }
  summary = s;
  return summary;
}

bool loot_waits(const ArrivalSummary& s, int64_t mail_now) { return s.any_loot && mail_now < s.loot_until; }

}  // namespace

bool has_loot_mail(const RuntimeState& m) { return loot_waits(summed(m), m.mail_time()); }

// Expired mail is sought before the snapshot, so a call that finds none changes and commits
// nothing. Items still in an expired letter go with it.
bool expire_loot(RuntimeState& m) {
  const Value& letters = get_array(m.dispatch, "letters");
  if (letters.empty()) return false;
  const int64_t now = m.mail_time();
  Value kept = Value::array();
  int64_t removed = 0;
  for (const Value& letter : letters) {
    if (loot_expired(letter, now)) {
      ++removed;
    } else {
      kept.push_back(letter);
    }
  }
  if (removed == 0) return false;
  // Asked every second: the summary goes stale only when mail went.
  const LettersChange change;
  Value before = m.snapshot();
  m.dispatch["letters"] = std::move(kept);
  return m.commit(before, "loot_mail_expire", {{"count", removed}});
}

namespace {

// Unclaimed and due: loot until it expires at the mail clock, letters from
// their delivery time on.
bool due_now(const RuntimeState& m, const Value& l, int64_t mail_now, int64_t letter_now, int64_t letter_offset) {
  const LetterFields f = fields(l);
  if (!f.letter || f.claimed) return false;
  if (f.loot) return mail_now < (f.expires ? as_int(*f.expires) : 0);
  if (f.delivery && f.delivery->is_number()) return letter_now >= as_int(*f.delivery);
  return letter_due(m, l, letter_now, letter_offset);
}

}  // namespace

// The pointers lead into m.dispatch and must not be used once the letters list has changed, so
// callers note ids before they write. A given now replaces both clocks; without it loot is
// measured by mail_time and letters by the unix clock.
std::vector<const Value*> arrived(const RuntimeState& m, std::optional<int64_t> now, std::optional<int64_t> offset) {
  const int64_t mail_now = now ? *now : m.mail_time();
  const int64_t letter_now = now ? *now : m.clock().unix_seconds();
  const int64_t letter_offset = offset ? *offset : m.clock().tz_offset_minutes();
  const Value& letters = get_array(m.dispatch, "letters");
  std::vector<const Value*> out;
  out.reserve(letters.size());
  for (const Value& l : letters)
    if (due_now(m, l, mail_now, letter_now, letter_offset)) out.push_back(&l);
  return out;
}

// Has to agree with arrived returning something. The summary settles loot and letters with a
// delivery time; the rest need the walk, because their answer depends on the current day and
// LETTER_HOUR, which the summary does not hold.
bool any_arrived(const RuntimeState& m) {
  const int64_t mail_now = m.mail_time();
  const int64_t letter_now = m.clock().unix_seconds();
  const ArrivalSummary& s = summed(m);
  if (loot_waits(s, mail_now) || (s.any_letter && letter_now >= s.letters_from)) return true;
  if (!s.by_day) return false;
  const int64_t letter_offset = m.clock().tz_offset_minutes();
  for (const Value& l : get_array(m.dispatch, "letters"))
    if (due_now(m, l, mail_now, letter_now, letter_offset)) return true;
  return false;
}

// True for a letter already read, without a new commit; false for an unknown id or a letter not
// yet due.
bool read_letter(RuntimeState& m, int64_t id) {
  const LettersChange change;
  for (const Value* l : arrived(m)) {
    if (get_int(*l, "id") != id) continue;
    if (get_bool(*l, "read")) return true;
    Value before = m.snapshot();
    for (Value& stored : m.dispatch["letters"])
      if (get_int(stored, "id") == id) stored["read"] = true;
    return m.commit(before, "letter_read", {{"id", id}});
  }
  return false;
}

// Claims one letter, or every due one when id is 0; loot mail goes through claim_loot. Sums are
// gathered first so that refusals come before any change. Experience becomes an orb in the
// inventory, or goes straight to the warriors when there is no free slot.
bool claim(RuntimeState& m, int64_t id) {
  const LettersChange change;
  Value ids = Value::array();
  double xp = 0;
  double gold = 0;
  bool merit = false;
  for (const Value* l : arrived(m)) {
    if (is_loot(*l) || (id != 0 && get_int(*l, "id") != id)) continue;
    ids.push_back(get_int(*l, "id"));
    xp += get_real(*l, "xp");
    gold += get_real(*l, "gold");
    merit = merit || get_bool(*l, "merit");
  }
  if (ids.empty()) return m.fail("没有待领取的信件");
  const bool full = item_count(m) >= Gear::capacity(m);
  // A full inventory blocks only letters with experience, since gold needs no slot.
  if (xp > 0 && full && !has_warrior(m)) return m.fail("仓库已满且没有勇者承接经验，请整理后领取");

  Value before = m.snapshot();
  bool left = false;
  for (Value& l : m.dispatch["letters"]) {
    if (is_loot(l) || get_bool(l, "claimed")) continue;
    if (std::find(ids.begin(), ids.end(), get(l, "id")) != ids.end()) {
      l["claimed"] = true;
    } else {
      // Letters not yet due count as left, so the flag below is set only when no unclaimed plain
      // letter remains.
      left = true;
    }
  }
  if (!left) m.set_data_value(data_row::NO_LETTER_TODAY, 1);
  m.gold += gold;
  m.set_data_value(data_row::GOLD_INCOME, m.data_value(data_row::GOLD_INCOME) + gold);
  if (xp > 0) {
    if (!full) {
      // One orb holds the whole sum: letters of 10, 20 and 30 fill a single slot with 60 in cell
      // 1.
      Value orb = Gear::item(m, EXPERIENCE_ITEM_ROW, "expedition");
      item_cells::set_raw(orb, 1, xp);
      Gear::assign_identity(m, orb);
      m.inventory.push_back(std::move(orb));
    } else {
      // Each warrior's call is given the full sum; it is not divided here.
      for (Value& member : m.members)
        if (get_int(member, "kind") == 1) Growth::shared_experience(m, member, xp, "expedition");
    }
  }
  project(m);
  return m.commit(before, "letter_claim",
                  {{"letters", ids}, {"gold", gold}, {"xp", xp}, {"merit", merit}, {"shared", xp > 0 && full}});
}

// Takes as many items as there is room for, from the front of the list, and leaves the rest in the
// mail: capacity 50 with 48 held and 5 in the mail moves 2 and keeps 3.
bool claim_loot(RuntimeState& m, int64_t id) {
  const LettersChange change;
  if (m.training_running() || m.run_active() || get_text(m.dungeon, "state") == "finished")
    return m.fail("请先处理训练或战斗结果");
  const std::vector<const Value*> due = arrived(m);
  const auto mail = std::find_if(due.begin(), due.end(),
                                 [&](const Value* l) { return is_loot(*l) && get_int(*l, "id") == id; });
  if (mail == due.end()) return m.fail("这封战利品邮件已领取或过期");
  const int64_t held = static_cast<int64_t>(get_array(**mail, "items").size());
  const int64_t count = std::min(Gear::capacity(m) - item_count(m), held);
  if (count <= 0) return m.fail("仓库已满，请腾出空位后领取");

  Value before = m.snapshot();
  Value& letters = m.dispatch["letters"];
  // The due list holds const pointers, so the letter is found again by id for writing.
  for (auto it = letters.begin(); it != letters.end(); ++it) {
    if (!is_loot(*it) || get_int(*it, "id") != id) continue;
    Value& items = (*it)["items"];
    for (int64_t i = 0; i < count; ++i) m.inventory.push_back(items[static_cast<size_t>(i)]);
    items.erase(items.begin(), items.begin() + count);
    // Read before the erase below, which invalidates the iterator; the return right after it keeps
    // the loop from advancing.
    const bool victory = get_bool(*it, "quest_victory");
    if (items.empty()) letters.erase(it);
    return m.commit(before, "loot_mail_claim", {{"items", count}, {"quest_victory", victory}});
  }
  return m.fail("这封战利品邮件已领取或过期");
}

}  // namespace tovel::Dispatch

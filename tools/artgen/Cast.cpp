/*
 * Turns the game's data tables into a list of pictures, where an entry carries a key, a size and a
 * closure that paints it on demand. cast_images walks the tables in a fixed order, and a set of
 * seen keys keeps the first entry for a key and drops repeats. Animation frames build their keys
 * from row, clip and frame number. Keys spelled out in text cells go through recipe_for_key, which
 * picks the drawing routine from the words before the last underscore. Nothing is painted while
 * the list is built, so errors from drawing surface only when a closure is run.
 */
#include "Cast.hpp"

#include <map>
#include <set>

#include "Figures.hpp"
#include "Icons.hpp"
#include "Monsters.hpp"
#include "Portraits.hpp"

namespace artgen {

using tovel::Value;

namespace {

constexpr const char* ANIMATION = "2_角色动画配置表_Table";
constexpr const char* TEACHER_ANIMATION = "2_教官动画配置表_Table";
constexpr const char* ENEMIES = "4_BOSS配置表_Table";
constexpr const char* ITEMS = "3_道具配置表_Table";
constexpr const char* RUNES = "1_符文配置表_Table";
constexpr const char* TEACHERS = "2_教官配置表_Table";
constexpr const char* FIXED = "2_特定角色表_Table";
constexpr const char* HELP = "1_帮助配表_Table";
constexpr const char* TEAM = "2_战队配置表_Table";
constexpr const char* MEMBERS = "保存_角色表_Table";

const Value& rows(const Value& tables, const char* name) { return tovel::get_array(tovel::get_object(tables, name), "rows"); }

// 1-based cell as a whole number (numbers may be stored as text).
int64_t cell_int(const Value& row, int col) {
  // Columns count from 1 and the array from 0. Column 0 would wrap to a huge index, so an optional
  // column such as hit_col has to be tested before it is passed in.
  const Value& v = tovel::get(row, static_cast<size_t>(col - 1));
  if (v.is_string()) {
    int64_t out = 0;
    // Text with a sign, a space or a decimal point counts as 0, and so does a value above 1000000.
    // Leaving the loop early also keeps a long run of digits from overflowing.
    for (char c : v.get_ref<const std::string&>()) {
      if (c < '0' || c > '9') return 0;
      out = out * 10 + (c - '0');
      if (out > 1000000) return 0;
    }
    return out;
  }
  return tovel::as_int(v);
}

// A cell that holds a number gives empty text. In a key column the row is then passed over by
// named(), but for the enemy frames it is an error.
std::string cell_text(const Value& row, int col) {
  const Value& v = tovel::get(row, static_cast<size_t>(col - 1));
  return v.is_string() ? v.get<std::string>() : std::string();
}

bool whole(const std::string& s, int& n) {
  // Six digits at the most keep n well inside an int. Zero is refused because pictures count from
  // 1; leading zeros pass, so "007" gives 7.
  if (s.empty() || s.size() > 6) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1;
}

// "stem_<n>" split at the last underscore.
bool split(const std::string& key, std::string& stem, int& n) {
  // The last underscore is used because a family may contain one itself: "hair_women_3" gives
  // "hair_women" and 3. A key that starts with its only underscore has no family and is refused.
  size_t u = key.rfind('_');
  if (u == std::string::npos || u == 0) return false;
  stem = key.substr(0, u);
  return whole(key.substr(u + 1), n);
}

// Ties a clip to its columns in the job animation table. A hit_col of 0 means the clip has no
// column for the frame on which the blow lands.
struct Clip {
  const char* name;
  int count_col, hit_col;
};
constexpr Clip CLIPS[] = {{"stand", 1, 0},  {"attack", 2, 8}, {"skill", 3, 12}, {"skill2", 4, 14},
                          {"win", 5, 0},    {"die", 6, 0},    {"move", 7, 0}};

CastImage job_frame(int job, const std::string& clip, int index, int count, int hit) {
  CastImage c;
  // Keys count frames from 1, ClipFrame from 0: job 3, "attack", index 0 becomes "role3_attack_1".
  c.key = "role" + std::to_string(job) + "_" + clip + "_" + std::to_string(index + 1);
  c.w = c.h = HERO_FRAME;
  ClipFrame f{clip, index, count, hit};
  // Captures by value, since the closure runs after this function's locals are gone.
  c.draw = [job, f](Pixmap& out, std::string& error) { return draw_job_frame(job, f, out, error); };
  return c;
}

CastImage teacher_frame(int role, const std::string& clip, int index, int count) {
  CastImage c;
  c.key = "teacher" + std::to_string(role) + "_" + clip + "_" + std::to_string(index + 1);
  c.w = c.h = TEACHER_FRAME;
  // The teacher table is read for frame counts only, so the hit frame is passed as 0.
  ClipFrame f{clip, index, count, 0};
  c.draw = [role, f](Pixmap& out, std::string& error) { return draw_teacher_frame(role, f, out, error); };
  return c;
}

bool enemy_frame(const Value& row, int id, int index, CastImage& c, std::string& error) {
  const int count = static_cast<int>(std::max<int64_t>(1, cell_int(row, 3)));
  const int64_t w = cell_int(row, 4), h = cell_int(row, 5);
  // Checked while still 64 bits wide, before the casts to int below. A cell that cell_int could
  // not read arrives as 0 and is turned away here too.
  if (w < 12 || h < 12 || w > 1024 || h > 1024) {
    error = "enemy " + std::to_string(id) + ": picture size must be 12..1024";
    return false;
  }
  c.key = cell_text(row, 17) + std::to_string(index + 1);
  c.w = static_cast<int>(w), c.h = static_cast<int>(h);
  c.draw = [id, index, count](Pixmap& out, std::string& err) { return draw_enemy_frame(id, index, count, out, err); };
  return true;
}

// Keys of the older tables that name a family in other words.
bool alias(const std::string& key, const Value& cast, std::string& to) {
  const Value& a = tovel::get_object(cast, "aliases");
  // One lookup only: the name found is not looked up again, so an alias must lead straight to a
  // drawable family.
  if (tovel::has(a, key)) {
    to = tovel::get_text(a, key);
    return true;
  }
  return false;
}

}  // namespace

bool recipe_for_key(const std::string& named, const Value& cast, CastImage& out, std::string& error) {
  std::string key = named;
  if (std::string to; alias(named, cast, to)) key = to;
  std::string stem;
  int n = 0;
  if (!split(key, stem, n)) {
    error = "\"" + named + "\" is not of the form <family>_<number>";
    return false;
  }
  // The entry keeps the name the data used, even when an alias chose the recipe, so a lookup by
  // the data's own key finds the picture.
  out.key = named;
  // The family settles size and painter. The number is known to be at least 1, but no upper limit
  // is tested here; the closure hands it on and may still return an error.
  if (is_icon_family(stem)) {
    out.w = out.h = ICON_SIZE;
    out.draw = [stem, n](Pixmap& px, std::string& err) { return draw_icon(stem, n, px, err); };
    return true;
  }
  if (stem == "rune") {
    out.w = out.h = ICON_SIZE;
    out.draw = [n](Pixmap& px, std::string& err) { return draw_rune(n, px, err); };
    return true;
  }
  if (stem == "rankicon") {
    out.w = out.h = RANK_SIZE;
    out.draw = [n](Pixmap& px, std::string& err) { return draw_rank(n, px, err); };
    return true;
  }
  if (stem == "help") {
    out.w = HELP_W, out.h = HELP_H;
    out.draw = [n](Pixmap& px, std::string& err) { return draw_help(n, px, err); };
    return true;
  }
  if (stem == "portrait") {
    out.w = out.h = PORTRAIT_SIZE;
    out.draw = [n](Pixmap& px, std::string& err) { return draw_portrait(n, px, err); };
    return true;
  }
  if (stem == "teacher_portrait") {
    // A teacher's portrait wears its role's colours.
    out.w = out.h = PORTRAIT_SIZE;
    out.draw = [n](Pixmap& px, std::string& err) { return draw_dressed_portrait(teacher_portrait_look(n), n, px, err); };
    return true;
  }
  if (is_layer_family(stem)) {
    out.w = out.h = PORTRAIT_SIZE;
    out.draw = [stem, n](Pixmap& px, std::string& err) { return draw_layer(stem, n, px, err); };
    return true;
  }
  error = "\"" + named + "\": no recipe draws the family \"" + stem + "\"";
  return false;
}

bool cast_images(const Value& tables, const Value& cast, const std::vector<std::string>& skip,
                 std::vector<CastImage>& out, std::string& error) {
  // Starting with the skipped keys makes them look already listed, so add() drops them like any
  // repeat.
  std::set<std::string> seen(skip.begin(), skip.end());
  auto add = [&](CastImage c, const std::string& where) {
    // The first place that names a key wins, and its `where` is the one kept.
    if (!seen.insert(c.key).second) return;
    c.where = where;
    out.push_back(std::move(c));
  };

  const Value& anim = rows(tables, ANIMATION);
  // Job frames are required. The other tables may have no rows, which simply adds nothing from
  // them.
  if (anim.empty()) {
    error = std::string(ANIMATION) + " has no rows";
    return false;
  }
  for (size_t r = 0; r < anim.size(); ++r) {
    const int job = static_cast<int>(r + 1);
    if (job > JOB_COUNT) {
      error = std::string(ANIMATION) + " row " + std::to_string(job) + ": no figure is drawn for that job";
      return false;
    }
    const std::string where = std::string(ANIMATION) + " row " + std::to_string(job);
    for (const Clip& c : CLIPS) {
      // An empty or unreadable count still gives one frame, and a large one stops at 39.
      const int count = static_cast<int>(std::clamp<int64_t>(cell_int(anim[r], c.count_col), 1, 39));
      const int hit = c.hit_col ? static_cast<int>(cell_int(anim[r], c.hit_col)) : 0;
      // Without a hit frame the whole clip is passed as the hit, which puts the blow on the last
      // frame.
      for (int i = 0; i < count; ++i) add(job_frame(job, c.name, i, count, hit > 0 ? hit : count), where);
    }
    add(job_frame(job, "sleep", 0, 1, 0), where);
  }
  const Value& tanim = rows(tables, TEACHER_ANIMATION);
  for (size_t r = 0; r < tanim.size(); ++r) {
    const int role = static_cast<int>(r + 1);
    const std::string where = std::string(TEACHER_ANIMATION) + " row " + std::to_string(role);
    const std::pair<const char*, int> clips[] = {{"stand", 1}, {"attack", 2}, {"move", 3}};
    for (auto [name, col] : clips) {
      const int count = static_cast<int>(std::clamp<int64_t>(cell_int(tanim[r], col), 1, 39));
      for (int i = 0; i < count; ++i) add(teacher_frame(role, name, i, count), where);
    }
  }
  const Value& enemies = rows(tables, ENEMIES);
  for (size_t r = 0; r < enemies.size(); ++r) {
    const int id = static_cast<int>(r + 1);
    const std::string where = std::string(ENEMIES) + " row " + std::to_string(id);
    if (cell_text(enemies[r], 17).empty()) {
      error = where + ": column 17 names no frames";
      return false;
    }
    const int count = static_cast<int>(std::clamp<int64_t>(cell_int(enemies[r], 3), 1, 39));
    for (int i = 0; i < count; ++i) {
      CastImage c;
      if (!enemy_frame(enemies[r], id, i, c, error)) return false;
      add(std::move(c), where);
    }
  }

  // Keys named in a text column.
  auto named = [&](const char* table, int col) -> bool {
    const Value& rs = rows(tables, table);
    for (size_t r = 0; r < rs.size(); ++r) {
      std::string key = cell_text(rs[r], col);
      // "0" stands for no picture in these columns. Keys already listed are passed over before a
      // recipe is sought, so a skipped key needs no family here.
      if (key.empty() || key == "0" || seen.count(key)) continue;
      const std::string where = std::string(table) + " row " + std::to_string(r + 1) + " column " + std::to_string(col);
      CastImage c;
      if (!recipe_for_key(key, cast, c, error)) {
        error = where + ": " + error;
        return false;
      }
      // An item that is no gear looks like what it is, whatever family its
      // key names.
      std::string family;
      int n = 0;
      // Only the painter is replaced: key and size stay as recipe_for_key set them, so the game
      // still finds the picture under the name in the table.
      if (std::string(table) == ITEMS &&
          item_family(cell_int(rs[r], 7), cell_int(rs[r], 26), cell_text(rs[r], 1), family, n) &&
          is_icon_family(family)) {
        c.draw = [family, n](Pixmap& px, std::string& err) { return draw_icon(family, n, px, err); };
      }
      add(std::move(c), where);
    }
    return true;
  };
  // Stops at the first column that fails, which leaves that column's message in `error`. The order
  // also decides which table is recorded for a shared key.
  if (!named(ITEMS, 8) || !named(ITEMS, 22) || !named(RUNES, 10) || !named(TEACHERS, 21) || !named(FIXED, 45) ||
      !named(HELP, 3))
    return false;
  for (int col = 77; col <= 80; ++col)
    if (!named(MEMBERS, col)) return false;

  // Cast frames the screens name themselves (the result screen's coin spin).
  for (const Value& k : tovel::get_array(cast, "keys")) {
    const std::string key = tovel::as_text(k);
    if (seen.count(key)) continue;
    CastImage c;
    if (!recipe_for_key(key, cast, c, error)) return false;
    add(std::move(c), "cast keys");
  }
  const Value& team = rows(tables, TEAM);
  for (size_t r = 0; r < team.size(); ++r) {
    CastImage c;
    if (!recipe_for_key("rankicon_" + std::to_string(r + 1), cast, c, error)) return false;
    add(std::move(c), std::string(TEAM) + " row " + std::to_string(r + 1));
  }
  // Every appearance a new member can draw.
  const std::pair<const char*, int> layers[] = {{"clother", 7}, {"hair", 20}, {"face", 24}, {"hair_women", 14}};
  // "clother" runs from 7 to 7, a single picture, while the others start at 1. That makes 1 + 20 +
  // 24 + 14 = 59 keys, less those already listed.
  for (auto [family, top] : layers)
    for (int i = family == std::string("clother") ? 7 : 1; i <= top; ++i) {
      CastImage c;
      if (!recipe_for_key(std::string(family) + "_" + std::to_string(i), cast, c, error)) return false;
      add(std::move(c), "member appearance");
    }
  return true;
}

}  // namespace artgen

/*
 * Runs the item mixer: items move from the inventory into m.blend, and a result waits in
 * m.craft_output until it is taken. recipe() decides what the present inputs allow and returns a
 * plan or an error without changing them; preview() and craft() both follow that plan, so what is
 * shown and what is done come from one decision. put, take, craft and finish_gold_hold make their
 * refusals first, then take a snapshot, change the state and commit against the snapshot. No new
 * result can be made while an old one is waiting.
 */
#include "heroes/Mixer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "base/Json.hpp"
#include "base/Sha256.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Gear {

namespace {

using item_cells::is_item;
using item_cells::number;
using item_cells::raw;
using item_cells::RAW_CELLS;
using item_cells::row_of;
using item_cells::set_raw;

constexpr const char* NO_RECIPE = "这些材料不能组成有效配方，不会消耗";

Value error(const char* text) { return Value{{"error", text}}; }

int64_t type_of(const RuntimeState& m, const Value& it) { return category(m, it); }
bool is_gear(const RuntimeState& m, const Value& it) {
  const int64_t t = type_of(m, it);
  return t >= 11 && t <= 17;
}
double item_column(const RuntimeState& m, const Value& it, int64_t column) {
  return m.number(ITEMS, row_of(it), column);
}

// Mode 1 with ids 5, 5, 9 gives "1:5,5,9". The ids must be sorted, as the index keys are built
// from sorted formulas and another order would find nothing.
std::string key_of(int64_t mode, const std::vector<int64_t>& ids) {
  std::string key = std::to_string(mode) + ":";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) key += ',';
    key += std::to_string(ids[i]);
  }
  return key;
}

const std::vector<int64_t>& lookup(const RuntimeState& m, int64_t mode, const std::vector<int64_t>& ids) {
  // A static empty list lets a miss return a reference that stays valid after the call.
  static const std::vector<int64_t> none;
  const RecipeIndex& index = recipe_index(m);
  auto it = index.rows.find(key_of(mode, ids));
  return it == index.rows.end() ? none : it->second;
}

// Returns a copy padded to 14 cells, so callers may index cells 12 and 13 directly even for a
// short record.
Value cells_of(const Value& it) {
  Value cells = get_array(it, "raw");
  while (static_cast<int64_t>(cells.size()) < RAW_CELLS) cells.push_back(0);
  return cells;
}

// The change from `before` to `after` over raw cells 0..11.
Value delta(const Value& before, const Value& after) {
  Value out = Value::array();
  for (int64_t c = 0; c < 12; ++c) out.push_back(number(as_real(get(after, c)) - as_real(get(before, c))));
  return out;
}

Value copy_key(const Value& from, Value& to, const char* key) {
  if (const Value* v = find(from, key)) to[key] = *v;
  return to;
}

}  // namespace

// ---------------------------------------------------------------- inputs

bool mixer_ready(const RuntimeState& m) { return m.data_value(data_row::MIXER) > 0; }

bool can_put(const RuntimeState& m, const Value& it) {
  // While Equipment032 is active, gear enters without column 29. recipe() then accepts such gear
  // alone or among other gear, but refuses it next to a material.
  return (Equipment032::active(m) && is_gear(m, it)) || item_column(m, it, 29) > 0;
}

bool gold_only_input(const RuntimeState& m) {
  return Equipment032::active(m) && m.blend.size() == 1 && is_gear(m, m.blend[0]);
}

bool star_inputs(const RuntimeState& m) {
  if (!Equipment032::active(m) || m.blend.size() < 2) return false;
  for (const Value& it : m.blend)
    if (!is_gear(m, it)) return false;
  return true;
}

bool put(RuntimeState& m, int64_t iid) {
  if (locked(m)) return m.fail("请先结束训练");
  if (!mixer_ready(m)) return m.fail("需要先安装混合器，可在金币商店购买");
  if (is_item(m.craft_output)) return m.fail("请先领取混合结果");
  if (m.blend.size() >= MIXER_INPUTS) return m.fail("混合器最多放入8件物品");
  const int64_t at = index_of(m, iid);
  if (at < 0) return m.fail("物品已经不在仓库");
  if (!can_put(m, m.inventory[static_cast<size_t>(at)])) return m.fail("这件物品不能作为混合材料");
  Value before = m.snapshot();
  // The item is copied before the erase, because the erase shifts the following items into
  // position `at`.
  m.blend.push_back(into_mixer(m, m.inventory[static_cast<size_t>(at)]));
  m.inventory.erase(m.inventory.begin() + at);
  return m.commit(before, "mixer_put", {{"item", iid}});
}

bool take(RuntimeState& m, int64_t index, bool output) {
  if (locked(m)) return m.fail("请先结束训练");
  if (static_cast<int64_t>(m.inventory.size()) >= capacity(m)) return m.fail("仓库已满，请先腾出位置");
  if (output && !is_item(m.craft_output)) return m.fail("没有待领取的结果");
  if (!output && (index < 0 || index >= static_cast<int64_t>(m.blend.size()))) return m.fail("材料已经取回");
  Value before = m.snapshot();
  if (output) {
    m.inventory.push_back(into_mixer(m, m.craft_output));
    // An empty object is the state for no result; is_item tests for exactly that, and put and
    // craft are blocked until it is restored.
    m.craft_output = Value::object();
  } else {
    m.inventory.push_back(into_mixer(m, m.blend[static_cast<size_t>(index)]));
    m.blend.erase(m.blend.begin() + index);
  }
  return m.commit(before, "mixer_take", {{"output", output}, {"index", index}});
}

// ---------------------------------------------------------------- cells

double mixer_cell(const RuntimeState& m, int64_t column, double value) {
  const Value* record = m.data().record(MIXER_TABLE);
  const Value& types = record ? get_array(*record, "types") : null_value();
  // Code "2" marks a whole-number column. Halves go up: 2.5 becomes 3 and -2.5 becomes -2. Types
  // count from 0 while columns count from 1.
  if (as_text(get(types, column - 1)) == "2") return std::floor(value + 0.5);
  return value;
}

Value mixer_raw(const RuntimeState& m, const Value& cells) {
  Value out = Value::array();
  for (int64_t c = 0; c < RAW_CELLS; ++c) {
    const double v = as_real(get(cells, c));
    // Cells 0..11 belong to columns 1..12, cell 12 to column 15 and cell 13 to column 16. Columns
    // 13 and 14 have no cell; project_mixer fills them itself.
    const int64_t column = c < 12 ? c + 1 : c == 12 ? 15 : 16;
    out.push_back(number(mixer_cell(m, column, v)));
  }
  return out;
}

Value into_mixer(const RuntimeState& m, const Value& it) {
  // Gear with a roll record is passed on whole, without rounding its cells.
  if (get(it, "gear_roll").is_object()) return it;
  Value made = m.item_from_raw(mixer_raw(m, get_array(it, "raw")));
  made["iid"] = get(it, "iid");
  made["enchanted"] = get_bool(it, "enchanted");
  // item_from_raw is given the cells alone, so whatever else the item carries has to be copied by
  // hand. A new per-item key missing from this list would be lost when an item without a roll
  // enters or leaves the mixer.
  for (const char* key :
       {"material_upgrade_mask", "gold_failures", "gold_upgrade_base", "material_enchant_delta", "star_rolls"})
    copy_key(it, made, key);
  return made;
}

void project_mixer(RuntimeState& m) {
  Value rows = Value::array();
  auto place = [&](const Value& it, bool input) {
    Value row = Value::array();
    if (!is_item(it)) {
      // An empty place still yields a full row of 16 zeros, so the table keeps one row per input
      // place plus a last one for the output.
      for (int i = 0; i < 16; ++i) row.push_back(0);
      return row;
    }
    for (int64_t c = 0; c < 12; ++c) row.push_back(number(mixer_cell(m, c + 1, raw(it, c))));
    // Column 13 is 1 for a filled place, which tells it from an empty one. Column 14 carries item
    // column 30 for inputs and 0 for the output.
    row.push_back(1);
    row.push_back(input ? number(item_column(m, it, 30)) : Value(0));
    row.push_back(number(mixer_cell(m, 15, raw(it, 12))));
    row.push_back(get_bool(it, "enchanted") ? 1 : 0);
    return row;
  };
  for (size_t i = 0; i < MIXER_INPUTS; ++i) rows.push_back(place(i < m.blend.size() ? m.blend[i] : null_value(), true));
  rows.push_back(place(m.craft_output, false));
  Value& table = m.saved_table_mut(MIXER_TABLE);
  if (table != rows) table = std::move(rows);
}

// ---------------------------------------------------------------- recipes

std::vector<int64_t> formula_ids(const std::string& text) {
  std::vector<int64_t> ids;
  size_t i = 0;
  // Collects numbers enclosed in single quotes and skips the rest: '12''7' gives 7, 12 after
  // sorting, and an unclosed '12 gives nothing. At most 17 digits are read, which keeps the id
  // within 64 bits; a longer number finds no closing quote and is dropped.
  while (i < text.size()) {
    if (text[i] != '\'') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    int64_t id = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - i < 18) id = id * 10 + (text[j++] - '0');
    if (j > i + 1 && j < text.size() && text[j] == '\'') {
      ids.push_back(id);
      i = j + 1;
    } else {
      // After a quote without digits the scan moves on by one character only, as the next quote
      // may open a number: ''5' still gives 5.
      i = j > i + 1 ? j : i + 1;
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

Value recipe_row(const RuntimeState& m, int64_t index) {
  const Value* row = at(m.table(RECIPES), index);
  if (!row || !row->is_array()) return Value::array();
  static const std::string with_extra = std::string(SEVEN_COLOR_CUBES) + "'" + std::to_string(SEVEN_CUBES_EXTRA) + "'";
  // An enchant row that asks for the seven cubes plus the extra item is presented as one for the
  // cubes alone. Count and formula change together, because recipe() compares the count with the
  // materials present. The table itself keeps its text, and source_material_effect, which reads it
  // directly, does not see the change.
  if (as_int(get(*row, 3)) == 1 && as_text(get(*row, 2)) == with_extra) {
    Value copy = *row;
    copy[1] = 7;
    copy[2] = SEVEN_COLOR_CUBES;
    return copy;
  }
  return *row;
}

const RecipeIndex& recipe_index(const RuntimeState& m) {
  const Value& rows = m.table(RECIPES);
  // The index is built on the first call and afterwards returned without comparing it to the
  // table, so recipe rows must not change while it is held.
  if (const auto& held = m.data().recipe_index()) return *held;
  auto index = std::make_shared<RecipeIndex>();
  index->digest = sha256_hex(json::compact_text(rows).value_or(""));
  for (int64_t i = 0; i < static_cast<int64_t>(rows.size()); ++i) {
    const Value row = recipe_row(m, i);
    // Row indices count from 0 and are added in table order, so where several rows share a formula
    // the callers meet the earliest first.
    index->rows[key_of(as_int(get(row, 3)), formula_ids(as_text(get(row, 2))))].push_back(i);
  }
  m.data().set_recipe_index(index);
  return *index;
}

// Fallback for when no exact enchant formula fits. It looks only at the number of materials and at
// the one put in last: for 7, 9, 9 a row with count 3 and '9' at least twice matches, whatever its
// third ingredient is. The lowest fitting row in the table wins, and -1 means none.
int64_t source_material_effect(const RuntimeState& m, int64_t type, const std::vector<int64_t>& materials) {
  if (materials.empty()) return -1;
  const int64_t last = materials.back();
  const auto wanted = std::count(materials.begin(), materials.end(), last);
  // The quotes belong to the search text, so '1' is not found inside '11'.
  const std::string needle = "'" + std::to_string(last) + "'";
  const Value& rows = m.table(RECIPES);
  for (int64_t i = static_cast<int64_t>(rows.size()) - 1; i >= 0; --i) {
    const Value& row = rows[static_cast<size_t>(i)];
    if (as_int(get(row, 3)) != 1) break;
    if (as_int(get(row, 1)) != static_cast<int64_t>(materials.size())) continue;
    const int64_t limit = as_int(get(row, 0));
    if (limit != 0 && limit != type) continue;
    const std::string formula = as_text(get(row, 2));
    int64_t found = 0;
    for (size_t at = formula.find(needle); at != std::string::npos; at = formula.find(needle, at + needle.size()))
      ++found;
    if (found >= wanted) return i;
  }
  return -1;
}

Value recipe(const RuntimeState& m) {
  const Value& inputs = m.blend;
  if (inputs.empty()) return error("请先放入材料");
  if (inputs.size() > MIXER_INPUTS) return error("混合器最多放入8件物品");
  // This comes first, so while Equipment032 is active two or more pieces of gear always go to the
  // star plan and never reach the fusion branch below.
  if (star_inputs(m)) return Equipment032::star_plan(m);

  std::vector<int64_t> ids;
  std::vector<const Value*> gear;
  std::vector<int64_t> materials;
  bool enchantable = true;
  for (const Value& it : inputs) {
    if (inputs.size() > 1 && item_column(m, it, 29) <= 0) return error("这件装备只能单独进行金币强化");
    ids.push_back(row_of(it));
    if (is_gear(m, it)) {
      gear.push_back(&it);
    } else {
      materials.push_back(row_of(it));
    }
    // One input of either sort with 0 in column 30, or with -1 in raw cell 1, rules out enchanting
    // for the whole set. Crafting and fusion stay possible.
    if (item_column(m, it, 30) == 0 || raw(it, 1) == -1) enchantable = false;
  }
  std::sort(ids.begin(), ids.end());

  if (gold_only_input(m)) return Equipment032::gold_upgrade_plan(m, inputs[0]);

  if (inputs.size() == 2 && gear.size() == 2 && item_column(m, inputs[0], 35) == item_column(m, inputs[1], 35)) {
    // Each level of the average costs a fifth of the chance: levels 2 and 4 average 3, which gives
    // 0.8 cubed, or 0.512.
    const double levels = (mixer_cell(m, 15, raw(inputs[0], 12)) + mixer_cell(m, 15, raw(inputs[1], 12))) / 2;
    return Value{{"mode", "fusion"}, {"name", "融合强化"}, {"chance", std::pow(0.8, levels)}, {"target", row_of(inputs[0])}};
  }

  if (gear.size() == 1 && inputs.size() >= 2 && enchantable) {
    const Value& base = *gear[0];
    const int64_t type = type_of(m, base);
    // The index needs sorted ids, while `materials` keeps the order of placement because
    // source_material_effect depends on which came last.
    std::vector<int64_t> sorted = materials;
    std::sort(sorted.begin(), sorted.end());
    int64_t chosen = -1;
    for (int64_t i : lookup(m, 1, sorted)) {
      const Value row = recipe_row(m, i);
      const int64_t limit = as_int(get(row, 0));
      if (as_int(get(row, 3)) == 1 && as_int(get(row, 1)) == static_cast<int64_t>(materials.size()) &&
          (limit == 0 || limit == type)) {
        chosen = i;
        break;
      }
    }
    if (chosen < 0) chosen = source_material_effect(m, type, materials);
    if (chosen < 0) return error("这些材料没有触发装备强化，不会消耗");
    const bool replacing = get_bool(base, "enchanted");
    if (replacing) {
      // An enchant can be replaced only if the old one can be taken off. Testing it here refuses
      // the plan before anything is consumed.
      if (material_base(m, base).empty())
        return error("这件旧装备缺少原附魔记录，暂时无法替换附魔");
    }
    return Value{{"mode", "enchant"}, {"name", "附魔"},           {"chance", 1.0},         {"row", chosen},
                 {"base", get(base, "iid")}, {"target", row_of(base)}, {"replacing", replacing}};
  }

  const int64_t last_row = static_cast<int64_t>(m.table(ITEMS).size());
  // The craft key holds all inputs, gear included, so a recipe may ask for a weapon as an
  // ingredient.
  for (int64_t i : lookup(m, 0, ids)) {
    const Value row = recipe_row(m, i);
    const int64_t result = as_int(get(row, 0));
    // A result beyond the item table would consume the inputs for nothing.
    if (as_int(get(row, 3)) == 0 && result > 0 && result <= last_row &&
        as_int(get(row, 1)) == static_cast<int64_t>(inputs.size()))
      return Value{{"mode", "craft"}, {"name", "合成"}, {"chance", 1.0}, {"row", i}, {"target", result}};
  }
  return error(NO_RECIPE);
}

// ---------------------------------------------------------------- results

int64_t increased_stats(const Value& before, const Value& after) {
  // Both arguments may be an item record or a bare list of cells.
  const Value& a = before.is_object() ? get_array(before, "raw") : before;
  const Value& b = after.is_object() ? get_array(after, "raw") : after;
  int64_t mask = 0;
  // Bit c stands for raw cell c: rises in cells 2 and 10 give 4 + 1024 = 1028. Cell 1 is left out,
  // and preview() adds its bit itself.
  for (int64_t c = 2; c <= 11; ++c)
    if (as_real(get(b, c)) > as_real(get(a, c))) mask |= int64_t{1} << c;
  return mask;
}

// Rebuilds the gear as it stands without its enchant. Gear that has none comes back as it is, and
// an empty object means the record does not tell what to take off, which callers must treat as a
// refusal.
Value material_base(const RuntimeState& m, const Value& base) {
  Value made = into_mixer(m, base);
  if (!get_bool(made, "enchanted")) return made;
  double durability = 0;
  const Value& recorded = get(made, "material_enchant_delta");
  const Value& roll = get(made, "gear_roll");
  if (recorded.is_array()) {
    durability = as_real(get(recorded, 1));
  } else if (roll.is_object()) {
    // Rolls enchanted before the delta was kept: only the two known old
    // enchants (IQ and growth +15 or +9) can be taken off again.
    const Value& old = get(roll, "enchant");
    if (!old.is_array() || old.size() != 12) return Value::object();
    bool other = false;
    for (int64_t c = 2; c <= 9; ++c) other = other || as_real(get(old, c)) != 0;
    const double iq = as_real(get(old, 10)), growth = as_real(get(old, 11));
    // A list that touches another stat, or just one of cells 10 and 11, is removed without
    // lowering cell 1. The two known pairs take 35 or 21 off it, and the remaining cases, all
    // zeros among them, are refused.
    if (other || ((iq == 0) != (growth == 0))) {
      durability = 0;
    } else if (iq == 15 && growth == 15) {
      durability = 35;
    } else if (iq == 9 && growth == 9) {
      durability = 21;
    } else {
      return Value::object();
    }
  } else {
    return Value::object();
  }
  // Rolled gear drops its enchant list and has its values rebuilt. Other gear can get here only
  // with a recorded delta, so subtracting that delta is enough.
  if (roll.is_object()) {
    made["gear_roll"]["enchant"] = Value::array();
    Equipment032::rebuild(m, made);
  } else {
    for (int64_t c = 2; c <= 11; ++c) set_raw(made, c, raw(made, c) - as_real(get(recorded, c)));
    set_raw(made, 13, 0);
    made["enchanted"] = false;
    item_cells::sync_attack(made);
  }
  // Cell 1 is settled apart from the other stats and held at 0 or above: 20 with 35 to take off
  // ends at 0.
  set_raw(made, 1, std::max(0.0, raw(made, 1) - durability));
  made.erase("material_enchant_delta");
  made.erase("material_upgrade_mask");
  return made;
}

Value material_result(const RuntimeState& m, const Value& base, const Value& row) {
  Value made = material_base(m, base);
  if (made.empty()) return Value::object();
  const Value previous = cells_of(made);
  if (Equipment032::active(m) && get(made, "gear_roll").is_object()) {
    Equipment032::enchant(m, made, row);
    // The delta is what material_base later uses to remove this enchant, so it is taken against
    // the cells from before the change.
    made["material_enchant_delta"] = delta(previous, cells_of(made));
    return made;
  }
  Value cells = previous;
  // Flat bonuses from recipe cells 4..14 are added before the rates below apply, so the rates also
  // raise the bonus: 100 with +20 and a rate of 0.1 ends at 132.
  for (int64_t c = 1; c <= 11; ++c) cells[static_cast<size_t>(c)] = as_real(cells[static_cast<size_t>(c)]) + as_real(get(row, c + 3));
  cells[2] = as_real(cells[2]) * (1 + as_real(get(row, 15)));
  cells[3] = as_real(cells[3]) * (1 + as_real(get(row, 16)));
  cells[9] = as_real(cells[9]) * (1 + as_real(get(row, 17)));
  if (!Equipment032::active(m)) cells[12] = 0;
  cells[13] = 1;
  // Rounding comes before the delta is taken, so the delta records the change as stored and can be
  // subtracted again exactly as applied.
  cells = mixer_raw(m, cells);
  Value out = m.item_from_raw(cells);
  out["iid"] = get(base, "iid");
  out["enchanted"] = true;
  out["material_upgrade_mask"] = increased_stats(previous, cells);
  out["material_enchant_delta"] = delta(previous, cells);
  copy_key(base, out, "gold_failures");
  copy_key(made, out, "gold_upgrade_base");
  copy_key(made, out, "star_rolls");
  return out;
}

Value preview(RuntimeState& m) {
  if (is_item(m.craft_output) || m.blend.empty() || locked(m)) return Value::object();
  const Value plan = recipe(m);
  // An error plan and a fusion plan match none of the branches below, so both show nothing.
  const std::string mode = get_text(plan, "mode");
  if (mode == "star_upgrade") return Value{{"mode", mode}, {"item", m.blend[0]}, {"plan", plan}};
  if (mode == "gold_upgrade") {
    // The new level is set on a copy; the item in the mixer keeps its own until craft() runs.
    Value copy = m.blend[0];
    Equipment032::set_gold_level(m, copy, get_int(plan, "level"));
    const int64_t rise = increased_stats(m.blend[0], copy);
    return Value{{"mode", mode}, {"item", std::move(copy)}, {"plan", plan}, {"increased", rise}};
  }
  if (mode == "enchant") {
    const int64_t at = [&] {
      for (size_t i = 0; i < m.blend.size(); ++i)
        if (get_int(m.blend[i], "iid") == get_int(plan, "base")) return static_cast<int64_t>(i);
      return int64_t{0};
    }();
    const Value& gear = m.blend[static_cast<size_t>(at)];
    Value made = material_result(m, gear, recipe_row(m, get_int(plan, "row")));
    if (made.empty()) return Value::object();
    int64_t rise = increased_stats(gear, made);
    // Adds bit 1 for a rise in cell 1, which increased_stats does not look at.
    if (raw(made, 1) > raw(gear, 1)) rise |= 2;
    return Value{{"mode", mode}, {"item", std::move(made)}, {"increased", rise}};
  }
  if (mode == "craft") {
    const int64_t target = get_int(plan, "target");
    // The result of a craft is revealed only if its row is among the known items; otherwise the
    // caller learns just that it is unknown.
    if (!has(m.known_items, std::to_string(target))) return Value{{"mode", mode}, {"unknown", true}};
    Value shown = item(m, target, "preview");
    Value grades = Equipment032::craft_preview_grades(m, shown);
    return Value{{"mode", mode}, {"item", std::move(shown)}, {"random_grades", std::move(grades)}};
  }
  return Value::object();
}

bool craft(RuntimeState& m, bool keep_gold_input, bool confirm_enchant_replace) {
  if (locked(m)) return m.fail("请先结束训练");
  if (!mixer_ready(m)) return m.fail("请先安装混合器");
  if (is_item(m.craft_output)) return m.fail("请先领取上次的结果");
  const Value plan = recipe(m);
  if (has(plan, "error")) return m.fail(get_text(plan, "error"));
  if (get_bool(plan, "replacing") && !confirm_enchant_replace)
    return m.fail("替换附魔需要先确认，原附魔效果将被移除");
  const std::string mode = get_text(plan, "mode");
  const double chance = get_real(plan, "chance");

  if (mode == "star_upgrade") {
    Value before = m.snapshot();
    Value target = m.blend[0];
    // One draw decides success, and only a success draws twice more, for the stat and for its
    // amount. Changing this order would change later results from the same generator state.
    const bool success = m.rng.randi_range(1, Equipment032::STAR_CHANCE_SCALE) <= get_int(plan, "chance_units");
    if (success) {
      const Value& ranges = get_object(plan, "ranges");
      const int64_t pick = m.rng.randi_range(0, static_cast<int64_t>(ranges.size()) - 1);
      // Each range has the same chance to be picked. Its key is the raw cell number as text and
      // its value the low and high bounds of the amount.
      auto it = ranges.begin();
      std::advance(it, pick);
      const double amount = m.rng.randf_range(as_real(get(it.value(), 0)), as_real(get(it.value(), 1)));
      int64_t cell = 0;
      std::from_chars(it.key().data(), it.key().data() + it.key().size(), cell);
      Equipment032::append_star(m, target, cell, amount);
    }
    target["recipe_mode"] = success ? "star_success" : "star_failed";
    // The first item comes out whether or not the star succeeded, and the other inputs are used up
    // in both cases.
    m.craft_output = std::move(target);
    m.blend = Value::array();
    return m.commit(before, "mixer_result",
                    {{"mode", mode}, {"success", success}, {"target", get(plan, "target")}, {"chance", chance}, {"quiet", true}});
  }

  if (mode == "gold_upgrade") {
    const int64_t cost = get_int(plan, "cost");
    if (m.gold < static_cast<double>(cost)) return m.fail("金币不足");
    Value before = m.snapshot();
    Value target = m.blend[0];
    m.gold -= static_cast<double>(cost);
    const bool success = Equipment032::gold_upgrade(m, target, plan);
    target["recipe_mode"] = success ? "fusion" : "fusion_retained";
    // This and the row are read before the item is moved out below.
    const bool celebrates = gold_result_celebrates(target);
    const int64_t row = row_of(target);
    // With keep_gold_input the item stays in the mixer for another attempt. A result that
    // celebrates goes to the output all the same.
    if (keep_gold_input && !celebrates) {
      m.blend[0] = std::move(target);
    } else {
      m.craft_output = std::move(target);
      m.blend = Value::array();
    }
    return m.commit(before, "mixer_result",
                    {{"mode", mode}, {"success", success}, {"target", row}, {"cost", cost}, {"chance", chance},
                     {"quiet", keep_gold_input || celebrates}});
  }

  if (mode == "enchant") {
    const Value* gear = nullptr;
    for (const Value& it : m.blend)
      if (get_int(it, "iid") == get_int(plan, "base")) gear = &it;
    if (!gear) return m.fail(NO_RECIPE);
    // `gear` points into m.blend, so the result must be made before the blend is cleared. A
    // refusal here still leaves the inputs in place.
    Value made = material_result(m, *gear, recipe_row(m, get_int(plan, "row")));
    if (made.empty()) return m.fail("这件旧装备缺少原附魔记录，暂时无法替换附魔");
    Value before = m.snapshot();
    made["recipe_mode"] = "enchant";
    m.craft_output = std::move(made);
    m.blend = Value::array();
    return m.commit(before, "mixer_result",
                    {{"mode", mode}, {"success", true}, {"target", get(plan, "target")}, {"chance", chance}});
  }

  // Craft and fusion make a new item.
  const int64_t target = get_int(plan, "target");
  if (target < 4 || target > static_cast<int64_t>(m.table(ITEMS).size())) return m.fail(NO_RECIPE);
  Value before = m.snapshot();
  Value made = item(m, target, mode == "craft" ? "craft" : "");
  bool enchanted = false;
  for (const Value& it : m.blend) enchanted = enchanted || get_bool(it, "enchanted");
  bool success = true;
  if (mode == "fusion") {
    // A chance of 0.512 succeeds on draws 1..5120 out of 10000.
    success = static_cast<double>(m.rng.randi_range(1, 10000)) <= 10000 * chance;
    if (success) {
      const Value a = mixer_raw(m, get_array(m.blend[0], "raw"));
      const Value b = mixer_raw(m, get_array(m.blend[1], "raw"));
      const double keep = m.constant(106);
      for (int64_t c = 1; c <= 11; ++c) {
        const double x = as_real(a[static_cast<size_t>(c)]), y = as_real(b[static_cast<size_t>(c)]);
        // The better value counts in full and the lesser in part: with constant 106 at 0.2, values
        // 100 and 60 give 112, and in cell 1, where 0.15 is added to the share, 121.
        set_raw(made, c, std::max(x, y) + std::min(x, y) * (keep + (c == 1 ? 0.15 : 0)));
      }
      // The new level is the average plus one, so levels 2 and 4 give 4.
      set_raw(made, 12, (as_real(a[12]) + as_real(b[12])) / 2 + 1);
    }
  }
  // A failed fusion leaves craft_output empty, yet the inputs are cleared and the loss is
  // committed.
  if (success) {
    set_raw(made, 13, enchanted ? 1 : 0);
    Value result = m.item_from_raw(mixer_raw(m, get_array(made, "raw")));
    result["enchanted"] = enchanted;
    // The record built from cells holds no roll, so the roll is copied over before the new item
    // gets its identity.
    copy_key(made, result, "gear_roll");
    assign_identity(m, result);
    result["recipe_mode"] = mode;
    m.craft_output = std::move(result);
  }
  m.blend = Value::array();
  return m.commit(before, "mixer_result", {{"mode", mode}, {"success", success}, {"target", target}, {"chance", chance}});
}

// Ends a run of kept gold upgrades by moving the held item to the output, where take() can fetch
// it. Returns false without a message when there is nothing to move or a result is already
// waiting.
bool finish_gold_hold(RuntimeState& m) {
  if (!gold_only_input(m) || is_item(m.craft_output)) return false;
  Value before = m.snapshot();
  m.craft_output = m.blend[0];
  m.blend = Value::array();
  return m.commit(before, "mixer_gold_finish");
}

bool gold_result_celebrates(const Value& it) {
  // Only an item whose latest result was a success counts; one at level 15 after a failed attempt
  // carries "fusion_retained" and does not.
  return get_text(it, "recipe_mode") == "fusion" && to_int(raw(it, 12)) >= 15;
}

}  // namespace tovel::Gear

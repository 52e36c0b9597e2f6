#pragma once
// The material mixer, part of the Gear module: up to eight warehouse items go
// in, `recipe` decides one plan for them (star or gold upgrade, fusion,
// enchant, craft), `preview` shows its result without drawing, `craft`
// carries it out and leaves the result in craft_output until it is taken.
// Refusals leave the inputs, the output and the gold untouched.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {

class RuntimeState;

// Recipe rows by "mode:sorted ids", in table order, for one set of recipe
// rows (identified by the digest of those rows).
struct RecipeIndex {
  std::string digest;
  std::map<std::string, std::vector<int64_t>, std::less<>> rows;
};

}  // namespace tovel

namespace tovel::Gear {

inline constexpr const char* RECIPES = "3_合成配置表_Table";
inline constexpr const char* MIXER_TABLE = "保存_合成表_Table";
inline constexpr const char* SEVEN_COLOR_CUBES = "'1525''1526''1527''1528''1529''1530''1531'";
inline constexpr int64_t SEVEN_CUBES_EXTRA = 1538;
inline constexpr size_t MIXER_INPUTS = 8;

// ---- inputs ----
bool mixer_ready(const RuntimeState& m);
bool can_put(const RuntimeState& m, const Value& item);
// One gear input (a gold upgrade), with the revision on.
bool gold_only_input(const RuntimeState& m);
// Two or more inputs, all gear (a star upgrade), with the revision on.
bool star_inputs(const RuntimeState& m);
bool put(RuntimeState& m, int64_t iid);
bool take(RuntimeState& m, int64_t index, bool output = false);

// ---- cells through the mixer ----
// Rounds a value whose mixer-table column is whole-number typed ("2").
double mixer_cell(const RuntimeState& m, int64_t column, double value);
Value mixer_raw(const RuntimeState& m, const Value& raw);
// The item as it leaves or enters the mixer: rolled items whole, others
// rebuilt from rounded cells keeping only their upgrade records.
Value into_mixer(const RuntimeState& m, const Value& item);
void project_mixer(RuntimeState& m);

// ---- recipes ----
// Every run of digits in single quotes, ascending.
std::vector<int64_t> formula_ids(const std::string& text);
// Recipe row `index` (from 0); the seven-cube enchant row reads without 1538.
Value recipe_row(const RuntimeState& m, int64_t index);
const RecipeIndex& recipe_index(const RuntimeState& m);
// The last enchant row naming the last material as often as it was put in, or -1.
int64_t source_material_effect(const RuntimeState& m, int64_t type, const std::vector<int64_t>& materials);
// The plan for the current inputs, or {error}. Draws nothing.
Value recipe(const RuntimeState& m);

// ---- results ----
// Bits 2..11 where `after` is higher than `before` (items or raw lists).
int64_t increased_stats(const Value& before, const Value& after);
// The gear with its old enchant removed, or empty when that cannot be done.
Value material_base(const RuntimeState& m, const Value& base);
// The gear enchanted by a recipe row, or empty.
Value material_result(const RuntimeState& m, const Value& base, const Value& row);
// What the current plan would give; empty when nothing is to show.
Value preview(RuntimeState& m);
bool craft(RuntimeState& m, bool keep_gold_input = false, bool confirm_enchant_replace = false);
bool finish_gold_hold(RuntimeState& m);
bool gold_result_celebrates(const Value& item);

}  // namespace tovel::Gear

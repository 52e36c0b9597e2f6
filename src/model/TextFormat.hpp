#pragma once
// Number texts with Chinese units, gold texts, localised table texts and
// placeholder filling (the two one-line layout helpers for drawing code are
// in platform/TextLayout.hpp).
// Stateless; nothing here changes game state.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {

class DataTables;

namespace TextFormat {

// Compact number text: 万 from 10^4, 亿 from 10^8, 万亿 from 10^12 (one
// decimal with a unit, no carry into the next unit), "2.00e16" from 10^16,
// "—" when not finite. Without a unit, `decimals` is clamped to 0..6.
// Trailing zeros of a fraction are dropped. A text is read through its
// leading decimal number (no digits: 0).
std::string number(double value, int64_t decimals = 0);
std::string number(const Value& value, int64_t decimals = 0);

// Exactly `decimals` decimals, rounded to nearest with exact ties away from
// zero ("12.3" for 12.25 at one decimal), locale-independent.
std::string fixed(double value, int decimals);

// number(value, 1) from a magnitude of 10000, else exactly one decimal.
std::string growth(double value);
std::string growth(const Value& value);

// The value rounded down, all digits, no grouping; with `compact` a
// magnitude from 10^16 becomes one digit and an exponent ("2e16").
std::string gold(double value, bool compact = false);
std::string gold(const Value& value, bool compact = false);

// Counts and rewards from the tables: whole amounts as digits, others with
// at most 6 decimals, huge ones through number().
std::string source_amount(double amount);

// The text of a table row in the player's language: language 2 reads the
// english column, anything else the chinese one; a blank cell falls back to
// the chinese column; "0" (also what a missing cell gives) is empty.
// The game model forwards its own `localized(name, row, ...)` here with its
// tables and its `language` setting.
std::string localized(const DataTables& tables, int64_t language, std::string_view name, int64_t row,
                      int64_t chinese_column = 1, int64_t english_column = 2);

// Fills "%d" placeholders in order, each search starting again from the
// beginning, then turns "%%" into "%". Values print in their plain text form.
std::string replace_values(std::string_view text, std::span<const Value> values);
std::string replace_values(std::string_view text, std::initializer_list<Value> values);
// `values` an array (anything else fills nothing).
std::string replace_values_from(std::string_view text, const Value& values);

}  // namespace TextFormat
}  // namespace tovel

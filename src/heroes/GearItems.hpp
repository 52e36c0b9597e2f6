#pragma once
// Items as the offline expedition and the claim use them. Built here:
// category and capacity. Still missing (the item module lands separately):
// item makes the plain table item without its gear roll.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Gear {

// A new item of table row `row` made for `source`; empty for rows below 4
// or beyond the table. The caller gives it its identity.
Value item(RuntimeState& m, int64_t row, const std::string& source);
// Item kind: column 7 of the item table at the item's row (18 = a stack).
int64_t category(const RuntimeState& m, const Value& item);
// Warehouse slots (data row 8).
int64_t capacity(const RuntimeState& m);

}  // namespace tovel::Gear

#pragma once
// What each item row can do, for the screens: its kind, whether it is worn,
// used, mixed or only sold, and why not.
#include <cstdint>
#include <map>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::ItemCatalog {

// Item types (item column 7) and the names the player sees.
extern const std::map<int64_t, std::string> TYPES;

// Descriptor of item row `row`: row, type, name, kind, enabled, material,
// actions, slot, target, handler, reason (and acquisition for gold items).
Value entry(const RuntimeState& m, int64_t row);

}  // namespace tovel::ItemCatalog

#pragma once
// Item icons by family (weapons per slot kind, armour, accessories,
// potions, books, materials, chests, rune stones, devices, counters), rune
// icons and team-level badges. The number after the family varies the
// picture; an icon carries no rank of its own (the item screens frame it).
#include <cstdint>
#include <string>

#include "Pixmap.hpp"

namespace artgen {

inline constexpr int ICON_SIZE = 96;
inline constexpr int RANK_SIZE = 72;
inline constexpr int HELP_W = 546, HELP_H = 261;

bool is_icon_family(const std::string& family);
const char* const* icon_families();  // null-terminated
bool draw_icon(const std::string& family, int n, Pixmap& out, std::string& error);
// The picture of an item that is no gear, from its row: its type (column
// 7), the kind column (26: a carried supply's kind) and its name, so that
// records, notes, charms, food and every material and element look their
// own. False leaves the item to the family its key names.
bool item_family(int64_t type, int64_t kind, const std::string& name, std::string& family, int& n);
bool draw_rune(int n, Pixmap& out, std::string& error);
bool draw_rank(int n, Pixmap& out, std::string& error);
bool draw_help(int n, Pixmap& out, std::string& error);

}  // namespace artgen

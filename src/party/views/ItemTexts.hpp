#pragma once
// How an item reads wherever it is shown: its display name, the colour of
// its +level (a travelling rainbow at +20), the badges of its cell, its
// stat rows and its condition line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Canvas.hpp"
#include "shell/Palette.hpp"
#include "shell/ReadingPanel.hpp"

namespace tovel {

class MainScene;

namespace EquipmentInk {

// +5 .. +19, by level - 5.
inline constexpr std::array<const char*, 15> COLORS = {
    "#E4E9F1", "#C5EDFF", "#9DDCFF", "#69BDF3", "#398BD8", "#E8D8FF", "#D8B9FF", "#C69AF7",
    "#B17DEC", "#9665D8", "#FFD0C0", "#FFAD9A", "#F98B7E", "#EB6D69", "#DC515D"};
// The five stops of the +20 gradient.
inline constexpr std::array<const char*, 5> RAINBOW = {"#58C9B4", "#6399E7", "#A27BDF", "#D97DB5", "#E4AD58"};

Color hex(const char* text);
// The colour of a label's level: ink below +5, the table up to +19.
Color level_color(int64_t level);
// The gradient at x (0..1 of the label's width) and phase (0..1).
Color color_at(double x, double phase);
// One full cycle every 5 s of the presentation clock.
double phase_at(double seconds);
// The label with each glyph carrying its slice of the gradient; `origin`
// is the left end of the baseline.
void draw_rainbow(Canvas& canvas, FontSlot font, const std::string& label, Vec2 origin, int size, double width,
                  double phase);

}  // namespace EquipmentInk

// The name with its +level (when asked and above 0); supplies add " x" and
// their count, with a no-break space inside a worn item's card.
std::string item_display_name(const MainScene& s, const Value& item, bool include_upgrade_level = true);
int64_t equipment_level(const MainScene& s, const Value& item);
void draw_equipment_label(MainScene& s, const Value& item, const std::string& label, double x, double centre_y,
                          int size, double width, int alignment = 0, Color plain = palette::INK);
// The +level badge of an item cell (nothing below +5).
void draw_equipment_badge(MainScene& s, const Value& item, Rect rect, double lift, bool animated = false);
// A dark badge in the cell's bottom-right corner; in rainbow letters when
// `rainbow` is set.
void draw_item_badge(MainScene& s, const std::string& label, Rect rect, double lift, Color color,
                     bool rainbow = false);

struct ItemProperty {
  std::string text;
  Color color{};
};
// `increased` >= 0 overrides the enchanted mask; `random_grades` maps a
// stat cell (as text) to the grade still to be rolled.
std::vector<ItemProperty> item_property_entries(const MainScene& s, const Value& item, int64_t increased = -1,
                                                const Value& random_grades = Value::object());
std::vector<ContentRow> item_property_rows(MainScene& s, const Value& item, double width, int64_t increased = -1,
                                           const Value& random_grades = Value::object());
std::string item_popup_condition(const MainScene& s, const Value& item);
// The item table's description of the item, the body of its card.
std::string item_summary(const MainScene& s, const Value& item);

}  // namespace tovel

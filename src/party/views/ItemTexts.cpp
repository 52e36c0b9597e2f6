/*
 * Turns an item record into display text, colours and badges. The category from Gear decides the
 * path: 11 to 17 counts as gear with a level and a stat list, while other categories get one
 * effect text. item_property_entries makes the coloured stat texts, and item_property_rows
 * measures and packs them into centred rows. Levels pass through equipment_level before a label or
 * badge picks its ink, and the rainbow takes its phase from the scene's elapsed time. Nothing is
 * stored here, but an open shop or worn-item dialog, read from the scene's modal, changes some
 * texts.
 */
#include "party/views/ItemTexts.hpp"

#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/TextFormat.hpp"
#include "platform/TextLayout.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace EquipmentInk {

// Reads the six digits after the first character without checking the length, so the text must
// have the form "#RRGGBB"; a character that is not a hex digit counts as 0. "#58C9B4" gives 88,
// 201, 180.
Color hex(const char* text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
  };
  auto byte = [&](int at) { return static_cast<uint8_t>(nibble(text[at]) * 16 + nibble(text[at + 1])); };
  return Color::rgb8(byte(1), byte(3), byte(5));
}

Color level_color(int64_t level) {
  if (level < 5) return palette::INK;
  // The table starts at +5, hence the shift: +5 takes entry 0 and +19 entry 14. The min keeps
  // higher levels from reading past the end.
  return hex(COLORS[static_cast<size_t>(std::min<int64_t>(level, 19) - 5)]);
}

// A label spans 0.86 of the colour loop, and a growing phase moves the colours to the right. At x
// 0.5 and phase 0, u is 0.43 and p is 2.15, so the result lies 15% of the way from the third stop
// to the fourth.
Color color_at(double x, double phase) {
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(phase)) phase = 0;
  // The non-negative remainder: fmod keeps the sign of a negative operand.
  double u = std::fmod(x * 0.86 - phase, 1.0);
  if (u < 0) u += 1.0;
  const double p = u * 5;
  // Adding 1 to a tiny negative u can round to exactly 1, which makes p 5. The clamp then keeps
  // stop at 4 and t becomes 1, which is the first stop again.
  const int stop = std::clamp(static_cast<int>(std::floor(p)), 0, 4);
  const double t = p - stop;
  const Color a = hex(RAINBOW[static_cast<size_t>(stop)]);
  const Color b = hex(RAINBOW[static_cast<size_t>((stop + 1) % 5)]);
  auto mix = [t](float from, float to) { return static_cast<float>(from + (to - from) * t); };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 1};
}

// 7 seconds are 1.4 cycles and so give phase 0.4. A non-finite clock gives 0.
double phase_at(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  double u = std::fmod(seconds * 1000 / 5000, 1.0);
  return u < 0 ? u + 1 : u;
}

void draw_rainbow(Canvas& canvas, FontSlot font, const std::string& label, Vec2 origin, int size, double width,
                  double phase) {
  if (label.empty()) return;
  FontMetrics& metrics = canvas.metrics();
  width = std::max(1.0, width);
  const std::vector<size_t> at = utf8::boundaries(label);
  std::vector<Color> colors;
  colors.reserve(2 * at.size());
  double pen = 0;
  // A character gets two colours, for its left and right edge, and its right edge is the left edge
  // of the next one, so the gradient runs on without steps. Cutting at UTF-8 boundaries keeps
  // multi-byte characters whole. `width` sets the scale of the gradient and does not clip the
  // text.
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    const double advance = metrics.text_width(font, size, std::string_view(label).substr(at[i], at[i + 1] - at[i]));
    colors.push_back(color_at(pen / width, phase));
    colors.push_back(color_at((pen + advance) / width, phase));
    pen += advance;
  }
  canvas.draw_text_gradient(font, size, origin, label, colors);
}

}  // namespace EquipmentInk

namespace {

int64_t language_of(const MainScene& s) { return s.model ? get_int(s.model->settings, "language", 0) : 0; }

std::string ui_row(const MainScene& s, int64_t row) {
  return s.model ? TextFormat::localized(s.model->data(), language_of(s), "1_翻译文本表_Table", row) : std::string();
}

bool gear(int64_t category) { return category >= 11 && category <= 17; }

// The stat as its property line shows it.
std::string shown_stat(int64_t cell, double value) {
  switch (cell) {
    case 4: return TextFormat::number(value * 100, 2);
    case 5:
    case 6:
    case 7: return TextFormat::fixed(value / 100, 1);
    case 8: return TextFormat::number(value * 100, 0);
    case 11: return TextFormat::growth(value);
    default: return TextFormat::number(value, 0);
  }
}

// At most one comma is cut, full-width or ASCII. item_property_rows joins the texts with a
// separator of its own, which would otherwise follow the comma.
std::string cut_trailing_comma(std::string text) {
  for (const std::string& tail : {std::string("，"), std::string(",")}) {
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
      text.erase(text.size() - tail.size());
      break;
    }
  }
  return text;
}

}  // namespace

std::string item_display_name(const MainScene& s, const Value& item, bool include_upgrade_level) {
  if (!s.model || !item_cells::is_item(item)) return "";
  std::string name = Gear::display_name(*s.model, item, include_upgrade_level);
  if (Gear::category(*s.model, item) == 18) {
    const std::string action = get_text(s.modal, "action");
    const bool worn = s.modal_open() && (action == "equipment_manage" || action == "equipment_readonly");
    name += (worn ? "\u00A0x" : " x") + TextFormat::number(item_cells::raw(item, 1), 3);
  }
  return name;
}

int64_t equipment_level(const MainScene& s, const Value& item) {
  if (!s.model || !item_cells::is_item(item) || !gear(Gear::category(*s.model, item))) return 0;
  const double level = item_cells::raw(item, 12);
  // The finite test is needed because std::clamp passes a NaN through, and converting that to an
  // integer is undefined. 7.9 reads as 7, and 120 as 99.
  return std::isfinite(level) ? static_cast<int64_t>(std::clamp(std::floor(level), 0.0, 99.0)) : 0;
}

void draw_equipment_label(MainScene& s, const Value& item, const std::string& label, double x, double centre_y,
                          int size, double width, int alignment, Color plain) {
  const int64_t level = equipment_level(s, item);
  if (level < 5) return s.text(label, x, centre_y, size, plain, width, alignment);
  if (level != 20) return s.text(label, x, centre_y, size, EquipmentInk::level_color(level), width, alignment);
  Canvas& canvas = s.canvas_target();
  FontMetrics& metrics = canvas.metrics();
  // A width of 0 or less means the room up to 24 short of the screen's right edge.
  const double fit_width = width > 0 ? width : std::max(1.0, MainScene::W - x - 24);
  const TextFormat::LineFit fit =
      TextFormat::layout(metrics, FontSlot::Ui, label, size, fit_width, std::min(18, size));
  if (alignment == MainScene::ALIGN_CENTER) x += (fit_width - fit.width) / 2;
  if (alignment == MainScene::ALIGN_RIGHT) x += fit_width - fit.width;
  // draw_rainbow wants the left end of the baseline, so alignment and centring are worked out by
  // hand here: with ascent 24 and descent 6 the baseline lies 9 below centre_y.
  const double baseline =
      std::round(centre_y + (metrics.ascent(FontSlot::Ui, fit.size) - metrics.descent(FontSlot::Ui, fit.size)) / 2);
  EquipmentInk::draw_rainbow(canvas, FontSlot::Ui, fit.text, {std::round(x), baseline}, fit.size,
                             std::max(1.0, fit.width), EquipmentInk::phase_at(s.elapsed));
}

void draw_equipment_badge(MainScene& s, const Value& item, Rect rect, double lift, bool animated) {
  const int64_t level = equipment_level(s, item);
  if (level < 5) return;
  const Color color = level >= 20 ? EquipmentInk::hex(EquipmentInk::RAINBOW[4]) : EquipmentInk::level_color(level);
  draw_item_badge(s, "+" + std::to_string(level), rect, lift, color, animated && level >= 20);
}

void draw_item_badge(MainScene& s, const std::string& label, Rect rect, double lift, Color color, bool rainbow) {
  constexpr int SIZE = 32;
  Canvas& canvas = s.canvas_target();
  FontMetrics& metrics = canvas.metrics();
  const double label_width = metrics.text_width(FontSlot::Ui, SIZE, label);
  // The label gets 3 of padding on either side, and the badge stays 3 inside the cell. In a cell
  // 80 wide, a label of 47.2 gives a badge of 54, and a long one stops at 74. A very narrow cell
  // gives width 0, not a negative one.
  const double w = std::max(0.0, std::min(std::ceil(label_width) + 6, rect.w - 6));
  const double h = std::ceil(metrics.line_height(FontSlot::Ui, SIZE)) + 2;
  const Rect badge{rect.right() - 3 - w, rect.bottom() - 3 - h + lift, w, h};
  canvas.fill_rect(badge, Color{0.07f, 0.065f, 0.055f, 0.9f});
  if (!rainbow) return s.text(label, badge.x, badge.y + h / 2, SIZE, color, badge.w, MainScene::ALIGN_CENTER);
  const TextFormat::LineFit fit = TextFormat::layout(metrics, FontSlot::Ui, label, SIZE, std::max(1.0, badge.w), 18);
  const double baseline = std::round(badge.y + h / 2 +
                                     (metrics.ascent(FontSlot::Ui, fit.size) - metrics.descent(FontSlot::Ui, fit.size)) / 2);
  EquipmentInk::draw_rainbow(canvas, FontSlot::Ui, fit.text, {std::round(badge.x + (badge.w - fit.width) / 2), baseline},
                             fit.size, std::max(1.0, fit.width), EquipmentInk::phase_at(s.elapsed));
}

std::vector<ItemProperty> item_property_entries(const MainScene& s, const Value& item, int64_t increased,
                                                const Value& random_grades) {
  std::vector<ItemProperty> out;
  if (!s.model || !item_cells::is_item(item)) return out;
  const RuntimeState& m = *s.model;
  const int64_t category = Gear::category(m, item);
  const bool shop = s.modal_open() && get_text(s.modal, "action") == "shop";
  // An open shop sends gear down this path as well, so its stat cells are not listed there.
  // item_property_rows repeats the test and must agree with it.
  if (shop || !gear(category)) {
    const std::string effect =
        TextFormat::replace_values(TextFormat::localized(m.data(), language_of(s), item_cells::ITEMS, item_cells::row_of(item), 3, 4),
                                   {Value(TextFormat::number(item_cells::raw(item, 1), 3))});
    out.push_back({effect, palette::INK});
    return out;
  }
  // Bits are numbered by cell, not by stat: a mask of 16 marks cell 4, the third stat. An
  // `increased` of 0 still replaces the item's own mask and marks nothing.
  const int64_t mask = increased >= 0 ? increased : Gear::material_upgrade_mask(m, item);
  for (int64_t stat = 0; stat < 10; ++stat) {
    const int64_t cell = stat + 2;
    // A grade replaces the number and shows even while the cell holds 0: grade 3 gives the stat's
    // name and "+++".
    if (const Value* grade = random_grades.is_object() ? find(random_grades, std::to_string(cell)) : nullptr) {
      const int64_t n = std::clamp<int64_t>(as_int(*grade), 0, 9);
      out.push_back({std::string(Equipment032::STAT_NAMES[static_cast<size_t>(cell)]) + std::string(static_cast<size_t>(n), '+'),
                     palette::MATERIAL_UPGRADE_INK});
      continue;
    }
    const double value = item_cells::raw(item, cell);
    if (value == 0 || !std::isfinite(value)) continue;
    const std::string text =
        cut_trailing_comma(TextFormat::replace_values(ui_row(s, 173 + stat), {Value(shown_stat(cell, value))}));
    out.push_back({text, (mask >> cell) & 1 ? palette::MATERIAL_UPGRADE_INK : palette::INK});
  }
  return out;
}

std::vector<ContentRow> item_property_rows(MainScene& s, const Value& item, double width, int64_t increased,
                                           const Value& random_grades) {
  constexpr int SIZE = 28;
  std::vector<ContentRow> out;
  if (!s.model || !item_cells::is_item(item)) return out;
  const std::vector<ItemProperty> entries = item_property_entries(s, item, increased, random_grades);
  const bool shop = s.modal_open() && get_text(s.modal, "action") == "shop";
  if (shop || !gear(Gear::category(*s.model, item))) {
    for (const ItemProperty& e : entries) {
      for (const std::string& line : s.wrap_lines(e.text, SIZE, width)) {
        out.push_back(ContentRow{.text = line, .color = palette::INK, .size = SIZE, .centered = true});
      }
    }
    return out;
  }
  FontMetrics& metrics = s.canvas_target().metrics();
  const std::string separator = ui_row(s, 45);
  const double separator_width = metrics.text_width(FontSlot::Ui, SIZE, separator);
  ContentRow row{.color = palette::INK, .size = SIZE, .centered = true};
  double row_width = 0;
  // Does nothing on an empty row, so the final call after the loop adds no blank line for an item
  // without stats.
  auto close_row = [&] {
    if (row.spans.empty()) return;
    out.push_back(row);
    row = ContentRow{.color = palette::INK, .size = SIZE, .centered = true};
    row_width = 0;
  };
  for (const ItemProperty& e : entries) {
    const std::vector<std::string> pieces = s.wrap_lines(e.text, SIZE, width);
    for (size_t i = 0; i < pieces.size(); ++i) {
      // A piece joins the current row if it still fits together with the separator. With width
      // 300, a separator of 10 and pieces of 140, two share a row at 290; the third would need 440
      // and starts the next row.
      const double w = metrics.text_width(FontSlot::Ui, SIZE, pieces[i]);
      // A continuation of a long entry always starts its own row.
      if (!row.spans.empty() && (i > 0 || row_width + separator_width + w > width)) close_row();
      if (!row.spans.empty()) {
        row.spans.push_back({separator, separator_width, palette::INK});
        row.text += separator;
        row_width += separator_width;
      }
      row.spans.push_back({pieces[i], w, e.color});
      row.text += pieces[i];
      row_width += w;
    }
  }
  close_row();
  return out;
}

std::string item_popup_condition(const MainScene& s, const Value& item) {
  if (!s.model || !item_cells::is_item(item)) return "";
  const RuntimeState& m = *s.model;
  switch (Gear::category(m, item)) {
    case 18: return ui_row(s, 150);
    case 21: return ui_row(s, 169);
    case 23: return ui_row(s, 183);
    case 24: return ui_row(s, 184);
    default: break;
  }
  // Categories with a line of their own are done above, which leaves gear and general items. Gear
  // with at most 1 in table column 9 gets a fixed line; beyond that the item's own number is
  // filled in, or question marks in the shop.
  if (!gear(Gear::category(m, item))) return ui_row(s, 151);
  if (m.number(item_cells::ITEMS, item_cells::row_of(item), 9) <= 1) return ui_row(s, 149);
  const bool shop = s.modal_open() && get_text(s.modal, "action") == "shop";
  return TextFormat::replace_values(ui_row(s, 140),
                                    {Value(shop ? std::string("？？？") : TextFormat::number(item_cells::raw(item, 1), 3))});
}

std::string item_summary(const MainScene& s, const Value& item) {
  if (!s.model) return "";
  return TextFormat::localized(s.model->data(), language_of(s), item_cells::ITEMS, item_cells::row_of(item), 5, 6);
}

}  // namespace tovel

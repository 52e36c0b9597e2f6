/*
 * Ranks the warriors of a running battle by damage and lays the list out as a side panel and as a
 * bottom list. entries rebuilds the rows from the run on each call, and build, draw_tablet and
 * draw all start from it. Hit targets and painters take their name cells from the same rect
 * functions, so a name is tapped where it is drawn. The two row painters need only finished rows,
 * highest damage first, and no scene.
 */
#include "dungeon/DamageRanking.hpp"

#include <algorithm>
#include <cmath>

#include "base/Value.hpp"
#include "dungeon/BattleClock.hpp"
#include "dungeon/Dungeon.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"
#include "platform/TextLayout.hpp"

namespace tovel::BattleRanking {
namespace {

constexpr Color PANEL{0.035f, 0.032f, 0.025f, 0.72f};

enum class Align { Left, Right };

// One line fitted into `width`; `y` is the line's vertical centre.
void text_line(Canvas& canvas, FontSlot font, const std::string& text, double x, double y, int size, Color color,
               double width, Align align = Align::Left) {
  FontMetrics& metrics = canvas.metrics();
  const TextFormat::LineFit fit = TextFormat::layout(metrics, font, text, size, width);
  // Ascent and descent are those of the fitted size. With 20 up and 6 down the baseline sits 7
  // below y, so the line spans y - 13 to y + 13.
  const double baseline = std::round(y + (metrics.ascent(font, fit.size) - metrics.descent(font, fit.size)) * 0.5);
  double left = x;
  // Measures the fitted text, not the original, so that its right edge meets x + width.
  if (align == Align::Right) left = x + width - metrics.text_width(font, fit.size, fit.text);
  canvas.draw_text(font, fit.size, {std::round(left), baseline}, fit.text, color);
}

// The null test comes first, and callers that dereference scene.model rely on this having returned
// true.
bool battle_running(const Scene& scene) {
  return scene.model && Dungeon::active(*scene.model) && !BattleClock::pending(*scene.model);
}

Color bar_of(const Row& row, float alpha) { return row.bar_color.value_or(DIM).with_alpha(alpha); }

}  // namespace

// Members without a unit in the run are left out, so the result can be empty even when the party
// is not.
std::vector<Row> entries(const RuntimeState& m) {
  std::vector<Row> rows;
  const Value& units = get_object(m.dungeon, "units");
  // The extra second keeps the divisor at 1 when the clock reads 0; 300 damage at second 2 gives
  // 100 per second.
  const double seconds = BattleClock::seconds(m) + 1;
  int64_t order = 0;
  for (const Value& member : m.members) {
    // Counts skipped members as well, so order is the place in the full member list.
    const int64_t index = order++;
    if (get_int(member, "kind") != 1) continue;
    const int64_t uid = get_int(member, "uid");
    const Value* unit = find(units, std::to_string(uid));
    if (!unit || !unit->is_object()) continue;
    Row row;
    row.uid = uid;
    row.name = get_text(member, "name");
    // Also turns NaN into 0, which the sort below needs for a consistent order.
    row.damage = std::max(0.0, get_real(*unit, "damage"));
    // Only the shown figures are rounded up, 12.3 to 13; ranking and bars use the exact damage.
    row.total = to_int(std::ceil(row.damage));
    row.dps = to_int(std::ceil(row.damage / seconds));
    row.order = index;
    row.alive = get_real(*unit, "hp") > 0;
    rows.push_back(std::move(row));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.damage > b.damage; });
  // Cut only after sorting, so the rows dropped are the lowest.
  if (rows.size() > MAX_ROWS) rows.resize(MAX_ROWS);
  return rows;
}

// The panel also stays up on the party screen when that screen was opened from the battle.
bool tablet_visible(const Scene& scene) {
  if (!(scene.tablet || scene.desktop) || !scene.live_game) return false;
  const bool on_battle =
      scene.screen == "battle" || (scene.screen == "party" && scene.member_return_screen == "battle");
  return on_battle && battle_running(scene);
}

Rect tablet_layout(Rect safe) { return {safe.x + 30, safe.y + 90, 460, 455}; }

Rect tablet_rect(const Scene& scene) { return tablet_layout(scene.safe); }

// Rows are 36 high and start 58 below the panel's top, so ten of them end at 418 of the panel's
// 455.
Rect tablet_name_rect(Vec2 origin, size_t index) {
  return {origin.x + 58, origin.y + 58 + 36 * static_cast<double>(index), 230, 36};
}

// The cell is 135 wide and ends 10 px before the bars. The tenth row ends at 1226, within AREA's
// bottom edge of 1255.
Rect bottom_name_rect(size_t index) { return {100, 786 + 44 * static_cast<double>(index), BOTTOM_BAR_X - 110, 44}; }

// Stricter than the panel's test: only the battle screen itself counts, and an inspected foe hides
// the list.
bool visible(const Scene& scene) {
  return ENABLED && scene.live_game && scene.screen == "battle" && battle_running(scene) && !scene.foe_inspected;
}

// Any text other than "dps" switches to "dps".
void toggle(std::string& mode) { mode = mode == "dps" ? "total" : "dps"; }

std::vector<Target> build(const Scene& scene) {
  std::vector<Target> out;
  const bool panel = tablet_visible(scene);
  const bool bottom = visible(scene);
  // Besides saving work, this return guards the model: past it one of the two tests has found a
  // running battle, so scene.model is not null.
  if (!panel && !bottom) return out;
  // The toggle spans the whole AREA and is listed ahead of the names that lie inside it.
  if (bottom) out.push_back({"battle_rank_toggle", AREA, 0, true});
  const std::vector<Row> rows = entries(*scene.model);
  const Rect rect = tablet_rect(scene);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string uid = std::to_string(rows[i].uid);
    if (panel) out.push_back({"battle_rank_name_" + uid, tablet_name_rect({rect.x, rect.y}, i), rows[i].uid});
    if (bottom) out.push_back({"battle_rank_bottom_name_" + uid, bottom_name_rect(i), rows[i].uid});
  }
  return out;
}

void draw_tablet(Canvas& canvas, const Scene& scene) {
  if (!tablet_visible(scene)) return;
  draw_tablet_rows(canvas, FontSlot::Ui, tablet_rect(scene), entries(*scene.model));
}

void draw(Canvas& canvas, const Scene& scene) {
  if (!visible(scene)) return;
  draw_bottom_rows(canvas, FontSlot::Ui, entries(*scene.model), scene.mode);
}

// Expects rows in ranking order, since the first row's damage sets the full bar length.
void draw_tablet_rows(Canvas& canvas, FontSlot font, Rect panel, const std::vector<Row>& rows) {
  const Vec2 o{panel.x, panel.y};
  canvas.fill_rect(panel, PANEL);
  text_line(canvas, font, "勇者总伤害", o.x + 12, o.y + 26, 28, BRIGHT, 436);
  if (rows.empty()) {
    text_line(canvas, font, "暂无参战勇者", o.x + 12, o.y + 76, 24, DIM, 436);
    return;
  }
  // The floor of 1 avoids dividing by zero before anyone has dealt damage. With a top of 2000, a
  // row of 500 gets a bar of 97.5 px.
  const double top = std::max(1.0, rows[0].damage);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Rect cell = tablet_name_rect(o, i);
    const double y = cell.y + cell.h / 2;
    const double bar = 390 * row.damage / top;
    // Filled before the texts so that the name and amount stay readable on top of it.
    if (bar > 0) canvas.fill_rect({o.x + 58, y - 15, bar, 30}, bar_of(row, 0.22f));
    // Right-aligned to end at 42, clear of the name at 58, so one and two digit ranks line up.
    text_line(canvas, font, std::to_string(i + 1), o.x + 8, y, 22, DIM, 34, Align::Right);
    text_line(canvas, font, row.name, cell.x, y, 24, row.alive ? INK : DIM, 230);
    text_line(canvas, font, TextFormat::source_amount(static_cast<double>(row.total)), o.x + 294, y, 24, BRIGHT, 154,
              Align::Right);
  }
}

// The mode changes the heading and the figure only. Order and bar lengths follow total damage
// either way, which suits rows from entries because they all share one divisor.
void draw_bottom_rows(Canvas& canvas, FontSlot font, const std::vector<Row>& rows, const std::string& mode) {
  text_line(canvas, font, mode == "dps" ? "DPS排行" : "总伤害排行", 95, 729, 32, INK, 590);
  if (rows.empty()) {
    text_line(canvas, font, "暂无参战勇者", 95, 830, 28, DIM, 590);
    return;
  }
  const double top = std::max(1.0, rows[0].damage);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Rect cell = bottom_name_rect(i);
    const double y = cell.y + cell.h / 2;
    const double bar = BOTTOM_BAR_WIDTH * row.damage / top;
    // Starts at the name cell's far side, so here the bar lies under the amount and not under the
    // name.
    if (bar > 0) canvas.fill_rect({BOTTOM_BAR_X, y - 18, bar, 36}, bar_of(row, 0.25f));
    text_line(canvas, font, std::to_string(i + 1), 40, y, 22, DIM, 45, Align::Right);
    text_line(canvas, font, row.name, 100, y, 28, row.alive ? INK : DIM, BOTTOM_BAR_X - 110);
    const int64_t amount = mode == "dps" ? row.dps : row.total;
    text_line(canvas, font, TextFormat::source_amount(static_cast<double>(amount)), BOTTOM_BAR_X, y, 28, BRIGHT,
              BOTTOM_BAR_WIDTH, Align::Right);
  }
}

}  // namespace tovel::BattleRanking

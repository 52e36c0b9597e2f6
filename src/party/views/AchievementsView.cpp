/*
 * Lists achievements page by page in a popup over the settings menu, with buttons for paging, more
 * information and closing. Painting and binding both rebuild the same filtered list and clamp the
 * page to it, so the rows on screen and the paging targets agree. Turning a page restarts the text
 * slide and asks for a rebuild, which binds the targets that suit the new page. The slide is
 * worked out from the shell's elapsed time at each paint, so no row keeps a position of its own.
 */
#include "party/views/AchievementsView.hpp"

#include <algorithm>
#include <cmath>

#include "heroes/Achievements.hpp"
#include "model/RuntimeState.hpp"
#include "shell/MainScene.hpp"
#include "shell/SystemView.hpp"

namespace tovel {

namespace {

// Channels come in as 0 to 255 and Color holds 0 to 1, so 0x28 becomes 40 / 255, about 0.157.
// Alpha is fixed at 1.
constexpr Color rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1};
}
constexpr Color ROW = rgb(0x28, 0x21, 0x18);
constexpr Color EDGE = rgb(0x64, 0x51, 0x3a);
constexpr Color SILVER = rgb(0xe2, 0xe5, 0xe9);
constexpr Color TEXT = rgb(0xd9, 0xc7, 0xa8);
constexpr Color MUTED = rgb(0xad, 0x9e, 0x86);
constexpr Color LOCKED_TINT{0.78f, 0.78f, 0.78f, 1};

// One line centred in a box, kept 8 px off its sides.
void centred(MainScene& s, const std::string& text, Rect box, int size, Color color) {
  s.text(text, box.x + 8, box.y + box.h / 2, size, color, box.w - 16, MainScene::ALIGN_CENTER);
}

}  // namespace

void AchievementsView::on_enter(const std::string& from, const std::string& to) {
  // Entering the screen from itself keeps the page and the slide where they were.
  if (to != "achievements" || from == to) return;
  page = 0;
  reset_marquee();
}

// One start time serves the whole page, so its long conditions set off together. Without a ui the
// start is 0.
void AchievementsView::reset_marquee() { marquee_started = ui ? ui->elapsed : 0.0; }

Value AchievementsView::rows() const {
  Value earned = Value::array();
  Value locked = Value::array();
  for (const Value& entry : Achievements::entries(*ui->model)) {
    // An earned entry is listed even if it is marked hidden; the mark matters only while the entry
    // is locked.
    if (Achievements::unlocked(*ui->model, get_text(entry, "id"))) {
      earned.push_back(entry);
    } else if (!get_bool(entry, "hidden_before_unlock")) {
      locked.push_back(entry);
    }
  }
  // Appending the locked group last keeps file order inside both groups. The entries are moved
  // out, so locked must not be read afterwards.
  for (Value& entry : locked) earned.push_back(std::move(entry));
  return earned;
}

// Division rounded up: 13 entries give (13 + 5) / 6 = 3 pages. An empty list still counts as one
// page, which keeps the clamp range 0 to pages - 1 valid for callers.
int64_t AchievementsView::page_count(int64_t entries) {
  return std::max<int64_t>(1, (entries + PAGE_SIZE - 1) / PAGE_SIZE);
}

Rect AchievementsView::row_rect(int64_t index) const { return grid_cell("FirstEntry", index, 1, 10); }

// The new page is not range-checked here. bind_primary offers a direction only when that page
// exists, and both it and paint clamp the value again.
void AchievementsView::turn(int64_t delta) {
  page += delta;
  reset_marquee();
  ui->rebuild();
  ui->invalidate_ui();
}

double AchievementsView::marquee_offset(double overflow, double seconds) {
  // Written as a negation so that NaN also counts as a text that fits.
  if (!(overflow > 0)) return 0.0;
  const double travel = overflow / SCROLL_SPEED;
  // fmod keeps the sign of its first argument, so a clock reading before the start is raised to 0
  // first.
  const double phase = std::fmod(std::max(0.0, seconds), 2 * (travel + SCROLL_PAUSE));
  const double progress = std::min(phase - SCROLL_PAUSE, 2 * travel + SCROLL_PAUSE - phase);
  return std::round(std::clamp(progress * SCROLL_SPEED, 0.0, overflow));
}

void AchievementsView::paint() {
  if (!ui || !ui->model) return;
  MainScene& s = *ui;
  // The settings menu lies underneath, as under the codex.
  s.sprite("info_bg1", 0, 681);
  s.draw_navigation(0, "settings");
  s.text(s.camp_gold_line(), 95, 736, 36);
  if (auto* system = dynamic_cast<SystemView*>(s.feature_view("System"))) system->draw_settings();
  s.title_flow.draw_tap_controls();
  s.draw_popup_shade(0.75);
  const Value shown = rows();
  const auto count = static_cast<int64_t>(shown.size());
  const int64_t pages = page_count(count);
  // The list can change length between paints as entries are earned, so the page is clamped before
  // the title and the rows use it.
  page = std::clamp<int64_t>(page, 0, pages - 1);
  int64_t earned = 0;
  const Value& all = Achievements::entries(*s.model);
  // This total runs over the full list, hidden entries included, so it can exceed what the pages
  // show.
  for (const Value& entry : all) earned += Achievements::unlocked(*s.model, get_text(entry, "id")) ? 1 : 0;
  // Cleared before the rows are drawn; draw_row raises it again when a condition on this page is
  // too wide.
  scrolls_descriptions = false;
  s.paint_popup([&] {
    s.nine_panel("msgbox_3", region("Book"));
    centred(s, "成就册  " + std::to_string(page + 1) + "/" + std::to_string(pages), {115, 276, 520, 42}, 32,
            palette::GOLD);
    centred(s, "已解锁 " + std::to_string(earned) + " / " + std::to_string(all.size()), {115, 324, 520, 34}, 23,
            palette::DIM);
    for (int64_t slot = 0; slot < PAGE_SIZE && page * PAGE_SIZE + slot < count; ++slot) {
      draw_row(get(shown, static_cast<size_t>(page * PAGE_SIZE + slot)), slot);
    }
    // On the first or last page the button without a target is still drawn, in the muted colour,
    // while bind_primary leaves it unbound.
    if (pages > 1) {
      s.nine_button(region("Previous"), "上一页", 28, page > 0 ? palette::DIM : MUTED);
      s.nine_button(region("Next"), "下一页", 28, page + 1 < pages ? palette::DIM : MUTED);
    }
    s.nine_button(region("More"), "更多信息", 28, palette::DIM);
    s.nine_button(region("Close"), "关闭", 28, palette::DIM);
  });
}

void AchievementsView::draw_row(const Value& entry, int64_t slot) {
  MainScene& s = *ui;
  Canvas& canvas = s.canvas_target();
  const Rect r = row_rect(slot);
  const std::string id = get_text(entry, "id");
  const bool earned = Achievements::unlocked(*s.model, id);
  const Color accent = get_bool(entry, "is_platinum") ? SILVER : palette::GOLD;
  canvas.fill_rect(r, ROW);
  canvas.stroke_rect(r, earned ? accent : EDGE, 2);
  // A missing icon draws nothing; the locked look is the grey copy.
  const std::string key = "achievements_" + id;
  if (earned) {
    s.sprite(key, r.x + 10, r.y + 7, 58, 58);
  } else if (const Texture* grey = s.art.locked_texture(key)) {
    SpriteOptions look;
    look.tint = LOCKED_TINT;
    canvas.draw_texture(*grey, {r.x + 10, r.y + 7, 58, 58}, look);
  }
  s.text(get_text(entry, "name"), r.x + 80, r.y + 23, 24, earned ? accent : TEXT, 326);
  // The condition slides inside its strip when it does not fit.
  const std::string condition = get_text(entry, "condition");
  const double width = r.w - 94;
  // Without a font the width counts as 0, so the overflow is negative and the text stays put.
  const double full = s.font ? s.font->text_width(FontSlot::Ui, DESCRIPTION_SIZE, condition) : 0.0;
  const double overflow = full - width;
  if (overflow > 0) scrolls_descriptions = true;
  const double offset = marquee_offset(overflow, s.elapsed - marquee_started);
  const Rect strip{r.x + 80, r.y + 51 - DESCRIPTION_HEIGHT / 2, width, DESCRIPTION_HEIGHT};
  canvas.push_clip(strip);
  // The text gets its full width as the limit, so the clip cuts it at the strip's edge and the
  // sliding part stays whole.
  s.text(condition, strip.x - offset, r.y + 51, DESCRIPTION_SIZE, MUTED, std::max(full, width));
  canvas.pop_clip();
  s.text(earned ? "已解锁" : "未解锁", r.x + r.w - 102, r.y + 23, 18, earned ? accent : MUTED, 88,
         MainScene::ALIGN_RIGHT);
}

bool AchievementsView::bind_primary() {
  if (!ui || !ui->model) return false;
  MainScene* s = ui;
  const int64_t count = static_cast<int64_t>(rows().size());
  page = std::clamp<int64_t>(page, 0, page_count(count) - 1);
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  // The store's own page; off the phone or logged out the service says why.
  s->hit("achievement_more", region("More"), [s] { s->title_flow.open_tap_achievements(); });
  s->hit("achievement_close", region("Close"), [s] { s->go("settings"); }, {.click_cue = ui_cue::CLOSE});
  if (page > 0) s->hit("achievement_prev", region("Previous"), [this] { turn(-1); }, paging);
  // The same test as page + 1 < pages in paint: with 12 entries, page 0 gives 6 < 12 and binds the
  // button, page 1 gives 12 < 12 and does not.
  if ((page + 1) * PAGE_SIZE < count) s->hit("achievement_next", region("Next"), [this] { turn(1); }, paging);
  return true;
}

}  // namespace tovel

/*
 * Runs the bag and warehouse screens with the mixer they share: a scrolling item grid, quick sale
 * and timed mixing. The two screens use the same grid code but differ in columns, area and stored
 * scroll offset. Pointer input either moves the grid or is left to the shell, and the per-frame
 * step carries on a released glide and the mixer's timers. Cells are bound at the scroll of that
 * moment, so a rebuild has to follow when motion ends. Painting and binding take cells and mixer
 * slots from the same rect helpers, so layout changes belong there.
 */
#include "party/views/EquipmentView.hpp"
#include "arena/views/ArenaLobbyView.hpp"

#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "heroes/Consumables.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataRows.hpp"
#include "model/TextFormat.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"
#include "shell/Routes.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

// The number is a place in the visible pool, not an inventory index. bind_bag and paint_cells both
// count it from the first visible cell.
std::string cell_id(int64_t slot) { return "item_" + std::to_string(slot); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Eases from 0 at edge0 to 1 at edge1 with a flat slope at both ends; halfway between them it
// gives 0.25 * (3 - 1) = 0.5.
double smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

int sign_of(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

std::string ui_row(const MainScene& s, int64_t row) {
  return s.model ? TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0),
                                         "1_翻译文本表_Table", row)
                 : std::string();
}

// Falls back to a static empty array, so the returned reference stays valid and callers can ask
// for its size without checking the model.
const Value& blend_of(const MainScene& s) {
  static const Value empty = Value::array();
  return s.model && s.model->blend.is_array() ? s.model->blend : empty;
}

bool has_output(const MainScene& s) { return s.model && item_cells::is_item(s.model->craft_output); }

}  // namespace

// Dereferences ui without a check, so callers must have tested it first.
MixerScreenState& EquipmentView::mixer() const { return ui->state<MixerScreenState>(); }

// ---------------------------------------------------------------- geometry

bool EquipmentView::bag_route_active() const {
  // The preview model's bag scrolls the same way, so captures show it.
  if (!ui || !ui->model || (ui->screen != "inventory" && ui->screen != "warehouse")) return false;
  return ui->uses_ui_layers ? visible : ui->regular_feature_visible();
}

// The panel takes a fixed share of the height between the safe-area margins and is centred in it.
// The top stays at 50 or lower on the screen and the bottom at 1280 or higher, however large the
// safe area is.
Rect EquipmentView::warehouse_panel() const {
  const Rect safe = ui ? ui->safe_screen_rect() : Rect{0, 0, MainScene::W, MainScene::H};
  const double top = std::max(50.0, safe.y + 32);
  const double bottom = std::min(1280.0, safe.bottom() - 38);
  const double height = (bottom - top) * WAREHOUSE_HEIGHT_RATIO;
  return {30, (top + bottom - height) / 2, 690, height};
}

// The row step is also used as the column step. It is held to at least 1 because visible_range
// divides by it.
double EquipmentView::pitch() const { return std::max(1.0, region("WarehouseCell").h); }

int64_t EquipmentView::columns() const { return ui && ui->screen == "warehouse" ? WAREHOUSE_COLUMNS : BAG_COLUMNS; }

// On the warehouse screen the grid fills the panel between its header and its buttons, and an open
// mixer pushes the top down to 24 px below slot 7, in the mixer's second row. The height stays at
// least one row. The bag is a fixed window of four rows.
Rect EquipmentView::bag_rect() const {
  const Rect cell = region("WarehouseCell");
  if (ui && ui->screen == "warehouse") {
    const Rect panel = warehouse_panel();
    const double width = cell.w * WAREHOUSE_COLUMNS;
    double top = panel.y + 109;
    if (mixer_installed() && mixer().mixer_open) top = mixer_slot_rect(7).bottom() + 24;
    const double bottom = panel.bottom() - 109;
    return {panel.x + panel.w / 2 - width / 2, top, width, std::max(pitch(), bottom - top)};
  }
  return {cell.x, cell.y, cell.w * BAG_COLUMNS, pitch() * 4};
}

double EquipmentView::max_scroll() const {
  // Items beyond the capacity (an old save, a shrunk warehouse) all show.
  const int64_t capacity = ui && ui->model ? std::max<int64_t>(Gear::capacity(*ui->model),
                                                                static_cast<int64_t>(ui->model->inventory.size()))
                                           : 0;
  // Rows are rounded up so that a partly filled last row can be reached. A grid shorter than its
  // window gives 0, which means no scrolling.
  const int64_t rows = (capacity + columns() - 1) / columns();
  return std::max(0.0, static_cast<double>(rows) * pitch() - bag_rect().h);
}

double EquipmentView::scroll() const { return ui && ui->screen == "warehouse" ? warehouse_scroll : compact_scroll; }

double EquipmentView::clamped_scroll() const { return std::clamp(scroll(), 0.0, max_scroll()); }

// The one place that limits and stores an offset for the current screen. With stretch the offset
// may pass either end by MAX_OVERSCROLL, as drags and glides need; without it the value stays in
// range. A value that is not finite falls back to the present clamped offset.
void EquipmentView::set_scroll(double value, bool stretch) {
  if (!std::isfinite(value)) value = clamped_scroll();
  const double top = stretch ? -MAX_OVERSCROLL : 0.0;
  const double bottom = max_scroll() + (stretch ? MAX_OVERSCROLL : 0.0);
  value = std::clamp(value, top, bottom);
  (ui && ui->screen == "warehouse" ? warehouse_scroll : compact_scroll) = value;
  queue_redraw();
  if (ui) ui->invalidate_ui();
}

// Returns a half-open index range of whole rows, including those cut by the window's edges. With a
// pitch of 100, a window of 400, an offset of 150 and 5 columns, first is 1 * 5 = 5 and last is 6
// * 5 = 30, or the limit if that is smaller. A negative offset from overscroll starts at 0, and
// last is not allowed below first.
std::pair<int64_t, int64_t> EquipmentView::visible_range(int64_t limit) const {
  const double offset = scroll();
  const int64_t c = columns();
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(offset / pitch())) * c);
  int64_t last = std::min<int64_t>(limit, static_cast<int64_t>(std::ceil((offset + bag_rect().h) / pitch())) * c);
  return {first, std::max(first, last)};
}

Rect EquipmentView::cell_rect(int64_t index) const {
  const Rect bag = bag_rect();
  const double p = pitch();
  return {bag.x + static_cast<double>(index % columns()) * p,
          bag.y + static_cast<double>(index / columns()) * p - scroll(), p, p};
}

// The mixer's layout is written for the bag screen, where the shift is zero. In the warehouse the
// span from the first slot to the button's right edge is centred on the panel, and the button's
// top lands 126 px below the panel's top. Slots, output and button must share this shift to stay
// together.
Vec2 EquipmentView::mixer_offset() const {
  if (!ui || ui->screen != "warehouse") return {0, 0};
  const Rect panel = warehouse_panel();
  const Rect cell = region("MixerCell");
  const Rect button = region("Mixer");
  return {panel.x + panel.w / 2 - (cell.x + button.right()) / 2, panel.y + 126 - button.y};
}

Rect EquipmentView::mixer_slot_rect(int64_t slot) const {
  Rect r = grid_cell("MixerCell", slot, 4, 0);
  const Vec2 o = mixer_offset();
  return {r.x + o.x, r.y + o.y, r.w, r.h};
}

Rect EquipmentView::mixer_output_rect() const {
  Rect r = region("MixerOutput");
  const Vec2 o = mixer_offset();
  return {r.x + o.x, r.y + o.y, r.w, r.h};
}

Rect EquipmentView::mixer_button_rect() const {
  // With the mixer closed the warehouse shows a small button in its header, placed without the
  // shift.
  if (ui && ui->screen == "warehouse" && !mixer().mixer_open) return {389, warehouse_panel().y + 22, 132, 55};
  Rect r = region("Mixer");
  const Vec2 o = mixer_offset();
  return {r.x + o.x, r.y + o.y, r.w, r.h};
}

bool EquipmentView::mixer_installed() const { return ui && ui->model && ui->live_game && Gear::mixer_ready(*ui->model); }

// ---------------------------------------------------------------- entering and leaving

void EquipmentView::on_enter(const std::string& from, const std::string& to) {
  (void)from;
  (void)to;
  queue_redraw();
}

void EquipmentView::on_leave(const std::string& from, const std::string& to) {
  (void)from;
  // Quick sale lives on the inventory screen only, the warehouse included.
  if (to != "inventory") set_quick_sale(false);
  if (to == "inventory" || to == "warehouse") return;
  // A hold or a tap does not outlive the bag screens; a timed mix stops
  // on its next step.
  stop_mixer_hold();
  MixerScreenState& m = mixer();
  m.mixer_hold_elapsed = 0;
  m.mixer_gold_pressed = false;
  m.mixer_gold_single_id = 0;
  bag_pressed = bag_dragging = false;
  caught_item.clear();
  stop_glide();
}

// ---------------------------------------------------------------- binding

bool EquipmentView::bind_primary() {
  if (ui && ui->model && ui->screen == "equipment_pick") return bind_equipment_pick();
  if (ui && ui->model && ui->screen == "item_targets") return bind_item_targets();
  if (!ui || !ui->model || ui->screen != "warehouse") return false;
  MainScene* host = ui;
  const Rect panel = warehouse_panel();
  bind_mixer();
  bind_bag();
  // This rect and the next are written out again in paint_warehouse, so they have to change
  // together.
  host->hit("warehouse_close", {83, panel.bottom() - 84, 277, 55}, [host] { host->go("inventory"); });
  host->hit("warehouse_sort", {390, panel.bottom() - 84, 277, 55}, [this] { sort(); });
  return true;
}

bool EquipmentView::bind_panel() {
  if (!ui || !ui->model || ui->screen != "inventory") return false;
  MainScene* host = ui;
  PartyScreenState& party = ui->state<PartyScreenState>();
  // A page change raises the sale epoch, so a press stamped on the old page no longer matches and
  // its tap is dropped by inventory_click.
  if (party.inventory_pointer_page != ui->page) {
    party.inventory_pointer_page = ui->page;
    ++party.quick_sale_epoch;
  }
#ifdef TOVEL_DEV_TOOLS
  if (ui->dev_runs.preview) {
    preview_views::bind_bag(*ui, *this);
    return false;
  }
#endif
  // The open mixer is drawn in place of the quick sale button, so the target exists only while the
  // mixer is closed.
  if (ui->live_game && !mixer().mixer_open) {
    host->hit("quick_sale", region("QuickSale"), [this] { toggle_quick_sale(); }, {.click_cue = ui_cue::NONE});
  }
  bind_mixer();
  bind_bag();
  host->hit("bag_view_all", VIEW_ALL, [this] { open_warehouse(); });
  host->hit("bag_sort", SORT, [this] { sort(); });
  return false;
}

void EquipmentView::bind_bag() {
  if (!ui || !ui->model) return;
  const int64_t count = static_cast<int64_t>(ui->model->inventory.size());
  // The limit here is the item count, so empty places are painted but get no target.
  const auto [first, last] = visible_range(count);
  const Rect bag = bag_rect();
  int64_t slot = 0;
  for (int64_t i = first; i < last; ++i, ++slot) {
    Rect r = cell_rect(i);
    // A cell cut by the window's edge is bound by its visible part alone; otherwise its target
    // would reach over the controls above or below the grid.
    const double top = std::max(r.y, bag.y), bottom = std::min(r.bottom(), bag.bottom());
    r.y = top;
    r.h = std::max(0.0, bottom - top);
    const Value& item = ui->model->inventory[static_cast<size_t>(i)];
    bag_cell(slot, r, get_int(item, "iid"));
  }
  // Pooled cells beyond the visible ones are not registered again: the
  // rebuild hides them and keeps their press hooks.
}

void EquipmentView::bind_mixer() {
  if (!mixer_installed()) return;
  MainScene* host = ui;
  // A callable instead of a value, so the state is asked for when it is needed and not frozen at
  // the time of binding.
  auto busy = [this] { return mixer_busy(); };
  host->hit("blend_action", mixer_button_rect(), [this] { toggle_mixer(pointer_in_mixer_release_); },
            {.click_cue = ui_cue::NONE, .busy = busy, .on_pressed = [this] { mixer_press(); }});
  if (!mixer().mixer_open) return;
  const Value& inputs = blend_of(*ui);
  for (size_t k = 0; k < inputs.size() && k < Gear::MIXER_INPUTS; ++k) {
    const int64_t index = static_cast<int64_t>(k);
    host->hit("blend_" + std::to_string(k), mixer_slot_rect(index), [this, index] { remove_blend(index); },
              {.click_cue = ui_cue::NONE, .busy = busy});
  }
  bool preview_known = false;
  // The output cell can be tapped when it holds a finished item or when the preview is known. An
  // unknown preview is drawn as question marks and gets no target.
  if (!has_output(*ui)) {
    const Value preview = Gear::preview(*ui->model);
    preview_known = preview.is_object() && !preview.empty() && !get_bool(preview, "unknown");
  }
  if (has_output(*ui) || preview_known) {
    host->hit("craft_output", mixer_output_rect(), [this] { take_craft_output(); },
              {.click_cue = ui_cue::NONE, .busy = busy});
  }
}

// ---------------------------------------------------------------- gestures

void EquipmentView::sync_bag_grid() {
  if (!ui) return;
  const bool active = bag_route_active();
  clip_visible = active;
  const bool lobby = ui->arena_lobby && ui->arena_lobby->active();
  // A gesture must not carry over to another screen or go on under a popup, so a change of screen,
  // a modal or an active lobby drops the press, the drag and the glide.
  if (ui->screen != bag_route || !active || ui->modal_open() || lobby) {
    bag_route = active ? ui->screen : "";
    bag_pressed = bag_dragging = false;
    caught_item.clear();
    stop_glide();
  }
  // With no gesture under way an offset beyond the end can be left over, for instance when the
  // inventory shrank, and is brought back into range. A running gesture is left alone because
  // overscroll is part of it.
  if (active && !bag_pressed && !bag_dragging && !gliding && scroll() != clamped_scroll()) {
    set_scroll(clamped_scroll(), false);
  }
  clip_rect = bag_rect();
  if (ui->screen == "warehouse" && !ui->modal_open()) clip_rect.y += ui->popup.offset_y;
}

// Hands the grid to advance_glide if it is fast enough or rests past an end, so a speed of 0 still
// springs back from overscroll. If not, the motion is over and the rebuild binds the cells where
// they now stand.
void EquipmentView::release(double speed) {
  glide_velocity = std::isfinite(speed) ? speed : 0.0;
  if (std::fabs(glide_velocity) >= STOP_SPEED || scroll() != clamped_scroll()) {
    gliding = true;
    queue_redraw();
    return;
  }
  stop_glide();
  ui->rebuild();
}

// Returns true when the grid has used the event and false when the shell should go on with it. A
// plain press inside the grid is noted but returns false, so the cell can react; it becomes a drag
// only after enough movement.
bool EquipmentView::bag_pointer(const InputEvent& event, Vec2 point) {
  if (!ui || !ui->model) return false;
  // A new press clears the mark of an earlier mixer release that was not followed by its action.
  if (const auto* b = std::get_if<MouseButtonEvent>(&event); b && b->pressed) pointer_in_mixer_release_ = false;
  // The mixer button's release is read before its action runs.
  if (const auto* b = std::get_if<MouseButtonEvent>(&event);
      b && b->button == MouseButton::Left && !b->pressed && ui->pointer.ui_pointer_control == "blend_action") {
    mixer_release(b->cancelled || ui->pointer.ui_pointer_cancelled);
  }
  const bool lobby = ui->arena_lobby && ui->arena_lobby->active();
  auto clear = [this] {
    bag_pressed = bag_dragging = false;
    caught_item.clear();
  };
  if (ui->modal_open() || lobby || !clip_visible) {
    clear();
    return false;
  }
  const Rect bounds = clip_rect;
  const int64_t now = ui->services().clock ? ui->services().clock->monotonic_us() : 0;
  if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
    if (wheel->direction != WheelDirection::Up && wheel->direction != WheelDirection::Down) return false;
    if (!bounds.contains(ui->display_layout.to_canvas(wheel->position))) return false;
    const bool was_gliding = gliding;
    stop_glide();
    // A wheel factor below 1 still moves one full row, larger factors move more, and one that is
    // not finite counts as 1.
    const double factor = std::isfinite(wheel->factor) ? std::max(1.0, wheel->factor) : 1.0;
    const double before = scroll();
    const double step = pitch() * factor;
    set_scroll(clamped_scroll() + (wheel->direction == WheelDirection::Up ? -step : step), false);
    // The cells are about to move, so a press in progress is cancelled first; otherwise its
    // release could land on a different item. A stopped glide needs the rebuild even if the offset
    // did not change.
    if (was_gliding || scroll() != before) {
      if (bag_pressed || ui->pointer.ui_pointer_down) {
        ui->cancel_ui_pointer();
        bag_pressed = false;
        caught_item.clear();
      }
      ui->rebuild();
    }
    return true;
  }
  const auto* button = std::get_if<MouseButtonEvent>(&event);
  const auto* motion = std::get_if<MouseMotionEvent>(&event);
  if (!button && !motion) return false;
  // A second finger or a cancelled button ends the gesture without a fling. Release with speed 0
  // lets an overscrolled grid return to its edge.
  if (ui->pointer.ui_touches.size() > 1 || (button && button->cancelled)) {
    const bool was = bag_pressed || bag_dragging;
    clear();
    if (was || gliding) release(0);
    return false;
  }
  if (button) {
    if (button->button != MouseButton::Left) return false;
    if (button->pressed) {
      caught_item.clear();
      const bool was_gliding = gliding;
      stop_glide();
      bag_pressed = bounds.contains(point);
      bag_dragging = false;
      drag_y = point.y;
      drag_velocity = 0;
      last_motion_us = now;
      // A press on a resting grid needs nothing more, since its cells are bound where they are
      // drawn. After a caught glide they are not, so they are bound anew before the press is
      // matched to one.
      if (!was_gliding) return false;
      if (!bag_pressed) set_scroll(clamped_scroll(), false);
      ui->rebuild();
      if (!bag_pressed) return false;
      // The cells were not moved during the glide: the bag itself takes the
      // press for the cell now under the finger.
      for (const HitTarget& h : ui->hit_targets()) {
        if (h.bag_pool && h.visible && h.placed.contains(point)) {
          caught_item = h.id;
          break;
        }
      }
      if (!caught_item.empty()) ui->press_control(caught_item);
      return true;
    }
    // Release.
    bag_pressed = false;
    if (bag_dragging) {
      const double delay = static_cast<double>(now - last_motion_us) / 1e6;
      // A finger that rested before lifting should not fling the grid. Up to 0.04 s after the last
      // movement the speed counts in full, then it fades to nothing at FLICK_TIMEOUT.
      const double speed = drag_velocity * (1 - smoothstep(0.04, FLICK_TIMEOUT, delay));
      bag_dragging = false;
      release(speed);
      return true;
    }
    if (scroll() != clamped_scroll()) release(0);
    // A caught cell's release goes through the shell's gate like any other.
    caught_item.clear();
    return false;
  }
  // Motion with the left button held after a press inside the bag.
  if (!bag_pressed || !motion->held(MouseButton::Left)) return false;
  if (!bag_dragging) {
    // drag_y stays at the press point until the drag starts, so small movements add up towards the
    // threshold. Once it is passed the shell's press is cancelled, so that lifting the finger does
    // not also tap the cell.
    if (std::fabs(point.y - drag_y) < DRAG_START) return false;
    bag_dragging = true;
    caught_item.clear();
    ui->cancel_ui_pointer();
  }
  const double current = scroll();
  const double maximum = max_scroll();
  // Moving the finger up makes this positive and scrolls towards the end of the list.
  const double travel = drag_y - point.y;
  double target = current + travel;
  // Only the part of the movement beyond the edge is damped. From an offset of 20 with a target of
  // -30 the grid goes to -30 * EDGE_RESISTANCE; from -10 with a target of -20 it adds -10 *
  // EDGE_RESISTANCE. The travel test leaves movement back towards the list undamped.
  if (target < 0 && travel < 0) target = lerp(std::min(current, 0.0), target, EDGE_RESISTANCE);
  if (target > maximum && travel > 0) target = lerp(std::max(current, maximum), target, EDGE_RESISTANCE);
  set_scroll(target, true);
  // Bounds the time step so that two events close together do not give a huge speed and a long gap
  // does not give a tiny one.
  const double seconds = std::clamp(static_cast<double>(now - last_motion_us) / 1e6, 1.0 / 240, 0.1);
  const double speed = std::clamp((scroll() - current) / seconds, -MAX_GLIDE_SPEED, MAX_GLIDE_SPEED);
  // Speeds in one direction are blended to even out jitter. On a change of direction the new speed
  // is taken as it is, or the old one would hold the fling back.
  drag_velocity = sign_of(drag_velocity) == sign_of(speed) ? lerp(drag_velocity, speed, SPEED_SMOOTHING) : speed;
  drag_y = point.y;
  last_motion_us = now;
  return true;
}

void EquipmentView::advance(double dt) {
  // A bad time step becomes 0, so it cannot spoil the offset or the timers.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  advance_glide(dt);
  advance_mixer_hold(dt);
}

void EquipmentView::advance_glide(double dt) {
  if (!gliding || !ui) return;
  if (ui->suspended || !clip_visible || ui->modal_open()) {
    stop_glide();
    return;
  }
  if (dt <= 0) return;
  const double edge = clamped_scroll();
  const double d = scroll() - edge;
  bool stopped = false;
  if (d != 0) {
    // One exact step of a critically damped spring back to the edge.
    const double w = EDGE_SPRING;
    const double c = glide_velocity + w * d;
    const double e = std::exp(-w * dt);
    const double next = (d + c * dt) * e;
    glide_velocity = (glide_velocity - w * c * dt) * e;
    // The spring ends when it would cross the edge, or when it is within 0.35 px and slow, and
    // then snaps exactly onto the edge.
    if (sign_of(next) != sign_of(d) || (std::fabs(next) < 0.35 && std::fabs(glide_velocity) < STOP_SPEED)) {
      set_scroll(edge, false);
      stopped = true;
    } else {
      set_scroll(edge + next, true);
    }
  } else {
    // The speed decays exponentially and the distance is its exact integral, so the path does not
    // depend on the frame rate. Left alone, a glide covers velocity / GLIDE_DECELERATION in total.
    // Running past an end leaves an overscroll that the spring branch takes up on the next step.
    const double e = std::exp(-GLIDE_DECELERATION * dt);
    set_scroll(scroll() + glide_velocity * (1 - e) / GLIDE_DECELERATION, true);
    glide_velocity *= e;
    if (std::fabs(glide_velocity) < STOP_SPEED && scroll() == clamped_scroll()) stopped = true;
  }
  if (stopped) {
    stop_glide();
    ui->rebuild();
  }
}

// The release may not arrive once focus is gone, so the gesture ends here and an overscrolled grid
// jumps back without a spring.
void EquipmentView::focus_lost() {
  if (!ui || (!bag_pressed && !bag_dragging && !gliding)) return;
  bag_pressed = bag_dragging = false;
  caught_item.clear();
  stop_glide();
  if (clip_visible && !ui->modal_open()) {
    set_scroll(clamped_scroll(), false);
    ui->rebuild();
  }
}

// ---------------------------------------------------------------- cells and quick sale

// The pooled cells are reused while the grid scrolls, so a tap counts only
// when its cell still shows the item that was under the finger at the press
// and the sale mode has not switched since.
void EquipmentView::toggle_quick_sale() {
  MainScene& s = *ui;
  if (!s.live_game || !s.model || s.screen != "inventory" || s.modal_open() || mixer().mixer_open) return;
  if (Gear::locked(*s.model)) {
    s.notify("请先结束战斗或训练");
    return;
  }
  const bool on = !s.state<PartyScreenState>().quick_sale;
  set_quick_sale(on);
  if (on) {
    s.show_source_notice(129);
  } else {
    s.play_ui_event(ui_cue::CLOSE);
  }
  s.rebuild();
  s.invalidate_ui();
}

void EquipmentView::bag_cell(int64_t slot, Rect rect, int64_t iid) {
  MainScene& s = *ui;
  const std::string id = cell_id(slot);
  const bool quick = s.screen == "inventory" && s.state<PartyScreenState>().quick_sale;
  // The card's own opening cue is the only sound of a plain bag tap.
  const bool silent = s.screen == "inventory" && !quick;
  s.hit(id, rect, [this, slot] { inventory_click(slot); },
        {.click_cue = silent ? ui_cue::NONE : ui_cue::CLICK, .on_pressed = [this, id] { stamp_bag_press(id); }});
  HitTarget* cell = s.control(id);
  if (!cell) return;
  cell->bag_pool = true;
  if (cell->displayed_iid != iid) {
    // Another item under the same control: its press feedback is stale.
    s.pointer.ui_feedback.erase(id);
    cell->displayed_iid = iid;
  }
}

// Records at the press which item the cell showed and which sale epoch applied; inventory_click
// compares both at the release.
void EquipmentView::stamp_bag_press(const std::string& id) {
  HitTarget* cell = ui->control(id);
  if (!cell) return;
  cell->pressed_iid = cell->displayed_iid;
  cell->pressed_sale_epoch = ui->state<PartyScreenState>().quick_sale_epoch;
}

void EquipmentView::inventory_click(int64_t slot) {
  MainScene& s = *ui;
  if (!s.model) return;
  HitTarget* cell = s.control(cell_id(slot));
  if (!cell) return;
  PartyScreenState& party = s.state<PartyScreenState>();
  // A click without a recorded press, such as one not made by a pointer, uses what the cell shows
  // now. The stamps are cleared straight away so that they cannot serve a later click.
  const int64_t iid = cell->pressed_iid.value_or(cell->displayed_iid);
  const int64_t epoch = cell->pressed_sale_epoch.value_or(party.quick_sale_epoch);
  cell->pressed_iid.reset();
  cell->pressed_sale_epoch.reset();
  // The grid moved, the page changed or the mode switched under the finger.
  if (iid <= 0 || epoch != party.quick_sale_epoch || iid != cell->displayed_iid) return;
  const int64_t index = Gear::index_of(*s.model, iid);
  if (index < 0) return;
  // Outside quick sale a tap opens the item's card by its inventory index, looked up from the iid
  // just above.
  if (!party.quick_sale || s.screen != "inventory") return item_dialog(index);
  // The price is reported as the difference in gold around the sale, so the notice states what was
  // really added.
  const double before = s.model->gold;
  if (!Gear::sell(*s.model, iid)) {
    s.reported_error = s.model->last_error;
    s.notify(s.model->last_error);
    return;
  }
  const int64_t capacity = std::max<int64_t>(1, Gear::capacity(*s.model));
  // Keeps the page inside the capacity: the last page is (capacity - 1) / page size, and a
  // capacity of 0 is treated as 1.
  s.page = std::clamp<int64_t>(s.page, 0, (capacity - 1) / PartyScreenState::INVENTORY_PAGE_SIZE);
  s.rebuild();
  s.show_source_notice(54, Value::array({TextFormat::gold(s.model->gold - before)}), false);
}

void EquipmentView::remove_blend(int64_t index) {
  if (!ui->live_game || !ui->model || index < 0) return;
  if (index >= static_cast<int64_t>(blend_of(*ui).size())) return;
  take_mixer_item(index, false);
}

// Shared by the input slots and the output. On failure the model's error is shown and nothing is
// rebuilt. On success the rebuild follows at once, because the bound cells and slots still reflect
// the old contents.
bool EquipmentView::take_mixer_item(int64_t index, bool output) {
  MainScene& s = *ui;
  if (!s.live_game || !s.model || mixer_busy()) return false;
  const bool full = static_cast<int64_t>(s.model->inventory.size()) >= Gear::capacity(*s.model);
  if (!Gear::take(*s.model, index, output)) {
    s.reported_error = s.model->last_error;
    // A full warehouse keeps the item where it is; the notice says why.
    if (full && s.model->last_error == "仓库已满，请先腾出位置") {
      s.show_source_notice(55);
    } else {
      s.notify(s.model->last_error);
    }
    return false;
  }
  if (!output) s.play_ui_event(1012);
  s.rebuild();
  s.invalidate_ui();
  return true;
}

// ---------------------------------------------------------------- buttons

void EquipmentView::open_warehouse() {
  warehouse_scroll = 0;
  ui->go("warehouse");
}

void EquipmentView::sort() {
  if (!ui->model) return;
  if (!Gear::sort_inventory(*ui->model)) {
    ui->reported_error = ui->model->last_error;
    ui->notify(ui->model->last_error);
    return;
  }
  set_quick_sale(false);
  // Both screens show the same inventory, so both offsets return to the top once its order has
  // changed.
  compact_scroll = warehouse_scroll = 0;
  stop_glide();
  set_scroll(0, false);
  ui->rebuild();
  ui->notify("背包已整理");
}

// ---------------------------------------------------------------- painting

void EquipmentView::paint() {
  if (!ui || !ui->model) return;
  if (ui->screen == "warehouse") return paint_warehouse();
  const RouteRow* route = find_route(ui->screen);
  if (route && route->panel) ui->draw_panel_chrome();
  if (ui->screen == "inventory") paint_inventory();
  if (ui->screen == "equipment_pick") draw_equipment_pick();
  if (ui->screen == "item_targets") draw_item_targets();
}

void EquipmentView::paint_inventory() {
  MainScene& s = *ui;
#ifdef TOVEL_DEV_TOOLS
  if (s.dev_runs.preview) return preview_views::paint_bag(s, *this);
#endif
  const bool open = mixer_installed() && mixer().mixer_open;
  const int64_t count = static_cast<int64_t>(s.model->inventory.size());
  if (!open) {
    s.text(s.camp_gold_line(), 95, 736, 36, palette::DIM);
    s.text(ui_row(s, 13), 95, 816, 40, palette::DIM);
    s.text(std::to_string(count) + "/" + std::to_string(Gear::capacity(*s.model)), 200, 822, 28, palette::DIM);
    const Rect q = region("QuickSale");
    s.sprite(s.state<PartyScreenState>().quick_sale ? "shanchu_1" : "shanchu_2", q.x, q.y + s.ui_button_offset("quick_sale"),
             q.w, q.h);
    s.text(ui_row(s, 248), 428, 822, 28, palette::DIM, 140);
  } else {
    draw_mixer();
  }
  if (mixer_installed()) draw_mixer_button();
  if (ui->screen == "inventory" && clip_visible) paint_cells();
  paint_scrollbar();
  s.nine_button(VIEW_ALL, "查看全部", 28, palette::DIM);
  s.nine_button(SORT, "整理背包", 28, palette::DIM);
  if (!open) {
    // The first pending effect alone is announced, and only while the mixer is closed.
    const Value pending = Consumables::pending(*s.model);
    if (pending.is_array() && !pending.empty()) {
      const Value& first = pending[0];
      const bool training = get_int(first, "row") == data_row::EFFECT_TRAINING;
      s.text(std::string(training ? "下次训练：" : "下场战斗：") + get_text(first, "description"), 95, 1191, 18,
             palette::GOLD, 570);
    }
  }
}

void EquipmentView::paint_warehouse() {
  MainScene& s = *ui;
  // The inventory panel stays under the shade.
  s.draw_panel_chrome();
  s.paint_popup([this, &s] {
    s.draw_popup_shade();
    const Rect panel = warehouse_panel();
    // Darkened so the bright title and the tan cells stand out from it.
    s.nine_panel("msgbox_1", panel, 16, Color{0.42f, 0.36f, 0.3f, 1});
    s.text("勇者团的仓库", panel.x + 48, panel.y + 56, 34, palette::BRIGHT);
    s.text(std::to_string(s.model->inventory.size()) + "/" + std::to_string(Gear::capacity(*s.model)), 545,
           panel.y + 56, 28, palette::INK, 129, MainScene::ALIGN_RIGHT);
    if (mixer_installed()) {
      if (mixer().mixer_open) draw_mixer();
      draw_mixer_button();
    }
    if (clip_visible) paint_cells();
    paint_scrollbar();
    s.nine_button({83, panel.bottom() - 84, 277, 55}, "关闭", 28, palette::DIM);
    s.nine_button({390, panel.bottom() - 84, 277, 55}, "整理", 28, palette::DIM);
  });
}

void EquipmentView::paint_cells() {
  MainScene& s = *ui;
  Canvas& c = s.canvas_target();
  const Rect bag = bag_rect();
  const int64_t capacity = std::max<int64_t>(0, Gear::capacity(*s.model));
  const int64_t count = static_cast<int64_t>(s.model->inventory.size());
  // Items beyond the capacity (an old save, a shrunk warehouse) all show.
  const auto [first, last] = visible_range(std::max(capacity, count));
  const bool moving = bag_dragging || gliding;
  // Only the grid and its scrollbar change as the bag scrolls; the frame
  // cache keeps the rest of the screen. The view paints into its layer,
  // so the band goes to the frame being recorded around it.
  if (s.services().canvas == &s.frame_recorder) s.frame_recorder.add_moving({bag.x, bag.y, bag.w + 12, bag.h});
  c.push_clip(bag);
  for (int64_t i = first; i < last; ++i) {
    const Rect cell = cell_rect(i);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    const bool filled = i < count;
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (!filled) continue;
    const Value& item = s.model->inventory[static_cast<size_t>(i)];
    // During motion the bound cells lag behind the painted ones, so a press offset could lift the
    // wrong item and is left out.
    const double lift = moving ? 0.0 : s.ui_button_offset(cell_id(i - first)) * 0.6;
    s.sprite(get_text(item, "icon"), r.x + 6, r.y + 6 + lift, r.w - 12, r.h - 12);
    draw_equipment_badge(s, item, r, lift);
    if (Gear::category(*s.model, item) == 18 && item_cells::raw(item, 1) > 1) {
      draw_item_badge(s, TextFormat::number(std::floor(item_cells::raw(item, 1))), r, lift, palette::INK);
    }
  }
  c.pop_clip();
}

void EquipmentView::paint_scrollbar() {
  const double maximum = max_scroll();
  if (maximum <= 0) return;
  Canvas& c = ui->canvas_target();
  const Rect bag = bag_rect();
  const double h = bag.h;
  c.fill_rect({bag.right() + 8, bag.y, 4, h}, Color{0.34f, 0.3f, 0.24f, 0.4f});
  // The thumb's share of the track is the visible share of the content. With a window of 400 and
  // 400 more to scroll it is 400 * 400 / 800 = 200 long, and an offset of 200 puts it 0.5 * 200 =
  // 100 down the track. The clamped offset keeps it on the track during overscroll.
  const double thumb = h * h / (h + maximum);
  c.fill_rect({bag.right() + 8, bag.y + clamped_scroll() / maximum * (h - thumb), 4, thumb}, palette::DIM);
}

// ---------------------------------------------------------------- mixer

bool EquipmentView::mixer_busy() const { return ui && mixer().busy(); }

bool EquipmentView::mixer_input_locked(const std::string& id) const {
  // The blend_ prefix covers the mixer button as well as the input slots.
  return mixer_busy() && (id.starts_with("blend_") || id == "craft_output" || id == "item_mix");
}

void EquipmentView::mixer_press() {
  MixerScreenState& m = mixer();
  const bool open = m.mixer_open;
  m.mixer_hold_elapsed = 0;
  // A press counts as the start of a gold upgrade only with the mixer open, gold as the sole input
  // and the output free. Whether it becomes a single upgrade or a repeated one is settled by how
  // long it lasts.
  m.mixer_gold_pressed = open && Gear::gold_only_input(*ui->model) && !has_output(*ui);
  m.mixer_gold_attempted = false;
  m.mixer_gold_blocked = false;
  if (m.mixer_gold_pressed) {
    const Value& input = get(blend_of(*ui), 0);
    if (item_cells::raw(input, 12) >= Equipment032::MAX_GOLD_LEVEL) {
      // At the top level the press is kept but blocked, so holding on does nothing and the release
      // does not count as a tap.
      m.mixer_gold_blocked = true;
      ui->notify("强化已达到上限（+20）", 3.0, true);
    }
  }
  // The cue plays here when the press is about to open or close the mixer; a timed mix plays it
  // later, after its windup.
  if (!open || (blend_of(*ui).empty() && !has_output(*ui))) ui->play_ui_event(ui_cue::MIXER);
  queue_redraw();
}

void EquipmentView::mixer_release(bool cancelled) {
  MixerScreenState& m = mixer();
  // The tap is worked out before stop_mixer_hold, which clears the flags it depends on, and stored
  // after it for the same reason. It counts if the hold had not yet upgraded anything, was not
  // blocked and was not cancelled. The stored iid then makes advance_gold_mixer run one timed
  // upgrade.
  int64_t tap = 0;
  if (m.mixer_gold_pressed && !m.mixer_gold_attempted && !m.mixer_gold_blocked && !cancelled &&
      Gear::gold_only_input(*ui->model)) {
    tap = get_int(get(blend_of(*ui), 0), "iid");
  }
  stop_mixer_hold();
  m.mixer_gold_single_id = tap;
  // The action that follows the release comes from the pointer.
  pointer_in_mixer_release_ = true;
}

// One button with several meanings, tested in order: a waiting output asks to be taken, gold
// upgrades, star inputs open their preview, other inputs start the timed mix, and an empty mixer
// opens or closes.
void EquipmentView::toggle_mixer(bool from_pointer) {
  pointer_in_mixer_release_ = false;
  if (!ui || !ui->model || mixer_busy() || !mixer_installed()) return;
  MixerScreenState& m = mixer();
  RuntimeState& model = *ui->model;
  if (m.mixer_open && has_output(*ui)) return ui->show_source_notice(113);
  if (m.mixer_open && !blend_of(*ui).empty()) {
    if (Gear::gold_only_input(model)) {
      // A key or a synthetic press upgrades once, as a tap would.
      if (!from_pointer) m.mixer_gold_single_id = get_int(get(blend_of(*ui), 0), "iid");
      queue_redraw();
      return;
    }
    if (Gear::locked(model)) return ui->notify("请先结束战斗或训练");
    if (Gear::star_inputs(model)) {
      const Value plan = Gear::recipe(model);
      if (const std::string error = get_text(plan, "error"); !error.empty()) return ui->notify(error);
      return open_star_preview(plan);
    }
    // Zero starts the timer that advance_mixer_hold counts up; a negative value means that no mix
    // is running.
    m.mixer_material_elapsed = 0;
    queue_redraw();
    ui->invalidate_ui();
    return;
  }
  m.mixer_open = !m.mixer_open;
  set_quick_sale(false);
  // The offset may have become too large while the mixer was open, so it is brought back into
  // range before the cells are bound again.
  if (!m.mixer_open) compact_scroll = std::clamp(compact_scroll, 0.0, max_scroll());
  ui->rebuild();
  ui->invalidate_ui();
}

// Ends a gold hold or a pending tap and does nothing if neither is under way, so repeated calls do
// not rebuild the screen. Upgrades made during a hold are settled here by finish_gold_hold, which
// makes the item ready to be taken.
void EquipmentView::stop_mixer_hold() {
  if (!ui || !ui->model) return;
  MixerScreenState& m = mixer();
  if (!m.mixer_gold_pressed && m.mixer_gold_single_id == 0 && m.mixer_hold_elapsed == 0 && !m.mixer_gold_attempted) {
    return;
  }
  m.mixer_gold_single_id = 0;
  if (m.mixer_gold_attempted) {
    // Cleared before the result is settled, so one hold is finished once.
    m.mixer_gold_attempted = false;
    if (Gear::finish_gold_hold(*ui->model)) {
      m.mixer_result_age = 0;
      ui->notify("连续强化结束 · 请领取 " + item_display_name(*ui, ui->model->craft_output));
    } else {
      ui->reported_error = ui->model->last_error;
      ui->notify(ui->model->last_error);
    }
  }
  m.mixer_gold_pressed = false;
  m.mixer_gold_blocked = false;
  m.mixer_hold_elapsed = 0;
  if (ui->audio.game_audio) ui->audio.game_audio->mixer_sound(false);
  queue_redraw();
  ui->rebuild();
  ui->invalidate_ui();
}

double EquipmentView::mixer_progress() const {
  const MixerScreenState& m = mixer();
  double p = 0;
  if (m.mixer_gold_single_id > 0) {
    p = m.mixer_hold_elapsed / MixerScreenState::GOLD_TAP_DURATION;
  } else if (m.mixer_gold_pressed) {
    p = m.mixer_gold_blocked ? 0 : m.mixer_hold_elapsed / MixerScreenState::GOLD_REPEAT_INTERVAL;
  } else {
    // The windup does not count as progress. While it lasts, and when the timer is idle at -1, the
    // value is negative and the clamp turns it into 0.
    p = (m.mixer_material_elapsed - MixerScreenState::MIXER_WINDUP) / MixerScreenState::MIXER_DURATION;
  }
  return std::clamp(p, 0.0, 1.0);
}

void EquipmentView::show_gold_celebration(const Value& result) {
  const int64_t level = static_cast<int64_t>(std::floor(item_cells::raw(result, 12)));
  const auto& lines = MixerScreenState::GOLD_CELEBRATION_LINES;
  // Level 15 takes the first line, 16 the second and so on; lower levels also get the first and
  // levels past the table get the last.
  const size_t at = static_cast<size_t>(std::clamp<int64_t>(level - 15, 0, static_cast<int64_t>(lines.size()) - 1));
  ui->show_dialog(item_display_name(*ui, result, false) + "成功强化到+" + std::to_string(level) + "！", lines[at],
                  "gold_celebration", -1, Value{{"result_item", result}});
}

void EquipmentView::advance_gold_mixer(double dt) {
  MixerScreenState& m = mixer();
  RuntimeState& model = *ui->model;
  const bool route = ui->screen == "inventory" || ui->screen == "warehouse";
  // A popup stops a hold but not a tap that is already counting down. Leaving the two item
  // screens, closing the mixer or changing the inputs stops both.
  if (!m.mixer_open || !route || !Gear::gold_only_input(model) || (m.mixer_gold_pressed && ui->modal_open())) {
    return stop_mixer_hold();
  }
  if (m.mixer_gold_single_id > 0) {
    // The tap belongs to one item, so another item in the first slot cancels it before anything is
    // crafted.
    if (get_int(get(blend_of(*ui), 0), "iid") != m.mixer_gold_single_id) return stop_mixer_hold();
    m.mixer_hold_elapsed += dt;
    queue_redraw();
    if (m.mixer_hold_elapsed < MixerScreenState::GOLD_TAP_DURATION) return;
    m.mixer_gold_single_id = 0;
    m.mixer_hold_elapsed = 0;
    if (Gear::craft(model, false)) {
      m.mixer_result_age = 0;
      const Value& result = model.craft_output;
      if (Gear::gold_result_celebrates(result)) {
        show_gold_celebration(result);
      } else if (get_text(result, "recipe_mode") == "fusion_retained") {
        ui->notify("「" + item_display_name(*ui, result, false) + "」强化失败");
      } else {
        ui->show_source_notice(115, Value::array({item_display_name(*ui, result)}), false);
      }
    } else {
      ui->reported_error = model.last_error;
      ui->notify(model.last_error);
    }
    ui->rebuild();
    ui->invalidate_ui();
    return;
  }
  // A hold lasts only while the pointer is down on this very button and has not been cancelled.
  if (!ui->pointer.ui_pointer_down || ui->pointer.ui_pointer_cancelled || ui->pointer.ui_pointer_control != "blend_action") {
    return stop_mixer_hold();
  }
  if (m.mixer_gold_blocked) return;
  m.mixer_hold_elapsed += dt;
  queue_redraw();
  if (m.mixer_hold_elapsed < MixerScreenState::GOLD_REPEAT_INTERVAL) return;
  // One call makes at most one upgrade, even after a slow frame. With 2.5 intervals on the timer,
  // 1.5 would be left and are cut to 1, so the next call upgrades again and the rest of the delay
  // is dropped.
  m.mixer_hold_elapsed = std::min(MixerScreenState::GOLD_REPEAT_INTERVAL,
                                  m.mixer_hold_elapsed - MixerScreenState::GOLD_REPEAT_INTERVAL);
  if (!Gear::craft(model, true)) {
    // After a failure the hold stays blocked until the button is released, so the same error is
    // not repeated at each interval. Upgrades made before it are still settled at the release.
    m.mixer_gold_blocked = true;
    ui->reported_error = model.last_error;
    ui->notify(model.last_error);
    return;
  }
  if (has_output(*ui)) {
    // A celebrating level: the model already moved the item out.
    m.mixer_gold_attempted = false;
    stop_mixer_hold();
    m.mixer_result_age = 0;
    show_gold_celebration(model.craft_output);
    return;
  }
  // Marks that there is something to settle, and also keeps the coming release from counting as a
  // tap.
  m.mixer_gold_attempted = true;
  ui->invalidate_ui();
}

void EquipmentView::advance_mixer_hold(double dt) {
  if (!ui || !ui->model) return;
  MixerScreenState& m = mixer();
  // Gold upgrades take precedence over the material timer, which does not advance during them.
  if (m.mixer_gold_pressed || m.mixer_gold_single_id > 0) {
    advance_gold_mixer(dt);
    refresh_item_actions_after_mix();
    return;
  }
  if (m.mixer_material_elapsed < 0) return;
  if ((ui->screen != "inventory" && ui->screen != "warehouse") || !m.mixer_open) return stop_material_mixer();
  const double before = m.mixer_material_elapsed;
  m.mixer_material_elapsed += std::max(0.0, dt);
  // True on the one step that crosses the end of the windup, so the cue and the running sound
  // start once, however long the step is.
  if (before < MixerScreenState::MIXER_WINDUP && m.mixer_material_elapsed >= MixerScreenState::MIXER_WINDUP) {
    ui->play_ui_event(ui_cue::MIXER);
    if (ui->audio.game_audio) ui->audio.game_audio->mixer_sound(true);
  }
  if (m.mixer_material_elapsed >= MixerScreenState::MIXER_WINDUP + MixerScreenState::MIXER_DURATION) {
    // The timer is stopped before the result is made, so the rebuild and the dialogs that follow
    // do not meet a mix that still looks active.
    stop_material_mixer();
    finish_material_mixer();
    refresh_item_actions_after_mix();
  }
  queue_redraw();
  ui->invalidate_ui();
}

// An item card opened during a mix may lack its mixing button. Once the mixer is idle the card is
// rebuilt if its item can be mixed, and a button that is already there ends the check early.
void EquipmentView::refresh_item_actions_after_mix() {
  if (mixer_busy() || !ui->modal_open() || get_text(ui->modal, "action") != "item_actions") return;
  if (ui->find_hit("item_mix")) return;
  const Value* item = item_popup_value();
  if (item && item_popup_can_mix(*item)) ui->rebuild();
}

void EquipmentView::stop_material_mixer() {
  MixerScreenState& m = mixer();
  if (m.mixer_material_elapsed < 0) return;
  // Minus one is the idle mark. It also makes a second call return at once, so the sound is
  // stopped a single time.
  m.mixer_material_elapsed = -1;
  if (ui->audio.game_audio) ui->audio.game_audio->mixer_sound(false);
}

void EquipmentView::finish_material_mixer(bool confirm_replace) {
  RuntimeState& model = *ui->model;
  MixerScreenState& m = mixer();
  const Value plan = Gear::recipe(model);
  if (const std::string error = get_text(plan, "error"); !error.empty()) {
    // Errors about gold or enchanting are shown word for word; other failed recipes share one
    // general notice.
    if (Gear::gold_only_input(model) || error.find("附魔") != std::string::npos) {
      ui->notify(error);
    } else {
      ui->show_source_notice(114);
    }
    return;
  }
  // Replacing an enchantment needs consent, so this call ends at the dialog with nothing crafted.
  // A call with confirm_replace set passes this point and hands the consent on to craft.
  if (get_bool(plan, "replacing") && !confirm_replace) {
    ui->show_dialog("替换附魔", "原附魔效果将被移除，\n并替换为本次附魔效果。\n是否继续？", "enchant_replace", -1,
                    Value{{"enchant_inputs", blend_of(*ui)}});
    return;
  }
  // Taken before crafting, because the notice about a mix without a result reports how many inputs
  // went in.
  const Value inputs = blend_of(*ui);
  if (!Gear::craft(model, false, confirm_replace)) {
    ui->reported_error = model.last_error;
    ui->notify(model.last_error);
    ui->rebuild();
    return;
  }
  const Value& result = model.craft_output;
  if (item_cells::is_item(result)) m.mixer_result_age = 0;
  const std::string mode = get_text(result, "recipe_mode");
  // The plan decides whether this was a star upgrade, and the result's own mode decides whether it
  // succeeded, so both outcomes share one dialog.
  if (get_text(plan, "mode") == "star_upgrade") {
    ui->show_dialog(item_display_name(*ui, result), "", "star_result", -1,
                    Value{{"star_item", result}, {"star_plan", plan}, {"star_success", mode == "star_success"}});
  } else if (mode == "fusion_retained") {
    ui->notify("「" + item_display_name(*ui, result, false) + "」强化失败");
  } else if (!item_cells::is_item(result)) {
    ui->show_source_notice(132, Value::array({static_cast<int64_t>(inputs.size())}));
  } else {
    ui->show_source_notice(115, Value::array({item_display_name(*ui, result)}), false);
  }
  ui->rebuild();
  queue_redraw();
}

// A finished item goes to the inventory. Before that, the same cell opens a preview, or the star
// dialog when the inputs make a star upgrade.
void EquipmentView::take_craft_output() {
  if (mixer_busy()) return;
  if (has_output(*ui)) {
    take_mixer_item(0, true);
    return;
  }
  const Value preview = Gear::preview(*ui->model);
  if (!preview.is_object() || preview.empty() || get_bool(preview, "unknown")) return;
  if (get_text(preview, "mode") == "star_upgrade") return open_star_preview(get(preview, "plan"));
  ui->show_dialog(item_display_name(*ui, get(preview, "item")), "", "mixer_preview", -1, Value{{"preview", preview}});
}

void EquipmentView::open_star_preview(const Value& plan) {
  const Value& inputs = blend_of(*ui);
  ui->show_dialog(item_display_name(*ui, get(inputs, 0)), "", "star_preview", -1,
                  Value{{"star_item", get(inputs, 0)}, {"star_plan", plan}, {"star_inputs", inputs}});
}

void EquipmentView::draw_mixer_button() {
  MainScene& s = *ui;
  const Rect r = mixer_button_rect();
  const MixerScreenState& m = mixer();
  if (s.screen == "warehouse" && !m.mixer_open) return s.nine_button(r, "混合器", 28, palette::DIM);
  const double lift = s.ui_button_offset("blend_action");
  s.sprite(m.mixer_open ? "btn_12_0" : "btn_13_0", r.x, r.y + lift, r.w, r.h);
  const double cx = r.x, cy = r.y + lift + r.h / 2;
  // Splits the label over two lines, 16 px above and below the button's middle.
  auto two = [&](const std::string& a, const std::string& b) {
    s.text(a, cx, cy - 16, 28, palette::INK, 115, MainScene::ALIGN_CENTER);
    s.text(b, cx, cy + 16, 28, palette::INK, 115, MainScene::ALIGN_CENTER);
  };
  const bool empty = blend_of(s).empty() && !has_output(s);
  if (!m.mixer_open) return s.text(ui_row(s, 187), cx, cy + 25, 28, palette::INK, 115, MainScene::ALIGN_CENTER);
  if (empty) return s.text(ui_row(s, 188), cx, cy, 28, palette::INK, 115, MainScene::ALIGN_CENTER);
  if (Gear::gold_only_input(*s.model)) return two("金币", "强化");
  // The star label gives way once a result waits in the output, since the button no longer starts
  // an upgrade then.
  if (Gear::star_inputs(*s.model) && !has_output(s)) return two("装备", "升星");
  two(ui_row(s, 185), ui_row(s, 186));
}

void EquipmentView::draw_mixer() {
  MainScene& s = *ui;
  const Value& inputs = blend_of(s);
  const Vec2 o = mixer_offset();
  for (int64_t k = 0; k < static_cast<int64_t>(Gear::MIXER_INPUTS); ++k) {
    const Rect cell = mixer_slot_rect(k);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    const bool filled = k < static_cast<int64_t>(inputs.size());
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (!filled) continue;
    const double lift = s.ui_button_offset("blend_" + std::to_string(k)) * 0.6;
    const Value& item = inputs[static_cast<size_t>(k)];
    s.sprite(get_text(item, "icon"), r.x + 6, r.y + 6 + lift, r.w - 12, r.h - 12);
    draw_equipment_badge(s, item, r, lift);
  }
  s.sprite("xiantiao", 381 + o.x, 746.5 + o.y, 67, 69);
  const Rect out = mixer_output_rect();
  const bool result = has_output(s);
  Value preview = Value::object();
  // The preview is asked for only when no finished item takes its place in the output cell.
  if (!result) preview = Gear::preview(*s.model);
  const bool shown = result || (preview.is_object() && !preview.empty());
  s.sprite("iconbg_4", out.x, out.y, 96, 96, shown ? WHITE : WHITE.with_alpha(0.6f));
  if (result) {
    const double age = mixer().mixer_result_age;
    double bounce = age < 0.15 ? lerp(-15, 6, age / 0.15) : 6 * std::pow((0.25 - age) / 0.1, 2);
    bounce += s.ui_button_offset("craft_output") * 0.6;
    s.sprite(get_text(s.model->craft_output, "icon"), out.x, out.y + bounce, 96, 96);
    draw_equipment_badge(s, s.model->craft_output, {out.x, out.y + bounce, 96, 96}, 0, true);
  } else if (get_bool(preview, "unknown")) {
    s.text("？？？", out.x, out.y + 48, 28, palette::INK, 96, MainScene::ALIGN_CENTER);
  } else if (shown) {
    const Value& item = get(preview, "item");
    s.sprite(get_text(item, "icon"), out.x, out.y, 96, 96);
    draw_equipment_badge(s, item, {out.x, out.y, 96, 96}, 0, true);
  }
  const double p = mixer_progress();
  // The bar is hidden at both ends of the range, so neither an idle mixer nor a finished mix shows
  // one. Halfway through, the fill is 246 * 0.5 = 123 px wide.
  if (p > 0 && p < 1) {
    s.sprite("bar_long", 92 + o.x, 682 + o.y);
    s.sprite("piexl_point", 98 + o.x, 688 + o.y, 246 * p, 8, palette::INK);
  }
}

}  // namespace tovel

// Popups and dialogs slide down into place when they open; the list
// screens share their paging buttons and last-page rules.
#include <algorithm>
#include <cmath>

#include "camp/views/MarketView.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "heroes/Commerce.hpp"
#include "heroes/Gear.hpp"
#include "world/WorldTime.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "camp/views/DispatchView.hpp"
#include "shell/MainScene.hpp"
#include "shell/PanelChromeView.hpp"
#include "shell/PopupSlide.hpp"
#include "shell/Routes.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

// Back-out easing: overshoots slightly before it settles.
double back_out(double t) {
  // Runs from 0 at t = 0 to 1 at t = 1, passing 1 on the way: at t = 0.5 it is already about
  // 1.088.
  constexpr double s = 1.70158;
  double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

// Pages count from 0. With 6 per page, 6 rows give 0 and 7 give 1; no rows also give 0, thanks to
// the max.
int64_t last_page(int64_t rows, int64_t per_page) { return std::max<int64_t>(0, (rows - 1) / per_page); }

}  // namespace

void MainScene::paint_popup(const std::function<void()>& paint, bool dialog) { popup.paint(paint, dialog); }

void MainScene::draw_popup_shade(double alpha) { popup.draw_shade(alpha); }

// Compares what is open now with what was open at the last call and starts a slide only on a
// change. The arena lobby's own route goes before the screen's, which counts only for popup routes
// in the live game.
void PopupSlide::sync() {
  MainScene& s = scene_;
  std::string next;
  if (s.arena_lobby && s.arena_lobby->active()) {
    next = s.arena_lobby->popup_motion_route();
  } else if (const RouteRow* r = find_route(s.screen); s.live_game && r && r->popup) {
    next = s.screen;
  }
  const bool dialog = s.modal_open();
  // A dialog is the same one while its opening token is: its record may
  // change in place (its page, its layout caches) without a new slide.
  if (next == route && dialog == is_dialog && (!dialog || dialog_token == s.modal_token)) {
    return;
  }
  s.pointer.set_reward_hint("");
  route = next;
  is_dialog = dialog;
  dialog_token = dialog ? s.modal_token : -1;
  // A negative slide_age means no slide is running; advance then does nothing.
  slide_age = -1;
  offset_y = 0;
  if (route.empty() && !dialog) return;
  // A dialog opened over the warehouse slides with the common travel and duration, not the
  // warehouse's.
  bool warehouse = route == "warehouse" && !dialog;
  slide_travel = warehouse ? EquipmentView::WAREHOUSE_POPUP_TRAVEL : POPUP_TRAVEL;
  slide_duration = warehouse ? EquipmentView::WAREHOUSE_POPUP_DURATION : POPUP_DURATION;
  slide_age = 0;
  // The controls registered from here on are placed at the start offset.
  offset_y = -slide_travel;
}

void PopupSlide::advance(double delta) {
  if (slide_age < 0) return;
  slide_age = std::min(slide_duration, slide_age + std::max(0.0, delta));
  // A zero duration counts as finished, which avoids dividing by zero.
  double t = slide_duration > 0 ? slide_age / slide_duration : 1.0;
  // The offset goes from -slide_travel to 0 and briefly beyond. With a travel of 100 it is about
  // 8.8 at half time, so the popup dips below its place and returns.
  set_offset(-slide_travel + slide_travel * back_out(t));
  if (slide_age >= slide_duration) {
    slide_age = -1;
    // Ends on exactly zero, whatever rounding the easing left.
    set_offset(0);
  }
}

void PopupSlide::set_offset(double value) {
  offset_y = value;
  for (HitTarget& h : scene_.hits_) {
    if (!h.popup_motion || !scene_.button_rects.count(h.id)) continue;
    // Starts from the resting rect each time, so offsets replace one another instead of adding up.
    h.placed = h.rect;
    h.placed.y += value;
  }
  scene_.invalidate_ui();
}

void PopupSlide::paint(const std::function<void()>& draw, bool dialog) {
  // Only the layer that is sliding moves: while a dialog slides in, a popup painted beneath it
  // stays at offset 0.
  double offset = dialog == is_dialog ? offset_y : 0.0;
  Canvas& target = scene_.canvas_target();
  double remembered = paint_y;
  paint_y = offset;
  target.push_transform({0, offset}, 1.0);
  draw();
  target.pop_transform();
  // Restoring the earlier value lets one paint call run inside another.
  paint_y = remembered;
}

void PopupSlide::draw_shade(double alpha) {
  Rect r = scene_.screen_rect();
  // The shade is drawn under the popup's transform, so taking paint_y off again keeps it covering
  // the whole screen while the popup moves.
  r.y -= paint_y;
  scene_.canvas_target().fill_rect(r, BLACK.with_alpha(static_cast<float>(alpha)));
}

void PopupSlide::pagination() {
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  scene_.hit(
      "previous_page", page_button_rect(90),
      [this] {
        scene_.page = std::max<int64_t>(0, scene_.page - 1);
        scene_.rebuild();
        scene_.invalidate_ui();
      },
      paging);
  scene_.hit(
      "next_page", page_button_rect(360),
      [this] {
        // max_page is asked at the tap, not at registration, so a page beyond the end of a list
        // that has shrunk is brought back into range.
        scene_.page = std::min(max_page(), scene_.page + 1);
        scene_.rebuild();
        scene_.invalidate_ui();
      },
      paging);
}

Rect PopupSlide::page_button_rect(double x, const std::string& view) const {
  MainScene& s = scene_;
  const std::string& v = view.empty() ? s.screen : view;
  if (v == "frontline") {
    FeatureView* adventure = s.feature_view("Adventure");
    // On this screen x does not set the position; it only tells the previous button, 90, from the
    // next one. Each takes its left edge and width from a region of the adventure view.
    Rect button = adventure ? adventure->region(x == 90 ? "Quests" : "Dungeon") : Rect{};
    Rect slot{};
    if (auto* chrome = dynamic_cast<PanelChromeView*>(s.feature_view("PanelChrome"))) {
      slot = chrome->navigation_rect(4);
    }
    // Sits 3 above the bottom of the navigation slot with index 4. If a view is not found its rect
    // stays zero, and the button is placed from that.
    return {button.x, slot.bottom() - 3 - 55, button.w, 55};
  }
  if (v == "equipment_pick") return {x + 54.5, 1204.5, 191, 55};
  if (s.live_game && (v == "contracts" || v == "drinks" || v == "music" || v == "inventory" || v == "shop")) {
    return {x - 0.5, 1204.5, 191, 55};
  }
  return {x, 1213, 191, 55};
}

// Gives the highest page index, not the page count, so 0 stands for a single page and for an empty
// list.
int64_t PopupSlide::max_page() const {
  const MainScene& s = scene_;
  if (!s.model) return 0;
  const RuntimeState& model = *s.model;
  if (s.screen == "letters" && s.live_game) {
    // One arrived mail per page; the offline report is a row of its own.
    return std::max<int64_t>(0, static_cast<int64_t>(DispatchView::mail_book_rows(s).size()) - 1);
  }
  if (s.screen == "frontline" && s.live_game) {
    // Six rows to a page: a roster of 13 gives 12 / 6 = 2, the third page.
    return last_page(static_cast<int64_t>(get_array(model.dispatch, "roster").size()), 6);
  }
  if (s.screen == "equipment_pick") {
    const auto choices = EquipmentView::equipment_choices(model, s.state<PartyScreenState>().equipment_slot);
    return last_page(static_cast<int64_t>(choices.size()), PartyScreenState::EQUIPMENT_PAGE_SIZE);
  }
  if (s.screen == "inventory") {
    // The live game pages through the whole capacity, empty places included; otherwise only the
    // items held count.
    int64_t rows = s.live_game ? Gear::capacity(model) : static_cast<int64_t>(model.inventory.size());
#ifdef TOVEL_DEV_TOOLS
    if (s.dev_runs.preview) rows = static_cast<int64_t>(s.dev_runs.preview->inventory.size());
#endif
    return last_page(rows, PartyScreenState::INVENTORY_PAGE_SIZE);
  }
  // The lists page what they hold: the records owned, not the record table.
  return MarketView::last_page(s, s.screen);
}

}  // namespace tovel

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
#include "shell/Routes.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

// Back-out easing: overshoots slightly before it settles.
double back_out(double t) {
  constexpr double s = 1.70158;
  double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

int64_t last_page(int64_t rows, int64_t per_page) { return std::max<int64_t>(0, (rows - 1) / per_page); }

}  // namespace

void MainScene::sync_popup_motion() {
  std::string route;
  if (arena_lobby && arena_lobby->active()) {
    route = arena_lobby->popup_motion_route();
  } else if (const RouteRow* r = find_route(screen); live_game && r && r->popup) {
    route = screen;
  }
  const bool dialog = modal_open();
  // A dialog is the same one while its opening token is: its record may
  // change in place (its page, its layout caches) without a new slide.
  if (route == popup_route && dialog == popup_is_dialog && (!dialog || popup_dialog_token == modal_token)) {
    return;
  }
  pointer.set_reward_hint("");
  popup_route = route;
  popup_is_dialog = dialog;
  popup_dialog_token = dialog ? modal_token : -1;
  popup_slide_age = -1;
  popup_offset_y = 0;
  if (route.empty() && !dialog) return;
  bool warehouse = route == "warehouse" && !dialog;
  popup_slide_travel = warehouse ? WAREHOUSE_POPUP_TRAVEL : POPUP_TRAVEL;
  popup_slide_duration = warehouse ? WAREHOUSE_POPUP_DURATION : POPUP_DURATION;
  popup_slide_age = 0;
  // The controls registered from here on are placed at the start offset.
  popup_offset_y = -popup_slide_travel;
}

void MainScene::advance_popup_slide(double delta) {
  if (popup_slide_age < 0) return;
  popup_slide_age = std::min(popup_slide_duration, popup_slide_age + std::max(0.0, delta));
  double t = popup_slide_duration > 0 ? popup_slide_age / popup_slide_duration : 1.0;
  set_popup_offset(-popup_slide_travel + popup_slide_travel * back_out(t));
  if (popup_slide_age >= popup_slide_duration) {
    popup_slide_age = -1;
    set_popup_offset(0);
  }
}

void MainScene::set_popup_offset(double value) {
  popup_offset_y = value;
  for (HitTarget& h : hits_) {
    if (!h.popup_motion || !button_rects.count(h.id)) continue;
    h.placed = h.rect;
    h.placed.y += value;
  }
  invalidate_ui();
}

void MainScene::paint_popup(const std::function<void()>& paint, bool dialog) {
  double offset = dialog == popup_is_dialog ? popup_offset_y : 0.0;
  Canvas& target = canvas_target();
  double remembered = popup_paint_y;
  popup_paint_y = offset;
  target.push_transform({0, offset}, 1.0);
  paint();
  target.pop_transform();
  popup_paint_y = remembered;
}

void MainScene::draw_popup_shade(double alpha) {
  Rect r = screen_rect();
  r.y -= popup_paint_y;
  canvas_target().fill_rect(r, BLACK.with_alpha(static_cast<float>(alpha)));
}

void MainScene::pagination() {
  const HitOptions paging{.click_cue = ui_cue::PAGE};
  hit(
      "previous_page", page_button_rect(90),
      [this] {
        page = std::max<int64_t>(0, page - 1);
        rebuild();
        invalidate_ui();
      },
      paging);
  hit(
      "next_page", page_button_rect(360),
      [this] {
        page = std::min(max_page(), page + 1);
        rebuild();
        invalidate_ui();
      },
      paging);
}

Rect MainScene::page_button_rect(double x, const std::string& view) const {
  const std::string& v = view.empty() ? screen : view;
  if (v == "frontline") {
    auto* self = const_cast<MainScene*>(this);
    FeatureView* adventure = self->feature_view("Adventure");
    Rect button = adventure ? adventure->region(x == 90 ? "Quests" : "Dungeon") : Rect{};
    Rect slot{};
    if (auto* chrome = dynamic_cast<PanelChromeView*>(self->feature_view("PanelChrome"))) {
      slot = chrome->navigation_rect(4);
    }
    return {button.x, slot.bottom() - 3 - 55, button.w, 55};
  }
  if (v == "equipment_pick") return {x + 54.5, 1204.5, 191, 55};
  if (live_game && (v == "contracts" || v == "drinks" || v == "music" || v == "inventory" || v == "shop")) {
    return {x - 0.5, 1204.5, 191, 55};
  }
  return {x, 1213, 191, 55};
}

int64_t MainScene::max_page() const {
  if (!model) return 0;
  if (screen == "letters" && live_game) {
    // One arrived mail per page; the offline report is a row of its own.
    return std::max<int64_t>(0, static_cast<int64_t>(DispatchView::mail_book_rows(*this).size()) - 1);
  }
  if (screen == "frontline" && live_game) {
    return last_page(static_cast<int64_t>(get_array(model->dispatch, "roster").size()), 6);
  }
  if (screen == "equipment_pick") {
    const auto choices = EquipmentView::equipment_choices(*model, state<PartyScreenState>().equipment_slot);
    return last_page(static_cast<int64_t>(choices.size()), PartyScreenState::EQUIPMENT_PAGE_SIZE);
  }
  if (screen == "inventory") {
    int64_t rows = live_game ? Gear::capacity(*model) : static_cast<int64_t>(model->inventory.size());
#ifdef TOVEL_DEV_TOOLS
    if (preview) rows = static_cast<int64_t>(preview->inventory.size());
#endif
    return last_page(rows, PartyScreenState::INVENTORY_PAGE_SIZE);
  }
  // The lists page what they hold: the records owned, not the record table.
  return MarketView::last_page(*this, screen);
}

}  // namespace tovel

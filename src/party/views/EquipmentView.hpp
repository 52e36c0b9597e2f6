#pragma once
// The bag: the inventory panel's 7-column grid and the warehouse popup's
// 8-column one, both scrolled kinetically (drag, flick glide, rubber band,
// spring back, wheel), with sorting, quick sale and the material mixer
// panel. Only the visible cells get controls, from a pool kept by slot, so
// scrolling a large warehouse makes nothing new.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "platform/InputEvent.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

struct MixerScreenState;
class RuntimeState;

class EquipmentView final : public FeatureView {
 public:
  static constexpr int64_t BAG_COLUMNS = 7;
  static constexpr int64_t WAREHOUSE_COLUMNS = 8;
  static constexpr double WAREHOUSE_HEIGHT_RATIO = 0.8;
  static constexpr double GLIDE_DECELERATION = 7.5;
  static constexpr double EDGE_SPRING = 24.0;
  static constexpr double EDGE_RESISTANCE = 0.36;
  static constexpr double MAX_OVERSCROLL = 64.0;
  static constexpr double MAX_GLIDE_SPEED = 4500.0;
  static constexpr double STOP_SPEED = 18.0;
  static constexpr double FLICK_TIMEOUT = 0.125;
  static constexpr double DRAG_START = 9.0;
  static constexpr double SPEED_SMOOTHING = 0.65;
  static constexpr Rect VIEW_ALL{89.5, 1204.5, 191, 55};
  static constexpr Rect SORT{359.5, 1204.5, 191, 55};
  // The warehouse popup slides in farther and slower than the others.
  static constexpr double WAREHOUSE_POPUP_TRAVEL = 30.0;
  static constexpr double WAREHOUSE_POPUP_DURATION = 0.28;

  EquipmentView() : FeatureView("EquipmentView") {}
  void paint() override;
  bool bind_primary() override;
  bool bind_panel() override;
  void on_enter(const std::string& from, const std::string& to) override;
  void on_leave(const std::string& from, const std::string& to) override;

  // ---- bag view state (none of it saved) ----
  double compact_scroll = 0.0;
  double warehouse_scroll = 0.0;
  double drag_y = 0.0;
  int64_t last_motion_us = 0;
  double drag_velocity = 0.0;
  double glide_velocity = 0.0;
  std::string bag_route;
  bool bag_pressed = false;
  bool bag_dragging = false;
  std::string caught_item;  // id of the cell the bag took a press for
  bool gliding = false;
  bool clip_visible = false;
  Rect clip_rect{};

  // ---- geometry ----
  bool bag_route_active() const;
  Rect warehouse_panel() const;
  Rect bag_rect() const;
  double pitch() const;
  int64_t columns() const;
  double max_scroll() const;
  double scroll() const;
  double clamped_scroll() const;
  void set_scroll(double value, bool stretch);
  std::pair<int64_t, int64_t> visible_range(int64_t limit) const;
  Rect cell_rect(int64_t index) const;  // canvas coordinates, not cut
  Rect mixer_slot_rect(int64_t slot) const;
  Rect mixer_output_rect() const;
  Rect mixer_button_rect() const;
  Vec2 mixer_offset() const;

  // ---- bag behaviour ----
  // Every interface sync: shows the clip on the bag routes, ends gestures
  // that no longer apply.
  void sync_bag_grid();
  // Every pointer event on the bag routes; true when the bag used it.
  bool bag_pointer(const InputEvent& event, Vec2 point);
  // Per frame: the glide and the mixer's clocks.
  void advance(double dt);
  void advance_glide(double dt);
  void focus_lost();
  void bind_bag();
  void release(double speed);
  void stop_glide() { gliding = false; }
  void open_warehouse();
  void sort();
  // The inventory's quick-sale button.
  void toggle_quick_sale();
  // Leaving the bag ends quick sale (QuickSale.cpp).
  void set_quick_sale(bool enabled);
  // Registers the pooled cell "item_<slot>" showing `iid` (0 none): its
  // press stamps the item and the sale epoch, its tap is inventory_click.
  void bag_cell(int64_t slot, Rect rect, int64_t iid);
  // What the cell's press hook does, also when a press stops a glide.
  void stamp_bag_press(const std::string& id);
  // A tap on a cell: the item card, or in quick sale the sale at once.
  void inventory_click(int64_t slot);

  // ---- the mixer ----
  // A tap on input `index`: back to the warehouse; the output likewise.
  void remove_blend(int64_t index);
  bool take_mixer_item(int64_t index, bool output);
  bool mixer_busy() const;
  bool mixer_input_locked(const std::string& id) const;
  void toggle_mixer(bool from_pointer = false);
  void mixer_press();
  void mixer_release(bool cancelled);
  void stop_mixer_hold();
  double mixer_progress() const;
  void show_gold_celebration(const Value& result);
  void advance_gold_mixer(double dt);
  void advance_mixer_hold(double dt);
  void refresh_item_actions_after_mix();
  void stop_material_mixer();
  void finish_material_mixer(bool confirm_replace = false);
  void take_craft_output();
  void open_star_preview(const Value& plan);
  void draw_mixer();
  void draw_mixer_button();

  // ---- the pick grid of a worn slot (EquipmentPick.cpp) ----
  static constexpr int64_t PICK_COLUMNS = 8;
  // The warehouse items that fit `slot`, in warehouse order.
  static std::vector<int64_t> equipment_choices(const RuntimeState& m, int64_t slot);
  // Cell 0 is the back cell; cells 1..31 hold the page's choices.
  Rect equipment_grid_rect(int64_t cell) const;
  void begin_equipment_pick(int64_t uid, int64_t slot);
  void equipment_pick_dialog(int64_t iid);
  void leave_equipment_grid();
  void equipment_back();
  void cancel_equipment_pick();
  void draw_equipment_pick();
  bool bind_equipment_pick();

  // ---- the item card (ItemCard.cpp) ----
  // The card of warehouse position `index`; an index outside the warehouse
  // does nothing.
  void item_dialog(int64_t index);
  // The item an item card shows (null when it is gone).
  const Value* item_popup_value() const;
  // The bag card's buttons: the sale confirmation and the item's use.
  void item_sell_dialog();
  std::string item_popup_primary(const Value& item) const;
  bool item_popup_can_mix(const Value& item) const;
  void item_primary();
  void put_modal_item();

  // ---- who an item from the bag goes to (ItemTargets.cpp) ----
  // A tap on roster member `index` (its dot or its figure).
  void item_target(int64_t index);
  bool item_target_can_apply() const;
  void apply_item_target();
  void draw_item_targets();
  bool bind_item_targets();

  // ---- back to the bag (ItemTargets.cpp) ----
  // The bag again, on the page the member card was opened from.
  void return_to_inventory();

 private:
  MixerScreenState& mixer() const;
  void paint_inventory();
  void paint_warehouse();
  void paint_cells();
  void paint_scrollbar();
  void bind_mixer();
  bool mixer_installed() const;
  bool pointer_in_mixer_release_ = false;
};

}  // namespace tovel

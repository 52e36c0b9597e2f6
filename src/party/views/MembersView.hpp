#pragma once
// The member card ("party"): one warrior or teacher of the roster over the
// camp, the training floor or the battle. Portrait and frame with its side
// buttons, name, profession, level, stats, two bars, trait chips with a held
// hint and the eight worn slots; the camp dots along the bottom edge.
#include <cstdint>
#include <string>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "platform/InputEvent.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class MembersView final : public FeatureView {
 public:
  static constexpr double FRAME_PRACTICE = 154;
  static constexpr double FRAME_PLAIN = 195;
  static constexpr double FRAME_DISPATCH = 236;

  MembersView() : FeatureView("MembersView") {}
  void paint() override;
  bool bind_primary() override;

  // The member the card shows ({} when none).
  Value display_member() const;
  // Conditions of the card.
  bool member_in_practice() const;
  bool can_show_dispatch() const;
  bool member_traits_visible(const Value& member) const;
  static int64_t member_trait_count(const Value& member);
  // The frame's height for this member: practice, dispatch or plain.
  double frame_height(const Value& member, bool arena_select = false) const;
  static Rect member_equipment_rect(int64_t slot);
  static std::string camp_source_integer(double value);
  std::string camp_member_experience(const Value& member) const;
  // The warrior's shown HP and stamina cap, with gear, runes, formation and traits.
  double warrior_hp(const Value& member) const;
  double stamina_cap() const;

  // The card; the arena lobby shows it with `arena_select`.
  void draw_camp_details(const Value& member, bool arena_select = false);
  void bind_camp_details(const Value& member, bool arena_select = false);
  void bind_member_traits(const Value& member);
  // The card opened from a battle: the battle's controls, its member dots,
  // the filled worn slots and, for a standing hero, the chips.
  void bind_battle_hero();
  void draw_member_traits(const Value& member);
  void draw_member_trait(const Value& member, int64_t slot, bool held, bool guest = false);
  void draw_member_trait_hint(const Value& member, int64_t slot, bool guest = false);
  void draw_member_equipment(const Value& member);
  void build_member_equipment_controls(const Value& member, bool read_only = false);
  void camp_member_bar(int64_t label_row, double value, double fill, double centre_y);

  // A worn slot: its item card, or nothing yet for an empty one.
  void equipped_dialog(int64_t slot, int64_t uid = 0, bool read_only = false);
  // The worn item in `slot` of the member `pending_target` back to the
  // warehouse; the card stays open when it cannot.
  void unequip_worn_item(int64_t slot);
  void request_staff_dismiss();
  // The tactics editor (TacticsEditor.cpp): opens the radar for a warrior of
  // the roster, nothing during a run.
  void open_tactics_for(int64_t uid);
  // Offered each pointer event while the radar is open; true consumes it.
  bool tactics_input(const InputEvent& event, Vec2 point);
  void update_tactic_marker(Vec2 screen_point);
  double tactic_marker_size() const;
  // Applies the edited point and closes; a refusal stays under the button.
  void close_tactics();
  void draw_tactics(const Value& member);
  void draw_tactic_labels(const Value& member);
  // The preview runs' member sheet over the showcase model.
  void draw_party();

  // ---- leaving the card ----
  // Back along the route the card remembers (the bag on its page, or the
  // screen it was opened from).
  void close_member_detail();
  // The card's member's records (the system view's book).
  void open_member_records(int64_t uid);

 private:
  void draw_side_button(const std::string& id, const std::string& marker, int64_t row, bool plate);
};

}  // namespace tovel

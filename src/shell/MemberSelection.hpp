#pragma once
// Choosing the member the card shows: the dots along the bottom edge, the
// figures in the scene and the arrow keys. The scene owns one; every screen
// that shows or picks a member goes through it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"

namespace tovel {

class MainScene;

class MemberSelection {
 public:
  explicit MemberSelection(MainScene& scene) : s_(scene) {}
  MemberSelection(const MemberSelection&) = delete;
  MemberSelection& operator=(const MemberSelection&) = delete;

  Rect selection_dot_rect(const std::string& group, int64_t index, int64_t count, int64_t uid, int64_t selected) const;
  // A member's portrait layers, bottom first: teachers and fixed characters
  // show their one portrait.
  std::vector<std::string> avatar_layers(const Value& member) const;
  // Trait chip `index` of the member card and the guest card.
  Rect member_trait_rect(int64_t index) const;
  void hit_selection_dot(const std::string& id, const std::string& group, int64_t uid, Rect rect,
                         std::function<void()> action);
  // Eases every selection dot and moves its touch area with it.
  void advance_selection_dots(double delta);
  // The dot of roster member `index` in a row of min(20, roster) dots.
  Rect camp_member_dot(int64_t index, const std::string& group = "camp") const;
  // The figure a press at `point` over the area `id` takes: the nearest
  // centre of the overlapping members' areas, ties to the earlier member.
  void actor_pointer_press(const std::string& id, Vec2 point);
  // A tap on a figure: the item's target on the target screen, else its card.
  void select_scene_member(int64_t fallback_uid);
  // Opens the member card; a uid outside the roster does nothing.
  void select_member(int64_t uid);
  void cycle_member(int64_t direction);
  // Where a member's figure stands on the screen: its battle unit, its
  // place on the training floor, or its camp figure.
  Vec2 scene_member_point(const Value& member) const;
  void draw_selection_arrow(Vec2 point);

  // The figure the screens select (0 for none): the card's member, the
  // item's target, the chosen guest.
  int64_t selected_actor_uid = 0;

 private:
  MainScene& s_;
};

}  // namespace tovel

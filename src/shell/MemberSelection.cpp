// Choosing the member the card shows: the dots, the figures in the scene
// and the arrow keys.
#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

int64_t uid_of_actor(const std::string& id) { return to_int(parse_number_prefix(id.substr(6))); }

}  // namespace

Rect MainScene::camp_member_dot(int64_t index, const std::string& group) const {
  if (!model) return {};
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(model->members.size()));
  const int64_t uid = get_int(get(model->members, index), "uid");
  return selection_dot_rect(group, index, n, uid, selected_actor_uid);
}

void MainScene::actor_pointer_press(const std::string& id, Vec2 point) {
  if (!model || ui_pointer_cancelled) return;
  actor_pressed_uid = uid_of_actor(id);
  // Overlapping figures: the nearest centre wins, a tie stays with the
  // earlier member.
  double best = std::numeric_limits<double>::infinity();
  for (const Value& member : model->members) {
    const int64_t uid = get_int(member, "uid");
    const HitTarget* h = find_hit("actor_" + std::to_string(uid));
    if (!h || !h->visible || !h->placed.contains(point)) continue;
    const double dx = point.x - (h->placed.x + h->placed.w / 2);
    const double dy = point.y - (h->placed.y + h->placed.h / 2);
    const double d = dx * dx + dy * dy;
    if (d < best - 0.000001) {
      best = d;
      actor_pressed_uid = uid;
    }
  }
}

void MainScene::select_scene_member(int64_t fallback_uid) {
  if (!model) return;
  int64_t uid = actor_pressed_uid != 0 && model->member_index(actor_pressed_uid) >= 0 ? actor_pressed_uid : fallback_uid;
  actor_pressed_uid = 0;
  if (screen == "item_targets") {
    if (EquipmentView* bag = equipment_view()) bag->item_target(model->member_index(uid));
    return;
  }
  select_member(uid);
}

void MainScene::select_member(int64_t uid) {
  if (!model) return;
  const int64_t index = model->member_index(uid);
  if (index < 0) return;
  const bool from_pick = screen == "equipment_pick";
  if (screen == "inventory") inventory_return_page = page;
  model->selected_member = index;
  selected_actor_uid = uid;
  if (model->run_active()) model->dungeon["camera_uid"] = uid;
  if (screen == "party") {
    // Another member on the same card: only the content changes.
    rebuild();
    invalidate_ui();
    return;
  }
  go("party", from_pick ? member_return_screen : "");
}

void MainScene::cycle_member(int64_t direction) {
#ifdef TOVEL_DEV_TOOLS
  if (dev_runs.preview) return preview_views::cycle_member(*this, direction);
#endif
  if (!model || model->members.empty()) return;
  const auto n = static_cast<int64_t>(model->members.size());
  const int64_t next = ((model->selected_member + direction) % n + n) % n;
  select_member(get_int(model->members[static_cast<size_t>(next)], "uid"));
}

}  // namespace tovel

// Choosing the member the card shows: the dots, the figures in the scene
// and the arrow keys.
#include "shell/MemberSelection.hpp"

#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "camp/CampActors.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingMotion.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

constexpr const char* COORDINATES = "1_坐标配置表_Table";
constexpr double H = MainScene::H;

// Drops the six characters of "actor_" and reads the number after them: "actor_12" gives 12. The
// id must have at least six characters, or substr throws.
int64_t uid_of_actor(const std::string& id) { return to_int(parse_number_prefix(id.substr(6))); }

}  // namespace

// ---------------------------------------------------------------- dots

Rect MemberSelection::selection_dot_rect(const std::string& group, int64_t index, int64_t count, int64_t uid,
                                         int64_t selected) const {
  // The table has a row per dot and a column per row length: the first of three dots reads row 6,
  // column 5. Without a model x is 0.
  const double x = s_.model ? s_.model->number(COORDINATES, 6 + index, 2 * count - 1) : 0.0;
  // The lookup creates the dot's entry on first use. Although the method is const, it changes the
  // scene's dot state, which advance_selection_dots then animates.
  SelectionDot& dot = s_.state<PartyScreenState>().selection_dots[group + ":" + std::to_string(uid)];
  const double target = uid == selected ? 10.0 : 0.0;
  // The ease restarts only when the target changes, and from the present offset. A dot deselected
  // halfway up therefore sinks from where it is instead of jumping.
  if (target != dot.target) {
    dot.from = dot.offset;
    dot.target = target;
    dot.age = 0;
  }
  return {x - 15, H - 60 - dot.offset, 30, 30};
}

void MemberSelection::hit_selection_dot(const std::string& id, const std::string& group, int64_t uid, Rect rect,
                                        std::function<void()> action) {
  auto on_press = [this, action = std::move(action)] {
    s_.play_ui_sound("button3");
    if (action) action();
  };
  // The action runs on the press, not on the release. The click cue is off because the press
  // handler plays its own sound.
  s_.hit(id, rect, std::move(on_press), {.on_press = true, .click_cue = ui_cue::NONE});
  // The key ties the touch area to its animated dot. It must be built as in selection_dot_rect, or
  // advance_selection_dots finds no dot and leaves the area still.
  if (HitTarget* h = s_.control(id)) h->selection_dot_key = group + ":" + std::to_string(uid);
}

void MemberSelection::advance_selection_dots(double delta) {
  auto& dots = s_.state<PartyScreenState>().selection_dots;
  if (dots.empty()) return;
  for (auto& [key, dot] : dots) {
    dot.age = std::min(0.1, dot.age + delta);
    // The ease starts fast and slows down. At age 0.05, p is 0.5 and 1 - 0.25 = 0.75 of the way is
    // done, so a dot rising from 0 to 10 stands at 7.5; at age 0.1 it has reached its target.
    const double p = 1 - dot.age / 0.1;
    dot.offset = dot.from + (dot.target - dot.from) * (1 - p * p);
  }
  // The touch areas follow the drawn dots.
  for (const HitTarget& h : s_.hit_targets()) {
    if (h.selection_dot_key.empty()) continue;
    auto it = dots.find(h.selection_dot_key);
    if (it == dots.end()) continue;
    // The height formula is the one in selection_dot_rect and must change together with it.
    s_.move_hit(h.id, {h.rect.x, H - 60 - it->second.offset, h.rect.w, h.rect.h});
  }
}

Rect MemberSelection::member_trait_rect(int64_t index) const {
  // Offsets from the first chip, read like the dots (from row 26, column 3).
  auto t = [this](int64_t row, int64_t column) { return s_.model ? s_.model->number(COORDINATES, row, column) : 0.0; };
  // The table's offsets are taken relative to its first chip, which lands at x 146. Heights are
  // measured up from the bottom edge to the chip's middle, hence the 19, half of the height of 38.
  return {146 + t(26 + index, 3) - t(26, 3), H - t(26 + index, 4) - 19, 285, 38};
}

Rect MemberSelection::camp_member_dot(int64_t index, const std::string& group) const {
  if (!s_.model) return {};
  // The capped count selects the coordinate column: a roster of 25 is laid out as 20 dots, from
  // column 39.
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(s_.model->members.size()));
  const int64_t uid = get_int(get(s_.model->members, index), "uid");
  return selection_dot_rect(group, index, n, uid, selected_actor_uid);
}

// ---------------------------------------------------------------- portraits

std::vector<std::string> MemberSelection::avatar_layers(const Value& member) const {
  std::vector<std::string> layers;
  const Value& raw = get_array(member, "raw");
  // A member of kind 2, or one whose raw cell 43 is above 200, gets a single picture: its own
  // portrait or, if that is empty or "0", raw cell 77. With neither, the list is empty.
  if (get_int(member, "kind") == 2 || as_real(get(raw, 43)) > 200) {
    std::string portrait = get_text(member, "portrait");
    if (portrait.empty() || portrait == "0") portrait = as_text(get(raw, 77));
    if (!portrait.empty() && portrait != "0") layers.push_back(portrait);
    return layers;
  }
  // The order is the drawing order, so cell 77 ends on top. Cells that hold no string, an empty
  // one or "0" add no layer.
  for (int64_t cell : {80, 79, 78, 77}) {
    const Value& v = get(raw, cell);
    if (!v.is_string()) continue;
    const std::string key = as_text(v);
    if (!key.empty() && key != "0") layers.push_back(key);
  }
  return layers;
}

// ---------------------------------------------------------------- figures

void MemberSelection::actor_pointer_press(const std::string& id, Vec2 point) {
  if (!s_.model || s_.pointer.ui_pointer_cancelled) return;
  // The figure named by the id is the starting answer and stands if no visible member area
  // contains the point.
  s_.pointer.actor_pressed_uid = uid_of_actor(id);
  // Overlapping figures: the nearest centre wins, a tie stays with the
  // earlier member.
  double best = std::numeric_limits<double>::infinity();
  for (const Value& member : s_.model->members) {
    const int64_t uid = get_int(member, "uid");
    const HitTarget* h = s_.find_hit("actor_" + std::to_string(uid));
    if (!h || !h->visible || !h->placed.contains(point)) continue;
    const double dx = point.x - (h->placed.x + h->placed.w / 2);
    const double dy = point.y - (h->placed.y + h->placed.h / 2);
    const double d = dx * dx + dy * dy;
    if (d < best - 0.000001) {
      best = d;
      s_.pointer.actor_pressed_uid = uid;
    }
  }
}

// Resolves a tap with the uid that actor_pointer_press left behind, provided that member is still
// in the roster; otherwise the fallback is used.
void MemberSelection::select_scene_member(int64_t fallback_uid) {
  if (!s_.model) return;
  int64_t& pressed = s_.pointer.actor_pressed_uid;
  int64_t uid = pressed != 0 && s_.model->member_index(pressed) >= 0 ? pressed : fallback_uid;
  // The press is used up here, after uid was read through the reference, so a later tap cannot
  // pick up an old figure.
  pressed = 0;
  if (s_.screen == "item_targets") {
    if (EquipmentView* bag = s_.equipment_view()) bag->item_target(s_.model->member_index(uid));
    return;
  }
  select_member(uid);
}

void MemberSelection::select_member(int64_t uid) {
  if (!s_.model) return;
  const int64_t index = s_.model->member_index(uid);
  if (index < 0) return;
  // Read before go changes the screen, as it decides what is passed to go below.
  const bool from_pick = s_.screen == "equipment_pick";
  if (s_.screen == "inventory") s_.inventory_return_page = s_.page;
  // The index in the model and the uid kept here name the same member and must be set together.
  s_.model->selected_member = index;
  selected_actor_uid = uid;
  if (s_.model->run_active()) s_.model->dungeon["camera_uid"] = uid;
  if (s_.screen == "party") {
    // Another member on the same card: only the content changes.
    s_.rebuild();
    s_.invalidate_ui();
    return;
  }
  s_.go("party", from_pick ? s_.member_return_screen : "");
}

void MemberSelection::cycle_member(int64_t direction) {
#ifdef TOVEL_DEV_TOOLS
  if (s_.dev_runs.preview) return preview_views::cycle_member(s_, direction);
#endif
  if (!s_.model || s_.model->members.empty()) return;
  const auto n = static_cast<int64_t>(s_.model->members.size());
  // Wraps at both ends. With four members and the first selected, direction -1 gives (-1 % 4 + 4)
  // % 4 = 3, the last one. The check for an empty roster above keeps the modulus from being zero.
  const int64_t next = ((s_.model->selected_member + direction) % n + n) % n;
  select_member(get_int(s_.model->members[static_cast<size_t>(next)], "uid"));
}

// Tries the battle unit, then the training floor, then the camp pose. A member without a unit in
// the running battle falls through to the later sources, and one without a camp pose yields the
// zero point.
Vec2 MemberSelection::scene_member_point(const Value& member) const {
  const int64_t uid = get_int(member, "uid");
  RuntimeState* model = s_.model.get();
  if (model && model->run_active() && s_.camera_context() == "battle") {
    const Value& unit = get_object(get_object(model->dungeon, "units"), std::to_string(uid));
    if (!unit.empty()) return s_.battle_unit_point(unit);
  }
  const std::string& screen = s_.screen;
  if (model && model->training_running() && (screen == "training" || screen == "party" || screen == "equipment_pick")) {
    const double camera = TrainingMotion::camera_offset(*model);
    if (get_int(member, "kind") == 2) {
      const Vec2 p = TrainingMotion::teacher_position(*model, uid);
      return {p.x - camera, p.y};
    }
    const double now = get_real(model->training, "elapsed") + get_real(model->training, "sim_fraction");
    const TrainingMotion::Pose pose = TrainingActions::student_sample(*model, member, now);
    return {pose.point.x - camera, pose.point.y};
  }
  if (!model) return {};
  const Value* pose = find(model->camp_actors.poses, std::to_string(uid));
  if (!pose) return {};
  return {as_real(get(get(*pose, "point"), 0)) - (MainScene::CAMP_CAMERA_ORIGIN + s_.camp_camera()),
          as_real(get(get(*pose, "point"), 1), CampActors::FOOT_Y)};
}

void MemberSelection::draw_selection_arrow(Vec2 point) {
  const Value& selection = get(s_.ui_routes, "member_selection");
  const Value& frames = get_array(selection, "arrow_frames");
  if (frames.empty()) return;
  const auto n = static_cast<int64_t>(frames.size());
  // Steps through the frames by elapsed time: with eight frames a second and four frames, 1.3
  // seconds gives step 10 and frame 2.
  const int64_t i = ((static_cast<int64_t>(std::floor(s_.elapsed * get_real(selection, "arrow_fps", 8))) % n) + n) % n;
  // Pointing down at the figure: the frame turned upside down.
  const Texture* t = s_.art.texture(as_text(frames[static_cast<size_t>(i)]));
  if (!t) return;
  SpriteOptions o;
  o.flip_v = true;
  // Centres the 30 by 36 arrow over the point, with its middle 112 above it, and rounds to whole
  // pixels.
  s_.canvas_target().draw_texture(*t, {std::round(point.x - 15), std::round(point.y - 112 - 18), 30, 36}, o);
}

}  // namespace tovel

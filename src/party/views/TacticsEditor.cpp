// The tactics editor: a dialog over the member card where the player drags
// a warrior's tactic point on the radar. The point lives in memory until the
// one button (or back) applies it through the team rules.
#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "heroes/Gear.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Team.hpp"
#include "model/TextFormat.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "shell/TacticsState.hpp"

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";

Rect on_screen(const TacticRadar::Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Reads a row of the text table in the language held in the settings, or language 0 when none is
// set. It dereferences the model, so callers need one loaded.
std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), UI_TEXTS, row);
}

bool warrior(const Value& member) { return member.is_object() && get_int(member, "kind") == 1; }

}  // namespace

// Copies the warrior's stored point from raw field 52 into TacticsState, clamped before use. The
// drag changes only this copy, and nothing reaches the member until close_tactics. The uid passed
// to the dialog is what close_tactics later looks the member up by.
void MembersView::open_tactics_for(int64_t uid) {
  if (!ui) return;
  MainScene& s = *ui;
  if (!s.model || s.model->run_active()) return;
  const Value member = s.model->member_by_uid(uid);
  if (!warrior(member)) return;
  TacticsState& t = s.state<TacticsState>();
  t.pending_tactic_point = TacticRadar::clamp(TacticRadar::read(as_text(get(get(member, "raw"), 52))));
  // A drag or pulse left over from an earlier opening must not carry into this one.
  t.tactic_drag = false;
  t.tactic_pulse_at = -1.0;
  const std::string title = TextFormat::replace_values(ui_text(s, 127), {Value(get_text(member, "name"))});
  s.show_dialog(title, ui_text(s, 128), "tactics", uid);
}

// The hit test and the painting both take the size from here, so the area that can be grabbed
// matches the marker as drawn, even during a pulse.
double MembersView::tactic_marker_size() const {
  if (!ui) return 0.0;
  const MainScene& s = *ui;
  return TacticRadar::marker_size(s.elapsed, s.state<TacticsState>().tactic_pulse_at);
}

// A press on the marker starts a drag, motion continues it and a release ends it. The dialog's
// slide offset is taken off first: with an offset of 40, a pointer at y 600 is tested at 560.
bool MembersView::tactics_input(const InputEvent& event, Vec2 point) {
  if (!ui) return false;
  MainScene& s = *ui;
  if (s.pointer.ui_pointer_cancelled || s.suspended) return false;
  TacticsState& t = s.state<TacticsState>();
  // The dialog is painted where its slide has it.
  const Vec2 at{point.x, point.y - (s.popup.is_dialog ? s.popup.offset_y : 0.0)};
  if (const auto* button = std::get_if<MouseButtonEvent>(&event)) {
    if (button->button != MouseButton::Left) return false;
    if (!button->pressed) {
      // A release is consumed only if it ends a drag; otherwise it stays available to other
      // controls such as the apply button.
      const bool was = t.tactic_drag;
      t.tactic_drag = false;
      return was;
    }
    const TacticRadar::Rect marker = TacticRadar::marker_rect(t.pending_tactic_point, tactic_marker_size());
    if (!marker.contains({at.x, at.y})) return false;
    t.tactic_drag = true;
    // Set before the first update, so the next cue is judged from where the marker was grabbed and
    // not from an older drag.
    t.tactic_last_cue = at;
    update_tactic_marker(at);
    return true;
  }
  if (std::holds_alternative<MouseMotionEvent>(event) && t.tactic_drag) {
    update_tactic_marker(at);
    return true;
  }
  return false;
}

void MembersView::update_tactic_marker(Vec2 screen_point) {
  if (!ui) return;
  MainScene& s = *ui;
  TacticsState& t = s.state<TacticsState>();
  // source_point takes coordinates relative to the radar's corner: a pointer 30 right of AREA.x
  // goes in as x 30. No grab offset is kept, so the point follows the pointer itself.
  t.pending_tactic_point =
      TacticRadar::source_point({screen_point.x - TacticRadar::AREA.x, screen_point.y - TacticRadar::AREA.y});
  if (TacticRadar::cue_due({t.tactic_last_cue.x, t.tactic_last_cue.y}, {screen_point.x, screen_point.y})) {
    // The reference moves only when a cue fires, so slow movement adds up over several events.
    t.tactic_last_cue = screen_point;
    t.tactic_pulse_at = s.elapsed;
    s.play_ui_sound("cutter", 1.0, 0.7);
  }
  s.invalidate_ui();
}

void MembersView::close_tactics() {
  if (!ui) return;
  MainScene& s = *ui;
  if (!s.model) return;
  TacticsState& t = s.state<TacticsState>();
  t.tactic_drag = false;
  const int64_t uid = get_int(s.modal, "index", 0);
  const Value member = s.model->member_by_uid(uid);
  // The member is looked up again because it may have left the roster while the dialog was open.
  // The edited point is then dropped.
  if (!member.is_object() || member.empty()) {
    s.close_modal();
    s.notify("勇者已离队");
    return;
  }
  const TacticRadar::Point p = t.pending_tactic_point;
  if (!Team::set_tactics(*s.model, uid, p.x, p.y, Team::tactics_skill_available(*s.model, member))) {
    // Said under the button; the dialog stays for another try.
    s.reported_error = s.model->last_error;
    // draw_tactics paints this text under the button. The pending point is untouched, so the
    // player can adjust it and apply again.
    s.modal["save_error"] = s.model->last_error;
    s.invalidate_ui();
    return;
  }
  s.close_modal();
  s.show_source_notice(50);
}

// ---------------------------------------------------------------- painting

void MembersView::draw_tactics(const Value& member) {
  if (!ui) return;
  MainScene& s = *ui;
  if (!s.model) return;
  const TacticsState& t = s.state<TacticsState>();
  s.draw_popup_shade();
  const Rect panel = on_screen(TacticRadar::PANEL);
  s.sprite("msgbox_4", panel.x, panel.y, panel.w, panel.h);
  s.text(get_text(s.modal, "title"), panel.x, 325, 32, palette::INK, panel.w, MainScene::ALIGN_CENTER);
  s.text(get_text(s.modal, "message"), panel.x, 385, 28, palette::DIM, panel.w, MainScene::ALIGN_CENTER);
  const Rect area = on_screen(TacticRadar::AREA);
  s.sprite("leida_1", area.x, area.y, area.w, area.h, WHITE.with_alpha(0.4f));
  const auto spokes = TacticRadar::spokes(t.pending_tactic_point);
  for (const auto& spoke : spokes) {
    for (size_t i = 1; i < spoke.size(); ++i) {
      const TacticRadar::Point p = TacticRadar::screen_point(spoke[i]);
      // Half the sprite's size is subtracted to centre it: a dot at x 300 spans 295.5 to 304.5.
      s.sprite("leida_p2", p.x - 4.5, p.y - 4.5, 9, 9);
    }
  }
  for (const TacticRadar::Point& corner : TacticRadar::corners()) {
    const TacticRadar::Point p = TacticRadar::screen_point(corner);
    s.sprite("leida_p1", p.x - 7.5, p.y - 7.5, 15, 15);
  }
  // Painted after the dots and corners so that it lies on top of them.
  const TacticRadar::Rect marker = TacticRadar::marker_rect(t.pending_tactic_point, tactic_marker_size());
  s.sprite("leida_p", marker.x, marker.y, marker.w, marker.h);
  // Without a member the labels are left out, but the button below is still painted.
  if (member.is_object() && !member.empty()) draw_tactic_labels(member);
  const Rect apply = on_screen(TacticRadar::APPLY);
  s.text_button("btn_3_0", apply, ui_text(s, 126), 28);
  const std::string error = get_text(s.modal, "save_error");
  if (!error.empty()) s.text(error, apply.x, 995, 24, palette::GOLD, apply.w, MainScene::ALIGN_CENTER);
}

void MembersView::draw_tactic_labels(const Value& member) {
  if (!ui) return;
  MainScene& s = *ui;
  const TacticsState& t = s.state<TacticsState>();
  const auto weights = TacticRadar::weights(t.pending_tactic_point);
  const auto corners = TacticRadar::corners();
  const Value& supply = get(Gear::slots(*s.model, get_int(member, "uid")), 7);
  const bool carries = supply.is_object() && !supply.empty();
  const bool skill = Team::tactics_skill_available(*s.model, member);
  // Listed in the order of the corners, as the loop uses one index for labels, corners and
  // weights.
  constexpr int64_t LABELS[4] = {129, 130, 192, 191};
  for (size_t i = 0; i < 4; ++i) {
    const TacticRadar::Point p = TacticRadar::screen_point(corners[i]);
    // Only two corners can be unavailable: supply without an item in slot 7, and skill when the
    // team rules refuse it.
    const bool available = (i != TacticRadar::SUPPLY || carries) && (i != TacticRadar::SKILL || skill);
    const Color color = available ? palette::INK : palette::DIM;
    // Text is stacked away from the radar. For an upper corner at y 500 the label is at 432 and
    // the share at 468; for a lower one they are at 532 and 568.
    const bool upper = i == TacticRadar::ATTACK || i == TacticRadar::SUPPLY;
    std::string share;
    if (available) {
      // Weights are hundredths of a percent: 2550 reads "25.5%".
      share = TextFormat::fixed(weights[i] / 100.0, 1) + "%";
    } else {
      share = "-" + ui_text(s, i == TacticRadar::SUPPLY ? 63 : 131) + "-";
    }
    // A carried supply shows its own name in place of the label, in a wider, right-aligned box at
    // a fixed position.
    if (i == TacticRadar::SUPPLY && available) {
      s.text(Gear::display_name(*s.model, supply), 424, 450.5, 28, color, 220, MainScene::ALIGN_RIGHT);
    } else {
      s.text(ui_text(s, LABELS[i]), p.x - 70, upper ? p.y - 68 : p.y + 32, 28, color, 140, MainScene::ALIGN_CENTER);
    }
    s.text(share, p.x - 70, upper ? p.y - 32 : p.y + 68, 28, color, 140, MainScene::ALIGN_CENTER);
  }
}

}  // namespace tovel

// The main scene's drawing: the frame's layering, the camp stage under the
// screens, and the primitives every view paints with.
#include <algorithm>
#include <cmath>

#include "base/Utf8.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "camp/CampActors.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingMotion.hpp"
#include "camp/views/AdventureView.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/DispatchView.hpp"
#include "shell/Interface.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "platform/TextLayout.hpp"
#include "shell/MainScene.hpp"
#include "arena/views/ArenaLobbyView.hpp"

namespace tovel {

namespace {

// Paints the frame from back to front and provides the sprite, text and panel primitives the views
// draw with. `draw` either runs `draw_frame` straight on the canvas or lets it fill a recorder
// that the frame cache then presents. `draw_frame` sets the transform, picks one main picture (a
// full-scene presentation, the tavern's room or the stage from `draw_stage`) and then adds the
// screen's content, overlays and film overlay. The camp's layers share one camera value and differ
// in how strongly they follow it. The primitives ask for the current target on every call, so the
// same view code works on the real canvas, the recorder or a canvas of its own.
std::vector<std::string> split_lines(const std::string& value) {
  std::vector<std::string> lines;
  size_t start = 0;
  // There is one more line than there are line feeds: an empty string gives one empty line, and a
  // doubled line feed gives an empty line between its neighbours.
  while (true) {
    size_t end = value.find('\n', start);
    lines.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

double press_offset_for(const MainScene& scene, Rect rect, const HitTarget** control) {
  for (const HitTarget& h : scene.hit_targets()) {
    // The control is found by its exact rectangle, and the first match wins. Callers must
    // therefore ask with the registered rectangle, before shifting it; without a match the offset
    // is 0 and `control` is left untouched.
    if (h.rect == rect) {
      if (control) *control = &h;
      return scene.ui_button_offset(h.id);
    }
  }
  return 0;
}

// A filled square about the origin, turned clockwise by `rotation` radians.
void draw_effect_primitive(Canvas& target, Vec2 size, Color tint, double rotation) {
  const double c = std::cos(rotation), sn = std::sin(rotation);
  const double hw = size.x / 2, hh = size.y / 2;
  const Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  Vec2 turned[4];
  // With y pointing down, a quarter turn takes the corner (-hw, -hh) to (hh, -hw), from top left
  // to top right.
  for (int i = 0; i < 4; ++i) turned[i] = {corners[i].x * c - corners[i].y * sn, corners[i].x * sn + corners[i].y * c};
  target.fill_polygon(turned, tint);
}

}  // namespace

void MainScene::apply_canvas_transform() {
  Canvas& c = *services_.canvas;
  // Until the layout is installed a default transform is used.
  CanvasTransform t = display_layout.installed ? display_layout.canvas_transform() : CanvasTransform{};
  c.set_base_transform(t.offset, t.scale);
}

void MainScene::draw_stop_screen() {
  Canvas& c = *services_.canvas;
  c.fill_rect(screen_rect(), BLACK);
  if (!font) return;
  // Wrapped and centred in what the player sees, whatever the window.
  constexpr double MARGIN = 75, LINE = 40;
  Rect visible = screen_rect();
  // A visible width of 750 leaves 600 for the text; in a very narrow window the width stops
  // shrinking at 40.
  double width = std::max(LINE, visible.w - 2 * MARGIN);
  std::vector<std::string> lines = wrap_lines(stop_message_, 28, width);
  // This is the middle of the first line, chosen so the block as a whole is centred. Three lines
  // around 667 lie at 627, 667 and 707.
  double y = visible.y + visible.h / 2 - (static_cast<double>(lines.size()) - 1) * LINE / 2;
  for (const std::string& line : lines) {
    text(line, visible.x + (visible.w - width) / 2, y, 28, palette::INK, width, ALIGN_CENTER);
    y += LINE;
  }
}

void MainScene::draw() {
  Canvas* frame = services_.canvas;
  if (!frame || !frame_cache.enabled || !frame->keeps_pictures()) {
    draw_frame();
    return;
  }
  frame_recorder.begin(*frame);
  // `draw_frame` and the views reach the canvas through `services_`, so swapping this pointer
  // redirects the whole frame into the recorder.
  services_.canvas = &frame_recorder;
  draw_frame();
  // The real canvas is put back before presenting; otherwise the next frame would take the
  // recorder for its output.
  services_.canvas = frame;
  frame_cache.present(frame_recorder, *frame);
}

void MainScene::mark_still_backdrop() {
  // The mark counts only while drawing goes to the recorder. On the direct path, or while a view
  // paints on another canvas, the call does nothing.
  if (&canvas_target() == &frame_recorder) frame_recorder.mark_backdrop();
}

void MainScene::add_moving_region(Rect region) {
  if (&canvas_target() == &frame_recorder) frame_recorder.add_moving(region);
}

void MainScene::draw_frame() {
  // Cleared before drawing, so a redraw requested while the frame is being painted is kept for the
  // next one.
  redraw_requested_ = false;
  Canvas& c = *services_.canvas;
  c.clear(BLACK);
  apply_canvas_transform();
  if (!model) {
    draw_stop_screen();
    return;
  }
  // 1. Nothing without the font.
  if (!font) return;
  bool tavern = live_game && is_tavern();
  // Returns true when the ordinary screen content should follow and false when a presentation has
  // taken the whole scene. The cases are tested in order and the first that applies wins.
  auto main_canvas = [&] {
    // 2. The backdrop (the tavern paints its own).
    if (!tavern) c.fill_rect(screen_rect(), BLACK);
    // 3. The escape close-up paints the whole scene.
    if (state<BattleScreenState>().escape_camera_layer_visible) {
      BattleView::of(*this).draw_escape_stage();
      return false;
    }
    // 4. The walk out to battle.
    if (state<BattleScreenState>().battle_approach.active()) {
      draw_stage(true);
      notices.draw_source_banner();
      return false;
    }
    // 5. The arrival's black-out.
    if (state<BattleScreenState>().battle_arrival_left > 0) {
      double age = BattleScreenState::BATTLE_ARRIVAL_DURATION - state<BattleScreenState>().battle_arrival_left;
      // `battle_arrival_left` counts down, so `age` counts up. Up to 1 the camp darkens (age 0.3
      // lays black at alpha 0.3), from 1 to 1.5 nothing is drawn over the backdrop, and after that
      // the caption appears.
      if (age < 1.0) {
        draw_stage(true);
        c.fill_rect(screen_rect(), BLACK.with_alpha(static_cast<float>(std::clamp(age, 0.0, 1.0))));
      }
      if (age >= 1.5) {
        BattleView& battle = BattleView::of(*this);
        battle.draw_battle_transition_caption(battle.battle_arrival_caption());
      }
      return false;
    }
    // 6-7. Intro picture and opening line.
    if (title_flow.startup.intro_running()) {
      title_flow.draw_intro_picture();
      return false;
    }
    if (screen == "title" && title_flow.startup.opening_line_showing()) {
      title_flow.draw_opening_line();
      return false;
    }
    // 8. The stage, or the tavern's room under its vignette.
    if (tavern) {
      if (TavernView* room = tavern_view()) room->draw_room();
      sprite("image_tag2", -25, -3, 800, 1334);
    } else {
      draw_stage();
    }
    // 9. The camp entry slide.
    if (title_flow.startup.entry_running()) {
      title_flow.draw_entry_frame();
      return false;
    }
    return true;
  };
  bool content = main_canvas();
  // A gliding card's rows move inside its body only.
  if (reading_panel && reading_panel->visible()) add_moving_region(reading_panel->rect());
  // The glow lies over the stage and under every panel.
  if (auto* battle = content ? dynamic_cast<BattleView*>(feature_view("Battle")) : nullptr) battle->draw_battle_glow();
  // 10. The screen, its overlays and the toast.
  if (uses_ui_layers) {
    // With UI layers the interface renders even when `content` is false, and the return skips the
    // direct painting below.
    if (interface) interface->render(c);
    title_flow.draw_film_overlay();
    return;
  }
  if (content) {
    draw_screen_content();
    draw_screen_overlays();
    // Painted after the overlays so the toast lies above them.
    if (notices.toast_visible() && interface && interface->tip) interface->tip->paint();
  }
  title_flow.draw_film_overlay();
}

// ---------------------------------------------------------------- camp stage

void MainScene::draw_stage(bool camp_underlay, bool vignette) {
  const std::string& r = screen;
  // Screens opened from a battle keep its stage behind them; the party screen does so only while
  // the run is active. `camp_underlay` forces the camp, as the walk out and the black-out need.
  bool combat = !camp_underlay && (r == "battle" || r == "dungeon_result" ||
                                   (r == "member_records" && member_return_screen == "battle") ||
                                   (r == "help" && state<BooksScreenState>().book_parent == "battle") ||
                                   (r == "party" && member_return_screen == "battle" && model && model->run_active()));
  bool training_view = live_game && model && model->training_running() &&
                       (r == "training" || r == "party" || r == "equipment_pick");
  const bool result_view = r == "training_result";
  // The camera is settled before any layer is drawn: the training's own offset replaces the
  // camp's, and the result view's stored camera replaces both.
  double cam = camp_camera();
  if (training_view && model) cam = TrainingMotion::camera_offset(*model);
  if (result_view) cam = state<CampScreenState>().training_result_camera;
  Canvas& target = canvas_target();
  if (combat) {
    target.fill_rect(screen_rect(), BLACK);
    if (auto* battle = model ? dynamic_cast<BattleView*>(feature_view("Battle")) : nullptr) battle->draw_battle_stage();
  } else {
    struct Layer {
      const char* key;
      double x, factor, y, w, h;
      Color tint;
    };
    // Listed from back to front. `factor` is how far a layer shifts per unit of camera, and a size
    // of -1 keeps the texture's own.
    static constexpr Layer layers[] = {
        {"ground3_bg", -200, 0.5, -6, 1630, 1020, {0.1f, 0.1f, 0.1f, 1}},
        {"moon", 8, 0.7, 22, 213, 224, {0.5f, 0.5f, 0.5f, 1}},
        {"ground2_bg", -38, 1.2, 319, 1630, 330, {0.3f, 0.3f, 0.3f, 1}},
        {"ground6_bg", 177, 1.3, 312, 446, 324, {0.5f, 0.5f, 0.5f, 1}},
        {"ground4_bg", -297, 1.5, 574, 1727, 63, {0.6f, 0.6f, 0.6f, 1}},
        {"ground5_bg", -169, 1.4, 539, 1384, 93, {0.6f, 0.6f, 0.6f, 1}},
        {"ground8_bg", 427, 1.0, 404, 407, 420, {1.0f, 0.65f, 0.3f, 0.8f}},
        {"ground7_bg", 577, 1.0, 610, -1, -1, WHITE},
    };
    // At camera 100 the moon moves from 8 to -62 while ground2_bg moves from -38 to -158, which
    // gives the impression of depth.
    for (const Layer& l : layers) sprite(l.key, l.x - l.factor * cam, l.y, l.w, l.h, l.tint);
    // The fire, the figures, their effects and the door marker move within
    // this band; above and below it the camp stands still.
    mark_still_backdrop();
    add_moving_region(CAMP_MOVING_BAND);
    auto* camp = dynamic_cast<AdventureView*>(feature_view("Adventure"));
    if (camp) camp->draw_camp_fire(630 - cam, 627);
    if (arena_lobby && live_game && !title_flow.title_presentation() && r != "training") arena_lobby->paint_machine(cam);
    if (model) {
      // The training floor replaces the camp's figures. The result view draws neither group here.
      if (r == "training" || training_view) {
        if (auto* floor = dynamic_cast<TrainingView*>(feature_view("Training"))) {
          for (const Value& member : model->members) floor->draw_training_member(member, cam);
        }
      } else if (!result_view && camp) {
        camp->draw_camp_figures(camp_underlay, cam);
      }
    }
    // The ground follows the camera one to one and is painted after the figures, so it covers
    // whatever reaches below its upper edge.
    const double ground_x = (training_view || result_view ? -65 : -299) - cam;
    sprite("ground1_bg", ground_x, 627, 1630, 703);
    if (live_game && model && !title_flow.title_presentation()) {
      // During training the effects advance by the fraction of the current simulation step.
      // Picture and position get the same value, so they show the same instant.
      const double extra = model->training_running() ? get_real(model->training, "sim_fraction") : 0.0;
      for (const Value& object : get_array(model->auxiliary, "objects")) {
        const BattleVisuals::Picture picture = AuxiliaryEffects::picture(*model, object, extra);
        draw_visual_picture(picture, AuxiliaryEffects::canvas_point(*model, object, cam, extra));
      }
    }
    if (!camp_underlay && r != "training" && r != "title" && r != "item_targets" && !title_flow.startup.entry_running()) {
      Rect door = tavern_entry_rect();
      // The press offset shifts the drawn marker only; the rectangle from `tavern_entry_rect` is
      // unchanged.
      sprite("msg_1", door.x, door.y + 1.5 * ui_button_offset("enter_tavern"), door.w, door.h);
    }
    if (!camp_underlay && interface) {
      if (auto* mail = dynamic_cast<DispatchView*>(interface->view("Dispatch"))) mail->draw_mailbox();
    }
    // These screens point at the chosen member in the scene; a uid of 0 or below means nobody is
    // chosen.
    if ((r == "party" || r == "equipment_pick" || r == "item_targets") && selection.selected_actor_uid > 0 && model) {
      for (const Value& member : model->members) {
        if (get_int(member, "uid") == selection.selected_actor_uid) selection.draw_selection_arrow(selection.scene_member_point(member));
      }
    }
  }
  if (vignette) sprite("image_tag2", -25, -3, 800, 1334);
}

void MainScene::draw_visual_picture(const BattleVisuals::Picture& picture, Vec2 at) {
  const Color tint{static_cast<float>(picture.tint.r), static_cast<float>(picture.tint.g),
                   static_cast<float>(picture.tint.b), static_cast<float>(picture.tint.a)};
  // Written as a negated comparison, so an alpha that is not a number is skipped along with zero
  // and negative ones.
  if (!(tint.a > 0)) return;
  Canvas& target = canvas_target();
  if (picture.primitive == "rect") {
    // The square is built around the origin, so the transform carries it to `at`. Push and pop
    // must stay paired, or later drawing would be displaced.
    target.push_transform({at.x, at.y});
    draw_effect_primitive(target, {picture.width, picture.height}, tint, picture.rotation);
    target.pop_transform();
    return;
  }
  if (picture.image.empty()) return;
  const Texture* t = art.texture(std::string(picture.image));
  if (!t) return;
  // A size of zero or less falls back to the texture's own.
  const double w = picture.width > 0 ? picture.width : t->width();
  const double h = picture.height > 0 ? picture.height : t->height();
  SpriteOptions o;
  o.tint = tint;
  o.rotation = picture.rotation;
  o.flip_h = picture.facing < 0;
  o.flip_v = picture.flip_y < 0;
  o.blend = picture.blend_mode == 2 ? Blend::Additive : Blend::Normal;
  // `at` is the middle of the picture, hence the half sizes.
  target.draw_texture(*t, {at.x - w / 2, at.y - h / 2, w, h}, o);
}

Rect MainScene::tavern_entry_rect() const {
  double phase = std::fmod(elapsed, 2.0);
  // A two-part hop: the lift is 0 at phase 0, 15 at 0.5, 20 at 1 and 5 at 1.5. Both halves meet at
  // 20, so the marker does not jump at the switch.
  double lift = phase < 1 ? 20 * (1 - (1 - phase) * (1 - phase)) : 20 * (2 - phase) * (2 - phase);
  // The marker shifts 1.3 times as far as the camera, so code that places something at the door
  // should ask for this rectangle again after a camera move.
  return {535.5 - 1.3 * camp_camera(), 484.5 - lift, 69, 57};
}

std::string MainScene::camp_gold_line() const {
  if (!model) return "";
  int64_t language = get_int(model->settings, "language", 0);
  return TextFormat::localized(model->data(), language, "1_翻译文本表_Table", 1) + TextFormat::gold(model->gold) + "G";
}

// ---------------------------------------------------------------- primitives

void MainScene::sprite(const std::string& key, double x, double y, double width, double height, Color tint) {
  const Texture* t = art.texture(key);
  if (!t) return;
  if (width < 0) width = t->width();
  if (height < 0) height = t->height();
  // A set `sprite_canvas` takes precedence over the current target, for sprites alone; text and
  // panels do not look at it.
  Canvas& target = sprite_canvas ? *sprite_canvas : canvas_target();
  Rect rect{std::round(x), std::round(y), width, height};
  // On a tablet the vignette ignores the given rectangle and covers the whole screen, and tiled
  // layers are repeated sideways to fill the wider view.
  if (display_layout.tablet) {
    if (key == "image_tag2") {
      art.paint(target, key, screen_rect(), tint);
      return;
    }
    if (DisplayLayout::is_tiled_layer(key)) {
      for (const Rect& tile : display_layout.horizontal_tiles(rect)) art.paint(target, key, tile, tint);
      return;
    }
  }
  art.paint(target, key, rect, tint);
}

void MainScene::text(const std::string& value, double x, double center_y, int size, Color color, double width,
                     int alignment) {
  Canvas& target = canvas_target();
  FontMetrics& metrics = target.metrics();
  // Without a width the text may run to 24 short of the canvas's right edge: at x 100 that leaves
  // 626. The lower bound keeps the width positive when x lies beyond the edge.
  double fit_width = width > 0 ? width : std::max(1.0, W - x - 24);
  // Fitting can change both the size and the text, so everything below uses `fit` and not the
  // arguments.
  TextFormat::LineFit fit = TextFormat::layout(metrics, FontSlot::Ui, value, size, fit_width, 18);
  double baseline =
      std::round(center_y + (metrics.ascent(FontSlot::Ui, fit.size) - metrics.descent(FontSlot::Ui, fit.size)) / 2);
  double left = x;
  // Centring and right alignment need an explicit width; without one the text starts at x.
  if (width > 0 && alignment == ALIGN_CENTER) left = x + (width - fit.width) / 2;
  if (width > 0 && alignment == ALIGN_RIGHT) left = x + width - fit.width;
  target.draw_text(FontSlot::Ui, fit.size, {std::round(left), baseline}, fit.text, color);
}

void MainScene::text_button(const std::string& key, Rect rect, const std::string& value, int size, Color color) {
  // The offset is looked up while `rect` still equals the registered rectangle. Image and label
  // then move together.
  rect.y += press_offset_for(*this, rect, nullptr);
  sprite(key, rect.x, rect.y, rect.w, rect.h);
  std::vector<std::string> lines = split_lines(value);
  double n = static_cast<double>(lines.size());
  // On these two images the label is centred in what remains right of the first 70 units: a width
  // of 300 leaves 230.
  double inset = key == "btn_10_0" || key == "btn_11_0" ? 70 : 0;
  double center = rect.y + rect.h / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Spreads the lines evenly about the middle. Two lines at size 30 lie 17.5 above and 17.5
    // below it.
    double cy = center + (static_cast<double>(i) - (n - 1) / 2) * (size + 5);
    text(lines[i], rect.x + inset, cy, size, color, rect.w - inset, ALIGN_CENTER);
  }
}

void MainScene::nine_button(Rect rect, const std::string& value, int size, Color color, Color tint) {
  const HitTarget* control = nullptr;
  double offset = press_offset_for(*this, rect, &control);
  double label_offset = 0;
  // Such a control keeps its frame still while pressed and lowers the label alone; others move as
  // a whole.
  if (control && control->options.label_sinks_only) {
    label_offset = offset;
  } else {
    rect.y += offset;
  }
  if (const Texture* t = art.texture("btn_9px")) {
    canvas_target().draw_nine_slice(*t, rect, Margins{9, 9, 9, 9}, {}, tint);
  }
  // The label keeps clear of the 9-unit border on both sides and is drawn even when the frame's
  // texture is absent.
  text(value, rect.x + 9, rect.y + rect.h / 2 + label_offset, size, color, rect.w - 18, ALIGN_CENTER);
}

void MainScene::nine_panel(const std::string& key, Rect rect, int margin, Color tint) {
  // The margin of a key's first use stays with it.
  auto [it, added] = content_styles.emplace(key, margin);
  (void)added;
  const Texture* t = art.texture(key);
  if (!t) return;
  // A key first used with margin 12 and later with 20 is still drawn with 12. The margin is
  // recorded even if the texture was not found.
  int m = it->second;
  canvas_target().draw_nine_slice(*t, rect, Margins{m, m, m, m}, {}, tint);
}

std::vector<std::string> MainScene::wrap_lines(const std::string& value, int size, double width) {
  FontMetrics& metrics = canvas_target().metrics();
  std::vector<std::string> out;
  for (const std::string& paragraph : split_lines(value)) {
    std::string line;
    // Cuts are made at character boundaries, so a multi-byte character is never split. Lines may
    // break between any two characters, not just at spaces.
    std::vector<size_t> starts = utf8::boundaries(paragraph);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
      std::string ch = paragraph.substr(starts[i], starts[i + 1] - starts[i]);
      // The test for an empty line lets a character wider than `width` stand on a line of its own
      // instead of pushing out an empty line before it.
      if (!line.empty() && metrics.text_width(FontSlot::Ui, size, line + ch) > width) {
        out.push_back(line);
        line.clear();
      }
      line += ch;
    }
    // Also runs for an empty paragraph, which keeps blank lines in the result.
    out.push_back(line);
  }
  return out;
}

std::string MainScene::signed_display(double value, int64_t decimals) const {
  std::string text = TextFormat::number(value, decimals);
  // Zero counts as positive and is shown with a plus; a negative value brings its own sign.
  if (value >= 0) text.insert(0, 1, '+');
  return text;
}

std::string MainScene::source_amount(double amount) const { return TextFormat::source_amount(amount); }

}  // namespace tovel

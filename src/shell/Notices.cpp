// Toasts, the numbered-notice banner, item notices and the dark cover of
// the walk between camp and tavern.
#include <algorithm>

#include "heroes/Gear.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/SceneNotices.hpp"
#include "shell/TipBanner.hpp"

namespace tovel {

namespace {

// The empty string counts as blank too, because all_of is true over no characters, so notify drops
// it along with text that is only whitespace.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// ---------------------------------------------------------------- the scene's entry points

void MainScene::notify(const std::string& text, double duration, bool immediate) {
  notices.notify(text, duration, immediate);
}

void MainScene::show_source_notice(int64_t id, const Value& values, bool play_audio) {
  notices.show_source_notice(id, values, play_audio);
}

void MainScene::show_source_banner(int64_t id, const Value& values, bool play_audio) {
  notices.show_source_banner(id, values, play_audio);
}

// ---------------------------------------------------------------- toasts

void SceneNotices::notify(const std::string& value, double duration, bool immediate) {
  if (blank(value)) return;
  std::string text = value;
  // Only the live game with a model maps an error to its numbered notice; elsewhere the caller's
  // text and duration are queued unchanged.
  if (scene_.live_game && scene_.model) {
    RuntimeState& model = *scene_.model;
    // Compares the raw value, not text, since text may be replaced by the rendered notice just
    // below.
    if (value == model.last_error) scene_.reported_error = value;
    if (int64_t id = Messages::error_notice(value); id != 0) {
      std::string rendered = Messages::render(model, id);
      if (!rendered.empty()) {
        text = rendered;
        // A rendered notice brings its own duration, which replaces the one the caller passed.
        duration = Messages::duration(model, id);
        play_notice_sound(id);
      } else {
        // A notice switched off or needing values: the plain error still shows.
        duration = 3.0;
      }
    }
  }
  queue_toast(text, duration, immediate);
}

// The queue holds waiting toasts only; the one on show lives in toast and is not compared, so its
// text can be queued again. A waiting duplicate makes an ordinary call return, while an immediate
// call removes the old copy and puts the text at the front. The loop must stop after the erase,
// because that invalidates the iterator.
void SceneNotices::queue_toast(const std::string& text, double duration, bool immediate) {
  // A refused tap repeated while its text still waits adds no second copy.
  for (auto it = toast_queue.begin(); it != toast_queue.end(); ++it) {
    if (get_text(*it, "text") != text) continue;
    if (!immediate) return;
    toast_queue.erase(it);
    break;
  }
  Value entry{{"text", text}, {"duration", duration}};
  if (immediate) {
    toast_queue.insert(toast_queue.begin(), std::move(entry));
    // Ends the toast on show, so the advance below replaces it at once. If toasts are held back
    // just then, the new entry waits at the front.
    toast_left = 0;
  } else {
    toast_queue.push_back(std::move(entry));
  }
  // A zero step starts the next toast without ageing anything, and leaves the banner alone.
  if (toast_left <= 0) advance_toasts(0);
  scene_.invalidate_ui();
}

void SceneNotices::show_source_notice(int64_t id, const Value& values, bool play_audio) {
  if (!scene_.model) return;
  std::string text = Messages::render(*scene_.model, id, values);
  if (text.empty()) return;
  // The sound belongs to the request, not to the display: it plays before the toast gets its turn,
  // and even when queue_toast drops the text as a duplicate.
  if (play_audio) play_notice_sound(id);
  // Queued as it is: a notice whose text is itself a mapped error (26,
  // "金币不足") must not be mapped, and sound, a second time.
  queue_toast(text, Messages::duration(*scene_.model, id));
}

void SceneNotices::show_source_banner(int64_t id, const Value& values, bool play_audio) {
  if (!scene_.model) return;
  std::string text = Messages::render(*scene_.model, id, values);
  if (text.empty()) return;
  // There is one banner slot and no queue, so a new banner replaces the current one and starts
  // again at age zero.
  source_banner = Value{{"text", text}, {"age", 0.0}, {"duration", Messages::duration(*scene_.model, id)}};
  if (play_audio) play_notice_sound(id);
  scene_.invalidate_ui();
}

void SceneNotices::play_notice_sound(int64_t id) {
  Value cue{{"kind", "notification_sound"}, {"id", id}};
  // The cue is logged even when there is no audio or no model to play it with.
  scene_.audio.ui_sound_log.push_back(cue);
  if (scene_.audio.game_audio && scene_.model) scene_.audio.game_audio->receive(*scene_.model, cue);
}

// Tells whether toasts may show and age now. A dialog blocks them unless its action is one of
// three, and those three must still pass the checks on film, screen and transitions below.
bool SceneNotices::toast_allowed() const {
  const MainScene& s = scene_;
  if (s.modal_open()) {
    const std::string action = get_text(s.modal, "action");
    if (action != "quest_start" && action != "rune_delete" && action != "equipment_manage") return false;
  }
  // On the title, toasts wait only for the film: the intro, the opening
  // line, the credits and the entry slide. A title at rest shows them (a
  // refused start, a failed save).
  const bool film = s.title_flow.startup.intro_running() || s.title_flow.startup.opening_line_showing() || s.title_flow.startup.credits_showing() ||
                    s.title_flow.startup.entry_running();
  return !film && s.screen != "letters" && !s.history_reading_view() && !s.tavern_passage.active() &&
         s.renovation_age < 0 && !s.battle_transition_active();
}

// A held toast keeps its toast_left, so it comes back with the time it had once toast_allowed is
// true again.
bool SceneNotices::toast_visible() const { return toast_left > 0 && toast_allowed(); }

int SceneNotices::toast_lane() const {
  if (source_banner.is_object() && !source_banner.empty()) return 1;
  return scene_.screen == "dungeon_result" ? 1 : 0;
}

void SceneNotices::advance_toasts(double delta) {
  // While toasts are held back nothing in this block moves: neither age, time left nor queue.
  if (toast_allowed()) {
    if (toast_left > 0) {
      // The duration counts from the end of the rise.
      double rise_left = std::max(0.0, TipBanner::RISE_TIME - toast_age);
      toast_age = std::min(TipBanner::RISE_TIME, toast_age + delta);
      // Only the part of the step beyond the rise is charged. With 0.1 s of rise left and a step
      // of 0.25 s, the age stops at RISE_TIME and 0.15 s comes off toast_left.
      toast_left = std::max(0.0, toast_left - std::max(0.0, delta - rise_left));
    }
    // Also reached in the step that used up the last toast, so its successor starts without an
    // idle frame. Time left over from that step is not passed on.
    if (toast_left <= 0) {
      toast.clear();
      if (!toast_queue.empty()) {
        // Copied, not referenced, because the erase on the next line would leave a reference to
        // the wrong element or to none.
        Value next = toast_queue[0];
        toast_queue.erase(toast_queue.begin());
        toast = get_text(next, "text");
        toast_left = get_real(next, "duration", 3.0);
        toast_age = 0;
      }
    }
  }
  // Outside the toast_allowed check, so the banner runs out even while toasts are held.
  if (delta > 0) advance_source_banner(delta);
}

// ---------------------------------------------------------------- banner

void SceneNotices::advance_source_banner(double delta) {
  if (!source_banner.is_object() || source_banner.empty()) return;
  double age = get_real(source_banner, "age") + delta;
  // As with toasts, the duration counts from the end of the rise. An empty object then marks the
  // slot as free, which is what toast_lane and the drawing test for.
  if (age >= TipBanner::RISE_TIME + get_real(source_banner, "duration")) {
    source_banner = Value::object();
    scene_.invalidate_ui();
    return;
  }
  source_banner["age"] = age;
}

void SceneNotices::draw_source_banner() {
  if (!source_banner.is_object() || source_banner.empty()) return;
  draw_notice_banner(get_text(source_banner, "text"), get_real(source_banner, "age"));
}

void SceneNotices::draw_notice_banner(const std::string& value, double age) {
  if (scene_.interface && scene_.interface->tip) scene_.interface->tip->paint_banner(value, age, 0);
}

// ---------------------------------------------------------------- item notices

void SceneNotices::queue_item_notice(int64_t item_id) {
  // A negative age is a waiting time. If the spacing were 0.5 and the last notice stood at 0.2,
  // the new one would start at -0.3 and another queued right after it at -0.8. A last notice
  // already past the spacing gives 0, an immediate start.
  double age = item_notices.empty() ? 0.0 : std::min(0.0, get_real(item_notices.back(), "age") - ITEM_NOTICE_SPACING);
  // A notice queued while notices are hidden stays unstarted even at age 0, so its sound waits
  // until advance_item_notices runs with them visible.
  bool started = age == 0.0 && item_notices_visible();
  item_notices.push_back(Value{{"item_id", item_id}, {"age", age}, {"started", started}});
  if (started) play_item_notice();
}

bool SceneNotices::item_notices_visible() const {
  const MainScene& s = scene_;
  return s.screen != "title" && s.regular_feature_visible() && !s.battle_transition_active() &&
         !s.tavern_passage.active() && s.renovation_age < 0;
}

void SceneNotices::play_item_notice() {
  Value cue{{"kind", "sound_node"}, {"source", "A066-B00002"}};
  scene_.audio.ui_sound_log.push_back(cue);
  if (scene_.audio.game_audio && scene_.model) scene_.audio.game_audio->receive(*scene_.model, cue);
}

void SceneNotices::advance_item_notices(double delta) {
  // Hidden notices freeze as a group, which keeps their spacing.
  if (item_notices.empty() || !item_notices_visible()) return;
  for (Value& notice : item_notices) {
    double age = get_real(notice, "age") + delta;
    notice["age"] = age;
    // The started flag limits each notice to one sound, played when its age reaches zero.
    if (age >= 0 && !get_bool(notice, "started")) {
      notice["started"] = true;
      play_item_notice();
    }
  }
  // Checking the front is enough: all notices age by the same step, and a later one starts behind
  // the one before it.
  while (!item_notices.empty() && get_real(item_notices[0], "age") >= ITEM_NOTICE_DURATION) {
    item_notices.erase(item_notices.begin());
  }
}

std::string SceneNotices::item_notice_name(int64_t item_id) const {
  if (!scene_.model) return "";
  // Notices carry an id one lower than template_name takes, so item_id 4 looks up 5.
  return Gear::template_name(*scene_.model, item_id + 1);
}

void SceneNotices::draw_item_notices() {
  Rect safe = scene_.safe_screen_rect();
  for (const Value& notice : item_notices) {
    double age = get_real(notice, "age");
    if (age < 0) continue;
    // t falls from 1 to 0, so the rise is quick at first and slows to a stop. At half the duration
    // t is 0.5 and the rise is 390 of 520; y travels from safe.y + 574 to safe.y + 54.
    double t = 1 - age / ITEM_NOTICE_DURATION;
    double rise = 520 * (1 - t * t);
    double y = safe.y + 574 - rise;
    double x = safe.x + 22.5;
    scene_.sprite("notebg_1", x, y - 25, 261, 50);
    scene_.text(item_notice_name(get_int(notice, "item_id")), x + 8, y, 28, palette::INK, 245, MainScene::ALIGN_CENTER);
  }
}

// ---------------------------------------------------------------- passage cover

void SceneNotices::draw_tavern_passage_overlay() {
  MainScene& s = scene_;
  const TavernPassage& passage = s.tavern_passage;
  if (!passage.active()) return;
  // Filled before the caption is drawn, so the caption stays readable on top of the darkness.
  s.canvas_target().fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(passage.darkness())));
  if (passage.caption_visible() && s.model) {
    int64_t language = get_int(s.model->settings, "language", 0);
    std::string caption = TextFormat::localized(s.model->data(), language, "1_翻译文本表_Table", 64);
    s.text(caption, 0, 617 - passage.caption_shift, 32, palette::INK, MainScene::W, MainScene::ALIGN_CENTER);
  }
}

}  // namespace tovel

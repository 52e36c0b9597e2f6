// Toasts, the numbered-notice banner, item notices and the dark cover of
// the walk between camp and tavern.
#include <algorithm>

#include "heroes/Gear.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"
#include "shell/TipBanner.hpp"

namespace tovel {

namespace {

bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// ---------------------------------------------------------------- toasts

void MainScene::notify(const std::string& value, double duration, bool immediate) {
  if (blank(value)) return;
  std::string text = value;
  if (live_game && model) {
    if (value == model->last_error) reported_error = value;
    if (int64_t id = Messages::error_notice(value); id != 0) {
      std::string rendered = Messages::render(*model, id);
      if (!rendered.empty()) {
        text = rendered;
        duration = Messages::duration(*model, id);
        play_notice_sound(id);
      } else {
        // A notice switched off or needing values: the plain error still shows.
        duration = 3.0;
      }
    }
  }
  queue_toast(text, duration, immediate);
}

void MainScene::queue_toast(const std::string& text, double duration, bool immediate) {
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
    toast_left = 0;
  } else {
    toast_queue.push_back(std::move(entry));
  }
  if (toast_left <= 0) advance_toasts(0);
  invalidate_ui();
}

void MainScene::show_source_notice(int64_t id, const Value& values, bool play_audio) {
  if (!model) return;
  std::string text = Messages::render(*model, id, values);
  if (text.empty()) return;
  if (play_audio) play_notice_sound(id);
  // Queued as it is: a notice whose text is itself a mapped error (26,
  // "金币不足") must not be mapped, and sound, a second time.
  queue_toast(text, Messages::duration(*model, id));
}

void MainScene::show_source_banner(int64_t id, const Value& values, bool play_audio) {
  if (!model) return;
  std::string text = Messages::render(*model, id, values);
  if (text.empty()) return;
  source_banner = Value{{"text", text}, {"age", 0.0}, {"duration", Messages::duration(*model, id)}};
  if (play_audio) play_notice_sound(id);
  invalidate_ui();
}

void MainScene::play_notice_sound(int64_t id) {
  Value cue{{"kind", "notification_sound"}, {"id", id}};
  ui_sound_log.push_back(cue);
  if (game_audio && model) game_audio->receive(*model, cue);
}

bool MainScene::toast_allowed() const {
  if (modal_open()) {
    const std::string action = get_text(modal, "action");
    if (action != "quest_start" && action != "rune_delete" && action != "equipment_manage") return false;
  }
  // On the title, toasts wait only for the film: the intro, the opening
  // line, the credits and the entry slide. A title at rest shows them (a
  // refused start, a failed save).
  const bool film = title_flow.startup.intro_running() || title_flow.startup.opening_line_showing() || title_flow.startup.credits_showing() ||
                    title_flow.startup.entry_running();
  return !film && screen != "letters" && !history_reading_view() && !tavern_passage.active() &&
         renovation_age < 0 && !battle_transition_active();
}

bool MainScene::toast_visible() const { return toast_left > 0 && toast_allowed(); }

int MainScene::toast_lane() const {
  if (source_banner.is_object() && !source_banner.empty()) return 1;
  return screen == "dungeon_result" ? 1 : 0;
}

void MainScene::advance_toasts(double delta) {
  if (toast_allowed()) {
    if (toast_left > 0) {
      // The duration counts from the end of the rise.
      double rise_left = std::max(0.0, TipBanner::RISE_TIME - toast_age);
      toast_age = std::min(TipBanner::RISE_TIME, toast_age + delta);
      toast_left = std::max(0.0, toast_left - std::max(0.0, delta - rise_left));
    }
    if (toast_left <= 0) {
      toast.clear();
      if (!toast_queue.empty()) {
        Value next = toast_queue[0];
        toast_queue.erase(toast_queue.begin());
        toast = get_text(next, "text");
        toast_left = get_real(next, "duration", 3.0);
        toast_age = 0;
      }
    }
  }
  if (delta > 0) advance_source_banner(delta);
}

// ---------------------------------------------------------------- banner

void MainScene::advance_source_banner(double delta) {
  if (!source_banner.is_object() || source_banner.empty()) return;
  double age = get_real(source_banner, "age") + delta;
  if (age >= TipBanner::RISE_TIME + get_real(source_banner, "duration")) {
    source_banner = Value::object();
    invalidate_ui();
    return;
  }
  source_banner["age"] = age;
}

void MainScene::draw_source_banner() {
  if (!source_banner.is_object() || source_banner.empty()) return;
  draw_notice_banner(get_text(source_banner, "text"), get_real(source_banner, "age"));
}

void MainScene::draw_notice_banner(const std::string& value, double age) {
  if (interface && interface->tip) interface->tip->paint_banner(value, age, 0);
}

// ---------------------------------------------------------------- item notices

void MainScene::queue_item_notice(int64_t item_id) {
  double age = item_notices.empty() ? 0.0 : std::min(0.0, get_real(item_notices.back(), "age") - ITEM_NOTICE_SPACING);
  bool started = age == 0.0 && item_notices_visible();
  item_notices.push_back(Value{{"item_id", item_id}, {"age", age}, {"started", started}});
  if (started) play_item_notice();
}

bool MainScene::item_notices_visible() const {
  return screen != "title" && regular_feature_visible() && !battle_transition_active() && !tavern_passage.active() &&
         renovation_age < 0;
}

void MainScene::play_item_notice() {
  Value cue{{"kind", "sound_node"}, {"source", "A066-B00002"}};
  ui_sound_log.push_back(cue);
  if (game_audio && model) game_audio->receive(*model, cue);
}

void MainScene::advance_item_notices(double delta) {
  if (item_notices.empty() || !item_notices_visible()) return;
  for (Value& notice : item_notices) {
    double age = get_real(notice, "age") + delta;
    notice["age"] = age;
    if (age >= 0 && !get_bool(notice, "started")) {
      notice["started"] = true;
      play_item_notice();
    }
  }
  while (!item_notices.empty() && get_real(item_notices[0], "age") >= ITEM_NOTICE_DURATION) {
    item_notices.erase(item_notices.begin());
  }
}

std::string MainScene::item_notice_name(int64_t item_id) const {
  if (!model) return "";
  return Gear::template_name(*model, item_id + 1);
}

void MainScene::draw_item_notices() {
  Rect safe = safe_screen_rect();
  for (const Value& notice : item_notices) {
    double age = get_real(notice, "age");
    if (age < 0) continue;
    double t = 1 - age / ITEM_NOTICE_DURATION;
    double rise = 520 * (1 - t * t);
    double y = safe.y + 574 - rise;
    double x = safe.x + 22.5;
    sprite("notebg_1", x, y - 25, 261, 50);
    text(item_notice_name(get_int(notice, "item_id")), x + 8, y, 28, palette::INK, 245, ALIGN_CENTER);
  }
}

// ---------------------------------------------------------------- passage cover

void MainScene::draw_tavern_passage_overlay() {
  if (!tavern_passage.active()) return;
  canvas_target().fill_rect(screen_rect(), BLACK.with_alpha(static_cast<float>(tavern_passage.darkness())));
  if (tavern_passage.caption_visible() && model) {
    int64_t language = get_int(model->settings, "language", 0);
    std::string caption = TextFormat::localized(model->data(), language, "1_翻译文本表_Table", 64);
    text(caption, 0, 617 - tavern_passage.caption_shift, 32, palette::INK, W, ALIGN_CENTER);
  }
}

}  // namespace tovel

// The main scene's start-up timeline glue, the title's start and the store
// login gate: privacy consent, login results and the community button.
#include <algorithm>
#include <cmath>

#include "world/WorldTime.hpp"
#include "camp/QuestDayClock.hpp"
#include "arena/views/ArenaLobbyView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "platform/Files.hpp"
#include "camp/views/DispatchView.hpp"
#include "shell/Interface.hpp"
#include "shell/MainScene.hpp"

#include "heroes/Progression.hpp"
#include "shell/TitleView.hpp"

namespace tovel {

namespace {

// What a held start-up error still shows once the player acts.
constexpr double STARTUP_ERROR_SECONDS = 3.0;
constexpr const char* PRIVACY_MISSING = "隐私政策未加载，请重新安装游戏。";
constexpr const char* PRIVACY_NOT_SAVED = "无法保存隐私选择，请重试。";
constexpr Color OPENING_LINE_COLOR{1.0f, 0.72941178f, 0.0f, 1.0f};

std::string trimmed(const std::string& s) {
  const char* space = " \t\r\n";
  size_t a = s.find_first_not_of(space);
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(space);
  return s.substr(a, b - a + 1);
}

// The policy as the dialog shows it: no heading marks, no angle brackets,
// and without the document's own title line.
std::string privacy_dialog_text(const std::string& markdown) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= markdown.size()) {
    size_t end = markdown.find('\n', start);
    std::string line = markdown.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("## ", 0) == 0) line.erase(0, 3);
    line.erase(std::remove_if(line.begin(), line.end(), [](char ch) { return ch == '<' || ch == '>'; }), line.end());
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (i > 1) out += '\n';
    out += lines[i];
  }
  return trimmed(out);
}

}  // namespace

// ---------------------------------------------------------------- timeline

void MainScene::advance_startup(double delta) {
  // The timeline waits while the store is busy or the privacy dialog is up.
  if (tap_service.busy || get_text(modal, "action") == "privacy") return;
  bool was_entering = startup.entering;
  bool changed = startup.step(delta, !services_.display->is_android());
  if (tap_service.mobile && screen == "title" && !privacy_auto_checked && startup.accepts_touch() &&
      !startup.credits_showing()) {
    privacy_auto_checked = true;
    if (!tap_service.has_privacy_consent()) open_privacy_policy();
  }
  if (!changed) return;
  if (was_entering) {
    // The slide has ended: the camp camera rests and the pending save goes out.
    scene_camera.manual = true;
    scene_camera.x = SourceStartup::CAMP_ORIGIN;
    if (live_game && model && !model->read_only && !runtime_test && !model->checkpoint_if_pending()) {
      notify(model->last_error.empty() ? model->store->error() : model->last_error, 3.0);
    }
  }
  rebuild();
  update_film_overlay();
}

void MainScene::show_startup_error() {
  if (startup_error.empty() || !model) return;
  if (screen != "title") {
    startup_error.clear();
    return;
  }
  // It waits for the film like any toast, then is held up, not timed out.
  if (!toast_allowed()) return;
  if (toast != startup_error) queue_toast(startup_error, STARTUP_ERROR_SECONDS, true);
  toast_left = std::max(toast_left, STARTUP_ERROR_SECONDS);
}

void MainScene::update_film_overlay(double delta) {
  film_state.configure(screen == "title" && !startup.intro_running() && !startup.entry_running());
  film_state.advance(delta);
  film_state.in_scene = true;
}

bool MainScene::film_overlay_visible() const {
  return film_state.active && model && get_bool(model->settings, "scratches", true);
}

void MainScene::draw_intro_picture() {
  SourceStartup::Picture p = startup.intro_picture();
  sprite(p.image, p.rect.x, p.rect.y, p.rect.w, p.rect.h, WHITE.with_alpha(static_cast<float>(p.alpha)));
}

void MainScene::draw_opening_line() {
  if (!model) return;
  const Value& line = model->cell("1_翻译文本表_Table", 1, 37);
  std::string value = line.is_string() ? line.get<std::string>() : "";
  text(value, 0, 634 - startup.opening_shift, 30, OPENING_LINE_COLOR, W, ALIGN_CENTER);
}

void MainScene::draw_entry_frame() {
  double age = startup.enter_age;
  if (age >= 2.0) {
    double left = 3.0 - age;
    double dx = -750 * left * left;
    sprite("info_bg1", dx, 681);
    text(camp_gold_line(), 95 + dx, 736, 36);
    draw_navigation(140 * left * left, "adventure");
  }
  canvas_target().fill_rect(screen_rect(), BLACK.with_alpha(static_cast<float>(startup.darkness())));
  SourceStartup::Logo logo = startup.logo();
  if (logo.alpha > 0) {
    sprite("logo_2", logo.rect.x, logo.rect.y, logo.rect.w, logo.rect.h, WHITE.with_alpha(static_cast<float>(logo.alpha)));
  }
}

void MainScene::draw_film_overlay() {
  if (!film_overlay_visible()) return;
  const Texture* t = art.texture(film_state.image());
  if (!t || t->width() <= 0 || t->height() <= 0) return;
  SpriteOptions options;
  options.tint = WHITE.with_alpha(static_cast<float>(SourceFilm::OPACITY));
  options.blend = Blend::Additive;
  Canvas& c = *services_.canvas;
  double w = t->width(), h = t->height();
  if (!display_layout.tablet) {
    c.draw_texture(*t, {0, 0, w, h}, options);
    return;
  }
  // Tablets repeat the frame over the whole visible screen.
  Rect area = screen_rect();
  for (double y = area.y; y < area.bottom(); y += h) {
    for (double x = area.x; x < area.right(); x += w) c.draw_texture(*t, {x, y, w, h}, options);
  }
}

void MainScene::draw_title_credits() {
  if (auto* view = feature_view("Title")) {
    if (auto* title = dynamic_cast<TitleView*>(view)) title->draw_title_credits();
  }
}

// ---------------------------------------------------------------- start

void MainScene::play_title_event(int64_t id) {
  title_audio_events.push_back(id);
  if (game_audio && model) game_audio->event(id);
}

void MainScene::request_start(bool from_button) {
  if (!model || screen != "title" || !startup.accepts_touch()) return;
  if (model->read_only) {
    notify(model->last_error.empty() ? model->store->error() : model->last_error, 3.0);
    return;
  }
  if (startup.credits_showing()) {
    // The start control's own press cue already sounds the figure cue.
    if (!from_button) play_title_event(ui_cue::FIGURE);
    startup.close_credits();
    rebuild();
    invalidate_ui();
    return;
  }
  if (!tap_service.mobile) finish_title_start();
}

void MainScene::finish_title_start() {
  if (screen != "title" || !model) return;
  if (tap_service.mobile && !tap_service.authenticated) return;
  std::string destination = tap_resume_screen.empty() ? "adventure" : tap_resume_screen;
  if (live_game) {
    offline_presented = destination != "adventure" || !WorldTime::has_offline_mail(*model);
    tap_resume_screen.clear();
  }
  if (startup.enabled && destination == "adventure") {
    startup.begin_enter(CAMP_CAMERA_ORIGIN + camp_camera());
    play_title_event(ui_cue::ENTER);
  } else {
    startup.enabled = false;
    startup.intro = false;
    startup.entering = false;
  }
  go(destination);
}

// ---------------------------------------------------------------- login gate

void MainScene::gate_startup_screen() {
  if (tap_service.mobile && !tap_service.authenticated && screen != "title") {
    tap_resume_screen = screen;
    screen = "title";
  }
}

void MainScene::start_quest_day_clock() {
  // One clock for the scene's life: a second login must not start another.
  if (quest_day_clock || !model) return;
  quest_day_clock_started = true;
  // A confirmed day renews the commission board.
  auto refresh = [](RuntimeState& m, int64_t now, int offset) { return Progression::refresh_quests(m, now, offset); };
  quest_day_clock = std::make_unique<QuestDayClock>(services_.http, *services_.clock,
                                                    services_.quest_time_endpoint, refresh);
  quest_day_clock->setup(*model);
}

bool MainScene::tap_title_controls_visible() const {
  return tap_service.mobile && screen == "title" && startup.accepts_touch() && !startup.credits_showing();
}

bool MainScene::tap_community_visible() const {
  static const std::vector<std::string> hidden = {"codex", "help", "statistics", "letters", "training",
                                                  "training_result"};
  if (!tap_service.mobile || !tap_service.authenticated || tap_service.community_open) return false;
  if (camera_context() != "camp" || (arena_lobby && arena_lobby->active()) || title_presentation()) return false;
  if (tavern_passage.active() || battle_transition_active() || renovation_age >= 0) return false;
  if (std::find(hidden.begin(), hidden.end(), screen) != hidden.end()) return false;
  return !history_reading_view();
}

Rect MainScene::tap_community_rect() const {
  Rect safe = safe_screen_rect();
  return {safe.right() - 128, safe.y + 16, 112, 112};
}

void MainScene::open_tap_community() {
  if (tap_community_visible() && !modal_open()) tap_service.open_community();
}

void MainScene::tap_community_changed(bool open) {
  (void)open;
  cancel_ui_pointer();
  pointer.ui_touches = Value::object();
  if (game_audio) game_audio->set_suspended(suspended || tap_service.community_open);
  rebuild();
  invalidate_ui();
}

void MainScene::sync_camp_version() {
  version_visible = tap_community_visible();
  // Dimmed to a quarter over the achievement book.
  version_brightness = screen == "achievements" ? 0.25 : 1.0;
}

void MainScene::draw_tap_controls() {
  if (tap_community_visible()) {
    Rect r = tap_community_rect();
    sprite("community_tap", r.x + 8, r.y + 8, 96, 96);
  }
  if (!tap_title_controls_visible()) return;
  const Rect& login = TitleView::TAP_TITLE_LOGIN;
  if (tap_service.account_restricted) {
    text_button("btn_9px", login, "切换账户");
  } else if (model && model->read_only && tap_service.authenticated) {
    nine_button(login, "恢复云存档", 28);
  } else {
    sprite("login_taptap", login.x, login.y, login.w, login.h);
  }
  const Rect& privacy = TitleView::TAP_TITLE_PRIVACY;
  const std::string link = "查看隐私政策";
  text(link, privacy.x, privacy.y + privacy.h / 2, 28, palette::INK, privacy.w, ALIGN_CENTER);
  double width = canvas_target().metrics().text_width(FontSlot::Ui, 28, link);
  double cy = privacy.y + privacy.h / 2 + 16;
  canvas_target().fill_rect({std::round(privacy.x + (privacy.w - width) / 2), cy, width, 1}, palette::INK);
  if (!tap_login_message.empty()) text(tap_login_message, 70, 1243, 24, palette::INK, 610, ALIGN_CENTER);
}

void MainScene::request_tap_login() {
  if (screen != "title" || modal_open() || !startup.accepts_touch() || tap_service.busy) return;
  if (!tap_service.has_privacy_consent()) {
    open_privacy_policy();
  } else if (tap_service.account_restricted) {
    tap_login_message = "正在退出当前账号…";
    tap_service.switch_account();
  } else if (model && model->read_only && tap_service.authenticated) {
    open_cloud_backup();
  } else {
    tap_login_message = "正在登录 TapTap…";
    tap_service.login(display_layout.tablet);
  }
  rebuild();
  invalidate_ui();
}

void MainScene::tap_login_finished(bool success, const std::string& message) {
  tap_login_message = success ? "" : message;
  if (success) {
    if (model && model->read_only) {
      open_cloud_backup();
      return;
    }
    if (live_game && tap_service.mobile) start_quest_day_clock();
    if (screen != "title") return;
    finish_title_start();
    sync_tap_achievements();
    return;
  }
  if (arena_lobby) arena_lobby->interrupt();
  if (screen != "title") {
    // The platform ended the login during play: back behind the title, and
    // the same screen again after the next login.
    tap_resume_screen = screen;
    go("title");
    if (screen != "title") {
      gate_startup_screen();
      modal = Value::object();
      startup.reopen_title();
      sync_scene_camera();
    }
    if (!startup.enabled) startup.reopen_title();
    startup.close_credits();
    startup.title_age = SourceStartup::START_TOUCH_DELAY;
    update_film_overlay();
  }
  rebuild();
  invalidate_ui();
}

void MainScene::open_privacy_policy() {
  Files& files = *services_.files;
  auto markdown = files.read(files.data_path(PRIVACY_POLICY));
  std::string body = markdown ? privacy_dialog_text(*markdown) : "";
  if (!markdown || trimmed(*markdown).empty()) {
    notify(PRIVACY_MISSING, 3.0);
    return;
  }
  show_dialog("隐私政策", body, "privacy");
  rebuild();
  invalidate_ui();
}

void MainScene::accept_game_privacy() {
  if (!tap_service.accept_privacy()) {
    notify(PRIVACY_NOT_SAVED, 3.0);
    return;
  }
  close_modal();
}

void MainScene::refuse_game_privacy() {
  if (!tap_service.has_privacy_consent() || tap_service.revoke_privacy()) {
    if (services_.quit) services_.quit(0);
    return;
  }
  notify(PRIVACY_NOT_SAVED, 3.0);
}

void MainScene::open_cloud_backup() { cloud_save.open(); }

void MainScene::sync_tap_achievements() {
  if (!live_game || !model || model->read_only) return;
  tap_service.catalogue = &model->data().achievements();
  tap_service.sync_achievements(model->published_achievements, model->published_achievement_steps);
}

void MainScene::sync_tap_score() {
  if (!live_game || !model || model->read_only || model->run_active() || state<MixerScreenState>().mixer_gold_pressed) return;
  tap_service.sync_scores(model->published_leaderboard_scores);
}

void MainScene::open_tap_leaderboard() {
  if (!tap_service.ready()) return tap_service.open_leaderboard();
  sync_tap_score();
  show_dialog("排行榜", "", "leaderboard_picker");
  rebuild();
  invalidate_ui();
}

void MainScene::show_tap_leaderboard(const std::string& chosen) {
  // Closing the picker drops the control whose action holds `chosen`.
  const std::string key = chosen;
  close_modal();
  sync_tap_score();
  tap_service.open_leaderboard(key);
}

void MainScene::open_tap_achievements() { tap_service.open_achievements(); }

void MainScene::submit_battle_likes(int64_t count) {
  if (live_game && model && !model->read_only) tap_service.submit_battle_likes(count);
}

void MainScene::after_frame() {
  if (interface) {
    if (auto* mail = dynamic_cast<DispatchView*>(interface->view("Dispatch"))) mail->mark_letter_read();
  }
  if (self_test) self_test->frame_done();
}

}  // namespace tovel

// The title's companion: the start-up timeline glue, the title's start and
// the store login gate (privacy consent, login results and the community
// button); and the scene's own start from the title.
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
#include "shell/TitleFlow.hpp"
#include "shell/TitleView.hpp"

namespace tovel {

namespace {

// What a held start-up error still shows once the player acts.
constexpr double STARTUP_ERROR_SECONDS = 3.0;
constexpr const char* PRIVACY_MISSING = "隐私政策未加载，请重新安装游戏。";
constexpr const char* PRIVACY_NOT_SAVED = "无法保存隐私选择，请重试。";
constexpr Color OPENING_LINE_COLOR{1.0f, 0.72941178f, 0.0f, 1.0f};

// Returns an empty string for blank input. Both ends are inclusive, hence the +1: in "  ab " the
// first hit is 2 and the last is 3, giving length 2.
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
  // The `<=` lets text that ends in a newline yield one last empty line, and empty text yield a
  // single one. The break on a missing newline ends the loop.
  while (start <= markdown.size()) {
    size_t end = markdown.find('\n', start);
    std::string line = markdown.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts second-level marks at the start of a line. For angle brackets only the signs go and the
    // text between them stays, so <x> reads x.
    if (line.rfind("## ", 0) == 0) line.erase(0, 3);
    line.erase(std::remove_if(line.begin(), line.end(), [](char ch) { return ch == '<' || ch == '>'; }), line.end());
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  // Starts at 1 to leave out the title line, so a policy of one line gives an empty result.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (i > 1) out += '\n';
    out += lines[i];
  }
  return trimmed(out);
}

}  // namespace

// ---------------------------------------------------------------- timeline

void TitleFlow::advance_startup(double delta) {
  // The timeline waits while the store is busy or the privacy dialog is up.
  if (s_.tap_service.busy || get_text(s_.modal, "action") == "privacy") return;
  // Taken before the step, which can end the slide; without it the end could not be noticed below.
  bool was_entering = startup.entering;
  bool changed = startup.step(delta, !s_.services().display->is_android());
  // Stands before the early return so that it also runs on frames where the timeline reports no
  // change. The flag is set before consent is tested, so the dialog is offered once and not again
  // on the next frame.
  if (s_.tap_service.mobile && s_.screen == "title" && !privacy_auto_checked && startup.accepts_touch() &&
      !startup.credits_showing()) {
    privacy_auto_checked = true;
    if (!s_.tap_service.has_privacy_consent()) open_privacy_policy();
  }
  if (!changed) return;
  if (was_entering) {
    // The slide has ended: the camp camera rests and the pending save goes out.
    s_.scene_camera.manual = true;
    s_.scene_camera.x = SourceStartup::CAMP_ORIGIN;
    // The counterpart of `crossing_save_due`, which skips the camp entry while the slide runs. A
    // failed write is reported and play goes on; the runtime test leaves the save alone.
    if (s_.live_game && s_.model && !s_.model->read_only && !s_.dev_runs.flags.runtime_test && !s_.model->checkpoint_if_pending()) {
      s_.notify(s_.model->last_error.empty() ? s_.model->store->error() : s_.model->last_error, 3.0);
    }
  }
  s_.rebuild();
  update_film_overlay();
}

void TitleFlow::show_startup_error() {
  if (startup_error.empty() || !s_.model) return;
  // Leaving the title drops the error for good; coming back does not show it again.
  if (s_.screen != "title") {
    startup_error.clear();
    return;
  }
  // It waits for the film like any toast, then is held up, not timed out.
  if (!s_.notices.toast_allowed()) return;
  // Queued only when another text is showing, so repeated calls do not restart the toast. The next
  // line then keeps at least three seconds on it, and the countdown can finish once the error has
  // been dropped.
  if (s_.notices.toast != startup_error) s_.notices.queue_toast(startup_error, STARTUP_ERROR_SECONDS, true);
  s_.notices.toast_left = std::max(s_.notices.toast_left, STARTUP_ERROR_SECONDS);
}

// The film runs on the resting title, not during the intro or the slide into camp. `go` calls this
// after the switch because it reads the current screen.
void TitleFlow::update_film_overlay(double delta) {
  film_state.configure(s_.screen == "title" && !startup.intro_running() && !startup.entry_running());
  film_state.advance(delta);
  film_state.in_scene = true;
}

bool TitleFlow::film_overlay_visible() const {
  return film_state.active && s_.model && get_bool(s_.model->settings, "scratches", true);
}

// Wider than a test of the screen name: during the slide the screen is already adventure, yet the
// number keys and the community button must stay off.
bool TitleFlow::title_presentation() const {
  return s_.screen == "title" || startup.intro_running() || startup.entry_running();
}

void TitleFlow::draw_intro_picture() {
  SourceStartup::Picture p = startup.intro_picture();
  s_.sprite(p.image, p.rect.x, p.rect.y, p.rect.w, p.rect.h, WHITE.with_alpha(static_cast<float>(p.alpha)));
}

void TitleFlow::draw_opening_line() {
  if (!s_.model) return;
  const Value& line = s_.model->cell("1_翻译文本表_Table", 1, 37);
  std::string value = line.is_string() ? line.get<std::string>() : "";
  // The growing shift moves the line upwards from 634. A cell that is not text draws an empty
  // string.
  s_.text(value, 0, 634 - startup.opening_shift, 30, OPENING_LINE_COLOR, MainScene::W, MainScene::ALIGN_CENTER);
}

void TitleFlow::draw_entry_frame() {
  double age = startup.enter_age;
  // In the last second the gold plate slides in from the left and the navigation from its own
  // offset, both slowing down as the remaining time is squared. At age 2.5, `left` is 0.5, so dx
  // is -187.5 and the navigation offset is 35; at 3.0 both are 0.
  if (age >= 2.0) {
    double left = 3.0 - age;
    double dx = -750 * left * left;
    s_.sprite("info_bg1", dx, 681);
    s_.text(s_.camp_gold_line(), 95 + dx, 736, 36);
    s_.draw_navigation(140 * left * left, "adventure");
  }
  // Drawn over the plate and the navigation so that they darken with the scene, but under the
  // logo, which keeps its own alpha.
  s_.canvas_target().fill_rect(s_.screen_rect(), BLACK.with_alpha(static_cast<float>(startup.darkness())));
  SourceStartup::Logo logo = startup.logo();
  if (logo.alpha > 0) {
    s_.sprite("logo_2", logo.rect.x, logo.rect.y, logo.rect.w, logo.rect.h, WHITE.with_alpha(static_cast<float>(logo.alpha)));
  }
}

void TitleFlow::draw_film_overlay() {
  if (!film_overlay_visible()) return;
  const Texture* t = s_.art.texture(film_state.image());
  // The size check also protects the tiling below, whose loops step by width and height and would
  // not end with a step of zero.
  if (!t || t->width() <= 0 || t->height() <= 0) return;
  SpriteOptions options;
  options.tint = WHITE.with_alpha(static_cast<float>(SourceFilm::OPACITY));
  // Additive blending lets the bright marks show while black parts of the frame leave the picture
  // unchanged.
  options.blend = Blend::Additive;
  Canvas& c = *s_.services().canvas;
  double w = t->width(), h = t->height();
  if (!s_.display_layout.tablet) {
    c.draw_texture(*t, {0, 0, w, h}, options);
    return;
  }
  // Tablets repeat the frame over the whole visible screen.
  Rect area = s_.screen_rect();
  for (double y = area.y; y < area.bottom(); y += h) {
    for (double x = area.x; x < area.right(); x += w) c.draw_texture(*t, {x, y, w, h}, options);
  }
}

// ---------------------------------------------------------------- start

void TitleFlow::play_title_event(int64_t id) {
  // The id is recorded even when there is no audio to play it.
  title_audio_events.push_back(id);
  if (s_.audio.game_audio && s_.model) s_.audio.game_audio->event(id);
}

// A press on the title closes the credits if they are showing; otherwise it starts the game. On
// mobile it goes no further than the credits, since the start there follows from a finished login.
void TitleFlow::request_start(bool from_button) {
  if (!s_.model || s_.screen != "title" || !startup.accepts_touch()) return;
  if (s_.model->read_only) {
    s_.notify(s_.model->last_error.empty() ? s_.model->store->error() : s_.model->last_error, 3.0);
    return;
  }
  if (startup.credits_showing()) {
    // The start control's own press cue already sounds the figure cue.
    if (!from_button) play_title_event(ui_cue::FIGURE);
    startup.close_credits();
    s_.rebuild();
    s_.invalidate_ui();
    return;
  }
  if (!s_.tap_service.mobile) finish_title_start();
}

// Enters the game from the title, either into the camp or back to the screen that a lost login
// interrupted. It repeats the login check because `tap_login_finished` calls it directly, without
// going through `request_start`.
void TitleFlow::finish_title_start() {
  if (s_.screen != "title" || !s_.model) return;
  if (s_.tap_service.mobile && !s_.tap_service.authenticated) return;
  std::string destination = tap_resume_screen.empty() ? "adventure" : tap_resume_screen;
  if (s_.live_game) {
    // True means there is nothing left to present: the player resumes another screen, or no mail
    // is waiting. The resume screen is used once and then forgotten.
    s_.offline_presented = destination != "adventure" || !WorldTime::has_offline_mail(*s_.model);
    tap_resume_screen.clear();
  }
  // The slide must begin before `go` runs, because the crossing save and the mail dialog both ask
  // whether it is running. For any other destination the timeline is switched off and the screen
  // appears at once.
  if (startup.enabled && destination == "adventure") {
    startup.begin_enter(MainScene::CAMP_CAMERA_ORIGIN + s_.camp_camera());
    play_title_event(ui_cue::ENTER);
  } else {
    startup.enabled = false;
    startup.intro = false;
    startup.entering = false;
  }
  s_.go(destination);
}

// ---------------------------------------------------------------- login gate

void TitleFlow::gate_startup_screen() {
  if (s_.tap_service.mobile && !s_.tap_service.authenticated && s_.screen != "title") {
    tap_resume_screen = s_.screen;
    s_.screen = "title";
  }
}

void TitleFlow::start_quest_day_clock() {
  // One clock for the scene's life: a second login must not start another.
  if (s_.quest_day_clock || !s_.model) return;
  quest_day_clock_started = true;
  // A confirmed day renews the commission board.
  auto refresh = [](RuntimeState& m, int64_t now, int offset) { return Progression::refresh_quests(m, now, offset); };
  // The clock gets the board's refresh as a function. Until this has run the pointer stays null,
  // which is why `go` tests it before opening the quest board.
  s_.quest_day_clock = std::make_unique<QuestDayClock>(s_.services().http, *s_.services().clock,
                                                    s_.services().quest_time_endpoint, refresh);
  s_.quest_day_clock->setup(*s_.model);
}

bool TitleFlow::tap_title_controls_visible() const {
  return s_.tap_service.mobile && s_.screen == "title" && startup.accepts_touch() && !startup.credits_showing();
}

// Shown over the camp to a logged-in mobile player, and hidden while something moves or a reading
// or training screen is up. Its result also drives `version_visible`.
bool TitleFlow::tap_community_visible() const {
  static const std::vector<std::string> hidden = {"codex", "help", "statistics", "letters", "training",
                                                  "training_result"};
  if (!s_.tap_service.mobile || !s_.tap_service.authenticated || s_.tap_service.community_open) return false;
  if (s_.camera_context() != "camp" || (s_.arena_lobby && s_.arena_lobby->active()) || title_presentation()) return false;
  if (s_.tavern_passage.active() || s_.battle_transition_active() || s_.renovation_age >= 0) return false;
  if (std::find(hidden.begin(), hidden.end(), s_.screen) != hidden.end()) return false;
  return !s_.history_reading_view();
}

Rect TitleFlow::tap_community_rect() const {
  Rect safe = s_.safe_screen_rect();
  // A square of 112 kept 16 inside the right and top edges: with a right edge at 750 it spans 622
  // to 734.
  return {safe.right() - 128, safe.y + 16, 112, 112};
}

void TitleFlow::open_tap_community() {
  if (tap_community_visible() && !s_.modal_open()) s_.tap_service.open_community();
}

void TitleFlow::tap_community_changed(bool open) {
  (void)open;
  // Touches held when the community page opened or closed belong to the old controls, so they are
  // forgotten.
  s_.cancel_ui_pointer();
  s_.pointer.ui_touches = Value::object();
  // The argument is not used; both conditions are read afresh, so closing the page does not wake
  // the sound while the scene itself is suspended.
  if (s_.audio.game_audio) s_.audio.game_audio->set_suspended(s_.suspended || s_.tap_service.community_open);
  s_.rebuild();
  s_.invalidate_ui();
}

void TitleFlow::sync_camp_version() {
  version_visible = tap_community_visible();
  // Dimmed to a quarter over the achievement book.
  version_brightness = s_.screen == "achievements" ? 0.25 : 1.0;
}

void TitleFlow::draw_tap_controls() {
  if (tap_community_visible()) {
    Rect r = tap_community_rect();
    s_.sprite("community_tap", r.x + 8, r.y + 8, 96, 96);
  }
  if (!tap_title_controls_visible()) return;
  const Rect& login = TitleView::TAP_TITLE_LOGIN;
  // The same order of cases as in `request_tap_login`, so the label matches what a press will do.
  // Change the two together.
  if (s_.tap_service.account_restricted) {
    s_.text_button("btn_9px", login, "切换账户");
  } else if (s_.model && s_.model->read_only && s_.tap_service.authenticated) {
    s_.nine_button(login, "恢复云存档", 28);
  } else {
    s_.sprite("login_taptap", login.x, login.y, login.w, login.h);
  }
  const Rect& privacy = TitleView::TAP_TITLE_PRIVACY;
  const std::string link = "查看隐私政策";
  s_.text(link, privacy.x, privacy.y + privacy.h / 2, 28, palette::INK, privacy.w, MainScene::ALIGN_CENTER);
  // The link's underline is measured with the same font and size as the text above, then centred
  // the same way, so it follows the wording.
  double width = s_.canvas_target().metrics().text_width(FontSlot::Ui, 28, link);
  double cy = privacy.y + privacy.h / 2 + 16;
  s_.canvas_target().fill_rect({std::round(privacy.x + (privacy.w - width) / 2), cy, width, 1}, palette::INK);
  if (!tap_login_message.empty()) s_.text(tap_login_message, 70, 1243, 24, palette::INK, 610, MainScene::ALIGN_CENTER);
}

// Consent comes before any account action. After that a restricted account is switched, a
// read-only save leads to the cloud backup, and otherwise the login starts.
void TitleFlow::request_tap_login() {
  if (s_.screen != "title" || s_.modal_open() || !startup.accepts_touch() || s_.tap_service.busy) return;
  if (!s_.tap_service.has_privacy_consent()) {
    open_privacy_policy();
  } else if (s_.tap_service.account_restricted) {
    tap_login_message = "正在退出当前账号…";
    s_.tap_service.switch_account();
  } else if (s_.model && s_.model->read_only && s_.tap_service.authenticated) {
    open_cloud_backup();
  } else {
    tap_login_message = "正在登录 TapTap…";
    s_.tap_service.login(s_.display_layout.tablet);
  }
  s_.rebuild();
  s_.invalidate_ui();
}

void TitleFlow::tap_login_finished(bool success, const std::string& message) {
  tap_login_message = success ? "" : message;
  if (success) {
    // With a read-only save the player stays on the title and is offered the cloud backup; neither
    // the quest clock nor the game starts.
    if (s_.model && s_.model->read_only) {
      open_cloud_backup();
      return;
    }
    // Started before the game resumes, since the screen to resume may be the quest board, which
    // asks the clock to sync.
    if (s_.live_game && s_.tap_service.mobile) start_quest_day_clock();
    if (s_.screen != "title") return;
    finish_title_start();
    sync_tap_achievements();
    return;
  }
  if (s_.arena_lobby) s_.arena_lobby->interrupt();
  if (s_.screen != "title") {
    // The platform ended the login during play: back behind the title, and
    // the same screen again after the next login.
    tap_resume_screen = s_.screen;
    s_.go("title");
    // `go` can refuse when the crossing save fails. The title is then forced, and the dialog,
    // timeline and camera are reset here because the refused call did not reach those steps.
    if (s_.screen != "title") {
      gate_startup_screen();
      s_.modal = Value::object();
      startup.reopen_title();
      s_.sync_scene_camera();
    }
    if (!startup.enabled) startup.reopen_title();
    startup.close_credits();
    // The title starts at the age of the touch delay, not at zero, so the player does not wait it
    // out again before logging in.
    startup.title_age = SourceStartup::START_TOUCH_DELAY;
    update_film_overlay();
  }
  s_.rebuild();
  s_.invalidate_ui();
}

void TitleFlow::open_privacy_policy() {
  Files& files = *s_.services().files;
  auto markdown = files.read(files.data_path(PRIVACY_POLICY));
  std::string body = markdown ? privacy_dialog_text(*markdown) : "";
  // Without a readable text no dialog opens, so consent cannot be given and the login stays
  // closed.
  if (!markdown || trimmed(*markdown).empty()) {
    s_.notify(PRIVACY_MISSING, 3.0);
    return;
  }
  // The action name matters: while it is set the start-up timeline stands still and back is
  // ignored.
  s_.show_dialog("隐私政策", body, "privacy");
  s_.rebuild();
  s_.invalidate_ui();
}

// The dialog stays up when the choice cannot be stored, so the player can try again.
void TitleFlow::accept_game_privacy() {
  if (!s_.tap_service.accept_privacy()) {
    s_.notify(PRIVACY_NOT_SAVED, 3.0);
    return;
  }
  s_.close_modal();
}

void TitleFlow::refuse_game_privacy() {
  // Consent never given needs no writing and the game quits at once. Consent given earlier must
  // first be withdrawn; if that fails the game stays open and says so.
  if (!s_.tap_service.has_privacy_consent() || s_.tap_service.revoke_privacy()) {
    if (s_.services().quit) s_.services().quit(0);
    return;
  }
  s_.notify(PRIVACY_NOT_SAVED, 3.0);
}

void TitleFlow::open_cloud_backup() { s_.cloud_save.open(); }

void TitleFlow::sync_tap_achievements() {
  if (!s_.live_game || !s_.model || s_.model->read_only) return;
  // The service gets a pointer into the model's data, not a copy, and needs it set before the sync
  // that follows.
  s_.tap_service.catalogue = &s_.model->data().achievements();
  s_.tap_service.sync_achievements(s_.model->published_achievements, s_.model->published_achievement_steps);
}

void TitleFlow::sync_tap_score() {
  // Scores are held back during a run and while the mixer's gold is pressed, so values still in
  // motion are not sent.
  if (!s_.live_game || !s_.model || s_.model->read_only || s_.model->run_active() || s_.state<MixerScreenState>().mixer_gold_pressed) return;
  s_.tap_service.sync_scores(s_.model->published_leaderboard_scores);
}

void TitleFlow::open_tap_leaderboard() {
  // A service that is not ready handles the request itself; the picker and the score sync are
  // skipped.
  if (!s_.tap_service.ready()) return s_.tap_service.open_leaderboard();
  sync_tap_score();
  s_.show_dialog("排行榜", "", "leaderboard_picker");
  s_.rebuild();
  s_.invalidate_ui();
}

void TitleFlow::show_tap_leaderboard(const std::string& chosen) {
  // Closing the picker drops the control whose action holds `chosen`.
  const std::string key = chosen;
  s_.close_modal();
  // Scores go out before the board is opened.
  sync_tap_score();
  s_.tap_service.open_leaderboard(key);
}

void TitleFlow::open_tap_achievements() { s_.tap_service.open_achievements(); }

void MainScene::after_frame() {
  // The interface may not exist yet, as it is set up on demand, so it is tested before the mail
  // view is asked to mark its letter as read.
  if (interface) {
    if (auto* mail = dynamic_cast<DispatchView*>(interface->view("Dispatch"))) mail->mark_letter_read();
  }
  if (dev_runs.self_test) dev_runs.self_test->frame_done();
}

}  // namespace tovel

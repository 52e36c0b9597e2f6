/*
 * Paints the title over the scene and binds its controls, both driven by the start-up timeline in
 * title_flow. paint lays the veil first, then the logo, then one line of text or the rolling
 * credits. bind_primary offers either the mobile login controls or one start area covering the
 * screen, and its callbacks hand the work back to title_flow.
 */
#include "shell/TitleView.hpp"

#include "shell/MainScene.hpp"

namespace tovel {

namespace {

// Build settings of the credits: who made the game and where its bought
// assets and free sounds came from.
constexpr const char* MAKER_HANDLE = "炉边灯";
constexpr const char* ASSET_STORE = "像素集市素材店";
constexpr const char* SOUND_SITES[3] = {"自由音效坊", "芯片乐谱站", "公共声音库"};

}  // namespace

std::vector<std::string> TitleView::credit_lines(const std::string& version) {
  // draw_title_credits pairs each line with the entry of CREDIT_OFFSETS at the same index, so a
  // line added or moved here needs its offset changed too; a ninth line would read past the array.
  return {std::string("独立制作人 ") + MAKER_HANDLE,
          "版本 " + version,
          "部分资源购自",
          ASSET_STORE,
          "音乐与音效来自免版权网站",
          SOUND_SITES[0],
          SOUND_SITES[1],
          SOUND_SITES[2]};
}

void TitleView::paint() {
  if (!ui || !ui->model || ui->screen != "title") return;
  MainScene& s = *ui;
  Canvas& c = s.canvas_target();
  // Without a running timeline there is no darkness to follow, so the veil takes a fixed strength.
  double veil = s.title_flow.startup.enabled ? s.title_flow.startup.darkness() : READ_ONLY_DARKNESS;
  c.fill_rect(s.screen_rect(), BLACK.with_alpha(static_cast<float>(veil)));
  SourceStartup::Logo logo = s.title_flow.startup.logo();
  if (logo.alpha > 0) {
    s.sprite("logo_2", logo.rect.x, logo.rect.y, logo.rect.w, logo.rect.h,
             WHITE.with_alpha(static_cast<float>(logo.alpha)));
  }
  // The read-only notice takes precedence: while it shows, the credits are not drawn.
  if (s.model->read_only) {
    s.text(TitleFlow::READ_ONLY_TITLE_LINE, 0, 1065, 26, palette::DIM, MainScene::W, MainScene::ALIGN_CENTER);
  } else if (s.title_flow.startup.credits_showing()) {
    draw_title_credits();
  }
}

void TitleView::draw_title_credits() {
  if (!ui) return;
  MainScene& s = *ui;
  std::vector<std::string> lines = credit_lines(s.services().version);
  // A growing credits_y lifts the whole block: at 0 the first line lies 357 below the screen's
  // bottom edge, at 500 it stands 143 above it.
  double top = MainScene::H - s.title_flow.startup.credits_y();
  for (size_t i = 0; i < lines.size(); ++i) {
    s.text(lines[i], 0, top + CREDIT_OFFSETS[i], 28, palette::INK, MainScene::W, MainScene::ALIGN_CENTER);
  }
}

bool TitleView::bind_primary() {
  if (!ui) return true;
  MainScene& s = *ui;
  if (!s.title_flow.startup.accepts_touch() || s.tap_service.busy) return true;
  // On mobile the method ends here even when the controls are hidden, so the full-screen start
  // below is not bound there.
  if (s.tap_service.mobile) {
    if (s.title_flow.tap_title_controls_visible()) {
      MainScene* host = &s;
      s.hit("tap_title_login", TAP_TITLE_LOGIN, [host] { host->title_flow.request_tap_login(); });
      s.hit("tap_title_privacy", TAP_TITLE_PRIVACY, [host] { host->title_flow.open_privacy_policy(); });
    }
    return true;
  }
  MainScene* host = &s;
  // The start plays its own cues; it acts at once while the timeline runs,
  // and closes the credits with the figure cue.
  HitOptions start;
  start.on_press = s.live_game && s.title_flow.startup.enabled && !s.title_flow.startup.credits_showing();
  start.click_cue = ui_cue::NONE;
  start.press_cue = s.title_flow.startup.credits_showing() ? ui_cue::FIGURE : ui_cue::NONE;
  s.hit("start", s.screen_rect(), [host] { host->title_flow.request_start(true); }, start);
  return true;
}

}  // namespace tovel

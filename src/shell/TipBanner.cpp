/*
 * Lays out and draws the toast banner. refresh compares the scene's current toast with the values
 * kept from its last call and asks for a redraw when something differs, while paint takes the
 * toast straight from the scene, so the kept values steer redraws and not the picture.
 */
#include "shell/TipBanner.hpp"

#include <algorithm>

#include "shell/MainScene.hpp"

namespace tovel {

Rect TipBanner::bounds_for(Rect safe, double seconds, int row) {
  double width = std::min(MAX_WIDTH, std::max(1.0, safe.w - 32));
  // The slide eases out: at 0.12 s t is 0.5 and the banner sits 36 * 0.25 = 9 below its row, and
  // from 0.24 s on it rests at 0.
  double t = std::clamp(seconds, 0.0, RISE_TIME) / RISE_TIME;
  double slide = RISE_DISTANCE * (1 - t) * (1 - t);
  double x = safe.x + safe.w / 2 - width / 2;
  double y = safe.y + TOP_INSET + slide + row * (HEIGHT + ROW_GAP);
  return {x, y, width, HEIGHT};
}

Rect TipBanner::banner_rect(double seconds, int row) const {
  Rect safe = ui ? ui->safe_screen_rect() : Rect{0, 0, MainScene::W, MainScene::H};
  return bounds_for(safe, seconds, row);
}

void TipBanner::refresh(bool regular) {
  bool next = regular && ui && ui->notices.toast_visible();
  if (!next) {
    caption.clear();
    // Going from shown to hidden needs one last redraw to wipe the banner; staying hidden needs
    // none.
    if (shown) queue_redraw();
    shown = visible = false;
    return;
  }
  Rect safe = ui->safe_screen_rect();
  const SceneNotices& notices = ui->notices;
  int next_lane = notices.toast_lane();
  if (!shown || caption != notices.toast || age != notices.toast_age || lane != next_lane || !(last_safe == safe)) {
    queue_redraw();
  }
  caption = notices.toast;
  age = notices.toast_age;
  lane = next_lane;
  last_safe = safe;
  shown = visible = true;
}

void TipBanner::paint() {
  if (!ui || !ui->notices.toast_visible()) return;
  paint_banner(ui->notices.toast, ui->notices.toast_age, ui->notices.toast_lane());
}

void TipBanner::paint_banner(const std::string& value, double seconds, int row) {
  if (!ui) return;
  Rect r = banner_rect(seconds, row);
  ui->sprite("msg_bg", r.x, r.y, r.w, r.h);
  ui->text(value, r.x + 14, r.y + r.h / 2, FONT_SIZE, palette::INK, std::max(1.0, r.w - 28), MainScene::ALIGN_CENTER);
}

}  // namespace tovel

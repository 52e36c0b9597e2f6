/*
 * Builds the SDL side of a game run in order of dependency and hands it out through plain
 * interfaces. Fonts come first, then either an offscreen canvas with a fake display or a window
 * with its canvas, display and input, and last the textures for that canvas's renderer. Without a
 * window there is no sdl_input_, so pump does nothing and wait only sleeps.
 */
#include "platform/sdl/SdlGameHost.hpp"

#include <SDL.h>

#include <algorithm>

#include "base/Value.hpp"

#include "platform/fake/FakeDisplay.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlDisplay.hpp"
#include "platform/sdl/SdlFonts.hpp"
#include "platform/sdl/SdlInput.hpp"
#include "platform/sdl/SdlTextures.hpp"
#include "platform/sdl/SdlWindow.hpp"

namespace tovel {

// Each early return destroys the half-built host through the normal destructor, where resetting a
// null member does nothing.
std::unique_ptr<SdlGameHost> SdlGameHost::open(const Options& options, std::string* error) {
  std::unique_ptr<SdlGameHost> host(new SdlGameHost());
  host->options_ = options;
  FontFiles files;
  std::string why;
  bool missing = false;
  const std::string fonts_dir = options.assets_dir + "/fonts";
  if (!load_font_settings(options.data_dir, fonts_dir, files, why, &missing)) {
    host->font_settings_fault_ = missing ? "missing" : why;
    files = fallback_font_files(fonts_dir);
  }
  host->fonts_ = std::make_unique<SdlFontMetrics>(files);
  // Fonts open lazily, so this first request is what shows whether the Ui file can be used. The
  // other slots are not tried here.
  if (!host->fonts_->font(FontSlot::Ui, 16)) {
    if (error) *error = host->fonts_->last_error();
    return nullptr;
  }
  if (options.offscreen) {
    host->canvas_ = SdlCanvas::offscreen(options.width, options.height, *host->fonts_, &why);
    if (!host->canvas_) {
      if (error) *error = why;
      return nullptr;
    }
    auto display = std::make_unique<FakeDisplay>();
    display->window = display->screen = {static_cast<double>(options.width), static_cast<double>(options.height)};
    display->safe = {0, 0, display->window.x, display->window.y};
    host->display_ = std::move(display);
  } else {
    host->window_ = SdlWindow::open(options.title, options.width, options.height, &why);
    if (!host->window_) {
      if (error) *error = why;
      return nullptr;
    }
    host->canvas_ = std::make_unique<SdlCanvas>(host->window_->renderer(), *host->fonts_);
    host->display_ = std::make_unique<SdlDisplay>(host->window_->window());
    host->sdl_input_ = std::make_unique<SdlInput>(host->queue_, host->window_->window());
  }
  host->textures_ = std::make_unique<SdlTextures>(host->canvas_->renderer(), options.assets_dir + "/images");
  return host;
}

// fonts_ is not reset here: it is destroyed as a member after this body, and so outlives the
// canvas that was given a reference to it.
SdlGameHost::~SdlGameHost() {
  // Textures belong to the renderer and go first; the window goes last.
  textures_.reset();
  canvas_.reset();
  sdl_input_.reset();
  display_.reset();
  window_.reset();
}

Canvas& SdlGameHost::canvas() { return *canvas_; }
Textures& SdlGameHost::textures() { return *textures_; }
Display& SdlGameHost::display() { return *display_; }

void SdlGameHost::pump() {
  if (sdl_input_) sdl_input_->pump();
}

void SdlGameHost::present() {
  if (!options_.offscreen) canvas_->present();
  canvas_->begin_frame();
}

void SdlGameHost::wait(double seconds) {
  // Negative waits become 0 and long ones are cut to 100 ms, so half a second asked for is at most
  // a tenth waited.
  int ms = static_cast<int>(to_int(std::clamp(seconds * 1000.0, 0.0, 100.0)));
  // An offscreen frame has no events to wait for, but must not spin a core.
  if (!sdl_input_) {
    SDL_Delay(static_cast<Uint32>(ms));
    return;
  }
  SDL_Event e;
  // SDL takes the event off its queue when it returns it, so it must be fed here or it would be
  // lost to the next pump.
  if (SDL_WaitEventTimeout(&e, ms)) sdl_input_->feed(e);
}

bool SdlGameHost::save_png(const std::string& path, std::string* error) { return canvas_->save_png(path, error); }

}  // namespace tovel

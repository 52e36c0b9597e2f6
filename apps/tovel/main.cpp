// The game executable. For now it shows one demo frame through the canvas
// (a panel, a figure, lamp glow and Chinese text in the pixel font) and
// closes cleanly. Dev builds can render frames headless and save the last:
//   tovel --frames N --capture out.png
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "base/BuildInfo.hpp"
#include "platform/Canvas.hpp"
#include "platform/InputEvent.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlDisplay.hpp"
#include "platform/sdl/SdlFonts.hpp"
#include "platform/sdl/SdlInput.hpp"
#include "platform/sdl/SdlTextures.hpp"
#include "platform/sdl/SdlWindow.hpp"

namespace {

using namespace tovel;

constexpr double W = 750;
constexpr double H = 1334;
constexpr Color INK = Color::rgb8(74, 51, 36);
constexpr Color BRIGHT = Color::rgb8(243, 230, 200);
constexpr Color GOLD = Color::rgb8(217, 164, 65);

std::string folder_setting(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  return v && *v ? v : fallback;
}

// Looks images up once and says so, once, when one is missing.
class DemoArt {
 public:
  explicit DemoArt(Textures& textures) : textures_(textures) {}
  const Texture* get(const std::string& key) {
    const Texture* t = textures_.get(key);
    if (!t && reported_.insert(key).second) std::fprintf(stderr, "Missing original asset: %s\n", key.c_str());
    return t;
  }

 private:
  Textures& textures_;
  std::set<std::string> reported_;
};

void centred_text(Canvas& c, int size, double cx, double cy, const std::string& text, Color color) {
  FontMetrics& m = c.metrics();
  double w = m.text_width(FontSlot::Ui, size, text);
  double baseline = std::round(cy + (m.ascent(FontSlot::Ui, size) - m.descent(FontSlot::Ui, size)) / 2);
  c.draw_text(FontSlot::Ui, size, {std::round(cx - w / 2), baseline}, text, color);
}

void draw_demo(Canvas& c, DemoArt& art, double seconds) {
  c.clear(Color::rgb8(43, 29, 20));
  if (const Texture* back = art.get("backdrop_tavern")) c.draw_texture(*back, {0, 0, W, H});

  // Lamp light: additive, with a slow flicker.
  if (const Texture* glow = art.get("glow_soft")) {
    double flicker = 0.85 + 0.15 * std::sin(seconds * 5.0);
    SpriteOptions light;
    light.blend = Blend::Additive;
    light.tint = Color{1, 0.9f, 0.7f, static_cast<float>(0.7 * flicker)};
    c.draw_texture(*glow, {95, 250, 192, 192}, light);
    c.draw_texture(*glow, {463, 250, 192, 192}, light);
    light.tint = light.tint.with_alpha(0.45f);
    c.draw_texture(*glow, {231, 560, 288, 288}, light);
  }

  if (const Texture* keeper = art.get("figure_keeper")) {
    SpriteOptions facing;
    facing.flip_h = true;
    c.draw_texture(*keeper, {325, 700, 100, 148}, facing);
  }

  if (const Texture* panel = art.get("msgbox_1")) {
    c.draw_nine_slice(*panel, {75, 880, 600, 300}, Margins{16, 16, 16, 16});
  }
  centred_text(c, 32, W / 2, 950, "欢迎来到酒馆", INK);
  if (const Texture* coin = art.get("icon_coin")) {
    for (int i = 0; i < 3; ++i) c.draw_texture(*coin, {291.0 + i * 64, 990, 40, 40});
  }
  if (const Texture* button = art.get("btn_9px")) {
    c.draw_nine_slice(*button, {250, 1070, 250, 72}, Margins{9, 9, 9, 9});
  }
  centred_text(c, 28, W / 2, 1104, "开始营业", BRIGHT);
  centred_text(c, 16, W / 2, 1300, build_info::VERSION, GOLD.with_alpha(0.8f));
}

// Fits the 750 x 1334 canvas into the output, centred, aspect kept.
void letterbox(Canvas& canvas, SdlCanvas& sdl) {
  auto px = sdl.output_pixels();
  double scale = std::min(px[0] / W, px[1] / H);
  if (!(scale > 0)) scale = 1;
  canvas.set_base_transform({std::round((px[0] - W * scale) / 2), std::round((px[1] - H * scale) / 2)}, scale);
}

int run_window(SdlFontMetrics& fonts, const std::string& images) {
  std::string error;
  auto window = SdlWindow::open("Tovel", 375, 667, &error);
  if (!window) {
    std::fprintf(stderr, "TOVEL cannot open the window: %s\n", error.c_str());
    return 1;
  }
  SdlDisplay display(window->window());
  display.set_title("Tovel");
  SdlCanvas canvas(window->renderer(), fonts);
  int code = 0;
  {
    SdlTextures textures(window->renderer(), images);
    DemoArt art(textures);
    InputQueue queue;
    SdlInput input(queue, window->window());
    bool running = true;
    uint64_t start = SDL_GetTicks64();
    while (running) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) input.feed(e);
      input.pump();
      for (const InputEvent& ev : queue.drain()) {
        if (const auto* life = std::get_if<LifecycleEvent>(&ev)) {
          if (life->kind == Lifecycle::CloseRequest) running = false;
        } else if (const auto* key = std::get_if<KeyEvent>(&ev)) {
          if (key->pressed && key->key == Key::Escape) running = false;
        }
      }
      if (!running) break;
      // Redrawn after every event and a few times a second otherwise: the
      // lamps flicker, and a resized or uncovered window needs a new frame.
      canvas.begin_frame();
      letterbox(canvas, canvas);
      canvas.clear(BLACK);
      draw_demo(canvas, art, (SDL_GetTicks64() - start) / 1000.0);
      canvas.present();
    }
  }
  return code;
}

#ifdef TOVEL_DEV_TOOLS
int run_capture(SdlFontMetrics& fonts, const std::string& images, int frames, const std::string& out) {
  std::string error;
  auto canvas = SdlCanvas::offscreen(static_cast<int>(W), static_cast<int>(H), fonts, &error);
  if (!canvas) {
    std::fprintf(stderr, "TOVEL cannot make the offscreen frame: %s\n", error.c_str());
    return 1;
  }
  {
    SdlTextures textures(canvas->renderer(), images);
    DemoArt art(textures);
    for (int i = 0; i < frames; ++i) {
      canvas->begin_frame();
      draw_demo(*canvas, art, i / 60.0);
    }
  }
  if (!out.empty() && !canvas->save_png(out, &error)) {
    std::fprintf(stderr, "TOVEL capture failed: %s\n", error.c_str());
    return 1;
  }
  if (!out.empty()) std::printf("CAPTURE %s\n", out.c_str());
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef TOVEL_DEV_TOOLS
  int frames = -1;
  std::string capture;
#endif
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
#ifdef TOVEL_DEV_TOOLS
    if (arg == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < 1 || n > 100000) {
        std::fprintf(stderr, "TOVEL --frames needs a whole number from 1 to 100000\n");
        return 2;
      }
      frames = static_cast<int>(n);
      continue;
    }
    if (arg == "--capture" && i + 1 < argc) {
      capture = argv[++i];
      if (frames < 0) frames = 1;
      continue;
    }
#endif
    std::fprintf(stderr, "TOVEL ignoring argument %s\n", arg.c_str());
  }

  std::string data_dir = folder_setting("TOVEL_DATA_DIR", build_info::DATA_DIR);
  std::string assets_dir = folder_setting("TOVEL_ASSETS_DIR", build_info::ASSETS_DIR);
  FontFiles files;
  std::string error;
  if (!load_font_settings(data_dir, assets_dir + "/fonts", files, error)) {
    std::fprintf(stderr, "TOVEL %s\n", error.c_str());
    return 1;
  }
  SdlFontMetrics fonts(files);
  if (!fonts.font(FontSlot::Ui, 16)) {
    std::fprintf(stderr, "TOVEL %s\n", fonts.last_error().c_str());
    return 1;
  }
  std::string images = assets_dir + "/images";
#ifdef TOVEL_DEV_TOOLS
  if (frames > 0) return run_capture(fonts, images, frames, capture);
#endif
  return run_window(fonts, images);
}

// One full 750 x 1334 frame on the software renderer: a backdrop, 1,000
// sprites (a tenth of them additive glows) and 100 lines of Chinese text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/BuildInfo.hpp"
#include "base/Rng.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlFonts.hpp"
#include "platform/sdl/SdlTextures.hpp"

namespace {

using namespace tovel;

// The texture is borrowed from SdlTextures, so a Sprite must not be drawn once that object is
// gone.
struct Sprite {
  const Texture* texture;
  Rect dest;
  SpriteOptions options;
};

void BM_RenderFrame(benchmark::State& state) {
  std::string assets = build_info::ASSETS_DIR;
  std::string font = assets + "/fonts/unifont.otf";
  // One font file fills all three slots.
  SdlFontMetrics fonts(FontFiles{{font, font, font}});
  std::string error;
  auto canvas = SdlCanvas::offscreen(750, 1334, fonts, &error);
  if (!canvas) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    // The inner block destroys the textures before the canvas, whose renderer they were created
    // with.
    SdlTextures textures(canvas->renderer(), assets + "/images");
    const Texture* back = textures.get("backdrop_tavern");
    const Texture* figure = textures.get("figure_keeper");
    const Texture* coin = textures.get("icon_coin");
    const Texture* glow = textures.get("glow_soft");
    if (!back || !figure || !coin || !glow) {
      state.SkipWithError("images missing: build the tovel_assets target");
      return;
    }
    // A fixed seed puts the sprites in the same places on each run, so timings stay comparable.
    Rng rng(7);
    std::vector<Sprite> sprites;
    for (int i = 0; i < 1000; ++i) {
      Sprite s;
      double x = rng.randi_range(-20, 730), y = rng.randi_range(-20, 1310);
      // The order of the tests sets the mix: multiples of 10 become 100 glows, the other even
      // numbers 400 figures, the odd ones 500 coins. Sprite 20 is a glow although even; sprite 4
      // is a flipped figure, sprite 6 an unflipped one.
      if (i % 10 == 0) {
        s.texture = glow;
        s.dest = {x, y, 96, 96};
        s.options.blend = Blend::Additive;
        s.options.tint = Color{1, 0.9f, 0.7f, 0.6f};
      } else if (i % 2 == 0) {
        s.texture = figure;
        s.dest = {x, y, 50, 74};
        s.options.flip_h = i % 4 == 0;
      } else {
        s.texture = coin;
        s.dest = {x, y, 32, 32};
      }
      sprites.push_back(s);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("第" + std::to_string(i + 1) + "位客人点了一杯麦酒");

    for (auto _ : state) {
      canvas->begin_frame();
      // Drawn first because it covers the whole frame and would hide anything drawn before it.
      canvas->draw_texture(*back, {0, 0, 750, 1334});
      for (const Sprite& s : sprites) canvas->draw_texture(*s.texture, s.dest, s.options);
      for (int i = 0; i < 100; ++i)
        canvas->draw_text(FontSlot::Ui, 28, {20.0 + (i % 2) * 360, 30.0 + (i / 2) * 26}, lines[i], WHITE);
      // Reading one pixel makes the renderer finish the frame.
      benchmark::DoNotOptimize(canvas->read_pixel(0, 0));
    }
  }
  // One item is one frame, so the reported items per second are frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

}  // namespace

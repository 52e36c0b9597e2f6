/*
 * Draws the same scenes through SdlCanvas and through a bare SDL software renderer, and demands
 * that the two frames agree in every bit. The fixture owns both sides: the same generated PNGs are
 * loaded into each, backdrop() starts both frames alike, and differing() reads both back and
 * counts unequal pixels. The tests walk combinations of place, tint, clip and background for
 * stretched images, stacked opaque layers, fills and text. SDL keeps clip, modulation and blend
 * mode until they are set again, so the plain side has to set them in step with what is asked of
 * the canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <SDL_ttf.h>

#include "CanvasTestSupport.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlTextures.hpp"

namespace tovel {
namespace {

using test::Rgba8;

constexpr int W = 300, H = 200;

// Rounds to the nearest byte, not down, so that the plain side gets the value the canvas arrives
// at: 0.75 is 191.25 and becomes 191, 0.5 is 127.5 and becomes 128.
uint8_t byte(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// The software canvas keeps stretched images, skips clear texels and
// overwrites where it can; none of that may change a pixel compared with
// handing the same draw straight to the renderer.
class CanvasFastPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = SdlCanvas::offscreen(W, H, fonts);
    ASSERT_TRUE(canvas);
    surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    plain = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(plain);
    std::vector<Rgba8> opaque, onoff, soft;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // Neighbouring texels differ, so sampling one column or row off shows up. The largest
        // products, 39 * 6 = 234 and 29 * 8 = 232, still fit a byte.
        Rgba8 c{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(255 - x * 3), 255};
        opaque.push_back(c);
        // Cells of 3 by 4 texels alternate between clear and solid. The clear ones keep their
        // colour, so a draw that ignored alpha would show it.
        c[3] = (x / 3 + y / 4) % 2 ? 255 : 0;
        onoff.push_back(c);
        // Runs through the partial alphas; x = 39, y = 29 gives 418, which wraps to 162.
        c[3] = static_cast<uint8_t>((x * 7 + y * 5) % 256);
        soft.push_back(c);
      }
    std::string dir = images.str();
    // The order here fixes the indexes the tests use: plain_textures[0] is opaque, [1] is onoff
    // and [2] is soft.
    for (auto& [key, px] : {std::pair{"opaque", opaque}, {"onoff", onoff}, {"soft", soft}}) {
      ASSERT_TRUE(test::write_png(dir + "/" + key + ".png", 40, 30, px));
      plain_textures.push_back(IMG_LoadTexture(plain, (dir + "/" + key + ".png").c_str()));
      ASSERT_TRUE(plain_textures.back());
    }
    textures = std::make_unique<SdlTextures>(canvas->renderer(), dir);
  }
  // Textures go before the renderer that made them, and the plain renderer before the surface it
  // draws into.
  void TearDown() override {
    for (SDL_Texture* t : plain_textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(plain);
    SDL_FreeSurface(surface);
    textures.reset();
    canvas.reset();
  }

  // The same backdrop on both: a clear (maybe translucent) and a stretched
  // on/off image over part of it, so the draws under test meet many
  // different pixels.
  void backdrop(Color back) {
    SDL_SetRenderDrawColor(plain, byte(back.r), byte(back.g), byte(back.b), byte(back.a));
    SDL_RenderSetClipRect(plain, nullptr);
    SDL_RenderClear(plain);
    SDL_SetTextureColorMod(plain_textures[1], 255, 255, 255);
    SDL_SetTextureAlphaMod(plain_textures[1], 255);
    SDL_SetTextureBlendMode(plain_textures[1], SDL_BLENDMODE_BLEND);
    // 40 by 30 texels over 280 by 180 is a 7 by 6 stretch, so each cell of the on/off image covers
    // 21 by 24 pixels.
    SDL_Rect d{10, 10, 280, 180};
    SDL_RenderCopy(plain, plain_textures[1], nullptr, &d);
    canvas->begin_frame();
    canvas->clear(back);
    canvas->draw_texture(*textures->get("onoff"), {10, 10, 280, 180});
  }

  // Compares whole ARGB values, so a difference in alpha alone counts too. Reading goes through
  // frame(), which leaves both renderers without a clip.
  size_t differing() {
    std::vector<uint32_t> want = frame(plain), got = frame(canvas->renderer());
    size_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
    return differ;
  }

  // Lifts the renderer's clip as a side effect, so a caller that wants one must set it after this
  // call. The check is an EXPECT because ASSERT cannot leave a function that returns a value. Rows
  // are packed at W * 4 bytes, which puts pixel (x, y) at y * W + x.
  static   std::vector<uint32_t> frame(SDL_Renderer* r) {
    std::vector<uint32_t> px(W * H);
    SDL_RenderSetClipRect(r, nullptr);
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), W * 4), 0);
    return px;
  }

  // Members are destroyed in reverse order, so the image folder and the fonts outlast the canvas
  // and textures built from them.
  test::TempDir images;
  SdlFontMetrics fonts{test::unifont_files()};
  std::unique_ptr<SdlCanvas> canvas;
  std::unique_ptr<SdlTextures> textures;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* plain = nullptr;
  std::vector<SDL_Texture*> plain_textures;
};

// Runs 3 images, 7 places, 5 looks, 2 clips and 2 backgrounds: 420 cases of two passes each. One
// canvas serves them all, so a stretch kept for one look and wrongly reused for another would show
// as differing pixels.
TEST_F(CanvasFastPathTest, StretchedImagesDrawTheSamePixelsAsTheRenderer) {
  const char* keys[] = {"opaque", "onoff", "soft"};
  const Rect dests[] = {{-37, -11, 200, 150},  // over the top-left edge
                        {150, 90, 200, 150},   // over the bottom-right edge
                        {10, 10, 160, 120},    // inside, whole multiple
                        {5, 7, 173, 131},      // inside, uneven stretch
                        {12, 14, 26, 19},      // small, shrunk (an item icon)
                        {100, 60, 58, 30},     // small, stretched one way (a nine-slice edge)
                        {31, 120, 67, 71}};    // small, uneven
  struct Look {
    Color tint;
    Blend blend;
  };
  const Look looks[] = {{WHITE, Blend::Normal},
                        {{0.3f, 0.6f, 0.9f, 1}, Blend::Normal},
                        {{1, 1, 1, 0.5f}, Blend::Normal},
                        {{1, 0.65f, 0.3f, 0.8f}, Blend::Normal},
                        {WHITE, Blend::Additive}};
  // The clip spans columns 20 to 120 and rows 20 to 96. It misses two of the places altogether,
  // the one starting at column 150 and the one starting at row 120; there the frame must stay as
  // cleared.
  const std::optional<Rect> clips[] = {std::nullopt, Rect{20, 20, 101, 77}};
  const Color backs[] = {{0.2f, 0.4f, 0.1f, 1}, {0.5f, 0.2f, 0.6f, 0.4f}};
  for (size_t k = 0; k < 3; ++k)
    for (const Rect& d : dests)
      for (const Look& look : looks)
        for (const auto& clip : clips)
          for (const Color& back : backs) {
            SCOPED_TRACE(testing::Message() << keys[k] << " at " << d.x << "," << d.y << " " << d.w << "x" << d.h
                                            << " tint " << look.tint.r << "/" << look.tint.a << " blend "
                                            << static_cast<int>(look.blend) << (clip ? " clipped" : "")
                                            << " back alpha " << back.a);
            SDL_SetRenderDrawColor(plain, byte(back.r), byte(back.g), byte(back.b), byte(back.a));
            SDL_RenderSetClipRect(plain, nullptr);
            SDL_RenderClear(plain);
            // Taken before the clip is set, because frame() would lift it again.
            const std::vector<uint32_t> cleared = frame(plain);
            // A stretch inside the output that a clip cuts is the uncut draw
            // seen through the clip (the renderer would sample it anew).
            const bool inside = d.x >= 0 && d.y >= 0 && d.x + d.w <= W && d.y + d.h <= H;
            // The place {10, 10, 160, 120} ends at 170 by 130 and is masked by hand below; {150,
            // 90, 200, 150} ends at column 350, past 300, and goes through the renderer's own
            // clip, as additive draws do.
            const bool through_clip = clip && inside && look.blend != Blend::Additive;
            if (clip && !through_clip) {
              SDL_Rect c{int(clip->x), int(clip->y), int(clip->w), int(clip->h)};
              SDL_RenderSetClipRect(plain, &c);
            }
            SDL_Texture* t = plain_textures[k];
            SDL_SetTextureColorMod(t, byte(look.tint.r), byte(look.tint.g), byte(look.tint.b));
            SDL_SetTextureAlphaMod(t, byte(look.tint.a));
            SDL_SetTextureBlendMode(t, look.blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
            SDL_Rect sd{int(d.x), int(d.y), int(d.w), int(d.h)};
            SDL_RenderCopy(plain, t, nullptr, &sd);
            std::vector<uint32_t> want = frame(plain);
            if (through_clip) {
              for (int y = 0; y < int(H); ++y)
                for (int x = 0; x < int(W); ++x) {
                  // Right and bottom are exclusive, as in SDL: 20 + 101 = 121 is the first column
                  // not seen.
                  const bool seen = x >= clip->x && x < clip->right() && y >= clip->y && y < clip->bottom();
                  if (!seen) want[size_t(y) * size_t(W) + size_t(x)] = cleared[size_t(y) * size_t(W) + size_t(x)];
                }
            }

            // Twice: the first draw keeps the stretch, the second uses it.
            for (int pass = 0; pass < 2; ++pass) {
              canvas->begin_frame();
              canvas->clear(back);
              // Only for an opaque background: the same fill at alpha 0.4 would mix with the clear
              // and change the frame.
              if (back.a == 1) canvas->fill_rect({0, 0, W, H}, back);  // changes nothing
              if (clip) canvas->push_clip(*clip);
              SpriteOptions options;
              options.tint = look.tint;
              options.blend = look.blend;
              canvas->draw_texture(*textures->get(keys[k]), d, options);
              if (clip) canvas->pop_clip();
              std::vector<uint32_t> got = frame(canvas->renderer());
              size_t differ = 0;
              for (size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
              // Stops at the first mismatch. The trace names the case, and the pass tells a wrong
              // first draw from a wrong reuse.
              ASSERT_EQ(differ, 0u) << "pass " << pass;
            }
          }
  // Equal pixels would also come out if no stretch were ever kept, so this makes sure that some
  // were.
  EXPECT_GT(canvas->cached_scaled_count(), 0u);
}

TEST_F(CanvasFastPathTest, OpaqueLayersHiddenByLaterOnesLeaveTheSameFrame) {
  // Wide opaque layers over the edges, as the stage draws them: one wholly
  // under a later one, some losing their top or bottom rows, one clipped,
  // then a tinted and a soft draw, a fill and a layer again on top.
  struct Layer {
    Rect rect;
    Color tint;
    std::optional<Rect> clip;
  };
  // Rows visible after the loop: 0..44 from the second layer, 45..59 from the clipped fourth,
  // 60..119 from the fifth, 120..129 from the first and 130..199 from the third. Each layer spans
  // the full width where its clip lets it, so nothing of the backdrop is left.
  const Layer layers[] = {{{-40, 20, 400, 120}, WHITE, {}},
                          {{-60, -10, 420, 130}, {0.5f, 0.5f, 0.5f, 1}, {}},
                          {{-20, 130, 380, 80}, WHITE, {}},
                          {{-30, 40, 360, 30}, WHITE, Rect{0, 45, 300, 20}},
                          {{-30, 60, 380, 60}, {0.3f, 0.6f, 0.9f, 1}, {}}};
  // The second round meets a canvas that has already drawn this frame, so anything wrongly carried
  // over would show.
  for (int round = 0; round < 2; ++round) {
    backdrop({0.2f, 0.4f, 0.1f, 1});
    for (const Layer& l : layers) {
      if (l.clip) {
        SDL_Rect c{int(l.clip->x), int(l.clip->y), int(l.clip->w), int(l.clip->h)};
        SDL_RenderSetClipRect(plain, &c);
        canvas->push_clip(*l.clip);
      }
      SDL_Texture* t = plain_textures[0];
      SDL_SetTextureColorMod(t, byte(l.tint.r), byte(l.tint.g), byte(l.tint.b));
      SDL_SetTextureAlphaMod(t, 255);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_Rect d{int(l.rect.x), int(l.rect.y), int(l.rect.w), int(l.rect.h)};
      SDL_RenderCopy(plain, t, nullptr, &d);
      SpriteOptions options;
      options.tint = l.tint;
      canvas->draw_texture(*textures->get("opaque"), l.rect, options);
      if (l.clip) {
        // Without this the next layer would be cut on the plain side alone.
        SDL_RenderSetClipRect(plain, nullptr);
        canvas->pop_clip();
      }
    }
    SDL_SetTextureColorMod(plain_textures[2], 255, 255, 255);
    SDL_SetTextureAlphaMod(plain_textures[2], 255);
    SDL_SetTextureBlendMode(plain_textures[2], SDL_BLENDMODE_BLEND);
    SDL_Rect sd{100, 60, 40, 30};
    SDL_RenderCopy(plain, plain_textures[2], nullptr, &sd);
    canvas->draw_texture(*textures->get("soft"), {100, 60, 40, 30});
    SDL_SetRenderDrawBlendMode(plain, SDL_BLENDMODE_BLEND);
    // 191 is the byte for the 0.75 given to the canvas below.
    SDL_SetRenderDrawColor(plain, 0, 0, 0, 191);
    SDL_Rect f{0, 150, 300, 50};
    SDL_RenderFillRect(plain, &f);
    canvas->fill_rect({0, 150, 300, 50}, {0, 0, 0, 0.75f});
    // The last layer left its tint of 0.3, 0.6, 0.9 on this texture, while the canvas draw below
    // asks for none.
    SDL_SetTextureColorMod(plain_textures[0], 255, 255, 255);
    SDL_Rect top{-50, 170, 400, 60};
    SDL_RenderCopy(plain, plain_textures[0], nullptr, &top);
    canvas->draw_texture(*textures->get("opaque"), {-50, 170, 400, 60});
    ASSERT_EQ(differing(), 0u) << "round " << round;
  }
}

TEST_F(CanvasFastPathTest, TranslucentFillsBlendLikeTheRenderer) {
  // As bytes the alphas come close to both ends: 0.01 gives 3 and 0.996 gives 254. Alpha 0 must
  // leave the backdrop as it is.
  const Color colours[] = {{0, 0, 0, 0.75f}, {0.04f, 0.03f, 0.02f, 0.72f}, {0.86f, 0.4f, 0.05f, 0.01f},
                           {1, 1, 1, 0.5f},  {0.3f, 0.7f, 0.2f, 0.996f},   {0.5f, 0.5f, 0.5f, 0}};
  // The second rect hangs over the left and bottom edges. It starts at row 150, below the clip's
  // last row 96, so with the clip on its fill must leave no trace.
  const Rect rects[] = {{0, 0, W, H}, {-20, 150, 100, 90}, {37, 41, 173, 9}};
  const std::optional<Rect> clips[] = {std::nullopt, Rect{20, 20, 101, 77}};
  const Color backs[] = {{0.2f, 0.4f, 0.1f, 1}, {0.5f, 0.2f, 0.6f, 0.4f}};
  for (const Color& colour : colours)
    for (const Rect& r : rects)
      for (const auto& clip : clips)
        for (const Color& back : backs) {
          SCOPED_TRACE(testing::Message() << "colour " << colour.r << "/" << colour.a << " at " << r.x << "," << r.y
                                          << (clip ? " clipped" : "") << " back alpha " << back.a);
          backdrop(back);
          if (clip) {
            SDL_Rect c{int(clip->x), int(clip->y), int(clip->w), int(clip->h)};
            SDL_RenderSetClipRect(plain, &c);
            canvas->push_clip(*clip);
          }
          // A renderer overwrites by default, which would store the translucent colour without
          // mixing it.
          SDL_SetRenderDrawBlendMode(plain, SDL_BLENDMODE_BLEND);
          SDL_SetRenderDrawColor(plain, byte(colour.r), byte(colour.g), byte(colour.b), byte(colour.a));
          SDL_Rect sr{int(r.x), int(r.y), int(r.w), int(r.h)};
          SDL_RenderFillRect(plain, &sr);
          canvas->fill_rect(r, colour);
          // A draw queued after the fill lands over it on both.
          canvas->draw_texture(*textures->get("soft"), {100, 60, 40, 30});
          SDL_SetTextureColorMod(plain_textures[2], 255, 255, 255);
          SDL_SetTextureAlphaMod(plain_textures[2], 255);
          SDL_SetTextureBlendMode(plain_textures[2], SDL_BLENDMODE_BLEND);
          // Drawn at its own size; with the clip on, only columns 100 to 120 remain.
          SDL_Rect sd{100, 60, 40, 30};
          SDL_RenderCopy(plain, plain_textures[2], nullptr, &sd);
          // The plain side needs no counterpart here, since differing() lifts its clip before
          // reading.
          if (clip) canvas->pop_clip();
          ASSERT_EQ(differing(), 0u);
        }
}

TEST_F(CanvasFastPathTest, SolidTextDrawsTheSamePixelsAsTintedGlyphs) {
  const Color colours[] = {{0.35f, 0.32f, 0.27f, 1}, WHITE, {0, 0, 0, 1}, {0.6f, 0.55f, 0.46f, 0.5f}};
  // These are baseline starts: the second begins left of the output, the third runs past its right
  // edge.
  const Vec2 spots[] = {{12, 40}, {-30, 12}, {250, 195}};
  const std::optional<Rect> clips[] = {std::nullopt, Rect{20, 20, 101, 77}};
  const char* line = "同意 Privacy 123";
  TTF_Font* font = fonts.font(FontSlot::Ui, 16);
  ASSERT_TRUE(font);
  // Solid rendering makes a pixel either full colour or clear, so white glyphs times the colour
  // modulation give exactly the colour asked for.
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(font, line, SDL_Color{255, 255, 255, 255});
  ASSERT_TRUE(glyphs);
  SDL_Texture* white = SDL_CreateTextureFromSurface(plain, glyphs);
  const int gw = glyphs->w, gh = glyphs->h;
  SDL_FreeSurface(glyphs);
  ASSERT_TRUE(white);
  for (const Color& colour : colours)
    for (const Vec2& at : spots)
      for (const auto& clip : clips) {
        SCOPED_TRACE(testing::Message() << "colour " << colour.r << "/" << colour.a << " at " << at.x << ","
                                        << at.y << (clip ? " clipped" : ""));
        backdrop({0.5f, 0.2f, 0.6f, 0.4f});
        if (clip) {
          SDL_Rect c{int(clip->x), int(clip->y), int(clip->w), int(clip->h)};
          SDL_RenderSetClipRect(plain, &c);
          canvas->push_clip(*clip);
        }
        SDL_SetTextureColorMod(white, byte(colour.r), byte(colour.g), byte(colour.b));
        SDL_SetTextureAlphaMod(white, byte(colour.a));
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
        // draw_text takes a baseline, SDL a top-left corner: with an ascent of 14, baseline 40
        // puts the top at row 26.
        SDL_Rect d{int(at.x), int(at.y) - TTF_FontAscent(font), gw, gh};
        SDL_RenderCopy(plain, white, nullptr, &d);
        canvas->draw_text(FontSlot::Ui, 16, at, line, colour);
        if (clip) canvas->pop_clip();
        ASSERT_EQ(differing(), 0u);
      }
  // Belongs to the plain renderer, so it has to go before TearDown destroys that.
  SDL_DestroyTexture(white);
}

}  // namespace
}  // namespace tovel

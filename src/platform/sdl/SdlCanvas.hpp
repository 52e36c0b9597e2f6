#pragma once
// Canvas over an SDL renderer: either a window's renderer, or the software
// renderer drawing into an offscreen surface (headless frames, PNG
// captures). Positions are snapped to whole output pixels, images are
// sampled nearest-neighbour, and text is the mono-hinted pixel font.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Canvas.hpp"
#include "platform/sdl/SdlFonts.hpp"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace tovel {

class SdlTexture;

class SdlCanvas final : public Canvas {
 public:
  static constexpr size_t TEXT_CACHE_LIMIT = 1024;
  // Bytes of pre-scaled images (textures and any texels read back) the
  // software renderer may keep.
  static constexpr size_t SCALED_CACHE_BYTES = size_t{48} << 20;

  // Draws through a renderer it does not own (the window's).
  SdlCanvas(SDL_Renderer* renderer, SdlFontMetrics& fonts);
  // An offscreen frame of the given pixel size on the software renderer;
  // nullptr with a message when SDL refuses.
  static std::unique_ptr<SdlCanvas> offscreen(int width, int height, SdlFontMetrics& fonts,
                                              std::string* error = nullptr);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // The renderer, with every draw so far handed to it (none held back).
  SDL_Renderer* renderer() {
    draw_held();
    return renderer_;
  }
  // Output size in pixels.
  std::array<int, 2> output_pixels() const;
  // Starts a frame: drops any transforms and clips left pushed.
  void begin_frame() { stack_.reset(); }
  // Shows the frame (window renderers only; offscreen frames stay put).
  void present();
  // Writes the current frame as a PNG file.
  bool save_png(const std::string& path, std::string* error = nullptr);
  // RGBA of one output pixel (for tests); zeros outside the output.
  std::array<uint8_t, 4> read_pixel(int x, int y);
  // The whole output, row by row, RGBA (for tests); empty when unreadable.
  std::vector<uint32_t> read_frame();
  size_t cached_text_count() const { return text_cache_.size(); }
  // Off: every stretch is the renderer's own, drawn anew each time (tests
  // hold the kept stretches to it).
  bool keep_stretches = true;
  size_t cached_scaled_count() const { return scaled_.size(); }
  size_t cached_scaled_bytes() const { return scaled_bytes_; }

  Vec2 size() const override;
  void set_base_transform(Vec2 origin, double scale) override { stack_.set_base({origin, scale}); }
  CanvasTransform current_transform() const override { return stack_.transform(); }
  std::optional<Rect> current_clip() const override { return stack_.clip(); }
  void clear(Color color) override;
  void draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options = {}) override;
  void draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source = {},
                       Color tint = WHITE, Blend blend = Blend::Normal) override;
  void fill_rect(Rect rect, Color color, Blend blend = Blend::Normal) override;
  void stroke_rect(Rect rect, Color color, double width = 1) override;
  void draw_line(Vec2 from, Vec2 to, Color color, double width = 1) override;
  void fill_polygon(std::span<const Vec2> points, Color color, Blend blend = Blend::Normal) override;
  void stroke_polygon(std::span<const Vec2> points, Color color, double width = 1, bool closed = true) override;
  void draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) override;
  void draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) override;
  void draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                          std::span<const Color> colors) override;
  FontMetrics& metrics() override { return fonts_; }
  void push_transform(Vec2 translate, double scale = 1.0) override { stack_.push_transform(translate, scale); }
  void pop_transform() override { stack_.pop_transform(); }
  void push_clip(Rect rect) override { stack_.push_clip(rect); }
  void pop_clip() override { stack_.pop_clip(); }
  bool keeps_pictures() const override { return renderer_ != nullptr; }
  bool begin_picture(std::unique_ptr<CanvasPicture>& picture) override;
  void end_picture() override;
  void put_picture(const CanvasPicture& picture) override;

 private:
  struct TextEntry {
    SDL_Texture* texture = nullptr;  // white glyphs for the mods to tint
    int w = 0;
    int h = 0;
    std::list<std::string>::iterator use;
    // Software renderer: the glyph mask, and the label baked in the
    // colours it was last drawn in (most recent first).
    SDL_Surface* glyphs = nullptr;
    std::vector<std::pair<uint32_t, SDL_Texture*>> baked;
  };
  static constexpr size_t BAKED_COLOURS = 4;
  static void free_text(TextEntry& e);
  // An image scaled once to a size it is drawn at: texture serial, source
  // rectangle, destination size, colour baked in (0xRRGGBB).
  using ScaledKey = std::array<int64_t, 8>;
  struct ScaledEntry {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    std::list<ScaledKey>::iterator use;
    // Offscreen frames: the same texels read back (ARGB8888) for blending
    // straight into the frame, and the texture's own format.
    SDL_Surface* pixels = nullptr;
    uint32_t format = 0;
    bool soft = true;  // texels part-transparent, not just on or off
  };
  struct Image {
    SDL_Texture* texture = nullptr;
    uint64_t serial = 0;  // 0: not an image of ours (text)
    bool opaque = false;
    bool soft = true;
  };
  static Image image_of(const SdlTexture& t);

  SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface, SdlFontMetrics& fonts);
  // Applies the current clip to the renderer; false when nothing can show.
  // Draws held back are drawn first unless `keep_held` (the image copies,
  // which decide for themselves).
  bool prepare(bool keep_held = false);
  // Opaque, unscaled overwrites held back so a later one that covers them
  // spares drawing what it hides (the stage's full-width layers).
  struct HeldCopy {
    SDL_Texture* texture;
    int src[4];
    int dst[4];  // within the clip it was drawn under
    uint8_t rgb[3];
  };
  bool hold_overwrite(SDL_Texture* texture, const int src[4], const int dst[4], const uint8_t rgb[3]);
  void draw_held();
  void set_draw_color(Color c, Blend blend);
  void copy(const Image& image, Rect src, Rect dst, Color tint, Blend blend, double degrees = 0, int flip = 0);
  const ScaledEntry* scaled_image(const Image& image, const int src[4], int w, int h, const uint8_t rgb[3]);
  // Blends a kept stretch into the offscreen frame at a whole-pixel spot
  // with the sums the renderer would use; false when it cannot.
  // `as_stretched`: with the sums the renderer blends a stretched image with
  // (the kept stretch then stands for the image drawn at that size).
  bool blend_copy_offscreen(const ScaledEntry& kept, SDL_FRect d, const uint8_t rgb[3], uint8_t alpha,
                            bool as_stretched = false);
  // Whether an output rectangle lies wholly inside the current clip.
  bool inside_clip(int x, int y, int w, int h) const;
  void fill_device_rect(Rect r);
  // Blends the draw colour over a whole-pixel rectangle of the offscreen
  // frame itself; false when it cannot (then the renderer does it).
  bool blend_fill_offscreen(Rect r);
  // The current clip in output pixels, within the output.
  SDL_Rect output_clip() const;
  // Device-space shapes.
  void fill_device_polygon(const std::vector<Vec2>& pts, Color color, Blend blend);
  void device_segment(Vec2 a, Vec2 b, double w, Color color, bool square_caps);
  TextEntry* text_texture(FontSlot font, int size, std::string_view text);
  // The label in one solid colour, fully on or off, so it blits without
  // colour mods; nullptr when it cannot be made.
  SDL_Texture* baked_text(TextEntry& e, const uint8_t rgb[3]);

  SDL_Renderer* renderer_;
  SDL_Surface* surface_ = nullptr;  // owned, offscreen only
  bool software_ = false;
  // The colour of the last clear while nothing has been drawn on it since.
  std::optional<std::array<uint8_t, 4>> cleared_;
  std::array<uint8_t, 4> draw_rgba_{};
  bool draw_overwrites_ = false;
  Blend draw_blend_ = Blend::Normal;
  SdlFontMetrics& fonts_;
  CanvasStack stack_;
  std::unordered_map<std::string, TextEntry> text_cache_;
  std::list<std::string> text_use_;  // most recent first
  std::map<ScaledKey, ScaledEntry> scaled_;
  std::list<ScaledKey> scaled_use_;  // most recent first
  size_t scaled_bytes_ = 0;
  std::vector<HeldCopy> held_;
  // Pictures being kept, innermost last; window renderers draw into each
  // one's texture meanwhile.
  std::vector<CanvasPicture*> pictures_;
  // Lets a picture outliving the renderer skip freeing its texture.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tovel

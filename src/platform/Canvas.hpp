#pragma once
// The 2D drawing surface every view paints on, in logical canvas
// coordinates (750 x 1334 for the game). Backends: SDL window renderer,
// SDL software renderer (offscreen, PNG), and a recording canvas for tests.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.hpp"

namespace tovel {

// A loaded image. Backends attach their own data; the key names it.
class Texture {
 public:
  virtual ~Texture() = default;
  const std::string& key() const { return key_; }
  int width() const { return width_; }
  int height() const { return height_; }

 protected:
  Texture(std::string key, int w, int h) : key_(std::move(key)), width_(w), height_(h) {}

 private:
  std::string key_;
  int width_;
  int height_;
};

enum class Blend { Normal, Additive };

// A copy of a canvas's whole output kept between frames (backend data):
// what a screen drew of its still parts, put back later as one quad.
class CanvasPicture {
 public:
  virtual ~CanvasPicture() = default;
};

// The game's three font slots; each points at a font file by setting.
enum class FontSlot { Ui = 0, BattleNumbers = 1, HitNumbers = 2 };

struct SpriteOptions {
  std::optional<Rect> source;  // region of the texture, whole texture when empty
  Color tint = WHITE;          // multiplies the texels, alpha included
  double rotation = 0;         // radians, clockwise, about the destination centre
  bool flip_h = false;
  bool flip_v = false;
  Blend blend = Blend::Normal;
};

// Nine-slice margins in texture pixels.
struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Translate + uniform scale: p -> offset + p * scale.
struct CanvasTransform {
  Vec2 offset{};
  double scale = 1.0;
  Vec2 apply(Vec2 p) const { return {offset.x + p.x * scale, offset.y + p.y * scale}; }
  Rect apply(Rect r) const;
  // This transform followed by a local translate-then-scale.
  CanvasTransform then(Vec2 translate, double s) const { return {apply(translate), scale * s}; }
  friend bool operator==(const CanvasTransform&, const CanvasTransform&) = default;
};

// The transform and clip stacks every backend keeps. The base transform
// maps logical canvas coordinates to output pixels (letterbox origin and
// scale); clips are held in output pixels, snapped to whole pixels, so
// nested clips intersect exactly. Unbalanced pops are ignored.
class CanvasStack {
 public:
  // Also drops every pushed transform and clip: call it between frames.
  void set_base(CanvasTransform base);
  const CanvasTransform& base() const { return base_; }
  const CanvasTransform& transform() const { return transforms_.empty() ? base_ : transforms_.back(); }
  // Current clip in output pixels; none when nothing is clipped.
  const std::optional<Rect>& clip() const { return clips_.empty() ? no_clip_ : clips_.back(); }
  // True when the current clip leaves nothing to draw on.
  bool clipped_out() const;
  void push_transform(Vec2 translate, double scale);
  void pop_transform();
  void push_clip(Rect local);
  void pop_clip();
  // Back to the base with empty stacks.
  void reset();
  size_t transform_depth() const { return transforms_.size(); }
  size_t clip_depth() const { return clips_.size(); }

 private:
  CanvasTransform base_{};
  std::vector<CanvasTransform> transforms_;
  std::vector<std::optional<Rect>> clips_;
  std::optional<Rect> no_clip_;
};

// Output-pixel rectangle of a logical one, each edge rounded to a whole
// pixel so neighbouring rectangles meet without gaps or overlaps.
Rect snap_to_pixels(const CanvasTransform& t, Rect r);

// Text measurement. Sizes are whole pixels; widths are of one line.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual double ascent(FontSlot font, int size) = 0;
  virtual double descent(FontSlot font, int size) = 0;
  virtual double line_height(FontSlot font, int size) = 0;
  virtual double text_width(FontSlot font, int size, std::string_view text) = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Logical size of the surface: the output in pixels divided by the base
  // scale.
  virtual Vec2 size() const = 0;

  // Maps logical coordinates to the output (viewport origin in output
  // pixels and scale); resets the transform and clip stacks.
  virtual void set_base_transform(Vec2 origin, double scale) = 0;
  // The full current transform (base included) and clip (output pixels).
  virtual CanvasTransform current_transform() const = 0;
  virtual std::optional<Rect> current_clip() const = 0;

  // Clears the whole target, ignoring transform and clip.
  virtual void clear(Color color) = 0;

  virtual void draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options = {}) = 0;
  // The source region (whole texture when empty) cut into nine parts by the
  // margins; corners keep their size, edges and centre stretch.
  virtual void draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source = {},
                               Color tint = WHITE, Blend blend = Blend::Normal) = 0;

  virtual void fill_rect(Rect rect, Color color, Blend blend = Blend::Normal) = 0;
  virtual void stroke_rect(Rect rect, Color color, double width = 1) = 0;
  virtual void draw_line(Vec2 from, Vec2 to, Color color, double width = 1) = 0;
  virtual void fill_polygon(std::span<const Vec2> points, Color color, Blend blend = Blend::Normal) = 0;
  virtual void stroke_polygon(std::span<const Vec2> points, Color color, double width = 1, bool closed = true) = 0;
  // A filled box with a border and rounded corners (radius in pixels).
  virtual void draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) = 0;

  // One line of text; `baseline_left` is the left end of its baseline.
  virtual void draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) = 0;
  // One line whose glyphs each carry their own slice of a left-to-right
  // gradient: `colors` holds a left and a right colour per code point, in
  // order. Backends without vertex colours draw each glyph in its left one.
  virtual void draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                                  std::span<const Color> colors);
  virtual FontMetrics& metrics() = 0;

  // Transform stack: each push translates then scales (uniformly) on top of
  // the current transform.
  virtual void push_transform(Vec2 translate, double scale = 1.0) = 0;
  virtual void pop_transform() = 0;
  // Clip stack: each push intersects with the current clip (in the current
  // transform's coordinates).
  virtual void push_clip(Rect rect) = 0;
  virtual void pop_clip() = 0;

  // Kept pictures. Between begin_picture and end_picture drawing goes on as
  // usual and the output is also kept in `picture` (made or re-used), as it
  // stands at end_picture; pairs nest. put_picture puts a kept output back,
  // pixel for pixel, inside the current clip. A canvas that cannot keep
  // pictures (the recording ones) returns false and keeps nothing.
  virtual bool keeps_pictures() const { return false; }
  virtual bool begin_picture(std::unique_ptr<CanvasPicture>& /*picture*/) { return false; }
  virtual void end_picture() {}
  virtual void put_picture(const CanvasPicture& /*picture*/) {}
};

// Loads images by key from a folder (key + ".png") once and keeps them.
class Textures {
 public:
  virtual ~Textures() = default;
  // nullptr when the file is absent or does not decode; no crash, no retry
  // storm (a failed key is remembered).
  virtual const Texture* get(const std::string& key) = 0;
  virtual bool exists(const std::string& key) = 0;
  // The image's locked look: 256 x 256 by nearest neighbour, in greys (its
  // brightness kept), made once per key; nullptr when the image is missing.
  // Backends without pixels hand back the image itself.
  virtual const Texture* locked(const std::string& key) { return get(key); }

  // A key names a file inside the images folder: relative, no "..",
  // no backslash, no empty segment. Other keys are reported missing.
  static bool key_is_safe(std::string_view key);
};

}  // namespace tovel

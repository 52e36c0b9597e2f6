/*
 * Draws the frame through an SDL renderer, either a window's or a software one over an ARGB
 * surface that the canvas then owns. Draw calls map their coordinates through stack_, and
 * prepare() sets the clip before anything reaches SDL. On an owned surface, opaque unscaled copies
 * wait in held_, where later ones trim them, so other drawing, pixel reads and target switches
 * first go through draw_held(). Rendered text is cached on any renderer, stretched images on
 * software ones, and some offscreen blends are written straight into the surface after a flush.
 * cleared_ holds the colour of an untouched clear, so code that changes pixels must reset it.
 */
#include "platform/sdl/SdlCanvas.hpp"

#include "base/Utf8.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/sdl/SdlTextures.hpp"

namespace tovel {

namespace {

// The negated test also sends NaN to 0. Values in between round to nearest: 0.5 gives 127.5 and so
// 128.
uint8_t channel(float c) {
  if (!(c > 0)) return 0;
  if (c >= 1) return 255;
  return static_cast<uint8_t>(std::lround(c * 255.0f));
}

SDL_BlendMode sdl_blend(Blend b) { return b == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

SDL_FRect frect(Rect r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}

// Halves round away from zero, so 2.5 becomes 3 and -0.5 becomes -1.
Vec2 snap(Vec2 p) { return {std::round(p.x), std::round(p.y)}; }

// Stretches over the output's edge smaller than this are cheap enough to
// leave to the renderer; inside the output smaller ones are kept (see copy).
constexpr int64_t SCALED_MIN_PIXELS = 16384;

// Far-off or broken coordinates are dropped rather than handed to SDL.
constexpr double FAR = 1e7;
// The bound also keeps later casts to int defined: a position plus a size stays under 2e7, well
// within 32 bits. NaN and infinities fail the first test.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) < FAR; }
bool usable(Rect r) { return usable(r.x) && usable(r.y) && usable(r.w) && usable(r.h); }

// Twice the signed area of the triangle o, a, b. With y pointing down, a positive value means
// clockwise on screen: (0,0), (1,0), (0,1) gives 1.
double cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Works for either winding, since p is outside only when the three signs disagree. A point on an
// edge gives a zero, which counts as neither sign, so it is reported as inside.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping: polygons here are small (stars, arrows, badges) and may be
// concave, so a plain fan is not enough.
std::vector<int> triangulate(const std::vector<Vec2>& pts) {
  // The result holds indices into pts, three to a triangle, so callers must pass their vertices in
  // the same order. Fewer than three points give an empty list.
  std::vector<int> out;
  int n = static_cast<int>(pts.size());
  if (n < 3) return out;
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // The sum above is twice the signed area. Its sign turns the corner test below positive for
  // convex corners whichever way the outline runs.
  double sign = area >= 0 ? 1 : -1;
  std::vector<int> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  while (idx.size() > 3) {
    int m = static_cast<int>(idx.size());
    bool clipped = false;
    // Takes the first corner that can go, then starts over, because the erase shifts idx and makes
    // m stale. For a square 0, 1, 2, 3 corner 0 goes first as triangle 3, 0, 1, and the fan at the
    // end adds 1, 2, 3.
    for (int i = 0; i < m; ++i) {
      int ip = idx[(i + m - 1) % m], ic = idx[i], in = idx[(i + 1) % m];
      double c = cross(pts[ip], pts[ic], pts[in]) * sign;
      if (std::fabs(c) < 1e-9) {  // collinear or repeated: adds no area
        idx.erase(idx.begin() + i);
        clipped = true;
        break;
      }
      if (c < 0) continue;  // reflex corner
      bool blocked = false;
      // An ear may be cut only if no other remaining vertex lies in it or on its edge; otherwise
      // the triangle would cover ground outside a concave outline.
      for (int j = 0; j < m && !blocked; ++j) {
        int k = idx[j];
        if (k == ip || k == ic || k == in) continue;
        blocked = inside_triangle(pts[k], pts[ip], pts[ic], pts[in]);
      }
      if (blocked) continue;
      out.insert(out.end(), {ip, ic, in});
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) break;  // self-intersecting: fan what is left
  }
  // The loop above stops at three indices or more, so this emits at least one triangle; after a
  // normal run it is exactly the last one.
  for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
  return out;
}

// Outline of a rounded rectangle, clockwise from the top-left arc, with the
// same number of points for any radius so two outlines pair up.
std::vector<Vec2> rounded_outline(Rect r, double radius, int segments) {
  std::vector<Vec2> pts;
  const double pi = std::numbers::pi;
  struct Corner {
    double cx, cy, start;
  };
  // Angles grow clockwise on screen because y points down: pi points left and 1.5 pi points up, so
  // the first arc runs from the left edge to the top edge.
  const Corner corners[4] = {{r.x + radius, r.y + radius, pi},
                             {r.right() - radius, r.y + radius, 1.5 * pi},
                             {r.right() - radius, r.bottom() - radius, 0},
                             {r.x + radius, r.bottom() - radius, 0.5 * pi}};
  for (const auto& c : corners) {
    // Both ends of the arc are included, giving 4 * (segments + 1) points in all. With a radius of
    // 0 the points of an arc coincide, and triangulate() drops such repeats.
    for (int i = 0; i <= segments; ++i) {
      double a = c.start + 0.5 * pi * i / segments;
      pts.push_back({c.cx + radius * std::cos(a), c.cy + radius * std::sin(a)});
    }
  }
  return pts;
}

#ifdef __SSE2__
// The two blends of kept art below, four pixels at a time in 16-bit lanes
// (two pixels a register); returns how many pixels it did.
__m128i div255_16(__m128i t) {
  // The sum cannot overflow a 16-bit lane for a product of two bytes: the largest, 65025, gives
  // 65025 + 1 + 254 = 65280, which shifts down to 255.
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// Copies the alpha of both pixels, lanes 3 and 7 once ARGB bytes are widened, over all four lanes
// of its pixel, so one multiply can weight the colours.
__m128i alpha_lanes(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Handles whole groups of four and leaves the rest to the caller's scalar loop: for n = 10 it
// returns 8. Both must give the same sums, or the last columns of an image would differ from the
// others. Loads and stores are unaligned because a clipped row can start at any column.
int blend_row_sse2(const uint32_t* in, uint32_t* out, int n, bool mods, const uint8_t rgb[3], uint8_t alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_lane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i full = _mm_set1_epi16(255);
  // Arguments run from the highest lane down, so this lines up with texels widened to blue, green,
  // red, alpha from the lowest lane.
  const __m128i mod = _mm_set_epi16(alpha, rgb[0], rgb[1], rgb[2], alpha, rgb[0], rgb[1], rgb[2]);
  // A mod of 255 leaves a texel as it is, and a solid texel then replaces.
  const bool identity = mods && alpha == 255 && rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
  // Blends two widened pixels, s over d, by one of two roundings; which one applies depends on how
  // the renderer itself would have mixed the draw.
  auto two = [&](__m128i s, __m128i d) {
    if (mods) {
      // Texel times mod, times its alpha, plus the rest of the destination.
      const __m128i m = identity ? s : div255_16(_mm_mullo_epi16(s, mod));
      const __m128i a = alpha_lanes(m);
      // This also multiplies alpha by itself, so the next line puts the plain modded alpha back in
      // its lane. The final sum stays within 255, as the first part is at most a and the second at
      // most 255 - a.
      __m128i p = div255_16(_mm_mullo_epi16(m, a));
      p = _mm_or_si128(_mm_andnot_si128(alpha_lane, p), _mm_and_si128(alpha_lane, m));
      return _mm_add_epi16(p, div255_16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d)));
    }
    // Out of 256: d + (s - d) * a / 256 floored, alpha a + (255 - a) * da / 256;
    // clear texels keep the destination and solid ones replace it.
    const __m128i a = alpha_lanes(s);
    // The shifts by 1 and 7 together with the high half of the product make a signed division by
    // 256, while a << 7 stays at most 32640 and fits a signed lane. With s = 200, d = 100, a = 128
    // the step is 50 and the result 150.
    const __m128i mixed = _mm_add_epi16(
        d, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s, d), 1), _mm_slli_epi16(a, 7)));
    const __m128i cover = _mm_add_epi16(a, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d), 8));
    __m128i r = _mm_or_si128(_mm_andnot_si128(alpha_lane, mixed), _mm_and_si128(alpha_lane, cover));
    // Both ends need these masks. At a = 255 the sum above would turn 255 over 0 into 254, and at
    // a = 0 a destination alpha of 255 would drop to 254.
    const __m128i solid = _mm_cmpeq_epi16(a, full), clear = _mm_cmpeq_epi16(a, zero);
    r = _mm_or_si128(_mm_andnot_si128(solid, r), _mm_and_si128(solid, s));
    return _mm_or_si128(_mm_andnot_si128(clear, r), _mm_and_si128(clear, d));
  };
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    // Four clear texels change nothing (either blend, any mod).
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
    // Four solid texels under a mod of 255 simply replace the destination, so it need not be read.
    if (identity && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255))) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
    const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
  }
  return x;
}
#endif

}  // namespace

namespace {

// An offscreen frame's picture is a copy of its surface; a window's is the
// texture it was drawn into.
class SdlPicture final : public CanvasPicture {
 public:
  // A renderer frees its textures when it is destroyed, so the texture is touched only while alive
  // has not expired. The surface belongs to the picture and is freed in either case.
  ~SdlPicture() override {
    if (texture && !alive.expired()) SDL_DestroyTexture(texture);
    if (pixels) SDL_FreeSurface(pixels);
  }
  // Compared as an address to tell whether a picture belongs to the canvas at hand; it is not
  // dereferenced.
  const void* owner = nullptr;
  std::weak_ptr<bool> alive;
  SDL_Texture* texture = nullptr;
  SDL_Surface* pixels = nullptr;
  // Output size when the picture was made. A picture of another size is remade by begin_picture()
  // and ignored by put_picture().
  int w = 0;
  int h = 0;
};

}  // namespace

// A null surface marks a canvas that does not own its renderer: the destructor leaves the renderer
// alone and present() shows the frame.
SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SdlFontMetrics& fonts) : SdlCanvas(renderer, nullptr, fonts) {}

// A null renderer is accepted; prepare() and clear() then turn drawing into no-ops.
SdlCanvas::SdlCanvas(SDL_Renderer* renderer, SDL_Surface* surface, SdlFontMetrics& fonts)
    : renderer_(renderer), surface_(surface), fonts_(fonts) {
  if (!renderer_) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // software_ is asked of the renderer rather than taken from surface_, since a window's renderer
  // may be a software one too. Caching of stretches depends on software_, direct pixel access on
  // surface_.
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Returns null and fills error, if given, when the size is not positive or SDL fails. The ARGB8888
// format matters: the direct blends below check for it and otherwise fall back to the renderer.
std::unique_ptr<SdlCanvas> SdlCanvas::offscreen(int width, int height, SdlFontMetrics& fonts, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "offscreen canvas needs a positive size";
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    if (error) *error = std::string("offscreen surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    if (error) *error = std::string("software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  // From here the canvas owns both the renderer and the surface.
  return std::unique_ptr<SdlCanvas>(new SdlCanvas(renderer, surface, fonts));
}

// Cached textures go before the renderer that made them, and the renderer goes before the surface
// it draws into. Copies still held are dropped undrawn.
SdlCanvas::~SdlCanvas() {
  for (auto& [key, e] : text_cache_) free_text(e);
  for (auto& [key, e] : scaled_) {
    SDL_DestroyTexture(e.texture);
    if (e.pixels) SDL_FreeSurface(e.pixels);
  }
  if (surface_) {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
}

std::array<int, 2> SdlCanvas::output_pixels() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {w, h};
}

// The output measured in base units: 1920 pixels at a base scale of 1.5 are 1280 units. A scale
// that is zero, negative or NaN falls back to pixels instead of dividing by it.
Vec2 SdlCanvas::size() const {
  auto px = output_pixels();
  double s = stack_.base().scale;
  if (!(s > 0)) return {static_cast<double>(px[0]), static_cast<double>(px[1])};
  return {px[0] / s, px[1] / s};
}

// Held copies must land first, or they would be missing from the frame shown. An offscreen canvas
// stops there, since its surface is the result, and keeps cleared_.
void SdlCanvas::present() {
  draw_held();
  if (surface_) return;
  SDL_RenderPresent(renderer_);
  cleared_.reset();  // a window's back buffer holds nothing known after this
}

// Captures the whole output as it stands, held copies included. The clip is left off afterwards;
// the next prepare() sets it again.
bool SdlCanvas::save_png(const std::string& path, std::string* error) {
  draw_held();
  auto px = output_pixels();
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, px[0], px[1], 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot) {
    if (error) *error = std::string("capture surface: ") + SDL_GetError();
    return false;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  if (!ok && error) *error = std::string("reading the frame: ") + SDL_GetError();
  if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
    ok = false;
    if (error) *error = "writing " + path + ": " + IMG_GetError();
  }
  SDL_FreeSurface(shot);
  return ok;
}

// Gives transparent black both for a point outside the output and for a failed read, so the two
// cannot be told apart from a clear pixel.
std::array<uint8_t, 4> SdlCanvas::read_pixel(int x, int y) {
  std::array<uint8_t, 4> rgba{0, 0, 0, 0};
  auto px = output_pixels();
  if (x < 0 || y < 0 || x >= px[0] || y >= px[1]) return rgba;
  draw_held();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_Rect one{x, y, 1, 1};
  uint32_t value = 0;
  if (SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &value, 4) != 0) return rgba;
  // RGBA32 names a byte order, not a word layout, so copying the bytes puts red at index 0 on any
  // machine.
  std::memcpy(rgba.data(), &value, 4);
  return rgba;
}

// Rows are packed without padding, width * 4 bytes apart, with red first in memory. An empty
// vector means an empty output or a failed read.
std::vector<uint32_t> SdlCanvas::read_frame() {
  auto px = output_pixels();
  std::vector<uint32_t> out(size_t(px[0]) * size_t(px[1]));
  draw_held();
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (out.empty() || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), px[0] * 4) != 0) {
    return {};
  }
  // Puts back the clip lifted for the read. Nothing is held at this point, so there is nothing to
  // flush.
  prepare(true);
  return out;
}

// Must precede a draw: it sets SDL's clip from the stack and returns false when nothing could
// show. Without keep_held it first draws the held copies so they end up beneath what follows.
// Callers passing true either go through copy(), which decides for itself, or deal with held_ on
// their own; draw_held() passes true to avoid calling itself.
bool SdlCanvas::prepare(bool keep_held) {
  if (!renderer_) return false;
  if (!keep_held) draw_held();
  if (stack_.clipped_out()) return false;
  const auto& clip = stack_.clip();
  if (clip) {
    // Clips are whole pixels already; keep them within the output.
    auto px = output_pixels();
    double x0 = std::clamp(clip->x, 0.0, double(px[0])), y0 = std::clamp(clip->y, 0.0, double(px[1]));
    double x1 = std::clamp(clip->right(), 0.0, double(px[0])), y1 = std::clamp(clip->bottom(), 0.0, double(px[1]));
    // A clip lying wholly off the output clamps to an empty rectangle, and the draw is skipped.
    // One from -20 to 50 on an output 100 wide becomes 0 to 50.
    if (x1 <= x0 || y1 <= y0) return false;
    SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    SDL_RenderSetClipRect(renderer_, &r);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  return true;
}

// Besides SDL's state this records the colour, blend and overwrite flag that fill_device_rect()
// and blend_fill_offscreen() read, so it has to be called before either.
void SdlCanvas::set_draw_color(Color c, Blend blend) {
  uint8_t a = channel(c.a);
  draw_rgba_ = {channel(c.r), channel(c.g), channel(c.b), a};
  SDL_SetRenderDrawColor(renderer_, draw_rgba_[0], draw_rgba_[1], draw_rgba_[2], a);
  // Blending a solid colour only overwrites; the software renderer fills
  // far faster when told so.
  draw_overwrites_ = a == 255 && blend == Blend::Normal;
  draw_blend_ = blend;
  SDL_SetRenderDrawBlendMode(renderer_, draw_overwrites_ ? SDL_BLENDMODE_NONE : sdl_blend(blend));
}

// Paints the whole output whatever the clip is. Recording the colour lets fill_device_rect() skip
// an equal opaque fill as long as nothing else has been drawn.
void SdlCanvas::clear(Color color) {
  if (!renderer_) return;
  held_.clear();  // all of it is painted over
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
  SDL_RenderClear(renderer_);
  cleared_ = std::array<uint8_t, 4>{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// The serial becomes part of the stretch cache's key; copy() does not cache an image whose serial
// is 0.
SdlCanvas::Image SdlCanvas::image_of(const SdlTexture& t) {
  return {t.native(), t.serial(), t.opaque(), t.soft()};
}

// Returns the src part of the image stretched to w by h with rgb multiplied in, made on first use.
// Null means too large or refused by SDL, and the caller then draws the original. The pointer
// holds until a later call evicts the entry. Making one switches the render target, so the caller
// must call prepare() again.
const SdlCanvas::ScaledEntry* SdlCanvas::scaled_image(const Image& image, const int src[4], int w, int h,
                                                     const uint8_t rgb[3]) {
  // The serial stands in for the texture's address, which could be reused after a free. The colour
  // is packed into one number: 255, 128, 0 becomes 0xff8000.
  ScaledKey key{static_cast<int64_t>(image.serial), src[0], src[1], src[2], src[3], w, h,
                (int64_t{rgb[0]} << 16) | (rgb[1] << 8) | rgb[2]};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    // Moves the entry to the front of the use list. Splicing keeps list iterators valid, so the
    // one stored in the entry still points at its key.
    scaled_use_.splice(scaled_use_.begin(), scaled_use_, it->second.use);
    return &it->second;
  }
  size_t bytes = size_t(w) * size_t(h) * 4;
  // A single stretch may take at most a quarter of the budget, so one huge image cannot push out
  // the whole cache.
  if (bytes > SCALED_CACHE_BYTES / 4) return nullptr;
  draw_held();  // making room may free a texture one of them uses
  Uint32 format = 0;
  if (SDL_QueryTexture(image.texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  // Same format as the image, so the stretch below is the very one the
  // renderer would do into its own scratch surface.
  SDL_Texture* out = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!out) return nullptr;
  // The current target may be a picture being recorded, so it is remembered rather than assumed to
  // be the default.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_Surface* pixels = nullptr;
  bool ok = SDL_SetRenderTarget(renderer_, out) == 0;
  if (ok) {
    // Only the colour is baked in. With alpha mod 255 and no blending, the texels' own alpha
    // arrives unchanged in the new texture.
    SDL_SetTextureColorMod(image.texture, rgb[0], rgb[1], rgb[2]);
    SDL_SetTextureAlphaMod(image.texture, 255);
    SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Rect s{src[0], src[1], src[2], src[3]}, d{0, 0, w, h};
    ok = SDL_RenderCopy(renderer_, image.texture, &s, &d) == 0;
    // Offscreen canvases also keep the texels in memory for blend_copy_offscreen(). They must be
    // read before the target is switched back. If that fails the entry is still good, but is drawn
    // through the renderer.
    if (ok && surface_) {
      pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (pixels &&
          SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) != 0) {
        SDL_FreeSurface(pixels);
        pixels = nullptr;
      }
    }
    SDL_SetRenderTarget(renderer_, previous);
  }
  if (!ok) {
    if (pixels) SDL_FreeSurface(pixels);
    SDL_DestroyTexture(out);
    return nullptr;
  }
  SDL_SetTextureScaleMode(out, SDL_ScaleModeNearest);
  // The texels kept beside the texture count against the same budget.
  if (pixels) bytes += size_t(pixels->pitch) * size_t(pixels->h);
  // Evicts from the least recently used end until the new entry fits. scaled_bytes_ has to fall by
  // exactly what was added for an entry, which is why the entry stores its own byte count.
  while (scaled_bytes_ + bytes > SCALED_CACHE_BYTES && !scaled_use_.empty()) {
    auto old = scaled_.find(scaled_use_.back());
    if (old != scaled_.end()) {
      SDL_DestroyTexture(old->second.texture);
      if (old->second.pixels) SDL_FreeSurface(old->second.pixels);
      scaled_bytes_ -= old->second.bytes;
      scaled_.erase(old);
    }
    scaled_use_.pop_back();
  }
  // The key goes into the use list first because the entry stores an iterator to it.
  scaled_use_.push_front(key);
  scaled_bytes_ += bytes;
  return &scaled_.emplace(key, ScaledEntry{out, bytes, scaled_use_.begin(), pixels, format, image.soft}).first->second;
}

// True when the whole rectangle lies in both the output and the clip; touching their edges still
// counts. The sums are done in double so that a large x plus w cannot overflow int.
bool SdlCanvas::inside_clip(int x, int y, int w, int h) const {
  auto px = output_pixels();
  double x0 = 0, y0 = 0, x1 = px[0], y1 = px[1];
  if (const auto& clip = stack_.clip()) {
    x0 = std::clamp(clip->x, 0.0, x1);
    y0 = std::clamp(clip->y, 0.0, y1);
    x1 = std::clamp(clip->right(), 0.0, x1);
    y1 = std::clamp(clip->bottom(), 0.0, y1);
  }
  return x >= x0 && y >= y0 && double(x) + w <= x1 && double(y) + h <= y1;
}

// Queues an opaque copy instead of drawing it. The caller guarantees equal source and destination
// sizes and whole pixels, which lets both rectangles be trimmed by the same amounts. The texture
// must stay alive until draw_held() runs.
bool SdlCanvas::hold_overwrite(SDL_Texture* texture, const int src[4], const int dst[4], const uint8_t rgb[3]) {
  SDL_Rect want{dst[0], dst[1], dst[2], dst[3]}, clip = output_clip(), v;
  if (!SDL_IntersectRect(&want, &clip, &v)) return true;  // nothing shows
  // What this one covers no longer needs drawing: earlier ones wholly under
  // it go, and ones it covers across their full width lose those rows.
  for (size_t i = 0; i < held_.size();) {
    HeldCopy& h = held_[i];
    const int hx = h.dst[0], hy = h.dst[1], hw = h.dst[2], hh = h.dst[3];
    // Rows can be removed only if the new copy spans the old one's full width; otherwise what is
    // left would not be a single rectangle.
    const bool across = v.x <= hx && v.x + v.w >= hx + hw;
    if (across && v.y <= hy && v.y + v.h >= hy + hh) {
      held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Top rows covered: for an old copy at y 10 with height 40 and a new one over y 0 to 30, cut
    // is 20, leaving y 30 and height 20. The source start moves down by the same 20 rows.
    if (across && v.y <= hy && v.y + v.h > hy) {
      const int cut = v.y + v.h - hy;
      h.dst[1] += cut;
      h.dst[3] -= cut;
      h.src[1] += cut;
      h.src[3] -= cut;
    } else if (across && v.y < hy + hh && v.y + v.h >= hy + hh) {
      // Bottom rows covered: the top stays put, so only the heights shrink. A copy covered just
      // across its middle is left whole and painted over in order.
      const int keep = v.y - hy;
      h.dst[3] = keep;
      h.src[3] = keep;
    }
    ++i;
  }
  // The clip is applied now, as it may have changed by the time the copy is drawn. The source
  // start shifts along: a copy at x = -10 on an unclipped output begins 10 texels into its source.
  HeldCopy h{texture, {src[0] + (v.x - want.x), src[1] + (v.y - want.y), v.w, v.h}, {v.x, v.y, v.w, v.h},
             {rgb[0], rgb[1], rgb[2]}};
  held_.push_back(h);
  return true;
}

// Draws the queue oldest first, so later copies still win where two overlap. The mods and blend
// mode are set per copy because other draws may have changed them on the same texture.
void SdlCanvas::draw_held() {
  if (held_.empty()) return;
  for (const HeldCopy& h : held_) {
    SDL_Rect s{h.src[0], h.src[1], h.src[2], h.src[3]}, d{h.dst[0], h.dst[1], h.dst[2], h.dst[3]};
    SDL_RenderSetClipRect(renderer_, &d);
    SDL_SetTextureColorMod(h.texture, h.rgb[0], h.rgb[1], h.rgb[2]);
    SDL_SetTextureAlphaMod(h.texture, 255);
    SDL_SetTextureBlendMode(h.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, h.texture, &s, &d);
  }
  held_.clear();
  // Back to the clip of the moment.
  prepare(true);
}

// Returns true when the blend is done or nothing would show, and false with no pixel changed when
// the renderer must do it. Held copies have to be drawn before the call, since this writes into
// the surface directly.
bool SdlCanvas::blend_copy_offscreen(const ScaledEntry& kept, SDL_FRect d, const uint8_t rgb[3], uint8_t alpha,
                                     bool as_stretched) {
  // The renderer blends these through general per-pixel routines; the same
  // sums over whole rows, skipping clear texels, are many times faster.
  // With a colour or alpha mod it multiplies the texel by the mod, then by
  // its alpha, then adds the destination times the rest, all out of 255.
  // Without mods an image kept in its decoded RGBA order is mixed out of
  // 256 instead; images in the frame's order use yet another blender, left
  // to the renderer, unless their texels are only on or off (which every
  // blender copies or skips).
  // Stretching, the renderer mixes out of 255 as it does with mods (a mod
  // of 255 leaves a texel as it is).
  const bool mods = as_stretched || alpha != 255 || rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255;
  if (!mods && kept.format != SDL_PIXELFORMAT_ABGR8888 && kept.soft) return false;
  // With a render target set, drawing belongs in that texture, so writing to the surface would put
  // the pixels in the wrong place.
  if (!surface_ || surface_->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetRenderTarget(renderer_)) return false;
  const SDL_Surface* src = kept.pixels;
  // Source and destination pixels are paired one to one, which needs a whole-pixel position and an
  // unscaled size.
  if (d.x != std::floor(d.x) || d.y != std::floor(d.y) || d.w != src->w || d.h != src->h) return false;
  SDL_Rect want{static_cast<int>(d.x), static_cast<int>(d.y), src->w, src->h};
  SDL_Rect clip = output_clip(), area;
  if (!SDL_IntersectRect(&want, &clip, &area)) return true;
  // Draws already queued in the renderer must reach the surface first, or they would later land on
  // top of this one.
  if (SDL_RenderFlush(renderer_) != 0) return false;
  // Exact x / 255 by multiplication for products of two bytes; the largest, 65025 * 32897, still
  // fits in 32 bits and gives 255.
  auto div255 = [](uint32_t x) { return (x * 32897u) >> 23; };
  const uint32_t mr = rgb[0], mg = rgb[1], mb = rgb[2], ma = alpha;
  for (int y = area.y; y < area.y + area.h; ++y) {
    // The pitch counts bytes, so the row is found through a byte pointer before the cast to
    // pixels. The column offset skips what the clip cut off on the left.
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                       size_t(y - want.y) * src->pitch) +
                     (area.x - want.x);
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch) +
                area.x;
    int x = 0;
#ifdef __SSE2__
    x = blend_row_sse2(in, out, area.w, mods, rgb, alpha);
#endif
    // Finishes the up to three pixels left by the vector loop, or does the entire row where SSE2
    // is not built in.
    for (; x < area.w; ++x) {
      const uint32_t s = in[x];
      uint32_t sa = s >> 24, sr = (s >> 16) & 255, sg = (s >> 8) & 255, sb = s & 255;
      if (mods) {
        sr = div255(sr * mr);
        sg = div255(sg * mg);
        sb = div255(sb * mb);
        sa = div255(sa * ma);
      }
      if (sa == 0) continue;
      if (sa == 255) {
        out[x] = 0xff000000u | (sr << 16) | (sg << 8) | sb;
        continue;
      }
      const uint32_t t = out[x], k = 255 - sa;
      const uint32_t da = t >> 24, dr = (t >> 16) & 255, dg = (t >> 8) & 255, db = t & 255;
      uint32_t r, g, b;
      // The two roundings are not interchangeable. For source 200, alpha 128 over 100, this branch
      // gives 38400 / 256 = 150, while the one out of 255 below gives 100 + 49 = 149.
      if (!mods) {
        // Weights out of 256, truncated.
        r = (sr * sa + dr * (256 - sa)) >> 8;
        g = (sg * sa + dg * (256 - sa)) >> 8;
        b = (sb * sa + db * (256 - sa)) >> 8;
        out[x] = ((sa + ((k * da) >> 8)) << 24) | (r << 16) | (g << 8) | b;
        continue;
      }
      r = div255(sr * sa) + div255(k * dr);
      g = div255(sg * sa) + div255(k * dg);
      b = div255(sb * sa) + div255(k * db);
      out[x] = ((sa + div255(k * da)) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

// Shared end of textures, nine-slice pieces and plain text; src is in texels and dst in device
// pixels. It may swap in a kept stretch, then takes the first way that fits: hold an overwrite,
// blend into the surface directly, or hand the copy to the renderer. Empty or unusable rectangles
// draw nothing.
void SdlCanvas::copy(const Image& image, Rect src, Rect dst, Color tint, Blend blend, double degrees, int flip) {
  if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0 || !usable(dst) || !usable(src)) return;
  SDL_Texture* tex = image.texture;
  SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
             static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
  SDL_FRect d = frect(dst);
  bool plain = degrees == 0 && flip == 0;
  uint8_t rgb[3] = {channel(tint.r), channel(tint.g), channel(tint.b)};
  uint8_t alpha = channel(tint.a);
  // An opaque image drawn at full strength only overwrites.
  bool overwrite = plain && image.opaque && alpha == 255 && blend == Blend::Normal;
  bool tinted = alpha != 255 || rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255;
  const ScaledEntry* kept = nullptr;
  bool as_stretched = false;
  // Rotated or flipped draws are left out, as are images with serial 0, which have no identity to
  // cache by.
  if (software_ && plain && image.serial != 0 && keep_stretches) {
    // The software renderer stretches an image hanging over the output's
    // edge whole into a scratch surface on every draw, and the stage's wide
    // layers pay that each frame: stretch it once and keep it. Inside the
    // output, and with no clip cutting it, a kept stretch gives the same
    // pixels when the mixing is the same either way: an overwrite, a tint,
    // an additive glow, or texels that are fully on or off (only
    // part-transparent ones are rounded differently). The colour is baked
    // in where that leaves the mixing unchanged.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect whole{0, 0, tw, th}, cut;
    auto px = output_pixels();
    int dx = static_cast<int>(d.x), dy = static_cast<int>(d.y), dw = static_cast<int>(d.w),
        dh = static_cast<int>(d.h);
    bool over_edge = dx < 0 || dy < 0 || dx + dw > px[0] || dy + dh > px[1];
    bool same_mix = overwrite || tinted || blend == Blend::Additive || !image.soft;
    const bool inside = inside_clip(dx, dy, dw, dh);
    // Widened before multiplying, since usable() allows sides whose product would overflow int. A
    // stretch of 128 by 128 is 16384 pixels and just counts as large.
    const bool large = int64_t{dw} * dh >= SCALED_MIN_PIXELS;
    bool keep = over_edge || (same_mix && inside);
    bool cut_by_clip = false;
    // Cut by a clip, an image is still stretched whole and then mixed as
    // it would have been uncut, so a clip never changes what it lets show.
    if (!over_edge && !inside && SDL_IntersectRect(&s, &whole, &cut) && (cut.w != dw || cut.h != dh) &&
        blend != Blend::Additive) {
      keep = cut_by_clip = true;
      // Chooses the sums the uncut draw would have had: if it would have used a kept stretch with
      // ordinary mixing, that is kept, otherwise the stretching sums are used.
      as_stretched = !(same_mix && large) && !overwrite;
    }
    // Small pieces inside the clip (nine-slice edges, item icons): the
    // renderer stretches and mixes them texel by texel on every draw; a kept
    // stretch mixed with its stretching sums (offscreen frames, whose texels
    // we mix ourselves) is the same draw at a fraction of the cost. Being
    // small, one drawn at a new size every frame costs the cache little.
    bool inside_stretch = false;
    if (surface_ && !over_edge && inside && blend == Blend::Normal && !large &&
        SDL_IntersectRect(&s, &whole, &cut) && (cut.w != dw || cut.h != dh)) {
      keep = inside_stretch = true;
      as_stretched = !overwrite;
    }
    // A colour-only tint is not baked into a blended image: with the mods gone, the mixing would
    // switch from sums out of 255 to sums out of 256 and the pixels would change. An alpha mod
    // keeps the 255 sums in force, and an overwrite does no mixing.
    bool bake = overwrite || alpha != 255;
    // Limits the source to the texture and skips images already at their drawn size, for which
    // there is no stretch to keep.
    if (keep && (large || cut_by_clip || inside_stretch) && SDL_IntersectRect(&s, &whole, &cut) &&
        (cut.w != dw || cut.h != dh)) {
      const int c[4] = {cut.x, cut.y, cut.w, cut.h};
      const uint8_t white[3] = {255, 255, 255};
      if (const ScaledEntry* big = scaled_image(image, c, dw, dh, bake ? rgb : white)) {
        prepare(true);  // switching targets dropped the clip
        kept = big;
        tex = big->texture;
        // The kept stretch is the whole source now and is drawn one to one.
        s = {0, 0, dw, dh};
        // The colour is already in the texels; leaving it in the mods would apply it twice.
        if (bake) rgb[0] = rgb[1] = rgb[2] = 255;
      }
    }
  }
  cleared_.reset();
  // Only whole-pixel, unscaled overwrites are queued. A freshly kept stretch qualifies too, since
  // its source was just set to the drawn size.
  if (overwrite && surface_ && s.w == d.w && s.h == d.h && d.x == std::floor(d.x) && d.y == std::floor(d.y)) {
    const int src_px[4] = {s.x, s.y, s.w, s.h};
    const int dst_px[4] = {static_cast<int>(d.x), static_cast<int>(d.y), s.w, s.h};
    if (hold_overwrite(tex, src_px, dst_px, rgb)) return;
  }
  // Anything not queued mixes with or covers what is beneath it, so the queue has to land first.
  draw_held();
  if (kept && kept->pixels && !overwrite && blend == Blend::Normal &&
      blend_copy_offscreen(*kept, d, rgb, alpha, as_stretched)) {
    return;
  }
  // Mods and blend mode stay on the texture between draws, so they are set anew here even when
  // they are neutral.
  SDL_SetTextureColorMod(tex, rgb[0], rgb[1], rgb[2]);
  SDL_SetTextureAlphaMod(tex, alpha);
  SDL_SetTextureBlendMode(tex, overwrite ? SDL_BLENDMODE_NONE : sdl_blend(blend));
  if (plain) {
    SDL_RenderCopyF(renderer_, tex, &s, &d);
  } else {
    // A null centre makes SDL rotate about the middle of the destination.
    SDL_RenderCopyExF(renderer_, tex, &s, &d, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

// A texture of another kind, or one without an SDL texture behind it, draws nothing. Held copies
// are kept here, as copy() may add to them.
void SdlCanvas::draw_texture(const Texture& texture, Rect dest, const SpriteOptions& options) {
  const auto* t = dynamic_cast<const SdlTexture*>(&texture);
  if (!t || !t->native() || !prepare(true)) return;
  Rect src = options.source.value_or(Rect{0, 0, static_cast<double>(t->width()), static_cast<double>(t->height())});
  Rect dst = snap_to_pixels(stack_.transform(), dest);
  int flip = (options.flip_h ? SDL_FLIP_HORIZONTAL : 0) | (options.flip_v ? SDL_FLIP_VERTICAL : 0);
  // SDL takes degrees while the option is in radians: pi / 2 becomes 90. A rotation that is not
  // finite counts as none.
  double degrees = std::isfinite(options.rotation) ? options.rotation * 180.0 / std::numbers::pi : 0.0;
  copy(image_of(*t), src, dst, options.tint, options.blend, degrees, flip);
}

void SdlCanvas::draw_nine_slice(const Texture& texture, Rect dest, Margins margins, std::optional<Rect> source,
                                Color tint, Blend blend) {
  const auto* t = dynamic_cast<const SdlTexture*>(&texture);
  if (!t || !t->native() || !prepare(true)) return;
  Rect src = source.value_or(Rect{0, 0, static_cast<double>(t->width()), static_cast<double>(t->height())});
  // Margins never exceed the source, and shrink together when the
  // destination is smaller than the corners.
  double ml = std::clamp<double>(margins.left, 0, src.w), mr = std::clamp<double>(margins.right, 0, src.w - ml);
  double mt = std::clamp<double>(margins.top, 0, src.h), mb = std::clamp<double>(margins.bottom, 0, src.h - mt);
  double dl = ml, dr = mr, dt = mt, db = mb;
  // Scales both sides by the same factor so that they just meet: margins of 20 and 20 in a width
  // of 30 become 15 each. The source margins ml and mr stay as they are, so the corners are
  // squeezed rather than cropped.
  if (dl + dr > dest.w && dl + dr > 0) {
    double k = std::max(0.0, dest.w) / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > dest.h && dt + db > 0) {
    double k = std::max(0.0, dest.h) / (dt + db);
    dt *= k;
    db *= k;
  }
  const CanvasTransform& tr = stack_.transform();
  auto edge_x = [&](double x) { return std::round(tr.offset.x + x * tr.scale); };
  auto edge_y = [&](double y) { return std::round(tr.offset.y + y * tr.scale); };
  // The four edges are rounded, not the widths, so neighbouring pieces share an edge and leave no
  // seam or overlap. Edges at 0, 3.4, 6.6 and 10 become 0, 3, 7 and 10.
  const double dx[4] = {edge_x(dest.x), edge_x(dest.x + dl), edge_x(dest.right() - dr), edge_x(dest.right())};
  const double dy[4] = {edge_y(dest.y), edge_y(dest.y + dt), edge_y(dest.bottom() - db), edge_y(dest.bottom())};
  const double sx[4] = {src.x, src.x + ml, src.right() - mr, src.right()};
  const double sy[4] = {src.y, src.y + mt, src.bottom() - mb, src.bottom()};
  const Image image = image_of(*t);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      Rect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      // Pieces with no width or height, such as those of a zero margin, are dropped by copy().
      copy(image, s, d, tint, blend);
    }
  }
}

// The clip in whole pixels, kept within the output, with zero size when the two do not meet. Code
// that writes to the surfaces itself needs it because SDL's clip does not apply there.
SDL_Rect SdlCanvas::output_clip() const {
  auto px = output_pixels();
  SDL_Rect out{0, 0, px[0], px[1]};
  if (const auto& clip = stack_.clip()) {
    double x0 = std::clamp(clip->x, 0.0, double(px[0])), y0 = std::clamp(clip->y, 0.0, double(px[1]));
    double x1 = std::clamp(clip->right(), 0.0, double(px[0])), y1 = std::clamp(clip->bottom(), 0.0, double(px[1]));
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0.0, x1 - x0)),
           static_cast<int>(std::max(0.0, y1 - y0))};
  }
  return out;
}

// Fills with the state left by set_draw_color(). As with blend_copy_offscreen(), true means done
// or nothing visible, and false means nothing was written and the renderer should do the fill.
bool SdlCanvas::blend_fill_offscreen(Rect r) {
  // The software renderer blends a fill a pixel at a time through a general
  // routine; the very same sums (x * y / 255 per channel, alpha included)
  // run over whole rows many times faster. Its draws so far are queued, so
  // they land first.
  if (!surface_ || draw_blend_ != Blend::Normal || surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  if (r.x != std::floor(r.x) || r.y != std::floor(r.y) || r.w != std::floor(r.w) || r.h != std::floor(r.h)) return false;
  if (SDL_GetRenderTarget(renderer_) != nullptr) return false;
  SDL_Rect want{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
  SDL_Rect clip = output_clip(), area;
  if (!SDL_IntersectRect(&want, &clip, &area)) return true;
  if (SDL_RenderFlush(renderer_) != 0) return false;
  // Exact x / 255 for x up to 255 * 255.
  auto div255 = [](uint32_t x) { return (x * 32897u) >> 23; };
  const uint32_t a = draw_rgba_[3], keep = 255 - a;
  // The source's share is the same for all pixels, so it is worked out once as a packed word.
  // Black at alpha 128 adds 0x80000000 and keeps 127 parts, turning a channel of 200 into 99.
  const uint32_t add = (a << 24) | (div255(draw_rgba_[0] * a) << 16) | (div255(draw_rgba_[1] * a) << 8) |
                       div255(draw_rgba_[2] * a);
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch) +
                area.x;
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time in 16-bit lanes; (t + 1 + (t >> 8)) >> 8 is
    // t / 255 for every product of two bytes.
    const __m128i k16 = _mm_set1_epi16(static_cast<short>(keep)), one = _mm_set1_epi16(1);
    const __m128i add4 = _mm_set1_epi32(static_cast<int>(add)), zero = _mm_setzero_si128();
    auto scale = [&](__m128i v) {
      const __m128i t = _mm_mullo_epi16(v, k16);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
    for (; x + 4 <= area.w; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i lo = scale(_mm_unpacklo_epi8(d, zero)), hi = scale(_mm_unpackhi_epi8(d, zero));
      // Bytes cannot overflow here: the kept part is at most 255 - a and the added part at most a.
      // The scalar loop relies on the same bound to add whole words without a carry between
      // channels.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi8(_mm_packus_epi16(lo, hi), add4));
    }
#endif
    for (; x < area.w; ++x) {
      const uint32_t d = row[x];
      row[x] = ((div255((d >> 24) * keep) << 24) | (div255(((d >> 16) & 255) * keep) << 16) |
                (div255(((d >> 8) & 255) * keep) << 8) | div255((d & 255) * keep)) +
               add;
    }
  }
  return true;
}

// Takes device pixels and the colour last given to set_draw_color(). Tries the cheapest way first:
// skip, then direct blending, then the renderer.
void SdlCanvas::fill_device_rect(Rect r) {
  if (r.w <= 0 || r.h <= 0 || !usable(r)) return;
  // The screen's backdrop right after a clear of the same colour.
  if (cleared_ && draw_overwrites_ && *cleared_ == draw_rgba_) return;
  // Reset after the skip above, so several equal fills in a row can all be skipped.
  cleared_.reset();
  if (!draw_overwrites_ && software_ && blend_fill_offscreen(r)) return;
  SDL_FRect f = frect(r);
  SDL_RenderFillRectF(renderer_, &f);
}

void SdlCanvas::fill_rect(Rect rect, Color color, Blend blend) {
  // Comes first because it draws the held copies that belong beneath the fill and sets the clip.
  if (!prepare()) return;
  set_draw_color(color, blend);
  fill_device_rect(snap_to_pixels(stack_.transform(), rect));
}

// The border lies inside the rectangle and is at least one pixel wide, however small the scale.
void SdlCanvas::stroke_rect(Rect rect, Color color, double width) {
  if (!prepare() || !(width > 0)) return;
  Rect r = snap_to_pixels(stack_.transform(), rect);
  double bw = std::max(1.0, std::round(width * stack_.transform().scale));
  set_draw_color(color, Blend::Normal);
  // When opposite sides would meet there is no inside left, as with a width of 2 on a rectangle 4
  // high, so it is filled once.
  if (2 * bw >= r.w || 2 * bw >= r.h) {
    fill_device_rect(r);
    return;
  }
  fill_device_rect({r.x, r.y, r.w, bw});
  fill_device_rect({r.x, r.bottom() - bw, r.w, bw});
  // The side strips start below the top one and end above the bottom one. With no overlap, a
  // part-transparent colour is not blended twice in the corners.
  fill_device_rect({r.x, r.y + bw, bw, r.h - 2 * bw});
  fill_device_rect({r.right() - bw, r.y + bw, bw, r.h - 2 * bw});
}

// Takes device pixels and may be concave. The renderer's draw blend mode is set here because
// geometry without a texture uses it; fill_device_rect() callers set theirs again through
// set_draw_color().
void SdlCanvas::fill_device_polygon(const std::vector<Vec2>& pts, Color color, Blend blend) {
  std::vector<int> tris = triangulate(pts);
  if (tris.empty()) return;
  SDL_Color c{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
  std::vector<SDL_Vertex> verts;
  verts.reserve(pts.size());
  for (const Vec2& p : pts) verts.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, c, {0, 0}});
  SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend));
  cleared_.reset();
  SDL_RenderGeometry(renderer_, nullptr, verts.data(), static_cast<int>(verts.size()), tris.data(),
                     static_cast<int>(tris.size()));
}

// Works in device pixels and picks one of three shapes: a one-pixel line up to a width of 1.5, a
// square dot when both ends coincide, otherwise a filled quad.
void SdlCanvas::device_segment(Vec2 a, Vec2 b, double w, Color color, bool square_caps) {
  if (!usable(a.x) || !usable(a.y) || !usable(b.x) || !usable(b.y) || !usable(w)) return;
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::hypot(dx, dy);
  if (w <= 1.5) {
    set_draw_color(color, Blend::Normal);
    Vec2 p = snap(a), q = snap(b);
    cleared_.reset();
    SDL_RenderDrawLineF(renderer_, static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x),
                        static_cast<float>(q.y));
    return;
  }
  if (len <= 0) {
    set_draw_color(color, Blend::Normal);
    fill_device_rect({std::round(a.x - w / 2), std::round(a.y - w / 2), std::round(w), std::round(w)});
    return;
  }
  double ux = dx / len, uy = dy / len;
  // Half the width, at right angles to the segment. From (0,0) to (10,0) with width 4 the corners
  // lie at y = 2 and y = -2; square caps would stretch x to run from -2 to 12.
  double nx = -uy * w / 2, ny = ux * w / 2;
  if (square_caps) {
    a = {a.x - ux * w / 2, a.y - uy * w / 2};
    b = {b.x + ux * w / 2, b.y + uy * w / 2};
  }
  std::vector<Vec2> quad = {snap({a.x + nx, a.y + ny}), snap({b.x + nx, b.y + ny}), snap({b.x - nx, b.y - ny}),
                            snap({a.x - nx, a.y - ny})};
  fill_device_polygon(quad, color, Blend::Normal);
}

void SdlCanvas::draw_line(Vec2 from, Vec2 to, Color color, double width) {
  if (!prepare() || !(width > 0)) return;
  const CanvasTransform& t = stack_.transform();
  device_segment(t.apply(from), t.apply(to), width * t.scale, color, false);
}

void SdlCanvas::fill_polygon(std::span<const Vec2> points, Color color, Blend blend) {
  if (points.size() < 3 || !prepare()) return;
  const CanvasTransform& t = stack_.transform();
  std::vector<Vec2> pts;
  pts.reserve(points.size());
  for (const Vec2& p : points) {
    Vec2 q = snap(t.apply(p));
    // One unusable point drops the whole polygon, since leaving out just that point would change
    // its shape.
    if (!usable(q.x) || !usable(q.y)) return;
    pts.push_back(q);
  }
  fill_device_polygon(pts, color, blend);
}

void SdlCanvas::stroke_polygon(std::span<const Vec2> points, Color color, double width, bool closed) {
  if (points.size() < 2 || !prepare() || !(width > 0)) return;
  const CanvasTransform& t = stack_.transform();
  double w = width * t.scale;
  size_t n = points.size();
  // A closed outline adds the segment from the last point back to the first: a triangle has 3,
  // open 2. Two points give one segment either way, so it is not drawn twice.
  size_t segments = closed && n > 2 ? n : n - 1;
  // Square caps close the joints of thick outlines.
  for (size_t i = 0; i < segments; ++i)
    device_segment(t.apply(points[i]), t.apply(points[(i + 1) % n]), w, color, w > 1.5);
}

void SdlCanvas::draw_box(Rect rect, Color fill, Color border, double border_width, double corner_radius) {
  if (!prepare()) return;
  const CanvasTransform& t = stack_.transform();
  Rect r = snap_to_pixels(t, rect);
  if (r.w <= 0 || r.h <= 0 || !usable(r)) return;
  // Limited to half the shorter side, where the two arcs on that side meet.
  double radius = std::clamp(std::round(std::max(0.0, corner_radius) * t.scale), 0.0, std::min(r.w, r.h) / 2);
  double bw = border_width > 0 ? std::max(1.0, std::round(border_width * t.scale)) : 0.0;
  // More steps for larger arcs: radius 8 gets 5, and from 22 on it stays at 12. Below one pixel a
  // single step is enough.
  int segments = radius >= 1 ? std::clamp(static_cast<int>(radius / 2) + 1, 2, 12) : 1;
  // The border leaves no room inside, so the whole shape takes the border colour. A width of 0
  // cannot get here, as r is not empty.
  if (bw * 2 >= r.w || bw * 2 >= r.h) {
    fill_device_polygon(rounded_outline(r, radius, segments), border, Blend::Normal);
    return;
  }
  Rect inner{r.x + bw, r.y + bw, r.w - 2 * bw, r.h - 2 * bw};
  // The inner radius is smaller by the border width, so the ring stays even around the corners.
  // The same segment count is used for both outlines, so that point i of one faces point i of the
  // other.
  std::vector<Vec2> in = rounded_outline(inner, std::max(0.0, radius - bw), segments);
  for (auto& p : in) p = snap(p);
  if (fill.a > 0) fill_device_polygon(in, fill, Blend::Normal);
  if (bw > 0 && border.a > 0) {
    std::vector<Vec2> out = rounded_outline(r, radius, segments);
    for (auto& p : out) p = snap(p);
    SDL_Color c{channel(border.r), channel(border.g), channel(border.b), channel(border.a)};
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    size_t n = out.size();
    // Outer and inner points alternate: pair i sits at indices 2i and 2i + 1, which the index loop
    // below depends on.
    for (size_t i = 0; i < n; ++i) {
      verts.push_back({{static_cast<float>(out[i].x), static_cast<float>(out[i].y)}, c, {0, 0}});
      verts.push_back({{static_cast<float>(in[i].x), static_cast<float>(in[i].y)}, c, {0, 0}});
    }
    for (size_t i = 0; i < n; ++i) {
      int o0 = static_cast<int>(2 * i), i0 = o0 + 1;
      // The last step wraps round to pair 0 and closes the ring. Each step adds two triangles that
      // span the gap between neighbouring pairs.
      int o1 = static_cast<int>(2 * ((i + 1) % n)), i1 = o1 + 1;
      idx.insert(idx.end(), {o0, o1, i1, o0, i1, i0});
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    cleared_.reset();
    SDL_RenderGeometry(renderer_, nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
  }
}

// No held copy can refer to these textures, because draw_text() passes its images to copy() as not
// opaque, so there is no need to draw held_ first.
void SdlCanvas::free_text(TextEntry& e) {
  SDL_DestroyTexture(e.texture);
  for (auto& [rgb, tex] : e.baked) SDL_DestroyTexture(tex);
  if (e.glyphs) SDL_FreeSurface(e.glyphs);
}

// Finds or renders white glyphs for a font, size and text; null when the font or the rendering
// fails. The entry belongs to the cache and lasts until a later call evicts it.
SdlCanvas::TextEntry* SdlCanvas::text_texture(FontSlot font, int size, std::string_view text) {
  std::string key;
  key.reserve(text.size() + 8);
  key += static_cast<char>('0' + static_cast<int>(font));
  key += std::to_string(size);
  // Ends the digits of the size, so size 2 with the text "4" cannot share a key with size 24.
  key += ':';
  key += text;
  if (auto it = text_cache_.find(key); it != text_cache_.end()) {
    text_use_.splice(text_use_.begin(), text_use_, it->second.use);
    return &it->second;
  }
  TTF_Font* f = fonts_.font(font, size);
  if (!f) return nullptr;
  // The view need not end in a zero byte, which TTF requires.
  std::string s(text);
  // White glyphs; the colour comes from the texture's colour and alpha mod.
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(f, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!glyphs) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, glyphs);
  TextEntry e;
  e.w = glyphs->w;
  e.h = glyphs->h;
  if (!tex) {
    SDL_FreeSurface(glyphs);
    return nullptr;
  }
  if (software_) {
    // The entry takes over the surface, which baked_text() colours from; free_text() releases it.
    e.glyphs = glyphs;
  } else {
    SDL_FreeSurface(glyphs);
  }
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  e.texture = tex;
  // Makes room before inserting, least recently used first, so the cache does not grow past its
  // limit.
  while (text_cache_.size() >= TEXT_CACHE_LIMIT && !text_use_.empty()) {
    auto old = text_cache_.find(text_use_.back());
    if (old != text_cache_.end()) {
      free_text(old->second);
      text_cache_.erase(old);
    }
    text_use_.pop_back();
  }
  // The list needs its copy of the key before the key is moved into the map below.
  text_use_.push_front(key);
  e.use = text_use_.begin();
  return &text_cache_.emplace(std::move(key), std::move(e)).first->second;
}

// Returns the text with rgb already in its texels, or null when the caller must use the colour mod
// instead. The variants are ordered by last use, newest first.
SDL_Texture* SdlCanvas::baked_text(TextEntry& e, const uint8_t rgb[3]) {
  const uint32_t colour = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  for (size_t i = 0; i < e.baked.size(); ++i) {
    if (e.baked[i].first != colour) continue;
    // Brings the hit to the front and moves those before it back by one: A, B, C with a hit on C
    // becomes C, A, B.
    std::rotate(e.baked.begin(), e.baked.begin() + static_cast<std::ptrdiff_t>(i),
                e.baked.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return e.baked.front().second;
  }
  if (!e.glyphs) return nullptr;
  // What the colour mod makes of each texel: the colour where a glyph is,
  // nothing elsewhere. Any texel in between leaves it to the mods.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(e.glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  auto div255 = [](uint32_t x) { return (x * 32897u) >> 23; };
  bool solid = true;
  for (int y = 0; solid && y < argb->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const uint32_t p = row[x], alpha = p >> 24;
      if (alpha != 0 && alpha != 255) {
        solid = false;
        break;
      }
      row[x] = alpha ? 0xff000000u | (div255(((p >> 16) & 255) * rgb[0]) << 16) |
                           (div255(((p >> 8) & 255) * rgb[1]) << 8) | div255((p & 255) * rgb[2])
                     : 0;
    }
  }
  SDL_Texture* tex = solid ? SDL_CreateTextureFromSurface(renderer_, argb) : nullptr;
  SDL_FreeSurface(argb);
  if (!tex) return nullptr;
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  // The last variant is the one unused the longest; it makes way for the new one.
  if (e.baked.size() >= BAKED_COLOURS) {
    SDL_DestroyTexture(e.baked.back().second);
    e.baked.pop_back();
  }
  e.baked.insert(e.baked.begin(), {colour, tex});
  return tex;
}

// The text's position is its baseline at the left end. Text that would round to less than one
// pixel in size is not drawn.
void SdlCanvas::draw_text(FontSlot font, int size, Vec2 baseline_left, std::string_view text, Color color) {
  if (text.empty() || size <= 0 || !prepare(true)) return;
  const CanvasTransform& t = stack_.transform();
  if (!(t.scale > 0)) return;
  // Text is rasterised at the output size so scaled views stay sharp.
  double scaled = std::round(size * t.scale);
  if (!(scaled >= 1)) return;
  // The size is limited before the cast, so an extreme scale cannot overflow int.
  int px = static_cast<int>(std::min<double>(scaled, SdlFontMetrics::MAX_SIZE));
  Vec2 p = snap(t.apply(baseline_left));
  if (!usable(p.x) || !usable(p.y)) return;
  // Solid text on the software renderer: glyphs in their colour blit on the
  // renderer's fast path with the same result the colour mod gives.
  TextEntry* e = text_texture(font, px, text);
  if (!e) return;
  SDL_Texture* tex = e->texture;
  Color tint = color;
  const uint8_t rgb[3] = {channel(color.r), channel(color.g), channel(color.b)};
  // Baking covers opaque colours only. A part-transparent one stays on the white glyphs and their
  // mods.
  if (software_ && channel(color.a) == 255) {
    if (SDL_Texture* baked = baked_text(*e, rgb)) {
      tex = baked;
      // The colour is in the texels now, so a tint other than white would multiply it in again.
      tint = WHITE;
    }
  }
  double top = p.y - fonts_.ascent(font, px);
  // Serial 0 keeps text out of the stretch cache, and opaque = false keeps it out of held_. The
  // source and destination sizes match, so glyphs are not resampled.
  copy(Image{tex, 0, false, true}, {0, 0, static_cast<double>(e->w), static_cast<double>(e->h)},
       {p.x, top, static_cast<double>(e->w), static_cast<double>(e->h)}, tint, Blend::Normal);
}

// Starts recording into picture, reusing it if it was made by this canvas at the current size and
// replacing it otherwise. The canvas keeps a plain pointer, so the caller must leave the picture
// alive and in place until end_picture(). When this returns false nothing was begun, and
// end_picture() must not be called for it.
bool SdlCanvas::begin_picture(std::unique_ptr<CanvasPicture>& picture) {
  if (!renderer_) return false;
  const auto px = output_pixels();
  auto* kept = dynamic_cast<SdlPicture*>(picture.get());
  if (!kept || kept->owner != this || kept->w != px[0] || kept->h != px[1]) {
    auto made = std::make_unique<SdlPicture>();
    made->owner = this;
    made->alive = alive_;
    made->w = px[0];
    made->h = px[1];
    if (surface_) {
      made->pixels = SDL_CreateRGBSurfaceWithFormat(0, px[0], px[1], 32, surface_->format->format);
      if (!made->pixels) return false;
      SDL_SetSurfaceBlendMode(made->pixels, SDL_BLENDMODE_NONE);
    } else {
      made->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, px[0], px[1]);
      if (!made->texture) return false;
    }
    kept = made.get();
    picture = std::move(made);
  }
  if (!surface_) {
    // Held copies belong to the target in use so far, so they are drawn before it changes.
    draw_held();
    if (SDL_SetRenderTarget(renderer_, kept->texture) != 0) return false;
    cleared_.reset();
  }
  // Recordings can nest; the innermost is last and ends first.
  pictures_.push_back(kept);
  return true;
}

// Finishes the innermost recording. Offscreen, drawing went to the surface all along and a copy is
// taken now; in a window it went to the picture's texture, which is then copied to the outer
// target.
void SdlCanvas::end_picture() {
  if (pictures_.empty()) return;
  auto* kept = static_cast<SdlPicture*>(pictures_.back());
  pictures_.pop_back();
  draw_held();
  if (surface_) {
    if (SDL_RenderFlush(renderer_) != 0) return;
    SDL_Rect all{0, 0, kept->w, kept->h};
    SDL_Rect to = all;
    // Without this the blit would blend by the surface's alpha rather than copy it.
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    // This blit does no clipping of its own, so it relies on the picture having the size of the
    // output.
    SDL_LowerBlit(surface_, &all, kept->pixels, &to);
    return;
  }
  // Back to the outer target, which gets the picture as drawn.
  SDL_Texture* outer = pictures_.empty() ? nullptr : static_cast<SdlPicture*>(pictures_.back())->texture;
  SDL_SetRenderTarget(renderer_, outer);
  // The picture replaces the outer target from edge to edge, whatever clip is set; prepare() puts
  // the clip back at the end.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetTextureBlendMode(kept->texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, kept->texture, nullptr, nullptr);
  cleared_.reset();
  prepare(true);
}

// Paints a recorded picture over the area within the clip. One from another canvas or of another
// size is ignored.
void SdlCanvas::put_picture(const CanvasPicture& picture) {
  const auto* kept = dynamic_cast<const SdlPicture*>(&picture);
  if (!kept || kept->owner != this) return;
  const auto px = output_pixels();
  if (kept->w != px[0] || kept->h != px[1]) return;
  // Under a clip parts of the held copies may stay visible, so they are drawn.
  if (stack_.clip()) {
    draw_held();
  } else {
    held_.clear();  // all of it is painted over
  }
  if (!prepare(true)) return;
  cleared_.reset();
  SDL_Rect r = output_clip();
  if (r.w <= 0 || r.h <= 0) return;
  if (surface_) {
    // The blit bypasses the renderer, so its queued draws must land first or they would cover the
    // picture.
    if (SDL_RenderFlush(renderer_) != 0) return;
    SDL_Rect to = r;
    // Relies on r already being cut to the output, as this blit checks no bounds. Source and
    // destination share the same position.
    SDL_LowerBlit(kept->pixels, &r, surface_, &to);
    return;
  }
  SDL_SetTextureBlendMode(kept->texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, kept->texture, &r, &r);
}

// Takes two colours per glyph, left edge then right edge. With colours A, B, C the first glyph
// runs from A to B and later ones are plain C; with none the text is white.
void SdlCanvas::draw_text_gradient(FontSlot font, int size, Vec2 baseline_left, std::string_view text,
                                   std::span<const Color> colors) {
  if (text.empty() || size <= 0 || !prepare(true)) return;
  const CanvasTransform& t = stack_.transform();
  if (!(t.scale > 0)) return;
  double scaled = std::round(size * t.scale);
  if (!(scaled >= 1)) return;
  int px = static_cast<int>(std::min<double>(scaled, SdlFontMetrics::MAX_SIZE));
  Vec2 p = snap(t.apply(baseline_left));
  if (!usable(p.x) || !usable(p.y)) return;
  const double top = p.y - fonts_.ascent(font, px);
  auto vertex_colour = [](Color c) {
    return SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
  };
  const std::vector<size_t> at = utf8::boundaries(text);
  double pen = 0;
  // Neighbouring boundaries mark the start and end of one glyph, so a character of several bytes
  // is not split.
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    const std::string_view glyph = text.substr(at[i], at[i + 1] - at[i]);
    const double advance = fonts_.text_width(font, px, glyph);
    const Color left = 2 * i < colors.size() ? colors[2 * i] : (colors.empty() ? WHITE : colors.back());
    const Color right = 2 * i + 1 < colors.size() ? colors[2 * i + 1] : left;
    // Glyphs are cached one by one and in white. The colours come from the vertices, so a changing
    // gradient needs no new textures.
    TextEntry* e = text_texture(font, px, glyph);
    if (e && e->texture && e->w > 0 && e->h > 0) {
      // Each glyph is its own quad, its corners coloured left and right.
      const float x0 = static_cast<float>(p.x + pen), x1 = static_cast<float>(p.x + pen + e->w);
      const float y0 = static_cast<float>(top), y1 = static_cast<float>(top + e->h);
      const SDL_Color l = vertex_colour(left), r = vertex_colour(right);
      const SDL_Vertex quad[4] = {{{x0, y0}, l, {0, 0}}, {{x1, y0}, r, {1, 0}}, {{x1, y1}, r, {1, 1}}, {{x0, y1}, l, {0, 1}}};
      const int order[6] = {0, 1, 2, 0, 2, 3};
      cleared_.reset();
      // Also puts the current clip back after drawing the held copies.
      draw_held();
      // draw_text() may have left a tint or alpha on this same cached texture, which would
      // otherwise multiply with the vertex colours.
      SDL_SetTextureColorMod(e->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(e->texture, 255);
      SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer_, e->texture, quad, 4, order, 6);
    }
    // The pen moves on even when a glyph could not be drawn, so the ones after it keep their
    // places.
    pen += advance;
  }
}

}  // namespace tovel

/*
 * Turns a recipe name and a parameter value into pixels. draw picks the painter by name and wraps
 * the parameters in a Params, which looks up colours, clamps numbers and puts the message for a
 * bad colour name in the caller's error string. The painters here resolve their colours before
 * they touch the image, so a bad name leaves it as it was. Most then decide each pixel from its
 * distance to an edge or centre, with bayer dithering the gradients; figures and drawn icons
 * enlarge letter grids by whole pixels instead.
 */
#include "Recipes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "CampStage.hpp"
#include "Palette.hpp"
#include "PixelIcons.hpp"
#include "Tavern.hpp"
#include "base/Rng.hpp"

namespace artgen {

using tovel::Value;

namespace {

// Holds references only, so the value and the error string must outlive it. The error can be set
// through a const Params because the reference, not the string, is what is const.
struct Params {
  const Value& v;
  std::string& error;

  bool color(const char* key, const char* fallback, Rgba& out) const {
    std::string name = tovel::get_text(v, key, fallback);
    auto it = palette().find(name);
    if (it == palette().end()) {
      error = std::string("parameter ") + key + ": \"" + name + "\" is not a palette colour";
      return false;
    }
    out = it->second;
    return true;
  }
  // An absent key leaves `present` false; a named colour must be in the palette.
  bool optional_color(const char* key, bool& present, Rgba& out) const {
    // When the key is absent this succeeds without writing `out`, so callers must test `present`
    // before they use the colour.
    present = tovel::has(v, key);
    return !present || color(key, "", out);
  }
  // The clamp runs on 64 bits before the cast, so a huge number ends at hi instead of wrapping. lo
  // must not exceed hi, which callers with computed limits have to ensure.
  int integer(const char* key, int def, int lo, int hi) const {
    return static_cast<int>(std::clamp<int64_t>(tovel::get_int(v, key, def), lo, hi));
  }
  double real(const char* key, double def, double lo, double hi) const {
    double d = tovel::get_real(v, key, def);
    // Clamping cannot repair a NaN, so a non-finite number falls back to def.
    return std::isfinite(d) ? std::clamp(d, lo, hi) : def;
  }
  uint64_t seed() const { return static_cast<uint64_t>(tovel::get_int(v, "seed", 1)); }
};

// ---- panel and button ----

bool panel(const Params& p, Pixmap& img, bool button) {
  // The frame is a set of nested rings: each pixel's distance to the nearest edge picks its
  // colour. A button is the same body, shortened by the lip that shows beneath it.
  Rgba outline, border, light, shadow, inset, fill, fill_dark, fill_light;
  if (!p.color("outline", "ink", outline) || !p.color("border", "walnut", border) ||
      !p.color("highlight", "tan", light) || !p.color("shadow", "umber", shadow) ||
      !p.color("inset", "umber", inset) || !p.color("fill", button ? "tan" : "sand", fill) ||
      !p.color("fill_dark", button ? "oak" : "tan", fill_dark) ||
      !p.color("fill_light", button ? "sand" : "parchment", fill_light))
    return false;
  const int w = img.width(), h = img.height();
  // The inner max keeps the upper limit at 1 or more on tiny images, where a third of the side
  // would be 0.
  const int bw = p.integer("border_width", button ? 2 : 3, 1, std::max(1, std::min(w, h) / 3));
  const int corner = p.integer("corner", 2, 0, std::min(w, h) / 3);
  const int lip = button ? p.integer("lip", 2, 0, h / 4) : 0;
  const int gloss = button ? p.integer("gloss", 2, 0, h / 4) : 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The body ends above the lip. With h = 20 and lip = 2 it covers rows 0 to 17, and row 17
      // has dy = 0, the bottom outline.
      int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y - lip);
      int d = std::min(dx, dy);
      // With corner = 2, (0, 0), (1, 0) and (0, 1) come out negative and stay clear, while (2, 0),
      // (1, 1) and (0, 2) give 0 and carry the outline.
      int dcorner = dx + dy - corner;  // chamfered corners read as rounded
      if (y >= h - lip) {
        // The lip under a button: its shadow, outlined at the bottom.
        int dl = std::min(dx, h - 1 - y);
        if (dx + (h - 1 - y) < corner || dl < 0) continue;
        img.set(x, y, dl == 0 || dx == 0 ? outline : shadow);
        continue;
      }
      if (d < 0 || dcorner < 0) continue;
      // Takes the cut corner as one more edge, so the rings follow the diagonal.
      d = std::min(d, dcorner);
      Rgba c;
      // True when the top or left edge is at least as near as the bottom or right one; ties count
      // as lit.
      bool top_left = std::min(x, y) <= std::min(w - 1 - x, h - 1 - lip - y);
      if (d == 0) {
        c = outline;
      } else if (d <= bw) {
        // With a panel's border width of 3, ring 0 is outline, 1 the light or shadow bevel, 2 and
        // 3 border, 4 inset, and 5 the inner shade on the bottom and right. A width of 1 leaves
        // just the bevel.
        c = d == 1 ? (top_left ? light : shadow) : border;
      } else if (d == bw + 1) {
        c = inset;
      } else if (button && d == y && d <= bw + 1 + gloss) {
        // d == y means that the top edge is the nearest one, which keeps the gloss off the sides.
        c = fill_light;  // a lit strip under the top edge
      } else if (d == bw + 2 && !top_left) {
        c = fill_dark;  // the inner shade of the frame
      } else {
        // Flat inside: the centre of a nine-slice stretches, so any detail
        // there would smear.
        c = fill;
      }
      img.set(x, y, c);
    }
  }
  return true;
}

// ---- icons ----

bool in_polygon(double u, double v, const std::vector<std::array<double, 2>>& poly) {
  bool in = false;
  // Even-odd test: each edge crossed to the right of the point flips the answer. j starts at the
  // last point, which closes the polygon. The strict comparison counts a shared corner once and
  // skips level edges, so the division never meets a zero height.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    double xi = poly[i][0], yi = poly[i][1], xj = poly[j][0], yj = poly[j][1];
    if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Tests a point in a box of about -1 to 1 on each axis, with v growing downward. A shape added
// here must also be listed in icon, which otherwise looks the name up among the drawn icons.
bool shape_contains(const std::string& shape, double u, double v) {
  if (shape == "circle") return u * u + v * v <= 0.9 * 0.9;
  if (shape == "diamond") return std::fabs(u) * 0.8 + std::fabs(v) <= 0.92;
  if (shape == "star") {
    static const std::vector<std::array<double, 2>> star = [] {
      std::vector<std::array<double, 2>> pts;
      // Ten corners, alternating between the tips at radius 0.98 and the notches at 0.42. The
      // first angle points up because v grows downward, and 0.08 moves the whole star down a
      // little.
      for (int i = 0; i < 10; ++i) {
        double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        double r = i % 2 == 0 ? 0.98 : 0.42;
        pts.push_back({r * std::cos(a), r * std::sin(a) + 0.08});
      }
      return pts;
    }();
    return in_polygon(u, v, star);
  }
  if (shape == "heart") {
    // y is negated because the heart curve is written with y upward. At u = v = 0, a is about
    // -0.98 and its cube is negative, so the centre is inside.
    double x = u * 1.2, y = -(v * 1.2 - 0.15);
    double a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
  }
  if (shape == "drop") {
    // A circle below and a cone above. At v = 0.15 both are 0.7 wide on each side, so they join
    // without a step; the cone closes at v = -0.95.
    if (v >= 0.15) return u * u + (v - 0.15) * (v - 0.15) <= 0.7 * 0.7;
    return std::fabs(u) <= 0.7 * (v + 0.95) / 1.1;
  }
  if (shape == "shield") {
    if (v <= 0.2) return std::fabs(u) <= 0.8 && v >= -0.9;
    // Narrows in a straight line from 0.8 at v = 0.2 to a point at v = 0.95.
    return std::fabs(u) <= 0.8 * (1 - (v - 0.2) / 0.75);
  }
  return false;
}

// A drawn icon, outlined on its own grid and scaled by whole pixels so
// every cell stays square.
bool pixel_icon_draw(const Params& p, const std::vector<std::string>& rows, Pixmap& img) {
  Rgba outline;
  if (!p.color("outline", "ink", outline)) return false;
  size_t gw = 0;
  for (const std::string& r : rows) gw = std::max(gw, r.size());
  const int tw = static_cast<int>(gw), th = static_cast<int>(rows.size());
  // One spare cell on each side gives the outline room around letters that touch the edge.
  Pixmap grid(tw + 2, th + 2);
  for (int j = 0; j < th; ++j) {
    for (int i = 0; i < static_cast<int>(rows[static_cast<size_t>(j)].size()); ++i) {
      char ch = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
      if (ch == '.') continue;
      auto name = icon_legend().find(ch);
      if (name == icon_legend().end()) {
        p.error = std::string("icon cell '") + ch + "' names no colour";
        return false;
      }
      // at() throws if the legend names a colour the palette lacks, so the two tables must be kept
      // in step.
      grid.set(i + 1, j + 1, palette().at(name->second));
    }
  }
  grid.outline(outline);
  // The largest whole scale that fits both ways. An 18 x 18 grid in a 64 x 64 image gives k = 3,
  // so 54 pixels and a margin of 5.
  const int k = std::min(img.width() / grid.width(), img.height() / grid.height());
  if (k < 1) {
    p.error = "the image is too small for the icon";
    return false;
  }
  const int ox = (img.width() - grid.width() * k) / 2, oy = (img.height() - grid.height() * k) / 2;
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x)
      if (grid.opaque(x, y)) img.fill_rect(ox + x * k, oy + y * k, k, k, grid.get(x, y));
  return true;
}

bool icon(const Params& p, Pixmap& img) {
  static const std::array<const char*, 6> shapes = {"circle", "diamond", "star", "heart", "drop", "shield"};
  std::string shape = tovel::get_text(p.v, "shape", "circle");
  // The computed shapes win over a drawn icon of the same name.
  if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end()) {
    if (const auto* rows = pixel_icon(shape)) return pixel_icon_draw(p, *rows, img);
    p.error = "parameter shape: unknown shape \"" + shape + "\"";
    return false;
  }
  Rgba fill, light, shade, outline;
  if (!p.color("fill", "gold", fill) || !p.color("light", "cream", light) || !p.color("shade", "amber", shade) ||
      !p.color("outline", "ink", outline))
    return false;
  bool ring = tovel::get_bool(p.v, "ring", false);
  const int w = img.width(), h = img.height();
  // Leaves one pixel on each side for the outline. At 32 pixels half is 15, so column 0 maps to u
  // = -1.03, outside the shapes, and column 1 to -0.97.
  const double half = (std::min(w, h) - 2) / 2.0;
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5 - cx) / half, v = (y + 0.5 - cy) / half;
      if (!shape_contains(shape, u, v)) continue;
      // (-0.5, -0.5) gives 0.7 and is lit, the centre gives 0 and keeps the fill, and (0.5, 0.5)
      // gives -0.7 and is shaded.
      double s = -u * 0.6 - v * 0.8;  // light from the top left
      Rgba c = s > 0.5 ? light : s < -0.3 ? shade : fill;
      if (ring) {
        double d = std::sqrt(u * u + v * v);
        // The 0.5 / half term adds half a pixel to each side of the ring, so it does not break up
        // on small icons.
        if (std::fabs(d - 0.62) < 0.5 / half + 0.04) c = shade;
      }
      img.set(x, y, c);
    }
  }
  img.outline(outline);
  return true;
}

// ---- backdrop ----

bool backdrop(const Params& p, Pixmap& img) {
  std::vector<Rgba> ramp;
  for (const Value& name : tovel::get_array(p.v, "ramp")) {
    auto it = palette().find(tovel::as_text(name));
    if (it == palette().end()) {
      p.error = "parameter ramp: \"" + tovel::as_text(name) + "\" is not a palette colour";
      return false;
    }
    ramp.push_back(it->second);
  }
  if (ramp.empty()) ramp = {palette().at("dusk"), palette().at("umber"), palette().at("walnut")};
  const double noise = p.real("noise", 0.04, 0, 1);
  const int w = img.width(), h = img.height();
  const double floor_from = p.real("floor", 1.0, 0, 1);
  const int plank = p.integer("plank_height", 16, 2, 512);
  const int joint = p.integer("plank_length", 96, 4, 4096);
  Rgba seam, plank_fill, plank_light;
  if (!p.color("seam", "ink", seam) || !p.color("plank", "oak", plank_fill) ||
      !p.color("plank_light", "tan", plank_light))
    return false;
  tovel::Rng rng(p.seed());
  // The default of 1.0 puts the floor at h, below the last row, so no planks are drawn.
  const int floor_y = static_cast<int>(std::lround(floor_from * h));
  const int n = static_cast<int>(ramp.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Drawn for every pixel, seam or not, so the noise at a place depends on the seed and image
      // width and not on the plank settings.
      double r = rng.randf();
      Rgba c;
      if (y >= floor_y) {
        int row = (y - floor_y) / plank, local = (y - floor_y) % plank;
        // Staggers the joints in a pattern that repeats every six rows. With a length of 96, row 1
        // shifts by 48 + 19 = 67, so its first joint is at x = 29; row 2 shifts by 38.
        int shift = (row % 2) * (joint / 2) + (row % 3) * (joint / 5);
        if (local == 0 || (x + shift) % joint == 0) {
          c = seam;
        } else {
          c = local == 1 || r < noise * 0.5 ? plank_light : plank_fill;
          // The high end of r gives dark grain and the low end light grain, so one random number
          // serves both.
          if (r > 1 - noise) c = palette().at("walnut");
        }
      } else {
        // Position along the ramp, 0 at the top and n - 1 just above the floor. With three colours
        // and floor_y = 101, row 25 gives t = 0.5, and the dither moves 8 of every 16 pixels on to
        // the second colour.
        double t = n == 1 ? 0 : static_cast<double>(y) / std::max(1, floor_y - 1) * (n - 1);
        int i = std::clamp(static_cast<int>(t), 0, n - 1);
        double f = t - i;
        int k = (i + 1 < n && f > bayer(x, y)) ? i + 1 : i;
        // Noise steps back to the previous ramp colour, and the max stops it at the first.
        if (r < noise) k = std::max(0, k - 1);
        c = ramp[static_cast<size_t>(k)];
      }
      img.set(x, y, c);
    }
  }
  return true;
}

// ---- figures ----

// Figures are drawn from small templates (one letter per cell) and scaled
// up by whole pixels: h hair, s skin, e eye, b body, t trim, a apron,
// l legs, f feet.
const std::map<std::string, std::vector<std::string>>& templates() {
  static const std::map<std::string, std::vector<std::string>> t = {
      {"keeper",
       {
           "....hhhhh...",
           "...hhhhhhh..",
           "...hhsssss..",
           "...hssssess.",
           "...ssssssss.",
           "....sssss...",
           ".....sss....",
           "...bbbtbbb..",
           "..bbbbtbbbb.",
           "..sbbbtbbbs.",
           "..sbaaaaabs.",
           "..s.aaaaa.s.",
           "....aaaaa...",
           "....aaaaa...",
           "....ll.ll...",
           "....ll.ll...",
           "....ll.ll...",
           "...fff.fff..",
       }},
      {"adventurer",
       {
           "....hhhh....",
           "...hhhhhh...",
           "...hssssh...",
           "...ssssesh..",
           "...sssssss..",
           "....sssss...",
           "...tbbbbbt..",
           "..tbbbbbbbt.",
           "..sbbtttbbs.",
           "..sbbbbbbbs.",
           "..s.bbbbb.s.",
           "....ttttt...",
           "....ll.ll...",
           "....ll.ll...",
           "....ll.ll...",
           "...fff.fff..",
       }},
  };
  return t;
}

bool figure(const Params& p, Pixmap& img) {
  std::string name = tovel::get_text(p.v, "template", "keeper");
  auto it = templates().find(name);
  if (it == templates().end()) {
    p.error = "parameter template: unknown figure \"" + name + "\"";
    return false;
  }
  std::map<char, Rgba> roles;
  const std::array<std::pair<char, std::pair<const char*, const char*>>, 8> role_params = {{
      {'h', {"hair", "umber"}},
      {'s', {"skin", "sand"}},
      {'e', {"eye", "ink"}},
      {'b', {"body", "ember"}},
      {'t', {"trim", "gold"}},
      {'a', {"apron", "parchment"}},
      {'l', {"legs", "walnut"}},
      {'f', {"feet", "umber"}},
  }};
  // Each entry holds the cell letter, the parameter that colours it and that parameter's default.
  // A letter without an entry, like '.', stays clear.
  for (const auto& [ch, kv] : role_params)
    if (!p.color(kv.first, kv.second, roles[ch])) return false;
  Rgba outline;
  if (!p.color("outline", "ink", outline)) return false;
  const auto& rows = it->second;
  // The first row sets the width; cells beyond it in later rows are not drawn.
  const int tw = static_cast<int>(rows[0].size()), th = static_cast<int>(rows.size());
  // In a 64 x 64 image the 12 x 18 keeper gets k = min(62 / 12, 62 / 18) = 3. It then starts at
  // row 9 and ends at row 62, leaving the last row for the outline under the feet.
  const int k = std::max(1, std::min((img.width() - 2) / tw, (img.height() - 2) / th));
  const int ox = (img.width() - tw * k) / 2, oy = img.height() - 1 - th * k;
  for (int j = 0; j < th; ++j) {
    for (int i = 0; i < tw && i < static_cast<int>(rows[j].size()); ++i) {
      auto role = roles.find(rows[j][i]);
      if (role == roles.end()) continue;
      img.fill_rect(ox + i * k, oy + j * k, k, k, role->second);
    }
  }
  // A darker lower half on each cloth cell gives the figure some volume.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      Rgba c = img.get(x, y);
      // The test runs on x, so with k = 3 the rightmost column of each cell darkens. Cells are
      // matched by colour, so any other role given the body or apron colour is shaded too. This
      // must come before the outline, which could share that colour.
      if (c.a && (c == roles['b'] || c == roles['a']) && (x - ox) % k >= k - std::max(1, k / 3))
        img.set(x, y, Rgba{static_cast<uint8_t>(c.r * 0.82), static_cast<uint8_t>(c.g * 0.82),
                           static_cast<uint8_t>(c.b * 0.82), 255});
    }
  img.outline(outline);
  return true;
}

// ---- glow ----

bool glow(const Params& p, Pixmap& img) {
  Rgba color;
  if (!p.color("color", "amber", color)) return false;
  const int bands = p.integer("bands", 6, 1, 64);
  const double falloff = p.real("falloff", 1.6, 0.1, 8);
  const double alpha = p.real("alpha", 1.0, 0, 1);
  const int w = img.width(), h = img.height();
  const double rx = w / 2.0, ry = h / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Each axis is scaled by its own radius, so an image that is not square gets an elliptical
      // glow.
      double u = (x + 0.5 - rx) / rx, v = (y + 0.5 - ry) / ry;
      double d = std::sqrt(u * u + v * v);
      if (d >= 1) continue;
      double a = std::pow(1 - d, falloff);
      // With 6 bands and a = 0.55, a * bands is 3.3. The 4 of 16 thresholds at 0.75 or more lift
      // it to step 4 and the others stay at 3. alpha is applied afterwards, so it fades the steps
      // without changing their number.
      double level = std::floor(a * bands + bayer(x, y)) / bands;  // stepped, dithered
      if (level <= 0) continue;
      img.set(x, y,
              Rgba{color.r, color.g, color.b, static_cast<uint8_t>(std::lround(std::min(1.0, level) * alpha * 255))});
    }
  }
  return true;
}


// ---- vignette ----

// Clear in the middle, darkening in steps toward the corners.
bool vignette(const Params& p, Pixmap& img) {
  Rgba color;
  if (!p.color("color", "ink", color)) return false;
  const int bands = p.integer("bands", 4, 1, 64);
  const double inner = p.real("inner", 0.55, 0, 0.99);
  const double strength = p.real("strength", 0.8, 0, 1);
  const int w = img.width(), h = img.height();
  const double rx = w / 2.0, ry = h / 2.0, corner = std::sqrt(2.0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5 - rx) / rx, v = (y + 0.5 - ry) / ry;
      // 0 up to the inner radius and 1 at the corner distance, the root of 2. The limit of 0.99 on
      // inner keeps the divisor above zero.
      double t = std::clamp((std::sqrt(u * u + v * v) - inner) / (corner - inner), 0.0, 1.0);
      // Squaring t delays the darkening. With the defaults, the middle of an edge has t near 0.52
      // and a sum near 0.87 before dithering, so most pixels there reach the first of four steps,
      // alpha 64.
      double level = std::floor(t * t * strength * bands + bayer(x, y)) / bands;
      if (level <= 0) continue;
      img.set(x, y, Rgba{color.r, color.g, color.b, static_cast<uint8_t>(std::lround(std::min(1.0, level) * 255))});
    }
  }
  return true;
}

// ---- text ----

// One line in the pixel font at a whole-number scale. Centred on each axis
// unless "x" / "y" give the top-left corner of the lettering.
bool text(const Params& p, const Font* font, Pixmap& img) {
  // Only this recipe uses the font, so the others can be drawn with a null one.
  if (!font) {
    p.error = "text needs the pixel font";
    return false;
  }
  Mask m;
  if (!font->render(tovel::get_text(p.v, "text"), m, p.error)) return false;
  Rgba color, light, shade, outline, shadow;
  bool has_light, has_shade, has_outline, has_shadow;
  if (!p.color("color", "ink", color) || !p.optional_color("light", has_light, light) ||
      !p.optional_color("shade", has_shade, shade) || !p.optional_color("outline", has_outline, outline) ||
      !p.optional_color("shadow", has_shadow, shadow))
    return false;
  // "scale_y" differs from "scale" for an image the game stretches unevenly.
  const int k = p.integer("scale", 1, 1, 16);
  const int ky = p.integer("scale_y", k, 1, 16);
  const int ow = has_outline ? p.integer("outline_width", 1, 1, 8) : 0;
  const int sd = has_shadow ? 1 : 0;
  // A 40 x 8 mask at scale 2 with a 1-pixel outline and a shadow needs 80 + 2 + 1 = 83 by 19
  // pixels.
  const int tw = m.w * k + 2 * ow + sd, th = m.h * ky + 2 * ow + sd;
  if (tw > img.width() || th > img.height()) {
    p.error = "the text does not fit the image";
    return false;
  }
  // The size check above keeps the upper limit from going negative, which the clamp in integer
  // needs.
  const int ox = tovel::has(p.v, "x") ? p.integer("x", 0, 0, img.width() - tw) : (img.width() - tw) / 2;
  const int oy = tovel::has(p.v, "y") ? p.integer("y", 0, 0, img.height() - th) : (img.height() - th) / 2;
  // Glyph pixels at image scale, with the outline ring around them.
  Pixmap glyph(m.w * k + 2 * ow, m.h * ky + 2 * ow);
  // The bottom two fifths take the shade, and at least one row: with m.h = 8 that is 3 rows, from
  // row 5.
  const int shade_from = m.h - std::max(1, m.h * 2 / 5);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (!m.at(x, y)) continue;
      Rgba c = has_shade && y >= shade_from ? shade : color;
      glyph.fill_rect(ow + x * k, ow + y * ky, k, ky, c);
      // Lights the top third of a cell that has nothing above it. It is painted after the fill, so
      // it also covers the shade colour.
      if (has_light && !m.at(x, y - 1)) glyph.fill_rect(ow + x * k, ow + y * ky, k, std::max(1, ky / 3), light);
    }
  // Each pass grows the shape by one pixel, diagonals included, into the margin of ow left around
  // it. Reading glyph and writing ring keeps a pass from feeding on its own pixels.
  for (int i = 0; i < ow; ++i) {
    Pixmap ring = glyph;
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x) {
        if (glyph.opaque(x, y)) continue;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (glyph.opaque(x + dx, y + dy)) ring.set(x, y, outline);
      }
    glyph = ring;
  }
  // The shadow copies the outlined shape, one pixel right and down. It has to go in first so that
  // the lettering covers all but its edge.
  if (has_shadow)
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x)
        if (glyph.opaque(x, y)) img.set(ox + x + 1, oy + y + 1, shadow);
  img.blend(glyph, ox, oy);
  return true;
}

// ---- fill ----

bool fill(const Params& p, Pixmap& img) {
  Rgba c;
  if (!p.color("color", "umber", c)) return false;
  // Replaces the palette colour's own alpha. fill_rect overwrites instead of blending, so a low
  // value makes the image itself see-through.
  c.a = static_cast<uint8_t>(std::lround(p.real("alpha", 1.0, 0, 1) * 255));
  img.fill_rect(0, 0, img.width(), img.height(), c);
  return true;
}

}  // namespace

// Runs one recipe on `out`, which the caller has already sized. "blank" succeeds without painting,
// and a name that matches nothing is reported through `error`.
bool draw(const std::string& recipe, const Value& params, const Font* font, Pixmap& out, std::string& error) {
  Params p{params, error};
  if (recipe == "blank") return true;
  if (recipe == "text") return text(p, font, out);
  if (recipe == "fill") return fill(p, out);
  if (recipe == "panel") return panel(p, out, false);
  if (recipe == "button") return panel(p, out, true);
  if (recipe == "icon") return icon(p, out);
  if (recipe == "backdrop") return backdrop(p, out);
  if (recipe == "figure") return figure(p, out);
  if (recipe == "glow") return glow(p, out);
  if (recipe == "vignette") return vignette(p, out);
  if (recipe == "tavern") {
    return draw_tavern(tovel::get_text(params, "piece"), static_cast<int>(tovel::get_int(params, "level", 1)), out, error);
  }
  if (recipe == "camp") return camp_stage(params, out, error);
  error = "unknown recipe \"" + recipe + "\"";
  return false;
}

}  // namespace artgen

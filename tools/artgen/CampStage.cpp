#include "CampStage.hpp"

#include <algorithm>
#include <cmath>

#include "Palette.hpp"
#include "Sprite.hpp"
#include "base/Rng.hpp"

namespace artgen {

namespace {

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0))); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A ridge line: smooth bumps of several sizes, the same for a seed.
struct Ridge {
  double phase[4];
  explicit Ridge(uint64_t seed) {
    tovel::Rng rng(seed);
    for (double& p : phase) p = rng.randf() * 6.283;
  }
  double at(double x, double scale) const {
    return scale * (0.45 * std::sin(x / 97.0 + phase[0]) + 0.3 * std::sin(x / 41.0 + phase[1]) +
                    0.15 * std::sin(x / 17.0 + phase[2]) + 0.1 * std::sin(x / 7.0 + phase[3]));
  }
};

// Night sky: a dithered fall from deep blue to the glow over the horizon,
// with stars (the stage dims it hard, so the tones run bright).
void sky(Pixmap& img, uint64_t seed) {
  const Ramp& navy = ramp("navy");
  const Ramp& purple = ramp("purple");
  const int w = img.width(), h = img.height();
  const Rgba stops[] = {navy[1], navy[2], purple[2], ramp("plum")[2], ramp("orange")[2]};
  for (int y = 0; y < h; ++y) {
    const double t = static_cast<double>(y) / (h - 1) * 4;
    const int i = std::min(3, static_cast<int>(t));
    for (int x = 0; x < w; ++x) img.set(x, y, (t - i) > bayer(x, y) ? stops[i + 1] : stops[i]);
  }
  tovel::Rng rng(seed);
  const Rgba bright = ramp("white")[3], dim = ramp("ice")[2];
  for (int n = 0; n < w * h / 260; ++n) {
    const int x = rng.randi_range(0, w - 1), y = rng.randi_range(0, h * 2 / 3);
    const bool big = rng.randf() < 0.08;
    img.set(x, y, big ? bright : dim);
    if (big) {
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) img.set(x + dx, y + dy, dim);
    }
  }
}

void moon(Pixmap& img) {
  Sprite s(img.width(), img.height());
  const double cx = img.width() / 2.0, cy = img.height() / 2.0, r = std::min(cx, cy) - 3;
  s.ellipse({cx, cy}, r, r, ramp("linen"), SHADE);
  // Craters, each with its lit rim on the far side from the light.
  const double craters[][3] = {{-0.35, -0.2, 0.18}, {0.25, 0.3, 0.13}, {0.3, -0.35, 0.09}, {-0.1, 0.45, 0.08}};
  for (const auto& c : craters) {
    s.ellipse({cx + c[0] * r, cy + c[1] * r}, c[2] * r, c[2] * r, ramp("bone"), SHADE | LINE);
  }
  // The night side.
  const Ramp& shade = ramp("bone");
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const double u = (x - cx) / r, v = (y - cy) / r;
      if (s.opaque(x, y) && (u + 0.25) * (u + 0.25) + (v + 0.2) * (v + 0.2) > 1.25 && bayer(x, y) < 0.7) {
        s.set(x, y, shade[1]);
      }
    }
  s.finish();
  s.blit(img, 1, 0, 0);
}

// Far ridges: two ranges, the nearer darker, snow on the high tops.
void ridges(Pixmap& img, uint64_t seed) {
  const int w = img.width(), h = img.height();
  const Ridge far(seed), near(seed + 7);
  const Ramp& back = ramp("ghost");
  const Ramp& front = ramp("navy");
  for (int x = 0; x < w; ++x) {
    const double top_far = h * 0.3 + far.at(x, h * 0.25);
    const double top_near = h * 0.55 + near.at(x * 1.3, h * 0.22);
    for (int y = 0; y < h; ++y) {
      Rgba c{};
      if (y >= top_near) {
        const double depth = (y - top_near) / std::max(1.0, h - top_near);
        c = y < top_near + 1 ? front[3] : depth < 0.15 ? front[2] : depth < 0.5 ? front[1] : front[0];
        if (depth > 0.15 && depth < 0.5 && bayer(x, y) < 0.25) c = front[2];
      } else if (y >= top_far) {
        const double depth = (y - top_far) / std::max(1.0, h - top_far);
        c = y < top_far + 1.5 && top_far < h * 0.25 ? back[3] : depth < 0.12 ? back[2] : back[1];
      }
      if (c.a) img.set(x, y, c);
    }
  }
}

// A ruined watchtower on its knoll, against the ridges.
void ruin(Pixmap& img) {
  Sprite s(img.width(), img.height());
  const double w = img.width(), h = img.height();
  s.ellipse({w * 0.5, h * 1.02}, w * 0.55, h * 0.3, ramp("forest"), SHADE | LINE);
  const Ramp& stone = ramp("grey");
  s.polygon({{w * 0.38, h * 0.82}, {w * 0.41, h * 0.22}, {w * 0.47, h * 0.16}, {w * 0.5, h * 0.2}, {w * 0.55, h * 0.12},
             {w * 0.6, h * 0.2}, {w * 0.62, h * 0.82}},
            stone, SHADE | LINE);
  // Courses of stone and a lit arrow slit.
  for (double y = h * 0.3; y < h * 0.8; y += 9) s.line({w * 0.41, y}, {w * 0.61, y}, stone[1]);
  s.rect({w * 0.49, h * 0.34}, {w * 0.52, h * 0.44}, ramp("straw"), FLAT_LIGHT);
  // A wall falling away to the right.
  s.polygon({{w * 0.62, h * 0.82}, {w * 0.62, h * 0.55}, {w * 0.7, h * 0.6}, {w * 0.78, h * 0.7}, {w * 0.86, h * 0.84}},
            stone, SHADE | LINE);
  s.finish();
  s.blit(img, 1, 0, 0);
}

// Rounded shrubs in a row (`tall`: grass with tufts on top).
void hedge(Pixmap& img, uint64_t seed, bool tall) {
  Sprite s(img.width(), img.height());
  tovel::Rng rng(seed);
  const int w = img.width(), h = img.height();
  const Ramp& leaves = ramp(tall ? "green" : "forest");
  for (double x = -10; x < w + 10;) {
    const double r = rng.randi_range(h / 3, h / 2 + 2);
    s.ellipse({x, h - r * 0.7}, r * 1.4, r, leaves, SHADE | LINE);
    x += r * rng.randi_range(14, 22) / 10.0;
  }
  s.rect({0, h * 0.7}, {double(w), double(h)}, leaves, SHADE);
  if (tall) {
    for (int x = 2; x < w; x += rng.randi_range(5, 11)) {
      const double top = rng.randi_range(1, h / 3);
      s.line({double(x), double(h) * 0.5}, {x + 1.0, top}, leaves[3]);
    }
  }
  s.finish();
  s.blit(img, 1, 0, 0);
}

// The tavern's front: stone footing, timber-framed plaster, a tiled roof
// with its chimney, two warm windows and the signboard over the door.
void tavern(Pixmap& img) {
  // The ground covers the lower half of the picture: the house stands in
  // the upper one.
  const double w = img.width(), h = std::round(img.height() * 0.56);
  Sprite s(img.width(), static_cast<int>(h));
  const Ramp& plaster = ramp("linen");
  const Ramp& beam = ramp("wood");
  const Ramp& stone = ramp("grey");
  const Ramp& tiles = ramp("brown");
  const Ramp& glow = ramp("straw");
  s.rect({w * 0.72, h * 0.02}, {w * 0.82, h * 0.3}, stone, SHADE | LINE);  // chimney
  s.polygon({{w * 0.0, h * 0.45}, {w * 0.5, h * 0.06}, {w * 1.0, h * 0.45}}, tiles, SHADE | LINE);
  for (double y = h * 0.14; y < h * 0.45; y += 6) {
    const double half = (y - h * 0.06) / (h * 0.39) * w * 0.5;
    s.line({w * 0.5 - half + 2, y}, {w * 0.5 + half - 2, y}, tiles[1]);
  }
  s.rect({w * 0.05, h * 0.45}, {w * 0.95, h * 0.95}, plaster, SHADE | LINE);
  // Timber frame: posts, a rail and braces.
  for (double x : {0.05, 0.3, 0.62, 0.915}) s.rect({w * x, h * 0.45}, {w * (x + 0.035), h * 0.95}, beam, SHADE);
  s.rect({w * 0.05, h * 0.62}, {w * 0.95, h * 0.65}, beam, SHADE);
  s.polygon({{w * 0.66, h * 0.62}, {w * 0.69, h * 0.62}, {w * 0.915, h * 0.47}, {w * 0.885, h * 0.47}}, beam, SHADE);
  // Windows lit from inside, with their cross bars.
  for (double x : {0.4, 0.72}) {
    s.rect({w * x, h * 0.7}, {w * (x + 0.14), h * 0.86}, glow, FLAT_LIGHT | LINE);
    s.line({w * (x + 0.07), h * 0.7}, {w * (x + 0.07), h * 0.86}, beam[0]);
    s.line({w * x, h * 0.78}, {w * (x + 0.14), h * 0.78}, beam[0]);
  }
  // The door, ajar with light on its edge.
  s.rect({w * 0.1, h * 0.66}, {w * 0.26, h * 1.0}, beam, SHADE | LINE);
  s.rect({w * 0.235, h * 0.68}, {w * 0.258, h * 1.0}, glow, FLAT_LIGHT);
  for (double x = w * 0.13; x < w * 0.23; x += 6) s.line({x, h * 0.67}, {x, h * 0.99}, beam[1]);
  // Signboard on its bracket by the door.
  s.line({w * 0.3, h * 0.5}, {w * 0.42, h * 0.5}, beam[0]);
  s.rect({w * 0.32, h * 0.52}, {w * 0.42, h * 0.61}, beam, SHADE | LINE);
  s.ellipse({w * 0.37, h * 0.565}, w * 0.022, h * 0.028, ramp("gilt"), FLAT_LIGHT);
  s.finish();
  s.blit(img, 1, 0, 0);
}

// Stones round a bed of embers and two crossed logs; the flames are drawn
// live over it.
void fire_pit(Pixmap& img) {
  // Only the top strip shows above the ground, where the fire stands.
  Sprite s(img.width(), img.height());
  const double w = img.width(), h = img.height() * 0.3;
  s.ellipse({w * 0.5, h * 0.78}, w * 0.36, h * 0.14, ramp("fire"), FLAT_LIGHT);
  s.capsule({w * 0.22, h * 0.8}, {w * 0.72, h * 0.55}, 4, 4, ramp("wood"));
  s.capsule({w * 0.28, h * 0.55}, {w * 0.78, h * 0.8}, 4, 4, ramp("brown"));
  const double stones[][2] = {{0.1, 0.82}, {0.24, 0.9}, {0.42, 0.94}, {0.6, 0.94}, {0.77, 0.9}, {0.9, 0.82}};
  for (const auto& st : stones) s.ellipse({w * st[0], h * st[1]}, w * 0.075, h * 0.09, ramp("grey"));
  s.finish();
  s.blit(img, 1, 0, 0);
}

// The camp's ground: a grass lip, then packed earth with stones, darker
// with depth.
void ground(Pixmap& img, uint64_t seed) {
  const int w = img.width(), h = img.height();
  const Ramp& earth = ramp("brown");
  const Ramp& grass = ramp("moss_r");
  tovel::Rng rng(seed);
  const Ridge lip(seed + 3);
  for (int x = 0; x < w; ++x) {
    const double edge = 5 + lip.at(x * 3.0, 3);
    for (int y = 0; y < h; ++y) {
      Rgba c;
      if (y < edge) {
        c = y < 2 ? grass[3] : grass[2];
      } else if (y < edge + 2) {
        c = grass[1];
      } else {
        const double depth = static_cast<double>(y) / h;
        const int k = depth < 0.12 ? 3 : depth < 0.4 ? 2 : depth < 0.75 ? 1 : 0;
        c = earth[k];
        if (k > 0 && bayer(x, y) * 0.25 > (depth < 0.4 ? 0.4 - depth : 0.75 - depth) * 0.5) c = earth[k - 1];
      }
      img.set(x, y, c);
    }
  }
  Sprite s(w, h);
  for (int n = 0; n < w / 9; ++n) {
    const double x = rng.randi_range(0, w - 1), y = rng.randi_range(14, h - 8);
    const double r = rng.randi_range(2, 5);
    s.ellipse({x, y}, r * 1.4, r, ramp(n % 3 == 0 ? "sand_r" : "grey"), SHADE | LINE);
  }
  for (int x = 0; x < w; x += rng.randi_range(3, 8)) s.line({double(x), 0}, {double(x), -3.0 * rng.randf()}, grass[3]);
  s.outline(mix(earth[0], ink(), 0.5));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = s.at(x, y);
      if (c.a) img.set(x, y, c);
    }
}

// The marker over the tavern door: a hanging board with a foaming mug.
void door_marker(Pixmap& img) {
  Sprite s(img.width(), img.height());
  const double w = img.width(), h = img.height();
  s.line({w * 0.3, 1}, {w * 0.3, h * 0.2}, ink());
  s.line({w * 0.7, 1}, {w * 0.7, h * 0.2}, ink());
  s.rect({w * 0.1, h * 0.2}, {w * 0.9, h * 0.9}, ramp("wood"), SHADE | LINE);
  s.rect({w * 0.33, h * 0.42}, {w * 0.6, h * 0.8}, ramp("gilt"), SHADE | LINE);
  s.ellipse({w * 0.47, h * 0.4}, w * 0.17, h * 0.09, ramp("white"), SHADE);
  s.capsule({w * 0.64, h * 0.5}, {w * 0.64, h * 0.7}, 3, 3, ramp("gilt"), SHADE);
  s.finish();
  s.blit(img, 1, 0, 0);
}

}  // namespace

bool camp_stage(const tovel::Value& params, Pixmap& img, std::string& error) {
  const std::string part = tovel::get_text(params, "part");
  const auto seed = static_cast<uint64_t>(tovel::get_int(params, "seed", 1));
  if (part == "sky") return sky(img, seed), true;
  if (part == "moon") return moon(img), true;
  if (part == "ridges") return ridges(img, seed), true;
  if (part == "ruin") return ruin(img), true;
  if (part == "hedge") return hedge(img, seed, false), true;
  if (part == "grass") return hedge(img, seed, true), true;
  if (part == "tavern") return tavern(img), true;
  if (part == "fire_pit") return fire_pit(img), true;
  if (part == "ground") return ground(img, seed), true;
  if (part == "door") return door_marker(img), true;
  error = "camp stage: no part \"" + part + "\"";
  return false;
}

bool write_camp_sheet(const std::map<std::string, Pixmap>& pieces, const std::string& dir, std::string& error) {
  struct Layer {
    const char* key;
    double x, factor, y, w, h;
    double tint[4];
  };
  // As the stage lays them out, under the camera at rest.
  static constexpr Layer layers[] = {
      {"ground3_bg", -200, 0.5, -6, 1630, 1020, {0.1, 0.1, 0.1, 1}},
      {"moon", 8, 0.7, 22, 213, 224, {0.5, 0.5, 0.5, 1}},
      {"ground2_bg", -38, 1.2, 319, 1630, 330, {0.3, 0.3, 0.3, 1}},
      {"ground6_bg", 177, 1.3, 312, 446, 324, {0.5, 0.5, 0.5, 1}},
      {"ground4_bg", -297, 1.5, 574, 1727, 63, {0.6, 0.6, 0.6, 1}},
      {"ground5_bg", -169, 1.4, 539, 1384, 93, {0.6, 0.6, 0.6, 1}},
      {"ground8_bg", 427, 1.0, 404, 407, 420, {1.0, 0.65, 0.3, 0.8}},
      {"ground7_bg", 577, 1.0, 610, 96, 64, {1, 1, 1, 1}},
      {"ground1_bg", -299, 1.0, 627, 1630, 703, {1, 1, 1, 1}},
      {"msg_1", 535.5, 1.3, 474.5, 69, 57, {1, 1, 1, 1}},
  };
  const double camera = 350;
  Pixmap sheet(750, 760);
  sheet.fill_rect(0, 0, sheet.width(), sheet.height(), {0, 0, 0, 255});
  for (const Layer& l : layers) {
    auto it = pieces.find(l.key);
    if (it == pieces.end()) continue;
    const Pixmap& src = it->second;
    Pixmap scaled(static_cast<int>(l.w), static_cast<int>(l.h));
    for (int y = 0; y < scaled.height(); ++y)
      for (int x = 0; x < scaled.width(); ++x) {
        Rgba c = src.get(x * src.width() / scaled.width(), y * src.height() / scaled.height());
        c = {static_cast<uint8_t>(c.r * l.tint[0]), static_cast<uint8_t>(c.g * l.tint[1]),
             static_cast<uint8_t>(c.b * l.tint[2]), static_cast<uint8_t>(c.a * l.tint[3])};
        scaled.set(x, y, c);
      }
    sheet.blend(scaled, static_cast<int>(std::lround(l.x - l.factor * camera)), static_cast<int>(std::lround(l.y)));
  }
  return sheet.save_png(dir + "/art_sheet_camp.png", error);
}

}  // namespace artgen

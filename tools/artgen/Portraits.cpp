/*
 * Builds 96-pixel portraits by painting head, hair, clothes and headgear on a 32-cell grid and
 * enlarging it three times. The painters all assume the same origin, set before each call, which
 * is what makes separately drawn layers line up. draw_layer gives one numbered layer,
 * draw_portrait stacks such layers from random numbers seeded by its argument, and
 * draw_dressed_portrait calls the same painters with the ramps a PortraitLook names. Later layers
 * cover earlier ones, so the order of calls is part of the picture.
 */
#include "Portraits.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Palette.hpp"
#include "Sprite.hpp"
#include "base/Rng.hpp"

namespace artgen {

namespace {

constexpr int G = PORTRAIT_SIZE / 3;  // 32
// The head every layer is drawn on, in art pixels (origin = head centre).
constexpr double HEAD_X = 16, HEAD_Y = 13;

const Ramp& R(const char* n) { return ramp(n); }

const char* SKINS[] = {"skin", "skin_tan", "skin_pale"};
const char* HAIRS[] = {"brown", "raven", "blond", "ginger", "grey", "white", "plum", "navy", "teal", "wine"};
const char* CLOTHES[] = {"leather", "blue", "red", "green", "purple", "teal", "navy", "wine", "linen", "orange"};

void face(Sprite& s, int n, const char* skin) {
  // Neck runs down under the collar so no gap shows between the layers.
  s.capsule(P{0, 4}, P{0, 14}, 3.2, 3.6, R(skin));
  s.ellipse(P{0, 0}, 7.5, 8, R(skin));
  // Ears.
  s.ellipse(P{-7.5, 1}, 1.6, 2.2, R(skin));
  s.ellipse(P{7.5, 1}, 1.6, 2.2, R(skin));
  s.finish();
  // Eyes change every 3 numbers and the mouth every 12. With draw_layer's skin changing at each n,
  // 24 numbers give each combination once. n = 17 gives eye 5 % 4 = 1 (narrow) and mouth 1.
  const int eye = ((n - 1) / 3) % 4, mouth = ((n - 1) / 12) % 2;
  Rgba dark = R("raven")[0], white = R("white")[3], blush = R("flesh")[2], shade = R(skin)[1];
  for (int side : {-1, 1}) {
    double x = side * 3.0;
    if (eye == 0) {  // round eyes
      // x - side is the cell nearer the nose and x + side the outer one, so one set of plots
      // serves both eyes.
      s.plot(P{x, 0.5}, dark), s.plot(P{x, 1.5}, dark), s.plot(P{x - side, 0.5}, white);
      s.plot(P{x - side, 1.5}, dark);
    } else if (eye == 1) {  // narrow
      s.plot(P{x, 1.5}, dark), s.plot(P{x - side, 1.5}, dark), s.plot(P{x + side, 1.0}, shade);
    } else if (eye == 2) {  // tall
      s.plot(P{x, 0}, dark), s.plot(P{x, 1}, dark), s.plot(P{x, 2}, dark), s.plot(P{x - side, 0.0}, white);
    } else {  // bright
      s.plot(P{x, 0.5}, dark), s.plot(P{x, 1.5}, dark), s.plot(P{x + side, 0.5}, dark), s.plot(P{x + side, 1.5}, dark);
      s.plot(P{x, 0.5}, white);
    }
    // Brows.
    s.plot(P{x - side * 0.0, -1.5}, R(skin)[0]);
    s.plot(P{x + side, -1.5}, R(skin)[0]);
    if (n % 2 == 0) s.plot(P{x + side * 1.5, 3.5}, blush), s.plot(P{x + side * 2.5, 3.5}, blush);
  }
  s.plot(P{0, 3}, shade);
  s.plot(P{0.5, 3}, shade);
  if (mouth == 0) {
    s.line(P{-1.5, 5.5}, P{1.5, 5.5}, R(skin)[0]);
  } else {
    s.line(P{-1.5, 5}, P{1.5, 5}, R(skin)[0]);
    s.plot(P{-2.5, 4.5}, R(skin)[0]);
    s.plot(P{2.5, 4.5}, R(skin)[0]);
  }
}

void hair(Sprite& s, const char* h, int style) {
  // A cap over the crown, and a fringe over the brow.
  auto cap = [](double x, double y) {
    // An ellipse cut off by a line that drops toward the temples: at x = 0 the hair ends at y =
    // -1.5, at x = 6 it reaches 0.6, which leaves the face open.
    double u = x / 8.4, v = (y + 1.2) / 8.4;
    return u * u + v * v <= 1.0 && y < -1.5 + std::fabs(x) * 0.35;
  };
  s.shape(cap, P{-9, -10}, P{9, 4}, R(h), SHADE | LINE);
  if (style == 0) {  // side parting
    s.polygon({P{-7.5, -3}, P{-2, -6}, P{5, -5}, P{7.8, -1}, P{7.8, 2}, P{3, -3}, P{-4, -2}, P{-7.8, 1}}, R(h));
  } else if (style == 1) {  // spiky
    for (int i = 0; i < 5; ++i) {
      double x = -6 + 3 * i;
      s.polygon({P{x - 2, -5}, P{x + 0.5, -11.0 + (i % 2) * 2}, P{x + 2, -5}}, R(h));
    }
    s.polygon({P{-7.8, -3}, P{7.8, -3}, P{6, -1}, P{3, -2.5}, P{0, -0.5}, P{-3, -2.5}, P{-6, -1}}, R(h));
  } else if (style == 2) {  // short crop with sideburns
    s.rect(P{-8, -3}, P{-6, 3}, R(h));
    s.rect(P{6, -3}, P{8, 3}, R(h));
  } else {  // curls
    for (int i = 0; i < 5; ++i) s.ellipse(P{-6 + 3.0 * i, -5.5 + (i % 2)}, 2.4, 2.4, R(h));
    s.ellipse(P{-7.5, 0}, 2.2, 2.6, R(h));
    s.ellipse(P{7.5, 0}, 2.2, 2.6, R(h));
  }
  s.finish();
}

void long_hair(Sprite& s, int n, const char* h, int style) {
  // Behind the head: down to the shoulders, under the clothes.
  s.ellipse(P{0, -1}, 9.2, 9.2, R(h));
  if (style == 0) {
    s.rect(P{-9.2, -1}, P{9.2, 15}, R(h));
  } else {
    s.rect(P{-8, -1}, P{8, 12}, R(h));
    s.capsule(P{-8, 0}, P{-10, 14}, 3.4, 2.6, R(h));
    s.capsule(P{8, 0}, P{10, 14}, 3.4, 2.6, R(h));
  }
  if (n % 3 == 0) s.ellipse(P{6, -7}, 2, 2, R("red"));  // a ribbon
  s.finish();
}

void clothes(Sprite& s, const char* c, const char* trim) {
  // Shoulders across the bottom of the frame, with a collar round the neck.
  s.polygon({P{-15, 19}, P{-14, 13}, P{-8, 10}, P{-3, 9.5}, P{3, 9.5}, P{8, 10}, P{14, 13}, P{15, 19}}, R(c));
  s.polygon({P{-4, 9}, P{0, 14}, P{4, 9}, P{2.5, 8.5}, P{0, 11}, P{-2.5, 8.5}}, R(trim));
  s.line(P{0, 14}, P{0, 18}, R(c)[0]);
  s.finish();
  // The bust runs off the frame: close it along the bottom edge.
  s.seal();
}

}  // namespace

// draw_layer ends in a plain else for "clother", so a family added here needs its own branch
// there.
bool is_layer_family(const std::string& f) {
  return f == "clother" || f == "hair" || f == "face" || f == "hair_women";
}

bool draw_layer(const std::string& f, int n, Pixmap& out, std::string& error) {
  if (!is_layer_family(f) || n < 1) {
    error = "no portrait layer " + f + "_" + std::to_string(n);
    return false;
  }
  Sprite s(G, G);
  s.set_origin(HEAD_X, HEAD_Y);
  // Colours repeat every 10 numbers. The hair style switches between 0 and 1 every 10, and each
  // third number adds 2: n = 12 gives 1 + 2 = 3, curls in "raven".
  if (f == "face") face(s, n, SKINS[(n - 1) % 3]);
  else if (f == "hair") hair(s, HAIRS[(n - 1) % 10], ((n - 1) / 10) % 2 + ((n % 3) == 0 ? 2 : 0));
  else if (f == "hair_women") long_hair(s, n, HAIRS[(n - 1) % 10], ((n - 1) / 10) % 2);
  else clothes(s, CLOTHES[(n - 1) % 10], n % 2 ? "gilt" : "linen");
  s.blit(out, 3, 0, 0);
  return true;
}

bool draw_portrait(int seed, Pixmap& out, std::string& error) {
  if (seed < 1) {
    error = "no portrait " + std::to_string(seed);
    return false;
  }
  // The draws from rng must keep their order and number: one more in the middle would change the
  // look of existing seeds.
  tovel::Rng rng(static_cast<uint64_t>(seed) * 7919u + 17u);
  // A round backdrop, then the same layers a member has, and a hat or hood.
  Sprite bg(G, G);
  bg.set_origin(HEAD_X, HEAD_Y);
  static const char* backs[] = {"navy", "wine", "forest", "purple", "teal", "leather"};
  bg.ellipse(P{0, 3}, 15, 15, R(backs[rng.randi_range(0, 5)]), 0);
  bg.blit(out, 3, 0, 0);
  const bool woman = rng.randi_range(0, 1) == 1;
  // All four numbers are drawn even when one goes unused, such as long_n for a man, so that later
  // draws do not shift.
  const int face_n = static_cast<int>(rng.randi_range(1, 24)), hair_n = static_cast<int>(rng.randi_range(1, 20));
  const int long_n = static_cast<int>(rng.randi_range(1, 14)), cloth_n = static_cast<int>(rng.randi_range(1, 10));
  std::string err;
  for (int layer = 0; layer < 4; ++layer) {
    // Starts clear for each layer. For a man layer 0 stays clear and the blend changes nothing.
    Pixmap part(out.width(), out.height());
    bool ok = true;
    if (layer == 0 && woman) ok = draw_layer("hair_women", long_n, part, err);
    if (layer == 1) ok = draw_layer("face", face_n, part, err);
    if (layer == 2) ok = draw_layer("hair", hair_n, part, err);
    if (layer == 3) ok = draw_layer("clother", cloth_n, part, err);
    if (!ok) {
      error = err;
      return false;
    }
    out.blend(part, 0, 0);
  }
  // Whole portraits wear something members don't: a hood or a beard.
  Sprite extra(G, G);
  extra.set_origin(HEAD_X, HEAD_Y);
  // 0 is a hood and 1 a beard. A woman who draws 1 joins 2 in the last branch and gets the
  // two-pointed gilt headpiece.
  const int kind = static_cast<int>(rng.randi_range(0, 2));
  if (kind == 0) {
    static const char* hoods[] = {"black", "forest", "white", "wine"};
    const char* hr = hoods[rng.randi_range(0, 3)];
    auto hood = [](double x, double y) {
      double u = x / 10.5, v = (y + 0.5) / 11.0;
      bool outer = u * u + v * v <= 1.0 || (y > 0 && y < 11 && std::fabs(x) < 10.5 - y * 0.1);
      // The face opening is cut out of the outer shape. (0, 0) lies in the inner ellipse and stays
      // open; (0, -6) lies in it too but is above -5.5, so it becomes the hood's brow edge.
      double iu = x / 7.0, iv = (y - 1.5) / 8.0;
      return outer && !(iu * iu + iv * iv <= 1.0 && y > -5.5);
    };
    extra.shape(hood, P{-11, -12}, P{11, 12}, R(hr), SHADE | LINE);
  } else if (kind == 1 && !woman) {
    // The same index the hair layer uses, so beard and hair match.
    const char* b = HAIRS[(hair_n - 1) % 10];
    extra.polygon({P{-6, 3}, P{6, 3}, P{5, 8}, P{0, 10.5}, P{-5, 8}}, R(b));
    extra.polygon({P{-2, 5}, P{2, 5}, P{1, 6}, P{-1, 6}}, R("flesh"), SHADE);
  } else {
    extra.polygon({P{-6, -8}, P{-3, -12}, P{0, -9}, P{3, -12}, P{6, -8}}, R("gilt"));
  }
  extra.finish();
  extra.blit(out, 3, 0, 0);
  return true;
}

// Nothing is random here. The seed picks only the backdrop, the facial features and the ribbon on
// long hair; the rest comes from the look.
bool draw_dressed_portrait(const PortraitLook& L, int seed, Pixmap& out, std::string& error) {
  if (seed < 1) {
    error = "no portrait " + std::to_string(seed);
    return false;
  }
  Sprite s(G, G);
  s.set_origin(HEAD_X, HEAD_Y);
  static const char* backs[] = {"navy", "wine", "forest", "purple", "teal", "leather"};
  s.ellipse(P{0, 3}, 15, 15, R(backs[seed % 6]), 0);
  s.blit(out, 3, 0, 0);
  // Gives each painter a clear sprite with the shared origin and blends the result over `out`, so
  // the calls below run from back to front.
  auto layer = [&](const std::function<void(Sprite&)>& paint) {
    Sprite part(G, G);
    part.set_origin(HEAD_X, HEAD_Y);
    paint(part);
    Pixmap px(out.width(), out.height());
    part.blit(px, 3, 0, 0);
    out.blend(px, 0, 0);
  };
  // Building strings needs both pointers non-null. A gear name that matches no branch below draws
  // nothing.
  const std::string style = L.hairstyle, gear = L.gear;
  const bool covered = gear == "hood" || gear == "helm";
  if (!covered && (style == "long" || style == "pony" || style == "wild")) layer([&](Sprite& p) { long_hair(p, seed, L.hair, style == "long" ? 0 : 1); });
  // Doubling the seed makes n even, so these faces have the blush. Seed 7 gives n = 14: round eyes
  // and the second mouth.
  layer([&](Sprite& p) { face(p, seed * 2, L.skin); });
  // Styles not named here, "long" and "pony" included, get curls (3) in front.
  if (!covered && style != "bald") layer([&](Sprite& p) { hair(p, L.hair, style == "wild" || style == "spiky" ? 1 : style == "short" ? 0 : 3); });
  layer([&](Sprite& p) { clothes(p, L.top, L.trim); });
  layer([&](Sprite& p) {
    if (gear == "hood" || gear == "helm") {
      const bool helm = gear == "helm";
      auto hood = [helm](double x, double y) {
        double u = x / 10.0, v = (y + 0.5) / 10.5;
        // Only the hood continues below the ellipse. The helm's opening also starts lower, at -3.5
        // instead of -5.5.
        bool outer = u * u + v * v <= 1.0 || (!helm && y > 0 && y < 11 && std::fabs(x) < 10 - y * 0.1);
        double iu = x / 6.8, iv = (y - 1.8) / 7.6;
        return outer && !(iu * iu + iv * iv <= 1.0 && y > (helm ? -3.5 : -5.5));
      };
      p.shape(hood, P{-11, -12}, P{11, 12}, R(L.gear_r), SHADE | LINE);
    } else if (gear == "wizard") {
      p.ellipse(P{0, -6}, 12, 2.2, R(L.gear_r));
      p.polygon({P{-7, -7}, P{7, -7}, P{2, -12}, P{-6, -16}, P{-3, -11}}, R(L.gear_r));
      // gear_r2 is read through the pointer, so it must not be null; an empty one selects the
      // fallback ramp.
      p.capsule(P{-7, -7.5}, P{7, -7.5}, 0.9, 0.9, R(*L.gear_r2 ? L.gear_r2 : "gilt"), SHADE);
    } else if (gear == "band" || gear == "bandana") {
      p.capsule(P{-8, -3.5}, P{8, -3.5}, 1.2, 1.2, R(L.gear_r), SHADE);
    } else if (gear == "circlet") {
      p.capsule(P{-8, -3.5}, P{8, -3.5}, 0.7, 0.7, R(L.gear_r), SHADE);
      p.ellipse(P{0, -3.5}, 1.2, 1.2, R("red"), 0);
    } else if (gear == "cap") {
      p.ellipse(P{0, -5.5}, 9, 4.5, R(L.gear_r));
      p.capsule(P{-4, -8}, P{-12, -13}, 1.4, 0.6, R(*L.gear_r2 ? L.gear_r2 : "red"));
    }
    p.finish();
  });
  return true;
}

}  // namespace artgen

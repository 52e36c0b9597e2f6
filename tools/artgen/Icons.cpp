#include "Icons.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Figures.hpp"
#include "Monsters.hpp"
#include "Palette.hpp"
#include "Sprite.hpp"

namespace artgen {

namespace {

constexpr int G = ICON_SIZE / 3;  // 32 art pixels

const char* const FAMILIES[] = {"jian", "dao",   "gong", "zhang", "qiang", "head", "cloth", "shoe", "glove",
                                "leg",  "back",  "ring", "neck",  "item",  "book", "mat",   "paper", "box",
                                "stone", "tool", "gold", "exp",   "badge", nullptr};

const Ramp& R(const char* n) { return ramp(n); }

// Materials an icon's number walks through.
const char* metal(int n) {
  static const char* m[] = {"steel", "iron", "bronze", "gilt", "steel", "ice", "wine", "purple"};
  return m[(n - 1) % 8];
}
const char* cloth(int n) {
  static const char* c[] = {"leather", "blue", "red", "green", "purple", "linen", "navy", "teal", "wine", "orange"};
  return c[(n - 1) % 10];
}
const char* gem(int n) {
  static const char* g[] = {"red", "blue", "slime", "purple", "straw", "teal", "plum", "ice", "fire"};
  return g[(n - 1) % 9];
}
int var(int n, int k) { return ((n - 1) / k) % 3; }

struct Icon {
  Sprite& s;
  int n;

  void jian() {  // a sword, point up-right
    double len = 15 + var(n, 1) * 1.5;
    P d = dir(135), nrm = dir(45);
    P h{-8, 8};
    s.capsule(h - d * 3, h + d * 1, 1.1, 1.1, R(var(n, 2) ? "leather" : "wood"));
    s.ellipse(h - d * 3.5, 1.6, 1.6, R("gilt"));
    s.capsule(h + d * 1.8 + nrm * 4, h + d * 1.8 - nrm * 4, 1.1, 1.1, R(n % 2 ? "gilt" : "bronze"));
    s.polygon({h + d * 2.5 + nrm * 2.2, h + d * (2.5 + len) + nrm * 1.6, h + d * (4.5 + len),
               h + d * (2.5 + len) - nrm * 1.6, h + d * 2.5 - nrm * 2.2},
              R(metal(n)));
    s.line(h + d * 3, h + d * (2 + len), R(metal(n))[3]);
  }
  void dao() {  // an axe
    P d = dir(150);
    P h{-4, 9};
    s.capsule(h - d * 2, h + d * 17, 1.2, 1.2, R("wood"));
    P t = h + d * 14;
    P nrm = dir(60);
    double k = 1 + var(n, 1) * 0.15;
    s.polygon({t + d * 3 * k, t + d * 5 * k + nrm * 8 * k, t - d * 5 * k + nrm * 8.5 * k, t - d * 3 * k}, R(metal(n)));
    if (n % 2 == 0) s.polygon({t + d * 2, t - nrm * 5 + d * 3, t - nrm * 5 - d * 3, t - d * 2}, R(metal(n)));
    s.ellipse(t, 1.6, 1.6, R("iron"));
  }
  void gong() {  // a bow with its string and an arrow
    P prev{};
    for (int i = 0; i <= 10; ++i) {
      double sg = -1 + i / 5.0;
      P q = P{sg * 11, sg * -11} * 0.9 + P{-1, -1} * ((1 - sg * sg) * -6) + P{2, 2};
      if (i > 0) s.capsule(prev, q, 1.3, 1.3, R(var(n, 1) == 2 ? "gilt" : "wood"));
      prev = q;
    }
    s.line(P{-8, 12}, P{12, -8}, R("linen")[3]);
    s.capsule(P{-9, 9}, P{8, -8}, 0.5, 0.5, R("wood"), 0);
    s.polygon({P{8, -11}, P{11, -11}, P{11, -8}}, R(metal(n)));
  }
  void zhang() {  // a staff with an orb
    s.capsule(P{-9, 12}, P{6, -6}, 1.2, 1.2, R(n % 3 == 0 ? "bone" : "wood"));
    s.capsule(P{4, -4}, P{4, -10}, 0.9, 0.9, R("gilt"));
    s.capsule(P{4, -4}, P{10, -4}, 0.9, 0.9, R("gilt"));
    s.ellipse(P{8.5, -8.5}, 4.5, 4.5, R(gem(n)));
    s.ellipse(P{7, -10}, 1.2, 1.2, R(gem(n)), FLAT_LIGHT);
  }
  void qiang() {  // a spear
    P d = dir(135);
    P h{-10, 10};
    s.capsule(h, h + d * 22, 1.1, 1.1, R("wood"));
    P t = h + d * 21;
    P nrm = dir(45);
    s.polygon({t + nrm * 2.8, t + d * 8, t - nrm * 2.8}, R(metal(n)));
    s.capsule(t - nrm * 2, t + nrm * 2, 0.9, 0.9, R(n % 2 ? "red" : "gilt"));
  }
  void head() {  // a helmet
    const char* m = n % 3 == 2 ? cloth(n) : metal(n);
    s.ellipse(P{0, 1}, 11, 10, R(m));
    s.rect(P{-11, 1}, P{11, 8}, R(m));
    s.rect(P{-2, 0}, P{9, 4}, R("black"), SHADE);
    s.capsule(P{-11, 8}, P{11, 8}, 1.4, 1.4, R("gilt"));
    if (var(n, 1) == 1) s.capsule(P{0, -9}, P{-8, -13}, 2.2, 1.2, R("red"));
    if (var(n, 1) == 2) {
      s.capsule(P{-8, -5}, P{-12, -13}, 1.8, 0.6, R("bone"));
      s.capsule(P{8, -5}, P{12, -13}, 1.8, 0.6, R("bone"));
    }
  }
  void cloth_() {  // a tunic or breastplate
    const char* m = n % 2 ? cloth(n) : metal(n);
    s.polygon({P{-6, -11}, P{6, -11}, P{12, -7}, P{10, -1}, P{8, -2}, P{8, 12}, P{-8, 12}, P{-8, -2}, P{-10, -1},
               P{-12, -7}},
              R(m));
    s.polygon({P{-3, -11}, P{0, -7}, P{3, -11}}, R("black"), SHADE);
    s.capsule(P{-8, 5}, P{8, 5}, 1.2, 1.2, R("leather"));
    s.ellipse(P{0, 5}, 1.5, 1.5, R("gilt"));
  }
  void shoe() {  // a boot
    const char* m = n % 3 == 1 ? metal(n) : cloth(n);
    s.polygon({P{-6, -12}, P{4, -12}, P{4, 3}, P{12, 6}, P{12, 11}, P{-7, 11}}, R(m));
    s.capsule(P{-7, 11}, P{12, 11}, 1.2, 1.2, R("brown"));
    s.capsule(P{-6, -10}, P{4, -10}, 1.2, 1.2, R(n % 2 ? "gilt" : "linen"));
  }
  void glove() {
    const char* m = n % 2 ? metal(n) : cloth(n);
    s.rect(P{-6, 2}, P{6, 12}, R(m));
    s.capsule(P{-5, -5}, P{-5, 2}, 1.8, 1.8, R(m));
    s.capsule(P{-1.5, -9}, P{-1.5, 2}, 1.8, 1.8, R(m));
    s.capsule(P{2, -8}, P{2, 2}, 1.8, 1.8, R(m));
    s.capsule(P{5.5, -6}, P{5.5, 2}, 1.8, 1.8, R(m));
    s.capsule(P{6, 6}, P{11, 0}, 2.0, 1.8, R(m));
    s.capsule(P{-7, 9}, P{7, 9}, 1.3, 1.3, R("gilt"));
  }
  void leg() {  // greaves / trousers
    const char* m = n % 2 ? cloth(n) : metal(n);
    s.rect(P{-9, -12}, P{9, -6}, R(m));
    s.polygon({P{-9, -7}, P{-1, -7}, P{-2, 12}, P{-9, 12}}, R(m));
    s.polygon({P{1, -7}, P{9, -7}, P{9, 12}, P{2, 12}}, R(m));
    s.capsule(P{-9, -10}, P{9, -10}, 1.1, 1.1, R("leather"));
  }
  void back() {  // a cape
    const char* m = cloth(n + 2);
    s.polygon({P{-5, -12}, P{5, -12}, P{12, 12}, P{4, 10}, P{0, 13}, P{-4, 10}, P{-12, 12}}, R(m));
    s.capsule(P{-5, -11}, P{5, -11}, 1.5, 1.5, R("gilt"));
    s.ellipse(P{0, -11}, 2, 2, R(gem(n)));
  }
  void ring() {
    const char* m = n % 3 == 0 ? "steel" : "gilt";
    auto band = [](double x, double y) {
      double d = std::sqrt(x * x + (y - 3) * (y - 3));
      return d <= 10 && d >= 6.5;
    };
    s.shape(band, P{-11, -8}, P{11, 14}, R(m), SHADE | LINE);
    s.ellipse(P{0, -7}, 5, 4.5, R(gem(n)));
    s.ellipse(P{-1.5, -8.5}, 1.3, 1.1, R(gem(n)), FLAT_LIGHT);
  }
  void neck() {  // an amulet on a chain
    auto chain = [](double x, double y) {
      double d = std::sqrt(x * x + y * y);
      return d <= 11.5 && d >= 10 && y < 0;
    };
    s.shape(chain, P{-12, -12}, P{12, 1}, R("gilt"), SHADE);
    s.polygon({P{0, -2}, P{7, 4}, P{0, 13}, P{-7, 4}}, R(n % 2 ? "gilt" : "steel"));
    s.ellipse(P{0, 4.5}, 3.5, 4, R(gem(n)));
  }
  void item() {  // a potion
    const char* liquid = gem(n);
    int shape = var(n, 1);
    if (shape == 0) s.ellipse(P{0, 4}, 9, 8.5, R("ice"));
    else if (shape == 1) s.rect(P{-7, -3}, P{7, 12}, R("ice"));
    else s.polygon({P{-3, -4}, P{3, -4}, P{10, 12}, P{-10, 12}}, R("ice"));
    if (shape == 0) s.ellipse(P{0, 6}, 7.5, 6, R(liquid), SHADE);
    else if (shape == 1) s.rect(P{-6, 2}, P{6, 11}, R(liquid), SHADE);
    else s.polygon({P{-5, 3}, P{5, 3}, P{8.5, 11}, P{-8.5, 11}}, R(liquid), SHADE);
    s.rect(P{-3, -10}, P{3, -3}, R("ice"));
    s.rect(P{-3.5, -13}, P{3.5, -9}, R("wood"));
    s.ellipse(P{-4, 1}, 1.2, 2, R("white"), FLAT_LIGHT);
  }
  void book() {
    const char* m = cloth(n);
    s.polygon({P{-10, -12}, P{9, -12}, P{9, 11}, P{-10, 11}}, R(m));
    s.rect(P{-7, 8}, P{10, 12}, R("linen"), SHADE);
    s.capsule(P{-10, -12}, P{-10, 11}, 1.5, 1.5, R(m));
    s.polygon({P{-2, -7}, P{4, -7}, P{4, 2}, P{-2, 2}}, R("gilt"));
    s.ellipse(P{1, -2.5}, 1.6, 1.6, R(gem(n)), SHADE);
  }
  void mat() {  // ore, hide or herb
    int kind = (n - 1) % 4;
    if (kind == 0) {
      s.polygon({P{-10, 6}, P{-6, -5}, P{2, -10}, P{10, -3}, P{9, 8}, P{-2, 11}}, R(n % 3 ? "grey" : "sand_r"));
      s.polygon({P{-3, -4}, P{2, -7}, P{5, -2}, P{0, 1}}, R(gem(n)));
      s.polygon({P{3, 3}, P{7, 2}, P{6, 6}}, R(gem(n + 3)));
    } else if (kind == 1) {
      s.polygon({P{-11, -6}, P{-4, -10}, P{6, -9}, P{11, -3}, P{9, 9}, P{0, 11}, P{-10, 7}}, R(n % 2 ? "leather" : "grey"));
      s.line(P{-6, -4}, P{5, 6}, R("leather")[0]);
    } else if (kind == 2) {
      s.capsule(P{0, 12}, P{0, -2}, 0.8, 0.8, R("forest"));
      s.ellipse(P{-5, -3}, 5, 3, R(n % 2 ? "green" : "moss_r"));
      s.ellipse(P{5, -6}, 5, 3, R(n % 2 ? "green" : "moss_r"));
      s.ellipse(P{0, -10}, 3, 3, R(gem(n)));
    } else {
      s.polygon({P{0, -13}, P{6, -4}, P{4, 9}, P{-4, 9}, P{-6, -4}}, R(gem(n)));
      s.polygon({P{0, -13}, P{2, -4}, P{0, 9}, P{-2, -4}}, R(gem(n)), FLAT_LIGHT);
    }
  }
  void paper() {  // an old letter or a flyer
    s.polygon({P{-10, -12}, P{8, -12}, P{11, -9}, P{11, 12}, P{-10, 12}}, R("linen"));
    for (int i = 0; i < 4; ++i) s.line(P{-6, -6 + 4.0 * i}, P{6.0 - (i % 2) * 3, -6 + 4.0 * i}, R("linen")[1]);
    if (n % 2 == 0) s.ellipse(P{6, 8}, 3, 3, R("red"));
  }
  void box() {  // a chest
    const char* wood = n % 3 == 2 ? "wine" : "wood";
    const char* band = metal(n);
    s.rect(P{-12, -2}, P{12, 11}, R(wood));
    s.polygon({P{-12, -2}, P{-11, -8}, P{-6, -11}, P{6, -11}, P{11, -8}, P{12, -2}}, R(wood));
    s.rect(P{-9, -11}, P{-6, 11}, R(band), SHADE);
    s.rect(P{6, -11}, P{9, 11}, R(band), SHADE);
    s.capsule(P{-12, -2}, P{12, -2}, 1, 1, R(band), SHADE);
    s.rect(P{-2, -4}, P{2, 2}, R("gilt"));
  }
  void stone() {  // a rune stone
    s.ellipse(P{0, 1}, 11, 12, R(n % 2 ? "grey" : "navy"));
    Rgba glow = R(gem(n * 2))[3];
    s.line(P{-4, -6}, P{0, 6}, glow);
    s.line(P{0, 6}, P{4, -6}, glow);
    s.line(P{-5, 0}, P{5, 0}, glow);
  }
  void tool() {  // the tavern's devices
    int kind = (n - 1) % 5;
    if (kind == 0) {  // record player
      s.rect(P{-12, 0}, P{12, 10}, R("wood"));
      s.ellipse(P{-1, -2}, 10, 4, R("black"));
      s.ellipse(P{-1, -2}, 3, 1.3, R("red"), SHADE);
      s.capsule(P{9, -6}, P{4, -2}, 1, 0.8, R("gilt"));
    } else if (kind == 1) {  // mixer
      s.ellipse(P{0, 4}, 11, 8, R("bronze"));
      s.ellipse(P{0, -2}, 9, 3, R("black"), SHADE);
      s.capsule(P{3, -10}, P{0, -2}, 1, 1, R("wood"));
    } else if (kind == 2) {  // analyser
      s.rect(P{-10, -8}, P{10, 11}, R("iron"));
      s.ellipse(P{0, -1}, 6, 6, R("ice"));
      s.rect(P{-7, 6}, P{7, 9}, R("gilt"), SHADE);
    } else if (kind == 3) {  // lamp
      s.capsule(P{0, -12}, P{0, -8}, 0.8, 0.8, R("iron"));
      s.polygon({P{-6, -8}, P{6, -8}, P{8, 6}, P{-8, 6}}, R(gem(n)));
      s.ellipse(P{0, -1}, 3, 4, R("straw"), FLAT_LIGHT);
      s.rect(P{-9, 6}, P{9, 10}, R("iron"));
    } else {  // expansion: a hammer over planks
      s.rect(P{-12, 4}, P{12, 11}, R("wood"));
      s.capsule(P{-8, 1}, P{8, -9}, 1.2, 1.2, R("wood"));
      s.rect(P{4, -13}, P{12, -7}, R("iron"));
    }
  }
  void gold() {
    if (n >= 2) {
      // The spin frames of a coin raining on the result screen: its face
      // narrowing to the edge and back.
      static constexpr double WIDTH[] = {0.72, 0.38, 0.1, 0.5};
      const double k = WIDTH[std::min(n, 5) - 2];
      s.ellipse(P{0, 0}, std::max(1.5, 11 * k), 11, R("gilt"));
      if (k > 0.3) s.ellipse(P{0, 0}, 6.5 * k, 6.5, R("bronze"), SHADE);
      return;
    }
    for (int i = 0; i < 3; ++i) s.ellipse(P{-3.0 + 3 * i, 9.0 - 4 * i}, 8, 3, R("gilt"));
    s.ellipse(P{2, -4}, 8, 8, R("gilt"));
    s.rect(P{1, -8}, P{3, 0}, R("bronze"), SHADE);
  }
  void exp() {
    s.ellipse(P{0, 0}, 10, 10, R(n % 2 ? "teal" : "ice"));
    s.ellipse(P{-3, -3}, 4, 4, R(n % 2 ? "teal" : "ice"), FLAT_LIGHT);
    for (int i = 0; i < 4; ++i) {
      P d = dir(45 + 90 * i);
      s.capsule(d * 12, d * 14, 0.7, 0.4, R("straw"), FLAT_LIGHT);
    }
  }
  void badge() {
    s.polygon({P{-9, -12}, P{9, -12}, P{9, 2}, P{0, 12}, P{-9, 2}}, R(n % 2 ? "gilt" : "steel"));
    s.polygon({P{0, -8}, P{2, -3}, P{7, -3}, P{3, 0}, P{5, 5}, P{0, 2}, P{-5, 5}, P{-3, 0}, P{-7, -3}, P{-2, -3}},
              R("red"));
  }
};

}  // namespace

bool is_icon_family(const std::string& family) {
  for (const char* const* f = FAMILIES; *f; ++f)
    if (family == *f) return true;
  return false;
}

const char* const* icon_families() { return FAMILIES; }

bool draw_icon(const std::string& f, int n, Pixmap& out, std::string& error) {
  if (!is_icon_family(f) || n < 1) {
    error = "no icon " + f + "_" + std::to_string(n);
    return false;
  }
  Sprite s(G, G);
  s.set_origin(G / 2, G / 2);
  Icon ic{s, n};
  const std::string& x = f;
  if (x == "jian") ic.jian();
  else if (x == "dao") ic.dao();
  else if (x == "gong") ic.gong();
  else if (x == "zhang") ic.zhang();
  else if (x == "qiang") ic.qiang();
  else if (x == "head") ic.head();
  else if (x == "cloth") ic.cloth_();
  else if (x == "shoe") ic.shoe();
  else if (x == "glove") ic.glove();
  else if (x == "leg") ic.leg();
  else if (x == "back") ic.back();
  else if (x == "ring") ic.ring();
  else if (x == "neck") ic.neck();
  else if (x == "item") ic.item();
  else if (x == "book") ic.book();
  else if (x == "mat") ic.mat();
  else if (x == "paper") ic.paper();
  else if (x == "box") ic.box();
  else if (x == "stone") ic.stone();
  else if (x == "tool") ic.tool();
  else if (x == "gold") ic.gold();
  else if (x == "exp") ic.exp();
  else ic.badge();
  s.finish();
  s.blit(out, 3, (out.width() - G * 3) / 2, (out.height() - G * 3) / 2);
  return true;
}

bool draw_rune(int n, Pixmap& out, std::string& error) {
  if (n < 1) {
    error = "no rune " + std::to_string(n);
    return false;
  }
  Sprite s(G, G);
  s.set_origin(G / 2, G / 2);
  static const char* tones[] = {"red", "blue", "slime", "purple", "straw", "teal", "plum", "ice", "fire"};
  const char* t = tones[(n - 1) % 9];
  const bool advanced = n <= 45;
  if (advanced) {
    s.polygon({P{0, -14}, P{13, 0}, P{0, 14}, P{-13, 0}}, R("gilt"));
  }
  s.ellipse(P{0, 0}, 10, 10, R(advanced ? "navy" : "grey"));
  Rgba glow = R(t)[3], mid = R(t)[2];
  // A glyph from the rune's number: three strokes out of eight.
  P pts[8] = {{-5, -6}, {0, -7}, {5, -6}, {6, 0}, {5, 6}, {0, 7}, {-5, 6}, {-6, 0}};
  int a = n % 8, b = (n * 3 + 2) % 8, c = (n * 5 + 5) % 8;
  s.line(pts[a], pts[b], glow);
  s.line(pts[b], pts[c], glow);
  s.line(pts[a] + P{0.5, 0.5}, P{0, 0}, mid);
  s.finish();
  s.blit(out, 3, (out.width() - G * 3) / 2, (out.height() - G * 3) / 2);
  return true;
}

bool draw_rank(int n, Pixmap& out, std::string& error) {
  if (n < 1) {
    error = "no team level " + std::to_string(n);
    return false;
  }
  const int g = out.width() / 3;
  Sprite s(g, out.height() / 3);
  s.set_origin(g / 2, s.height() / 2);
  static const char* metals[] = {"bronze", "steel", "gilt", "ice", "fire"};
  const char* m = metals[std::min(4, (n - 1) / 5)];
  double r = g * 0.42;
  s.polygon({P{-r, -r}, P{r, -r}, P{r, r * 0.3}, P{0, r}, P{-r, r * 0.3}}, R(m));
  s.polygon({P{-r + 2.5, -r + 2.5}, P{r - 2.5, -r + 2.5}, P{r - 2.5, r * 0.25}, P{0, r - 3}, P{-r + 2.5, r * 0.25}},
            R("navy"), SHADE | LINE);
  const int chevrons = (n - 1) % 5 + 1;
  for (int i = 0; i < chevrons; ++i) {
    double y = r * 0.5 - i * 2.7;
    s.polygon({P{-5, y - 1.5}, P{0, y - 3.5}, P{5, y - 1.5}, P{5, y}, P{0, y - 2}, P{-5, y}}, R(m), SHADE);
  }
  s.finish();
  s.blit(out, 3, (out.width() - s.width() * 3) / 2, (out.height() - s.height() * 3) / 2);
  return true;
}

bool draw_help(int n, Pixmap& out, std::string& error) {
  if (n < 1) {
    error = "no help picture " + std::to_string(n);
    return false;
  }
  // A small scene: a hero and a foe on a dusk floor.
  const Ramp& sky = R(n % 2 ? "navy" : "purple");
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      double t = static_cast<double>(y) / out.height();
      Rgba c = t > 0.78 ? ramp("wood")[(x / 48 + y / 12) % 2 ? 1 : 2] : sky[t < 0.3 ? 0 : t < 0.6 ? 1 : 2];
      if (t > 0.78 && y % 12 == 0) c = ramp("wood")[0];
      out.set(x, y, c);
    }
  Pixmap hero(HERO_FRAME, HERO_FRAME);
  std::string err;
  if (!draw_job_frame((n - 1) % JOB_COUNT + 1, ClipFrame{"attack", 3, 6, 4}, hero, err)) {
    error = err;
    return false;
  }
  out.blend(hero, 150 - HERO_FOOT_X, 222 - HERO_FOOT_Y);
  const int id = (n * 7) % ENEMY_COUNT + 1;
  EnemyLook look = enemy_look(id);
  Pixmap foe(look.w, look.h);
  if (!draw_enemy_frame(id, 0, 4, foe, err)) {
    error = err;
    return false;
  }
  out.blend(foe, 390 - look.w / 2, 222 - look.h);
  return true;
}

}  // namespace artgen

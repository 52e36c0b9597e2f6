/*
 * Draws item icons, runes, team rank shields and help pictures out of hand-placed shapes, and
 * decides which icon an item record gets. item_family turns an item's type, kind and name into a
 * family and a number, the pair draw_icon takes. draw_icon checks the pair, then picks one Icon
 * method by family name; the number selects materials and variants by remainder, so one method
 * covers a long run of items. Icons, runes and ranks are painted back to front on a small Sprite
 * around a centred origin, finished, then blitted centred at three times the size. draw_help
 * paints its backdrop straight into the output and blends whole figures over it.
 */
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

// Side of the drawing grid. Each grid cell becomes a 3 x 3 block in the output, so the scale
// passed to blit and the G * 3 in the centring sums have to change together with this divisor.
constexpr int G = ICON_SIZE / 3;  // 32 art pixels

// The closing nullptr is the end mark that is_icon_family walks to, so it has to stay last. A name
// added here also needs its own branch in draw_icon, because a listed name without one falls
// through to the final else and comes out as a badge.
const char* const FAMILIES[] = {"jian",  "dao",   "gong",  "zhang", "qiang", "head",  "cloth",   "shoe",  "glove",
                                "leg",   "back",  "ring",  "neck",  "item",  "book",  "mat",     "paper", "box",
                                "stone", "tool",  "gold",  "exp",   "badge", "disc",  "scroll",  "charm", "food",
                                "kit",   "drum",  "salve", "prism", "wood",  "herb",  "hide",    "silk",  "ore",
                                "ingot", "crystal", "scale", "dust", "shard", "horn", "cube",    "heart", "flame",
                                "oil",   nullptr};

// Shorthand for the palette lookup. It returns a reference, and a single tone is taken by index,
// as in R("linen")[0] or R("gilt")[3].
const Ramp& R(const char* n) { return ramp(n); }

// Materials an icon's number walks through.
const char* metal(int n) {
  // Numbers start at 1, hence the n - 1; a zero would index before the table. Steel stands at both
  // 1 and 5, so swords 1, 5 and 9 share a blade colour. The order of the entries decides the look
  // of existing item numbers, so inserting one recolours the icons after it.
  static const char* m[] = {"steel", "iron", "bronze", "gilt", "steel", "ice", "wine", "purple"};
  return m[(n - 1) % 8];
}
// Ten colours against metal's eight and gem's nine, so families that mix the tables take longer to
// repeat a whole combination.
const char* cloth(int n) {
  static const char* c[] = {"leather", "blue", "red", "green", "purple", "linen", "navy", "teal", "wine", "orange"};
  return c[(n - 1) % 10];
}
const char* gem(int n) {
  static const char* g[] = {"red", "blue", "slime", "purple", "straw", "teal", "plum", "ice", "fire"};
  return g[(n - 1) % 9];
}
// Gives 0, 1 or 2, staying the same for k numbers in a row. With k = 2, numbers 1 and 2 give 0, 3
// and 4 give 1, 5 and 6 give 2, and 7 starts again at 0.
int var(int n, int k) { return ((n - 1) / k) % 3; }

// One icon being drawn: the canvas it borrows and the number that varies it. Coordinates are grid
// cells from the centre with y growing downwards. Later shapes cover earlier ones, so the order of
// calls inside a method is part of the picture. The sprite is held by reference and must outlive
// this object.
struct Icon {
  Sprite& s;
  // At least 1, as draw_icon checks. Most families read it as a plain running number; the
  // materials further down pack a sort and a grade into it.
  int n;

  void jian() {  // a sword, point up-right
    // The blade is 15, 16.5 or 18 cells long by var(n, 1). The point lies 2 cells beyond the
    // blade's shoulders, at 4.5 + len along the same axis.
    double len = 15 + var(n, 1) * 1.5;
    // The two directions are 90 degrees apart: d runs along the sword from grip to point and nrm
    // across it, so the guard and both blade edges are placed as offsets from the same line.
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
    // Blade size of 1, 1.15 or 1.3. This local k hides the member of the same name, which belongs
    // to the material icons and is not touched here.
    double k = 1 + var(n, 1) * 0.15;
    s.polygon({t + d * 3 * k, t + d * 5 * k + nrm * 8 * k, t - d * 5 * k + nrm * 8.5 * k, t - d * 3 * k}, R(metal(n)));
    // Even numbers get a second, smaller blade on the far side of the shaft. It has a fixed size,
    // so with axe 2 the main blade is scaled by 1.15 and this one is not.
    if (n % 2 == 0) s.polygon({t + d * 2, t - nrm * 5 + d * 3, t - nrm * 5 - d * 3, t - d * 2}, R(metal(n)));
    s.ellipse(t, 1.6, 1.6, R("iron"));
  }
  void gong() {  // a bow with its string and an arrow
    P prev{};
    for (int i = 0; i <= 10; ++i) {
      // Runs from -1 at one tip of the bow to 1 at the other in eleven points, giving ten short
      // capsules. The (1 - sg * sg) term is 0 at the tips and 1 in the middle, which bends the
      // limb out by 6 cells on both axes there.
      double sg = -1 + i / 5.0;
      P q = P{sg * 11, sg * -11} * 0.9 + P{-1, -1} * ((1 - sg * sg) * -6) + P{2, 2};
      if (i > 0) s.capsule(prev, q, 1.3, 1.3, R(var(n, 1) == 2 ? "gilt" : "wood"));
      prev = q;
    }
    // The string's ends are the tips worked out by the loop above: at sg = -1 the sum is (-9.9 +
    // 2, 9.9 + 2) = (-7.9, 11.9), and at sg = 1 it is (11.9, -7.9). Changing the 0.9 or the {2, 2}
    // there means moving this line too.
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
    // n % 3 == 2 is the same set of numbers as var(n, 1) == 1 below, so the cloth-coloured helmets
    // are the ones with the red plume. The metal ones are either plain (1, 4, 7) or horned (3, 6,
    // 9).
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
  // The trailing underscore keeps the free function cloth() reachable: a member named cloth would
  // hide it throughout the struct, and calls such as cloth(n) here and in shoe() would no longer
  // find the colour table.
  void cloth_() {  // a tunic or breastplate
    // Odd numbers are cloth and even ones metal, the same split as leg(), while glove() has it the
    // other way round. As odd numbers hit every second entry of cloth(), tunics show leather, red,
    // purple, navy and wine.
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
    // Shifted by two so that a cape differs from the cloth piece of the same number: cape 1 takes
    // cloth(3), red, where tunic 1 takes cloth(1), leather.
    const char* m = cloth(n + 2);
    s.polygon({P{-5, -12}, P{5, -12}, P{12, 12}, P{4, 10}, P{0, 13}, P{-4, 10}, P{-12, 12}}, R(m));
    s.capsule(P{-5, -11}, P{5, -11}, 1.5, 1.5, R("gilt"));
    s.ellipse(P{0, -11}, 2, 2, R(gem(n)));
  }
  void ring() {
    const char* m = n % 3 == 0 ? "steel" : "gilt";
    // A ring-shaped test: points between 6.5 and 10 cells from (0, 3) are in, leaving the finger
    // hole open. The box handed to shape is centred on the same point, 3 - 11 = -8 to 3 + 11 = 14,
    // which leaves one cell of room around the band.
    auto band = [](double x, double y) {
      double d = std::sqrt(x * x + (y - 3) * (y - 3));
      return d <= 10 && d >= 6.5;
    };
    s.shape(band, P{-11, -8}, P{11, 14}, R(m), SHADE | LINE);
    s.ellipse(P{0, -7}, 5, 4.5, R(gem(n)));
    s.ellipse(P{-1.5, -8.5}, 1.3, 1.1, R(gem(n)), FLAT_LIGHT);
  }
  void neck() {  // an amulet on a chain
    // The upper half of a thin circle; y < 0 cuts it at the centre line, so the chain ends level
    // with the middle of the icon and the pendant hangs between its ends.
    auto chain = [](double x, double y) {
      double d = std::sqrt(x * x + y * y);
      return d <= 11.5 && d >= 10 && y < 0;
    };
    s.shape(chain, P{-12, -12}, P{12, 1}, R("gilt"), SHADE);
    s.polygon({P{0, -2}, P{7, 4}, P{0, 13}, P{-7, 4}}, R(n % 2 ? "gilt" : "steel"));
    s.ellipse(P{0, 4.5}, 3.5, 4, R(gem(n)));
  }
  void item() {  // a potion: the liquid walks the gems, the flask every nine
    const char* liquid = gem(n);
    // The flask changes after each full walk through the nine liquids, so 36 numbers pass before a
    // potion repeats. Potions 6 and 15 both hold teal (5 % 9 and 14 % 9 are 5) but in a round and
    // a square flask; item_family uses that pair for the small and the large experience potion.
    const int shape = ((n - 1) / 9) % 4;
    if (shape == 0) s.ellipse(P{0, 4}, 9, 8.5, R("ice"));
    else if (shape == 1) s.rect(P{-7, -3}, P{7, 12}, R("ice"));
    else if (shape == 2) s.polygon({P{-3, -4}, P{3, -4}, P{10, 12}, P{-10, 12}}, R("ice"));
    else s.capsule(P{0, 0}, P{0, 7}, 5.5, 6.5, R("ice"));
    // The liquid goes over the glass and is smaller than it on all sides, so a rim of glass stays
    // visible. Each branch has to match the flask chosen by the same shape value above.
    if (shape == 0) s.ellipse(P{0, 6}, 7.5, 6, R(liquid), SHADE);
    else if (shape == 1) s.rect(P{-6, 2}, P{6, 11}, R(liquid), SHADE);
    else if (shape == 2) s.polygon({P{-5, 3}, P{5, 3}, P{8.5, 11}, P{-8.5, 11}}, R(liquid), SHADE);
    else s.capsule(P{0, 3}, P{0, 8}, 4.5, 5.5, R(liquid), SHADE);
    if (shape == 3) {  // a bottle's long neck
      s.rect(P{-2, -12}, P{2, -5}, R("ice"));
      s.rect(P{-2.5, -14}, P{2.5, -11}, R("wood"));
    } else {
      s.rect(P{-3, -10}, P{3, -3}, R("ice"));
      s.rect(P{-3.5, -13}, P{3.5, -9}, R("wood"));
    }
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
    // Four unrelated pictures take turns: 1 is ore, 2 a hide, 3 a herb and 4 a cut gem, then 5 is
    // ore again with other colours.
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
  void paper() {  // letters, tickets, old papers, a map, a ledger, a flyer
    // The order of the kinds is relied on elsewhere: item_family asks for paper 2 as the ticket
    // and 7 as the flyer, and material() for 3 to 6 as old paper, map, letter and ledger.
    // Renumbering here means renumbering there.
    const int kind = (n - 1) % 7;
    if (kind == 1) {  // a ticket with a torn stub
      s.polygon({P{-12, -7}, P{12, -7}, P{12, -2}, P{10, 0}, P{12, 2}, P{12, 7}, P{-12, 7}, P{-12, 2}, P{-10, 0},
                 P{-12, -2}},
                R("straw"));
      for (int i = 0; i < 5; ++i) s.plot(P{5, -6.0 + 3 * i}, R("straw")[0]);
      s.polygon({P{-4, -4}, P{-3, -1}, P{0, -1}, P{-2.5, 1}, P{-1.5, 4}, P{-4, 2}, P{-6.5, 4}, P{-5.5, 1}, P{-8, -1},
                 P{-5, -1}},
                R("red"));
      return;
    }
    if (kind == 4) {  // a faded letter in its envelope
      s.rect(P{-12, -7}, P{12, 9}, R("sand_r"));
      s.line(P{-12, -7}, P{0, 2}, R("sand_r")[0]);
      s.line(P{0, 2}, P{12, -7}, R("sand_r")[0]);
      s.ellipse(P{0, 2}, 2.5, 2.5, R("wine"));
      return;
    }
    if (kind == 5) {  // a ledger: a bound book of columns
      s.rect(P{-10, -12}, P{10, 12}, R("brown"));
      s.rect(P{-7, -9}, P{8, 9}, R("linen"), SHADE);
      for (int i = 0; i < 4; ++i) s.line(P{-5, -6 + 4.0 * i}, P{6, -6 + 4.0 * i}, R("linen")[0]);
      s.line(P{0, -8}, P{0, 8}, R("linen")[0]);
      return;
    }
    // The ticket, envelope and ledger have returned by now. The letter, old paper, map and flyer
    // remain and share a sheet; the map and flyer add their own marks and return before the lines
    // of writing.
    const char* sheet = kind == 2 ? "sand_r" : kind == 3 ? "straw" : "linen";
    if (kind == 2) {  // old paper with a torn corner
      s.polygon({P{-10, -12}, P{6, -12}, P{8, -8}, P{11, -6}, P{11, 12}, P{-6, 12}, P{-8, 9}, P{-10, 8}}, R(sheet));
    } else {
      s.polygon({P{-10, -12}, P{8, -12}, P{11, -9}, P{11, 12}, P{-10, 12}}, R(sheet));
    }
    if (kind == 3) {  // a map: a dotted trail to a cross
      // The odd dots are lifted 2 more cells, which makes the trail wind: (-7, 6), (-4.5, 2), (-2,
      // 2), (0.5, -2), (3, -2), stopping just short of the cross.
      for (int i = 0; i < 5; ++i) s.plot(P{-7.0 + 2.5 * i, 6.0 - 2.0 * i - (i % 2) * 2}, R("wine")[1]);
      s.line(P{4, -8}, P{8, -4}, R("red")[1]);
      s.line(P{8, -8}, P{4, -4}, R("red")[1]);
      s.ellipse(P{-5, -6}, 2.5, 2, R("forest"), 0);
      return;
    }
    if (kind == 6) {  // a flyer: a big call to come
      s.capsule(P{0, -8}, P{0, 2}, 2.2, 1.4, R("red"));
      s.ellipse(P{0, 7}, 2, 2, R("red"));
      return;
    }
    // Just the letter and the old paper get here. Every other line ends 3 cells early, at 3
    // instead of 6, to look like handwriting; the seal after it is for the letter alone.
    for (int i = 0; i < 4; ++i) s.line(P{-6, -6 + 4.0 * i}, P{6.0 - (i % 2) * 3, -6 + 4.0 * i}, R(sheet)[1]);
    if (kind == 0) s.ellipse(P{6, 8}, 3, 3, R("red"));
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
    // Doubling the number still visits all nine gem colours before repeating, because 2 and 9
    // share no factor, but neighbouring stones land further apart in the table: stone 1 glows
    // blue, 2 purple, 3 teal.
    Rgba glow = R(gem(n * 2))[3];
    s.line(P{-4, -6}, P{0, 6}, glow);
    s.line(P{0, 6}, P{4, -6}, glow);
    s.line(P{-5, 0}, P{5, 0}, glow);
  }
  void tool() {  // the tavern's devices
    // Five devices in a fixed order, repeating from 6. The lamp is the one whose colour follows
    // the number: 4 is purple, and the next lamp, 9, is fire.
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
    // The largest range is tested first, so the next test sees 2 to 5 and the code after both is
    // left with 1, the loose pile. item_family uses 6 for gold coins.
    if (n >= 6) {  // a coffer brimming with coins
      s.rect(P{-12, 0}, P{12, 11}, R("wood"));
      for (int i = 0; i < 4; ++i) s.ellipse(P{-7.5 + 5 * i, -1.0 - (i % 2) * 2}, 3.5, 3, R("gilt"));
      s.ellipse(P{0, -5}, 4, 3.5, R("gilt"));
      s.rect(P{-12, 2}, P{12, 4}, R("iron"), SHADE);
      s.rect(P{-2, 3}, P{2, 7}, R("gilt"));
      return;
    }
    if (n >= 2) {
      // The spin frames of a coin raining on the result screen: its face
      // narrowing to the edge and back.
      static constexpr double WIDTH[] = {0.72, 0.38, 0.1, 0.5};
      // Maps coins 2 to 5 onto entries 0 to 3. Coin 2 has a half-width of 11 * 0.72 = 7.92. Coin 4
      // would come out at 1.1, so it is held at 1.5 to stay visible edge-on, and at k = 0.1 its
      // inner face is left out.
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
  // ---- usable goods ----
  void disc() {  // a music record: grooves and a label of its own
    s.ellipse(P{0, 0}, 12.5, 12.5, R("black"));
    // Builds a test for one groove of radius r, 0.9 cells wide. The inner lambda captures r by
    // value because it is used after groove() has returned, when the parameter is gone.
    auto groove = [](double r) {
      return [r](double x, double y) {
        double d = std::sqrt(x * x + y * y);
        return d >= r && d < r + 0.9;
      };
    };
    for (double r : {6.5, 9.5}) s.shape(groove(r), P{-12, -12}, P{12, 12}, R("black"), FLAT_LIGHT);
    s.ellipse(P{0, 0}, 4.8, 4.8, R(cloth(n)));
    // The label colour repeats after ten records, so a gilt centre tells 11 to 20 from 1 to 10:
    // records 2 and 12 both have a blue label, but only 12 has the gilt.
    if (n > 10) s.ellipse(P{0, 0}, 2.6, 2.6, R("gilt"), FLAT_LIGHT);
    s.ellipse(P{0, 0}, 0.9, 0.9, R("black"), 0);
    s.capsule(P{-7, -8}, P{-4, -9.5}, 0.6, 0.6, R("white"), FLAT_LIGHT);
  }
  void scroll() {  // a rolled note tied with a ribbon
    // Note 3 has a colour of its own because item_family gives it to the experience scroll; 1 and
    // 2 are tied in blue and red.
    const char* ribbon = n == 3 ? "teal" : cloth(n + 1);
    s.rect(P{-8, -9}, P{8, 9}, R("linen"));
    s.capsule(P{-10, -10}, P{10, -10}, 2.4, 2.4, R("sand_r"));
    s.capsule(P{-10, 10}, P{10, 10}, 2.4, 2.4, R("sand_r"));
    for (int i = 0; i < 3; ++i) s.line(P{-5, -4 + 4.0 * i}, P{5.0 - (i % 2) * 2, -4 + 4.0 * i}, R("linen")[0]);
    s.rect(P{-9, -1}, P{9, 1.5}, R(ribbon), SHADE);
    s.polygon({P{0, 0}, P{-3, 8}, P{0, 6}, P{3, 8}}, R(ribbon));
    if (n == 3) s.ellipse(P{8, -6}, 2, 2, R("teal"), FLAT_LIGHT);  // it carries experience
  }
  void charm() {  // a guarding amulet on its cord
    const char* body = n % 2 ? "gilt" : "steel";
    s.capsule(P{-5, -12}, P{0, -7}, 0.6, 0.6, R("red"));
    s.capsule(P{5, -12}, P{0, -7}, 0.6, 0.6, R("red"));
    s.ellipse(P{0, 2}, 9.5, 9.5, R(body));
    s.polygon({P{-5, -3}, P{5, -3}, P{5, 2}, P{0, 7}, P{-5, 2}}, R(gem(n + 1)));
    s.line(P{0, -2}, P{0, 5}, R(gem(n + 1))[3]);
    s.polygon({P{-3, 10}, P{0, 13}, P{3, 10}}, R("red"));
  }
  void food() {  // meat on the bone, fruit of a colour, a cup of tea
    if (n == 1) {
      s.capsule(P{5, -7}, P{11, -12}, 1.3, 1.3, R("bone"));
      s.ellipse(P{11.5, -12}, 2, 2, R("bone"));
      s.ellipse(P{-1, 2}, 10, 8.5, R("brown"));
      s.ellipse(P{-2, 1}, 7, 5.5, R("orange"), SHADE);
      s.line(P{-6, -1}, P{0, -3}, R("brown")[0]);
      return;
    }
    if (n == 6) {
      s.ellipse(P{0, 10}, 11, 2.5, R("linen"));
      s.polygon({P{-8, -3}, P{8, -3}, P{6, 8}, P{-6, 8}}, R("white"));
      s.ellipse(P{0, -3}, 8, 2, R("moss_r"), SHADE);
      s.capsule(P{8, -1}, P{11, 3}, 1.2, 1.2, R("white"));
      s.capsule(P{-2, -7}, P{0, -12}, 0.6, 0.5, R("ghost"), FLAT_LIGHT);
      s.capsule(P{3, -7}, P{4, -11}, 0.6, 0.5, R("ghost"), FLAT_LIGHT);
      return;
    }
    static const char* fruit[] = {"blue", "red", "green", "straw", "plum", "orange"};
    // 1 and 6 have returned above, so n - 2 is never negative here. Fruit 2 to 5 are blue, red,
    // green and straw, and 7 is orange. Plum sits at the place 6 would have had, so it first shows
    // at 12, where 10 % 6 is 4.
    const char* f = fruit[(n - 2) % 6];
    s.ellipse(P{0, 3}, 10, 9.5, R(f));
    s.capsule(P{0, -6}, P{2, -11}, 0.9, 0.7, R("brown"));
    s.ellipse(P{-5, -9}, 4, 2, R("green"));
    s.ellipse(P{-4, -1}, 1.8, 2.6, R(f), FLAT_LIGHT);
    if (n % 2) s.line(P{0, -5}, P{0, 11}, R(f)[1]);  // the fruit's furrow
  }
  void kit() {  // a first-aid box
    s.capsule(P{-4, -10}, P{4, -10}, 1.2, 1.2, R("iron"));
    s.rect(P{-12, -7}, P{12, 11}, R("white"));
    s.rect(P{-2, -4}, P{2, 8}, R("red"), SHADE);
    s.rect(P{-6, 0}, P{6, 4}, R("red"), SHADE);
  }
  void drum() {  // a war drum and its sticks
    s.capsule(P{-12, -12}, P{-3, -5}, 0.8, 1.1, R("wood"));
    s.capsule(P{12, -12}, P{3, -5}, 0.8, 1.1, R("wood"));
    s.rect(P{-10, -3}, P{10, 10}, R("red"));
    s.ellipse(P{0, 10}, 10, 2.5, R("red"));
    for (int i = 0; i < 4; ++i) s.line(P{-8.0 + 5 * i, -2}, P{-5.5 + 5 * i, 9}, R("straw")[2]);
    s.ellipse(P{0, -3}, 10, 3, R("linen"));
  }
  void salve() {  // a tin of ointment, open
    s.ellipse(P{-3, -7}, 8, 3, R("teal"));
    s.rect(P{-10, 1}, P{10, 9}, R("iron"));
    s.ellipse(P{0, 9}, 10, 2.5, R("iron"));
    s.ellipse(P{0, 1}, 10, 3, R("slime"), SHADE);
    s.ellipse(P{-2, 0}, 3, 1.2, R("slime"), FLAT_LIGHT);
  }
  void prism() {  // a lamp crystal: a cut stone of the colour it gives
    // In the same order as COLOURS in item_family, which passes the position plus one. A new lamp
    // colour has to go into both tables at the same place.
    static const char* light[] = {"red", "orange", "green", "blue", "navy", "purple", "white"};
    const char* c = light[(n - 1) % 7];
    s.polygon({P{0, -13}, P{7, -7}, P{7, 7}, P{0, 13}, P{-7, 7}, P{-7, -7}}, R(c));
    s.polygon({P{0, -13}, P{2.5, -7}, P{2.5, 7}, P{0, 13}, P{-2.5, 7}, P{-2.5, -7}}, R(c), FLAT_LIGHT);
    for (int i = 0; i < 4; ++i) {
      P d = dir(45 + 90 * i);
      s.capsule(d * 10, d * 12.5, 0.6, 0.4, R(c), FLAT_LIGHT);
    }
  }

  // ---- materials: the number is its sort plus 100 times its grade
  // (0 raw, 1 refined, 2 essence) ----
  int sort() const { return n % 100; }
  // For example 203 is sort 3 at grade 2, so crystal_203 would be the thunder essence. Sorts count
  // from 1, as material() hands them out, and the tables below are indexed with sort() - 1.
  int grade() const { return n / 100; }
  // Starts at 1 and is lowered by essence_glow(), which therefore has to run before the first at()
  // or k-scaled radius of a method. Called later, part of the material would be drawn at full
  // size. draw_icon makes a new Icon for each picture, so the change never carries over.
  double k = 1;  // an essence draws its material smaller inside its glow
  // Scales about the icon's centre. Positions go through here while radii are multiplied by k by
  // hand, so a new ellipse or capsule usually needs both.
  P at(double x, double y) const { return P{x, y} * k; }
  // Does nothing for raw and refined materials. For an essence it draws a halo between 11 and 13.5
  // cells from the centre and then shrinks what follows. An ingot corner at (12, 9) is 15 cells
  // out; times 0.72 that is 10.8, just inside the halo.
  void essence_glow(const char* c) {
    if (grade() != 2) return;
    auto halo = [](double x, double y) {
      double d = std::sqrt(x * x + y * y);
      return d >= 11 && d <= 13.5;
    };
    s.shape(halo, P{-14, -14}, P{14, 14}, R(c), FLAT_LIGHT);
    k = 0.72;
  }
  // Adds a four-pointed star at the upper right, gilt for a refined material and in the material's
  // own colour for an essence. It is called last so that it lies on top, and it uses plain
  // coordinates rather than at() so that it keeps its size and place at both grades.
  void refined_spark(const char* c) {
    if (grade() == 0) return;
    P o{9, -9};
    s.polygon({o + P{0, -4}, o + P{1, -1}, o + P{4, 0}, o + P{1, 1}, o + P{0, 4}, o + P{-1, 1}, o + P{-4, 0},
               o + P{-1, -1}},
              R(grade() == 2 ? c : "gilt"), FLAT_LIGHT);
  }
  void wood() {
    essence_glow("straw");
    s.polygon({at(-11, 4), at(4, -10), at(8, -6), at(-7, 8)}, R("wood"));
    s.polygon({at(-6, 10), at(9, -2), at(11, 2), at(-3, 12)}, R("brown"));
    s.line(at(-6, 3), at(3, -5), R("wood")[1]);
    refined_spark("straw");
  }
  void herb() {
    essence_glow("green");
    s.capsule(at(0, 12), at(0, -6), 0.8 * k, 0.7 * k, R("forest"));
    s.ellipse(at(-5, 2), 5 * k, 2.6 * k, R("green"));
    s.ellipse(at(5, -2), 5 * k, 2.6 * k, R("green"));
    s.ellipse(at(-4, -6), 4 * k, 2.2 * k, R("moss_r"));
    s.ellipse(at(1, -10), 2.6 * k, 2.6 * k, R("straw"));
    refined_spark("green");
  }
  void hide() {
    essence_glow("orange");
    s.polygon({at(-11, -8), at(-5, -10), at(0, -7), at(5, -10), at(11, -8), at(9, 0), at(11, 9), at(4, 7),
               at(0, 11), at(-4, 7), at(-11, 9), at(-9, 0)},
              R("leather"));
    s.ellipse(at(-3, -2), 2 * k, 1.6 * k, R("brown"), 0);
    s.ellipse(at(4, 3), 2.2 * k, 1.6 * k, R("brown"), 0);
    refined_spark("orange");
  }
  void silk() {  // a spool of spider thread
    essence_glow("ghost");
    s.rect(at(-9, -11), at(9, -8), R("wood"));
    s.rect(at(-9, 8), at(9, 11), R("wood"));
    s.rect(at(-7, -8), at(7, 8), R("white"));
    for (int i = 0; i < 4; ++i) s.line(at(-7, -6 + 4.0 * i), at(7, -4 + 4.0 * i), R("white")[1]);
    s.capsule(at(7, 2), at(12, 9), 0.5, 0.5, R("white"), FLAT_LIGHT);
    refined_spark("ghost");
  }
  void ore() {  // rock with veins of its metal
    // Both tables follow the sorts in material(): 1 is copper, 2 iron and 3 silver, each with its
    // own rock. This metal hides the free function of the same name inside the method, as it does
    // in ingot().
    static const char* metal[] = {"bronze", "iron", "white"};
    static const char* rock[] = {"grey", "sand_r", "navy"};
    const int m = (sort() - 1) % 3;
    essence_glow(metal[m]);
    s.polygon({at(-11, 6), at(-7, -5), at(1, -10), at(10, -4), at(10, 7), at(-1, 11)}, R(rock[m]));
    s.polygon({at(-4, -4), at(1, -7), at(4, -2), at(-1, 1)}, R(metal[m]));
    s.polygon({at(3, 3), at(7, 2), at(6, 7)}, R(metal[m]));
    s.polygon({at(-7, 3), at(-4, 2), at(-5, 6)}, R(metal[m]));
    refined_spark(metal[m]);
  }
  void ingot() {
    // Sort 1 is the steel ingot, 2 mithril, shown in ice tones, and 3 the fine gold, matching the
    // ingot rows in material().
    static const char* metal[] = {"steel", "ice", "gilt"};
    const int m = (sort() - 1) % 3;
    essence_glow(metal[m]);
    s.polygon({at(-12, 9), at(-8, 1), at(8, 1), at(12, 9)}, R(metal[m]));
    s.polygon({at(-8, 0), at(-5, -7), at(7, -7), at(10, 0)}, R(metal[m]));
    s.rect(at(-1, -5), at(3, -2), R(metal[m]), FLAT_LIGHT);
    refined_spark(metal[m]);
  }
  // The element crystals: fire, ice, thunder, wind, dark, holy, void, chaos.
  static const char* element(int e) {
    static const char* c[] = {"fire", "ice", "straw", "slime", "plum", "gilt", "navy", "wine"};
    return c[(e - 1) % 8];
  }
  void crystal() {
    const char* c = element(sort());
    essence_glow(c);
    // Flips the side shards for alternate elements so that neighbours differ in outline as well as
    // colour: the left tip lies at y = 4 for odd sorts and 0 for even ones, the right at -5 and
    // -1.
    const double lean = sort() % 2 ? 1 : -1;
    s.polygon({at(-2, 12), at(-6, -2), at(-1, -13), at(4, -2), at(2, 12)}, R(c));
    s.polygon({at(-3, 12), at(-11, 2 * lean + 2), at(-9, -5), at(-3, 4)}, R(c));
    s.polygon({at(1, 12), at(9, -3 - lean * 2), at(11, 1), at(5, 12)}, R(c));
    s.polygon({at(-1, -13), at(0.5, -2), at(0, 10), at(-2, -2)}, R(c), FLAT_LIGHT);
    if (sort() == 3) s.line(at(-3, -6), at(1, 2), R("white")[3]);  // thunder's crack of light
    refined_spark(c);
  }
  void scale() {  // overlapping dragon scales
    essence_glow("teal");
    for (int i = 0; i < 3; ++i) {
      // The middle scale sits 4 cells higher than its neighbours. Adding at() offsets to a point
      // that is already scaled is right because at() is a plain multiplication, so the sum equals
      // scaling the two added together.
      P c = at(-5.0 + 5 * i, 2.0 - (i == 1 ? 4 : 0));
      s.polygon({c + at(-5, -5), c + at(5, -5), c + at(5, 2), c + at(0, 8), c + at(-5, 2)}, R("teal"));
      s.line(c + at(0, -3), c + at(0, 5), R("teal")[1]);
    }
    refined_spark("teal");
  }
  void dust() {  // a pouch of star dust
    essence_glow("straw");
    s.ellipse(at(0, 4), 9 * k, 8 * k, R("navy"));
    s.rect(at(-4, -6), at(4, -3), R("navy"));
    s.capsule(at(-5, -3), at(5, -3), 0.9 * k, 0.9 * k, R("gilt"));
    for (int i = 0; i < 3; ++i) s.ellipse(at(-4.0 + 4 * i, -9.0 + (i % 2) * 2), 1.2 * k, 1.2 * k, R("straw"), FLAT_LIGHT);
    s.ellipse(at(-2, 5), 1.2 * k, 1.2 * k, R("straw"), FLAT_LIGHT);
    s.ellipse(at(3, 2), 1.2 * k, 1.2 * k, R("straw"), FLAT_LIGHT);
    refined_spark("straw");
  }
  void shard() {  // a broken piece of a god-forged blade
    essence_glow("gilt");
    s.polygon({at(-9, 11), at(-6, -3), at(2, -12), at(9, -6), at(4, 2), at(6, 9)}, R("steel"));
    s.line(at(-5, 6), at(3, -7), R("gilt")[3]);
    s.line(at(3, -7), at(6, -4), R("gilt")[3]);
    refined_spark("gilt");
  }
  void horn() {  // a demon's curved horn
    essence_glow("plum");
    // Three capsules that share their joints and the radius at each joint, 4.5 to 3.6 to 2.4 to
    // 0.8, so the horn tapers without a step. A change to one end has to be made to its partner as
    // well.
    s.capsule(at(-8, 11), at(-4, -1), 4.5 * k, 3.6 * k, R("bone"));
    s.capsule(at(-4, -1), at(4, -8), 3.6 * k, 2.4 * k, R("bone"));
    s.capsule(at(4, -8), at(10, -6), 2.4 * k, 0.8 * k, R("plum"));
    s.line(at(-7, 5), at(-3, 4), R("bone")[1]);
    refined_spark("plum");
  }
  void cube() {  // a puzzle cube of one colour
    static const char* c[] = {"red", "orange", "straw", "green", "teal", "blue", "purple"};
    // Taken from sort() and not from n, so a grade added by material() leaves the colour alone: 3
    // and 103 are both straw. The cube draws no halo or spark, so its grades look alike.
    const char* f = c[(sort() - 1) % 7];
    s.polygon({P{0, -12}, P{11, -6}, P{0, 0}, P{-11, -6}}, R(f), FLAT_LIGHT);
    s.polygon({P{-11, -6}, P{0, 0}, P{0, 13}, P{-11, 7}}, R(f), 0);
    s.polygon({P{0, 0}, P{11, -6}, P{11, 7}, P{0, 13}}, R(f), SHADE);
    s.line(P{-5.5, -9}, P{5.5, -3}, R(f)[1]);
    s.line(P{-5.5, -3}, P{5.5, -9}, R(f)[1]);
    s.line(P{-5.5, -3}, P{-5.5, 10}, R(f)[0]);
    s.line(P{5.5, -3}, P{5.5, 10}, R(f)[1]);
  }
  void heart() {  // the rainbow heart
    // The classic implicit heart curve, (u^2 + v^2 - 1)^3 - u^2 * v^3 <= 0, with 11 cells to a
    // unit. v is negated because y grows downwards, which puts the lobes on top, and the 0.1 moves
    // the heart 1.1 cells down.
    auto in = [](double x, double y) {
      double u = x / 11, v = -(y / 11 - 0.1);
      double a = u * u + v * v - 1;
      return a * a * a - u * u * v * v * v <= 0;
    };
    s.shape(in, P{-13, -12}, P{13, 13}, R("red"), SHADE);
    const char* bands[] = {"orange", "straw", "green", "blue"};
    // Each band fills the heart from its own start downwards and covers the lower part of the one
    // before. The starts are y = -2, 1, 4 and 7, so red remains above -2, three bands are 3 cells
    // high and blue takes the rest. Reversing the order would leave only orange below -2.
    for (int i = 0; i < 4; ++i)
      s.shape([&, i](double x, double y) { return in(x, y) && y > -2 + 3.0 * i; }, P{-13, -12}, P{13, 13}, R(bands[i]),
              0);
    s.ellipse(P{-5, -5}, 1.6, 2.2, R("white"), FLAT_LIGHT);
  }
  void flame() {  // a kindling flame in its dish
    s.polygon({P{0, -13}, P{6, -3}, P{7, 4}, P{0, 8}, P{-7, 4}, P{-6, -4}, P{-3, -1}}, R("fire"));
    s.polygon({P{0, -5}, P{3, 1}, P{0, 6}, P{-3, 1}}, R("straw"), FLAT_LIGHT);
    s.polygon({P{-11, 6}, P{11, 6}, P{7, 12}, P{-7, 12}}, R("iron"));
  }
  void oil() {  // a jar of quenching oil
    s.capsule(P{0, 1}, P{0, 5}, 7.5, 8.5, R("brown"));
    s.rect(P{-4, -10}, P{4, -4}, R("brown"));
    s.rect(P{-5, -13}, P{5, -10}, R("wood"));
    s.rect(P{-6, 0}, P{6, 5}, R("linen"), SHADE);
    s.ellipse(P{0, 2.5}, 1.6, 2, R("black"), 0);
  }

  void badge() {
    s.polygon({P{-9, -12}, P{9, -12}, P{9, 2}, P{0, 12}, P{-9, 2}}, R(n % 2 ? "gilt" : "steel"));
    s.polygon({P{0, -8}, P{2, -3}, P{7, -3}, P{3, 0}, P{5, 5}, P{0, 2}, P{-5, 5}, P{-3, 0}, P{-7, -3}, P{-2, -3}},
              R("red"));
  }
};

}  // namespace

// An exact, case-sensitive match against the list; an empty name is not a family.
bool is_icon_family(const std::string& family) {
  for (const char* const* f = FAMILIES; *f; ++f)
    if (family == *f) return true;
  return false;
}

// The list is null-terminated and has static lifetime, so a caller walks it to the nullptr and
// must not free it.
const char* const* icon_families() { return FAMILIES; }

namespace {

// Compares bytes, so a match can sit at any position in the name. The tests that use it therefore
// depend on their order wherever one name part occurs inside another.
bool has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A material's sort and grade from its name: "（精）" refines, "精华" is the
// essence.
bool material(const std::string& name, std::string& family, int& n) {
  // One row of the lookup: a piece of the item's name, the family it leads to and the sort within
  // that family. The sorts have to agree with the tables inside the matching Icon methods.
  struct Sort {
    const char* part;
    const char* family;
    int sort;
  };
  static const Sort SORTS[] = {
      {"碎木", "wood", 1},     {"草药", "herb", 1},    {"兽皮", "hide", 1},    {"蛛丝", "silk", 1},
      {"铜矿", "ore", 1},      {"铁矿", "ore", 2},     {"银矿", "ore", 3},     {"秘银", "ingot", 2},
      {"钢锭", "ingot", 1},    {"精金块", "ingot", 3}, {"火晶", "crystal", 1}, {"冰晶", "crystal", 2},
      {"雷晶", "crystal", 3},  {"风晶", "crystal", 4}, {"暗晶", "crystal", 5}, {"圣晶", "crystal", 6},
      {"虚空晶", "crystal", 7}, {"混沌晶", "crystal", 8}, {"龙鳞", "scale", 1}, {"星尘", "dust", 1},
      {"碎片", "shard", 1},    {"之角", "horn", 1},    {"赤色魔方", "cube", 1}, {"橙色魔方", "cube", 2},
      {"黄色魔方", "cube", 3}, {"翠色魔方", "cube", 4}, {"青色魔方", "cube", 5}, {"蓝色魔方", "cube", 6},
      {"紫色魔方", "cube", 7}, {"之心", "heart", 1},   {"火种", "flame", 1},   {"油", "oil", 1},
      {"旧纸", "paper", 3},    {"地图", "paper", 4},   {"信", "paper", 5},     {"账本", "paper", 6},
  };
  // The first row found in the name wins, so a name with two of the parts goes to the earlier row.
  // The one-character parts match very readily, so a longer name that contains one needs its row
  // placed above it.
  for (const Sort& s : SORTS) {
    if (!has(name, s.part)) continue;
    family = s.family;
    n = s.sort;
    // "铁矿（精）" becomes ore 2 + 100 = 102, and "铁矿精华" becomes 202. Paper is left out because paper()
    // uses the whole number: old paper is 3, and 103 would give kind 102 % 7 = 4, the envelope.
    if (family != "paper") n += has(name, "精华") ? 200 : has(name, "（精）") ? 100 : 0;
    return true;
  }
  return false;
}

}  // namespace

// Returns false when nothing fits, leaving family and n as they were. The kind matters for type 18
// alone; the other types go by the name or by the type itself.
bool item_family(int64_t type, int64_t kind, const std::string& name, std::string& family, int& n) {
  switch (type) {
    case 18: {  // carried supplies, by their kind
      static const std::pair<const char*, int> SUPPLIES[] = {
          {"item", 1},  {"item", 10}, {"kit", 1},  {"food", 1}, {"salve", 1},
          {"item", 12}, {"item", 27}, {"drum", 1}, {"item", 35}, {"charm", 1}};
      // The bounds are the length of SUPPLIES, whose rows are ordered by kind from 1. Adding a
      // supply means adding a row and raising the 10.
      if (kind < 1 || kind > 10) return false;
      family = SUPPLIES[kind - 1].first, n = SUPPLIES[kind - 1].second;
      return true;
    }
    case 2:
    case 3:
      // "大经验" contains "经验", so the large potion has to be tested first or it would get the small
      // one's icon. Each branch sets both outputs in one comma expression, which is why the chain
      // works without braces.
      if (has(name, "大经验")) family = "item", n = 15;
      else if (has(name, "经验")) family = "item", n = 6;
      else if (has(name, "酒")) family = "item", n = 34;
      else if (has(name, "智慧")) family = "food", n = 2;
      else if (has(name, "力量")) family = "food", n = 3;
      else if (has(name, "体魄")) family = "food", n = 4;
      else if (has(name, "成长果")) family = "food", n = 5;
      else if (has(name, "茶")) family = "food", n = 6;
      else if (has(name, "手记")) family = "scroll", n = 1;
      else if (has(name, "笔记")) family = "scroll", n = 2;
      else return false;
      return true;
    case 9: {  // lamp colour crystals
      static const char* const COLOURS[] = {"赤红", "橙光", "翠绿", "湖蓝", "靛青", "紫霞", "纯白"};
      // The place in COLOURS plus one is the prism number: "翠绿" is entry 2, so it gives prism 3,
      // green.
      for (int i = 0; i < 7; ++i)
        if (has(name, COLOURS[i])) {
          family = "prism", n = i + 1;
          return true;
        }
      return false;
    }
    case 10:
      family = "paper", n = 7;
      return true;
    case 19:
      if (has(name, "金币")) family = "gold", n = 6;
      else if (has(name, "训练券")) family = "paper", n = 2;
      else return false;
      return true;
    case 21: {  // records, numbered by their amount column in the name
      const size_t at = name.find("第");
      int number = 0;
      // Reads the digits right after "第", which takes three bytes in UTF-8, hence the + 3. If the
      // character is missing the loop starts at the end of the name and does nothing; adding 3 to
      // npos would wrap round to 2 and read from inside the name.
      for (size_t i = at == std::string::npos ? name.size() : at + 3; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        number = number * 10 + (name[i] - '0');
      // A name without a readable number gives 0, which is raised to 1 because draw_icon refuses
      // anything lower. "第12" gives disc 12.
      family = "disc", n = std::max(1, number);
      return true;
    }
    case 22:
      if (!has(name, "卷轴")) return false;
      family = "scroll", n = 3;
      return true;
    case 25:
      return material(name, family, n);
    default:
      return false;
  }
}

bool draw_icon(const std::string& f, int n, Pixmap& out, std::string& error) {
  // Checked before anything is drawn, so on failure out is unchanged and error names the pair,
  // such as "no icon ring_0". Numbers below 1 must stop here because the colour helpers take the
  // remainder of n - 1, which would be negative.
  if (!is_icon_family(f) || n < 1) {
    error = "no icon " + f + "_" + std::to_string(n);
    return false;
  }
  Sprite s(G, G);
  // Puts (0, 0) in the middle of the canvas, the point that all the Icon coordinates are measured
  // from.
  s.set_origin(G / 2, G / 2);
  // The braces fill s and n in the order they are declared and leave k at its default of 1. A
  // field added ahead of k would change what this line sets.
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
  else if (x == "disc") ic.disc();
  else if (x == "scroll") ic.scroll();
  else if (x == "charm") ic.charm();
  else if (x == "food") ic.food();
  else if (x == "kit") ic.kit();
  else if (x == "drum") ic.drum();
  else if (x == "salve") ic.salve();
  else if (x == "prism") ic.prism();
  else if (x == "wood") ic.wood();
  else if (x == "herb") ic.herb();
  else if (x == "hide") ic.hide();
  else if (x == "silk") ic.silk();
  else if (x == "ore") ic.ore();
  else if (x == "ingot") ic.ingot();
  else if (x == "crystal") ic.crystal();
  else if (x == "scale") ic.scale();
  else if (x == "dust") ic.dust();
  else if (x == "shard") ic.shard();
  else if (x == "horn") ic.horn();
  else if (x == "cube") ic.cube();
  else if (x == "heart") ic.heart();
  else if (x == "flame") ic.flame();
  else if (x == "oil") ic.oil();
  else ic.badge();
  s.finish();
  // Half of the spare width and height goes on each side, so an output larger than the icon keeps
  // it centred.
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
  // The same nine colours in the same order as gem(), so rune n matches the gem of that number.
  static const char* tones[] = {"red", "blue", "slime", "purple", "straw", "teal", "plum", "ice", "fire"};
  const char* t = tones[(n - 1) % 9];
  // Numbers up to 45 get a gilt diamond behind a navy disc; from 46 on there is a grey disc
  // without the diamond.
  const bool advanced = n <= 45;
  if (advanced) {
    s.polygon({P{0, -14}, P{13, 0}, P{0, 14}, P{-13, 0}}, R("gilt"));
  }
  s.ellipse(P{0, 0}, 10, 10, R(advanced ? "navy" : "grey"));
  Rgba glow = R(t)[3], mid = R(t)[2];
  // A glyph from the rune's number: three strokes out of eight.
  P pts[8] = {{-5, -6}, {0, -7}, {5, -6}, {6, 0}, {5, 6}, {0, 7}, {-5, 6}, {-6, 0}};
  // Rune 1 gives a = 1, b = 5, c = 2. When n % 4 is 3, a equals b and the first stroke shrinks to
  // a point, as with rune 3. b and c differ for each n, since their gap 2n + 3 is odd. The glyph
  // repeats after 8 runes and the colour after 9, so the pair comes back after 72.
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
  // The canvas follows the output's size here instead of the fixed icon grid. The shield scales
  // with the width through r, while the chevrons keep a fixed width of 10 cells.
  const int g = out.width() / 3;
  Sprite s(g, out.height() / 3);
  s.set_origin(g / 2, s.height() / 2);
  static const char* metals[] = {"bronze", "steel", "gilt", "ice", "fire"};
  // The metal changes every five levels and stays at fire from 21 on. Level 7 is steel with two
  // chevrons; level 26 has one chevron on fire again and looks the same as level 21.
  const char* m = metals[std::min(4, (n - 1) / 5)];
  double r = g * 0.42;
  s.polygon({P{-r, -r}, P{r, -r}, P{r, r * 0.3}, P{0, r}, P{-r, r * 0.3}}, R(m));
  s.polygon({P{-r + 2.5, -r + 2.5}, P{r - 2.5, -r + 2.5}, P{r - 2.5, r * 0.25}, P{0, r - 3}, P{-r + 2.5, r * 0.25}},
            R("navy"), SHADE | LINE);
  const int chevrons = (n - 1) % 5 + 1;
  for (int i = 0; i < chevrons; ++i) {
    // The first chevron sits lowest and each further one 2.7 cells higher, so a fifth is 10.8
    // above the first.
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
      // Height as a fraction from 0 at the top, so the sky bands and the floor line keep their
      // proportions in a picture of any height. The planks and their seams use plain pixels and do
      // not scale.
      double t = static_cast<double>(y) / out.height();
      Rgba c = t > 0.78 ? ramp("wood")[(x / 48 + y / 12) % 2 ? 1 : 2] : sky[t < 0.3 ? 0 : t < 0.6 ? 1 : 2];
      if (t > 0.78 && y % 12 == 0) c = ramp("wood")[0];
      out.set(x, y, c);
    }
  Pixmap hero(HERO_FRAME, HERO_FRAME);
  std::string err;
  // Jobs go round after the last, with n = 25 showing job 1 again. The frame index 3 counts from 0
  // and the hit frame 4 from 1, so this is the very frame in which the attack lands. The backdrop
  // is already painted, so a failure here leaves it in out.
  if (!draw_job_frame((n - 1) % JOB_COUNT + 1, ClipFrame{"attack", 3, 6, 4}, hero, err)) {
    error = err;
    return false;
  }
  // Subtracting the foot position puts the hero's feet at (150, 222): the 256-pixel frame starts
  // at (22, 58).
  out.blend(hero, 150 - HERO_FOOT_X, 222 - HERO_FOOT_Y);
  // The remainder plus one stays within 1 to ENEMY_COUNT. Multiplying by 7 moves the foe on by
  // seven places from one picture to the next, while the hero moves on by one.
  const int id = (n * 7) % ENEMY_COUNT + 1;
  EnemyLook look = enemy_look(id);
  Pixmap foe(look.w, look.h);
  if (!draw_enemy_frame(id, 0, 4, foe, err)) {
    error = err;
    return false;
  }
  // Centred on x = 390 with the bottom edge of its frame at 222, the hero's foot line, so foes of
  // any size stand on the same ground.
  out.blend(foe, 390 - look.w / 2, 222 - look.h);
  return true;
}

}  // namespace artgen

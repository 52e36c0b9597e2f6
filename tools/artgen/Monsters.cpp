/*
 * Draws one animation frame of an enemy from its id, and derives the picture size and name from
 * the same id. The id splits into a body plan and a colour tier; draw_enemy_frame wraps a Sprite
 * in a Body and runs one plan method, which paints shapes back to front so that later ones cover
 * earlier ones. The plans share the tier's ramps and the extras: horns, spikes, crown and eyes.
 * The figure is fitted on a larger scratch sprite, cropped, mirrored and enlarged into the
 * caller's pixmap.
 */
#include "Monsters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Palette.hpp"
#include "Sprite.hpp"

namespace artgen {

namespace {

// main and accent are ramp names looked up in the palette. A misspelt one raises no error, since
// ramp() answers with steel.
struct Tier {
  const char* prefix;
  const char* main;
  const char* accent;
};

// Indexed by EnemyLook::tier, so the row order decides which ids get which look: row 3 serves ids
// 25 to 32. Thirteen rows times eight plans make the 104 of ENEMY_COUNT, so the three have to
// change together.
constexpr Tier TIERS[13] = {
    {"绿野", "slime", "straw"},  {"赤焰", "fire", "straw"},  {"寒冰", "ice", "white"},   {"剧毒", "purple", "slime"},
    {"暗影", "black", "plum"},   {"岩石", "grey", "moss_r"}, {"雷霆", "straw", "blue"},  {"黄金", "gilt", "wine"},
    {"血色", "wine", "bone"},    {"幽冥", "ghost", "teal"},  {"水晶", "teal", "ice"},    {"熔岩", "orange", "iron"},
    {"远古", "bone", "gilt"},
};

// Shares its index with PLAN_W, PLAN_H and the switch in draw_enemy_frame; reordering one means
// reordering all four.
constexpr const char* PLAN_NAMES[8] = {"史莱姆", "魔狼", "蝙蝠", "骷髅兵", "哥布林", "幽灵", "巨人", "巨龙"};
// Art size of each plan at tier 0.
constexpr int PLAN_W[8] = {24, 40, 28, 26, 24, 24, 40, 64};
constexpr int PLAN_H[8] = {18, 26, 26, 40, 32, 30, 48, 52};

// The reference points into the palette's static table, not at the temporary string built from n,
// so holding on to it is fine.
const Ramp& R(const char* n) { return ramp(n); }

// Lives for one render call, as it merely refers to the sprite and the tier. x = 0 is the figure's
// middle and y = 0 the ground, with negative y upward and the figure's front toward positive x. It
// is filled by position in draw_enemy_frame, so the field order matters: swapping W with H, or ph
// with u, would still compile.
struct Body {
  Sprite& s;
  const Tier& t;
  int tier;
  // Limbs are proportioned by this box, but horns, wings or weapons may reach beyond it; the
  // fitting loop in draw_enemy_frame deals with that.
  double W, H;  // art size
  double ph;    // loop phase 0..2pi
  // Roughly one art pixel at tier 0 and held at 0.6 or more, so thin limbs keep some width in
  // small pictures.
  double u;     // size unit

  const char* M() const { return t.main; }
  const char* A() const { return t.accent; }
  // Pale bodies get dark eyes; dark ones glowing eyes.
  Rgba eye() const {
    // Sums the three channels of the main ramp's third tone, from 0 to 765. Of the tiers' mains
    // only black falls below 250 (60 + 60 + 72 = 192) and gets the accent's lightest tone; wine
    // comes closest at 270 and keeps dark eyes.
    const Ramp& m = R(M());
    int lum = m[2].r + m[2].g + m[2].b;
    return lum < 250 ? R(A())[3] : R("raven")[0];
  }
  // Each eye is two pixels high whatever the size. A gap of 0 plots both on one spot, which gives
  // the side-on beast and dragon a single eye. The plans call this after finish(), so the pixels
  // lie on top of the finished shapes.
  void eyes(P at, double gap) {
    Rgba c = eye();
    for (int k = 0; k < 2; ++k) {
      P e = at + P{k * gap, 0};
      s.plot(e, c);
      s.plot(e + P{0, 1}, c);
    }
  }
  // Tiers 1, 4, 7 and 10 grow horns. Plans call this without checking the tier themselves, so the
  // rule stays in one place; the same goes for spikes() and crown().
  void horns(P top, double size) {
    if (tier % 3 != 1) return;
    s.capsule(top + P{-size, 0}, top + P{-size * 1.6, -size * 1.8}, size * 0.5, size * 0.2, R("bone"));
    s.capsule(top + P{size, 0}, top + P{size * 1.6, -size * 1.8}, size * 0.5, size * 0.2, R("bone"));
  }
  // Tiers 2, 5, 8 and 11, so no tier has both these and the horns above. The three spikes stand at
  // 1/6, 1/2 and 5/6 of the way between the two points, which leaves the ends clear.
  void spikes(P from, P to, double size) {
    if (tier % 3 != 2) return;
    for (int i = 0; i < 3; ++i) {
      P b = from + (to - from) * ((i + 0.5) / 3.0);
      s.polygon({b + P{-size * 0.6, 0.5}, b + P{0, -size * 1.4}, b + P{size * 0.6, 0.5}}, R(A()));
    }
  }
  // The top four tiers, 9 to 12, on top of any horns or spikes. k does not drop below 1 even when
  // u does, so the crown stays at least six pixels wide and its points remain apart.
  void crown(P top) {
    if (tier < 9) return;
    const double k = std::max(1.0, u);
    s.polygon({top + P{-3 * k, 0}, top + P{-3 * k, -3 * k}, top + P{-1.5 * k, -1.5 * k}, top + P{0, -3.5 * k},
               top + P{1.5 * k, -1.5 * k}, top + P{3 * k, -3 * k}, top + P{3 * k, 0}},
              R("gilt"));
  }

  void slime() {
    // Width and height move against each other, so the blob flattens as it spreads. With H = 16,
    // ry runs from about 5.8 to 7.0 while rx shrinks.
    double sq = std::sin(ph);
    double rx = W * 0.44 * (1 + 0.07 * sq), ry = H * 0.40 * (1 - 0.09 * sq);
    // Tying the centre to ry keeps the underside at -0.5, so the slime squashes against the ground
    // instead of floating.
    P c{0, -ry - 0.5};
    s.ellipse(c, rx, ry, R(M()));
    s.ellipse(c + P{-rx * 0.2, ry * 0.15}, rx * 0.55, ry * 0.45, R(M()), 0);
    s.ellipse(c + P{-rx * 0.45, -ry * 0.45}, std::max(1.0, rx * 0.16), std::max(1.0, ry * 0.14), R(M()), FLAT_LIGHT);
    horns(c + P{0, -ry * 0.85}, u * 1.3);
    spikes(c + P{-rx * 0.6, -ry * 0.7}, c + P{rx * 0.5, -ry * 0.8}, u * 1.2);
    crown(c + P{0, -ry + 0.5});
    s.finish();
    eyes(c + P{rx * 0.25, -ry * 0.2}, std::max(2.0, rx * 0.3));
    s.line(c + P{rx * 0.3, ry * 0.25}, c + P{rx * 0.55, ry * 0.25}, R(M())[0]);
  }
  void beast() {
    double br = std::sin(ph) * 0.5;
    double tail = std::sin(ph) * 18;
    double bx = W * 0.30, by = -H * 0.48 - br;
    // Far legs, tail, body, near legs, head.
    auto legs = [&](double off, const char* rp) {
      for (double x : {-bx * 0.8, bx * 0.75}) {
        // The leg's own x shifts its phase, so front and hind feet shuffle out of step, by at most
        // 0.6 pixel. Foot height is constant while by breathes, so the body moves and the feet
        // stay on the ground.
        double step = std::sin(ph + x) * 0.6;
        s.capsule(P{x + off, by + 2}, P{x + off + step, -1.8}, u * 1.6, u * 1.2, R(rp));
        s.ellipse(P{x + off + step + 0.8, -1.4}, u * 1.5, u * 0.9, R(rp));
      }
    };
    legs(-1.5, M());
    // The tail tip swings 18 degrees to either side of 200 while its root stays fixed to the rump.
    s.capsule(P{-bx - 1, by - 1}, P{-bx - W * 0.16 + 0, by - H * 0.25} + dir(tail + 200) * 2, u * 1.5, u * 0.6,
              R(M()));
    s.capsule(P{-bx, by}, P{bx, by - 0.5}, H * 0.22, H * 0.25, R(M()));
    s.ellipse(P{-bx * 0.1, by + H * 0.12}, W * 0.22, H * 0.08, R(A()), SHADE);
    spikes(P{-bx, by - H * 0.24}, P{bx, by - H * 0.26}, u * 1.3);
    legs(1.5, M());
    P hd{bx + W * 0.12, by - H * 0.18 + br * 0.5};
    s.polygon({hd + P{-2 * u, -3.5 * u}, hd + P{-0.5 * u, -7 * u}, hd + P{1 * u, -3 * u}}, R(M()));
    s.ellipse(hd, H * 0.20, H * 0.17, R(M()));
    s.capsule(hd + P{1.5 * u, 1 * u}, hd + P{W * 0.14, 2 * u}, 2.2 * u, 1.6 * u, R(M()));
    s.ellipse(hd + P{W * 0.14 + 0.5, 1.2 * u}, 1.0, 1.0, R("raven"), 0);
    horns(hd + P{0, -H * 0.14}, u * 1.1);
    crown(hd + P{-0.5, -H * 0.15});
    s.finish();
    eyes(hd + P{1.5 * u, -1.2 * u}, 0);
    s.line(hd + P{2 * u, 3.2 * u}, hd + P{W * 0.14, 3.4 * u}, R("bone")[3]);
  }
  void flyer() {
    double flap = std::sin(ph);
    // Rounded to whole pixels so the body steps cleanly. Using the cosine puts the hover a quarter
    // loop away from the wing beat.
    double hover = std::round(std::cos(ph) * 1.2);
    P c{0, -H * 0.55 + hover};
    double span = W * 0.48;
    double tipy = -H * 0.28 * flap;
    for (int side : {-1, 1}) {
      // Points nearer the body take a smaller share of tipy (half, then 0.3, then none), so the
      // wing bends from the shoulder rather than sliding up and down as one piece. Multiplying x
      // by side mirrors it.
      std::vector<P> wing = {c + P{side * 1.5 * u, -1.5 * u}, c + P{side * span, tipy - H * 0.1},
                             c + P{side * span * 0.8, tipy + H * 0.12}, c + P{side * span * 0.5, tipy * 0.5 + H * 0.05},
                             c + P{side * span * 0.3, tipy * 0.3 + H * 0.16}, c + P{side * 1.5 * u, 2 * u}};
      s.polygon(wing, R(side < 0 ? A() : A()));
    }
    s.ellipse(c, W * 0.17, H * 0.22, R(M()));
    s.polygon({c + P{-2.5 * u, -H * 0.14}, c + P{-1.5 * u, -H * 0.34}, c + P{-0.5 * u, -H * 0.16}}, R(M()));
    s.polygon({c + P{2.5 * u, -H * 0.14}, c + P{1.5 * u, -H * 0.34}, c + P{0.5 * u, -H * 0.16}}, R(M()));
    s.capsule(c + P{-1.5 * u, H * 0.2}, c + P{-1.5 * u, H * 0.3}, 0.7, 0.6, R(M()));
    s.capsule(c + P{1.5 * u, H * 0.2}, c + P{1.5 * u, H * 0.3}, 0.7, 0.6, R(M()));
    crown(c + P{0, -H * 0.2});
    s.finish();
    eyes(c + P{-1.5 * u, -1.5 * u}, 3 * u);
  }
  // What each skeleton tier carries and wears, so the tiers differ in their
  // parts as well as their colours.
  struct Kit {
    int weapon;  // 0 sword 1 axe 2 spear 3 scythe 4 mace 5 staff 6 great sword
    int head;    // 0 bare 1 helm 2 hood 3 horned helm
    bool shield;
    int armour;  // 0 rags 1 pauldrons 2 breastplate
    bool cape;
    const char* bone;
  };
  // One row per tier, in the order of TIERS; row 7, for instance, is a helmed figure with gilt
  // bones and a great sword. The clamp keeps a stray tier inside the table.
  static const Kit& kit(int tier) {
    static const Kit KITS[13] = {
        {0, 0, false, 0, false, "bone"},  {1, 1, false, 0, false, "bone"},  {2, 2, false, 0, false, "ice"},
        {0, 0, true, 1, false, "bone"},   {3, 2, false, 0, false, "grey"},  {4, 1, true, 1, false, "sand_r"},
        {2, 3, true, 2, false, "bone"},   {6, 1, false, 2, false, "gilt"},  {1, 3, true, 1, false, "bone"},
        {5, 2, false, 0, true, "ghost"},  {0, 1, true, 2, false, "teal"},   {4, 3, false, 2, true, "bone"},
        {3, 0, true, 1, true, "bone"},
    };
    return KITS[std::clamp(tier, 0, 12)];
  }
  void undead() {
    double sway = std::sin(ph) * 4;
    // Gives 0 or 1, so the hips dip by one whole pixel in mid-loop. The feet below have fixed
    // positions and the knees absorb the change.
    double bob = std::round((1 - std::cos(ph)) * 0.5);
    const Kit& k = kit(tier);
    const char* bone = k.bone;
    P hip{0, -H * 0.40 + bob};
    P neck = hip + dir(180 - sway) * (H * 0.27);
    P sh = neck + P{0, 1.5 * u};
    // Painted first so that it hangs behind the whole figure. Tier 12 needs its own colour,
    // because its main ramp is bone, the same as its skeleton.
    if (k.cape) {
      s.polygon({sh + P{-3.2 * u, -0.5 * u}, sh + P{2 * u, -0.5 * u}, hip + P{-1 * u, 6 * u},
                 hip + P{-5.5 * u, 7 * u} + P{-sway * 0.2, 0}},
                R(tier == 12 ? "wine" : M()));
    }
    // Legs
    for (int side : {-1, 1}) {
      P knee = hip + P{side * 1.5 * u, H * 0.2};
      s.capsule(hip + P{side * 1.0 * u, 0}, knee, 1.2 * u, 1.0 * u, R(bone));
      s.capsule(knee, P{side * 2.2 * u, -1.2}, 1.0 * u, 1.0 * u, R(bone));
      s.ellipse(P{side * 2.2 * u + 1, -1.0}, 1.6 * u, 0.8, R(M()));
    }
    // Ragged cloth of the tier's colour.
    s.polygon({hip + P{-3.2 * u, -1}, hip + P{3.2 * u, -1}, hip + P{3.8 * u, 5 * u}, hip + P{1 * u, 3.5 * u},
               hip + P{-1 * u, 5.5 * u}, hip + P{-3.8 * u, 4 * u}},
              R(M()));
    s.capsule(hip, neck, 3.0 * u, 3.8 * u, R(bone));
    // A breastplate hides the chest, so it takes the place of the ribs, which otherwise cross the
    // spine at 0.30, 0.55 and 0.80 of the way from hip to neck.
    if (k.armour == 2) {
      s.polygon({neck + P{-3.6 * u, 0.5 * u}, neck + P{3.6 * u, 0.5 * u}, hip + P{3 * u, -1.5 * u},
                 hip + P{-3 * u, -1.5 * u}},
                R("iron"));
      s.line(neck + P{0, 1.5 * u}, hip + P{0, -2 * u}, R(A())[2]);
    } else {
      for (int i = 1; i <= 3; ++i) {
        P r = hip + (neck - hip) * (0.25 * i + 0.05);
        s.line(r + P{-2.5 * u, 0}, r + P{2.5 * u, 0}, R(bone)[1]);
      }
    }
    // The far arm, with a shield when the tier bears one.
    P far_hand = sh + P{-2.5 * u, H * 0.22};
    s.capsule(sh + P{-1.5 * u, 0}, far_hand, 1.05 * u, 0.95 * u, R(bone));
    if (k.shield) {
      s.ellipse(far_hand + P{-1 * u, -1 * u}, 3.6 * u, 4.4 * u, R(tier >= 10 ? "gilt" : "iron"));
      s.ellipse(far_hand + P{-1 * u, -1 * u}, 1.3 * u, 1.5 * u, R(A()), SHADE);
    }
    P skull = neck + P{0.5 * u, -4.4 * u};
    s.ellipse(skull, 4.8 * u, 4.4 * u, R(bone));
    s.rect(skull + P{-1.5 * u, 2 * u}, skull + P{2.5 * u, 4.2 * u}, R(bone));
    if (k.head == 1 || k.head == 3) {
      s.ellipse(skull + P{0, -2.0 * u}, 5.2 * u, 3.4 * u, R("iron"));
      s.rect(skull + P{-5.4 * u, -1.4 * u}, skull + P{5.4 * u, -0.2 * u}, R("iron"), SHADE);
      s.rect(skull + P{-5.2 * u, -0.2 * u}, skull + P{-3.8 * u, 2.6 * u}, R("iron"), SHADE);
      if (k.head == 3) {
        s.capsule(skull + P{-3.5 * u, -3 * u}, skull + P{-6.5 * u, -7.5 * u}, 1.1 * u, 0.4 * u, R("bone"));
        s.capsule(skull + P{3.5 * u, -3 * u}, skull + P{6.5 * u, -7.5 * u}, 1.1 * u, 0.4 * u, R("bone"));
      }
    } else if (k.head == 2) {
      s.polygon({skull + P{-5.6 * u, 3 * u}, skull + P{-5.4 * u, -2.5 * u}, skull + P{-1 * u, -5.6 * u},
                 skull + P{3.5 * u, -4.8 * u}, skull + P{5.6 * u, -1.6 * u}, skull + P{3.6 * u, -1.2 * u},
                 skull + P{-2.6 * u, -0.4 * u}, skull + P{-3.4 * u, 3.5 * u}},
                R(M()));
    }
    // Headgear lifts the crown from 3.2 to 4.6 units above the skull's centre. Among the crowned
    // tiers only 12 is bareheaded and wears it low.
    crown(skull + P{0, -3.2 * u - (k.head ? 1.4 * u : 0)});
    // The near arm and its weapon.
    P hand = sh + dir(40 + sway * 2) * (H * 0.2);
    s.capsule(sh + P{1 * u, 0}, hand, 1.05 * u, 0.95 * u, R(bone));
    weapon(k.weapon, hand);
    s.finish();
    // Hollow eyes with a glint.
    Rgba dark = R("raven")[0], glow = R(A())[3];
    // The sockets are plotted by hand rather than with eyes(): two glowing pixels over two dark
    // ones, in the accent colour whatever the tier's brightness.
    for (int e = 0; e < 2; ++e) {
      P at = skull + P{-1.2 * u + e * 2.8 * u, 0};
      s.plot(at, glow);
      s.plot(at + P{1, 0}, glow);
      s.plot(at + P{0, 1}, dark);
      s.plot(at + P{1, 1}, dark);
    }
    s.line(skull + P{-0.5 * u, 3 * u}, skull + P{2 * u, 3 * u}, R(bone)[0]);
  }
  // kind is Kit::weapon; 0 and any number without a case get the plain blade. d runs along the
  // weapon away from the hand and side is square to it (160 - 70 = 90), so a head is laid out in
  // those two directions and turns with the shaft. A start at hand - d leaves a butt end behind
  // the grip.
  void weapon(int kind, P hand) {
    const P d = dir(160);
    const P side = dir(70);
    const double L = H * 0.3;
    switch (kind) {
      case 1: {  // an axe
        s.capsule(hand - d * (1.5 * u), hand + d * L, 0.7 * u, 0.7 * u, R("wood"));
        P t = hand + d * (L - 1.5 * u);
        s.polygon({t - d * (2.5 * u), t + side * (4.5 * u) - d * (3.5 * u), t + side * (4.5 * u) + d * (3 * u),
                   t + d * (2 * u)},
                  R(A()));
        break;
      }
      case 2: {  // a spear
        s.capsule(hand - d * (3 * u), hand + d * (L * 1.35), 0.6 * u, 0.6 * u, R("wood"));
        P t = hand + d * (L * 1.35);
        s.polygon({t + side * (1.6 * u), t + d * (4 * u), t - side * (1.6 * u)}, R(A()));
        break;
      }
      case 3: {  // a scythe
        s.capsule(hand - d * (3 * u), hand + d * (L * 1.2), 0.6 * u, 0.6 * u, R("wood"));
        P t = hand + d * (L * 1.2);
        s.polygon({t, t - side * (7 * u) - d * (1.5 * u), t - side * (4 * u) + d * (0.8 * u), t + d * (1.2 * u)},
                  R(A()));
        break;
      }
      case 4: {  // a spiked mace
        s.capsule(hand - d * (1 * u), hand + d * (L * 0.8), 0.7 * u, 0.7 * u, R("wood"));
        P t = hand + d * (L * 0.8 + 1.5 * u);
        // Spikes go at 45, 135, 225 and 315 degrees, before the ball, which then covers their
        // roots.
        for (int i = 0; i < 4; ++i) s.capsule(t, t + dir(45 + 90 * i) * (3.6 * u), 0.8 * u, 0.3 * u, R("iron"));
        s.ellipse(t, 2.5 * u, 2.5 * u, R(A()));
        break;
      }
      case 5: {  // a staff with a glowing orb
        s.capsule(hand - d * (3 * u), hand + d * (L * 1.1), 0.6 * u, 0.6 * u, R("wood"));
        s.ellipse(hand + d * (L * 1.1 + 1.5 * u), 2.2 * u, 2.2 * u, R(A()), FLAT_LIGHT);
        break;
      }
      case 6: {  // a great sword
        s.capsule(hand + d * (1.0 * u), hand + d * (L * 1.3), 1.7 * u, 1.0 * u, R("steel"));
        s.line(hand + d * (2.0 * u), hand + d * (L * 1.2), R(A())[3]);
        s.capsule(hand - side * (2.6 * u) + d * 1.5, hand + side * (2.6 * u) + d * 1.5, 0.8 * u, 0.8 * u, R("gilt"));
        break;
      }
      default:  // a rusty blade
        s.capsule(hand + d * (1.0 * u), hand + d * L, 1.1 * u, 0.7 * u, R(A()));
        s.capsule(hand - P{1.8 * u, 0} + d * 1.5, hand + P{1.8 * u, 0} + d * 1.5, 0.7 * u, 0.7 * u, R("iron"));
        break;
    }
  }
  // Tier 6 is the step where this plan turns from leather and wood to iron: belt cloth, club and
  // an added chest plate all test it. The arm and the club both turn by the same club angle, up to
  // 10 degrees each way.
  void humanoid() {
    double bob = std::round((1 - std::cos(ph)) * 0.6);
    double club = std::sin(ph) * 10;
    const char* skin = M();
    P hip{0, -H * 0.30 + bob};
    P neck = hip + P{0.5 * u, -H * 0.26};
    for (int side : {-1, 1}) {
      P knee = hip + P{side * 2.0 * u, H * 0.14};
      s.capsule(hip + P{side * 1.4 * u, 0}, knee, 1.6 * u, 1.4 * u, R(skin));
      s.capsule(knee, P{side * 2.5 * u, -1.5}, 1.4 * u, 1.3 * u, R(skin));
      s.ellipse(P{side * 2.5 * u + 1.2, -1.2}, 2.0 * u, 1.1, R("leather"));
    }
    s.capsule(hip + P{0, -1}, neck, 3.6 * u, 3.0 * u, R(skin));
    s.polygon({hip + P{-3.8 * u, -1.5 * u}, hip + P{3.8 * u, -1.5 * u}, hip + P{4.2 * u, 3.5 * u},
               hip + P{-4.2 * u, 3.5 * u}},
              R(tier >= 6 ? "iron" : "leather"));
    if (tier >= 6) s.ellipse(neck + P{0, 3 * u}, 4 * u, 2.6 * u, R("iron"));
    P head = neck + P{0.5 * u, -4.2 * u};
    s.polygon({head + P{-3 * u, -1 * u}, head + P{-7.5 * u, -3.5 * u}, head + P{-3.5 * u, 1.5 * u}}, R(skin));
    s.polygon({head + P{3 * u, -1 * u}, head + P{7.5 * u, -3.5 * u}, head + P{3.5 * u, 1.5 * u}}, R(skin));
    s.ellipse(head, 4.3 * u, 4.0 * u, R(skin));
    s.ellipse(head + P{1.5 * u, 1.8 * u}, 1.5 * u, 1.1 * u, R(skin));
    horns(head + P{0, -3.2 * u}, u * 1.1);
    spikes(head + P{-3 * u, -3 * u}, head + P{3 * u, -3.5 * u}, u);
    crown(head + P{0, -3.4 * u});
    P sh = neck + P{0, 1.5 * u};
    P hand = sh + dir(50 + club) * (H * 0.24);
    s.capsule(sh, hand, 1.4 * u, 1.3 * u, R(skin));
    P d = dir(160 + club);
    s.capsule(hand, hand + d * (H * 0.32), 1.1 * u, 2.2 * u, R(tier >= 6 ? "iron" : "wood"));
    // The fist comes after the club so that it closes over the grip.
    s.ellipse(hand, 1.4 * u, 1.4 * u, R(skin));
    s.finish();
    eyes(head + P{0.2 * u, -0.8 * u}, 2.4 * u);
    s.line(head + P{0.3 * u, 2.4 * u}, head + P{2.6 * u, 2.4 * u}, R("bone")[3]);
  }
  void ghost() {
    double fl = std::round(std::sin(ph) * 1.5);
    P c{0, -H * 0.60 + fl};
    double rx = W * 0.34, ry = H * 0.28;
    std::vector<P> tail = {c + P{-rx, 0}};
    // Seven hem points run from -rx to rx. Odd ones are pulled up by 2 units and 15% toward the
    // middle, which makes the tatters; the 1.3 phase step per point sends a ripple along the hem.
    // The ellipse drawn next rounds off the polygon's flat top.
    for (int i = 0; i <= 6; ++i) {
      double x = -rx + 2 * rx * i / 6.0;
      double y = H * 0.30 + std::sin(ph * 1 + i * 1.3) * 1.5 * u + (i % 2 ? -2 * u : 0);
      tail.push_back(c + P{x * (1 - 0.15 * (i % 2)), y});
    }
    tail.push_back(c + P{rx, 0});
    s.polygon(tail, R(M()));
    s.ellipse(c, rx, ry, R(M()));
    s.capsule(c + P{rx * 0.8, ry * 0.4}, c + P{rx * 1.2, ry * 0.1 + std::sin(ph) * 1.5}, 1.4 * u, 1.0 * u, R(M()));
    crown(c + P{0, -ry + 0.5});
    horns(c + P{0, -ry * 0.85}, u * 1.2);
    s.finish();
    Rgba dark = R("raven")[0];
    for (int k = 0; k < 2; ++k) {
      P e = c + P{-rx * 0.15 + k * rx * 0.5, -ry * 0.2};
      s.ellipse(e, 1.1 * u, 1.6 * u, R("raven"), 0);
    }
    s.ellipse(c + P{rx * 0.15, ry * 0.35}, 1.4 * u, 1.0 * u, R("raven"), 0);
    (void)dark;
  }
  void giant() {
    double br = std::round((1 - std::cos(ph)) * 0.6);
    // Added to the far arm and subtracted from the near one, so the fists move in opposite
    // directions, by up to two pixels each.
    double arm = std::sin(ph) * 4;
    const char* m = M();
    P hip{0, -H * 0.34 + br * 0.5};
    P neck = hip + P{0, -H * 0.36};
    for (int side : {-1, 1}) {
      s.capsule(hip + P{side * 4 * u, 0}, P{side * 5 * u, -3 * u}, 3.4 * u, 3.2 * u, R(m));
      s.ellipse(P{side * 5 * u + 1.5, -1.6 * u}, 4.2 * u, 1.8 * u, R(m));
    }
    // Far arm, chest, near arm.
    s.capsule(neck + P{-6 * u, 2 * u}, neck + P{-8 * u, H * 0.40 + arm * 0.5}, 3.0 * u, 3.6 * u, R(m));
    s.polygon({hip + P{-7 * u, 0}, hip + P{7 * u, 0}, neck + P{9 * u, 1 * u}, neck + P{3 * u, -2 * u},
               neck + P{-3 * u, -2 * u}, neck + P{-9 * u, 1 * u}},
              R(m));
    s.ellipse(neck + P{-7 * u, 1.5 * u}, 4 * u, 3.2 * u, R(m));
    s.ellipse(neck + P{7 * u, 1.5 * u}, 4 * u, 3.2 * u, R(m));
    s.ellipse(neck + P{1.5 * u, -3 * u}, 4 * u, 3.6 * u, R(m));
    // Glowing cracks.
    Rgba glow = R(A())[3];
    // Drawn before the near arm, which may cover part of them.
    s.line(hip + P{-3 * u, -3 * u}, hip + P{0, -8 * u}, glow);
    s.line(hip + P{0, -8 * u}, hip + P{2 * u, -12 * u}, glow);
    s.line(hip + P{3 * u, -2 * u}, hip + P{5 * u, -6 * u}, glow);
    s.capsule(neck + P{7 * u, 3 * u}, neck + P{9 * u, H * 0.38 - arm * 0.5}, 3.2 * u, 3.8 * u, R(m));
    s.ellipse(neck + P{9.5 * u, H * 0.42 - arm * 0.5}, 3.6 * u, 3.4 * u, R(m));
    horns(neck + P{1.5 * u, -5.5 * u}, u * 1.6);
    crown(neck + P{1.5 * u, -6 * u});
    s.finish();
    // Uses the accent directly instead of eye(), so a giant's eyes glow in every tier and match
    // its cracks.
    Rgba e = R(A())[3];
    s.plot(neck + P{2.5 * u, -3.2 * u}, e);
    s.plot(neck + P{2.5 * u + 1, -3.2 * u}, e);
    s.plot(neck + P{0 * u, -3.2 * u}, e);
    s.plot(neck + P{0 * u + 1, -3.2 * u}, e);
  }
  // A bat-like wing: arm to the elbow, fingers to a scalloped edge.
  void wing(P root, double wy, double size, const char* rp) {
    const double k = size * u;
    P elbow = root + P{-3 * k, wy};
    P tip = elbow + P{-12 * k, -4 * k};
    P f1 = root + P{-16 * k, 0}, f2 = root + P{-9 * k, 4 * k};
    s.polygon({root, elbow, tip, tip + P{3 * k, 4 * k}, f1, f1 + P{3 * k, -1 * k}, f2, f2 + P{3 * k, -1 * k},
               root + P{-3 * k, 5 * k}},
              R(rp));
    Rgba strut = R(rp)[0];
    s.line(elbow, f1, strut);
    s.line(elbow, f2, strut);
    s.capsule(root, elbow, 1.3 * k, 1.0 * k, R(M()));
    s.capsule(elbow, tip, 1.0 * k, 0.6 * k, R(M()));
  }
  void dragon() {
    double flap = std::sin(ph);
    double br = std::round((1 - std::cos(ph)) * 0.6);
    const char* m = M();
    const char* belly = A();
    P body{-2 * u, -H * 0.38 + br};
    // Ranges from 0.04 H to 0.40 H above the root, so the elbow stays above the shoulder even at
    // the bottom of the beat.
    double wy = -H * 0.40 * (0.55 + 0.45 * flap);
    // Far wing.
    wing(body + P{-3 * u, -6 * u}, wy, 0.8, belly);
    // Tail.
    s.capsule(body + P{-8 * u, 3 * u}, P{-W * 0.44, -3 * u + std::sin(ph) * 1.5}, 4 * u, 1.2 * u, R(m));
    // Legs.
    for (double x : {-6.0, 5.0}) {
      s.capsule(body + P{x * u, 4 * u}, P{x * u - 2 * u, -2.2 * u}, 3 * u, 2.4 * u, R(m));
      s.ellipse(P{x * u - 0.5 * u, -1.6 * u}, 3.2 * u, 1.6 * u, R(m));
    }
    s.ellipse(body, 13 * u, 9 * u, R(m));
    s.ellipse(body + P{2 * u, 3.5 * u}, 8 * u, 3.5 * u, R(belly), SHADE);
    // Neck and head.
    P head{W * 0.28, -H * 0.64 + br};
    s.capsule(body + P{8 * u, -2 * u}, head + P{-3 * u, 2 * u}, 4.2 * u, 3 * u, R(m));
    spikes(body + P{-6 * u, -8 * u}, body + P{6 * u, -8 * u}, u * 1.5);
    s.ellipse(head, 5 * u, 4 * u, R(m));
    s.capsule(head + P{2 * u, 1 * u}, head + P{8 * u, 2.5 * u}, 2.8 * u, 2.0 * u, R(m));
    s.capsule(head + P{-2 * u, -2 * u}, head + P{-7 * u, -8 * u}, 1.5 * u, 0.5 * u, R("bone"));
    s.capsule(head + P{0, -3 * u}, head + P{-3 * u, -9 * u}, 1.4 * u, 0.5 * u, R("bone"));
    crown(head + P{-1 * u, -3.6 * u});
    // Near wing.
    wing(body + P{0, -6 * u}, wy, 1.0, belly);
    // Breath glow in the jaw.
    if (flap > 0.3) s.ellipse(head + P{9.5 * u, 3 * u}, 1.8 * u, 1.4 * u, R("fire"), FLAT_LIGHT);
    s.finish();
    eyes(head + P{1.5 * u, -1.2 * u}, 0);
    s.line(head + P{3 * u, 3.8 * u}, head + P{8 * u, 3.8 * u}, R("bone")[3]);
  }
};

}  // namespace

const char* plan_name(int plan) { return PLAN_NAMES[std::clamp(plan, 0, 7)]; }

// Ids outside 1 to 104 are clamped here, whereas draw_enemy_frame refuses them. Example: id 30
// gives i = 29, so plan 5 and tier 3; grow is 1.105, the width 24 * 1.105 = 26.5 rounds to 27 and
// becomes 81 pixels, the height 33 becomes 99.
EnemyLook enemy_look(int id) {
  EnemyLook e;
  const int i = std::clamp(id, 1, ENEMY_COUNT) - 1;
  e.plan = i % 8, e.tier = i / 8;
  const double grow = 1 + 0.035 * e.tier;
  // Rounding before scaling keeps the size a multiple of ENEMY_SCALE, so the drawn frame fills the
  // picture with no leftover edge.
  e.w = static_cast<int>(std::lround(PLAN_W[e.plan] * grow)) * ENEMY_SCALE;
  e.h = static_cast<int>(std::lround(PLAN_H[e.plan] * grow)) * ENEMY_SCALE;
  e.name = std::string(TIERS[e.tier].prefix) + PLAN_NAMES[e.plan];
  return e;
}

// On failure error is set and out is left untouched; on success error is not cleared.
bool draw_enemy_frame(int id, int index, int count, Pixmap& out, std::string& error) {
  if (id < 1 || id > ENEMY_COUNT) {
    error = "no enemy " + std::to_string(id);
    return false;
  }
  const EnemyLook look = enemy_look(id);
  const int W = out.width() / ENEMY_SCALE, H = out.height() / ENEMY_SCALE;
  if (W < 4 || H < 4) {
    error = "enemy picture too small";
    return false;
  }
  // The body fills the picture the table gives, however the table sizes
  // it: drawn on a wider scratch sprite and shrunk until every frame fits
  // with its outline.
  const double fit = std::min(static_cast<double>(W) / PLAN_W[look.plan], static_cast<double>(H) / PLAN_H[look.plan]);
  auto render = [&](int frame, double u, Sprite& s) {
    // Puts the ground line at the bottom middle of the double-size scratch sprite, leaving room at
    // both sides and above for parts that overshoot.
    s.set_origin(W, H * 2);
    const double ph = 2 * std::numbers::pi * frame / std::max(1, count);
    // At the first try u equals fit, so the body gets the picture less two pixels, a margin for
    // the outline. Each retry shrinks box and unit together. For id 30 at 81 by 99, fit is
    // min(27/24, 33/30) = 1.1 and the box 25 by 31.
    Body b{s, TIERS[look.tier], look.tier, (W - 2.0) * u / fit, (H - 2.0) * u / fit, ph, std::max(0.6, u * 0.95)};
    switch (look.plan) {
      case 0: b.slime(); break;
      case 1: b.beast(); break;
      case 2: b.flyer(); break;
      case 3: b.undead(); break;
      case 4: b.humanoid(); break;
      case 5: b.ghost(); break;
      case 6: b.giant(); break;
      default: b.dragon(); break;
    }
  };
  double u = fit;
  // Every frame of the loop is tested, not just the requested one, so separate calls for the same
  // picture and count settle on the same u and the enemy does not change size between frames. If
  // all twelve tries miss, u ends near 0.48 of fit and the crop cuts off what sticks out.
  for (int attempt = 0; attempt < 12; ++attempt, u *= 0.94) {
    bool fits = true;
    for (int f = 0; f < std::max(1, count) && fits; ++f) {
      Sprite t(W * 2, H * 2);
      render(f, u, t);
      int x0, y0, x1, y1;
      // The window is the middle half of the scratch width and its lower half, the same area
      // copied out below. An empty sprite counts as fitting.
      if (t.bounds(x0, y0, x1, y1)) fits = x0 >= W / 2 && x1 < W / 2 + W && y0 >= H;
    }
    if (fits) break;
  }
  Sprite big(W * 2, H * 2);
  render(index, u, big);
  Sprite s(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) s.set(x, y, big.at(x + W / 2, y + H));
  s.clean_isolated(true);
  s.seal();
  // The plans draw facing right; this flip turns the art toward the party.
  s.mirror();
  // When the picture is no multiple of 3, the spare pixels are split sideways and left at the top,
  // so the feet stay on the bottom edge: a height of 100 gives H = 33 and oy = 1.
  const int ox = (out.width() - W * ENEMY_SCALE) / 2, oy = out.height() - H * ENEMY_SCALE;
  s.blit(out, ENEMY_SCALE, ox, oy);
  return true;
}

}  // namespace artgen

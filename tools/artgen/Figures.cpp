/*
 * Draws one animation frame of a job's hero or of a teacher from a row of names and a set of joint
 * angles. After the request is checked, pose_for takes the rest pose of the fighting style and
 * bends it for the clip and frame. Rig turns the angles into joints and lays capsules, ellipses
 * and polygons on a Sprite from back to front, which is then finished and copied at ART_SCALE into
 * the caller's Pixmap. The body has its foot point at the origin and y grows downward, so heights
 * are negative. The same looks also give teacher portraits their colours.
 */
#include "Figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Palette.hpp"
#include "Portraits.hpp"
#include "Sprite.hpp"

namespace artgen {

namespace {

// ---- looks ----

struct Look {
  // The tables below fill these fields by position, so a field added or moved here has to be
  // matched in every row.
  int sex;
  const char* skin;
  const char* hair;
  const char* hairstyle;  // short long pony spiky bald topknot bob wild
  const char* gear;       // none helm plume horns hood wizard mitre bandana cap mask goggles circlet dragon kabuto band
  const char* gear_r;
  const char* gear_r2;
  const char* top;  // ramp, or "bare"
  const char* trim;
  const char* sleeve;  // ramp, or "bare"
  const char* legs;
  const char* boots;
  const char* cape;  // ramp or ""
  int robe;          // 0 none, 1 short skirt, 2 long robe
  int pads;          // 0 none, 1 small, 2 big
  const char* weapon;  // sword greatsword rapier axe greataxe spear lance bow longbow staff crozier dagger katana
                       // fists flask scythe hammer mace lute book
  const char* blade;
  const char* grip;
  const char* off;  // "" shield tower dagger book
  const char* off_r;
  // Torso radius at the neck for a figure of size 1; the waist is 0.7 narrower. Belt and robe
  // widths follow from it.
  double bulk;
  // Ramp for the strike effects. Arrow shafts, the sparkle and the sleep letters use fixed colours
  // instead.
  const char* fx;
  // Picks both the rest pose and the movement of the attack clips, so it has to suit the weapon.
  const char* style;  // slash thrust shoot cast punch throw bash strum
};

// One row per job, in job order (jobs table rows 1..24).
const Look JOBS[JOB_COUNT] = {
    // 剑士
    {1, "skin", "brown", "short", "none", "", "", "blue", "gilt", "blue", "leather", "leather", "", 1, 0, "sword",
     "steel", "leather", "", "", 3.8, "straw", "slash"},
    // 女剑士
    {2, "skin_pale", "blond", "pony", "circlet", "gilt", "", "red", "gilt", "red", "linen", "brown", "", 1, 1, "rapier",
     "steel", "gilt", "", "", 3.4, "ice", "slash"},
    // 枪兵
    {1, "skin_tan", "brown", "short", "helm", "steel", "", "green", "leather", "green", "brown", "iron", "", 1, 1,
     "spear", "steel", "wood", "", "", 3.8, "straw", "thrust"},
    // 斧战士
    {1, "skin", "ginger", "short", "horns", "iron", "bone", "leather", "bronze", "bare", "brown", "leather", "", 1, 1,
     "axe", "steel", "wood", "", "", 4.6, "fire", "slash"},
    // 弓手
    {2, "skin", "blond", "long", "hood", "forest", "", "forest", "leather", "green", "leather", "leather", "forest",
     1, 0, "bow", "wood", "leather", "", "", 3.4, "green", "shoot"},
    // 魔法师
    {2, "skin_pale", "ginger", "long", "wizard", "purple", "gilt", "purple", "gilt", "purple", "purple", "brown", "",
     2, 0, "staff", "ice", "wood", "", "", 3.4, "ice", "cast"},
    // 牧师
    {2, "skin", "blond", "long", "hood", "white", "", "white", "gilt", "white", "white", "linen", "", 2, 0, "mace",
     "gilt", "wood", "book", "red", 3.4, "straw", "cast"},
    // 盗贼
    {1, "skin_tan", "raven", "short", "bandana", "wine", "", "black", "leather", "black", "black", "leather", "wine",
     0, 0, "dagger", "steel", "leather", "dagger", "steel", 3.4, "purple", "slash"},
    // 武僧
    {1, "skin_tan", "raven", "bald", "band", "red", "", "orange", "straw", "bare", "brown", "linen", "", 1, 0, "fists",
     "bronze", "bronze", "", "", 4.0, "straw", "punch"},
    // 骑士
    {1, "skin", "brown", "short", "plume", "steel", "red", "steel", "gilt", "steel", "steel", "iron", "blue", 0, 2,
     "sword", "steel", "leather", "shield", "blue", 4.4, "straw", "slash"},
    // 猎人
    {1, "skin_tan", "brown", "short", "cap", "leather", "red", "moss_r", "leather", "moss_r", "brown", "leather",
     "leather", 1, 0, "bow", "wood", "leather", "", "", 3.8, "green", "shoot"},
    // 吟游诗人
    {2, "skin_pale", "ginger", "bob", "cap", "teal", "straw", "teal", "gilt", "teal", "linen", "brown", "plum", 1, 0,
     "lute", "wood", "bronze", "", "", 3.4, "plum", "strum"},
    // 狂战士
    {1, "skin_tan", "ginger", "wild", "none", "", "", "bare", "leather", "bare", "brown", "leather", "", 1, 1,
     "greataxe", "iron", "wood", "", "", 4.8, "fire", "slash"},
    // 忍者
    {2, "skin", "raven", "pony", "mask", "navy", "", "navy", "red", "navy", "navy", "black", "", 0, 0, "katana",
     "steel", "black", "", "", 3.3, "ghost", "slash"},
    // 炼金术士
    {2, "skin", "brown", "bob", "goggles", "bronze", "ice", "leather", "straw", "linen", "brown", "leather", "", 2, 0,
     "flask", "teal", "slime", "", "", 3.5, "slime", "throw"},
    // 死灵法师
    {1, "skin_pale", "grey", "long", "hood", "black", "", "black", "purple", "black", "black", "black", "purple", 2, 0,
     "scythe", "iron", "black", "", "", 3.6, "ghost", "slash"},
    // 圣骑士
    {1, "skin", "blond", "short", "kabuto", "gilt", "gilt", "white", "gilt", "steel", "white", "gilt", "red", 0, 2,
     "hammer", "gilt", "wood", "shield", "white", 4.4, "straw", "bash"},
    // 龙骑士
    {1, "skin", "raven", "short", "dragon", "wine", "gilt", "wine", "gilt", "iron", "wine", "iron", "wine", 0, 2,
     "lance", "steel", "wine", "", "", 4.2, "fire", "thrust"},
    // 剑圣
    {1, "skin_tan", "raven", "topknot", "band", "white", "", "white", "navy", "white", "navy", "black", "", 1, 0,
     "katana", "steel", "navy", "", "", 3.8, "ice", "slash"},
    // 大魔导师
    {2, "skin_pale", "white", "long", "wizard", "navy", "gilt", "navy", "gilt", "navy", "navy", "black", "blue", 2, 0,
     "staff", "fire", "gilt", "", "", 3.6, "fire", "cast"},
    // 大主教
    {2, "skin_pale", "grey", "long", "mitre", "white", "gilt", "white", "gilt", "white", "white", "gilt", "gilt", 2, 1,
     "crozier", "gilt", "gilt", "book", "red", 3.8, "straw", "cast"},
    // 影舞者
    {2, "skin_pale", "plum", "long", "mask", "plum", "", "black", "plum", "black", "plum", "black", "plum", 0, 0,
     "dagger", "steel", "plum", "dagger", "steel", 3.2, "plum", "slash"},
    // 神射手
    {1, "skin", "blond", "short", "hood", "sand_r", "", "leather", "gilt", "sand_r", "brown", "brown", "sand_r", 1, 0,
     "longbow", "gilt", "leather", "", "", 3.8, "straw", "shoot"},
    // 守护者
    {1, "skin_tan", "brown", "short", "helm", "iron", "", "iron", "bronze", "iron", "iron", "iron", "", 1, 2, "spear",
     "steel", "wood", "tower", "bronze", 5.0, "gilt", "thrust"},
};

// Teacher roles (teacher table rows 1..10); later rows reuse these.
const Look TEACHERS[TEACHER_LOOKS] = {
    // 老兵教官
    {1, "skin_tan", "grey", "short", "band", "red", "", "leather", "iron", "iron", "brown", "iron", "", 1, 2, "sword",
     "iron", "leather", "", "", 4.2, "straw", "slash"},
    // 剑术教官
    {2, "skin", "raven", "pony", "none", "", "", "wine", "gilt", "wine", "black", "black", "", 1, 0, "rapier", "steel",
     "gilt", "", "", 3.4, "ice", "slash"},
    // 弓术教官
    {2, "skin_tan", "ginger", "long", "cap", "green", "straw", "green", "leather", "green", "leather", "brown", "",
     1, 0, "longbow", "wood", "leather", "", "", 3.4, "green", "shoot"},
    // 魔法导师
    {2, "skin_pale", "grey", "bob", "wizard", "plum", "gilt", "plum", "gilt", "plum", "plum", "black", "", 2, 0,
     "staff", "plum", "wood", "", "", 3.4, "plum", "cast"},
    // 格斗教练
    {1, "skin", "brown", "bald", "band", "red", "", "bare", "red", "bare", "red", "linen", "", 0, 0, "fists", "red",
     "red", "", "", 4.6, "fire", "punch"},
    // 战术顾问
    {1, "skin", "brown", "short", "none", "", "", "navy", "gilt", "navy", "grey", "black", "navy", 2, 0, "book",
     "red", "gilt", "", "", 3.6, "blue", "cast"},
    // 祭司长
    {2, "skin_pale", "white", "long", "hood", "linen", "", "linen", "gilt", "linen", "linen", "brown", "", 2, 0,
     "crozier", "wood", "wood", "", "", 3.6, "straw", "cast"},
    // 密探头子
    {1, "skin_tan", "raven", "short", "hood", "black", "", "black", "wine", "black", "black", "black", "black", 0, 0,
     "dagger", "steel", "black", "dagger", "steel", 3.6, "purple", "slash"},
    // 驯兽师
    {2, "skin_tan", "brown", "wild", "none", "", "", "leather", "bone", "bare", "leather", "brown", "", 1, 1, "staff",
     "bone", "wood", "", "", 3.6, "green", "cast"},
    // 传奇勇者
    {1, "skin", "blond", "short", "circlet", "gilt", "", "gilt", "red", "steel", "steel", "gilt", "red", 0, 2,
     "greatsword", "steel", "gilt", "", "", 4.4, "straw", "slash"},
};

const Ramp& R(const char* name) { return ramp(name); }

// Compares the text. Using == on two const char* would compare addresses, which need not match for
// equal names.
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// ---- pose ----

struct Pose {
  // A positive bob lowers the hip, lift raises the whole figure, and a positive lean or head tips
  // forward. Angles are in degrees: 0 points down, 90 forward, 180 up.
  double bob = 0, lift = 0, lean = 0, head = 0;
  // Shoulder and elbow angles of the front and the back arm. The elbow adds to the shoulder: 18
  // and 55 put the forearm at 73, nearly level in front.
  double fs = 15, fe = 40, bs = -15, be = 25;
  // Hip and knee angles of the two legs. The knee is subtracted from the hip, so a positive bend
  // carries the shin backward.
  double fh = 0, fk = 0, bh = 0, bk = 0;
  double weapon = 150;
  double off = 150;
  // These move the finished pose as a whole: rot turns it about the foot point, then shift and
  // drop slide it.
  double rot = 0, shift = 0, drop = 0;
  double draw = 0;
  double skirt = 0;  // robe sway
  bool eyes_closed = false;
  bool weapon_down = false;  // the weapon lies on the ground
  bool sit = false;
  // Effects
  int fx = 0;  // 0 none, 1 swoosh, 2 big swoosh, 3 thrust streak, 4 bolt, 5 burst, 6 arrow, 7 arrows,
               // 8 pillar, 9 impact, 10 notes, 11 flask, 12 circle, 13 sparkle, 14 zzz, 15 dash, 16 crack
  double fx_t = 0;
  P fx_at{};
};

// Does not clamp t, so a value outside 0..1 runs past the end points.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Rig {
  // Sprite and Look are held by reference and must outlive the rig. The pose is a copy, so later
  // changes to the caller's pose do not reach it.
  Sprite& s;
  const Look& L;
  Pose p;
  double k = 1;  // size
  double ground = 0;  // lifts the body so the lower foot stands on the ground line

  // Stands the figure on its feet: legs keep their length, so a lowered
  // hip bends the knees instead of sinking the boots.
  void stand_on_feet() {
    ground = 0;
    // The larger y is the lower foot. With straight legs the hip is at -10, the ankles at 0 and
    // ground becomes -1.5, which leaves room under the ankle for the boot's radius of 1.45.
    double low = std::max(ankle(true).y, ankle(false).y);
    ground = -1.5 * k - low;
  }

  P T(P q) const {
    // The lift onto the ground line comes before the rotation, so a falling body pivots about the
    // foot point. At -92 degrees the point (0, -10) lands near (-10, 0.3): flat, with the head
    // behind.
    q.y += ground;
    double a = p.rot * std::numbers::pi / 180.0;
    double c = std::cos(a), sn = std::sin(a);
    P r{q.x * c - q.y * sn, q.x * sn + q.y * c};
    return {r.x + p.shift, r.y - p.lift + p.drop};
  }
  bool far = false;  // limbs on the far side sit a tone deeper
  Ramp tone(const char* rp) const {
    // Index 0 is the deepest tone. Each step moves down by one, and the deepest is used twice
    // because nothing lies below it.
    Ramp r = R(rp);
    return far ? Ramp{r[0], r[0], r[1], r[2]} : r;
  }
  void cap(P a, P b, double r0, double r1, const char* rp, unsigned f = SHADE | LINE) {
    // Points arrive already multiplied by k, radii do not and are scaled here. Scaling a radius at
    // the call would shrink it twice on the smaller teachers.
    s.capsule(T(a), T(b), r0 * k, r1 * k, tone(rp), f);
  }
  void ell(P c, double rx, double ry, const char* rp, unsigned f = SHADE | LINE) {
    // Ellipses stay upright; under a body rotation they are small enough
    // (heads, pads) for that not to show.
    s.ellipse(T(c), rx * k, ry * k, tone(rp), f);
  }
  void poly(std::vector<P> pts, const char* rp, unsigned f = SHADE | LINE) {
    for (P& q : pts) q = T(q);
    // Polygons take the plain ramp and ignore `far`, so a far limb that should look deeper has to
    // be built from capsules or ellipses.
    s.polygon(pts, R(rp), f);
  }
  void ln(P a, P b, Rgba c) { s.line(T(a), T(b), c); }

  // Joints in body space.
  P hip() const { return P{0, (-10 + p.bob) * k}; }
  // With no lean, 180 points straight up and the neck sits 9 above the hip. A lean of 12 gives
  // 168, which tips it forward.
  P neck() const { return hip() + dir(180 - p.lean) * (9 * k); }
  // The head follows only 60 percent of the body's lean, so it stays more upright than the trunk;
  // p.head is its own tilt on top.
  P head_c() const { return neck() + dir(180 - p.lean * 0.6 - p.head) * (4.6 * k) + P{0.6 * k, 0}; }
  P shoulder(bool front) const { return neck() + P{(front ? 0.4 : -0.6) * k, 1.6 * k}; }
  P elbow(bool front) const {
    return shoulder(front) + dir(front ? p.fs : p.bs) * (3.8 * k);
  }
  P hand(bool front) const {
    return elbow(front) + dir(front ? p.fs + p.fe : p.bs + p.be) * (3.6 * k);
  }
  // Thigh and shin are 5 long each, matching the hip's height of 10, so a straight leg just
  // reaches y 0.
  P knee(bool front) const { return hip() + P{(front ? 0.6 : -0.6) * k, 0} + dir(front ? p.fh : p.bh) * (5 * k); }
  P ankle(bool front) const {
    return knee(front) + dir(front ? p.fh - p.fk : p.bh - p.bk) * (5 * k);
  }

  // "bare" is a marker, not a ramp name, so it has to become the skin ramp before any colour is
  // looked up.
  const char* sleeve() const { return is(L.sleeve, "bare") ? L.skin : L.sleeve; }
  const char* top() const { return is(L.top, "bare") ? L.skin : L.top; }

  void arm(bool front) {
    const char* sl = sleeve();
    cap(shoulder(front), elbow(front), 1.5, 1.4, sl);
    cap(elbow(front), hand(front), 1.4, 1.3, sl);
    if (is(L.sleeve, "bare") && !is(L.top, "bare")) {
      // A bracer keeps bare arms from reading as one skin blob.
      cap(elbow(front) + (hand(front) - elbow(front)) * 0.45, elbow(front) + (hand(front) - elbow(front)) * 0.8,
          1.45, 1.45, L.trim);
    }
  }
  void hand_dot(bool front) {
    // For fists the front hand is the weapon and takes the blade colour; the far hand keeps the
    // skin.
    const char* glove = is(L.weapon, "fists") && front ? L.blade : L.skin;
    ell(hand(front), 1.35, 1.35, glove);
  }
  void leg(bool front) {
    P h = hip() + P{(front ? 0.6 : -0.6) * k, 0};
    cap(h, knee(front), 1.8, 1.6, L.legs);
    cap(knee(front), ankle(front), 1.6, 1.4, L.legs);
    // The boot points forward along the ground under the body's rotation.
    P a = ankle(front);
    // The toe follows 30 percent of the shin's angle. A shin swung 30 degrees forward turns the
    // boot from 90 to 99, so the toe lifts a little.
    double fwd = 90 + (front ? p.fh - p.fk : p.bh - p.bk) * 0.3;
    cap(a + P{0, -0.6 * k}, a + dir(fwd) * (2.2 * k) + P{0, -0.3 * k}, 1.45, 1.3, L.boots);
  }
  void torso() {
    const char* tp = top();
    double b = L.bulk;
    // Here b is a bare radius that cap() scales, but the belt's end points below are positions and
    // multiply it by k themselves.
    cap(hip() + P{0, -0.5 * k}, neck() + P{0, 1.4 * k}, b - 0.7, b, tp);
    if (is(L.top, "bare")) {
      // A strap across the chest.
      P a = neck() + P{1.8 * k, 1.5 * k}, c = hip() + P{-1.8 * k, -1.5 * k};
      ln(a, c, R(L.trim)[1]);
      ln(a + P{0.8, 0}, c + P{0.8, 0}, R(L.trim)[2]);
    } else {
      // Collar and a trim line down the front.
      ell(neck() + P{0.6 * k, 1.2 * k}, 1.8, 1.0, L.trim, SHADE);
    }
    // Belt.
    P bl = hip() + dir(180 - p.lean) * (1.4 * k);
    cap(bl + P{-(b - 0.6) * k, 0}, bl + P{(b - 0.6) * k, 0}, 0.8, 0.8, L.robe == 2 ? L.trim : "leather", SHADE);
  }
  void robe(bool front_part) {
    if (L.robe == 0) return;
    const char* tp = is(L.top, "bare") ? "leather" : L.top;
    // Unlike in torso(), this width is already scaled, because it goes into polygon points that
    // nothing scales later.
    double b = L.bulk * k;
    P h = hip();
    if (L.robe == 1) {
      if (!front_part) return;
      double sw = p.skirt;
      poly({h + P{-b + 0.2, -1.2 * k}, h + P{b - 0.2, -1.2 * k}, h + P{b + 1.2 * k + sw, 4.2 * k},
            h + P{-b - 1.0 * k + sw, 4.2 * k}},
           tp);
    } else {
      if (!front_part) return;
      double sw = p.skirt;
      // The waist hangs from the hip, but the hem is given from the foot point. The robe therefore
      // reaches the ground however far the hip drops, while the short skirt moves with the hip.
      poly({h + P{-b + 0.4, -1.5 * k}, h + P{b - 0.4, -1.5 * k}, P{b + 2.6 * k + sw, -1.4 * k - p.bob * 0.2},
            P{-b - 2.2 * k + sw, -1.4 * k - p.bob * 0.2}},
           tp);
      ln(h + P{0.8 * k, 0}, P{0.8 * k + sw, -1.8 * k}, R(L.trim)[2]);
    }
  }
  void cape() {
    if (!*L.cape) return;
    P n = neck();
    // Swings half as far again as the robe and with the opposite sign. Only the hem moves; the two
    // neck points stay on the body.
    double sw = p.skirt * 1.5;
    poly({n + P{0.2 * k, 0.4 * k}, n + P{-2.8 * k, 0.8 * k}, hip() + P{-6.5 * k - sw, 8.5 * k},
          hip() + P{-1.0 * k - sw * 0.5, 9 * k}},
         L.cape);
  }
  void long_hair_back() {
    P hc = head_c();
    // Has to be drawn before the torso so that the long strand falls behind the back. The hair
    // beside the face is added in head().
    if (is(L.hairstyle, "long")) cap(hc + P{-2.6 * k, 0}, hc + P{-3.6 * k, 9 * k}, 3.0, 2.2, L.hair);
  }
  void head() {
    P hc = head_c();
    const char* hair = L.hair;
    // Hoods and helmets cover the hair and cut their own face opening. Other headgear is laid over
    // the normal hair.
    bool hooded = is(L.gear, "hood");
    bool helmed = is(L.gear, "helm") || is(L.gear, "plume") || is(L.gear, "horns") || is(L.gear, "dragon") ||
                  is(L.gear, "kabuto");
    // Skull and neck.
    cap(neck() + P{0, 1 * k}, hc + P{0, 2 * k}, 1.6, 1.6, L.skin);
    ell(hc, 4.6, 4.5, L.skin);
    // A ponytail still shows under a helmet, since only a hood suppresses it.
    if (is(L.hairstyle, "pony") && !hooded) cap(hc + P{-3.6 * k, -1.5 * k}, hc + P{-6.6 * k, 4 * k}, 1.8, 1.2, hair);
    if (!hooded && !helmed && !is(L.hairstyle, "bald")) {
      // The hair covers most of the skull, and the smaller skin ellipse at the end of this block
      // brings the face back. Swapping them would hide the face.
      ell(hc + P{-0.9 * k, -1.4 * k}, 4.9, 4.0, hair);
      if (is(L.hairstyle, "bob") || is(L.hairstyle, "long"))
        cap(hc + P{-3.0 * k, -1 * k}, hc + P{-2.6 * k, 3.2 * k}, 2.4, 2.2, hair);
      if (is(L.hairstyle, "spiky") || is(L.hairstyle, "wild"))
        poly({hc + P{-4.5 * k, -2 * k}, hc + P{-7.5 * k, -4.5 * k}, hc + P{-3.5 * k, -4.5 * k},
              hc + P{-4.5 * k, -7.5 * k}, hc + P{-1 * k, -5 * k}, hc + P{1 * k, -7.5 * k}, hc + P{2.2 * k, -4 * k}},
             hair);
      if (is(L.hairstyle, "wild")) cap(hc + P{-3.5 * k, 0}, hc + P{-6 * k, 4 * k}, 2.2, 1.4, hair);
      if (is(L.hairstyle, "topknot")) ell(hc + P{-1.2 * k, -5.4 * k}, 1.7, 1.5, hair);
      // The face shows in front.
      ell(hc + P{1.5 * k, 1.0 * k}, 3.3, 3.2, L.skin, SHADE);
    }
    if (hooded) {
      // The hood goes over the skull first, then the face opening over the hood; the cap between
      // them is the cloth falling down the neck.
      ell(hc + P{-0.7 * k, -0.5 * k}, 5.6, 5.4, L.gear_r);
      cap(hc + P{-3.5 * k, 1 * k}, hc + P{-4.5 * k, 6.5 * k}, 2.6, 2.0, L.gear_r);
      ell(hc + P{1.8 * k, 1.1 * k}, 2.9, 3.0, L.skin, SHADE | LINE);
    }
    if (helmed) {
      const char* hr = L.gear_r;
      ell(hc + P{-0.4 * k, -1.4 * k}, 5.2, 4.3, hr);
      ell(hc + P{1.9 * k, 1.3 * k}, 2.8, 2.6, L.skin, SHADE | LINE);
      if (is(L.gear, "plume"))
        cap(hc + P{-0.5 * k, -5.2 * k}, hc + P{-5.5 * k, -6.5 * k}, 1.8, 1.0, L.gear_r2);
      if (is(L.gear, "horns")) {
        cap(hc + P{1.5 * k, -4 * k}, hc + P{4.2 * k, -8.5 * k}, 1.4, 0.6, L.gear_r2);
        cap(hc + P{-2.5 * k, -4 * k}, hc + P{-5 * k, -8.5 * k}, 1.4, 0.6, L.gear_r2);
      }
      if (is(L.gear, "dragon")) {
        poly({hc + P{1 * k, -4.5 * k}, hc + P{6.5 * k, -3.5 * k}, hc + P{2.5 * k, -2 * k}}, hr);
        cap(hc + P{-3 * k, -3.5 * k}, hc + P{-7 * k, -6 * k}, 1.3, 0.5, L.gear_r2);
        cap(hc + P{-3.5 * k, -1 * k}, hc + P{-7.5 * k, -2 * k}, 1.1, 0.5, L.gear_r2);
      }
      if (is(L.gear, "kabuto"))
        poly({hc + P{0.5 * k, -4.5 * k}, hc + P{3 * k, -9 * k}, hc + P{1.6 * k, -4.8 * k}, hc + P{-1.5 * k, -9 * k}},
             L.gear_r2);
    }
    if (is(L.gear, "wizard")) {
      ell(hc + P{0.2 * k, -3.6 * k}, 7.0, 1.7, L.gear_r);
      poly({hc + P{-4 * k, -4 * k}, hc + P{3.6 * k, -4 * k}, hc + P{0 * k, -9 * k}, hc + P{-5 * k, -12.5 * k},
            hc + P{-3 * k, -8 * k}},
           L.gear_r);
      cap(hc + P{-3.6 * k, -4.6 * k}, hc + P{3.2 * k, -4.6 * k}, 0.8, 0.8, L.gear_r2, SHADE);
    }
    if (is(L.gear, "mitre")) {
      poly({hc + P{-3.6 * k, -3 * k}, hc + P{3.6 * k, -3 * k}, hc + P{2.6 * k, -9.5 * k}, hc + P{0, -11.5 * k},
            hc + P{-2.6 * k, -9.5 * k}},
           L.gear_r);
      ln(hc + P{0, -3.5 * k}, hc + P{0, -10.5 * k}, R(L.gear_r2)[2]);
      ln(hc + P{-3.2 * k, -3.6 * k}, hc + P{3.2 * k, -3.6 * k}, R(L.gear_r2)[2]);
    }
    if (is(L.gear, "cap")) {
      ell(hc + P{0, -2.6 * k}, 5.4, 2.9, L.gear_r);
      cap(hc + P{-2 * k, -4.5 * k}, hc + P{-7 * k, -8.5 * k}, 1.2, 0.5, L.gear_r2);
    }
    if (is(L.gear, "bandana") || is(L.gear, "band")) {
      cap(hc + P{-4.2 * k, -2 * k}, hc + P{4.2 * k, -2.2 * k}, 1.0, 1.0, L.gear_r, SHADE);
      cap(hc + P{-4.5 * k, -1.5 * k}, hc + P{-7.5 * k, 1.5 * k}, 0.9, 0.6, L.gear_r);
    }
    if (is(L.gear, "circlet")) {
      ln(hc + P{-4 * k, -2.6 * k}, hc + P{4.3 * k, -2.6 * k}, R(L.gear_r)[2]);
      ln(hc + P{2.5 * k, -2.6 * k}, hc + P{3.4 * k, -2.6 * k}, R(L.gear_r)[3]);
    }
    if (is(L.gear, "goggles")) {
      ln(hc + P{-4 * k, -2.2 * k}, hc + P{4 * k, -2.2 * k}, R(L.gear_r)[1]);
      ell(hc + P{2.6 * k, -2.4 * k}, 1.6, 1.5, L.gear_r2);
    }
    // Comes last so that the cloth covers the lower face, whichever branch drew that face.
    if (is(L.gear, "mask")) cap(hc + P{0.5 * k, 2.4 * k}, hc + P{3.8 * k, 2.2 * k}, 1.8, 1.8, L.gear_r);
  }
  void eyes() {
    P hc = head_c();
    // Goes through T like the body, so the eyes follow a fall, a hop or a dash.
    P e = T(hc + P{2.6 * k, 0.3 * k});
    Rgba c = R("raven")[0];
    // Floor and not a plain cast, because heights are negative and a cast would round toward 0. At
    // rest the eye is near y -24.8, so the pixel is -25 and its centre -24.5.
    int x = static_cast<int>(std::floor(e.x)), y = static_cast<int>(std::floor(e.y));
    Sprite& sp = s;
    // Through the origin: plot is origin-relative.
    if (p.eyes_closed) {
      // Closed eyes are two pixels side by side, open ones two pixels one above the other.
      sp.plot({static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5}, c);
      sp.plot({static_cast<double>(x) - 0.5, static_cast<double>(y) + 0.5}, c);
    } else {
      sp.plot({static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5}, c);
      sp.plot({static_cast<double>(x) + 0.5, static_cast<double>(y) - 0.5}, c);
    }
  }

  // Weapon in the front hand at angle `a`.
  void weapon(P h, double a) {
    const char* w = L.weapon;
    // d runs along the weapon and n across it, a quarter turn toward 0. Held level at 90, n points
    // down; held at 140, it points forward and down, which is where an axe turns its edge.
    P d = dir(a), n = dir(a - 90);
    auto blade = [&](double from, double to, double r0, double r1) {
      // Distances are counted from the hand along the weapon, and k is applied here. Negative ones
      // lie behind the hand, as with the pommel.
      cap(h + d * (from * k), h + d * (to * k), r0, r1, L.blade);
    };
    auto grip = [&](double from, double to, double r) { cap(h + d * (from * k), h + d * (to * k), r, r, L.grip); };
    if (is(w, "sword") || is(w, "rapier") || is(w, "greatsword")) {
      double len = is(w, "greatsword") ? 15 : is(w, "rapier") ? 12 : 11;
      double r = is(w, "greatsword") ? 1.5 : is(w, "rapier") ? 0.7 : 1.1;
      grip(-1.8, 1.2, 0.8);
      blade(1.5, len, r, r * 0.6);
      cap(h + d * (1.3 * k) + n * (2.3 * k), h + d * (1.3 * k) - n * (2.3 * k), 0.8, 0.8, "gilt", SHADE);
    } else if (is(w, "katana")) {
      grip(-2.5, 1.2, 0.8);
      blade(1.4, 13.5, 0.9, 0.6);
      ell(h + d * (1.4 * k), 1.2, 1.2, "gilt", SHADE);
    } else if (is(w, "dagger")) {
      grip(-1, 1, 0.8);
      blade(1.2, 6, 0.9, 0.5);
    } else if (is(w, "axe") || is(w, "greataxe")) {
      double len = is(w, "greataxe") ? 14 : 11;
      grip(-2.5, len, 0.9);
      // The head is centred at 82 percent of the haft: about 9.0 on the axe's 11 and 11.5 on the
      // greataxe's 14. The rest of the haft sticks out beyond.
      P t = h + d * (len * 0.82 * k);
      double s2 = is(w, "greataxe") ? 1.35 : 1.0;
      poly({t + d * (2.2 * s2 * k), t + d * (2.6 * s2 * k) + n * (4.5 * s2 * k), t - d * (3.2 * s2 * k) + n * (4.8 * s2 * k),
            t - d * (2.2 * s2 * k)},
           L.blade);
      // The second blade mirrors to the other side of the haft, so only the greataxe is
      // double-edged.
      if (is(w, "greataxe"))
        poly({t + d * (1.5 * k), t - n * (3 * k) + d * (1.8 * k), t - n * (3.2 * k) - d * (2 * k), t - d * (1.5 * k)},
             L.blade);
    } else if (is(w, "spear") || is(w, "lance")) {
      bool lance = is(w, "lance");
      // The haft ends a little inside the point (14 against 13.5 for the spear, 15 against 13 for
      // the lance), so no gap opens between them at any angle.
      grip(-8, lance ? 15 : 14, lance ? 1.0 : 0.75);
      if (lance) {
        poly({h + d * (13 * k) + n * (2.2 * k), h + d * (22 * k), h + d * (13 * k) - n * (2.2 * k)}, L.blade);
        cap(h + d * (3 * k) + n * (2.4 * k), h + d * (3 * k) - n * (2.4 * k), 1.0, 1.0, L.grip);
      } else {
        poly({h + d * (13.5 * k) + n * (1.6 * k), h + d * (19.5 * k), h + d * (13.5 * k) - n * (1.6 * k)}, L.blade);
      }
    } else if (is(w, "staff") || is(w, "crozier")) {
      grip(-9, 9, 0.8);
      if (is(w, "crozier")) {
        cap(h + d * (9 * k), h + d * (11.5 * k) + n * (1.5 * k), 0.9, 0.9, L.blade);
        cap(h + d * (11.5 * k) + n * (1.5 * k), h + d * (10.5 * k) + n * (3.8 * k), 0.9, 0.7, L.blade);
        ell(h + d * (8.5 * k), 1.2, 1.2, L.blade);
      } else {
        cap(h + d * (8 * k) + n * (1.2 * k), h + d * (9.5 * k) + n * (1.8 * k), 0.7, 0.7, L.grip);
        cap(h + d * (8 * k) - n * (1.2 * k), h + d * (9.5 * k) - n * (1.8 * k), 0.7, 0.7, L.grip);
        ell(h + d * (10.5 * k), 1.9, 1.9, L.blade);
      }
    } else if (is(w, "scythe")) {
      grip(-9, 10, 0.8);
      P t = h + d * (10 * k);
      poly({t, t + n * (-1.5 * k) + d * (1.5 * k), t + n * (-7.5 * k) - d * (1.5 * k), t + n * (-3 * k) - d * (0.2 * k)},
           L.blade);
    } else if (is(w, "hammer") || is(w, "mace")) {
      bool hammer = is(w, "hammer");
      grip(-2, hammer ? 10 : 7.5, 0.8);
      P t = h + d * ((hammer ? 10 : 7.5) * k);
      if (hammer) {
        poly({t + n * (3 * k) + d * (1.6 * k), t - n * (3 * k) + d * (1.6 * k), t - n * (3 * k) - d * (1.8 * k),
              t + n * (3 * k) - d * (1.8 * k)},
             L.blade);
      } else {
        ell(t, 2.2, 2.2, L.blade);
        ell(t + d * (2.2 * k), 0.9, 0.9, L.blade, SHADE);
      }
    } else if (is(w, "bow") || is(w, "longbow")) {
      double len = is(w, "longbow") ? 9.5 : 7.5;
      // `a` is the upper limb's direction; the bow bellies forward.
      P f = dir(a - 90);
      P prev{};
      for (int i = 0; i <= 8; ++i) {
        // Nine points from -1 to 1 along the limbs. The factor 1 - sgm * sgm is 0 at both tips and
        // 1 in the middle, which bends the bow forward by up to 2.6.
        double sgm = -1 + i / 4.0;
        P q = h + d * (sgm * len * k) + f * ((1 - sgm * sgm) * 2.6 * k);
        // The first point has no predecessor, so drawing starts with the second.
        if (i > 0) cap(prev, q, 0.9, 0.9, L.blade, SHADE | LINE);
        prev = q;
      }
      P top = h + d * (len * k), bot = h - d * (len * k);
      // The string's middle sits 0.5 behind the hand at rest and 5 behind it at full draw.
      P mid = h - f * ((0.5 + p.draw * 4.5) * k);
      Rgba str = R("linen")[3];
      ln(top, mid, str);
      ln(mid, bot, str);
      // The arrow lies on the string only while it is drawn. On release draw returns to 0 and the
      // flying arrow of effects() takes over.
      if (p.draw > 0.3) cap(mid, mid + f * (10 * k), 0.45, 0.45, "linen", 0);
    } else if (is(w, "lute")) {
      // The lute lies across the body at a fixed slant and ignores the weapon angle, as the book
      // does.
      P body = h + P{-1.5 * k, 0.5 * k};
      cap(body + P{2 * k, -2 * k}, body + P{9 * k, -7 * k}, 0.8, 0.7, L.grip);
      ell(body, 3.2, 2.6, L.blade);
      ell(body + P{0.4 * k, 0}, 0.8, 0.8, "brown", 0);
    } else if (is(w, "flask")) {
      ell(h + d * (1.5 * k), 1.8, 1.8, L.blade);
      cap(h + d * (2.8 * k), h + d * (4 * k), 0.6, 0.6, "linen", SHADE);
    } else if (is(w, "book")) {
      poly({h + P{-2 * k, -1.5 * k}, h + P{3 * k, -2.5 * k}, h + P{3.5 * k, 1.5 * k}, h + P{-1.5 * k, 2.5 * k}},
           L.blade);
    }
    // fists: the glove is the hand.
  }
  void off_item(P h) {
    if (is(L.off, "shield") || is(L.off, "tower")) {
      bool tower = is(L.off, "tower");
      // The straight sides stop at 0.4 of the half height and then run to a point. For the tower
      // shield that is 3 below the centre, with the tip at 7.5.
      double hw = tower ? 3.6 : 3.0, hh = tower ? 7.5 : 4.5;
      P c = h + P{1.2 * k, 0};
      poly({c + P{-hw * k, -hh * k}, c + P{hw * k, -hh * k}, c + P{hw * k, hh * 0.4 * k}, c + P{0, hh * k},
            c + P{-hw * k, hh * 0.4 * k}},
           L.off_r);
      ell(c + P{0, -0.5 * k}, 1.2, 1.2, "gilt", SHADE);
    } else if (is(L.off, "book")) {
      poly({h + P{-1 * k, -2.5 * k}, h + P{3.5 * k, -3 * k}, h + P{4 * k, 1 * k}, h + P{-0.5 * k, 1.5 * k}}, L.off_r);
      ln(h + P{0, -2.2 * k}, h + P{3.2 * k, -2.6 * k}, R("linen")[3]);
    } else if (is(L.off, "dagger")) {
      // The off-hand dagger has an angle of its own; shields and books stay upright whatever the
      // pose.
      P d = dir(p.off);
      cap(h - d * (1 * k), h + d * (1 * k), 0.8, 0.8, L.grip);
      cap(h + d * (1.2 * k), h + d * (5.5 * k), 0.9, 0.5, L.off_r);
    }
  }
  bool off_in_front() const { return is(L.off, "shield") || is(L.off, "tower") || is(L.off, "book"); }

  // ---- effects ----
  // A crescent of the effect's colour: a lit leading rim over a body tone.
  void arc(P c, double r, double th, double a0, double a1, const char* rp) {
    P cc = T(c);
    const double rr = r * k, tt = th * k;
    // The inner closure copies everything it needs, since it is called after band() has returned.
    auto band = [=](double inner, double outer) {
      return [=](double x, double y) {
        double dx = x - cc.x, dy = y - cc.y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > outer || d < inner) return false;
        // The arguments are swapped from the usual order so that angles match the limbs.
        double ang = std::atan2(dx, dy) * 180 / std::numbers::pi;  // 0 down, 90 forward
        if (ang < 0) ang += 360;
        // The range does not wrap, so a0 must be the smaller and the sweep cannot cross straight
        // down.
        return ang >= a0 && ang <= a1;
      };
    };
    s.shape(band(rr - tt, rr), cc - P{rr, rr}, cc + P{rr, rr}, R(rp), 0);
    // The lit rim is 1.2 art pixels wide at any figure size; radius and thickness scale with k.
    s.shape(band(rr - 1.2, rr), cc - P{rr, rr}, cc + P{rr, rr}, R(rp), FLAT_LIGHT);
  }
  // Strikes trail behind the figure, so the body stays readable.
  bool fx_behind() const { return p.fx == 1 || p.fx == 2; }
  void effects() {
    const char* fx = L.fx;
    P h = hand(true);
    // fx picks the shape and fx_t its progress, mostly from 0 to 1. Shapes hung from the hand
    // follow the arm, so the pose has to be final before this runs.
    switch (p.fx) {
      case 1:
        // When fx_t goes from 0 to 1 the lower end moves from 40 to 90 degrees, so the crescent
        // shortens to its upper part on the frame after the blow.
        arc(shoulder(true), 11.5, 2.6, 40 + p.fx_t * 50, 165, fx);
        break;
      case 2:
        arc(shoulder(true), 13.5, 3.4, 25, 175, fx);
        break;
      case 3:
        cap(h + P{6 * k, 0}, h + P{(16 + 6 * p.fx_t) * k, 0}, 0.8, 0.3, fx, FLAT_LIGHT);
        cap(h + P{8 * k, -2.5 * k}, h + P{(14 + 5 * p.fx_t) * k, -2.5 * k}, 0.6, 0.3, fx, FLAT_LIGHT);
        cap(h + P{8 * k, 2.5 * k}, h + P{(14 + 5 * p.fx_t) * k, 2.5 * k}, 0.6, 0.3, fx, FLAT_LIGHT);
        break;
      case 4: {
        P c = h + P{(10 + 14 * p.fx_t) * k, -1 * k};
        ell(c, 3.0, 2.4, fx, SHADE);
        cap(c - P{3 * k, 0}, c - P{8 * k, 0}, 1.5, 0.4, fx, FLAT_LIGHT);
        break;
      }
      case 5: {
        // Stands in front of the feet and not at the hand, so it keeps its place while the arm
        // recovers. The radius grows from 5 to 8 and the six rays move out with it.
        P c{(18 + 3 * p.fx_t) * k, -9 * k};
        double r = 5 + 3 * p.fx_t;
        ell(c, r, r, fx, SHADE);
        for (int i = 0; i < 6; ++i) {
          P d = dir(i * 60 + 30);
          cap(c + d * ((r + 1) * k), c + d * ((r + 4) * k), 1.0, 0.4, fx, FLAT_LIGHT);
        }
        break;
      }
      case 6: {
        P a = h + P{(6 + 16 * p.fx_t) * k, 0};
        cap(a, a + P{7 * k, 0}, 0.45, 0.45, "wood", 0);
        poly({a + P{7 * k, -1.2 * k}, a + P{9.5 * k, 0}, a + P{7 * k, 1.2 * k}}, "steel", SHADE);
        poly({a + P{0, 0}, a + P{-1.5 * k, -1.5 * k}, a + P{-1.5 * k, 1.5 * k}}, "linen", SHADE);
        break;
      }
      case 7:
        for (int i = 0; i < 3; ++i) {
          P a = h + P{(8 + 10 * p.fx_t) * k, (-4 + 4 * i) * k};
          P d = dir(90 + (i - 1) * 10);
          cap(a, a + d * (7 * k), 0.45, 0.45, "wood", 0);
          cap(a + d * (7 * k), a + d * (9 * k), 1.0, 0.3, L.fx, FLAT_LIGHT);
        }
        break;
      case 8: {
        // A fixed distance ahead of the figure, because the caster's hands are overhead in this
        // clip.
        double x = 17 * k;
        double w = 2.5 + 2 * p.fx_t;
        cap(P{x, -1 * k}, P{x, -30 * k}, w, w * 0.6, fx, SHADE);
        ell(P{x, -1.2 * k}, w + 3, 1.6, fx, FLAT_LIGHT);
        break;
      }
      case 9: {
        P c = h + P{2.5 * k, 0};
        for (int i = 0; i < 4; ++i) {
          P d = dir(i * 90 + 45);
          cap(c + d * (1.5 * k), c + d * ((3.5 + 1.5 * p.fx_t) * k), 0.9, 0.3, fx, FLAT_LIGHT);
        }
        break;
      }
      case 10:
        for (int i = 0; i < 2; ++i) {
          P c = h + P{(6 + 5 * i + 4 * p.fx_t) * k, (-6 - 3 * i - 3 * p.fx_t) * k};
          ell(c, 1.3, 1.1, fx, SHADE);
          cap(c + P{1 * k, 0}, c + P{1 * k, -4 * k}, 0.45, 0.45, fx, 0);
          cap(c + P{1 * k, -4 * k}, c + P{2.5 * k, -3 * k}, 0.45, 0.45, fx, 0);
        }
        break;
      case 11: {
        // The squared term bends the flight downward: at 0.2 the flask is 5.6 above the hand, at 1
        // it is 4 below. Past 0.6 the splash is drawn over it.
        P c = h + P{(6 + 12 * p.fx_t) * k, (-6 + 10 * p.fx_t * p.fx_t) * k};
        ell(c, 1.8, 1.8, L.blade, SHADE);
        if (p.fx_t > 0.6) {
          ell(c + P{1 * k, 0}, 4, 3, fx, SHADE);
        }
        break;
      }
      case 12:
        ell(P{0, -0.8 * k}, 9 + 3 * p.fx_t, 1.7, fx, FLAT_LIGHT);
        for (int i = 0; i < 3; ++i) {
          P c{(-6 + 6 * i) * k, (-10 - 8 * p.fx_t - 3 * (i % 2)) * k};
          cap(c, c + P{0, 2 * k}, 0.6, 0.6, fx, FLAT_LIGHT);
        }
        break;
      case 13: {
        // Found along the weapon from the hand, so it glints on the raised blade in the winning
        // pose.
        P c = hand(true) + dir(p.weapon) * (10 * k);
        cap(c + P{-2 * k, 0}, c + P{2 * k, 0}, 0.5, 0.5, "straw", FLAT_LIGHT);
        cap(c + P{0, -2 * k}, c + P{0, 2 * k}, 0.5, 0.5, "straw", FLAT_LIGHT);
        break;
      }
      case 14: {
        P c = head_c() + P{3 * k, -8 * k};
        Rgba z = R("linen")[3];
        for (int i = 0; i < 3; ++i) {
          ln(c + P{0, 0}, c + P{2, 0}, z);
          ln(c + P{2, 0}, c + P{0, 2}, z);
          ln(c + P{0, 2}, c + P{2, 2}, z);
          // Each letter starts 3 to the right of and 3 above the last. These steps are in art
          // pixels and do not scale with k.
          c = c + P{3, -3};
          if (i == 0) continue;
        }
        break;
      }
      case 15:
        for (int i = 0; i < 3; ++i) {
          double y = (-6 - 5 * i) * k;
          cap(P{(-6 - 3 * i) * k, y}, P{(-14 - 4 * i - 4 * p.fx_t) * k, y}, 0.6, 0.3, fx, FLAT_LIGHT);
        }
        break;
      case 16: {
        P c{(12 + 2 * p.fx_t) * k, -1 * k};
        ell(c, 6 + 2 * p.fx_t, 1.8, fx, SHADE);
        for (int i = 0; i < 3; ++i)
          cap(c + P{(-4 + 4 * i) * k, 0}, c + P{(-5 + 5 * i) * k, (-5 - 2 * (i % 2)) * k}, 1.0, 0.3, fx, FLAT_LIGHT);
        break;
      }
      default:
        break;
    }
  }

  // Later shapes cover earlier ones, so this order is the depth order: trailing strike, cape and
  // back hair, far limbs, trunk, near leg, robe, head, then the near arm with its weapon.
  void draw() {
    if (fx_behind()) effects();
    cape();
    long_hair_back();
    // The far arm, and a far-hand dagger.
    far = true;
    arm(false);
    if (!off_in_front()) {
      if (is(L.off, "dagger")) off_item(hand(false));
      hand_dot(false);
    }
    leg(false);
    // Must be cleared before the trunk is drawn, or the near side would take the deeper tones as
    // well.
    far = false;
    robe(false);
    torso();
    leg(true);
    robe(true);
    if (L.pads) {
      double r = L.pads == 2 ? 2.9 : 2.3;
      // Big pads match the armour's colour. Small ones, and those on a bare chest, use the trim so
      // that they stand out.
      ell(shoulder(true) + P{-0.2 * k, 0.2 * k}, r, r * 0.8, L.pads == 2 && !is(L.top, "bare") ? L.top : L.trim);
    }
    head();
    if (off_in_front()) {
      // The far arm is already drawn behind the body; shield or book and the hand holding it come
      // forward here, over trunk and head.
      off_item(hand(false));
      hand_dot(false);
    }
    // The hand stays empty while the weapon lies on the ground or, for a thrown flask, while it is
    // in the air.
    if (p.weapon_down) {
      arm(true);
      hand_dot(true);
    } else {
      arm(true);
      weapon(hand(true), p.weapon);
      hand_dot(true);
    }
    if (!fx_behind()) effects();
    if (p.fx == 2) {
      // The big strike lands: dust where the blade meets the ground.
      ell(P{12 * k, -1.2 * k}, 4.5, 1.6, L.fx, SHADE);
      ell(P{18 * k, -1.0 * k}, 2.2, 1.0, L.fx, SHADE);
    }
  }
};

// ---- clips ----

// The rest pose of each fighting style.
void rest_pose(const Look& L, Pose& p) {
  const char* st = L.style;
  // Shared defaults for the back arm. The lines below run from general to special and later ones
  // overwrite earlier ones, so their order matters.
  p.bs = -12, p.be = 25;
  // Everything up to the semicolon belongs to the condition, because the assignments are joined by
  // commas. The clips below are written the same way.
  if (is(st, "slash") || is(st, "bash")) p.fs = 18, p.fe = 55, p.weapon = is(st, "bash") ? 165 : 140;
  // Has to follow the slash line: a greataxe first gets 18, 55 and 140 and then, being heavy, 25,
  // 70 and 155.
  if (is(L.weapon, "greatsword") || is(L.weapon, "greataxe") || is(L.weapon, "scythe")) p.fs = 25, p.fe = 70, p.weapon = 155;
  if (is(st, "thrust")) p.fs = 30, p.fe = 50, p.weapon = 160;
  if (is(st, "shoot")) p.fs = 20, p.fe = 15, p.weapon = 190;
  if (is(st, "cast")) p.fs = 25, p.fe = 45, p.weapon = 178;
  if (is(L.weapon, "book")) p.fs = 30, p.fe = 80;
  if (is(st, "punch")) p.fs = 25, p.fe = 105, p.bs = 15, p.be = 100;
  if (is(st, "throw")) p.fs = 15, p.fe = 35, p.weapon = 150;
  if (is(st, "strum")) p.fs = 35, p.fe = 75, p.weapon = 150, p.bs = 20, p.be = 80;
  // The off hand's item overrules the style for the back arm, so these tests stay at the end.
  if (is(L.off, "shield") || is(L.off, "tower")) p.bs = 35, p.be = 45;
  if (is(L.off, "book")) p.bs = 30, p.be = 70;
  if (is(L.off, "dagger")) p.bs = 10, p.be = 60, p.off = 120;
}

void attack_pose(const Look& L, Pose& p, int i, int n, int h, bool big) {
  const char* st = L.style;
  // Turns the hit frame, counted from 1, into an index inside the clip. A hit of 0 becomes the
  // first frame, and one beyond the end becomes the last.
  h = std::clamp(h, 1, n) - 1;
  // With 8 frames and the hit on 5, h is 4: frames 0 to 3 wind up with u = 0.2, 0.4, 0.6, 0.8,
  // frame 4 strikes, and frames 5 to 7 recover with v = 1/3, 2/3, 1.
  double u = h > 0 ? static_cast<double>(i + 1) / (h + 1) : 1;  // windup progress
  // The test avoids dividing by zero when the hit is the last frame; the clip then has no
  // recovery.
  double v = n - 1 > h ? static_cast<double>(i - h) / (n - 1 - h) : 1;  // recovery progress
  bool wind = i < h, at = i == h, after = i > h;
  // The windup starts from the rest pose and the recovery ends in it, so rest_pose has to run
  // first for the clip to join up with the others.
  double rest_fs = p.fs, rest_fe = p.fe, rest_w = p.weapon;
  if (is(st, "slash") || is(st, "bash")) {
    if (wind) p.fs = lerp(rest_fs, 175, u), p.fe = lerp(rest_fe, 25, u), p.weapon = lerp(rest_w, 235, u), p.lean = -6 * u;
    if (at) p.fs = 75, p.fe = 10, p.weapon = 65, p.lean = 12, p.fh = 22, p.bh = -18, p.fx = big ? 2 : 1;
    if (after) {
      p.fs = lerp(60, rest_fs, v), p.fe = lerp(15, rest_fe, v), p.weapon = lerp(75, rest_w, v), p.lean = lerp(10, 0, v);
      p.fh = lerp(18, 0, v), p.bh = lerp(-14, 0, v);
      // The effect lingers for one frame after the blow: a fading swoosh, or cracked ground for
      // the skill.
      if (i == h + 1) p.fx = big ? 16 : 1, p.fx_t = 1;
    }
    // Overwrites the swoosh chosen above, so it must come after it: a hammer cracks the ground on
    // the hit itself.
    if (is(st, "bash") && at) p.fx = 16, p.fx_t = 0;
  } else if (is(st, "thrust")) {
    if (wind) p.fs = lerp(rest_fs, -5, u), p.fe = lerp(rest_fe, 95, u), p.weapon = lerp(rest_w, 95, u), p.lean = -5 * u;
    if (at) p.fs = 85, p.fe = 5, p.weapon = 92, p.lean = 14, p.fh = 28, p.bh = -22, p.bk = 10, p.fx = 3;
    if (after) {
      p.fs = lerp(75, rest_fs, v), p.fe = lerp(15, rest_fe, v), p.weapon = lerp(95, rest_w, v), p.lean = lerp(10, 0, v);
      p.fh = lerp(20, 0, v), p.bh = lerp(-15, 0, v);
      if (i == h + 1) p.fx = 3, p.fx_t = 1;
    }
    // The skill swaps the thrust's streak for a burst, and has to do so after the streak is set.
    if (big && at) p.fx = 5, p.fx_t = 0;
  } else if (is(st, "shoot")) {
    p.fs = 88, p.fe = 0, p.weapon = 180;
    p.bs = 85, p.be = 5;
    // The back hand travels with the string: as draw grows, its elbow folds from 5 toward 150
    // degrees.
    if (wind) p.draw = u, p.bs = lerp(85, 75, u), p.be = lerp(5, 150, u), p.lean = -3 * u;
    if (at) p.draw = 0, p.fx = big ? 7 : 6, p.fx_t = 0;
    if (after) p.draw = 0, p.fs = lerp(88, 40, v), p.fx = i == h + 1 ? (big ? 7 : 6) : 0, p.fx_t = 1;
  } else if (is(st, "cast")) {
    if (wind) p.fs = lerp(rest_fs, 130, u), p.fe = lerp(rest_fe, 15, u), p.weapon = lerp(rest_w, 160, u), p.lean = -4 * u;
    if (wind && big) p.fx = 12, p.fx_t = u;
    if (at) p.fs = 100, p.fe = 0, p.weapon = 115, p.lean = 8, p.fh = 15, p.bh = -12, p.fx = big ? 5 : 4;
    if (after) {
      p.fs = lerp(95, rest_fs, v), p.fe = lerp(5, rest_fe, v), p.weapon = lerp(120, rest_w, v), p.lean = lerp(6, 0, v);
      if (i == h + 1) p.fx = big ? 5 : 4, p.fx_t = 1;
    }
  } else if (is(st, "punch")) {
    if (wind) p.fs = lerp(rest_fs, -15, u), p.fe = lerp(rest_fe, 125, u), p.lean = -4 * u, p.fk = 20 * u, p.bk = 20 * u;
    if (at) p.fs = 92, p.fe = 0, p.lean = 14, p.fh = 25, p.bh = -20, p.fx = 9;
    if (after) {
      p.fs = lerp(80, rest_fs, v), p.fe = lerp(20, rest_fe, v), p.lean = lerp(10, 0, v);
      if (i == h + 1) p.fx = 9, p.fx_t = 1;
    }
    // The skill version lands its blow in the air, so here the figure is still lifted on the hit
    // frame.
    if (big && at) p.lift = 4, p.fh = 60, p.fk = 10, p.fx = 9;
  } else if (is(st, "throw")) {
    if (wind) p.fs = lerp(rest_fs, 200, u), p.fe = lerp(rest_fe, 30, u), p.lean = -6 * u;
    // The flask is now drawn as an effect, so the hand is emptied to keep it from showing twice.
    // It returns on the last frame, when v reaches 1.
    if (at) p.fs = 115, p.fe = 0, p.lean = 10, p.fh = 20, p.bh = -15, p.fx = 11, p.fx_t = 0.2, p.weapon_down = true;
    if (after) {
      p.fs = lerp(100, rest_fs, v), p.fe = lerp(10, rest_fe, v), p.lean = lerp(8, 0, v);
      p.fx = 11, p.fx_t = std::min(1.0, 0.6 + 0.4 * v), p.weapon_down = v < 1;
    }
  } else if (is(st, "strum")) {
    // Odd and even frames bend the strumming elbow to 40 and 80 in turn, whatever the hit frame
    // is.
    p.be = lerp(80, 40, (i % 2) ? 1.0 : 0.0);
    if (at || after) p.fx = 10, p.fx_t = after ? v : 0;
    if (wind) p.lean = -3 * u;
  }
  if (big) {
    // Skills lift off and land on the hit.
    if (wind && !is(st, "cast") && !is(st, "shoot") && !is(st, "strum")) {
      // The first frame crouches, the next ones rise toward 7 with the knees tucked. Later frames
      // leave lift at 0, which is what brings the figure down on the hit.
      p.lift = i == 0 ? 0 : 7 * u, p.bob = i == 0 ? 2 : 0, p.fk = 30 * u, p.bk = 40 * u;
    }
  }
}

void skill2_pose(const Look& L, Pose& p, int i, int n, int h) {
  const char* st = L.style;
  h = std::clamp(h, 1, n) - 1;
  // Reaches 1 on the hit frame and passes it afterwards, which is why the raised arms below cap it
  // at 1.
  double u = h > 0 ? static_cast<double>(i + 1) / (h + 1) : 1;
  double v = n - 1 > h ? static_cast<double>(i - h) / (n - 1 - h) : 1;
  bool caster = is(st, "cast") || is(st, "strum") || is(st, "throw");
  if (caster) {
    // Both hands up, then a pillar of light before the caster.
    p.fs = lerp(p.fs, 165, std::min(1.0, u)), p.fe = 10, p.bs = lerp(p.bs, 160, std::min(1.0, u)), p.be = 10;
    p.weapon = 180;
    if (i < h) p.fx = 12, p.fx_t = u;
    if (i == h) p.fx = 8, p.fx_t = 0;
    // Runs after the general arm line and replaces it, lowering both arms while the pillar widens.
    if (i > h) p.fx = 8, p.fx_t = v, p.fs = lerp(165, 40, v), p.bs = lerp(160, -10, v);
    if (is(st, "throw")) p.weapon_down = i >= h;
    return;
  }
  if (is(st, "shoot")) {
    // A volley into the sky.
    p.fs = 150, p.fe = 0, p.weapon = 240, p.bs = 140, p.be = 40 * u, p.lean = -8;
    // The string is drawn only before the hit; from then on draw keeps its default of 0 and the
    // arrows are in the air.
    if (i < h) p.draw = u;
    if (i >= h) p.fx = 7, p.fx_t = i == h ? 0 : v, p.fs = lerp(150, 60, v);
    return;
  }
  // Melee: a dash with a low sweeping cut.
  if (i < h) {
    // The figure slides from just behind its place to about 3 ahead, and the blow below lands at
    // 4, so the dash runs on into the strike.
    p.lean = 22 * u, p.fs = lerp(p.fs, -20, u), p.fe = 40, p.weapon = lerp(p.weapon, 280, u), p.bob = 2 * u;
    p.fh = 35 * u, p.bh = -35 * u, p.bk = 25 * u, p.shift = -2 + 5 * u, p.fx = 15, p.fx_t = u;
  } else if (i == h) {
    p.lean = 18, p.fs = 100, p.fe = 0, p.weapon = 95, p.bob = 3, p.fh = 45, p.fk = 15, p.bh = -40, p.bk = 20;
    // Thrusting weapons get a streak, the rest the big swoosh, which also makes Rig::draw add dust
    // on the ground.
    p.shift = 4, p.fx = is(st, "thrust") ? 3 : 2, p.fx_t = 0.5;
  } else {
    p.lean = lerp(14, 4, v), p.fs = lerp(95, 40, v), p.fe = lerp(5, 30, v), p.weapon = lerp(100, 120, v);
    p.bob = lerp(3, 1, v), p.fh = lerp(40, 10, v), p.bh = lerp(-35, -10, v), p.shift = 4;
    if (i == h + 1) p.fx = 16, p.fx_t = 0.5;
  }
}

void pose_for(const Look& L, const ClipFrame& f, Pose& p) {
  // An index outside the clip is pulled to its nearest end and a count below 1 becomes 1, so the
  // divisions here and in the pose functions are sound.
  const int i = std::clamp(f.index, 0, std::max(0, f.count - 1)), n = std::max(1, f.count);
  // One full turn over the clip. Frame n would equal frame 0, so standing and walking loop without
  // a jump.
  const double ph = 2 * std::numbers::pi * i / n;
  // Runs before any clip, because the clips add to these angles or blend away from them.
  rest_pose(L, p);
  const std::string& c = f.clip;
  if (c == "stand") {
    // Breathing: the chest rises and the weapon sways.
    p.bob = std::round((1 - std::cos(ph)) * 0.5 * 1.2);
    p.fs += 4 * std::sin(ph), p.bs -= 3 * std::sin(ph), p.weapon += 5 * std::sin(ph), p.head = 3 * std::sin(ph);
    p.skirt = 0.4 * std::sin(ph);
  } else if (c == "move") {
    double sw = std::sin(ph);
    // The legs swing in opposition, and the arms below move against the leg on their own side.
    p.fh = 30 * sw, p.bh = -30 * sw;
    // Only one knee bends at a time: the two terms are half a turn apart, and max() cuts off the
    // half that would bend the knee forward.
    p.fk = 35 * std::max(0.0, -std::cos(ph + 0.6)), p.bk = 35 * std::max(0.0, std::cos(ph + 0.6));
    // Rounded to 0 or 1 so that the body moves by whole art pixels; it becomes 1 while the legs
    // are spread.
    p.bob = std::round(1 - std::fabs(std::cos(ph)));
    p.lean = 6;
    p.fs += -14 * sw, p.bs += 18 * sw;
    p.skirt = -1.2 * sw;
    p.weapon += 6 * sw;
  } else if (c == "attack") {
    attack_pose(L, p, i, n, f.hit, false);
  } else if (c == "skill") {
    attack_pose(L, p, i, n, f.hit, true);
  } else if (c == "skill2") {
    skill2_pose(L, p, i, n, f.hit);
  } else if (c == "win") {
    // Heights of the hops, read in a cycle of six. From the seventh frame on, each is one higher.
    static const double hop[] = {0, 3, 4, 1, 0, 2};
    p.lift = hop[i % 6] + (i >= 6 ? 1 : 0);
    p.fs = 170 - 8 * (i % 2), p.fe = 5, p.weapon = 180 + 6 * (i % 2 ? 1 : -1);
    if (is(L.style, "shoot")) p.weapon = 200;
    p.bs = -40 + 10 * (i % 2), p.be = 40;
    p.fk = p.lift > 0 ? 20 : 0, p.bk = p.lift > 0 ? 30 : 0;
    p.fx = i % 2 ? 13 : 0;
  } else if (c == "die") {
    // A clip of a single frame shows the end state, with the figure already down.
    double t = n > 1 ? static_cast<double>(i) / (n - 1) : 1;
    // Squaring makes the fall gather speed: halfway through, the body has turned 23 of its 92
    // degrees.
    double e = t * t;
    p.rot = -92 * e;
    p.drop = -3.2 * e;
    // Falls backward and comes to rest centred over where it stood.
    p.shift = 15 * e;
    p.lean = -12 * (1 - t);
    p.fs = lerp(p.fs, 140, t), p.fe = lerp(p.fe, 10, t), p.bs = lerp(p.bs, 150, t), p.be = 10;
    p.fh = lerp(0, 25, t), p.fk = lerp(0, 20, std::min(1.0, t * 2)), p.bh = lerp(0, 10, t);
    p.eyes_closed = t > 0.3;
    // Only the last frame lets go of the weapon; draw_figure then lays it on the ground.
    p.weapon_down = t >= 1;
    p.head = 10 * t;
    p.weapon = lerp(p.weapon, 250, t);
  } else if (c == "sleep") {
    p.sit = true;
    // Brings the hip from 10 down to 3.5 above the foot point, while the legs stretch forward
    // almost level.
    p.bob = 6.5;
    p.fh = 85, p.fk = 0, p.bh = 80, p.bk = 0;
    p.lean = 22, p.head = 25, p.fs = 55, p.fe = 5, p.bs = 40, p.be = 10;
    p.weapon = 150;
    p.eyes_closed = true;
    p.fx = 14;
  }
}

void draw_figure(const Look& L, const ClipFrame& f, double k, Sprite& s) {
  Pose p;
  pose_for(L, f, p);
  if (p.bob > 0 && !p.sit) {
    // One unit of bob turns the thigh 8 degrees forward and the shin 8 back, so the foot stays
    // under the hip. Sitting is left out, since its legs are posed directly.
    p.fk += p.bob * 16, p.bk += p.bob * 16;
    p.fh += p.bob * 8, p.bh += p.bob * 8;
  }
  Rig rig{s, L, p, k};
  // Must come after the knees are bent and before drawing, because it measures the ankles of the
  // final pose.
  rig.stand_on_feet();
  rig.draw();
  // In the attack clips the same flag means a flask in flight, so nothing is laid on the ground
  // for them.
  if (p.weapon_down && !(f.clip == "attack" || f.clip == "skill" || f.clip == "skill2")) {
    // The dropped weapon lies on the ground before the fallen figure.
    Pose ground = p;
    // Without this the weapon would turn and slide along with the fallen body.
    ground.rot = 0, ground.shift = 0, ground.drop = 0, ground.lift = 0;
    Rig lying{s, L, ground, k};
    // stand_on_feet was not called on this rig, so the height counts straight from the foot point.
    // The weapon lies 14 in front, pointing forward.
    lying.weapon(P{14 * k, -1.2 * k}, 90);
  }
  s.finish();
  // Plotted after finish(), so that neither a later shape nor that pass can cover these two
  // pixels.
  rig.eyes();
}

// Distinct looks for teacher rows past the authored ones.
Look teacher_look(int role) {
  // Needs a role of 1 or more, as a lower one would give a negative index; both callers see to
  // that. The look is a copy, so the recolouring below leaves the table as it is.
  Look L = TEACHERS[(role - 1) % TEACHER_LOOKS];
  int round = (role - 1) / TEACHER_LOOKS;
  if (round > 0) {
    static const char* tops[] = {"teal", "wine", "forest", "plum", "orange", "navy", "moss_r"};
    static const char* hairs[] = {"raven", "blond", "ginger", "brown", "grey", "white", "plum"};
    // 3 and 5 share no factor with 7, so seven roles in a row get seven different tops and hair
    // colours. Role 11 takes the first look with top 33 % 7 = 5, navy, and hair 55 % 7 = 6, plum.
    // Setting the sleeve too dresses looks that were bare.
    L.top = L.sleeve = tops[(role * 3) % 7];
    L.hair = hairs[(role * 5) % 7];
  }
  return L;
}

bool clip_known(const std::string& c) {
  for (const char* name : JOB_CLIPS)
    if (c == name) return true;
  // "sleep" is accepted on its own, next to the clips in JOB_CLIPS. A name that passed here but
  // was missing from pose_for would show the plain rest pose.
  return c == "sleep";
}

}  // namespace

PortraitLook teacher_portrait_look(int role) {
  // Uses the same look as the teacher's frames, so portrait and figure agree even for the
  // recoloured later rows.
  Look L = teacher_look(std::max(1, role));
  const char* top = is(L.top, "bare") ? L.skin : L.top;
  return PortraitLook{L.skin, L.hair, L.hairstyle, L.gear, L.gear_r, L.gear_r2, top, L.trim};
}

bool draw_job_frame(int job, const ClipFrame& f, Pixmap& out, std::string& error) {
  // All checks come before any drawing, so a refused request leaves `out` untouched.
  if (job < 1 || job > JOB_COUNT) {
    error = "no job " + std::to_string(job);
    return false;
  }
  if (!clip_known(f.clip)) {
    error = "no clip \"" + f.clip + "\"";
    return false;
  }
  // 84 art pixels a side, so whole art pixels meet the foot point.
  constexpr int A = 84;
  // What does not divide evenly is given to blit as an offset. At a scale of 3, for instance, a
  // foot at 100 would give an origin of 33 and an offset of 1, and 33 * 3 + 1 is 100 again.
  constexpr int OX = HERO_FOOT_X % ART_SCALE, OY = HERO_FOOT_Y % ART_SCALE;
  Sprite s(A, A);
  s.set_origin((HERO_FOOT_X - OX) / ART_SCALE, (HERO_FOOT_Y - OY) / ART_SCALE);
  draw_figure(JOBS[job - 1], f, 1.0, s);
  s.blit(out, ART_SCALE, OX, OY);
  return true;
}

bool draw_teacher_frame(int role, const ClipFrame& f, Pixmap& out, std::string& error) {
  if (role < 1) {
    error = "no teacher role " + std::to_string(role);
    return false;
  }
  // Teachers have fewer clips than jobs. Others are refused here, although pose_for could pose
  // them.
  if (f.clip != "stand" && f.clip != "attack" && f.clip != "move") {
    error = "no teacher clip \"" + f.clip + "\"";
    return false;
  }
  constexpr int A = TEACHER_FRAME / ART_SCALE;  // 33
  constexpr int OX = (TEACHER_FRAME / 2) % ART_SCALE, OY = TEACHER_FRAME % ART_SCALE;
  Sprite s(A, A);
  // The foot point is the middle of the bottom edge, so the figure stands on the lower border of
  // its frame.
  s.set_origin((TEACHER_FRAME / 2 - OX) / ART_SCALE, (TEACHER_FRAME - OY) / ART_SCALE);
  Look L = teacher_look(role);
  // Teachers are drawn at 0.86 of a hero's size so that they fit the smaller canvas. L is a local
  // copy that stays alive for the whole call, as the rig only refers to it.
  draw_figure(L, f, 0.86, s);
  s.blit(out, ART_SCALE, OX, OY);
  return true;
}

}  // namespace artgen

#include "Tavern.hpp"

#include <algorithm>
#include <cmath>

#include "Palette.hpp"
#include "Sprite.hpp"
#include "base/Rng.hpp"

namespace artgen {

namespace {

const Ramp& R(const char* n) { return ramp(n); }

// Painting at half resolution: every art pixel is a 2 x 2 block.
struct Board {
  Pixmap& out;
  int w() const { return out.width() / 2; }
  int h() const { return out.height() / 2; }
  void set(int x, int y, Rgba c) { out.fill_rect(x * 2, y * 2, 2, 2, c); }
  void rect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) set(i, j, c);
  }
};

const char* const BOTTLES[] = {"wine", "forest", "straw", "teal", "red", "plum", "ice", "orange", "blue"};

// The back wall at night: dark boards, a ceiling beam, two windows on the
// dark and a panelled wainscot the counter stands before.
void wall(Pixmap& out) {
  Board b{out};
  const Ramp& boards = R("brown");
  const Ramp& beam = R("wood");
  tovel::Rng rng(771);
  const int plank = 14;
  for (int x = 0; x < b.w(); ++x) {
    const int column = x / plank;
    const int tone = column % 3 == 1 ? 1 : 0;
    for (int y = 0; y < b.h(); ++y) {
      Rgba c = boards[tone];
      if (x % plank == 0) c = ink();
      else if (x % plank == 1) c = boards[tone + 1];
      // A knot or a grain stroke now and then.
      if ((x * 7 + y * 3 + column * 11) % 53 == 0) c = boards[std::min(3, tone + 1)];
      b.set(x, y, c);
    }
  }
  // Ceiling beam and the lamp rail under it.
  b.rect(0, 0, b.w(), 12, beam[0]);
  b.rect(0, 10, b.w(), 2, beam[1]);
  b.rect(0, 12, b.w(), 1, ink());
  for (int x = 6; x < b.w(); x += 40) b.rect(x, 3, 3, 3, beam[2]);  // peg heads
  // Windows: the night outside, a crossbar and a sill.
  const Ramp& night = R("navy");
  for (int wx : {22, 318}) {
    const int wy = 34, ww = 40, wh = 52;
    b.rect(wx - 3, wy - 3, ww + 6, wh + 6, beam[0]);
    b.rect(wx - 2, wy - 2, ww + 4, wh + 4, beam[1]);
    for (int y = 0; y < wh; ++y)
      for (int x = 0; x < ww; ++x) {
        Rgba c = y < wh / 2 ? night[0] : night[1];
        if (bayer(x, y) < static_cast<double>(y) / wh * 0.5) c = night[1];
        b.set(wx + x, wy + y, c);
      }
    for (int i = 0; i < 5; ++i) b.set(wx + rng.randi_range(2, ww - 3), wy + rng.randi_range(2, wh / 2), night[3]);
    b.rect(wx + ww / 2 - 1, wy, 2, wh, beam[1]);
    b.rect(wx, wy + wh / 2 - 1, ww, 2, beam[1]);
    b.rect(wx - 5, wy + wh + 2, ww + 10, 3, beam[2]);
    b.rect(wx - 5, wy + wh + 5, ww + 10, 1, ink());
  }
  // The wainscot: a rail and framed panels.
  const int top = 236;
  b.rect(0, top, b.w(), b.h() - top, boards[0]);
  b.rect(0, top, b.w(), 3, beam[2]);
  b.rect(0, top + 3, b.w(), 1, ink());
  for (int x = 6; x + 30 < b.w(); x += 36) {
    b.rect(x, top + 12, 30, 60, ink());
    b.rect(x + 1, top + 13, 28, 58, boards[1]);
    b.rect(x + 3, top + 15, 24, 54, boards[0]);
  }
  // Dark toward the floor, where the lamps do not reach.
  for (int y = 0; y < b.h(); ++y)
    for (int x = 0; x < b.w(); ++x) {
      const double t = std::clamp((y - 250.0) / 70.0, 0.0, 1.0);
      if (t > 0 && bayer(x, y) < t * 0.6) b.set(x, y, ink());
    }
}

// The bar counter of a tavern level: shelves of bottles behind a counter;
// higher levels hold more shelves and bottles, a brass rail, gilt trims
// and a chalk board.
void counter(Pixmap& out, int level) {
  Board b{out};
  const Ramp& wood = R("wood");
  const Ramp& dark = R("brown");
  const Ramp& brass = R("gilt");
  const int W = b.w(), H = b.h();
  // The cabinet.
  const int shelves = std::clamp(2 + (level - 1) / 3, 2, 5);
  const int cab_x = 10, cab_w = W - 20, cab_top = 4, cab_bottom = 108;
  b.rect(cab_x, cab_top, cab_w, cab_bottom - cab_top, ink());
  b.rect(cab_x + 1, cab_top + 1, cab_w - 2, cab_bottom - cab_top - 2, wood[1]);
  b.rect(cab_x + 4, cab_top + 6, cab_w - 8, cab_bottom - cab_top - 8, dark[0]);
  // A cornice, gilt from level 7.
  const Ramp& trim = level >= 7 ? brass : wood;
  b.rect(cab_x - 4, cab_top, cab_w + 8, 5, trim[2]);
  b.rect(cab_x - 4, cab_top + 5, cab_w + 8, 1, ink());
  tovel::Rng rng(900 + static_cast<uint64_t>(level));
  const int inner_top = cab_top + 8, inner_bottom = cab_bottom - 4;
  const int step = (inner_bottom - inner_top) / shelves;
  const int per_shelf = std::min(6 + level * 2, 24);
  for (int s = 0; s < shelves; ++s) {
    const int floor_y = inner_top + step * (s + 1) - 2;
    b.rect(cab_x + 4, floor_y, cab_w - 8, 2, wood[2]);
    b.rect(cab_x + 4, floor_y + 2, cab_w - 8, 1, ink());
    // Bottles standing on the shelf, evenly spread with a little play.
    const int room = cab_w - 16;
    for (int i = 0; i < per_shelf; ++i) {
      const int bx = cab_x + 9 + room * i / per_shelf + rng.randi_range(0, 1);
      const int tall = rng.randi_range(step / 2, step - 5);
      const Ramp& glass = R(BOTTLES[rng.randi_range(0, 8)]);
      const bool mug = rng.randi_range(0, 5) == 0;
      if (mug) {
        b.rect(bx, floor_y - 6, 5, 6, ink());
        b.rect(bx + 1, floor_y - 5, 3, 5, wood[2]);
        b.set(bx + 5, floor_y - 4, ink());
        continue;
      }
      // A round-shouldered bottle: body, neck and cork.
      const int body = std::max(4, tall - 5);
      b.rect(bx - 1, floor_y - body, 7, body, ink());
      b.rect(bx, floor_y - body + 1, 5, body - 1, glass[1]);
      b.rect(bx, floor_y - body + 1, 1, body - 2, glass[2]);
      b.rect(bx + 4, floor_y - body + 1, 1, body - 1, glass[0]);
      b.rect(bx + 1, floor_y - tall, 3, tall - body + 1, ink());
      b.rect(bx + 2, floor_y - tall + 1, 1, tall - body, glass[2]);
      b.set(bx + 2, floor_y - tall, brass[1]);
      // A paper label on some.
      if (rng.randi_range(0, 2) == 0 && body > 8) b.rect(bx + 1, floor_y - body / 2 - 1, 3, 3, R("linen")[2]);
    }
  }
  // The counter: a thick top, boarded front, a foot rail from level 4.
  const int top = 112;
  b.rect(0, top, W, 6, wood[3]);
  b.rect(0, top + 4, W, 2, wood[2]);
  b.rect(0, top + 6, W, 1, ink());
  for (int x = 0; x < W; ++x)
    for (int y = top + 7; y < H; ++y) {
      Rgba c = (x / 18) % 2 ? wood[1] : wood[0];
      if (x % 18 == 0) c = ink();
      if (y >= H - 3) c = dark[0];
      b.set(x, y, c);
    }
  if (level >= 4) {
    b.rect(0, H - 12, W, 2, brass[2]);
    b.rect(0, H - 10, W, 1, brass[0]);
  }
  if (level >= 2) {
    // Dark panels on the front.
    for (int x = 12; x + 40 < W; x += 54) {
      b.rect(x, top + 12, 40, 18, ink());
      b.rect(x + 1, top + 13, 38, 16, dark[1]);
    }
  }
  if (level >= 3) {
    // A chalk board hung on the cabinet's side.
    b.rect(W - 36, 20, 24, 30, wood[2]);
    b.rect(W - 35, 21, 22, 28, R("black")[1]);
    for (int i = 0; i < 4; ++i) b.rect(W - 32, 26 + i * 6, 8 + (i * 5) % 9, 1, R("bone")[2]);
  }
}

// The hanging sign: two chains and a board with a full mug.
void sign(Pixmap& out) {
  Sprite s(out.width() / 2, out.height() / 2);
  const double w = s.width(), h = s.height();
  s.line(P{10, 0}, P{10, 12}, R("iron")[1]);
  s.line(P{w - 11, 0}, P{w - 11, 12}, R("iron")[1]);
  s.rect(P{3, 12}, P{w - 4, h - 4}, R("wood"));
  s.rect(P{6, 15}, P{w - 7, h - 7}, R("brown"), SHADE);
  // The mug.
  const double cx = w / 2, cy = h / 2 + 5;
  s.rect(P{cx - 7, cy - 8}, P{cx + 5, cy + 8}, R("straw"));
  s.rect(P{cx - 7, cy - 11}, P{cx + 5, cy - 6}, R("white"));
  s.capsule(P{cx + 7, cy - 3}, P{cx + 7, cy + 4}, 2.5, 2.5, R("straw"));
  s.finish();
  s.blit(out, 2, 0, 0);
}

// The tavern cat, sitting; frame 1 lifts its head and swings the tail.
void cat(Pixmap& out, int frame) {
  Sprite s(out.width() / 2, out.height() / 2);
  const Ramp& fur = R("ginger");
  const double w = s.width(), h = s.height();
  const double lift = frame ? 1.5 : 0;
  s.ellipse(P{w / 2, h - 10}, 10, 9, fur);  // body
  s.ellipse(P{w / 2 + 1, h - 4}, 9, 3.5, fur);  // haunches
  const double tail = frame ? -1 : 1;
  s.capsule(P{w / 2 + 8, h - 4}, P{w / 2 + 13, h - 12 + tail * 3}, 2, 1.5, fur);
  const P head{w / 2 - 2, h - 22 - lift};
  s.ellipse(head, 7, 6, fur);
  s.polygon({head + P{-7, -2}, head + P{-6, -10}, head + P{-2, -5}}, fur);
  s.polygon({head + P{7, -2}, head + P{6, -10}, head + P{2, -5}}, fur);
  s.finish();
  const Rgba eye = R("slime")[3];
  s.set(static_cast<int>(head.x - 3), static_cast<int>(head.y), eye);
  s.set(static_cast<int>(head.x + 2), static_cast<int>(head.y), eye);
  s.set(static_cast<int>(head.x), static_cast<int>(head.y + 2), palette().at("rose"));
  s.blit(out, 2, 0, 0);
}

// A ceiling lamp on its cord: dark glass when off, glowing when on.
void lamp(Pixmap& out, bool on) {
  Sprite s(out.width() / 2, out.height() / 2);
  const double w = s.width(), h = s.height();
  const double cx = (w - 1) / 2;
  s.line(P{cx, 0}, P{cx, h * 0.35}, R("iron")[0]);
  s.rect(P{cx - 3, h * 0.35}, P{cx + 3, h * 0.45}, R("iron"));
  s.polygon({P{cx - 3, h * 0.45}, P{cx + 3, h * 0.45}, P{w - 1, h - 3}, P{0, h - 3}}, R("gilt"));
  s.ellipse(P{cx, h - 3}, w / 2 - 1.5, 2.2, on ? R("straw") : R("black"), on ? FLAT_LIGHT : (SHADE | LINE));
  s.finish();
  s.blit(out, 2, 0, 0);
}

// A soft cone of light, white so the lamp's colour tints it; drawn additively,
// its bands step down in whole tones.
void beam(Pixmap& out) {
  const int w = out.width(), h = out.height();
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2) {
      const double t = static_cast<double>(y) / h;
      const double half = 10 + t * (w / 2.0 - 12);
      const double u = std::abs(x + 1 - w / 2.0) / half;
      if (u >= 1) continue;
      double a = (1 - u * u) * (1 - t * 0.85) * 0.42;
      a = std::floor(a * 8) / 8;
      if (a <= 0) continue;
      if (bayer(x / 2, y / 2) > 0.5 + a) continue;
      const auto v = static_cast<uint8_t>(std::lround(a * 255));
      out.fill_rect(x, y, 2, 2, Rgba{v, v, v, 255});
    }
}

// The record player's speaker: a cabinet and a brass horn.
void speaker(Pixmap& out) {
  Sprite s(out.width() / 2, out.height() / 2);
  const double w = s.width(), h = s.height();
  s.rect(P{3, h - 11}, P{w - 4, h - 1}, R("wood"));
  s.rect(P{6, h - 14}, P{w - 7, h - 11}, R("brown"));
  s.capsule(P{w / 2, h - 14}, P{w / 2 + 3, h - 22}, 1.5, 1.5, R("gilt"));
  s.polygon({P{w / 2 + 2, h - 20}, P{w - 2, 2}, P{4, 6}}, R("gilt"));
  s.ellipse(P{(w + 2) / 2, 5}, (w - 6) / 2, 3.5, R("bronze"), SHADE);
  s.finish();
  s.blit(out, 2, 0, 0);
}

}  // namespace

bool draw_tavern(const std::string& piece, int level, Pixmap& out, std::string& error) {
  if (piece == "wall") return wall(out), true;
  if (piece == "counter") return counter(out, std::clamp(level, 1, 10)), true;
  if (piece == "sign") return sign(out), true;
  if (piece == "cat") return cat(out, level), true;
  if (piece == "lamp") return lamp(out, level > 0), true;
  if (piece == "beam") return beam(out), true;
  if (piece == "speaker") return speaker(out), true;
  error = "parameter piece: unknown tavern piece \"" + piece + "\"";
  return false;
}

}  // namespace artgen

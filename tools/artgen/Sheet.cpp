/*
 * Paints the cast and the drawing recipes onto large contact sheets and writes them as PNGs into
 * one directory. Jobs, teachers, enemies and items come from the passed cast, found by key or by
 * the table row in `where`, while tavern pieces, portraits and icons call their drawing functions
 * directly. Each block lays down a background, draws the pictures over it and hands the sheet to
 * save. The first failure ends the run with its message in `error`, and sheets saved before it
 * stay on disk.
 */
#include "Sheet.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include "Figures.hpp"
#include "Icons.hpp"
#include "Monsters.hpp"
#include "Palette.hpp"
#include "Portraits.hpp"
#include "Tavern.hpp"
#include "base/Rng.hpp"

namespace artgen {

namespace {

Rgba bg() { return palette().at("sand"); }
// Callers pass column plus row to get a checkerboard. Even cells share the sheet's own background
// colour, so only odd ones stand out from empty space.
Rgba cell_bg(int i) { return i % 2 ? palette().at("parchment") : palette().at("sand"); }

// Each source pixel becomes a k by k block, with no interpolation, so the edges stay hard.
Pixmap upscale(const Pixmap& src, int k) {
  Pixmap out(src.width() * k, src.height() * k);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) out.fill_rect(x * k, y * k, k, k, src.get(x, y));
  return out;
}

// One sheet gives two files: "art_sheet_jobs" becomes art_sheet_jobs_1x.png and
// art_sheet_jobs_2x.png. If the second fails, the first is already written.
bool save(const Pixmap& img, const std::string& dir, const std::string& name, std::string& error) {
  for (int k : {1, 2}) {
    Pixmap out = k == 1 ? img : upscale(img, k);
    if (!out.save_png((std::filesystem::path(dir) / (name + "_" + std::to_string(k) + "x.png")).string(), error))
      return false;
  }
  return true;
}

// Replaces `out` with a pixmap of the image's own size, which is why callers can pass a 1 by 1
// placeholder.
bool draw(const CastImage& c, Pixmap& out, std::string& error) {
  out = Pixmap(c.w, c.h);
  return c.draw(out, error);
}

// A crop of `src` into `dst` at (x, y).
void crop(const Pixmap& src, int sx, int sy, int w, int h, Pixmap& dst, int x, int y) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Fully transparent pixels are skipped so the cell colour already painted in `dst` shows
      // through. Other pixels overwrite it without blending.
      Rgba c = src.get(sx + i, sy + j);
      if (c.a) dst.set(x + i, y + j, c);
    }
}

}  // namespace

bool write_sheets(const std::vector<CastImage>& cast, const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot make " + dir + ": " + ec.message();
    return false;
  }
  // The map holds pointers into `cast`, which must stay unchanged while the sheets are drawn. If
  // two images share a key, the later one wins.
  std::map<std::string, const CastImage*> by_key;
  for (const CastImage& c : cast) by_key[c.key] = &c;

  // Figures: one row per job, its clips left to right; teachers below.
  {
    // A 156 by 138 window is cut from each frame so that the foot point lands at (72, 126) in its
    // cell, leaving 12 rows below the feet.
    const int cw = 156, ch = 138, sx = HERO_FOOT_X - 72, sy = HERO_FOOT_Y - 126;
    std::vector<std::vector<const CastImage*>> rows;
    for (int job = 1; job <= JOB_COUNT; ++job) {
      std::vector<const CastImage*> row;
      for (const char* clip : JOB_CLIPS)
        for (int i = 1; i <= 39; ++i) {
          // Frames are numbered from 1 and the first missing number ends the clip, so a frame
          // after a gap is not shown.
          auto it = by_key.find("role" + std::to_string(job) + "_" + clip + "_" + std::to_string(i));
          if (it == by_key.end()) break;
          row.push_back(it->second);
        }
      if (auto it = by_key.find("role" + std::to_string(job) + "_sleep_1"); it != by_key.end()) row.push_back(it->second);
      // A job without frames still gets its empty row, which keeps job n on row n - 1.
      rows.push_back(row);
    }
    // The longest row sets the sheet's width, and shorter rows end in plain background.
    size_t cols = 0;
    for (auto& r : rows) cols = std::max(cols, r.size());
    Pixmap sheet(static_cast<int>(cols) * cw, static_cast<int>(rows.size()) * ch);
    sheet.fill_rect(0, 0, sheet.width(), sheet.height(), bg());
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        Pixmap img(1, 1);
        if (!draw(*rows[r][c], img, error)) return false;
        const int x = static_cast<int>(c) * cw, y = static_cast<int>(r) * ch;
        sheet.fill_rect(x, y, cw, ch, cell_bg(static_cast<int>(r + c)));
        crop(img, sx, sy, cw, ch, sheet, x, y);
      }
    if (!save(sheet, dir, "art_sheet_jobs", error)) return false;

    // Teachers: stand, attack and move of every role.
    std::vector<std::vector<const CastImage*>> trows;
    // Unlike the jobs, the first role with no frames at all ends the list, so roles must be
    // numbered without gaps.
    for (int role = 1; role <= 100; ++role) {
      std::vector<const CastImage*> row;
      for (const char* clip : {"stand", "attack", "move"})
        for (int i = 1; i <= 39; ++i) {
          auto it = by_key.find("teacher" + std::to_string(role) + "_" + clip + "_" + std::to_string(i));
          if (it == by_key.end()) break;
          row.push_back(it->second);
        }
      if (row.empty()) break;
      trows.push_back(row);
    }
    // With no teachers in the cast this sheet is not written, and that is not an error.
    if (!trows.empty()) {
      size_t tc = 0;
      for (auto& r : trows) tc = std::max(tc, r.size());
      Pixmap ts(static_cast<int>(tc) * TEACHER_FRAME, static_cast<int>(trows.size()) * TEACHER_FRAME);
      ts.fill_rect(0, 0, ts.width(), ts.height(), bg());
      for (size_t r = 0; r < trows.size(); ++r)
        for (size_t c = 0; c < trows[r].size(); ++c) {
          Pixmap img(1, 1);
          if (!draw(*trows[r][c], img, error)) return false;
          ts.fill_rect(static_cast<int>(c) * TEACHER_FRAME, static_cast<int>(r) * TEACHER_FRAME, TEACHER_FRAME,
                       TEACHER_FRAME, cell_bg(static_cast<int>(r + c)));
          ts.blend(img, static_cast<int>(c) * TEACHER_FRAME, static_cast<int>(r) * TEACHER_FRAME);
        }
      if (!save(ts, dir, "art_sheet_teachers", error)) return false;
    }
  }

  // Enemies: the first frame of each, eight to a row (a row per tier).
  {
    std::vector<std::vector<const CastImage*>> frames(ENEMY_COUNT);
    // rfind with position 0 is a starts-with test: only images whose `where` begins with this
    // table's name are enemy frames.
    for (const CastImage& c : cast)
      if (c.where.rfind("4_BOSS配置表_Table row ", 0) == 0) {
        // atoi reads the digits after the prefix and stops at the first other character. Text
        // without a number gives 0, which the range check below rejects.
        int id = std::atoi(c.where.c_str() + std::string("4_BOSS配置表_Table row ").size());
        if (id >= 1 && id <= ENEMY_COUNT) frames[static_cast<size_t>(id - 1)].push_back(&c);
      }
    // Cells fit the largest first frame. A width still at 0 means the cast has no enemies, and
    // both enemy sheets are skipped.
    int cw = 0, ch = 0;
    for (auto& f : frames)
      if (!f.empty()) cw = std::max(cw, f[0]->w), ch = std::max(ch, f[0]->h);
    if (cw > 0) {
      cw += 8, ch += 8;
      Pixmap sheet(8 * cw, (ENEMY_COUNT / 8) * ch);
      sheet.fill_rect(0, 0, sheet.width(), sheet.height(), bg());
      for (int id = 1; id <= ENEMY_COUNT; ++id) {
        auto& f = frames[static_cast<size_t>(id - 1)];
        // A missing enemy leaves its cell blank and the others keep their places: id 9 is always
        // column 0 of row 1.
        if (f.empty()) continue;
        Pixmap img(1, 1);
        if (!draw(*f[0], img, error)) return false;
        const int x = ((id - 1) % 8) * cw, y = ((id - 1) / 8) * ch;
        sheet.fill_rect(x, y, cw, ch, cell_bg((id - 1) % 8 + (id - 1) / 8));
        // Centred across the cell and standing 4 pixels above its bottom, so enemies of different
        // heights share a ground line.
        sheet.blend(img, x + (cw - img.width()) / 2, y + ch - 4 - img.height());
      }
      if (!save(sheet, dir, "art_sheet_enemies", error)) return false;
      // Every frame of the first tier's plans, to see them move.
      Pixmap loop(4 * cw, 8 * ch);
      loop.fill_rect(0, 0, loop.width(), loop.height(), bg());
      // One row per enemy, cut off at four frames because the sheet is four cells wide.
      for (int id = 1; id <= 8; ++id)
        for (size_t i = 0; i < frames[static_cast<size_t>(id - 1)].size() && i < 4; ++i) {
          Pixmap img(1, 1);
          if (!draw(*frames[static_cast<size_t>(id - 1)][i], img, error)) return false;
          const int x = static_cast<int>(i) * cw, y = (id - 1) * ch;
          loop.fill_rect(x, y, cw, ch, cell_bg(static_cast<int>(i) + id));
          loop.blend(img, x + (cw - img.width()) / 2, y + ch - 4 - img.height());
        }
      if (!save(loop, dir, "art_sheet_enemy_frames", error)) return false;
    }
  }

  // The battle stage at its real size: a party of four before a floor of
  // foes, as a phone shows the 750-wide canvas.
  {
    Pixmap stage(750, 520);
    const Ramp& sky = ramp("navy");
    for (int y = 0; y < stage.height(); ++y)
      for (int x = 0; x < stage.width(); ++x) {
        // Flat bands for sky and ground, then floorboards 60 wide and 14 high that alternate
        // between wood tones 1 and 2. At (130, 430) the sum is 2 + 30 = 32, which is even, so tone
        // 1.
        Rgba c = y < 160 ? sky[0] : y < 300 ? sky[1] : y < 400 ? ramp("forest")[1] : ramp("wood")[(x / 60 + y / 14) % 2 + 1];
        // The darkest wood tone marks the seams, the first at y = 406.
        if (y >= 400 && y % 14 == 0) c = ramp("wood")[0];
        stage.set(x, y, c);
      }
    const int foot = 420;
    const int party[4][3] = {{10, 0, 0}, {6, 1, 3}, {5, 2, 3}, {13, 6, 1}};  // job, clip, frame
    const char* clips[] = {"stand", "attack", "move", "skill", "win", "die", "skill2"};
    for (int i = 0; i < 4; ++i) {
      // The frame column counts from 0 and the keys from 1, so {6, 1, 3} looks up
      // "role6_attack_4". A key not in the cast leaves that place empty.
      const std::string key = "role" + std::to_string(party[i][0]) + "_" + clips[party[i][1]] + "_" + std::to_string(party[i][2] + 1);
      auto it = by_key.find(key);
      if (it == by_key.end()) continue;
      Pixmap img(1, 1);
      if (!draw(*it->second, img, error)) return false;
      // Subtracting the foot point puts the feet, not the picture's corner, at x = 70, 155, 240
      // and 325 on the ground line.
      stage.blend(img, 70 + i * 85 - HERO_FOOT_X, foot - HERO_FOOT_Y);
    }
    const int foes[] = {1, 12, 23, 8};
    int x = 440;
    for (int id : foes) {
      // Foes are drawn afresh instead of being looked up in the cast, so the pixmap must first be
      // given the size from their look.
      EnemyLook look = enemy_look(id);
      Pixmap img(look.w, look.h);
      if (!draw_enemy_frame(id, 0, 4, img, error)) return false;
      stage.blend(img, x, foot - look.h);
      // Advancing by half the width plus 30 lets wide foes overlap: one 100 wide moves x by 80,
      // and the next covers its last 20 columns.
      x += look.w / 2 + 30;
    }
    if (!save(stage, dir, "art_sheet_stage", error)) return false;
  }

  // The tavern room as the game lays it out (levels 1, 5 and 10, three
  // lamps lit in colour, their beams added, two guests and the cat), then
  // the room's pieces at twice their size.
  {
    // Sizes `out` before drawing, so the width and height given here must suit the named piece.
    auto piece = [&](const std::string& name, int level, int w, int h, Pixmap& out) {
      out = Pixmap(w, h);
      return draw_tavern(name, level, out, error);
    };
    const int levels[] = {1, 5, 10};
    // Three rooms of 750 by 640 side by side, with a strip of 180 rows beneath for the enlarged
    // pieces.
    Pixmap sheet(3 * 750, 640 + 180);
    sheet.fill_rect(0, 0, sheet.width(), sheet.height(), bg());
    Pixmap wall(1, 1), counter(1, 1), sign(1, 1), cat(1, 1), lamp(1, 1), beam(1, 1), speaker(1, 1);
    if (!piece("wall", 1, 750, 640, wall) || !piece("sign", 1, 104, 96, sign) || !piece("cat", 0, 64, 68, cat) ||
        !piece("lamp", 1, 36, 58, lamp) || !piece("beam", 1, 296, 582, beam) || !piece("speaker", 1, 64, 80, speaker))
      return false;
    const Rgba tints[] = {ramp("red")[3], ramp("teal")[3], ramp("straw")[3]};
    for (int r = 0; r < 3; ++r) {
      const int ox = r * 750;
      // The counter is the one piece redrawn for each level; the others are drawn once and reused
      // in all three rooms.
      if (!piece("counter", levels[r], 596, 320, counter)) return false;
      // The order sets what covers what: wall, counter, props, guests, then lamps and their light
      // over everything.
      sheet.blend(wall, ox, 0);
      sheet.blend(counter, ox + 77, 314);
      sheet.blend(sign, ox + 448, 538);
      sheet.blend(speaker, ox + 608, 460);
      sheet.blend(cat, ox + 345, 510);
      const int guests[] = {3, 12};
      for (int g = 0; g < 2; ++g) {
        auto it = by_key.find("role" + std::to_string(guests[g]) + "_stand_1");
        if (it == by_key.end()) continue;
        Pixmap img(1, 1);
        if (!draw(*it->second, img, error)) return false;
        sheet.blend(img, ox + 160 + g * 330 - HERO_FOOT_X, 633 - HERO_FOOT_Y);
      }
      for (int l = 0; l < 3; ++l) {
        // Lamps hang at 190, 375 and 560 in each room. Their 296-wide beams are spaced 185 apart,
        // so neighbours overlap and their colours mix there.
        const int cx = ox + 190 + l * 185;
        sheet.blend(lamp, cx - 18, 35);
        // Beams add up, as the game draws them.
        for (int j = 0; j < beam.height(); ++j)
          for (int i = 0; i < beam.width(); ++i) {
            const Rgba b = beam.get(i, j);
            // A beam pixel's alpha only decides whether it counts at all; its strength lies in its
            // colour.
            if (!b.a || !sheet.inside(cx - 148 + i, 66 + j)) continue;
            Rgba d = sheet.get(cx - 148 + i, 66 + j);
            auto add = [](uint8_t dc, uint8_t bc, uint8_t tc) {
              // The beam is scaled by the tint, added and capped: 200 + 100 * 128 / 255 gives 250,
              // while starting from 230 it would reach 280 and stops at 255. The sum is an int, so
              // it cannot wrap before the cap.
              return static_cast<uint8_t>(std::min(255, dc + bc * tc / 255));
            };
            sheet.set(cx - 148 + i, 66 + j, Rgba{add(d.r, b.r, tints[l].r), add(d.g, b.g, tints[l].g),
                                                 add(d.b, b.b, tints[l].b), 255});
          }
      }
    }
    int x = 20;
    Pixmap off(1, 1), cat1(1, 1);
    if (!piece("lamp", 0, 36, 58, off) || !piece("cat", 1, 64, 68, cat1)) return false;
    for (const Pixmap* p : {&sign, &cat, &cat1, &off, &lamp, &speaker}) {
      Pixmap big = upscale(*p, 2);
      // Centres the piece in the 170 rows from y = 650: the lamp, 116 high when doubled, starts at
      // 677.
      sheet.blend(big, x, 650 + (170 - big.height()) / 2);
      x += big.width() + 24;
    }
    if (!save(sheet, dir, "art_sheet_tavern", error)) return false;
  }

  // Portraits: random members built from the layers, then whole portraits.
  {
    const int P = PORTRAIT_SIZE + 8;
    Pixmap sheet(8 * P, 4 * P);
    sheet.fill_rect(0, 0, sheet.width(), sheet.height(), bg());
    // The fixed seed repeats the same members on each run. Adding or removing a roll changes all
    // the members after it.
    tovel::Rng rng(2024);
    for (int i = 0; i < 24; ++i) {
      const bool woman = i % 2 == 1;
      // Layers are blended in array order, from back to front. A braced list is evaluated left to
      // right, so the rolls also happen in this order.
      const std::string layers[4] = {
          woman ? "hair_women_" + std::to_string(rng.randi_range(1, 14)) : "clother_7",
          "face_" + std::to_string(rng.randi_range(1, 24)), "hair_" + std::to_string(rng.randi_range(1, 20)),
          i % 3 == 0 ? "clother_7" : "clother_" + std::to_string(rng.randi_range(1, 10))};
      const int x = (i % 8) * P + 4, y = (i / 8) * P + 4;
      sheet.fill_rect(x - 4, y - 4, P, P, cell_bg(i));
      for (const std::string& key : layers) {
        Pixmap part(PORTRAIT_SIZE, PORTRAIT_SIZE);
        // Splits at the last underscore because a family may contain one: "hair_women_14" gives
        // "hair_women" and 14.
        std::string family = key.substr(0, key.rfind('_'));
        if (!draw_layer(family, std::atoi(key.c_str() + key.rfind('_') + 1), part, error)) return false;
        sheet.blend(part, x, y);
      }
    }
    for (int i = 0; i < 8; ++i) {
      Pixmap part(PORTRAIT_SIZE, PORTRAIT_SIZE);
      // The bottom row holds portraits 1 to 4, then the dressed portraits of teachers 1 to 4.
      if (!(i < 4 ? draw_portrait(i + 1, part, error)
                  : draw_dressed_portrait(teacher_portrait_look(i - 3), i - 3, part, error)))
        return false;
      const int x = i * P + 4, y = 3 * P + 4;
      sheet.fill_rect(x - 4, y - 4, P, P, cell_bg(i + 1));
      sheet.blend(part, x, y);
    }
    if (!save(sheet, dir, "art_sheet_portraits", error)) return false;
  }

  // Icons: a row per family, numbers 1..8, each over a frame of rising rank.
  {
    int families = 0;
    // The family list ends with a null pointer, so it is walked once to count the rows before the
    // sheet can be sized.
    for (const char* const* f = icon_families(); *f; ++f) ++families;
    const int S = ICON_SIZE + 12;
    // Icons use columns 1 to 8 and leave column 0 plain. The two extra rows are for runes and
    // ranks.
    Pixmap sheet(9 * S, (families + 2) * S);
    sheet.fill_rect(0, 0, sheet.width(), sheet.height(), bg());
    static const char* ranks[] = {"grey", "green", "blue", "purple", "gilt", "orange", "red", "ice"};
    int row = 0;
    for (const char* const* f = icon_families(); *f; ++f, ++row)
      for (int n = 1; n <= 8; ++n) {
        const int x = n * S, y = row * S;
        sheet.fill_rect(x + 2, y + 2, S - 4, S - 4, ramp(ranks[n - 1])[1]);
        // The black square leaves a 3-pixel border of the rank colour and reaches 1 pixel past the
        // icon on each side.
        sheet.fill_rect(x + 5, y + 5, S - 10, S - 10, ramp("black")[2]);
        Pixmap img(ICON_SIZE, ICON_SIZE);
        if (!draw_icon(*f, n, img, error)) return false;
        sheet.blend(img, x + 6, y + 6);
      }
    for (int n = 1; n <= 8; ++n) {
      Pixmap rune(ICON_SIZE, ICON_SIZE), rank(RANK_SIZE, RANK_SIZE);
      // Samples spread over the numbering: runes 1, 12, 23 up to 78 and ranks 1, 4, 7 up to 22.
      // `row` has stopped just past the last family.
      if (!draw_rune(n * 11 - 10, rune, error) || !draw_rank(n * 3 - 2, rank, error)) return false;
      sheet.blend(rune, n * S + 6, row * S + 6);
      sheet.blend(rank, n * S + 18, (row + 1) * S + 18);
    }
    if (!save(sheet, dir, "art_sheet_icons", error)) return false;

    // Every item picture the item table names, in table order, gear last.
    std::vector<const CastImage*> items, gear;
    // Item rows whose picture is not icon-sized are left out.
    for (const CastImage& c : cast)
      if (c.where.rfind("3_道具配置表_Table row ", 0) == 0 && c.w == ICON_SIZE) {
        static const char* const GEAR[] = {"jian", "dao", "gong", "zhang", "qiang", "head", "cloth",
                                           "shoe", "glove", "leg", "back", "ring", "neck"};
        // Dropping the number leaves the family to compare, so "ring_3" counts as gear through
        // "ring".
        const std::string stem = c.key.substr(0, c.key.rfind('_'));
        const bool worn = std::find(std::begin(GEAR), std::end(GEAR), stem) != std::end(GEAR);
        (worn ? gear : items).push_back(&c);
      }
    items.insert(items.end(), gear.begin(), gear.end());
    const int per_row = 16;
    // Rounds the row count up: 17 items need (17 + 15) / 16 = 2 rows.
    Pixmap all(per_row * S, static_cast<int>((items.size() + per_row - 1) / per_row) * S);
    all.fill_rect(0, 0, all.width(), all.height(), bg());
    for (size_t i = 0; i < items.size(); ++i) {
      const int x = static_cast<int>(i % per_row) * S, y = static_cast<int>(i / per_row) * S;
      all.fill_rect(x + 5, y + 5, S - 10, S - 10, ramp("black")[2]);
      Pixmap img(1, 1);
      if (!draw(*items[i], img, error)) return false;
      all.blend(img, x + 6, y + 6);
    }
    if (!save(all, dir, "art_sheet_items", error)) return false;
  }
  return true;
}

}  // namespace artgen

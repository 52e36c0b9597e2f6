// The cast the art build draws from the data: every key the shipped tables
// name exists, figures read apart, clips animate, and every frame keeps the
// pixel rules (closed ink outline, palette colours only, no stray pixels,
// one foot line per clip).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "Palette.hpp"
#include "base/BuildInfo.hpp"
#include "base/Value.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

// Parsing with exceptions off turns malformed text into a discarded value, which a test can check
// with is_discarded().
Value load_json(const fs::path& p) { return Value::parse(test::read_file(p), nullptr, false); }
fs::path source(const std::string& rel) { return fs::path(build_info::SOURCE_DIR) / rel; }
fs::path images() { return test::assets_dir() / "images"; }
fs::path tool() { return fs::path(TOVEL_TEST_BINARY_DIR) / "tools" / "artgen" / "artgen"; }

const Value& table_rows(const Value& tables, const char* name) { return get_array(get_object(tables, name), "rows"); }
// Columns count from 1 here and in the tests below, while the row's cells count from 0: column 17
// reads index 16.
int64_t cell(const Value& row, int col) { return as_int(get(row, static_cast<size_t>(col - 1))); }
// A cell that holds no text, such as a number, gives "", which callers can skip as no key.
std::string text_cell(const Value& row, int col) {
  const Value& v = get(row, static_cast<size_t>(col - 1));
  return v.is_string() ? v.get<std::string>() : "";
}

// Pixels lie row by row, w to a row. Reading outside the picture gives clear, so the rules below
// need no special case at the border: an opaque pixel in the first column has a clear neighbour on
// its left.
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAARRGGBB, alpha 0 = clear
  uint32_t at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[static_cast<size_t>(y) * w + x]; }
  bool opaque(int x, int y) const { return (at(x, y) >> 24) != 0; }
};

// A picture that can't be loaded comes back as 0 x 0, so tests assert w > 0 where they must tell a
// missing file from a real one.
Image load(const fs::path& p) {
  Image img;
  SDL_Surface* raw = IMG_Load(p.string().c_str());
  if (!raw) return img;
  // One fixed format, whatever the file uses, lets the copy below take a pixel as a single
  // 0xAARRGGBB number.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  img.w = s->w, img.h = s->h;
  img.px.resize(static_cast<size_t>(s->w) * s->h);
  // Copied by rows because a surface's pitch may be wider than w * 4 bytes; one big copy would
  // bring the padding along.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&img.px[static_cast<size_t>(y) * s->w], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_FreeSurface(s);
  // Clear pixels can still carry hidden colour values. Setting them to 0 keeps such values out of
  // the picture comparisons and colour sets, and lets a plain test for zero mean clear.
  for (uint32_t& c : img.px)
    if ((c >> 24) == 0) c = 0;
  return img;
}

// The art grid behind a frame: every 3 x 3 block one colour (else the
// frame was scaled with blur), sampled down to one pixel per block.
bool art_grid(const Image& img, int ox, int oy, Image& out) {
  // The offset skips a margin at the left and top, and the division drops a remainder at the right
  // and bottom: a picture 189 wide with offset 2 gives 187 / 3 = 62 columns. On a false return the
  // output is only partly filled.
  const int k = 3;
  out.w = (img.w - ox) / k, out.h = (img.h - oy) / k;
  out.px.assign(static_cast<size_t>(out.w) * out.h, 0);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      uint32_t c = img.at(ox + x * k, oy + y * k);
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i)
          if (img.at(ox + x * k + i, oy + y * k + j) != c) return false;
      out.px[static_cast<size_t>(y) * out.w + x] = c;
    }
  return true;
}

// Packed like Image pixels with full alpha, so r 0x12, g 0x34, b 0x56 becomes 0xff123456. A
// half-transparent pixel can't match an entry and so counts as outside the palette.
std::set<uint32_t> palette_set() {
  std::set<uint32_t> out;
  for (const auto& [name, c] : artgen::palette())
    out.insert(0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b);
  return out;
}

uint32_t ink() {
  artgen::Rgba c = artgen::ink();
  return 0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// Checks the pixel rules on one art grid; returns a complaint or "".
std::string pixel_rules(const Image& g, const std::set<uint32_t>& pal) {
  int opaque = 0, isolated = 0;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      if (!g.opaque(x, y)) continue;
      ++opaque;
      uint32_t c = g.at(x, y);
      if (!pal.count(c)) return "colour outside the palette at " + std::to_string(x) + "," + std::to_string(y);
      // Just the four direct neighbours decide what is outline; a pixel that touches the outside
      // at a corner may keep its fill colour.
      bool edge = !g.opaque(x - 1, y) || !g.opaque(x + 1, y) || !g.opaque(x, y - 1) || !g.opaque(x, y + 1);
      if (edge && c != ink()) return "open outline at " + std::to_string(x) + "," + std::to_string(y);
      // A pixel is stray when none of its eight neighbours has exactly its colour, so a diagonal
      // line of one colour passes.
      bool alone = true;
      for (int dy = -1; dy <= 1 && alone; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && g.at(x + dx, y + dy) == c) alone = false;
      if (alone) ++isolated;
    }
  // Without this an empty frame would pass, since 0 strays of 0 pixels break no limit.
  if (opaque == 0) return "empty frame";
  // Up to one percent may be stray: with 500 opaque pixels 5 pass and 6 fail.
  if (isolated * 100 > opaque) return std::to_string(isolated) + " stray pixels of " + std::to_string(opaque);
  return "";
}

struct Cast {
  Value tables = load_json(source("data/legacy_tables.json"));
  Value manifest = load_json(source("tools/artgen/manifest.json"));
};

// In the order of columns 1 to 7 of the animation table: CLIPS[col - 1] names the clip whose frame
// count stands in col.
const char* const CLIPS[] = {"stand", "attack", "skill", "skill2", "win", "die", "move"};

// Jobs count from 1, so job 1 is row 0. A count of 0 still means one frame, as a clip needs at
// least one picture.
int frames(const Value& tables, int job, int col) {
  return static_cast<int>(std::max<int64_t>(1, cell(table_rows(tables, "2_角色动画配置表_Table")[job - 1], col)));
}

// Job 3, "attack", frame 2 gives role3_attack_2; frames count from 1.
std::string frame_key(int job, const std::string& clip, int i) {
  return "role" + std::to_string(job) + "_" + clip + "_" + std::to_string(i);
}

TEST(CastArtTest, EveryKeyTheDataAndManifestNameIsDrawn) {
  Cast c;
  ASSERT_FALSE(c.tables.is_discarded());
  std::vector<std::string> keys;
  for (const Value& e : get_array(c.manifest, "images")) keys.push_back(get_text(e, "key"));
  const Value& anim = table_rows(c.tables, "2_角色动画配置表_Table");
  ASSERT_EQ(anim.size(), 24u);
  for (int job = 1; job <= 24; ++job) {
    for (int col = 1; col <= 7; ++col)
      for (int i = 1; i <= frames(c.tables, job, col); ++i) keys.push_back(frame_key(job, CLIPS[col - 1], i));
    // The seven columns read above hold no count for this clip, so one frame is asked for by name.
    keys.push_back(frame_key(job, "sleep", 1));
  }
  const Value& tanim = table_rows(c.tables, "2_教官动画配置表_Table");
  // These rows carry no number of their own; the position gives it, so row 0 is teacher1.
  for (size_t r = 0; r < tanim.size(); ++r) {
    const char* clips[] = {"stand", "attack", "move"};
    for (int col = 1; col <= 3; ++col)
      for (int64_t i = 1; i <= std::max<int64_t>(1, cell(tanim[r], col)); ++i)
        keys.push_back("teacher" + std::to_string(r + 1) + "_" + clips[col - 1] + "_" + std::to_string(i));
  }
  const Value& enemies = table_rows(c.tables, "4_BOSS配置表_Table");
  // 13 tiers of 8 body plans. The tests that step through this table by 8 rely on that layout.
  ASSERT_EQ(enemies.size(), 104u);
  for (const Value& row : enemies)
    for (int64_t i = 1; i <= std::max<int64_t>(1, cell(row, 3)); ++i) keys.push_back(text_cell(row, 17) + std::to_string(i));
  // Tables with the column that holds a picture key. A table with several such columns is listed
  // once for each of them.
  const std::pair<const char*, int> named[] = {{"3_道具配置表_Table", 8}, {"3_道具配置表_Table", 22},
                                               {"1_符文配置表_Table", 10}, {"2_教官配置表_Table", 21},
                                               {"2_特定角色表_Table", 45}, {"1_帮助配表_Table", 3},
                                               {"保存_角色表_Table", 77}, {"保存_角色表_Table", 78},
                                               {"保存_角色表_Table", 79}, {"保存_角色表_Table", 80}};
  // Both an empty cell and the text "0" stand for no picture.
  for (auto [table, col] : named)
    for (const Value& row : table_rows(c.tables, table))
      if (std::string k = text_cell(row, col); !k.empty() && k != "0") keys.push_back(k);
  // The keys follow from the number of rows, not from a cell, so a new row here needs a new rank
  // icon.
  for (size_t r = 1; r <= table_rows(c.tables, "2_战队配置表_Table").size(); ++r) keys.push_back("rankicon_" + std::to_string(r));
  keys.push_back("clother_7");
  for (int i = 1; i <= 20; ++i) keys.push_back("hair_" + std::to_string(i));
  for (int i = 1; i <= 24; ++i) keys.push_back("face_" + std::to_string(i));
  for (int i = 1; i <= 14; ++i) keys.push_back("hair_women_" + std::to_string(i));
  std::vector<std::string> missing;
  for (const std::string& k : keys)
    if (!fs::exists(images() / (k + ".png"))) missing.push_back(k);
  // The message is built only on failure, so front() is not reached while the list is empty.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

TEST(CastArtTest, EveryJobReadsApartAtFirstGlance) {
  std::vector<Image> stands;
  for (int job = 1; job <= 24; ++job) stands.push_back(load(images() / (frame_key(job, "stand", 1) + ".png")));
  for (int a = 0; a < 24; ++a)
    for (int b = a + 1; b < 24; ++b) {
      const Image &x = stands[static_cast<size_t>(a)], &y = stands[static_cast<size_t>(b)];
      // With equal sizes, index i is the same spot in both pictures, which the loop below depends
      // on.
      ASSERT_EQ(x.px.size(), y.px.size());
      std::set<uint32_t> cx(x.px.begin(), x.px.end()), cy(y.px.begin(), y.px.end());
      size_t opaque = 0, differ = 0;
      for (size_t i = 0; i < x.px.size(); ++i) {
        // Spots clear in both are left out, so the share is taken over the two figures together
        // and a wide empty margin can't water it down.
        if (!x.px[i] && !y.px[i]) continue;
        ++opaque;
        if (x.px[i] != y.px[i]) ++differ;
      }
      // Either a different set of colours is enough, or 15 percent of the joint area must differ:
      // 300 spots out of 2000. The sums are multiplied out to stay in whole numbers.
      EXPECT_TRUE(cx != cy || differ * 100 >= opaque * 15) << "jobs " << a + 1 << " and " << b + 1;
    }
}

TEST(CastArtTest, ClipsAnimateAndKeepTheirFootLine) {
  Cast c;
  for (int job = 1; job <= 24; ++job)
    for (int col = 1; col <= 7; ++col) {
      const std::string clip = CLIPS[col - 1];
      SCOPED_TRACE(frame_key(job, clip, 1));
      const int n = frames(c.tables, job, col);
      std::vector<Image> f;
      for (int i = 1; i <= n; ++i) f.push_back(load(images() / (frame_key(job, clip, i) + ".png")));
      // A frame is compared with the one just before it, so a clip may come back to an earlier
      // pose later on. A clip of one frame has nothing to compare.
      for (int i = 1; i < n; ++i) {
        EXPECT_EQ(f[static_cast<size_t>(i)].w, f[0].w);
        EXPECT_EQ(f[static_cast<size_t>(i)].h, f[0].h);
        EXPECT_NE(f[static_cast<size_t>(i)].px, f[static_cast<size_t>(i - 1)].px) << "frame " << i + 1;
      }
      // Standing, walking and striking keep a foot on the ground line.
      if (clip == "stand" || clip == "move" || clip == "attack")
        for (const Image& img : f) {
          // Searches upward from the bottom row and stops at the first row with an opaque pixel. A
          // blank frame keeps -1 and fails the check below.
          int lowest = -1;
          for (int y = img.h - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < img.w; ++x)
              if (img.opaque(x, y)) {
                lowest = y;
                break;
              }
          // Rows 161 to 167 pass, which leaves a little play for a moving foot.
          EXPECT_NEAR(lowest, 164, 3);
        }
    }
  for (const Value& row : table_rows(c.tables, "4_BOSS配置表_Table")) {
    const std::string prefix = text_cell(row, 17);
    SCOPED_TRACE(prefix);
    // Starts at 2 because frame 1 has no predecessor; an enemy with a count of 0 or 1 is skipped.
    for (int64_t i = 2; i <= cell(row, 3); ++i)
      EXPECT_NE(load(images() / (prefix + std::to_string(i) + ".png")).px,
                load(images() / (prefix + std::to_string(i - 1) + ".png")).px);
  }
}

TEST(CastArtTest, FramesKeepThePixelRules) {
  Cast c;
  const std::set<uint32_t> pal = palette_set();
  std::vector<std::pair<std::string, std::pair<int, int>>> frames_to_check;  // key, grid offset
  // Role frames carry a margin of two pixels before their first 3 x 3 block; the pictures added
  // further down start at the corner.
  for (int job = 1; job <= 24; ++job)
    for (int col = 1; col <= 7; ++col)
      for (int i = 1; i <= frames(c.tables, job, col); ++i) frames_to_check.push_back({frame_key(job, CLIPS[col - 1], i), {2, 2}});
  for (const Value& row : table_rows(c.tables, "4_BOSS配置表_Table"))
    for (int64_t i = 1; i <= std::max<int64_t>(1, cell(row, 3)); ++i) frames_to_check.push_back({text_cell(row, 17) + std::to_string(i), {0, 0}});
  // Icons, portrait layers and badges are whole art pixels from the corner.
  for (const char* family : {"jian", "dao", "gong", "zhang", "qiang", "head", "cloth", "shoe", "glove", "leg", "back",
                             "ring", "neck", "item", "book", "mat", "paper", "box", "stone", "tool", "gold", "exp",
                             "badge"})
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
      const std::string key = std::string(family) + "_" + std::to_string(n);
      // These family names are probed, so a number without a picture is passed over. Keys taken
      // from the tables are added unchecked and must load.
      if (fs::exists(images() / (key + ".png"))) frames_to_check.push_back({key, {0, 0}});
    }
  for (const Value& row : table_rows(c.tables, "3_道具配置表_Table"))
    if (std::string k = text_cell(row, 8); !k.empty()) frames_to_check.push_back({k, {0, 0}});
  frames_to_check.push_back({"clother_7", {0, 0}});
  for (int i = 1; i <= 24; ++i) {
    frames_to_check.push_back({"face_" + std::to_string(i), {0, 0}});
    // One loop serves three families of different length: 24 faces, 20 hairs and 14 women's hairs.
    if (i <= 20) frames_to_check.push_back({"hair_" + std::to_string(i), {0, 0}});
    if (i <= 14) frames_to_check.push_back({"hair_women_" + std::to_string(i), {0, 0}});
  }
  for (size_t r = 1; r <= table_rows(c.tables, "2_战队配置表_Table").size(); ++r)
    frames_to_check.push_back({"rankicon_" + std::to_string(r), {0, 0}});
  for (const auto& [key, off] : frames_to_check) {
    SCOPED_TRACE(key);
    Image img = load(images() / (key + ".png")), grid;
    // The asserts end the test at the first picture that is missing or off the grid, as the rules
    // mean nothing there. A broken pixel rule is noted and the loop goes on.
    ASSERT_GT(img.w, 0);
    ASSERT_TRUE(art_grid(img, off.first, off.second, grid)) << "not whole art pixels";
    std::string complaint = pixel_rules(grid, pal);
    EXPECT_EQ(complaint, "");
  }
}

// Two items the table names with different keys never share a picture,
// unless both are gear of one slot (a slot's pieces share their shape and
// walk its metals). Records, notes, charms, food, every material and every
// element draw apart.
TEST(CastArtTest, DistinctItemsNeverShareAPicture) {
  Cast c;
  struct Seen {
    std::string key;
    int64_t type;
    std::string name;
  };
  // Keyed by the pixels themselves, so items that look the same gather in one list and just those
  // lists need comparing.
  std::map<std::vector<uint32_t>, std::vector<Seen>> by_picture;
  std::set<std::string> keys;
  const Value& items = table_rows(c.tables, "3_道具配置表_Table");
  for (const Value& row : items) {
    const std::string key = text_cell(row, 8);
    const int64_t type = cell(row, 7);
    // The insert comes last so that a skipped row leaves no trace in the set. A key met before is
    // dropped, because one file would naturally equal itself.
    if (key.empty() || type == 0 || !keys.insert(key).second) continue;
    Image img = load(images() / (key + ".png"));
    ASSERT_GT(img.w, 0) << key;
    by_picture[img.px].push_back({key, type, text_cell(row, 1)});
  }
  // Guards against a table that yields few or no rows, with which the loops below would pass
  // without comparing anything.
  EXPECT_GT(keys.size(), 250u);
  for (const auto& [px, rows] : by_picture)
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b) {
        // Sharing needs one and the same type within 11 to 17: two items of type 11 may look
        // alike, one of 11 and one of 12 may not.
        const bool same_slot = rows[a].type == rows[b].type && rows[a].type >= 11 && rows[a].type <= 17;
        EXPECT_TRUE(same_slot) << rows[a].name << " (" << rows[a].key << ") and " << rows[b].name << " ("
                               << rows[b].key << ") share a picture";
      }
}

TEST(CastArtTest, EnemiesOfOnePlanDifferInPaletteAndSize) {
  Cast c;
  const Value& enemies = table_rows(c.tables, "4_BOSS配置表_Table");
  // Enemy n and n + 8 share a body plan, one tier apart.
  for (size_t id = 0; id + 8 < enemies.size(); ++id) {
    Image a = load(images() / (text_cell(enemies[id], 17) + "1.png"));
    Image b = load(images() / (text_cell(enemies[id + 8], 17) + "1.png"));
    std::set<uint32_t> ca(a.px.begin(), a.px.end()), cb(b.px.begin(), b.px.end());
    // Compares the sets of colours, not their places, so a mere shift or a change of size in the
    // same colours fails.
    EXPECT_NE(ca, cb) << "enemies " << id + 1 << " and " << id + 9;
    // The picture has the table's size, so it is never stretched.
    EXPECT_EQ(a.w, cell(enemies[id], 4));
    EXPECT_EQ(a.h, cell(enemies[id], 5));
  }
}

// The outline of a picture's opaque part, cropped and sampled onto a fixed
// grid, so that pictures of one shape at different sizes compare equal.
std::vector<bool> silhouette(const Image& img, int gw, int gh) {
  // The box starts inside out, so the first opaque pixel sets all four sides. If there is none x1
  // stays -1, and the result is an all-false grid.
  int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (img.opaque(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  std::vector<bool> out(static_cast<size_t>(gw) * gh, false);
  if (x1 < 0) return out;
  // Samples the middle of each cell: for a box 48 wide and 24 columns, column 0 reads offset 48 *
  // 1 / 48 = 1 and column 23 reads 47. The offset stays below the box's width, so no sample leaves
  // it.
  for (int j = 0; j < gh; ++j)
    for (int i = 0; i < gw; ++i)
      out[static_cast<size_t>(j) * gw + i] =
          img.opaque(x0 + (x1 - x0 + 1) * (2 * i + 1) / (2 * gw), y0 + (y1 - y0 + 1) * (2 * j + 1) / (2 * gh));
  return out;
}

TEST(CastArtTest, SkeletonTiersDifferInTheirPartsNotOnlyTheirColours) {
  Cast c;
  const Value& enemies = table_rows(c.tables, "4_BOSS配置表_Table");
  constexpr int GW = 24, GH = 36;
  std::vector<std::vector<bool>> shapes;
  for (size_t id = 3; id < enemies.size(); id += 8)  // the skeleton plan, one per tier
    shapes.push_back(silhouette(load(images() / (text_cell(enemies[id], 17) + "1.png")), GW, GH));
  // Rows 3, 11 and so on up to 99 make 13 shapes; another count means the table's layout has moved
  // and the rows compared are no longer one plan.
  ASSERT_EQ(shapes.size(), 13u);
  for (size_t a = 0; a < shapes.size(); ++a)
    for (size_t b = a + 1; b < shapes.size(); ++b) {
      int differ = 0;
      for (size_t i = 0; i < shapes[a].size(); ++i) differ += shapes[a][i] != shapes[b][i];
      // Six percent of the 864 cells is 51.84, so two tiers must differ in at least 52.
      EXPECT_GE(differ * 100, GW * GH * 6) << "skeleton tiers " << a + 1 << " and " << b + 1 << " differ in "
                                           << differ << " of " << GW * GH << " cells";
    }
}

TEST(CastArtTest, PortraitLayersComposeWithoutHoles) {
  // Members stack long hair (or plain clothes), face, hair, clothes.
  std::srand(7);
  for (int trial = 0; trial < 24; ++trial) {
    const bool woman = trial % 2;
    // Bottom layer first. The steps vary the mix without chance: trial 1 takes hair_women_2,
    // face_8 and hair_6. As 7 and 24 share no factor, the 24 trials go through all 24 faces.
    const std::string keys[4] = {woman ? "hair_women_" + std::to_string(1 + trial % 14) : "clother_7",
                                 "face_" + std::to_string(1 + (trial * 7) % 24),
                                 "hair_" + std::to_string(1 + (trial * 5) % 20), "clother_7"};
    Image top;
    std::vector<Image> layers;
    for (const std::string& k : keys) layers.push_back(load(images() / (k + ".png")));
    top = layers[0];
    // An upper layer's pixel replaces the one below without blending. The same index is used in
    // all layers, so they must be of one size.
    for (size_t l = 1; l < 4; ++l)
      for (size_t i = 0; i < top.px.size(); ++i)
        if (layers[l].px[i]) top.px[i] = layers[l].px[i];
    // Clear pixels reachable from the frame's edge; any other clear pixel is
    // a hole between the layers.
    std::vector<uint8_t> seen(top.px.size(), 0);
    // A flood fill with its own stack, started from all four borders, since clear areas at
    // different sides need not be connected.
    std::vector<std::pair<int, int>> stack;
    for (int x = 0; x < top.w; ++x) stack.push_back({x, 0}), stack.push_back({x, top.h - 1});
    for (int y = 0; y < top.h; ++y) stack.push_back({0, y}), stack.push_back({top.w - 1, y});
    while (!stack.empty()) {
      auto [x, y] = stack.back();
      stack.pop_back();
      // Neighbours are pushed unchecked, so the bounds must be tested here, before the index is
      // formed.
      if (x < 0 || y < 0 || x >= top.w || y >= top.h) continue;
      size_t i = static_cast<size_t>(y) * top.w + x;
      // Opaque pixels stop the fill, and marked ones are not spread from again, which is what
      // makes the loop end.
      if (seen[i] || top.px[i]) continue;
      seen[i] = 1;
      // Spreads in four directions, so a clear spot that meets the outside just at a corner still
      // counts as a hole.
      stack.push_back({x + 1, y}), stack.push_back({x - 1, y}), stack.push_back({x, y + 1}), stack.push_back({x, y - 1});
    }
    int holes = 0;
    for (size_t i = 0; i < top.px.size(); ++i)
      if (!top.px[i] && !seen[i]) ++holes;
    // Keeps the position of the last hole found, for the failure message alone.
    int hx = -1, hy = -1;
    for (size_t i = 0; i < top.px.size(); ++i)
      if (!top.px[i] && !seen[i]) hx = static_cast<int>(i) % top.w, hy = static_cast<int>(i) / top.w;
    EXPECT_EQ(holes, 0) << hx << "," << hy << " " << keys[0] << " " << keys[1] << " " << keys[2];
    // The face sits inside the frame with the clothes below it.
    EXPECT_TRUE(top.opaque(48, 40));
    EXPECT_TRUE(top.opaque(48, 90));
  }
}

// Returns the status from std::system, not an exit code: 0 means success, and other values are
// good just for "not 0". Leak reports are off so that a sanitizer build can't fail a run over
// memory still held at exit. Callers quote their own paths.
int run_tool(const std::string& args) {
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + tool().string() + "' " + args + " 2>/dev/null";
  return std::system(cmd.c_str());
}

TEST(CastArtTest, DataNamingAKeyNoRecipeDrawsFailsTheBuild) {
  test::TempDir dir;
  const fs::path manifest = dir.path() / "manifest.json", font = test::assets_dir() / "fonts" / "unifont.otf";
  std::ofstream(manifest) << R"({"images": [{"key": "a", "size": [8, 8], "recipe": "glow"}]})";
  // Puts the icon into column 8 of the one item row and rewrites the same file on each call, so
  // the runs differ in that key alone.
  auto tables = [&](const std::string& icon) {
    fs::path p = dir.path() / "tables.json";
    std::ofstream(p) << R"({"2_角色动画配置表_Table": {"rows": [[2, 2, 2, 2, 2, 2, 2, 1, 0, 1, 2, 1, 0, 1, 0]]},
      "3_道具配置表_Table": {"rows": [["剑", "", "", "", "", "", 11, ")" + icon + R"("]]},
      "1_符文配置表_Table": {"rows": [["符文", "", "", "", "", "", 1, 0, 0, "rune_5", 2]]},
      "1_帮助配表_Table": {"rows": [["帮助", "", "help_3"]]},
      "2_教官配置表_Table": {"rows": [["教官", "", 1, 0, 80, 30, 1000, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 20, "", "",
                                    "teacher_portrait_12"]]}})";
    return p;
  };
  // The tool takes the tables, the manifest, the output folder and the font, in that order.
  auto run = [&](const std::string& icon) {
    return run_tool("--data '" + tables(icon).string() + "' '" + manifest.string() + "' '" +
                    (dir.path() / "out").string() + "' '" + font.string() + "'");
  };
  // Any number of a known family draws; anything else stops the build.
  EXPECT_EQ(run("jian_977"), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "jian_977.png"));
  // Drawn by the run above from other sources: role1_skill2_2 from the 2 in the fourth animation
  // column, rune_5, help_3 and the portrait from their own tables. No cell or manifest entry here
  // names hair_women_14, yet it must be there.
  for (const char* key : {"role1_skill2_2", "role1_sleep_1", "rune_5", "help_3", "teacher_portrait_12", "hair_women_14"})
    EXPECT_TRUE(fs::exists(dir.path() / "out" / (std::string(key) + ".png"))) << key;
  // An unknown family, a missing number, number 0, a number that isn't one, and a key with a path
  // in it. The output folder still holds the good run's files, so the status is what tells.
  for (const char* bad : {"sword_3", "jian", "jian_0", "jian_x", "../jian_1"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(run(bad), 0);
  }
}

TEST(CastArtTest, TheCastIsTheSameBytesEveryRun) {
  test::TempDir dir;
  const fs::path font = test::assets_dir() / "fonts" / "unifont.otf";
  ASSERT_EQ(run_tool("--data '" + source("data/legacy_tables.json").string() + "' '" +
                     source("tools/artgen/manifest.json").string() + "' '" + dir.str() + "' '" + font.string() + "'"),
            0);
  size_t compared = 0;
  // Walks the fresh output, so a picture in the assets folder that the tool doesn't draw is not
  // looked at.
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    SCOPED_TRACE(entry.path().filename().string());
    // Compares whole files, not pixels, so a change in how the PNG is encoded fails too. The
    // assert stops at the first mismatch.
    ASSERT_EQ(test::read_file(entry.path()), test::read_file(images() / entry.path().filename()));
    ++compared;
  }
  // A run that wrote few files would pass the loop above, so the number compared is checked as
  // well.
  EXPECT_GT(compared, 1000u);
}

}  // namespace
}  // namespace tovel

/*
 * Runs the image generator as a separate process and checks what it writes, together with the
 * images already in the assets directory. The manifest links the two: the generator draws from it,
 * and the tests read it for the keys, sizes and layers to expect. The other tests write small
 * manifests of their own into temporary directories and look at the exit status or at decoded
 * pixels. The tool has to be built before these tests run.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "base/BuildInfo.hpp"
#include "base/Value.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

fs::path tool() { return fs::path(TOVEL_TEST_BINARY_DIR) / "tools" / "artgen" / "artgen"; }
fs::path manifest_path() { return fs::path(build_info::SOURCE_DIR) / "tools" / "artgen" / "manifest.json"; }

// The default font for each run; the lettering test passes a path that does not exist to see the
// tool refuse.
fs::path font() { return test::assets_dir() / "fonts" / "unifont.otf"; }

// Returns the raw status of system(), so compare it with 0 only and not with a particular exit
// code. Single quotes keep paths with spaces in one piece. Leak checking is switched off because a
// leak report in a sanitizer build would turn a good run into a failing status.
int run_tool(const fs::path& manifest, const fs::path& out, const fs::path& font_path = font()) {
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + tool().string() + "' '" + manifest.string() + "' '" +
                    out.string() + "' '" + font_path.string() + "' 2>/dev/null";
  return std::system(cmd.c_str());
}

// Parsing runs with exceptions off, so a malformed manifest comes back as a discarded value that
// the caller has to check for.
Value manifest() { return Value::parse(test::read_file(manifest_path()), nullptr, false); }

TEST(ArtgenTest, EveryManifestImageIsBuiltAtItsSize) {
  Value m = manifest();
  ASSERT_FALSE(m.is_discarded());
  // Without this an empty list would let the loop pass with nothing checked.
  ASSERT_FALSE(get_array(m, "images").empty());
  for (const Value& entry : get_array(m, "images")) {
    std::string key = get_text(entry, "key");
    SCOPED_TRACE(key);
    fs::path png = test::assets_dir() / "images" / (key + ".png");
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, as_int(get(get_array(entry, "size"), 0)));
    EXPECT_EQ(s->h, as_int(get(get_array(entry, "size"), 1)));
    SDL_FreeSurface(s);
  }
}

// Compares a fresh run with the stored images, so it fails both when the output varies between
// runs and when the manifest or a recipe changed without the images being built again.
TEST(ArtgenTest, ASecondRunGivesTheSameBytes) {
  test::TempDir out;
  ASSERT_EQ(run_tool(manifest_path(), out.path()), 0);
  Value m = manifest();
  for (const Value& entry : get_array(m, "images")) {
    std::string name = get_text(entry, "key") + ".png";
    SCOPED_TRACE(name);
    std::string fresh = test::read_file(out.path() / name);
    // Two empty strings would compare equal, so an empty result is ruled out first.
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(fresh, test::read_file(test::assets_dir() / "images" / name));
  }
}

TEST(ArtgenTest, BadManifestsAreRefused) {
  // The first rows cover broken JSON, an empty list, an unknown recipe, a key that leaves the
  // output directory, a zero side, an unknown colour and a repeated key. In the layer row the
  // rectangle starts at 4 and is 8 wide, so it ends at 12 in an image of 8.
  const char* bad[] = {
      "not json",
      R"({"images": []})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "nope"}]})",
      R"({"images": [{"key": "../a", "size": [8, 8], "recipe": "glow"}]})",
      R"({"images": [{"key": "a", "size": [0, 8], "recipe": "glow"}]})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "glow", "params": {"color": "neon"}}]})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "glow"}, {"key": "a", "size": [8, 8], "recipe": "glow"}]})",
      // Lettering: too wide to fit, nothing to draw, a character the font lacks.
      R"({"images": [{"key": "a", "size": [20, 20], "recipe": "text", "params": {"text": "冒险"}}]})",
      R"({"images": [{"key": "a", "size": [40, 40], "recipe": "text", "params": {"text": " "}}]})",
      R"({"images": [{"key": "a", "size": [40, 40], "recipe": "text", "params": {"text": "\ud83d\ude00"}}]})",
      // Layers must lie inside the image and draw a known recipe.
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "blank", "layers": [{"recipe": "glow", "rect": [4, 4, 8, 8]}]}]})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "blank", "layers": [{"recipe": "nope", "rect": [0, 0, 8, 8]}]}]})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    fs::path m = dir.path() / "manifest.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(m) << text;
    EXPECT_NE(run_tool(m, dir.path() / "out"), 0);
  }
}

// Faces the game draws without a caption of its own must carry their words.
TEST(ArtgenTest, ButtonFacesWithoutACaptionAreLettered) {
  // Has to outlive the search below, because entry points into it.
  const Value m = manifest();
  for (const char* key : {"login_taptap"}) {
    SCOPED_TRACE(key);
    const Value* entry = nullptr;
    for (const Value& image : get_array(m, "images")) {
      if (get_text(image, "key") == key) entry = &image;
    }
    ASSERT_NE(entry, nullptr);
    bool lettered = false;
    // One text layer with words in it is enough. Only the entry's layers count here, not its own
    // recipe.
    for (const Value& layer : get_array(*entry, "layers")) {
      lettered = lettered || (get_text(layer, "recipe") == "text" && !get_text(get(layer, "params"), "text").empty());
    }
    EXPECT_TRUE(lettered);
  }
}

TEST(ArtgenTest, LetteringIsCrispAndPlacedWhereAsked) {
  test::TempDir dir;
  fs::path m = dir.path() / "manifest.json";
  std::ofstream(m) << R"({"images": [
    {"key": "centred", "size": [40, 40], "recipe": "text", "params": {"text": "冒", "scale": 2, "color": "ink"}},
    {"key": "placed", "size": [40, 40], "recipe": "text",
     "params": {"text": "冒", "color": "cream", "outline": "ink", "x": 3, "y": 5}}]})";
  ASSERT_EQ(run_tool(m, dir.path() / "out"), 0);
  // Without a font the same manifest is refused, not drawn blank.
  EXPECT_NE(run_tool(m, dir.path() / "out2", dir.path() / "missing.otf"), 0);

  // Inclusive bounds that start inside out, so the first visible pixel sets all four; an image
  // with none leaves x1 and y1 at -1.
  struct Bounds {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  };
  // Decodes one output image, returns the bounds of its visible pixels and adds their values to
  // the caller's set. The set is never emptied here, so it must be cleared between scans.
  auto scan = [&](const char* key, std::set<uint32_t>& colours) {
    SDL_Surface* raw = IMG_Load((dir.path() / "out" / (std::string(key) + ".png")).string().c_str());
    // An ASSERT cannot be used in a lambda that returns a value, so the null case is handled by
    // hand below.
    EXPECT_NE(raw, nullptr);
    Bounds b;
    if (!raw) return b;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        uint32_t px;
        // Rows are stepped by pitch because they may be padded. In this format alpha is the fourth
        // byte, which is the top byte of px on a little-endian machine.
        std::memcpy(&px, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        uint8_t a = static_cast<uint8_t>(px >> 24);
        if (a == 0) continue;
        colours.insert(px);
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
    SDL_FreeSurface(s);
    return b;
  };
  // Mono rendering: one opaque palette colour, no antialiased edge, and a
  // whole-number scale keeps the block even and centred.
  std::set<uint32_t> colours;
  Bounds c = scan("centred", colours);
  // The set holds whole pixels including alpha, so a half-transparent edge would count as a second
  // colour.
  EXPECT_EQ(colours.size(), 1u);
  // At scale 2 each font dot covers two pixels, so both sides must be even; the + 1 is there
  // because the bounds are inclusive.
  EXPECT_EQ((c.x1 - c.x0 + 1) % 2, 0);
  EXPECT_EQ((c.y1 - c.y0 + 1) % 2, 0);
  // The margins are x0 on the left and 39 - x1 on the right of a 40 pixel image.
  EXPECT_LE(std::abs(c.x0 - (39 - c.x1)), 1);
  EXPECT_LE(std::abs(c.y0 - (39 - c.y1)), 1);
  // Offsets put the outlined block's corner at (x, y); the outline adds a
  // second colour.
  colours.clear();
  Bounds p = scan("placed", colours);
  EXPECT_EQ(colours.size(), 2u);
  EXPECT_EQ(p.x0, 3);
  EXPECT_EQ(p.y0, 5);
}

}  // namespace
}  // namespace tovel

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/BuildInfo.hpp"
#include "base/Value.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path tool() { return fs::path(TOVEL_TEST_BINARY_DIR) / "tools" / "artgen" / "artgen"; }
fs::path manifest_path() { return fs::path(build_info::SOURCE_DIR) / "tools" / "artgen" / "manifest.json"; }

int run_tool(const fs::path& manifest, const fs::path& out) {
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + tool().string() + "' '" + manifest.string() + "' '" +
                    out.string() + "' 2>/dev/null";
  return std::system(cmd.c_str());
}

Value manifest() { return Value::parse(slurp(manifest_path()), nullptr, false); }

TEST(ArtgenTest, EveryManifestImageIsBuiltAtItsSize) {
  Value m = manifest();
  ASSERT_FALSE(m.is_discarded());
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

TEST(ArtgenTest, ASecondRunGivesTheSameBytes) {
  test::TempDir out;
  ASSERT_EQ(run_tool(manifest_path(), out.path()), 0);
  Value m = manifest();
  for (const Value& entry : get_array(m, "images")) {
    std::string name = get_text(entry, "key") + ".png";
    SCOPED_TRACE(name);
    std::string fresh = slurp(out.path() / name);
    EXPECT_FALSE(fresh.empty());
    EXPECT_EQ(fresh, slurp(test::assets_dir() / "images" / name));
  }
}

TEST(ArtgenTest, BadManifestsAreRefused) {
  const char* bad[] = {
      "not json",
      R"({"images": []})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "nope"}]})",
      R"({"images": [{"key": "../a", "size": [8, 8], "recipe": "glow"}]})",
      R"({"images": [{"key": "a", "size": [0, 8], "recipe": "glow"}]})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "glow", "params": {"color": "neon"}}]})",
      R"({"images": [{"key": "a", "size": [8, 8], "recipe": "glow"}, {"key": "a", "size": [8, 8], "recipe": "glow"}]})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    fs::path m = dir.path() / "manifest.json";
    std::ofstream(m) << text;
    EXPECT_NE(run_tool(m, dir.path() / "out"), 0);
  }
}

}  // namespace
}  // namespace tovel

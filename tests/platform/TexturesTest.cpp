/*
 * Checks how texture keys become images: which keys are accepted, how PNG files are loaded once
 * and kept, and how the grey locked look is made. The SDL tests share a fixture that writes small
 * images into a temporary folder and draws on an 8 by 8 offscreen canvas, whose pixels can be read
 * back. The last test covers the fake, which reads no files and records what it was asked for.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CanvasTestSupport.hpp"
#include "platform/fake/FakeTextures.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlTextures.hpp"

namespace tovel {
namespace {

TEST(TextureKeyTest, OnlyKeysInsideTheFolderAreSafe) {
  struct Case {
    const char* key;
    bool safe;
  };
  // A slash between two names is accepted. An empty key, a leading or trailing slash, a doubled
  // slash, a backslash and any "." or ".." part are refused.
  const Case cases[] = {
      {"msgbox_1", true}, {"ui/btn_9px", true},  {"", false},         {"../secret", false},
      {"a/../b", false},  {"/etc/passwd", false}, {"a\\b", false},     {"a//b", false},
      {"./a", false},     {"a/", false},          {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Textures::key_is_safe(c.key), c.safe) << c.key;
}

class SdlTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = SdlCanvas::offscreen(8, 8, fonts);
    ASSERT_TRUE(canvas);
    std::filesystem::create_directories(root.path() / "images");
    ASSERT_TRUE(test::write_png((root.path() / "images" / "dot.png").string(), 3, 2,
                                std::vector<test::Rgba8>(6, test::Rgba8{1, 2, 3, 255})));
    // This is a valid image one level above the texture folder, so a miss for "../secret" comes
    // from the key and not from an absent file.
    ASSERT_TRUE(test::write_png((root.path() / "secret.png").string(), 1, 1, {test::Rgba8{9, 9, 9, 255}}));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // texture is asked for.
    std::ofstream((root.path() / "images" / "broken.png").string()) << "not a png";
    textures = std::make_unique<SdlTextures>(canvas->renderer(), (root.path() / "images").string());
  }
  void TearDown() override {
    // The textures were made with the canvas's renderer, so they must go before the canvas that
    // holds it.
    textures.reset();
    canvas.reset();
  }
  test::TempDir root;
  // Declared before the canvas, so the fonts exist when the canvas is built on them and are
  // destroyed after it.
  SdlFontMetrics fonts{test::unifont_files()};
  std::unique_ptr<SdlCanvas> canvas;
  std::unique_ptr<SdlTextures> textures;
};

TEST_F(SdlTexturesTest, LoadsOnceAndKeepsIt) {
  const Texture* a = textures->get("dot");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->key(), "dot");
  EXPECT_EQ(a->width(), 3);
  EXPECT_EQ(a->height(), 2);
  EXPECT_EQ(textures->get("dot"), a);
  EXPECT_TRUE(textures->exists("dot"));
  // Two gets and one exists for the same key still count as one loaded texture.
  EXPECT_EQ(textures->loaded_count(), 1u);
}

TEST_F(SdlTexturesTest, MissingBrokenAndEscapingKeysAreMissing) {
  for (const char* key : {"nothing_here", "broken", "../secret", "/etc/passwd", "..\\secret", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(textures->get(key), nullptr);
    EXPECT_EQ(textures->get(key), nullptr);  // asked again: still missing, no crash
    EXPECT_FALSE(textures->exists(key));
  }
  EXPECT_EQ(textures->loaded_count(), 0u);
}

TEST_F(SdlTexturesTest, TheLockedLookIsMadeOnceInGreysAt256) {
  // Two colours of equal luma apart: both turn into the same grey.
  ASSERT_TRUE(test::write_png((root.path() / "images" / "medal.png").string(), 2, 1,
                              {test::Rgba8{200, 40, 40, 255}, test::Rgba8{40, 90, 200, 255}}));
  // medal.png was written after the textures object was built, so the file has to be looked up on
  // request.
  const Texture* grey = textures->locked("medal");
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->width(), 256);
  EXPECT_EQ(grey->height(), 256);
  EXPECT_EQ(textures->locked("medal"), grey) << "made once, then kept";
  EXPECT_NE(textures->get("medal"), grey) << "the earned look stays as drawn";
  canvas->clear(Color{0, 0, 0, 1});
  canvas->draw_texture(*grey, {0, 0, 8, 8}, SpriteOptions{});
  // With the usual weights 0.299, 0.587 and 0.114 the left colour gives 59.8 + 23.5 + 4.6 = 87.8
  // and the right one 12.0 + 52.8 + 22.8 = 87.6, both about 88. Columns 1 and 6 lie in the left
  // and right halves.
  for (auto [x, want] : {std::pair{1, 88}, std::pair{6, 88}}) {
    const auto px = canvas->read_pixel(x, 4);
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[1], px[2]);
    EXPECT_NEAR(px[0], want, 1) << "the brightness is kept";
  }
  // A missing image has no locked look, asked as often as it likes.
  EXPECT_EQ(textures->locked("no_medal"), nullptr);
  EXPECT_EQ(textures->locked("no_medal"), nullptr);
}

TEST(FakeTexturesTest, ClaimsItsKeysAndRemembersMisses) {
  FakeTextures t({"a", "b"}, 10, 20);
  ASSERT_NE(t.get("a"), nullptr);
  EXPECT_EQ(t.get("a")->height(), 20);
  EXPECT_EQ(t.get("c"), nullptr);
  EXPECT_TRUE(t.misses().count("c"));
  // Every call is recorded, not every distinct key: "a" twice and "c" once make three.
  EXPECT_EQ(t.requests().size(), 3u);
}

}  // namespace
}  // namespace tovel

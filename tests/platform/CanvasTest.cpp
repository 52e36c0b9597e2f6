/*
 * Draws on a small offscreen SdlCanvas and reads single pixels back to pin down tint, blending,
 * nine-slices, clips, transforms, shapes, text and PNG saving; further tests cover font metrics
 * and font settings. Each fixture test starts from a black 120 by 100 canvas with three generated
 * images. Drawing is in canvas units and reading in output pixels, often on both sides of an edge:
 * rects are half-open, so one from 10 with width 20 covers 10 to 29. Tolerances appear only where
 * an alpha of 128 brings in rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CanvasTestSupport.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlTextures.hpp"

namespace tovel {
namespace {

using test::Rgba8;

constexpr Rgba8 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, YELLOW{255, 255, 0, 255},
    GREY{128, 128, 128, 255}, DARK{16, 16, 16, 255}, WHITE8{255, 255, 255, 255}, BLACK8{0, 0, 0, 255};

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    canvas = SdlCanvas::offscreen(120, 100, fonts, &error);
    ASSERT_TRUE(canvas) << error;
    std::string dir = images.str();
    ASSERT_TRUE(test::write_png(dir + "/white.png", 4, 4, std::vector<Rgba8>(16, WHITE8)));
    ASSERT_TRUE(test::write_png(dir + "/halves.png", 2, 1, {RED, BLUE}));
    // 9 x 9, cut in threes: coloured corners, grey edges, dark centre.
    std::vector<Rgba8> nine(81);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        // Integer division sorts the texels into 3 by 3 cells, x = 5 falling in column 1, so
        // margins of 3 cut exactly along the cell borders.
        int cx = x / 3, cy = y / 3;
        Rgba8 c = (cx == 1 && cy == 1) ? DARK : GREY;
        if (cx == 0 && cy == 0) c = RED;
        if (cx == 2 && cy == 0) c = GREEN;
        if (cx == 0 && cy == 2) c = BLUE;
        if (cx == 2 && cy == 2) c = YELLOW;
        nine[static_cast<size_t>(y * 9 + x)] = c;
      }
    ASSERT_TRUE(test::write_png(dir + "/nine.png", 9, 9, nine));
    textures = std::make_unique<SdlTextures>(canvas->renderer(), dir);
    canvas->clear(BLACK);
  }
  void TearDown() override {
    // The textures were made with the canvas's renderer, so they are dropped while it still
    // exists.
    textures.reset();
    canvas.reset();
  }
  const Texture& tex(const std::string& key) {
    const Texture* t = textures->get(key);
    EXPECT_NE(t, nullptr) << key;
    return *t;
  }
  // Takes output pixels whatever transform is set on the canvas, and gives the channels in the
  // order R, G, B, A.
  Rgba8 at(int x, int y) { return canvas->read_pixel(x, y); }

  test::TempDir images;
  SdlFontMetrics fonts{test::unifont_files()};
  std::unique_ptr<SdlCanvas> canvas;
  std::unique_ptr<SdlTextures> textures;
};

TEST_F(CanvasTest, TintMultipliesTheTexture) {
  SpriteOptions o;
  // White times the tint is the tint itself, so the pixels can be compared with these very
  // numbers.
  o.tint = Color::rgb8(255, 128, 0);
  canvas->draw_texture(tex("white"), {10, 10, 20, 20}, o);
  EXPECT_EQ(at(10, 10), (Rgba8{255, 128, 0, 255}));
  EXPECT_EQ(at(29, 29), (Rgba8{255, 128, 0, 255}));
  EXPECT_EQ(at(30, 30), BLACK8);
  EXPECT_EQ(at(9, 9), BLACK8);
}

TEST_F(CanvasTest, AdditiveBlendAddsAndNormalBlendMixes) {
  canvas->fill_rect({0, 0, 120, 100}, Color::rgb8(100, 50, 0));
  canvas->fill_rect({0, 0, 20, 20}, Color::rgb8(100, 100, 100), Blend::Additive);
  SpriteOptions add;
  add.blend = Blend::Additive;
  add.tint = Color::rgb8(200, 200, 200, 128);  // alpha scales what is added
  canvas->draw_texture(tex("white"), {20, 0, 20, 20}, add);
  SpriteOptions half;
  half.tint = Color::rgb8(255, 255, 255, 128);
  canvas->draw_texture(tex("white"), {40, 0, 20, 20}, half);
  const Vec2 tri[] = {{60, 0}, {80, 0}, {60, 20}};
  canvas->fill_polygon(tri, Color::rgb8(100, 100, 100), Blend::Additive);

  // 100 + 100, 50 + 100 and 0 + 100; the alpha stays at 255.
  EXPECT_EQ(at(10, 10), (Rgba8{200, 150, 100, 255}));
  Rgba8 a = at(30, 10);
  // 200 * 128 / 255 adds about 100 to each channel, the same sum as above but for rounding.
  EXPECT_NEAR(a[0], 200, 2);
  EXPECT_NEAR(a[1], 150, 2);
  EXPECT_NEAR(a[2], 100, 2);
  Rgba8 n = at(50, 10);
  // White at half strength over the base: 100 * 127 / 255 + 255 * 128 / 255 is about 178.
  EXPECT_NEAR(n[0], 178, 2);
  EXPECT_NEAR(n[1], 153, 2);
  EXPECT_NEAR(n[2], 128, 2);
  EXPECT_EQ(at(62, 2), (Rgba8{200, 150, 100, 255}));
  EXPECT_EQ(at(100, 50), (Rgba8{100, 50, 0, 255}));
}

TEST_F(CanvasTest, NineSliceKeepsCornersAndStretchesTheRest) {
  // Pixels 10 to 12 belong to a corner and 13 is already the centre; the panel ends at 10 + 60, so
  // 69 is its last column.
  canvas->draw_nine_slice(tex("nine"), {10, 10, 60, 40}, Margins{3, 3, 3, 3});
  EXPECT_EQ(at(10, 10), RED);
  EXPECT_EQ(at(12, 12), RED);
  EXPECT_EQ(at(13, 13), DARK);  // corners stay 3 px
  EXPECT_EQ(at(69, 10), GREEN);
  EXPECT_EQ(at(67, 12), GREEN);
  EXPECT_EQ(at(10, 49), BLUE);
  EXPECT_EQ(at(69, 49), YELLOW);
  EXPECT_EQ(at(40, 11), GREY);   // top edge stretched
  EXPECT_EQ(at(11, 30), GREY);   // left edge stretched
  EXPECT_EQ(at(40, 30), DARK);
  EXPECT_EQ(at(70, 50), BLACK8);
  // Uneven margins, scaled through the transform: corners scale with it.
  canvas->clear(BLACK);
  // Scale 2 puts the panel on 10..90 x 10..50 with corners of 6 pixels, so 15 is the last red
  // pixel and 16 the first dark one.
  canvas->push_transform({0, 0}, 2);
  canvas->draw_nine_slice(tex("nine"), {5, 5, 40, 20}, Margins{3, 3, 3, 3});
  canvas->pop_transform();
  EXPECT_EQ(at(15, 15), RED);
  EXPECT_EQ(at(16, 16), DARK);
  EXPECT_EQ(at(89, 49), YELLOW);
}

TEST_F(CanvasTest, ClipsIntersectAndPopBack) {
  canvas->push_clip({10, 10, 40, 40});
  // 10..50 and 30..70 leave 30..50 in both directions.
  canvas->push_clip({30, 30, 40, 40});
  canvas->fill_rect({0, 0, 120, 100}, WHITE);
  canvas->pop_clip();
  // The outer clip 10..50 is in force again, so only 10..20 of this square is painted.
  canvas->fill_rect({0, 0, 20, 20}, Color::rgb8(255, 0, 0));
  canvas->pop_clip();
  canvas->pop_clip();  // one too many: ignored
  canvas->fill_rect({100, 80, 10, 10}, Color::rgb8(0, 0, 255));

  EXPECT_EQ(at(35, 35), WHITE8);
  EXPECT_EQ(at(49, 49), WHITE8);
  EXPECT_EQ(at(50, 50), BLACK8);
  EXPECT_EQ(at(25, 25), BLACK8);
  EXPECT_EQ(at(15, 15), RED);
  EXPECT_EQ(at(5, 5), BLACK8);
  EXPECT_EQ(at(105, 85), BLUE);

  // A clip that leaves nothing draws nothing at all.
  canvas->push_clip({10, 10, 10, 10});
  // 10..20 and 50..60 do not meet. The pixel (55, 55) lies in this inner clip alone, so it would
  // light up if the new clip replaced the outer one instead of cutting it.
  canvas->push_clip({50, 50, 10, 10});
  canvas->fill_rect({0, 0, 120, 100}, WHITE);
  canvas->draw_text(FontSlot::Ui, 16, {0, 20}, "酒馆", WHITE);
  canvas->pop_clip();
  canvas->pop_clip();
  EXPECT_EQ(at(55, 55), BLACK8);
  EXPECT_EQ(at(15, 15), RED);
}

TEST_F(CanvasTest, TransformsStackOnTheBase) {
  canvas->set_base_transform({10, 0}, 0.5);
  // The output divided by the base scale, 120 / 0.5 and 100 / 0.5; the offset of 10 takes nothing
  // off.
  EXPECT_EQ(canvas->size(), (Vec2{240, 200}));
  canvas->fill_rect({0, 0, 100, 100}, WHITE);  // lands on 10..60 x 0..50
  canvas->push_transform({100, 100}, 2);
  canvas->fill_rect({0, 0, 10, 10}, Color::rgb8(255, 0, 0));  // 60..70 x 50..60
  // The child's offset counts in parent units: 10 + 100 * 0.5 = 60 and 0 + 100 * 0.5 = 50, with
  // scale 0.5 * 2 = 1.
  EXPECT_EQ(canvas->current_transform(), (CanvasTransform{{60, 50}, 1}));
  canvas->pop_transform();

  EXPECT_EQ(at(10, 0), WHITE8);
  EXPECT_EQ(at(59, 49), WHITE8);
  EXPECT_EQ(at(9, 10), BLACK8);
  EXPECT_EQ(at(60, 10), BLACK8);
  EXPECT_EQ(at(60, 50), RED);
  EXPECT_EQ(at(69, 59), RED);
  EXPECT_EQ(at(70, 60), BLACK8);
  EXPECT_EQ(canvas->current_transform(), (CanvasTransform{{10, 0}, 0.5}));
}

TEST_F(CanvasTest, MirroringAndRotationTurnTheImage) {
  canvas->draw_texture(tex("halves"), {0, 0, 20, 10});
  SpriteOptions flip;
  flip.flip_h = true;
  canvas->draw_texture(tex("halves"), {0, 20, 20, 10}, flip);
  SpriteOptions turn;
  // A half turn about the middle keeps the image on its rect and swaps the two ends.
  turn.rotation = std::numbers::pi;
  canvas->draw_texture(tex("halves"), {0, 40, 20, 10}, turn);
  SpriteOptions part;
  // Takes the right texel alone, so blue fills the whole rect, its left end included.
  part.source = Rect{1, 0, 1, 1};
  canvas->draw_texture(tex("halves"), {0, 60, 20, 10}, part);

  EXPECT_EQ(at(2, 5), RED);
  EXPECT_EQ(at(17, 5), BLUE);
  EXPECT_EQ(at(2, 25), BLUE);
  EXPECT_EQ(at(17, 25), RED);
  EXPECT_EQ(at(2, 45), BLUE);
  EXPECT_EQ(at(17, 45), RED);
  EXPECT_EQ(at(2, 65), BLUE);
}

TEST_F(CanvasTest, ShapesFillWhereTheyShould) {
  // A concave five-point star: the centre fills, the notch between two
  // points does not.
  std::vector<Vec2> star;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y grows downwards, and steps by 36 degrees between outer points at
    // radius 40 and inner ones at 15.
    double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    double r = i % 2 == 0 ? 40 : 15;
    star.push_back({60 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  canvas->fill_polygon(star, WHITE);
  EXPECT_EQ(at(60, 50), WHITE8);
  EXPECT_EQ(at(60, 15), WHITE8);   // top point
  // 20 right and 20 up is about 28 from the centre, while the star's edge in that direction lies
  // at about 17.
  EXPECT_EQ(at(80, 30), BLACK8);   // notch between the top and right points

  canvas->clear(BLACK);
  canvas->draw_box({10, 10, 60, 40}, Color::rgb8(0, 0, 255), Color::rgb8(255, 0, 0), 3, 10);
  EXPECT_EQ(at(40, 30), BLUE);
  EXPECT_EQ(at(40, 11), RED);
  EXPECT_EQ(at(11, 30), RED);
  // The corner arc is centred on (20, 20) with radius 10, and this pixel is about 14 away.
  EXPECT_EQ(at(10, 10), BLACK8);  // rounded away
  EXPECT_EQ(at(69, 49), BLACK8);

  canvas->clear(BLACK);
  canvas->draw_line({10, 80}, {110, 80}, WHITE, 4);
  canvas->stroke_rect({10, 10, 30, 30}, Color::rgb8(255, 0, 0), 2);
  const Vec2 tri[] = {{60, 10}, {100, 10}, {60, 50}};
  canvas->stroke_polygon(tri, Color::rgb8(0, 255, 0), 3);
  // The width of 4 is centred on the line and covers rows 78 to 81.
  EXPECT_EQ(at(60, 79), WHITE8);
  EXPECT_EQ(at(60, 81), WHITE8);
  EXPECT_EQ(at(60, 84), BLACK8);
  EXPECT_EQ(at(11, 20), RED);
  EXPECT_EQ(at(20, 20), BLACK8);
  EXPECT_EQ(at(80, 10), GREEN);
  // Inside the triangle but 7 pixels from its left edge, so a stroke of 3 leaves it empty.
  EXPECT_EQ(at(67, 20), BLACK8);
}

TEST_F(CanvasTest, BrokenCoordinatesDrawNothing) {
  // NaN is neither below nor above any limit, and 1e300 is finite yet far beyond int, so both have
  // to be caught before coordinates turn into integers.
  const double nan = std::nan(""), huge = 1e300;
  canvas->fill_rect({nan, 0, 10, 10}, WHITE);
  canvas->fill_rect({0, 0, huge, huge}, WHITE);
  canvas->draw_texture(tex("white"), {0, 0, nan, 10});
  canvas->draw_line({0, 0}, {huge, 0}, WHITE, 3);
  const Vec2 tri[] = {{0, 0}, {nan, 0}, {0, 10}};
  canvas->fill_polygon(tri, WHITE);
  canvas->draw_box({0, 0, huge, 10}, WHITE, WHITE, 1, 4);
  canvas->draw_text(FontSlot::Ui, 16, {nan, 10}, "酒", WHITE);
  canvas->push_clip({-huge, -huge, 2 * huge, 2 * huge});
  canvas->fill_rect({5, 5, 2, 2}, WHITE);  // a clip far past the output is just the output
  canvas->pop_clip();
  // Looks at every third pixel; of the 2 by 2 square at 5, 5 only (6, 6) lies on that grid.
  for (int y = 0; y < 100; y += 3)
    for (int x = 0; x < 120; x += 3) EXPECT_EQ(at(x, y), (x == 6 && y == 6) ? WHITE8 : BLACK8) << x << "," << y;
}

TEST_F(CanvasTest, PixelFontMetricsOfChineseTextAreStable) {
  // Unifont: CJK cells are as wide as the size, Latin ones half.
  EXPECT_EQ(fonts.text_width(FontSlot::Ui, 16, "欢迎来到酒馆"), 96);
  EXPECT_EQ(fonts.text_width(FontSlot::Ui, 32, "欢迎来到酒馆"), 192);
  EXPECT_EQ(fonts.text_width(FontSlot::Ui, 16, "Lv 12"), 40);
  EXPECT_EQ(fonts.text_width(FontSlot::HitNumbers, 28, ""), 0);
  EXPECT_EQ(fonts.text_width(FontSlot::Ui, 28, "欢迎"), fonts.text_width(FontSlot::Ui, 28, "欢迎"));
  for (int size : {16, 28, 32}) {
    SCOPED_TRACE(size);
    EXPECT_GT(fonts.ascent(FontSlot::Ui, size), 0);
    EXPECT_GE(fonts.descent(FontSlot::Ui, size), 0);
    // Text hangs from a baseline while lines stack by height, so the two parts have to fill the
    // line exactly.
    EXPECT_EQ(fonts.ascent(FontSlot::Ui, size) + fonts.descent(FontSlot::Ui, size),
              fonts.line_height(FontSlot::Ui, size));
  }
  // The same 14 and 2 that FixedFontMetrics gives at this size, so text placed by either lands on
  // the same rows.
  EXPECT_EQ(fonts.ascent(FontSlot::Ui, 16), 14);
  EXPECT_EQ(fonts.descent(FontSlot::Ui, 16), 2);
}

TEST_F(CanvasTest, TextDrawsInsideItsBoxInTheColourAsked) {
  const std::string text = "欢迎来到酒馆";
  canvas->draw_text(FontSlot::Ui, 16, {10, 40}, text, Color::rgb8(255, 0, 0));
  int lit = 0, stray = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) {
      Rgba8 p = at(x, y);
      if (p == BLACK8) continue;
      // Six cells of 16 make 96 columns from 10, and the baseline at 40 has 14 rows above and 2
      // below. Any red but the exact one counts as stray even in here, so glyph edges must not be
      // softened.
      bool inside = x >= 10 && x < 106 && y >= 40 - 14 && y < 40 + 2;
      (inside && p == RED ? lit : stray) += 1;
    }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(stray, 0);
  // The same label again comes from the cache.
  size_t cached = canvas->cached_text_count();
  canvas->draw_text(FontSlot::Ui, 16, {10, 80}, text, WHITE);
  // Another colour and another place, yet the same count: neither makes a new entry.
  EXPECT_EQ(canvas->cached_text_count(), cached);
}

TEST_F(CanvasTest, TextCacheStaysBounded) {
  // Each number is a different label, so the last 50 come when the cache is full and must not make
  // it grow.
  for (size_t i = 0; i < SdlCanvas::TEXT_CACHE_LIMIT + 50; ++i)
    canvas->draw_text(FontSlot::Ui, 16, {0, 20}, std::to_string(i), WHITE);
  EXPECT_EQ(canvas->cached_text_count(), SdlCanvas::TEXT_CACHE_LIMIT);
}

TEST_F(CanvasTest, SavedFrameReadsBackThePixels) {
  canvas->fill_rect({0, 0, 60, 100}, Color::rgb8(200, 100, 50));
  test::TempDir dir;
  std::string path = dir.str() + "/frame.png";
  std::string error;
  ASSERT_TRUE(canvas->save_png(path, &error)) << error;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // The loaded format depends on the file, so the pixels are converted to the byte order that
  // Rgba8 compares.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(rgba->w, 120);
  EXPECT_EQ(rgba->h, 100);
  auto px = [&](int x, int y) {
    Rgba8 p;
    // Rows lie pitch bytes apart, which may be more than 4 * w.
    std::memcpy(p.data(), static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
    return p;
  };
  EXPECT_EQ(px(10, 10), (Rgba8{200, 100, 50, 255}));
  EXPECT_EQ(px(100, 10), BLACK8);
  SDL_FreeSurface(rgba);

  // Saving does not create missing folders; it fails and fills in the error.
  EXPECT_FALSE(canvas->save_png(dir.str() + "/no/such/folder/frame.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST(FontSettingsTest, ReadsSlotsAndRefusesBadEntries) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(parse_font_settings(R"({"ui":"a.otf","battle_numbers":"b.otf","hit_numbers":"c.otf"})", "/fonts",
                                  files, error))
      << error;
  // The paths follow the slots, 0 for ui and 2 for hit_numbers, each joined to the folder passed
  // in.
  EXPECT_EQ(files.paths[0], "/fonts/a.otf");
  EXPECT_EQ(files.paths[2], "/fonts/c.otf");

  // In turn: no JSON, no object, a missing slot, a number for a name, a climb out of the folder,
  // an absolute path and an empty name.
  const char* bad[] = {
      "not json",
      "[]",
      R"({"ui":"a.otf","battle_numbers":"b.otf"})",
      R"({"ui":"a.otf","battle_numbers":3,"hit_numbers":"c.otf"})",
      R"({"ui":"../a.otf","battle_numbers":"b.otf","hit_numbers":"c.otf"})",
      R"({"ui":"/etc/a.otf","battle_numbers":"b.otf","hit_numbers":"c.otf"})",
      R"({"ui":"","battle_numbers":"b.otf","hit_numbers":"c.otf"})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Starts as a copy of good settings, so a parser that wrote some slots before refusing would
    // be noticed.
    FontFiles untouched = files;
    error.clear();
    EXPECT_FALSE(parse_font_settings(text, "/fonts", untouched, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(untouched.paths, files.paths);
  }
}

TEST(FontSettingsTest, TheShippedSettingsPointAtTheBuiltFont) {
  FontFiles files;
  std::string error;
  ASSERT_TRUE(load_font_settings(test::data_dir().string(), (test::assets_dir() / "fonts").string(), files, error))
      << error;
  SdlFontMetrics fonts(files);
  // Opens the font of each slot, so a name that reads well but leads to no usable file fails here.
  for (FontSlot slot : {FontSlot::Ui, FontSlot::BattleNumbers, FontSlot::HitNumbers})
    EXPECT_NE(fonts.font(slot, 28), nullptr) << fonts.last_error();
}

TEST(FontSettingsTest, AMissingFontFileFallsBackWithoutCrashing) {
  FontFiles files;
  files.paths = {"/nonexistent/font.otf", "/nonexistent/font.otf", "/nonexistent/font.otf"};
  SdlFontMetrics fonts(files);
  // No font comes back, yet the metrics below still answer, with a line as high as the size and a
  // width above zero, so layout can go on.
  EXPECT_EQ(fonts.font(FontSlot::Ui, 16), nullptr);
  EXPECT_FALSE(fonts.last_error().empty());
  EXPECT_EQ(fonts.line_height(FontSlot::Ui, 16), 16);
  EXPECT_GT(fonts.text_width(FontSlot::Ui, 16, "ab"), 0);
  auto canvas = SdlCanvas::offscreen(10, 10, fonts);
  ASSERT_TRUE(canvas);
  canvas->draw_text(FontSlot::Ui, 16, {0, 8}, "ab", WHITE);  // draws nothing, no crash
  // A label that could not be rendered leaves no entry in the cache.
  EXPECT_EQ(canvas->cached_text_count(), 0u);
}

}  // namespace
}  // namespace tovel

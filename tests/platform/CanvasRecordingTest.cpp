/*
 * Checks by exact numbers, without reading any pixels, the recording canvas, which keeps calls
 * with the transform and clip in force, the fixed font metrics, and the stack that composes nested
 * transforms and clips. A child's offset is scaled by its parent, and clips are held in output
 * pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fake/FakeTextures.hpp"
#include "platform/fake/RecordingCanvas.hpp"

namespace tovel {
namespace {

TEST(RecordingCanvasTest, KeepsCallsWithTheirTransformAndClip) {
  RecordingCanvas c;
  FakeTextures textures({"msgbox_1", "hero"}, 48, 48);
  c.set_base_transform({0, 7}, 0.5);
  c.push_transform({100, 200}, 2);
  c.push_clip({0, 0, 50, 50});
  SpriteOptions o;
  o.flip_h = true;
  o.blend = Blend::Additive;
  c.draw_texture(*textures.get("hero"), {10, 10, 20, 30}, o);
  c.pop_clip();
  c.draw_nine_slice(*textures.get("msgbox_1"), {0, 0, 300, 100}, Margins{16, 16, 16, 16});
  c.pop_transform();
  c.draw_text(FontSlot::HitNumbers, 28, {5, 40}, "酒馆", WHITE);

  const CanvasCall* hero = c.find_texture("hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(hero->sprite.flip_h);
  EXPECT_EQ(hero->blend, Blend::Additive);
  // The origin is 0 + 100 * 0.5 = 50 and 7 + 200 * 0.5 = 107, the scale 0.5 * 2 = 1; the sprite's
  // 10, 10 then lands on 60, 117.
  EXPECT_EQ(hero->transform, (CanvasTransform{{50, 107}, 1}));
  EXPECT_EQ(hero->output_rect(), (Rect{60, 117, 20, 30}));
  ASSERT_TRUE(hero->clip.has_value());
  EXPECT_EQ(*hero->clip, (Rect{50, 107, 50, 50}));

  const CanvasCall* panel = c.find_texture("msgbox_1");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->op, CanvasOp::NineSlice);
  EXPECT_EQ(panel->margins.left, 16);
  // Drawn after pop_clip, so the sprite's clip must not linger.
  EXPECT_FALSE(panel->clip.has_value());

  const CanvasCall* text = c.find_text("酒馆");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->font, FontSlot::HitNumbers);
  EXPECT_EQ(text->size, 28);
  EXPECT_EQ(text->transform, (CanvasTransform{{0, 7}, 0.5}));
  EXPECT_EQ(text->rect.w, 56);  // two CJK cells at the fixed metrics
  EXPECT_EQ(c.texts(), std::vector<std::string>{"酒馆"});
  EXPECT_EQ(c.of(CanvasOp::PushClip).size(), 1u);
  EXPECT_EQ(c.size(), (Vec2{1500, 2668}));
}

TEST(RecordingCanvasTest, FixedMetricsCountCodePoints) {
  FixedFontMetrics m;
  // Six characters of three UTF-8 bytes each give 6 * 20, so bytes are not what is counted; Latin
  // ones take half a cell.
  EXPECT_EQ(m.text_width(FontSlot::Ui, 20, "欢迎来到酒馆"), 120);
  EXPECT_EQ(m.text_width(FontSlot::Ui, 20, "Lv1"), 30);
  EXPECT_EQ(m.text_width(FontSlot::Ui, 20, "金币x3"), 60);
  EXPECT_EQ(m.ascent(FontSlot::Ui, 16), 14);
  EXPECT_EQ(m.descent(FontSlot::Ui, 16), 2);
  EXPECT_EQ(m.line_height(FontSlot::Ui, 16), 16);
}

TEST(CanvasStackTest, ClipsIntersectInOutputPixelsAndBadValuesChangeNothing) {
  CanvasStack s;
  s.set_base({{10, 10}, 2});
  s.push_clip({0, 0, 100, 100});       // 10..210
  s.push_transform({50, 0}, 0.5);      // origin 110, scale 1
  s.push_clip({50, 50, 500, 20});      // 160..660 x 60..80, cut at 210
  EXPECT_EQ(*s.clip(), (Rect{160, 60, 50, 20}));
  s.push_clip({1000, 1000, 5, 5});
  EXPECT_TRUE(s.clipped_out());
  s.pop_clip();
  EXPECT_FALSE(s.clipped_out());
  // A NaN offset leaves the current transform as it was; the push is still paired with a pop
  // below.
  s.push_transform({NAN, 0}, 1);
  EXPECT_EQ(s.transform(), (CanvasTransform{{110, 10}, 1}));
  s.pop_transform();
  s.pop_transform();
  s.pop_transform();  // unbalanced: ignored
  EXPECT_EQ(s.transform(), (CanvasTransform{{10, 10}, 2}));
  // Two clips are still open here, and setting a new base drops them.
  s.set_base({{0, 0}, 1});
  EXPECT_EQ(s.clip_depth(), 0u);
}

}  // namespace
}  // namespace tovel

/*
 * Records a run of drawing calls in a LayerCanvas, replays them into a RecordingCanvas and
 * compares what arrives with what was drawn. The layer holds the calls until replay, so the test
 * can count them first, play them twice and then reset. The target starts with a transform of its
 * own, which has to combine with the recorded ones and still be there afterwards.
 */
#include <gtest/gtest.h>

#include "platform/fake/FakeTextures.hpp"
#include "platform/fake/RecordingCanvas.hpp"
#include "shell/LayerCanvas.hpp"

namespace tovel {
namespace {

TEST(LayerCanvas, ReplaysEveryCallUnderTheTargetsTransformAndClosesOpenPushes) {
  FakeTextures textures({"hero", "msgbox_1"}, 48, 48);
  FixedFontMetrics metrics;
  LayerCanvas layer(metrics);
  const Vec2 tri[] = {{0, 0}, {10, 0}, {5, 8}};
  SpriteOptions sprite;
  sprite.flip_v = true;
  // Flip, tint and blend are all set, so the replayed texture call shows whether each option came
  // through.
  sprite.tint = Color{1, 0.5, 0.25, 1};
  sprite.blend = Blend::Additive;

  layer.clear(BLACK);
  layer.pop_transform();  // unbalanced: kept, but never pops the target's own
  layer.push_transform({100, 50}, 2);
  layer.draw_texture(*textures.get("hero"), {1, 2, 3, 4}, sprite);
  layer.draw_nine_slice(*textures.get("msgbox_1"), {0, 0, 300, 100}, Margins{8, 9, 10, 11}, Rect{1, 1, 40, 40},
                        Color{0.5, 0.5, 0.5, 1}, Blend::Additive);
  layer.fill_rect({5, 6, 7, 8}, Color{0, 1, 0, 1}, Blend::Additive);
  layer.stroke_rect({1, 1, 2, 2}, WHITE, 3);
  layer.draw_line({0, 0}, {9, 9}, BLACK, 2);
  layer.fill_polygon(tri, WHITE);
  layer.stroke_polygon(tri, BLACK, 4, false);
  layer.draw_box({0, 0, 50, 20}, WHITE, BLACK, 2, 6);
  layer.push_clip({0, 0, 40, 40});
  layer.draw_text(FontSlot::BattleNumbers, 24, {3, 30}, "酒馆", WHITE);
  // The paint ends with the transform and clip still pushed.
  ASSERT_EQ(layer.call_count(), 13u);

  RecordingCanvas target;
  target.push_transform({10, 20}, 1);
  // Only the list of calls is emptied; the transform pushed before stays in force for the replay.
  target.clear_calls();
  layer.replay(target);

  std::vector<CanvasOp> ops;
  for (const CanvasCall& c : target.calls()) ops.push_back(c.op);
  // The recorded unbalanced pop has no entry here. The two pops at the end come from the replay
  // itself, which closes the open transform first and then the open clip: 13 recorded calls, less
  // one pop, plus two, make 14.
  const std::vector<CanvasOp> expected = {
      CanvasOp::Clear,     CanvasOp::PushTransform, CanvasOp::Texture,    CanvasOp::NineSlice,
      CanvasOp::FillRect,  CanvasOp::StrokeRect,    CanvasOp::Line,       CanvasOp::FillPolygon,
      CanvasOp::StrokePolygon, CanvasOp::Box,       CanvasOp::PushClip,   CanvasOp::Text,
      CanvasOp::PopTransform,  CanvasOp::PopClip};
  EXPECT_EQ(ops, expected);
  EXPECT_EQ(target.current_transform(), (CanvasTransform{{10, 20}, 1}));
  EXPECT_FALSE(target.current_clip().has_value());

  const auto& calls = target.calls();
  EXPECT_EQ(calls[1].points, (std::vector<Vec2>{{100, 50}}));
  EXPECT_EQ(calls[1].scale, 2);
  EXPECT_EQ(calls[2].key, "hero");
  EXPECT_EQ(calls[2].rect, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(calls[2].sprite.flip_v);
  EXPECT_EQ(calls[2].color, sprite.tint);
  EXPECT_EQ(calls[2].blend, Blend::Additive);
  // The target's offset {10, 20} and the layer's {100, 50} add up to {110, 70}, with scale 2. So x
  // is 110 + 1 * 2 = 112, y is 70 + 2 * 2 = 74, and the size doubles to 6 by 8.
  EXPECT_EQ(calls[2].output_rect(), (Rect{112, 74, 6, 8}));
  EXPECT_EQ(calls[3].key, "msgbox_1");
  EXPECT_EQ(calls[3].margins.bottom, 11);
  EXPECT_EQ(calls[3].source, (Rect{1, 1, 40, 40}));
  EXPECT_EQ(calls[3].blend, Blend::Additive);
  EXPECT_EQ(calls[4].rect, (Rect{5, 6, 7, 8}));
  EXPECT_EQ(calls[4].blend, Blend::Additive);
  EXPECT_EQ(calls[5].width, 3);
  EXPECT_EQ(calls[6].points, (std::vector<Vec2>{{0, 0}, {9, 9}}));
  EXPECT_EQ(calls[6].width, 2);
  EXPECT_EQ(calls[7].points.size(), 3u);
  EXPECT_FALSE(calls[8].closed);
  EXPECT_EQ(calls[8].width, 4);
  EXPECT_EQ(calls[9].border, BLACK);
  EXPECT_EQ(calls[9].width, 2);
  EXPECT_EQ(calls[9].radius, 6);
  EXPECT_EQ(calls[11].text, "酒馆");
  EXPECT_EQ(calls[11].font, FontSlot::BattleNumbers);
  EXPECT_EQ(calls[11].size, 24);
  EXPECT_EQ(calls[11].points, (std::vector<Vec2>{{3, 30}}));
  ASSERT_TRUE(calls[11].clip.has_value());
  // The clip is kept in output coordinates: {0, 0, 40, 40} moved to {110, 70} and doubled.
  EXPECT_EQ(*calls[11].clip, (Rect{110, 70, 80, 80}));

  // Played again, the same calls; after a reset, nothing.
  target.clear_calls();
  layer.replay(target);
  EXPECT_EQ(target.calls().size(), expected.size());
  layer.reset();
  EXPECT_EQ(layer.call_count(), 0u);
  // The recorded push was never popped, so reset has to drop the layer's own transform along with
  // its calls.
  EXPECT_EQ(layer.current_transform(), CanvasTransform{});
  target.clear_calls();
  layer.replay(target);
  EXPECT_TRUE(target.calls().empty());
}

}  // namespace
}  // namespace tovel

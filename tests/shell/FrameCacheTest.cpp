#include <gtest/gtest.h>

#include "InputSupport.hpp"

#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "model/DataRows.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/CaptureSession.hpp"
#include "shell/SourceStartup.hpp"

namespace tovel {
namespace {

// Ten warriors and two teachers walking about the camp.
void populate(RuntimeState& m) {
  const Value proto = m.members[0];
  m.members = Value::array();
  m.equipped = Value::object();
  for (int64_t i = 0; i < 12; ++i) {
    Value raw = get(proto, "raw");
    const int64_t uid = m.next_id++;
    const bool teacher = i >= 10;
    raw[0] = (teacher ? "教官" : "勇者") + std::to_string(uid);
    raw[1] = uid;
    raw[2] = teacher ? i - 9 : i + 1;
    raw[5] = teacher ? 2 : 1;
    m.members.push_back(m.member_from_raw(raw, uid));
    Growth::refresh_member(m, m.members.back());
  }
}

size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The frame served from kept pictures, after the figures and the fire have
// moved on, is the very frame drawn call by call.
class FrameCacheSizes : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FrameCacheSizes, KeptFramesMatchFramesDrawnWhole) {
  test::CaptureSession capture(GetParam().first, GetParam().second);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& scene = capture.scene();
  ASSERT_TRUE(scene.model);
  populate(*scene.model);
  capture.runner().run(10, 1.0 / 60);

  auto compare = [&](const char* what, bool must_keep = true) {
    SCOPED_TRACE(what);
    scene.frame_cache.enabled = true;
    capture.runner().run(3, 1.0 / 60);  // kept once it comes back unchanged
    capture.runner().run(20, 1.0 / 60);
    if (must_keep) {
      ASSERT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Kept);
    }
    const std::vector<uint32_t> kept = capture.canvas().read_frame();
    scene.frame_cache.enabled = false;
    scene.draw();  // the same moment, every call drawn
    const std::vector<uint32_t> whole = capture.canvas().read_frame();
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(differing(kept, whole), 0u);
  };
  compare("at rest");
  if (GetParam().first == 750) capture.shot("camp_populated.png");
  scene.scene_camera.manual = true;
  scene.scene_camera.context = "camp";
  scene.scene_camera.x = SourceStartup::CAMP_ORIGIN + 100;
  compare("panned 100 px");
  scene.title_flow.open_privacy_policy();
  capture.runner().run(30, 1.0 / 60);  // past the slide-in
  ASSERT_TRUE(scene.reading_panel && scene.reading_panel->visible());
  compare("under the privacy card");
  // Its text scrolled: the card's body is drawn again over the frame kept
  // under it.
  ReadingPanel& panel = *scene.reading_panel;
  panel.set_scroll_offset(std::min(panel.bottom(), 60.0));
  scene.invalidate_ui();
  compare("after a scroll");
  capture.expect_all_art();
}

// A phone, and a tablet whose canvas is scaled and letterboxed.
INSTANTIATE_TEST_SUITE_P(FrameCache, FrameCacheSizes,
                         testing::Values(std::pair{750, 1334}, std::pair{2048, 1536}));

// The same moment drawn call by call, every stretch the renderer's own.
std::vector<uint32_t> drawn_by_the_renderer(test::CaptureSession& capture) {
  MainScene& scene = capture.scene();
  SdlCanvas& canvas = capture.canvas();
  const bool cached = scene.frame_cache.enabled;
  scene.frame_cache.enabled = false;
  canvas.keep_stretches = false;
  scene.draw();
  std::vector<uint32_t> frame = canvas.read_frame();
  canvas.keep_stretches = true;
  scene.frame_cache.enabled = cached;
  return frame;
}

// The bag keeps its screen and draws again only the grid band, its cells'
// frames and icons from kept stretches: the same pixels as the renderer
// drawing every call, at rest, at scrolls between whole pixels, gliding,
// and with the mixer open over a full warehouse.
TEST(FrameCache, BagFramesMatchFramesDrawnWhole) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& scene = capture.scene();
  RuntimeState& m = *scene.model;
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 500);
  m.inventory = Value::array();
  for (int64_t i = 0; i < 500; ++i) {
    Value item = Gear::item(m, 10 + i % 150);
    Gear::assign_identity(m, item);
    m.inventory.push_back(std::move(item));
  }
  scene.go("inventory");
  capture.runner().run(5, 1.0 / 60);
  EquipmentView* bag = scene.equipment_view();
  ASSERT_TRUE(bag);

  auto compare = [&](const char* what, bool glide) {
    SCOPED_TRACE(what);
    scene.frame_cache.enabled = true;
    if (glide) {
      bag->glide_velocity = 2400;
      bag->gliding = true;
    } else {
      capture.runner().run(20, 1.0 / 60);
    }
    capture.runner().run(4, 1.0 / 60);  // kept once it comes back unchanged
    if (glide) {
      ASSERT_TRUE(bag->gliding);
    }
    EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Kept);
    const std::vector<uint32_t> kept = capture.canvas().read_frame();
    const std::vector<uint32_t> whole = drawn_by_the_renderer(capture);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(differing(kept, whole), 0u);
  };
  compare("at rest", false);
  // Cells between whole pixels round to them, up and down.
  for (double offset : {37.5, 80.4, 123.6}) {
    bag->set_scroll(offset, false);
    compare("scrolled", false);
  }
  bag->set_scroll(0, false);
  capture.runner().run(2, 1.0 / 60);
  const double before = bag->compact_scroll;
  compare("gliding", true);
  EXPECT_GT(bag->compact_scroll, before);
  m.set_data_value(data_row::MIXER, 1);
  Gear::put(m, get_int(m.inventory[0], "iid"));
  scene.state<MixerScreenState>().mixer_open = true;
  scene.invalidate_ui();
  capture.runner().run(5, 1.0 / 60);
  compare("mixer open", false);
  compare("mixer open, gliding", true);
  capture.expect_all_art();
}

// The member card stands still while the dots under it ease: the frame is
// kept, and every change to the card (another member, a stat, worn gear,
// a held chip's hint) shows in it as the renderer would draw it.
TEST(FrameCache, MemberCardFramesMatchFramesDrawnWhole) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& scene = capture.scene();
  scene.auto_hints = false;
  RuntimeState& m = *scene.model;
  populate(m);
  capture.runner().run(10, 1.0 / 60);
  const int64_t first = get_int(m.members[0], "uid");
  scene.selection.select_member(first);
  capture.runner().run(10, 1.0 / 60);
  ASSERT_EQ(scene.screen, "party");

  // The card's part of the screen, above the dots' row, as last compared.
  std::vector<uint32_t> card;
  auto card_of = [](const std::vector<uint32_t>& frame) {
    return std::vector<uint32_t>(frame.begin() + 681 * 750, frame.begin() + (MainScene::H - 80) * 750);
  };
  auto compare = [&](const char* what, bool easing, bool changed = true) {
    SCOPED_TRACE(what);
    capture.runner().run(2, 1.0 / 60);
    if (easing) {
      bool moving = false;
      for (const auto& [key, dot] : scene.state<PartyScreenState>().selection_dots) moving = moving || dot.age < 0.1;
      ASSERT_TRUE(moving);
    }
    EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Kept);
    const std::vector<uint32_t> kept = capture.canvas().read_frame();
    const std::vector<uint32_t> whole = drawn_by_the_renderer(capture);
    ASSERT_EQ(whole.size(), size_t{750} * 1334);
    EXPECT_EQ(differing(kept, whole), 0u);
    if (changed) {
      EXPECT_GT(differing(card_of(kept), card), 0u);
    }
    card = card_of(kept);
  };
  compare("at rest", false, false);
  // Another member's card, the frame it shows in: only the card is drawn
  // again, over the camp and veil kept under it. Round the roster, so the
  // teachers' shorter cards come and go too.
  for (size_t i = 0; i < m.members.size(); ++i) {
    SCOPED_TRACE(i);
    scene.selection.cycle_member(1);
    capture.runner().frame(1.0 / 60);
    EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Ground);
    const std::vector<uint32_t> served = capture.canvas().read_frame();
    EXPECT_EQ(differing(served, drawn_by_the_renderer(capture)), 0u);
    capture.runner().frame(1.0 / 60);
    EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Kept);
  }
  scene.selection.cycle_member(1);
  compare("another member, dots easing", true);
  const int64_t uid = scene.selection.selected_actor_uid;
  ASSERT_NE(uid, first);
  Value* member = nullptr;
  for (Value& v : m.members) {
    if (get_int(v, "uid") == uid) member = &v;
  }
  ASSERT_TRUE(member);
  (*member)["raw"][12] = as_real(get(get(*member, "raw"), 12)) + 250;  // hit points
  scene.invalidate_ui();
  compare("a stat changed", false);
  Value sword;
  for (int64_t row = 1; row <= static_cast<int64_t>(m.table(item_cells::ITEMS).size()) && sword.empty(); ++row) {
    Value item = Gear::item(m, row);
    if (!item.empty() && Gear::category(m, item) == 11) sword = std::move(item);
  }
  ASSERT_FALSE(sword.empty());
  Gear::assign_identity(m, sword);
  const int64_t iid = get_int(sword, "iid");
  m.inventory.push_back(std::move(sword));
  ASSERT_TRUE(Gear::equip(m, iid, uid));
  scene.invalidate_ui();
  compare("a sword worn", false);
  ASSERT_TRUE(scene.find_hit("trait_0"));
  const Vec2 chip = test::control_centre(scene, "trait_0");
  capture.runner().frame(1.0 / 60, {test::mouse(scene, chip, true)});
  compare("a chip held", false);
  capture.runner().frame(1.0 / 60, {test::mouse(scene, chip, false)});
  capture.expect_all_art();
}

// Nothing is kept while everything changes, and a kept frame is dropped as
// soon as what lies outside the moving band changes.
TEST(FrameCache, KeepsOnlyWhatComesBack) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& scene = capture.scene();
  capture.runner().run(5, 1.0 / 60);
  EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Kept);
  scene.scene_camera.manual = true;
  scene.scene_camera.context = "camp";
  scene.scene_camera.x = SourceStartup::CAMP_ORIGIN + 100;
  capture.runner().run(1, 1.0 / 60);
  EXPECT_EQ(scene.frame_cache.last_served(), FrameCache::Served::Drawn);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// A clip cuts a draw and changes none of the pixels it lets through
// (stretched, tinted and part-clear images), so regions drawn again under
// a clip match the frame drawn whole.
TEST(FrameCache, ClipsCutDrawsWithoutChangingThem) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  SdlCanvas& c = capture.canvas();
  Textures& art = capture.host().textures();
  struct Draw {
    const char* key;
    Rect rect;
    Color tint;
    bool nine;
  };
  const Draw draws[] = {
      {"msgbox_3", {91, 212, 569, 925}, WHITE, true},     {"btn_3_0", {101, 333, 317, 91}, WHITE, false},
      {"image_tag2", {60, 20, 610, 1013}, WHITE, false},   {"moon", {40, 300, 301, 287}, {0.5f, 0.5f, 0.5f, 1}, false},
      {"buff_6", {344, 793, 81, 72}, WHITE, false},        {"msgbox_8", {87, 565, 575, 77}, {1, 1, 1, 0.6f}, false},
      {"ground8_bg", {40, 404, 407, 420}, {1.0f, 0.65f, 0.3f, 0.8f}, false},
  };
  const Rect clips[] = {{125, 286, 500, 736}, {0, 403, 750, 368}, {333, 501, 77, 403}};
  for (const Draw& d : draws) {
    const Texture* t = art.get(d.key);
    ASSERT_TRUE(t) << d.key;
    SCOPED_TRACE(d.key);
    auto paint = [&] {
      c.fill_rect({0, 0, 750, 1334}, Color{0.2f, 0.3f, 0.4f, 1});
      if (d.nine) {
        c.draw_nine_slice(*t, d.rect, Margins{12, 12, 12, 12}, {}, d.tint);
      } else {
        SpriteOptions o;
        o.tint = d.tint;
        c.draw_texture(*t, d.rect, o);
      }
    };
    c.set_base_transform({0, 0}, 1);
    paint();
    const std::vector<uint32_t> whole = c.read_frame();
    for (const Rect& clip : clips) {
      c.clear(BLACK);
      c.push_clip(clip);
      paint();
      c.pop_clip();
      const std::vector<uint32_t> cut = c.read_frame();
      size_t wrong = 0;
      for (int y = int(clip.y); y < int(clip.bottom()); ++y) {
        for (int x = int(clip.x); x < int(clip.right()); ++x) {
          wrong += cut[size_t(y) * 750 + size_t(x)] != whole[size_t(y) * 750 + size_t(x)];
        }
      }
      EXPECT_EQ(wrong, 0u) << clip.x << "," << clip.y;
    }
  }
}

}  // namespace
}  // namespace tovel

#include <gtest/gtest.h>

#include "heroes/Growth.hpp"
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
TEST(FrameCache, KeptFramesMatchFramesDrawnWhole) {
  test::CaptureSession capture(750, 1334);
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
  capture.shot("camp_populated.png");
  scene.scene_camera.manual = true;
  scene.scene_camera.context = "camp";
  scene.scene_camera.x = SourceStartup::CAMP_ORIGIN + 100;
  compare("panned 100 px");
  scene.open_privacy_policy();
  capture.runner().run(30, 1.0 / 60);  // past the slide-in
  ASSERT_TRUE(scene.reading_panel && scene.reading_panel->visible());
  // The card's frame takes in most of the screen: kept or drawn whole, the
  // same pixels.
  compare("under the privacy card", false);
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

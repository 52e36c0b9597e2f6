#include <filesystem>

#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "TitleRig.hpp"
#include "heroes/Gear.hpp"
#include "party/views/MixerScreenState.hpp"
#include "store/views/CloudSavePanel.hpp"
#include "support/CloudDouble.hpp"

namespace tovel {
namespace {

using test::TitleRig;

// The controls a page registers, in order (the community button aside).
std::vector<std::string> order(const MainScene& s) {
  std::vector<std::string> out;
  for (const HitTarget& h : s.hit_targets())
    if (h.visible && h.id.starts_with("modal_")) out.push_back(h.id);
  return out;
}

TEST(CloudPanel, APhonePlayerAgreesOnTheCampBacksUpAndSeesTheArchive) {
  TitleRig rig;
  rig.real_slot = true;
  test::CloudDouble cloud(rig.bridge);
  MainScene& s = rig.phone_login();
  ASSERT_EQ(s.screen, "adventure");
  // The consent page opened by itself on the camp.
  ASSERT_EQ(get_text(s.modal, "action"), "cloud_save");
  EXPECT_EQ(order(s), (std::vector<std::string>{"modal_blocker", "modal_cloud_confirm", "modal_cancel"}));
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  for (const char* t : {"云存档", "TapTap 云存档同意事项", "同意并开启", "暂不开启"})
    EXPECT_NE(rig.canvas.find_text(t), nullptr) << t;
  EXPECT_EQ(rig.canvas.find_text("关闭"), nullptr) << "no close button";

  test::click(rig, "modal_cloud_confirm");
  rig.play(0.5);
  // No archive: the local save stands, is backed up at once, and the
  // list shows the new archive.
  ASSERT_EQ(get_text(s.modal, "action"), "cloud_save");
  EXPECT_TRUE(s.cloud_save.compared);
  EXPECT_EQ(s.cloud_save.status, "云备份成功");
  ASSERT_EQ(cloud.archives.size(), 1u);
  EXPECT_TRUE(get_bool(cloud.archives[0].record, "owned"));
  test::click(rig, "modal_cancel");
  EXPECT_FALSE(s.modal_open());

  // The next save replaces that archive on the following frames.
  const size_t sent = cloud.requests.size();
  s.model->checkpoint_pending = true;
  ASSERT_TRUE(s.model->checkpoint());
  rig.play(0.5);
  EXPECT_EQ(cloud.requests.size(), sent) << "2 s after the last upload";
  rig.clock.advance_seconds(2.0);
  rig.play(0.5);
  ASSERT_EQ(cloud.requests.size(), sent + 1);
  EXPECT_EQ(cloud.requests.back()[0], "upload");
  EXPECT_EQ(cloud.archives.size(), 1u);

  // The settings tab's button opens the panel, which lists it: 1/1, no
  // previous or next.
  s.go("settings");
  rig.runner->frame(0.1);
  test::click(rig, "cloud_save");
  ASSERT_EQ(get_text(s.modal, "action"), "cloud_save");
  rig.play(0.5);
  ASSERT_TRUE(s.cloud_save.ready);
  EXPECT_EQ(order(s), (std::vector<std::string>{"modal_blocker", "modal_cancel", "modal_cloud_upload",
                                                "modal_cloud_download", "modal_cloud_auto"}));
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text("1/1"), nullptr);
  EXPECT_EQ(rig.canvas.find_text("上一份"), nullptr);
  EXPECT_EQ(rig.canvas.find_text("下一份"), nullptr);
  EXPECT_NE(rig.canvas.find_text("关闭自动备份"), nullptr);
  const std::string stamp = CloudSavePanel::source_stamp(cloud.archives[0].record, rig.clock.tz_offset_minutes());
  EXPECT_TRUE(stamp.starts_with("本设备  "));
  EXPECT_NE(rig.canvas.find_text(stamp), nullptr);
  // Restore asks first.
  test::click(rig, "modal_cloud_download");
  EXPECT_EQ(order(s), (std::vector<std::string>{"modal_blocker", "modal_cancel", "modal_cloud_cancel",
                                                "modal_cloud_confirm"}));
  for (const Value& req : cloud.requests) {
    EXPECT_EQ(req.dump().find("token"), std::string::npos);
  }
}

TEST(CloudPanel, StampsAndAConflictWithAReadOnlyModel) {
  EXPECT_EQ(CloudSavePanel::stamp(0, 480), "暂无时间");
  EXPECT_EQ(CloudSavePanel::stamp(-5, 480), "暂无时间");
  EXPECT_EQ(CloudSavePanel::stamp(1767225600, 480), "2026-01-01 08:00:00");
  EXPECT_EQ(CloudSavePanel::source_stamp(Value{{"owned", false}, {"modified", 0}}, 0), "其他设备  暂无时间");

  // Another device's archive on a read-only model: only the cloud can be
  // kept, and a status replaces the summary line.
  TitleRig rig;
  test::CloudDouble cloud(rig.bridge);
  cloud.add("x", "abc:1", 1000);
  rig.load_error = "存档校验失败，原文件已保留";
  rig.phone_store();
  MainScene& s = rig.boot();
  s.tap_service.config = Value{{"client_id", "id"}, {"client_token", "token"}};
  rig.runner->frame(0.1);
  s.find_hit("tap_title_login")->action();
  rig.runner->frame(0.1);
  ASSERT_TRUE(s.model->read_only);
  ASSERT_EQ(s.cloud_save.confirmation, "consent");
  s.cloud_save.set_consent(true);
  rig.play(0.5);
  ASSERT_EQ(s.cloud_save.confirmation, "conflict");
  EXPECT_EQ(order(s), (std::vector<std::string>{"modal_blocker", "modal_cloud_restore"}));
  s.cloud_save.status = "某个状态";
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text("某个状态"), nullptr);
  EXPECT_EQ(rig.canvas.find_text("战队等级 1 · 勇者 1 名"), nullptr);
  EXPECT_EQ(rig.canvas.find_text("保留本机"), nullptr);
  EXPECT_NE(rig.canvas.find_text("保留云存档"), nullptr);
}

// Three starts of one phone: the first agrees and backs up after a save; the
// second finds another device's archive, keeps the cloud, restores and
// quits; the third opens on what was restored.
TEST(CloudPanel, ThreeStartsOfOnePhoneBackUpThenRestoreAnotherDevicesArchive) {
  TitleRig rig;
  rig.real_slot = true;
  test::CloudDouble cloud(rig.bridge);
  const std::string token = "tok-journey-7";
  auto start = [&]() -> MainScene& {
    rig.runner.reset();
    rig.phone_store();
    MainScene& s = rig.boot();
    s.tap_service.config = Value{{"client_id", "id"}, {"client_token", token}};
    rig.play(3.0 + SourceStartup::START_TOUCH_DELAY + 0.1, 0.2);
    if (const HitTarget* login = s.find_hit("tap_title_login")) login->action();
    rig.play(4.0, 0.2);
    return s;
  };
  const std::filesystem::path save = rig.user.path() / "saves/tovel_v1.json";

  // First start: agree on the camp; each save goes up.
  {
    MainScene& s = start();
    ASSERT_EQ(s.screen, "adventure");
    ASSERT_EQ(s.cloud_save.confirmation, "consent");
    test::click(rig, "modal_cloud_confirm");
    rig.play(0.5);
    ASSERT_TRUE(s.cloud_save.compared);
    test::click(rig, "modal_cancel");
    s.model->gold = 777;
    s.model->checkpoint_pending = true;
    ASSERT_TRUE(s.model->checkpoint()) << s.model->last_error;
    rig.clock.advance_seconds(3.0);
    rig.play(0.5);
    ASSERT_EQ(cloud.archives.size(), 1u);
    EXPECT_EQ(cloud.requests.back()[0], "upload");
  }
  // What the other device will have written: this save as it stood.
  const std::string other = test::read_text(save);
  {
    MainScene& s = rig.scene();
    s.model->gold = 1234;
    s.model->checkpoint_pending = true;
    ASSERT_TRUE(s.model->checkpoint()) << s.model->last_error;
    rig.clock.advance_seconds(3.0);
    rig.play(0.5);
  }
  const std::string local = test::read_text(save);
  ASSERT_FALSE(local == other);
  cloud.archives.clear();
  cloud.add(other, "0123abcd:1767225000", 1767229000);

  // Second start: the archives differ; the player keeps the cloud's.
  {
    MainScene& s = start();
    ASSERT_EQ(s.screen, "adventure");
    ASSERT_EQ(s.cloud_save.confirmation, "conflict") << s.cloud_save.status;
    EXPECT_EQ(s.model->gold, 1234);
    rig.canvas.clear_calls();
    rig.runner->frame(0.1);
    EXPECT_NE(rig.canvas.find_text("云档和本机进度不同"), nullptr);
    const int quits = rig.quits;
    test::click(rig, "modal_cloud_restore");
    rig.play(0.5);
    EXPECT_EQ(rig.quits, quits + 1) << s.cloud_save.status;
    EXPECT_TRUE(s.model->read_only);
    EXPECT_FALSE(test::read_text(save) == local) << "the archive is installed";
  }
  int kept = 0;
  for (const auto& e : std::filesystem::directory_iterator(save.parent_path()))
    if (e.path().filename().string().find(".before-cloud-") != std::string::npos)
      kept += test::read_text(e.path()).find("\\\"gold\\\":1234") != std::string::npos ? 1 : 0;
  EXPECT_EQ(kept, 1) << "the local save is kept beside it";

  // Third start: the restored game.
  {
    MainScene& s = start();
    EXPECT_FALSE(s.model->read_only);
    EXPECT_EQ(s.model->gold, 777);
  }
  for (const std::string& line : rig.lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
  for (const std::string& line : rig.errors) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// Nothing the player holds may be lost to a restore or raced by a backup:
// items in the mixer or its output keep the moment unsafe; a running mix or
// a held pointer keeps the frame driver still.
TEST(CloudPanel, TheMixerAndAHeldPointerHoldTheCloudBack) {
  test::ShellRig rig;
  MainScene& s = test::camp(rig);
  RuntimeState& m = *s.model;
  SceneCloudHost host(s);
  ASSERT_TRUE(host.safe_checkpoint());
  ASSERT_TRUE(host.cloud_frame_allowed());
  Value item = Gear::item(m, 4);
  Gear::assign_identity(m, item);

  m.blend.push_back(item);
  EXPECT_FALSE(host.safe_checkpoint()) << "an item in the mixer";
  m.blend = Value::array();
  m.craft_output = item;
  EXPECT_FALSE(host.safe_checkpoint()) << "the mixer's output waits";
  m.craft_output = Value::object();
  EXPECT_TRUE(host.safe_checkpoint());

  s.state<MixerScreenState>().mixer_material_elapsed = 0.3;
  EXPECT_FALSE(host.cloud_frame_allowed()) << "a timed mix runs";
  s.state<MixerScreenState>().mixer_material_elapsed = -1;
  const Vec2 ground{375, 1200};
  test::send(rig, {test::mouse(s, ground, true)});
  EXPECT_FALSE(host.cloud_frame_allowed()) << "a pointer is held";
  test::send(rig, {test::mouse(s, ground, false)});
  EXPECT_TRUE(host.cloud_frame_allowed());
}

}  // namespace
}  // namespace tovel

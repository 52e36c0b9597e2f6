#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "TitleRig.hpp"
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

// A new phone player logs in and reaches the camp.
MainScene& phone_camp(TitleRig& rig) {
  rig.android(true);
  rig.bridge.on_call("login", [](const Value& args) {
    Value e{{"kind", "login_success"}, {"request", args[3]}, {"open_id", "oid-1"}, {"name", "甲"}};
    return ScriptedBridge::Reply{Value(), {e.dump()}};
  });
  MainScene& s = rig.boot();
  s.tap_service.config = Value{{"client_id", "id"}, {"client_token", "token"}};
  rig.play(3.0 + SourceStartup::START_TOUCH_DELAY + 0.1, 0.2);
  s.find_hit("tap_title_login")->action();
  rig.play(4.0, 0.2);
  return s;
}

TEST(CloudPanel, APhonePlayerAgreesOnTheCampBacksUpAndSeesTheArchive) {
  TitleRig rig;
  rig.real_slot = true;
  test::CloudDouble cloud(rig.bridge);
  MainScene& s = phone_camp(rig);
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

  // The panel from the settings lists it: 1/1, no previous or next.
  s.open_cloud_backup();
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
  rig.android(true);
  rig.bridge.on_call("login", [](const Value& args) {
    Value e{{"kind", "login_success"}, {"request", args[3]}, {"open_id", "oid-1"}, {"name", "甲"}};
    return ScriptedBridge::Reply{Value(), {e.dump()}};
  });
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

}  // namespace
}  // namespace tovel

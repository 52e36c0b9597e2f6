// The shell's dialogs rendered offscreen on the software renderer, kept
// under <build>/qa/ for a look: cards, boxes, windows and a hold under way.
#include <gtest/gtest.h>

#include <string>

#include "shell/ViewSupport.hpp"
#include "party/views/EquipmentView.hpp"
#include "shell/ModalView.hpp"
#include "heroes/Gear.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

// Opens the dialogs one after another in a single 750 by 1334 scene, saves a picture of each, and
// at the end has the capture session check the art. The shot helper runs 20 frames of 1/60 s, a
// third of a second, before it saves. Several steps build on the dialog before them: the sale box
// follows the item card, and the second text page turns the page of the wish dialog still open.
TEST(DialogCapture, EveryShellDialogHasItsArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();
  auto settle = [&] { runner.run(20, 1.0 / 60); };
  auto shot = [&](const char* name) {
    settle();
    capture.shot(name);
  };

  s.show_dialog("说明", "这是一行说明。", "information");
  shot("dialog_information.png");

  std::string policy;
  for (int i = 0; i < 60; ++i) policy += "第" + std::to_string(i + 1) + "条：本游戏尊重并保护所有玩家的个人隐私。\n";
  s.show_dialog("隐私政策", policy, "privacy");
  shot("dialog_privacy.png");

  // The item has to be in the inventory before its card opens, because the card is opened by
  // position: size minus one is the item just pushed.
  Value item = Gear::item(*s.model, 4);
  Gear::assign_identity(*s.model, item);
  s.model->inventory.push_back(item);
  s.equipment_view()->item_dialog(static_cast<int64_t>(s.model->inventory.size()) - 1);
  shot("dialog_item.png");
  s.equipment_view()->item_sell_dialog();
  settle();
  // Pressed directly, then run for 30 frames, half a second. The picture skips the shot helper,
  // whose 20 extra frames would carry the hold further, and the cancel keeps the hold from running
  // into the next dialog.
  s.destructive_hold.press();
  runner.run(30, 1.0 / 60);
  capture.shot("dialog_sale_holding.png");
  s.destructive_hold.cancel();

  std::string long_text;
  for (int i = 0; i < 12; ++i) long_text += "第" + std::to_string(i + 1) + "行的文字。\n";
  s.show_dialog("许愿", long_text, "wish_donate", 1);
  shot("dialog_generic_page1.png");
  s.interface->overlay->modal_text_page(1);
  shot("dialog_generic_page2.png");

  test::adventure_view(s).certificate_dialog();
  shot("dialog_permit.png");
  s.show_dialog("酒馆", "这里是酒馆的说明，文字会按十五个字一行排开。", "tavern_info");
  shot("dialog_tavern_info.png");
  test::market_view(s).open_shop_refresh();
  shot("dialog_shop_refresh.png");
  s.show_dialog("地下城", "撤退吗？本次战斗的收获会保留。", "dungeon_retreat");
  shot("dialog_retreat.png");
  s.show_dialog("", "", "leaderboard_picker");
  shot("dialog_leaderboards.png");
  // The cloud panel's four pages.
  CloudSave& cloud = s.cloud_save;
  cloud.archives = {Value{{"uuid", "a"}, {"file_id", "f1"}, {"modified", 1767225600}, {"owned", false},
                          {"summary", "战队等级 3 · 勇者 5 名"}, {"extra", ""}},
                    Value{{"uuid", "b"}, {"file_id", "f2"}, {"modified", 1767000000}, {"owned", true},
                          {"summary", "战队等级 2 · 勇者 4 名"}, {"extra", ""}}};
  cloud.ready = true;
  for (const char* page : {"consent", "conflict", "download", ""}) {
    cloud.confirmation = page;
    // The empty name stands for the list page, so that page gets the status line and the file name
    // ending in "list".
    cloud.status = *page ? "" : "选择要恢复的云存档";
    s.show_dialog("云存档", "", "cloud_save");
    shot((std::string("dialog_cloud_") + (*page ? page : "list") + ".png").c_str());
  }
  s.close_modal();
  s.show_blocking_notice("云存档", "正在同步，请稍候");
  shot("dialog_blocking.png");
  s.close_modal();
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

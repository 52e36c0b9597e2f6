// The tavern's screens on the software renderer, kept under <build>/qa/ for
// a look: the room with lit lamps, guests and a record playing, the guest
// card, a trade card, the lamp picker, the shop and the help page.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "TavernSupport.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/TavernView.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

// Lit lamps in three colours, four visitors, a record on.
void furnish(MainScene& s) {
  RuntimeState& m = *s.model;
  test::install_lamps(m, 3, {"190", "375", "560"});
  test::set_lamp(m, 0, true, 2);
  test::set_lamp(m, 1, true, 6);
  test::set_lamp(m, 2, true, 4);
  test::own_records(m, 3);
  ASSERT_TRUE(m.play_music(1)) << m.last_error;
  test::seat_guests(m, 4, 101);
  m.gold = 1e6;
}

TEST(TavernCapture, RoomCardsPickerShopAndHelpHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  furnish(s);
  s.go("tavern");
  capture.runner().run(90, 1.0 / 30);  // the guests come in and stroll
  capture.shot("tavern_room.png");
  // The room is painted: the wall, the counter and a beam are not black.
  SdlCanvas& canvas = capture.canvas();
  for (Vec2 p : {Vec2{375, 200}, Vec2{200, 450}, Vec2{560, 300}}) {
    auto rgba = canvas.read_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 30) << p.x << "," << p.y;
  }
  TavernView* tavern = s.tavern_view();
  ASSERT_TRUE(tavern);
  tavern->show_guest(0);
  capture.runner().run(10, 1.0 / 30);
  capture.shot("tavern_guest_card.png");
  ASSERT_TRUE(s.model->sign_contract(0)) << s.model->last_error;
  s.go("drinks");
  test::market_view(s).list_dialog(0);
  ASSERT_EQ(get_text(s.modal, "action"), "drink");
  capture.runner().run(10, 1.0 / 30);
  capture.shot("tavern_trade_card.png");
  s.close_modal();
  s.go("tavern");
  test::set_lamp(*s.model, 1, false, 6);
  test::install_lamps(*s.model, 3, {}, true, {5, 8});
  tavern->lamp_click(1);
  capture.runner().run(10, 1.0 / 30);
  capture.shot("tavern_lamp_picker.png");
  s.close_modal();
  s.go("music");
  capture.runner().run(10, 1.0 / 30);
  capture.shot("tavern_records.png");
  s.go("shop");
  capture.runner().run(10, 1.0 / 30);
  capture.shot("shop.png");
  s.go("tavern");
  test::system_view(s).open_help(9);
  capture.runner().run(10, 1.0 / 30);
  capture.shot("help_page.png");
  capture.expect_all_art();
}

// A tablet's wider view: the walls and the floor run on past the canvas.
TEST(TavernCapture, TheRoomFillsATabletsWidth) {
  test::CaptureSession capture(2048, 1536);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  furnish(s);
  s.go("tavern");
  capture.runner().run(60, 1.0 / 30);
  capture.shot("tavern_tablet.png");
  SdlCanvas& canvas = capture.canvas();
  const Rect visible = s.screen_rect();
  const CanvasTransform t = s.display_layout.canvas_transform();
  for (Vec2 p : {Vec2{visible.x + 10, 200}, Vec2{visible.right() - 10, 200}}) {
    const Vec2 px = t.apply(p);
    auto rgba = canvas.read_pixel(static_cast<int>(px.x), static_cast<int>(px.y));
    EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 30) << p.x;
  }
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

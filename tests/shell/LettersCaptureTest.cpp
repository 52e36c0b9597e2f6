// The letters book and the frontline roster rendered offscreen on the
// software renderer, kept under <build>/qa/ for a look: the offline report,
// its window, a loot mail, a letter from the front, the roster and the
// camp's mailbox.
#include <gtest/gtest.h>

#include "shell/ViewSupport.hpp"
#include "camp/Dispatch.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Recruitment.hpp"
#include "shell/CaptureSession.hpp"
#include "world/WorldTime.hpp"

namespace tovel {
namespace {

TEST(LettersCapture, OfflineRowLootMailLetterAndRosterHaveTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  HeadlessRunner& runner = capture.runner();
  MainScene& s = capture.scene();
  RuntimeState& m = *s.model;
  auto lit = [&](Vec2 p) {
    Vec2 px = s.display_layout.canvas_transform().apply(p);
    auto rgba = capture.canvas().read_pixel(static_cast<int>(px.x), static_cast<int>(px.y));
    return rgba[0] + rgba[1] + rgba[2] > 0;
  };
  auto shot = [&](const char* name) {
    runner.run(30, 1.0 / 60);
    capture.shot(name);
    EXPECT_TRUE(lit({375, 400})) << name;
  };

  WorldTime::initialize(m);
  m.world_time["last_report"] = {{"id", 1},      {"seconds", 90000}, {"days", 1},      {"sales", 1280},
                                 {"xp", 345.5},  {"gold", 600},      {"lost", false},  {"advance", true},
                                 {"items", 0},   {"date", "2026-01-01"}, {"floor", 3}, {"at_bottom", false},
                                 {"treasure_found", 0}, {"treasure_attempts", 0}};
  m.world_time["unread"] = true;
  m.world_time["next_report_id"] = 2;
  auto items = [&m](std::initializer_list<int64_t> rows) {
    Value out = Value::array();
    for (int64_t row : rows) {
      Value item = Gear::item(m, row);
      Gear::assign_identity(m, item);
      out.push_back(item);
    }
    return out;
  };
  m.world_time["pending_loot"] = items({4, 5, 6, 7, 8, 9});
  Dispatch::deliver_loot(m, items({4, 5}));
  const int64_t letter_id = get_int(m.dispatch, "next_letter_id");
  m.dispatch["next_letter_id"] = letter_id + 1;
  m.dispatch["letters"].push_back({{"claimed", false}, {"id", letter_id}, {"uid", 950}, {"name", "阿尔文"},
                                   {"day", "2026-01-01"}, {"xp", 120}, {"gold", 40},
                                   {"text", "今天守住了北面的关口，一切安好，请放心。援军明天就到，我们会撑下去。"},
                                   {"read", false}, {"merit", true}, {"retired", false},
                                   {"delivery_at", m.clock().unix_seconds() - 60}});

  ASSERT_TRUE(m.checkpoint()) << "the crafted mail is a state the save accepts";
  // The mailbox waits on the camp stage, hopping after three seconds.
  runner.run(190, 1.0 / 60);
  capture.shot("camp_mailbox.png");
  ASSERT_NE(s.find_hit("mailbox"), nullptr);
  test::dispatch_view(s).open_letters();
  ASSERT_EQ(s.screen, "letters");
  shot("letters_offline.png");
  // Four items wait: the report's own window shows them all.
  ASSERT_NE(s.find_hit("offline_mail_details"), nullptr);
  test::dispatch_view(s).offline_dialog();
  shot("offline_report.png");
  EXPECT_TRUE(lit({375, 717})) << "the reward cells";
  s.close_modal();
  s.page = 1;
  s.rebuild();
  shot("letters_loot_mail.png");
  s.page = 2;
  s.rebuild();
  shot("letters_frontline_letter.png");
  s.go("adventure");
  test::dispatch_view(s).open_frontline();
  ASSERT_EQ(s.screen, "frontline");
  shot("frontline_roster_empty.png");
  // Seven warriors at the front: a full first page and the page buttons.
  for (int i = 0; i < 7; ++i) {
    Value guest = Recruitment::generate(m, 1, 0, 0.03);
    const int64_t uid = get_int(guest, "uid");
    m.guests.push_back(std::move(guest));
    m.gold = 1e9;
    ASSERT_TRUE(m.recruit(uid)) << m.last_error;
    ASSERT_TRUE(Dispatch::send(m, uid)) << m.last_error;
  }
  ASSERT_TRUE(m.checkpoint()) << m.last_error;
  s.rebuild();
  shot("frontline_roster.png");
  ASSERT_NE(s.find_hit("next_page"), nullptr);
  // The dispatch confirm, in the camp's box.
  s.show_dialog("", "确定派遣阿尔文前往前线吗？派遣后将无法召回。", "dispatch_send", 1);
  s.rebuild();
  shot("dispatch_confirm.png");
  EXPECT_TRUE(lit({375, 560}));
  EXPECT_NE(s.find_hit("modal_confirm"), nullptr);
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

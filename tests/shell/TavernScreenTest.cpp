// The tavern's screens driven through the real scene: lamps by touch, the
// guest card and recruitment, the lists, the room's layers and the help book.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "TavernSupport.hpp"
#include "camp/views/CampScreenState.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "model/HelpHints.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/ModalView.hpp"

namespace tovel {
namespace {

using test::ShellRig;
namespace TD = TavernDevices;

// Goes to the room by go(), not through the door, so the guests have no entry wait and can be
// tapped at once. The hints are turned off first, since a first visit with them on can open a help
// page over the tavern. The frame run at the end lets the new screen settle before a test touches
// it.
MainScene& tavern(ShellRig& rig) {
  MainScene& s = test::camp(rig);
  s.auto_hints = false;
  s.go("tavern");
  rig.frames(1);
  return s;
}

// Counts over the model's whole event log. A test that has already caused such events takes the
// count beforehand and compares, as the drag cases do.
int64_t events_named(const RuntimeState& m, const std::string& name) {
  return std::count_if(m.events.begin(), m.events.end(),
                       [&](const Value& e) { return get_text(e, "event") == name; });
}

// Looks through the whole sound log, so an earlier cue would satisfy it too. Tests clear
// ui_sound_log just before the action they mean to hear.
bool event_played(const MainScene& s, int64_t id) {
  return std::any_of(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(), [&](const Value& cue) {
    return get_text(cue, "kind") == "event" && get_int(cue, "event") == id;
  });
}

bool sound_played(const MainScene& s, const std::string& name) {
  return std::any_of(s.audio.ui_sound_log.begin(), s.audio.ui_sound_log.end(),
                     [&](const Value& cue) { return get_text(cue, "name") == name; });
}

// Expected labels come from the game's own text table rather than being typed out, so rewording a
// row does not break the tests that name it.
std::string ui_text(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", row);
}

// Presses at `from`, moves through `to`, releases there.
void drag(ShellRig& rig, Vec2 from, Vec2 to) {
  // Press, move and release go in as three sends, so the scene has taken each step before the next
  // arrives. The move is built from both points, and the release falls where the move ended.
  MainScene& s = rig.scene();
  test::send(rig, {test::mouse(s, from, true)});
  test::send(rig, {test::drag_to(s, from, to)});
  test::send(rig, {test::mouse(s, to, false)});
}

// Points into the canvas's own record, so it lives as long as the canvas.
const CanvasCall* text_call(const RecordingCanvas& c, const std::string& value) { return c.find_text(value); }

// ---------------------------------------------------------------- lamps

TEST(TavernLamps, ShownWhereTheyFitAndDraggedBetweenNeighbours) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  TavernView& view = *s.tavern_view();
  test::install_lamps(m, 2, {"100", "110"});
  // Lamps keep at least 36 px between them. Stored at 100 and 110 they would overlap, so the
  // second is shown at 100 + 36 = 136.
  EXPECT_DOUBLE_EQ(view.lamp_display_x(0), 100);
  EXPECT_DOUBLE_EQ(view.lamp_display_x(1), 136);

  test::install_lamps(m, 3, {"100", "300", "500"}, false);
  s.rebuild();
  struct Case {
    double to;
    double stops_at;
  };
  // The dragged lamp stands at 300 between neighbours at 100 and 500, so the 36 px gap leaves it
  // 136..464. Aiming at 50 stops at 136, and aiming at 700 stops at 500 - 36 = 464.
  for (Case c : {Case{50, 136}, Case{700, 464}}) {
    SCOPED_TRACE(c.to);
    // Counted afresh in each pass, so whatever the move back to the middle logged at the end of
    // the last pass is not taken for part of this drag.
    const int64_t moves = events_named(m, "lamp_move");
    const double from = TD::x(m, 1);
    // With the lamp at 300 the offset makes the release land exactly on c.to: 300 + (50 - 300) =
    // 50.
    drag(rig, {from, 64}, {from + (c.to - 300), 64});
    EXPECT_DOUBLE_EQ(TD::x(m, 1), c.stops_at);
    EXPECT_EQ(events_named(m, "lamp_move"), moves + 1) << "one commit for the whole drag";
    // Slot -1 means that no lamp is held. A slot left over here would tie the next press or move
    // to the wrong lamp.
    EXPECT_EQ(s.state<CampScreenState>().lamp_pointer_slot, -1);
    // Back to the middle for the next case.
    ASSERT_TRUE(TD::move(m, 1, 300));
    // The lamp was moved in the model directly, so the screen is laid out again before the next
    // case presses at 300.
    s.rebuild();
  }
}

TEST(TavernLamps, ShortPressesTapAndInterruptedDragsCommitNothing) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  // Without the analyser a tap on a dark lamp switches it straight on. With it the tap would open
  // the colour picker, and the toggle checked below would not happen.
  test::install_lamps(m, 3, {"100", "300", "500"}, false);
  s.rebuild();
  s.audio.ui_sound_log.clear();
  // 5 px of wobble is still a tap: the lamp switches with its sound.
  drag(rig, {300, 64}, {304, 67});
  EXPECT_TRUE(TD::lamp(m, 1).on);
  EXPECT_DOUBLE_EQ(TD::x(m, 1), 300);
  EXPECT_EQ(events_named(m, "lamp_move"), 0);
  EXPECT_TRUE(event_played(s, 2007));

  // A key, or a change of screen, ends a drag with nothing stored.
  const int64_t toggles = events_named(m, "lamp_toggle");
  test::send(rig, {test::mouse(s, {500, 64}, true)});
  test::send(rig, {test::drag_to(s, {500, 64}, {600, 64})});
  // lamp_drag_x is NaN while nothing is dragged. A real number here proves that the drag had
  // begun, so the key that follows has something to interrupt.
  EXPECT_FALSE(std::isnan(s.state<CampScreenState>().lamp_drag_x));
  test::send(rig, {test::key(Key::Left)});
  // The release comes after the drag was dropped. It must count neither as the end of a move nor
  // as a tap on the lamp under it, which is why both event counts are checked at the end.
  test::send(rig, {test::mouse(s, {600, 64}, false)});
  EXPECT_DOUBLE_EQ(TD::x(m, 2), 500);
  test::send(rig, {test::mouse(s, {500, 64}, true)});
  test::send(rig, {test::drag_to(s, {500, 64}, {400, 64})});
  s.go("drinks");
  // Here the button comes up on another screen, so the tavern's own controls are no longer there
  // to receive it.
  test::send(rig, {test::mouse(s, {400, 64}, false)});
  EXPECT_DOUBLE_EQ(TD::x(m, 2), 500);
  EXPECT_EQ(events_named(m, "lamp_move"), 0);
  EXPECT_EQ(events_named(m, "lamp_toggle"), toggles);
}

TEST(TavernLamps, ADarkLampWithTheAnalyserAsksForAColour) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  // The last list holds the locked colour ids. Ids count from 1 and the picker's controls from 0,
  // so colour 5 belongs to modal_light_4 and modal_light_2 gives colour 3.
  test::install_lamps(m, 2, {"200", "500"}, true, {5});
  s.rebuild();
  test::tap(rig, {500, 64});
  ASSERT_EQ(get_text(s.modal, "action"), "lamp_color");
  EXPECT_EQ(get_int(s.modal, "index"), 1);
  // The modal keeps the lamp's index from 0, while the title counts lamps from 1: index 1 is shown
  // as lamp 2.
  EXPECT_NE(get_text(s.modal, "title").find('2'), std::string::npos) << get_text(s.modal, "title");
  // A locked swatch is drawn dark and does nothing.
  RecordingCanvas c;
  s.paint_on(c, [&] { s.tavern_view()->draw_lamp_picker(); });
  const auto swatches = c.of(CanvasOp::Texture);
  // The index below is unsigned, so with too few textures the subtraction would wrap round. This
  // stops the test first.
  ASSERT_GE(swatches.size(), 8u);
  // The eight swatches are the last textures drawn, after the dialog's own art. Of ten textures
  // they would be 2..9, and the locked fifth one is 4 + 10 - 8 = 6.
  EXPECT_EQ(swatches[4 + swatches.size() - 8].sprite.tint, TavernView::DARK_SWATCH);
  s.audio.ui_sound_log.clear();
  test::click(rig, "modal_light_4");
  EXPECT_EQ(get_text(s.modal, "action"), "lamp_color");
  EXPECT_EQ(events_named(m, "lamp_color"), 0);
  // A locked swatch is silent altogether: not even the usual click of a button is logged.
  EXPECT_TRUE(s.audio.ui_sound_log.empty());
  // An open one lights the lamp, plays the switch and names the colour.
  test::click(rig, "modal_light_2");
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(TD::lamp(m, 1).on);
  EXPECT_EQ(TD::lamp(m, 1).color_id, 3);
  // selected_light holds the position in the picker, counted from 0, while color_id above counts
  // from 1. Both describe the same choice.
  EXPECT_EQ(m.selected_light, 2);
  EXPECT_TRUE(event_played(s, 2007));
  EXPECT_FALSE(test::notice_sounded(s, 45)) << "the notice comes without its own sound";
  // A notice is queued first and reaches `toast` on a frame, so one frame must pass before its
  // text can be read.
  rig.frames(1);
  const std::string name = TextFormat::localized(m.data(), 0, TD::LIGHTS, 3);
  EXPECT_EQ(s.notices.toast, Messages::render(m, 45, Value::array({name})));
  // A tap on the lit lamp switches it off; its colour stays.
  test::tap(rig, {500, 64});
  EXPECT_FALSE(TD::lamp(m, 1).on);
  EXPECT_EQ(TD::lamp(m, 1).color_id, 3);
}

// ---------------------------------------------------------------- room layers

TEST(TavernRoom, OnlyWhatIsThereIsDrawn) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  TavernView& view = *s.tavern_view();
  // Three lamps: one off in colour, one lit without a colour, one lit: one beam.
  test::install_lamps(m, 3, {"150", "375", "600"});
  test::set_lamp(m, 0, false, 2);
  // Colour 0 means no colour. A beam needs a lamp that is both lit and coloured, so of these three
  // only the last one gets it.
  test::set_lamp(m, 1, true, 0);
  test::set_lamp(m, 2, true, 4);
  test::own_records(m, 1, false);
  m.guests = Value::array();
  s.rebuild();
  // Painting one view function on a canvas of its own keeps the rest of the scene's drawing out of
  // the record, so a missing texture really means that this function did not draw it.
  RecordingCanvas c;
  s.paint_on(c, [&] { view.draw_room(); });
  std::vector<CanvasCall> beams;
  for (const CanvasCall& t : c.of(CanvasOp::Texture)) {
    if (t.key == "lightguang") beams.push_back(t);
  }
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_EQ(beams[0].sprite.blend, Blend::Additive);
  // The beam starts 147.5 px left of its lamp, rounded to a whole pixel: 600 - 147.5 = 452.5,
  // which std::round takes to 453.
  EXPECT_DOUBLE_EQ(beams[0].rect.x, std::round(600 - 147.5));
  EXPECT_EQ(beams[0].sprite.tint, TD::color(m, 4));
  // No record player: no speaker and no control; the cat sits still.
  EXPECT_EQ(c.find_texture("laba"), nullptr);
  EXPECT_EQ(s.find_hit("tavern_record_player"), nullptr);
  EXPECT_NE(c.find_texture("cat_0"), nullptr);
  // No guests: no bodies and no dots.
  for (const HitTarget& h : s.hit_targets()) EXPECT_FALSE(h.id.starts_with("guest_")) << h.id;
  // With the player and a record on, the speaker pulses and the cat moves.
  test::own_records(m, 1, true);
  ASSERT_TRUE(m.play_music(0)) << m.last_error;
  s.rebuild();
  EXPECT_NE(s.find_hit("tavern_record_player"), nullptr);
  // The pulse follows s.elapsed, so setting the clock picks the exact moment to look at. Running
  // frames would only come near it.
  s.elapsed = 0.25;
  EXPECT_DOUBLE_EQ(view.tavern_speaker_rect().h, 60);
  s.elapsed = 0.5;
  EXPECT_DOUBLE_EQ(view.tavern_speaker_rect().h, 80);
  RecordingCanvas playing;
  s.elapsed = 0.3;
  s.paint_on(playing, [&] { view.draw_room(); });
  EXPECT_NE(playing.find_texture("laba"), nullptr);
  EXPECT_NE(playing.find_texture("cat_0"), nullptr) << "frame 1 - (1 mod 2) at 0.3 s";
}

// ---------------------------------------------------------------- guests

TEST(TavernGuests, ArrivalsTakeAThirdEachAndStrollWithinReach) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  test::seat_guests(m, 3);
  for (uint64_t seed : {1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    TavernGuestMotion motion;
    // The seed goes in before sync, which places the guests. Several seeds show that the bounds
    // below hold for more than one lucky draw.
    motion.seed(seed);
    motion.enter(0);
    motion.sync(m);
    ASSERT_EQ(motion.actors.size(), 3u);
    std::vector<double> xs;
    for (const auto& [uid, f] : motion.actors) xs.push_back(f.point.x);
    // The actors are kept by uid, which says nothing of who stands where, so the places are sorted
    // before each is compared with its own third.
    std::sort(xs.begin(), xs.end());
    // The floor from 100 to 650 is cut into three strips of about 183.3 px, and each guest starts
    // in the middle part of one, from 0.34 to 0.66 of its width. The first stands in about
    // 162..221, the second in 346..404, the third in 529..588, so they cannot arrive on top of
    // each other.
    const double w = (650.0 - 100.0) / 3;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_GE(xs[i], 100 + w * (static_cast<double>(i) + 0.34) - 1e-9);
      EXPECT_LE(xs[i], 100 + w * (static_cast<double>(i) + 0.66) + 1e-9);
    }
    // A guest standing at 120 walks somewhere in 100..340, at least 55 away.
    auto& [uid, f] = *motion.actors.begin();
    // Target equal to position means standing still, and a decision time of 0 means the next
    // choice is due. One tiny step is then enough to make the guest choose, with hardly any
    // walking mixed in.
    f.point.x = f.target = 120;
    f.decision = 0;
    motion.advance_actor(uid, f, 0.001, nullptr);
    EXPECT_GE(f.target, 100);
    EXPECT_LE(f.target, 340);
    // With the left end only 20 px away, the least distance of 55 rules out that side: from 120
    // the goal must lie in 175..340.
    EXPECT_GE(std::abs(f.target - 120), 55);
  }
}

TEST(TavernGuests, TheEntryWaitHoldsThemAndStepsFadeToTheEdges) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  test::seat_guests(m, 2);
  TavernGuestMotion motion;
  motion.enter(1.0);
  motion.sync(m);
  // A copy, not a reference: it has to keep the state from before the advance for the comparison.
  std::map<int64_t, TavernGuestMotion::Figure> before = motion.actors;
  motion.advance(0.3);
  EXPECT_NEAR(motion.entry_left, 0.7, 1e-12);
  for (const auto& [uid, f] : motion.actors) {
    // Compared exactly, without a tolerance, because a waiting guest is not to be touched at all,
    // and neither is the time of its next decision.
    EXPECT_EQ(f.point.x, before[uid].point.x);
    EXPECT_EQ(f.decision, before[uid].decision);
  }
  TavernGuestMotion::Figure f;
  f.step_gain = 0.07;
  // The volume falls evenly from the full gain at the middle, 375, to nothing at either edge of
  // the 750 px room. At 187.5, halfway to the edge, it is 0.07 * 0.5 = 0.035.
  for (auto [x, gain] : {std::pair{375.0, 0.07}, {0.0, 0.0}, {750.0, 0.0}, {187.5, 0.035}}) {
    f.point.x = x;
    EXPECT_NEAR(TavernGuestMotion::step_volume(f), gain, 1e-12) << x;
  }
  // Walking makes footsteps, quieter than their gain.
  std::vector<double> steps;
  // One long advance covers the 0.7 s of waiting still left and plenty of walking after it, so
  // some footsteps must be heard.
  motion.advance(12.0, [&](const std::string& name, double volume) {
    EXPECT_EQ(name, "step");
    steps.push_back(volume);
  });
  EXPECT_FALSE(steps.empty());
  for (double v : steps) EXPECT_LE(v, 0.1);
}

TEST(TavernGuests, TheCardOpensFromABodyAndRecruitsQuietlyByName) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  test::seat_guests(m, 2);
  m.gold = 1e9;
  s.rebuild();
  ASSERT_NE(s.find_hit("guest_0"), nullptr) << "no entry wait without the door";
  ASSERT_NE(s.find_hit("guest_1"), nullptr);
  // Their targets walk with them.
  rig.frames(180, 1.0 / 60);
  const auto* walker = s.state<CampScreenState>().guest_motion.figure(get_int(m.guests[1], "uid"));
  ASSERT_NE(walker, nullptr);
  // The guest has had three seconds to walk, and the test asked for no rebuild. The control must
  // have followed the figure by itself, or a tap on the body would miss.
  EXPECT_NEAR(test::control_centre(s, "guest_1").x, walker->point.x, 2);
  s.audio.ui_sound_log.clear();
  test::click(rig, "guest_1");
  ASSERT_EQ(s.screen, "guest");
  EXPECT_TRUE(sound_played(s, "button3"));
  EXPECT_EQ(s.state<CampScreenState>().selected_guest_uid, get_int(m.guests[1], "uid"));
  // The dots switch guests with their own sound and no second click.
  s.audio.ui_sound_log.clear();
  // Only the press is sent, and the selection is checked before the release: a dot acts as it goes
  // down. A log of exactly one cue then shows that no general click was added to its sound.
  test::send(rig, {test::mouse(s, test::control_centre(s, "guest_dot_0"), true)});
  EXPECT_EQ(s.state<CampScreenState>().selected_guest_uid, get_int(m.guests[0], "uid"));
  ASSERT_EQ(s.audio.ui_sound_log.size(), 1u);
  EXPECT_EQ(get_text(s.audio.ui_sound_log[0], "name"), "button3");
  test::send(rig, {test::mouse(s, test::control_centre(s, "guest_dot_0"), false)});

  // Taken before the recruitment, since guests[0] may be somebody else, or nobody, once this guest
  // has joined.
  const int64_t uid = get_int(m.guests[0], "uid");
  const std::string name = get_text(m.guests[0], "name");
  test::click(rig, "guest_recruit");
  ASSERT_EQ(get_text(s.modal, "action"), "recruit");
  test::clear_toasts(s);
  test::click(rig, "modal_confirm");
  EXPECT_EQ(s.screen, "tavern");
  EXPECT_FALSE(test::notice_sounded(s, 29));
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, Messages::render(m, 29, Value::array({name})));
  EXPECT_FALSE(m.member_by_uid(uid).empty());

  // A guest gone before the confirm: the rule's words, nothing recruited.
  const size_t members = m.members.size();
  test::clear_toasts(s);
  // Called directly with a uid that no guest has, which is what the confirm meets when the guest
  // left while the question was open.
  s.tavern_view()->confirm_guest_recruit(987654);
  rig.frames(1);
  EXPECT_EQ(s.notices.toast, "这位客人已经离开或加入队伍");
  EXPECT_EQ(m.members.size(), members);
}

TEST(TavernGuests, TheCardShowsShortNumbersWhenTheStatsRunLong) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  test::seat_guests(m, 1);
  Value& raw = m.guests[0]["raw"];
  // Above a hundred million the short form counts in 亿, and this is about 1234.6 of them. The next
  // value stays below that and is counted in 万, ten thousands, about 9876.5, so both units must
  // appear.
  raw[11] = 123456789012.0;
  raw[10] = 98765432.0;
  TavernView& view = *s.tavern_view();
  const std::string full = view.guest_stats(m.guests[0], false);
  const std::string shortened = view.guest_stats(m.guests[0], true);
  EXPECT_NE(full, shortened);
  EXPECT_NE(shortened.find("亿"), std::string::npos) << shortened;
  EXPECT_NE(shortened.find("万"), std::string::npos) << shortened;
  EXPECT_EQ(full.find("亿"), std::string::npos) << full;
  // draw_guest finds its guest by the selected uid, so setting that stands in for tapping the
  // body.
  s.state<CampScreenState>().selected_guest_uid = get_int(m.guests[0], "uid");
  RecordingCanvas c;
  s.paint_on(c, [&] { view.draw_guest(); });
  EXPECT_NE(text_call(c, shortened), nullptr) << "a line too wide for 550 px falls back";
}

// ---------------------------------------------------------------- lists and cards

TEST(TavernLists, SevenRecordsPageSixAndOne) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  test::own_records(m, 7);
  s.go("music");
  // max_page is the index of the last page, not the number of pages: seven records at six a page
  // give pages 0 and 1.
  EXPECT_EQ(s.popup.max_page(), 1) << "the owned records, not the record table";
  auto rows = [&] {
    int n = 0;
    for (const HitTarget& h : s.hit_targets()) n += h.id.starts_with("row_") ? 1 : 0;
    return n;
  };
  // The canvas is returned whole and kept in a named variable by each caller, because text_call
  // hands out a pointer into it. Looking up text on a temporary would leave that pointer dangling.
  auto paint = [&] {
    RecordingCanvas c;
    s.paint_on(c, [&] { s.feature_view("Tavern")->paint(); });
    return c;
  };
  EXPECT_EQ(rows(), 6);
  RecordingCanvas first = paint();
  ASSERT_NE(text_call(first, "上一页"), nullptr);
  // The page labels are drawn on every page seen here, and colour alone tells which way is closed:
  // dim for no further page, ink for an open one.
  EXPECT_EQ(text_call(first, "上一页")->color, palette::DIM);
  EXPECT_EQ(text_call(first, "下一页")->color, palette::INK);
  test::click(rig, "next_page");
  EXPECT_EQ(s.page, 1);
  EXPECT_EQ(rows(), 1);
  RecordingCanvas second = paint();
  EXPECT_EQ(text_call(second, "下一页")->color, palette::DIM);
  EXPECT_EQ(text_call(second, "上一页")->color, palette::INK);
  // No records: the empty line and 0 over the record table.
  test::own_records(m, 0);
  s.go("music");
  EXPECT_EQ(s.popup.max_page(), 0);
  RecordingCanvas empty = paint();
  EXPECT_NE(text_call(empty, ui_text(s, 170)), nullptr);
  // The count reads owned over existing, so its second number comes from the whole record table
  // even when nothing is owned.
  EXPECT_NE(text_call(empty, "0/" + std::to_string(m.table("3_音乐配置表_Table").size())), nullptr);
}

TEST(TavernLists, TheFiveTradeCardsAndShopPrices) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  struct Card {
    const char* action;
    std::vector<int64_t> buttons;  // UI rows of the labels, cancel first
  };
  const std::vector<Card> cards = {
      {"drink", {50, 111}},          {"unstock", {50, 112}},      {"contract", {50, 116}},
      {"contract_locked", {50, 57}}, {"contract_view", {52}},
  };
  for (const Card& card : cards) {
    SCOPED_TRACE(card.action);
    // The text has 16 characters, one more than fits a line, so the first line drawn must end
    // after the fifteenth.
    s.show_dialog("卡片", "一二三四五六七八九十一二三四五六", card.action, 0);
    s.rebuild();
    RecordingCanvas c;
    s.paint_on(c, [&] { s.interface->overlay->draw_modal(); });
    EXPECT_NE(c.find_texture("msgbox_3"), nullptr);
    for (int64_t row : card.buttons) EXPECT_NE(text_call(c, ui_text(s, row)), nullptr) << row;
    EXPECT_NE(text_call(c, "一二三四五六七八九十一二三四五"), nullptr) << "15 characters a line";
    // The confirm control exists only where it can do something. contract_locked still draws a
    // second label, row 57, but nothing under it can be pressed, and contract_view has a single
    // button.
    EXPECT_EQ(s.find_hit("modal_confirm") != nullptr, card.buttons.size() == 2 && card.buttons[1] != 57);
    s.close_modal();
  }
  MarketView& market = *dynamic_cast<MarketView*>(s.feature_view("Market"));
  // A fraction is rounded up, never down: 1234.2 is shown as 1235.
  EXPECT_EQ(MarketView::shop_list_price(1234.2, 1), "1235G");
  EXPECT_EQ(market.shop_list_price_size("1235G"), 28);
  // A price too long for its place is drawn smaller: these 25 characters go down from size 28 to
  // 18.
  EXPECT_EQ(market.shop_list_price_size("123456789012345678901234G"), 18);
}

TEST(TavernLists, OutsideTheLiveGameARecordHasItsOwnCard) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  test::own_records(*s.model, 2);
  // The same "music" action has two forms. modal_form picks RECORD outside the live game and
  // CONTENT inside it, so this must be set before the dialog is laid out.
  s.live_game = false;
  std::string body;
  for (int i = 0; i < 80; ++i) body += "音";
  s.show_dialog("营火小调", body, "music", 1);
  s.rebuild();
  EXPECT_EQ(modal_form("music", false), ModalForm::RECORD);
  EXPECT_EQ(modal_form("music", true), ModalForm::CONTENT);
  ASSERT_NE(s.find_hit("modal_cancel"), nullptr);
  ASSERT_NE(s.find_hit("modal_confirm"), nullptr);
  ASSERT_NE(s.find_hit("modal_text_next"), nullptr) << "a long text pages";
  RecordingCanvas c;
  s.paint_on(c, [&] { s.interface->overlay->draw_modal(); });
  EXPECT_NE(c.find_texture("msgbox_3"), nullptr);
  EXPECT_NE(text_call(c, ui_text(s, 121)), nullptr) << "not playing: the play label";
  EXPECT_NE(text_call(c, TextFormat::replace_values(ui_text(s, 120), {Value("—")})), nullptr);
  test::click(rig, "modal_confirm");
  // The dialog's index is the record's index: confirming the card opened with 1 plays record 1,
  // the second of the two owned.
  EXPECT_EQ(s.model->music, 1);
}

// ---------------------------------------------------------------- the door and the help book

TEST(TavernPassageTimeline, DarknessAndTheCameraOnTheWayBack) {
  TavernPassage p;
  EXPECT_DOUBLE_EQ(p.origin, 260);
  p.begin("tavern", 620);
  // Going in, the dark closes over the first second and holds until 3.5 s. The light then returns
  // slowly at first: the values fit 1 minus the square of the share of two seconds gone, so 4.5 s
  // gives 1 - 0.5 * 0.5 = 0.75.
  for (auto [age, dark] : {std::pair{0.5, 0.5}, {1.0, 1.0}, {2.0, 1.0}, {3.5, 1.0}, {4.5, 0.75}, {5.5, 0.0}}) {
    p.age = age;
    EXPECT_NEAR(p.darkness(), dark, 1e-12) << age;
  }
  p.begin("adventure", 0);
  EXPECT_DOUBLE_EQ(p.origin, 620) << "leaving keeps where the camera stood";
  p.age = 1.0;
  EXPECT_NEAR(p.return_camera(), 350, 1e-9);
  p.age = 2.5;
  EXPECT_NEAR(p.return_camera(), 260, 1e-9);
  // The way out has the same fade without the long hold: light begins to return at 1 s, so 2 s
  // gives 0.75 and 3 s gives 0.
  for (auto [age, dark] : {std::pair{1.0, 1.0}, {2.0, 0.75}, {3.0, 0.0}}) {
    p.age = age;
    EXPECT_NEAR(p.darkness(), dark, 1e-12) << age;
    EXPECT_FALSE(p.caption_visible());
  }
}

TEST(TavernHelp, TheFirstVisitOpensItsTopicOnceAndLeavingNeedsATeacher) {
  ShellRig rig;
  rig.auto_hints = true;
  MainScene& s = rig.start();
  RuntimeState& m = *s.model;
  // Marks topic 1 read before the camp is entered. Otherwise the camp would open its own help page
  // first and the walk to the door would start from there.
  ASSERT_TRUE(HelpHints::opened(m, 1)) << "the camp's own topic read";
  test::enter_camp(s);
  rig.frames(2);
  ASSERT_FALSE(HelpHints::seen(m, 10));
  auto walk = [&](const std::string& to) {
    s.request_tavern_passage(to);
    // Thirty steps of 0.25 s are 7.5 s, longer than the whole passage. The limit makes a passage
    // that gets stuck fail the checks after it instead of hanging the test.
    for (int i = 0; i < 30 && s.tavern_passage.active(); ++i) rig.frames(1, 0.25);
  };
  s.request_tavern_passage("tavern");
  for (int i = 0; i < 16 && s.screen != "help"; ++i) rig.frames(1, 0.25);
  ASSERT_EQ(s.screen, "help");
  // The page opens at the end of the full dark, so the tavern has not yet been seen when the help
  // covers it. The passage is still under way and is run to its end before the next walk.
  EXPECT_NEAR(s.tavern_passage.age, 3.5, 1e-9);
  // The book counts topics from 0 and the read marks from 1, so topic 9 in the book is mark 10.
  // Likewise topic 6 below is mark 7.
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, 9);
  EXPECT_TRUE(HelpHints::seen(m, 10)) << "marked read as it opens";
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "tavern");
  // Out without a teacher: no topic 7.
  while (s.tavern_passage.active()) rig.frames(1, 0.25);
  walk("adventure");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_FALSE(HelpHints::seen(m, 7));
  // In again: no help; out with a teacher: topic 7.
  walk("tavern");
  EXPECT_EQ(s.screen, "tavern");
  test::seat_guests(m, 1, 101);
  m.gold = 1e9;
  ASSERT_TRUE(m.recruit(get_int(m.guests[0], "uid"))) << m.last_error;
  // Not done with walk, which would go on stepping until the passage ends. This loop stops as soon
  // as the help page is up.
  s.request_tavern_passage("adventure");
  for (int i = 0; i < 30 && s.screen != "help"; ++i) rig.frames(1, 0.25);
  EXPECT_EQ(s.screen, "help");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, 6);
  EXPECT_TRUE(HelpHints::seen(m, 7));
}

TEST(TavernHelp, PagesTabsAndUnknownTopics) {
  ShellRig rig;
  MainScene& s = tavern(rig);
  RuntimeState& m = *s.model;
  // A body of 61 characters: two pages, the second with one character.
  DataTables data = m.data();
  std::string body;
  for (int i = 0; i < 61; ++i) body += i == 60 ? "末" : "字";
  // The text is changed in a copy of the tables, which then replaces the model's own, so the page
  // count depends on this body and not on the wording of the game's help.
  data.mutable_tables()["1_帮助配表_Table"]["rows"][0][4] = body;
  m.set_data(data);
  test::system_view(s).open_help(0);
  ASSERT_EQ(s.screen, "help");
  EXPECT_EQ(s.state<BooksScreenState>().book_parent, "tavern");
  // The page controls are absent, not just dimmed, where there is nowhere to turn.
  EXPECT_EQ(s.find_hit("book_previous"), nullptr);
  ASSERT_NE(s.find_hit("book_next"), nullptr);
  test::click(rig, "book_next");
  EXPECT_EQ(s.state<BooksScreenState>().help_page, 1);
  EXPECT_EQ(s.find_hit("book_next"), nullptr);
  RecordingCanvas c;
  s.paint_on(c, [&] { s.feature_view("System")->paint(); });
  EXPECT_NE(text_call(c, "末"), nullptr);
  EXPECT_NE(text_call(c, "2/2"), nullptr);
  // The upper tab on the first topic and the lower on the last do nothing.
  test::click(rig, "help_previous_topic");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, 0);
  // Still on the second page: the tab was truly ignored. Opening the first topic again would also
  // leave help_topic at 0, but the page would show it.
  EXPECT_EQ(s.state<BooksScreenState>().help_page, 1);
  const auto last = static_cast<int64_t>(m.table("1_帮助配表_Table").size()) - 1;
  test::system_view(s).open_help(last);
  test::click(rig, "help_next_topic");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, last);
  test::click(rig, "help_previous_topic");
  EXPECT_EQ(s.state<BooksScreenState>().help_topic, last - 1);
  // Stepping back from `last` opens book index last - 1, whose read mark is one higher, that is
  // `last`.
  EXPECT_TRUE(HelpHints::seen(m, last)) << "a topic stepped to is read";
  test::click(rig, "book_return");
  EXPECT_EQ(s.screen, "tavern");
  // Outside 1..16: the notice, and the book stays shut.
  test::clear_toasts(s);
  // Book index 16 is topic 17, the first one past the end.
  test::system_view(s).open_help(16);
  rig.frames(1);
  EXPECT_EQ(s.screen, "tavern");
  EXPECT_EQ(s.notices.toast, HelpHints::UNKNOWN_TOPIC);
}

}  // namespace
}  // namespace tovel

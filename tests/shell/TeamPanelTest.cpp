// The team panel on the real scene: its rune cells by capacity, the rune
// card's lore and held delete, and its way into the formations and auras
// lists and back, driven by control ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "InputSupport.hpp"
#include "shell/ViewSupport.hpp"
#include "base/Utf8.hpp"
#include "heroes/Team.hpp"
#include "model/Messages.hpp"
#include "model/TextFormat.hpp"
#include "party/views/TeamView.hpp"
#include "shell/CaptureSession.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// The cast result is dereferenced unchecked, so the scene must already have a TeamView registered
// as "Team".
TeamView& team(MainScene& s) { return *dynamic_cast<TeamView*>(s.feature_view("Team")); }

// The team table's rune capacity at the current level, rewritten.
void set_capacity(MainScene& s, int64_t capacity) {
  // Edits a copy of the tables and hands it back, so the model sees the new capacity only once
  // set_data runs. Rows count from 0 and team levels from 1: level 1 is rows[0], and column 15
  // holds the capacity.
  DataTables data = s.model->data();
  data.mutable_tables()[Team::TEAM_TABLE]["rows"][s.model->team_level - 1][15] = capacity;
  s.model->set_data(data);
}

// Runes placed as a rune stone would, committed.
std::vector<int64_t> place(MainScene& s, std::initializer_list<int64_t> ids) {
  RuntimeState& m = *s.model;
  // The snapshot has to come before the first add_rune, because commit is given it as the state
  // before the change.
  Value before = m.snapshot();
  std::vector<int64_t> tokens;
  for (int64_t id : ids) tokens.push_back(Team::add_rune(m, id));
  // EXPECT rather than ASSERT, since an ASSERT cannot stand in a function that returns a value.
  // Tokens come back in the order of the ids, so tokens[i] belongs to the i-th rune placed.
  EXPECT_TRUE(m.commit(before, "item_use"));
  return tokens;
}

// Reads the rune id in column 0 of a saved slot. A slot past the last rune is expected to read 0.
int64_t rune_at(const RuntimeState& m, int64_t slot) {
  return as_int(get(get(m.saved_table(Team::RUNE_TABLE), slot), 0));
}

// One cell as painted. The defaults double as "nothing was drawn here": a cell without a matching
// background keeps an empty key and alpha 0, which fails the comparisons in the tests.
struct Cell {
  std::string background;
  float alpha = 0;
  bool icon = false;
};

// What the panel draws in each of the 28 cells.
std::vector<Cell> drawn_cells(MainScene& s) {
  TeamView& view = team(s);
  RecordingCanvas c;
  s.paint_on(c, [&] { view.draw_team(); });
  std::vector<Cell> cells(Team::RUNE_SLOTS);
  for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) {
    // Draw calls are tied to a cell by exact equality of rectangles, so the panel must paint both
    // background and icon into the very rectangle team_rune_rect gives. If two nine-slices share
    // it, the later one counts.
    const Rect r = view.team_rune_rect(i);
    for (const CanvasCall& call : c.of(CanvasOp::NineSlice)) {
      // This assignment also resets the icon flag, which is why the backgrounds are gone through
      // before the textures. The other way round, each icon found would be wiped again.
      if (call.rect == r) cells[static_cast<size_t>(i)] = {call.key, call.color.a, false};
    }
    for (const CanvasCall& call : c.of(CanvasOp::Texture)) {
      if (call.rect == r && call.key.starts_with("rune_")) cells[static_cast<size_t>(i)].icon = true;
    }
  }
  return cells;
}

// A rig brought to the camp on a memory save slot, with automatic hints off. `s` points at the
// rig's scene and is valid as long as the Journey lives.
struct Journey {
  ShellRig rig;
  MainScene* s = nullptr;
  Journey() {
    rig.use_memory_slot();
    s = &test::camp(rig);
    s->auto_hints = false;
  }
  void click(const std::string& id) {
    // A missing control is reported with the current screen and ends this click, but not the
    // calling test: ASSERT returns only from the function it stands in. Tests that depend on the
    // result therefore assert the screen or the modal afterwards.
    ASSERT_NE(s->find_hit(id), nullptr) << id << " on " << s->screen;
    test::click(rig, id);
  }
};

TEST(TeamPanel, RuneCellsFollowTheCapacityAndRunesPastItStillOpen) {
  Journey j;
  MainScene& s = *j.s;
  j.click("nav_1");
  ASSERT_EQ(s.screen, "team");
  // Capacity 0 and no runes: 28 dark cells, nothing to tap.
  set_capacity(s, 0);
  for (const Cell& c : drawn_cells(s)) {
    EXPECT_EQ(c.background, "iconbg_0");
    EXPECT_FLOAT_EQ(c.alpha, 0.6f);
    EXPECT_FALSE(c.icon);
  }
  // The capacity was changed in the data, not through a control, so the hit targets are rebuilt
  // before ids are looked up.
  s.rebuild();
  for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) EXPECT_EQ(s.find_hit("rune_" + std::to_string(i)), nullptr);
  // Three runes, then the capacity drops to two: the third is dimmed yet opens.
  set_capacity(s, 3);
  const std::vector<int64_t> tokens = place(s, {1, 2, 3});
  set_capacity(s, 2);
  const std::vector<Cell> cells = drawn_cells(s);
  for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) {
    const Cell& c = cells[static_cast<size_t>(i)];
    SCOPED_TRACE(i);
    // With three runes and capacity 2, cells 0 and 1 are lit at alpha 1, cell 2 is dark at 0.6 but
    // keeps its icon, and cells 3 to 27 are dark and empty.
    EXPECT_EQ(c.background, i < 2 ? "iconbg_1" : "iconbg_0");
    EXPECT_FLOAT_EQ(c.alpha, i < 2 ? 1.0f : 0.6f);
    EXPECT_EQ(c.icon, i < 3);
  }
  s.rebuild();
  // Cell 3 is the first without a rune and has no control, while cell 2 past the capacity still
  // has one. Tappability thus follows the rune, not the lit background.
  EXPECT_EQ(s.find_hit("rune_3"), nullptr);
  j.click("rune_2");
  ASSERT_EQ(get_text(s.modal, "action"), "rune_delete");
  // The dialog's "index" carries the rune's token and not its cell number, so it still names the
  // same rune if the cells shift.
  EXPECT_EQ(get_int(s.modal, "index"), tokens[2]);
  EXPECT_EQ(get_int(s.modal, "rune_id"), 3);
  const std::string name = TextFormat::localized(s.model->data(), 0, Team::RUNE_INFO_TABLE, 3);
  EXPECT_EQ(get_text(s.modal, "title"),
            name + TextFormat::replace_values(TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", 168),
                                              {Value(1)}));
  EXPECT_EQ(get_text(s.modal, "message"), Team::rune_description(*s.model, 2));
  test::click(j.rig, "modal_cancel");
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(Team::rune_count(*s.model), 3);
}

TEST(TeamPanel, RankLinesCountTheRosterAndTopOutAtTheLastRank) {
  Journey j;
  MainScene& s = *j.s;
  RuntimeState& m = *s.model;
  auto ui = [&](int64_t row) { return TextFormat::localized(m.data(), 0, "1_翻译文本表_Table", row); };
  // Paints afresh on each call, so a line is checked against the model as it stands now. That is
  // why the change of team_level below needs no rebuild.
  auto texts = [&] {
    RecordingCanvas c;
    s.paint_on(c, [&] { team(s).draw_team(); });
    std::vector<std::string> out;
    for (const CanvasCall& call : c.of(CanvasOp::Text)) out.push_back(call.text);
    return out;
  };
  auto shows = [&](const std::string& line) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), line) != all.end();
  };
  const int64_t roster = static_cast<int64_t>(m.number(Team::TEAM_TABLE, m.team_level, 1));
  const int64_t seats = static_cast<int64_t>(m.number(Team::TEAM_TABLE, m.team_level, 10));
  const auto count = [](int64_t a, int64_t b) { return Value(std::to_string(a) + "/" + std::to_string(b)); };
  // The two counts split the roster in column 1 by the seats in column 10. A roster of 5 with 2
  // seats would have to read 1/3 here and 0/2 on the next line.
  EXPECT_TRUE(shows(TextFormat::replace_values(ui(11), {count(1, roster - seats)})));
  EXPECT_TRUE(shows(TextFormat::replace_values(ui(9), {count(0, seats)})));
  const double need = m.number(Team::TEAM_TABLE, m.team_level, 4);
  EXPECT_TRUE(shows(TextFormat::replace_values(ui(10), {Value("0"), Value("/"), Value(TextFormat::source_amount(need))})));
  // The last rank shows what it asked for on both sides.
  m.team_level = static_cast<int64_t>(m.table(Team::TEAM_TABLE).size());
  const std::string top = TextFormat::source_amount(m.number(Team::TEAM_TABLE, m.team_level, 4));
  EXPECT_TRUE(shows(TextFormat::replace_values(ui(10), {Value(top), Value("/"), Value(top)})));
}

TEST(TeamPanel, TheRuneCardCutsItsLoreIntoLinesOfFifteen) {
  struct Case {
    size_t characters;
    std::vector<size_t> lines;
  };
  for (const Case& c : {Case{0, {}}, Case{15, {15}}, Case{16, {15, 1}}, Case{31, {15, 15, 1}}}) {
    std::string lore;
    // One-byte and three-byte characters alternate, so a cut by bytes would show up. Fifteen
    // characters are eight "a" and seven "符", 29 bytes in UTF-8, and must still fit one line.
    for (size_t i = 0; i < c.characters; ++i) lore += i % 2 ? "符" : "a";
    std::vector<size_t> lengths;
    for (const std::string& line : TeamView::lore_lines(lore)) lengths.push_back(utf8::length(line));
    EXPECT_EQ(lengths, c.lines) << c.characters;
  }
  // The card draws them one under another at 40 px.
  Journey j;
  MainScene& s = *j.s;
  DataTables data = s.model->data();
  std::string lore;
  for (int i = 0; i < 31; ++i) lore += "文";
  // Row 0 is the rune with id 1, the one placed below, and column 4 is its lore. Its 31 characters
  // must give lines of 15, 15 and 1, hence the three text calls expected. As the lore is one
  // repeated character, the start of a text is enough to pick those lines out.
  data.mutable_tables()[Team::RUNE_INFO_TABLE]["rows"][0][4] = lore;
  s.model->set_data(data);
  place(s, {1});
  j.click("nav_1");
  j.click("rune_0");
  RecordingCanvas c;
  s.paint_on(c, [&] { team(s).draw_rune_modal(); });
  std::vector<double> ys;
  for (const CanvasCall& call : c.of(CanvasOp::Text)) {
    if (call.text.starts_with("文")) ys.push_back(call.points.at(0).y);
  }
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_NEAR(ys[1] - ys[0], 40, 1e-6);
  EXPECT_NEAR(ys[2] - ys[1], 40, 1e-6);
}

TEST(TeamPanel, AHeldDeleteRemovesExactlyThatRuneAndTheSaveTakesIt) {
  Journey j;
  MainScene& s = *j.s;
  RuntimeState& m = *s.model;
  const std::vector<int64_t> tokens = place(s, {1, 2, 3});
  j.click("nav_1");
  j.click("rune_1");
  ASSERT_EQ(get_int(s.modal, "index"), tokens[1]);
  const Vec2 at = test::control_centre(s, "modal_confirm");
  // A short hold: notice 71, nothing removed.
  test::clear_toasts(s);
  // Pressed for one frame of 0.1 s and then released, which must fall short of the hold. The
  // notice is filled with the hold's own length, so the test does not fix that number.
  test::send(j.rig, {test::mouse(s, at, true)}, 0.1);
  test::send(j.rig, {test::mouse(s, at, false)}, 0.1);
  EXPECT_TRUE(s.modal_open());
  EXPECT_EQ(Team::rune_count(m), 3);
  EXPECT_EQ(s.notices.toast, Messages::render(m, 71, Value::array({s.destructive_hold.time()})));
  // The full hold: the second rune goes, the third moves up a cell.
  test::clear_toasts(s);
  // The press itself takes no time, so the hold is measured by the frames that follow.
  test::send(j.rig, {test::mouse(s, at, true)}, 0.0);
  // Rounds the hold up to whole frames of 0.1 s: 1.5 s gives 15. The 1e-9 keeps a quotient a hair
  // above 15 from becoming 16. The loop also ends as soon as the dialog closes, and the release is
  // sent after it.
  const int tenths = static_cast<int>(std::ceil(s.destructive_hold.time() / 0.1 - 1e-9));
  for (int i = 0; i < tenths && s.modal_open(); ++i) j.rig.frames(1, 0.1);
  test::send(j.rig, {test::mouse(s, at, false)}, 0.0);
  EXPECT_FALSE(s.modal_open());
  EXPECT_EQ(Team::rune_count(m), 2);
  EXPECT_EQ(rune_at(m, 0), 1);
  EXPECT_EQ(rune_at(m, 1), 3);
  EXPECT_EQ(rune_at(m, 2), 0);
  // The token moves with its rune: the third rune now sits in slot 1 and is still known by
  // tokens[2]. Slots are renumbered by a delete, tokens are not.
  EXPECT_EQ(m.rune_tokens[1], tokens[2]);
  EXPECT_EQ(get_text(m.events.back(), "event"), "rune_delete");
  const std::string name = TextFormat::localized(m.data(), 0, Team::RUNE_INFO_TABLE, 2);
  EXPECT_EQ(s.notices.toast, Messages::render(m, 70, Value::array({name})));
  // The released press after the hold does not open the next rune.
  EXPECT_EQ(s.screen, "team");
  EXPECT_FALSE(s.modal_open());
  // Through the real save check.
  ASSERT_TRUE(j.rig.memory->checks_writes());
  const size_t writes = j.rig.memory->writes().size();
  ASSERT_TRUE(s.checkpoint_on_exit()) << m.last_error;
  ASSERT_GT(j.rig.memory->writes().size(), writes);
  // A token already gone is refused and shown.
  test::clear_toasts(s);
  // Reopens the dialog for the rune removed above and calls the delete directly, without a hold.
  // The stale token must match nothing, leaving both remaining runes in place.
  s.show_dialog("", "", "rune_delete", tokens[1], Value{{"rune_id", 2}});
  team(s).delete_rune(tokens[1], 2);
  EXPECT_EQ(s.notices.toast, "这枚符文已经移除");
  EXPECT_EQ(Team::rune_count(m), 2);
}

TEST(TeamPanel, FormationsAndAurasOpenFromTheirButtonsAndBackReturns) {
  Journey j;
  MainScene& s = *j.s;
  j.click("nav_1");
  for (const char* list : {"formations", "auras"}) {
    SCOPED_TRACE(list);
    j.click(std::string("team_") + list);
    ASSERT_EQ(s.screen, list);
    // The list's rows answer, the navigation and the camp's gold line stay.
    ASSERT_NE(s.find_hit("row_0"), nullptr);
    RecordingCanvas c;
    // The same TeamView paints the list screens too, so the whole view is painted here instead of
    // draw_team alone.
    s.paint_on(c, [&] { team(s).paint(); });
    EXPECT_NE(c.find_text(s.camp_gold_line()), nullptr);
    EXPECT_NE(c.find_texture("mainbtn_2_1"), nullptr) << "the team tab stays lit";
    EXPECT_NE(s.find_hit("nav_1"), nullptr);
    j.click("row_0");
    EXPECT_TRUE(s.modal_open());
    // Back undoes one layer at a time: the first closes the row's dialog and leaves the list open,
    // the second returns to the team panel.
    s.handle_back("ui");
    EXPECT_FALSE(s.modal_open());
    s.handle_back("ui");
    EXPECT_EQ(s.screen, "team");
  }
  // Neither button covers a rune cell.
  TeamView& view = team(s);
  for (const char* marker : {"Formations", "Auras"}) {
    const Rect b = view.region(marker);
    for (int64_t i = 0; i < Team::RUNE_SLOTS; ++i) {
      const Rect r = view.team_rune_rect(i);
      // Two rectangles are apart when one ends at or before the other begins on either axis.
      // Shared edges are allowed: a button from x 100 to 150 beside a cell starting at 150 passes.
      const bool apart = b.x + b.w <= r.x || r.x + r.w <= b.x || b.y + b.h <= r.y || r.y + r.h <= b.y;
      EXPECT_TRUE(apart) << marker << " " << i;
    }
  }
}

TEST(TeamPanel, HelpOverTheTeamPanelKeepsThePanelBeneath) {
  Journey j;
  MainScene& s = *j.s;
  j.click("nav_1");
  test::system_view(s).open_help(0);
  ASSERT_EQ(s.screen, "help");
  RecordingCanvas c;
  s.paint_on(c, [&] { s.interface->active_feature("help")->paint(); });
  // The rank name stands in for the panel: finding it while the help feature paints shows that the
  // team panel was drawn as well.
  const std::string rank = TextFormat::localized(s.model->data(), 0, Team::TEAM_TABLE, s.model->team_level, 2, 3);
  EXPECT_NE(c.find_text(rank), nullptr);
  s.handle_back("ui");
  EXPECT_EQ(s.screen, "team");
}

TEST(TeamPanelCapture, PanelRuneCardAndListsHaveAllTheirArt) {
  test::CaptureSession capture(750, 1334);
  ASSERT_TRUE(capture.started()) << capture.error();
  MainScene& s = capture.scene();
  s.auto_hints = false;
  place(s, {1, 12, 23, 34, 45});
  s.go("team");
  capture.runner().run(10, 1.0 / 30);
  capture.shot("team_panel.png");
  // The rune cells and the rank lines are painted.
  SdlCanvas& canvas = capture.canvas();
  const Rect cell = team(s).team_rune_rect(27);
  // Samples the last cell, 3 px below its top edge, and a fixed point among the rank lines. The
  // three channels must add up to more than 30, so a black or nearly black pixel such as 10, 10,
  // 10 fails.
  for (Vec2 p : {Vec2{cell.x + cell.w / 2, cell.y + 3}, Vec2{230, 816}}) {
    auto rgba = canvas.read_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(rgba[0] + rgba[1] + rgba[2], 30) << p.x << "," << p.y;
  }
  team(s).rune_dialog(1);
  capture.runner().run(10, 1.0 / 30);
  capture.shot("team_rune_card.png");
  // The card is closed first so that it does not lie over the list captures.
  s.close_modal();
  for (const char* list : {"formations", "auras"}) {
    s.go(list);
    capture.runner().run(10, 1.0 / 30);
    capture.shot(std::string("team_") + list + ".png");
  }
  // Comes last, once the panel, the card and both lists have been painted.
  capture.expect_all_art();
}

}  // namespace
}  // namespace tovel

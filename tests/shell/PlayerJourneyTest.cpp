#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "InputSupport.hpp"
#include "TitleRig.hpp"
#include "model/DataRows.hpp"
#include "model/SaveStore.hpp"
#include "model/TextFormat.hpp"
#include "party/views/BooksScreenState.hpp"

namespace tovel {
namespace {

// A new player on a tall phone window, played only through input events:
// mouse presses and releases in window pixels, the Escape key and the
// window's close request. Frames have a fixed length and the pinned clock
// moves with them, so the back key's debounce and the save times behave as
// on a device.
struct Journey : test::ShellRig {
  static constexpr double FRAME = 0.05;
  double age = 0;  // seconds since start-up

  MainScene& boot() {
    display.window = display.screen = {1080, 2400};
    return start();
  }

  void frame(std::vector<InputEvent> events = {}, double delta = FRAME) {
    clock.advance_seconds(delta);
    age += delta;
    runner->frame(delta, std::move(events));
  }
  // Plays on until `until` seconds since start-up.
  void play_until(double until, double delta = FRAME) {
    while (age + delta <= until + 1e-9) frame({}, delta);
  }
  void play(double seconds, double delta = FRAME) { play_until(age + seconds, delta); }

  // A press and, a frame later, its release; the canvas then holds the
  // release frame's drawing.
  void click_at(Vec2 canvas_point) {
    frame({test::mouse(scene(), canvas_point, true)});
    canvas.clear_calls();
    frame({test::mouse(scene(), canvas_point, false)});
  }
  void click(const std::string& id) {
    const HitTarget* h = scene().find_hit(id);
    ASSERT_NE(h, nullptr) << id << " on " << scene().screen;
    click_at(test::centre(h->placed));
  }
  void escape() {
    play(0.4);  // well past the back key's debounce
    frame({test::key(Key::Escape, true)});
    frame({test::key(Key::Escape, false)});
  }

  bool drew(const std::string& key_prefix) const {
    for (const CanvasCall& c : canvas.of(CanvasOp::Texture)) {
      if (c.key.rfind(key_prefix, 0) == 0) return true;
    }
    return false;
  }
  // Where the last frame put a picture (x of its first draw), NaN if nowhere.
  double drawn_x(const std::string& key) const {
    for (const CanvasCall& c : canvas.of(CanvasOp::Texture)) {
      if (c.key == key) return c.rect.x;
    }
    return std::nan("");
  }
  void fresh_frame() {
    canvas.clear_calls();
    frame();
  }

  std::filesystem::path save_path() const { return user.path() / MainScene::SAVE_SLOT; }
  std::string save_bytes() const { return test::read_text(save_path()); }
  // The payload the slot on disk holds; null when it cannot be loaded.
  Value saved_payload() {
    SaveStore store(files, clock, files.user_path(MainScene::SAVE_SLOT));
    return get(store.inspect(files.user_path(MainScene::SAVE_SLOT)), "payload");
  }

  double play_seconds() { return get_real(scene().model->world_time, "play_seconds"); }

  // Help pages that opened by themselves, by topic (from 1), each read and
  // closed by its return button.
  std::vector<int64_t> helps;
  void read_help() {
    if (scene().screen != "help") return;
    helps.push_back(scene().state<BooksScreenState>().help_topic + 1);
    click("book_return");
  }
};

const std::vector<std::string> CAMP_CONTROLS = {"nav_0", "nav_1", "nav_2", "nav_3", "nav_4", "enter_tavern"};

// From the title with its timeline running to the camp: a click before the
// touch delay is refused, the start acts on the press, the slide runs
// without controls or ticking, and at its end the camp stands ready.
void start_from_title(Journey& j, double title_begins) {
  MainScene& s = j.scene();
  j.play_until(title_begins + 7.0);  // title age 7.0: still too early
  EXPECT_EQ(s.find_hit("start"), nullptr);
  EXPECT_FALSE(s.title_flow.startup.accepts_touch());
  j.click_at({375, 667});
  EXPECT_EQ(s.screen, "title");
  EXPECT_TRUE(s.title_flow.title_audio_events.empty());

  j.play_until(title_begins + 7.5);
  ASSERT_TRUE(s.title_flow.startup.accepts_touch());
  ASSERT_NE(s.find_hit("start"), nullptr);
  double still = j.play_seconds();
  // The start acts on the press, not on the release.
  j.frame({test::mouse(s, {375, 667}, true)});
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(s.title_flow.startup.entry_running());
  EXPECT_EQ(s.title_flow.title_audio_events, std::vector<int64_t>{2005});
  j.frame({test::mouse(s, {375, 667}, false)});
  EXPECT_EQ(s.title_flow.title_audio_events, std::vector<int64_t>{2005});

  // The slide: no controls, the world still; the panel arrives from the left
  // in the last second.
  j.play(1.0);
  // Nothing to press (the bag's pooled cells stay hidden).
  EXPECT_TRUE(std::none_of(s.hit_targets().begin(), s.hit_targets().end(), [](const HitTarget& h) { return h.visible; }));
  EXPECT_FALSE(s.title_flow.film_overlay_visible());
  j.play(1.2);
  j.fresh_frame();
  ASSERT_TRUE(s.title_flow.startup.entry_running());
  double panel_x = j.drawn_x("info_bg1");
  EXPECT_LT(panel_x, 0);
  EXPECT_GT(panel_x, -750);
  EXPECT_EQ(j.play_seconds(), still);

  j.play(0.8);
  j.read_help();
  EXPECT_FALSE(s.title_flow.startup.entry_running());
  EXPECT_FALSE(s.title_flow.startup.enabled);
  EXPECT_TRUE(s.scene_camera.manual);
  EXPECT_EQ(s.scene_camera.x, SourceStartup::CAMP_ORIGIN);
  for (const std::string& id : CAMP_CONTROLS) EXPECT_NE(s.find_hit(id), nullptr) << id;
  j.fresh_frame();
  EXPECT_EQ(j.drawn_x("info_bg1"), 0);
  EXPECT_TRUE(j.drew("mainbtn_1_1"));  // the camp's own button lit
  // Nothing is left waiting to be saved, and the slot on disk loads.
  EXPECT_FALSE(s.model->checkpoint_pending);
  EXPECT_TRUE(s.notices.toast.empty()) << s.notices.toast;
  EXPECT_FALSE(j.saved_payload().is_null());
  // The world moves again.
  j.play(1.0);
  EXPECT_GT(j.play_seconds(), still);
}

TEST(PlayerJourney, NewPlayerFromTheIntroThroughTheCampToTheNextStart) {
  Journey j;
  j.auto_hints = true;
  MainScene& s = j.boot();
  ASSERT_TRUE(s.model) << s.stop_message();
  ASSERT_EQ(s.screen, "title");
  ASSERT_TRUE(s.title_flow.startup.intro_running());
  // A new game is on disk before the player does anything.
  const std::string first_save = j.save_bytes();
  ASSERT_FALSE(first_save.empty());
  const int64_t first_seen = get_int(j.saved_payload(), "last_seen");

  {
    SCOPED_TRACE("intro");
    j.play_until(1.0);
    j.fresh_frame();
    EXPECT_TRUE(s.title_flow.startup.intro_running());
    EXPECT_TRUE(j.drew("title1_"));
    EXPECT_FALSE(j.drew("logo_2"));
    // Nothing to press (the bag's pooled cells stay hidden).
  EXPECT_TRUE(std::none_of(s.hit_targets().begin(), s.hit_targets().end(), [](const HitTarget& h) { return h.visible; }));
    j.click_at({375, 667});  // refused: nothing listens during the intro
    EXPECT_TRUE(s.title_flow.startup.intro_running());
    EXPECT_TRUE(s.title_flow.title_audio_events.empty());
  }
  {
    SCOPED_TRACE("opening line");
    j.play_until(4.0);
    j.fresh_frame();
    EXPECT_FALSE(s.title_flow.startup.intro_running());
    EXPECT_TRUE(s.title_flow.startup.opening_line_visible());
    auto texts = j.canvas.of(CanvasOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, as_text(s.model->cell("1_翻译文本表_Table", 1, 37)));
    EXPECT_FALSE(j.drew("logo_2"));
  }
  {
    SCOPED_TRACE("title");
    j.play_until(6.0);
    j.fresh_frame();
    EXPECT_FALSE(s.title_flow.startup.opening_line_visible());
    EXPECT_TRUE(j.drew("ground1_bg"));
    EXPECT_TRUE(j.drew("logo_2"));
    EXPECT_TRUE(j.drew("zd_"));
  }
  {
    SCOPED_TRACE("first start");
    start_from_title(j, 3.0);
    EXPECT_EQ(j.helps, std::vector<int64_t>{1}) << "the first camp opens its help";
  }

  {
    SCOPED_TRACE("navigation bar");
    struct Step {
      const char* control;
      const char* screen;
      const char* lit;  // the navigation picture drawn as active
    };
    for (const Step& step : {Step{"nav_1", "team", "mainbtn_2_1"}, Step{"nav_2", "inventory", "mainbtn_3_1"},
                             Step{"nav_3", "shop", "mainbtn_4_1"}, Step{"nav_4", "settings", "mainbtn_5_1"},
                             Step{"nav_0", "adventure", "mainbtn_1_1"}}) {
      SCOPED_TRACE(step.control);
      j.click(step.control);
      // The team's page explains itself the first time.
      if (s.screen == "help") {
        EXPECT_EQ(s.state<BooksScreenState>().book_parent, step.screen);
        j.read_help();
      }
      EXPECT_EQ(s.screen, step.screen);
      j.fresh_frame();
      EXPECT_TRUE(j.drew(step.lit));
      EXPECT_NE(s.find_hit("nav_0"), nullptr);
      j.play(0.2);
    }
  }
  {
    SCOPED_TRACE("back chain and the saves at the crossings");
    // A minute of play leaves progress waiting to be saved.
    j.play(61.0, 0.25);
    ASSERT_TRUE(s.model->checkpoint_pending);
    std::string saved = j.save_bytes();
    j.click("nav_2");
    ASSERT_EQ(s.screen, "inventory");
    EXPECT_EQ(j.save_bytes(), saved);  // no crossing between camp screens
    j.escape();
    EXPECT_EQ(s.screen, "adventure");
    EXPECT_NE(j.save_bytes(), saved);  // back in the camp: saved
    EXPECT_FALSE(s.model->checkpoint_pending);
    j.click("nav_4");
    ASSERT_EQ(s.screen, "settings");
    j.escape();
    EXPECT_EQ(s.screen, "adventure");

    j.play(61.0, 0.25);
    ASSERT_TRUE(s.model->checkpoint_pending);
    saved = j.save_bytes();
    const int64_t seen = get_int(j.saved_payload(), "last_seen");
    j.escape();
    EXPECT_EQ(s.screen, "title");
    EXPECT_EQ(j.save_bytes(), saved);  // leaving for the title saves nothing yet
    // The title comes back without the intro, and its touch delay holds again.
    EXPECT_FALSE(s.title_flow.startup.intro_running());
    EXPECT_TRUE(s.title_flow.startup.enabled);
    j.frame();
    EXPECT_TRUE(s.title_flow.startup.opening_line_visible());
    EXPECT_EQ(j.quits, 0);
    s.title_flow.title_audio_events.clear();
    // The end of the slide writes what was pending.
    start_from_title(j, j.age - s.title_flow.startup.title_age);
    EXPECT_NE(j.save_bytes(), saved);
    EXPECT_GT(get_int(j.saved_payload(), "last_seen"), seen);
  }
  {
    SCOPED_TRACE("close");
    // A minute in the camp leaves progress to save.
    j.play(61.0, 0.25);
    EXPECT_TRUE(s.model->checkpoint_pending);
    const std::string before = j.save_bytes();
    j.frame({LifecycleEvent{Lifecycle::CloseRequest}});
    EXPECT_EQ(j.quits, 1);
    EXPECT_TRUE(s.quit_requested());
    EXPECT_NE(j.save_bytes(), before);
    Value saved = j.saved_payload();
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(get_int(saved, "last_seen"), j.clock.unix_seconds());
    EXPECT_GT(get_int(saved, "last_seen"), first_seen);
    EXPECT_TRUE(j.errors.empty()) << j.errors.front();
    EXPECT_TRUE(s.art.missing().empty());
    EXPECT_EQ(j.helps, (std::vector<int64_t>{1, 11})) << "each page once, the second start opens none";
  }
  {
    SCOPED_TRACE("next start");
    const int64_t minutes = s.model->data_int(data_row::MINUTES_PLAYED);
    const int64_t closed_seen = get_int(j.saved_payload(), "last_seen");
    EXPECT_GE(minutes, 1);
    j.runner.reset();
    j.canvas.clear_calls();
    j.clock.advance_seconds(30);
    MainScene& again = j.start();
    ASSERT_TRUE(again.model) << again.stop_message();
    EXPECT_FALSE(again.model->read_only);
    EXPECT_TRUE(again.model->last_error.empty()) << again.model->last_error;
    // The progress on disk came back.
    EXPECT_EQ(again.model->data_int(data_row::MINUTES_PLAYED), minutes);
    EXPECT_EQ(again.model->startup_save_time, closed_seen);
    // Nothing was running, so the game opens on the title, which plays from
    // its intro like any launch.
    EXPECT_EQ(again.screen, "title");
    EXPECT_TRUE(again.title_flow.startup.intro_running());
  }
}

// The development capture run shows the camp as a player sees it: under the
// stage, the bottom panel with its gold line and the navigation bar.
TEST(PlayerJourney, PreviewCampHasItsPanelAndNavigationBar) {
  test::TitleRig rig;
  test::TempDir qa;
  rig.qa = qa.str();
  rig.capture_to_files = true;
  MainScene& s = rig.boot(false, {"--capture-ui", "--screen=adventure"}, true);
  ASSERT_FALSE(s.live_game);
  ASSERT_EQ(s.screen, "adventure");
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  bool panel = false, lit = false, gold = false;
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Texture)) {
    panel = panel || (c.key == "info_bg1" && c.rect.x == 0 && c.rect.y == 681);
    lit = lit || c.key == "mainbtn_1_1";
  }
  for (const CanvasCall& c : rig.canvas.of(CanvasOp::Text)) gold = gold || c.text.rfind("金币 ", 0) == 0;
  EXPECT_TRUE(panel);
  EXPECT_TRUE(lit);
  EXPECT_TRUE(gold);
}

// A new player saves up for the first expansion: into the tavern by its
// door, to the expansion screen, Expand and confirm; the show holds the
// screen for nine seconds and the way back to the camp saves the new level.
TEST(PlayerJourney, ANewPlayerExpandsTheTavernAndTheWayBackSavesIt) {
  Journey j;
  MainScene& s = j.boot();
  ASSERT_TRUE(s.model) << s.stop_message();
  start_from_title(j, 3.0);
  const int64_t level = s.model->tavern_level;
  s.model->gold = static_cast<double>(s.model->tavern_value(3)) + 100;  // the first evenings' takings

  j.click("enter_tavern");
  for (int i = 0; i < 200 && s.tavern_passage.active(); ++i) j.frame();
  // The first visit opens the tavern's help page; back closes it.
  if (s.screen == "help") j.escape();
  for (int i = 0; i < 200 && s.tavern_passage.active(); ++i) j.frame();
  ASSERT_EQ(s.screen, "tavern");
  j.click("nav_3");
  ASSERT_EQ(s.screen, "expand");
  j.click("expand");
  ASSERT_EQ(get_text(s.modal, "action"), "expand");
  j.play(0.5);
  j.click("modal_confirm");
  EXPECT_FALSE(s.modal_open());
  ASSERT_GE(s.renovation_age, 0) << s.notices.toast;
  EXPECT_EQ(s.model->tavern_level, level + 1);

  j.play(2.5);
  j.fresh_frame();
  const std::string working = TextFormat::localized(s.model->data(), 0, "1_翻译文本表_Table", 105);
  bool caption = false;
  for (const CanvasCall& c : j.canvas.of(CanvasOp::Text)) caption = caption || c.text.starts_with(working);
  EXPECT_TRUE(caption);
  j.click_at({545, 1208});  // held: nothing on screen listens
  EXPECT_FALSE(s.modal_open());
  j.play(6.5);
  EXPECT_LT(s.renovation_age, 0);
  ASSERT_NE(s.find_hit("expand"), nullptr) << "the screen's controls are back";

  j.escape();
  EXPECT_EQ(s.screen, "tavern");
  j.escape();
  for (int i = 0; i < 200 && s.tavern_passage.active(); ++i) j.frame();
  ASSERT_EQ(s.screen, "adventure");
  EXPECT_EQ(get_int(j.saved_payload(), "tavern_level"), level + 1);
}

}  // namespace
}  // namespace tovel

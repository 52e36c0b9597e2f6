/*
 * Drives a running MainScene through a queue of small steps, one handled per processed frame, and
 * ends with a printed report and an exit code. The first frame_done() call picks the run and fills
 * the queue; that call and the later ones count down, poll or run the step at the front. Steps
 * move between screens, press controls either through their actions or as pointer input, and
 * record the results in shared counters and check entries. A failure empties the queue and leaves
 * only the report to run, so the output shows how far the run got. Reports end in finish(), which
 * takes effect once.
 */
#include "devtools/SelfTestHarness.hpp"

#include <utility>

#include "base/Clock.hpp"
#include "devtools/PreviewState.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "platform/Files.hpp"
#include "platform/InputEvent.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

// Visited in this order, one image per name. With the item dialog added at the end, a complete
// capture counts 12 saved screens: these 11 plus one.
const std::vector<std::string> SelfTestHarness::CAPTURE_SCREENS = {
    "title", "adventure", "tavern", "party", "inventory", "contracts", "drinks", "music", "lights", "training",
    "battle"};
const std::vector<std::string> SelfTestHarness::CHECKED_SCREENS = {
    "adventure", "party", "inventory", "shop", "tavern", "contracts", "drinks", "music", "lights", "expand",
    "training", "battle", "settings", "help"};

// Returns null when the flags name no run, so an ordinary start carries no harness. The harness
// keeps a reference to the scene, which must outlive it.
std::unique_ptr<SelfTestRun> make_self_test_run(MainScene& scene, const SelfTestFlags& flags) {
  if (flags.first_run().empty()) return nullptr;
  return std::make_unique<SelfTestHarness>(scene, flags);
}

// run_ reads flags_ and not the parameter, which has already been moved from. This relies on
// flags_ being declared before run_ in the class.
SelfTestHarness::SelfTestHarness(MainScene& scene, SelfTestFlags flags)
    : scene_(scene), flags_(std::move(flags)), run_(flags_.first_run()) {
  // Seeding the entries makes a stopped run report the checks it never reached as "not run"
  // instead of leaving them out.
  for (const char* key : {"navigation", "pointer_hit_testing", "item_modal_and_blend", "contract_purchase",
                          "member_selection", "lamp_selection"}) {
    checks_[key] = "not run";
  }
}

// The result always contains a '/', which the callers rely on when they cut the path at its last
// slash to create the directory.
std::string SelfTestHarness::qa_path(const std::string& name) const {
  const ShellServices& s = scene_.services();
  std::string dir = s.qa_dir.empty() ? s.files->data_path("../qa") : s.qa_dir;
  return dir + "/" + name;
}

void SelfTestHarness::print(const std::string& line) {
  log_out(line);
}

// The queue is emptied before the report step is added, so nothing scheduled earlier can run after
// a failure. Exchanging on_failure_ for null lets the report be queued once: a further failure,
// such as one raised while reporting, is only recorded and logged.
void SelfTestHarness::fail(const std::string& error) {
  errors_.push_back(error);
  steps_.clear();
  // A failed check stops the run; the run still reports what it reached and quits.
  if (on_failure_) then(1, std::exchange(on_failure_, nullptr));
  log_line("UI_TEST_ERROR " + error);
}

// The first call decides the exit code; later ones return at once. The watchdog path depends on
// this, because the report it runs may already have finished the run.
void SelfTestHarness::finish(int code) {
  if (finished_) return;
  finished_ = true;
  steps_.clear();
  watchdog_ = false;
  if (scene_.services().quit) scene_.services().quit(code);
}

// Handles at most one step per call. The call that fills the queue also goes on to its first step,
// so a step queued with one frame acts in that same call.
void SelfTestHarness::frame_done() {
  if (finished_) return;
  Clock& clock = *scene_.services().clock;
  if (!started_) {
    started_ = true;
    if (!scene_.model) {
      // The game stopped at start-up: nothing to drive; the watchdog ends
      // the run with its report.
      errors_.push_back("the game stopped: " + scene_.stop_message());
      watchdog_ = true;
      watchdog_seconds_ = flags_.dungeon_test ? DUNGEON_WATCHDOG_SECONDS : WATCHDOG_SECONDS;
      armed_at_ms_ = clock.monotonic_ms();
      // A preview run has nothing to wait for: it reports the stop at once.
      if (run_ == "capture") {
        print_capture_report();
        return;
      }
      if (run_ == "ui_test") {
        write_regression_report();
        return;
      }
    } else if (flags_.runtime_test) {
      watchdog_ = true;
      watchdog_seconds_ = flags_.dungeon_test ? DUNGEON_WATCHDOG_SECONDS : WATCHDOG_SECONDS;
      armed_at_ms_ = clock.monotonic_ms();
    }
    if (!scene_.model) {
      // nothing scheduled
    } else if (run_ == "capture") {
      schedule_capture();
    } else if (run_ == "ui_test") {
      schedule_ui_tests();
    } else if (!run_.empty()) {
      schedule_runtime();
    }
  }
  // Tested before the queue, so a step whose condition never holds cannot block it. With the 20
  // second limit and a start at 5000 ms, the first call at 25000 ms or later ends the run.
  if (watchdog_ && static_cast<double>(clock.monotonic_ms() - armed_at_ms_) >= watchdog_seconds_ * 1000) {
    fail(flags_.runtime_test ? "Runtime UI test did not complete" : "UI self-test did not complete");
    // The report still goes out before the run quits.
    if (!steps_.empty() && steps_.front().act) {
      Step report = std::move(steps_.front());
      steps_.clear();
      report.act();
    }
    finish(1);
    return;
  }
  if (steps_.empty()) return;
  // A step queued with 3 frames goes 3, 2, 1 over two calls and acts in the third.
  if (steps_.front().frames > 1) {
    --steps_.front().frames;
    return;
  }
  // An unready step stays at the front and is asked again on the next call, holding back the steps
  // behind it.
  if (steps_.front().ready && !steps_.front().ready()) return;
  // Taken off the queue before it runs, since the action may call fail() or finish(), which clear
  // the queue, or may add steps of its own.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.act) step.act();
}

// ---------------------------------------------------------------- drivers

bool SelfTestHarness::click_control(const std::string& id) {
  const HitTarget* target = scene_.find_hit(id);
  if (!target) return false;
  // Where the control is on screen now (a sliding popup moves it), not
  // where it was registered.
  const Rect& r = target->placed;
  Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  // Canvas coordinates back to the window pixels the input path expects.
  CanvasTransform t = scene_.display_layout.installed ? scene_.display_layout.canvas_transform() : CanvasTransform{};
  // Computed by value before any input is sent, so the release uses the same point even if the
  // press rebuilds the controls that target refers to.
  Vec2 window = t.apply(centre);
  scene_.handle_input(MouseButtonEvent{MouseButton::Left, true, window});
  scene_.handle_input(MouseButtonEvent{MouseButton::Left, false, window});
  return true;
}

// The control is looked up when the step runs, not when it is queued, so it may belong to a screen
// that earlier steps open.
void SelfTestHarness::press_runtime(const std::string& id) {
  then(2, [this, id] {
    if (!click_control(id)) fail("no control " + id + " on " + scene_.screen);
  });
  then(1, nullptr);
}

bool SelfTestHarness::save_screen(const std::string& name, std::string* error) {
  const ShellServices& s = scene_.services();
  if (!s.save_screen) {
    if (error) *error = "this run cannot capture the screen";
    return false;
  }
  std::string path = qa_path(name);
  s.files->make_dirs(path.substr(0, path.rfind('/')));
  return s.save_screen(path, error);
}

std::string SelfTestHarness::check_controls(const MainScene& scene) {
  const auto& hits = scene.hit_targets();
  if (hits.empty()) return "no control on " + scene.screen;
  Rect visible = scene.screen_rect();
  // Absorbs rounding in the layout: with a visible right edge of 100, a control ending at
  // 100.0000005 passes and one ending at 100.01 does not.
  constexpr double slack = 1e-6;
  for (const HitTarget& h : hits) {
    const Rect& r = h.rect;
    // Written as a negated "inside" test so that a NaN coordinate, for which every comparison is
    // false, counts as outside.
    if (!(r.x >= visible.x - slack && r.y >= visible.y - slack && r.right() <= visible.right() + slack &&
          r.bottom() <= visible.bottom() + slack)) {
      return "control " + h.id + " on " + scene.screen + " leaves the visible screen";
    }
  }
  return "";
}

bool SelfTestHarness::press(const std::string& id) {
  const HitTarget* h = scene_.find_hit(id);
  if (!h) return false;
  std::function<void()> action = h->action;  // the action rebuilds the registry that holds it
  if (action) action();
  return true;
}

// Needs the inventory on screen. The presses build on each other: item_0 opens the blend dialog,
// confirming it takes the blend from 0 entries to 1, and blend_0 takes it back to 0. The first
// press without its effect ends the check.
bool SelfTestHarness::blend_works() {
  if (PreviewState* p = scene_.dev_runs.preview.get()) {
    p->blend.clear();
    scene_.rebuild();
    if (!press("item_0") || get_text(scene_.modal, "action") != "blend") return false;
    if (!press("modal_confirm") || p->blend.size() != 1) return false;
    return press("blend_0") && p->blend.empty();
  }
  if (!scene_.model) return false;
  // Emptied first, so each press shows in what the blend holds.
  scene_.model->blend = Value::array();
  if (!press("item_0") || get_text(scene_.modal, "action") != "blend") return false;
  if (!press("modal_confirm") || scene_.model->blend.size() != 1) return false;
  return press("blend_0") && scene_.model->blend.empty();
}

bool SelfTestHarness::member_selection_works() {
  if (scene_.dev_runs.preview) return press("member_1") && scene_.dev_runs.preview->selected_member == 1;
  return scene_.model && press("member_1") && scene_.model->selected_member == 1;
}

bool SelfTestHarness::lamp_selection_works() {
  if (scene_.dev_runs.preview) return press("light_4") && scene_.dev_runs.preview->selected_light == 4;
  return scene_.model && press("light_4") && scene_.model->selected_light == 4;
}

// ---------------------------------------------------------------- runs

void SelfTestHarness::schedule_capture() {
  // Queued steps hold copies of this lambda, because the local is gone by the time they run.
  auto capture = [this](const std::string& name) {
    std::string why;
    if (save_screen(name + ".png", &why)) {
      ++captured_;
    } else {
      fail("cannot save " + name + ".png: " + why);
    }
  };
  for (const std::string& screen : CAPTURE_SCREENS) {
    then(1, [this, screen] { scene_.go(screen); });
    // Kept apart from the screen change so that a frame passes between them; save_screen() takes
    // the last drawn frame.
    then(1, [this, capture, screen] {
      // A screen the run cannot reach is never saved under its name.
      if (scene_.screen != screen) {
        return fail("cannot reach " + screen + " (the router stayed on " + scene_.screen + ")");
      }
      capture(screen);
    });
  }
  then(1, [this] {
    scene_.go("inventory");
    if (scene_.screen != "inventory") return fail("cannot reach item_dialog: the router stayed on " + scene_.screen);
    const HitTarget* cell = scene_.find_hit("item_0");
    if (!cell) {
      // The bag grid is not built yet: nothing to open, and the report says so.
      skipped_.push_back("item_dialog");
      log_line("UI_CAPTURE_SKIPPED item_dialog: no bag cell item_0 on inventory");
      return;
    }
    std::function<void()> open = cell->action;
    if (open) open();
  });
  then(1, [this, capture] {
    // A skipped dialog is not an error: the run can still exit with 0, and the report names what
    // was left out.
    if (!skipped_.empty() && skipped_.back() == "item_dialog") return;
    if (!scene_.modal_open()) return fail("cannot reach item_dialog: bag cell item_0 opened no dialog");
    capture("item_dialog");
  });
  on_failure_ = [this] { print_capture_report(); };
  // The same report closes a completed run and a failed one. Setting on_failure_ after queuing the
  // steps is fine, as none runs before this method returns.
  then(1, on_failure_);
}

void SelfTestHarness::print_capture_report() {
  // From here a failure can no longer queue a second report.
  on_failure_ = nullptr;
  Value missing = Value::array();
  for (const std::string& key : scene_.art.missing()) missing.push_back(key);
  // Only screens that were saved are counted; the skipped ones are named.
  Value skipped = Value::array();
  for (const std::string& name : skipped_) skipped.push_back(name);
  Value report{{"screens", captured_}, {"missing_assets", missing}, {"skipped", skipped}};
  if (!errors_.empty()) {
    Value errors = Value::array();
    for (const std::string& e : errors_) errors.push_back(e);
    report["errors"] = errors;
  }
  print("REPLICA_CAPTURE_COMPLETE " + report.dump());
  finish(missing.empty() && errors_.empty() ? 0 : 1);
}

void SelfTestHarness::schedule_ui_tests() {
  on_failure_ = [this] { write_regression_report(); };
  for (const std::string& screen : CHECKED_SCREENS) {
    then(1, [this, screen] { scene_.go(screen); });
    then(2, [this] {
      std::string why = check_controls(scene_);
      if (!why.empty()) return fail(why);
      ++screens_checked_;
    });
  }
  // Presses through the controls' own actions.
  auto expect = [this](bool ok, const char* check, const std::string& why) {
    if (ok) return true;
    checks_[check] = "fail";
    fail(why);
    return false;
  };
  then(1, [this] { scene_.go("adventure"); });
  then(2, [this, expect] {
    if (expect(press("nav_2") && scene_.screen == "inventory", "navigation", "nav_2 does not lead to the inventory")) {
      checks_["navigation"] = "pass";
    }
  });
  then(1, [this, expect] {
    if (expect(blend_works(), "item_modal_and_blend",
               "item_0, modal_confirm and blend_0 do not fill and empty the blend")) {
      checks_["item_modal_and_blend"] = "pass";
    }
  });
  then(1, [this] { scene_.go("tavern"); });
  then(2, [this, expect] {
    PreviewState* p = scene_.dev_runs.preview.get();
    // Read before the presses, because the purchase is proved by the gold falling below this
    // amount. A preview run must also own contract 2 afterwards.
    const double gold = p ? p->gold : scene_.model->gold;
    bool ok = press("nav_2") && scene_.screen == "contracts" && press("row_2") && press("modal_confirm") &&
              (p ? p->gold < gold && p->owns_contract(2) : scene_.model->gold < gold);
    if (expect(ok, "contract_purchase", "contract 2 could not be bought")) checks_["contract_purchase"] = "pass";
  });
  then(1, [this] { scene_.go("party"); });
  then(2, [this, expect] {
    if (expect(member_selection_works(), "member_selection", "member_1 is not selected by its control")) {
      checks_["member_selection"] = "pass";
    }
  });
  then(1, [this] { scene_.go("lights"); });
  then(2, [this, expect] {
    if (expect(lamp_selection_works(), "lamp_selection", "light_4 is not selected by its control")) {
      checks_["lamp_selection"] = "pass";
    }
  });
  // The same presses as pointer input.
  then(1, [this] { scene_.go("adventure"); });
  // The three pointer steps share one entry and follow on from each other: the inventory opened
  // here holds item_0, whose dialog the last step cancels. A failure in one clears the rest, so
  // "fail" cannot be overwritten.
  then(2, [this, expect] {
    expect(click_control("nav_2") && scene_.screen == "inventory", "pointer_hit_testing",
           "a click on nav_2 does not lead to the inventory");
  });
  then(2, [this, expect] {
    expect(click_control("item_0") && get_text(scene_.modal, "action") == "blend", "pointer_hit_testing",
           "a click on item_0 does not open the blend dialog");
  });
  then(2, [this, expect] {
    // This step also requires an empty list of missing art, so an absent asset fails it too.
    bool ok = click_control("modal_cancel") && !scene_.modal_open() && scene_.art.missing().empty();
    if (expect(ok, "pointer_hit_testing", "a click on modal_cancel does not close the dialog")) {
      checks_["pointer_hit_testing"] = "pass";
    }
  });
  then(1, [this] { write_regression_report(); });
}

void SelfTestHarness::write_regression_report() {
  on_failure_ = nullptr;
  Value missing = Value::array();
  for (const std::string& key : scene_.art.missing()) missing.push_back(key);
  Value errors = Value::array();
  for (const std::string& e : errors_) errors.push_back(e);
  Value report{{"screens", screens_checked_}};
  for (const auto& [key, value] : checks_.items()) report[key] = value;
  int64_t tables = scene_.model ? static_cast<int64_t>(scene_.model->data().tables().size()) : 0;
  // In a preview run the preview's table count replaces the model's.
  if (scene_.dev_runs.preview) tables = static_cast<int64_t>(scene_.dev_runs.preview->tables.size());
  report["source_tables"] = tables;
  report["missing_assets"] = missing;
  report["errors"] = errors;
  report["scope"] = "isolated legacy UI fixture regression only";
  const ShellServices& s = scene_.services();
  std::string path = qa_path("ui_regression.json");
  s.files->make_dirs(path.substr(0, path.rfind('/')));
  // on_failure_ is already null, so a failed write only adds an error. The report is still
  // printed, and the exit code below becomes 1.
  if (!s.files->write(path, report.dump(1, '\t') + "\n")) fail("cannot write " + path);
  print("REPLICA_UI_TEST " + report.dump());
  finish(errors_.empty() ? 0 : 1);
}

}  // namespace tovel

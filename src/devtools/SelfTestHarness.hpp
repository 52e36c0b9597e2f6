#pragma once
// The developers' UI self-test harness: runs started from the command line
// that drive the real screens frame by frame, check them, save screenshots,
// write a report under qa/, print a marker line and quit.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/SelfTestFlags.hpp"

namespace tovel {

class MainScene;
class RuntimeState;

class SelfTestHarness final : public SelfTestRun {
 public:
  static constexpr double WATCHDOG_SECONDS = 20.0;
  static constexpr double DUNGEON_WATCHDOG_SECONDS = 55.0;
  static const std::vector<std::string> CAPTURE_SCREENS;
  static const std::vector<std::string> CHECKED_SCREENS;

  SelfTestHarness(MainScene& scene, SelfTestFlags flags);

  void frame_done() override;

  // ---- drivers ----
  // A left press and release at the centre of the control, through the
  // scene's normal input path; false when no such control is registered.
  bool click_control(const std::string& id);
  // Queues: wait two frames, click, wait one frame.
  void press_runtime(const std::string& id);
  // Queues: wait a frame, press at the control's centre, hold for `seconds`
  // of clock time, release there, wait a frame.
  void hold_runtime(const std::string& id, double seconds);
  // Queues a drag of the tactics dialog's marker to the radar point at
  // `relative` (0..1 on each axis) of the radar area.
  void drag_tactics_radar(Vec2 relative);
  // Queues a wait until `ready` holds, however long: the watchdog ends a
  // run that never gets there.
  void wait_for(std::function<bool()> ready) { then_when(std::move(ready), nullptr); }
  // Queues a screenshot qa/<run prefix><label>.png, with --runtime-capture only.
  void runtime_capture_view(const std::string& label);
  // Saves the last drawn frame under qa/; false with a reason on failure.
  bool save_screen(const std::string& name, std::string* error = nullptr);

  // Runs a control's action directly; false when it is not registered.
  bool press(const std::string& id);
  // The regression checks of the preview test: each press must show in the
  // model, not merely find its control.
  bool blend_works();
  bool member_selection_works();
  bool lamp_selection_works();

  // Every registered control lies inside the visible screen, and at least
  // one exists; the reason otherwise.
  static std::string check_controls(const MainScene& scene);

  const std::string& run_name() const { return run_; }
  const std::vector<std::string>& errors() const { return errors_; }
  // The runtime checks reached so far, by name: true when they held.
  const Value& runtime_checks() const { return runtime_checks_; }
  bool finished() const { return finished_; }
  std::string qa_path(const std::string& name) const;

 private:
  struct Step {
    int frames = 1;  // processed frames to wait before acting
    std::function<void()> act;
    std::function<bool()> ready;  // when set, also waits until it holds
  };
  void then(int frames, std::function<void()> act) { steps_.push_back({frames, std::move(act), nullptr}); }
  void then_when(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({1, std::move(act), std::move(ready)});
  }
  // A runtime check, run when the queue reaches it: `test` returns "" when
  // it holds, else what it saw. The first that fails stops the run.
  void check(const std::string& name, std::function<std::string()> test);
  // An amount compared with the rule's own figure for the loaded data; the
  // report keeps the written figure beside it.
  void check_amount(const std::string& name, double written, std::function<double()> rule,
                    std::function<double()> actual);
  void go_runtime(const std::string& screen);
  // Every run ends alike: a check that no art was missing, then the
  // report (after `before_report`, which adds to it).
  void finish_runtime_run(std::function<void()> before_report = {});
  void write_runtime_report();
  std::string runtime_prefix() const;
  // The run is in the camp with a new game's gold.
  void check_camp_start();
  void schedule_tavern_evening();
  void schedule_p1();
  void schedule_p1_rest();
  void schedule_p3();
  void schedule_p2();
  void schedule_p5();
  void schedule_p4();
  void schedule_start();
  // A click of a control whose id is known only when the step runs.
  void press_runtime_now(const std::string& id);
  void schedule_first_guest(uint64_t seed, int ticks);
  int64_t fixture_item(int64_t row, int64_t level = 0);
  std::string drink_row(int64_t drink) const;
  void stock_drink(const std::string& check_name, int64_t drink);
  // A second model opened from the run's save slot, as a restart would.
  std::unique_ptr<RuntimeState> open_saved_model(std::string* error);
  void fail(const std::string& error);
  void print(const std::string& line);
  void finish(int code);

  void schedule_capture();
  void schedule_ui_tests();
  void schedule_runtime();
  void write_regression_report();
  void print_capture_report();

  MainScene& scene_;
  SelfTestFlags flags_;
  std::string run_;
  std::deque<Step> steps_;
  std::function<void()> on_failure_;  // how a stopped run still reports
  std::vector<std::string> errors_;
  bool started_ = false;
  bool finished_ = false;
  bool watchdog_ = false;
  double watchdog_seconds_ = 0;
  int64_t armed_at_ms_ = 0;
  int64_t screens_checked_ = 0;
  int64_t captured_ = 0;
  std::vector<std::string> skipped_;
  Value checks_ = Value::object();
  Value runtime_checks_ = Value::object();
  Value amounts_ = Value::object();
  Value report_extra_ = Value::object();
  std::string marker_;
  std::string report_name_;
};

}  // namespace tovel

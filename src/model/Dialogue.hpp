#pragma once
// Short spoken lines of heroes and teachers: battle cries, result words,
// panic, requests for cheering, praise, and the teachers' remarks on the
// training floor. Presentation only: it reads the model, never changes it,
// and is not saved. Holds at most one current line.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Rng.hpp"
#include "base/Value.hpp"

namespace tovel {

class RuntimeState;

class Dialogue {
 public:
  static constexpr const char* TABLE = "1_翻译文本表_Table";
  struct Pool {
    const char* kind;
    int64_t text_column;  // chinese; the english text is in the next column
    int64_t count_column;
  };
  static constexpr std::array<Pool, 10> POOLS = {{{"start", 4, 6},
                                                  {"praise", 7, 9},
                                                  {"retreat", 10, 12},
                                                  {"victory", 13, 15},
                                                  {"defeat", 16, 18},
                                                  {"training", 19, 21},
                                                  {"encouragement", 22, 24},
                                                  {"insult", 25, 27},
                                                  {"panic", 28, 30},
                                                  {"request", 40, 42}}};
  static constexpr int64_t EXAM_OPENING_ROW = 85;
  static constexpr double TRAINING_INTERVAL = 2.0;
  static constexpr double REQUEST_INTERVAL = 4.0;
  static constexpr double QUIET_BEFORE_REQUEST = 15.0;
  static constexpr double PANIC_SECONDS = 1.41;

  // Seed 0 draws the seed from the platform's entropy.
  explicit Dialogue(uint64_t seed = 0);

  // A line {row, text, kind} of the pool, or an empty record.
  Value pick(const RuntimeState& m, std::string_view kind);
  // Makes a picked line current; without a line the current one stays.
  bool say(const RuntimeState& m, std::string_view kind, double duration, int64_t uid = 0);
  // Empties the line and the timers; the battle age and the runs already
  // greeted stay.
  void clear();
  // The run's units that can speak.
  static Value living(const RuntimeState& m);
  // {kind, uid, allowed} of a training remark for a roll of 1..10000.
  static Value training_choice(const RuntimeState& m, int64_t roll);
  // Once a frame. `view` is the screen ("battle" also for the party screen
  // opened from a battle); `visible` is false while a dialog is open.
  void tick(const RuntimeState& m, std::string_view view, double delta, bool visible = true);
  // A cheering tap was accepted; `cheering_before` is the value before it.
  void encouraged(const RuntimeState& m, double cheering_before);

  // {row, text, kind, remaining, uid}, or an empty record.
  const Value& current() const { return current_; }
  double battle_age() const { return battle_age_; }
  bool boss_visible() const { return boss_visible_; }
  const std::string& context() const { return context_; }
  double due() const { return due_; }
  double quiet() const { return quiet_; }
  double request_due() const { return request_due_; }
  int64_t panic_uid() const { return panic_uid_; }

 private:
  int64_t roll() { return rng_.randi_range(1, 10000); }
  bool line_on_show() const { return !current_.empty(); }
  static std::string run_key(const Value& run);

  Value current_ = Value::object();
  std::string context_;
  double due_ = TRAINING_INTERVAL;
  double quiet_ = 0.0;
  double request_due_ = REQUEST_INTERVAL;
  int64_t panic_uid_ = 0;
  // Runs are told apart by what their start fixed; a rollback or a return
  // from another screen is the same run.
  std::string battle_ref_;
  std::string result_ref_;
  double battle_elapsed_ = 0.0;
  double battle_age_ = 0.0;
  bool boss_visible_ = false;
  Rng rng_;
};

}  // namespace tovel

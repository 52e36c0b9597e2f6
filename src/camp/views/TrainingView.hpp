#pragma once
// The training screens: the floor's countdown, speech and stop button
// ("training"), the result read out one line per tap ("training_result"),
// and the prompts that let exhausted teachers go. The floor's backdrop and
// figures are the stage's; this view paints over them.
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class TrainingView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"StopTraining"};
  // The camp waits this long after entry before asking about a departure.
  static constexpr double DEPARTURE_PROMPT_DELAY = 0.1;

  TrainingView() : FeatureView("TrainingView") {}
  void paint() override;
  bool bind_primary() override;
  void on_enter(const std::string& from, const std::string& to) override;

  // The floor's texts and stop button; the speech line; the result's line.
  void draw_training();
  void draw_training_speech(const std::string& text);
  void draw_training_result();
  // The fixed texts the preview model shows in place of a session.
  void draw_action_preview();

  // Whole seconds the countdown shows.
  static int64_t seconds_left(const Value& training);
  static std::string countdown(const Value& training);

  // The camp's training button: the floor or result of a session, else the
  // start question when a charge and a teacher allow one.
  void training_dialog();
  // The stop question; its confirm stops the session.
  void request_training_stop();
  // Reads the finished session into lines from the opening line on.
  void begin_training_result();
  // A tap on the result: the next line, or the acknowledgement after the last.
  void advance_training_result();
  // Closes the session (saved at once); the screen stays when that fails.
  bool ack_training_result();
  // The departure's confirm: the teacher leaves, banner 14 says so quietly,
  // and the next exhausted teacher is asked; a refusal stays in the dialog.
  void confirm_teacher_departure(int64_t uid);
  // Asks the first exhausted teacher in roster order to leave.
  void show_teacher_departure();
  // The camp's once-per-visit check, counted from the camp's entry.
  void advance_departure_prompt(double delta);
  void arm_departure_prompt();
  // A member's figure on the floor (CampFigures.cpp): the teacher's walk,
  // the students' drills; members outside the session are not drawn.
  void draw_training_member(const Value& member, double camera);
};

}  // namespace tovel

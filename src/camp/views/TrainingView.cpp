#include "camp/views/TrainingView.hpp"

#include "camp/views/CampScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

void TrainingView::on_enter(const std::string& /*from*/, const std::string& to) {
  if (!ui || to != "training_result") return;
  // The result is read from its first line again.
  CampScreenState& camp = ui->state<CampScreenState>();
  camp.training_result_lines = Value::array();
  camp.training_result_index = 0;
}

}  // namespace tovel

/*
 * Turns the command line into a set of switches and names the one run they select; without the
 * development tools the run factory gives nothing.
 */
#include "shell/SelfTestFlags.hpp"

namespace tovel {

std::string SelfTestFlags::first_run() const {
  if (capture_mode) return "capture";
  if (dungeon_test) return "dungeon";
  if (selection_test) return "selection";
  if (gear_test) return "gear";
  if (training_test) return "training";
  // Comes after the narrower tests because each of those also sets runtime_test when parsed; asked
  // earlier, "--gear-ui-test" would report "runtime".
  if (runtime_test) return "runtime";
  if (test_mode) return "ui_test";
  return "";
}

SelfTestFlags parse_self_test_flags(const std::vector<std::string>& arguments, bool in_editor, bool dev_build) {
  SelfTestFlags f;
  if (!in_editor || !dev_build) return f;
  for (const std::string& a : arguments) {
    if (a == "--capture-ui") f.capture_mode = true;
    if (a == "--ui-test") f.test_mode = true;
    if (a == "--runtime-ui-test") f.runtime_test = true;
    if (a == "--training-ui-test") f.training_test = f.runtime_test = true;
    if (a == "--gear-ui-test") f.gear_test = f.runtime_test = true;
    if (a == "--selection-ui-test") f.selection_test = f.runtime_test = true;
    if (a == "--dungeon-ui-test") f.dungeon_test = f.runtime_test = true;
    if (a == "--runtime-capture") f.runtime_capture = true;
    // rfind at position 0 matches only a leading prefix, 9 characters long: "--screen=help" gives
    // "help".
    if (a.rfind("--screen=", 0) == 0) f.screen = a.substr(9);
  }
  return f;
}

#ifndef TOVEL_DEV_TOOLS
// Shipped builds have no harness.
std::unique_ptr<SelfTestRun> make_self_test_run(MainScene&, const SelfTestFlags&) { return nullptr; }
#endif

}  // namespace tovel

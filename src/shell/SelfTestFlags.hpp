#pragma once
// The developers' self-test switches on the command line. They are honoured
// only in a development build running as the editor; a shipped build reads
// none of them, so it never starts a run, arms a watchdog or writes a file.
#include <memory>
#include <string>
#include <vector>

namespace tovel {

class MainScene;
class PreviewState;

// True when the development tools are compiled into this build.
constexpr bool dev_tools_build() {
#ifdef TOVEL_DEV_TOOLS
  return true;
#else
  return false;
#endif
}

struct SelfTestFlags {
  bool capture_mode = false;
  bool test_mode = false;
  bool runtime_test = false;
  bool training_test = false;
  bool gear_test = false;
  bool selection_test = false;
  bool dungeon_test = false;
  bool runtime_capture = false;
  std::string screen;  // "--screen=" value, empty when not given

  // The one run that starts, by the fixed order; "" for none.
  std::string first_run() const;
};

// Outside a development editor run every argument is dropped unread.
SelfTestFlags parse_self_test_flags(const std::vector<std::string>& arguments, bool in_editor,
                                    bool dev_build = dev_tools_build());

// A scheduled self-test run; the main scene calls it after each frame.
class SelfTestRun {
 public:
  virtual ~SelfTestRun() = default;
  virtual void frame_done() = 0;
};

// The run the flags select, or nullptr (always in a shipped build).
std::unique_ptr<SelfTestRun> make_self_test_run(MainScene& scene, const SelfTestFlags& flags);

// What the development runs keep on the scene; a shipped build starts none.
struct DevRuns {
  SelfTestFlags flags;
  std::unique_ptr<SelfTestRun> self_test;
  // The showcase model of the preview runs.
  std::shared_ptr<PreviewState> preview;
  // The model's save slot; a runtime run reopens it as a restart would.
  std::string model_slot;
};

}  // namespace tovel

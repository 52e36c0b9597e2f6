#pragma once
// The seam to Android's back dispatcher (Android 13 and later deliver the
// back gesture only to a callback registered there). The platform calls
// the callback on its own UI thread; whoever registers must hand the
// gesture over to the frame loop itself.
#include <functional>

namespace tovel {

class BackDispatch {
 public:
  virtual ~BackDispatch() = default;
  // Android's API level; 0 off Android.
  virtual int sdk_level() const = 0;
  // There is an activity whose dispatcher takes callbacks.
  virtual bool has_activity() const = 0;
  // Runs `task` on the platform's UI thread, now or later.
  virtual void run_on_ui_thread(std::function<void()> task) = 0;
  // On the UI thread: registers `on_back` with priority 0; false when the
  // callback cannot be made.
  virtual bool register_callback(std::function<void()> on_back) = 0;
  virtual void unregister_callback() = 0;
};

// Desktop and older Android: nothing to register.
class NoBackDispatch final : public BackDispatch {
 public:
  int sdk_level() const override { return 0; }
  bool has_activity() const override { return false; }
  void run_on_ui_thread(std::function<void()>) override {}
  bool register_callback(std::function<void()>) override { return false; }
  void unregister_callback() override {}
};

}  // namespace tovel

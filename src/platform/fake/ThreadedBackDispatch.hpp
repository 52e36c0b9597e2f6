#pragma once
// A back dispatcher for tests with a UI thread of its own: tasks and
// gestures run there, as on a phone, never on the caller's thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/BackDispatch.hpp"

namespace tovel {

class ThreadedBackDispatch final : public BackDispatch {
 public:
  int level = 33;
  bool activity = true;
  bool can_register = true;

  ThreadedBackDispatch();
  ~ThreadedBackDispatch() override;

  int sdk_level() const override { return level; }
  bool has_activity() const override { return activity; }
  void run_on_ui_thread(std::function<void()> task) override;
  bool register_callback(std::function<void()> on_back) override;
  void unregister_callback() override;

  // A system back gesture, delivered on the UI thread.
  void gesture();
  // Waits until every task posted so far has run.
  void drain();
  int registrations() const;
  bool registered() const;

 private:
  void loop();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stop_ = false;
  std::function<void()> callback_;
  int registrations_ = 0;
  std::thread thread_;
};

}  // namespace tovel

#pragma once
// The Android 13+ back gesture. Older Android sends its go-back request as
// a window notification instead, so there is nothing to register there.
// Gestures arrive on the platform's UI thread; all that happens there is
// queueing a deferred call, which the frame loop runs (run_deferred), so
// the receiver never runs on another thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/BackDispatch.hpp"

namespace tovel {

class AndroidBack {
 public:
  static constexpr int MIN_SDK = 33;

  bool active = false;

  ~AndroidBack() { close(); }

  void setup(BackDispatch* dispatch, std::function<void()> receiver);
  void close();
  // The frame loop: runs the calls queued from other threads, oldest first.
  void run_deferred();

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<std::function<void()>> deferred;
    std::function<void()> receiver;
    std::optional<bool> registration;  // set on the UI thread once tried
    void defer(std::function<void()> call) {
      std::lock_guard lock(mutex);
      deferred.push_back(std::move(call));
    }
  };
  BackDispatch* dispatch_ = nullptr;
  bool pending_ = false;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tovel

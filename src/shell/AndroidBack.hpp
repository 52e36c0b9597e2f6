#pragma once
// The Android 13+ back-gesture registration. Other platforms deliver the
// back key as an ordinary input event, so there is nothing to register.
#include <functional>

namespace tovel {

class AndroidBack {
 public:
  bool registered = false;
  std::function<void()> action;

  void setup(std::function<void()> on_back, bool android) {
    if (!android || registered) return;
    action = std::move(on_back);
    registered = true;
  }
  void close() {
    registered = false;
    action = nullptr;
  }
};

}  // namespace tovel

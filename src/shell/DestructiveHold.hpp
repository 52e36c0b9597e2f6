#pragma once
// Hold-to-confirm of the destructive dialogs (rune deletion, sales): a press
// on the bound control starts it, sliding off, letting go or the dialog
// changing ends it, and a full hold runs the dialog's operation.
#include <cstdint>
#include <string>

#include "platform/Geometry.hpp"

namespace tovel {

class MainScene;

class DestructiveHold {
 public:
  explicit DestructiveHold(MainScene& scene) : scene_(scene) {}
  DestructiveHold(const DestructiveHold&) = delete;
  DestructiveHold& operator=(const DestructiveHold&) = delete;

  void cancel();
  // The control `id` starts the hold when pressed and ends it when the
  // press is lost.
  void bind(const std::string& id);
  void press();
  void release(bool cancelled);
  void motion(Vec2 point);
  void advance(double delta);
  double fraction() const;
  double time() const;
  // The running hold's subject (0 = none) and the control it is held on.
  int64_t token() const { return token_; }
  const std::string& control() const { return control_; }

 private:
  MainScene& scene_;
  // The opening token of the dialog the hold belongs to and the action at
  // the press.
  int64_t token_ = 0;
  double elapsed_ = 0.0;
  int64_t modal_ = -1;
  std::string action_;
  std::string control_;
};

}  // namespace tovel

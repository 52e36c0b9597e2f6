#pragma once
// The presentation state of each screen family, made on first use with the
// initial values its struct gives. A family declares its struct next to its
// views and reaches it through the scene (`scene.state<BattleScreenState>()`),
// so a new screen adds fields to its own header and to no other.
#include <map>
#include <memory>
#include <typeindex>

namespace tovel {

class ScreenStates {
 public:
  template <class T>
  T& get() const {
    std::shared_ptr<void>& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  mutable std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace tovel

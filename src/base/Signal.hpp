#pragma once
// Ordered, synchronous signal: slots run in connection order on emit.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tovel {

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;
  using Id = uint64_t;

  Id connect(Slot slot) {
    Id id = ++last_id_;
    slots_.emplace_back(id, std::move(slot));
    return id;
  }
  void disconnect(Id id) {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [id](const auto& s) { return s.first == id; }),
                 slots_.end());
  }
  void disconnect_all() { slots_.clear(); }
  size_t size() const { return slots_.size(); }

  // A slot connected or removed during emit takes effect from the next emit.
  void emit(Args... args) const {
    auto copy = slots_;
    for (auto& s : copy) s.second(args...);
  }

 private:
  std::vector<std::pair<Id, Slot>> slots_;
  Id last_id_ = 0;
};

}  // namespace tovel

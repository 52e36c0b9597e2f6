/*
 * Registers for the back gesture on the UI thread and carries each gesture over to the frame loop.
 * The shared block links the two threads, with its fields guarded by the mutex, while active and
 * pending_ are changed on the caller's side alone.
 */
#include "store/AndroidBack.hpp"

namespace tovel {

void AndroidBack::setup(BackDispatch* dispatch, std::function<void()> receiver) {
  if (!dispatch || active || pending_) return;
  if (dispatch->sdk_level() < MIN_SDK || !dispatch->has_activity()) return;
  dispatch_ = dispatch;
  pending_ = true;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->receiver = std::move(receiver);
  }
  // The queued task and the callback may outlive this object; a weak pointer lets them find it
  // gone instead of using freed memory.
  std::weak_ptr<Shared> weak = shared_;
  dispatch->run_on_ui_thread([dispatch, weak] {
    auto on_back = [weak] {
      auto shared = weak.lock();
      if (!shared) return;
      shared->defer([weak] {
        auto s = weak.lock();
        if (!s) return;
        std::function<void()> receiver;
        {
          std::lock_guard lock(s->mutex);
          // Copied under the lock but called outside it, because a receiver that calls close would
          // lock the same mutex again.
          receiver = s->receiver;
        }
        if (receiver) receiver();
      });
    };
    const bool registered = dispatch->register_callback(on_back);
    if (auto shared = weak.lock()) {
      std::lock_guard lock(shared->mutex);
      shared->registration = registered;
    }
  });
}

void AndroidBack::close() {
  if (!active && !pending_) return;
  if (dispatch_) {
    BackDispatch* dispatch = dispatch_;
    dispatch->run_on_ui_thread([dispatch] { dispatch->unregister_callback(); });
  }
  active = false;
  pending_ = false;
  std::lock_guard lock(shared_->mutex);
  // Gestures already queued find no receiver and do nothing.
  shared_->receiver = nullptr;
}

void AndroidBack::run_deferred() {
  std::vector<std::function<void()>> calls;
  std::optional<bool> registration;
  {
    std::lock_guard lock(shared_->mutex);
    calls.swap(shared_->deferred);
    registration.swap(shared_->registration);
  }
  // A registration result that comes in after close is dropped, because pending_ is already false.
  if (registration && pending_) {
    // Marked on the frame loop, after the UI thread registered.
    pending_ = false;
    active = *registration;
  }
  for (auto& call : calls) call();
}

}  // namespace tovel

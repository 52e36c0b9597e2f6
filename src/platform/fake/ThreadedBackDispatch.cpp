/*
 * Runs posted tasks one at a time, in order, on a thread owned by the object. mutex_ guards the
 * queue, the flags and the callback; wake_ tells the thread of work or stopping, and idle_ tells
 * drain() that nothing is left.
 */
#include "platform/fake/ThreadedBackDispatch.hpp"

namespace tovel {

// thread_ is declared last, so the mutex and queue exist before loop() uses them.
ThreadedBackDispatch::ThreadedBackDispatch() : thread_([this] { loop(); }) {}

ThreadedBackDispatch::~ThreadedBackDispatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ThreadedBackDispatch::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
    // Reached with an empty queue only when stopping, so tasks still queued at destruction run
    // before the join returns.
    if (tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // Run the task unlocked, so it can post tasks or change the callback; busy_ keeps drain()
    // waiting meanwhile.
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

void ThreadedBackDispatch::run_on_ui_thread(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

bool ThreadedBackDispatch::register_callback(std::function<void()> on_back) {
  if (!can_register) return false;
  std::lock_guard lock(mutex_);
  callback_ = std::move(on_back);
  ++registrations_;
  return true;
}

void ThreadedBackDispatch::unregister_callback() {
  std::lock_guard lock(mutex_);
  callback_ = nullptr;
}

void ThreadedBackDispatch::gesture() {
  run_on_ui_thread([this] {
    std::function<void()> cb;
    {
      std::lock_guard lock(mutex_);
      // Copied when the task runs, not when the gesture is posted, and called unlocked so that it
      // may unregister itself.
      cb = callback_;
    }
    if (cb) cb();
  });
}

// Never call this from a task: busy_ stays set until that task returns, so the wait would not end.
void ThreadedBackDispatch::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

int ThreadedBackDispatch::registrations() const {
  std::lock_guard lock(mutex_);
  return registrations_;
}

bool ThreadedBackDispatch::registered() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(callback_);
}

}  // namespace tovel

#include <gtest/gtest.h>

#include <thread>

#include "platform/fake/ThreadedBackDispatch.hpp"
#include "store/AndroidBack.hpp"

namespace tovel {
namespace {

struct Rig {
  ThreadedBackDispatch dispatch;
  AndroidBack back;
  int handled = 0;
  std::thread::id handler_thread;
  void setup() {
    back.setup(&dispatch, [this] {
      ++handled;
      handler_thread = std::this_thread::get_id();
    });
  }
  // What one frame sees once the UI thread is done.
  void frame() {
    dispatch.drain();
    back.run_deferred();
  }
};

TEST(AndroidBack, OlderAndroidOrNoActivityOrNoCallbackRegistersNothing) {
  struct Case {
    const char* name;
    int level;
    bool activity;
    bool can_register;
  };
  for (const Case& c : {Case{"API 32", 32, true, true}, Case{"no activity", 33, false, true},
                        Case{"no proxy", 34, true, false}}) {
    Rig r;
    r.dispatch.level = c.level;
    r.dispatch.activity = c.activity;
    r.dispatch.can_register = c.can_register;
    r.setup();
    r.frame();
    EXPECT_FALSE(r.back.active) << c.name;
    EXPECT_FALSE(r.dispatch.registered()) << c.name;
  }
  AndroidBack desktop;
  desktop.setup(nullptr, [] {});
  EXPECT_FALSE(desktop.active);
}

TEST(AndroidBack, GesturesFromTheUiThreadRunOnTheFrameLoopUntilClosed) {
  Rig r;
  r.setup();
  EXPECT_FALSE(r.back.active) << "active only once the frame loop hears of the registration";
  r.frame();
  ASSERT_TRUE(r.back.active);
  r.setup();  // a second setup registers nothing more
  r.frame();
  EXPECT_EQ(r.dispatch.registrations(), 1);

  // Two gestures in a row: both reach the handler, on this thread, and
  // only when the frame loop runs its deferred calls.
  r.dispatch.gesture();
  r.dispatch.gesture();
  r.dispatch.drain();
  EXPECT_EQ(r.handled, 0);
  r.back.run_deferred();
  EXPECT_EQ(r.handled, 2);
  EXPECT_EQ(r.handler_thread, std::this_thread::get_id());

  // A gesture already queued when the scene closes, and one after: nothing.
  r.dispatch.gesture();
  r.dispatch.drain();
  r.back.close();
  r.dispatch.gesture();
  r.frame();
  EXPECT_EQ(r.handled, 2);
  EXPECT_FALSE(r.back.active);
  EXPECT_FALSE(r.dispatch.registered());
}

}  // namespace
}  // namespace tovel

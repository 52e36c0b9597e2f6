/*
 * Checks how SDL events become the program's own input events. Most tests build raw SDL events,
 * feed them to SdlInput and drain the queue, so neither a window nor a device is needed. The last
 * one sends events through SDL's own queue and pumps them across. Order matters throughout, since
 * the drained events are read by position.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/InputEvent.hpp"
#include "platform/sdl/SdlInput.hpp"

namespace tovel {
namespace {

SDL_Event mouse_button(bool down, uint8_t button, int x, int y, bool touch = false) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  // SDL marks mouse events that it makes up from touches with this id, and from_touch is read from
  // it.
  e.button.which = touch ? SDL_TOUCH_MOUSEID : 0;
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, so they need a pixel size
// before they mean a place on screen.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(InputTest, MouseEventsKeepButtonPositionAndTouchOrigin) {
  InputQueue q;
  SdlInput in(q);
  in.feed(mouse_button(true, SDL_BUTTON_LEFT, 10, 20));
  in.feed(mouse_button(false, SDL_BUTTON_RIGHT, 30, 40, true));
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  motion.motion.y = 6;
  motion.motion.xrel = -1;
  // A mask of the buttons held during the move, in contrast to the single button number of a
  // press. held() must look at the matching bit.
  motion.motion.state = SDL_BUTTON_LMASK;
  motion.motion.which = SDL_TOUCH_MOUSEID;
  in.feed(motion);

  auto events = q.drain();
  ASSERT_EQ(events.size(), 3u);
  // std::get throws when the variant holds another type, so these lines check the kind of event as
  // well.
  auto& press = std::get<MouseButtonEvent>(events[0]);
  EXPECT_EQ(press.button, MouseButton::Left);
  EXPECT_TRUE(press.pressed);
  EXPECT_EQ(press.position, (Vec2{10, 20}));
  EXPECT_FALSE(press.from_touch);
  auto& release = std::get<MouseButtonEvent>(events[1]);
  EXPECT_EQ(release.button, MouseButton::Right);
  EXPECT_FALSE(release.pressed);
  EXPECT_TRUE(release.from_touch);
  auto& move = std::get<MouseMotionEvent>(events[2]);
  EXPECT_TRUE(move.held(MouseButton::Left));
  EXPECT_FALSE(move.held(MouseButton::Right));
  EXPECT_TRUE(move.from_touch);
  EXPECT_EQ(move.relative, (Vec2{-1, 0}));
  EXPECT_TRUE(q.empty());
}

TEST(InputTest, WheelGivesDirectionAndFactor) {
  InputQueue q;
  SdlInput in(q);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  // The precise value is preferred over the whole steps in y, hence a factor of 2.5 and not 2.
  e.wheel.preciseY = 2.5f;
  e.wheel.mouseX = 7;
  e.wheel.mouseY = 8;
  in.feed(e);
  // Flipped scrolling reverses both axes: +1 upwards becomes Down and -0.5 sideways becomes Right.
  // The factor is the size without its sign. One SDL event that moves on both axes gives two
  // events, the vertical one first.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling
  e.wheel.preciseY = 1;
  e.wheel.preciseX = -0.5f;
  in.feed(e);
  auto events = q.drain();
  ASSERT_EQ(events.size(), 3u);
  auto& up = std::get<WheelEvent>(events[0]);
  EXPECT_EQ(up.direction, WheelDirection::Up);
  EXPECT_DOUBLE_EQ(up.factor, 2.5);
  EXPECT_EQ(up.position, (Vec2{7, 8}));
  EXPECT_EQ(std::get<WheelEvent>(events[1]).direction, WheelDirection::Down);
  EXPECT_EQ(std::get<WheelEvent>(events[2]).direction, WheelDirection::Right);
  EXPECT_DOUBLE_EQ(std::get<WheelEvent>(events[2]).factor, 0.5);
}

TEST(InputTest, FingersGetSmallStableIndices) {
  InputQueue q;
  SdlInput in(q);
  // The made-up events belong to no real window, so this size is used for scaling: 0.5 of 100 by
  // 200 gives (50, 100).
  in.set_fallback_pixels({100, 200});
  // SDL's finger ids can be any number, while users of the events want small ones. A finger takes
  // the lowest free index when it lands and keeps it until it lifts.
  in.feed(finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f));
  in.feed(finger(SDL_FINGERDOWN, 2002, 0.1f, 0.1f));
  in.feed(finger(SDL_FINGERMOTION, 2002, 0.2f, 0.1f));
  in.feed(finger(SDL_FINGERUP, 1001, 0.5f, 0.5f));
  in.feed(finger(SDL_FINGERDOWN, 3003, 0.9f, 0.9f));  // takes the freed index 0
  in.feed(finger(SDL_FINGERUP, 4004, 0, 0));          // never landed: dropped
  in.feed(finger(SDL_FINGERMOTION, 4004, 0, 0));

  auto events = q.drain();
  // Seven events went in, and the two from the unknown finger were dropped. Fingers 2002 and 3003
  // are still down at the end.
  ASSERT_EQ(events.size(), 5u);
  auto& first = std::get<TouchEvent>(events[0]);
  EXPECT_EQ(first.index, 0);
  EXPECT_TRUE(first.pressed);
  EXPECT_EQ(first.position, (Vec2{50, 100}));
  EXPECT_EQ(std::get<TouchEvent>(events[1]).index, 1);
  auto& drag = std::get<TouchDragEvent>(events[2]);
  EXPECT_EQ(drag.index, 1);
  EXPECT_NEAR(drag.position.x, 20, 1e-4);
  auto& lift = std::get<TouchEvent>(events[3]);
  EXPECT_EQ(lift.index, 0);
  EXPECT_FALSE(lift.pressed);
  EXPECT_EQ(std::get<TouchEvent>(events[4]).index, 0);
  EXPECT_EQ(in.fingers_down(), 2u);
}

TEST(InputTest, KeysAndLifecycleNotices) {
  InputQueue q;
  SdlInput in(q);
  in.feed(key(SDL_KEYDOWN, SDLK_ESCAPE));
  in.feed(key(SDL_KEYDOWN, SDLK_3, true));
  in.feed(key(SDL_KEYDOWN, SDLK_KP_5));
  in.feed(key(SDL_KEYUP, SDLK_LEFT));
  in.feed(key(SDL_KEYDOWN, SDLK_a));
  // The back key yields two events, the key itself and a BackRequest. That is why lifecycle events
  // start at index 6.
  in.feed(key(SDL_KEYDOWN, SDLK_AC_BACK));
  in.feed(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  in.feed(window_event(SDL_WINDOWEVENT_LEAVE));
  in.feed(window_event(SDL_WINDOWEVENT_SIZE_CHANGED));
  in.feed(window_event(SDL_WINDOWEVENT_MOVED));  // not ours
  SDL_Event e{};
  e.type = SDL_QUIT;
  in.feed(e);
  e.type = SDL_APP_WILLENTERBACKGROUND;
  in.feed(e);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  in.feed(e);

  auto events = q.drain();
  // Thirteen fed, one dropped for the window move, one added by the back key.
  ASSERT_EQ(events.size(), 13u);
  auto k = [&](size_t i) { return std::get<KeyEvent>(events[i]); };
  EXPECT_EQ(k(0).key, Key::Escape);
  EXPECT_FALSE(k(0).repeat);
  EXPECT_EQ(k(1).key, Key::Digit3);
  EXPECT_TRUE(k(1).repeat);
  // Keypad and top-row digits keep different keys, and key_digit maps both to a number.
  EXPECT_EQ(key_digit(k(2).key), 5);
  EXPECT_EQ(k(3).key, Key::Left);
  EXPECT_FALSE(k(3).pressed);
  // A key without a name of its own is still passed on, with SDL's code kept so that it can be
  // told apart.
  EXPECT_EQ(k(4).key, Key::Other);
  EXPECT_EQ(k(4).code, SDLK_a);
  EXPECT_EQ(k(5).key, Key::AndroidBack);
  auto life = [&](size_t i) { return std::get<LifecycleEvent>(events[i]).kind; };
  EXPECT_EQ(life(6), Lifecycle::BackRequest);
  EXPECT_EQ(life(7), Lifecycle::FocusLost);
  EXPECT_EQ(life(8), Lifecycle::PointerLeft);
  EXPECT_EQ(life(9), Lifecycle::Resized);
  EXPECT_EQ(life(10), Lifecycle::CloseRequest);
  EXPECT_EQ(life(11), Lifecycle::Pause);
  EXPECT_EQ(life(12), Lifecycle::Resume);
}

TEST(InputTest, EventsPushedIntoSdlComeThroughThePump) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // SDL's queue is shared by the whole process, so events left by earlier tests or by the start-up
  // would spoil the count.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  InputQueue q;
  SdlInput in(q);
  q.push(KeyEvent{Key::Digit1, SDLK_1, true, false});  // injected directly, keeps its place
  SDL_Event press = mouse_button(true, SDL_BUTTON_LEFT, 3, 4, true);
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  in.pump();
  auto events = q.drain();
  // Shut down before the checks, because a failed ASSERT returns from the test and would leave the
  // subsystem running.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).key, Key::Digit1);
  EXPECT_TRUE(std::get<MouseButtonEvent>(events[1]).from_touch);
  EXPECT_EQ(std::get<LifecycleEvent>(events[2]).kind, Lifecycle::CloseRequest);
}

}  // namespace
}  // namespace tovel

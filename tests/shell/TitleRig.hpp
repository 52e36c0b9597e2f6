#pragma once
// A main scene on fakes with a memory save slot and, for the Android
// paths, a scripted store bridge.
#include <memory>

#include "ShellFixture.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "shell/SourceStartup.hpp"

namespace tovel::test {

struct TitleRig : ShellRig {
  ScriptedBridge bridge;
  MemorySaveBackend* slot = nullptr;
  Value payload = Value::object();
  std::string load_error;
  // The real save store in the rig's user folder instead of a memory slot.
  bool real_slot = false;
  std::string qa;
  // The scene borrows the bridge: it goes first.
  ~TitleRig() { runner.reset(); }
  int last_exit = -1;
  // Screen captures: the path of each frame saved (a recording canvas has no pixels).
  std::vector<std::string> captures;
  bool capture_to_files = false;

  // Android with a store plug-in that has (or has not) the player's consent.
  void android(bool consent = true) {
    display.android = true;
    display.smallest_dp = 360;  // a phone
    bridge.on_call("hasPrivacyConsent", Value(consent));
  }

  MainScene& boot(bool layered = false, std::vector<std::string> arguments = {}, bool in_editor = false) {
    ShellServices s = services();
    s.layered = layered;
    s.bridge = &bridge;
    s.arguments = std::move(arguments);
    s.in_editor = in_editor;
    s.qa_dir = qa;
    s.quit = [this](int code) {
      ++quits;
      last_exit = code;
    };
    if (capture_to_files) {
      s.save_screen = [this](const std::string& path, std::string*) {
        captures.push_back(path);
        return files.write(path, "png");
      };
    }
    if (!real_slot) {
      s.make_save_backend = [this](Files&, const Clock&, const std::string&, const SaveCheckData& check) {
        auto backend = std::make_unique<MemorySaveBackend>("memory:slot", check);
        backend->set_load(payload, false, load_error);
        slot = backend.get();
        return std::unique_ptr<SaveBackend>(std::move(backend));
      };
    }
    runner = std::make_unique<HeadlessRunner>(std::move(s));
    runner->start();
    if (!auto_hints) runner->scene().auto_hints = false;
    return runner->scene();
  }

  // Frames of `delta` until `seconds` have passed.
  void play(double seconds, double delta = 0.1) {
    for (double t = 0; t < seconds - 1e-9; t += delta) runner->frame(delta);
  }

  // A phone whose store answers every login with the same player.
  void phone_store() {
    android(true);
    bridge.on_call("login", [](const Value& args) {
      Value e{{"kind", "login_success"}, {"request", args[3]}, {"open_id", "oid-1"}, {"name", "甲"}};
      return ScriptedBridge::Reply{Value(), {e.dump()}};
    });
  }

  // A new phone player logs in to the store from the title and goes on.
  MainScene& phone_login() {
    phone_store();
    MainScene& s = boot();
    s.tap_service.config = Value{{"client_id", "id"}, {"client_token", "token"}};
    play(3.0 + SourceStartup::START_TOUCH_DELAY + 0.1, 0.2);
    s.find_hit("tap_title_login")->action();
    play(4.0, 0.2);
    return s;
  }
};

// The text is showing as a toast or waits in the toast queue.
inline bool toasted(const MainScene& s, const std::string& text) {
  if (s.notices.toast == text) return true;
  for (const Value& t : s.notices.toast_queue) {
    if (get_text(t, "text") == text) return true;
  }
  return false;
}

inline double play_seconds(MainScene& s) { return get_real(s.model->world_time, "play_seconds"); }

}  // namespace tovel::test

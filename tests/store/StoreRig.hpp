#pragma once
// A store client on a scripted bridge, a pinned clock and files in memory
// (behind a fault switch), logged in as one account.
#include <string>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "platform/Files.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "store/TapProgress.hpp"
#include "store/TapTapService.hpp"

namespace tovel::test {

inline std::string board_id(char c) { return std::string(17, 'a') + c; }

struct StoreRig {
  FakeClock clock;
  MemoryFiles memory;
  FaultyFiles files{memory};
  ScriptedBridge bridge;
  TapTapService service;
  Value catalogue = Value::array();

  explicit StoreRig(bool boards = true) {
    memory.write(memory.data_path(TapTapService::CLIENT_SETTINGS),
                 R"({"client_id":"cid-secret","client_token":"tok-secret","community_scene_id":"","leaderboard_id":""})");
    if (boards) {
      Value ids = Value::object();
      char c = '1';
      for (const auto& b : TapProgress::BOARDS) ids[b.key] = board_id(c++);
      memory.write(memory.data_path(TapTapService::BOARD_SETTINGS), *json::compact_text(ids));
    }
    // The login answers with the request number it was sent.
    bridge.on_call("login", [](const Value& args) {
      Value e{{"kind", "login_success"}, {"request", args[3]}, {"open_id", "oid-1"}, {"name", "甲"}};
      return ScriptedBridge::Reply{Value(), {*json::compact_text(e)}};
    });
  }
  TapTapService& attach() {
    service.attach(&bridge, true, &files, false, &clock);
    service.catalogue = &catalogue;
    return service;
  }
  TapTapService& login() {
    attach();
    service.login(false);
    bridge.poll();
    return service;
  }
  void advance_ms(int64_t ms) { clock.advance_us(ms * 1000); }
  void event(const Value& e) { bridge.queue_record(e), bridge.poll(); }
  size_t sent(const std::string& method) const { return bridge.calls_to(method).size(); }
};

}  // namespace tovel::test

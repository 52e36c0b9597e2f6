/*
 * Turns calls from the game into bridge requests, and the bridge's JSON events back into state and
 * signals. attach picks the bridge, subscribes receive to it and loads the settings that login
 * sends, so it has to run first. login then numbers a request and sets busy, and the outcome
 * arrives later through receive, which checks the number before it touches the account. The busy,
 * authenticated and account_restricted flags decide which calls and events are accepted.
 */
#include "shell/TapTapService.hpp"

#include "base/Json.hpp"
#include "platform/Files.hpp"

namespace tovel {

namespace {

bool account_kind(const std::string& kind) {
  return kind == "compliance_blocked" || kind == "compliance_retry" || kind == "account_switch" ||
         kind == "account_exited";
}

// A request number as the bridge sends it; anything else matches nothing.
bool same_request(const Value& event, int64_t request) {
  const Value& r = get(event, "request");
  if (r.is_number_integer()) return r.get<int64_t>() == request;
  // A number that arrives in floating form still counts, so 3.0 matches request 3, while the
  // string "3" does not.
  if (r.is_number_float()) return r.get<double>() == static_cast<double>(request);
  return false;
}

std::string text_field(const Value& event, const char* key, const std::string& fallback = "") {
  const Value& v = get(event, key);
  return v.is_string() ? v.get<std::string>() : fallback;
}

}  // namespace

void TapTapService::attach(StoreBridge* bridge, bool android, Files* files, bool offline_qa) {
  mobile = android && !offline_qa;
  if (!mobile) return;
  native = bridge && bridge->available() ? bridge : nullptr;
  // Attaching the same bridge again keeps the one subscription; a different bridge first drops the
  // old one, otherwise receive would run for both.
  if (native && connected_ != native) {
    if (connected_) connected_->sdk_event.disconnect(connection_);
    connected_ = native;
    connection_ = native->sdk_event.connect([this](const std::string& text) { receive(text); });
  }
  // Settings are replaced on each mobile attach, so an absent or unreadable file leaves them empty
  // and login ends with INCOMPLETE.
  config = Value::object();
  if (files) {
    if (auto v = read_json_file(*files, files->data_path(CLIENT_SETTINGS))) config = *v;
  }
}

void TapTapService::close() {
  // The subscription is released through connected_ because native can already be null after an
  // attach that found no available bridge.
  if (connected_) connected_->sdk_event.disconnect(connection_);
  connected_ = nullptr;
  native = nullptr;
}

bool TapTapService::consent_call(const char* method) {
  if (!native) return false;
  Value answer = native->call(method, Value::array());
  // Only a boolean true counts as consent; an answer of another type reads as false.
  return answer.is_boolean() && answer.get<bool>();
}

bool TapTapService::has_privacy_consent() { return consent_call("hasPrivacyConsent"); }
bool TapTapService::accept_privacy() { return consent_call("acceptPrivacy"); }
bool TapTapService::revoke_privacy() { return consent_call("revokePrivacy"); }

void TapTapService::login(bool tablet) {
  if (busy || authenticated || account_restricted) return;
  if (!mobile) {
    login_finished.emit(true, "");
    return;
  }
  if (!native) {
    login_finished.emit(false, NOT_READY);
    return;
  }
  std::string id = text_field(config, "client_id"), token = text_field(config, "client_token");
  if (id.empty() || token.empty()) {
    login_finished.emit(false, INCOMPLETE);
    return;
  }
  busy = true;
  authenticated = false;
  // The new number makes late answers to earlier logins fail same_request.
  ++request;
  native->call("login", Value::array({id, token, tablet ? 1 : 0, request}));
}

void TapTapService::switch_account() {
  if (!account_restricted || busy || !native) return;
  busy = true;
  // Reuses the number of the last login, so the account event that answers it still matches.
  native->call("switchAccount", Value::array({request}));
}

void TapTapService::clear_account() {
  authenticated = false;
  account = Value::object();
  set_community_open(false);
}

void TapTapService::open_community() {
  if (!mobile || !native || !authenticated || busy || community_open) return;
  // Raised before the call, which blocks a second open at once; a community_failed event lowers it
  // again.
  set_community_open(true);
  native->call("openCommunity", Value::array({text_field(config, "community_scene_id")}));
}

void TapTapService::set_community_open(bool value) {
  if (value == community_open) return;
  community_open = value;
  community_changed.emit(value);
}

void TapTapService::receive(const std::string& text) {
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return;
  const Value& event = *parsed;
  const std::string kind = text_field(event, "kind");
  const std::string message = text_field(event, "message");
  if (kind == "login_success" || kind == "login_cancelled" || kind == "login_failed") {
    if (!busy || account_restricted || !same_request(event, request)) return;
    busy = false;
    std::string open_id = text_field(event, "open_id");
    // A success without an open_id is treated as a failed login and leaves the account empty.
    authenticated = kind == "login_success" && !open_id.empty();
    account = authenticated ? Value{{"open_id", open_id}, {"name", text_field(event, "name")}} : Value::object();
    login_finished.emit(authenticated, message);
  } else if (account_kind(kind)) {
    // These events may also come long after login, while signed in or restricted; with none of the
    // three flags set they are dropped.
    if (!same_request(event, request) || !(busy || authenticated || account_restricted)) return;
    busy = false;
    // Only compliance_blocked restricts the account; the other three kinds lift a restriction, so
    // login is possible again.
    account_restricted = kind == "compliance_blocked";
    clear_account();
    login_finished.emit(false, message);
  } else if (kind == "community_opened") {
    if (authenticated) set_community_open(true);
  } else if (kind == "community_closed") {
    set_community_open(false);
  } else if (kind == "community_failed") {
    set_community_open(false);
    community_failed.emit(text_field(event, "message", "社区暂时无法打开。"));
  } else if (kind == "leaderboard_failed") {
    leaderboard_failed.emit(text_field(event, "message", "排行榜暂时无法打开。"));
  } else if (kind == "achievement_view_failed") {
    achievement_view_failed.emit(text_field(event, "message", "TapTap 成就暂时无法打开。"));
  } else if (kind == "cloud_save") {
    cloud_save_event.emit(event);
  }
}

}  // namespace tovel

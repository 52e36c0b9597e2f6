/*
 * Passes the game's requests to the store bridge and turns the JSON events it sends back into
 * state changes and signals. attach must come first, then login; an accepted login loads the
 * account's step ledger, which the achievement code works from. Score uploads keep one small state
 * per board, and achievements wait in a queue. Timeouts and retries are checked only inside
 * sync_scores and pump_achievements, so both need to be called repeatedly. Answers are matched by
 * request number or achievement id, so that late ones do not disturb newer state.
 */
#include "store/TapTapService.hpp"

#include <algorithm>
#include <cmath>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "model/DataCheck.hpp"
#include "platform/Files.hpp"
#include "store/TapProgress.hpp"

namespace tovel {

namespace {

// The event kinds that end the current session; receive clears the account for each of them.
bool account_kind(const std::string& kind) {
  return kind == "compliance_blocked" || kind == "compliance_retry" || kind == "account_switch" ||
         kind == "account_exited";
}

// A whole number >= 0 as the bridge sends it (a whole real included);
// anything else is absent.
std::optional<int64_t> count_field(const Value& event, const char* key) {
  const Value* v = find(event, key);
  if (!v) return std::nullopt;
  // Tested before the integer case because an unsigned number also counts as an integer, and a
  // value above INT64_MAX must be refused before the cast.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) {
    int64_t i = v->get<int64_t>();
    return i >= 0 ? std::optional<int64_t>(i) : std::nullopt;
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Written as !(d >= 0) so that NaN is refused too. 3.0 passes as 3, while 3.5 and -1.0 are
    // absent.
    if (!(d >= 0) || d >= 9.2233720368547758e18 || d != std::floor(d)) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// A request number as the bridge sends it; anything else matches nothing.
bool same_request(const Value& event, int64_t request) {
  auto r = count_field(event, "request");
  return r && *r == request;
}

std::string text_field(const Value& event, const char* key, const std::string& fallback = "") {
  const Value& v = get(event, key);
  return v.is_string() ? v.get<std::string>() : fallback;
}

}  // namespace

void TapTapService::attach(StoreBridge* bridge, bool android, Files* files, bool offline_qa, const Clock* clock) {
  // An offline QA run on a device counts as not mobile, so login succeeds at once without the
  // bridge.
  mobile = android && !offline_qa;
  clock_ = clock;
  if (!mobile) return;
  native = bridge && bridge->available() ? bridge : nullptr;
  // Attaching the same bridge again keeps the one connection; a second one would handle every
  // event twice.
  if (native && connected_ != native) {
    if (connected_) connected_->sdk_event.disconnect(connection_);
    connected_ = native;
    connection_ = native->sdk_event.connect([this](const std::string& text) { receive(text); });
  }
  config = Value::object();
  board_ids.clear();
  // An empty id means the board is not configured, and the senders skip it. load_config replaces
  // only the ids it finds valid.
  for (const auto& board : TapProgress::BOARDS) board_ids[board.key] = "";
  if (files) {
    ledger = AccountSettings(files, STEPS_LEDGER);
    load_config(*files);
  }
}

bool TapTapService::valid_board_id(const std::string& id) {
  return id.size() == 18 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Describes each fault in words for both the data check and the log. An empty id is no fault, as
// it just leaves that board unset.
std::vector<std::string> TapTapService::board_id_faults(const Value& ids) {
  std::vector<std::string> out;
  if (!ids.is_object()) return {"the board ids are not a JSON object"};
  for (const auto& [key, id] : ids.items()) {
    bool known = std::any_of(TapProgress::BOARDS.begin(), TapProgress::BOARDS.end(),
                             [&](const TapProgress::Board& b) { return key == b.key; });
    if (!known) {
      out.push_back("unknown board \"" + key + "\"");
    } else if (!id.is_string()) {
      out.push_back("board \"" + key + "\" has an id that is not a text");
    } else if (!id.get<std::string>().empty() && !valid_board_id(id.get<std::string>())) {
      out.push_back("board \"" + key + "\" has an id other than 18 lower-case letters or digits");
    }
  }
  return out;
}

void TapTapService::add_data_needs(DataCheck::Registry& r) {
  r.check_optional_file(BOARD_SETTINGS, [](const Value& ids, std::vector<std::string>& faults) {
    for (std::string& f : board_id_faults(ids)) faults.push_back(std::move(f));
  });
}

void TapTapService::load_config(Files& files) {
  // If the client settings cannot be read, config stays the empty object from attach and login
  // answers INCOMPLETE.
  if (auto v = read_json_file(files, files.data_path(CLIENT_SETTINGS))) config = *v;
  JsonFileError error;
  auto ids = read_json_file(files, files.data_path(BOARD_SETTINGS), JsonShape::OBJECT, &error);
  if (!ids) {
    // A missing board file is normal and stays silent; one that exists but cannot be read is
    // logged. Either way loading goes on with no ids from it.
    if (!error.missing()) log_line("TapTap boards: " + error.text());
    ids = Value::object();
  }
  for (const std::string& fault : board_id_faults(*ids)) log_line(std::string("TapTap boards: ") + BOARD_SETTINGS + ": " + fault);
  for (const auto& board : TapProgress::BOARDS) {
    const Value* id = find(*ids, board.key);
    if (id && id->is_string() && valid_board_id(id->get<std::string>())) board_ids[board.key] = id->get<std::string>();
  }
  // Runs after the board file so that a valid leaderboard_id here wins for the tower board. An
  // invalid one is logged and leaves the earlier id in place.
  const Value* tower = find(config, "leaderboard_id");
  if (tower && tower->is_string() && !tower->get<std::string>().empty()) {
    if (valid_board_id(tower->get<std::string>())) {
      board_ids["tower"] = tower->get<std::string>();
    } else {
      log_line(std::string("TapTap boards: ") + CLIENT_SETTINGS +
               ": leaderboard_id is other than 18 lower-case letters or digits");
    }
  }
}

void TapTapService::close() {
  // The connected callback holds this object's pointer, so it must be cut before the service goes
  // away.
  if (connected_) connected_->sdk_event.disconnect(connection_);
  connected_ = nullptr;
  native = nullptr;
}

int64_t TapTapService::now() const { return clock_ ? clock_->monotonic_ms() : 0; }

bool TapTapService::consent_call(const char* method) {
  if (!native) return false;
  Value answer = native->call(method, Value::array());
  // Consent counts only when the bridge answers a true boolean; no bridge or another type of
  // answer reads as no consent.
  return answer.is_boolean() && answer.get<bool>();
}

bool TapTapService::has_privacy_consent() { return consent_call("hasPrivacyConsent"); }
bool TapTapService::accept_privacy() { return consent_call("acceptPrivacy"); }
bool TapTapService::revoke_privacy() { return consent_call("revokePrivacy"); }

void TapTapService::clear_achievement_queue() {
  queue.clear();
  acknowledged.clear();
  achievement_next = 0;
}

void TapTapService::login(bool tablet) {
  // These cases return without a signal, so a caller waiting for login_finished gets none from
  // this call. A restricted account has to go through switch_account.
  if (busy || authenticated || account_restricted) return;
  if (!mobile) {
    // Reports success but leaves authenticated false, since no account stands behind it.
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
  // Raised before the call so that the answer to an earlier login no longer matches in receive.
  ++request;
  clear_achievement_queue();
  native->call("login", Value::array({id, token, tablet ? 1 : 0, request}));
}

void TapTapService::switch_account() {
  if (!account_restricted || busy || !native) return;
  busy = true;
  // Sends the current request number without raising it, because receive accepts the resulting
  // account event only under that number.
  native->call("switchAccount", Value::array({request}));
}

void TapTapService::clear_account() {
  authenticated = false;
  account = Value::object();
  clear_achievement_queue();
  // Unbinding makes save_ledger refuse to write, so the emptied counts below cannot replace the
  // saved ones of the account that left.
  ledger.bind("");
  steps_sent = Value::object();
  steps_confirmed = Value::object();
  // Score numbers keep rising across accounts, so a late answer for the old account finds no board
  // here.
  boards.clear();
  set_community_open(false);
}

void TapTapService::open_community() {
  if (!mobile || !native || !authenticated || busy || community_open) return;
  // Set before the call so a second tap does nothing while the view opens; a community_failed
  // event clears it again.
  set_community_open(true);
  native->call("openCommunity", Value::array({text_field(config, "community_scene_id")}));
}

void TapTapService::set_community_open(bool value) {
  // Listeners hear real changes only, so repeated open or close events are harmless to them.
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
    // Accepts a login answer only while one is awaited and only under its number, so a duplicate
    // or late answer changes nothing.
    if (!busy || account_restricted || !same_request(event, request)) return;
    busy = false;
    std::string open_id = text_field(event, "open_id");
    // A success without an open_id counts as a failure, since the ledger could not be bound to an
    // account.
    authenticated = kind == "login_success" && !open_id.empty();
    account = authenticated ? Value{{"open_id", open_id}, {"name", text_field(event, "name")}} : Value::object();
    // Loaded before the signal so that listeners already find this account's step counts.
    if (authenticated) load_ledger(open_id);
    login_finished.emit(authenticated, message);
  } else if (account_kind(kind)) {
    // Unlike a login answer, these events may also come in the middle of a session or while the
    // account is restricted, so busy alone is not required.
    if (!same_request(event, request) || !(busy || authenticated || account_restricted)) return;
    busy = false;
    // Only compliance_blocked sets the restriction; the other three kinds lift it, which lets
    // login run again.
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
  } else if (kind == "score_synced" || kind == "score_failed") {
    receive_score(event, kind == "score_synced");
  } else if (kind.starts_with("achievement_")) {
    // achievement_view_failed shares this prefix but is handled above, so it must stay ahead of
    // this branch.
    receive_achievement(kind, event);
  }
}

// ---- leaderboards ----

std::string TapTapService::leaderboard_id(const std::string& key) const {
  auto it = board_ids.find(key);
  return it == board_ids.end() ? std::string() : it->second;
}

// Each board has at most one upload in flight. A call starts uploads for idle boards whose score
// differs from the last acknowledged one, and gives up on those that took too long.
void TapTapService::sync_scores(const Value& scores, bool from_settlement) {
  if (!ready() || !scores.is_object() || scores.empty()) return;
  const int64_t t = now();
  for (const auto& board : TapProgress::BOARDS) {
    if (TapProgress::increment_only(board.key)) continue;
    const Value* score = find(scores, board.key);
    const std::string id = leaderboard_id(board.key);
    if (!score || id.empty()) continue;
    BoardState& state = boards[board.key];
    const int64_t value = score->is_number() ? TapProgress::integer_score(as_real(*score)) : 0;
    if (from_settlement) {
      // A settlement sends the score again even if it is unchanged. If an upload is in flight,
      // resend makes receive_score forget its success: with 50 in flight, the answer leaves
      // nothing acknowledged and the next call sends 50 once more.
      state.acknowledged.reset();
      if (state.request) state.resend = true;
    }
    if (state.request) {
      if (t - state.started >= SCORE_TIMEOUT_MS) {
        // Zero marks the board idle, so an answer that still arrives for the old number is
        // ignored. The next upload waits for retry_at.
        state.request = 0;
        state.resend = false;
        state.retry_at = t + SCORE_RETRY_MS;
      }
      continue;
    }
    if (t < state.retry_at || (state.acknowledged && *state.acknowledged == value)) continue;
    state.request = ++score_request;
    state.started = t;
    state.sent = value;
    native->call("syncLeaderboardScore", Value::array({id, std::to_string(value), state.request}));
  }
}

void TapTapService::receive_score(const Value& event, bool success) {
  auto number = count_field(event, "request");
  // Idle boards hold request 0, so a 0 here would match one of them. It also drops answers to
  // submit_battle_damage, which sends 0.
  if (!number || *number <= 0) return;
  for (auto& [key, state] : boards) {
    if (state.request != *number) continue;
    state.request = 0;
    if (success) {
      // Records the value that was sent, not the newest one, so a score that changed meanwhile
      // still goes out on the next sync.
      state.acknowledged = state.resend ? std::nullopt : std::optional<int64_t>(state.sent);
    }
    state.resend = false;
    state.retry_at = success ? 0 : now() + SCORE_RETRY_MS;
    score_finished.emit(success, text_field(event, "message"));
    return;
  }
}

void TapTapService::submit_battle_damage(int64_t damage) {
  if (damage <= 0 || !ready()) return;
  const std::string id = leaderboard_id("team_damage");
  if (id.empty()) return;
  // This is an increment, not a total. Request 0 ties it to no board state, so it is neither
  // tracked nor repeated here.
  native->call("syncLeaderboardScore", Value::array({id, std::to_string(damage), 0}));
}

void TapTapService::submit_battle_likes(int64_t count) {
  if (count <= 0 || !ready()) return;
  native->call("submitBattleLikes", Value::array({count}));
}

void TapTapService::open_leaderboard(const std::string& key) {
  if (!mobile) return leaderboard_failed.emit("排行榜仅在移动版开放。");
  if (!ready()) return leaderboard_failed.emit(LOGIN_FIRST);
  const std::string id = leaderboard_id(key);
  if (id.empty()) return leaderboard_failed.emit("排行榜暂未配置。");
  native->call("openLeaderboard", Value::array({id}));
}

void TapTapService::open_achievements() {
  if (!mobile) return achievement_view_failed.emit("请在移动版打开 TapTap 成就。");
  if (!ready()) return achievement_view_failed.emit(LOGIN_FIRST);
  native->call("openAchievements", Value::array());
}

// ---- achievements ----

int64_t TapTapService::ledger_count(const Value& map, const std::string& id) const {
  const Value* v = find(map, id);
  // An id not in the map counts as 0, and so does a negative stored count.
  return v ? std::max<int64_t>(0, as_int(*v)) : 0;
}

void TapTapService::load_ledger(const std::string& open_id) {
  ledger.load();
  ledger.bind(open_id);
  steps_sent = ledger.get("sent");
  steps_confirmed = ledger.get("confirmed");
  // A new account, or a damaged entry, starts from empty maps so that the indexing elsewhere finds
  // objects.
  if (!steps_sent.is_object()) steps_sent = Value::object();
  if (!steps_confirmed.is_object()) steps_confirmed = Value::object();
}

bool TapTapService::save_ledger() {
  if (!ledger.bound()) return false;
  return ledger.set(Value{{"sent", steps_sent}, {"confirmed", steps_confirmed}});
}

void TapTapService::confirm_steps(const std::string& id, int64_t count) {
  // Confirmed counts only rise, and only for ids whose steps were sent from this ledger; a lower
  // or repeated count from an older event is ignored.
  if (!authenticated || !find(steps_sent, id) || count <= ledger_count(steps_confirmed, id)) return;
  steps_confirmed[id] = count;
  save_ledger();
}

TapTapService::QueueEntry* TapTapService::queued(const std::string& id) {
  // The returned pointer aims into the queue, so do not keep it across a push or an erase.
  for (QueueEntry& e : queue)
    if (e.id == id) return &e;
  return nullptr;
}

// Only fills the queue; pump_achievements does the sending. A catalogue entry with a numeric
// platform_steps goes by step count, any other by its unlocked flag.
void TapTapService::sync_achievements(const Value& unlocked, const Value& steps) {
  if (!logged_in() || !catalogue || !catalogue->is_array()) return;
  for (const Value& entry : *catalogue) {
    const std::string pid = get_text(entry, "platform_achievement_id");
    if (pid.empty()) continue;
    const std::string id = get_text(entry, "id");
    if (const Value* total = find(entry, "platform_steps"); total && total->is_number()) {
      // Progress is capped at the platform's total: 130 steps of 100 ask for 100. An entry is
      // queued only when that is above both the sent and the confirmed count.
      int64_t wanted = std::clamp<int64_t>(get_int(steps, id), 0, std::max<int64_t>(0, as_int(*total)));
      if (wanted <= ledger_count(steps_sent, pid) || wanted <= ledger_count(steps_confirmed, pid)) continue;
      QueueEntry* e = queued(pid);
      // An entry already waiting keeps its retry time, so new progress raises its target without
      // cutting the wait short.
      int64_t retry = e ? e->retry_at : 0;
      if (!e) {
        queue.push_back({});
        e = &queue.back();
      }
      *e = {.id = pid, .stepped = true, .target = wanted, .retry_at = retry};
    } else if (has(unlocked, id) && !acknowledged.count(pid) && !queued(pid)) {
      queue.push_back({.id = pid});
    }
  }
}

void TapTapService::delay_unlock(QueueEntry& e) {
  e.sent_at = -1;
  // The first three failures wait for the matching entry of the retry table. The fourth sets -1,
  // which ends the tries; the entry stays queued, which keeps sync_achievements from adding it
  // afresh.
  e.retry_at = e.attempts >= 1 && e.attempts <= 3 ? now() + ACHIEVEMENT_RETRIES[e.attempts - 1] : -1;
}

// Sends at most one call each time and then waits out ACHIEVEMENT_GAP_MS. Entries still waiting
// are passed over, so one of them does not hold up the rest.
void TapTapService::pump_achievements() {
  if (!ready() || queue.empty()) return;
  const int64_t t = now();
  if (t < achievement_next) return;
  for (size_t i = 0; i < queue.size();) {
    QueueEntry& e = queue[i];
    if (e.stepped) {
      if (t < e.retry_at) {
        ++i;
        continue;
      }
      const int64_t previous = ledger_count(steps_sent, e.id);
      // The bridge takes the difference, not the total: with 10 sent, 12 confirmed and a target of
      // 20, the delta is 8. Nothing left to add removes the entry.
      const int64_t delta = e.target - std::max(previous, ledger_count(steps_confirmed, e.id));
      if (delta <= 0) {
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const Value before = find(steps_sent, e.id) ? steps_sent[e.id] : Value();
      // The new count is saved before the call. If the game stops in between, the steps are not
      // added a second time at the next start.
      steps_sent[e.id] = e.target;
      if (!save_ledger()) {
        // When the save fails nothing is sent, so the count in memory goes back to its old value,
        // or is removed if there was none, and the entry waits 30 seconds.
        if (before.is_null()) {
          steps_sent.erase(e.id);
        } else {
          steps_sent[e.id] = before;
        }
        e.retry_at = t + 30000;
        ++i;
        continue;
      }
      // Copied because the erase below makes the reference e invalid.
      const QueueEntry sent = e;
      queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      achievement_next = t + ACHIEVEMENT_GAP_MS;
      // The previous and target counts go along because a not-sent event has to name both before
      // the ledger is rolled back.
      native->call("incrementAchievement", Value::array({sent.id, delta, previous, sent.target}));
      return;
    }
    if (e.sent_at >= 0) {
      // No answer in time counts as a failed try. An unlock in flight stays in the queue until it
      // is acknowledged.
      if (t - e.sent_at >= UNLOCK_TIMEOUT_MS) delay_unlock(e);
      ++i;
      continue;
    }
    if (e.retry_at < 0 || t < e.retry_at) {
      ++i;
      continue;
    }
    ++e.attempts;
    e.sent_at = t;
    achievement_next = t + ACHIEVEMENT_GAP_MS;
    native->call("unlockAchievement", Value::array({e.id}));
    return;
  }
}

void TapTapService::receive_achievement(const std::string& kind, const Value& event) {
  const Value* id_value = find(event, "achievement_id");
  if (!id_value || !id_value->is_string() || id_value->get<std::string>().empty()) return;
  const std::string id = id_value->get<std::string>();
  if (kind == "achievement_synced" || kind == "achievement_progress") {
    const bool has_steps = find(event, "current_steps") != nullptr;
    auto steps = count_field(event, "current_steps");
    // A step count that is present but not a whole number at or above 0 voids the whole event,
    // even a synced one.
    if (has_steps && !steps) return;
    if (kind == "achievement_progress") {
      if (steps) confirm_steps(id, *steps);
      return;
    }
    // For an id with sent steps, synced confirms at most the count it carries. It does not mark
    // the id acknowledged or touch the queue, where a higher target may be waiting.
    if (find(steps_sent, id)) {
      if (steps) confirm_steps(id, *steps);
      return;
    }
  }
  if (kind == "achievement_synced" || kind == "achievement_failed") {
    if (!authenticated) return;
    for (size_t i = 0; i < queue.size(); ++i) {
      if (queue[i].id != id) continue;
      if (kind == "achievement_synced") {
        // Keeps sync_achievements from queuing this unlock again until the set is cleared at the
        // next login or account change.
        acknowledged.insert(id);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (!queue[i].stepped && queue[i].sent_at >= 0) {
        // Reached only while a try is in flight, so a failure that arrives after the timeout does
        // not restart the wait.
        delay_unlock(queue[i]);
      }
      return;
    }
  } else if (kind == "achievement_progress_not_sent") {
    auto target = count_field(event, "target");
    auto previous = count_field(event, "previous");
    if (!target || !previous || !authenticated) return;
    const Value* sent = find(steps_sent, id);
    // Rolls back only if the ledger still stands at the target that failed; after a newer send has
    // moved it, the event is out of date.
    if (!sent || as_int(*sent) != *target) return;
    // With 20 sent over a previous 12, the count returns to 12 and 20 is queued again, so a later
    // pump sends the missing 8, or less if more was confirmed meanwhile.
    steps_sent[id] = *previous;
    save_ledger();
    int64_t queued_target = *target;
    QueueEntry* e = queued(id);
    // A higher target queued since then is kept, so the retry covers both.
    if (e && e->stepped) queued_target = std::max(queued_target, e->target);
    if (!e) {
      queue.push_back({});
      e = &queue.back();
    }
    *e = {.id = id, .stepped = true, .target = queued_target, .retry_at = now() + 30000};
  }
}

}  // namespace tovel

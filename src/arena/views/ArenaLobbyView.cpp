/*
 * Carries the player from the arena machine in the camp through team choice and matching to a duel
 * and back, with one stage value that binding, painting and the frame update switch on. The usual
 * path is PREPARE, MATCH, ENTER, DUEL and CLOSED, with SELECT as a side trip from PREPARE.
 * `scheduled` holds the current match, and its pve flag decides whether reports from the online
 * client still count. `line` maps warrior uids to target positions in the camp, and release_line
 * hands those warriors back. Results reach the model's arena record through callbacks from the
 * duel screen, which is destroyed only after its own update has finished.
 */
#include "arena/views/ArenaLobbyView.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "base/NumberText.hpp"

#include "camp/CampActors.hpp"
#include "heroes/Growth.hpp"
#include "heroes/TacticRadar.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"
#include "store/TapProgress.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "dungeon/views/BattleView.hpp"
#include "party/views/MembersView.hpp"
#include "shell/MainScene.hpp"
#include "shell/TipBanner.hpp"

namespace tovel {

namespace {

bool is_warrior(const Value& member) { return get_int(member, "kind") == 1; }

// Null when no member has the uid. The pointer leads into m.members, so use it before that list
// changes.
const Value* member_of(const RuntimeState& m, int64_t uid) {
  for (const Value& member : m.members)
    if (get_int(member, "uid") == uid) return &member;
  return nullptr;
}

Value uid_list(const std::vector<int64_t>& uids) {
  Value out = Value::array();
  for (int64_t uid : uids) out.push_back(uid);
  return out;
}

// A finished run counts as busy too, so the arena stays shut until that record leaves both states.
bool busy(const RuntimeState& m) {
  for (const Value* record : {&m.dungeon, &m.training}) {
    const std::string state = get_text(*record, "state");
    if (state == "running" || state == "finished") return true;
  }
  return false;
}

}  // namespace

ArenaLobbyView::ArenaLobbyView() : FeatureView("ArenaLobbyView"), online_(std::make_unique<ArenaOnline>()) {
  std::random_device entropy;
  // Two draws make the 64-bit seed, the first filling the high half. The generator drives the
  // machine's flicker, the choice of search lines and the seed of a PvE duel.
  rng_.set_seed((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
  listen_online();
}

void ArenaLobbyView::set_online_for_test(std::unique_ptr<ArenaOnline> client) {
  online_ = std::move(client);
  // The new client has no handlers yet; without this its matches and failures would never reach
  // the lobby.
  listen_online();
}

void ArenaLobbyView::listen_online() {
  online_->match_scheduled.connect([this](const Value& match) { online_scheduled(match); });
  online_->match_failed.connect([this](const std::string& message) { online_failed(message); });
  online_->opponent_retreat.connect([this](int64_t side) { online_retreat(side); });
  online_->opponent_left.connect([this](int64_t side) { online_left(side); });
  // Peer portraits name only images the game has.
  online_->set_image_check([this](const std::string& key) { return ui && ui->art.file_exists(key); });
}

// Practice rooms only: the empty origin keeps the ranked protocol out of reach.
void ArenaLobbyView::configure_online() {
  // Runs on opening and again before a search, so an account that changed in between is the one
  // used.
  if (!ui || !ui->model) return;
  online_->set_clock(&ui->model->clock());
  online_->configure(ui->tap_service.native, get_text(ui->tap_service.account, "open_id"), "");
}

int64_t ArenaLobbyView::pvp_rating() const {
  if (!ui || !ui->model) return 0;
  const Value& a = ui->model->arena;
  // A stored rating counts only once a match has been played; before that it reads as 0 whatever
  // the record holds, and a negative one is raised to 0.
  return get_int(a, "matches") > 0 ? std::max<int64_t>(0, get_int(a, "rating")) : 0;
}

std::string ArenaLobbyView::search_name() const {
  const std::string name = ui ? get_text(ui->tap_service.account, "name") : std::string();
  return name.empty() ? ArenaOnline::DEFAULT_NAME : name;
}

ArenaLobbyView::~ArenaLobbyView() = default;

Rect ArenaLobbyView::slot_rect(int64_t i) const { return grid_cell("Slot", i, 3, 15); }
Rect ArenaLobbyView::tactics_rect(int64_t i) const { return grid_cell("SlotTactics", i, 3, 75); }

// The selection's buttons keep to the bottom of the safe area, whatever the screen.
Rect ArenaLobbyView::selection_rect(bool confirm) const {
  const Rect r = region(confirm ? "SelectionConfirm" : "SelectionCancel");
  const Rect safe = ui ? ui->safe_screen_rect() : Rect{0, 0, MainScene::W, MainScene::H};
  // Confirm keeps its distance from the right edge, cancel its distance from the left. If the safe
  // area ends 40 above the design height, both move up by 40.
  const double x = confirm ? safe.x + safe.w - (MainScene::W - r.x) : safe.x + r.x;
  return {x, r.y + safe.y + safe.h - MainScene::H, r.w, r.h};
}

MembersView* ArenaLobbyView::card() const {
  return ui ? dynamic_cast<MembersView*>(ui->feature_view("Members")) : nullptr;
}

std::string ArenaLobbyView::popup_motion_route() const {
  if (stage == Stage::PREPARE) return "arena_prepare";
  if (stage == Stage::MATCH) return "arena_match";
  return "";
}

void ArenaLobbyView::change(Stage next) {
  // Stage and age are set before the rebuild, so whatever it reads already belongs to the new
  // stage. Without a ui the stage still changes.
  stage = next;
  age = 0;
  if (!ui) return;
  ui->rebuild();
  ui->invalidate_ui();
}

// The stored team filtered on each read: uids whose member is gone or is no warrior are dropped,
// and at most three stay. A stored 4, 9, 12 with 9 gone yields 4, 12, which is too few to start a
// match. The record itself is not changed here.
std::vector<int64_t> ArenaLobbyView::team() const {
  std::vector<int64_t> out;
  if (!ui || !ui->model) return out;
  for (const Value& uid : get_array(ui->model->arena, "team")) {
    const Value* member = member_of(*ui->model, as_int(uid));
    if (member && is_warrior(*member) && out.size() < 3) out.push_back(as_int(uid));
  }
  return out;
}

void ArenaLobbyView::open() {
  if (!ui || !ui->model || active()) return;
  if (ui->model->read_only || busy(*ui->model)) {
    ui->notify(REFUSED);
    return;
  }
  change(Stage::PREPARE);
  configure_online();
}

void ArenaLobbyView::back() {
  if (!ui || !ui->model) return;
  switch (stage) {
    case Stage::CLOSED:
      return;
    case Stage::PREPARE:
      // Closing waits for a pending save, such as a team changed in SELECT. If it fails, the popup
      // stays open and shows the error.
      if (ui->model->checkpoint_if_pending()) {
        change(Stage::CLOSED);
      } else {
        ui->notify(ui->model->last_error);
      }
      return;
    case Stage::SELECT:
      finish_selection(false);
      return;
    case Stage::MATCH:
      if (searching_online) online_->cancel();
      searching_online = false;
      change(Stage::PREPARE);
      return;
    case Stage::ENTER:
      if (!get_bool(scheduled, "pve") && online_->holds_match()) {
        // The client's failure report brings the lobby back to the popup.
        online_->cancel();
        // cancel may call online_failed before it returns, and fail has then already cleared the
        // match and gone to PREPARE. Continuing would do that a second time.
        if (stage != Stage::ENTER) return;
      }
      release_line();
      scheduled = Value::object();
      change(Stage::PREPARE);
      return;
    case Stage::DUEL:
      // Before the fight a PvE duel just ends; nothing is settled. Later,
      // back only lets go of the selected fighter.
      if (!duel_) return;
      if (duel_->battle().phase() == arena::Phase::ENTRY || duel_->battle().phase() == arena::Phase::COUNTDOWN) {
        // An online duel is called off through the client; its failure ends the duel.
        if (!get_bool(scheduled, "pve") && online_->holds_match()) {
          online_->cancel();
          // In a duel online_failed leaves the stage alone and only sets duel_exited_, so that
          // flag is tested as well. finish_frame then ends the duel and shows the message.
          if (stage != Stage::DUEL || duel_exited_) return;
        }
        end_duel();
      } else {
        duel_->clear_fighter_selection();
      }
      return;
  }
}

// Drops everything at once, with no save, notice or rebuild. The stage is set last, so a report
// that arrives during the disconnect and moves the lobby to PREPARE does not leave it open.
void ArenaLobbyView::interrupt() {
  online_->disconnect_account();
  release_line();
  duel_.reset();
  scheduled = Value::object();
  searching_online = false;
  stage = Stage::CLOSED;
}

// Gives the lined-up warriors back to the camp: each pose walks on with a fresh direction time
// instead of holding the state the lobby set. Uids without a pose are skipped, and an empty line
// is harmless, so callers need not check first.
void ArenaLobbyView::release_line() {
  if (ui && ui->model) {
    RuntimeState& m = *ui->model;
    for (const auto& [key, x] : line.items()) {
      (void)x;
      Value* pose = find(m.camp_actors.poses, key);
      if (!pose) continue;
      (*pose)["state"] = "move";
      (*pose)["age"] = 0.0;
      (*pose)["direction_left"] = CampActors::direction_duration(m.camp_actors);
    }
  }
  line = Value::object();
  lined_up = false;
}

void ArenaLobbyView::select_warriors(int64_t uid) {
  if (!ui || !ui->model || stage != Stage::PREPARE) return;
  RuntimeState& m = *ui->model;
  // Edits go to a copy. The stored team stays as it is until finish_selection(true), so cancelling
  // needs no undo. A uid of 0, from an empty slot, opens the line with nobody in focus.
  draft = team();
  release_line();
  focus_uid = uid;
  std::vector<int64_t> warriors;
  for (const Value& member : m.members)
    if (is_warrior(member)) warriors.push_back(get_int(member, "uid"));
  const Rect safe = ui->safe_screen_rect();
  const double count = static_cast<double>(warriors.size());
  // At most 82 apart, and closer when the row would not fit. On a 750 wide safe area, 5 warriors
  // stand 82 apart, while 11 get (750 - 110) / 10 = 64. The inner max keeps the division valid for
  // one warrior or none.
  const double spacing = std::min(82.0, std::max(1.0, safe.w - 110) / std::max(1.0, count - 1));
  const double centre = safe.x + safe.w / 2;
  // Camp positions include the camera, so the row is centred on what is visible now. Three
  // warriors at 82 stand at -82, 0 and +82 from the centre.
  const double first = MainScene::CAMP_CAMERA_ORIGIN + ui->camp_camera() + centre - spacing * (count - 1) / 2;
  for (size_t i = 0; i < warriors.size(); ++i)
    line[std::to_string(warriors[i])] = first + static_cast<double>(i) * spacing;
  change(Stage::SELECT);
}

void ArenaLobbyView::toggle_warrior() {
  if (stage != Stage::SELECT || focus_uid <= 0) return;
  auto at = std::find(draft.begin(), draft.end(), focus_uid);
  if (at != draft.end()) {
    // Removing closes the gap and keeps the order of the others; adding puts the warrior last. A
    // fourth choice does nothing, and neither does a uid that is not in the line.
    draft.erase(at);
  } else if (draft.size() < 3 && has(line, std::to_string(focus_uid))) {
    draft.push_back(focus_uid);
  }
  if (ui) {
    ui->rebuild();
    ui->invalidate_ui();
  }
}

void ArenaLobbyView::finish_selection(bool apply) {
  if (!ui || !ui->model || stage != Stage::SELECT) return;
  RuntimeState& m = *ui->model;
  // The order counts in this comparison, so choosing the same three in another order is saved too.
  // An unchanged team causes no save. As the draft began as the filtered team, confirming also
  // drops stale uids from the record.
  if (apply && uid_list(draft) != get_array(m.arena, "team")) {
    m.arena["team"] = uid_list(draft);
    m.checkpoint_pending = true;
  }
  release_line();
  change(Stage::PREPARE);
}

Value ArenaLobbyView::roster_entries() const {
  Value out = Value::array();
  if (!ui || !ui->model) return out;
  const RuntimeState& m = *ui->model;
  for (int64_t uid : team()) {
    // Safe to dereference: team() returns only uids that member_of finds in this same model.
    const Value& member = *member_of(m, uid);
    const Value& raw = get(member, "raw");
    Value traits = Value::array();
    // The count is held to 0 to 8 because each group of columns has room for eight traits. Trait i
    // takes one number from each of four groups; i = 2 reads columns 17, 25, 33 and 46.
    const int64_t count = std::clamp<int64_t>(as_int(get(raw, 14)), 0, 8);
    for (int64_t i = 0; i < count; ++i)
      traits.push_back(Value::array({to_int(as_real(get(raw, 15 + i))), to_int(as_real(get(raw, 23 + i))),
                                     to_int(as_real(get(raw, 31 + i))), to_int(as_real(get(raw, 44 + i)))}));
    // At least 1, so a missing or zero requirement cannot divide by zero. Experience is sent as a
    // rounded percentage: 150 of 600 becomes 25.
    const double needed = std::max(1.0, m.number(Growth::LEVEL_TABLE, as_int(get(raw, 3)), 1));
    // The point is clamped first, then sent as whole tenths, so 375.0 and 688.0 become 3750 and
    // 6880.
    const TacticRadar::Point p = TacticRadar::clamp(TacticRadar::read(as_text(get(raw, 52))));
    out.push_back(Value{{"uid", uid},
                        {"role", get_int(member, "role")},
                        {"name", get_text(member, "name")},
                        {"level", get_int(member, "level")},
                        {"traits", traits},
                        {"portrait", get(member, "portrait")},
                        {"level_cap", Growth::effective_cap(m, member)},
                        {"experience", to_int(std::round(as_real(get(raw, 4)) / needed * 100))},
                        {"tactic_x", to_int(std::round(p.x * 10))},
                        {"tactic_y", to_int(std::round(p.y * 10))}});
  }
  return out;
}

void ArenaLobbyView::start_match() {
  if (!ui || !ui->model || stage != Stage::PREPARE || team().size() < 3) return;
  configure_online();
  // A search that could not start still opens the MATCH stage. The player can pick the computer
  // there, and advance reports NO_PLAYER once OFFLINE_SEARCH has passed.
  searching_online = online_->search(roster_entries(), search_name(), pvp_rating());
  message_index = 0;
  message_age = 0;
  line_drop_ = 0;
  change(Stage::MATCH);
}

const arena::DuelTables* ArenaLobbyView::tables() {
  if (!ui || !ui->model) return nullptr;
  // The tables are kept for as long as the model stays the same object. A failed build is
  // remembered as well, so it is not tried again on each call. The peak teams go with the old
  // tables, since they were worked out against them.
  if (tables_source_ != ui->model.get()) {
    tables_ = arena::DuelTables::from_legacy(ui->model->tables());
    tables_source_ = ui->model.get();
    peak_teams_.clear();
  }
  return tables_ ? &*tables_ : nullptr;
}

void ArenaLobbyView::match_computer() {
  if (!ui || !ui->model || stage != Stage::MATCH) return;
  const std::vector<int64_t> uids = team();
  const arena::DuelTables* t = tables();
  // Checked before anything is cancelled, so an incomplete team or missing tables leave a running
  // online search untouched.
  if (uids.size() < 3 || !t) return;
  RuntimeState& m = *ui->model;
  const ArenaPve::Profile profile = ArenaPve::profile(m.arena);
  // One seed serves both the choice of opponent and the duel itself. An unsigned 32-bit draw
  // always fits, so it is never negative here.
  const auto seed = static_cast<int64_t>(rng_.next_u32());
  Value members = Value::array();
  for (int64_t uid : uids) members.push_back(*member_of(m, uid));
  scheduled = Value{{"pve", true}, {"state", "running"}, {"seed", seed}, {"rating", profile.rating}};
  // Scheduled first, so the cancel's own failure report finds a match and is dropped.
  online_->cancel();
  searching_online = false;
  pve_team_ = ArenaPve::fighters(m, *t, members);
  pve_opponent_ = ArenaPve::opponent(m, *t, peak_teams_, profile.rating, profile.losses, seed);
  // Taken after both teams are built, so the time spent on building them does not shorten the run
  // out of the camp.
  scheduled["start_local_ms"] = m.clock().monotonic_ms() + START_DELAY_MS;
  start_entry();
}

// Common entry for PvE and practice matches once `scheduled` is filled. start_local_ms is compared
// with this device's monotonic clock; a start that has already passed skips the run and opens the
// duel at once.
void ArenaLobbyView::start_entry() {
  if (!ui || !ui->model) return;
  // Clears notes left by an earlier match, so launch_duel does not replay them against the new
  // opponent.
  remote_retreat = remote_left = -1;
  const int64_t now = ui->model->clock().monotonic_ms();
  if (now >= get_int(scheduled, "start_local_ms")) return launch_duel();
  release_line();
  const Rect screen = ui->screen_rect();
  // The targets lie 126, 170 and 214 beyond the right edge of the screen, so the team runs out of
  // view in order.
  double x = MainScene::CAMP_CAMERA_ORIGIN + ui->camp_camera() + screen.x + screen.w + 126;
  for (int64_t uid : team()) {
    line[std::to_string(uid)] = x;
    x += 44;
  }
  change(Stage::ENTER);
}

void ArenaLobbyView::launch_duel() {
  const arena::DuelTables* t = tables();
  if (!t || !ui || !ui->model) return end_duel();
  release_line();
  // The stage becomes DUEL while duel_ is still empty, which is why back and the opponent reports
  // test the pointer. If the tables are missing, end_duel has already led back to the camp.
  change(Stage::DUEL);
  duel_ = std::make_unique<DuelBattleView>(*t, ui->model->clock(), ui);
  duel_exited_ = false;
  duel_failure_.clear();
  duel_settled_ = false;
  DuelBattleView& d = *duel_;
  d.events.local_like_feedback = [this] {
    if (ui) ui->audio.receive(Value{{"kind", "actor_spawn_sound"}, {"actor", 199}, {"x", 375}});
  };
  // Ended after the frame: the screen is still inside its own update here.
  d.events.exited = [this] { duel_exited_ = true; };
  if (!get_bool(scheduled, "pve")) {
    d.events.like_requested = [this] { online_->send_practice_like(); };
    d.events.retreat_requested = [this](int64_t) { online_->retreat(); };
    d.events.sync_failed = [this] { online_->abort_practice_sync(); };
    d.events.room_leave_requested = [this](int64_t) { online_->leave_after_result(); };
    d.events.settled = [this](bool won, int64_t change_amount) {
      // The flag, cleared at each launch, lets a duel be settled once, however often the event
      // comes. It is set before settling, so a nested event is ignored too.
      if (duel_settled_ || !duel_) return;
      duel_settled_ = true;
      settle_practice(won, change_amount, duel_->local_battle_likes());
    };
    d.start_practice(scheduled, [this] { return online_->take_practice_frames(); });
    // What the opponent did before the screen existed.
    if (remote_left >= 0) {
      d.room_player_left(remote_left);
    } else if (remote_retreat >= 0) {
      d.opponent_retreat_started(remote_retreat);
    }
    return;
  }
  d.events.settled = [this](bool won, int64_t change_amount) {
    if (duel_settled_ || !duel_) return;
    duel_settled_ = true;
    // A false `won` could be a loss or a draw; a winner below 0 marks the draw.
    settle_pve(won, duel_->battle().winner() < 0, change_amount);
  };
  d.start_pve(pve_player_name(), get_int(scheduled, "rating"), pve_team_, pve_opponent_, get_int(scheduled, "seed"));
}

std::string ArenaLobbyView::pve_player_name() const {
  const std::string name = ui ? get_text(ui->tap_service.account, "name") : std::string();
  return name.empty() ? PVE_NAME : name;
}

// Destroys the duel here rather than in its own callback, which would delete the screen while it
// is still running. The message outlives end_duel, so it is shown after the return to the camp has
// begun.
void ArenaLobbyView::finish_frame() {
  // The main scene's frame stands still in a duel; the client still runs.
  if (stage == Stage::DUEL && ui && ui->model) online_->update();
  if (duel_ && duel_exited_) {
    end_duel();
    if (!duel_failure_.empty() && ui) ui->notify(duel_failure_, 3.0, true);
    duel_failure_.clear();
  }
}

void ArenaLobbyView::settle_pve(bool won, bool draw, int64_t change_amount) {
  if (!ui || !ui->model) return;
  RuntimeState& m = *ui->model;
  m.arena["pve"] = ArenaPve::profile_value(ArenaPve::settle(ArenaPve::profile(m.arena), won, draw, change_amount));
  // Only marks the save as due; begin_duel_return writes it on the way back to the camp.
  m.checkpoint_pending = true;
  ui->tap_service.sync_scores(Value{{"arena_pve", TapProgress::arena_rating(get_object(m.arena, "pve"))}}, true);
}

void ArenaLobbyView::settle_practice(bool won, int64_t change_amount, int64_t likes) {
  if (!ui || !ui->model) return;
  RuntimeState& m = *ui->model;
  // Read before `matches` goes up: on a first match pvp_rating() gives 0, and raising the count
  // first would let a stale stored rating in. A rating of 20 with a change of -30 ends at 0.
  const int64_t rating = std::max<int64_t>(0, pvp_rating() + change_amount);
  m.arena["rating"] = rating;
  if (won) m.arena["wins"] = get_int(m.arena, "wins") + 1;
  // Draws and losses count as matches as well, so they lower the win rate shown in the popup.
  m.arena["matches"] = get_int(m.arena, "matches") + 1;
  TapProgress::record_battle_likes(m, likes);
  m.checkpoint_pending = true;
  ui->tap_service.submit_battle_likes(likes);
  ui->tap_service.sync_scores(Value{{"arena_pvp", rating}}, true);
}

void ArenaLobbyView::online_scheduled(const Value& match) {
  if (get_bool(scheduled, "pve")) return;
  // CLOSED is accepted because the client keeps running while the lobby is shut. During SELECT,
  // ENTER or DUEL a new match is ignored, so it cannot replace the one under way.
  if (stage != Stage::CLOSED && stage != Stage::PREPARE && stage != Stage::MATCH) return;
  scheduled = match;
  searching_online = false;
  start_entry();
}

void ArenaLobbyView::online_failed(const std::string& message) {
  // A PvE match cancels the online search itself, so the failure that follows must not throw the
  // player out of it.
  if (stage == Stage::CLOSED || get_bool(scheduled, "pve")) return;
  searching_online = false;
  if (stage == Stage::DUEL) {
    // Possibly from inside the duel screen's own update: ended after the frame.
    duel_failure_ = message;
    duel_exited_ = true;
    return;
  }
  fail(message);
}

void ArenaLobbyView::online_retreat(int64_t side) {
  if (get_bool(scheduled, "pve")) return;
  if (duel_) {
    duel_->opponent_retreat_started(side);
  } else {
    // No duel screen yet: the side is kept, and launch_duel hands it over once the screen exists.
    // online_left works the same way.
    remote_retreat = side;
  }
}

void ArenaLobbyView::online_left(int64_t side) {
  if (get_bool(scheduled, "pve")) return;
  if (duel_) {
    duel_->room_player_left(side);
  } else {
    remote_left = side;
  }
}

// Ends a duel for whatever reason, settled or not. The stage is set directly, without a rebuild,
// because the return below changes the screen.
void ArenaLobbyView::end_duel() {
  const std::vector<int64_t> uids = team();
  duel_.reset();
  scheduled = Value::object();
  stage = Stage::CLOSED;
  age = 0;
  if (ui) begin_duel_return(uids);
}

void ArenaLobbyView::begin_duel_return(const std::vector<int64_t>& warrior_ids) {
  MainScene& s = *ui;
  BattleScreenState& b = s.state<BattleScreenState>();
  // The reveal needs a writable model and one of these two screens. Otherwise the duel is still
  // gone, but the screen stays where it is.
  if (!s.model || (s.screen != "title" && s.screen != "adventure") || s.model->read_only) return;
  if (s.tap_service.mobile && !s.tap_service.authenticated) return;
  s.title_flow.startup.configure(false);
  // Set before go, so it is in place when the camp opens; if go ends on another screen it is put
  // back to -1. A failed save is reported but does not stop the return.
  b.battle_departure_age = BattleScreenState::BATTLE_CAMP_REVEAL;
  if (!s.model->checkpoint_if_pending()) s.notify(s.model->last_error);
  s.go("adventure");
  if (s.screen == "adventure") {
    BattleView::of(s).begin_battle_camp_reveal(warrior_ids);
  } else {
    b.battle_departure_age = -1;
  }
}

// For a failed search or a match lost before its duel: warriors are released and the popup
// returns, where the same team can search again.
void ArenaLobbyView::fail(const std::string& message) {
  searching_online = false;
  release_line();
  scheduled = Value::object();
  change(Stage::PREPARE);
  if (ui) ui->notify(message, 3.0, true);
}

void ArenaLobbyView::advance(double delta) {
  if (!std::isfinite(delta) || delta < 0) delta = 0;
  // The machine flashes and swells while held, open or not.
  flash_left -= delta;
  // Flips at most once per call, even after a long frame. State 1 lasts 0.055 to 0.15 s and state
  // 0 lasts 0.24 to 1.1 s, which gives short flashes at uneven intervals.
  if (flash_left <= 0) {
    flash = flash > 0 ? 0 : 1;
    flash_left = flash > 0 ? rng_.randf_range(0.055, 0.15) : rng_.randf_range(0.24, 1.1);
  }
  const double target = machine_pressed ? 1.13 : 1.0;
  // Moves 3.6 per second and stops exactly at the target, so the full swing from 1.0 to 1.13 takes
  // about 0.036 s.
  machine_scale = machine_scale < target ? std::min(target, machine_scale + 3.6 * delta)
                                         : std::max(target, machine_scale - 3.6 * delta);
  // Runs before the active() test, so the client is served with the lobby closed as well. Its
  // reports may change the stage, and the code below then acts on the new one.
  if (ui && ui->model) {
    online_->set_clock(&ui->model->clock());
    online_->update();
  }
  if (!active()) return;
  age += delta;
  line_drop_ = std::min(1.0, line_drop_ + delta / 0.34);
  RuntimeState* m = ui ? ui->model.get() : nullptr;
  if (stage == Stage::SELECT || stage == Stage::ENTER) {
    const double speed = stage == Stage::SELECT ? LINE_WALK_SPEED : EXIT_RUN_SPEED;
    // Stays true for warriors without a pose, so one that has vanished from the camp cannot hold
    // up the line or the duel.
    bool all = true;
    if (m) {
      for (const auto& [key, target_x] : line.items()) {
        Value* pose = find(m->camp_actors.poses, key);
        if (!pose) continue;
        Value& point = (*pose)["point"];
        const double x = as_real(get(point, 0));
        const double to = as_real(target_x);
        const double step = speed * delta;
        // Landing on the target when it is within one step prevents swinging around it: with a
        // step of 2, a warrior 1.5 away arrives. In ENTER the pose keeps moving after arrival,
        // until the start time comes.
        if (std::fabs(to - x) <= step) {
          point[0] = to;
          (*pose)["state"] = stage == Stage::SELECT ? "arena_stand" : "move";
          (*pose)["facing"] = 1.0;
        } else {
          all = false;
          point[0] = x + (to > x ? step : -step);
          (*pose)["state"] = "move";
          (*pose)["facing"] = to > x ? 1.0 : -1.0;
        }
      }
    }
    // Rebuilds once on arrival, because bind offers the warriors' touch areas only when lined_up
    // is set.
    if (stage == Stage::SELECT && all && !lined_up) {
      lined_up = true;
      if (ui) {
        ui->rebuild();
        ui->invalidate_ui();
      }
    }
    // Both conditions must hold: early runners wait for the agreed time, and a late one delays the
    // duel screen.
    if (stage == Stage::ENTER && all && m && m->clock().monotonic_ms() >= get_int(scheduled, "start_local_ms"))
      launch_duel();
  }
  if (stage == Stage::MATCH) {
    if (!searching_online && age >= OFFLINE_SEARCH) return fail(NO_PLAYER);
    message_age += delta;
    // A loop, so a long frame uses up all its periods and keeps the remainder.
    while (message_age >= LINE_PERIOD) {
      message_age -= LINE_PERIOD;
      // A step of 1 to 6 modulo 7 cannot land on the line already shown; from 5, a step of 3 gives
      // 1.
      message_index = (message_index + rng_.randi_range(1, 6)) % 7;
      line_drop_ = 0;
    }
  }
}

Rect ArenaLobbyView::machine_rect(double camera) const {
  // Based on the resting size plus 8 on each side, so the touch area does not change while the
  // machine swells.
  return {MACHINE.x - camera - 8, MACHINE.y - 8, MACHINE.w + 16, MACHINE.h + 16};
}

void ArenaLobbyView::bind_machine() {
  if (!ui || !ui->model || !ui->live_game || ui->screen != "adventure" || ui->title_flow.title_presentation() || active()) return;
  HitOptions options;
  options.on_pressed = [this] { machine_pressed = true; };
  options.on_press_lost = [this] { machine_pressed = false; };
  ui->hit("arena_machine", machine_rect(ui->camp_camera()), [this] {
    // Cleared on a completed tap as well as on a lost press; left set, it would hold the machine
    // at its swollen size.
    machine_pressed = false;
    open();
  }, options);
}

void ArenaLobbyView::bind() {
  if (!ui || !ui->model) return;
  MainScene* host = ui;
  switch (stage) {
    case Stage::PREPARE: {
      HitOptions close;
      close.click_cue = ui_cue::CLOSE;
      host->hit("arena_close_bottom", region("Close"), [this] { back(); }, close);
      const std::vector<int64_t> uids = team();
      for (int64_t i = 0; i < 3; ++i) {
        const int64_t uid = i < static_cast<int64_t>(uids.size()) ? uids[static_cast<size_t>(i)] : 0;
        HitOptions slot;
        slot.press_travel = -4;
        host->hit("arena_slot_" + std::to_string(i), slot_rect(i), [this, uid] { select_warriors(uid); }, slot);
        if (uid > 0)
          host->hit("arena_tactics_" + std::to_string(i), tactics_rect(i), [this, uid] {
            if (MembersView* members = card()) members->open_tactics_for(uid);
          });
      }
      // Without three warriors the button has no touch area, although paint_prepare still draws it
      // dimmed.
      if (uids.size() == 3) host->hit("arena_match", region("Match"), [this] { start_match(); });
      return;
    }
    case Stage::MATCH:
      host->hit("arena_match_cancel", region("MatchCancel"), [this] { back(); });
      host->hit("arena_match_computer", region("MatchComputer"), [this] { match_computer(); });
      return;
    case Stage::SELECT: {
      host->hit("arena_selection_cancel", selection_rect(false), [this] { back(); });
      host->hit("arena_selection_confirm", selection_rect(true), [this] { finish_selection(true); });
      // The areas are built from target positions, not live ones, so they are right only once
      // everyone has arrived.
      if (lined_up && ui->model) {
        // A lone warrior has no neighbour to measure a gap from, so it gets a fixed 78. This also
        // keeps an empty line from reading xs[1].
        const double spacing = line.size() > 1 ? 0.0 : 78.0;
        double gap = spacing;
        if (gap == 0) {
          std::vector<double> xs;
          for (const auto& [key, x] : line.items()) xs.push_back(as_real(x));
          gap = std::fabs(xs[1] - xs[0]);
        }
        for (const auto& [key, x] : line.items()) {
          const int64_t uid = to_int(parse_number_prefix(key));
          const double screen_x = as_real(x) - (MainScene::CAMP_CAMERA_ORIGIN + host->camp_camera());
          host->hit("arena_hero_" + key, {screen_x - gap / 2, CampActors::FOOT_Y - 120, gap, 128}, [this, uid] {
            focus_uid = uid;
            if (ui) {
              ui->rebuild();
              ui->invalidate_ui();
            }
          });
        }
      }
      const Value* focused = focus_uid > 0 && ui->model ? member_of(*ui->model, focus_uid) : nullptr;
      if (MembersView* members = card(); focused && members) members->bind_camp_details(*focused, true);
      const bool chosen = std::find(draft.begin(), draft.end(), focus_uid) != draft.end();
      // A chosen warrior can be removed at any time, an unchosen one added only while a place is
      // free. paint_select uses the same rule to fade the button.
      if (focused && (chosen || draft.size() < 3)) host->hit("arena_toggle", region("Toggle"), [this] { toggle_warrior(); });
      return;
    }
    case Stage::ENTER:
    case Stage::DUEL:
    case Stage::CLOSED:
      return;
  }
}

void ArenaLobbyView::paint_machine(double camera) {
  if (!ui) return;
  const double w = MACHINE.w * machine_scale, h = MACHINE.h * machine_scale;
  const double cx = MACHINE.x - camera + MACHINE.w / 2;
  // The lower edge stays at 627 while the size changes, so the machine grows upwards and evenly to
  // both sides.
  ui->sprite(flash > 0 ? "arena_pvp0" : "arena_pvp1", cx - w / 2, 627 - h, w, h);
}

void ArenaLobbyView::paint() {
  if (!ui || !ui->model) return;
  switch (stage) {
    case Stage::PREPARE:
      return paint_prepare();
    case Stage::SELECT:
      return paint_select();
    case Stage::MATCH:
      return paint_match();
    case Stage::ENTER:
      return paint_enter();
    case Stage::DUEL:
    case Stage::CLOSED:
      return;
  }
}

void ArenaLobbyView::paint_prepare() {
  const RuntimeState& m = *ui->model;
  Canvas& c = ui->canvas_target();
  const Rect panel = region("Panel");
  c.fill_rect(ui->screen_rect(), {0, 0, 0, 0.55f});
  ui->nine_panel("msgbox_1", panel, 12);
  ui->text(TITLE, panel.x, panel.y + 50, 36, palette::DIM, panel.w, MainScene::ALIGN_CENTER);
  const int64_t wins = get_int(m.arena, "wins"), matches = get_int(m.arena, "matches");
  const std::array<std::pair<const char*, int64_t>, 2> ratings = {
      std::pair{"PvP 积分", pvp_rating()}, std::pair{"PvE 积分", ArenaPve::profile(m.arena).rating}};
  for (int64_t i = 0; i < 2; ++i) {
    const Rect box = grid_cell("RatingBox", i, 2, 20);
    const double mid = box.y + box.h / 2;
    ui->nine_panel("btn_9px", box, 8);
    ui->text(ratings[static_cast<size_t>(i)].first, box.x + 15, mid, 26, palette::DIM);
    ui->text(TextFormat::number(static_cast<double>(ratings[static_cast<size_t>(i)].second)), box.x + 130, mid, 28,
             palette::GOLD, box.w - 145, MainScene::ALIGN_RIGHT);
  }
  // 3 wins in 8 matches show as 37.5; with no matches the share is 0 instead of a division by
  // zero.
  const double share = matches > 0 ? 100.0 * static_cast<double>(wins) / static_cast<double>(matches) : 0.0;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", share);
  ui->text("PvP 已胜利 " + std::to_string(wins) + " 场，胜率 " + rate + "%", panel.x, panel.y + 160, 24, palette::DIM,
           panel.w, MainScene::ALIGN_CENTER);
  const std::vector<int64_t> uids = team();
  for (int64_t i = 0; i < 3; ++i) {
    const Rect r = slot_rect(i);
    // Uses the id given to the touch area in bind, so frame, figure and name sink together when
    // the slot is pressed.
    const double sink = ui->ui_button_offset("arena_slot_" + std::to_string(i));
    ui->nine_panel("btn_9px", {r.x, r.y + sink, r.w, r.h}, 8);
    if (i < static_cast<int64_t>(uids.size())) {
      const Value* member = member_of(m, uids[static_cast<size_t>(i)]);
      // The warrior standing, its feet over the name (the image's foot
      // point lies at 128, 164 of its 256 square).
      const std::string figure = "role" + std::to_string(get_int(*member, "role", 1)) + "_stand_1";
      constexpr double SCALE = 0.8;
      ui->sprite(figure, r.x + r.w / 2 - 128 * SCALE, r.y + 98 - 164 * SCALE + sink, 256 * SCALE, 256 * SCALE);
      ui->text(get_text(*member, "name"), r.x, r.y + 116 + sink, 24, palette::DIM, r.w, MainScene::ALIGN_CENTER);
      ui->text_button("btn_3_0", tactics_rect(i), "战术", 24);
    } else {
      ui->text(EMPTY_SLOT, r.x, r.y + r.h / 2 + sink, 26, palette::DIM, r.w, MainScene::ALIGN_CENTER);
    }
  }
  ui->text_button("btn_3_0", region("Close"), "关闭", 28);
  const bool ready = uids.size() == 3;
  ui->text_button("btn_3_0", region("Match"), "开始匹配", 28, ready ? palette::INK : palette::DIM);
}

void ArenaLobbyView::paint_select() {
  if (ui->interface && ui->interface->tip)
    ui->interface->tip->paint_banner("选择" + std::to_string(draft.size()) + "/3名出战的勇者", TipBanner::RISE_TIME);
  if (ui->model) {
    for (int64_t uid : draft) {
      // The arrow follows the live pose rather than the target, so it stays above a warrior still
      // walking into line.
      const Value* pose = find(ui->model->camp_actors.poses, std::to_string(uid));
      if (!pose) continue;
      const double x = as_real(get(get(*pose, "point"), 0)) - (MainScene::CAMP_CAMERA_ORIGIN + ui->camp_camera());
      ui->selection.draw_selection_arrow({x, CampActors::FOOT_Y});
    }
    const Value* member = focus_uid > 0 ? member_of(*ui->model, focus_uid) : nullptr;
    if (MembersView* members = card(); member && members) {
      members->draw_camp_details(*member, true);
      const bool chosen = std::find(draft.begin(), draft.end(), focus_uid) != draft.end();
      const bool allowed = chosen || draft.size() < 3;
      // Dark ink on the pale plate; faded while three others are chosen.
      constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};
      ui->nine_button(region("Toggle"), chosen ? "取消" : "选择", 28, allowed ? BUTTON_INK : BUTTON_INK.with_alpha(0.4f));
    }
  }
  ui->text_button("btn_3_0", selection_rect(false), "算了", 28);
  ui->text_button("btn_3_0", selection_rect(true), "编队结束", 28);
}

void ArenaLobbyView::paint_match() {
  Canvas& c = ui->canvas_target();
  const Rect panel = region("MatchPanel");
  c.fill_rect(ui->screen_rect(), {0, 0, 0, 0.55f});
  ui->nine_panel("msgbox_1", panel, 12);
  const bool held = online_->holds_match();
  // Each new line drops in from 35 px above with a slight overshoot.
  const double t = line_drop_ - 1;
  // At a drop of 0 this is 0, so the text starts 35 above its place; at 0.5 it is about 1.088,
  // some 3 px too low; at 1 it is 1 and the text rests.
  const double ease = 1 + 2.70158 * t * t * t + 1.70158 * t * t;
  const std::string text = held ? "已找到对手，正在连接房间" : SEARCH_LINES[static_cast<size_t>(message_index)];
  ui->text(text, panel.x, panel.y + 110 - 35 * (1 - ease), 30, palette::DIM, panel.w, MainScene::ALIGN_CENTER);
  ui->text_button("btn_3_0", region("MatchCancel"), "取消", 28);
  ui->text_button("btn_3_0", region("MatchComputer"), "匹配电脑", 28);
}

void ArenaLobbyView::paint_enter() {
  if (ui->interface && ui->interface->tip) ui->interface->tip->paint_banner(MATCHED, age);
  if (!ui->model) return;
  const double left = static_cast<double>(get_int(scheduled, "start_local_ms") - ui->model->clock().monotonic_ms()) / 1000;
  // Fades to black over the last 0.65 s: no cover with 0.65 s or more left, half at 0.325 s, full
  // at 0. The clamp keeps it black if the duel opens late.
  const double u = std::clamp(left / 0.65, 0.0, 1.0);
  const double smooth = u * u * (3 - 2 * u);
  Canvas& c = ui->canvas_target();
  c.fill_rect(ui->screen_rect(), {0, 0, 0, static_cast<float>(1 - smooth)});
}

}  // namespace tovel

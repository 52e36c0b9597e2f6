#pragma once
// The arena lobby over the camp: the arena popup with the team and both
// ratings, picking three warriors from a line-up in the camp, the search
// (offline it fails after 60 s) and the match against the computer, then
// the run-off into the duel. It owns the online client and what the duel
// needs for the life of the main scene (the duel tables, the peak teams).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arena/ArenaOnline.hpp"
#include "arena/ArenaPve.hpp"
#include "arena/DuelBattle.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "base/Rng.hpp"
#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class MembersView;

class ArenaLobbyView final : public FeatureView {
 public:
  enum class Stage { CLOSED, PREPARE, SELECT, MATCH, ENTER, DUEL };

  static constexpr const char* REFUSED = "请先处理训练或战斗结果";
  static constexpr const char* TITLE = "Quibb竞技场";
  static constexpr const char* EMPTY_SLOT = "选择勇者";
  static constexpr const char* NO_PLAYER = "匹配不到玩家";
  static constexpr const char* MATCHED = "匹配成功";
  static constexpr const char* PVE_NAME = "你";
  static inline const std::array<const char*, 7> SEARCH_LINES = {
      "正在寻找匹配的对手", "正在捡东西", "正在劝勇者起床", "正在给盔甲除锈",
      "正在盘点打架的人", "正在捡回滚远的骰子", "正在把对手从酒馆叫出来"};
  static constexpr double OFFLINE_SEARCH = 60.0;
  static constexpr double LINE_PERIOD = 2.0;
  static constexpr double LINE_WALK_SPEED = 430.0;
  static constexpr double EXIT_RUN_SPEED = 1080.0;
  static constexpr int64_t START_DELAY_MS = 650;
  static constexpr Rect MACHINE{732, 627 - 174, 177, 174};  // left edge before the camera, bottom at 627
  // Markers this view reads from the interface layout.
  static inline const std::vector<std::string> MARKERS = {
      "Panel", "RatingBox", "Slot", "SlotTactics", "Close", "Match", "MatchPanel", "MatchCancel", "MatchComputer",
      "Toggle", "SelectionCancel", "SelectionConfirm"};

  ArenaLobbyView();
  ~ArenaLobbyView() override;

  // ---- state ----
  Stage stage = Stage::CLOSED;
  double age = 0;
  std::vector<int64_t> draft;
  Value line = Value::object();  // uid text -> camp x the warrior walks to
  int64_t focus_uid = 0;
  bool lined_up = false;
  double message_age = 0;
  int64_t message_index = 0;
  Value scheduled = Value::object();
  bool searching_online = false;
  // The opponent's side that retreated / left before a duel screen existed.
  int64_t remote_retreat = -1, remote_left = -1;
  double flash = 0, flash_left = 0, machine_scale = 1.0;
  bool machine_pressed = false;

  bool active() const { return stage != Stage::CLOSED; }
  std::string popup_motion_route() const;

  // ---- operations ----
  void open();
  void back();
  void interrupt();
  void select_warriors(int64_t uid);
  void toggle_warrior();
  void finish_selection(bool apply);
  void start_match();
  void match_computer();
  // The arena team's warriors still in the roster, at most three, stored order.
  std::vector<int64_t> team() const;
  // A PvE result: the profile settled and a save marked pending.
  void settle_pve(bool won, bool draw, int64_t change);
  // A practice duel's result: PvP rating, wins and likes.
  void settle_practice(bool won, int64_t change, int64_t likes);
  // The PvP rating shown, sent and settled from: 0 before the first duel.
  int64_t pvp_rating() const;
  // The account's name for a search.
  std::string search_name() const;

  void advance(double delta);
  void bind();
  void bind_machine();
  void paint() override;
  void paint_machine(double camera);
  Rect machine_rect(double camera) const;
  Rect slot_rect(int64_t i) const;
  Rect tactics_rect(int64_t i) const;
  Rect selection_rect(bool confirm) const;

  // Test seams: the online client and the lobby's generator.
  void set_online_for_test(std::unique_ptr<ArenaOnline> client);
  ArenaOnline& online() { return *online_; }
  Rng& rng_for_test() { return rng_; }
  const arena::DuelBattle* duel() const { return duel_ ? &duel_->battle() : nullptr; }
  // The duel screen while one runs; it covers the main scene.
  DuelBattleView* duel_view() const { return duel_.get(); }
  // After each frame: a duel that exited in it ends here, outside its own events.
  void finish_frame();
  // The player's name for a duel against the computer.
  std::string pve_player_name() const;

 private:
  void change(Stage next);
  MembersView* card() const;
  void release_line();
  void start_entry();
  void launch_duel();
  void end_duel();
  // The heroes walk back into the camp when the duel ends on the title or the camp.
  void begin_duel_return(const std::vector<int64_t>& warrior_ids);
  void fail(const std::string& message);
  void listen_online();
  void configure_online();
  void online_scheduled(const Value& match);
  void online_failed(const std::string& message);
  void online_retreat(int64_t side);
  void online_left(int64_t side);
  const arena::DuelTables* tables();
  Value roster_entries() const;
  void paint_prepare();
  void paint_select();
  void paint_match();
  void paint_enter();

  std::unique_ptr<ArenaOnline> online_;
  Rng rng_;
  const void* tables_source_ = nullptr;
  std::optional<arena::DuelTables> tables_;
  ArenaPve::PeakTeams peak_teams_;
  std::unique_ptr<DuelBattleView> duel_;
  bool duel_exited_ = false;
  bool duel_settled_ = false;
  std::string duel_failure_;  // shown once a failed online duel has ended
  double line_drop_ = 1.0;
  std::vector<arena::FighterConfig> pve_team_;
  ArenaPve::Opponent pve_opponent_;
};

}  // namespace tovel

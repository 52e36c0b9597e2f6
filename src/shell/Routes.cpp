/*
 * Builds one table of routes on first use and answers lookups from it. make_table lists name and
 * view pairs, then adds the flags and page clamps by name in later passes. route_table keeps the
 * result for the rest of the run, and find_route, route_names and route_view_names walk it in
 * order. make_route_view stands apart: it matches a view name against its own strings, so the
 * names in both places must agree.
 */
#include "shell/Routes.hpp"

#include <algorithm>

#include "camp/views/AdventureView.hpp"
#include "camp/views/DispatchView.hpp"
#include "camp/views/MarketView.hpp"
#include "camp/views/TavernView.hpp"
#include "camp/views/TrainingView.hpp"
#include "dungeon/views/BattleView.hpp"
#include "party/views/AchievementsView.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MembersView.hpp"
#include "party/views/TeamView.hpp"
#include "shell/FeatureView.hpp"
#include "shell/SystemView.hpp"
#include "shell/TitleView.hpp"

namespace tovel {

namespace {

RouteRow row(std::string_view name, std::string_view view) { return RouteRow{name, view}; }

// The rows hold string views, which stay valid because the names are literals; a row made from a
// temporary string would dangle.
std::vector<RouteRow> make_table() {
  // Flags are set below the rows so each list reads as one line.
  std::vector<RouteRow> t = {
      row("title", "TitleView"),
      row("adventure", "AdventureView"),  row("quests", "AdventureView"),     row("sanctuary", "AdventureView"),
      row("team", "TeamView"),            row("formations", "TeamView"),      row("auras", "TeamView"),
      row("tavern", "TavernView"),        row("guest", "TavernView"),         row("drinks", "TavernView"),
      row("contracts", "TavernView"),     row("expand", "TavernView"),        row("music", "TavernView"),
      row("lights", "TavernView"),
      row("inventory", "EquipmentView"),  row("warehouse", "EquipmentView"),  row("item_targets", "EquipmentView"),
      row("equipment_pick", "EquipmentView"),
      row("party", "MembersView"),
      row("shop", "MarketView"),
      row("settings", "SystemView"),      row("audio_settings", "SystemView"), row("help", "SystemView"),
      row("codex", "SystemView"),         row("statistics", "SystemView"),    row("battle_log", "SystemView"),
      row("messages", "SystemView"),      row("local_records", "SystemView"), row("member_records", "SystemView"),
      row("achievements", "AchievementsView"),
      row("training", "TrainingView"),    row("training_result", "TrainingView"),
      row("battle", "BattleView"),        row("dungeon_result", "BattleView"),
      row("letters", "DispatchView"),     row("frontline", "DispatchView"),
  };
  // Taking the flag as a member pointer lets one pass serve each bool. It only turns flags on, so
  // a route can be in several lists: inventory ends up paged, panel and camp_main. A name with no
  // row matches nothing and is dropped silently, so a misspelling shows up only as a missing flag.
  auto set = [&t](bool RouteRow::*flag, std::initializer_list<std::string_view> names) {
    for (RouteRow& r : t) {
      if (std::find(names.begin(), names.end(), r.name) != names.end()) r.*flag = true;
    }
  };
  set(&RouteRow::popup, {"achievements", "help", "codex", "statistics", "battle_log", "messages", "local_records",
                         "member_records", "quests", "letters", "warehouse"});
  set(&RouteRow::tavern, {"tavern", "guest", "drinks", "contracts", "expand", "music", "lights"});
  set(&RouteRow::book, {"achievements", "codex", "help", "statistics"});
  set(&RouteRow::paged, {"inventory", "contracts", "drinks", "music"});
  set(&RouteRow::panel, {"adventure", "quests", "sanctuary", "team", "formations", "auras", "tavern", "guest",
                         "drinks", "contracts", "expand", "music", "lights", "inventory", "item_targets", "shop",
                         "settings", "audio_settings", "frontline"});
  set(&RouteRow::camp_main, {"adventure", "team", "inventory", "shop", "settings", "frontline"});
  for (RouteRow& r : t) {
    if (r.name == "inventory" || r.name == "equipment_pick") r.clamp = PageClamp::ALWAYS;
    if (r.name == "shop" || r.name == "letters") r.clamp = PageClamp::LIVE_GAME;
  }
  return t;
}

}  // namespace

// make_table runs once, at the first call, and the table never changes after that, so the pointers
// find_route hands out stay valid.
const std::vector<RouteRow>& route_table() {
  static const std::vector<RouteRow> table = make_table();
  return table;
}

const RouteRow* find_route(std::string_view name) {
  for (const RouteRow& r : route_table()) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// The null test must come first, because a null member pointer cannot be read through. The order
// is the table's, not that of the flag lists: asked for popup, it starts with quests, then
// warehouse.
std::vector<std::string> route_names(bool RouteRow::*flag) {
  std::vector<std::string> out;
  for (const RouteRow& r : route_table()) {
    if (!flag || r.*flag) out.emplace_back(r.name);
  }
  return out;
}

std::vector<std::string> route_view_names() {
  std::vector<std::string> out;
  for (const RouteRow& r : route_table()) {
    // adventure, quests and sanctuary share a view, so AdventureView is added at the first and
    // skipped at the other two.
    if (std::find(out.begin(), out.end(), r.view) == out.end()) out.emplace_back(r.view);
  }
  return out;
}

std::unique_ptr<FeatureView> make_route_view(std::string_view view) {
  // The views with painters of their own; one line each as they arrive.
  if (view == "TitleView") return std::make_unique<TitleView>();
  if (view == "BattleView") return std::make_unique<BattleView>();
  if (view == "AdventureView") return std::make_unique<AdventureView>();
  if (view == "TrainingView") return std::make_unique<TrainingView>();
  if (view == "TavernView") return std::make_unique<TavernView>();
  if (view == "MarketView") return std::make_unique<MarketView>();
  if (view == "SystemView") return std::make_unique<SystemView>();
  if (view == "EquipmentView") return std::make_unique<EquipmentView>();
  if (view == "DispatchView") return std::make_unique<DispatchView>();
  if (view == "MembersView") return std::make_unique<MembersView>();
  if (view == "AchievementsView") return std::make_unique<AchievementsView>();
  if (view == "TeamView") return std::make_unique<TeamView>();
  // A name that matches no line above still yields a view, never null, built with a string of its
  // own.
  return std::make_unique<FallbackView>(std::string(view));
}

}  // namespace tovel

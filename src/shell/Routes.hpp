#pragma once
// The route table: every screen of the game, the view that paints it and
// the flags the router, the popup slide and the paging read. Every route
// list of the shell is derived from here; a new screen adds its row (and,
// once it has a painter of its own, its view's maker) in Routes.cpp.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovel {

class FeatureView;

// When `rebuild` clamps the page to the last one.
enum class PageClamp { NEVER, ALWAYS, LIVE_GAME };

struct RouteRow {
  std::string_view name;
  std::string_view view;  // the interface child that paints it
  bool popup = false;     // slides in when opened in the live game
  bool tavern = false;    // inside the tavern
  bool book = false;      // a book: opening it anew resets its reading
  bool paged = false;     // `go` may restore a page on it
  bool panel = false;     // a placeholder painter shows the bottom panel on it
  bool camp_main = false; // one of the camp's main screens
  PageClamp clamp = PageClamp::NEVER;
};

// Every route, in the order the game lists them.
const std::vector<RouteRow>& route_table();
// The row of a route, or nullptr for a name that is not one.
const RouteRow* find_route(std::string_view name);
// The routes whose flag is set, in table order (all of them for nullptr).
std::vector<std::string> route_names(bool RouteRow::*flag = nullptr);
// The views the table names, each once, in table order.
std::vector<std::string> route_view_names();
// The painter of a route view: its own when it has one, else the
// placeholder that shows the panel chrome.
std::unique_ptr<FeatureView> make_route_view(std::string_view view);

}  // namespace tovel

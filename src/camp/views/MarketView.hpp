#pragma once
// The paged lists of six rows: the tavern's drinks, contracts and records,
// the travelling gold shop, and the party's formations and auras. The shop
// is its own route; the tavern and party views hand their lists here.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class MainScene;

class MarketView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"TradeRow", "Refresh"};
  static constexpr int64_t PAGE_ROWS = 6;

  struct Entry {
    std::string name;
    std::string status;
    std::string picture;
    bool active = false;
  };

  MarketView() : FeatureView("MarketView") {}
  void paint() override;
  bool bind_panel() override;

  // Rows of a list screen and its last page.
  static int64_t row_count(const MainScene& s, const std::string& screen);
  static int64_t last_page(const MainScene& s, const std::string& screen);

  void bind_rows();
  // The dialog of row `index` of the list screen shown (MarketDialogs.cpp);
  // an index outside the list does nothing.
  void list_dialog(int64_t index);
  void draw_list();
  void draw_trade_list();
  void draw_record_list();
  void draw_shop();
  void draw_plain_list();
  void draw_pagination(int64_t last, bool shop_art = false);
  Rect tavern_row_rect(int64_t slot) const { return grid_cell("TradeRow", slot, 1, 6); }
  // Row `index` of the drinks or contracts list as drawn.
  Entry trade_list_entry(int64_t index) const;
  static std::string shop_list_price(double value, int64_t currency);
  // The largest size from 28 down to 18 at which the price fits 136 px.
  int shop_list_price_size(const std::string& label) const;
  // The gold shop's dialogs (MarketDialogs.cpp): the offer with this uid
  // (empty when gone), a price as shown, the offer's card, the refresh box
  // and what their confirms run: a refresh whose shown price went stale
  // opens the box again.
  Value shop_offer(int64_t uid) const;
  std::string shop_price(double price, int64_t currency) const;
  void open_shop_offer(int64_t uid);
  void open_shop_refresh();
  void finish_shop_action(bool refresh, int64_t selection);
};

}  // namespace tovel

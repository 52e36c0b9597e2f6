#pragma once
// The overlay layer: the open dialog, speech, banners, notices and
// transitions. It picks the open dialog's form from its action, registers
// only that form's controls and paints the forms that belong to the shell.
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "base/Value.hpp"
#include "shell/FeatureView.hpp"
#include "shell/Palette.hpp"
#include "shell/ReadingPanel.hpp"

namespace tovel {

enum class ModalForm {
  BLOCKING_NOTICE,
  CLOUD_SAVE,
  CONTENT,
  OFFLINE_REPORT,
  DISPATCH,
  TACTICS,
  LEADERBOARD,
  TRADE,
  LAMP_PICKER,
  // The record card of runs outside the live game (the live game shows the
  // content card).
  RECORD,
  RUNE,
  QUEST,
  PERMIT,
  TAVERN_INFO,
  REFRESH_BOX,
  CAMP_BOX,
  DUNGEON_BOX,
  GENERIC,
};

// The form a dialog of this action takes; the content form and the trade
// card exist only in the live game.
ModalForm modal_form(const std::string& action, bool live_game);
bool is_item_popup(const std::string& action);
bool is_trade_action(const std::string& action);

class ModalView final : public FeatureView {
 public:
  ModalView() : FeatureView("ModalView") {}

  static constexpr Rect BOARD_PANEL{93, 278.5, 564, 766};
  static constexpr Rect BLOCKING_PANEL{93, 548, 564, 238};
  static constexpr Rect CAMP_BOX_PANEL{93, 468, 564, 398};
  static constexpr Rect GENERIC_PANEL{160, 485, 460, 485};
  static constexpr Rect GENERIC_CANCEL{190, 884, 185, 55};
  static constexpr Rect GENERIC_CONFIRM{390, 884, 195, 55};
  static constexpr Rect GENERIC_CLOSE{160, 488, 55, 55};
  static constexpr Rect ITEM_SELL{115, 399, 50, 50};
  static constexpr Rect ITEM_CANCEL{148, 789.5, 206, 55};
  static constexpr Rect ITEM_CONFIRM{396, 789.5, 206, 55};
  static constexpr Rect PERMIT_APPLY{144.5, 786.5, 461, 55};
  static constexpr Rect TAVERN_INFO_CLOSE{144.5, 866.5, 461, 55};
  static constexpr Rect OFFLINE_PREVIOUS{145, 748, 100, 30};
  static constexpr Rect OFFLINE_NEXT{505, 748, 100, 30};
  // The leaderboard picker's board rows and its close button below them.
  static constexpr Rect board_row(int64_t index) { return {144.5, 368.5 + 70.0 * static_cast<double>(index), 461, 55}; }
  static constexpr Rect board_close(int64_t boards) {
    Rect r = board_row(boards);
    r.y += 13;
    return r;
  }
  // The markers every dialog form needs from the interface layout.
  static const std::vector<std::string> MARKERS;
  static constexpr int CONTENT_MODAL_TITLE_SIZE = 32;
  static constexpr int CONTENT_MODAL_ACTION_ROW = 74;

  void paint() override;
  // Registers the open dialog's controls in place of the screen's.
  void bind_modal();
  void draw_modal();

  // The content form (cards): panel, heading, stars, body rows, buttons.
  struct ContentLayout {
    std::string heading;
    // The item whose level colours the heading (empty: ink).
    Value heading_item = Value::object();
    std::vector<std::string> headings;
    double heading_width = 450;
    std::vector<ContentRow> rows;
    int64_t stars = 0;
    bool pending_star = false;
    bool change = false;      // a worn item that can be changed
    bool mix_action = false;  // the bag item can go into the mixer
    std::string footer_text;
    Rect panel{};
    Rect body{};
    double button_y = 0;
    double button_footer = 100;
  };
  ContentLayout content_layout() const;
  Rect content_cancel_rect(const ContentLayout& layout) const;
  static constexpr Rect content_confirm_rect(double button_y) { return {396, button_y, 206, 55}; }
  // The body rows of a card: the text wrapped to the body's width.
  std::vector<ContentRow> content_rows(const std::string& text, Color color = palette::DIM, int size = 28) const;
  // Property, star, condition and description rows of an item.
  std::vector<ContentRow> content_item_details(const Value& item, double condition_gap, int64_t increased = -1,
                                               const Value& random_grades = Value::object()) const;
  static std::string star_stat_amount(int64_t column, double amount);
  static std::string star_probability_text(double chance_units);
  // The body rows, painted over the card by the reading panel.
  void draw_reading_panel(const ReadingPanel& panel);
  // A detail window's 上段/下段 row, when it has more than one page.
  void draw_detail_pagination(int64_t page, int64_t pages);

  // The tavern trade card's dialogs and the ones whose cancel sounds on press.
  bool trade_popup() const;
  bool source_cancel_on_press() const;
  bool modal_closes_outside() const;
  bool content_modal() const;
  // Page layout of the open dialog: the current page's lines, the page,
  // the page count and where the page buttons sit.
  struct PageLayout {
    std::vector<std::string> lines;
    int64_t page = 0;
    int64_t pages = 1;
    double nav_y = 0;
    Rect panel{};
  };
  PageLayout modal_layout();
  PageLayout dialog_pages(const std::vector<std::string>& lines, int64_t limit, double nav_y) const;
  void modal_text_page(int direction);

 private:
  void bind_content();
  void bind_inventory_item_actions(const ContentLayout& layout);
  void bind_item_popup_actions(const ContentLayout& layout, Rect rect);
  void bind_box_buttons();
  void bind_generic();
  void draw_content();
  void draw_blocking();
  void draw_leaderboard_picker();
  void draw_box(const std::string& action);
  void draw_generic();
  void draw_information_window(const std::string& action);
  void button(const std::string& art_key, const std::string& id, const std::string& label);
  // The page buttons at `previous` and `next` with the page count between.
  void draw_pager(int64_t page, int64_t pages, Rect previous, Rect next, Color count_ink);
};

}  // namespace tovel

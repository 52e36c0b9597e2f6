#pragma once
// The squad panel ("team"): rank, proficiency, the warrior and teacher
// headcounts and the 28 rune cells, with the rune card and its held delete.
// It also hosts the formations and auras lists, painted by the list painter
// the tavern uses.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class TeamView final : public FeatureView {
 public:
  static inline const std::vector<std::string> MARKERS = {"RuneCell", "Formations", "Auras"};
  static constexpr int64_t COLUMNS = 7;
  static constexpr double GAP = 6;
  // Lore lines of the rune card hold this many characters.
  static constexpr size_t LORE_LINE = 15;

  TeamView() : FeatureView("TeamView") {}
  void paint() override;
  bool bind_panel() override;

  Rect team_rune_rect(int64_t index) const { return grid_cell("RuneCell", index, COLUMNS, GAP); }
  void draw_team();
  // The card of the rune in cell `index`; nothing for an empty cell.
  void rune_dialog(int64_t index);
  void draw_rune_modal();
  // A completed hold on the card's delete: removes the rune by its token.
  void delete_rune(int64_t token, int64_t rune_id);

  // The lore cut into lines of LORE_LINE characters.
  static std::vector<std::string> lore_lines(const std::string& lore);
};

}  // namespace tovel

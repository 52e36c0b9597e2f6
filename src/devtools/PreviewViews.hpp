#pragma once
// What the screens show and answer in the preview runs, over the showcase
// model: the member sheet on "party", the showcase bag with its mixer row,
// the confirms of the blend, contract and drink dialogs, the lamp choice and
// the action screens' fixture controls. The live views hand over to these
// only when the scene holds a preview model.
#include <cstdint>
#include <string>

#include "platform/Geometry.hpp"

namespace tovel {

class EquipmentView;
class MainScene;
class PreviewState;

namespace preview_views {

// The hero the sheet shows: its index in the showcase members, or -1.
int64_t shown_member(const PreviewState& p);
// The first member index of the page that holds the selection.
int64_t page_start(const PreviewState& p);

void paint_sheet(MainScene& s);
void bind_sheet(MainScene& s);
// Left and right on the sheet, wrapping at both ends.
void cycle_member(MainScene& s, int64_t direction);

void paint_bag(MainScene& s, const EquipmentView& bag);
void bind_bag(MainScene& s, const EquipmentView& bag);

// The showcase model's own confirms; false for an action it does not own.
bool confirm(MainScene& s, const std::string& action, int64_t index);
// The dialog a contract or drink row opens in a preview run; false when the
// row is no preview row.
bool list_dialog(MainScene& s, int64_t index);
void choose_light(MainScene& s, int64_t index);
// The fixture controls of the preview's action screens (training, battle).
void bind_action(MainScene& s);

}  // namespace preview_views
}  // namespace tovel

/*
 * Forwards BattleHost calls to the RuntimeState it was built on, so rules written against the
 * interface act on the live run.
 */
#include "dungeon/BattleHost.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Dungeon {

double ModelHost::number(std::string_view table, int64_t row, int64_t column) const {
  return m_.number(table, row, column);
}
double ModelHost::constant(int64_t row) const { return m_.constant(row); }
void ModelHost::queue_presentation(const Value& payload) { m_.queue_presentation(payload); }
void ModelHost::queue_sound_node(const std::string& node, double x, int64_t owner) {
  m_.queue_sound_node(node, x, owner);
}
// A reference, not a copy: what a rule writes here changes the run itself.
Value& ModelHost::dungeon() { return m_.dungeon; }
const Value& ModelHost::dungeon() const { return m_.dungeon; }
// Draws advance the model's own generator, so their number and order affect later rolls.
Rng& ModelHost::rng() { return m_.rng; }
double ModelHost::view_camera_offset() const { return m_.view_camera_offset; }
double ModelHost::view_visible_width() const { return m_.view_visible_width; }
const DataTables& ModelHost::data() const { return m_.data(); }

}  // namespace tovel::Dungeon

/*
 * Seeds the progression member `sanctuary` with its default record unless a non-empty object is
 * already there; an existing record keeps its members and only has the entries of its `known`
 * array turned into integers.
 */
#include "camp/SanctuaryState.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Sanctuary {

void initialize(RuntimeState& m) {
  if (!m.progression.is_object()) m.progression = Value::object();
  Value* s = find(m.progression, "sanctuary");
  if (!s || !s->is_object() || s->empty()) {
    m.progression["sanctuary"] = {{"version", 1}, {"known", Value::array()}, {"target", 0}, {"escrow", Value::array()},
                                  {"wins", 0},    {"run", 0},                {"last_win", ""}};
    return;
  }
  if (Value* known = find(*s, "known"); known && known->is_array()) {
    for (Value& id : *known) id = as_int(id);
  }
}

void observe(RuntimeState&) {}

}  // namespace tovel::Sanctuary

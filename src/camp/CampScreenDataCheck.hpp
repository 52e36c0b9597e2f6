#pragma once
// What the camp's windows need of the shipped data: the texts and notices
// the quest board, a commission's window, the permit window, the training
// screens and the departure prompt show; the formation columns the badge's
// hint reads; and commission kinds that have an icon.
#include <cstdint>

namespace tovel::DataCheck {
class Registry;
}

namespace tovel::CampScreenDataCheck {

// Commission kinds drawn as "quest_1" to "quest_<this>".
inline constexpr int64_t QUEST_KINDS = 4;

void add_needs(DataCheck::Registry& registry);

}  // namespace tovel::CampScreenDataCheck

#include "heroes/Growth.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Growth {

void add_teacher_innates(RuntimeState&, Value&, bool) {}

}  // namespace tovel::Growth

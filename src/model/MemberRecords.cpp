/*
 * Filters one of three logs down to the entries that concern a member.
 */
#include "model/MemberRecords.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::MemberRecords {

Value rows(const RuntimeState& m, int64_t uid, int64_t category) {
  Value out = Value::array();
  // Log entries about nobody carry uid 0, so a lookup for 0 would otherwise collect those.
  if (uid <= 0) return out;
  const Value* source = nullptr;
  switch (category) {
    case 0: source = &get_array(m.messages, "entries"); break;
    case 1: source = &get_array(m.dungeon, "log"); break;
    case 2: source = &get_array(m.training, "log"); break;
    default: return out;
  }
  for (const Value& entry : *source) {
    // Training entries name two members; matching either role still adds the entry once.
    bool about = category == 2 ? get_int(entry, "teacher") == uid || get_int(entry, "student") == uid
                               : get_int(entry, "uid") == uid;
    if (about) out.push_back(entry);
  }
  return out;
}

}  // namespace tovel::MemberRecords

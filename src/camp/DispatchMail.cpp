/*
 * Keeps two fields of the dispatch record: `last_day`, which lets a local day count once, and
 * `letters`, which is filtered for overdue loot mail. The day mark is written without a commit, so
 * saving it is left to the caller, while the expiry commits its own change.
 */
#include "camp/DispatchMail.hpp"

#include "base/Clock.hpp"
#include "camp/Dispatch.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Dispatch {

bool daily_internal(RuntimeState& m, int64_t now, int64_t offset) {
  initialize(m);
  const std::string day = Clock::day_key(now, static_cast<int>(offset));
  if (get_text(m.dispatch, "last_day") == day) return false;
  m.dispatch["last_day"] = day;
  return true;
}

bool expire_loot(RuntimeState& m) {
  const Value& letters = get_array(m.dispatch, "letters");
  if (letters.empty()) return false;
  const int64_t now = m.mail_time();
  Value kept = Value::array();
  int64_t removed = 0;
  for (const Value& letter : letters) {
    // A letter without `items` is kept whatever its age. The bound is inclusive: a mail with
    // expires_at 1000 goes when the mail clock reads 1000.
    if (has(letter, "items") && get_int(letter, "expires_at") <= now) {
      ++removed;
    } else {
      kept.push_back(letter);
    }
  }
  if (removed == 0) return false;
  Value before = m.snapshot();
  m.dispatch["letters"] = std::move(kept);
  return m.commit(before, "loot_mail_expire", {{"count", removed}});
}

}  // namespace tovel::Dispatch

/*
 * Chooses the line a character speaks during training, in battle or on the result screen, and
 * times how long it stays. tick() works out which of these is being watched, resets on a change,
 * ages the current line and then decides whether a new one is due. At most one line is held at a
 * time, and a new one replaces it. Most lines come from say(), which draws a random row through
 * pick(); encouraged() adds praise between ticks, but only once a tick has set the battle context.
 */
#include "model/Dialogue.hpp"

#include <algorithm>
#include <random>

#include "model/DataTables.hpp"
#include "model/RuntimeState.hpp"
#include "model/TextFormat.hpp"

namespace tovel {

namespace {

// A rollback or a frame of slack may step the run time back a little; a new
// run starts again from zero.
constexpr double NEW_RUN_SLACK = 0.5;

uint64_t entropy_seed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// An empty text counts as blank too.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

const Dialogue::Pool* pool_of(std::string_view kind) {
  for (const Dialogue::Pool& p : Dialogue::POOLS) {
    if (kind == p.kind) return &p;
  }
  return nullptr;
}

bool on_roster(const RuntimeState& m, int64_t uid) { return m.member_index(uid) >= 0; }

}  // namespace

// Seed 0 asks for a random seed; any other value is used as given.
Dialogue::Dialogue(uint64_t seed) : rng_(seed == 0 ? entropy_seed() : seed) {}

// The number of rows to draw from is not the table's length but the sum of the pool's count
// column. Counts of 12 and 0 in two rows give a draw from 1 to 12.
Value Dialogue::pick(const RuntimeState& m, std::string_view kind) {
  const Pool* pool = pool_of(kind);
  if (!pool) return Value::object();
  int64_t total = 0;
  for (const Value& row : m.table(TABLE)) {
    total += to_int(cell_number(get(row, pool->count_column - 1)));
  }
  if (total <= 0) return Value::object();
  const int64_t row = rng_.randi_range(1, total);
  std::string text = TextFormat::localized(m.data(), get_int(m.settings, "language", 1), TABLE, row,
                                           pool->text_column, pool->text_column + 1);
  // A draw that lands on a blank text is not repeated, so the caller gets no line this time.
  if (blank(text)) return Value::object();
  return {{"row", row}, {"text", text}, {"kind", pool->kind}};
}

// When no line is found the current one stays. A `uid` of 0 means no speaker, and the speaker
// checks in tick() pass over such a line.
bool Dialogue::say(const RuntimeState& m, std::string_view kind, double duration, int64_t uid) {
  Value line = pick(m, kind);
  if (line.empty()) return false;
  line["remaining"] = duration;
  line["uid"] = uid;
  current_ = std::move(line);
  return true;
}

// The run references, battle_elapsed_ and battle_age_ are left alone on purpose: leaving a battle
// or result and coming back must not repeat its opening line.
void Dialogue::clear() {
  current_ = Value::object();
  context_.clear();
  due_ = TRAINING_INTERVAL;
  quiet_ = 0.0;
  request_due_ = REQUEST_INTERVAL;
  panic_uid_ = 0;
  boss_visible_ = false;
}

// Units able to speak: some hp left, not dead, reviving or gone, and still on the roster. Units in
// the "flee" and "flee_wait" phases stay in, because the panic line in tick() is theirs.
Value Dialogue::living(const RuntimeState& m) {
  Value out = Value::array();
  for (const auto& [key, unit] : get_object(m.dungeon, "units").items()) {
    (void)key;
    const std::string phase = get_text(unit, "phase");
    if (get_real(unit, "hp") <= 0 || phase == "dead" || phase == "revive" || phase == "fled") continue;
    if (!on_roster(m, get_int(unit, "uid"))) continue;
    out.push_back(unit);
  }
  return out;
}

// One roll decides both the kind of line and whether it is spoken at all. By default the first
// teacher in roster order who is in training speaks; the first with trait 9 may praise instead,
// and the first with trait 8 may insult.
Value Dialogue::training_choice(const RuntimeState& m, int64_t roll) {
  const Value& teachers = get_array(m.training, "teachers");
  auto in_training = [&](int64_t uid) {
    return std::any_of(teachers.begin(), teachers.end(), [&](const Value& t) { return as_int(t) == uid; });
  };
  int64_t first = 0, praising = 0, insulting = 0;
  int64_t praising_at = 0, insulting_at = 0;
  for (size_t i = 0; i < m.members.size(); ++i) {
    const Value& member = m.members[i];
    const int64_t uid = get_int(member, "uid");
    if (get_int(member, "kind") != 2 || !in_training(uid)) continue;
    if (first == 0) first = uid;
    const int64_t trait = as_int(get(get_array(member, "raw"), 11));
    const int64_t position = static_cast<int64_t>(i) + 1;
    if (trait == 9 && praising == 0) {
      praising = uid;
      praising_at = position;
    }
    if (trait == 8 && insulting == 0) {
      insulting = uid;
      insulting_at = position;
    }
  }
  // The thresholds grow with the teacher's place in the roster.
  std::string kind = "training";
  int64_t speaker = first;
  // With a roll of 5000, a praising teacher in place 1 stays below the mark (4000), but one in
  // place 2 speaks (8000).
  if (praising > 0 && roll <= 4000 * praising_at) {
    kind = "encouragement";
    speaker = praising;
  }
  // Tested last, so an insult wins when both thresholds are met.
  if (insulting > 0 && roll <= 2000 * insulting_at) {
    kind = "insult";
    speaker = insulting;
  }
  return {{"kind", kind}, {"uid", speaker}, {"allowed", roll <= 9000 && speaker > 0}};
}

// Mode exam, start floor 5 and quest 12 give "exam|5|12". Two runs can share a key, so tick() also
// compares run times.
std::string Dialogue::run_key(const Value& run) {
  return get_text(run, "mode", "tower") + "|" + std::to_string(get_int(run, "start_floor")) + "|" +
         std::to_string(get_int(run, "quest_uid"));
}

void Dialogue::tick(const RuntimeState& m, std::string_view view, double delta, bool visible) {
  // Written as a negation so that a NaN delta clears as well, instead of spoiling the timers.
  if (!visible || !(delta >= 0)) {
    clear();
    return;
  }
  const Value& run = m.dungeon;
  const std::string run_state = get_text(run, "state");
  std::string watched;
  if (view == "training" && get_text(m.training, "state") == "running") {
    watched = "training";
  } else if (view == "battle" && run_state == "running") {
    watched = "battle";
  } else if (view == "dungeon_result" && run_state == "finished") {
    watched = "result";
  } else {
    clear();
    return;
  }

  const double elapsed = get_real(run, "elapsed");
  // clear() empties context_, so the new context has to be set after it.
  if (watched != context_) {
    clear();
    context_ = watched;
    if (watched == "result") {
      // The run's final time is part of the key, so opening the same result again stays silent
      // while another run with the same settings normally speaks.
      const std::string key = run_key(run) + "|" + number_text(elapsed);
      if (key != result_ref_) {
        result_ref_ = key;
        const std::string reason = get_text(run, "reason");
        // Any reason not named here counts as a victory.
        const char* kind = reason == "defeated" || reason == "timeout" ? "defeat"
                           : reason == "retreat"                       ? "retreat"
                                                                       : "victory";
        say(m, kind, 4.0);
      }
    } else if (watched == "battle") {
      const std::string key = run_key(run);
      // With the same key, going from 60.0 back to 59.7 is still the same run; going back to 0.1
      // is a new one.
      if (key != battle_ref_ || elapsed + NEW_RUN_SLACK < battle_elapsed_) {
        battle_ref_ = key;
        battle_age_ = 0.0;
        if (get_text(run, "mode") == "exam") {
          current_ = {{"row", EXAM_OPENING_ROW},
                      {"text", TextFormat::localized(m.data(), get_int(m.settings, "language", 1), TABLE,
                                                     EXAM_OPENING_ROW)},
                      {"kind", "exam"},
                      {"remaining", 4.0},
                      {"uid", 0}};
        } else {
          say(m, "start", 4.0);
        }
      }
    }
  }
  // Must follow the comparison above, which needs the time of the last watched battle tick.
  if (watched == "battle") battle_elapsed_ = elapsed;

  if (line_on_show()) {
    const double left = std::max(0.0, get_real(current_, "remaining") - delta);
    const int64_t speaker = get_int(current_, "uid");
    // A speaker who leaves the roster takes the line along; a line without a speaker ends here
    // only by time.
    if (left <= 0.0 || (speaker > 0 && !on_roster(m, speaker))) {
      current_ = Value::object();
    } else {
      current_["remaining"] = left;
    }
  }

  if (watched == "result") return;

  if (watched == "training") {
    if (get_array(m.training, "teachers").empty()) {
      current_ = Value::object();
      return;
    }
    due_ -= delta;
    // The interval restarts before the roll, so a refused roll also waits a full interval, and a
    // long delta brings at most one line.
    if (due_ <= 0.0) {
      due_ = TRAINING_INTERVAL;
      Value choice = training_choice(m, roll());
      if (get_bool(choice, "allowed")) say(m, get_text(choice, "kind"), 2.0, get_int(choice, "uid"));
    }
    return;
  }

  // battle
  battle_age_ += delta;
  // battle_age_ grows only while the battle is watched, so time spent in another view doesn't use
  // up this window.
  boss_visible_ = battle_age_ >= 4.0 && battle_age_ < 8.0;
  const Value speaking = living(m);
  // With nobody left to speak, even a line without a speaker is removed, and the quiet time stands
  // still.
  if (speaking.empty()) {
    current_ = Value::object();
    return;
  }
  if (line_on_show()) {
    const int64_t speaker = get_int(current_, "uid");
    const bool among = std::any_of(speaking.begin(), speaking.end(),
                                   [&](const Value& u) { return get_int(u, "uid") == speaker; });
    // The speaker may still be on the roster but have fallen or fled.
    if (speaker > 0 && !among) current_ = Value::object();
  }
  for (const Value& unit : speaking) {
    const std::string phase = get_text(unit, "phase");
    if (phase != "flee_wait" && phase != "flee") continue;
    const int64_t uid = get_int(unit, "uid");
    // A newly fleeing unit interrupts any line; the same unit speaks again only after the line on
    // show has ended. The return below keeps the request timers still while someone flees.
    if (uid != panic_uid_ || !line_on_show()) {
      panic_uid_ = uid;
      say(m, "panic", PANIC_SECONDS, uid);
    }
    return;
  }
  // Encouragement restarts both the quiet time and the wait for a request.
  if (get_real(get_object(run, "mood"), "encouragement") > 0) {
    quiet_ = 0.0;
    request_due_ = REQUEST_INTERVAL;
    return;
  }
  quiet_ += delta;
  if (quiet_ >= QUIET_BEFORE_REQUEST) {
    // Only the quiet time past the threshold counts toward the request.
    request_due_ -= std::min(delta, quiet_ - QUIET_BEFORE_REQUEST);
    // A roll that fails, or a line already on show, costs another full interval but leaves quiet_
    // running.
    if (request_due_ <= 0.0) {
      request_due_ = REQUEST_INTERVAL;
      if (roll() >= 7000 && !line_on_show()) {
        // Both ends of the range can be drawn, hence size - 1; the empty case has already returned
        // above.
        const Value& unit = speaking[static_cast<size_t>(rng_.randi_range(0, static_cast<int64_t>(speaking.size()) - 1))];
        say(m, "request", 2.0, get_int(unit, "uid"));
        quiet_ = 0.0;
      }
    }
  }
}

void Dialogue::encouraged(const RuntimeState& m, double cheering_before) {
  // Praise needs at least 100 cheering beforehand and never interrupts a line on show.
  if (context_ != "battle" || !(cheering_before >= 100) || line_on_show()) return;
  const Value speaking = living(m);
  if (speaking.empty()) return;
  if (roll() >= 9000) {
    const Value& unit = speaking[static_cast<size_t>(rng_.randi_range(0, static_cast<int64_t>(speaking.size()) - 1))];
    say(m, "praise", 2.0, get_int(unit, "uid"));
  }
}

}  // namespace tovel

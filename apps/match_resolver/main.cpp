// Command-line duel resolver: runs one arena duel described in a JSON file
// ({"seed": n, "teams": [[three roster entries], [three]]}) with no screen and
// no likes, and prints its result as one ARENA_RESULT line. The game tables
// come from the data folder the game uses (TOVEL_DATA_DIR, else the build's).
// Exit 2 with nothing on stdout for any bad input; 3 if the duel never ends.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "arena/DuelBattle.hpp"
#include "base/BuildInfo.hpp"
#include "base/Log.hpp"
#include "platform/Files.hpp"

using namespace tovel;
using namespace tovel::arena;

namespace {

// Hands back the exit code, so main can log the reason and leave in one return statement.
int refuse(const std::string& why) {
  log_line("match_resolver: " + why);
  return 2;
}

// Whole numbers beyond int64 are refused, never wrapped.
std::optional<int64_t> whole(const Value& v) {
  // The unsigned test has to come first: is_number_integer is also true for unsigned values, and
  // get<int64_t> on one above INT64_MAX would wrap to a negative number.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  return std::nullopt;
}

std::optional<int64_t> seed_of(const Value& v) {
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(v.get<uint64_t>());
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  if (!v.is_number_float()) return std::nullopt;
  double d = std::trunc(v.get<double>());
  // Whole texts beyond int64 arrive as reals, and those just past either
  // end round to ±2^63: both ends are refused alike.
  if (!std::isfinite(d) || d <= -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  // The range test above must stay ahead of this cast, since converting a double outside int64 is
  // undefined behaviour.
  return static_cast<int64_t>(d);
}

// Each path that returns nullopt sets why first, because main prints it as the reason for
// refusing.
std::optional<RosterEntry> entry_of(const Value& v, const DuelTables& tables, std::string& why) {
  if (!v.is_object()) {
    why = "a team entry is not a record";
    return std::nullopt;
  }
  RosterEntry e;
  auto role = whole(get(v, "role"));
  auto tx = whole(get(v, "tactic_x"));
  auto ty = whole(get(v, "tactic_y"));
  auto talent = whole(get(v, "talent"));
  // A real is not whole here even without a fraction, so a role written as 3.0 is refused.
  if (!role || !tx || !ty || !talent) {
    why = "an entry lacks a whole role, tactic_x, tactic_y or talent";
    return std::nullopt;
  }
  // The range test runs first, so the table lookups only see roles 1 to 24. A role needs both a
  // role row and an animation to pass.
  if (*role < 1 || *role > 24 || !tables.role(*role) || !tables.animation(*role)) {
    why = "role " + std::to_string(*role) + " is not in the role table";
    return std::nullopt;
  }
  if (*talent < 0 || *talent > 2) {
    why = "talent must be 0, 1 or 2";
    return std::nullopt;
  }
  e.role = *role;
  e.tactic_x = *tx;
  e.tactic_y = *ty;
  e.talent = *talent;
  if (const Value* name = find(v, "name")) {
    if (!name->is_string()) return why = "name is not a text", std::nullopt;
    e.name = name->get<std::string>();
  }
  // These keys are optional: an absent one leaves the default that RosterEntry gave the field.
  // Only wholeness is checked, not the range.
  for (auto [key, field] : {std::pair{"level", &e.level}, {"level_cap", &e.level_cap}, {"experience", &e.experience}}) {
    if (const Value* f = find(v, key)) {
      auto n = whole(*f);
      if (!n) return why = std::string(key) + " is not a whole number", std::nullopt;
      *field = *n;
    }
  }
  // Only the outer list is checked here; its elements are copied as they stand.
  for (auto [key, field] : {std::pair{"traits", &e.traits}, {"portrait", &e.portrait}}) {
    if (const Value* f = find(v, key)) {
      if (!f->is_array()) return why = std::string(key) + " is not a list", std::nullopt;
      *field = *f;
    }
  }
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return refuse("usage: match_resolver MATCH.json");
  const char* env = std::getenv("TOVEL_DATA_DIR");
  // An empty TOVEL_DATA_DIR counts as unset and falls back to the build's folder.
  std::string data_dir = env && *env ? std::string(env) : std::string(build_info::DATA_DIR);
  LocalFiles files(data_dir, ".");

  JsonFileError error;
  auto match = read_json_file(files, argv[1], JsonShape::OBJECT, &error);
  if (!match) return refuse(error.text());
  auto legacy = read_json_file(files, files.data_path("legacy_tables.json"), JsonShape::OBJECT, &error);
  if (!legacy) return refuse(error.text());
  std::string why;
  auto tables = DuelTables::from_legacy(*legacy, &why);
  if (!tables) return refuse("legacy_tables.json: " + why);

  const Value* seed_value = find(*match, "seed");
  // A missing seed and an unusable one both end as nullopt and share one message.
  auto seed = seed_value ? seed_of(*seed_value) : std::nullopt;
  if (!seed) return refuse("seed must be a number within the 64-bit range");
  const Value& teams = get(*match, "teams");
  // The sizes are checked before teams[s] is indexed, as indexing a const array out of bounds is
  // undefined.
  if (!teams.is_array() || teams.size() != 2) return refuse("teams must be a list of two teams");
  std::array<std::vector<RosterEntry>, 2> roster;
  for (size_t s = 0; s < 2; ++s) {
    if (!teams[s].is_array() || teams[s].size() != 3) return refuse("each team must list three warriors");
    for (const Value& v : teams[s]) {
      auto e = entry_of(v, *tables, why);
      if (!e) return refuse(why);
      roster[s].push_back(*e);
    }
  }

  DuelBattle duel(*tables);
  duel.setup_ranked("", "", *seed, roster);
  // One call covers entry, countdown and the full time limit; the extra 0.1 carries the clock past
  // the limit itself.
  duel.advance(ENTRY_TIME + COUNTDOWN_TIME + LIMIT + 0.1);
  if (duel.phase() != Phase::RESULT) {
    log_line("match_resolver: the duel has no result after the full run");
    return 3;
  }
  nlohmann::json line;
  // Rounds to hundredths: 12.346 becomes 1235 / 100, so 12.35.
  double duration = std::round(duel.elapsed() * 100.0) / 100.0;
  // A whole duration is stored as an integer because dump would print the double 30 as 30.0.
  if (duration == std::floor(duration))
    line["duration"] = static_cast<int64_t>(duration);
  else
    line["duration"] = duration;
  line["reason"] = static_cast<int64_t>(duel.win_reason());
  line["winner"] = duel.winner();
  // nlohmann::json keeps its keys sorted, so the line reads duration, reason, winner whatever the
  // order of assignment.
  std::string out = "ARENA_RESULT " + line.dump() + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

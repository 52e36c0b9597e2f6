// The real match resolver, run as a process: bad files exit 2 with nothing
// on stdout; a good file prints the duel's result line.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "arena/DuelFixture.hpp"
#include "support/TestPaths.hpp"

namespace tovel::arena {
namespace {

// The code stays -1 when popen fails or no normal exit is seen, so neither can pass for the 0 or 2
// the tests expect.
struct Outcome {
  int code = -1;
  std::string out;
};

// A shell runs the command, which lets env stand in front as a variable assignment and splits args
// at spaces: "a.json b.json" arrives as two arguments. A path passed here must therefore hold no
// spaces.
Outcome resolve(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + std::string(TOVEL_TEST_BINARY_DIR) + "/apps/match_resolver " + args + " 2>/dev/null";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  // Reads to the end of the output before pclose; closing the pipe early could kill a child that
  // is still writing and change its status.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  // pclose returns a wait status, not the exit code, so it has to be unpacked before it is
  // compared with 2.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Two teams of three. The bad cases below change one thing in this text, and the second test shows
// that the unchanged text is accepted.
const char* const TEAMS =
    R"([[{"role":1,"tactic_x":3750,"tactic_y":6880,"talent":0},{"role":4,"tactic_x":3000,"tactic_y":5000,"talent":1},)"
    R"({"role":11,"tactic_x":4500,"tactic_y":7000,"talent":2}],)"
    R"([{"role":2,"tactic_x":3750,"tactic_y":6880,"talent":0},{"role":7,"tactic_x":3200,"tactic_y":6000,"talent":0},)"
    R"({"role":15,"tactic_x":4000,"tactic_y":6500,"talent":1}]])";

// The seed goes in as raw JSON text, so a caller can pass forms no integer argument could carry,
// such as 1e30 or a quoted "12". An empty seed leaves the key out altogether.
std::string match(const std::string& seed, const std::string& teams = TEAMS) {
  return "{" + (seed.empty() ? std::string() : "\"seed\":" + seed + ",") + "\"teams\":" + teams + "}";
}

std::string write(const test::TempDir& dir, const std::string& name, const std::string& text) {
  std::string path = dir.str() + "/" + name;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // resolver starts.
  std::ofstream(path) << text;
  return path;
}

TEST(MatchResolver, BadInputExitsTwoWithNothingPrinted) {
  test::TempDir dir;
  Value teams = Value::parse(TEAMS);
  // Changes a fresh copy, so no case inherits the damage of the one before.
  auto with = [&](const std::function<void(Value&)>& change) {
    Value t = teams;
    change(t);
    return match("12", t.dump());
  };
  // The seeds near 2^63 sit just outside int64_t. Read as doubles, -2^63-1 and -2^63-1024 both
  // round to -2^63, which does fit, so the rounded value alone can't show that they are out of
  // range. The last two coordinates fit uint64_t but would turn negative if cast to int64_t:
  // 2^64-1 becomes -1.
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"not json", "{seed: 1"},
      {"a list", "[1, 2]"},
      {"no teams", R"({"seed": 1})"},
      {"one team", match("1", "[" + teams[0].dump() + "]")},
      {"three teams", match("1", "[" + teams[0].dump() + "," + teams[0].dump() + "," + teams[0].dump() + "]")},
      {"a team of two", with([](Value& t) { t[1].erase(2); })},
      {"role missing", with([](Value& t) { t[0][0].erase("role"); })},
      {"tactic_x missing", with([](Value& t) { t[0][1].erase("tactic_x"); })},
      {"talent missing", with([](Value& t) { t[1][2].erase("talent"); })},
      {"role as text", with([](Value& t) { t[0][0]["role"] = "1"; })},
      {"tactic_y fractional", with([](Value& t) { t[0][0]["tactic_y"] = 6880.5; })},
      {"name a number", with([](Value& t) { t[0][0]["name"] = 5; })},
      {"role 0", with([](Value& t) { t[0][0]["role"] = 0; })},
      {"role 25", with([](Value& t) { t[1][0]["role"] = 25; })},
      {"talent 3", with([](Value& t) { t[1][0]["talent"] = 3; })},
      {"entry not a record", with([](Value& t) { t[1][0] = 4; })},
      {"seed absent", match("")},
      {"seed a text", match("\"12\"")},
      {"seed 1e30", match("1e30")},
      {"seed 2^63", match("9223372036854775808")},
      {"seed -2^63-1", match("-9223372036854775809")},
      {"seed -2^63-1024", match("-9223372036854776832")},
      {"tactic_x 2^63", with([](Value& t) { t[0][0]["tactic_x"] = uint64_t{9223372036854775808u}; })},
      {"tactic_y 2^64-1", with([](Value& t) { t[1][1]["tactic_y"] = UINT64_MAX; })},
  };
  for (const auto& [what, text] : files) {
    Outcome r = resolve(write(dir, "m.json", text));
    EXPECT_EQ(r.code, 2) << what;
    EXPECT_EQ(r.out, "") << what;
  }
  // No argument, two arguments, and one path where no file exists.
  for (const std::string& args : {std::string(), std::string("a.json b.json"), dir.str() + "/missing.json"}) {
    Outcome r = resolve(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  // No tables in the data folder.
  Outcome r = resolve(write(dir, "good.json", match("12")), "TOVEL_DATA_DIR=" + dir.str());
  // The next test gets exit 0 for this same match, so the failure here comes from the data folder.
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
}

TEST(MatchResolver, PrintsTheDuelTheScreenReaches) {
  test::TempDir dir;
  Outcome first = resolve(write(dir, "a.json", match("12")));
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(resolve(write(dir, "b.json", match("12.7"))).out, first.out);  // the fraction is cut off
  EXPECT_EQ(resolve(dir.str() + "/a.json").out, first.out);

  // The same duel advanced in 1/30 s frames, without likes, on the data folder's tables.
  std::ifstream in(test::data_dir() / "legacy_tables.json");
  std::stringstream text;
  text << in.rdbuf();
  auto tables = DuelTables::from_legacy(Value::parse(text.str()));
  ASSERT_TRUE(tables);
  std::array<std::vector<RosterEntry>, 2> roster;
  Value teams = Value::parse(TEAMS);
  for (size_t s = 0; s < 2; ++s)
    for (const Value& v : teams[s])
      roster[s].push_back(test::entry(v["role"].get<int64_t>(), v["talent"].get<int64_t>(),
                                      v["tactic_x"].get<int64_t>(), v["tactic_y"].get<int64_t>()));
  DuelBattle duel(*tables);
  // The seed and the order of teams and members must equal those in a.json, or the two duels part
  // ways.
  duel.setup_ranked("", "", 12, roster);
  while (duel.phase() != Phase::RESULT) duel.advance(1.0 / 30);
  // nlohmann::json sorts object keys, so the dump reads duration, reason, winner whatever the
  // order of assignment.
  nlohmann::json line;
  double duration = std::round(duel.elapsed() * 100) / 100;
  line["duration"] = duration;
  line["reason"] = static_cast<int>(duel.win_reason());
  line["winner"] = duel.winner();
  std::string expected = line.dump();
  // A whole duration dumps as 42.0 where the resolver prints 42. Duration is the first key, so the
  // first ".0," belongs to it; two characters go and the comma stays.
  if (duration == std::floor(duration)) expected.replace(expected.find(".0,"), 2, "");
  EXPECT_EQ(first.out, "ARENA_RESULT " + expected + "\n");
}

TEST(MatchResolver, SampleMatchForNewUsers) {
  Outcome r = resolve((test::fixture_dir() / "arena/sample_match.json").string());
  EXPECT_EQ(r.code, 0);
  // rfind from position 0 can match at the very start or not at all, which makes it a prefix test.
  EXPECT_EQ(r.out.rfind("ARENA_RESULT {\"duration\":", 0), 0u) << r.out;
}

}  // namespace
}  // namespace tovel::arena

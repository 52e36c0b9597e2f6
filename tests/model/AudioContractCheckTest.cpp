// The audio contract's check: the shipped file passes against the sound
// generator's manifest, every sound the code names is on the use list, and
// damaged contracts are refused with a fault naming what is wrong.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/BuildInfo.hpp"
#include "base/Json.hpp"
#include "model/AudioContract.hpp"
#include "model/DataCheck.hpp"
#include "model/RuntimeState.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

// A failed parse is recorded and an empty object returned, so the calling test goes on and reports
// its own faults instead of reading a missing value.
Value shipped_contract() {
  auto v = json::parse(test::read_file(test::data_dir() / AudioContract::FILE));
  EXPECT_TRUE(v && v->is_object());
  return v ? *v : Value::object();
}

// The files the sound generator writes, as contract paths.
std::set<std::string> manifest_outputs() {
  // A manifest that cannot be parsed gives an empty set, which the shipped-contract test refuses
  // before it compares anything. A sound named op2 becomes assets/audio/op2.ogg, the form used in
  // the contract.
  auto v = json::parse(test::read_file(fs::path(build_info::SOURCE_DIR) / "tools" / "soundgen" / "manifest.json"));
  std::set<std::string> out;
  if (!v) return out;
  for (const Value& s : get_array(*v, "sounds")) out.insert("assets/audio/" + get_text(s, "name") + ".ogg");
  return out;
}

// Looks for a part of the text in any of the faults, so one damage may cause several faults and
// their wording may change around that part.
bool mentions(const std::vector<std::string>& faults, const std::string& part) {
  return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

TEST(AudioContractCheck, ShippedContractPassesAndEveryAssetIsGenerated) {
  const std::set<std::string> made = manifest_outputs();
  ASSERT_FALSE(made.empty());
  const auto faults = AudioContractCheck::check(shipped_contract(), &made);
  // GoogleTest evaluates the message only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
  // Drops the seven characters of "assets/", because assets_dir() is already that folder.
  for (const std::string& path : made) EXPECT_TRUE(fs::exists(test::assets_dir() / path.substr(7))) << path;

  // And the start-up data check runs it.
  LocalFiles files(test::data_dir().string(), test::data_dir().string());
  DataCheck::Registry r = DataCheck::shipped_registry(files);
  EXPECT_TRUE(std::find(r.files.begin(), r.files.end(), AudioContract::FILE) != r.files.end());
}

// Sounds named in the game's code must be on the use list, or the contract
// check could pass while a screen plays nothing.
TEST(AudioContractCheck, EverySoundTheCodeNamesIsOnTheUseList) {
  const std::set<std::string> assets(AudioContractCheck::PLAYED_ASSETS.begin(), AudioContractCheck::PLAYED_ASSETS.end());
  const std::set<std::string> nodes(AudioContractCheck::PLAYED_NODES.begin(), AudioContractCheck::PLAYED_NODES.end());
  std::set<int64_t> events(AudioContractCheck::PLAYED_EVENTS.begin(), AudioContractCheck::PLAYED_EVENTS.end());
  // The backslash before the last quote keeps the raw string open: a bracket followed directly by
  // a quote would end it. Only literal names and numbers are found; a name put together at run
  // time does not match.
  const std::regex sound(R"(play_ui_sound\("([^"]+)\")"), node(R"("(A[0-9]{3}-B[0-9]{5})\")"),
      event(R"((?:play_ui_event|play_title_event|->event|queue_sound_id)\(([0-9]+)\))"), play(R"(->play\("([^"]+)\")");
  // Counts the matches of all four patterns, for the check after the loop.
  int seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(build_info::SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    if (entry.path().filename() == "AudioContract.cpp") continue;
    // The regex iterators point into this string, so it has to stay a named variable until the
    // four loops are done.
    const std::string text = test::read_file(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), sound), end; it != end; ++it, ++seen)
      EXPECT_TRUE(assets.count((*it)[1])) << (*it)[1] << " in " << entry.path();
    for (std::sregex_iterator it(text.begin(), text.end(), play), end; it != end; ++it, ++seen)
      EXPECT_TRUE(assets.count((*it)[1])) << (*it)[1] << " in " << entry.path();
    // Node ids are matched wherever they stand in quotes, not just inside a play call.
    for (std::sregex_iterator it(text.begin(), text.end(), node), end; it != end; ++it, ++seen)
      EXPECT_TRUE(nodes.count((*it)[1])) << (*it)[1] << " in " << entry.path();
    // The use list holds events as numbers, so the matched digits are converted before the lookup.
    for (std::sregex_iterator it(text.begin(), text.end(), event), end; it != end; ++it, ++seen)
      EXPECT_TRUE(events.count(std::stoll((*it)[1]))) << (*it)[1] << " in " << entry.path();
  }
  // Without this a pattern that no longer fits the code would find nothing and the test would
  // still pass.
  EXPECT_GT(seen, 10);
}

TEST(AudioContractCheck, RefusesBadPathsAliasesRowsAndMissingNames) {
  const std::set<std::string> made = manifest_outputs();
  // One way to damage the contract, with the part of a fault text that must then appear.
  struct Case {
    const char* what;
    std::function<void(Value&)> damage;
    const char* fault;
  };
  // Each entry breaks one rule. Some values are well formed but still wrong: op3.ogg has a proper
  // path yet is not in the manifest, and a loop of 1 is a number where a true or false is wanted.
  const Case cases[] = {
      {"parent folder", [](Value& c) { c["assets"]["op2"]["path"] = "assets/audio/../../etc/op2.ogg"; }, "asset op2: path"},
      {"absolute", [](Value& c) { c["assets"]["op2"]["path"] = "/assets/audio/op2.ogg"; }, "asset op2: path"},
      {"not ogg", [](Value& c) { c["assets"]["op2"]["path"] = "assets/audio/op2.wav"; }, "asset op2: path"},
      {"outside audio", [](Value& c) { c["assets"]["op2"]["path"] = "assets/images/op2.ogg"; }, "asset op2: path"},
      {"not generated", [](Value& c) { c["assets"]["op2"]["path"] = "assets/audio/op3.ogg"; }, "not made by the sound generator"},
      {"dangling alias", [](Value& c) { c["aliases"]["boom"] = "no_such_asset"; }, "alias boom"},
      {"chained alias",
       [](Value& c) {
         // Here b is a valid alias of op2, and a is refused because it names another alias instead
         // of an asset.
         c["aliases"]["a"] = "b";
         c["aliases"]["b"] = "op2";
       },
       "alias a"},
      {"missing name", [](Value& c) { c["assets"].erase("woman5_2"); }, "\"woman5_2\""},
      {"missing node", [](Value& c) { c["nodes"].erase("A018-B00304"); }, "A018-B00304"},
      {"missing event", [](Value& c) { c["global_events"].erase("1011"); }, "event 1011"},
      {"missing spawn", [](Value& c) { c["actor_spawn_sounds"].erase("199"); }, "actor 199"},
      {"bad node key", [](Value& c) { c["nodes"]["A18-B304"] = c["nodes"]["A018-B00304"]; }, "A18-B304"},
      {"node sound", [](Value& c) { c["nodes"]["A018-B00304"]["sound"] = "nope"; }, "node A018-B00304: sound"},
      {"node volume", [](Value& c) { c["nodes"]["A018-B00304"]["volume"] = -0.1; }, "volume"},
      {"node pitch", [](Value& c) { c["nodes"]["A018-B00304"]["pitch"] = 5; }, "pitch"},
      {"node distance", [](Value& c) { c["nodes"]["A018-B00304"]["distance"] = "far"; }, "distance"},
      {"node loop", [](Value& c) { c["nodes"]["A018-B00304"]["loop"] = 1; }, "loop"},
      {"event sound", [](Value& c) { c["global_events"]["2001"][0]["sound"] = "nope"; }, "event 2001: sound"},
      {"empty event", [](Value& c) { c["global_events"]["2001"] = Value::array(); }, "event 2001"},
      {"spawn key", [](Value& c) { c["actor_spawn_sounds"]["80"] = Value::array({"A000-B00000"}); }, "actor 80"},
      {"no assets", [](Value& c) { c.erase("assets"); }, "\"assets\""},
      {"no events", [](Value& c) { c["global_events"] = Value::array(); }, "\"global_events\""},
  };
  for (const Case& c : cases) {
    // Read anew for each case, so that the damage of one cannot hide or cause the fault of the
    // next.
    Value contract = shipped_contract();
    c.damage(contract);
    const auto faults = AudioContractCheck::check(contract, &made);
    EXPECT_TRUE(mentions(faults, c.fault)) << c.what << ": " << (faults.empty() ? "no fault" : faults.front());
  }
  // A contract that is not an object at all must give a fault too. No manifest is passed in this
  // call.
  EXPECT_FALSE(AudioContractCheck::check(Value::array()).empty());
}

// A missing or damaged contract stops the start-up, naming the file.
TEST(AudioContractCheck, MissingOrDamagedFileStopsStartUp) {
  // Different stages of failure: "[1, 2]" parses but is not an object, while the cut-off text does
  // not parse.
  for (const char* text : {"", "[1, 2]", "{\"assets\": "}) {
    test::TempDir dir;
    // All other data files are copied unchanged, so the contract is the only thing that can stop
    // the load.
    for (const auto& entry : fs::directory_iterator(test::data_dir()))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    if (*text) {
      // The stream is a temporary, closed at the end of this statement, so the whole text is on
      // disk before load_data reads it.
      std::ofstream(dir.path() / AudioContract::FILE, std::ios::trunc) << text;
    } else {
      fs::remove(dir.path() / AudioContract::FILE);
    }
    LocalFiles files(dir.str(), dir.str());
    DataTables tables;
    std::string error;
    EXPECT_FALSE(RuntimeState::load_data(files, tables, &error)) << text;
    // The name must be in the log line kept by the tables, which is separate from the error string
    // passed to load_data.
    EXPECT_NE(tables.load_error().log_line.find(AudioContract::FILE), std::string::npos) << tables.load_error().log_line;
    std::string why;
    // After the failed load, asking the tables for the contract must give null and a reason with
    // the file's name, not a partly read contract.
    EXPECT_EQ(AudioContract::of(tables, &why), nullptr);
    EXPECT_NE(why.find(AudioContract::FILE), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace tovel

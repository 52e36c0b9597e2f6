/*
 * Runs the sound generator as a separate program and judges its output by decoding it and
 * measuring the samples. One test measures the sounds already built into the assets, one renders a
 * manifest of its own twice to compare bytes, and one makes sure that bad manifests give a failing
 * exit code. The measuring is shared, with limits for loudness, silence and loop joins chosen by
 * the tests.
 */
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/BuildInfo.hpp"
#include "base/Json.hpp"
#include "platform/AudioDevice.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

namespace fs = std::filesystem;

fs::path tool() { return fs::path(TOVEL_TEST_BINARY_DIR) / "tools" / "soundgen" / "tovel_soundgen"; }
fs::path manifest_path() { return fs::path(build_info::SOURCE_DIR) / "tools" / "soundgen" / "manifest.json"; }

// Goes through the shell, with quotes so that a path with spaces stays one argument. Error output
// is discarded, since some runs are meant to fail. Returns the tool's exit code, or -1 if it did
// not exit normally.
int run_tool(const fs::path& manifest, const fs::path& out) {
  std::string cmd = "'" + tool().string() + "' '" + manifest.string() + "' '" + out.string() + "' 2>/dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct Shape {
  double peak = 0.0;
  double rms = 0.0;
  double seam = 0.0;      // jump from the last sample back to the first
  double typical = 0.0;   // 99th percentile of jumps between neighbours
};

// Needs at least one sample, because the seam reads the first and the last. Sounds are measured in
// one pass, and only the jumps between neighbours are stored.
Shape shape_of(const AudioStream& s) {
  Shape out;
  std::vector<double> jumps;
  double sum = 0.0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    // Scales to a range of about -1 to 1, so a sample of 16384 counts as 0.5 and the limits in the
    // tests are fractions of full scale.
    double v = s.samples[i] / 32768.0;
    out.peak = std::max(out.peak, std::abs(v));
    sum += v * v;
    if (i > 0) jumps.push_back(std::abs(v - s.samples[i - 1] / 32768.0));
  }
  out.rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(1, s.samples.size())));
  out.seam = std::abs(s.samples.back() / 32768.0 - s.samples.front() / 32768.0);
  if (!jumps.empty()) {
    // Only the 99th percentile is needed, not the whole order (music is long).
    auto at = jumps.begin() + static_cast<long>(jumps.size() * 99 / 100);
    // Puts the wanted value in its place without sorting the rest. The index is rounded down and
    // stays within the list: 200 jumps give 198, a single jump gives 0.
    std::nth_element(jumps.begin(), at, jumps.end());
    out.typical = *at;
  }
  return out;
}

// Every sound of the shipped manifest is in the build's assets, plays as a
// stream, stays clear of clipping and is not silent; loops close smoothly.
TEST(Soundgen, ShippedSoundsAreBuiltCleanAndAudible) {
  auto manifest = json::parse(test::read_file(manifest_path()));
  ASSERT_TRUE(manifest && manifest->is_object());
  const Value& sounds = get_array(*manifest, "sounds");
  ASSERT_FALSE(sounds.empty());
  for (const Value& entry : sounds) {
    std::string name = get_text(entry, "name");
    std::string error;
    auto stream = decode_ogg_file((test::assets_dir() / "audio" / (name + ".ogg")).string(), name, &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->channels, 1) << name;
    EXPECT_EQ(stream->rate, 44100) << name;
    Shape sh = shape_of(*stream);
    EXPECT_LT(sh.peak, 0.95) << name;
    EXPECT_GT(sh.rms, 0.01) << name;
    std::string kind = get_text(entry, "kind");
    // Only these kinds are held to a smooth join; for the others the end need not meet the start.
    if (kind == "music" || kind == "ambience") {
      // The join may jump twice as far as the sound's own large steps, plus a small allowance for
      // very quiet sounds. A typical step of 0.02 permits 0.041.
      EXPECT_LE(sh.seam, sh.typical * 2 + 1e-3) << name << " loop seam";
    }
  }
}

TEST(Soundgen, EveryKindRendersTheSameBytesTwice) {
  test::TempDir dir;
  const fs::path manifest = dir.path() / "kinds.json";
  // The unnamed stream closes at the end of this statement, so the manifest is completely written
  // before the tool reads it.
  std::ofstream(manifest) << R"({"sounds": [
    {"name": "c", "kind": "click"},
    {"name": "k", "kind": "coin"},
    {"name": "h", "kind": "hit"},
    {"name": "b", "kind": "chime", "params": {"length": 0.6}},
    {"name": "sea", "kind": "ambience", "params": {"style": "sea", "length": 3}},
    {"name": "wind", "kind": "ambience", "params": {"style": "wind", "length": 3}},
    {"name": "fire", "kind": "ambience", "params": {"style": "fire", "length": 3}},
    {"name": "night", "kind": "ambience", "params": {"style": "night", "length": 3}},
    {"name": "tune", "kind": "music", "seed": 5, "params": {"bars": 4, "scale": "minor", "tempo": 140}},
    {"name": "cry", "kind": "voice", "params": {"freq": 250}},
    {"name": "swish", "kind": "sweep", "params": {"from": 3000, "to": 800}},
    {"name": "paws", "kind": "ambience", "params": {"style": "patter", "length": 2}},
    {"name": "breath", "kind": "ambience", "params": {"style": "breath", "length": 3}}
  ]})";
  // Two separate processes writing to separate folders, so the equality below cannot come from
  // shared state or from reusing the first output.
  ASSERT_EQ(run_tool(manifest, dir.path() / "one"), 0);
  ASSERT_EQ(run_tool(manifest, dir.path() / "two"), 0);
  for (const char* name : {"c", "k", "h", "b", "sea", "wind", "fire", "night", "tune", "cry", "swish", "paws", "breath"}) {
    std::string file = std::string(name) + ".ogg";
    std::string one = test::read_file(dir.path() / "one" / file);
    ASSERT_FALSE(one.empty()) << name;
    EXPECT_EQ(one, test::read_file(dir.path() / "two" / file)) << name;
    std::string error;
    auto stream = decode_ogg(one, name, &error);
    ASSERT_NE(stream, nullptr) << error;
    Shape sh = shape_of(*stream);
    EXPECT_LT(sh.peak, 0.95) << name;
    // Half the limit used for the shipped sounds, as these are only samples of each kind.
    EXPECT_GT(sh.rms, 0.005) << name;
  }
  // Four bars at 140 beats a minute, exactly, so the loop keeps time.
  auto tune = decode_ogg(test::read_file(dir.path() / "one" / "tune.ogg"), "tune");
  ASSERT_NE(tune, nullptr);
  // Four bars of four beats at 60/140 seconds each come to about 6.857 seconds, with a tolerance
  // of one millisecond.
  EXPECT_NEAR(tune->duration(), 4 * 4 * 60.0 / 140.0, 1e-3);
  // No partial file may remain beside the finished sound after a successful run.
  EXPECT_FALSE(fs::exists(dir.path() / "one" / "tune.ogg.part"));
}

TEST(Soundgen, BadManifestsStopTheBuild) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{"},
      {"unknown kind", R"({"sounds":[{"name":"x","kind":"kazoo"}]})"},
      {"unknown style", R"({"sounds":[{"name":"x","kind":"ambience","params":{"style":"rain"}}]})"},
      {"name leaving the folder", R"({"sounds":[{"name":"../x","kind":"click"}]})"},
      {"name twice", R"({"sounds":[{"name":"x","kind":"click"},{"name":"x","kind":"coin"}]})"},
      {"no length", R"({"sounds":[{"name":"x","kind":"click","params":{"length":0}}]})"},
  };
  for (const auto& [what, text] : cases) {
    // A new folder for each case, so that no file from an earlier one can affect the check.
    test::TempDir dir;
    std::ofstream(dir.path() / "m.json") << text;
    EXPECT_NE(run_tool(dir.path() / "m.json", dir.path() / "out"), 0) << what;
    // From the out folder, the name ../x would lead to exactly this place, one level up.
    EXPECT_FALSE(fs::exists(dir.path() / "x.ogg")) << what;
  }
}

}  // namespace
}  // namespace tovel

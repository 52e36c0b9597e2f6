// soundgen MANIFEST OUT_DIR: synthesises every sound of the manifest into
// OUT_DIR/<name>.ogg. Same manifest, same bytes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Synth.hpp"
#include "base/Json.hpp"

namespace {

// Returns 1 so that main can print the message and leave with a failing exit status in one
// statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "soundgen: %s\n", message.c_str());
  return 1;
}

// The name becomes a file name under OUT_DIR, so dots, slashes and spaces are refused; 64
// characters pass, 65 do not.
bool valid_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // The cast matters because isalnum is undefined for negative values, which a plain char may hold
  // for non-ASCII bytes.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: soundgen MANIFEST OUT_DIR");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot open ") + argv[1]);
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto manifest = tovel::json::parse(text.str(), &error);
  if (!manifest || !manifest->is_object()) return fail(std::string(argv[1]) + ": not a JSON object " + error);
  const tovel::Value& sounds = tovel::get_array(*manifest, "sounds");
  double quality = tovel::get_real(*manifest, "quality", 0.4);

  std::filesystem::path out_dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) return fail("cannot create " + out_dir.string() + ": " + ec.message());

  // The whole list is checked before any sound is rendered, so a bad or repeated name stops the
  // run with no audio written.
  std::set<std::string> seen;
  std::vector<soundgen::Sound> list;
  for (const tovel::Value& entry : sounds) {
    soundgen::Sound s;
    s.name = tovel::get_text(entry, "name");
    s.kind = tovel::get_text(entry, "kind");
    s.params = tovel::get_object(entry, "params");
    if (!valid_name(s.name)) return fail("bad sound name \"" + s.name + "\"");
    // Two entries with one name would share a target and a .part file, and two workers could write
    // them at once.
    if (!seen.insert(s.name).second) return fail("sound " + s.name + " is listed twice");
    // Without a seed in the manifest the name supplies one, so renaming such a sound also changes
    // its seed.
    s.seed = static_cast<uint64_t>(tovel::get_int(entry, "seed", soundgen::name_hash(s.name)));
    list.push_back(std::move(s));
  }

  // Each sound is made alone from its own numbers, so a few workers share
  // the list and the bytes stay the same.
  std::vector<std::string> errors(list.size());
  // Each fetch-and-increment hands out an index once, so a worker alone writes errors[i]; that
  // vector is sized beforehand and needs no lock.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < list.size(); i = next++) {
      const soundgen::Sound& s = list[i];
      std::string why;
      std::vector<float> samples = soundgen::render(s, &why);
      if (samples.empty()) {
        errors[i] = s.name + ": " + why;
        continue;
      }
      std::string bytes = soundgen::encode_ogg(samples, soundgen::RATE, soundgen::name_hash(s.name), quality, &why);
      if (bytes.empty()) {
        errors[i] = s.name + ": " + why;
        continue;
      }
      // Written aside and renamed, so an interrupted build leaves no half file.
      std::filesystem::path target = out_dir / (s.name + ".ogg");
      std::filesystem::path partial = out_dir / (s.name + ".ogg.part");
      {
        // The inner block closes the stream before the rename below.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
          errors[i] = "cannot write " + partial.string();
          continue;
        }
      }
      std::error_code rename_error;
      std::filesystem::rename(partial, target, rename_error);
      if (rename_error) errors[i] = "cannot write " + target.string() + ": " + rename_error.message();
    }
  };
  // hardware_concurrency may return 0, which the clamp raises to 1. With 8 cores count is 4: three
  // threads plus the main one.
  const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<std::thread> workers;
  for (size_t i = 1; i < count; ++i) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  // Read only after the joins. The first failure in manifest order is reported, whichever worker
  // finished first, and the other sounds have still been attempted.
  for (const std::string& e : errors)
    if (!e.empty()) return fail(e);
  return 0;
}

#pragma once
// What every sound is: the audio contract (data/audio_contract.json) read
// into plain rows, the notices' sound lists, the check the shipped file must
// pass, and the names the game plays. The game names sounds only by asset
// name, node key or event id; files, gains, pitches and reach live here.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Value.hpp"

namespace tovel {

class DataTables;
class Files;
namespace DataCheck {
class Registry;
}

struct AudioNode {
  std::string sound;
  double volume = 1.0;
  double pitch = 1.0;
  double distance = 0.0;  // reach in canvas pixels; 0 or less: no fall-off
  bool loop = false;
};

struct AudioEventRow {
  std::string sound;
  double volume = 1.0;
  double pitch = 1.0;
};

struct AudioContract {
  static constexpr const char* FILE = "audio_contract.json";
  static constexpr const char* ASSET_PREFIX = "assets/audio/";

  std::map<std::string, std::string> aliases;
  std::map<std::string, std::string> assets;  // asset name -> path under the resource root
  std::map<std::string, AudioNode> nodes;
  std::map<int64_t, std::vector<AudioEventRow>> events;
  std::map<int64_t, std::vector<std::string>> spawn_sounds;  // visual actor -> node keys
  std::map<int64_t, std::vector<int64_t>> notice_audio;      // notice id -> global events

  // One step of aliasing, never chained.
  std::string resolve(const std::string& name) const;
  // The asset's path, "" when the name has no row.
  std::string path_of(const std::string& name) const;
  const AudioNode* node(const std::string& key) const;

  // Reads the two parsed files; rows that cannot be read are skipped, so a
  // damaged row plays nothing instead of something wrong.
  static AudioContract from(const Value& audio, const Value& notices);
  // From the two files as the game data loaded them at start-up; null with
  // `error` naming the file when the audio contract was not loaded.
  static std::shared_ptr<const AudioContract> of(const DataTables& data, std::string* error);
};

namespace AudioContractCheck {

// Node keys look like "A018-B00304".
bool valid_node_key(const std::string& key);
// A path the game may open: relative, under assets/audio/, an .ogg file,
// no "..", no backslashes.
bool safe_asset_path(const std::string& path);

// Every name, node and event the game plays.
extern const std::vector<std::string> PLAYED_ASSETS;
extern const std::vector<std::string> PLAYED_NODES;
extern const std::vector<int64_t> PLAYED_EVENTS;
extern const std::vector<int64_t> SPAWN_ACTORS;

// The contract's problems, one text each. `made` lists the file paths the
// sound generator writes (relative to the resource root); when given, every
// asset path must be among them.
std::vector<std::string> check(const Value& audio, const std::set<std::string>* made = nullptr);
// Adds the contract to the start-up data check.
void add_needs(DataCheck::Registry& registry, Files& files);

}  // namespace AudioContractCheck

}  // namespace tovel

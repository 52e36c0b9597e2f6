/*
 * Turns the audio contract's JSON into lookup tables for playback, and separately lists what is
 * wrong with that JSON. AudioContract::from is lenient: it skips malformed entries and fills in
 * defaults, so playback gets whatever is usable. AudioContractCheck::check reads the same raw JSON
 * strictly and reports each problem as text, including sounds named in the PLAYED lists that the
 * contract does not provide. Both share the path and key rules, and add_needs hooks the strict
 * side into the data check.
 */
#include "model/AudioContract.hpp"

#include <cmath>
#include <optional>

#include "base/Json.hpp"
#include "base/NumberText.hpp"
#include "model/DataCheck.hpp"
#include "model/DataTables.hpp"
#include "model/Messages.hpp"
#include "platform/Files.hpp"

namespace tovel {

namespace {

// An id written as a JSON integer or as whole decimal text.
std::optional<int64_t> id_of(const Value& v) {
  if (is_whole(v)) return as_int(v);
  if (is_text(v)) return parse_int_strict(v.get_ref<const std::string&>());
  return std::nullopt;
}

double finite(const Value& row, const char* key, double def) {
  // A missing, non-numeric or infinite value falls back to the default, so one bad field does not
  // cost the whole row.
  const Value& v = get(row, key);
  if (!is_number(v)) return def;
  double d = as_real(v, def);
  return std::isfinite(d) ? d : def;
}

}  // namespace

// Follows a single step: if a leads to b and b to c, asking for a gives b. A name without an alias
// is returned unchanged.
std::string AudioContract::resolve(const std::string& name) const {
  auto it = aliases.find(name);
  return it == aliases.end() ? name : it->second;
}

std::string AudioContract::path_of(const std::string& name) const {
  auto it = assets.find(resolve(name));
  // An empty string means the name is no known asset, either because it was absent or because
  // from() rejected its path.
  return it == assets.end() ? "" : it->second;
}

// The pointer leads into this contract's own map, so it must not be kept longer than the contract.
const AudioNode* AudioContract::node(const std::string& key) const {
  auto it = nodes.find(key);
  return it == nodes.end() ? nullptr : &it->second;
}

AudioContract AudioContract::from(const Value& audio, const Value& notices) {
  AudioContract c;
  for (const auto& [name, target] : get_object(audio, "aliases").items())
    if (is_text(target)) c.aliases[name] = as_text(target);
  for (const auto& [name, row] : get_object(audio, "assets").items()) {
    std::string path = get_text(row, "path");
    // A path that could leave the audio folder is never opened.
    if (AudioContractCheck::safe_asset_path(path)) c.assets[name] = path;
  }
  for (const auto& [key, row] : get_object(audio, "nodes").items()) {
    if (!row.is_object() || !AudioContractCheck::valid_node_key(key)) continue;
    AudioNode n;
    n.sound = get_text(row, "sound");
    n.volume = finite(row, "volume", 1.0);
    n.pitch = finite(row, "pitch", 1.0);
    n.distance = finite(row, "distance", 0.0);
    n.loop = get_bool(row, "loop", false);
    c.nodes[key] = n;
  }
  for (const auto& [key, rows] : get_object(audio, "global_events").items()) {
    auto id = parse_int_strict(key);
    if (!id || !rows.is_array()) continue;
    // The list is created before its rows are read, so an event whose rows are all unusable still
    // exists, but empty.
    std::vector<AudioEventRow>& out = c.events[*id];
    for (const Value& row : rows) {
      if (!row.is_object()) continue;
      out.push_back({get_text(row, "sound"), finite(row, "volume", 1.0), finite(row, "pitch", 1.0)});
    }
  }
  for (const auto& [key, list] : get_object(audio, "actor_spawn_sounds").items()) {
    auto id = parse_int_strict(key);
    if (!id || !list.is_array()) continue;
    // Here the list appears only with the first text key, so an actor without one has no entry at
    // all.
    for (const Value& k : list)
      if (is_text(k)) c.spawn_sounds[*id].push_back(as_text(k));
  }
  for (const auto& [key, entry] : get_object(notices, "entries").items()) {
    auto id = parse_int_strict(key);
    if (!id) continue;
    // As with events, a notice with no usable audio still gets an empty list.
    std::vector<int64_t>& out = c.notice_audio[*id];
    // Elements that are not whole numbers are skipped, never guessed at.
    for (const Value& e : get_array(entry, "audio"))
      if (auto event = id_of(e)) out.push_back(*event);
  }
  return c;
}

std::shared_ptr<const AudioContract> AudioContract::of(const DataTables& data, std::string* error) {
  // Callers must handle a null result; the reason is written only when they pass somewhere to put
  // it.
  if (!data.has_file(FILE)) {
    if (error) *error = std::string(FILE) + ": not loaded";
    return nullptr;
  }
  // The tables keep the notification contract's entries.
  return std::make_shared<const AudioContract>(from(data.file(FILE), Value{{"entries", data.notifications()}}));
}

namespace AudioContractCheck {

// Names the game asks for directly, which check() requires to resolve. A sound newly played by
// name belongs here, or its absence goes unreported. The loops add ost_1 to ost_20 and two takes
// of each voice, such as man1_1 and man1_2.
const std::vector<std::string> PLAYED_ASSETS = [] {
  std::vector<std::string> names = {"op2", "huan_jiang", "boss_1", "ost_traning", "sea", "night1", "fire",
                                    "hehceng2", "button3", "cutter", "Cursor1", "tianfu_1", "open_door",
                                    "close_door", "jumu", "zhuangxiu", "002-System02", "card", "btn_1", "step"};
  for (int i = 1; i <= 20; ++i) names.push_back("ost_" + std::to_string(i));
  for (const char* voice : {"man1", "man2", "man3", "woman1", "woman2", "woman3", "woman4", "woman5"})
    for (int i = 1; i <= 2; ++i) names.push_back(std::string(voice) + "_" + std::to_string(i));
  return names;
}();

// Unlike the asset names, these keys are looked up exactly, with no alias step.
const std::vector<std::string> PLAYED_NODES = {
    "A018-B00304", "A077-B00117", "A018-B00920", "A018-B00918", "A184-B00031", "A184-B00025", "A009-B00007",
    "A009-B00009", "A009-B00011", "A067-B00006", "A067-B00023", "A066-B00002", "A035-B00114", "A035-B00135",
    "A035-B00232", "A081-B00003", "A008-B00006", "A068-B00014", "A068-B00073", "A018-B01141", "A018-B01143",
    "A018-B01145", "A018-B01147", "A018-B01246", "A018-B01247", "A018-B01263", "A018-B00709",
    // the floor hazards' landings and the illusions' attacks
    "A108-B00002", "A109-B00002", "A123-B00001", "A128-B00001", "A131-B00001", "A134-B00001", "A136-B00001",
    "A138-B00001", "A141-B00001"};

// check() looks these up as decimal text, so 1011 needs the key "1011" written just so.
const std::vector<int64_t> PLAYED_EVENTS = {1011, 2000, 2001, 2002, 2003, 2004, 2005, 2007, 2008, 1,    2,
                                            3,    4,    5,    6,    7,    1000, 1002, 1003, 1005, 1012};

// Each of these actors needs a non-empty spawn list.
const std::vector<int64_t> SPAWN_ACTORS = {80, 106, 108, 199};

bool valid_node_key(const std::string& key) {
  // The length test comes first, so the fixed positions read here and in the loop exist.
  // A018-B00304 fits: three digits after the A and five after the B.
  if (key.size() != 11 || key[0] != 'A' || key[4] != '-' || key[5] != 'B') return false;
  for (size_t i : {1, 2, 3, 6, 7, 8, 9, 10})
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

bool safe_asset_path(const std::string& path) {
  const std::string prefix = AudioContract::ASSET_PREFIX;
  // The length rule demands at least one character between the prefix and the extension, so the
  // prefix followed by just ".ogg" is refused.
  if (path.size() <= prefix.size() + 4 || path.compare(0, prefix.size(), prefix) != 0) return false;
  if (path.compare(path.size() - 4, 4, ".ogg") != 0) return false;
  // Two dots are refused anywhere, so even a harmless name like "a..b.ogg" fails. Backslashes go
  // too, as Windows reads them as separators.
  if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos) return false;
  // A NUL would end the name early for C file calls, so the file opened would not be the one whose
  // ending was tested.
  if (path.find("//") != std::string::npos || path.find('\0') != std::string::npos) return false;
  return true;
}

// Collects problems instead of stopping at the first, so one run shows them all; only a root that
// is no object ends it early. An empty result means no fault was found. A null `made` skips the
// comparison with the generated files.
std::vector<std::string> check(const Value& audio, const std::set<std::string>* made) {
  std::vector<std::string> out;
  if (!audio.is_object()) return {"the audio contract is not a JSON object"};
  const Value& assets = get(audio, "assets");
  const Value& aliases = get(audio, "aliases");
  const Value& nodes = get(audio, "nodes");
  const Value& events = get(audio, "global_events");
  const Value& spawns = get(audio, "actor_spawn_sounds");
  if (!assets.is_object()) out.push_back("\"assets\" must be an object");
  if (!events.is_object()) out.push_back("\"global_events\" must be an object");
  // Aliases, nodes and spawn sounds may be left out, which reads as null, but a value of the wrong
  // type is a fault. Assets and events have no such allowance.
  if (!aliases.is_null() && !aliases.is_object()) out.push_back("\"aliases\" must be an object");
  if (!nodes.is_null() && !nodes.is_object()) out.push_back("\"nodes\" must be an object");
  if (!spawns.is_null() && !spawns.is_object()) out.push_back("\"actor_spawn_sounds\" must be an object");

  for (const auto& [name, row] : get_object(audio, "assets").items()) {
    std::string path = get_text(row, "path");
    if (!safe_asset_path(path)) {
      out.push_back("asset " + name + ": path \"" + path + "\" is not a relative .ogg file under assets/audio/");
    } else if (made && !made->count(path)) {
      out.push_back("asset " + name + ": " + path + " is not made by the sound generator");
    }
  }
  for (const auto& [name, target] : get_object(audio, "aliases").items()) {
    std::string to = as_text(target);
    // The target has to be an asset itself. An alias of an alias is reported, because resolve()
    // would stop at the middle name.
    if (!is_text(target) || !has(assets, to)) {
      out.push_back("alias " + name + ": \"" + to + "\" is not an asset (aliases take one step)");
    }
  }
  // Mirrors resolve() on the raw JSON: one alias step, and an alias that is not text is ignored,
  // just as from() drops it.
  auto resolves = [&](const std::string& sound) {
    const Value* alias = find(aliases, sound);
    return has(assets, alias && is_text(*alias) ? as_text(*alias) : sound);
  };
  for (const auto& [key, row] : get_object(audio, "nodes").items()) {
    const std::string at = "node " + key + ": ";
    if (!valid_node_key(key)) out.push_back(at + "the key is not A###-B#####");
    if (!row.is_object()) {
      out.push_back(at + "not an object");
      // The field checks below would only repeat the same fault for a row that is no object.
      continue;
    }
    if (!resolves(get_text(row, "sound"))) out.push_back(at + "sound \"" + get_text(row, "sound") + "\" is no asset");
    const Value& volume = get(row, "volume");
    const Value& pitch = get(row, "pitch");
    // The comparison is negated so that NaN fails as well. A missing volume is a fault here,
    // although from() would quietly use 1.0.
    if (!is_number(volume) || !(as_real(volume) >= 0) || !std::isfinite(as_real(volume)))
      out.push_back(at + "volume must be a number of at least 0");
    if (!is_number(pitch) || !(as_real(pitch) >= 0.1 && as_real(pitch) <= 4.0))
      out.push_back(at + "pitch must be between 0.1 and 4");
    if (!is_number(get(row, "distance")) || !std::isfinite(as_real(get(row, "distance"))))
      out.push_back(at + "distance must be a number");
    if (!get(row, "loop").is_boolean()) out.push_back(at + "loop must be true or false");
  }
  for (const auto& [key, rows] : get_object(audio, "global_events").items()) {
    const std::string at = "event " + key + ": ";
    if (!parse_int_strict(key)) out.push_back(at + "the key is not a whole number");
    // from() accepts an empty event list, but here it is reported, since such an event would play
    // nothing.
    if (!rows.is_array() || rows.empty()) {
      out.push_back(at + "must list at least one sound");
      continue;
    }
    for (const Value& row : rows) {
      if (!resolves(get_text(row, "sound"))) out.push_back(at + "sound \"" + get_text(row, "sound") + "\" is no asset");
      if (!is_number(get(row, "volume")) || !(as_real(get(row, "volume")) >= 0))
        out.push_back(at + "volume must be a number of at least 0");
      if (!is_number(get(row, "pitch")) || !(as_real(get(row, "pitch")) >= 0.1 && as_real(get(row, "pitch")) <= 4.0))
        out.push_back(at + "pitch must be between 0.1 and 4");
    }
  }
  for (const auto& [key, list] : get_object(audio, "actor_spawn_sounds").items()) {
    const std::string at = "spawn sounds of actor " + key + ": ";
    if (!parse_int_strict(key)) out.push_back(at + "the key is not a whole number");
    if (!list.is_array()) {
      out.push_back(at + "must be a list of node keys");
      continue;
    }
    // Spawn lists hold node keys, not sound names, so they are looked up among the nodes without
    // aliases.
    for (const Value& k : list)
      if (!is_text(k) || !has(nodes, as_text(k))) out.push_back(at + "\"" + as_text(k) + "\" is no node");
  }

  for (const std::string& name : PLAYED_ASSETS)
    if (!resolves(name)) out.push_back("the game plays \"" + name + "\", which is no asset");
  for (const std::string& key : PLAYED_NODES)
    if (!has(nodes, key)) out.push_back("the game plays node " + key + ", which is missing");
  for (int64_t id : PLAYED_EVENTS)
    if (!has(events, std::to_string(id))) out.push_back("the game plays event " + std::to_string(id) + ", which is missing");
  // Only emptiness is tested, as the entries themselves were checked above.
  for (int64_t id : SPAWN_ACTORS)
    if (get_array(spawns, std::to_string(id)).empty())
      out.push_back("actor " + std::to_string(id) + " has no spawn sound");
  return out;
}

void add_needs(DataCheck::Registry& registry, Files& files) {
  registry.require_file(AudioContract::FILE);
  // The file is read once, at registration, and not again when the check runs, so a later change
  // on disk is not seen.
  auto parsed = read_json_file(files, files.data_path(AudioContract::FILE), JsonShape::OBJECT);
  Value audio = parsed ? std::move(*parsed) : Value();
  // The JSON is captured by value because the check runs after this function has returned and its
  // local is gone.
  registry.add_check("audio contract", [audio](const DataTables&, DataCheck::Faults& out) {
    if (audio.is_null()) return;  // already a fault of the file check
    for (std::string& problem : check(audio)) out.push_back({AudioContract::FILE, problem});
  });
}

}  // namespace AudioContractCheck

}  // namespace tovel

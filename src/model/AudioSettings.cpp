/*
 * Fills the player's settings record and turns each change of it into a commit. Every call that
 * takes the model completes the record first, so the code after it can count on the defaults being
 * there. A change then checks its key, takes a snapshot, writes, and hands the snapshot to commit;
 * a refused key leaves through fail with no setting changed beyond those defaults.
 */
#include "model/AudioSettings.hpp"

#include <algorithm>
#include <cmath>

#include "model/RuntimeState.hpp"

namespace tovel::AudioSettings {

namespace {

template <size_t N>
bool listed(const std::array<const char*, N>& keys, const std::string& key) {
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// A stored volume back in range: a hand-edited or older record may hold
// anything, and the buses must never see a level outside 0..1.
double level(const Value& settings, const char* key) {
  const Value& v = get(settings, key);
  if (!is_number(v)) return 1.0;
  double d = as_real(v, 1.0);
  return std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 1.0;
}

}  // namespace

void complete(Value& settings) {
  if (!settings.is_object()) settings = Value::object();
  if (!has(settings, "audio")) settings["audio"] = true;
  for (const char* key : VOLUMES) {
    if (!has(settings, key)) settings[key] = 1.0;
  }
  // Overwritten at each completion, so a stored ambient level never lasts. With a stored
  // music_volume of 3.0 this becomes 1.0, while music_volume itself keeps 3.0 and is clamped only
  // when read.
  settings["ambient_volume"] = level(settings, "music_volume");
  for (const char* key : SWITCHES) {
    if (!has(settings, key)) settings[key] = true;
  }
}

void initialize(RuntimeState& m) { complete(m.settings); }

double volume(RuntimeState& m, const std::string& key) {
  initialize(m);
  if (key == "ambient_volume") return level(m.settings, "music_volume");
  return level(m.settings, key.c_str());
}

bool change_volume(RuntimeState& m, const std::string& key, double amount) {
  initialize(m);
  // The amount is tested before the rounding because std::clamp would let a NaN through.
  // "ambient_volume" is not in VOLUMES, so it cannot be set directly.
  if (!listed(VOLUMES, key) || !std::isfinite(amount)) return m.fail(UNKNOWN_VOLUME);
  // Whole hundredths, so 0.1 - 0.25 lands on 0 and not on a float crumb.
  double stored = std::clamp(std::round(amount * 100.0) / 100.0, 0.0, 1.0);
  Value before = m.snapshot();
  m.settings[key] = stored;
  if (key == "music_volume") m.settings["ambient_volume"] = stored;
  return m.commit(std::move(before), "audio_volume", {{"channel", key}, {"volume", stored}});
}

bool toggle(RuntimeState& m, const std::string& key) {
  initialize(m);
  if (!listed(SWITCHES, key)) return m.fail(UNKNOWN_SWITCH);
  bool enabled = !get_bool(m.settings, key, true);
  Value before = m.snapshot();
  m.settings[key] = enabled;
  return m.commit(std::move(before), "display_switch", {{"key", key}, {"enabled", enabled}});
}

}  // namespace tovel::AudioSettings

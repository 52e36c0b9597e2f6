#include "model/AudioSettings.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::AudioSettings {

void complete(Value& settings) {
  if (!settings.is_object()) settings = Value::object();
  if (!has(settings, "audio")) settings["audio"] = true;
  for (const char* key : {"master_volume", "music_volume", "sfx_volume"}) {
    if (!has(settings, key)) settings[key] = 1.0;
  }
  settings["ambient_volume"] = get_real(settings, "music_volume", 1.0);
  for (const char* key : {"scratches", "damage_numbers"}) {
    if (!has(settings, key)) settings[key] = true;
  }
}

void initialize(RuntimeState& m) { complete(m.settings); }

}  // namespace tovel::AudioSettings

#pragma once
// The player's settings record (the model's `settings`): the sound switch,
// the three volumes and the display switches. The players themselves belong
// to the shell; this is the record's rule half, kept with the model because
// the model completes it at every new game and apply. Changes go through
// commits like every other rule operation.
#include <array>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::AudioSettings {

// The settable volumes, in the order the settings screen lists them.
inline constexpr std::array<const char*, 3> VOLUMES = {"master_volume", "music_volume", "sfx_volume"};
inline constexpr std::array<const char*, 2> SWITCHES = {"scratches", "damage_numbers"};
// Where each category plays, and the key of its volume.
struct Bus {
  const char* category;
  const char* name;
  const char* volume_key;
};
inline constexpr std::array<Bus, 3> BUSES = {{{"music", "MV Music", "music_volume"},
                                              {"sfx", "MV SFX", "sfx_volume"},
                                              {"ambient", "MV Ambience", "ambient_volume"}}};
inline constexpr double VOLUME_STEP = 0.25;  // one "-" or "+" press

inline constexpr const char* UNKNOWN_VOLUME = "声音设置不存在";
inline constexpr const char* UNKNOWN_SWITCH = "表现设置不存在";

// Adds every missing default; ambient follows the music volume.
void initialize(RuntimeState& m);
// The same on a bare record.
void complete(Value& settings);

// The stored volume (1.0 when absent); ambient reads the music volume.
double volume(RuntimeState& m, const std::string& key);
// Sets a volume to `amount` (absolute), rounded to 0.01 and clamped to 0..1;
// commits "audio_volume". Fails with UNKNOWN_VOLUME for a key outside
// VOLUMES or an amount that is not a finite number.
bool change_volume(RuntimeState& m, const std::string& key, double amount);
// Flips a display switch; commits "display_switch". Fails with
// UNKNOWN_SWITCH for a key outside SWITCHES.
bool toggle(RuntimeState& m, const std::string& key);

}  // namespace tovel::AudioSettings

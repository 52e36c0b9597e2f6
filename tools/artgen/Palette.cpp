/*
 * Holds the generator's fixed colours and serves them by name, either as single colours or as
 * four-tone ramps for shading. Everything is built once, on first use, into one static set of
 * tables that the lookups below read, so the references they return stay valid while the program
 * runs.
 */
#include "Palette.hpp"

namespace artgen {

namespace {

// Splits 0xRRGGBB into opaque channels; the casts keep the low eight bits. 0xd9a441 becomes 217,
// 164, 65, the same colour as gold below.
constexpr Rgba hex(uint32_t v) {
  return Rgba{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
}

// Tones run from darkest (0) to lightest (3). Drawing code picks shadows and highlights by that
// index, so a new ramp has to keep the order.
struct RampDef {
  const char* name;
  uint32_t tones[4];
};

// Shadows lean cool and lights warm, so every ramp sits in the same dusk
// light as the tavern.
constexpr RampDef RAMPS[] = {
    {"skin", {0x5a3a2e, 0xa8705a, 0xd6a07c, 0xf0c8a0}},
    {"skin_tan", {0x4a2e22, 0x8c5a3c, 0xb88058, 0xd8a878}},
    {"skin_pale", {0x5a4448, 0xb08a84, 0xe0bea8, 0xf6dcc8}},
    {"steel", {0x2e3038, 0x5e6470, 0x9aa0a8, 0xd4d8dc}},
    {"iron", {0x26262c, 0x44464e, 0x6a6c74, 0x92949a}},
    {"gilt", {0x5a3a14, 0xa0701e, 0xd9a441, 0xf3d98a}},
    {"bronze", {0x4a2a18, 0x8a4e26, 0xb87a3c, 0xdca868}},
    {"leather", {0x3a2418, 0x6b4a33, 0x8a6446, 0xb08a62}},
    {"wood", {0x3e2a1c, 0x6e4c30, 0x9a7248, 0xc49c6a}},
    {"red", {0x4a1a1e, 0x8a2e2c, 0xb8503e, 0xdc8a64}},
    {"wine", {0x3a1420, 0x6a2030, 0x9a3440, 0xc46458}},
    {"blue", {0x1e2440, 0x2e4670, 0x4a72a0, 0x86aacc}},
    {"navy", {0x1a1a30, 0x2a2e50, 0x404a78, 0x6a76a4}},
    {"green", {0x1e2e1e, 0x3a5a30, 0x5e8a44, 0x9ab86a}},
    {"forest", {0x1a261e, 0x2e4434, 0x4a6a48, 0x7a9a6a}},
    {"teal", {0x163034, 0x2a5a5a, 0x45857a, 0x80b8a0}},
    {"purple", {0x2a1a34, 0x4a2e5e, 0x6e4a86, 0xa07ab0}},
    {"plum", {0x3a1a30, 0x6e2e56, 0x9e4a7a, 0xc888a8}},
    {"orange", {0x4a2414, 0x8a4a1e, 0xc47a2e, 0xe8b060}},
    {"straw", {0x5a4418, 0x9a7e2e, 0xccb050, 0xece08e}},
    {"white", {0x5a5460, 0x9a94a0, 0xcfcad0, 0xf4f0ea}},
    {"linen", {0x5a4a3a, 0x9a866a, 0xcdb894, 0xefe2c4}},
    {"black", {0x141418, 0x26262e, 0x3c3c48, 0x5c5c6c}},
    {"grey", {0x3a3a40, 0x6a6a70, 0x9e9ea4, 0xd0d0d4}},
    {"brown", {0x2e1c14, 0x4e3020, 0x74482c, 0x9c6a40}},
    {"blond", {0x5a4418, 0x9a7a2e, 0xccac50, 0xeed890}},
    {"raven", {0x141418, 0x24242e, 0x3a3a4a, 0x585a6e}},
    {"ginger", {0x3e1810, 0x7a3418, 0xb05a26, 0xd8904a}},
    {"bone", {0x4a4438, 0x8a8270, 0xbcb49c, 0xe8e2cc}},
    {"slime", {0x1e3a1e, 0x3a7a36, 0x6cb04a, 0xb4e07a}},
    {"fire", {0x5a1a0e, 0xb0401a, 0xe88a2a, 0xf8d070}},
    {"ice", {0x2a4a6a, 0x4a86b0, 0x8ac4dc, 0xd4f0f4}},
    {"ghost", {0x2a2a40, 0x4a4a6a, 0x7a7a9a, 0xb4b4cc}},
    {"flesh", {0x5a2e34, 0x9a5a5a, 0xc8867a, 0xeab4a0}},
    {"moss_r", {0x26301c, 0x4a5a30, 0x6f7a45, 0x97a06a}},
    {"sand_r", {0x5a4a30, 0x8a7250, 0xb8a070, 0xdcc89a}},
};

// names repeats the ramp keys because the map sorts them, while the vector keeps the order of
// RAMPS.
struct Tables {
  std::map<std::string, Rgba> colours;
  std::map<std::string, Ramp> ramps;
  std::vector<std::string> names;
};

const Tables& tables() {
  static const Tables t = [] {
    Tables out;
    out.colours = {
        {"ink", {43, 29, 20, 255}},          {"umber", {74, 51, 36, 255}},    {"walnut", {107, 74, 51, 255}},
        {"oak", {138, 100, 70, 255}},        {"tan", {168, 130, 92, 255}},    {"sand", {198, 167, 127, 255}},
        {"parchment", {226, 207, 168, 255}}, {"cream", {243, 230, 200, 255}}, {"gold", {217, 164, 65, 255}},
        {"amber", {199, 123, 46, 255}},      {"ember", {156, 74, 42, 255}},   {"moss", {111, 122, 69, 255}},
        {"sage", {151, 160, 106, 255}},      {"slate", {90, 86, 80, 255}},    {"dusk", {58, 52, 64, 255}},
        {"rose", {168, 106, 92, 255}},
    };
    for (const RampDef& d : RAMPS) {
      Ramp r;
      for (int i = 0; i < 4; ++i) {
        r[static_cast<size_t>(i)] = hex(d.tones[i]);
        // Each tone is also reachable as a single colour, such as steel_0 to steel_3, so a ramp's
        // name plus a digit must not match a colour listed above, or it would replace it.
        out.colours[std::string(d.name) + "_" + std::to_string(i)] = r[static_cast<size_t>(i)];
      }
      out.ramps[d.name] = r;
      out.names.push_back(d.name);
    }
    return out;
  }();
  return t;
}

}  // namespace

const std::map<std::string, Rgba>& palette() { return tables().colours; }

// Returns null for an unknown name, for callers that need to notice; ramp() is the forgiving
// variant.
const Ramp* find_ramp(const std::string& name) {
  auto it = tables().ramps.find(name);
  return it == tables().ramps.end() ? nullptr : &it->second;
}

const Ramp& ramp(const std::string& name) {
  const Ramp* r = find_ramp(name);
  // An unknown name is painted in steel rather than failing. The steel row must therefore stay in
  // RAMPS, or at() would throw here.
  return r ? *r : tables().ramps.at("steel");
}

const std::vector<std::string>& ramp_names() { return tables().names; }

// Relies on the ink entry in tables(); at() throws if it is removed.
Rgba ink() { return palette().at("ink"); }

}  // namespace artgen

#pragma once
// Member portraits: layers that stack on one head (long hair at the back,
// the face, the hair, the clothes on top) and whole portraits for teachers
// and fixed characters. All 96 x 96 with the head in the same place.
#include <string>

#include "Pixmap.hpp"

namespace artgen {

inline constexpr int PORTRAIT_SIZE = 96;

bool is_layer_family(const std::string& family);  // clother, hair, face, hair_women
bool draw_layer(const std::string& family, int n, Pixmap& out, std::string& error);
bool draw_portrait(int seed, Pixmap& out, std::string& error);

// The look a whole portrait is dressed in (ramp names and styles as the
// figure rig spells them), so a teacher's portrait matches its figure.
struct PortraitLook {
  const char* skin;
  const char* hair;
  const char* hairstyle;
  const char* gear;
  const char* gear_r;
  const char* gear_r2;
  const char* top;
  const char* trim;
};
bool draw_dressed_portrait(const PortraitLook& look, int seed, Pixmap& out, std::string& error);

}  // namespace artgen

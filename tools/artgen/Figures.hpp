#pragma once
// The cast's figures: one rig (a skeleton with posed limbs) dressed per job
// or teacher role, drawn frame by frame for each clip.
#include <string>

#include "Pixmap.hpp"

namespace artgen {

// Clip names as the frame keys spell them.
inline constexpr const char* JOB_CLIPS[] = {"stand", "attack", "skill", "skill2", "win", "die", "move"};

struct ClipFrame {
  std::string clip;  // one of JOB_CLIPS, or "sleep"
  int index = 0;     // 0-based frame
  int count = 1;     // frames in the clip
  int hit = 0;       // 1-based hit frame (0 = none)
};

inline constexpr int JOB_COUNT = 24;
inline constexpr int TEACHER_LOOKS = 10;
// Warrior frames: 256 x 256, feet at (128, 164).
inline constexpr int HERO_FRAME = 256;
inline constexpr int HERO_FOOT_X = 128, HERO_FOOT_Y = 164;
// Teacher frames: 100 x 100, feet at the bottom centre.
inline constexpr int TEACHER_FRAME = 100;
inline constexpr int ART_SCALE = 3;

struct PortraitLook;
// The teacher role's look for its whole portrait.
PortraitLook teacher_portrait_look(int role);

// False with a message for a job outside 1..24 or an unknown clip.
bool draw_job_frame(int job, const ClipFrame& f, Pixmap& out, std::string& error);
// Teacher roles of any number: looks repeat with variations past the tenth.
bool draw_teacher_frame(int role, const ClipFrame& f, Pixmap& out, std::string& error);

}  // namespace artgen

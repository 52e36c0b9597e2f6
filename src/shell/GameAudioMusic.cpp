// The per-frame half of the audio: which music plays, the record kept
// silently through battles and training, the camp ambience, counted
// footsteps and the battle scene's loops.
#include <algorithm>
#include <cmath>

#include "base/NumberText.hpp"
#include "model/RuntimeState.hpp"
#include "shell/GameAudio.hpp"
#include "shell/audio/AudioSituation.hpp"

namespace tovel {

namespace {

constexpr const char* HERO_STEP = "A018-B00304";
constexpr const char* TEACHER_STEP = "A077-B00117";
constexpr const char* REST_LOOP = "A018-B00920";
constexpr const char* PET_RUN = "A184-B00031";
constexpr const char* PET_IDLE = "A184-B00025";
constexpr const char* HERO_ANIMATION = "2_角色动画配置表_Table";
constexpr const char* TEACHER_ANIMATION = "2_教官动画配置表_Table";
constexpr double HERO_FRAME = 0.06;
constexpr double TEACHER_FRAME = 0.25;
constexpr int MAX_STEPS = 2;  // per figure per update, however long the frame

// Turns an age in seconds into a whole frame index: 0.29 s at 0.06 s per frame gives 4. A quotient
// that is not finite counts as frame 0.
int64_t floor_frame(double seconds, double frame_time) {
  double f = std::floor(seconds / frame_time);
  return std::isfinite(f) ? to_int(f) : 0;
}

// An animation cycle's length in frames and the places in it where a foot lands. The footfalls are
// counted from 1, which is why steps_between adds 1 to its remainder before comparing.
struct Cycle {
  int64_t count = 1;
  std::vector<int64_t> footfalls;
};

// Reads a role's cycle from the table, with the frame count in count_col and the two footfalls in
// columns a and b. The count is held at 1 or more because steps_between takes a remainder by it.
Cycle cycle_of(const RuntimeState& m, const char* table, int64_t role, int64_t count_col, int64_t a, int64_t b) {
  Cycle c;
  c.count = std::max<int64_t>(1, to_int(m.number(table, role, count_col)));
  c.footfalls = {to_int(m.number(table, role, a)), to_int(m.number(table, role, b))};
  return c;
}

// A run or training seen anew: its identity changes when it starts running
// or its clock goes back (a new record or a reload).
bool record_changed(const Value& record, std::string& ref, double& seen_age, const char* sub_key) {
  std::string state = get_text(record, "state");
  double age = get_real(record, "elapsed") + get_real(record, sub_key);
  // The small tolerance keeps a rounding error in the summed age from passing for a clock that
  // went back.
  bool changed = state != ref || age + 1e-9 < seen_age;
  // The new state and age replace the old ones on each call, so a change is reported once. A
  // second call in the same update would no longer see it.
  ref = state;
  seen_age = age;
  return changed;
}

}  // namespace

// ---------------------------------------------------------------- update

void GameAudio::update(RuntimeState& m, const AudioFrame& frame) {
  apply(m);
  if (!enabled || suspended || !set_up_) return;
  update_owned(m, frame.view, frame.selected_uid);
  update_training_steps(m);
  update_music(m, frame);
}

// Three names drive the music voice: wanted is this update's choice, requested_music is the last
// choice made, and current_music is the track really started. While music_wait runs after a
// change, the last two differ and the voice is silent.
void GameAudio::update_music(RuntimeState& m, const AudioFrame& f) {
  const std::string& view = f.view;
  const std::string run_state = get_text(m.dungeon, "state");
  const bool battle = run_state == "running";
  const bool result = run_state == "finished" || view == "dungeon_result";
  const double battle_age = get_real(m.dungeon, "elapsed") + get_real(m.dungeon, "fraction");
  const bool training = get_text(m.training, "state") == "running";
  // A negative entry_fraction means that no camp entry is under way.
  const bool entering = f.entry_fraction >= 0;
  const bool outside = !f.in_tavern && !result && view != "intro" && view != "title";
  // m.music counts from 0 and the track names from 1, so 2 gives "ost_3"; a negative value means
  // no record is chosen.
  const std::string record = m.music >= 0 ? "ost_" + std::to_string(m.music + 1) : "";

  // The wanted track, first match.
  std::string wanted;
  double delay = 0.0;
  bool record_music = false;
  if (view == "title" || entering) {
    wanted = "op2";
    delay = TITLE_DELAY;
    // previous_view is not updated until further down, so the event goes out only on the first
    // update that shows the title.
    if (view == "title" && previous_view != "title") event(1011);
  } else if (view == "intro" || result) {
    wanted.clear();
  } else if (battle) {
    wanted = battle_age < BOSS_FROM - EPSILON ? "huan_jiang" : "boss_1";
  } else if (training) {
    wanted = "ost_traning";
  } else if (!record.empty()) {
    wanted = record;
    delay = RECORD_DELAY;
    record_music = true;
  } else if (outside) {
    wanted = "huan_jiang";
  }

  // Parking: a record chosen before a battle or a training keeps running
  // silently, so it comes back where it would have been.
  const bool parking = !record.empty() && view != "intro" && view != "title" && !entering &&
                       (battle || result || training);
  // This has to come before the switch below: it reads music_wait, requested_music and the
  // position of the audible voice as the last update left them.
  if (parking) keep_muted_record(record, f.delta);
  const bool resumes = record_music && muted_record_name == wanted && !muted_record_name.empty();
  // A returning record waits only for what is left of its delay. If that ran out during the
  // battle, the record starts in this same update.
  if (resumes) delay = muted_record_wait;

  previous_view = view;
  // Saved before the voice can be stopped below, so that the theme under a record or a training
  // picks up from here.
  if (current_music == "huan_jiang" && device_.is_playing(music)) camp_theme_position_ = device_.position(music);

  // A new choice silences the old track at once and arms the wait, which first counts down on the
  // next update. With a delay of 0 the start test below already passes now.
  if (wanted != requested_music) {
    device_.stop(music);
    current_music.clear();
    requested_music = wanted;
    music_wait = delay;
  } else {
    music_wait = std::max(0.0, music_wait - std::max(0.0, f.delta));
  }

  // A track that takes over from a voice already playing the same sound starts at that voice's
  // position, so the camp theme or a parked record goes on without a jump.
  if (!wanted.empty() && wanted != current_music && music_wait <= EPSILON) {
    double from = 0.0;
    if (wanted == "huan_jiang" && device_.is_playing(outside_music)) {
      from = device_.position(outside_music);
    } else if (resumes && device_.is_playing(muted_record)) {
      from = device_.position(muted_record);
    }
    start_loop(music, wanted, from);
    current_music = wanted;
  }

  // The silent voice is dropped only now, since its position was needed for the start above.
  if (!parking && !muted_record_name.empty()) clear_muted_record();

  double level = 1.0;
  if (entering) {
    // The title track fades along a square curve: halfway through the entry it plays at 0.5 * 0.5
    // = 0.25.
    level = (1.0 - f.entry_fraction) * (1.0 - f.entry_fraction);
  } else if (record_music && outside) {
    level = RECORD_OUTSIDE_LEVEL;
  }
  // outside is false in the tavern, so this gain and the outdoor record level are never multiplied
  // together.
  if (record_music && f.in_tavern) level *= f.tavern_record_gain;
  set_level(music, level);

  // The camp theme lies under a record, the camp entry and training outdoors.
  if (outside && (record_music || entering || training)) {
    set_level(outside_music, 1.0);
    if (!device_.is_playing(outside_music)) start_loop(outside_music, "huan_jiang", camp_theme_position_);
  } else {
    device_.stop(outside_music);
  }

  update_ambience(m, f, outside, battle, battle_age, entering);
}

// Each voice's gain starts from a base level outdoors, or 0 elsewhere, and is then scaled by
// scene, camp entry and battle in turn. Whatever ends at 0 is stopped, not left running silently.
void GameAudio::update_ambience(RuntimeState&, const AudioFrame& f, bool outside, bool battle, double battle_age,
                                bool entering) {
  for (auto& [name, voice] : ambient) {
    double gain = 0.0;
    if (outside) {
      if (name == "sea") gain = 0.3;
      if (name == "night1") gain = 0.4;
      // The fire fades evenly with the listener's distance from x = 900 and is gone at 525. At
      // half that distance, 262.5, the gain is 0.3 * 0.5 = 0.15.
      if (name == "fire") gain = 0.3 * std::clamp(1.0 - std::abs(900.0 - (f.camp_origin + LISTENER_X)) / 525.0, 0.0, 1.0);
    }
    const bool fire = name == "fire";
    // A negative scene_ambience leaves the gains alone. The fire is not scaled by it, only cut
    // when the value is 0.
    if (f.scene_ambience >= 0) {
      if (!fire) gain *= f.scene_ambience;
      else if (!(f.scene_ambience > 0)) gain = 0.0;
    }
    // The ambience reaches its full level after a third of the entry; at a fraction of 0.1 it
    // stands at 0.3.
    if (entering && !fire) gain *= std::clamp(3.0 * f.entry_fraction, 0.0, 1.0);
    if (battle) {
      const double fade = fire ? 2.0 : 1.0;
      // Battle lets running voices fade out and starts none. With no lead, half a second into the
      // fight the fire is scaled by 0.75 and the others by 0.5.
      if (device_.is_playing(voice)) gain *= std::clamp(1.0 - (battle_age + f.battle_ambience_lead) / fade, 0.0, 1.0);
      else gain = 0.0;
    }
    if (!(gain > 0)) {
      device_.stop(voice);
      continue;
    }
    set_level(voice, gain);
    if (!device_.is_playing(voice)) start_loop(voice, name, 0.0);
  }
}

// ---------------------------------------------------------------- silent record

void GameAudio::keep_muted_record(const std::string& name, double delta) {
  if (name != muted_record_name) {
    device_.stop(muted_record);
    muted_record_name = name;
    // A record that was already requested brings its remaining wait along; one chosen during the
    // battle or training gets the full delay.
    muted_record_wait = name == requested_music ? music_wait : RECORD_DELAY;
  } else {
    muted_record_wait = std::max(0.0, muted_record_wait - std::max(0.0, delta));
  }
  if (!device_.is_playing(muted_record) && muted_record_wait <= EPSILON) {
    // If the record is audible at this moment, the silent copy continues from the same position,
    // before update_music stops the audible voice.
    double from = current_music == name && device_.is_playing(music) ? device_.position(music) : 0.0;
    // The voice really plays, only inaudibly, so its position moves on by itself and can be read
    // when the record returns.
    set_level(muted_record, gain_from_db(-100.0));
    start_loop(muted_record, name, from);
  }
}

void GameAudio::clear_muted_record() {
  device_.stop(muted_record);
  muted_record_name.clear();
  muted_record_wait = 0;
}

// ---------------------------------------------------------------- footsteps

int GameAudio::steps_between(int64_t previous, int64_t frame, int64_t count,
                             const std::vector<int64_t>& footfalls) const {
  int steps = 0;
  // Looks at the frames after previous up to and including frame, so no frame is counted twice.
  // After a long gap only the latest stretch is searched: with count 8, previous 0 and frame 100
  // it starts at 84.
  for (int64_t cursor = std::max(previous + 1, frame - 2 * count); cursor <= frame && steps < MAX_STEPS; ++cursor) {
    // Adding count before the second remainder keeps negative cursors in range: with count 8,
    // cursor 9 gives position 2 and cursor -1 gives position 8.
    int64_t position = ((cursor % count) + count) % count + 1;
    if (std::find(footfalls.begin(), footfalls.end(), position) != footfalls.end()) ++steps;
  }
  return steps;
}

// Plays the battle's footsteps and keeps its positioned loops. The loops wanted now are first
// gathered by key, then compared with the scoped voices: those no longer wanted are released, the
// rest are kept, started or switched.
void GameAudio::update_owned(RuntimeState& m, const std::string& view, int64_t selected_uid) {
  // record_changed stands first in the condition so that it runs on each call and its remembered
  // state stays current, even when no battle is running.
  if (record_changed(m.dungeon, battle_ref_, battle_seen_age_, "fraction") && battle_ref_ == "running") {
    clear_scoped();
    foot_cursors.clear();
    training_foot_cursors.clear();
  }
  struct Want {
    std::string node;
    double x = 0;
  };
  std::map<std::string, Want> wanted;
  if (get_text(m.dungeon, "state") != "running") {
    foot_cursors.clear();
  } else {
    const double camera = AudioSituation::dungeon_camera(m);
    const double fraction = get_real(m.dungeon, "fraction");
    // Holds only the units walking in this update. One that stops loses its cursor and begins
    // afresh when it moves again.
    std::map<std::string, int64_t> kept;
    for (const auto& [uid_text, unit] : get_object(m.dungeon, "units").items()) {
      if (!(get_real(unit, "hp") > 0)) continue;
      const std::string phase = get_text(unit, "phase");
      const int64_t uid = get_int(unit, "uid", parse_int_strict(uid_text).value_or(0));
      const std::string uid_key = std::to_string(uid);
      const double x = get_real(unit, "x");
      if (phase == "move" || phase == "wander" || phase == "flee") {
        Value member = m.member_by_uid(uid);
        if (member.is_object() && !member.empty()) {
          int64_t frame = floor_frame(get_real(unit, "pose_age") + fraction, HERO_FRAME);
          auto it = foot_cursors.find(uid_key);
          // Without a cursor only the current frame is tested, so a unit first seen in mid-walk
          // does not sound its earlier steps.
          int64_t previous = it != foot_cursors.end() ? it->second : frame - 1;
          // A frame lower than the last one means the pose clock restarted, so the search begins
          // again at frame 0.
          if (frame < previous) previous = -1;
          Cycle c = cycle_of(m, HERO_ANIMATION, get_int(member, "role"), 7, 10, 11);
          for (int i = steps_between(previous, frame, c.count, c.footfalls); i > 0; --i) source_node(HERO_STEP, x, camera);
          kept[uid_key] = frame;
        }
      }
      if (uid == selected_uid && selected_uid != 0 && view == "party" && phase == "rest")
        wanted["rest:" + uid_key] = {REST_LOOP, x};
    }
    foot_cursors = std::move(kept);

    for (const Value& object : get_array(get_object(m.dungeon, "visuals"), "objects")) {
      const std::string id = as_text(get(object, "id"));
      const double x = get_real(object, "x");
      if (get_text(object, "kind") == "pet") {
        const std::string key = "pet:" + id;
        const std::string phase = get_text(object, "phase");
        const double age = get_real(object, "age");
        // A waiting pet keeps a loop that is still playing but never starts one.
        if (phase == "wait") {
          auto it = scoped.find(key);
          if (it != scoped.end() && device_.is_playing(it->second.voice)) wanted[key] = {it->second.node, x};
        } else if (phase == "run" && age < get_real(object, "wait")) {
          wanted[key] = {PET_RUN, x};
        } else if (phase == "idle" && age < 0.1) {
          wanted[key] = {PET_IDLE, x};
        }
        continue;
      }
      auto spawn = contract_->spawn_sounds.find(get_int(object, "actor"));
      if (spawn == contract_->spawn_sounds.end()) continue;
      for (const std::string& node_key : spawn->second) {
        const AudioNode* row = contract_->node(node_key);
        if (row && row->loop) wanted["visual:" + id + ":" + node_key] = {node_key, x};
      }
    }
    // Loops out of reach or without a row are not kept.
    for (auto it = wanted.begin(); it != wanted.end();) {
      // The start loop below uses the row without a null test and relies on this removal.
      const AudioNode* row = contract_->node(it->second.node);
      if (!row || !(source_gain(*row, it->second.x, camera) > 0)) it = wanted.erase(it);
      else ++it;
    }
    // Releasing comes before starting, so the freed places count towards MAX_SCOPED in the same
    // update.
    for (auto it = scoped.begin(); it != scoped.end();) {
      if (wanted.count(it->first)) {
        ++it;
        continue;
      }
      device_.stop(it->second.voice);
      device_.release_voice(it->second.voice);
      it = scoped.erase(it);
    }
    for (const auto& [key, want] : wanted) {
      const AudioNode* row = contract_->node(want.node);
      auto it = scoped.find(key);
      if (it == scoped.end()) {
        // At the limit a new loop is passed over and tried again on the next update; loops that
        // already have a voice are still served.
        if (static_cast<int>(scoped.size()) >= MAX_SCOPED) continue;
        VoiceId v = device_.create_voice(bus("sfx"));
        if (v == NO_VOICE) continue;
        it = scoped.emplace(key, Scoped{v, ""}).first;
      }
      // The same key can change its node, as when a pet goes from run to idle; its voice is then
      // reused. An unchanged node plays on and only its level is set.
      if (it->second.node != want.node) {
        it->second.node = want.node;
        device_.set_rate(it->second.voice, std::clamp(row->pitch, 0.1, 4.0));
        start_loop(it->second.voice, row->sound, 0.0);
      }
      set_level(it->second.voice, source_gain(*row, want.x, camera));
    }
    return;
  }
  // Without a running run nothing loops.
  if (!scoped.empty()) clear_scoped();
}

void GameAudio::training_step(const std::string& key, double phase_start, double clip_age, double frame_time,
                              int64_t count, const std::vector<int64_t>& footfalls, double x, double camera,
                              const std::string& node) {
  // The tiny addition lets an age that rounding left just short of a frame boundary count as the
  // frame it has reached.
  int64_t frame = floor_frame(clip_age + 0.0000001, frame_time);
  auto it = training_foot_cursors.find(key);
  // A cursor is valid only for the walk it was made in. Another phase_start means a new walk,
  // which begins with just its current frame.
  int64_t previous = it != training_foot_cursors.end() && std::abs(it->second.start - phase_start) < 1e-6
                         ? it->second.frame
                         : frame - 1;
  if (frame < previous) previous = -1;
  for (int i = steps_between(previous, frame, std::max<int64_t>(1, count), footfalls); i > 0; --i)
    source_node(node, x, camera);
  training_foot_cursors[key] = {phase_start, frame};
}

void GameAudio::update_training_steps(RuntimeState& m) {
  // Called before the early return so that the remembered state also follows a training that is
  // not running.
  bool renewed = record_changed(m.training, training_ref_, training_seen_age_, "sim_fraction");
  if (get_text(m.training, "state") != "running") {
    training_foot_cursors.clear();
    return;
  }
  if (renewed) training_foot_cursors.clear();
  const double now = get_real(m.training, "elapsed") + get_real(m.training, "sim_fraction");
  const double camera = AudioSituation::training_camera(m);
  // The cursors are set aside and walk puts back only those of figures moving now, so the cursors
  // of figures that stopped or left are forgotten.
  std::map<std::string, FootCursor> before = std::move(training_foot_cursors);
  training_foot_cursors.clear();
  auto walk = [&](const std::string& key, const AudioSituation::Pose& pose, double frame_time, const Cycle& c,
                  const char* node) {
    if (auto it = before.find(key); it != before.end()) training_foot_cursors[key] = it->second;
    training_step(key, pose.phase_start, pose.clip_age, frame_time, c.count, c.footfalls, pose.x, camera, node);
  };
  for (const Value& teacher : get_array(m.training, "teachers")) {
    const int64_t uid = as_int(teacher);
    Value member = m.member_by_uid(uid);
    if (!member.is_object() || member.empty()) continue;
    AudioSituation::Pose pose = AudioSituation::teacher_pose(m, uid, now);
    if (pose.clip != "move") continue;
    walk("teacher:" + std::to_string(uid), pose, TEACHER_FRAME,
         cycle_of(m, TEACHER_ANIMATION, get_int(member, "role"), 3, 5, 6), TEACHER_STEP);
  }
  for (const Value& student : get_array(m.training, "students")) {
    const int64_t uid = as_int(student);
    Value member = m.member_by_uid(uid);
    if (!member.is_object() || member.empty()) continue;
    AudioSituation::Pose pose = AudioSituation::student_pose(m, member, now);
    if (pose.clip != "move") continue;
    walk("student:" + std::to_string(uid), pose, HERO_FRAME, cycle_of(m, HERO_ANIMATION, get_int(member, "role"), 7, 10, 11),
         HERO_STEP);
  }
}

}  // namespace tovel

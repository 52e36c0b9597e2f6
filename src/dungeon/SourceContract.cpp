/*
 * Turns the hazard contract's JSON into typed records and reports what in it breaks the rules.
 * Parsing is lenient: a missing number takes a default and raises nothing, so the check reads the
 * raw timers and waits again, where a default would hide a gap. The parsed contract is built on
 * first use and kept on the data tables, while the check parses its own copy and leaves that cache
 * alone. New fields therefore need both a default in the parser and, if the rules depend on them,
 * a test in the check.
 */
#include "dungeon/SourceContract.hpp"

#include <cmath>
#include <memory>

#include "model/DataTables.hpp"

namespace tovel {
namespace {

// Text, null or a missing key gives `def`, so a caller can't tell a default from a written value.
double real_at(const Value& v, std::string_view key, double def = 0.0) {
  const Value& x = get(v, key);
  return is_number(x) ? as_real(x) : def;
}

// Only an object counts as a spawn. For anything else `present` stays false, and the zeros beside
// it mean nothing.
SourceSpawn spawn_of(const Value& v) {
  SourceSpawn s;
  if (!v.is_object()) return s;
  s.present = true;
  s.actor = get_int(v, "actor");
  s.x = real_at(v, "x");
  s.y = real_at(v, "y");
  s.rotation = real_at(v, "rotation");
  return s;
}

SourceRange range_of(const Value& v) { return {real_at(v, "low"), real_at(v, "high")}; }

// The divisor falls back to 1 rather than 0, so a wait without one can still be divided by it.
SourceWait wait_of(const Value& v) { return {real_at(v, "low"), real_at(v, "high"), real_at(v, "divisor", 1.0)}; }

SourceBounds bounds_of(const Value& v) {
  SourceBounds b;
  if (!v.is_object()) return b;
  b.present = true;
  b.min_x = real_at(v, "min_x");
  b.max_x = real_at(v, "max_x");
  return b;
}

// A timer is an object holding its number under "seconds", so a bare number in its place gives
// `def`.
double seconds(const Value& timers, std::string_view key, double def) {
  return real_at(get(timers, key), "seconds", def);
}

bool hazard_range(int64_t id) { return (id >= 106 && id <= 109) || id == 123 || (id >= 127 && id <= 141); }

}  // namespace

// An unknown kind answers 0, which may also be a real sequence number; `has` tells the two apart.
int64_t SourceMotion::sequence(const std::string& kind) const {
  auto it = clips.find(kind);
  return it == clips.end() ? 0 : it->second;
}

// The pointer refers into this actor's own list, so it lasts only as long as the actor and its
// animations stay unchanged.
const SourceClip* SourceActor::clip(int64_t sequence) const {
  for (const SourceClip& c : animations)
    if (c.sequence == sequence) return &c;
  return nullptr;
}

const SourceActor* SourceContract::find(int64_t id) const {
  auto it = actors.find(id);
  return it == actors.end() ? nullptr : &it->second;
}

// A file that is no object yields an empty contract with the default timers. Nothing is reported
// here, and callers must expect `find` to answer nullptr.
SourceContract SourceContract::parse(const Value& file) {
  SourceContract c;
  if (!file.is_object()) return c;
  c.raw = file;
  for (const auto& [key, entry] : get_object(file, "actors").items()) {
    SourceActor a;
    // The JSON key is text and becomes the number that actors are looked up by. Keys such as "7"
    // and "07" would share one entry, which is why the check demands the plain spelling.
    a.id = as_int(Value(key));
    a.width = real_at(entry, "width");
    a.height = real_at(entry, "height");
    a.circle = get_int(entry, "shape") == 1;
    for (const Value& poly : get_array(entry, "polygons")) {
      SourcePolygon p;
      for (const Value& vertex : poly) p.push_back({as_real(get(vertex, 0)), as_real(get(vertex, 1))});
      a.polygons.push_back(std::move(p));
    }
    a.image = get_text(entry, "image");
    for (const Value& anim : get_array(entry, "animations")) {
      SourceClip clip;
      clip.sequence = get_int(anim, "sequence");
      for (const Value& f : get_array(anim, "frames")) clip.frames.push_back(as_text(f));
      clip.fps = real_at(anim, "fps", 10.0);
      clip.loop = get_bool(anim, "loop");
      a.animations.push_back(std::move(clip));
    }
    a.rotation = real_at(entry, "rotation");
    a.flip_x = get_bool(entry, "flip_x");
    a.visible = get_bool(entry, "visible", true);
    a.alpha = real_at(entry, "alpha", 1.0);
    // The qualified name is needed: inside this member function a plain `find` would mean the
    // contract's own look-up by id.
    if (const Value* motion = tovel::find(entry, "npc_motion"); motion && motion->is_object()) {
      SourceMotion& mo = a.motion;
      mo.present = true;
      for (const auto& [kind, seq] : get_object(*motion, "clips").items()) mo.clips[kind] = as_int(seq);
      mo.fire_frame = real_at(*motion, "fire_frame", 1.0);
      mo.reverse_delay = real_at(*motion, "reverse_delay");
      mo.end_frame = real_at(*motion, "end_frame", 1.0);
      // The fade ends at the actor's own alpha unless told otherwise, so alpha has to be read
      // before the motion. An actor with alpha 0.8 and no fade_target gets 0.8 here, not 1.
      mo.fade_target = real_at(*motion, "fade_target", a.alpha);
      mo.fade_duration = real_at(*motion, "fade_duration");
      const Value& flip = get_object(*motion, "velocity_flip");
      // Just the number 1 switches a flip on; other numbers leave it off.
      mo.flip_positive = get_int(flip, "positive") == 1;
      mo.flip_negative = get_int(flip, "negative") == 1;
      mo.sound_source = get_text(*motion, "sound_source");
      const Value& spawns = get_object(*motion, "attack_spawns");
      mo.unflipped = spawn_of(get(spawns, "unflipped"));
      mo.flipped = spawn_of(get(spawns, "flipped"));
    }
    c.actors[a.id] = std::move(a);
  }
  const Value& rules = get_object(file, "rules");
  for (const Value& id : get_array(get_object(rules, "render"), "behind_ground_actors")) c.behind_ground.insert(as_int(id));
  const Value& timers = get_object(rules, "timers");
  // Each default here stands for a missing timer: 0 for the entry delay and the windows, 1 second
  // for the periods that must be above 0.
  c.entry = seconds(timers, "entry", 0.0);
  c.stone = seconds(timers, "stone", 1.0);
  c.blade = seconds(timers, "blade", 1.0);
  c.rock = seconds(timers, "rock", 1.0);
  c.blade_window = seconds(timers, "blade_window", 0.0);
  c.blade_spacing = seconds(timers, "blade_spacing", 1.0);
  c.rock_window = seconds(timers, "rock_window", 0.0);
  c.spike_wait = wait_of(get(rules, "spike_wait"));
  c.spike_up_wait = wait_of(get(rules, "spike_up_wait"));
  c.rock_wait = wait_of(get(rules, "rock_wait"));
  const Value& cleanup = get_object(rules, "cleanup");
  c.stone_cleanup = bounds_of(get(cleanup, "106"));
  c.shaman_cleanup = bounds_of(get(cleanup, "140"));
  // Landings are keyed by actor id, and each dust entry holds ranges for position and direction
  // instead of fixed values.
  for (const auto& [key, entry] : get_object(rules, "landings").items()) {
    SourceLanding l;
    for (const Value& d : get_array(entry, "dust"))
      l.dust.push_back({range_of(get(d, "x")), range_of(get(d, "y")), range_of(get(d, "direction"))});
    l.shake = get_int(entry, "shake");
    l.sound_source = get_text(entry, "sound_source");
    c.landings[as_int(Value(key))] = std::move(l);
  }
  const Value& shaman = get_object(rules, "shaman_rotation");
  c.shaman_positive = real_at(shaman, "positive");
  c.shaman_negative = real_at(shaman, "negative");
  return c;
}

namespace DungeonSource {

// The first call parses and stores the contract, later ones return the stored one. The reference
// stays good while the tables keep that same contract, so it should not outlive them.
const SourceContract& contract(const DataTables& data) {
  if (!data.source_contract())
    data.set_source_contract(std::make_shared<const SourceContract>(SourceContract::parse(data.file(FILE))));
  return *data.source_contract();
}

// Faults are gathered rather than stopping at the first, so one run shows them together. Only a
// file or a "rules" entry that is no object ends the check early, because the tests after it would
// have nothing to read.
DataCheck::Faults check(const Value& file) {
  DataCheck::Faults out;
  auto fault = [&](const std::string& what) { out.push_back({FILE, what}); };
  if (!file.is_object()) {
    fault("the contract is not an object");
    return out;
  }
  const Value& actors = get(file, "actors");
  if (!actors.is_object()) fault("\"actors\" must be an object");
  const SourceContract c = SourceContract::parse(file);
  auto finite_positive = [](double v) { return std::isfinite(v) && v > 0; };
  for (const auto& [key, entry] : get_object(file, "actors").items()) {
    const std::string name = "actor " + key;
    const Value id_text(key);
    const int64_t id = as_int(id_text);
    // Turning the id back into text must give the key again: "106" passes, while "0106" comes back
    // as "106" and is refused.
    if (std::to_string(id) != key) {
      fault(name + ": the key is no actor id");
      continue;
    }
    if (id != HERO_BODY && !hazard_range(id)) fault(name + ": hazard actors are 106 to 109, 123 and 127 to 141");
    // The look-up can't fail here, since the parser converted the same keys of the same file in
    // the same way.
    const SourceActor& a = *c.find(id);
    if (!finite_positive(a.width) || !finite_positive(a.height)) fault(name + ": width and height must be above 0");
    for (const SourceClip& clip : a.animations) {
      if (!finite_positive(clip.fps)) fault(name + ": every animation needs an fps above 0");
      if (clip.frames.empty()) fault(name + ": an animation without frames");
    }
    for (const SourcePolygon& p : a.polygons)
      if (p.size() < 3) fault(name + ": a polygon needs three vertices");
    if (a.motion.present) {
      const SourceMotion& mo = a.motion;
      if (!std::isfinite(mo.fade_duration) || mo.fade_duration < 0) fault(name + ": fade_duration must be 0 or more");
      // Every clip kind must lead to an animation of this same actor, or playing that kind would
      // find no frames.
      for (const auto& [kind, seq] : mo.clips)
        if (!a.clip(seq)) fault(name + ": npc_motion clip \"" + kind + "\" names a missing animation");
      for (const SourceSpawn* s : {&mo.unflipped, &mo.flipped}) {
        // A spawn may be left out for either side, but one that is present must name an existing
        // hazard actor.
        if (!s->present) continue;
        if (!hazard_range(s->actor)) fault(name + ": attack_spawns actor " + std::to_string(s->actor) + " is out of range");
        if (!c.find(s->actor)) fault(name + ": attack_spawns actor " + std::to_string(s->actor) + " is missing");
      }
    }
  }
  // Actors the rules place by number.
  for (int64_t id : {18, 106, 107, 108, 109, 123, 128, 131, 134, 136, 138, 141, 127, 129, 132, 140})
    if (!c.find(id)) fault("actor " + std::to_string(id) + " is missing");
  for (int64_t id : {123, 128, 131, 134, 136, 138, 141}) {
    // A missing actor was reported by the loop above, so here it is passed over instead of being
    // reported twice.
    const SourceActor* a = c.find(id);
    if (a && !a->motion.present) fault("actor " + std::to_string(id) + " needs npc_motion");
  }
  const Value& rules = get(file, "rules");
  if (!rules.is_object()) {
    fault("\"rules\" must be an object");
    return out;
  }
  const Value& timers = get_object(rules, "timers");
  // The raw value is read because the parsed one hides a gap: a missing "stone" timer would look
  // like a valid 1 second.
  for (const char* t : {"entry", "stone", "blade", "rock", "blade_window", "blade_spacing", "rock_window"}) {
    const Value& s = get(get(timers, t), "seconds");
    if (!is_number(s) || !std::isfinite(as_real(s))) fault(std::string("timer ") + t + " needs finite seconds");
  }
  // One message covers all four timers, so the loop stops at the first bad one.
  for (double v : {c.stone, c.blade, c.rock, c.blade_spacing})
    if (!finite_positive(v)) {
      fault("the stone, blade, rock and blade_spacing timers must be above 0");
      break;
    }
  if (c.entry < 0) fault("timer entry must be 0 or more");
  // A saved window longer than 5 s fails the save check.
  if (!(c.blade_window >= 0 && c.blade_window <= 5)) fault("blade_window must be 0 to 5 s");
  if (!(c.rock_window >= 0 && c.rock_window <= 5)) fault("rock_window must be 0 to 5 s");
  for (const char* w : {"spike_wait", "spike_up_wait", "rock_wait"}) {
    const Value& v = get(rules, w);
    const SourceWait wait = wait_of(v);
    // The three tests form a chain, so a wait reports its first problem only. Presence is tested
    // on the raw entry, as the parser would have filled in 0, 0 and 1.
    if (!is_number(get(v, "low")) || !is_number(get(v, "high")) || !is_number(get(v, "divisor")))
      fault(std::string(w) + " needs low, high and divisor");
    else if (!finite_positive(wait.divisor))
      fault(std::string(w) + ": divisor must be above 0");
    else if (!(wait.low <= wait.high) || !std::isfinite(wait.low) || !std::isfinite(wait.high))
      fault(std::string(w) + ": low must not exceed high");
  }
  // Both bounds must be present, with room between them: equal ends are refused too.
  for (const auto& [name, b] : {std::pair{"106", c.stone_cleanup}, std::pair{"140", c.shaman_cleanup}}) {
    if (!b.present)
      fault(std::string("cleanup ") + name + " is missing");
    else if (!(b.min_x < b.max_x))
      fault(std::string("cleanup ") + name + ": min_x must be below max_x");
  }
  // A landing without a shake entry parses as 0 and is therefore reported.
  for (const auto& [id, l] : c.landings) {
    if (l.shake != 1 && l.shake != 2 && l.shake != 4 && l.shake != 5)
      fault("landing " + std::to_string(id) + ": shake must be 1, 2, 4 or 5");
    // Equal ends are allowed and stand for a fixed value.
    for (const SourceDust& d : l.dust)
      if (d.x.low > d.x.high || d.y.low > d.y.high || d.direction.low > d.direction.high)
        fault("landing " + std::to_string(id) + ": a dust range has low above high");
  }
  return out;
}

void add_data_needs(DataCheck::Registry& r) {
  r.require_file(FILE);
  // The check is registered as well as the file's presence, and runs on whatever tables it is
  // handed.
  r.add_check("dungeon source contract", [](const DataTables& d, DataCheck::Faults& out) {
    if (!d.has_file(FILE)) return;  // a table-only check
    for (DataCheck::Fault& f : check(d.file(FILE))) out.push_back(std::move(f));
  });
}

}  // namespace DungeonSource
}  // namespace tovel

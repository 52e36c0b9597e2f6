/*
 * Turns a Sound, which is a kind with parameters and a seed, into mono float samples at RATE.
 * render picks a generator by kind, gives it a random source seeded from the sound, and scales the
 * result to the requested peak, so the generators need not watch their own loudness. One-shot
 * effects end in soften_ends. Ambience renders extra samples and folds them over its start, while
 * music writes tails, drums and echo modulo the buffer length, so both can repeat. The order of
 * random draws matters: changing it changes what a given seed sounds like.
 */
#include "Synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Rng.hpp"

namespace soundgen {

namespace {

using tovel::get_real;
using tovel::get_int;
using tovel::get_text;
using tovel::Rng;

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

// Adding 0.5 before the cast rounds to the nearest sample, and a negative time gives 0.
size_t samples_for(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * RATE + 0.5); }

// Note 69 is 440 Hz and twelve notes double it, so 81 gives 880. Fractions of a note work too.
double midi_freq(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double noise(Rng& rng) { return rng.randf() * 2.0 - 1.0; }

// One-pole low-pass; `highpass` gives what it takes away.
struct OnePole {
  double a = 1.0, y = 0.0;
  explicit OnePole(double cutoff) { set(cutoff); }
  // The clamp keeps a between 0 and 1, where the filter is stable. The state y is left alone, so
  // the cutoff can move on every sample without a jump.
  void set(double cutoff) { a = 1.0 - std::exp(-TAU * std::clamp(cutoff, 1.0, RATE * 0.45) / RATE); }
  double lowpass(double x) { return y += a * (x - y); }
  // This advances the same y as lowpass, so an instance should get one call per sample, of one
  // kind or the other.
  double highpass(double x) { return x - lowpass(x); }
};

// Band-limited step correction, so square and pulse tones are not harsh.
double poly_blep(double t, double dt) {
  // t is the phase from 0 to 1 and dt its step per sample. The correction jumps at the wrap: it
  // climbs from 0 to 1 in the last step before it and from -1 back to 0 in the first step after
  // it. Elsewhere it is 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double pulse(double phase, double dt, double duty) {
  double v = phase < duty ? 1.0 : -1.0;
  v += poly_blep(phase, dt);
  // The falling edge sits at duty, so the phase is shifted to put that edge at 0, where poly_blep
  // expects it: with duty 0.25, phase 0.1 becomes 0.85.
  double shifted = phase - duty;
  if (shifted < 0) shifted += 1.0;
  v -= poly_blep(shifted, dt);
  // A narrow pulse sits off centre; without this every note would thump.
  return v - (2.0 * duty - 1.0);
}

// Runs from 1 at phase 0 down to -1 at 0.5 and back up. It has no jump, so it goes without the
// correction that pulse needs.
double triangle(double phase) { return 4.0 * std::abs(phase - 0.5) - 1.0; }

// Peak to `level`; silence stays silence.
void normalise(std::vector<float>& s, double level) {
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::abs(v));
  if (peak <= 1e-9f) return;
  float k = static_cast<float>(level / peak);
  for (float& v : s) v *= k;
}

// Short fades at both ends of a one-shot so it never starts or stops with a click.
void soften_ends(std::vector<float>& s, double in_seconds, double out_seconds) {
  // Neither fade may be longer than the sound. A fade of zero samples skips its loop, so the
  // division by its length is never reached.
  size_t in = std::min(s.size(), samples_for(in_seconds));
  size_t out = std::min(s.size(), samples_for(out_seconds));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// Folds the tail of a longer render onto its start (equal-power), which
// makes noise loops seamless: the last sample leads straight into the first.
std::vector<float> fold_loop(const std::vector<float>& x, size_t length) {
  // x must hold at least length samples, and its extra tail may not be longer than length, or the
  // loop below would write past y.
  std::vector<float> y(x.begin(), x.begin() + static_cast<long>(length));
  size_t fade = x.size() - length;
  for (size_t i = 0; i < fade; ++i) {
    double w = static_cast<double>(i) / static_cast<double>(fade);
    // At i = 0 the result is exactly x[length], the sample that followed the last one kept, so the
    // wrap continues the original signal. The squares of the two weights add up to 1, which holds
    // the loudness of noise steady across the fade.
    y[i] = static_cast<float>(x[i] * std::sin(w * PI / 2) + x[length + i] * std::cos(w * PI / 2));
  }
  return y;
}

// ---- effects ----

std::vector<float> click(const Sound& s, Rng& rng) {
  double freq = get_real(s.params, "freq", 1400.0);
  double length = get_real(s.params, "length", 0.06);
  double body = get_real(s.params, "decay", 0.012);
  double grit = get_real(s.params, "noise", 0.25);
  std::vector<float> out(samples_for(length));
  OnePole hp(2500.0);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    // The pitch drops by a quarter over the sound, from 1400 to 1050 Hz with the defaults. Summing
    // the phase step by step keeps the glide smooth.
    phase += freq * (1.0 - 0.25 * t / length) / RATE;
    double tone = std::sin(TAU * phase) * std::exp(-t / body);
    double tick = hp.highpass(noise(rng)) * std::exp(-t / 0.003);
    out[i] = static_cast<float>(tone + grit * tick);
  }
  soften_ends(out, 0.0005, 0.004);
  return out;
}

std::vector<float> coin(const Sound& s, Rng&) {
  double first = get_real(s.params, "note1", 83.0);   // B5
  double second = get_real(s.params, "note2", 88.0);  // E6
  double step = get_real(s.params, "step", 0.07);
  double length = get_real(s.params, "length", 0.5);
  double duty = get_real(s.params, "duty", 0.5);
  std::vector<float> out(samples_for(length));
  OnePole lp(6000.0);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    bool late = t >= step;
    double f = midi_freq(late ? second : first);
    double dt = f / RATE;
    // The phase runs on through the change of note, so the wave does not jump when the pitch does.
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    // The first note holds at 0.8; the second restarts at 1 and fades with a time constant of 0.3
    // of the length, 0.15 s by default.
    double env = late ? std::exp(-(t - step) / (length * 0.3)) : 0.8;
    out[i] = static_cast<float>(lp.lowpass(pulse(phase, dt, duty)) * env);
  }
  soften_ends(out, 0.001, 0.02);
  return out;
}

std::vector<float> hit(const Sound& s, Rng& rng) {
  double high = get_real(s.params, "freq", 170.0);
  double low = get_real(s.params, "low", 55.0);
  double length = get_real(s.params, "length", 0.25);
  double grit = get_real(s.params, "noise", 0.5);
  std::vector<float> out(samples_for(length));
  OnePole lp(1800.0);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    // The pitch falls quickly toward low: with the defaults it starts at 170 Hz and is near 97 Hz
    // after 0.04 s.
    double f = low + (high - low) * std::exp(-t / 0.04);
    phase += f / RATE;
    double thump = std::sin(TAU * phase) * std::exp(-t / (length * 0.35));
    double crack = lp.lowpass(noise(rng)) * std::exp(-t / 0.03);
    out[i] = static_cast<float>(thump + grit * crack);
  }
  soften_ends(out, 0.0005, 0.02);
  return out;
}

std::vector<float> chime(const Sound& s, Rng&) {
  double base = midi_freq(get_real(s.params, "note", 84.0));
  double length = get_real(s.params, "length", 1.2);
  // Bell-like partials: inharmonic ratios, the high ones fading first.
  const std::array<double, 5> ratio = {1.0, 2.0, 2.76, 4.07, 5.4};
  const std::array<double, 5> level = {1.0, 0.5, 0.35, 0.2, 0.12};
  // These scale each partial's fade time: at length 1.2 the lowest has a time constant of 0.36 s
  // and the highest 0.054 s.
  const std::array<double, 5> decay = {1.0, 0.6, 0.4, 0.25, 0.15};
  std::vector<float> out(samples_for(length));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double v = 0.0;
    for (size_t p = 0; p < ratio.size(); ++p)
      v += level[p] * std::sin(TAU * base * ratio[p] * t) * std::exp(-t / (length * 0.3 * decay[p]));
    // The 3 ms ramp is the attack, which is why soften_ends is called below with no fade in. The
    // partials can add up to more than 1; render scales the peak afterwards.
    out[i] = static_cast<float>(v * std::min(1.0, t / 0.003));
  }
  soften_ends(out, 0.0, 0.05);
  return out;
}

// A short cry: a falling glottal tone through two vowel formants, with a
// little breath. Low `freq` for men, high for women.
std::vector<float> voice(const Sound& s, Rng& rng) {
  double f0 = get_real(s.params, "freq", 140.0);
  double length = get_real(s.params, "length", 0.35);
  double fall = get_real(s.params, "fall", 0.3);   // share of the pitch lost by the end
  double f1 = get_real(s.params, "formant1", 700.0);
  double f2 = get_real(s.params, "formant2", 1200.0);
  double breath = get_real(s.params, "breath", 0.15);
  std::vector<float> out(samples_for(length));
  // Two resonators (two-pole band-passes) shape the buzz into a vowel.
  auto resonator = [](double f, double bw) {
    // A wider band gives a smaller r, so the ringing dies sooner; r below 1 keeps the feedback
    // from growing. The pair returned weighs the last output and the one before it.
    double r = std::exp(-PI * bw / RATE);
    return std::array<double, 2>{2.0 * r * std::cos(TAU * f / RATE), -r * r};
  };
  auto c1 = resonator(f1, 110.0), c2 = resonator(f2, 160.0);
  double y1[2] = {0, 0}, y2[2] = {0, 0};
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double u = t / length;
    // The cry starts 15 percent sharp, settles within a few hundredths of a second, and falls
    // steadily meanwhile. With the defaults it goes from 161 Hz to about 98 Hz.
    double f = f0 * (1.0 + 0.15 * std::exp(-t / 0.03)) * (1.0 - fall * u);
    phase += f / RATE;
    if (phase >= 1.0) phase -= 1.0;
    // The uneven levels nearly cancel over a cycle, 0.4 * 1 - 0.6 * 0.6 = 0.04, so the buzz has
    // little constant offset.
    double source = (phase < 0.4 ? 1.0 : -0.6) + breath * noise(rng);
    double a = c1[0] * y1[0] + c1[1] * y1[1] + source;
    // The older output must be moved along before the new one is stored, or both slots would hold
    // the same value.
    y1[1] = y1[0];
    y1[0] = a;
    double b = c2[0] * y2[0] + c2[1] * y2[1] + source;
    y2[1] = y2[0];
    y2[0] = b;
    double env = std::min(1.0, t / 0.015) * std::pow(std::max(0.0, 1.0 - u), 1.5);
    out[i] = static_cast<float>((a + 0.6 * b) * env);
  }
  soften_ends(out, 0.002, 0.03);
  return out;
}

// Filtered noise whose band glides from `from` to `to` Hz: whooshes, page
// turns, cards, blades and bubbles (`bubbles` adds a wobble).
std::vector<float> sweep(const Sound& s, Rng& rng) {
  double from = get_real(s.params, "from", 600.0);
  double to = get_real(s.params, "to", 2400.0);
  double length = get_real(s.params, "length", 0.25);
  double wobble = get_real(s.params, "bubbles", 0.0);
  double tone = get_real(s.params, "tone", 0.0);  // a sine riding the band
  std::vector<float> out(samples_for(length));
  OnePole lo(from), hi(from);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / RATE;
    double u = t / length;
    // Glides by equal ratios rather than equal steps, as pitch is heard: halfway from 600 to 2400
    // Hz is 1200, not 1500.
    double f = from * std::pow(to / from, u);
    if (wobble > 0) f *= 1.0 + 0.5 * std::sin(TAU * wobble * t);
    // The two cutoffs move with f and leave a band around it; at 1200 Hz they are 1800 and 600.
    lo.set(f * 1.5);
    hi.set(f * 0.5);
    double band = hi.highpass(lo.lowpass(noise(rng)));
    phase += f / RATE;
    double env = std::sin(PI * std::min(1.0, u)) * (1.0 - 0.5 * u);
    out[i] = static_cast<float>((band + tone * std::sin(TAU * phase)) * env);
  }
  soften_ends(out, 0.002, 0.01);
  return out;
}

// ---- ambience loops ----

std::vector<float> ambience(const Sound& s, Rng& rng, std::string* error) {
  std::string style = get_text(s.params, "style", "sea");
  double length = get_real(s.params, "length", 8.0);
  size_t n = samples_for(length);
  // At most half the loop is overlapped, which keeps the tail within what fold_loop can take even
  // for a very short sound.
  size_t fade = std::min(n / 2, samples_for(1.0));
  std::vector<float> raw(n + fade);
  if (style == "sea" || style == "wind") {
    bool sea = style == "sea";
    OnePole lp(sea ? 500.0 : 900.0), lp2(sea ? 500.0 : 900.0);
    for (size_t i = 0; i < raw.size(); ++i) {
      double t = static_cast<double>(i) / RATE;
      // Swells with whole cycles in the loop, so the loop seam never shows.
      double swell = 0.55 + 0.3 * std::sin(TAU * 2.0 * t / length) + 0.15 * std::sin(TAU * 5.0 * t / length + 1.0);
      // swell stays between 0.1 and 1, so the sea's cutoff moves between 320 and 950 Hz, and loud
      // moments are also brighter. The two equal filters in a row cut the highs more steeply than
      // one.
      lp.set((sea ? 250.0 : 500.0) + (sea ? 700.0 : 900.0) * swell);
      lp2.set((sea ? 250.0 : 500.0) + (sea ? 700.0 : 900.0) * swell);
      raw[i] = static_cast<float>(lp2.lowpass(lp.lowpass(noise(rng))) * swell);
    }
  } else if (style == "fire") {
    OnePole rumble(180.0), bright(3000.0);
    double crackle = 0.0;
    double rate = get_real(s.params, "crackles", 14.0);
    for (size_t i = 0; i < raw.size(); ++i) {
      // The chance per sample averages out to rate pops a second. A new pop replaces the level of
      // one still fading.
      if (rng.randf() < rate / RATE) crackle = 0.4 + 0.6 * rng.randf();
      crackle *= 0.9975;
      // Squaring makes the pop fade twice as fast and sets quiet ones further back: 0.4 becomes
      // 0.16.
      double pop = bright.highpass(noise(rng)) * crackle * crackle;
      raw[i] = static_cast<float>(rumble.lowpass(noise(rng)) * 3.0 + pop * 0.6);
    }
  } else if (style == "night") {
    OnePole air(400.0);
    double chirp_at = 0.2;
    double phase = 0.0;
    for (size_t i = 0; i < raw.size(); ++i) {
      double t = static_cast<double>(i) / RATE;
      // Once a chirp is over, the next start is put 0.5 to 1.3 s ahead. Until then local is
      // negative and the gate stays shut.
      if (t > chirp_at + 0.2) chirp_at = t + 0.5 + rng.randf() * 0.8;
      double local = t - chirp_at;
      double gate = 0.0;
      if (local >= 0 && local < 0.12) {
        // Each chirp is four pulses 30 ms apart, each a 16 ms hump followed by silence.
        double inside = std::fmod(local, 0.03);
        if (inside < 0.016) gate = std::sin(PI * inside / 0.016);
      }
      phase += 4300.0 / RATE;
      raw[i] = static_cast<float>(0.25 * gate * std::sin(TAU * phase) + air.lowpass(noise(rng)) * 0.6);
    }
  } else if (style == "patter") {
    // Light steps or paws, evenly spaced so the loop holds its beat.
    double rate = std::max(1.0, get_real(s.params, "rate", 6.0));
    // Rounding to a whole number of taps stretches or squeezes the spacing to fit the loop: 2.1 s
    // at 6 a second would be 12.6 taps, so 13 are spread evenly.
    size_t every = std::max<size_t>(1, samples_for(length / std::round(length * rate)));
    OnePole body(900.0);
    for (size_t i = 0; i < raw.size(); ++i) {
      size_t at = (i + every / 2) % every;  // taps off the seam
      double t = static_cast<double>(at) / RATE;
      double tap = at < samples_for(0.05) ? std::exp(-t / 0.012) : 0.0;
      raw[i] = static_cast<float>(body.lowpass(noise(rng)) * tap * 3.0 + noise(rng) * 0.01);
    }
  } else if (style == "breath") {
    // Slow, even breathing: in and out with whole cycles in the loop.
    double cycles = std::max(1.0, std::round(get_real(s.params, "breaths", 2.0)));
    OnePole air(700.0);
    for (size_t i = 0; i < raw.size(); ++i) {
      double t = static_cast<double>(i) / RATE;
      // The squared half sine gives one swell per breath and is zero at the seam: two breaths in 8
      // s peak at 2 s and 6 s.
      double b = std::sin(PI * cycles * t / length);
      raw[i] = static_cast<float>(air.lowpass(noise(rng)) * b * b);
    }
  } else {
    if (error) *error = "unknown ambience style " + style;
    return {};
  }
  return fold_loop(raw, n);
}

// ---- chiptune music ----

struct Note {
  size_t start = 0;   // in steps (sixteenths)
  size_t length = 1;  // in steps
  double pitch = 60;  // midi
};

// Renders one voice into the loop buffer; tails run past the end into the start.
void add_voice(std::vector<float>& buf, const std::vector<Note>& notes, double step_seconds, double gain,
               int wave, double release) {
  size_t total = buf.size();
  for (const Note& n : notes) {
    double f = midi_freq(n.pitch);
    double dt = f / RATE;
    // Sounding for 92 percent of the written length leaves repeated notes apart; the release then
    // fades from there.
    double held = static_cast<double>(n.length) * step_seconds * 0.92;
    size_t count = samples_for(held + release);
    size_t start = samples_for(static_cast<double>(n.start) * step_seconds);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / RATE;
      double env = std::min(1.0, t / 0.006);
      // The note starts at full level and sinks to a sustain of 0.55.
      env *= 0.55 + 0.45 * std::exp(-t / 0.09);
      if (t > held) env *= std::max(0.0, 1.0 - (t - held) / release);
      phase += dt;
      if (phase >= 1.0) phase -= 1.0;
      double v = wave == 0 ? triangle(phase) : pulse(phase, dt, wave == 1 ? 0.25 : 0.125);
      // Wrapping the index puts a last note's tail at the head of the loop, mixed with what is
      // there. The buffer must not be empty.
      buf[(start + i) % total] += static_cast<float>(v * env * gain);
    }
  }
}

void add_drums(std::vector<float>& buf, size_t steps, double step_seconds, double gain, Rng& rng) {
  size_t total = buf.size();
  for (size_t st = 0; st < steps; ++st) {
    size_t at = samples_for(static_cast<double>(st) * step_seconds);
    size_t in_bar = st % 16;
    // Kicks fall on the first and third beats, with an extra one at step 10 of every second bar.
    if (in_bar == 0 || in_bar == 8 || (in_bar == 10 && (st / 16) % 2 == 1)) {  // kick
      double phase = 0.0;
      for (size_t i = 0; i < samples_for(0.16); ++i) {
        double t = static_cast<double>(i) / RATE;
        phase += (45.0 + 90.0 * std::exp(-t / 0.03)) / RATE;
        buf[(at + i) % total] += static_cast<float>(std::sin(TAU * phase) * std::exp(-t / 0.05) * gain);
      }
    }
    if (in_bar == 4 || in_bar == 12) {  // snare
      OnePole band(2500.0);
      for (size_t i = 0; i < samples_for(0.14); ++i) {
        double t = static_cast<double>(i) / RATE;
        double v = band.lowpass(noise(rng)) * std::exp(-t / 0.04) * 0.8 + std::sin(TAU * 190.0 * t) * std::exp(-t / 0.03) * 0.4;
        buf[(at + i) % total] += static_cast<float>(v * gain);
      }
    }
    if (st % 2 == 0) {  // hat
      OnePole hp(7000.0);
      for (size_t i = 0; i < samples_for(0.03); ++i) {
        double t = static_cast<double>(i) / RATE;
        buf[(at + i) % total] += static_cast<float>(hp.highpass(noise(rng)) * std::exp(-t / 0.008) * gain * 0.25);
      }
    }
  }
}

std::vector<float> music(const Sound& s, Rng& rng) {
  double tempo = std::clamp(get_real(s.params, "tempo", 112.0), 40.0, 240.0);
  int bars = static_cast<int>(std::clamp<int64_t>(get_int(s.params, "bars", 8), 1, 64));
  double root = get_real(s.params, "root", 60.0);
  bool minor = get_text(s.params, "scale", "major") == "minor";
  bool drums = tovel::get_bool(s.params, "drums", true);
  const std::array<int, 7> major_steps = {0, 2, 4, 5, 7, 9, 11};
  const std::array<int, 7> minor_steps = {0, 2, 3, 5, 7, 8, 10};
  const auto& scale = minor ? minor_steps : major_steps;
  auto degree_pitch = [&](int degree) {
    // Plain division rounds toward zero, so negative degrees are handled apart to round down: -1
    // gives octave -1 and step 6. That keeps within between 0 and 6, inside the scale table.
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int within = degree - octave * 7;
    return root + 12.0 * octave + scale[static_cast<size_t>(within)];
  };

  const std::vector<std::array<int, 4>> major_progressions = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 4, 5, 3}, {0, 3, 0, 4}};
  const std::vector<std::array<int, 4>> minor_progressions = {{0, 5, 6, 4}, {0, 3, 4, 0}, {0, 5, 3, 4}};
  const auto& choices = minor ? minor_progressions : major_progressions;
  const auto& prog = choices[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(choices.size()) - 1))];

  // A step is a quarter of a beat: 0.125 s at tempo 120.
  double step_seconds = 60.0 / tempo / 4.0;
  size_t steps = static_cast<size_t>(bars) * 16;
  std::vector<float> buf(samples_for(static_cast<double>(steps) * step_seconds));
  std::vector<Note> lead, bass, arp;

  // Two-bar phrases in the order A A B A, so the tune has something to return to.
  auto make_phrase = [&](int first_bar) {
    std::vector<Note> phrase;
    int degree = 7 + static_cast<int>(rng.randi_range(0, 4));
    size_t st = 0;
    while (st < 32) {
      int chord = prog[static_cast<size_t>((first_bar + static_cast<int>(st / 16)) % 4)];
      size_t len = static_cast<size_t>(2 * rng.randi_range(1, 2));
      // Notes last 2 or 4 steps, so one begun at step 6 may run to 10 and pass over the strong
      // beat. The chord rule applies only when a note starts on it.
      if (st % 8 == 0) {
        // Strong beats land on a chord tone near the last note.
        int best = degree, dist = 99;
        for (int d = chord; d < chord + 21; ++d) {
          int tone = (d - chord) % 7;
          // Keeps the root, third and fifth of the chord, in any octave. On equal distance the
          // lower tone wins, since the scan goes upward and the test is strict.
          if (tone != 0 && tone != 2 && tone != 4) continue;
          if (std::abs(d - degree) < dist) dist = std::abs(d - degree), best = d;
        }
        degree = best;
      } else {
        degree += static_cast<int>(rng.randi_range(-2, 2));
      }
      // Holds the tune in a singable range: with root 60 in major, degrees 5 to 16 are notes 69 to
      // 88.
      degree = std::clamp(degree, 5, 16);
      // A rest still moves degree and uses up its steps, so the melody goes on from where it would
      // have been.
      bool rest = st % 8 != 0 && rng.randf() < 0.2;
      // The last note is cut at the end of the phrase: 4 steps drawn at step 30 become 2.
      if (!rest) phrase.push_back({st, std::min(len, 32 - st), degree_pitch(degree)});
      st += len;
    }
    return phrase;
  };
  std::vector<Note> a = make_phrase(0), b = make_phrase(2);
  for (int bar = 0; bar < bars; bar += 2) {
    int slot = (bar / 2) % 4;
    const auto& phrase = slot == 2 ? b : a;
    for (Note n : phrase) {
      n.start += static_cast<size_t>(bar) * 16;
      // With an odd number of bars the last phrase is only half used; in 3 bars, notes from step
      // 48 on are dropped.
      if (n.start < steps) lead.push_back(n);
    }
  }
  for (int bar = 0; bar < bars; ++bar) {
    int chord = prog[static_cast<size_t>(bar % 4)];
    size_t base = static_cast<size_t>(bar) * 16;
    const std::array<int, 4> walk = {0, 0, 4, 0};
    for (size_t q = 0; q < 4; ++q)
      bass.push_back({base + q * 4, 3, degree_pitch(chord + walk[q]) - 12.0});
    for (size_t st = 0; st < 16; ++st) {
      const std::array<int, 4> tones = {0, 2, 4, 7};
      arp.push_back({base + st, 1, degree_pitch(chord + tones[st % 4]) + 12.0});
    }
  }

  add_voice(buf, bass, step_seconds, 0.45, 0, 0.05);
  add_voice(buf, arp, step_seconds, 0.07, 2, 0.03);
  // The lead gets its own buffer so that the echo repeats it alone and reads the dry signal, never
  // its own output.
  std::vector<float> lead_buf(buf.size(), 0.0f);
  add_voice(lead_buf, lead, step_seconds, 0.22, 1, 0.08);
  // A soft echo on the lead, wrapped like everything else so the loop holds.
  size_t delay = samples_for(3 * step_seconds);
  // Echoes at 0.3, 0.09 and 0.027 are read from earlier samples. Adding three buffer lengths first
  // keeps the unsigned index from dropping below zero.
  for (size_t i = 0; i < buf.size(); ++i) {
    double v = lead_buf[i];
    for (int k = 1; k <= 3; ++k)
      v += std::pow(0.3, k) * lead_buf[(i + buf.size() * 3 - static_cast<size_t>(k) * delay) % buf.size()];
    buf[i] += static_cast<float>(v);
  }
  // The drums draw from rng after the tune is composed, so switching them off leaves the melody of
  // a seed unchanged.
  if (drums) add_drums(buf, steps, step_seconds, 0.35, rng);
  // Smooth the top end; run the filter twice round the loop so it starts settled.
  OnePole lp(7000.0);
  // This pass discards its output; only the filter state it leaves behind matters.
  for (float v : buf) lp.lowpass(v);
  for (float& v : buf) v = static_cast<float>(lp.lowpass(v));
  return buf;
}

}  // namespace

// Names the kinds that render builds to join end to start; a new looping kind has to be added in
// both places.
bool loops(const std::string& kind) { return kind == "ambience" || kind == "music"; }

uint32_t name_hash(const std::string& name) {
  // This is 32-bit FNV-1a. The unsigned char keeps bytes above 127 from being sign-extended, and
  // the multiplication wraps, so a name gives the same hash on each platform.
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<float> render(const Sound& sound, std::string* error) {
  Rng rng(sound.seed);
  std::vector<float> out;
  if (sound.kind == "click") out = click(sound, rng);
  else if (sound.kind == "coin") out = coin(sound, rng);
  else if (sound.kind == "hit") out = hit(sound, rng);
  else if (sound.kind == "chime") out = chime(sound, rng);
  else if (sound.kind == "voice") out = voice(sound, rng);
  else if (sound.kind == "sweep") out = sweep(sound, rng);
  else if (sound.kind == "ambience") out = ambience(sound, rng, error);
  else if (sound.kind == "music") out = music(sound, rng);
  else {
    if (error) *error = "unknown kind " + sound.kind;
    return {};
  }
  if (out.empty()) {
    // A message from ambience about an unknown style is kept. The caller's string must therefore
    // come in empty for this text to be set.
    if (error && error->empty()) *error = "the sound has no length";
    return {};
  }
  // Headroom below full scale keeps the encoder's ripple from clipping.
  normalise(out, std::clamp(get_real(sound.params, "level", 0.7), 0.05, 0.9));
  return out;
}

}  // namespace soundgen

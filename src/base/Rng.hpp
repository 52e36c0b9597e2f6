#pragma once
// The one seeded generator of the game: PCG32 (XSH-RR) with a fixed stream,
// so the 64-bit state alone decides what follows. Its sequence is pinned by
// test vectors: saved runs and lockstep duels depend on it never changing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovel {

// One draw as a test sees it: 'i' randi_range(lo, hi), 'f' randf,
// 'r' randf_range(lo, hi), 'u' a raw next_u32.
struct RngDraw {
  char kind = 'u';
  double lo = 0;
  double hi = 0;
  bool operator==(const RngDraw&) const = default;
};

class Rng {
 public:
  Rng() { set_seed(0); }
  explicit Rng(uint64_t seed) { set_seed(seed); }

  // Seeding resets the state from the seed.
  void set_seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  uint64_t state() const { return state_; }
  void set_state(uint64_t state) { state_ = state; }

  // Decimal texts as saved; parsing is strict (digits only, or a negative
  // int64 as written by older saves) and leaves the generator untouched
  // on failure.
  std::string seed_text() const;
  std::string state_text() const;
  static std::optional<uint64_t> parse_text(std::string_view text);

  // Next raw 32-bit output.
  uint32_t next_u32();
  // Whole number in [a, b] (bounds swapped when reversed). Always consumes
  // at least one draw, also when a == b.
  int64_t randi_range(int64_t a, int64_t b);
  // Real in [0, 1).
  double randf();
  // Real in [a, b).
  double randf_range(double a, double b);

  // Test seam: how many draws (calls above) were made, and optionally each
  // one in order. Neither is part of the generator's state or its save.
  uint64_t draws() const { return draws_; }
  void record_draws(std::vector<RngDraw>* log) { log_ = log; }

 private:
  uint32_t raw();
  uint64_t bounded(uint64_t range);  // [0, range), range >= 1
  void note(char kind, double lo, double hi) {
    ++draws_;
    if (log_) log_->push_back({kind, lo, hi});
  }
  uint64_t seed_ = 0;
  uint64_t state_ = 0;
  uint64_t draws_ = 0;
  std::vector<RngDraw>* log_ = nullptr;
};

// Mixes two numbers into a seed (splitmix64 finaliser); used to derive
// presentation generators from the model's seed and an object serial.
uint64_t mix_seed(uint64_t a, uint64_t b);

}  // namespace tovel

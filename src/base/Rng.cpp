/*
 * Each draw steps a 64-bit state by multiply and add, then scrambles the old state into 32 bits.
 * The public draws call note first and then take outputs from raw, directly or through bounded, so
 * one noted draw may step the state several times. mix_seed works on its arguments alone.
 */
#include "base/Rng.hpp"

#include "base/NumberText.hpp"

namespace tovel {

namespace {
constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
constexpr uint64_t INCREMENT = 1442695040888963407ULL;  // odd: one fixed stream
}  // namespace

void Rng::set_seed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // From state 0 this step leaves INCREMENT; the seed is added to that and stepped once more.
  // Calling raw rather than next_u32 keeps seeding out of draws_ and the log.
  raw();
  state_ += seed;
  raw();
}

std::string Rng::seed_text() const { return std::to_string(seed_); }
std::string Rng::state_text() const { return std::to_string(state_); }

std::optional<uint64_t> Rng::parse_text(std::string_view text) {
  if (auto u = parse_uint_strict(text)) return *u;
  if (!text.empty() && text[0] == '-') {
    // The cast wraps modulo 2^64, so "-1" gives 18446744073709551615.
    if (auto i = parse_int_strict(text)) return static_cast<uint64_t>(*i);
  }
  return std::nullopt;
}

uint32_t Rng::next_u32() {
  note('u', 0, 0);
  return raw();
}

uint32_t Rng::raw() {
  uint64_t old = state_;
  state_ = old * MULTIPLIER + INCREMENT;
  auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<uint32_t>(old >> 59u);
  // When rot is 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint64_t Rng::bounded(uint64_t range) {
  if (range <= 0xFFFFFFFFULL) {
    // Rejection on the top of the 32-bit space keeps every value equally likely.
    uint32_t r32 = static_cast<uint32_t>(range);
    // This is 2^32 mod r32: for 10 it is 6, so outputs 0 to 5 are redrawn and the 4294967290 left
    // divide evenly by 10.
    uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - r32) % r32);
    for (;;) {
      uint32_t x = raw();
      if (x >= threshold) return x % r32;
    }
  }
  // Wide ranges draw 64 bits from two outputs.
  uint64_t threshold = (0 - range) % range;
  for (;;) {
    uint64_t x = (static_cast<uint64_t>(raw()) << 32) | raw();
    if (x >= threshold) return x % range;
  }
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  note('i', static_cast<double>(a), static_cast<double>(b));
  uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  // Here span + 1 would wrap to 0 and bounded would divide by zero; every 64-bit value is in range
  // anyway.
  if (span == UINT64_MAX) {
    uint64_t x = (static_cast<uint64_t>(raw()) << 32) | raw();
    return static_cast<int64_t>(x);
  }
  return static_cast<int64_t>(static_cast<uint64_t>(a) + bounded(span + 1));
}

double Rng::randf() {
  note('f', 0, 1);
  return raw() * (1.0 / 4294967296.0);
}

double Rng::randf_range(double a, double b) {
  note('r', a, b);
  return a + (b - a) * (raw() * (1.0 / 4294967296.0));
}

uint64_t mix_seed(uint64_t a, uint64_t b) {
  uint64_t z = a + 0x9E3779B97F4A7C15ULL * (b + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace tovel

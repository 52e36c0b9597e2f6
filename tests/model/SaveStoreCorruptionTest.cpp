// Seeded damage to real save files: flipped, cut and appended bytes. No
// variant may crash, be taken for a different payload, or make a load
// touch the files.
#include <gtest/gtest.h>

#include <string>

#include "base/Json.hpp"
#include "base/Rng.hpp"
#include "model/SaveFixtures.hpp"
#include "model/SaveStoreSupport.hpp"

namespace tovel {
namespace {

enum class Damage { Flip, Truncate, Append };

// Returns a damaged copy. The original must not be empty, because positions are drawn from 0 to
// size - 1.
std::string damage(const std::string& original, Rng& rng, Damage kind) {
  std::string s = original;
  switch (kind) {
    case Damage::Flip: {
      int flips = static_cast<int>(rng.randi_range(1, 3));
      for (int i = 0; i < flips; ++i) {
        size_t at = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(s.size()) - 1));
        // The mask is at least 1, so each step changes its byte. Two steps can still hit the same
        // position with the same mask and cancel out, which leaves the original.
        s[at] = static_cast<char>(s[at] ^ static_cast<char>(rng.randi_range(1, 255)));
      }
      break;
    }
    case Damage::Truncate:
      // Keeps at most size - 1 bytes, so at least one is lost; a draw of 0 leaves an empty file.
      s.resize(static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(s.size()) - 1)));
      break;
    case Damage::Append: {
      int64_t n = rng.randi_range(1, 16);
      for (int64_t i = 0; i < n; ++i) s += static_cast<char>(rng.randi_range(0, 255));
      break;
    }
  }
  return s;
}

// Each checked variant raises exactly one of these counts.
struct Tally {
  int damaged = 0;
  int incompatible = 0;
  int same = 0;
};

// Inspects one damaged main file beside a valid backup; with `load`, also
// loads the slot (which then reads the backup in full).
void check_variant(Files& files, SaveStore& store, const std::string& variant, const std::string& canonical,
                   const std::string& backup, Tally& tally, const std::string& what, bool load) {
  // Both files are written afresh for each variant, so no round depends on what an earlier one
  // left.
  files.write(store.path(), variant, false);
  files.write(store.path() + ".bak", backup, false);
  Value r = store.inspect(store.path());
  if (const Value* payload = find(r, "payload")) {
    // Accepted only when it is still the very same save.
    EXPECT_EQ(json::canonical_text(*payload).value_or(""), canonical) << what;
    ++tally.same;
  } else if (has(r, "compatibility_error")) {
    // A flip can do this: '3' xor 7 is '4', which turns format 3 into format 4.
    ++tally.incompatible;
  } else {
    ++tally.damaged;
  }
  if (load) {
    Value loaded = store.load_slot();
    // A load may come back empty only if it also gives a reason.
    EXPECT_FALSE(loaded.empty() && store.error().empty()) << what;
  }
  // A variant cut to nothing is an empty string, so an empty fallback would hide a deleted file;
  // "<gone>" does not.
  EXPECT_EQ(files.read(store.path()).value_or("<gone>"), variant) << what << ": loading changed the main file";
  EXPECT_EQ(files.read(store.path() + ".bak").value_or("<gone>"), backup) << what;
}

TEST(SaveStoreCorruption, SeededVariantsInMemory) {
  MemoryFiles files;
  FakeClock clock;
  SaveStore store(files, clock, files.user_path("saves/tovel_v1.json"), test::check_data());
  Value payload = test::minimal_payload();
  const std::string original = SaveStore::envelope_text(payload);
  const std::string canonical = *json::canonical_text(payload);
  const std::string backup = test::valid_file(2);
  Rng rng(20260101);
  Tally tally;
  // The kinds take turns through i % 3, and every fiftieth variant is also loaded, 40 loads in
  // all.
  for (int i = 0; i < 2000; ++i) {
    auto kind = static_cast<Damage>(i % 3);
    std::string variant = damage(original, rng, kind);
    check_variant(files, store, variant, canonical, backup, tally, "variant " + std::to_string(i), i % 50 == 0);
  }
  EXPECT_EQ(files.contents().size(), 2u) << "nothing is renamed or written by loading";
  // Guards the test itself: if the damage stopped reaching the file, the checks above could pass
  // without testing much.
  EXPECT_GT(tally.damaged, 1600);
}

TEST(SaveStoreCorruption, SampleOnARealFolder) {
  test::Slot slot;
  Value payload = test::rich_payload();
  const std::string original = SaveStore::envelope_text(payload);
  const std::string canonical = *json::canonical_text(payload);
  const std::string backup = test::valid_file(2);
  Rng rng(99);
  Tally tally;
  // The same check on a real folder with the larger payload, using fewer rounds and loading every
  // twentieth variant.
  for (int i = 0; i < 100; ++i) {
    std::string variant = damage(original, rng, static_cast<Damage>(i % 3));
    check_variant(slot.local, *slot.store, variant, canonical, backup, tally, "variant " + std::to_string(i),
                  i % 20 == 0);
  }
  EXPECT_EQ(slot.listing().size(), 2u);
  EXPECT_GT(tally.damaged, 60);
}

}  // namespace
}  // namespace tovel

// Every file operation of a write or cloud restore fails in turn; a valid
// save must survive each failure and the next write must succeed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/SaveFixtures.hpp"
#include "model/SaveStoreSupport.hpp"

namespace tovel {
namespace {

using test::Listing;
using test::Slot;
using test::valid_file;

// The files a slot starts with; an unset one is absent.
struct Scenario {
  const char* what;
  std::optional<std::string> main, bak, tmp;
};

// The valid files carry gold 1, 2 and 3, so a loaded payload tells which file it came from. No
// scenario has a foreign main file, because a write refuses that one outright and the tests below
// need a write that can succeed.
std::vector<Scenario> scenarios() {
  const std::string A = valid_file(1), B = valid_file(2), C = valid_file(3), D = test::DAMAGED;
  return {
      {"no files", {}, {}, {}},
      {"valid main and backup", A, B, {}},
      {"valid main, damaged backup, valid temporary", A, D, C},
      {"damaged main, valid backup", D, B, {}},
      {"damaged main and backup, valid temporary", D, D, C},
      {"valid main, foreign temporary", A, B, std::string(test::NEWER_FORMAT)},
  };
}

void place(Slot& slot, const Scenario& s) { slot.place(s.main, s.bak, s.tmp); }

// The gold of what a fresh start loads; `error` gets its load error (a
// start with one is read-only).
int64_t loaded_tag(Slot& slot, std::string* error = nullptr) {
  // Loads through a new store on plain local files, so neither injected faults nor anything the
  // tested store remembers can affect the answer. Since 0 stands for nothing loaded, a tag must
  // not be 0.
  LocalFiles files("/nonexistent-data", slot.dir.str());
  SaveStore fresh(files, slot.clock, slot.main(), test::check_data());
  Value p = fresh.load_slot();
  if (error) *error = fresh.error();
  return p.empty() ? 0 : get_int(p, "gold");
}

// Knows a valid save by its exact bytes, and only for the tags listed: 1 to 3 from the scenarios,
// 9 and 10 from the writes. A test that uses another tag with expect_nothing_lost has to add it
// here.
bool is_valid_save(const std::string& content) {
  for (int tag : {1, 2, 3, 9, 10})
    if (content == valid_file(tag)) return true;
  return false;
}

// Contents before that may be gone after: only a valid backup that a valid
// main file replaced.
void expect_nothing_lost(const Listing& before, const Listing& after, const std::string& what) {
  std::vector<std::string> left;
  for (const auto& [name, content] : after) left.push_back(content);
  bool main_valid = before.count("tovel_v1.json") && is_valid_save(before.at("tovel_v1.json"));
  for (const auto& [name, content] : before) {
    // Looks for the content under any name, since a write may rename a file to keep it aside.
    auto it = std::find(left.begin(), left.end(), content);
    if (it != left.end()) {
      // Each survivor accounts for one earlier file only. With a damaged main and a damaged backup
      // of equal content, two copies have to remain, not one.
      left.erase(it);
      continue;
    }
    // The two losses allowed: a valid backup when the main file was valid too, and a temporary
    // file unless it is of a newer format.
    bool replaced_backup = name == "tovel_v1.json.bak" && main_valid && is_valid_save(content);
    bool overwritten_temporary = name == "tovel_v1.json.tmp" && !(content == test::NEWER_FORMAT);
    EXPECT_TRUE(replaced_backup || overwritten_temporary) << what << ": lost " << name;
  }
}

TEST(SaveStoreFaults, EveryFailedOperationLeavesAValidSave) {
  int runs = 0;
  for (const Scenario& s : scenarios()) {
    int64_t previous;
    {
      // The earlier state is loaded from a slot of its own, because loading can itself rename a
      // damaged temporary file.
      Slot probe;
      place(probe, s);
      previous = loaded_tag(probe);
    }
    for (FileOp op : {FileOp::Write, FileOp::Rename, FileOp::Remove}) {
      int clean_calls;
      {
        // A run without faults counts the calls of this operation, which gives the number of
        // places where it can fail. If the write itself failed here, that count would mean
        // nothing, hence the ASSERT.
        Slot clean;
        place(clean, s);
        FaultyFiles faulty(clean.local);
        SaveStore store(faulty, clean.clock, clean.main(), test::check_data());
        ASSERT_TRUE(store.write(test::tagged_payload(9))) << s.what;
        clean_calls = faulty.calls(op);
      }
      // One run for each call: with three renames, say, the first, second and third fail in
      // separate slots. An operation that is not used gives no runs.
      for (int n = 1; n <= clean_calls; ++n) {
        ++runs;
        std::string what = std::string(s.what) + ", operation " + std::to_string(static_cast<int>(op)) +
                           " failing at call " + std::to_string(n);
        Slot slot;
        place(slot, s);
        Listing before = slot.listing();
        FaultyFiles faulty(slot.local);
        faulty.fail_nth(op, n);
        SaveStore store(faulty, slot.clock, slot.main(), test::check_data());
        EXPECT_FALSE(store.write(test::tagged_payload(9))) << what;
        EXPECT_FALSE(store.error().empty()) << what;

        std::string load_error;
        int64_t tag = loaded_tag(slot, &load_error);
        // Either result is sound: the failure may come before the new save is in place, or after
        // it.
        EXPECT_TRUE(tag == 9 || tag == previous) << what << ": loads " << tag;
        // Never read-only: every scenario started from a loadable slot.
        EXPECT_EQ(load_error, "") << what;
        if (previous != 0) {
          EXPECT_NE(tag, 0) << what;
        }
        expect_nothing_lost(before, slot.listing(), what);

        // The next checkpoint writes through whatever the failure left.
        faulty.clear();
        // Names of files kept aside end in the clock's microseconds, so moving the clock gives the
        // second write names of its own.
        slot.clock.advance_us(1);
        EXPECT_TRUE(store.write(test::tagged_payload(10))) << what << ": " << store.error();
        EXPECT_EQ(loaded_tag(slot), 10) << what;
      }
    }
  }
  // Fails if the fault-free runs counted hardly any calls, in which case the loops above would
  // prove nothing.
  EXPECT_GT(runs, 20);
}

// A full disk at the temporary file, with and without the clean-up able to
// remove what it left: the next start is writable and finds the old save.
TEST(SaveStoreFaults, FullDiskAtTheTemporaryFile) {
  struct Case {
    const char* what;
    std::optional<std::string> main;
    bool remove_fails;
  };
  const std::vector<Case> cases = {
      {"first save", {}, false},
      {"first save, clean-up fails too", {}, true},
      {"later save", valid_file(1), false},
      {"later save, clean-up fails too", valid_file(1), true},
  };
  for (const auto& c : cases) {
    Slot slot;
    if (c.main) slot.put(slot.main(), *c.main);
    FaultyFiles full(slot.local);
    // The rule captures the slot and the case by reference, which holds because full is gone
    // before either of them.
    full.fail_when([&](FileOp op, const std::string& path) {
      return path == slot.tmp() && (op == FileOp::Write || (c.remove_fails && op == FileOp::Remove));
    });
    SaveStore store(full, slot.clock, slot.main(), test::check_data());
    EXPECT_FALSE(store.write(test::tagged_payload(9))) << c.what;
    EXPECT_EQ(store.error(), "无法写入存档") << c.what;
    // A failed write leaves a partial temporary file, which stays in the folder when its removal
    // fails as well.
    EXPECT_EQ(slot.listing().count("tovel_v1.json.tmp"), c.remove_fails ? 1u : 0u) << c.what;

    // Space is freed; the game is started again.
    std::string load_error;
    EXPECT_EQ(loaded_tag(slot, &load_error), c.main ? 1 : 0) << c.what;
    EXPECT_EQ(load_error, "") << c.what;
    // Loads before writing, as a new start of the game would, so a leftover temporary file is
    // dealt with first.
    SaveStore next(slot.local, slot.clock, slot.main(), test::check_data());
    next.load_slot();
    EXPECT_TRUE(next.write(test::tagged_payload(10))) << c.what << ": " << next.error();
    EXPECT_EQ(loaded_tag(slot), 10) << c.what;
  }
}

TEST(SaveStoreFaults, FailedBeforeCloudCopyChangesNothing) {
  Slot slot;
  slot.put(slot.main(), valid_file(1));
  // The download lies beside the saves folder, not in it, so the listings compared below leave it
  // out.
  std::string download = slot.dir.str() + "/cloud.json";
  slot.put(download, valid_file(7));
  Listing before = slot.listing();
  FaultyFiles faulty(slot.local);
  // The restore copies the local save aside before replacing anything; without that copy it has to
  // stop.
  faulty.fail_always(FileOp::Copy);
  SaveStore store(faulty, slot.clock, slot.main(), test::check_data());
  EXPECT_FALSE(store.restore_cloud(download));
  EXPECT_EQ(store.error(), "无法备份本机存档");
  EXPECT_EQ(slot.listing(), before);
}

TEST(SaveStoreFaults, KnownFailureTexts) {
  struct Case {
    const char* what;
    FileOp op;
    int n;
    std::optional<std::string> main, bak, tmp;
    std::string error;
  };
  const std::string A = valid_file(1), B = valid_file(2), C = valid_file(3), D = test::DAMAGED;
  // The call numbers pin the order of steps inside a write. With a valid main, the first rename
  // turns the main into the backup and the second turns the temporary file into the main. With
  // main and backup both damaged, the first sets the backup aside and the second moves the old
  // temporary file into its place.
  std::vector<Case> cases = {
      {"temporary file cannot be written", FileOp::Write, 1, A, B, {}, "无法写入存档"},
      {"old backup cannot be removed", FileOp::Remove, 1, A, B, {}, "无法更新上一存档副本"},
      {"main cannot become the backup", FileOp::Rename, 1, A, B, {}, "无法保留上一存档"},
      {"temporary cannot become the main", FileOp::Rename, 2, A, B, {}, "存档提交失败，上一存档仍可恢复"},
      {"damaged backup cannot be set aside", FileOp::Rename, 1, D, D, C, "无法保留原存档副本"},
      {"temporary cannot become the backup", FileOp::Rename, 2, D, D, C, "无法保留临时恢复副本"},
  };
  for (const auto& c : cases) {
    Slot slot;
    place(slot, {c.what, c.main, c.bak, c.tmp});
    FaultyFiles faulty(slot.local);
    faulty.fail_nth(c.op, c.n);
    SaveStore store(faulty, slot.clock, slot.main(), test::check_data());
    EXPECT_FALSE(store.write(test::tagged_payload(9))) << c.what;
    EXPECT_EQ(store.error(), c.error) << c.what;
  }
}

TEST(SaveStoreFaults, TemporaryFileThatDoesNotReadBack) {
  Slot slot;
  slot.put(slot.main(), valid_file(1));
  slot.put(slot.bak(), valid_file(2));
  FaultyFiles faulty(slot.local);
  // The temporary file is written in full; only reading it back for the check fails.
  faulty.fail_when([&](FileOp op, const std::string& path) { return op == FileOp::Read && path == slot.tmp(); });
  SaveStore store(faulty, slot.clock, slot.main(), test::check_data());
  EXPECT_FALSE(store.write(test::tagged_payload(9)));
  EXPECT_EQ(store.error(), "临时存档校验失败");
  Listing files = slot.listing();
  // The temporary file stays behind, and the main and backup have not been rotated, since the
  // check comes before any rename of theirs.
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files["tovel_v1.json"], valid_file(1));
  EXPECT_EQ(files["tovel_v1.json.bak"], valid_file(2));
  EXPECT_EQ(loaded_tag(slot), 1);
}

// A disk that keeps something other than the bytes it was given for the
// temporary file.
class AlteredTemporary final : public Files {
 public:
  // Keeps only a reference to the wrapped Files, which must outlive this object.
  AlteredTemporary(Files& inner, std::string tmp, std::function<std::string(std::string)> alter)
      : inner_(inner), tmp_(std::move(tmp)), alter_(std::move(alter)) {}
  std::string data_path(const std::string& r) const override { return inner_.data_path(r); }
  std::string user_path(const std::string& r) const override { return inner_.user_path(r); }
  bool exists(const std::string& p) override { return inner_.exists(p); }
  std::optional<std::string> read(const std::string& p) override { return inner_.read(p); }
  bool write(const std::string& p, const std::string& bytes, bool flush) override {
    // Reports the inner write's own result, so the store can notice the change only by reading the
    // file back.
    return inner_.write(p, p == tmp_ ? alter_(bytes) : bytes, flush);
  }
  bool rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
  bool remove(const std::string& p) override { return inner_.remove(p); }
  bool copy(const std::string& a, const std::string& b) override { return inner_.copy(a, b); }
  bool make_dirs(const std::string& p) override { return inner_.make_dirs(p); }
  bool sync_dir(const std::string& p) override { return inner_.sync_dir(p); }
  std::vector<std::string> list(const std::string& d) override { return inner_.list(d); }

 private:
  Files& inner_;
  std::string tmp_;
  std::function<std::string(std::string)> alter_;
};

TEST(SaveStoreFaults, TemporaryFileThatReadsBackOtherBytes) {
  struct Case {
    const char* what;
    std::function<std::string(std::string)> alter;
    bool written;
    int64_t loaded;  // gold of the save that loads afterwards
  };
  std::vector<Case> cases = {
      {"kept as written", [](std::string b) { return b; }, true, 9},
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 1); }, false, 1},
      {"one Base64 character changed",
       [](std::string b) {
         // "payload_base64" has 14 characters and the following quote, colon and quote make 17, so
         // 20 lands on the fourth Base64 character.
         size_t at = b.find("payload_base64") + 20;
         // Picks between two letters so that the character changes whatever it was, and stays a
         // legal Base64 character.
         b[at] = b[at] == 'A' ? 'B' : 'A';
         return b;
       },
       false, 1},
      {"payload text changed, checksum kept",
       [](std::string b) {
         // Inside the envelope the quotes are escaped, so seven characters cover the word's four
         // letters, a backslash, a quote and the colon. The 1 lands just before the value: 9.0
         // would read 19.0.
         size_t at = b.rfind("gold");
         b.insert(at + 7, "1");
         return b;
       },
       false, 1},
      // Other bytes still get the full inspection, not a blanket refusal.
      {"another complete save", [](std::string) { return valid_file(3); }, true, 3},
  };
  for (const auto& c : cases) {
    Slot slot;
    slot.put(slot.main(), valid_file(1));
    slot.put(slot.bak(), valid_file(2));
    AlteredTemporary altered(slot.local, slot.tmp(), c.alter);
    SaveStore store(altered, slot.clock, slot.main(), test::check_data());
    EXPECT_EQ(store.write(test::tagged_payload(9)), c.written) << c.what;
    Listing files = slot.listing();
    // After a successful write the old main is the backup and the temporary file is gone. After a
    // refused one, all three files are there and the first two are unchanged.
    if (c.written) {
      EXPECT_EQ(store.error(), "") << c.what;
      EXPECT_EQ(files.size(), 2u) << c.what;
      EXPECT_EQ(files["tovel_v1.json.bak"], valid_file(1)) << c.what;
    } else {
      EXPECT_EQ(store.error(), "临时存档校验失败") << c.what;
      EXPECT_EQ(files.size(), 3u) << c.what;
      EXPECT_EQ(files["tovel_v1.json"], valid_file(1)) << c.what;
      EXPECT_EQ(files["tovel_v1.json.bak"], valid_file(2)) << c.what;
    }
    // With another complete save on the disk, 3 loads rather than 9: the store commits what the
    // temporary file holds.
    EXPECT_EQ(loaded_tag(slot), c.loaded) << c.what;
  }
}

}  // namespace
}  // namespace tovel

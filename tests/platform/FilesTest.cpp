/*
 * Pins down what callers may expect of file access: a shared contract run against disk and memory,
 * disk-only failures, injected faults, and the JSON reader built on top. Contract tests get a
 * fresh backend from a factory and work in a saves folder made beforehand. The fault tests keep
 * the wrapped store at hand, so they can see what a failed call really left behind. The JSON tests
 * feed good and broken files through one reader and compare the kind and wording of the error.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// The same contract holds for the disk and for the in-memory stand-in that
// the model's tests use, so every case runs against both.
struct Backend {
  std::string name;
  // Gets the fixture's temporary folder: the disk backend puts its roots there, the memory backend
  // ignores it.
  std::function<std::unique_ptr<Files>(const test::TempDir&)> make;
};

class FilesContract : public ::testing::TestWithParam<Backend> {
 protected:
  // Runs before each contract test. Writes through at() need the folder to be there, since the
  // disk backend refuses to write into a missing one.
  void SetUp() override {
    files = GetParam().make(dir);
    ASSERT_TRUE(files->make_dirs(files->user_path("saves")));
  }
  std::string at(const std::string& name) { return files->user_path("saves/" + name); }

  // Members are destroyed in reverse order, so files goes before the folder it works in. Keep dir
  // first.
  test::TempDir dir;
  std::unique_ptr<Files> files;
};

TEST_P(FilesContract, WriteReplacesTheWholeFileAndReadsBackEveryByte) {
  // The explicit length keeps the zero byte: a, NUL, b, 0xff and newline make five. Without it the
  // string would end after the first letter. The shorter text also shows that no tail of the
  // longer first version stays behind.
  const std::string binary("a\0b\xff\n", 5);
  ASSERT_TRUE(files->write(at("slot.json"), "a much longer first version"));
  ASSERT_TRUE(files->write(at("slot.json"), binary));
  EXPECT_EQ(files->read(at("slot.json")), binary);
  ASSERT_TRUE(files->write(at("empty"), "", false));
  EXPECT_EQ(files->read(at("empty")), std::string());
  EXPECT_TRUE(files->exists(at("empty")));
}

TEST_P(FilesContract, MissingFilesAreErrorsNamingThePath) {
  struct Case {
    const char* what;
    std::function<bool()> op;
  };
  const std::string gone = at("gone.json");
  // Each operation is wrapped to return a plain success flag, so one loop can check the result and
  // the error text. Rename and copy share a target, which must not come into being when the source
  // is missing.
  const std::vector<Case> cases = {
      {"read", [&] { return files->read(gone).has_value(); }},
      {"rename", [&] { return files->rename(gone, at("to.json")); }},
      {"remove", [&] { return files->remove(gone); }},
      {"copy", [&] { return files->copy(gone, at("to.json")); }},
  };
  EXPECT_FALSE(files->exists(gone));
  for (const auto& c : cases) {
    EXPECT_FALSE(c.op()) << c.what;
    EXPECT_NE(files->last_error().find(gone), std::string::npos) << c.what << ": " << files->last_error();
    EXPECT_FALSE(files->exists(at("to.json"))) << c.what;
  }
}

TEST_P(FilesContract, RenameReplacesTheTargetAndCopyKeepsTheSource) {
  ASSERT_TRUE(files->write(at("slot.json"), "old"));
  // Writing beside the slot and renaming over it puts new content in place in one step. The rename
  // must accept an existing target and take the temporary name away.
  ASSERT_TRUE(files->write(at("slot.json.tmp"), "new"));
  ASSERT_TRUE(files->rename(at("slot.json.tmp"), at("slot.json")));
  EXPECT_FALSE(files->exists(at("slot.json.tmp")));
  EXPECT_EQ(files->read(at("slot.json")), "new");

  ASSERT_TRUE(files->copy(at("slot.json"), at("slot.json.bak")));
  EXPECT_EQ(files->read(at("slot.json.bak")), "new");
  EXPECT_EQ(files->read(at("slot.json")), "new");

  ASSERT_TRUE(files->remove(at("slot.json")));
  EXPECT_FALSE(files->exists(at("slot.json")));
  EXPECT_TRUE(files->exists(at("slot.json.bak")));
}

TEST_P(FilesContract, ListGivesSortedNamesOfOneFolder) {
  // Written in reverse order so that sorting shows. The file top.cfg lies one level higher and
  // must stay out of the list, which holds bare names without their folder.
  ASSERT_TRUE(files->write(at("b.json"), "1"));
  ASSERT_TRUE(files->write(at("a.json"), "2"));
  ASSERT_TRUE(files->write(files->user_path("top.cfg"), "3"));
  EXPECT_EQ(files->list(files->user_path("saves")), (std::vector<std::string>{"a.json", "b.json"}));
  // A missing folder gives an empty list, so the result alone does not tell it from an empty
  // folder.
  EXPECT_TRUE(files->list(files->user_path("nowhere")).empty());
  EXPECT_TRUE(files->exists(files->user_path("saves"))) << "a folder with files exists";
  EXPECT_TRUE(files->sync_dir(files->user_path("saves")));
}

// A file equal to a text the caller holds is not copied; any other is read
// whole, byte for byte, wherever it first differs (the disk compares it a
// piece at a time and must put back the part it had already matched).
TEST_P(FilesContract, ReadUnlessKnownSkipsCopiesAndOtherwiseReadsEveryByte) {
  std::string bytes;
  // The counter is unsigned because the product reaches about 2.38 billion at the end, beyond a
  // signed 32 bit int. The 300000 bytes are meant to span several pieces of the disk's comparison.
  for (uint32_t i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7919u) >> 3);
  // Flips the lowest bit of one byte and keeps the length, so only comparing content can tell the
  // texts apart. Here `at` is an offset and hides the fixture's path helper.
  auto changed = [&](size_t at) {
    std::string b = bytes;
    b[at] = static_cast<char>(b[at] ^ 1);
    return b;
  };
  const std::string path = at("slot.json");
  // Starts at a value that none of the checks below expect, so a call that forgot to set it would
  // be noticed.
  int same = 7;

  // Compared as sizes and flags: a failed comparison of such texts would
  // have the test framework diff them.
  auto size_of = [](const std::optional<std::string>& r) { return r ? static_cast<long>(r->size()) : -1L; };
  ASSERT_TRUE(files->write(path, bytes));
  // On a match the result is present but empty, and same holds the index of the matching text. The
  // first candidate differs at byte 0, so the second one, index 1, is reported.
  EXPECT_EQ(size_of(files->read_unless(path, {changed(0), bytes}, same)), 0);
  EXPECT_EQ(same, 1);
  // With equal candidates the first one wins.
  EXPECT_EQ(size_of(files->read_unless(path, {bytes, bytes}, same)), 0);
  EXPECT_EQ(same, 0);

  struct Case {
    const char* what;
    std::string file;
  };
  // None of these files equals either candidate used in the loop. With the change at 200000, the
  // second candidate drops out at 150000 and the first only at 200000, so a long matched part has
  // to be given back. The last two cases make one text a prefix of the other, where the difference
  // is the length alone.
  const std::vector<Case> cases = {
      {"first byte", changed(0)},
      {"in a later piece", changed(200000)},
      {"last byte", changed(bytes.size() - 1)},
      {"one byte short", bytes.substr(0, bytes.size() - 1)},
      {"one byte more", bytes + "x"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(files->write(path, c.file));
    auto got = files->read_unless(path, {bytes, changed(150000)}, same);
    EXPECT_TRUE(got && *got == c.file) << c.what << ": " << size_of(got) << " bytes";
    EXPECT_EQ(same, -1) << c.what;
  }

  ASSERT_TRUE(files->write(path, ""));
  EXPECT_EQ(files->read_unless(path, {""}, same), std::string()) << "an empty text never matches";
  EXPECT_EQ(same, -1);
  // A missing file gives no value at all, unlike a match, which gives an empty one. Callers need
  // both the result and same to tell the outcomes apart.
  EXPECT_FALSE(files->read_unless(at("gone.json"), {bytes}, same));
  EXPECT_NE(files->last_error().find("gone.json"), std::string::npos) << files->last_error();
}

TEST_P(FilesContract, RootsJoinRelativeNames) {
  // Cutting two characters removes the separator and the x, so the bare root must come without a
  // trailing separator.
  EXPECT_EQ(files->user_path(""), files->user_path("x").substr(0, files->user_path("x").size() - 2));
  EXPECT_NE(files->data_path("rules.json"), files->user_path("rules.json"));
  EXPECT_EQ(std::filesystem::path(files->data_path("rules.json")).filename(), "rules.json");
}

// Runs every contract test once per backend. The last function turns the backend's name into the
// test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Backends, FilesContract,
    ::testing::Values(Backend{"local",
                              [](const test::TempDir& d) -> std::unique_ptr<Files> {
                                // Two separate subfolders keep the data and user roots apart, as
                                // RootsJoinRelativeNames requires.
                                return std::make_unique<LocalFiles>((d.path() / "data").string(),
                                                                    (d.path() / "user").string());
                              }},
                      Backend{"memory",
                              [](const test::TempDir&) -> std::unique_ptr<Files> {
                                return std::make_unique<MemoryFiles>();
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return info.param.name; });

TEST(LocalFiles, DiskErrorsAreReportedNotHidden) {
  test::TempDir dir;
  // Both roots may be the same folder; these cases only use the user side.
  LocalFiles files(dir.str(), dir.str());
  const std::string folder = files.user_path("folder");
  ASSERT_TRUE(files.make_dirs(folder + "/deeper"));
  EXPECT_TRUE(files.exists(folder + "/deeper"));

  EXPECT_FALSE(files.write(files.user_path("missing/slot.json"), "x"));
  EXPECT_NE(files.last_error().find("missing/slot.json"), std::string::npos);
  EXPECT_FALSE(files.read(folder).has_value()) << "a folder is not a file";
  EXPECT_FALSE(files.sync_dir(files.user_path("missing")));
  // A plain file stands where a folder would be needed, so making a folder beneath it must fail.
  // The refused rename afterwards must leave the file's content untouched.
  ASSERT_TRUE(files.write(files.user_path("plain"), "x"));
  EXPECT_FALSE(files.make_dirs(files.user_path("plain/sub")));
  EXPECT_FALSE(files.rename(files.user_path("plain"), folder)) << "a file cannot replace a folder";
  EXPECT_EQ(files.read(files.user_path("plain")), "x");
}

// ---- fault injection ----

class FaultyFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(inner.write("/user/slot.json", "saved"));
  }
  // Has to come before files, which is built from it. Calls through files reach this store, and
  // tests look in here directly to see the effect without the injected faults.
  MemoryFiles inner;
  FaultyFiles files{inner};
};

TEST_F(FaultyFilesTest, EveryOperationCanBeMadeToFailAndAWriteLeavesHalf) {
  struct Case {
    FileOp op;
    std::function<bool()> run;
  };
  // Each entry returns true on success. List has no success flag of its own, so a non-empty result
  // stands for it; that works because the slot file is there at that moment.
  const std::vector<Case> cases = {
      {FileOp::Read, [&] { return files.read("/user/slot.json").has_value(); }},
      {FileOp::Write, [&] { return files.write("/user/slot.json", "lost"); }},
      {FileOp::Rename, [&] { return files.rename("/user/slot.json", "/user/other.json"); }},
      {FileOp::Remove, [&] { return files.remove("/user/slot.json"); }},
      {FileOp::Copy, [&] { return files.copy("/user/slot.json", "/user/other.json"); }},
      {FileOp::MakeDirs, [&] { return files.make_dirs("/user/saves"); }},
      {FileOp::SyncDir, [&] { return files.sync_dir("/user"); }},
      {FileOp::List, [&] { return !files.list("/user").empty(); }},
  };
  for (const auto& c : cases) {
    files.fail_always(c.op);
    EXPECT_FALSE(c.run()) << static_cast<int>(c.op);
    EXPECT_NE(files.last_error().find("injected"), std::string::npos) << static_cast<int>(c.op);
    // The one entry is the slot: a failed rename or copy must not have created other.json, and a
    // failed remove must not have taken the slot away.
    EXPECT_EQ(inner.contents().size(), 1u);
    // A failed write leaves what a full disk leaves: the first half.
    EXPECT_EQ(inner.read("/user/slot.json"), c.op == FileOp::Write ? "lo" : "saved");
    files.fail_always(c.op, false);
    // The same call has to succeed once the fault is lifted, which shows that the failure came
    // from the injection and not from the arguments.
    EXPECT_TRUE(c.run()) << "cleared: " << static_cast<int>(c.op);
    // The successful run changed the store, so it is put back for the next case. Rename and copy
    // leave other.json, rename and remove take the slot away, and write leaves the text \"lost\"
    // in it.
    inner.remove("/user/other.json");
    if (!inner.exists("/user/slot.json")) inner.write("/user/slot.json", "saved");
    if (c.op == FileOp::Write) inner.write("/user/slot.json", "saved");
  }
}

TEST_F(FaultyFilesTest, NthCallFailsOnceCountingFromNow) {
  ASSERT_TRUE(files.write("/user/a", "1"));
  // Counting starts here, so the earlier write of a does not matter: b is call 1, c is call 2 and
  // fails, d is call 3 and works again.
  files.fail_nth(FileOp::Write, 2);
  EXPECT_TRUE(files.write("/user/b", "1"));
  EXPECT_FALSE(files.write("/user/c", "1"));
  // Half of one byte rounds down to nothing, so the failed write leaves an empty file rather than
  // none.
  EXPECT_EQ(inner.read("/user/c"), "");
  EXPECT_TRUE(files.write("/user/d", "1"));
  // The count covers b, c and d: arming the fault starts it afresh, and the failed call is
  // included.
  EXPECT_EQ(files.calls(FileOp::Write), 3);
  EXPECT_EQ(files.calls(FileOp::Rename), 0);

  // Zero arms no failure, so the following writes go through.
  files.fail_nth(FileOp::Write, 0);
  EXPECT_TRUE(files.write("/user/e", "1"));
  EXPECT_TRUE(files.write("/user/f", "1"));
}

TEST_F(FaultyFilesTest, PredicateChoosesByOperationAndPath) {
  files.fail_when([](FileOp op, const std::string& path) {
    // The length test must come first: for a shorter path, size() - 4 would wrap to a huge
    // position and compare would throw.
    return op == FileOp::Write && path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0;
  });
  EXPECT_FALSE(files.write("/user/slot.json.tmp", "x"));
  EXPECT_TRUE(files.write("/user/slot.json.bak", "x"));
  // The path matches but the operation is Copy, so the predicate lets it through.
  EXPECT_TRUE(files.copy("/user/slot.json", "/user/copy.tmp"));
  files.clear();
  EXPECT_TRUE(files.write("/user/slot.json.tmp", "x"));
}

TEST_F(FaultyFilesTest, InnerErrorsPassThrough) {
  EXPECT_FALSE(files.read("/user/none").has_value());
  EXPECT_EQ(files.last_error(), inner.last_error());
  EXPECT_FALSE(files.remove("/user/none"));
  EXPECT_NE(files.last_error().find("/user/none"), std::string::npos);
  EXPECT_EQ(files.user_path("x"), inner.user_path("x"));
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(JsonFile, OneWordingTellsMissingFromDamaged) {
  MemoryFiles files;
  files.write("/data/good.json", R"({"a": 1})");
  files.write("/data/list.json", "[1, 2]");
  files.write("/data/cut.json", "{\"a\": ");
  files.write("/data/empty.json", "");
  struct Case {
    const char* path;
    JsonShape shape;
    JsonFileError::Kind kind;
    const char* reason;
  };
  // The requested shape decides the wording. A cut file asked for as an object fails on both
  // counts and lists both reasons, while ANY leaves only the parse failure. Valid JSON of the
  // wrong shape names just the shape.
  const Case cases[] = {
      {"/data/none.json", JsonShape::OBJECT, JsonFileError::Kind::MISSING, "missing"},
      {"/data/cut.json", JsonShape::OBJECT, JsonFileError::Kind::DAMAGED, "damaged (not JSON: does not parse; not a JSON object)"},
      {"/data/empty.json", JsonShape::ANY, JsonFileError::Kind::DAMAGED, "damaged (not JSON: does not parse)"},
      {"/data/list.json", JsonShape::OBJECT, JsonFileError::Kind::DAMAGED, "damaged (not a JSON object)"},
      {"/data/good.json", JsonShape::ARRAY, JsonFileError::Kind::DAMAGED, "damaged (not a JSON array)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    JsonFileError error;
    EXPECT_FALSE(read_json_file(files, c.path, c.shape, &error));
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.text(), std::string(c.path) + ": " + c.reason);
    EXPECT_EQ(error.missing(), c.kind == JsonFileError::Kind::MISSING);
  }
  // Filled with an old failure on purpose: a successful read must reset the kind to NONE, so
  // callers can reuse one error object.
  JsonFileError error{JsonFileError::Kind::DAMAGED, "x", "y"};
  auto good = read_json_file(files, "/data/good.json", JsonShape::OBJECT, &error);
  ASSERT_TRUE(good);
  EXPECT_EQ(get_int(*good, "a"), 1);
  EXPECT_EQ(error.kind, JsonFileError::Kind::NONE);
  EXPECT_TRUE(read_json_file(files, "/data/list.json", JsonShape::ARRAY));

  // A folder exists but cannot be read as a file.
  test::TempDir dir;
  LocalFiles disk(dir.str(), dir.str());
  disk.make_dirs(disk.data_path("folder.json"));
  EXPECT_FALSE(read_json_file(disk, disk.data_path("folder.json"), JsonShape::OBJECT, &error));
  EXPECT_EQ(error.kind, JsonFileError::Kind::UNREADABLE);
  // rfind with position 0 tests for a prefix. Only the fixed opening is compared, because the text
  // in the brackets comes from the failed read and can differ between systems.
  EXPECT_EQ(error.reason.rfind("cannot be read (", 0), 0u) << error.reason;
}

}  // namespace
}  // namespace tovel

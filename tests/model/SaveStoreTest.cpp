/*
 * Tests SaveStore through real files: how it judges a single file, which of the main, backup and
 * temporary files it loads, how a write rotates them, and how a cloud save replaces the local one.
 * Most tests are tables that place files in a fresh Slot, make one call and compare the result,
 * the error text and the whole folder listing. Gold marks each payload, so a loaded value shows
 * which file it came from. Three kinds of file recur: valid, damaged, and foreign, meaning one
 * that asks for another version of the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/Base64.hpp"
#include "base/Json.hpp"
#include "base/Sha256.hpp"
#include "model/SaveFixtures.hpp"
#include "model/SaveStoreSupport.hpp"

namespace tovel {
namespace {

using test::Listing;
using test::Slot;
using test::valid_file;

const char* const MAIN = "tovel_v1.json";
const char* const BAK = "tovel_v1.json.bak";
const char* const TMP = "tovel_v1.json.tmp";

// Compared in full with what the store reports, so a change to one of its messages has to be made
// here too.
const char* const FORMAT_TEXT = "存档格式高于当前版本，原文件已保留，请使用对应版本打开。";
const char* const SCHEMA_TEXT = "存档结构高于当前版本，原文件已保留，请使用对应版本打开。";
const char* const SOURCE_TEXT = "存档来源版本不匹配，原文件已保留。";
const char* const REVISION_TEXT = "存档由较新版本创建，原文件已保留，请使用对应版本打开。";
const char* const ALL_DAMAGED = "存档校验失败，原文件已保留。请勿直接覆盖。";

// Rebuilds the whole file after the edit, so its checksum and both payload copies agree and only
// the edited field can decide the verdict.
std::string edited(const std::function<void(Value&)>& edit) {
  Value p = test::tagged_payload(1);
  edit(p);
  return test::file_of(p);
}

// "valid", "damaged" or the compatibility text.
std::string verdict(SaveStore& store, const std::string& path) {
  Value r = store.inspect(path);
  if (has(r, "payload")) return "valid";
  if (has(r, "compatibility_error")) return get_text(r, "compatibility_error");
  // A damaged file gives an empty result, with no partial data or reason in it.
  EXPECT_TRUE(r.empty());
  return "damaged";
}

TEST(SaveStore, InspectTellsValidDamagedAndForeignFiles) {
  const std::string good = valid_file(1);
  Value p1 = test::tagged_payload(1);
  const std::string json_text = *json::canonical_text(p1);
  std::vector<uint8_t> cbor = Value::to_cbor(p1);
  const std::string b64 = base64::encode(std::string(cbor.begin(), cbor.end()));
  // Replaces the ten characters of "format":3, quotes included. The checksum does not cover the
  // format, so it still matches and the format alone decides.
  auto with_format = [&](const char* format) {
    std::string s = good;
    s.replace(s.find("\"format\":3"), 10, std::string("\"format\":") + format);
    return s;
  };
  // Nesting this deep could exhaust the stack of a reader that recurses without a limit. The CBOR
  // form is 200000 one-element arrays around a single number.
  std::string deep_json = std::string(200000, '[') + std::string(200000, ']');
  std::string deep_cbor(200000, '\x81');
  deep_cbor += '\x01';

  struct Case {
    const char* what;
    std::string file;
    std::string expected;
  };
  // A format or revision above the supported one is foreign even with a fraction (3.5, 23.5),
  // while a fraction below it is damaged (2.5, 22.5). The difference matters because a foreign
  // file blocks writing, and a damaged one may be set aside.
  std::vector<Case> cases = {
      {"a valid file", good, "valid"},
      {"format 4", with_format("4"), FORMAT_TEXT},
      {"format 3.5", with_format("3.5"), FORMAT_TEXT},
      {"format 4 with nothing else", test::NEWER_FORMAT, FORMAT_TEXT},
      {"format 2.5", with_format("2.5"), "damaged"},
      {"format 0", with_format("0"), "damaged"},
      {"format as text", with_format("\"3\""), "damaged"},
      {"no format", "{\"checksum\":\"x\"}", "damaged"},
      {"revision 24", edited([](Value& p) { p["profile_revision"] = 24; }), REVISION_TEXT},
      {"revision 23.5", edited([](Value& p) { p["profile_revision"] = 23.5; }), REVISION_TEXT},
      {"revision 0", edited([](Value& p) { p["profile_revision"] = 0; }), "damaged"},
      {"revision 22.5", edited([](Value& p) { p["profile_revision"] = 22.5; }), "damaged"},
      {"revision as text", edited([](Value& p) { p["profile_revision"] = "23"; }), "damaged"},
      {"no revision counts as 1", edited([](Value& p) { p.erase("profile_revision"); }), "valid"},
      {"schema 2", edited([](Value& p) { p["schema"] = 2; }), SCHEMA_TEXT},
      {"schema 0", edited([](Value& p) { p["schema"] = 0; }), "damaged"},
      {"no schema", edited([](Value& p) { p.erase("schema"); }), "damaged"},
      {"other source version", edited([](Value& p) { p["source_version"] = "0.5.0"; }), SOURCE_TEXT},
      {"no source version", edited([](Value& p) { p.erase("source_version"); }), SOURCE_TEXT},
      {"payload failing validation", edited([](Value& p) { p["gold"] = -1; }), "damaged"},
      {"readable copy with one space", test::envelope(b64, json_text.substr(0, 1) + " " + json_text.substr(1)),
       "damaged"},
      {"checksum in capitals",
       [&] {
         // The digest is the right one with its letters in upper case, which shows that the
         // comparison is exact.
         std::string s = good;
         std::string sum = sha256_hex(b64 + "\n" + json_text);
         std::string upper = sum;
         for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         s.replace(s.find(sum), sum.size(), upper);
         return s;
       }(),
       "damaged"},
      {"readable copy edited, checksum redone",
       [&] {
         // The checksum matches its contents here, but the Base64 holds gold 1 and the readable
         // copy gold 2. Only a comparison of the two copies can find this.
         Value other = test::tagged_payload(2);
         return test::envelope(b64, *json::canonical_text(other));
       }(),
       "damaged"},
      {"Base64 with a line break", test::envelope(b64.substr(0, 8) + "\n" + b64.substr(8), json_text), "damaged"},
      {"Base64 of no CBOR", test::envelope(base64::encode("not cbor"), json_text), "damaged"},
      {"CBOR with a byte string",
       [&] {
         // The readable copy is ordinary JSON, so the refusal has to come from the binary value in
         // the CBOR.
         Value bin = Value::object();
         bin["x"] = Value::binary({1, 2, 3});
         std::vector<uint8_t> b = Value::to_cbor(bin);
         return test::envelope(base64::encode(std::string(b.begin(), b.end())), "{\"x\":0}");
       }(),
       "damaged"},
      {"CBOR of a list", test::envelope(base64::encode("\x80"), "[]"), "damaged"},
      {"CBOR nested 200000 deep", test::envelope(base64::encode(deep_cbor), "[]"), "damaged"},
      {"format 2 nested 200000 deep",
       "{\"checksum\":\"" + sha256_hex(deep_json) + "\",\"format\":2,\"payload_json\":\"" + deep_json + "\"}",
       "damaged"},
      {"envelope nested 200000 deep", "{\"format\":1,\"payload\":" + deep_json + "}", "damaged"},
      {"format 2 file", test::read_text(test::fixture("saves/format2.json").string()), "valid"},
      {"format 1 file at ordinary precision", test::read_text(test::fixture("saves/format1_rev2.json").string()),
       "valid"},
      {"format 1 file checked at full precision",
       [] {
         // Format 1 took its checksum over numbers written with fewer digits. One computed over
         // the full-precision text therefore does not match, although the payload is unchanged.
         Value e = *json::parse(test::read_text(test::fixture("saves/format1_rev2.json").string()));
         e["checksum"] = sha256_hex(*json::canonical_text(get(e, "payload")));
         return *json::canonical_text(e);
       }(),
       "damaged"},
      {"no checksum",
       [&] {
         Value e = *json::parse(good);
         e.erase("checksum");
         return *json::canonical_text(e);
       }(),
       "damaged"},
      {"not JSON", "{\"format\":3,", "damaged"},
      {"a list", "[1,2]", "damaged"},
      {"an empty file", "", "damaged"},
      {"invalid UTF-8", "{\"format\":3,\"checksum\":\"\xff\"}", "damaged"},
      {"over 10 MB", good + std::string(10000001, ' '), "damaged"},
      {"a NUL and more after the save", good + std::string(1, '\0') + "{\"format\":3}garbage", "damaged"},
      {"a NUL after a format 1 file",
       test::read_text(test::fixture("saves/format1_rev2.json").string()) + std::string(1, '\0') + "x", "damaged"},
      {"warehouse capacity 1e12",
       edited([](Value& p) { p["saved"]["保存_数据表_Table"][7][0] = 1e12; }), "damaged"},
      {"warehouse capacity 100000",
       edited([](Value& p) { p["saved"]["保存_数据表_Table"][7][0] = 100000; }), "damaged"},
  };
  Slot slot;
  // All cases share one slot, since inspecting only reads and each put replaces the whole main
  // file.
  for (const auto& c : cases) {
    slot.put(slot.main(), c.file);
    EXPECT_EQ(verdict(*slot.store, slot.main()), c.expected) << c.what;
  }
  // A file that does not exist is judged like a damaged one.
  EXPECT_EQ(verdict(*slot.store, slot.dir.str() + "/missing.json"), "damaged");
}

TEST(SaveStore, DecodeGivesTheTypedPayload) {
  Slot slot;
  Value p = test::rich_payload();
  slot.put(slot.main(), SaveStore::envelope_text(p));
  Value back = slot.store->decode(slot.main());
  // Comparing canonical texts leaves key order out of it and still tells 5 from 5.0.
  EXPECT_EQ(*json::canonical_text(back), *json::canonical_text(p));
  // Whole and real numbers keep their kinds through the file.
  EXPECT_TRUE(get(back, "gold").is_number_float());
  EXPECT_TRUE(get(back, "next_id").is_number_integer());
  EXPECT_TRUE(get(back, "settings").at("music_volume").is_number_float());

  slot.put(slot.main(), test::DAMAGED);
  // Decoding a bad file gives an empty Value instead of throwing.
  EXPECT_TRUE(slot.store->decode(slot.main()).empty());
}

TEST(SaveStore, EnvelopeIsCanonical) {
  std::string text = valid_file(5);
  // Keys are sorted, so the checksum comes first.
  EXPECT_EQ(text.rfind("{\"checksum\":\"", 0), 0u);
  EXPECT_EQ(text.back(), '}');
  Value e = *json::parse(text);
  // Parsing the file and encoding it again must give back the same bytes.
  EXPECT_EQ(*json::canonical_text(e), text);
  // Whole reals keep their fraction in the readable copy.
  EXPECT_NE(get_text(e, "payload_json").find("\"gold\":5.0"), std::string::npos);
}

// One start of the game: the files found, and the payload, error and source file that loading must
// report. An empty source means that nothing was loaded.
struct LoadCase {
  const char* what;
  std::optional<std::string> main, bak, tmp;
  int tag;  // gold of the loaded payload, 0 for none
  std::string error;
  const char* source;
};

TEST(SaveStore, LoadSlotOrderAndErrors) {
  const std::string A = valid_file(1), B = valid_file(2), C = valid_file(3);
  const std::string D = test::DAMAGED, X = test::NEWER_FORMAT;
  // The search goes main, backup, temporary and stops at the first file that is valid or foreign.
  // A valid main therefore hides foreign companions, while a foreign backup blocks a valid
  // temporary file behind a damaged main: the result is 0 with the format error, not 3. Damaged
  // files are passed over.
  std::vector<LoadCase> cases = {
      {"no file", {}, {}, {}, 0, "", ""},
      {"valid main", A, B, C, 1, "", MAIN},
      {"valid main, foreign companions", A, X, X, 1, "", MAIN},
      {"damaged main, valid backup", D, B, C, 2, "", BAK},
      {"missing main, valid backup", {}, B, {}, 2, "", BAK},
      {"only a valid temporary file", D, D, C, 3, "", TMP},
      {"damaged main, foreign backup, valid temporary", D, X, C, 0, FORMAT_TEXT, ""},
      {"foreign main, valid backup", X, B, {}, 0, FORMAT_TEXT, ""},
      {"all three damaged", D, D, D, 0, ALL_DAMAGED, ""},
      {"one damaged main file", D, {}, {}, 0, ALL_DAMAGED, ""},
      {"damaged backup and temporary file", {}, D, D, 0, ALL_DAMAGED, ""},
  };
  for (const auto& c : cases) {
    Slot slot;
    slot.place(c.main, c.bak, c.tmp);
    Listing before = slot.listing();
    Value payload = slot.store->load_slot();
    EXPECT_EQ(payload.empty() ? 0 : get_int(payload, "gold"), c.tag) << c.what;
    EXPECT_EQ(slot.store->error(), c.error) << c.what;
    std::string source = *c.source ? slot.folder() + "/" + c.source : "";
    EXPECT_EQ(slot.store->recovery_source(), source) << c.what;
    // Only a payload from the backup or the temporary file counts as recovered; one from the main
    // file does not.
    EXPECT_EQ(slot.store->recovered(), *c.source && std::string(c.source) != MAIN) << c.what;
    EXPECT_EQ(slot.listing(), before) << c.what << ": loading changed the files";
  }
}

// What a first save on a full disk leaves: no save was ever complete. The
// file is kept aside, the game starts writable and the next write works.
TEST(SaveStore, ADamagedTemporaryFileAloneIsKeptAsideAndTheGameStartsWritable) {
  // Three ways to be incomplete: an empty file, the first 100 bytes of a valid one, and
  // well-formed JSON that fails the check.
  for (const std::string& partial : {std::string(), valid_file(1).substr(0, 100), std::string(test::DAMAGED)}) {
    Slot slot;
    slot.put(slot.tmp(), partial);
    EXPECT_TRUE(slot.store->load_slot().empty());
    EXPECT_EQ(slot.store->error(), "");
    Listing after = slot.listing();
    ASSERT_EQ(after.size(), 1u);
    // rfind from position 0 tests for a prefix, so the rest of the name is left open.
    EXPECT_EQ(after.begin()->first.rfind("tovel_v1.json.tmp.corrupt-", 0), 0u) << after.begin()->first;
    EXPECT_EQ(after.begin()->second, partial);
    EXPECT_TRUE(slot.store->write(test::tagged_payload(4)));
    EXPECT_EQ(get_int(slot.store->load_slot(), "gold"), 4);
  }
}

struct WriteCase {
  const char* what;
  std::optional<std::string> main, bak, tmp;
  bool ok;
  std::string error;
  Listing after;  // empty: as before
};

// A valid file with one byte of its checksum changed: the same length as
// the file, and wrong.
std::string flipped(std::string file) {
  // The searched text, "checksum":" with its quotes, is 12 characters long, so 13 lands on the
  // second digit of the checksum.
  const size_t at = file.find("\"checksum\":\"") + 13;
  // Swaps in a different digit whatever was there, and the result is still a hexadecimal
  // character.
  file[at] = file[at] == '0' ? '1' : '0';
  return file;
}

std::vector<WriteCase> write_cases() {
  const std::string A = valid_file(1), B = valid_file(2), C = valid_file(3), NEW = valid_file(9);
  const std::string D = test::DAMAGED, X = test::NEWER_FORMAT;
  // 1234 is the microsecond value that Slot gives its clock.
  const std::string S = ".corrupt-1234", U = ".unsupported-1234";
  const std::string M = MAIN, K = BAK, T = TMP;
  // A valid main becomes the backup. A damaged main is set aside instead, and a valid backup stays
  // where it is, because rotating would replace the last good save with a bad one. With main and
  // backup both damaged and a valid temporary file C, C becomes the backup, so a good save exists
  // before the new one takes its place. A damaged temporary file is simply overwritten. When a
  // foreign file is what a load would stop at, the write is refused and nothing changes.
  return {
      {"first save", {}, {}, {}, true, "", {{M, NEW}}},
      {"routine write", A, B, {}, true, "", {{M, NEW}, {K, A}}},
      {"routine write over a valid temporary file", A, B, C, true, "", {{M, NEW}, {K, A}}},
      {"main without backup", A, {}, {}, true, "", {{M, NEW}, {K, A}}},
      {"damaged main", D, B, {}, true, "", {{M, NEW}, {K, B}, {M + S, D}}},
      {"damaged main and backup, valid temporary", D, D, C, true, "",
       {{M, NEW}, {K, C}, {M + S, D}, {K + S, D}}},
      {"damaged main and backup, no temporary", D, D, {}, true, "", {{M, NEW}, {K, D}, {M + S, D}}},
      {"valid main, damaged backup", A, D, {}, true, "", {{M, NEW}, {K, A}, {K + S, D}}},
      {"valid main, foreign backup", A, X, {}, true, "", {{M, NEW}, {K, A}, {K + U, X}}},
      {"valid main, foreign temporary", A, B, X, true, "", {{M, NEW}, {K, A}, {T + U, X}}},
      {"damaged temporary", A, B, D, true, "", {{M, NEW}, {K, A}}},
      {"foreign main", X, B, C, false, FORMAT_TEXT, {}},
      {"damaged main, foreign backup", D, X, C, false, FORMAT_TEXT, {}},
      {"foreign temporary, nothing valid", D, {}, X, false, FORMAT_TEXT, {}},
      {"main changed in one byte", flipped(A), B, {}, true, "", {{M, NEW}, {K, B}, {M + S, flipped(A)}}},
      {"backup changed in one byte", A, flipped(B), {}, true, "", {{M, NEW}, {K, A}, {K + S, flipped(B)}}},
  };
}

TEST(SaveStore, WriteRotatesAndPreservesFiles) {
  for (const auto& c : write_cases()) {
    Slot slot;
    slot.place(c.main, c.bak, c.tmp);
    Listing before = slot.listing();
    EXPECT_EQ(slot.store->write(test::tagged_payload(9)), c.ok) << c.what;
    EXPECT_EQ(slot.store->error(), c.error) << c.what;
    // The whole folder is compared, so an unexpected extra file fails as surely as a missing one.
    EXPECT_EQ(slot.listing(), c.after.empty() ? before : c.after) << c.what;
  }
}

// A store remembers the files it wrote and loaded so as not to decode them
// again; files changed behind its back since are judged as a fresh store
// judges them.
TEST(SaveStore, FilesChangedSinceTheLastWriteAreJudgedAfresh) {
  for (const auto& c : write_cases()) {
    Slot slot;
    // Two writes leave gold 2 in the main file and gold 1 in the backup, and the load follows, so
    // the store has seen both files before they are swapped out.
    ASSERT_TRUE(slot.store->write(test::tagged_payload(1)));
    ASSERT_TRUE(slot.store->write(test::tagged_payload(2)));
    ASSERT_FALSE(slot.store->load_slot().empty());
    // Removed through the slot's own file access, so the store is not told. What follows must
    // match the outcome for a new store, case by case.
    for (const std::string& name : {slot.main(), slot.bak(), slot.tmp()}) slot.local.remove(name);
    slot.place(c.main, c.bak, c.tmp);
    Listing before = slot.listing();
    EXPECT_EQ(slot.store->write(test::tagged_payload(9)), c.ok) << c.what;
    EXPECT_EQ(slot.store->error(), c.error) << c.what;
    EXPECT_EQ(slot.listing(), c.after.empty() ? before : c.after) << c.what;
  }
}

TEST(SaveStore, WriteRefusesBadStateBeforeTouchingFiles) {
  auto nan = std::numeric_limits<double>::quiet_NaN();
  // Each edit spoils an otherwise valid payload in one way: a field out of range, numbers and text
  // that cannot be encoded, or a value that is no dictionary at all.
  std::vector<std::pair<const char*, std::function<void(Value&)>>> cases = {
      {"failing validation", [](Value& p) { p["tavern_level"] = 11; }},
      {"not-a-number where only the encoder looks", [&](Value& p) { p["events"].push_back(Value{{"x", nan}}); }},
      {"infinite clock", [](Value& p) { p["sale_clock"] = std::numeric_limits<double>::infinity(); }},
      {"invalid UTF-8 in a text", [](Value& p) { p["events"].push_back(Value{{"text", "\xc3"}}); }},
      {"no dictionary", [](Value& p) { p = Value::array(); }},
  };
  for (const auto& [what, edit] : cases) {
    Slot slot;
    slot.put(slot.main(), valid_file(1));
    Value p = test::tagged_payload(9);
    edit(p);
    EXPECT_FALSE(slot.store->write(p)) << what;
    EXPECT_EQ(slot.store->error(), "保存状态未通过校验") << what;
    // The listing holds the old main file alone: no temporary file and no copy, so the refusal
    // came before any file work.
    EXPECT_EQ(slot.listing(), (Listing{{MAIN, valid_file(1)}})) << what;
  }
}

TEST(SaveStore, SuccessfulWriteClearsTheError) {
  Slot slot;
  slot.put(slot.main(), test::DAMAGED);
  slot.store->load_slot();
  EXPECT_EQ(slot.store->error(), ALL_DAMAGED);
  // A load error from damaged files does not block writing; the damaged main is set aside and the
  // new save takes its place.
  EXPECT_TRUE(slot.store->write(test::tagged_payload(9)));
  EXPECT_EQ(slot.store->error(), "");
}

TEST(SaveStore, PreserveNeverReplacesAnEarlierCopy) {
  Slot slot;
  // This is the name the store would choose first, so it has to look for a free one. With "-1"
  // taken as well, the next is "-2".
  std::string taken = slot.main() + ".corrupt-1234";
  slot.put(taken, "first launch");
  slot.put(taken + "-1", "second launch");
  slot.put(slot.main(), "third launch");
  // Preserving is a move, not a copy: the main file is no longer in the listing afterwards.
  EXPECT_TRUE(slot.store->preserve(slot.main()));
  EXPECT_EQ(slot.listing(), (Listing{{std::string(MAIN) + ".corrupt-1234", "first launch"},
                                     {std::string(MAIN) + ".corrupt-1234-1", "second launch"},
                                     {std::string(MAIN) + ".corrupt-1234-2", "third launch"}}));
  // A file that is absent counts as preserved, so a caller need not check for it first.
  EXPECT_TRUE(slot.store->preserve(slot.bak(), "unsupported"));  // nothing to do
}

TEST(SaveStore, CloudRestoreKeepsTheLocalSave) {
  Slot slot;
  std::string download = slot.dir.str() + "/cloud.json";
  Value cloud = test::tagged_payload(7);
  // Far earlier than the slot's clock, so the restore has to raise it to the present time.
  cloud["last_seen"] = 1000;
  slot.put(download, SaveStore::envelope_text(cloud));
  // With the main file damaged, the backup is the local save that loads, and so the one that must
  // be kept before the cloud save replaces it.
  slot.put(slot.main(), test::DAMAGED);
  slot.put(slot.bak(), valid_file(2));
  // Sets the seconds only. The copy's name carries both parts, these seconds and the microseconds
  // 1234 that were there before.
  slot.clock.set_unix(1767229200);

  ASSERT_TRUE(slot.store->restore_cloud(download)) << slot.store->error();
  Listing files = slot.listing();
  std::string copy = std::string(MAIN) + ".before-cloud-1767229200-1234";
  ASSERT_TRUE(files.count(copy));
  EXPECT_EQ(files[copy], valid_file(2)) << "an exact copy of the file that loaded";
  Value main = slot.store->decode(slot.main());
  EXPECT_EQ(get_int(main, "gold"), 7);
  // The later of the two times wins: the clock's 1767229200 against the 1000 stored in the cloud
  // save.
  EXPECT_EQ(get(main, "last_seen"), Value(1767229200));
  EXPECT_TRUE(get(main, "last_seen").is_number_integer());
  // The backup stays as it was, since the main in front of it was damaged and could not replace
  // it.
  EXPECT_EQ(files[BAK], valid_file(2));
  EXPECT_EQ(files[std::string(MAIN) + ".corrupt-1234"], test::DAMAGED);
}

TEST(SaveStore, CloudRestoreRefusals) {
  struct Case {
    const char* what;
    std::string download;
    std::optional<std::string> main;
    std::string error;
  };
  // The first two are turned away because of the download itself. In the third the download is
  // valid, but the local main is of a newer format and must not be replaced.
  std::vector<Case> cases = {
      {"damaged download", test::DAMAGED, valid_file(1), "云存档校验失败"},
      {"download of a newer version", test::NEWER_FORMAT, valid_file(1), FORMAT_TEXT},
      {"foreign local main", valid_file(7), test::NEWER_FORMAT, FORMAT_TEXT},
  };
  for (const auto& c : cases) {
    Slot slot;
    std::string download = slot.dir.str() + "/cloud.json";
    slot.put(download, c.download);
    if (c.main) slot.put(slot.main(), *c.main);
    Listing before = slot.listing();
    EXPECT_FALSE(slot.store->restore_cloud(download)) << c.what;
    EXPECT_EQ(slot.store->error(), c.error) << c.what;
    // A refused restore leaves no copy behind either.
    EXPECT_EQ(slot.listing(), before) << c.what;
  }
}

TEST(SaveStore, CloudRestoreWithoutLocalSaveAndLaterLastSeen) {
  Slot slot;
  std::string download = slot.dir.str() + "/cloud.json";
  Value cloud = test::tagged_payload(7);
  // Later than the slot's clock, so this time is kept.
  cloud["last_seen"] = 1900000000;
  slot.put(download, SaveStore::envelope_text(cloud));
  ASSERT_TRUE(slot.store->restore_cloud(download));
  // With no local save there is nothing to copy aside, and with last_seen unchanged the main file
  // equals the download byte for byte.
  EXPECT_EQ(slot.listing(), (Listing{{MAIN, SaveStore::envelope_text(cloud)}}));
}

TEST(SaveStore, FiniteNumber) {
  EXPECT_TRUE(SaveStore::finite_number(Value(3)));
  EXPECT_TRUE(SaveStore::finite_number(Value(2.5)));
  // The largest unsigned 64-bit integer, which a signed one could not hold, still counts as a
  // number.
  EXPECT_TRUE(SaveStore::finite_number(Value(uint64_t{18446744073709551615u})));
  EXPECT_FALSE(SaveStore::finite_number(Value(std::numeric_limits<double>::infinity())));
  EXPECT_FALSE(SaveStore::finite_number(Value(std::nan(""))));
  // Booleans, numeric text and null are not numbers here, so nothing is converted before the test.
  EXPECT_FALSE(SaveStore::finite_number(Value(true)));
  EXPECT_FALSE(SaveStore::finite_number(Value("1")));
  EXPECT_FALSE(SaveStore::finite_number(Value()));
}

TEST(SaveStore, ConstructionMakesTheFolder) {
  test::TempDir dir;
  LocalFiles files("/nonexistent-data", dir.str());
  FakeClock clock;
  // Neither a nor b exists yet, so the constructor has to create both levels.
  SaveStore store(files, clock, dir.str() + "/a/b/slot.json");
  EXPECT_TRUE(files.exists(dir.str() + "/a/b"));
  EXPECT_FALSE(files.exists(dir.str() + "/a/b/slot.json"));
  // An empty slot is a normal first start, so loading gives an empty payload and no error.
  EXPECT_TRUE(store.load_slot().empty());
  EXPECT_EQ(store.error(), "");
}

}  // namespace
}  // namespace tovel

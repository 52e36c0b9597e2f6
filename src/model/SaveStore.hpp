#pragma once
// The save slot on disk: an envelope with a SHA-256 checksum around the
// payload, a main file with a backup and a temporary file, atomic writes
// with backup rotation, and files it cannot use renamed aside, never
// deleted or overwritten.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/SaveBackend.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {

class Clock;
class Files;

class SaveStore final : public SaveBackend {
 public:
  static constexpr int64_t MAX_PROFILE_REVISION = tovel::MAX_PROFILE_REVISION;
  static constexpr int64_t MAX_ENVELOPE_FORMAT = 3;
  // Larger files, or deeper nesting, count as damaged.
  static constexpr size_t MAX_FILE_BYTES = 10000000;
  static constexpr int MAX_DEPTH = 128;
  // The error of a write whose payload fails the save check.
  static constexpr const char* INVALID_STATE = "保存状态未通过校验";

  // Creates the slot's folder; reads nothing.
  SaveStore(Files& files, const Clock& clock, std::string slot_path, SaveCheckData data = {});

  Value load_slot() override;
  void set_take_in(TakeIn take_in) override { take_in_ = std::move(take_in); }
  bool write(const Value& payload) override;
  Value decode(const std::string& path) override;
  bool restore_cloud(const std::string& path) override;
  const std::string& error() const override { return error_; }
  bool recovered() const override { return recovered_; }
  const std::string& recovery_source() const override { return recovery_source_; }
  const std::string& path() const override { return path_; }

  // {payload} when the file can be loaded, {compatibility_error} when
  // another version wrote it, {} when it is damaged or missing.
  Value inspect(const std::string& path);
  // Renames a file aside as file.<reason>-<µs>; a missing file needs nothing.
  bool preserve(const std::string& path, const std::string& reason = "corrupt");
  bool valid_payload(const Value& payload) const { return SaveValidation::valid_payload(payload, data_); }
  // An integer or a finite real; a bool is no number.
  static bool finite_number(const Value& v);

  // The format-3 envelope text of a payload; empty when it cannot be written.
  static std::string envelope_text(const Value& payload);

  std::string backup_path() const { return path_ + ".bak"; }
  std::string temporary_path() const { return path_ + ".tmp"; }

 private:
  enum class Verdict { Missing, Damaged, Incompatible, Valid };
  struct Inspection {
    Verdict verdict = Verdict::Missing;
    std::string compatibility_error;
    Value payload;
    bool exists() const { return verdict != Verdict::Missing; }
    bool valid() const { return verdict == Verdict::Valid; }
    bool incompatible() const { return verdict == Verdict::Incompatible; }
  };

  // `valid_bytes`, when given, takes the file's bytes when it is valid.
  Inspection examine(const std::string& path, std::string* valid_bytes = nullptr);
  // The same verdict, without decoding or copying bytes already known to
  // be valid (`known` then says which held copy they are); the payload is
  // left out.
  Inspection verdict_of(const std::string& path, std::string* valid_bytes = nullptr, int* known = nullptr);
  void remember_valid(std::string bytes);
  // envelope_text into `out`, keeping its room; `depth` takes the
  // payload's nesting. False (out empty) when it cannot be written.
  static bool write_envelope(const Value& payload, std::string& out, int* depth);
  Inspection examine_text(const std::string& text);
  // The compatibility and validity rules for a payload read from a file.
  Inspection judge(Value payload);
  // The same rules, keeping the payload where it is; `checked` when the
  // payload has just passed the save check.
  Inspection judge_in_place(const Value& payload, bool checked) const;
  // The read-back after a write of `written`, the envelope of `payload`
  // (nested `depth` deep).
  bool reads_back_valid(const std::string& path, const std::string& written, const Value& payload, int depth);
  bool fail(std::string message);
  // Whether the game can take the payload in and save what it makes of it.
  bool taken_in_valid(const Value& payload) const;
  // The store itself put another file at `path`, or none.
  void replaced(const std::string& path);
  // `base` itself when free, else base-1, base-2, … so nothing is replaced.
  std::string free_name(const std::string& base);

  Files& files_;
  const Clock& clock_;
  std::string path_;
  SaveCheckData data_;
  std::string error_;
  // The last files this store wrote or found valid (the main file and its
  // backup after a write), byte for byte.
  static constexpr size_t KNOWN_FILES = 2;
  std::string known_valid_[KNOWN_FILES];
  size_t next_known_ = 0;
  // Room for the next write's file, from a copy no longer held.
  std::string spare_;
  bool recovered_ = false;
  std::string recovery_source_;
  TakeIn take_in_;
  // Files that pass the check but that the game cannot take in: damaged for
  // every later look, until the store replaces them.
  std::vector<std::string> refused_;
};

}  // namespace tovel

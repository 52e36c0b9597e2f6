#pragma once
// A save slot kept in memory, for tests and for models that must never
// touch the disk. Every write passes the same check as the real store, so
// a state the game could not save on disk cannot be saved here either. It
// can be told to fail.
#include <string>
#include <vector>

#include "model/SaveBackend.hpp"
#include "model/SaveValidation.hpp"

namespace tovel {

class MemorySaveBackend final : public SaveBackend {
 public:
  // `check` is what the save check reads of the game data (the visual
  // contract and the shrine rules), as the real store is given it.
  explicit MemorySaveBackend(std::string path = "memory:slot", SaveCheckData check = {})
      : path_(std::move(path)), check_(std::move(check)) {}

  Value load_slot() override;
  bool write(const Value& payload) override;
  Value decode(const std::string& path) override;
  bool restore_cloud(const std::string& path) override;
  const std::string& error() const override { return error_; }
  bool recovered() const override { return recovered_; }
  const std::string& recovery_source() const override { return source_; }
  const std::string& path() const override { return path_; }

  // What load_slot answers: the payload (empty for none), whether it came
  // from a companion copy, and the error (an incompatible or damaged slot).
  void set_load(Value payload, bool recovered = false, std::string error = "");
  // Every write fails with this text until cleared with "".
  void fail_writes(std::string error) { fail_with_ = std::move(error); }
  // Lets writes through unchecked. Only for a test that must store a state
  // the game itself never writes; `why` says which and is kept for the
  // failure output.
  void skip_save_check(std::string why) { skip_check_ = std::move(why); }
  bool checks_writes() const { return skip_check_.empty(); }
  const SaveCheckData& check_data() const { return check_; }
  void set_check_data(SaveCheckData check) { check_ = std::move(check); }

  // The payloads written, oldest first.
  const std::vector<Value>& writes() const { return writes_; }
  // The slot's current payload (the last write, or what was set to load).
  const Value& stored() const { return stored_; }

 private:
  std::string path_;
  SaveCheckData check_;
  std::string skip_check_;
  std::string error_;
  std::string load_error_;
  std::string fail_with_;
  std::string source_;
  bool recovered_ = false;
  bool load_recovered_ = false;
  Value stored_ = Value::object();
  std::vector<Value> writes_;
};

}  // namespace tovel

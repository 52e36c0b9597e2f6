#pragma once
// A save slot kept in memory, for tests and for models that must never
// touch the disk. It stores what it is given and can be told to fail.
#include <string>
#include <vector>

#include "model/SaveBackend.hpp"

namespace tovel {

class MemorySaveBackend final : public SaveBackend {
 public:
  explicit MemorySaveBackend(std::string path = "memory:slot") : path_(std::move(path)) {}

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

  // The payloads written, oldest first.
  const std::vector<Value>& writes() const { return writes_; }
  // The slot's current payload (the last write, or what was set to load).
  const Value& stored() const { return stored_; }

 private:
  std::string path_;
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

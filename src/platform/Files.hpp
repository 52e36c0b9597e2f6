#pragma once
// File access for the data folder (read-only) and the per-user folder.
// Paths are plain filesystem paths; `data_path` and `user_path` join a
// relative name to the two roots. Every operation reports failure by its
// result and leaves a message in `last_error`; nothing throws.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.hpp"

namespace tovel {

enum class FileOp { Read, Write, Rename, Remove, Copy, MakeDirs, SyncDir, List };

class Files {
 public:
  virtual ~Files() = default;

  virtual std::string data_path(const std::string& relative) const = 0;
  virtual std::string user_path(const std::string& relative) const = 0;

  virtual bool exists(const std::string& path) = 0;
  virtual std::optional<std::string> read(const std::string& path) = 0;
  // The file's bytes, unless they equal one of the non-empty `known` texts:
  // then `same` is that text's place in the list and the result is empty,
  // with nothing copied (a save store compares its slot's megabyte files
  // with the copies it holds at every write). `same` is -1 otherwise.
  virtual std::optional<std::string> read_unless(const std::string& path,
                                                 std::initializer_list<std::string_view> known, int& same);
  // Replaces the whole file; with `flush` the bytes reach the disk (fsync)
  // before this returns.
  virtual bool write(const std::string& path, const std::string& bytes, bool flush = true) = 0;
  // Atomic replace of `to` when it exists.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  virtual bool copy(const std::string& from, const std::string& to) = 0;
  virtual bool make_dirs(const std::string& path) = 0;
  // Makes renames inside the folder durable.
  virtual bool sync_dir(const std::string& path) = 0;
  // Names (not paths) of the entries of a folder, sorted.
  virtual std::vector<std::string> list(const std::string& dir) = 0;

  const std::string& last_error() const { return last_error_; }

 protected:
  bool fail(std::string message) {
    last_error_ = std::move(message);
    return false;
  }
  std::string last_error_;
};

// The real filesystem.
class LocalFiles final : public Files {
 public:
  LocalFiles(std::string data_root, std::string user_root);
  std::string data_path(const std::string& relative) const override;
  std::string user_path(const std::string& relative) const override;
  bool exists(const std::string& path) override;
  std::optional<std::string> read(const std::string& path) override;
  std::optional<std::string> read_unless(const std::string& path, std::initializer_list<std::string_view> known,
                                         int& same) override;
  bool write(const std::string& path, const std::string& bytes, bool flush = true) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool copy(const std::string& from, const std::string& to) override;
  bool make_dirs(const std::string& path) override;
  bool sync_dir(const std::string& path) override;
  std::vector<std::string> list(const std::string& dir) override;

 private:
  std::string data_root_;
  std::string user_root_;
};

// Files kept in memory (paths are plain keys; folders exist implicitly).
class MemoryFiles final : public Files {
 public:
  MemoryFiles(std::string data_root = "/data", std::string user_root = "/user");
  std::string data_path(const std::string& relative) const override;
  std::string user_path(const std::string& relative) const override;
  bool exists(const std::string& path) override;
  std::optional<std::string> read(const std::string& path) override;
  std::optional<std::string> read_unless(const std::string& path, std::initializer_list<std::string_view> known,
                                         int& same) override;
  bool write(const std::string& path, const std::string& bytes, bool flush = true) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool copy(const std::string& from, const std::string& to) override;
  bool make_dirs(const std::string& path) override;
  bool sync_dir(const std::string& path) override;
  std::vector<std::string> list(const std::string& dir) override;

  const std::map<std::string, std::string>& contents() const { return files_; }

 private:
  std::string data_root_;
  std::string user_root_;
  std::map<std::string, std::string> files_;
};

// Wraps another Files and makes chosen operations fail, for tests of what
// happens when a disk write, rename or remove goes wrong half-way. A failed
// write leaves the file truncated to half the bytes, as a full disk does.
class FaultyFiles final : public Files {
 public:
  explicit FaultyFiles(Files& inner) : inner_(inner) {}

  // The n-th (from 1) call of `op` from now on fails; 0 clears.
  void fail_nth(FileOp op, int n);
  // Every call of `op` fails until cleared.
  void fail_always(FileOp op, bool on = true);
  // Fails a call when the predicate says so (op, path).
  void fail_when(std::function<bool(FileOp, const std::string&)> predicate) { predicate_ = std::move(predicate); }
  void clear();
  int calls(FileOp op) const;

  std::string data_path(const std::string& relative) const override { return inner_.data_path(relative); }
  std::string user_path(const std::string& relative) const override { return inner_.user_path(relative); }
  bool exists(const std::string& path) override { return inner_.exists(path); }
  std::optional<std::string> read(const std::string& path) override;
  std::optional<std::string> read_unless(const std::string& path, std::initializer_list<std::string_view> known,
                                         int& same) override;
  bool write(const std::string& path, const std::string& bytes, bool flush = true) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool copy(const std::string& from, const std::string& to) override;
  bool make_dirs(const std::string& path) override;
  bool sync_dir(const std::string& path) override;
  std::vector<std::string> list(const std::string& dir) override;

 private:
  bool should_fail(FileOp op, const std::string& path);
  Files& inner_;
  std::map<FileOp, int> calls_;
  std::map<FileOp, int> fail_at_;
  std::map<FileOp, bool> always_;
  std::function<bool(FileOp, const std::string&)> predicate_;
};

// ---- data files ----

// What a JSON data file must hold at its top.
enum class JsonShape { ANY, OBJECT, ARRAY };

// Why a JSON file could not be used. A missing file and a damaged one are
// told apart, since the player is told to reinstall in different words.
struct JsonFileError {
  enum class Kind { NONE, MISSING, UNREADABLE, DAMAGED };
  Kind kind = Kind::NONE;
  std::string path;
  // "missing", "cannot be read (...)", "damaged (not JSON: does not parse;
  // not a JSON object)" or "damaged (not a JSON object)": one wording for
  // every data file.
  std::string reason;
  bool missing() const { return kind == Kind::MISSING; }
  std::string text() const { return path + ": " + reason; }
};

// Reads one JSON file through `files`; nullopt with the reason when it is
// missing, unreadable, no JSON or not of the shape asked for.
std::optional<Value> read_json_file(Files& files, const std::string& path, JsonShape shape = JsonShape::OBJECT,
                                    JsonFileError* error = nullptr);

}  // namespace tovel

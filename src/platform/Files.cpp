/*
 * Gives the game one file interface over three stores: the real disk, a map in memory, and a
 * wrapper that makes chosen operations fail. Operations report trouble through their return value,
 * with a message passed to `fail`. The wrapper counts each operation, decides whether it fails,
 * and otherwise forwards it to the inner store and takes over that store's error text.
 * `read_unless` lets a caller who already holds likely contents learn that the file matches one of
 * them without getting a copy. `read_json_file` builds on any of the stores and sorts its failures
 * into missing, unreadable and damaged.
 */
#include "platform/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Json.hpp"

namespace tovel {

namespace fs = std::filesystem;

namespace {
// One read, again when a signal cut it short; -1 on a failure.
ssize_t read_some(int fd, char* into, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, into, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::string join(const std::string& root, const std::string& relative) {
  // Joining an empty path would add a trailing slash to the root.
  if (relative.empty()) return root;
  return (fs::path(root) / relative).string();
}
std::string errno_text(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}
}  // namespace

// There are three outcomes: no value when the read failed, an empty string with `same` set to the
// position of the matching text, or the file's bytes with `same` at -1. An empty file also gives
// an empty string, so callers must look at `same` and not at the length. This version reads the
// whole file first; the stores below override it to avoid the copy.
std::optional<std::string> Files::read_unless(const std::string& path, std::initializer_list<std::string_view> known,
                                              int& same) {
  same = -1;
  auto bytes = read(path);
  if (!bytes) return bytes;
  int place = 0;
  for (std::string_view k : known) {
    // Empty texts never match but still count as a position: for the list {"", "x"} and a file
    // holding "x", `same` is 1.
    if (!k.empty() && k == *bytes) {
      same = place;
      return std::string();
    }
    ++place;
  }
  return bytes;
}

// ---- LocalFiles ----

LocalFiles::LocalFiles(std::string data_root, std::string user_root)
    : data_root_(std::move(data_root)), user_root_(std::move(user_root)) {}

std::string LocalFiles::data_path(const std::string& relative) const { return join(data_root_, relative); }
std::string LocalFiles::user_path(const std::string& relative) const { return join(user_root_, relative); }

bool LocalFiles::exists(const std::string& path) {
  std::error_code ec;
  // The `error_code` form does not throw; a path that cannot be examined counts as not existing.
  return fs::exists(path, ec);
}

std::optional<std::string> LocalFiles::read(const std::string& path) {
  // A folder opens as an empty stream; it must not read as an empty file.
  std::error_code dir_ec;
  if (fs::is_directory(path, dir_ec)) {
    fail("cannot read " + path + ": is a folder");
    return std::nullopt;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail("cannot open " + path);
    return std::nullopt;
  }
  // Read in one piece of the size the file has now (a save is read back
  // whole at every write), growing only if it grows meanwhile.
  struct stat info {};
  std::string out;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) out.resize(static_cast<size_t>(info.st_size));
  // The first `done` bytes of `out` are file contents; anything after them is space still to be
  // filled.
  size_t done = 0;
  char more[4096];
  for (;;) {
    // Once the buffer is full, the next read goes to `more`, because only a read that returns 0
    // proves the end. A 10-byte file takes one read of 10 and then one of 0. If 3 bytes were added
    // meanwhile, they are appended, `done` becomes 13 and the check runs again. A file whose
    // reported size is 0 is read entirely this way.
    const bool full = done == out.size();
    ssize_t n = full ? read_some(fd, more, sizeof more) : read_some(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      ::close(fd);
      fail("cannot read " + path);
      return std::nullopt;
    }
    if (n == 0) break;
    if (full) out.append(more, static_cast<size_t>(n));
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts off the unfilled tail if the file turned out shorter than its reported size.
  out.resize(done);
  return out;
}

// Starts with the known texts that could match and drops each one as soon as a piece of the file
// differs from it. While any is left nothing is copied; when the last one drops out, the function
// becomes an ordinary read that keeps what it has seen.
std::optional<std::string> LocalFiles::read_unless(const std::string& path,
                                                   std::initializer_list<std::string_view> known, int& same) {
  same = -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The plain `read` fails in its own way here, so both functions report the same error for the
  // same path.
  if (fd < 0) return read(path);
  // Only texts of the file's present size can match; with none, it is an
  // ordinary read.
  struct stat info {};
  // Each candidate with its position in the caller's list, which erasing others would otherwise
  // lose. The views point at the caller's texts.
  std::vector<std::pair<std::string_view, int>> alive;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    int place = 0;
    for (std::string_view k : known) {
      if (!k.empty() && k.size() == static_cast<size_t>(info.st_size)) alive.emplace_back(k, place);
      ++place;
    }
  }
  if (alive.empty()) {
    ::close(fd);
    return read(path);
  }
  // Compared a piece at a time, so a file that matches is never copied whole.
  constexpr size_t PIECE = size_t{1} << 17;
  // One 128 KiB buffer per thread, allocated on first use and then reused, which keeps it off the
  // stack.
  thread_local std::unique_ptr<char[]> piece(new char[PIECE]);
  size_t done = 0;
  std::optional<std::string> out;
  for (;;) {
    ssize_t n = read_some(fd, piece.get(), PIECE);
    if (n < 0) {
      ::close(fd);
      fail("cannot read " + path);
      return std::nullopt;
    }
    if (n == 0) break;
    const auto got = static_cast<size_t>(n);
    // The candidates are already ruled out, so the rest is only collected.
    if (out) {
      out->append(piece.get(), got);
      continue;
    }
    // Every candidate left equals the file's first `done` bytes, so any of them can supply that
    // part. The view must be taken before the erase, which may empty the list; it stays valid
    // because it refers to the caller's text and not to the vector.
    const std::string_view prefix = alive.front().first.substr(0, done);
    alive.erase(std::remove_if(alive.begin(), alive.end(),
                               [&](const auto& k) {
                                 // The length test comes first, so `memcmp` never reads past the
                                 // end of a text when the file has grown.
                                 return done + got > k.first.size() ||
                                        std::memcmp(k.first.data() + done, piece.get(), got) != 0;
                               }),
                alive.end());
    // Matching none: the bytes so far are the part every text still in the
    // running had in common.
    if (alive.empty()) {
      // For example, with "abcd" and "abxy" known, a file "abzz" read two bytes at a time keeps
      // both after "ab"; "zz" then rules both out, and the result is "ab" taken from the first
      // text plus "zz".
      out.emplace();
      out->reserve(static_cast<size_t>(info.st_size) + got);
      out->append(prefix);
      out->append(piece.get(), got);
    }
    done += got;
  }
  ::close(fd);
  if (out) return out;
  // Reaching the end without a mismatch is a match only if the whole text was covered. Equal texts
  // keep their order, so the first position is reported.
  for (const auto& [k, place] : alive) {
    if (k.size() == done) {
      same = place;
      return std::string();
    }
  }
  // The file shrank while it was read.
  return std::string(alive.front().first.substr(0, done));
}

// Opening truncates the file, so a failure after that leaves it empty or partly written. With
// `flush` the bytes are also forced to the disk before success is reported.
bool LocalFiles::write(const std::string& path, const std::string& bytes, bool flush) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno_text("cannot open", path));
  size_t done = 0;
  while (done < bytes.size()) {
    // The system may take fewer bytes than offered: if 6 of 10 are accepted, the next round offers
    // the last 4.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is built before closing, because `close` can change `errno`.
      std::string msg = errno_text("cannot write", path);
      ::close(fd);
      return fail(msg);
    }
    done += static_cast<size_t>(n);
  }
  if (flush && ::fsync(fd) != 0) {
    std::string msg = errno_text("cannot flush", path);
    ::close(fd);
    return fail(msg);
  }
  // Some file systems report a delayed write error only at this point, so it counts as a failed
  // write.
  if (::close(fd) != 0) return fail(errno_text("cannot close", path));
  return true;
}

// An existing target is replaced in one step, as POSIX `rename` does; both paths must be on the
// same file system.
bool LocalFiles::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno_text("cannot rename", from + " -> " + to));
  return true;
}

bool LocalFiles::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return fail(errno_text("cannot remove", path));
  return true;
}

bool LocalFiles::copy(const std::string& from, const std::string& to) {
  auto bytes = read(from);
  // `read` has already reported the reason.
  if (!bytes) return false;
  return write(to, *bytes, true);
}

bool LocalFiles::make_dirs(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The error code is tested and not the return value, which is also false when the folder already
  // exists.
  if (ec) return fail("cannot create folder " + path + ": " + ec.message());
  return true;
}

// Flushing a file does not by itself make its name durable; after a file is created or renamed,
// its folder needs a sync too.
bool LocalFiles::sync_dir(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno_text("cannot open folder", path));
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return fail(errno_text("cannot sync folder", path));
  return true;
}

// Gives bare names, sub-folders included. A folder that cannot be opened gives an empty list with
// no error reported.
std::vector<std::string> LocalFiles::list(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// ---- MemoryFiles ----

MemoryFiles::MemoryFiles(std::string data_root, std::string user_root)
    : data_root_(std::move(data_root)), user_root_(std::move(user_root)) {}

std::string MemoryFiles::data_path(const std::string& relative) const { return join(data_root_, relative); }
std::string MemoryFiles::user_path(const std::string& relative) const { return join(user_root_, relative); }
bool MemoryFiles::exists(const std::string& path) {
  if (files_.count(path) > 0) return true;
  // A folder exists while it holds a file, as on disk.
  std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  // The map is sorted, so the first key not below the prefix is the only one to check. For "a/b"
  // the prefix is "a/b/": "a/b/c" makes the folder exist, while "a/bc" does not.
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.rfind(prefix, 0) == 0;
}

std::optional<std::string> MemoryFiles::read(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    fail("cannot open " + path);
    return std::nullopt;
  }
  return it->second;
}

std::optional<std::string> MemoryFiles::read_unless(const std::string& path,
                                                    std::initializer_list<std::string_view> known, int& same) {
  same = -1;
  auto it = files_.find(path);
  // Leaves the error report for a missing file to `read`.
  if (it == files_.end()) return read(path);
  int place = 0;
  for (std::string_view k : known) {
    if (!k.empty() && k == it->second) {
      same = place;
      return std::string();
    }
    ++place;
  }
  return it->second;
}

bool MemoryFiles::write(const std::string& path, const std::string& bytes, bool) {
  // Creates or replaces the entry; the flush flag has no meaning in memory.
  files_[path] = bytes;
  return true;
}

bool MemoryFiles::rename(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return fail("cannot rename " + from + ": no such file");
  // The bytes are taken out and the old entry erased before the new one is stored, so renaming a
  // file to its own name keeps it.
  std::string bytes = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(bytes);
  return true;
}

bool MemoryFiles::remove(const std::string& path) {
  if (files_.erase(path) == 0) return fail("cannot remove " + path + ": no such file");
  return true;
}

bool MemoryFiles::copy(const std::string& from, const std::string& to) {
  auto it = files_.find(from);
  if (it == files_.end()) return fail("cannot copy " + from + ": no such file");
  files_[to] = it->second;
  return true;
}

// Folders exist here only as parts of file paths, so there is nothing to create or sync.
bool MemoryFiles::make_dirs(const std::string&) { return true; }
bool MemoryFiles::sync_dir(const std::string&) { return true; }

std::vector<std::string> MemoryFiles::list(const std::string& dir) {
  std::vector<std::string> out;
  std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (const auto& [path, _] : files_) {
    // Keeps only files directly in the folder: for "d", the file "d/x" is listed as "x", while
    // "d/e/y" has a further slash and is left out, as is the folder "e".
    if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
      out.push_back(path.substr(prefix.size()));
  }
  return out;
}

// ---- FaultyFiles ----

void FaultyFiles::fail_nth(FileOp op, int n) {
  // Restarting the count makes `n` relative to this call: with 2, the next call passes, the second
  // fails and the third passes again.
  calls_[op] = 0;
  fail_at_[op] = n;
}
void FaultyFiles::fail_always(FileOp op, bool on) { always_[op] = on; }
// Removes the failure rules but leaves the call counts as they are.
void FaultyFiles::clear() {
  fail_at_.clear();
  always_.clear();
  predicate_ = nullptr;
}
int FaultyFiles::calls(FileOp op) const {
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

// Counts every call, including those that fail by injection. The predicate is asked only when
// neither the permanent nor the counted rule applies.
bool FaultyFiles::should_fail(FileOp op, const std::string& path) {
  int n = ++calls_[op];
  if (always_[op]) return true;
  auto it = fail_at_.find(op);
  if (it != fail_at_.end() && it->second == n) return true;
  return predicate_ && predicate_(op, path);
}

std::optional<std::string> FaultyFiles::read(const std::string& path) {
  if (should_fail(FileOp::Read, path)) {
    fail("injected read failure: " + path);
    return std::nullopt;
  }
  auto r = inner_.read(path);
  // Callers ask this object for the last error, so the inner store's text has to be copied over.
  if (!r) fail(inner_.last_error());
  return r;
}

std::optional<std::string> FaultyFiles::read_unless(const std::string& path,
                                                    std::initializer_list<std::string_view> known, int& same) {
  same = -1;
  // Counts as a read, so one rule covers both ways of reading.
  if (should_fail(FileOp::Read, path)) {
    fail("injected read failure: " + path);
    return std::nullopt;
  }
  auto r = inner_.read_unless(path, known, same);
  if (!r) fail(inner_.last_error());
  return r;
}

// Expands to the entire body of a forwarding method, returns included. An injected failure returns
// before the inner store is touched.
#define TOVEL_FAULTY_FORWARD(OP, PATH, CALL)             \
  if (should_fail(OP, PATH)) return fail("injected failure: " + (PATH)); \
  if (!(CALL)) return fail(inner_.last_error());         \
  return true;

bool FaultyFiles::write(const std::string& path, const std::string& bytes, bool flush) {
  if (should_fail(FileOp::Write, path)) {
    // As a full disk does: the file is created or truncated and holds part
    // of the bytes when the write gives up.
    inner_.write(path, bytes.substr(0, bytes.size() / 2), flush);
    return fail("injected write failure: " + path);
  }
  if (!inner_.write(path, bytes, flush)) return fail(inner_.last_error());
  return true;
}
bool FaultyFiles::rename(const std::string& from, const std::string& to) {
  TOVEL_FAULTY_FORWARD(FileOp::Rename, from, inner_.rename(from, to))
}
bool FaultyFiles::remove(const std::string& path) { TOVEL_FAULTY_FORWARD(FileOp::Remove, path, inner_.remove(path)) }
bool FaultyFiles::copy(const std::string& from, const std::string& to) {
  // Counts as one copy; any reads and writes the inner store makes for it are not seen by the
  // counters here.
  TOVEL_FAULTY_FORWARD(FileOp::Copy, from, inner_.copy(from, to))
}
bool FaultyFiles::make_dirs(const std::string& path) {
  TOVEL_FAULTY_FORWARD(FileOp::MakeDirs, path, inner_.make_dirs(path))
}
bool FaultyFiles::sync_dir(const std::string& path) {
  TOVEL_FAULTY_FORWARD(FileOp::SyncDir, path, inner_.sync_dir(path))
}
#undef TOVEL_FAULTY_FORWARD

std::vector<std::string> FaultyFiles::list(const std::string& dir) {
  if (should_fail(FileOp::List, dir)) {
    // An empty list can also be a valid answer, so only the error text tells the two apart.
    fail("injected failure: " + dir);
    return {};
  }
  return inner_.list(dir);
}

// ---------------------------------------------------------------- data files

std::optional<Value> read_json_file(Files& files, const std::string& path, JsonShape shape, JsonFileError* error) {
  // Single exit for failures; it fills in the error only if the caller passed one.
  auto refuse = [&](JsonFileError::Kind kind, std::string reason) -> std::optional<Value> {
    if (error) *error = JsonFileError{kind, path, std::move(reason)};
    return std::nullopt;
  };
  // Asked first, so that an absent file can be told apart from one that exists but cannot be read,
  // such as a folder on disk.
  if (!files.exists(path)) return refuse(JsonFileError::Kind::MISSING, "missing");
  auto text = files.read(path);
  if (!text) return refuse(JsonFileError::Kind::UNREADABLE, "cannot be read (" + files.last_error() + ")");
  // Stays empty when either shape will do. For an expected object, text that does not parse gives
  // "damaged (not JSON: does not parse; not a JSON object)".
  const char* wanted = shape == JsonShape::OBJECT ? "not a JSON object" : shape == JsonShape::ARRAY ? "not a JSON array" : "";
  auto parsed = json::parse(*text);
  if (!parsed) {
    return refuse(JsonFileError::Kind::DAMAGED,
                  std::string("damaged (not JSON: does not parse") + (*wanted ? "; " : "") + wanted + ")");
  }
  if ((shape == JsonShape::OBJECT && !parsed->is_object()) || (shape == JsonShape::ARRAY && !parsed->is_array())) {
    return refuse(JsonFileError::Kind::DAMAGED, std::string("damaged (") + wanted + ")");
  }
  // Clears what an earlier failed call may have left in the same error object.
  if (error) *error = JsonFileError{};
  return parsed;
}

}  // namespace tovel

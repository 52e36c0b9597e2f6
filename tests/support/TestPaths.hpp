#pragma once
#include <filesystem>
#include <string>

#include "base/Value.hpp"

namespace tovel::test {

// Folder of small fixture files under tests/fixtures.
std::filesystem::path fixture_dir();
std::filesystem::path fixture(const std::string& name);
// The data and asset folders of the build tree the tests run from.
std::filesystem::path data_dir();
std::filesystem::path assets_dir();

// The whole file as bytes; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// A fixture file parsed as JSON; a file that does not parse fails the test
// and gives an empty object so the test can go on to report more.
Value fixture_json(const std::string& name);

// A fresh folder under the system temp dir, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace tovel::test

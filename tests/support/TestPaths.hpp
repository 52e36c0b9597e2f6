#pragma once
#include <filesystem>
#include <string>

namespace tovel::test {

// Folder of small fixture files under tests/fixtures.
std::filesystem::path fixture_dir();
std::filesystem::path fixture(const std::string& name);
// The data and asset folders of the build tree the tests run from.
std::filesystem::path data_dir();
std::filesystem::path assets_dir();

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

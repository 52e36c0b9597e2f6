#include "support/TestPaths.hpp"

#include <atomic>
#include <random>
#include <system_error>
#include <unistd.h>

#include "base/BuildInfo.hpp"

namespace tovel::test {

std::filesystem::path fixture_dir() { return TOVEL_TEST_FIXTURES; }
std::filesystem::path fixture(const std::string& name) { return fixture_dir() / name; }
std::filesystem::path data_dir() { return build_info::DATA_DIR; }
std::filesystem::path assets_dir() { return build_info::ASSETS_DIR; }

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto name = "tovel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd() % 100000);
    path_ = base / name;
    std::error_code ec;
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tovel::test

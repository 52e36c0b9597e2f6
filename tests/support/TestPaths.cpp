/*
 * Finds test files through paths fixed at build time, reads them whole, and gives tests temporary
 * folders of their own.
 */
#include "support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "base/BuildInfo.hpp"
#include "base/Json.hpp"

namespace tovel::test {

std::filesystem::path fixture_dir() { return TOVEL_TEST_FIXTURES; }
std::filesystem::path fixture(const std::string& name) { return fixture_dir() / name; }
std::filesystem::path data_dir() { return build_info::DATA_DIR; }
std::filesystem::path assets_dir() { return build_info::ASSETS_DIR; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Value fixture_json(const std::string& name) {
  auto parsed = json::parse(read_file(fixture(name)));
  // EXPECT records the failure without ending the test, so the fallback below is reached.
  EXPECT_TRUE(parsed.has_value()) << name;
  return parsed ? *parsed : Value::object();
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    // The process id separates parallel runs, the counter separates objects within one, and the
    // random part helps avoid leftover folders.
    auto name = "tovel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd() % 100000);
    path_ = base / name;
    std::error_code ec;
    // True only when this call made the folder; a name already taken goes round again.
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tovel::test

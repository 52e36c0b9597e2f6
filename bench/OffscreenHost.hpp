#pragma once
// The frame benches' stage: an offscreen 750 x 1334 software host on the
// shipped data and art, and an empty user folder for each run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/BuildInfo.hpp"
#include "platform/sdl/SdlGameHost.hpp"

namespace tovel::bench {

// Null (and the benchmark skipped with the reason) when no host opens.
inline std::unique_ptr<SdlGameHost> offscreen_host(benchmark::State& state) {
  SdlGameHost::Options options;
  options.data_dir = build_info::DATA_DIR;
  options.assets_dir = build_info::ASSETS_DIR;
  options.width = 750;
  options.height = 1334;
  options.offscreen = true;
  std::string error;
  auto host = SdlGameHost::open(options, &error);
  if (!host) state.SkipWithError(error.c_str());
  return host;
}

inline std::filesystem::path fresh_user_dir(const std::string& name) {
  std::filesystem::path user = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(user);
  std::filesystem::create_directories(user);
  return user;
}

}  // namespace tovel::bench

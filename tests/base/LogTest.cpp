/*
 * Checks that a capture scope takes log lines while it lives, then gives them back to the earlier
 * sink.
 */
#include <gtest/gtest.h>

#include "base/Log.hpp"

namespace tovel {

TEST(Log, CaptureCollectsLinesAndRestoresThePreviousSink) {
  std::vector<std::string> outer;
  LogSink before = set_log_sink([&](LogStream, std::string_view l) { outer.emplace_back(l); });
  {
    LogCapture capture;
    log_line("FIRST a");
    log_out("SECOND b");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"FIRST a", "SECOND b"}));
    EXPECT_TRUE(capture.contains("SECOND"));
    EXPECT_FALSE(capture.contains("THIRD"));
  }
  log_line("AFTER");
  EXPECT_EQ(outer, (std::vector<std::string>{"AFTER"}));
  // The sink refers to the local vector, so it must be replaced before returning.
  set_log_sink(std::move(before));
}

}  // namespace tovel

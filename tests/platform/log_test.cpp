/*
 * Checks that a LogCapture collects the lines logged during its own lifetime, from whichever
 * thread, and none from before. A second capture opened after the first has gone starts empty.
 * Both tests set the console level to "off" first, so capturing has to work without console
 * output.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Expo::Platform;

TEST(Log, CaptureSeesLinesOnlyWhileAlive) {
    Log::SetConsoleLevel("off");
    Log::Info("before");
    {
        LogCapture capture;
        Log::Info("one");
        Log::Warning("two");
        Log::Error("three");
        ASSERT_EQ(capture.Lines().size(), 3u);
        EXPECT_EQ(capture.Lines()[1].level, LogLevel::Warning);
        EXPECT_TRUE(capture.Contains("thr"));
        EXPECT_FALSE(capture.Contains("before"));
    }
    LogCapture later;
    EXPECT_TRUE(later.Lines().empty());
}

// Decoders and readers log from their own threads: every line arrives whole.
TEST(Log, LinesFromSeveralThreadsAllArrive) {
    Log::SetConsoleLevel("off");
    LogCapture capture;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                Log::Info("writer " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // The writers' progress is unknown here, so only the total of 4 * 2000 = 8000 can bound
        // it; the exact count waits for the joins.
        EXPECT_LE(capture.Lines().size(), 8000u);  // reading while they write
    }
    for (std::thread& w : writers) {
        w.join();
    }
    EXPECT_EQ(capture.Lines().size(), 8000u);
    EXPECT_TRUE(capture.Contains("writer 3 line 1999"));
}

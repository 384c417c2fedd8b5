#include "platform/log.h"

#include <gtest/gtest.h>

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

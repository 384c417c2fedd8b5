// Runs engine frames until a condition holds, for results that come from a
// background thread. Each waiting frame also yields a millisecond of real time;
// the frame bound makes a result that never comes fail instead of hanging.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/engine.h"

namespace MediaTest {

inline std::string Fixture(const std::string& name) {
    return std::string(EXPO_TEST_FIXTURES) + "/media/" + name;
}

inline bool PumpUntil(Expo::Platform::Engine& engine, const std::function<bool()>& done,
                      int maxFrames = 5000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        engine.RunFrame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace MediaTest

// The exhibition backend's settings for an end-to-end test. EXPO_TEST_JITTER_MS=N
// makes it hold each answer a random 0..N ms, which shakes out code that only works
// while answers come back in the order their requests went out.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "exhibition/settings.h"

namespace E2e {

inline Expo::Services::Exhibition::ExhibitionSettings PeerSettings(const std::string& tokenUser,
                                                                   const std::string& tokenPassword,
                                                                   const std::string& announcedVersion) {
    Expo::Services::Exhibition::ExhibitionSettings settings;
    settings.tokenUsername = tokenUser;
    settings.tokenPassword = tokenPassword;
    settings.appVersion.androidVersion = announcedVersion;
    if (const char* jitter = std::getenv("EXPO_TEST_JITTER_MS")) {
        settings.latencyJitterMs = std::clamp(std::atoi(jitter), 0, 5000);
    }
    return settings;
}

}  // namespace E2e

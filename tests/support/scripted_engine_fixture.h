// A fresh engine with the scripted HTTP transport polled each frame, the device
// (always online) and a settings store installed, and the endpoint table set from the
// given settings: the ground that the unit tests of the client's components stand on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/AllUrls.h"
#include "platform/config.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/http.h"
#include "platform/services.h"

namespace TestSupport {

class ScriptedEngineFixture : public testing::Test {
protected:
    // settingsFile: the settings store's file name, one per test folder.
    ScriptedEngineFixture(const std::string& settingsFile, const Expo::Platform::Config& config)
        : settings(settingsFile), m_services(device, settings) {
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);
        device.ForceReachability(true);
        m_io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    // Runs frames until done holds. Past the bound the test fails at the caller's line,
    // saying what it waited for and how long, and stops there, instead of hanging or going
    // on to read a state that never came.
    void RunUntil(std::string_view what, const std::function<bool()>& done, std::int64_t maxFrames = 2000,
                  std::source_location where = std::source_location::current()) {
        if (!engine.RunUntil(done, maxFrames)) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "waited " << maxFrames << " frames for " << what << ", and it never came";
            throw WaitTimedOut("wait timed out: " + std::string(what));
        }
    }
    // The same for a condition the caller's line names well enough.
    void RunUntil(const std::function<bool()>& done, std::int64_t maxFrames = 2000,
                  std::source_location where = std::source_location::current()) {
        RunUntil("the condition awaited there", done, maxFrames, where);
    }

    struct WaitTimedOut : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    Expo::Platform::Device device;
    Expo::Platform::SettingsStore settings;
    Expo::Platform::Services::Scoped m_services;
    Expo::Platform::Engine engine;
    std::shared_ptr<Expo::Platform::ScriptedHttpTransport> http =
        std::make_shared<Expo::Platform::ScriptedHttpTransport>();
    Expo::Platform::Http::ScopedTransport m_scoped{http};
    Expo::Platform::Subscription m_io;
};

}  // namespace TestSupport

// expo: the exhibition client, headless, optionally driven by a visitor script.
//
//   expo run --settings FILE [--script FILE] [--data-dir DIR] [--fast]
//            [--log-level info|warning|error] [--push-relay ws://HOST:PORT]
//   expo play (the same options but --fast): the same client in a window
//
// The transcript (scenes, popups, dumps, failed steps) goes to standard output, the
// log to standard error. Exit status: 0 when the script completed (or the app quit
// by itself without a script), 1 when the visit failed, 2 when it could not start
// (bad command line, settings, data folder or script).
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/config.h"
#include "platform/device.h"
#include "platform/gl/renderer.h"
#include "platform/gl/window.h"
#include "platform/log.h"
#include "runner/client_host.h"
#include "runner/script.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Expo;

    CLI::App app{"The exhibition client, driven by a visitor script."};
    app.require_subcommand(1);
    CLI::App* run =
        app.add_subcommand("run", "Start the client at its first scene and run a visitor script.");
    std::string settingsFile;
    std::string scriptFile;
    std::string dataDir;
    std::string logLevel;
    std::string pushRelay;
    bool fast = false;
    run->add_option("--settings", settingsFile, "Deployment settings file (JSON)")->required();
    run->add_option("--script", scriptFile, "Visitor script; without one the client runs until it quits");
    run->add_option("--data-dir", dataDir, "Persistent data folder (overrides the settings' dataFolder)");
    run->add_flag("--fast", fast, "Fast-forward clock: timers jump, network waits are real");
    run->add_option("--log-level", logLevel, "Lowest log level on standard error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    run->add_option("--push-relay", pushRelay,
                    "Stand-in push relay (ws://host:port); overrides the settings' pushRelayUrl");
    CLI::App* play =
        app.add_subcommand("play", "Open the client in a window, optionally running a visitor script.");
    play->add_option("--settings", settingsFile, "Deployment settings file (JSON)")->required();
    play->add_option("--script", scriptFile,
                     "Visitor script; without one the window stays until it is closed");
    play->add_option("--data-dir", dataDir, "Persistent data folder (overrides the settings' dataFolder)");
    play->add_option("--log-level", logLevel, "Lowest log level on standard error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    play->add_option("--push-relay", pushRelay, "Stand-in push relay (ws://host:port)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    Platform::Result<Platform::Config> config = Platform::Config::Load(settingsFile);
    if (!config) {
        std::cerr << "expo: " << config.Error() << "\n";
        return 2;
    }
    Platform::Log::SetConsoleLevel(logLevel.empty() ? config->logLevel : logLevel);
    if (!dataDir.empty()) {
        std::error_code ec;
        config->dataFolder = std::filesystem::absolute(dataDir, ec).lexically_normal().string();
        if (ec) {
            std::cerr << "expo: the data folder " << dataDir << " cannot be used: " << ec.message() << "\n";
            return 2;
        }
    }

    Runner::Script script;
    const bool scripted = !scriptFile.empty();
    if (scripted) {
        std::string text;
        if (!ReadFile(scriptFile, text)) {
            std::cerr << "expo: cannot read the script " << scriptFile << "\n";
            return 2;
        }
        script = Runner::ParseScript(text);
        if (!script.ok()) {
            for (const Runner::ScriptError& error : script.errors) {
                std::cerr << scriptFile << ": " << error.ToString() << "\n";
            }
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Runner::ClientOptions options;
    options.config = std::move(*config);
    options.clock = fast ? Runner::ClockMode::FastForward : Runner::ClockMode::Real;
    // The command line wins over the settings file's optional relay address.
    if (!pushRelay.empty()) {
        options.config.pushRelayUrl = pushRelay;
    }
    std::unique_ptr<Platform::Gl::PlayerWindow> window;
    options.screenshot = [&window](const std::string& file) {
        return window ? Platform::Gl::SavePng(window->Capture(), file) : Platform::Gl::SaveScreenshot(file);
    };
    Runner::ClientHost host(std::move(options));
    host.SetStopFlag(&g_stop);
    if (play->parsed()) {
        Platform::Gl::WindowOptions look;
        look.onBack = [&host] { host.device().PressBackKey(); };
        auto opened = Platform::Gl::PlayerWindow::Open(std::move(look));
        if (!opened) {
            std::cerr << "expo: " << opened.Error() << "\n";
            return 2;
        }
        window = std::move(*opened);
        host.AddFrameSource([&host, &window] {
            if (!host.engine().quitRequested() && !window->Frame()) {
                Platform::Log::Info("the window was closed");
                host.engine().Quit();
            }
        });
    }
    if (Platform::Result<void> started = host.Start(); !started) {
        std::cerr << "expo: " << started.Error() << "\n";
        return 2;
    }
    if (!scripted) {
        host.RunUntilQuit();
        return 0;
    }
    Runner::RunResult result = host.RunScript(script);
    if (!result.ok) {
        std::cerr << "expo: the visit failed";
        if (result.line > 0) {
            std::cerr << " at " << scriptFile << " line " << result.line;
        }
        std::cerr << ": " << result.reason << "\n";
        return 1;
    }
    return 0;
}

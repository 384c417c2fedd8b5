// expo: the exhibition client, headless, optionally driven by a visitor script.
//
//   expo run --settings FILE [--script FILE] [--data-dir DIR] [--fast] [--echo]
//            [--log-level info|warning|error|off] [--push-relay ws://HOST:PORT]
//   expo play (the same options but --fast): the same client in a window
//   expo help [run|play] | expo --help | expo --version
//
// The transcript (scenes, popups, dumps, failed steps) goes to standard output, the
// log to standard error. Exit status: 0 when the script completed (or the app quit
// by itself without a script), 1 when the visit failed, 2 when it could not start
// (bad command line, settings, data folder or script).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "platform/config.h"
#include "platform/device.h"
#include "platform/gl/renderer.h"
#include "platform/gl/window.h"
#include "platform/input_file.h"
#include "platform/log.h"
#include "runner/client_host.h"
#include "runner/script.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop.store(true);
}

constexpr const char* kCommands[] = {"run", "play", "help"};

bool IsCommand(std::string_view word) {
    return std::find(std::begin(kCommands), std::end(kCommands), word) != std::end(kCommands);
}

struct RunArgs {
    std::string settingsFile;
    std::string scriptFile;
    std::string dataDir;
    std::string logLevel;
    std::string pushRelay;
    bool fast = false;
    bool echo = false;
    bool window = false;  // expo play
};

// Options given with an empty value ("--data-dir ''") are mistakes, not "use the default".
std::string EmptyOption(CLI::App& run, const RunArgs& args) {
    const std::pair<const char*, const std::string*> named[] = {
        {"--settings", &args.settingsFile},
        {"--script", &args.scriptFile},
        {"--data-dir", &args.dataDir},
    };
    for (const auto& [name, value] : named) {
        if (run.count(name) > 0 && value->empty()) {
            return std::string(name) + " needs a non-empty value";
        }
    }
    return {};
}

// Loads what the client needs before it starts; the exit status 2 on failure.
int Prepare(const RunArgs& args, Expo::Platform::Config& config, Expo::Runner::Script& script) {
    using namespace Expo;
    Platform::Result<Platform::Config> loaded = Platform::Config::Load(args.settingsFile);
    if (!loaded) {
        std::cerr << "expo: " << loaded.Error() << "\n";
        return 2;
    }
    config = std::move(*loaded);
    Platform::Log::SetConsoleLevel(args.logLevel.empty() ? config.logLevel : args.logLevel);
    if (!args.dataDir.empty()) {
        std::error_code ec;
        config.dataFolder = std::filesystem::absolute(args.dataDir, ec).lexically_normal().string();
        if (ec) {
            std::cerr << "expo: the data folder " << args.dataDir << " cannot be used: " << ec.message()
                      << "\n";
            return 2;
        }
    }
    // The command line wins over the settings file's optional relay address.
    if (!args.pushRelay.empty()) {
        config.pushRelayUrl = args.pushRelay;
    }
    if (args.scriptFile.empty()) {
        return 0;
    }
    Platform::Result<std::string> text = Platform::ReadInputFile(args.scriptFile, Platform::kScriptFileLimit);
    if (!text) {
        std::cerr << "expo: the script: " << text.Error() << "\n";
        return 2;
    }
    script = Runner::ParseScript(*text);
    for (const Runner::ScriptError& error : script.errors) {
        std::cerr << args.scriptFile << ": " << error.ToString() << "\n";
    }
    return script.ok() ? 0 : 2;
}

int Run(const RunArgs& args) {
    using namespace Expo;
    Runner::ClientOptions options;
    Runner::Script script;
    if (const int status = Prepare(args, options.config, script); status != 0) {
        return status;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    options.clock = args.fast ? Runner::ClockMode::FastForward : Runner::ClockMode::Real;
    options.echoSteps = args.echo;
    // Selfies and other camera targets get real pictures wherever GL can be had.
    Platform::Gl::InstallRenderHook();
    std::unique_ptr<Platform::Gl::PlayerWindow> window;
    options.screenshot = [&window](const std::string& file) {
        return window ? Platform::Gl::SavePng(window->Capture(), file) : Platform::Gl::SaveScreenshot(file);
    };
    Runner::ClientHost host(std::move(options));
    host.SetStopFlag(&g_stop);
    if (args.window) {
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
    if (args.scriptFile.empty()) {
        host.RunUntilQuit();
        return 0;
    }
    Runner::RunResult result = host.RunScript(script);
    if (!result.ok) {
        std::cerr << "expo: the visit failed";
        if (result.line > 0) {
            std::cerr << " at " << args.scriptFile << " line " << result.line;
        }
        std::cerr << ": " << result.reason << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The exhibition client, driven by a visitor script."};
    app.set_version_flag("--version", std::string("expo ") + EXPO_VERSION);
    app.require_subcommand(1);
    CLI::App* run =
        app.add_subcommand("run", "Start the client at its first scene and run a visitor script.");
    CLI::App* play =
        app.add_subcommand("play", "Open the client in a window, optionally running a visitor script.");
    CLI::App* help = app.add_subcommand("help", "Show this help, or a command's: expo help run.");
    std::string helpTopic;
    help->add_option("command", helpTopic, "The command to explain");
    RunArgs args;
    run->add_option("--settings", args.settingsFile, "Deployment settings file (JSON, at most 1 MiB)")
        ->required();
    run->add_option("--script", args.scriptFile,
                    "Visitor script (at most 1 MiB); without one the client runs until it quits");
    run->add_option("--data-dir", args.dataDir,
                    "Persistent data folder, created when missing (overrides the settings' dataFolder)");
    run->add_flag("--fast", args.fast, "Fast-forward clock: timers jump, network waits are real");
    run->add_flag("--echo", args.echo, "Write each script step into the transcript as it starts");
    run->add_option("--log-level", args.logLevel, "Lowest log level on standard error")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    run->add_option("--push-relay", args.pushRelay,
                    "Stand-in push relay (ws://host:port); overrides the settings' pushRelayUrl");
    play->add_option("--settings", args.settingsFile, "Deployment settings file (JSON, at most 1 MiB)")
        ->required();
    play->add_option("--script", args.scriptFile,
                     "Visitor script (at most 1 MiB); without one the window stays until it is closed");
    play->add_option("--data-dir", args.dataDir,
                     "Persistent data folder, created when missing (overrides the settings' dataFolder)");
    play->add_flag("--echo", args.echo, "Write each script step into the transcript as it starts");
    play->add_option("--log-level", args.logLevel, "Lowest log level on standard error")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    play->add_option("--push-relay", args.pushRelay, "Stand-in push relay (ws://host:port)");

    // CLI11 would take an unknown word for a stray argument and only say that a
    // command is missing; name it instead.
    if (argc > 1 && argv[1][0] != '-' && !IsCommand(argv[1])) {
        std::cerr << "expo: unknown command \"" << argv[1]
                  << "\" (commands: run, play, help; see expo --help)\n";
        return 2;
    }
    try {
        app.parse(argc, argv);
        if (const std::string empty = EmptyOption(play->parsed() ? *play : *run, args); !empty.empty()) {
            throw CLI::ValidationError(empty);
        }
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (help->parsed()) {
        if (helpTopic.empty()) {
            // help() would describe the subcommand that was parsed, "help" itself.
            std::cout << app.get_formatter()->make_help(&app, "expo", CLI::AppFormatMode::Normal);
        } else if (helpTopic == "run" || helpTopic == "play") {
            CLI::App* command = helpTopic == "run" ? run : play;
            std::cout << command->get_formatter()->make_help(command, "expo " + helpTopic,
                                                             CLI::AppFormatMode::Normal);
        } else {
            std::cerr << "expo: unknown command \"" << helpTopic << "\" (commands: run, play, help)\n";
            return 2;
        }
        return 0;
    }
    args.window = play->parsed();
    return Run(args);
}

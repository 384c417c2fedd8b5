// expo-services: starts the stand-in peers (the exhibition backend, the chat
// backend and the push relay with the backend's reminder pushes) on loopback,
// prints where each listens, and runs until SIGINT/SIGTERM.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "common/store_chat_directory.h"
#include "common/user_store.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"
#include "launcher/realtime_launch.h"
#include "platform/log.h"
#include "push/exhibition_reminders.h"
#include "push/push_relay.h"
#include "push/reminder_pusher.h"

// ---- chat backend hook ---------------------------------------------------------------------------
// The chat backend lives in services/chat/. Until it is in the tree this launcher builds without
// it; once its header is there, the block in RunChat() below starts it beside the exhibition.
#if __has_include("chat/chat_server.h")
#include "chat/chat_server.h"
#define EXPO_SERVICES_HAVE_CHAT 1
#endif
// -------------------------------------------------------------------------------------------------

namespace {

using namespace Expo::Services;

std::string ShownHost(const std::string& host) {
    if (host == "0.0.0.0" || host.empty()) {
        return "127.0.0.1";
    }
    if (host == "::") {
        return "[::1]";
    }
    if (host.find(':') != std::string::npos) {
        return "[" + host + "]";
    }
    return host;
}

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Stand-in peers of the exhibition client: the exhibition backend and the chat backend."};
    std::string host = "127.0.0.1";
    int exhibitionPort = 0;
    int chatPort = 0;
    std::string dataDir;
    std::string settingsFile;
    std::string tokenUser, tokenPassword;
    std::string contentDir;
    std::string publicBaseUrl;
    std::string logLevel = "info";
    bool withoutExhibition = false;
    bool withoutChat = false;
    bool withoutPush = false;
    int pushPort = 0;
    int pushLeadMinutes = 15;
    app.add_option("--host", host, "Address to bind (default 127.0.0.1)");
    app.add_option("--exhibition-port", exhibitionPort, "Port of the exhibition backend (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--chat-port", chatPort, "Port of the chat backend (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--data-dir", dataDir, "Folder for the SQLite state (default: in memory, lost on exit)");
    app.add_option("--settings", settingsFile,
                   "Settings file (JSON); its \"exhibition\" object holds the "
                   "backend's settings")
        ->check(CLI::ExistingFile);
    app.add_option("--token-user", tokenUser, "User name of the app's Basic credentials for /api/token");
    app.add_option("--token-password", tokenPassword,
                   "Password of those credentials (prefer the settings file)");
    app.add_option("--content-dir", contentDir, "Seed folder (default: the repository's data/exhibition)");
    app.add_option("--public-base-url", publicBaseUrl, "Base URL put in front of relative addresses");
    app.add_option("--log-level", logLevel, "info, warning, error or off (default info)")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    app.add_flag("--without-exhibition", withoutExhibition, "Do not start the exhibition backend");
    app.add_flag("--without-chat", withoutChat, "Do not start the chat backend");
    app.add_flag("--without-push", withoutPush, "Do not start the push relay and the reminder pushes");
    app.add_option("--push-port", pushPort, "Port of the push relay (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--push-lead-minutes", pushLeadMinutes, "Minutes before a seminar its reminder is pushed")
        ->check(CLI::Range(0, 7 * 24 * 60));
    Realtime::RealtimeLaunchOptions realtimeOptions;
    bool withoutRealtime = false;
    Realtime::AddRealtimeOptions(app, realtimeOptions, withoutRealtime);
    CLI11_PARSE(app, argc, argv);

    Expo::Platform::Log::SetConsoleLevel(logLevel);
#ifdef EXPO_SERVICES_HAVE_CHAT
    const bool chatBuiltIn = true;
#else
    const bool chatBuiltIn = false;
#endif
    if (withoutExhibition && (withoutChat || !chatBuiltIn)) {
        std::cerr << "expo-services: nothing to run" << std::endl;
        return 1;
    }

    // Block the stop signals before any server thread exists, so every thread inherits the mask
    // and only the sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        Exhibition::ExhibitionSettings settings;
        if (!settingsFile.empty()) {
            settings = Exhibition::LoadExhibitionSettingsFile(settingsFile, settings);
        }
        if (!tokenUser.empty()) {
            settings.tokenUsername = tokenUser;
        }
        if (!tokenPassword.empty()) {
            settings.tokenPassword = tokenPassword;
        }
        if (!contentDir.empty()) {
            settings.contentDir = contentDir;
        }
        if (!publicBaseUrl.empty()) {
            settings.publicBaseUrl = publicBaseUrl;
        }

        std::string database = ":memory:";
        if (!dataDir.empty()) {
            std::filesystem::create_directories(dataDir);
            database = (std::filesystem::path(dataDir) / "expo.db").string();
        }
        UserStore users(database);

        std::unique_ptr<Exhibition::ExhibitionServer> exhibition;
        std::unique_ptr<Push::PushRelay> relay;
        std::unique_ptr<Push::ReminderPusher> reminders;
        std::optional<ChatDirectory> directory;
        if (!withoutExhibition) {
            exhibition = std::make_unique<Exhibition::ExhibitionServer>(settings, users);
            int port = exhibition->Start(host, exhibitionPort);
            std::cout << "exhibition http://" << ShownHost(host) << ":" << port << std::endl;
            directory = exhibition->Directory();
            if (!withoutPush) {
                Push::PushRelayOptions relayOptions;
                relayOptions.bindAddress = host;
                relayOptions.port = static_cast<std::uint16_t>(pushPort);
                relay = std::make_unique<Push::PushRelay>(relayOptions);
                const int relayPort = relay->Start();
                if (relayPort == 0) {
                    std::cerr << "expo-services: the push relay could not start (see the log)" << std::endl;
                    exhibition->Stop();
                    return 1;
                }
                Push::ReminderPusherOptions pushOptions;
                pushOptions.leadSeconds = pushLeadMinutes * 60;
                reminders = std::make_unique<Push::ReminderPusher>(
                    *relay, Push::MakeExhibitionReminderSource(users, settings, NowSeconds()), pushOptions);
                reminders->Start();
                std::cout << "push ws://" << ShownHost(host) << ":" << relayPort << std::endl;
            }
        } else {
            Exhibition::SeedUserAccounts(Exhibition::ContentDirectory(settings), users, NowSeconds());
            directory = MakeStoreChatDirectory(users, NowSeconds, {});
        }

#ifdef EXPO_SERVICES_HAVE_CHAT
        // ---- chat backend: started here once services/chat/ is in the tree ----------------------
        std::unique_ptr<Chat::ChatServer> chat;
        if (!withoutChat) {
            Chat::ChatServerOptions chatOptions;
            chatOptions.bindAddress = host;
            chatOptions.port = static_cast<std::uint16_t>(chatPort);
            if (!dataDir.empty()) {
                chatOptions.databasePath = (std::filesystem::path(dataDir) / "chat.db").string();
            }
            chat = std::make_unique<Chat::ChatServer>(chatOptions, *directory);
            int port = chat->Start();
            if (port == 0) {
                std::cerr << "expo-services: the chat backend could not start (see the log)" << std::endl;
                if (exhibition) {
                    exhibition->Stop();
                }
                return 1;
            }
            std::cout << "chat http://" << ShownHost(host) << ":" << port << std::endl;
        }
        // ------------------------------------------------------------------------------------------
#else
        (void)chatPort;
        if (!withoutChat) {
            std::cerr << "expo-services: this build has no chat backend; serving the exhibition backend only"
                      << std::endl;
        }
#endif

        Realtime::RealtimeLaunch realtime([&] {
            realtimeOptions.host = host;
            realtimeOptions.logLevel = logLevel;
            return realtimeOptions;
        }());
        bool realtimeFailed = false;
        if (!withoutRealtime) {
            try {
                for (const auto& url : realtime.Start()) {
                    std::cout << "realtime " << url << std::endl;
                }
            } catch (const std::exception& e) {
                std::cerr << "expo-services: the realtime service could not start: " << e.what() << std::endl;
                realtimeFailed = true;
                std::raise(SIGTERM);  // stops the peers already started, below
            }
        }

        int received = 0;
        sigwait(&stopSignals, &received);
        realtime.Stop();
        Expo::Platform::Log::Info(std::string("expo-services: stopping on ") +
                                  (received == SIGINT ? "SIGINT" : "SIGTERM"));
#ifdef EXPO_SERVICES_HAVE_CHAT
        if (chat) {
            chat->Stop();
        }
#endif
        if (reminders) {
            reminders->Stop();
        }
        if (relay) {
            relay->Stop();
        }
        if (exhibition) {
            exhibition->Stop();
        }
        return realtimeFailed ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "expo-services: " << e.what() << std::endl;
        return 1;
    }
}

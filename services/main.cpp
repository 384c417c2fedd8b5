// expo-services: starts the stand-in peers on loopback, prints where each listens
// (one line per peer: "exhibition http://...", "push ws://...", "chat http://..."),
// and runs until SIGINT/SIGTERM. Exit status: 0 after a stop signal, 1 when a peer
// fails at run time (a port taken, a seed that does not load), 2 for a usage or
// settings error (bad option, missing credentials, nothing to run).
//
// Each peer is a Start function that adds what it runs to Peers; Peers stops them
// in the reverse order, whether main returns or throws.
#include <CLI/CLI.hpp>

#include <pthread.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "chat/chat_server.h"
#include "common/store_chat_directory.h"
#include "common/user_store.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"
#include "launcher/realtime_launch.h"
#include "platform/log.h"
#include "push/exhibition_reminders.h"
#include "push/push_relay.h"
#include "push/reminder_pusher.h"

namespace {

using namespace Expo::Services;
namespace Log = Expo::Platform::Log;

constexpr const char* kDescription =
    "Stand-in peers of the exhibition client, on loopback:\n"
    "  exhibition  the exhibition backend (REST API, dev outbox of one-time codes)\n"
    "  push        the push relay, which also pushes seminar reminders\n"
    "  chat        the chat backend (REST and WebSocket)\n"
    "  realtime    the realtime service (zone rooms, room chat, voice relay; Node on Colyseus)\n"
    "The token credentials come from the settings file's \"exhibition\" object\n"
    "(token_username, token_password) or from --token-user and --token-password.";

// Command-line values with their defaults. An empty string means that the option was not given,
// and port 0 asks for a free port.
struct Options {
    std::string host = "127.0.0.1";
    int exhibitionPort = 0;
    int chatPort = 0;
    int pushPort = 0;
    int pushLeadMinutes = 15;
    std::string dataDir;
    std::string settingsFile;
    std::string tokenUser;
    std::string tokenPassword;
    std::string contentDir;
    std::string publicBaseUrl;
    std::string logLevel = "info";
    bool withoutExhibition = false;
    bool withoutChat = false;
    bool withoutPush = false;
    Realtime::RealtimeLaunchOptions realtime;
    bool withoutRealtime = false;
    std::string tlsCertificate;  // with tlsKey: every peer serves https and wss
    std::string tlsKey;

    // Looking at the certificate alone is enough, because CheckOptions refuses a certificate
    // without a key and a key without a certificate.
    bool Tls() const { return !tlsCertificate.empty(); }
};

// A usage or settings problem: exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Binds each option to a field of `o`, which CLI11 fills during parse. Range and file checks run
// there as well, so a bad value surfaces as a ParseError before CheckOptions is reached.
void AddOptions(CLI::App& app, Options& o) {
    app.add_option("--host", o.host, "Address to bind (default 127.0.0.1)");
    app.add_option("--exhibition-port", o.exhibitionPort, "Port of the exhibition backend (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--chat-port", o.chatPort, "Port of the chat backend (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--push-port", o.pushPort, "Port of the push relay (0 = a free port)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--push-lead-minutes", o.pushLeadMinutes,
                   "Minutes before a seminar its reminder is pushed")
        ->check(CLI::Range(0, 7 * 24 * 60));
    app.add_option("--data-dir", o.dataDir,
                   "Folder for the SQLite state, created when missing (default: in memory, lost on exit)");
    app.add_option(
        "--settings", o.settingsFile,
        "Settings file (JSON, at most 1 MiB); its \"exhibition\" object holds the backend's settings");
    app.add_option("--token-user", o.tokenUser, "User name of the app's Basic credentials for /api/token");
    app.add_option("--token-password", o.tokenPassword,
                   "Password of those credentials (prefer the settings file)");
    app.add_option("--content-dir", o.contentDir, "Seed folder (default: the repository's data/exhibition)");
    app.add_option("--public-base-url", o.publicBaseUrl, "Base URL put in front of relative addresses");
    app.add_option("--log-level", o.logLevel, "info, warning, error or off (default info)")
        ->check(CLI::IsMember({"info", "warning", "error", "off"}));
    app.add_flag("--without-exhibition", o.withoutExhibition, "Do not start the exhibition backend");
    app.add_flag("--without-chat", o.withoutChat, "Do not start the chat backend");
    app.add_flag("--without-push", o.withoutPush, "Do not start the push relay and the reminder pushes");
    Realtime::AddRealtimeOptions(app, o.realtime, o.withoutRealtime);
    app.add_option("--tls-cert", o.tlsCertificate,
                   "PEM certificate chain: every peer serves https and wss with it (needs --tls-key)")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", o.tlsKey, "PEM private key of --tls-cert")->check(CLI::ExistingFile);
}

// Rules that span several options, checked after parsing. A violation throws UsageError, which
// main turns into exit status 2 before any peer has started.
void CheckOptions(const CLI::App& app, const Options& o) {
    // Push is left out of this test because Serve starts it only together with the exhibition
    // backend.
    if (o.withoutExhibition && o.withoutChat) {
        throw UsageError("nothing to run (both --without-exhibition and --without-chat)");
    }
    if (o.tlsCertificate.empty() != o.tlsKey.empty()) {
        throw UsageError("--tls-cert and --tls-key go together");
    }
    // An empty value given on purpose is a mistake, not "use the default".
    const std::pair<const char*, const std::string*> named[] = {
        {"--data-dir", &o.dataDir}, {"--settings", &o.settingsFile}, {"--content-dir", &o.contentDir}};
    for (const auto& [name, value] : named) {
        // The count tells an option that was left out from one given with an empty value; the
        // string is empty in both cases.
        if (app.count(name) > 0 && value->empty()) {
            throw UsageError(std::string(name) + " needs a non-empty value");
        }
    }
}

// Makes the bind address usable in a printed URL. Wildcard addresses become loopback, and IPv6
// addresses get brackets so that their colons are not read as the start of the port.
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

// Wall-clock Unix time in seconds. Serve also passes the function itself to MakeStoreChatDirectory
// as its clock.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The exhibition settings from the file, then the command line on top.
Exhibition::ExhibitionSettings LoadSettings(const Options& o) {
    Exhibition::ExhibitionSettings settings;
    try {
        if (!o.settingsFile.empty()) {
            settings = Exhibition::LoadExhibitionSettingsFile(o.settingsFile, settings);
        }
    } catch (const Exhibition::SettingsError& e) {
        // A bad settings file counts as a usage problem, so it is rethrown as UsageError to end
        // with status 2 instead of 1.
        throw UsageError(e.what());
    }
    // The pairs hold references, so assigning to `setting` in the loop writes straight into
    // `settings`. An empty command-line value leaves the one from the file in place.
    const std::pair<const std::string&, std::string&> overrides[] = {
        {o.tokenUser, settings.tokenUsername},
        {o.tokenPassword, settings.tokenPassword},
        {o.contentDir, settings.contentDir},
        {o.publicBaseUrl, settings.publicBaseUrl},
    };
    for (const auto& [given, setting] : overrides) {
        if (!given.empty()) {
            setting = given;
        }
    }
    if (o.Tls()) {
        settings.tlsCertificateFile = o.tlsCertificate;
        settings.tlsKeyFile = o.tlsKey;
    }
    // The check is skipped when the exhibition backend does not run, so the credentials are not
    // demanded then. The settings are still returned, because Serve takes the seed folder from
    // them.
    if (!o.withoutExhibition) {
        if (const std::string problem = Exhibition::CheckSettings(settings); !problem.empty()) {
            throw UsageError(problem +
                             " (the settings file's \"exhibition\" object: token_username, token_password;"
                             " or --token-user and --token-password)");
        }
    }
    return settings;
}

// The SQLite database: in memory, or in the data folder (created when missing).
std::string DatabasePath(const Options& o, const char* file) {
    // SQLite's name for a database in memory. With a data folder "state" and the file "expo.db"
    // the result is "state/expo.db".
    if (o.dataDir.empty()) {
        return ":memory:";
    }
    return (std::filesystem::path(o.dataDir) / file).string();
}

// Has to run before a database in the folder is opened, because SQLite creates a missing file but
// not a missing folder. Does nothing for in-memory state or a folder that already exists.
void PrepareDataDir(const Options& o) {
    if (o.dataDir.empty()) {
        return;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(o.dataDir, ec)) {
        return;
    }
    // create_directories can return false without an error code when it created nothing; the
    // message then blames a file of that name.
    if (!std::filesystem::create_directories(o.dataDir, ec) || ec) {
        throw UsageError("the data folder " + o.dataDir +
                         " cannot be created: " + (ec ? ec.message() : "a file of that name is in the way"));
    }
    Log::Info("expo-services: created the data folder " + o.dataDir);
}

// What runs, stopped in the reverse order of start.
struct Peers {
    std::unique_ptr<Exhibition::ExhibitionServer> exhibition;
    std::unique_ptr<Push::PushRelay> relay;
    std::unique_ptr<Push::ReminderPusher> reminders;
    std::unique_ptr<Chat::ChatServer> chat;
    std::unique_ptr<Realtime::RealtimeLaunch> realtime;

    Peers() = default;
    Peers(const Peers&) = delete;
    Peers& operator=(const Peers&) = delete;
    ~Peers() { Stop(); }

    // Skips peers that were never started, so it also works after a start that failed halfway. On
    // the normal path it runs twice, once from Serve and once from the destructor, so each peer's
    // Stop has to accept a second call.
    void Stop() {
        if (realtime) {
            realtime->Stop();
        }
        if (chat) {
            chat->Stop();
        }
        if (reminders) {
            reminders->Stop();
        }
        if (relay) {
            relay->Stop();
        }
        if (exhibition) {
            exhibition->Stop();
        }
    }
};

// The scheme is the plain one ("http", "ws"); over TLS it gains its "s".
void Announce(const char* peer, const char* scheme, const Options& o, int port) {
    std::cout << peer << " " << scheme << (o.Tls() ? "s" : "") << "://" << ShownHost(o.host) << ":" << port << std::endl;
}

void StartExhibition(const Options& o, const Exhibition::ExhibitionSettings& settings, UserStore& users,
                     Peers& peers) {
    // The server is stored in `peers` before it starts, so if Start throws, it is still owned
    // there and gets stopped. Start runs before Announce prints, because its result is the port to
    // print.
    peers.exhibition = std::make_unique<Exhibition::ExhibitionServer>(settings, users);
    Announce("exhibition", "http", o, peers.exhibition->Start(o.host, o.exhibitionPort));
}

// Starts the relay first and then the pusher that sends through it. The line is printed only when
// both are up.
void StartPush(const Options& o, const Exhibition::ExhibitionSettings& settings, UserStore& users,
               Peers& peers) {
    Push::PushRelayOptions relayOptions;
    relayOptions.bindAddress = o.host;
    relayOptions.port = static_cast<std::uint16_t>(o.pushPort);
    relayOptions.tlsCertificateFile = o.tlsCertificate;
    relayOptions.tlsKeyFile = o.tlsKey;
    peers.relay = std::make_unique<Push::PushRelay>(relayOptions);
    const int port = peers.relay->Start();
    // The relay reports a failed start by returning port 0 instead of throwing; the exception
    // turns that into exit status 1.
    if (port == 0) {
        throw std::runtime_error("the push relay could not start (see the log)");
    }
    Push::ReminderPusherOptions pushOptions;
    // The option is in minutes and the pusher takes seconds: the default of 15 becomes 900.
    pushOptions.leadSeconds = o.pushLeadMinutes * 60;
    peers.reminders = std::make_unique<Push::ReminderPusher>(
        *peers.relay, Push::MakeExhibitionReminderSource(users, settings, NowSeconds()), pushOptions);
    peers.reminders->Start();
    Announce("push", "ws", o, port);
}

// Takes over `directory`, through which chat looks up the users. With a data folder, chat keeps
// its state in a file of its own beside "expo.db"; without one, `databasePath` stays at its
// default.
void StartChat(const Options& o, ChatDirectory directory, Peers& peers) {
    Chat::ChatServerOptions chatOptions;
    chatOptions.bindAddress = o.host;
    chatOptions.port = static_cast<std::uint16_t>(o.chatPort);
    chatOptions.tlsCertificateFile = o.tlsCertificate;
    chatOptions.tlsKeyFile = o.tlsKey;
    if (!o.dataDir.empty()) {
        chatOptions.databasePath = DatabasePath(o, "chat.db");
    }
    peers.chat = std::make_unique<Chat::ChatServer>(chatOptions, std::move(directory));
    const int port = peers.chat->Start();
    if (port == 0) {
        throw std::runtime_error("the chat backend could not start (see the log)");
    }
    Announce("chat", "http", o, port);
}

// The realtime service runs as child processes; one line per process.
void StartRealtime(const Options& o, Peers& peers) {
    // A copy, since host and log level come from the general options and replace whatever the
    // realtime options hold.
    Realtime::RealtimeLaunchOptions options = o.realtime;
    options.host = o.host;
    options.logLevel = o.logLevel;
    peers.realtime = std::make_unique<Realtime::RealtimeLaunch>(options);
    try {
        for (const std::string& url : peers.realtime->Start()) {
            std::cout << "realtime " << url << std::endl;
        }
    } catch (const std::exception& e) {
        // Start has already stopped its child processes when it throws; this only adds which peer
        // failed to the message.
        throw std::runtime_error(std::string("the realtime service could not start: ") + e.what());
    }
}

// Blocks the stop signals in this thread; called before any server thread exists, so
// every thread inherits the mask and only WaitForStop receives them.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Blocks until a stop signal arrives. One that came during startup was held pending by the mask,
// so sigwait takes it at once and the peers still stop in order.
void WaitForStop(const sigset_t& signals) {
    int received = 0;
    sigwait(&signals, &received);
    Log::Info(std::string("expo-services: stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
}

// Runs the whole service: load settings, start peers, wait, stop. An exception on the way unwinds
// through `peers`, whose destructor stops whatever had started.
int Serve(const Options& o) {
    // Has to come first: a thread started before the mask is set would not inherit it, and a
    // signal delivered there would end the process without an orderly stop.
    const sigset_t stopSignals = BlockStopSignals();
    // Settings are checked before the data folder is made, so a settings error leaves no new
    // folder behind.
    const Exhibition::ExhibitionSettings settings = LoadSettings(o);
    PrepareDataDir(o);
    // Declared before `peers`, and so destroyed after it: the exhibition backend and the reminder
    // source use this store by reference until they have stopped.
    UserStore users(DatabasePath(o, "expo.db"));
    Peers peers;
    std::optional<ChatDirectory> directory;
    if (!o.withoutExhibition) {
        StartExhibition(o, settings, users, peers);
        directory = peers.exhibition->Directory();
        if (!o.withoutPush) {
            StartPush(o, settings, users, peers);
        }
    } else {
        // Without the exhibition backend its accounts are seeded here, so chat still has users to
        // look up. Both branches fill `directory`, which is why it can be dereferenced below
        // without a test.
        Exhibition::SeedUserAccounts(Exhibition::ContentDirectory(settings), users, NowSeconds());
        directory = MakeStoreChatDirectory(users, NowSeconds, {});
    }
    if (!o.withoutChat) {
        StartChat(o, *directory, peers);
    }
    if (!o.withoutRealtime) {
        StartRealtime(o, peers);
    }
    WaitForStop(stopSignals);
    peers.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{kDescription};
    Options options;
    AddOptions(app, options);
    try {
        app.parse(argc, argv);
        CheckOptions(app, options);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help through this exception too. app.exit prints the help or the error
        // and returns 0 for help; its other codes all become 2.
        return app.exit(e) == 0 ? 0 : 2;
    } catch (const UsageError& e) {
        std::cerr << "expo-services: " << e.what() << std::endl;
        return 2;
    }
    // Set once the options are known and before Serve, so the messages logged during startup
    // already follow it.
    Log::SetConsoleLevel(options.logLevel);
    try {
        return Serve(options);
    } catch (const UsageError& e) {
        std::cerr << "expo-services: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "expo-services: " << e.what() << std::endl;
        return 1;
    }
}

/*
 * Assembles the client from its options and takes it apart again. The constructor installs
 * process-wide services (HTTP, sockets, realtime, chat, device), builds the engine on the chosen
 * clock, and registers I/O sources and observers that write to one transcript. Start then adds
 * what needs the data folder, followed by voice and sound, and loads the first scene, so it has to
 * come before RunScript or RunUntilQuit. Several callbacks and installed services hold raw
 * pointers to members, which is why the destructor follows a fixed order and puts back the globals
 * it remembered.
 */
#include "runner/client_host.h"
#include "platform/ui/format.h"

#include <charconv>
#include <filesystem>
#include <iostream>

#include "app/AllUrls.h"
#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_chat.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/curl/curl_http.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/local_chat.h"
#include "platform/headless/local_realtime.h"
#include "platform/headless/voice_devices.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/pdf.h"
#include "platform/poppler/poppler_pdf.h"
#include "platform/push.h"
#include "platform/realtime.h"
#include "platform/realtime_chat.h"
#include "platform/relay/relay_push.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/voice.h"
#include "runner/chat_observer.h"
#include "runner/observer.h"
#include "runner/script_clock.h"
#include "runner/transcript.h"
#include "runner/voice_steps.h"
#include "runner/world_steps.h"
#include "scenes/SceneLook.h"
#include "scenes/register_all.h"

namespace Expo::Runner {

using namespace Expo::Platform;

namespace {

std::unique_ptr<Clock> MakeClock(ClockMode mode) {
    switch (mode) {
        case ClockMode::Real:
            return std::make_unique<RealClock>();
        case ClockMode::FastForward:
            return std::make_unique<FastForwardClock>();
        case ClockMode::Virtual:
            return std::make_unique<VirtualClock>();
    }
    // Reached only by a value outside the three enumerators, which then runs in real time.
    return std::make_unique<RealClock>();
}

// Host and port of an http(s) URL, for the reachability probe.
bool HostAndPort(const std::string& url, std::string& host, std::uint16_t& port) {
    std::string_view rest = url;
    if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
        port = 80;
    } else if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
        port = 443;
    } else {
        return false;
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest.remove_prefix(at + 1);
    }
    std::string_view hostPart = rest;
    // An IPv6 address contains colons itself, so its end is found by the closing bracket, and only
    // a colon directly after that can start a port.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        hostPart = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
    } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
        hostPart = rest.substr(0, colon);
        rest.remove_prefix(colon);
    } else {
        // No colon means no port text, so the scheme's default port set above stays.
        rest = {};
    }
    if (!rest.empty()) {
        rest.remove_prefix(1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // The whole rest must be a number from 1 to 65535. "80x" stops early, "65536" is out of
        // range, and a bare trailing colon leaves no digits, so all three fail.
        if (ec != std::errc() || end != rest.data() + rest.size() || value == 0 || value > 65535) {
            return false;
        }
        port = static_cast<std::uint16_t>(value);
    }
    host = std::string(hostPart);
    return !host.empty();
}

}  // namespace

ClientHost::ClientHost(ClientOptions options) : m_options(std::move(options)) {
    // Refers to the member, because the constructor parameter has been moved from by now.
    const Config& settings = m_options.config;
    if (!m_options.http) {
        CurlHttpOptions curl;
        curl.totalTimeoutMs = 1000L * settings.httpTimeoutSeconds;
        curl.caFile = settings.caBundle;
        m_http = std::make_shared<CurlHttpTransport>(std::move(curl));
    } else {
        m_http = m_options.http;
    }
    // Every socket the client opens (chat, push) gives up a silent peer and trusts what HTTP trusts.
    m_previousSocketOptions = DefaultBeastWebSocketOptions();
    // Starts from a copy of the current defaults, so options not set here keep their values and
    // the saved original can be restored by the destructor.
    BeastWebSocketOptions socketOptions = m_previousSocketOptions;
    socketOptions.idleTimeout = std::chrono::seconds(settings.socketTimeoutSeconds);
    socketOptions.caBundleFile = settings.caBundle;
    SetDefaultBeastWebSocketOptions(std::move(socketOptions));
    const WebSocketFactory sockets =
        m_options.sockets ? m_options.sockets : [] { return MakeBeastWebSocket(); };
    m_sockets = std::make_unique<WebSockets::ScopedFactory>(sockets);
    // The old transport has to be read before the next line replaces it.
    m_previousHttp = Http::CurrentTransport();
    Http::SetTransport(m_http);

    m_device = std::make_unique<Device>();
    m_device->SetAppVersion(m_options.config.appVersion);
    // Components subscribe to the service current when they become active: install it first.
    // With a realtime service in the settings the rooms and the room chat are real; without
    // one the visitor is alone in in-process ones.
    const std::string& realtimeUrl = m_options.config.realtimeUrl;
    // A service passed in the options wins over the settings' URL, and the in-process one is the
    // last resort.
    if (m_options.realtime) {
        m_realtime = m_options.realtime;
    } else if (!realtimeUrl.empty()) {
        m_realtime =
            std::make_shared<ColyseusRealtimeService>(ColyseusRealtimeOptions{realtimeUrl, m_http, sockets});
    } else {
        m_realtime = std::make_shared<LocalRealtimeService>();
    }
    Realtime::SetService(m_realtime);
    // The chat is chosen by the URL alone. A realtime service passed in the options with an empty
    // URL is therefore paired with the in-process chat.
    if (!realtimeUrl.empty()) {
        m_chat = std::make_shared<ColyseusChatService>(ColyseusChatOptions{realtimeUrl, m_http, sockets});
    } else {
        m_chat = std::make_shared<LocalChatService>();
    }
    m_chat->SetGameVersion(m_options.config.gameVersion);
    RealtimeChat::SetService(m_chat);

    m_previousDevice = &Services::TheDevice();
    Services::InstallDevice(m_device.get());
    // The app counts as online when its backend answers: the stand-in peers live on
    // loopback, where an interface check would say "offline" on a machine without a network.
    std::string host;
    std::uint16_t port = 0;
    // If the URL cannot be split, no reachability target is set here.
    if (HostAndPort(m_options.config.backendBaseUrl, host, port)) {
        m_device->SetReachabilityTarget(host, port);
    }

    m_transcript = std::make_unique<Transcript>(m_options.transcript ? *m_options.transcript : std::cout);
    auto clock = std::make_unique<ScriptClock>(MakeClock(m_options.clock));
    // The plain pointer is taken before ownership moves into the engine. It is valid only while
    // the engine lives, and RunScript hands it to the runner.
    m_clock = clock.get();
    m_clock->SetAnimatingCheck([] { return AnyViewAnimating() || WorldSteps::Holding(); });
    m_engine = std::make_unique<Engine>(std::move(clock));

    // The first function is the poll and the second, where given, tells whether work is pending,
    // as for HTTP. These lambdas hold raw pointers, so the destructor clears the sources while the
    // device and transport still exist.
    m_sources.push_back(m_engine->AddIoSource([device = m_device.get()] { device->BeginFrame(); }, {}));
    m_sources.push_back(m_engine->AddIoSource([http = m_http.get()] { http->Poll(); },
                                              [http = m_http.get()] { return http->Busy(); }));
    m_sources.push_back(m_engine->AddIoSource(*m_realtime));
    // Objects built since the last frame get their size and colours before they are drawn.
    m_sources.push_back(m_engine->AddIoSource([] { Scenes::SceneLook::ApplyToCanvases(); }, {}));
    m_sources.push_back(m_engine->AddIoSource(*m_chat));
    m_device->onQuit = [engine = m_engine.get()] { engine->Quit(); };
    // Without a relay in the settings the app runs as on a device without push support.
    if (!m_options.config.pushRelayUrl.empty()) {
        RelayPushOptions push;
        push.relayUrl = m_options.config.pushRelayUrl;
        // Asks for a socket through the installed factory at the time of the call instead of
        // capturing the one chosen above.
        push.sockets = [] { return WebSockets::Make(); };
        Push::Install(std::make_shared<RelayPushMessaging>(std::move(push)));  // polled by this engine
    }
    m_observer = std::make_unique<Observer>(*m_engine, *m_transcript);
    // What leaves the app through the device, as a visitor would notice it.
    m_device->onOpenUrl = [transcript = m_transcript.get()](const std::string& url) {
        transcript->Line("link opened " + UI::Quote(url));
    };
    m_device->onShare = [transcript = m_transcript.get()](const Device::Share& share) {
        transcript->Line(share.filePath.empty()
                             ? "shared text " + UI::Quote(share.text)
                             : "shared file " + UI::Quote(share.filePath) + " with " + UI::Quote(share.text));
    };
    // The gallery and file dialog stay owned by this object, so the destructor uninstalls these
    // pointers before the members are destroyed.
    Photos::Install(m_gallery.get(), m_fileDialog.get());
    Pdf::SetReader(PopplerPdfReader());
    m_gallery->onSaved = [transcript = m_transcript.get()](const Gallery::Saved& saved) {
        transcript->Line("saved picture " + UI::Quote(saved.album + "/" + saved.fileName));
    };
    m_worldObserver = std::make_unique<WorldObserver>(*m_transcript);
    m_chatObserver = std::make_unique<ChatObserver>(*m_engine, *m_transcript);
}

ClientHost::~ClientHost() {
    // Observers go first because they were built on the engine and the transcript, and the chat
    // observer also holds subscriptions to the chat service.
    m_voiceObserver.reset();
    m_worldObserver.reset();
    m_chatObserver.reset();
    m_observer.reset();
    Photos::Install(nullptr, nullptr);
    Pdf::SetReader({});
    // Same condition as in the constructor, so push messaging installed by someone else is left
    // alone when no relay is configured.
    if (!m_options.config.pushRelayUrl.empty()) {
        Push::Install(nullptr);
    }
    m_sources.clear();
    m_engine.reset();  // Objects go first: their OnDestroy may still cancel requests.
    // Null when Start was not called or failed before the voice was set up.
    if (m_voice) {
        Voice::SetClient(nullptr);
        m_voice.reset();
        m_voiceOutput.reset();  // Writes the whole mix file.
    }
    // Set only when Start installed its own output, so a window's speakers stay installed.
    if (m_soundOutput) {
        Sound::SetOutput(nullptr);
        m_soundOutput.reset();  // Writes the whole mix file.
    }
    // Doubles as a flag: it stays null until Start has replaced the settings. The previous store
    // goes back before the client's own is destroyed below.
    if (m_previousSettings != nullptr) {
        Services::InstallSettings(m_previousSettings);
    }
    m_settings.reset();
    Services::InstallDevice(m_previousDevice);
    Realtime::SetService(nullptr);
    m_sockets.reset();
    RealtimeChat::SetService(nullptr);
    // The device is declared before the transcript and so is destroyed after it. Its callbacks
    // hold raw pointers to the engine and the transcript and are dropped here.
    if (m_device) {
        m_device->onQuit = nullptr;
        m_device->onOpenUrl = nullptr;
        m_device->onShare = nullptr;
    }
    Http::SetTransport(m_previousHttp);
    SetDefaultBeastWebSocketOptions(m_previousSocketOptions);
}

Result<void> ClientHost::Start() {
    const Config& config = m_options.config;
    std::error_code ec;
    // Checked before SetDataFolder, since afterwards an existing folder would no longer show
    // whether it is new.
    const bool created = !std::filesystem::exists(config.dataFolder, ec);
    if (Result<void> folder = Files::SetDataFolder(config.dataFolder); !folder) {
        return Failure{"the data folder cannot be used: " + folder.Error()};
    }
    if (created) {
        Log::Info("created the data folder " + Files::PersistentDataPath());
    }
    m_settings = std::make_unique<SettingsStore>();
    m_previousSettings = &Services::Settings();
    Services::InstallSettings(m_settings.get());
    Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);

    // Voice views take the current client when they awake: install it before any scene.
    // A window's speakers (installed before the client starts) hear the voices too.
    Result<HeadlessVoice> voice = CreateHeadlessVoice(
        config, std::shared_ptr<VoiceTransport>(m_realtime, &m_realtime->Voice()), Sound::Output());
    // The transport passed above points at the service's Voice() part but shares ownership of the
    // whole service, so the service lives as long as the transport is held. A failure here leaves
    // the new settings installed until the destructor puts the old ones back.
    if (!voice) {
        return Failure{voice.Error()};
    }
    m_voice = std::move(voice->client);
    m_voiceOutput = std::move(voice->output);
    Voice::SetClient(m_voice);
    m_voiceObserver = std::make_unique<VoiceObserver>(*m_engine, *m_transcript, m_voiceOutput);
    // The client's sounds (music, the stall radio): to the window's speakers when one
    // installed them, else level meters and, with the setting, a mix written at the end.
    if (!Sound::Output()) {
        // Voice was created earlier with whatever output existed then, so this headless output is
        // not handed to it. Without a file name the second option is 0.
        m_soundOutput = std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{
            config.soundOutputFile, config.soundOutputFile.empty() ? 0.0 : 600.0});
        Sound::SetOutput(m_soundOutput);
    }

    if (m_options.registerScenes) {
        m_options.registerScenes(config);
    } else {
        Scenes::RegisterAllScenes(config);
    }
    const std::string first =
        m_options.firstScene.empty() ? std::string(Scenes::kFirstScene) : m_options.firstScene;
    // Tested apart from loading so that the error tells an unknown scene name from one that failed
    // to load.
    if (!SceneManager::IsRegistered(first)) {
        return Failure{"the first scene \"" + first + "\" is not registered"};
    }
    if (!SceneManager::LoadSceneAsync(first)) {
        return Failure{"the first scene \"" + first + "\" could not be loaded"};
    }
    Log::Info("client started at \"" + first + "\"");
    return {};
}

RunResult ClientHost::RunScript(const Script& script) {
    RunnerOptions options;
    options.device = m_device.get();
    options.clock = m_clock;
    options.backendBaseUrl = m_options.config.backendBaseUrl;
    options.echoSteps = m_options.echoSteps;
    // Without a callback the runner's option stays empty.
    if (m_options.screenshot) {
        // Objects built in the frame that just ran are styled before the picture.
        options.screenshot = [shot = m_options.screenshot](const std::string& file) {
            Scenes::SceneLook::ApplyToCanvases();
            return shot(file);
        };
    }
    VisitorRunner runner(*m_engine, *m_transcript, std::move(options));
    return runner.Run(script);
}

void ClientHost::RunUntilQuit() {
    // Quit is tested before each frame, so a quit requested earlier runs no further frame but
    // still writes the closing line.
    while (!m_engine->quitRequested()) {
        m_engine->Step();
    }
    m_transcript->Finished("the app quit");
}

void ClientHost::SetStopFlag(const std::atomic<bool>* stop) {
    m_sources.push_back(m_engine->AddIoSource(
        [stop, engine = m_engine.get()] {
            // The flag is only read here, inside a frame, so a signal handler has nothing to do
            // but store true. The quitRequested test keeps the warning from repeating. The flag
            // must stay valid until this object is destroyed, because the source keeps its
            // address.
            if (stop->load() && !engine->quitRequested()) {
                Log::Warning("stopped by a signal");
                engine->Quit();
            }
        },
        {}));
}

}  // namespace Expo::Runner

namespace Expo::Runner {

void ClientHost::AddFrameSource(std::function<void()> poll) {
    // The source stays registered until the destructor clears the list, so whatever poll refers to
    // must live that long. No pending-work function is given.
    m_sources.push_back(m_engine->AddIoSource(std::move(poll), {}));
}

}  // namespace Expo::Runner

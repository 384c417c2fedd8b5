// The client as a process runs it: one engine with the chosen clock, the real HTTP
// transport, the device, the data folder and its settings store, every scene
// registered, the transcript observer, and the first scene loaded. The expo
// executable and the end-to-end tests both start the client through this.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/config.h"
#include "platform/engine/event.h"
#include "platform/photos.h"
#include "platform/result.h"
#include "platform/websocket.h"
#include "runner/script.h"
#include "runner/visitor_runner.h"

namespace Expo::Platform {
class Device;
class Engine;
class HttpTransport;
class RealtimeChatService;
class RealtimeService;
class SettingsStore;
class VoiceClient;
class HeadlessVoiceOutput;
}  // namespace Expo::Platform

namespace Expo::Runner {

class Observer;
class WorldObserver;
class VoiceObserver;
class ChatObserver;
class ScriptClock;
class Transcript;

enum class ClockMode {
    Real,         // Frames at 60 per second in real time.
    FastForward,  // Timers jump; network waits are real.
    Virtual,      // Frames of 1/60 s without sleeping (tests).
};

struct ClientOptions {
    Platform::Config config;                        // Deployment settings, already validated.
    ClockMode clock = ClockMode::Real;              // How frames are paced.
    std::ostream* transcript = nullptr;             // Where the transcript goes (null: standard output).
    std::shared_ptr<Platform::HttpTransport> http;  // Null: libcurl.
    Platform::WebSocketFactory sockets;             // Empty: Boost.Beast.
    // Null: the Colyseus service of the settings' realtimeUrl, else an in-process one (alone).
    std::shared_ptr<Platform::RealtimeService> realtime;
    // Registers the scenes (null: every scene of the client). Runs with the engine current.
    std::function<void(const Platform::Config&)> registerScenes;
    std::string firstScene;  // Empty: the client's first scene.
    bool echoSteps = false;  // The transcript shows each script step as it starts.
    // Takes the scripts' screenshots (null: screenshot steps fail; the client needs no renderer).
    std::function<Platform::Result<void>(const std::string& file)> screenshot;
};

class ClientHost {
public:
    explicit ClientHost(ClientOptions options);  // Builds the engine and platform; loads nothing yet.
    ~ClientHost();                               // Destroys the engine first, then the platform.
    ClientHost(const ClientHost&) = delete;
    ClientHost& operator=(const ClientHost&) = delete;

    Platform::Result<void> Start();  // Sets up the data folder, registers scenes, loads the first scene.
    RunResult RunScript(const Script& script);  // Runs the visit; see VisitorRunner.
    void RunUntilQuit();                        // Runs frames until the app quits.
    // The app quits in the first frame that finds *stop true (set from a signal handler).
    void SetStopFlag(const std::atomic<bool>* stop);
    // Runs `poll` at the start of every frame, with the other I/O (a window's events and drawing).
    void AddFrameSource(std::function<void()> poll);

    Platform::Engine& engine() { return *m_engine; }
    Platform::Device& device() { return *m_device; }
    Transcript& transcript() { return *m_transcript; }

private:
    ClientOptions m_options;
    std::shared_ptr<Platform::HttpTransport> m_http;
    std::shared_ptr<Platform::RealtimeService> m_realtime;
    std::shared_ptr<Platform::RealtimeChatService> m_chat;
    // The voice devices of the settings over the realtime service's rooms; installed by Start.
    std::shared_ptr<Platform::VoiceClient> m_voice;
    std::shared_ptr<Platform::HeadlessVoiceOutput> m_voiceOutput;
    // The client's sounds mixed headless; null when a window plays them.
    std::shared_ptr<Platform::HeadlessVoiceOutput> m_soundOutput;
    std::unique_ptr<Platform::Device> m_device;
    std::unique_ptr<Platform::Gallery> m_gallery = std::make_unique<Platform::Gallery>();
    std::unique_ptr<Platform::FileDialog> m_fileDialog = std::make_unique<Platform::FileDialog>();
    std::unique_ptr<Platform::SettingsStore> m_settings;
    std::unique_ptr<Transcript> m_transcript;
    ScriptClock* m_clock = nullptr;  // Owned by the engine.
    std::unique_ptr<Platform::Engine> m_engine;
    std::vector<Platform::Subscription> m_sources;  // I/O polled each frame; reset before the engine goes.
    std::unique_ptr<Observer> m_observer;
    std::unique_ptr<WorldObserver> m_worldObserver;
    std::unique_ptr<VoiceObserver> m_voiceObserver;  // The voices heard, for the transcript; made by Start.
    std::unique_ptr<ChatObserver> m_chatObserver;
    std::shared_ptr<Platform::HttpTransport> m_previousHttp;
    Platform::BeastWebSocketOptions m_previousSocketOptions;         // Put back when the client goes.
    std::unique_ptr<Platform::WebSockets::ScopedFactory> m_sockets;  // Puts the previous factory back.
    Platform::Device* m_previousDevice = nullptr;                    // Put back when the client goes.
    Platform::SettingsStore* m_previousSettings = nullptr;
};

}  // namespace Expo::Runner

// The deployment settings: one JSON object in one file, every key but pushRelayUrl, caBundle,
// realtimeUrl and the voice devices
// required, no built-in value for any of them (see data/settings.example.json).
//
// Each key can be overridden by an environment variable named EXPO_ followed
// by the key in upper snake case; the variable wins over the file, and a
// setting given only by its variable need not be in the file at all:
//
//   backendBaseUrl          EXPO_BACKEND_BASE_URL          http(s) URL, no trailing '/'
//   chatHost                EXPO_CHAT_HOST                 host name (and port), no scheme or path
//   chatRestBaseUrl         EXPO_CHAT_REST_BASE_URL        http(s) URL, no trailing '/'
//   chatSocketUrl           EXPO_CHAT_SOCKET_URL           ws(s) URL prefix, e.g. wss://host/ws?authToken=
//   flagServiceBaseUrl      EXPO_FLAG_SERVICE_BASE_URL     http(s) URL, no trailing '/'
//   sessionCipherKey        EXPO_SESSION_CIPHER_KEY        32 printable ASCII characters (secret)
//   sessionCipherIv         EXPO_SESSION_CIPHER_IV         16 ASCII digits (secret)
//   tokenUserName           EXPO_TOKEN_USER_NAME           ASCII, no ':' (secret)
//   tokenPassword           EXPO_TOKEN_PASSWORD            ASCII, may be empty (secret)
//   realtimeAppId           EXPO_REALTIME_APP_ID           text
//   realtimeChatAppId       EXPO_REALTIME_CHAT_APP_ID      text
//   realtimeVoiceAppId      EXPO_REALTIME_VOICE_APP_ID     text
//   realtimeRegion          EXPO_REALTIME_REGION           text
//   realtimeServer          EXPO_REALTIME_SERVER           text (address of the realtime service)
//   realtimeProtocol        EXPO_REALTIME_PROTOCOL         text
//   realtimeUrl             EXPO_REALTIME_URL              optional http(s) or ws(s) URL of the realtime
//                                                          service, no trailing '/'; absent or empty: the
//                                                          client runs with an in-process service, alone
//   realtimeChatHistory     EXPO_REALTIME_CHAT_HISTORY     integer >= 0: room chat messages fetched on
//                                                          joining the public channel
//   gameVersion             EXPO_GAME_VERSION              text
//   maxCCU                  EXPO_MAX_CCU                   integer >= 0 (decimal text in the variable)
//   hostedVideoApiBaseUrl   EXPO_HOSTED_VIDEO_API_BASE_URL http(s) URL, no trailing '/'
//   hostedVideoAccessToken  EXPO_HOSTED_VIDEO_ACCESS_TOKEN text (secret)
//   homePage                EXPO_HOME_PAGE                 http(s) URL
//   appVersion              EXPO_APP_VERSION               text (the installed app's version)
//   dataFolder              EXPO_DATA_FOLDER               path; relative to the settings file's folder
//   logLevel                EXPO_LOG_LEVEL                 info, warning, error or off
//   pushRelayUrl            EXPO_PUSH_RELAY_URL            optional ws(s) URL of the push relay; absent or
//                                                          empty: the app runs without push messages
//   voiceMicrophone         EXPO_VOICE_MICROPHONE          optional: none, tone:HZ[:AMPLITUDE] (amplitude
//                                                          0..1, default 0.5) or file:PATH (16-bit PCM WAV,
//                                                          relative to the settings file's folder); absent
//                                                          or empty: none, the visitor cannot be heard
//   voiceOutputFile         EXPO_VOICE_OUTPUT_FILE         optional path of the WAV file the voices of the
//                                                          others are mixed into (relative to the settings
//                                                          file's folder); absent or empty: no file
//   httpTimeoutSeconds      EXPO_HTTP_TIMEOUT_SECONDS      1..3600: the whole time an HTTP request may take,
//                                                          connecting included; then it fails in transport
//   socketTimeoutSeconds    EXPO_SOCKET_TIMEOUT_SECONDS    1..3600: a WebSocket peer silent this long (no
//                                                          frame, no answer to a ping) counts as gone
//   caBundle                EXPO_CA_BUNDLE                 optional PEM file of trusted certificate
//                                                          authorities, used instead of the system store;
//                                                          relative to the settings file's folder
//   soundOutputFile         EXPO_SOUND_OUTPUT_FILE         optional path of the WAV file the client's sounds
//                                                          (music, stall radio) are mixed into headless
//                                                          (relative to the settings file's folder); absent
//                                                          or empty: level meters only
//
// Loading reports every missing or malformed setting by name in one failure.
// Error texts name settings but never contain the value of a secret one (nor,
// for that matter, of any setting other than URLs and the chat host).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace Expo::Platform {

struct Config {
    std::string backendBaseUrl;
    std::string chatHost;
    std::string chatRestBaseUrl;
    std::string chatSocketUrl;
    std::string flagServiceBaseUrl;
    std::string sessionCipherKey;
    std::string sessionCipherIv;
    std::string tokenUserName;
    std::string tokenPassword;
    std::string realtimeAppId;
    std::string realtimeChatAppId;
    std::string realtimeVoiceAppId;
    std::string realtimeRegion;
    std::string realtimeServer;
    std::string realtimeProtocol;
    std::string realtimeUrl;  // optional; empty: no realtime service on the network
    std::int32_t realtimeChatHistory = 0;
    std::string gameVersion;
    std::int32_t maxCCU = 0;
    std::string hostedVideoApiBaseUrl;
    std::string hostedVideoAccessToken;
    std::string homePage;
    std::string appVersion;
    std::string dataFolder;  // absolute after loading
    std::string logLevel;
    std::string pushRelayUrl;     // optional; empty when there is no push service
    std::string voiceMicrophone;  // optional; empty for none; a file's path absolute after loading
    std::string voiceOutputFile;  // optional; empty for none; absolute after loading
    std::int32_t httpTimeoutSeconds = 0;    // 0 only in configs built in code: no limit
    std::int32_t socketTimeoutSeconds = 0;  // 0 only in configs built in code: no limit
    std::string caBundle;                   // absolute after loading; empty: the system's store

    std::string soundOutputFile;  // optional; empty for none; absolute after loading

    // Looks up an environment variable; empty when it is not set.
    using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
    static EnvLookup ProcessEnvironment();  // The process's own environment.

    // Reads the settings file, applies the environment, validates everything.
    static Result<Config> Load(const std::filesystem::path& file,
                               const EnvLookup& env = ProcessEnvironment());
    // The same from text; relative data folders resolve against baseFolder.
    static Result<Config> FromText(std::string_view text, const std::filesystem::path& baseFolder,
                                   const EnvLookup& env = ProcessEnvironment());

    static std::string EnvironmentName(std::string_view key);  // "maxCCU" -> "EXPO_MAX_CCU".
};

}  // namespace Expo::Platform

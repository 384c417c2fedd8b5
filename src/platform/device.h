// Device and operating-system services, headless implementation.
//
// Everything a phone would do outside the app is either done for real where a
// Linux host can (network reachability) or recorded so that tests and visitor
// scripts can read it (URLs opened, share sheets, quit requests). Hooks let a
// desktop build act on them. Main-loop only, like the rest of the client.
//
// Reachability: with a probe target set, a non-blocking TCP connect to it
// (success = reachable; refused, unroutable or no answer within the probe
// timeout = unreachable); without one, whether any non-loopback interface is up
// with an address. At most one probe runs per probe interval (default 1 s), so
// asking every frame is cheap; the answer may lag one interval behind.
// ForceReachability overrides both for tests and scripts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Expo::Platform {

enum class Permission { Camera, Microphone, GalleryWrite };

class Device {
public:
    struct Share {
        std::string text;
        std::string filePath;  // empty when only text was shared
    };

    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- Network reachability.
    bool IsNetworkReachable();                           // Latest answer; may start a probe.
    void ForceReachability(std::optional<bool> forced);  // Fixed answer, or nullopt for the probe.
    void SetReachabilityTarget(std::string host, std::uint16_t port);  // TCP probe target; "" = interfaces.
    void SetProbeInterval(std::chrono::milliseconds interval);         // Minimum time between probes.

    // ---- System browser.
    void OpenUrl(const std::string& url);  // Records it, then calls onOpenUrl.
    const std::vector<std::string>& OpenedUrls() const { return m_openedUrls; }  // Every URL, in order.
    std::function<void(const std::string& url)> onOpenUrl;

    // ---- Quit.
    void Quit();                                            // Sets the flag, then calls onQuit.
    bool QuitRequested() const { return m_quitRequested; }  // Quit() was called.
    std::function<void()> onQuit;

    // ---- Frame input and deferred answers: the runner calls BeginFrame before each frame.
    void BeginFrame();                                  // Latches input, delivers answers.
    void PressBackKey();                                // Back key down during the next frame.
    bool GetBackKeyDown() const { return m_backDown; }  // True for exactly one frame per press.
    void PressKey(char key);                            // A letter key down during the next frame.
    bool GetKeyDown(char key) const;                    // True for exactly one frame per press.

    // ---- The installed app's version (from the deployment settings).
    void SetAppVersion(std::string version) { m_appVersion = std::move(version); }
    const std::string& AppVersion() const { return m_appVersion; }  // As set; empty before.

    // ---- Runtime permissions.
    bool HasPermission(Permission p) const;  // Granted so far.
    // Asks for p; the callback runs at the next BeginFrame: granted when already
    // held, else with the scripted answer.
    void RequestPermission(Permission p, std::function<void(bool granted)> callback);
    void SetPermissionAnswer(Permission p, bool grant);  // Answer for later requests; default grant.
    void RevokePermission(Permission p);                 // As if the user revoked it in settings.

    // ---- Share sheet.
    void ShareText(const std::string& text);                               // Records, calls onShare.
    void ShareFile(const std::string& filePath, const std::string& text);  // Records, calls onShare.
    const std::vector<Share>& Shares() const { return m_shares; }          // Every share, in order.
    std::function<void(const Share&)> onShare;

private:
    void PollProbe(int waitMs);
    void StartProbe();
    void CloseProbe();

    std::optional<bool> m_forced;
    std::string m_probeHost;
    std::uint16_t m_probePort = 0;
    std::chrono::milliseconds m_probeInterval{1000};
    std::chrono::milliseconds m_probeTimeout{2000};
    std::chrono::steady_clock::time_point m_lastProbe{};
    std::chrono::steady_clock::time_point m_probeStarted{};
    bool m_probedOnce = false;
    bool m_reachable = false;
    int m_probeFd = -1;
    std::vector<std::uint8_t> m_probeAddress;  // resolved sockaddr, reused until a probe fails

    std::vector<std::string> m_openedUrls;
    bool m_quitRequested = false;
    bool m_backQueued = false;
    bool m_backDown = false;
    std::string m_keysQueued;
    std::string m_keysDown;
    std::string m_appVersion;

    struct PendingRequest {
        Permission permission;
        std::function<void(bool)> callback;
    };
    bool m_granted[3] = {false, false, false};
    bool m_answers[3] = {true, true, true};
    std::vector<PendingRequest> m_pending;

    std::vector<Share> m_shares;
};

}  // namespace Expo::Platform

// A player for videos kept on a hosted-video service, addressed by their watch page.
//
// LoadVideo fetches the page through our HTTP client and takes the stream it names
// (the first <video src> or <source src> of the page, relative addresses resolved
// against the page); the stream then plays through a VideoPlayer on the same object,
// so it decodes and shows exactly like any other video of the app.
//
// Rules:
// - The service's access token goes only to pages under its own base URL, as a Bearer
//   header; a page elsewhere is fetched without it. Only http(s) pages and streams are
//   followed.
// - Play before the page has answered plays as soon as the stream is known.
// - started is raised when playback begins; failed (with a reason fit for the log)
//   when the page cannot be fetched, names no stream, the stream cannot be opened, or
//   nothing has started kStartTimeout seconds after Play. After failed nothing plays
//   until the next LoadVideo.
// - Stop ends playback and drops a page request or stream in flight; it raises nothing.
// - The picture goes to screen (a raw image) while a stream is loaded; ClearScreen
//   empties it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Expo::Platform {

class VideoPlayer;

// The stream a watch page names, as an absolute address; none when it names none.
std::optional<std::string> HostedVideoStreamOf(std::string_view pageUrl, std::string_view html);

class HostedVideoPlayer : public Component {
public:
    static constexpr double kStartTimeout = 20;  // seconds from Play to the first frame

    std::string apiBaseUrl;    // the service's base URL (setting); pages under it get the token
    std::string accessToken;   // the service's access token (setting, secret)
    Ref<UI::RawImage> screen;  // where the picture is shown

    void LoadVideo(const std::string& pageUrl);  // Forgets what played and fetches the page.
    void Play();                                 // Plays the loaded video (or once it is loaded).
    void Stop();                                 // Ends playback; nothing is raised.
    bool IsPlaying() const;                      // Playing, or about to show its first frame.
    void ClearScreen();                          // The screen shows nothing.
    const std::string& pageUrl() const { return m_pageUrl; }      // The page last loaded.
    const std::string& streamUrl() const { return m_streamUrl; }  // Its stream; empty until resolved.

    Event<HostedVideoPlayer&> started;                     // Playback began.
    Event<HostedVideoPlayer&, const std::string&> failed;  // Nothing will play (why).

protected:
    void Awake() override;

private:
    Task ResolvePage(std::string pageUrl);
    Task StartTimeout();
    void Fail(const std::string& why);
    void StopTasks();

    Ref<VideoPlayer> m_player;
    std::string m_pageUrl;
    std::string m_streamUrl;
    bool m_playWanted = false;
    bool m_playing = false;
    bool m_failed = false;  // since the last LoadVideo
    Coroutine m_resolve;
    Coroutine m_timeout;
    std::vector<Subscription> m_playerEvents;
};

}  // namespace Expo::Platform

// The stall actions that leave the hall's own views: the exhibitor's online meeting,
// opened outside the app, and the music volume around the stall's media.
//
// A meeting address is handed to the device only when it is an http(s) address; an
// empty one shows "No Zoom Meeting Link available right now.", any other one is refused
// with the same popup, so a link from the exhibitor's data cannot start another app.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers {

class WebViewSystemController : public Expo::Platform::Component {
public:
    static constexpr const char* kNoMeetingText = "No Zoom Meeting Link available right now.";

    void GotoZoomMeeting();     // Opens CurrentZoomURL outside the app.
    void StopMusic();           // Music volume 0.
    void RestoreMusicVolume();  // Music volume 1.

    static bool IsWebAddress(const std::string& url);  // "http://" or "https://" (any case) and a host.
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::Handlers

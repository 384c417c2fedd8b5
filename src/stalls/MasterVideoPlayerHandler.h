// The hall's full-screen player for a stall video, on a view of its own.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Splash {
class CustomVideoController;
}

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::VideoHandler {

class MasterVideoPlayerHandler : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Splash::CustomVideoController> videoController;
    Expo::Platform::Ref<Expo::Platform::UI::Button> playVideoButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> playerView;
    std::string videoURL;

    void PlayVideo(const std::string& url);  // Prepares the controller for the address.
    void VideoPlayButton();                  // Play or pause.
    void VideoCloseButton();                 // Stops the video; music back on; the view goes.
    void ShowVideoPlayerUI();                // Shows the player view.
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::VideoHandler

// The memorial zone: four chapter panels offered at their spots, historical pictures
// in a full-screen overlay and videos of the hosted-video service in a panel of their
// own, with the music off while a video is open.
//
// Spots: the interaction button opens the chapter of the spot the visitor entered
// last among those still occupied, through one listener, so standing at two spots,
// or walking in and out again, never opens a chapter twice. The prompt stays while
// the visitor is at any spot.
//
// Videos: the loader shows until playback starts; a video that cannot be played (the
// page names no stream, the stream does not open, nothing plays within the player's
// start timeout) hides it and shows kVideoFailedText in the panel instead. Leaving the
// zone with the video panel open gives the music back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/holder.h"
#include "platform/hosted_video.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::TovanZone {

class TovanTrigger;

class TovanZoneManager : public Expo::Platform::Component, public Expo::Platform::Holder<TovanZoneManager> {
public:
    static constexpr const char* kVideoFailedText = "This video cannot be played now.";

    Expo::Platform::Ref<Expo::Platform::UI::UIView> newspaperOverlayView;
    Expo::Platform::Ref<Expo::Platform::UI::Image> newspaperOverlayImage;
    Expo::Platform::Ref<Expo::Platform::UI::Button> closeButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> uiViewVideoPlayer;
    Expo::Platform::Ref<Expo::Platform::UI::Button> videoCloseButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> videoLoader;
    Expo::Platform::Ref<Expo::Platform::UI::Text> videoStatusText;  // the failure line; may be null
    Expo::Platform::Ref<Expo::Platform::HostedVideoPlayer> hostedVideoPlayer;
    std::string _currentVideoLink;  // not read
    Expo::Platform::Ref<Expo::Platform::UI::UIView> interactionPromptView;
    Expo::Platform::Ref<Expo::Platform::UI::Button> interactionButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> _chapter1, _chapter2, _chapter3, _chapter4;

    static TovanZoneManager* instance() { return Instance(); }

    void ImageButton();                 // Shows the picture of the selected TzButton.
    void HideFullImage();               // Closes the picture overlay.
    void VideoButton();                 // Plays the video of the selected TzVideoButton.
    void ShowChapterButton(int value);  // Shows chapter panel 1..4; other values nothing.
    void ShowFullViewImage(std::shared_ptr<Expo::Platform::Sprite> sprite);
    void VideoPrepared();     // Playback started: the loader goes.
    void StopShowingVideo();  // Closes the video panel and restores the music.

    // A chapter spot the visitor walked into / out of.
    void EnterSpot(TovanTrigger& spot);
    void LeaveSpot(TovanTrigger& spot);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnInteraction();
    void VideoFailed();

    bool m_musicOff = false;  // a video panel of ours has the music off
    std::vector<Expo::Platform::Ref<TovanTrigger>> m_spots;  // occupied, in the order entered
    Expo::Platform::Subscription m_interaction;
    Expo::Platform::Subscription m_close;
    Expo::Platform::Subscription m_videoClose;
    Expo::Platform::Subscription m_videoStarted;
    Expo::Platform::Subscription m_videoFailed;
};

}  // namespace Zelvo::Project::Scripts::TovanZone

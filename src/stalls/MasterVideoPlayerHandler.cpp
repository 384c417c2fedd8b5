/*
 * Passes the player view's buttons on to the video controller and shows or hides the view.
 * Controller, view and audio manager are each optional, and a missing one skips only its own step.
 */
#include "stalls/MasterVideoPlayerHandler.h"

#include "app/UniversalAudioManager.h"
#include "media/CustomVideoController.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery::VideoHandler {

void MasterVideoPlayerHandler::PlayVideo(const std::string& url) {
    // Kept even when there is no controller to prepare.
    videoURL = url;
    if (videoController) {
        videoController->PrepareForUrl(url);
    }
}

void MasterVideoPlayerHandler::VideoPlayButton() {
    if (videoController) {
        videoController->TogglePlayPause();
    }
}

void MasterVideoPlayerHandler::VideoCloseButton() {
    if (videoController) {
        videoController->Stop();
    }
    if (auto* audio = Core::UniversalAudioManager::Instance()) {
        // Sets full volume, whatever it was before.
        audio->SetMusicVolume(1);
    }
    if (playerView) {
        playerView->Hide();
    }
}

void MasterVideoPlayerHandler::ShowVideoPlayerUI() {
    if (playerView) {
        playerView->Show();
    }
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery::VideoHandler

/*
 * Runs the memorial zone's panels: enlarged pictures, videos and chapters. A video mutes the music
 * and shows a loader until the player reports a start or a failure, and closing it brings the
 * music back. Trigger spots register through EnterSpot and LeaveSpot in m_spots, the latest last,
 * and the interaction button opens the chapter of that last spot. The button is subscribed to only
 * while spots are registered.
 */
#include "world/TovanZoneManager.h"

#include <algorithm>

#include "app/UniversalAudioManager.h"
#include "platform/log.h"
#include "world/TovanTrigger.h"
#include "world/TzButton.h"

namespace Zelvo::Project::Scripts::TovanZone {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::UniversalAudioManager;

namespace {

void SetMusic(float volume) {
    if (UniversalAudioManager* music = UniversalAudioManager::Instance()) {
        music->SetMusicVolume(volume);
    }
}

// Finds which button was pressed through the UI selection, so it gives a result only while that
// button is the selected object; null means no selection or no T on it.
template <class T>
T* SelectedComponent() {
    GameObject* selected = UI::EventSystem::currentSelectedGameObject();
    return selected != nullptr ? selected->GetComponent<T>() : nullptr;
}

}  // namespace

void TovanZoneManager::Awake() {
    (void)Claim(*this, HolderLifetime::Scene, OnDuplicate::StayIdle);
}

void TovanZoneManager::Start() {
    if (closeButton) {
        m_close = closeButton->onClick.Subscribe([this] { HideFullImage(); });
    }
    if (videoCloseButton) {
        m_videoClose = videoCloseButton->onClick.Subscribe([this] { StopShowingVideo(); });
    }
}

void TovanZoneManager::OnEnable() {
    if (hostedVideoPlayer) {
        m_videoStarted =
            hostedVideoPlayer->started.Subscribe([this](HostedVideoPlayer&) { VideoPrepared(); });
        m_videoFailed = hostedVideoPlayer->failed.Subscribe(
            [this](HostedVideoPlayer&, const std::string&) { VideoFailed(); });
    }
}

void TovanZoneManager::OnDisable() {
    m_videoStarted.Reset();
    m_videoFailed.Reset();
}

void TovanZoneManager::OnDestroy() {
    // Covers a zone torn down while a video panel is open: StopShowingVideo has not run, and the
    // music would stay muted afterwards.
    if (m_musicOff) {
        SetMusic(1);
    }
}

void TovanZoneManager::ImageButton() {
    TzButton* button = SelectedComponent<TzButton>();
    if (button == nullptr) {
        Log::Warning("memorial zone: a picture was asked for without a picture button selected");
        return;
    }
    ShowFullViewImage(button->sprite);
}

void TovanZoneManager::ShowFullViewImage(std::shared_ptr<Sprite> sprite) {
    if (newspaperOverlayView) {
        newspaperOverlayView->Show();
    }
    if (newspaperOverlayImage) {
        newspaperOverlayImage->sprite = std::move(sprite);
    }
}

void TovanZoneManager::HideFullImage() {
    if (newspaperOverlayView) {
        newspaperOverlayView->Hide();
    }
}

void TovanZoneManager::VideoButton() {
    TzVideoButton* button = SelectedComponent<TzVideoButton>();
    if (button == nullptr || !hostedVideoPlayer) {
        Log::Warning("memorial zone: a video was asked for without a video button selected");
        return;
    }
    _currentVideoLink = button->videoUrlLink;
    SetMusic(0);
    m_musicOff = true;
    if (hostedVideoPlayer->IsPlaying()) {
        hostedVideoPlayer->Stop();
    }
    if (videoStatusText) {
        videoStatusText->SetText("");
    }
    // The panel first: the loader inside it can only show in a shown panel.
    if (uiViewVideoPlayer) {
        uiViewVideoPlayer->Show();
    }
    if (videoLoader) {
        videoLoader->Show();
    }
    // The loader stays up from here until the started or failed event, handled by VideoPrepared
    // and VideoFailed.
    hostedVideoPlayer->LoadVideo(button->videoUrlLink);
    hostedVideoPlayer->Play();
}

void TovanZoneManager::VideoPrepared() {
    if (videoLoader) {
        videoLoader->InstantHide();
    }
}

// Leaves the panel open with the failure text in it; the music stays off until the visitor closes
// the panel and StopShowingVideo runs.
void TovanZoneManager::VideoFailed() {
    if (videoLoader) {
        videoLoader->InstantHide();
    }
    if (videoStatusText) {
        videoStatusText->SetText(kVideoFailedText);
    }
}

void TovanZoneManager::StopShowingVideo() {
    if (hostedVideoPlayer) {
        hostedVideoPlayer->Stop();
        hostedVideoPlayer->ClearScreen();
    }
    if (videoLoader) {
        videoLoader->InstantHide();
    }
    if (uiViewVideoPlayer) {
        uiViewVideoPlayer->Hide();
    }
    SetMusic(1);
    m_musicOff = false;
}

void TovanZoneManager::ShowChapterButton(int value) {
    Ref<UI::UIView>* chapters[] = {&_chapter1, &_chapter2, &_chapter3, &_chapter4};
    if (value < 1 || value > 4) {
        return;
    }
    // IDs count from 1 and the array from 0, so 3 reads chapters[2], which is _chapter3.
    if (UI::UIView* chapter = chapters[value - 1]->get()) {
        chapter->Show();
    }
}

void TovanZoneManager::EnterSpot(TovanTrigger& spot) {
    // Drops dead references and any earlier entry of this spot, so it is listed once and ends up
    // last. Entering A, then B, then A again gives {B, A}, and the button offers A.
    std::erase_if(m_spots, [&](const Ref<TovanTrigger>& s) { return !s || s.get() == &spot; });
    m_spots.emplace_back(&spot);
    if (interactionPromptView) {
        interactionPromptView->Show();
    }
    // Overlapping spots share one subscription, so a press opens one panel.
    if (interactionButton && !m_interaction.Active()) {
        m_interaction = interactionButton->onClick.Subscribe([this] { OnInteraction(); });
    }
}

void TovanZoneManager::LeaveSpot(TovanTrigger& spot) {
    std::erase_if(m_spots, [&](const Ref<TovanTrigger>& s) { return !s || s.get() == &spot; });
    // With {A, B}, leaving B keeps the prompt and the button now opens A; they go only with the
    // last spot.
    if (!m_spots.empty()) {
        return;
    }
    if (interactionPromptView) {
        interactionPromptView->Hide();
    }
    m_interaction.Reset();
}

void TovanZoneManager::OnInteraction() {
    // A spot may have been destroyed since the last enter or leave, so dead references go before
    // back() is used.
    std::erase_if(m_spots, [](const Ref<TovanTrigger>& s) { return !s; });
    if (!m_spots.empty()) {
        m_spots.back()->ShowChapterView();
    }
}

}  // namespace Zelvo::Project::Scripts::TovanZone

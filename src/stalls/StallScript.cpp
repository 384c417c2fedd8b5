/*
 * Runs a stall once it has been dressed: it paints surfaces, hands video links to the screens and
 * reacts to the player entering and leaving. Entering shows the screens and tells the corridor at
 * once, then starts the audio and the talking animation after a delay, and the "stall_view" report
 * after a further one. Leaving cancels what is still pending and undoes the rest. Music volume and
 * the stall radio are shared by the hall, so both the screens and the stalls change them.
 */
#include "stalls/StallScript.h"

#include "app/LoadTexture.h"
#include "app/UniversalAudioManager.h"
#include "stalls/AudioStreamHandler.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/HtmlColor.h"
#include "stalls/MasterVideoPlayerHandler.h"
#include "stalls/StallExecutiveScript.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using namespace Expo::Platform;

namespace {

void SetMusicVolume(float volume) {
    if (auto* audio = Core::UniversalAudioManager::Instance()) {
        audio->SetMusicVolume(volume);
    }
}

// Null when either the corridor manager or its audio handler is absent; callers check before use.
Handlers::AudioStreamHandler* StallAudio() {
    auto* corridor = CorridorSceneReferenceManager::instance();
    return corridor != nullptr ? corridor->audioStreamHandler.get() : nullptr;
}

}  // namespace

void LoadSurfaceTexture(Core::LoadTexture& loader, Renderer& surface, const std::string& url) {
    // The surface's own copy, so stalls sharing a scene material keep their own pictures.
    (void)surface.material();
    loader.LoadTextureInMat(surface.sharedMaterial(), url);
}

void TVButtonClickHandler::OnClick() {
    // Returns before the music is touched, so clicking a screen without a video leaves the sound
    // as it was.
    if (videoURL.empty()) {
        return;
    }
    // The volume stays at 0 after the video; in this code it goes back to 1 when the visitor
    // leaves the stall.
    SetMusicVolume(0);
    if (auto* audio = StallAudio()) {
        audio->StopRadio();
    }
    auto* corridor = CorridorSceneReferenceManager::instance();
    if (corridor == nullptr) {
        return;
    }
    // The hall has no in-app web view yet: the video plays in its full-screen player.
    if (auto* player = corridor->masterVideoPlayerHandler.get()) {
        player->PlayVideo(videoURL);
        player->ShowVideoPlayerUI();
    }
    Invoke(
        "CompanyVideoWatch",
        [] {
            // The manager is looked up again when the delay ends, because it may be gone by then.
            if (auto* c = CorridorSceneReferenceManager::instance()) {
                c->UpdateAnalytics("company_video_watch");
            }
        },
        1.0);
}

namespace StallCustomization {

void StallScript::Awake() {
    if (!loadTexture) {
        loadTexture = GetComponent<Core::LoadTexture>();
    }
}

void StallScript::SetColor(std::string_view property, const std::string& hexColor) {
    if (!stallMesh) {
        return;
    }
    // The three colours are properties of this one material, so setting one leaves the other two
    // in place.
    if (Material* m = stallMesh->material()) {
        m->SetColor(property, ParseHtmlColor(hexColor));
    }
}

void StallScript::SetWallColor(const std::string& hexColor) {
    SetColor(wallColor, hexColor);
}
void StallScript::SetFloorColor(const std::string& hexColor) {
    SetColor(floorColor, hexColor);
}
void StallScript::SetBorderColor(const std::string& hexColor) {
    SetColor(borderColor, hexColor);
}

void StallScript::SetBrandLogo256(const std::string& ImageURLs) {
    if (brandLogo256 && loadTexture) {
        LoadSurfaceTexture(*loadTexture, *brandLogo256, ImageURLs);
    }
}

void StallScript::SetBrandLogo128(const std::string& ImageURLs) {
    if (brandLogo128 && loadTexture) {
        LoadSurfaceTexture(*loadTexture, *brandLogo128, ImageURLs);
    }
}

void StallScript::SetBannerImage(const std::vector<std::string>& links) {
    if (!loadTexture) {
        return;
    }
    // Stops at the shorter list: with 4 surfaces and 1 link only surface 0 changes, and spare
    // links are ignored.
    for (std::size_t i = 0; i < brandingBannereMeshes.size() && i < links.size(); ++i) {
        if (brandingBannereMeshes[i]) {
            LoadSurfaceTexture(*loadTexture, *brandingBannereMeshes[i], links[i]);
        }
    }
}

void StallScript::SetVideo(std::size_t screen, const std::string& link) {
    // A link for a screen this model lacks is dropped, so models with fewer than three screens can
    // take the same calls.
    if (screen < TvButton.size() && TvButton[screen]) {
        TvButton[screen]->videoURL = link;
    }
}
void StallScript::SetVideo1(const std::string& link) {
    SetVideo(0, link);
}
void StallScript::SetVideo2(const std::string& link) {
    SetVideo(1, link);
}
void StallScript::SetVideo3(const std::string& link) {
    SetVideo(2, link);
}

void StallScript::SetScreens(bool active) {
    for (const Ref<TVButtonClickHandler>& screen : TvButton) {
        if (screen) {
            screen->gameObject().SetActive(active);
        }
    }
}

void StallScript::OnTriggerEnter(Collider& other) {
    // Only colliders tagged "Player" count; anything else that crosses the volume is ignored.
    if (other.gameObject().CompareTag("Player")) {
        TriggerEnter();
        _isTriggerEntered = true;
    }
}

void StallScript::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("Player")) {
        TriggerExit();
        _isTriggerEntered = false;
    }
}

void StallScript::TriggerEnter() {
    // TriggerExit makes the same check, so an undressed stall neither starts anything nor resets
    // the hall's sound.
    if (stall_slug.empty()) {
        return;
    }
    auto* corridor = CorridorSceneReferenceManager::instance();
    if (corridor != nullptr && corridor->showInteractionButton) {
        corridor->showInteractionButton->Show();
    }
    SetScreens(true);
    if (corridor != nullptr) {
        corridor->EnterStall(*this);
    }
    // The delay keeps a visitor who only passes through from starting the audio: leaving within
    // kAudioDelay cancels this call.
    Invoke(
        "StallAudio",
        [this] {
            // Music goes silent only now, together with the start of the stall's audio, not at the
            // moment of entry.
            SetMusicVolume(0);
            if (auto* audio = StallAudio()) {
                audio->PlayRadio(audioLink);
            }
            if (executive) {
                if (Animator* a = executive->animator()) {
                    a->SetBool("talking", true);
                }
            }
            // Scheduled from inside the first call, so the delays add up: audio at 1 s,
            // "stall_view" at 2 s. Leaving after 1.5 s stops the audio and sends no report.
            Invoke(
                "StallView",
                [] {
                    if (auto* c = CorridorSceneReferenceManager::instance()) {
                        c->UpdateAnalytics("stall_view");
                    }
                },
                kStallViewDelay);
        },
        kAudioDelay);
}

void StallScript::TriggerExit() {
    if (stall_slug.empty()) {
        return;
    }
    // Comes first so that a pending call cannot start the audio or the animation again after the
    // clean-up below.
    CancelInvoke();
    auto* corridor = CorridorSceneReferenceManager::instance();
    if (corridor != nullptr) {
        corridor->LeaveStall(*this);
        if (corridor->showInteractionButton) {
            corridor->showInteractionButton->Hide();
        }
    }
    SetScreens(false);
    SetMusicVolume(1);
    if (auto* audio = StallAudio()) {
        audio->StopRadio();
    }
    if (corridor != nullptr) {
        corridor->StopRadio();
    }
    // Clearing the flag does no harm if the animation never began, as after a very short visit.
    if (executive) {
        if (Animator* a = executive->animator()) {
            a->SetBool("talking", false);
        }
    }
}

}  // namespace StallCustomization

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery

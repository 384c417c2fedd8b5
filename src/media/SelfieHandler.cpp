/*
 * Takes the local player's selfie and offers it for saving or sharing. SelfieButton only sets an
 * animator flag; Selfie() does the capture when called, using the camera found on the hub. The
 * coroutine renders at the end of the frame and keeps a copy in image, which the save and share
 * buttons read. isTakingSelfie blocks another capture until CloseSelfieViewButton clears it and
 * drops the picture.
 */
#include "media/SelfieHandler.h"

#include <cstdio>

#include "platform/engine/guard.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/photos.h"
#include "platform/services.h"
#include "world/MultiplayerReferenceManager.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;

void SelfieHandler::Start() {
    resWidth = Screen::width();
    resHeight = Screen::height();
    renderTex = std::make_shared<RenderTexture>(resWidth, resHeight, 24);
}

// Only ever turns a flag on; resetting it is left to whoever reacts to it, as SelfiePose does for
// "selfie". Nothing happens without a hub, a player or an animator.
void SelfieHandler::SetLocalAvatarBool(const char* name) {
    const MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    GameObject* player = hub != nullptr ? hub->player.get() : nullptr;
    if (player == nullptr) {
        return;
    }
    Animator* animator = player->GetComponentInChildren<Animator>(true);
    if (animator != nullptr) {
        animator->SetBool(name, true);
    }
}

void SelfieHandler::SelfieButton() {
    SetLocalAvatarBool("selfie");
}

void SelfieHandler::HiButton() {
    SetLocalAvatarBool("hi");
}

void SelfieHandler::Selfie() {
    if (isTakingSelfie) {
        return;
    }
    const MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    selfieCamera = hub != nullptr ? hub->selfieCamera : Ref<Camera>();
    Camera* camera = selfieCamera.get();
    if (camera == nullptr) {
        return;
    }
    if (!renderTex) {
        renderTex = std::make_shared<RenderTexture>(resWidth, resHeight, 24);
    }
    // Set only once a camera is known, so an attempt that returned early does not block the next
    // one.
    isTakingSelfie = true;
    camera->targetTexture = renderTex;
    camera->SetEnabled(true);
    StartCoroutine(CaptureAtEndOfFrame());
}

Task SelfieHandler::CaptureAtEndOfFrame() {
    EndOfFrame endOfFrame;
    co_await endOfFrame;
    if (Camera* camera = selfieCamera.get()) {
        camera->targetTexture = renderTex;
        camera->Render();
        // Saving and sharing use this copy, while the view displays the render texture itself. The
        // copy must follow Render(), or it would hold the target's earlier content.
        image = std::make_shared<Texture2D>(renderTex->ToImage());
        if (UI::RawImage* shown = _selfieImage.get()) {
            shown->texture = renderTex;
        }
        camera->SetEnabled(false);
    }
    // The view opens one second after the capture, not at once.
    Invoke(
        "ShowSelfieView",
        [this] {
            if (UI::UIView* view = _selfieView.get()) {
                view->Show();
            }
        },
        1.0);
}

std::string SelfieHandler::SelfieFileName(const std::tm& t) {
    char stamp[80];
    // tm counts years from 1900 and months from 0, hence the additions. For example tm_year 100,
    // tm_mon 0, day 5 at 9:07:03 gives "2000-01-05_09-07-03". The zero padding makes names sort by
    // time. The stamp goes down to seconds, so two calls within the same second give the same
    // name.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return std::string("Selfie_Zelvo2020_") + stamp + ".png";
}

std::string SelfieHandler::SelfieFileNameNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return SelfieFileName(local);
}

void SelfieHandler::ShowSaveMessage(bool ok) {
    const MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    if (UI::Text* text = hub->saveMessageText.get()) {
        text->SetText(ok ? kSaved : kSaveFailed);
    }
    if (UI::UIView* view = hub->saveMessageUiView.get()) {
        view->Show();
    }
}

void SelfieHandler::SaveImageButton() {
    if (!image) {
        // Closed or never taken: there is no picture to save.
        Log::Warning("No selfie to save");
        ShowSaveMessage(false);
        return;
    }
    // The callback's string has two meanings: the saved path when ok is true, the error text
    // otherwise. The player sees only the fixed messages; the details go to the log.
    Photos::TheGallery().SaveImageToGallery(
        image->ToImage(), kAlbum, SelfieFileNameNow(),
        WhileAlive(*this, [this](bool ok, const std::string& pathOrError) {
            if (ok) {
                Log::Info("Selfie saved to " + pathOrError);
            } else {
                Log::Warning("Selfie not saved: " + pathOrError);
            }
            ShowSaveMessage(ok);
        }));
}

void SelfieHandler::ShareImageButton() {
    // Unlike saving, a share that cannot be done is only logged, with no message on screen.
    if (!image) {
        Log::Warning("No selfie to share");
        return;
    }
    Result<Bytes> png = EncodePng(image->ToImage());
    if (!png) {
        Log::Warning("Selfie not shared: " + png.Error());
        return;
    }
    // The share sheet takes a file: the picture goes to a file of the saving name first.
    const std::string name = "share/" + SelfieFileNameNow();
    if (Result<void> written = Files::WriteAllBytes(name, png.Value()); !written) {
        Log::Warning("Selfie not shared: " + written.Error());
        return;
    }
    // Other apps need the full path, not the relative name; the relative name is passed only if
    // resolving fails.
    Result<std::filesystem::path> path = Files::Resolve(name);
    Services::TheDevice().ShareFile(path ? path.Value().string() : name, kShareText);
}

// Both resets matter: the flag lets Selfie() run again, and the empty image makes a later save or
// share report that there is no selfie.
void SelfieHandler::CloseSelfieViewButton() {
    isTakingSelfie = false;
    image.reset();
}

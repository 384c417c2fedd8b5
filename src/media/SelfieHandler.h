// The selfie in the world: the local avatar's selfie camera renders one picture, shown
// in the selfie view, which can be saved to the gallery's "Gallery" album or shared.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world3d.h"

class SelfieHandler : public Expo::Platform::Component {
public:
    std::int32_t resWidth = 0;
    std::int32_t resHeight = 0;
    Expo::Platform::Ref<Expo::Platform::Camera> selfieCamera;
    std::shared_ptr<Expo::Platform::RenderTexture> renderTex;
    Expo::Platform::Ref<Expo::Platform::UI::RawImage> _selfieImage;
    std::shared_ptr<Expo::Platform::Texture2D> image;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> _selfieView;
    bool isTakingSelfie = false;

    void SelfieButton();  // The local avatar's "selfie" pose begins.
    void HiButton();      // The local avatar waves.
    void Selfie();
    void SaveImageButton();
    void ShareImageButton();
    void CloseSelfieViewButton();

    // "Selfie_Zelvo2020_" + year-month-day_hour-minute-second + ".png" for that local time.
    static std::string SelfieFileName(const std::tm& localTime);
    static std::string SelfieFileNameNow();  // The name for the current local time.

    static constexpr const char* kAlbum = "Gallery";
    static constexpr const char* kShareText = "Hey Come and Join With Me...";
    static constexpr const char* kSaved = "Successfully saved to gallery";
    static constexpr const char* kSaveFailed = "Failed to save";

protected:
    void Start() override;

private:
    void SetLocalAvatarBool(const char* name);
    void ShowSaveMessage(bool ok);
    Expo::Platform::Task CaptureAtEndOfFrame();
};

// The profile picture of the customisation scene: picked from the gallery (a file on
// desktop players) or taken with the front camera, shown, written to the data folder
// and uploaded; downloaded from the profile at start, with the local file as fallback.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/ProfilePictureResponse.h"
#include "platform/engine.h"
#include "platform/photos.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Scripts {

class PhotoSystemController : public Expo::Platform::Component {
public:
    std::int32_t maxImageSize = 512;
    std::shared_ptr<Expo::Platform::Texture2D> defaultProfileTexture2D;  // Scene-configured; not read.
    bool desktopPlayer = false;  // Pick through the file dialog instead of the gallery.

    void OnPickImageButtonClicked();
    void LoadImageFromPc();
    void OnLoadPhotoButtonClicked();  // Downloads the profile picture again.
    void TakePicturePermission();
    void OnStartTakingSelfieButtonClicked();
    void OnTakeSelfiePhotoButtonClicked();
    void OnDiscardSelfieButtonClicked();
    void OnSaveSelfieButtonClicked();
    void OnHideSelfieButtonClicked();
    void SaveUserTextureFile(const std::shared_ptr<Expo::Platform::Texture2D>& texture2D);
    static void ShowTexture(const std::shared_ptr<Expo::Platform::Texture>& texture,
                            Expo::Platform::UI::RawImage* rawImage);

    // State, read by tests and the transcript.
    const std::string& userImagePath() const { return m_userImagePath; }
    const Expo::Platform::Bytes& bytesImage() const { return m_bytesImage; }
    bool cameraAvailable() const { return cameraAvailabe; }
    const Expo::Platform::CameraFeed* webCamTexture() const { return m_webCamTexture.get(); }
    const std::shared_ptr<Expo::Platform::Texture2D>& selfiePhoto() const { return m_selfiePhoto; }

    // The file the save writes and the fallback reads: "userImage" + the user's id + ".png".
    static std::string UserImageFileName();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void DownloadProfilePicture();
    void LoadFromLocalFile();
    void UploadUserImage();
    static void AdoptUploadedPicture(
        const ProfilePictureResponse& answer);  // The served address, once known.
    void ShowPicked(const std::shared_ptr<Expo::Platform::Texture2D>& picture);
    Expo::Platform::Task CaptureAtEndOfFrame();

    Expo::Platform::Bytes m_bytesImage;
    std::string m_userImagePath;
    std::shared_ptr<Expo::Platform::Texture2D> m_userTexture2D;
    std::unique_ptr<Expo::Platform::CameraFeed> m_webCamTexture;
    std::shared_ptr<Expo::Platform::Texture2D> m_selfiePhoto;
    bool cameraAvailabe = false;
};

}  // namespace Zelvo::Project::Scripts::Scripts

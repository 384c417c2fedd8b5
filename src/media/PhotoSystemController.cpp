/*
 * Manages the user's profile picture: it shows the current one, lets the user replace it from the
 * gallery, a file dialog or the selfie camera, and stores the result. At start the picture is
 * downloaded, with the locally saved file as fallback when the request fails. A picked image or a
 * confirmed selfie goes through SaveUserTextureFile, which shows it, writes it to disk and uploads
 * it; a successful upload updates the address the next download uses. The selfie buttons share
 * m_webCamTexture, m_selfiePhoto and cameraAvailabe, so they depend on the camera having been
 * started first.
 */
#include "media/PhotoSystemController.h"

#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/BackendRequest.h"
#include "app/UserInfo.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "platform/engine/guard.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Scripts {

using namespace Expo::Platform;
using Auth_Scene::UserInfo;
using Character_Customization_Scene::ReferenceManagerCustomization;

namespace {

// Looked up at each use instead of being stored, because callbacks can arrive when the hub is
// gone; callers check for null.
ReferenceManagerCustomization* Hub() {
    return ReferenceManagerCustomization::Instance();
}

// The row of a button: its parent object (the button with its frame).
void SetRow(const Ref<UI::Button>& button, bool active) {
    if (UI::Button* b = button.get()) {
        // A button without a parent is switched itself.
        GameObject& row = b->gameObject().parent() != nullptr ? *b->gameObject().parent() : b->gameObject();
        row.SetActive(active);
    }
}

void HidePanel(const Ref<GameObject>& panel, bool animated) {
    GameObject* object = panel.get();
    if (object == nullptr) {
        return;
    }
    // A panel without a UIView is simply switched off, even when animation was asked for.
    UI::UIView* view = animated ? object->GetComponent<UI::UIView>() : nullptr;
    if (view != nullptr) {
        view->Hide();
    } else {
        object->SetActive(false);
    }
}

}  // namespace

// The id keeps the pictures of several users on one device apart: id 42 gives "userImage42.png".
// Without a UserInfo the id is 0.
std::string PhotoSystemController::UserImageFileName() {
    std::int32_t id = 0;
    if (const UserInfo* info = UserInfo::Instance()) {
        id = info->userInfoResponse.data.id;
    }
    return "userImage" + std::to_string(id) + ".png";
}

void PhotoSystemController::Start() {
    // The fallback reads the very file the save writes.
    m_userImagePath = Files::PersistentDataPath() + "/" + UserImageFileName();
    // Needs m_userImagePath set above, since a failed download reads that file.
    DownloadProfilePicture();
    if (ReferenceManagerCustomization* hub = Hub()) {
        auto wire = [this](const Ref<UI::Button>& button, void (PhotoSystemController::*fn)()) {
            if (UI::Button* b = button.get()) {
                // WhileAlive guards the listener because the buttons belong to the hub, not to
                // this component, and may outlast it.
                b->onClick.AddListener(WhileAlive(*this, [this, fn] { (this->*fn)(); }));
            }
        };
        wire(hub->fromGalleryButton, &PhotoSystemController::OnPickImageButtonClicked);
        wire(hub->selfieCameraButton, &PhotoSystemController::OnStartTakingSelfieButtonClicked);
        wire(hub->captureButton, &PhotoSystemController::OnTakeSelfiePhotoButtonClicked);
        wire(hub->retakeButton, &PhotoSystemController::OnDiscardSelfieButtonClicked);
        wire(hub->doneButton, &PhotoSystemController::OnSaveSelfieButtonClicked);
    }
    // Asks for gallery access shortly after start, and only if it is not yet granted. The callback
    // is empty, so nothing here waits for the answer.
    Invoke(
        "GalleryPermission",
        [] {
            Device& device = Services::TheDevice();
            if (!device.HasPermission(Permission::GalleryWrite)) {
                device.RequestPermission(Permission::GalleryWrite, {});
            }
        },
        0.1);
}

void PhotoSystemController::OnDestroy() {
    // Gives up the camera feed together with the component.
    m_webCamTexture.reset();
}

void PhotoSystemController::OnLoadPhotoButtonClicked() {
    DownloadProfilePicture();
}

void PhotoSystemController::DownloadProfilePicture() {
    const UserInfo* info = UserInfo::Instance();
    const std::string url = info != nullptr ? info->userInfoResponse.data.profile_picture : std::string();
    // Without an address nothing is requested, and the local file is not tried either.
    if (url.empty()) {
        return;
    }
    Log::Info(url);
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    // The transport outlives the scene: an answer for a closed scene is dropped.
    Http::Send(std::move(request), WhileAlive(*this, [this](HttpResponse response) {
                   // Only a failed request leads to the local file; an answer that arrives but
                   // cannot be decoded does not.
                   if (!response.Ok()) {
                       Log::Info("Error Downloading " + response.error);
                       LoadFromLocalFile();
                       return;
                   }
                   ImageResult image = DecodeImage(response.body);
                   if (!image) {
                       // A broken answer keeps the picture already shown.
                       Log::Warning("Profile picture not shown: " + image.Error());
                       return;
                   }
                   if (ReferenceManagerCustomization* hub = Hub()) {
                       ShowTexture(std::make_shared<Texture2D>(image.Value()), hub->avatarRawImage.get());
                   }
               }));
}

void PhotoSystemController::LoadFromLocalFile() {
    Result<Bytes> bytes = Files::ReadAllBytes(m_userImagePath);
    // A missing file and an unreadable one end the same way, leaving the shown picture alone.
    if (!Files::Exists(m_userImagePath) || !bytes) {
        Log::Info("file Doesn't exit");
        return;
    }
    ImageResult image = DecodeImage(bytes.Value());
    if (!image) {
        Log::Warning("Local profile picture could not be decoded: " + image.Error());
        return;
    }
    if (ReferenceManagerCustomization* hub = Hub()) {
        ShowTexture(std::make_shared<Texture2D>(image.Value()), hub->avatarRawImage.get());
    }
    Log::Info("Loading Image From Phone");
}

void PhotoSystemController::ShowTexture(const std::shared_ptr<Texture>& texture, UI::RawImage* rawImage) {
    if (rawImage == nullptr) {
        return;
    }
    // The object and its component can be off independently, so both are switched on for the
    // texture to be seen.
    rawImage->gameObject().SetActive(true);
    rawImage->SetEnabled(true);
    rawImage->texture = texture;
}

void PhotoSystemController::OnPickImageButtonClicked() {
    if (desktopPlayer) {
        LoadImageFromPc();
        return;
    }
    Gallery& gallery = Photos::TheGallery();
    // A tap while the gallery is still busy is dropped, so two picks never overlap.
    if (gallery.IsBusy()) {
        return;
    }
    gallery.PickImage("Select a PNG image", "image/png", WhileAlive(*this, [this](const std::string& path) {
                          // An empty path means nothing was picked; the current picture stays.
                          if (path.empty()) {
                              return;
                          }
                          ImageResult image = Photos::TheGallery().LoadImageAtPath(path, maxImageSize);
                          if (!image) {
                              Log::Info("Couldn't load texture from " + path);
                              return;
                          }
                          ShowPicked(std::make_shared<Texture2D>(image.Value()));
                      }));
}

void PhotoSystemController::LoadImageFromPc() {
    const std::vector<std::string> paths = Photos::TheFileDialog().OpenFilePanel(
        "Image File", "", {{"Image Files", {"png", "jpg", "jpeg"}}}, false);
    // No selection leaves everything unchanged. The dialog allows one file, so only the first path
    // is read.
    if (paths.empty()) {
        return;
    }
    ImageResult image = Photos::TheGallery().LoadImageAtPath(paths.front(), 0);
    if (!image) {
        Log::Info("Couldn't load texture from " + paths.front());
        return;
    }
    ShowPicked(std::make_shared<Texture2D>(image.Value()));
}

void PhotoSystemController::ShowPicked(const std::shared_ptr<Texture2D>& picture) {
    // Keeps the picked picture in a member as well as handing it on to be shown and saved.
    m_userTexture2D = picture;
    if (ReferenceManagerCustomization* hub = Hub()) {
        ShowTexture(picture, hub->avatarRawImage.get());
    }
    SaveUserTextureFile(picture);
}

// Shared last step for picked images and selfies. The steps run in order: show, encode, write,
// upload; an encoding failure ends it before the last two.
void PhotoSystemController::SaveUserTextureFile(const std::shared_ptr<Texture2D>& texture2D) {
    if (!texture2D) {
        Log::Warning("No picture to save");
        return;
    }
    if (ReferenceManagerCustomization* hub = Hub()) {
        ShowTexture(texture2D, hub->avatarRawImage.get());
    }
    Result<Bytes> png = EncodePng(texture2D->ToImage());
    if (!png) {
        Log::Warning("Profile picture could not be encoded: " + png.Error());
        return;
    }
    m_bytesImage = std::move(png.Value());
    // Worked out again instead of reusing the path from Start, because the user id may have been
    // filled in since then.
    const std::string name = UserImageFileName();
    // A failed write is only logged; the upload still runs because it sends m_bytesImage from
    // memory.
    if (Result<void> written = Files::WriteAllBytes(name, m_bytesImage); !written) {
        Log::Warning("Profile picture not written: " + written.Error());
    } else {
        // Points the fallback at the file just written, so LoadFromLocalFile finds the new
        // picture.
        m_userImagePath = Files::PersistentDataPath() + "/" + name;
    }
    UploadUserImage();
}

void PhotoSystemController::UploadUserImage() {
    MultipartBody body;
    // The part carries a fixed file name; the per-user name is used only on disk.
    body.AddFile("profile_picture", "userImage.png", "image/png", m_bytesImage);
    const Core::BackendRequest request =
        Core::BackendRequest::Post(Core::AllUrls::UserImageUrl).UserToken().XRequestedWith().Multipart(body);
    // The request is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with this temporary lambda at the first suspension.
    StartCoroutine([](Core::BackendRequest req) -> Task {
        AwaitCallback<Core::BackendReply> sending = Core::SendBackendRequest(req);
        const Core::BackendReply reply = co_await sending;
        // Covers transport failures only; the status inside the answer is checked by
        // AdoptUploadedPicture.
        if (reply.TransportFailed()) {
            Log::Info("upload failed for error. " + reply.ErrorText());
            co_return;
        }
        Log::Info("Upload Complete");
        AdoptUploadedPicture(reply.ParseOrEmpty<ProfilePictureResponse>());
    }(request));
}

void PhotoSystemController::AdoptUploadedPicture(const ProfilePictureResponse& answer) {
    // The picture goes with the avatar's appearance to the others from now on, not only
    // after the next profile fetch.
    const std::string& url = answer.data.profile_picture;
    // Both must hold, a success status and a usable web address; otherwise the stored addresses
    // stay as they were.
    if (answer.statusCode != Core::kStatusSuccess || !Multiplayer::UserInfoUiController::IsWebAddress(url)) {
        return;
    }
    if (Core::AppManager* app = Core::AppManager::Instance()) {
        app->userImage = url;
    }
    // This copy is the one DownloadProfilePicture reads, so the next load fetches the new picture.
    if (Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
        user->userInfoResponse.data.profile_picture = url;
    }
}

void PhotoSystemController::TakePicturePermission() {
    Device& device = Services::TheDevice();
    // Only asks; the callback is empty, so the user has to start the selfie again after granting
    // access.
    if (!device.HasPermission(Permission::Camera)) {
        device.RequestPermission(Permission::Camera, {});
    }
}

void PhotoSystemController::OnStartTakingSelfieButtonClicked() {
    ReferenceManagerCustomization* hub = Hub();
    if (hub == nullptr) {
        return;
    }
    // Without permission the button rows return to their starting state and both panels close. No
    // request is made here.
    if (!Services::TheDevice().HasPermission(Permission::Camera)) {
        SetRow(hub->captureButton, true);
        SetRow(hub->retakeButton, false);
        SetRow(hub->doneButton, false);
        HidePanel(hub->capturePanel, false);
        HidePanel(hub->uploadOptionPanel, true);
        return;
    }
    // Undoes what an earlier attempt without a camera may have left: the status text is hidden and
    // capturing allowed.
    if (UI::Button* capture = hub->captureButton.get()) {
        capture->interactable = true;
    }
    if (UI::Text* status = hub->cameraStatus.get()) {
        status->gameObject().SetActive(false);
    }
    const std::vector<CameraDeviceInfo>& devices = Photos::CameraDevices();
    if (devices.empty()) {
        Log::Info("No Camera Detected");
    } else {
        // 640 by 480 is used only while the preview has no texture; otherwise the feed is asked
        // for that texture's size.
        int width = 640;
        int height = 480;
        if (UI::RawImage* preview = hub->previewRawImage.get(); preview != nullptr && preview->texture) {
            width = preview->texture->width();
            height = preview->texture->height();
        }
        const CameraDeviceInfo* chosen = nullptr;
        // Only front-facing cameras qualify. With two of them listed, the second is taken; with
        // only rear cameras, chosen stays null.
        for (const CameraDeviceInfo& info : devices) {
            if (info.isFrontFacing) {
                chosen = &info;  // the last one listed wins
            }
        }
        if (chosen != nullptr) {
            // The old feed goes first: one camera feed at a time.
            m_webCamTexture.reset();
            m_webCamTexture = std::make_unique<CameraFeed>(chosen->name, width, height);
            cameraAvailabe = true;
            m_webCamTexture->Play();
            // Back to the state before a shot: capture is offered, retake and done are not.
            SetRow(hub->captureButton, true);
            SetRow(hub->retakeButton, false);
            SetRow(hub->doneButton, false);
            if (UI::RawImage* preview = hub->previewRawImage.get()) {
                auto frame = std::make_shared<Texture2D>(m_webCamTexture->CurrentFrame());
                ShowTexture(frame, preview);
            }
            return;
        }
        Log::Info("Device Doesn't have a selfie cam");
    }
    // Reached when there are no cameras or none faces the user. The flag stops
    // OnTakeSelfiePhotoButtonClicked from starting a capture.
    cameraAvailabe = false;
    if (UI::Button* capture = hub->captureButton.get()) {
        capture->gameObject().SetActive(false);
    }
    if (UI::Text* status = hub->cameraStatus.get()) {
        status->gameObject().SetActive(true);
    }
}

void PhotoSystemController::OnTakeSelfiePhotoButtonClicked() {
    if (ReferenceManagerCustomization* hub = Hub()) {
        SetRow(hub->captureButton, false);
        SetRow(hub->retakeButton, true);
        SetRow(hub->doneButton, true);
    }
    // The rows above change even without a camera; the capture itself needs a started feed.
    if (cameraAvailabe) {
        StartCoroutine(CaptureAtEndOfFrame());
    }
}

Task PhotoSystemController::CaptureAtEndOfFrame() {
    EndOfFrame endOfFrame;
    co_await endOfFrame;
    // The feed can be released while the coroutine waits for the end of the frame, so it is
    // checked after the wait.
    if (!m_webCamTexture) {
        co_return;
    }
    // The frame is copied before the feed stops; the preview then shows this still picture.
    m_selfiePhoto = std::make_shared<Texture2D>(m_webCamTexture->CurrentFrame());
    m_webCamTexture->Stop();
    if (ReferenceManagerCustomization* hub = Hub()) {
        ShowTexture(m_selfiePhoto, hub->previewRawImage.get());
    }
}

void PhotoSystemController::OnDiscardSelfieButtonClicked() {
    // Dropped before the camera restarts, so pressing done without a new shot finds nothing to
    // save.
    m_selfiePhoto.reset();
    // The capture stopped the feed, so a retake has to go through the full start again.
    OnStartTakingSelfieButtonClicked();
}

void PhotoSystemController::OnSaveSelfieButtonClicked() {
    // The view closes whether or not there is a photo to save.
    if (ReferenceManagerCustomization* hub = Hub()) {
        SetRow(hub->captureButton, true);
        SetRow(hub->retakeButton, false);
        SetRow(hub->doneButton, false);
        HidePanel(hub->capturePanel, false);
        HidePanel(hub->uploadOptionPanel, true);
    }
    if (!m_selfiePhoto) {
        Log::Info("No picture was taken; nothing saved");
        return;
    }
    SaveUserTextureFile(m_selfiePhoto);
}

void PhotoSystemController::OnHideSelfieButtonClicked() {
    if (m_webCamTexture) {
        // Stops the feed but keeps the object; the next start replaces it and OnDestroy releases
        // it.
        m_webCamTexture->Stop();
    }
}

}  // namespace Zelvo::Project::Scripts::Scripts

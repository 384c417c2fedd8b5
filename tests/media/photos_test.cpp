// Profile pictures and selfies: the gallery, file dialog and camera feeds of the headless
// device, the profile picture's pick, camera, save, upload and download, and the selfie's
// capture, save and share.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/AppManager.h"
#include "app/UserInfo.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "media/PhotoSystemController.h"
#include "media/Screenshotter.h"
#include "media/SelfieHandler.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/photos.h"
#include "platform/ui.h"
#include "support/scripted_engine_fixture.h"
#include "world/MultiplayerReferenceManager.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::UserInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::ReferenceManagerCustomization;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Scripts::PhotoSystemController;

// Both the configuration and the expected request addresses are built from this value, so the
// scripted replies and the upload filter match what the controller sends without a second copy of
// the address.
const std::string kBase = "http://backend.test";
const std::string kPictureUrl = "http://pictures.test/p/42.png";

// The process id keeps test processes that run at the same time out of each other's files.
// Everything the tests write belongs under this folder, because the fixture's destructor removes
// it as a whole.
std::string Folder() {
    return (std::filesystem::temp_directory_path() / ("expo-photos-test-" + std::to_string(::getpid())))
        .string();
}

Config TestConfig() {
    Config c;
    c.backendBaseUrl = kBase;
    c.dataFolder = Folder() + "/data";
    return c;
}

// Makes a picture of one colour whose red byte is the marker. All bytes start at 255 and every
// fourth is then set to r, so r = 10 gives pixels of 10, 255, 255, 255. Tests read the marker back
// at rgba[0].
Image Solid(int w, int h, std::uint8_t r) {
    Image image;
    image.width = w;
    image.height = h;
    // The cast comes before the first multiplication, so the whole product is computed as size_t
    // rather than int. A 2048 x 1024 picture takes 8,388,608 bytes.
    image.rgba.assign(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
    }
    return image;
}

// A failed encoding gives an empty string, so the failure shows up later, where a test decodes or
// looks for the picture.
std::string PngText(const Image& image) {
    Result<Bytes> png = EncodePng(image);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// A picture file outside the data folder, as a gallery or a file dialog hands it over.
std::string WriteOutside(const std::string& name, const Image& image) {
    const std::string path = Folder() + "/outside/" + name;
    std::filesystem::create_directories(Folder() + "/outside");
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete on disk before its path is returned.
    std::ofstream(path, std::ios::binary) << PngText(image);
    return path;
}

// Gives each test a signed-in user with id 42, plus a gallery and a file dialog whose answers the
// test sets. The id and the token reappear in the expectations as userImage42.png and as the
// bearer header. A test sets the profile's picture address and any scripted reply before it calls
// OpenCustomization, since that call already runs frames in which the controller may start its
// download.
class Photos : public TestSupport::ScriptedEngineFixture {
protected:
    Photos() : ScriptedEngineFixture("photos_test_settings.json", TestConfig()) {
        (void)Files::SetDataFolder(TestConfig().dataFolder);
        Expo::Platform::Photos::Install(&gallery, &dialog);
        // CameraDevices hands out a list that tests overwrite in place. The copy taken here is put
        // back in the destructor, so one test's cameras don't reach the next.
        m_cameras = Expo::Platform::Photos::CameraDevices();
        GameObject& holders = GameObject::Create("Holders");
        user = &holders.AddComponent<UserInfo>();
        user->userInfoResponse.data.id = 42;
        user->loginInfo.authToken = "user-token";
    }
    ~Photos() override {
        // The gallery and the dialog were installed by address and are members of this fixture.
        // They are uninstalled in the destructor's body, which runs before the members themselves
        // are destroyed, so no pointer to them is left behind.
        Expo::Platform::Photos::Install(nullptr, nullptr);
        Expo::Platform::Photos::CameraDevices() = m_cameras;
        std::error_code ec;
        // With the error code argument a failed removal is ignored, where the other overload would
        // throw from a destructor.
        std::filesystem::remove_all(Folder(), ec);
    }

    // The customisation hub's photo controls and the controller, as the scene builds them.
    PhotoSystemController& OpenCustomization() {
        GameObject& managers = GameObject::Create("Managers");
        hub = &managers.AddComponent<ReferenceManagerCustomization>();
        hub->avatarRawImage = &UI::CreateUIObject("AvatarRawImage", nullptr).AddComponent<UI::RawImage>();
        auto& preview = UI::CreateUIObject("Preview", nullptr).AddComponent<UI::RawImage>();
        // The camera test expects this size again: a feed 64 wide and a still of 64 x 48.
        preview.texture = std::make_shared<Texture2D>(64, 48);
        hub->previewRawImage = &preview;
        GameObject& options = UI::CreateUIObject("UploadOptionPanel", nullptr);
        hub->uploadOptionPanel = &options;
        hub->capturePanel = &UI::CreateUIObject("CapturePanel", nullptr);
        // Each button gets a row object of its own below the capture panel, so the panel must
        // exist before the first call. Tests look at the row through the button's parent when they
        // check which controls are on offer.
        auto row = [this](const std::string& name) -> UI::Button* {
            return &UI::AddButton(UI::CreateUIObject(name + "Row", hub->capturePanel.get()), name, name);
        };
        hub->captureButton = row("Capture");
        hub->retakeButton = row("Retake");
        hub->doneButton = row("Done");
        hub->fromGalleryButton = &UI::AddButton(options, "FromGallery", "From gallery");
        hub->selfieCameraButton = &UI::AddButton(options, "SelfieCamera", "Camera");
        hub->cameraStatus = &UI::AddText(*hub->capturePanel, "CameraStatus", "No camera");
        // The controller is added after the hub's references are filled, so they are in place from
        // its first frame on. The two frames then run before a test clicks anything.
        auto& photos = managers.AddComponent<PhotoSystemController>();
        Frames(2);
        return photos;
    }
    std::shared_ptr<Texture> Shown() const { return hub->avatarRawImage->texture; }
    // Collects pointers to the recorded requests, not copies. Tests call it again after further
    // frames instead of keeping an earlier result.
    std::vector<const ScriptedHttpTransport::SentRequest*> Uploads() const {
        std::vector<const ScriptedHttpTransport::SentRequest*> out;
        for (const auto& r : http->Requests()) {
            // Picture downloads go through the same transport, so the list is narrowed to the
            // profile update address. A GET of the picture doesn't count as an upload.
            if (r.request.url == kBase + "/api/account/profile/update") {
                out.push_back(&r);
            }
        }
        return out;
    }
    // Must run before the selfie camera button is clicked: without the permission that click
    // closes the panels and creates no feed. The device frame after the request lets the answer
    // take effect.
    void GrantCamera() {
        device.RequestPermission(Permission::Camera, {});
        device.BeginFrame();
    }
    static std::string HeaderOf(const HttpRequest& r, const std::string& name) {
        for (const HttpHeader& h : r.headers) {
            if (h.name == name) {
                return h.value;
            }
        }
        // A missing header gives a visible marker, so a failed comparison tells it apart from a
        // header that was sent with an empty value.
        return "<none>";
    }

    Gallery gallery;
    FileDialog dialog;
    UserInfo* user = nullptr;
    ReferenceManagerCustomization* hub = nullptr;
    std::vector<CameraDeviceInfo> m_cameras;
};

// ---- Platform facilities.

TEST(ScaleToFit, KeepsTheAspectAndOnlyShrinks) {
    // The longer side is brought down to max and the other follows: 2048 x 1024 at 512 is scaled
    // by a quarter to 512 x 256. For 1000 x 3000 the width is 1000 * 512 / 3000 = 170.67, cut to
    // 170. A picture that already fits keeps its size, and a max of 0 sets no limit.
    struct Case {
        int w, h, max, ew, eh;
    } cases[] = {{2048, 1024, 512, 512, 256},
                 {300, 200, 512, 300, 200},
                 {1000, 3000, 512, 170, 512},
                 {600, 600, 0, 600, 600}};
    for (const Case& c : cases) {
        const Image out = ScaleToFit(Solid(c.w, c.h, 200), c.max);
        EXPECT_EQ(out.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.eh) << c.w << "x" << c.h;
        // The size is asserted rather than expected, because the next check reads the first byte
        // of the buffer.
        ASSERT_EQ(out.rgba.size(), static_cast<std::size_t>(c.ew) * c.eh * 4);
        EXPECT_EQ(out.rgba[0], 200);
    }
}

TEST_F(Photos, TheGallerySavesAPngIntoTheAlbumFolderAndRefusesPathsOut) {
    std::string answer;
    bool ok = false;
    // The answer is checked without running a frame, so the gallery has to call back before
    // SaveImageToGallery returns.
    gallery.SaveImageToGallery(Solid(4, 3, 10), "Gallery", "a.png", [&](bool o, const std::string& p) {
        ok = o;
        answer = p;
    });
    ASSERT_TRUE(ok) << answer;
    EXPECT_EQ(answer, TestConfig().dataFolder + "/Gallery/a.png");
    auto bytes = Files::ReadAllBytes("Gallery/a.png");
    ASSERT_TRUE(bytes);
    ImageResult back = DecodeImage(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 4);
    EXPECT_EQ(back->rgba[0], 10);
    ASSERT_EQ(gallery.SavedImages().size(), 1u);

    for (const auto& [album, name] : std::vector<std::pair<std::string, std::string>>{
             {"..", "x.png"}, {"Gallery", "../x.png"}, {"a/b", "x.png"}, {"Gallery", ""}}) {
        // Set to true before each call so that only a callback reporting failure can make it
        // false. If no callback came, the expectation would fail too.
        ok = true;
        gallery.SaveImageToGallery(Solid(1, 1, 0), album, name, [&](bool o, const std::string&) { ok = o; });
        EXPECT_FALSE(ok) << album << " " << name;
    }
    EXPECT_EQ(gallery.SavedImages().size(), 1u);
    // This is where the pair "Gallery" and "../x.png" would have landed had the two been joined as
    // they are.
    EXPECT_FALSE(std::filesystem::exists(TestConfig().dataFolder + "/x.png"));
}

TEST(FileDialogTest, AnswersWithThePresetFileOfAnAllowedKind) {
    FileDialog dialog;
    const std::vector<FileDialog::Filter> images{{"Image Files", {"png", "jpg", "jpeg"}}};
    EXPECT_TRUE(dialog.OpenFilePanel("Image File", "", images, false).empty()) << "no answer: cancelled";
    dialog.SetAnswer("/pictures/me.JPG");
    // The extension is compared without regard to case: JPG passes the filter's jpg, while txt is
    // turned down. The test creates neither file, so the dialog answers from the path alone.
    EXPECT_EQ(dialog.OpenFilePanel("Image File", "", images, false),
              std::vector<std::string>{"/pictures/me.JPG"});
    EXPECT_EQ(dialog.LastTitle(), "Image File");
    dialog.SetAnswer("/pictures/notes.txt");
    EXPECT_TRUE(dialog.OpenFilePanel("Image File", "", images, false).empty());
}

TEST(CameraFeedTest, MovesWhilePlayingAndOnlyOneLives) {
    CameraFeed first("Front", 32, 16);
    first.Play();
    // Two calls in a row with no engine frame between them must differ, so each call moves the
    // pattern on by itself.
    const Image a = first.CurrentFrame();
    const Image b = first.CurrentFrame();
    EXPECT_EQ(a.width, 32);
    EXPECT_EQ(a.height, 16);
    EXPECT_NE(a.rgba, b.rgba) << "the test pattern moves";
    {
        // Creating the second feed is enough to stop the first, even though the second is never
        // played. While it exists, Play on the first has no effect.
        CameraFeed second("Front", 8, 8);
        EXPECT_FALSE(first.isPlaying()) << "a new feed stops the old one";
        first.Play();
        EXPECT_FALSE(first.isPlaying());
        // The count covers feeds that exist, not feeds that play: the stopped first one is still
        // included.
        EXPECT_EQ(CameraFeed::LiveCount(), 2);
    }
    EXPECT_EQ(CameraFeed::LiveCount(), 1);
    // The first feed isn't started again after the second is gone, so this frame comes from a
    // stopped feed and begins with a zero byte.
    const Image stopped = first.CurrentFrame();
    EXPECT_EQ(stopped.rgba[0], 0);
}

// ---- The profile picture.

TEST_F(Photos, APickedPictureIsScaledShownWrittenAndUploadedAsMultipart) {
    PhotoSystemController& photos = OpenCustomization();
    // The longer side is four times the 512 limit, so the picture shown must be 512 x 256, a
    // quarter of the original in each direction.
    gallery.SetPickAnswer(WriteOutside("big.png", Solid(2048, 1024, 90)));
    hub->fromGalleryButton->Click();
    Frames(2);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->width(), 512);
    EXPECT_EQ(Shown()->height(), 256);
    EXPECT_EQ(gallery.LastPickTitle(), "Select a PNG image");
    EXPECT_TRUE(Files::Exists("userImage42.png"));
    EXPECT_EQ(photos.userImagePath(), TestConfig().dataFolder + "/userImage42.png");
    auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const HttpRequest& r = uploads[0]->request;
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(HeaderOf(r, "Authorization"), "Bearer user-token");
    EXPECT_EQ(HeaderOf(r, "X-Requested-With"), "XMLHttpRequest");
    // The form part carries a fixed file name without the user's id, unlike the local file
    // userImage42.png.
    EXPECT_NE(r.body.find("name=\"profile_picture\"; filename=\"userImage.png\""), std::string::npos);
    // The search string is built from the whole byte range, so zero bytes inside the PNG don't cut
    // it short, and the body must contain the encoded picture unchanged.
    EXPECT_NE(r.body.find(std::string(photos.bytesImage().begin(), photos.bytesImage().end())),
              std::string::npos);

    hub->fromGalleryButton->Click();  // a second pick writes the same file and uploads again
    Frames(2);
    EXPECT_EQ(Uploads().size(), 2u);
}

// Known fault: the uploaded picture reached the other visitors only after the next sign-in;
// the address the backend serves it at now goes with the avatar's appearance at once.
TEST_F(Photos, TheServedAddressOfAnAcceptedUploadBecomesTheProfilePicture) {
    struct Case {
        const char* what;
        long status;
        std::string body;
        bool adopted;
    };
    const std::string served = "http://backend.test/media/profile-pictures/p1.png";
    // An address is adopted only when the HTTP status, the statusCode in the body and the address
    // itself are all acceptable. Each case after the first spoils one of these or sends a body
    // that can't be parsed, and the old address must then stay.
    const Case cases[] = {
        {"accepted", 200,
         R"({"statusCode":800200,"message":"ok","data":{"profile_picture":")" + served + "\"}}", true},
        {"rejected", 200,
         R"({"statusCode":800300,"message":"no","data":{"profile_picture":")" + served + "\"}}", false},
        {"not a web address", 200,
         R"({"statusCode":800200,"message":"ok","data":{"profile_picture":"file:///etc/passwd"}})", false},
        {"server error", 500, R"({"statusCode":800200,"data":{"profile_picture":")" + served + "\"}}", false},
        {"not JSON", 200, "<html>", false},
    };
    auto& app = GameObject::Create("App").AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
    PhotoSystemController& photos = OpenCustomization();
    for (const Case& c : cases) {
        // Both copies of the address are reset for every case. Otherwise the address adopted in
        // the first case would still be there when the rejected ones are checked.
        app.userImage = "http://backend.test/media/profile-pictures/old.png";
        user->userInfoResponse.data.profile_picture = app.userImage;
        // The reply is scripted before the save, because the save starts the upload and the frames
        // below carry it through to the answer.
        http->ReplyStatus("POST", kBase + "/api/account/profile/update", c.status, c.body);
        photos.SaveUserTextureFile(std::make_shared<Texture2D>(8, 8));
        Frames(3);
        const std::string expected =
            c.adopted ? served : "http://backend.test/media/profile-pictures/old.png";
        EXPECT_EQ(app.userImage, expected) << c.what;
        EXPECT_EQ(user->userInfoResponse.data.profile_picture, expected) << c.what;
    }
}

TEST_F(Photos, ACancelledOrBrokenPickChangesNothing) {
    OpenCustomization();
    hub->fromGalleryButton->Click();  // no answer: cancelled
    // The second pick does return a file, but one that can't be decoded. One set of checks after
    // both clicks covers the cancelled and the broken pick.
    std::ofstream(Folder() + "/broken.png") << "not a picture";
    gallery.SetPickAnswer(Folder() + "/broken.png");
    hub->fromGalleryButton->Click();
    Frames(2);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(Files::Exists("userImage42.png"));
}

TEST_F(Photos, TheDesktopPickGoesThroughTheFileDialog) {
    PhotoSystemController& photos = OpenCustomization();
    // Set before the click, since it decides whether the pick asks the file dialog or the gallery.
    // The 20 x 10 picture is below the size limit and keeps its width.
    photos.desktopPlayer = true;
    dialog.SetAnswer(WriteOutside("me.png", Solid(20, 10, 5)));
    hub->fromGalleryButton->Click();
    Frames(2);
    EXPECT_EQ(dialog.LastTitle(), "Image File");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->width(), 20);
    EXPECT_EQ(Uploads().size(), 1u);
}

TEST_F(Photos, TheStartDownloadShowsThePictureOrFallsBackToTheFileTheSaveWrote) {
    user->userInfoResponse.data.profile_picture = kPictureUrl;
    // The sizes tell the sources apart: a texture 7 wide came from this local file, one 9 wide
    // from the download scripted further down.
    ASSERT_TRUE(Files::WriteAllBytes("userImage42.png", *EncodePng(Solid(7, 7, 33))));
    http->ReplyStatus("GET", kPictureUrl, 404);
    OpenCustomization();
    RunUntil([&] { return Shown() != nullptr; });
    EXPECT_EQ(Shown()->width(), 7) << "the local fallback reads userImage<id>.png";

    http->Reply(HttpMatch::Exact("GET", kPictureUrl), HttpResponse::FromStatus(200, PngText(Solid(9, 9, 1))));
    // Asks for the download again by hand. The picture from the file stays up until the new one
    // arrives, so the wait is for the width to become 9 and not just for a texture to exist.
    FindObjectOfType<PhotoSystemController>()->OnLoadPhotoButtonClicked();
    RunUntil([&] { return Shown()->width() == 9; });
}

TEST_F(Photos, ADownloadThatDoesNotDecodeKeepsThePreviousPicture) {
    user->userInfoResponse.data.profile_picture = kPictureUrl;
    ASSERT_TRUE(Files::WriteAllBytes("userImage42.png", *EncodePng(Solid(7, 7, 33))));
    // Status 200 takes the answer past the HTTP check, so it is the decoding that fails. Unlike
    // the 404 case, this must not fall back to the local file.
    http->Reply(HttpMatch::Exact("GET", kPictureUrl), HttpResponse::FromStatus(200, "<html>oops</html>"),
                ScriptedHttpTransport::Times::Always);
    OpenCustomization();
    // Compared by pointer below, so even a new texture of the same size would be noticed.
    auto previous = std::make_shared<Texture2D>(3, 3);
    hub->avatarRawImage->texture = previous;
    Frames(5);
    EXPECT_EQ(Shown(), previous);
}

TEST_F(Photos, AProfileWithoutPictureDownloadsNothingAndReadsNoFile) {
    // The file is there on purpose: without a picture address in the profile it must be left
    // unread, although a failed download would have used it.
    ASSERT_TRUE(Files::WriteAllBytes("userImage42.png", *EncodePng(Solid(7, 7, 33))));
    OpenCustomization();
    Frames(5);
    EXPECT_TRUE(http->Requests().empty());
    EXPECT_FALSE(Shown());
}

TEST_F(Photos, TheCameraUsesTheLastFrontCameraAndDoneSavesTheStill) {
    // Two front cameras follow a back one, so taking the first device or the first front one would
    // give a different name than FrontB.
    Expo::Platform::Photos::CameraDevices() = {{"Back", false}, {"FrontA", true}, {"FrontB", true}};
    GrantCamera();
    PhotoSystemController& photos = OpenCustomization();
    hub->selfieCameraButton->Click();
    ASSERT_NE(photos.webCamTexture(), nullptr);
    EXPECT_EQ(photos.webCamTexture()->deviceName(), "FrontB");
    EXPECT_EQ(photos.webCamTexture()->width(), 64);
    EXPECT_TRUE(photos.cameraAvailable());
    EXPECT_TRUE(hub->captureButton->gameObject().parent()->activeSelf());
    EXPECT_FALSE(hub->doneButton->gameObject().parent()->activeSelf());

    hub->retakeButton->Click();  // a restart replaces the feed
    // The feed that the first click created must be gone, not merely stopped, as the count
    // includes stopped feeds.
    EXPECT_EQ(CameraFeed::LiveCount(), 1);

    hub->captureButton->Click();
    // The still is available only after a frame has run, not directly after the click.
    Frames(1);
    ASSERT_TRUE(photos.selfiePhoto());
    EXPECT_EQ(photos.selfiePhoto()->width(), 64);
    EXPECT_EQ(photos.selfiePhoto()->height(), 48);
    EXPECT_FALSE(photos.webCamTexture()->isPlaying());
    EXPECT_EQ(hub->previewRawImage->texture, photos.selfiePhoto());
    EXPECT_TRUE(hub->doneButton->gameObject().parent()->activeSelf());

    hub->doneButton->Click();
    Frames(2);
    // The avatar shows the very texture that was captured, and the checks after it confirm that
    // Done went through the same write and upload as a gallery pick.
    EXPECT_EQ(Shown(), photos.selfiePhoto());
    EXPECT_TRUE(Files::Exists("userImage42.png"));
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_FALSE(hub->capturePanel->activeSelf());
}

TEST_F(Photos, DoneWithoutACaptureSavesNothing) {
    GrantCamera();
    PhotoSystemController& photos = OpenCustomization();
    hub->selfieCameraButton->Click();
    hub->doneButton->Click();
    Frames(2);
    EXPECT_FALSE(photos.selfiePhoto());
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(Files::Exists("userImage42.png"));
}

TEST_F(Photos, WithoutAUsableCameraTheCaptureButtonGivesWayToTheNotice) {
    // One case has no camera at all, the other only a back camera. Both count as unavailable, even
    // with the permission granted.
    struct Case {
        std::vector<CameraDeviceInfo> cameras;
    } cases[] = {{{}}, {{{"Back", false}}}};
    for (const Case& c : cases) {
        Expo::Platform::Photos::CameraDevices() = c.cameras;
        GrantCamera();
        PhotoSystemController& photos = OpenCustomization();
        hub->selfieCameraButton->Click();
        EXPECT_FALSE(photos.cameraAvailable());
        EXPECT_FALSE(hub->captureButton->gameObject().activeSelf());
        EXPECT_TRUE(hub->cameraStatus->gameObject().activeSelf());
        // The hub and the controller sit on the same object, so this removes both. The frame lets
        // the removal finish before the next case builds a new scene.
        Destroy(&hub->gameObject());
        Frames(1);
    }
}

TEST_F(Photos, WithoutTheCameraPermissionThePanelsClose) {
    PhotoSystemController& photos = OpenCustomization();
    hub->selfieCameraButton->Click();
    EXPECT_EQ(photos.webCamTexture(), nullptr);
    EXPECT_FALSE(hub->capturePanel->activeSelf());
    EXPECT_FALSE(hub->uploadOptionPanel->activeSelf());
    // Asks for the permission by itself after the refused click. The grant is checked after the
    // next device frame, the same order GrantCamera uses.
    photos.TakePicturePermission();
    device.BeginFrame();
    EXPECT_TRUE(device.HasPermission(Permission::Camera));
}

// ---- The selfie.

class Selfies : public Photos {
protected:
    void SetUp() override {
        Screen::SetSize(40, 30);
        GameObject& world = GameObject::Create("World");
        worldHub = &world.AddComponent<MultiplayerReferenceManager>();
        handler = &world.AddComponent<SelfieHandler>();
        worldHub->selfieHandler = handler;
        GameObject& canvas = UI::CreateCanvas("Canvas").gameObject();
        handler->_selfieView = &UI::AddView(canvas, "SelfieView", true);
        handler->_selfieImage = &UI::CreateUIObject("SelfieImage", &canvas).AddComponent<UI::RawImage>();
        worldHub->saveMessageUiView = &UI::AddView(canvas, "SaveMessage", true);
        worldHub->saveMessageText = &UI::AddText(canvas, "SaveMessageText", "");
        // The camera is created here but not given to the hub. TakeSelfie does that, which leaves
        // the first selfie test a state with no camera registered.
        camera = &GameObject::Create("SelfieCamera").AddComponent<Camera>();
        camera->backgroundColor = Color::Red();
        // It starts disabled, and the capture has to leave it disabled afterwards.
        camera->SetEnabled(false);
        Frames(1);
    }
    std::string Message() const { return worldHub->saveMessageText->text(); }
    // The capture happens during a frame, so one is run after Selfie and the image is ready when
    // this returns.
    void TakeSelfie() {
        worldHub->selfieCamera = camera;
        handler->Selfie();
        Frames(1);
    }

    MultiplayerReferenceManager* worldHub = nullptr;
    SelfieHandler* handler = nullptr;
    Camera* camera = nullptr;
};

TEST(SelfieFileName, UsesTwoDigitsAndTheTwentyFourHourClock) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* expected;
    } cases[] = {{2020, 12, 10, 18, 5, 9, "Selfie_Zelvo2020_2020-12-10_18-05-09.png"},
                 {2027, 1, 2, 0, 0, 0, "Selfie_Zelvo2020_2027-01-02_00-00-00.png"}};
    for (const Case& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so December 2020 is stored as 120 and
        // 11.
        t.tm_year = c.y - 1900;
        t.tm_mon = c.mo - 1;
        t.tm_mday = c.d;
        t.tm_hour = c.h;
        t.tm_min = c.mi;
        t.tm_sec = c.s;
        EXPECT_EQ(SelfieHandler::SelfieFileName(t), c.expected);
    }
}

TEST_F(Selfies, OneSelfieAtATimeCapturedAtTheScreenSizeThenTheViewShows) {
    handler->Selfie();
    Frames(1);
    EXPECT_FALSE(handler->image) << "no selfie camera registered: nothing happens";
    TakeSelfie();
    ASSERT_TRUE(handler->image);
    EXPECT_EQ(handler->image->width(), 40);
    EXPECT_EQ(handler->image->height(), 30);
    EXPECT_EQ(handler->image->GetPixel(0, 0), Color::Red());
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(handler->_selfieImage->texture, handler->renderTex);
    // Holding the pointer keeps the first picture alive, so a later one can't reuse its address
    // and the final inequality really means a new picture.
    auto first = handler->image;
    handler->Selfie();
    Frames(1);
    EXPECT_EQ(handler->image, first) << "the open view ignores another selfie";
    // The view is checked after more than a second of engine time, not directly after the capture.
    // Closing it then lets the next selfie through.
    engine.Advance(1.1);
    EXPECT_FALSE(handler->_selfieView->isHidden());
    handler->CloseSelfieViewButton();
    handler->Selfie();
    Frames(1);
    EXPECT_TRUE(handler->image);
    EXPECT_NE(handler->image, first);
}

TEST_F(Selfies, SavingWritesTheGalleryFileAndSaysSo) {
    TakeSelfie();
    handler->SaveImageButton();
    ASSERT_EQ(gallery.SavedImages().size(), 1u);
    const Gallery::Saved& saved = gallery.SavedImages()[0];
    EXPECT_EQ(saved.album, "Gallery");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the name depends on the current time.
    EXPECT_EQ(saved.fileName.rfind("Selfie_Zelvo2020_", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(saved.path));
    EXPECT_EQ(Message(), "Successfully saved to gallery");
    EXPECT_FALSE(worldHub->saveMessageUiView->isHidden());
}

TEST_F(Selfies, SaveOrShareAfterCloseUsesNoReleasedPicture) {
    TakeSelfie();
    // Closing gives up the picture, so a save reports failure to the user and a share doesn't open
    // the sheet.
    handler->CloseSelfieViewButton();
    handler->SaveImageButton();
    handler->ShareImageButton();
    EXPECT_TRUE(gallery.SavedImages().empty());
    EXPECT_EQ(Message(), "Failed to save");
    EXPECT_TRUE(device.Shares().empty());
}

TEST_F(Selfies, SharingHandsTheSheetAPictureFileAndTheInvitation) {
    TakeSelfie();
    handler->ShareImageButton();
    ASSERT_EQ(device.Shares().size(), 1u);
    EXPECT_EQ(device.Shares()[0].text, "Hey Come and Join With Me...");
    const std::string& path = device.Shares()[0].filePath;
    EXPECT_NE(path.find("Selfie_Zelvo2020_"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageResult back = DecodeImage(bytes);
    ASSERT_TRUE(back) << path;
    EXPECT_EQ(back->width, 40);
}

TEST_F(Photos, TheSKeyWritesTheMainCamerasPictureAndRestoresItsTarget) {
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    auto& main = cameraObject.AddComponent<Camera>();
    main.backgroundColor = Color::Blue();
    auto& shots = GameObject::Create("Tools").AddComponent<Screenshotter>();
    // The picture file takes its size from this texture, so 16 x 8 is expected after decoding.
    shots.renderTexture = std::make_shared<RenderTexture>(16, 8);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(Folder() + "/work");
    // The screenshot is written to a relative path, so the test moves into a folder of its own and
    // looks for the file there.
    std::filesystem::current_path(Folder() + "/work");
    Frames(2);
    EXPECT_FALSE(std::filesystem::exists("screenshot.png")) << "nothing without the key";
    device.PressKey('s');
    device.BeginFrame();
    Frames(1);
    const bool written = std::filesystem::exists("screenshot.png");
    std::ifstream in("screenshot.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old directory is restored before the first assertion. A failed assertion leaves the test
    // at once, and later tests would otherwise run in a folder the destructor has removed.
    std::filesystem::current_path(before);
    ASSERT_TRUE(written);
    ImageResult back = DecodeImage(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 16);
    EXPECT_EQ(back->height, 8);
    EXPECT_EQ(back->rgba[2], 255) << "the camera's clear colour";
    EXPECT_EQ(main.targetTexture, nullptr) << "the camera renders to the screen again";
}

}  // namespace

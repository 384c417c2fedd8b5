/*
 * Registers the builders of the launch scenes; the splash scene itself is put together only when
 * it is loaded. Its builder creates the process-wide holders, starts the music, adds the scene
 * flow, and then joins the intro video's screen, controller and clip to the splash manager. The
 * manager receives the flow's scene switcher, so the flow has to exist first.
 */
#include "scenes/StartScenes.h"

#include "app/SplashManager.h"
#include "app/SwitchScene.h"
#include "app/UniversalAudioManager.h"
#include "media/CustomVideoController.h"
#include "platform/engine.h"
#include "platform/media.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "scenes/AppVersionCheckScene.h"
#include "scenes/ProcessHolders.h"
#include "scenes/SceneKit.h"

namespace Expo::Scenes {

using namespace Expo::Platform;

namespace {

void BuildSplash(const Config& config, const std::string& introClip) {
    CreateProcessHolders(config);
    GameObject& music = GameObject::Create("UniversalAudioManager");
    auto& audio = music.AddComponent<Zelvo::Project::Scripts::Core::UniversalAudioManager>();
    // The music plays from the start, in a loop, at the stored volume (set when it starts).
    auto& source = music.AddComponent<AudioSource>();
    auto clip = AudioClip::Create("music", 0);
    clip->file = std::string(EXPO_DATA_DIR) + "/media/music.wav";
    source.clip = std::move(clip);
    source.loop = true;
    // The clip and the loop flag are set before playing starts, so the first run already has its
    // file and repeats.
    source.Play();
    audio.audioSource = &source;

    SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();

    UI::Canvas& canvas = UI::CreateCanvas("SplashCanvas");
    GameObject& screenObject = UI::CreateUIObject("SplashVideo", &canvas.gameObject());
    screenObject.GetComponent<UI::RectTransform>()->Stretch();
    UI::RawImage& screen = screenObject.AddComponent<UI::RawImage>();

    GameObject& splash = GameObject::Create("Splash");
    auto& video = splash.AddComponent<Zelvo::Project::Scripts::Splash::CustomVideoController>();
    video.screen = &screen;
    auto& manager = splash.AddComponent<Zelvo::Project::Scripts::Splash::SplashManager>();
    manager.customVideoController = &video;
    manager.videoClip = VideoClip{"intro", introClip};
    manager.switchScene = flow.switchScene;
}

}  // namespace

std::string DefaultIntroClip() {
    return std::string(EXPO_DATA_DIR) + "/media/intro.mp4";
}

void RegisterStartScenes(const Config& config, std::string introClip) {
    // The installed build's version, when start-up has not told the device yet.
    if (Services::TheDevice().AppVersion().empty()) {
        // A version already on the device wins. With "2.0" there and "1.9" in the config, "2.0"
        // stays.
        Services::TheDevice().SetAppVersion(config.appVersion);
    }
    // The builder owns copies of the config and the path, as it runs after this function has
    // returned. It only reads them, so a second load of the scene finds them intact.
    SceneManager::Register(
        kSplashScene, [config, introClip = std::move(introClip)](Scene) { BuildSplash(config, introClip); });
    RegisterAppVersionCheckScene();
}

}  // namespace Expo::Scenes

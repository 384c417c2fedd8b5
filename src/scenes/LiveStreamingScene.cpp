/*
 * Builds the live stream scene: a video picture with a loader over it, a Back button, and the
 * components that play the stream and watch the connection. The view is made first, then the
 * player and its manager, which are joined by plain pointers. After that, events drive it: the
 * player's first frame puts its texture on the screen and informs the manager, and Back stops the
 * video and returns to the menu. The listeners hold Refs and test them on each call, so an event
 * that arrives after an object is gone skips that object.
 */
#include "scenes/LiveStreamingScene.h"

#include "app/InternetChecker.h"
#include "app/InternetPopupManager.h"
#include "app/SwitchScene.h"
#include "media/VideoPlayerManager.h"
#include "platform/media.h"
#include "platform/ui.h"
#include "scenes/SceneKit.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene;
using Zelvo::Project::Scripts::Core::InternetPopupManager;
using Zelvo::Project::Scripts::Video_Player_Scene::VideoPlayerManager;

void RegisterLiveStreamingScene() {
    SceneManager::Register(kLiveStreamingScene, [](Scene) {
        RegisterBasicPopupTemplate();
        // The back key leaves the stream like the scene's Back button, not the app.
        SceneKit::SceneFlow flow = SceneKit::AddSceneFlow(SceneKit::BackKey::SceneOwn);
        // The popup manager shares the checker's object; its two pointers are filled in further
        // down, once the video manager exists.
        auto& connectivity = SceneKit::AddInternetChecker(/*checkContinuously=*/true)
                                 .gameObject()
                                 .AddComponent<InternetPopupManager>();

        UI::Canvas& canvas = UI::CreateCanvas("LiveStreamingCanvas");
        UI::Text& eventText = UI::AddText(canvas.gameObject(), "EventText", "");
        GameObject& screen = UI::CreateUIObject("VideoScreen", &canvas.gameObject());
        UI::RawImage& picture = screen.AddComponent<UI::RawImage>();
        // Close to 16:9: 1080 * 9 / 16 = 607.5, rounded up to 608.
        screen.GetComponent<UI::RectTransform>()->SetSize({1080.f, 608.f});
        UI::UIView& loader = UI::AddView(canvas.gameObject(), "VideoLoader", /*startHidden=*/true);
        UI::AddText(loader.gameObject(), "LoadingText", "Loading...");
        UI::Button& back = UI::AddButton(canvas.gameObject(), "BackButton", "Back");
        SceneKit::AddBackKeyButton(back);

        StreamingMediaPlayer& player = GameObject::Create("MediaPlayer").AddComponent<StreamingMediaPlayer>();
        VideoPlayerManager& manager =
            GameObject::Create("VideoPlayerManager").AddComponent<VideoPlayerManager>();
        manager.switchScene = flow.switchScene;
        manager.mediaPlayer = &player;
        manager.videoLoader = &loader;
        manager.eventText = &eventText;
        connectivity.videoPlayerManager = &manager;
        connectivity.switchScene = flow.switchScene;

        // The loader goes when the stream's first frames show, and the screen shows its pictures.
        Ref<VideoPlayerManager> managerRef(manager);
        Ref<UI::RawImage> pictureRef(picture);
        player.firstFrameShown.AddListener([managerRef, pictureRef](StreamingMediaPlayer& p) {
            // Without a texture the picture stays as it was, but the manager is still told that
            // the video plays.
            if (UI::RawImage* image = pictureRef.get(); image != nullptr && p.texture()) {
                image->texture = p.texture();
            }
            if (VideoPlayerManager* m = managerRef.get()) {
                m->VideoPlaying();
            }
        });
        Ref<SwitchScene> switchRef(flow.switchScene);
        back.onClick.AddListener([managerRef, switchRef] {
            // The video stops before the scene changes. The two checks are independent, so Back
            // still leaves the scene if the manager is already gone.
            if (VideoPlayerManager* m = managerRef.get()) {
                m->StopVideo();
            }
            if (SwitchScene* s = switchRef.get()) {
                s->SwitchToScene("Menu Scene");
            }
        });
    });
}

}  // namespace Expo::Scenes

// Runs the live-streaming scene: plays the link chosen in the lobby through the
// streaming media player behind a loading view, and goes back to the lobby.
#pragma once

#include "platform/engine.h"
#include "platform/media.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Video_Player_Scene {

class VideoPlayerManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;
    Expo::Platform::Ref<Expo::Platform::StreamingMediaPlayer> mediaPlayer;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> videoLoader;
    Expo::Platform::Ref<Expo::Platform::UI::Text> eventText;

    void VideoPlaying();  // The stream shows its first frames: the loader goes at once.
    void StopVideo();     // Stops the stream if it plays; the music comes back.

protected:
    void Start() override;

private:
    void SetVideoLink();
    void LoadMenu();
};

}  // namespace Zelvo::Project::Scripts::Video_Player_Scene

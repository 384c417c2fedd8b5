/*
 * Mutes the music, waits half a second, then reads the chosen link from the surviving
 * VideoLinkHolder and either starts the player or shows a popup whose callback goes back to the
 * menu. VideoPlaying and StopVideo are called from outside as the stream starts and ends. Both
 * StopVideo and LoadMenu set the music volume back to 1.
 */
#include "media/VideoPlayerManager.h"

#include "app/PopupScript.h"
#include "app/SwitchScene.h"
#include "app/UniversalAudioManager.h"
#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Video_Player_Scene {

using namespace Expo::Platform;
using Core::UniversalAudioManager;

namespace {

void SetMusicVolume(float value) {
    if (UniversalAudioManager* music = UniversalAudioManager::Instance()) {
        music->SetMusicVolume(value);
    }
}

}  // namespace

void VideoPlayerManager::Start() {
    SetMusicVolume(0);
    Invoke(
        "SetVideoLink", [this] { SetVideoLink(); }, 0.5);
}

void VideoPlayerManager::SetVideoLink() {
    VideoLinkHolder* holder = VideoLinkHolder::Instance();
    // Without a holder the label is set to empty text, so it does not keep what it showed before.
    if (UI::Text* text = eventText.get()) {
        text->SetText(holder != nullptr ? holder->eventName : std::string());
    }
    if (holder == nullptr || holder->videoLink.empty()) {
        Core::PopupScript::ShowPopup(Core::kBasicPopup, "", "No Video Found. Please try again later.",
                                     WhileAlive(*this, [this] { LoadMenu(); }));
        return;
    }
    // The loader goes up before Play, so that VideoPlaying finds it shown and can hide it.
    if (UI::UIView* loader = videoLoader.get()) {
        loader->Show();
    }
    if (StreamingMediaPlayer* player = mediaPlayer.get()) {
        player->SetPath(holder->videoLink);
        player->Play();
    }
}

void VideoPlayerManager::VideoPlaying() {
    if (UI::UIView* loader = videoLoader.get()) {
        loader->InstantHide();
    }
}

void VideoPlayerManager::StopVideo() {
    if (StreamingMediaPlayer* player = mediaPlayer.get(); player != nullptr && player->IsPlaying()) {
        player->Stop();
    }
    SetMusicVolume(1);
}

void VideoPlayerManager::LoadMenu() {
    SetMusicVolume(1);
    if (App_Version_Check_Scene::SwitchScene* switcher = switchScene.get()) {
        switcher->SwitchToScene("Menu Scene");
    }
}

}  // namespace Zelvo::Project::Scripts::Video_Player_Scene

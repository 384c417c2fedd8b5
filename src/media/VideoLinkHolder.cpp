#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Video_Player_Scene {

using namespace Expo::Platform;

void VideoLinkHolder::Awake() {
    if (s_instance && s_instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    s_instance = Ref<VideoLinkHolder>(this);
    DontDestroyOnLoad(gameObject());
}

void VideoLinkHolder::SetSelectedSpecialEventLink() {
    videoLink = selectedSpecialEventLink;
    eventName = "Special Event";
}

void VideoLinkHolder::SetSelectedWebinarLink() {
    videoLink = selectedWebinarLink;
    eventName = "Webinar";
}

void VideoLinkHolder::SetSelectedConcertLink() {
    videoLink = selectedConcertLink;
    eventName = "Concert";
}

}  // namespace Zelvo::Project::Scripts::Video_Player_Scene

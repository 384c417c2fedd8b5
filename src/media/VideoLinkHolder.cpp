/*
 * Each setter copies one of three preset links, with its matching title, into the pair of fields
 * that the video scene reads through Instance(), so the last call wins.
 */
#include "media/VideoLinkHolder.h"

namespace Zelvo::Project::Scripts::Video_Player_Scene {

using namespace Expo::Platform;

void VideoLinkHolder::Awake() {
    Claim(*this, HolderLifetime::Process, OnDuplicate::DestroyObject);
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

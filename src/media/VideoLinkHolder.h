// Carries the stream link chosen in the lobby over to the live-streaming scene.
// The first holder survives scene changes; a later one (the lobby loaded
// again) removes its own object, so earlier selections survive.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Video_Player_Scene {

class VideoLinkHolder : public Expo::Platform::Component, public Expo::Platform::Holder<VideoLinkHolder> {
public:
    std::string videoLink;
    std::string eventName;
    std::string selectedConcertLink;
    std::string selectedWebinarLink;
    std::string selectedSpecialEventLink;

    void SetSelectedSpecialEventLink();
    void SetSelectedWebinarLink();
    void SetSelectedConcertLink();

protected:
    void Awake() override;

private:
};

}  // namespace Zelvo::Project::Scripts::Video_Player_Scene

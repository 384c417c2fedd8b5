// Data on the memorial zone's chapter-panel buttons: a picture button carries the
// picture it opens, a video button the watch page of its video.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::TovanZone {

class TzButton : public Expo::Platform::Component {
public:
    std::shared_ptr<Expo::Platform::Sprite> sprite;  // the picture to show
};

class TzVideoButton : public Expo::Platform::Component {
public:
    std::string videoUrlLink;  // the video's page address
};

}  // namespace Zelvo::Project::Scripts::TovanZone

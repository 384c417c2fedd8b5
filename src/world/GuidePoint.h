// One place's guide: the recorded voice and the text typed out while it plays.
// pointName is matched against the guide's settings key.
#pragma once

#include <memory>
#include <string>

#include "platform/world3d.h"

namespace Zelvo::GuideThrough::Scripts {

struct GuidePoint {
    std::string pointName;
    std::shared_ptr<Expo::Platform::AudioClip> audioClip;
    std::string speech;
};

}  // namespace Zelvo::GuideThrough::Scripts

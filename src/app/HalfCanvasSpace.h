// Makes its rectangle half the screen wide.
#pragma once

#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class HalfCanvasSpace : public Expo::Platform::Component {
protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Core

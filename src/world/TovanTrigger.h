// A chapter spot of the memorial zone: while the local avatar stands in its trigger
// volume, the interaction button offers that chapter's panel.
#pragma once

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::TovanZone {

class TovanTrigger : public Expo::Platform::Component {
public:
    int chapterID = 0;               // 1 to 4; other values open nothing
    bool _isTriggerEntered = false;  // not read

    void ShowChapterView();  // Shows this spot's chapter panel.

protected:
    void OnTriggerEnter(Expo::Platform::Collider& other) override;
    void OnTriggerExit(Expo::Platform::Collider& other) override;
    void OnDisable() override;

private:
    void SetEntered(bool entered);
};

}  // namespace Zelvo::Project::Scripts::TovanZone

/*
 * Turns the trigger events of objects tagged "Player" into EnterSpot and LeaveSpot calls on the
 * zone manager. The manager calls back ShowChapterView on the spot it has chosen when the
 * interaction button is pressed.
 */
#include "world/TovanTrigger.h"

#include "world/TovanZoneManager.h"

namespace Zelvo::Project::Scripts::TovanZone {

using namespace Expo::Platform;

void TovanTrigger::ShowChapterView() {
    if (TovanZoneManager* manager = TovanZoneManager::instance()) {
        manager->ShowChapterButton(chapterID);
    }
}

void TovanTrigger::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("Player")) {
        SetEntered(true);
    }
}

void TovanTrigger::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("Player")) {
        SetEntered(false);
    }
}

void TovanTrigger::SetEntered(bool entered) {
    // Recorded before the manager check, because OnDisable reads it to decide whether the spot
    // still has to be left.
    _isTriggerEntered = entered;
    TovanZoneManager* manager = TovanZoneManager::instance();
    if (manager == nullptr) {
        return;
    }
    if (entered) {
        manager->EnterSpot(*this);
    } else {
        manager->LeaveSpot(*this);
    }
}

void TovanTrigger::OnDisable() {
    if (_isTriggerEntered) {
        SetEntered(false);  // a spot that goes away is left
    }
}

}  // namespace Zelvo::Project::Scripts::TovanZone

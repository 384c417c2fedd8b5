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
    if (!other.gameObject().CompareTag("Player")) {
        return;
    }
    _isTriggerEntered = true;
    if (TovanZoneManager* manager = TovanZoneManager::instance()) {
        manager->EnterSpot(*this);
    }
}

void TovanTrigger::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) {
        return;
    }
    _isTriggerEntered = false;
    if (TovanZoneManager* manager = TovanZoneManager::instance()) {
        manager->LeaveSpot(*this);
    }
}

void TovanTrigger::OnDisable() {
    if (_isTriggerEntered) {
        _isTriggerEntered = false;
        if (TovanZoneManager* manager = TovanZoneManager::instance()) {
            manager->LeaveSpot(*this);
        }
    }
}

}  // namespace Zelvo::Project::Scripts::TovanZone

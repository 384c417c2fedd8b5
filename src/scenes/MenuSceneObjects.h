// Everything of "Menu Scene" but the lobby's button handler: the hub, the lists and
// their panels, the directory, zones, countdowns, reminders, messages. The scene's
// builder makes these and binds the returned controls to the button handler; tests
// build them alone. Call inside a scene builder (or with an engine current).
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts {
class SignUpForSeminarManager;
}
namespace Zelvo::Project::Scripts::Menu_Scene {
class SearchInstantiation;
}
namespace Zelvo::Project::Scripts::Menu_Scene::Events {
class EventsManager;
class ReferenceManagerMenu;
}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Expo::Scenes {

struct MenuSceneObjects {
    Zelvo::Project::Scripts::Menu_Scene::Events::ReferenceManagerMenu* hub = nullptr;
    Zelvo::Project::Scripts::Menu_Scene::Events::EventsManager* eventsManager = nullptr;
    Zelvo::Project::Scripts::SignUpForSeminarManager* reminders = nullptr;
    Zelvo::Project::Scripts::Menu_Scene::SearchInstantiation* search = nullptr;
    Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene* switchScene = nullptr;

    // Controls the button handler takes.
    Platform::UI::Button* exteriorButton = nullptr;
    Platform::UI::Button* tovanZoneButton = nullptr;
    Platform::UI::Button* startTourButton = nullptr;
    Platform::UI::Button* logoutButton = nullptr;
    Platform::UI::Button* attendSpecialEventButton = nullptr;
    Platform::UI::Button* joinWebinarButton = nullptr;
    Platform::UI::Button* listenConcertButton = nullptr;
    Platform::UI::Button* enterZoneButton = nullptr;
    Platform::UI::Button* visitExhibitorButton = nullptr;
    Platform::UI::Toggle* musicOnToggle = nullptr;
};

MenuSceneObjects BuildMenuSceneObjects();  // The objects, named as listed in scenes/MenuScene.h.

}  // namespace Expo::Scenes

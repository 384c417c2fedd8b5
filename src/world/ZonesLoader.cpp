/*
 * Ties the click of the button on the same object to a zone load; handler, scene name and network
 * flag are read at the click, so later changes to them count.
 */
#include "world/ZonesLoader.h"

#include "platform/ui.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

void ZonesLoader::OnEnable() {
    if (auto* button = GetComponent<UI::Button>()) {
        m_click = button->onClick.Subscribe([this] {
            if (MultiplayerSceneHandler* handler = multiplayerSceneHandler.get()) {
                handler->LoadZone(sceneName, connectToNetwork);
            }
        });
    }
}

void ZonesLoader::OnDisable() {
    m_click.Reset();
}

}  // namespace Zelvo::Project::Scripts::Multiplayer

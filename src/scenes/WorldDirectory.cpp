/*
 * Builds the exhibitor search panel and the confirmation that follows a choice. The world UI's
 * button opens the panel, whose search, data and exhibitor components share one object inside it.
 * The confirmation is handed to the hub, and its Visit button closes both views before asking the
 * button controller to load the hall. Which exhibitor is meant is not passed along here, so it has
 * to be recorded before Visit is pressed.
 */
#include "scenes/WorldDirectory.h"

#include "lobby/ExhibitorManager.h"
#include "lobby/GetExhibitorData.h"
#include "lobby/SearchInstantiation.h"
#include "platform/ui.h"
#include "scenes/MenuSceneTemplates.h"
#include "scenes/SceneKit.h"
#include "stalls/StallDecorator.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneButtonController.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Events = Zelvo::Project::Scripts::Menu_Scene::Events;
using Zelvo::Project::Scripts::Menu_Scene::SearchInstantiation;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneButtonController;

void AddWorldDirectory(GameObject& canvas, GameObject& worldUi, MultiplayerReferenceManager& hub,
                       MultiplayerSceneButtonController& buttons) {
    UI::UIView& panel = SceneKit::ClosablePanel(canvas, "DirectoryPanel");
    GameObject& directory = UI::CreateUIObject("Directory", &panel.gameObject());
    auto& search = directory.AddComponent<SearchInstantiation>();
    search.newSearchField = &UI::AddInputField(panel.gameObject(), "SearchField");
    search.objTemplate = MenuTemplates::DirectoryEntryTemplate();
    search.resultItemParent = &UI::CreateUIObject("ExhibitorList", &panel.gameObject());
    directory.AddComponent<Events::GetExhibitorData>();
    // Starts, and so fetches, with the panel's first opening.
    directory.AddComponent<Events::ExhibitorManager>();
    SceneKit::OnClick(UI::AddButton(worldUi, "DirectoryButton", "Exhibitors"), panel,
                      [](UI::UIView& v) { v.Show(); });

    UI::UIView& confirmation = SceneKit::ClosablePanel(canvas, "ExhibitorConfirmation");
    UI::Text& text = UI::AddText(confirmation.gameObject(), "ExhibitorConfirmationText", "");
    confirmation.gameObject().AddComponent<Zelvo::Project::Scripts::Exhibitor_Gallery::SetStallName>().text =
        &text;
    // Nothing in this function opens the confirmation; the hub entry is how the handling of a
    // chosen exhibitor reaches it.
    hub.exhibitorSelectionConfirmation = &confirmation;
    UI::Button& visit = UI::AddButton(confirmation.gameObject(), "VisitExhibitorButton", "Visit");
    // The handler holds references that it tests at the click, so a view or controller that is
    // gone by then is skipped instead of being used.
    visit.onClick.AddListener([confirmation = Ref<UI::UIView>(confirmation), panel = Ref<UI::UIView>(panel),
                               buttons = Ref<MultiplayerSceneButtonController>(buttons)] {
        for (const Ref<UI::UIView>& view : {confirmation, panel}) {
            if (view) {
                view->Hide();
            }
        }
        if (buttons) {
            // Runs after both views are told to hide, so neither is left open over the change of
            // hall.
            buttons->LoadExhibitorThroughSearch();
        }
    });
    // Cancel hides only the confirmation. The directory behind it stays open for another choice.
    SceneKit::OnClick(UI::AddButton(confirmation.gameObject(), "CancelVisitButton", "Cancel"), confirmation,
                      [](UI::UIView& v) { v.Hide(); });
}

}  // namespace Expo::Scenes

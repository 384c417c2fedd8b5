/*
 * Makes the item templates for the lobby's lists: every function pairs a template name with a
 * builder that dresses a bare root object. A builder puts the control, if there is one, and the
 * item's script on the root, adds the named children and stores pointers to them in the script's
 * fields. Texts start empty, so whoever creates an item fills them in afterwards. The builders
 * capture nothing and share no state, so the functions can be called in any order.
 */
#include "scenes/MenuSceneTemplates.h"

#include "lobby/ConcertDayItem.h"
#include "lobby/ConcertEventItem.h"
#include "lobby/HallItem.h"
#include "lobby/LiveEventItem.h"
#include "lobby/LiveWebinarSpeakerItem.h"
#include "lobby/SearchItem.h"
#include "lobby/SeminarItemScript.h"
#include "lobby/SpecialEventItem.h"
#include "lobby/WebinarDayItem.h"
#include "media/NotificationItem.h"
#include "platform/ui.h"

namespace Expo::Scenes::MenuTemplates {

using namespace Expo::Platform;
namespace Events = Zelvo::Project::Scripts::Menu_Scene::Events;
namespace Menu = Zelvo::Project::Scripts::Menu_Scene;
using Zelvo::Project::Scripts::SeminarItemScript;
using Zelvo::Project::Scripts::Auth_Scene::NotificationItem;

namespace {
// Puts the rect on before the toggle and returns the toggle, because the builders still have to
// hand its address to a script that does not exist yet.
UI::Toggle& ItemToggle(GameObject& root) {
    root.AddComponent<UI::RectTransform>();
    return root.AddComponent<UI::Toggle>();
}

}  // namespace

Template SpecialEventTemplate() {
    return Template("SpecialEventItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::SpecialEventItem>();
        item.selectToggle = &toggle;
        item.titleText = &UI::AddText(root, "Title", "");
        // The field is spelled deyText while the child is named Day; a search by object name has
        // to use the second.
        item.deyText = &UI::AddText(root, "Day", "");
        item.timeText = &UI::AddText(root, "Time", "");
        item.speakerImage = &UI::AddImage(root, "Picture");
        item.statusImage = &UI::AddImage(root, "Status");
    });
}

Template HallTemplate() {
    return Template("HallItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::HallItem>();
        item._toggle = &toggle;
        item.hallNameText = &UI::AddText(root, "HallName", "");
    });
}

// This item and the reminder are the two without a toggle or button on the root: a day is a
// caption above its halls.
Template DayTemplate() {
    return Template("WebinarDayItem", [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        auto& item = root.AddComponent<Events::WebinarDayItem>();
        item.dayNameText = &UI::AddText(root, "DayName", "");
        // Starts without children. The script keeps the container itself, so hall items can be
        // parented under it later.
        item.hallParent = &UI::CreateUIObject("Halls", &root);
    });
}

Template SeminarTemplate() {
    return Template("SeminarItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        // A canvas group acts on its object and everything below, so it must sit on the root for
        // title, time and speaker to fade together.
        root.AddComponent<UI::CanvasGroup>();
        auto& item = root.AddComponent<SeminarItemScript>();
        item.toggle = &toggle;
        item.titleText = &UI::AddText(root, "Title", "");
        item.startTimeText = &UI::AddText(root, "Time", "");
        item.speakerText = &UI::AddText(root, "Speaker", "");
    });
}

Template LiveEventTemplate() {
    return Template("LiveEventItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::LiveEventItem>();
        item.toggle = &toggle;
        item.liveEventNameText = &UI::AddText(root, "Name", "");
        item.liveEventTopicText = &UI::AddText(root, "Topic", "");
        // The short description is shown by the child named Speaker, so the field and object names
        // differ here.
        item.liveEventShortDesText = &UI::AddText(root, "Speaker", "");
    });
}

Template SpeakerTemplate() {
    return Template("SpeakerItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::LiveWebinarSpeakerItem>();
        item.toggle = &toggle;
        item.speakerDesignationText = &UI::AddText(root, "Designation", "");
        item.speakerThumb = &UI::AddImage(root, "Thumb");
    });
}

Template ConcertDayTemplate() {
    return Template("ConcertDayItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::ConcertDayItem>();
        item._toggle = &toggle;
        item.dayText = &UI::AddText(root, "Day", "");
    });
}

Template ConcertEventTemplate() {
    return Template("ConcertEventItem", [](GameObject& root) {
        UI::Toggle& toggle = ItemToggle(root);
        auto& item = root.AddComponent<Events::ConcertEventItem>();
        item.toggle = &toggle;
        item.titleText = &UI::AddText(root, "Title", "");
        item.timeText = &UI::AddText(root, "Time", "");
        item.image = &UI::AddImage(root, "Picture");
        item.statusImage = &UI::AddImage(root, "Status");
    });
}

Template DirectoryEntryTemplate() {
    return Template("DirectoryEntry", [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        // Unlike the toggles above, the button is not stored in a field of the script; it is
        // reached through the root object.
        root.AddComponent<UI::Button>();
        auto& item = root.AddComponent<Menu::SearchItem>();
        item.exhibitorNameText = &UI::AddText(root, "CompanyName", "");
        item.exhibitorInfoText = &UI::AddText(root, "Info", "");
    });
}

Template ReminderTemplate() {
    return Template("ReminderItem", [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        auto& item = root.AddComponent<NotificationItem>();
        item.messageText = &UI::AddText(root, "Message", "");
    });
}

}  // namespace Expo::Scenes::MenuTemplates

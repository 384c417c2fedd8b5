/*
 * Builds the lobby's object tree: main menu, one closable panel per topic, message views, and the
 * components that fetch and list the data. Nearly everything meets in the ReferenceManagerMenu
 * hub, whose fields receive the parents, templates, texts and buttons as they are made. Taps that
 * open panels, share or set reminders are wired here, while the buttons that leave the lobby are
 * returned in MenuSceneObjects for the caller to bind. The order matters: the hub comes first, and
 * the request components come before the panels whose buttons capture them.
 */
#include "scenes/MenuSceneObjects.h"

#include <memory>
#include <string>
#include <vector>

#include "app/InternetChecker.h"
#include "app/LoadImage.h"
#include "app/SwitchScene.h"
#include "lobby/ClearItems.h"
#include "lobby/ConcertDayItem.h"
#include "lobby/ConcertEventItem.h"
#include "lobby/EventRemainingTimeUi.h"
#include "lobby/EventTimeRemainingInfo.h"
#include "lobby/EventTimeRemainingManager.h"
#include "lobby/EventsInfoHolder.h"
#include "lobby/EventsManager.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ExhibitorManager.h"
#include "lobby/GetEventsResponse.h"
#include "lobby/GetExhibitorData.h"
#include "lobby/GetRemainingTime.h"
#include "lobby/HallItem.h"
#include "lobby/LiveEventItem.h"
#include "lobby/LiveWebinarSpeakerItem.h"
#include "lobby/LoadConcertInfo.h"
#include "lobby/LoadLiveWebinarsInfo.h"
#include "lobby/LoadSpecialEventInfo.h"
#include "lobby/LoadWebinarInfo.h"
#include "lobby/MenuEffect.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SearchInstantiation.h"
#include "lobby/SearchItem.h"
#include "lobby/SeminarItemScript.h"
#include "lobby/ShareSystemController.h"
#include "lobby/SignUpForSeminarManager.h"
#include "lobby/SpecialEventItem.h"
#include "lobby/WebinarDayItem.h"
#include "lobby/ZoneButtonToggleManager.h"
#include "media/NotificationItem.h"
#include "platform/ui.h"
#include "scenes/MenuSceneTemplates.h"
#include "scenes/SceneKit.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Events = Zelvo::Project::Scripts::Menu_Scene::Events;
namespace Menu = Zelvo::Project::Scripts::Menu_Scene;
using Zelvo::Project::Scripts::SeminarItemScript;
using Zelvo::Project::Scripts::SignUpForSeminarManager;
using Zelvo::Project::Scripts::Auth_Scene::NotificationItem;

namespace {

// A small plain picture, so status and zone images show something named in dumps.
std::shared_ptr<Sprite> Picture(const std::string& name, Color color) {
    // Sixteen pixels of one colour; the name goes to the sprite, not to the texture.
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->Fill(color);
    return Sprite::Create(texture, name);
}

// A panel that starts closed, with a close button named after it.
UI::UIView& Panel(GameObject& parent, const std::string& name) {
    return SceneKit::ClosablePanel(parent, name);
}

// A message view with a text and an OK button that hides it.
UI::UIView& Message(GameObject& parent, const std::string& name, const std::string& text) {
    // Child names derive from the view's: "ReminderPopup" gets "ReminderPopupText" and
    // "ReminderPopupOkButton". The view starts hidden and is returned so that the caller can store
    // it where it will be shown from.
    UI::UIView& view = UI::AddView(parent, name, /*startHidden=*/true);
    view.showDuration = 0.1f;
    view.hideDuration = 0.1f;
    UI::AddText(view.gameObject(), name + "Text", text);
    Ref<UI::UIView> ref(view);
    UI::AddButton(view.gameObject(), name + "OkButton", "OK").onClick.AddListener([ref] {
        if (ref) {
            ref->Hide();
        }
    });
    return view;
}

// With a group, the items exclude one another, and allowSwitchOff also lets the chosen one be
// cleared, so a list may have no selection. Without a group, items can be ticked independently.
GameObject& List(GameObject& parent, const std::string& name, bool withGroup) {
    GameObject& list = UI::CreateUIObject(name, &parent);
    if (withGroup) {
        list.AddComponent<UI::ToggleGroup>().allowSwitchOff = true;
    }
    return list;
}

template <class F>
void OnClick(UI::Button& button, F fn) {
    button.onClick.AddListener(std::move(fn));
}

// Calls fn on the component while it exists (controls outlive nothing, but stay safe).
template <class T, class F>
std::function<void()> On(T& target, F fn) {
    return [ref = Ref<T>(&target), fn] {
        if (T* t = ref.get()) {
            fn(*t);
        }
    };
}

}  // namespace

// The result holds plain pointers to scene objects and owns none of them, so it must not be used
// after the scene's objects are destroyed.
MenuSceneObjects BuildMenuSceneObjects() {
    MenuSceneObjects out;
    {
        // The hub first: everything awoken after it finds it in OnEnable.
        GameObject& hubObject = GameObject::Create("ReferenceManagerMenu");
        auto& hub = hubObject.AddComponent<Events::ReferenceManagerMenu>();
        GameObject::Create("EventsInfoHolder").AddComponent<Events::EventsInfoHolder>();
        // The exhibitor confirmation further down reads the chosen stall's name from this holder
        // through Instance().
        GameObject::Create("ExhibitorInfoHolder").AddComponent<Events::ExhibitorInfoHolder>();

        SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
        SceneKit::Connectivity connectivity =
            SceneKit::AddConnectivity(flow, /*checkContinuously=*/true, /*withPopup=*/true);
        hub.internetChecker = connectivity.checker;
        hub.loadImage = &hubObject.AddComponent<Zelvo::Project::Scripts::Core::LoadImage>();
        // These flat pictures stand for an event's status and, after the first three, for the
        // zones. They are made once and kept in the hub.
        hub.recordedImage = Picture("Recorded", Color{0.2f, 0.4f, 1.f, 1.f});
        hub.liveImage = Picture("Live", Color{1.f, 0.1f, 0.1f, 1.f});
        hub.upcomingImage = Picture("Upcoming", Color{0.6f, 0.6f, 0.6f, 1.f});
        hub.mibSprite = Picture("MadeInBangladesh", Color{0.f, 0.5f, 0.f, 1.f});
        hub.eGovernanceSprite = Picture("EGovernance", Color{0.f, 0.3f, 0.6f, 1.f});
        hub.softwareSprite = Picture("MobileSoftwareInnovation", Color{0.5f, 0.f, 0.5f, 1.f});
        hub.specialSprite = Picture("Special", Color{0.9f, 0.7f, 0.f, 1.f});
        hub.bpoSprite = Picture("BPO", Color{0.f, 0.6f, 0.6f, 1.f});
        hub.startUpSprite = Picture("StartUp", Color{1.f, 0.4f, 0.f, 1.f});
        hub.eCommerceSprite = Picture("ECommerce", Color{0.8f, 0.f, 0.3f, 1.f});

        UI::Canvas& canvas = UI::CreateCanvas("MenuCanvas");
        GameObject& ui = canvas.gameObject();

        // ---- main menu
        GameObject& menu = UI::CreateUIObject("MainMenu", &ui);
        UI::Button& exterior = UI::AddButton(menu, "ExteriorButton", "Exterior");
        UI::Button& tovan = UI::AddButton(menu, "TovanZoneButton", "Memorial Zone");
        UI::Button& tour = UI::AddButton(menu, "StartTourButton", "Start Tour");
        UI::Button& specialButton = UI::AddButton(menu, "SpecialEventsButton", "Special Events");
        UI::Button& webinarsButton = UI::AddButton(menu, "WebinarsButton", "Webinars");
        UI::Button& concertsButton = UI::AddButton(menu, "ConcertsButton", "Concerts");
        UI::Button& directoryButton = UI::AddButton(menu, "DirectoryButton", "Exhibitors");
        UI::Button& zonesButton = UI::AddButton(menu, "ZonesButton", "Zones");
        UI::Button& remindersButton = UI::AddButton(menu, "RemindersButton", "Reminders");
        UI::Button& shareApp = UI::AddButton(menu, "ShareAppButton", "Share App");
        UI::Button& sharePhoto = UI::AddButton(menu, "SharePhotoButton", "Share Photo");
        UI::Button& logout = UI::AddButton(menu, "LogoutButton", "Logout");
        // The group is added by hand instead of through List, which would set allowSwitchOff and
        // so permit neither music toggle to be on.
        GameObject& music = List(menu, "MusicSwitch", false);
        UI::ToggleGroup& musicGroup = music.AddComponent<UI::ToggleGroup>();
        // Music On starts selected and Music Off cleared, which fits a group with one choice at a
        // time.
        UI::Toggle& musicOn = UI::AddToggle(music, "MusicOnToggle", "Music On", true, &musicGroup);
        UI::Toggle& musicOff = UI::AddToggle(music, "MusicOffToggle", "Music Off", false, &musicGroup);
        hub.musicOnToggle = &musicOn;
        // Music On goes to the caller as well as the hub, because the caller listens to its
        // changes; Music Off goes to the hub alone.
        out.musicOnToggle = &musicOn;
        hub.musicOffToggle = &musicOff;
        // These buttons have no listener here; the caller binds them. The panel and share buttons
        // are wired in this function and stay out of the result.
        out.exteriorButton = &exterior;
        out.tovanZoneButton = &tovan;
        out.startTourButton = &tour;
        out.logoutButton = &logout;

        auto& share = GameObject::Create("ShareSystemController").AddComponent<Menu::ShareSystemController>();
        share.shareText = "Visit the virtual technology exhibition with me!";
        share.textureName = "exhibition.png";
        share.shareableTexture2D = std::make_shared<Texture2D>(64, 64);
        // The shared picture is a plain 64 by 64 blue square, filled before the share buttons are
        // wired.
        share.shareableTexture2D->Fill(Color{0.1f, 0.3f, 0.7f, 1.f});
        OnClick(shareApp, On(share, [](Menu::ShareSystemController& s) { s.OnShareLinkButtonClicked(); }));
        OnClick(sharePhoto, On(share, [](Menu::ShareSystemController& s) { s.OnSharePhotoButtonClicked(); }));

        // ---- countdowns
        GameObject& countdowns = GameObject::Create("Countdowns");
        countdowns.AddComponent<Events::EventTimeRemainingInfo>();
        countdowns.AddComponent<Events::GetRemainingTime>();
        auto& countdownUi = countdowns.AddComponent<Events::EventRemainingTimeUi>();
        // The two texts hang from the main menu, where they can be seen, while the components that
        // work them sit on an object outside the canvas.
        countdownUi.webinarsTime = &UI::AddText(menu, "WebinarCountdown", "");
        countdownUi.concertTime = &UI::AddText(menu, "ConcertCountdown", "");
        countdowns.AddComponent<Events::EventTimeRemainingManager>().eventRemainingTimeUi = &countdownUi;

        // ---- schedule requests
        GameObject& eventsObject = GameObject::Create("EventsManager");
        // Requests and reminders live on objects of their own, not on a panel, so hiding a panel
        // does not switch them off. They are made before the panels because the buttons below
        // capture them.
        eventsObject.AddComponent<Events::GetEventsResponse>();
        auto& events = eventsObject.AddComponent<Events::EventsManager>();
        auto& reminders = GameObject::Create("SeminarReminders").AddComponent<SignUpForSeminarManager>();

        // ---- special events
        UI::UIView& specialPanel = Panel(ui, "SpecialEventsPanel");
        // Each of the four data panels, for special events, seminars, concerts and exhibitors,
        // carries its own ClearItems, and the hub keeps each in a separate field.
        hub.specialEventsClearItems = &specialPanel.gameObject().AddComponent<Events::ClearItems>();
        GameObject& specialList = List(specialPanel.gameObject(), "SpecialEventList", true);
        auto& specialBuilder = specialPanel.gameObject().AddComponent<Events::LoadSpecialEventInfo>();
        specialBuilder.specialEventTemplate = MenuTemplates::SpecialEventTemplate();
        specialBuilder.specialEventParent = &specialList;
        // This is the group that List put on the same parent, so the builder's items and the list
        // share one selection.
        specialBuilder.toggleGroup = specialList.GetComponent<UI::ToggleGroup>();
        UI::Button& attendSpecial =
            UI::AddButton(specialPanel.gameObject(), "AttendSpecialEventButton", "Attend");
        // The hub and the caller both get this button: the caller binds its tap, and the hub gives
        // the lobby's other components access to it. The join and listen buttons below are handled
        // the same way.
        hub.specialSeminarButton = &attendSpecial;
        out.attendSpecialEventButton = &attendSpecial;
        // Each tap shows the panel and asks for the events again, even if the panel is already
        // open. Panel and manager are tested separately, so the loss of one does not stop the
        // other.
        OnClick(specialButton,
                [panel = Ref<UI::UIView>(specialPanel), events = Ref<Events::EventsManager>(events)] {
                    if (panel) {
                        panel->Show();
                    }
                    if (events) {
                        events->GetSpecialEventData();
                    }
                });

        // ---- webinars by day and hall, live webinars, reminders (one panel, one clear-items)
        UI::UIView& seminarPanel = Panel(ui, "SeminarPanel");
        hub.SeminarEventsClearItems = &seminarPanel.gameObject().AddComponent<Events::ClearItems>();
        // Days form a group with one open choice. The seminar list below has no group, since its
        // items are tick boxes and several seminars can be picked for one reminder request.
        GameObject& dayList = List(seminarPanel.gameObject(), "WebinarDayList", true);
        auto& webinarBuilder = seminarPanel.gameObject().AddComponent<Events::LoadWebinarInfo>();
        webinarBuilder.dayTemplate = MenuTemplates::DayTemplate();
        webinarBuilder.hallTemplate = MenuTemplates::HallTemplate();
        webinarBuilder.dayParent = &dayList;
        webinarBuilder.toggleGroup = dayList.GetComponent<UI::ToggleGroup>();
        GameObject& seminarList = List(seminarPanel.gameObject(), "SeminarList", false);
        // The hub, not the panel's day builder, receives the seminar template and its parent.
        hub.webinarTemplate = MenuTemplates::SeminarTemplate();
        hub.webinarParent = &seminarList;
        UI::Button& remindMe = UI::AddButton(seminarPanel.gameObject(), "RemindMeButton", "Remind Me");
        hub.remindMeSeminarButton = &remindMe;
        // The reminder component outlives a closed panel, as it sits on its own object; On still
        // checks it at each tap.
        OnClick(remindMe, On(reminders, [](SignUpForSeminarManager& r) { r.SignUpButtonClicked(); }));

        // Live webinars do have a group: the title, details and speaker list beside them are
        // single fields, with room for one chosen event.
        GameObject& liveList = List(seminarPanel.gameObject(), "LiveWebinarList", true);
        auto& liveBuilder = seminarPanel.gameObject().AddComponent<Events::LoadLiveWebinarsInfo>();
        liveBuilder.liveEventTemplate = MenuTemplates::LiveEventTemplate();
        liveBuilder.liveEventTemplateParent = &liveList;
        hub.liveWebinarsTileText = &UI::AddText(seminarPanel.gameObject(), "LiveWebinarTitle", "");
        hub.liveWebinarsDetailsText = &UI::AddText(seminarPanel.gameObject(), "LiveWebinarDetails", "");
        // Speakers form a group as well, matching the single biography text.
        hub.speakerThumbParent = &List(seminarPanel.gameObject(), "SpeakerList", true);
        hub.speakerThumb = MenuTemplates::SpeakerTemplate();
        hub.speakerBioText = &UI::AddText(seminarPanel.gameObject(), "SpeakerBio", "");
        UI::Button& joinWebinar = UI::AddButton(seminarPanel.gameObject(), "JoinWebinarButton", "Join");
        hub.attendButton = &joinWebinar;
        out.joinWebinarButton = &joinWebinar;
        // The day list is captured as a Ref too, because the tap looks at its children to decide
        // whether the schedule has to be fetched.
        OnClick(webinarsButton,
                [panel = Ref<UI::UIView>(seminarPanel), events = Ref<Events::EventsManager>(events),
                 reminders = Ref<SignUpForSeminarManager>(reminders), days = Ref<GameObject>(dayList)] {
                    if (panel) {
                        panel->Show();
                    }
                    if (events) {
                        // The days were built when the lobby opened; closing the panel empties them.
                        if (days && days->childCount() == 0 && !events->WebinarsPending()) {
                            events->GetWebinarEventData();
                        }
                        // Live webinars, and the wish list below, are requested on every tap,
                        // whatever the day list holds.
                        events->GetLiveWebinarEventData();
                    }
                    if (reminders) {
                        reminders->GetSeminarWishList();
                    }
                });

        // ---- concerts
        UI::UIView& concertPanel = Panel(ui, "ConcertPanel");
        hub.ConcertEventsClearItems = &concertPanel.gameObject().AddComponent<Events::ClearItems>();
        GameObject& concertDays = List(concertPanel.gameObject(), "ConcertDayList", true);
        auto& concertBuilder = concertPanel.gameObject().AddComponent<Events::LoadConcertInfo>();
        concertBuilder.concertDayTemplate = MenuTemplates::ConcertDayTemplate();
        concertBuilder.concertDayParent = &concertDays;
        concertBuilder.toggleGroup = concertDays.GetComponent<UI::ToggleGroup>();
        GameObject& concertList = List(concertPanel.gameObject(), "ConcertList", true);
        // The concert items' template, parent and group go to the hub, while the day template and
        // its parent go to the builder on the panel.
        hub.concertEventItem = MenuTemplates::ConcertEventTemplate();
        hub.convertEventParent = &concertList;
        hub.convertEventParentToggleGroup = concertList.GetComponent<UI::ToggleGroup>();
        UI::Button& listen = UI::AddButton(concertPanel.gameObject(), "ListenConcertButton", "Listen");
        hub.listenButton = &listen;
        out.listenConcertButton = &listen;
        // Unlike the webinar days, concerts are requested on each tap with no look at what the
        // list already holds.
        OnClick(concertsButton,
                [panel = Ref<UI::UIView>(concertPanel), events = Ref<Events::EventsManager>(events)] {
                    if (panel) {
                        panel->Show();
                    }
                    if (events) {
                        events->GetConcertEventData();
                    }
                });

        // ---- exhibitor directory
        UI::UIView& directoryPanel = Panel(ui, "DirectoryPanel");
        hub.ExhibitorentsEventClearItems = &directoryPanel.gameObject().AddComponent<Events::ClearItems>();
        // The search and the exhibitor manager sit on a child of the panel, so they become active
        // along with it. That is why the first opening can start the manager.
        GameObject& directory = UI::CreateUIObject("Directory", &directoryPanel.gameObject());
        auto& search = directory.AddComponent<Menu::SearchInstantiation>();
        search.newSearchField = &UI::AddInputField(directoryPanel.gameObject(), "SearchField");
        search.objTemplate = MenuTemplates::DirectoryEntryTemplate();
        search.resultItemParent = &List(directoryPanel.gameObject(), "ExhibitorList", false);
        directory.AddComponent<Events::GetExhibitorData>();
        auto& exhibitors = directory.AddComponent<Events::ExhibitorManager>();
        // The first opening starts the manager, which fetches; closing the panel empties the
        // list, so each later opening of a closed panel fetches again.
        OnClick(directoryButton, [panel = Ref<UI::UIView>(directoryPanel),
                                  exhibitors = Ref<Events::ExhibitorManager>(exhibitors),
                                  opened = std::make_shared<bool>(false)] {
            if (!panel) {
                return;
            }
            // Read before Show, which would make the panel active and hide the answer.
            const bool wasClosed = !panel->gameObject().activeSelf();
            panel->Show();
            // The first tap finds the flag false and does not fetch here. A tap while the panel is
            // open finds wasClosed false and does not fetch either. A tap after closing finds both
            // true and calls GotJwtToken for a new list.
            if (*opened && wasClosed && exhibitors) {
                exhibitors->GotJwtToken();
            }
            *opened = true;
        });

        // ---- zones
        UI::UIView& zonePanel = Panel(ui, "ZonePanel");
        auto& zones = zonePanel.gameObject().AddComponent<Menu::ZoneButtonToggleManager>();
        GameObject& zoneToggles = List(zonePanel.gameObject(), "ZoneToggles", true);
        UI::ToggleGroup* zoneGroup = zoneToggles.GetComponent<UI::ToggleGroup>();
        using ZoneOp = void (Menu::ZoneButtonToggleManager::*)(bool);
        // Pairs each toggle's object name with the manager method it calls. A new zone needs one
        // more row, and its name must end in "Toggle", because the label is cut from it.
        const std::vector<std::pair<std::string, ZoneOp>> zoneControls = {
            {"MadeInBangladeshToggle", &Menu::ZoneButtonToggleManager::OnClickMadeInBangladesh},
            {"EGovernanceToggle", &Menu::ZoneButtonToggleManager::OnClickEGovernance},
            {"SoftwareToggle", &Menu::ZoneButtonToggleManager::OnClickSoftware},
            {"SpecialZoneToggle", &Menu::ZoneButtonToggleManager::OnClickMadeSpecialZone},
            {"BPOToggle", &Menu::ZoneButtonToggleManager::OnClickBPO},
            {"StartUpToggle", &Menu::ZoneButtonToggleManager::OnClickStartUp},
            {"ECommerceToggle", &Menu::ZoneButtonToggleManager::OnClickECommerce},
        };
        for (const auto& [name, op] : zoneControls) {
            // The label is the name without its last six characters, the length of "Toggle":
            // "BPOToggle" has nine, so three remain and the label reads "BPO".
            UI::Toggle& t =
                UI::AddToggle(zoneToggles, name, name.substr(0, name.size() - 6), false, zoneGroup);
            // The copy op = op is needed because C++17 does not allow a structured binding to be
            // captured directly. The method is told of both changes, so when another zone is
            // chosen the earlier one is called with false.
            t.onValueChanged.AddListener([ref = Ref<Menu::ZoneButtonToggleManager>(zones), op = op](bool on) {
                if (ref) {
                    (ref.get()->*op)(on);
                }
            });
        }
        // The image is made without a sprite of its own; the zone sprites are in the hub beside
        // it.
        hub.zoneImage = &UI::AddImage(zonePanel.gameObject(), "ZoneImage");
        out.enterZoneButton = &UI::AddButton(zonePanel.gameObject(), "EnterZoneButton", "Enter");
        OnClick(zonesButton, [panel = Ref<UI::UIView>(zonePanel)] {
            if (panel) {
                panel->Show();
            }
        });

        // ---- push reminders
        UI::UIView& reminderPanel = Panel(ui, "ReminderPanel");
        hub.notiTemplate = MenuTemplates::ReminderTemplate();
        hub.notiTemplateParent = &List(reminderPanel.gameObject(), "ReminderList", false);
        // The ticker belongs to the main menu, not to the reminder panel, so it can appear while
        // that panel is closed. It starts inactive, and the hub keeps it for whoever shows it.
        GameObject& ticker = UI::CreateUIObject("ReminderTicker", &menu);
        UI::AddText(ticker, "ReminderTickerText", "New reminder");
        ticker.SetActive(false);
        hub.notiTicker = &ticker;
        OnClick(remindersButton, [panel = Ref<UI::UIView>(reminderPanel)] {
            if (panel) {
                panel->Show();
            }
        });

        // ---- messages and the busy indicator
        hub.noDataMessagePanel = &Message(ui, "NoDataMessage", "No data found. Please try again later.");
        hub.joinEventMessagePanel =
            &Message(ui, "JoinEventMessage", "Please select an event with a video to join.");
        hub.reminderPopup = &Message(ui, "ReminderPopup", "Your reminders are set.");
        // Built without Message because it offers a choice of two buttons, and its text depends on
        // the selected stall.
        UI::UIView& confirmation = UI::AddView(ui, "ExhibitorConfirmation", /*startHidden=*/true);
        UI::Text& confirmationText = UI::AddText(confirmation.gameObject(), "ExhibitorConfirmationText", "");
        // The question is written each time the view begins to show, so selectedStallName must be
        // set before Show is called. For a stall named "A1" it reads "Do you want to visit A1's
        // Stall?", with "A1's" in white. If the holder is missing, the previous text stays.
        confirmation.stateChanged.AddListener(
            [text = Ref<UI::Text>(confirmationText)](UI::UIViewState state) {
                Events::ExhibitorInfoHolder* holder = Events::ExhibitorInfoHolder::Instance();
                if (state == UI::UIViewState::Showing && text && holder != nullptr) {
                    text->SetText("Do you want to visit <color=#FFFFFF>" + holder->selectedStallName +
                                  "'s </color>Stall?");
                }
            });
        // Visit is handed to the caller, which binds it; Cancel needs nothing but the view and is
        // wired here.
        out.visitExhibitorButton = &UI::AddButton(confirmation.gameObject(), "VisitExhibitorButton", "Visit");
        OnClick(UI::AddButton(confirmation.gameObject(), "CancelVisitButton", "Cancel"),
                [view = Ref<UI::UIView>(confirmation)] {
                    if (view) {
                        view->Hide();
                    }
                });
        hub.exhibitorSelectionConfirmation = &confirmation;
        UI::UIView& loading = UI::AddView(ui, "LoadingCircle", /*startHidden=*/true);
        // Zero durations make the busy indicator appear and vanish at once, with no transition,
        // unlike the messages, which take 0.1 each way.
        loading.showDuration = 0.f;
        loading.hideDuration = 0.f;
        GameObject& spinner = UI::CreateUIObject("Spinner", &loading.gameObject());
        spinner.AddComponent<UI::Image>();
        spinner.AddComponent<Menu::MenuEffect>().duration = 1.f;
        hub.loadingCircle = &loading;
        // The remaining pointers are the components that the caller may need beyond the buttons;
        // switchScene comes from the scene flow made at the start.
        out.hub = &hub;
        out.switchScene = flow.switchScene;
        out.eventsManager = &events;
        out.reminders = &reminders;
        out.search = &search;
    }
    return out;
}

}  // namespace Expo::Scenes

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
    auto texture = std::make_shared<Texture2D>(4, 4);
    texture->Fill(color);
    return Sprite::Create(texture, name);
}

// A panel that starts closed, with a close button named after it.
UI::UIView& Panel(GameObject& parent, const std::string& name) {
    UI::UIView& view = UI::AddView(parent, name, /*startHidden=*/true);
    view.showDuration = 0.1f;
    view.hideDuration = 0.1f;
    UI::AddButton(view.gameObject(), name + "CloseButton", "Close")
        .onClick.AddListener(WhileAlive(view, [&view] { view.Hide(); }));
    return view;
}

// A message view with a text and an OK button that hides it.
UI::UIView& Message(GameObject& parent, const std::string& name, const std::string& text) {
    UI::UIView& view = UI::AddView(parent, name, /*startHidden=*/true);
    view.showDuration = 0.1f;
    view.hideDuration = 0.1f;
    UI::AddText(view.gameObject(), name + "Text", text);
    UI::AddButton(view.gameObject(), name + "OkButton", "OK").onClick.AddListener(WhileAlive(view, [&view] {
        view.Hide();
    }));
    return view;
}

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

// Opens the panel when the button is tapped.
void OpensPanel(UI::Button& button, UI::UIView& panel) {
    OnClick(button, WhileAlive(panel, [&panel] { panel.Show(); }));
}

// Opens the panel and starts the list's request when the button is tapped.
void OpensPanelAndFetches(UI::Button& button, UI::UIView& panel, Events::EventsManager* events,
                          void (Events::EventsManager::*fetch)()) {
    OnClick(button, [panel = Ref<UI::UIView>(panel), events = Ref<Events::EventsManager>(events), fetch] {
        if (panel) {
            panel->Show();
        }
        if (events) {
            (events.get()->*fetch)();
        }
    });
}

// The lobby's main menu: its buttons open the panels built after it.
struct MainMenu {
    GameObject* object = nullptr;
    UI::Button* specialEvents = nullptr;
    UI::Button* webinars = nullptr;
    UI::Button* concerts = nullptr;
    UI::Button* directory = nullptr;
    UI::Button* zones = nullptr;
    UI::Button* reminders = nullptr;
};

// What the sections share while the scene is built.
struct MenuBuild {
    Events::ReferenceManagerMenu& hub;
    GameObject& ui;  // the canvas
    MenuSceneObjects& out;
    MainMenu menu;
    Events::EventsManager* events = nullptr;
    SignUpForSeminarManager* reminders = nullptr;
};

void AddHubPictures(Events::ReferenceManagerMenu& hub) {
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
}

void BuildMainMenu(MenuBuild& b) {
    GameObject& menu = UI::CreateUIObject("MainMenu", &b.ui);
    b.menu.object = &menu;
    UI::Button& exterior = UI::AddButton(menu, "ExteriorButton", "Exterior");
    UI::Button& tovan = UI::AddButton(menu, "TovanZoneButton", "Memorial Zone");
    UI::Button& tour = UI::AddButton(menu, "StartTourButton", "Start Tour");
    b.menu.specialEvents = &UI::AddButton(menu, "SpecialEventsButton", "Special Events");
    b.menu.webinars = &UI::AddButton(menu, "WebinarsButton", "Webinars");
    b.menu.concerts = &UI::AddButton(menu, "ConcertsButton", "Concerts");
    b.menu.directory = &UI::AddButton(menu, "DirectoryButton", "Exhibitors");
    b.menu.zones = &UI::AddButton(menu, "ZonesButton", "Zones");
    b.menu.reminders = &UI::AddButton(menu, "RemindersButton", "Reminders");
    UI::Button& shareApp = UI::AddButton(menu, "ShareAppButton", "Share App");
    UI::Button& sharePhoto = UI::AddButton(menu, "SharePhotoButton", "Share Photo");
    UI::Button& logout = UI::AddButton(menu, "LogoutButton", "Logout");
    GameObject& music = List(menu, "MusicSwitch", false);
    UI::ToggleGroup& musicGroup = music.AddComponent<UI::ToggleGroup>();
    UI::Toggle& musicOn = UI::AddToggle(music, "MusicOnToggle", "Music On", true, &musicGroup);
    UI::Toggle& musicOff = UI::AddToggle(music, "MusicOffToggle", "Music Off", false, &musicGroup);
    b.hub.musicOnToggle = &musicOn;
    b.out.musicOnToggle = &musicOn;
    b.hub.musicOffToggle = &musicOff;
    b.out.exteriorButton = &exterior;
    b.out.tovanZoneButton = &tovan;
    b.out.startTourButton = &tour;
    b.out.logoutButton = &logout;

    auto& share = GameObject::Create("ShareSystemController").AddComponent<Menu::ShareSystemController>();
    share.shareText = "Visit the virtual technology exhibition with me!";
    share.textureName = "exhibition.png";
    share.shareableTexture2D = std::make_shared<Texture2D>(64, 64);
    share.shareableTexture2D->Fill(Color{0.1f, 0.3f, 0.7f, 1.f});
    OnClick(shareApp, WhileAlive(share, [&share] { share.OnShareLinkButtonClicked(); }));
    OnClick(sharePhoto, WhileAlive(share, [&share] { share.OnSharePhotoButtonClicked(); }));
}

void BuildCountdowns(MenuBuild& b) {
    GameObject& countdowns = GameObject::Create("Countdowns");
    countdowns.AddComponent<Events::EventTimeRemainingInfo>();
    countdowns.AddComponent<Events::GetRemainingTime>();
    auto& countdownUi = countdowns.AddComponent<Events::EventRemainingTimeUi>();
    countdownUi.webinarsTime = &UI::AddText(*b.menu.object, "WebinarCountdown", "");
    countdownUi.concertTime = &UI::AddText(*b.menu.object, "ConcertCountdown", "");
    countdowns.AddComponent<Events::EventTimeRemainingManager>().eventRemainingTimeUi = &countdownUi;
}

void BuildScheduleRequests(MenuBuild& b) {
    GameObject& eventsObject = GameObject::Create("EventsManager");
    eventsObject.AddComponent<Events::GetEventsResponse>();
    b.events = &eventsObject.AddComponent<Events::EventsManager>();
    b.reminders = &GameObject::Create("SeminarReminders").AddComponent<SignUpForSeminarManager>();
}

void BuildSpecialEvents(MenuBuild& b) {
    UI::UIView& specialPanel = Panel(b.ui, "SpecialEventsPanel");
    b.hub.specialEventsClearItems = &specialPanel.gameObject().AddComponent<Events::ClearItems>();
    GameObject& specialList = List(specialPanel.gameObject(), "SpecialEventList", true);
    auto& specialBuilder = specialPanel.gameObject().AddComponent<Events::LoadSpecialEventInfo>();
    specialBuilder.specialEventTemplate = MenuTemplates::SpecialEventTemplate();
    specialBuilder.specialEventParent = &specialList;
    specialBuilder.toggleGroup = specialList.GetComponent<UI::ToggleGroup>();
    UI::Button& attendSpecial =
        UI::AddButton(specialPanel.gameObject(), "AttendSpecialEventButton", "Attend");
    b.hub.specialSeminarButton = &attendSpecial;
    b.out.attendSpecialEventButton = &attendSpecial;
    OpensPanelAndFetches(*b.menu.specialEvents, specialPanel, b.events,
                         &Events::EventsManager::GetSpecialEventData);
}

// Webinars by day and hall, live webinars and reminders: one panel, one clear-items.
void BuildSeminars(MenuBuild& b) {
    UI::UIView& seminarPanel = Panel(b.ui, "SeminarPanel");
    GameObject& panel = seminarPanel.gameObject();
    b.hub.SeminarEventsClearItems = &panel.AddComponent<Events::ClearItems>();
    GameObject& dayList = List(panel, "WebinarDayList", true);
    auto& webinarBuilder = panel.AddComponent<Events::LoadWebinarInfo>();
    webinarBuilder.dayTemplate = MenuTemplates::DayTemplate();
    webinarBuilder.hallTemplate = MenuTemplates::HallTemplate();
    webinarBuilder.dayParent = &dayList;
    webinarBuilder.toggleGroup = dayList.GetComponent<UI::ToggleGroup>();
    GameObject& seminarList = List(panel, "SeminarList", false);
    b.hub.webinarTemplate = MenuTemplates::SeminarTemplate();
    b.hub.webinarParent = &seminarList;
    UI::Button& remindMe = UI::AddButton(panel, "RemindMeButton", "Remind Me");
    b.hub.remindMeSeminarButton = &remindMe;
    SignUpForSeminarManager& reminders = *b.reminders;
    OnClick(remindMe, WhileAlive(reminders, [&reminders] { reminders.SignUpButtonClicked(); }));

    GameObject& liveList = List(panel, "LiveWebinarList", true);
    auto& liveBuilder = panel.AddComponent<Events::LoadLiveWebinarsInfo>();
    liveBuilder.liveEventTemplate = MenuTemplates::LiveEventTemplate();
    liveBuilder.liveEventTemplateParent = &liveList;
    b.hub.liveWebinarsTileText = &UI::AddText(panel, "LiveWebinarTitle", "");
    b.hub.liveWebinarsDetailsText = &UI::AddText(panel, "LiveWebinarDetails", "");
    b.hub.speakerThumbParent = &List(panel, "SpeakerList", true);
    b.hub.speakerThumb = MenuTemplates::SpeakerTemplate();
    b.hub.speakerBioText = &UI::AddText(panel, "SpeakerBio", "");
    UI::Button& joinWebinar = UI::AddButton(panel, "JoinWebinarButton", "Join");
    b.hub.attendButton = &joinWebinar;
    b.out.joinWebinarButton = &joinWebinar;
    OnClick(*b.menu.webinars,
            [panel = Ref<UI::UIView>(seminarPanel), events = Ref<Events::EventsManager>(b.events),
             reminders = Ref<SignUpForSeminarManager>(b.reminders), days = Ref<GameObject>(dayList)] {
                if (panel) {
                    panel->Show();
                }
                if (events) {
                    // The days were built when the lobby opened; closing the panel empties them.
                    if (days && days->childCount() == 0 && !events->WebinarsPending()) {
                        events->GetWebinarEventData();
                    }
                    events->GetLiveWebinarEventData();
                }
                if (reminders) {
                    reminders->GetSeminarWishList();
                }
            });
}

void BuildConcerts(MenuBuild& b) {
    UI::UIView& concertPanel = Panel(b.ui, "ConcertPanel");
    b.hub.ConcertEventsClearItems = &concertPanel.gameObject().AddComponent<Events::ClearItems>();
    GameObject& concertDays = List(concertPanel.gameObject(), "ConcertDayList", true);
    auto& concertBuilder = concertPanel.gameObject().AddComponent<Events::LoadConcertInfo>();
    concertBuilder.concertDayTemplate = MenuTemplates::ConcertDayTemplate();
    concertBuilder.concertDayParent = &concertDays;
    concertBuilder.toggleGroup = concertDays.GetComponent<UI::ToggleGroup>();
    GameObject& concertList = List(concertPanel.gameObject(), "ConcertList", true);
    b.hub.concertEventItem = MenuTemplates::ConcertEventTemplate();
    b.hub.convertEventParent = &concertList;
    b.hub.convertEventParentToggleGroup = concertList.GetComponent<UI::ToggleGroup>();
    UI::Button& listen = UI::AddButton(concertPanel.gameObject(), "ListenConcertButton", "Listen");
    b.hub.listenButton = &listen;
    b.out.listenConcertButton = &listen;
    OpensPanelAndFetches(*b.menu.concerts, concertPanel, b.events,
                         &Events::EventsManager::GetConcertEventData);
}

void BuildDirectory(MenuBuild& b) {
    UI::UIView& directoryPanel = Panel(b.ui, "DirectoryPanel");
    b.hub.ExhibitorentsEventClearItems = &directoryPanel.gameObject().AddComponent<Events::ClearItems>();
    GameObject& directory = UI::CreateUIObject("Directory", &directoryPanel.gameObject());
    auto& search = directory.AddComponent<Menu::SearchInstantiation>();
    search.newSearchField = &UI::AddInputField(directoryPanel.gameObject(), "SearchField");
    search.objTemplate = MenuTemplates::DirectoryEntryTemplate();
    search.resultItemParent = &List(directoryPanel.gameObject(), "ExhibitorList", false);
    directory.AddComponent<Events::GetExhibitorData>();
    auto& exhibitors = directory.AddComponent<Events::ExhibitorManager>();
    b.out.search = &search;
    // The first opening starts the manager, which fetches; closing the panel empties the
    // list, so each later opening of a closed panel fetches again.
    OnClick(*b.menu.directory,
            [panel = Ref<UI::UIView>(directoryPanel), exhibitors = Ref<Events::ExhibitorManager>(exhibitors),
             opened = std::make_shared<bool>(false)] {
                if (!panel) {
                    return;
                }
                const bool wasClosed = !panel->gameObject().activeSelf();
                panel->Show();
                if (*opened && wasClosed && exhibitors) {
                    exhibitors->GotJwtToken();
                }
                *opened = true;
            });
}

void BuildZones(MenuBuild& b) {
    UI::UIView& zonePanel = Panel(b.ui, "ZonePanel");
    auto& zones = zonePanel.gameObject().AddComponent<Menu::ZoneButtonToggleManager>();
    GameObject& zoneToggles = List(zonePanel.gameObject(), "ZoneToggles", true);
    UI::ToggleGroup* zoneGroup = zoneToggles.GetComponent<UI::ToggleGroup>();
    using ZoneOp = void (Menu::ZoneButtonToggleManager::*)(bool);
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
        UI::Toggle& t = UI::AddToggle(zoneToggles, name, name.substr(0, name.size() - 6), false, zoneGroup);
        t.onValueChanged.AddListener(WhileAlive(zones, [&zones, op = op](bool on) { (zones.*op)(on); }));
    }
    b.hub.zoneImage = &UI::AddImage(zonePanel.gameObject(), "ZoneImage");
    b.out.enterZoneButton = &UI::AddButton(zonePanel.gameObject(), "EnterZoneButton", "Enter");
    OpensPanel(*b.menu.zones, zonePanel);
}

void BuildPushReminders(MenuBuild& b) {
    UI::UIView& reminderPanel = Panel(b.ui, "ReminderPanel");
    b.hub.notiTemplate = MenuTemplates::ReminderTemplate();
    b.hub.notiTemplateParent = &List(reminderPanel.gameObject(), "ReminderList", false);
    GameObject& ticker = UI::CreateUIObject("ReminderTicker", b.menu.object);
    UI::AddText(ticker, "ReminderTickerText", "New reminder");
    ticker.SetActive(false);
    b.hub.notiTicker = &ticker;
    OpensPanel(*b.menu.reminders, reminderPanel);
}

void BuildExhibitorConfirmation(MenuBuild& b) {
    UI::UIView& confirmation = UI::AddView(b.ui, "ExhibitorConfirmation", /*startHidden=*/true);
    UI::Text& confirmationText = UI::AddText(confirmation.gameObject(), "ExhibitorConfirmationText", "");
    confirmation.stateChanged.AddListener([text = Ref<UI::Text>(confirmationText)](UI::UIViewState state) {
        Events::ExhibitorInfoHolder* holder = Events::ExhibitorInfoHolder::Instance();
        if (state == UI::UIViewState::Showing && text && holder != nullptr) {
            text->SetText("Do you want to visit <color=#FFFFFF>" + holder->selectedStallName +
                          "'s </color>Stall?");
        }
    });
    b.out.visitExhibitorButton = &UI::AddButton(confirmation.gameObject(), "VisitExhibitorButton", "Visit");
    OnClick(UI::AddButton(confirmation.gameObject(), "CancelVisitButton", "Cancel"),
            WhileAlive(confirmation, [&confirmation] { confirmation.Hide(); }));
    b.hub.exhibitorSelectionConfirmation = &confirmation;
}

// The message views and the busy indicator.
void BuildMessages(MenuBuild& b) {
    b.hub.noDataMessagePanel = &Message(b.ui, "NoDataMessage", "No data found. Please try again later.");
    b.hub.joinEventMessagePanel =
        &Message(b.ui, "JoinEventMessage", "Please select an event with a video to join.");
    b.hub.reminderPopup = &Message(b.ui, "ReminderPopup", "Your reminders are set.");
    BuildExhibitorConfirmation(b);
    UI::UIView& loading = UI::AddView(b.ui, "LoadingCircle", /*startHidden=*/true);
    loading.showDuration = 0.f;
    loading.hideDuration = 0.f;
    GameObject& spinner = UI::CreateUIObject("Spinner", &loading.gameObject());
    spinner.AddComponent<UI::Image>();
    spinner.AddComponent<Menu::MenuEffect>().duration = 1.f;
    b.hub.loadingCircle = &loading;
}

}  // namespace

MenuSceneObjects BuildMenuSceneObjects() {
    MenuSceneObjects out;
    // The hub first: everything awoken after it finds it in OnEnable.
    GameObject& hubObject = GameObject::Create("ReferenceManagerMenu");
    auto& hub = hubObject.AddComponent<Events::ReferenceManagerMenu>();
    GameObject::Create("EventsInfoHolder").AddComponent<Events::EventsInfoHolder>();
    GameObject::Create("ExhibitorInfoHolder").AddComponent<Events::ExhibitorInfoHolder>();

    SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
    SceneKit::Connectivity connectivity =
        SceneKit::AddConnectivity(flow, /*checkContinuously=*/true, /*withPopup=*/true);
    hub.internetChecker = connectivity.checker;
    hub.loadImage = &hubObject.AddComponent<Zelvo::Project::Scripts::Core::LoadImage>();
    AddHubPictures(hub);

    UI::Canvas& canvas = UI::CreateCanvas("MenuCanvas");
    MenuBuild build{hub, canvas.gameObject(), out};
    BuildMainMenu(build);
    BuildCountdowns(build);
    BuildScheduleRequests(build);
    BuildSpecialEvents(build);
    BuildSeminars(build);
    BuildConcerts(build);
    BuildDirectory(build);
    BuildZones(build);
    BuildPushReminders(build);
    BuildMessages(build);

    out.hub = &hub;
    out.switchScene = flow.switchScene;
    out.eventsManager = build.events;
    out.reminders = build.reminders;
    return out;
}

}  // namespace Expo::Scenes

/*
 * Fits out an exhibition hall: the visitor's panels and services once per hall, and a complete
 * stall on each slot object found in the zone. BuildStallHall makes a
 * CorridorSceneReferenceManager the meeting point, giving it the views, web, video and audio
 * handlers that the buttons and stalls work with. BuildStall then adds the trigger volume,
 * surfaces, screens and staff figures to a slot, and the resulting appearance handler goes to the
 * StallDecorator list for its size. AddStallServices is separate and attaches stall search,
 * counting and analytics to the multiplayer hub.
 */
#include "scenes/StallHall.h"

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>

#include "app/LoadTexture.h"
#include "media/CustomVideoController.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "scenes/ChatWindow.h"
#include "scenes/SceneKit.h"
#include "scenes/StallMedia.h"
#include "scenes/WorldShapes.h"
#include "stalls/AnalyticsManager.h"
#include "stalls/AudioStreamHandler.h"
#include "stalls/ContactShare.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/FirstSearchResultManager.h"
#include "stalls/GalleryImpactManager.h"
#include "stalls/MasterVideoPlayerHandler.h"
#include "stalls/StallCounter.h"
#include "stalls/StallDecorator.h"
#include "stalls/StallExecutiveScript.h"
#include "stalls/StallScript.h"
#include "stalls/WebViewSystemController.h"
#include "world/MultiplayerReferenceManager.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Gallery = Zelvo::Project::Scripts::Exhibitor_Gallery;
namespace Search = Zelvo::Project::Scripts::Menu_Scene::SearchStalls;
namespace Share = Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API;
using Gallery::StallCustomization::StallScript;

namespace {

struct StallShape {
    glm::vec3 volume;  // the trigger volume the visitor walks into
    int banners;
    int screens;
};

// Any unrecognised size falls through to the small shape. Medium has the small stall's 3 x 3 x 3
// volume but the large stall's four banners and three screens.
StallShape ShapeOf(const std::string& size) {
    if (size == "large") {
        return {{6, 3, 4}, 4, 3};
    }
    if (size == "medium") {
        return {{3, 3, 3}, 4, 3};
    }
    return {{3, 3, 3}, 1, 1};
}

Renderer& Surface(GameObject& parent, const std::string& name) {
    // Each surface gets a newly made material of its own, so giving one banner or logo a picture
    // doesn't alter another surface, even on a stall that uses the same names.
    Renderer& r = GameObject::Create(name, &parent).AddComponent<Renderer>();
    r.SetSharedMaterial(std::make_shared<Material>(name));
    return r;
}

Gallery::ExecutiveCharacter Figure(GameObject& parent, const std::string& name) {
    GameObject& root = GameObject::Create(name, &parent);
    Animator& animator = root.AddComponent<Animator>();
    // The parameter must exist under exactly this name before anything sets it, since animator
    // parameters are looked up by name.
    animator.AddParameter("talking", AnimatorParameterType::Bool);
    GameObject& upper = GameObject::Create("UpperBody", &root);
    GameObject& lower = GameObject::Create("LowerBody", &root);
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        GameObject& u = GameObject::Create("UpperDress_" + n, &upper);
        // The upper dress has two materials on one renderer, the cloth at index 0 and the logo at
        // index 1. Code that replaces the logo depends on this order.
        u.AddComponent<Renderer>().SetSharedMaterials(
            {std::make_shared<Material>("UpperDress_" + n), std::make_shared<Material>("ShirtLogo_" + n)});
        GameObject& l = GameObject::Create("LowerDress_" + n, &lower);
        l.AddComponent<Renderer>().SetSharedMaterial(std::make_shared<Material>("LowerDress_" + n));
    }
    GameObject& mask = GameObject::Create("Mask", &root);
    GameObject& eyeWare = GameObject::Create("EyeWare", &root);
    // Both accessories start switched off; they are still returned below, so a later holder can
    // turn them on.
    mask.SetActive(false);
    eyeWare.SetActive(false);
    // Filled by position, so the order has to follow the fields of ExecutiveCharacter. All five
    // are pointers to the same type, and the compiler would not notice two of them being swapped.
    return {&root, &mask, &eyeWare, &upper, &lower};
}

Gallery::StallAppearanceHandler& BuildStall(GameObject& o, const Zones::Placement& slot) {
    const StallShape shape = ShapeOf(slot.size);
    BoxCollider& volume = o.AddComponent<BoxCollider>();
    volume.size = shape.volume;
    // As a trigger the volume reports the visitor entering without blocking the way. It is set on
    // the slot object itself, where StallScript is added too.
    volume.isTrigger = true;
    auto& loader = o.AddComponent<Zelvo::Project::Scripts::Core::LoadTexture>();
    auto& stall = o.AddComponent<StallScript>();
    // The stall and its executive share this one loader, so a stall has a single component through
    // which both fetch their pictures.
    stall.loadTexture = &loader;
    stall.stallMesh = &Surface(o, "StallBody");
    stall.brandLogo256 = &Surface(o, "Logo256");
    stall.brandLogo128 = &Surface(o, "Logo128");
    for (int i = 1; i <= shape.banners; ++i) {
        stall.brandingBannereMeshes.emplace_back(&Surface(o, "Banner_" + std::to_string(i)));
    }
    UI::Canvas& screens = UI::CreateCanvas("Screens");
    // CreateCanvas takes no parent, so the canvas is moved under the stall afterwards; its screens
    // then belong to the stall's object tree.
    screens.gameObject().SetParent(&o);
    for (int i = 1; i <= shape.screens; ++i) {
        GameObject& screen = GameObject::Create("Screen_" + std::to_string(i), &screens.gameObject());
        auto& handler = screen.AddComponent<Gallery::TVButtonClickHandler>();
        UI::Button& button = UI::AddButton(screen, "TvButton", "Play");
        SceneKit::OnClick(button, handler, [](Gallery::TVButtonClickHandler& h) { h.OnClick(); });
        // Screens are stored in creation order, so Screen_1 is at index 0. The same holds for the
        // banners above.
        stall.TvButton.emplace_back(&handler);
        screen.SetActive(false);  // clickable while the visitor is at the stall
    }
    GameObject& figures = GameObject::Create("Executive", &o);
    auto& executive = figures.AddComponent<Gallery::StallExecutiveScript>();
    executive.loadTexture = &loader;
    executive.MaleCharacter = Figure(figures, "Male");
    executive.FemaleCharacter = Figure(figures, "Female");
    stall.executive = &executive;
    auto& appearance = o.AddComponent<Gallery::StallAppearanceHandler>();
    appearance.mStallScript = &stall;
    appearance.mStallExecutiveScript = &executive;
    // Takes the same volume as the trigger, so the visible shape and the area the visitor walks
    // into are built from one set of numbers.
    WorldShapes::Stall(o, shape.volume);
    return appearance;
}

}  // namespace

void AddStallServices(GameObject& manager,
                      Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub) {
    GameObject& search = GameObject::Create("FirstSearchResultManager", &manager);
    auto& info = search.AddComponent<Search::FirstSearchResultInfo>();
    auto& request = search.AddComponent<Search::GetFirstSearchStalls>();
    // The request, the category lists and the result manager are linked here by hand. The request
    // and the lists are given the same info component, so what one stores there the other can
    // read.
    request._firstSearchResultInfo = &info;
    auto& lists = search.AddComponent<Search::LoadExhibitorStallsByCategory>();
    lists._firstSearchResultInfo = &info;
    lists._getFirstSearchStalls = &request;
    auto& results = search.AddComponent<Search::FirstSearchResultManager>();
    results._getFirstSearchStalls = &request;
    hub._firstSearchResultManager = &results;
    hub.stallCounter = &manager.AddComponent<Gallery::StallCounter>();
    hub.analytics = &manager.AddComponent<Gallery::AnalyticsManager>();
}

void BuildStallHall(GameObject& slotsParent, const std::vector<Zones::Placement>& slots) {
    auto& corridor = GameObject::Create("CorridorSceneReferenceManager")
                         .AddComponent<Gallery::CorridorSceneReferenceManager>();
    UI::Canvas& canvas = UI::CreateCanvas("HallCanvas");
    UI::UIView& interactionButtonView = UI::AddView(canvas.gameObject(), "InteractionButtonView", true);
    UI::UIView& interactionView = SceneKit::ClosablePanel(canvas.gameObject(), "InteractionView");
    corridor.showInteractionButton = &interactionButtonView;
    corridor.interactionView = &interactionView;
    // The button sits in a small view of its own, separate from the panel it opens, so the offer
    // to visit and the panel can be shown and hidden independently.
    SceneKit::OnClick(UI::AddButton(interactionButtonView.gameObject(), "InteractionButton", "Visit stall"),
                      interactionView, [](UI::UIView& v) { v.Show(); });

    // Beside the views, not in them: a request outlives the panel being closed.
    auto& web = corridor.gameObject().AddComponent<Gallery::Handlers::WebViewSystemController>();
    corridor.webViewSystemController = &web;
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "MeetingButton", "Join meeting"), web,
                      [](Gallery::Handlers::WebViewSystemController& w) { w.GotoZoomMeeting(); });

    BuildStallMedia(canvas.gameObject(), interactionView, corridor);
    // The chat with the staff of the stall the visitor is at; none once the visitor has walked away.
    const ChatWindow::Window chat = ChatWindow::Build(canvas.gameObject());
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "StallChatButton", "Chat"), corridor,
                      [chat, root = Ref<GameObject>(chat.root)](Gallery::CorridorSceneReferenceManager& c) {
                          // The exhibitor is asked for at the moment of the tap, not when the hall
                          // is built, because the visitor moves from stall to stall. The tap does
                          // nothing when there is no present exhibitor or the chat window's root
                          // object has been destroyed.
                          const std::optional<int> exhibitor = c.PresentExhibitorID();
                          if (!exhibitor || !root) {
                              return;
                          }
                          // Captured values are const inside this lambda, so a modifiable copy is
                          // passed to Open. Changes made to the copy's own fields are not carried
                          // over to the next tap.
                          ChatWindow::Window window = chat;
                          ChatWindow::Open(window, *exhibitor);
                      });

    // ClosablePanel already adds a VideoPlayerViewCloseButton that only hides the view. The
    // VideoCloseButton below goes through the player component instead.
    UI::UIView& playerView = SceneKit::ClosablePanel(canvas.gameObject(), "VideoPlayerView");
    GameObject& screenObject = UI::CreateUIObject("VideoScreen", &playerView.gameObject());
    screenObject.GetComponent<UI::RectTransform>()->Stretch();
    auto& controller = screenObject.AddComponent<Zelvo::Project::Scripts::Splash::CustomVideoController>();
    controller.screen = &screenObject.AddComponent<UI::RawImage>();
    controller.startAfterPreparation = true;
    // On the corridor object, not in the view: it outlives the view being hidden.
    auto& player = corridor.gameObject().AddComponent<Gallery::VideoHandler::MasterVideoPlayerHandler>();
    player.videoController = &controller;
    player.playerView = &playerView;
    player.playVideoButton = &UI::AddButton(playerView.gameObject(), "VideoPlayButton", "Play/Pause");
    SceneKit::OnClick(*player.playVideoButton, player,
                      [](Gallery::VideoHandler::MasterVideoPlayerHandler& p) { p.VideoPlayButton(); });
    SceneKit::OnClick(UI::AddButton(playerView.gameObject(), "VideoCloseButton", "Close"), player,
                      [](Gallery::VideoHandler::MasterVideoPlayerHandler& p) { p.VideoCloseButton(); });
    corridor.masterVideoPlayerHandler = &player;
    corridor.audioStreamHandler =
        &corridor.gameObject().AddComponent<Gallery::Handlers::AudioStreamHandler>();

    GameObject& shareObject = GameObject::Create("ContactShare");
    // All three sharing components are put on one object, and no pointers between them are set
    // here, unlike the search components in AddStallServices.
    shareObject.AddComponent<Share::ContactShareApiInfo>();
    shareObject.AddComponent<Share::GetContactShareApiResponse>();
    auto& share = shareObject.AddComponent<Share::ContactShareApiManager>();
    share.contactShareStatus = &UI::AddText(interactionView.gameObject(), "ContactShareStatus", "");
    SceneKit::OnClick(UI::AddButton(interactionView.gameObject(), "ShareContactButton", "Share contact"),
                      share, [](Share::ContactShareApiManager& m) { m.ShareContactInformation(); });

    // Placeholder floor and zone pictures, one plain colour each, until the hall has artwork.
    auto& impact = GameObject::Create("GalleryImpactManager").AddComponent<Gallery::GalleryImpactManager>();
    // The manager receives the very material its surface draws with, so a texture set on it shows
    // on HallFloor or ZoneBanner without touching the renderer.
    impact._floorMaterial = Surface(impact.gameObject(), "HallFloor").sharedMaterial();
    impact._barndingMaterial = Surface(impact.gameObject(), "ZoneBanner").sharedMaterial();
    auto plain = [](const std::string& name, Color c) {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->Fill(c);
        t->SetName(name);
        return t;
    };
    impact._floorTextures = {plain("Floor 1", Color::Gray()), plain("Floor 2", Color::White())};
    // Textures are added in the order of kBrandingOrder, so a slug's position there is also the
    // index of its banner in _brandingTextures. Reordering one without the other would show the
    // wrong zone's banner.
    for (std::string_view slug : Gallery::GalleryImpactManager::kBrandingOrder) {
        impact._brandingTextures.push_back(plain(std::string(slug) + " banner", Color::Blue()));
    }

    auto& decorator = GameObject::Create("StallDecorator").AddComponent<Gallery::StallDecorator>();
    // Slots are matched to zone objects by name, and a slot without an object is skipped. Each
    // size list keeps the order of the slots vector, so that order decides a stall's place in the
    // decorator.
    for (const Zones::Placement& slot : slots) {
        GameObject* o = slotsParent.FindChild(slot.name);
        if (o == nullptr) {
            continue;
        }
        Gallery::StallAppearanceHandler& stall = BuildStall(*o, slot);
        // The lists take only the three exact size names. A stall of any other size is still
        // built, in the small shape, but is entered in none of them.
        if (slot.size == "large") {
            decorator.largeStalls.emplace_back(&stall);
        } else if (slot.size == "medium") {
            decorator.mediumStalls.emplace_back(&stall);
        } else if (slot.size == "small") {
            decorator.smallStalls.emplace_back(&stall);
        }
    }
}

}  // namespace Expo::Scenes

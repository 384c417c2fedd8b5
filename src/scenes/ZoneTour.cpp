/*
 * Adds the guide and the memorial to a zone scene from the tour file. BuildZoneTour loads the
 * file, then compares the zone's file name with the guide entries and with the memorial's zone.
 * BuildGuide makes a canvas with the guide's dialog, while BuildMemorial makes a manager, its
 * canvas of panels and one trigger spot per chapter. The panels and spots of a chapter are tied
 * together by the chapter ID, which is stored in the spot's trigger and picks the manager's panel
 * field.
 */
#include "scenes/ZoneTour.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/hosted_video.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "scenes/SceneKit.h"
#include "scenes/ZoneData.h"
#include "world/GuideManager.h"
#include "world/InteractiveButtonTovan.h"
#include "world/TovanTrigger.h"
#include "world/TovanZoneManager.h"
#include "world/TzButton.h"

namespace Expo::Scenes::Tour {

using namespace Expo::Platform;
namespace Guides = Zelvo::GuideThrough::Scripts;
namespace Tz = Zelvo::Project::Scripts::TovanZone;

namespace {

// Shared by all chapter spots: the tour file gives a spot's position but no size.
constexpr glm::vec3 kSpotSize{3, 2, 3};

// The match is exact, including case; any other name gives nullopt, which the caller logs.
std::optional<Guides::Guide> GuideOf(const std::string& name) {
    if (name == "ExteriorGuide") {
        return Guides::Guide::ExteriorGuide;
    }
    if (name == "ExhibitorGuide") {
        return Guides::Guide::ExhibitorGuide;
    }
    if (name == "TovanZoneGuide") {
        return Guides::Guide::TovanZoneGuide;
    }
    return std::nullopt;
}

// The view starts hidden and is only handed to the GuideManager here, so showing it is left to
// other code.
void BuildGuide(const TourFile& tour, Guides::Guide kind) {
    UI::Canvas& canvas = UI::CreateCanvas("GuideCanvas");
    UI::UIView& view = UI::AddView(canvas.gameObject(), "GuideView", /*startHidden=*/true);
    auto& guide = canvas.gameObject().AddComponent<Guides::GuideManager>();
    guide.guide = kind;
    guide.exteriorKey = tour.keys.exteriorKey;
    guide.exhibitorKey = tour.keys.exhibitorKey;
    guide.tovanZoneKey = tour.keys.tovanZoneKey;
    guide.firstTimeKey = tour.keys.firstTimeKey;
    guide.textAnimationDurationValue = tour.textAnimationDuration;
    // Points are not divided by guide: whichever kind is built receives the whole list in file
    // order.
    for (const Point& p : tour.points) {
        guide.guidePointsArray.push_back({p.pointName, AudioClip::Create(p.voice, p.voiceLength), p.speech});
    }
    guide.guideView = &view;
    guide.dialogText = &UI::AddText(view.gameObject(), "DialogText", "");
    guide.skipButton = &UI::AddButton(view.gameObject(), "GuideSkipButton", "Skip");
}

// For example, a 1000 by 1600 picture becomes a 125 by 200 texture. A side under 8, or a missing
// one left at 0, would divide down to 0, so it is raised to 1.
std::shared_ptr<Sprite> PictureSprite(const Picture& picture) {
    // Plain placeholders in the pictures' proportions (an eighth of their size, to stay light)
    // until the zone has its scans.
    auto texture = std::make_shared<Texture2D>(std::max(1, picture.width / 8), std::max(1, picture.height / 8));
    texture->Fill(Color::Gray());
    texture->SetName(picture.name);
    return Sprite::Create(std::move(texture), picture.name);
}

// The manager sits on an object of its own, outside the canvas, and is created first because the
// views, buttons and click handlers below are all attached to it.
void BuildMemorial(const Config& config, const Memorial& memorial) {
    auto& manager = GameObject::Create("TovanZoneManager").AddComponent<Tz::TovanZoneManager>();
    UI::Canvas& canvas = UI::CreateCanvas("TovanCanvas");
    GameObject& root = canvas.gameObject();

    UI::UIView& prompt = UI::AddView(root, "InteractionPromptView", /*startHidden=*/true);
    manager.interactionPromptView = &prompt;
    manager.interactionButton = &UI::AddButton(prompt.gameObject(), "ChapterButton", "Open chapter");

    UI::UIView& overlay = UI::AddView(root, "NewspaperOverlayView", /*startHidden=*/true);
    manager.newspaperOverlayView = &overlay;
    manager.newspaperOverlayImage = &UI::AddImage(overlay.gameObject(), "NewspaperImage");
    manager.closeButton = &UI::AddButton(overlay.gameObject(), "NewspaperCloseButton", "Close");

    UI::UIView& videoPanel = UI::AddView(root, "VideoPanel", /*startHidden=*/true);
    manager.uiViewVideoPlayer = &videoPanel;
    GameObject& screenObject = UI::CreateUIObject("VideoScreen", &videoPanel.gameObject());
    screenObject.GetComponent<UI::RectTransform>()->Stretch();
    // On the manager's object, not in the panel: loading starts before the panel shows.
    auto& player = manager.gameObject().AddComponent<HostedVideoPlayer>();
    player.apiBaseUrl = config.hostedVideoApiBaseUrl;
    player.accessToken = config.hostedVideoAccessToken;
    player.screen = &screenObject.AddComponent<UI::RawImage>();
    manager.hostedVideoPlayer = &player;
    UI::UIView& loader = UI::AddView(videoPanel.gameObject(), "VideoLoader", /*startHidden=*/true);
    UI::AddText(loader.gameObject(), "VideoLoaderText", "Loading...");
    manager.videoLoader = &loader;
    manager.videoStatusText = &UI::AddText(videoPanel.gameObject(), "VideoStatus", "");
    manager.videoCloseButton = &UI::AddButton(videoPanel.gameObject(), "VideoPanelCloseButton", "Close");

    // Chapter IDs count from 1 and this array from 0, so chapter 3 fills panels[2], which is
    // _chapter3.
    Ref<UI::UIView>* panels[] = {&manager._chapter1, &manager._chapter2, &manager._chapter3,
                                 &manager._chapter4};
    GameObject& spots = GameObject::Create("ChapterSpots");
    for (const Chapter& chapter : memorial.chapters) {
        // Must come before the array is indexed: an ID of 0 or 5 would fall outside it. Only that
        // chapter is skipped; the rest are still built.
        if (chapter.chapterID < 1 || chapter.chapterID > 4) {
            Log::Error("tour.json: the memorial has chapters 1 to 4 only, not " +
                       std::to_string(chapter.chapterID));
            continue;
        }
        const std::string name = "Chapter" + std::to_string(chapter.chapterID);
        UI::UIView& panel = SceneKit::ClosablePanel(root, name + "Panel");
        *panels[chapter.chapterID - 1] = &panel;
        // Button names count from 1, so the first picture of chapter 2 is "Chapter2Picture1";
        // visitor scripts rely on these names.
        for (std::size_t i = 0; i < chapter.pictures.size(); ++i) {
            UI::Button& b = UI::AddButton(panel.gameObject(), name + "Picture" + std::to_string(i + 1),
                                          chapter.pictures[i].name);
            // The click handler passes no picture, so each button carries its own sprite in a
            // TzButton.
            b.gameObject().AddComponent<Tz::TzButton>().sprite = PictureSprite(chapter.pictures[i]);
            SceneKit::OnClick(b, manager, [](Tz::TovanZoneManager& m) { m.ImageButton(); });
        }
        for (std::size_t i = 0; i < chapter.videos.size(); ++i) {
            UI::Button& b = UI::AddButton(panel.gameObject(), name + "Video" + std::to_string(i + 1),
                                          "Video " + std::to_string(i + 1));
            // The two parts are joined as they stand, so the slash between them has to come from
            // the base address or from the entry.
            b.gameObject().AddComponent<Tz::TzVideoButton>().videoUrlLink =
                config.hostedVideoApiBaseUrl + chapter.videos[i];
            SceneKit::OnClick(b, manager, [](Tz::TovanZoneManager& m) { m.VideoButton(); });
        }

        GameObject& spot = GameObject::Create(name, &spots);
        // Without exactly three numbers the spot keeps its default position, and the vector is
        // never read past its end.
        if (chapter.spot.size() == 3) {
            spot.transform().SetPosition({chapter.spot[0], chapter.spot[1], chapter.spot[2]});
        }
        BoxCollider& volume = spot.AddComponent<BoxCollider>();
        volume.size = kSpotSize;
        // A trigger reports an avatar entering it instead of blocking the way.
        volume.isTrigger = true;
        spot.AddComponent<Tz::TovanTrigger>().chapterID = chapter.chapterID;
        GameObject& marker = GameObject::Create("Marker", &spot);
        marker.transform().SetLocalPosition({0, 1.5f, 0});
        marker.AddComponent<Tz::InteractiveButtonTovan>().isScaling = true;
    }
}

}  // namespace

// Reads the file afresh on each call, so an edited tour shows the next time a zone is built.
Result<TourFile> LoadTour() {
    const std::string path = Zones::Folder() + "/tour.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Failure{"cannot open the tour file " + path};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TourFile tour;
    if (Result<void> parsed = Json::FromJson(text, tour); !parsed) {
        return Failure{"the tour file " + path + " is not valid: " + parsed.Error()};
    }
    return tour;
}

// A tour that cannot be loaded is logged and the zone simply goes without one; the caller gets no
// error.
void BuildZoneTour(const Config& config, const std::string& zoneFile) {
    Result<TourFile> loaded = LoadTour();
    if (!loaded) {
        Log::Error(loaded.Error());
        return;
    }
    const TourFile& tour = loaded.Value();
    // The loop does not stop at the first match, so each entry for this zone is handled, and an
    // unknown guide name does not keep the memorial from being built.
    for (const ZoneGuide& g : tour.guides) {
        if (g.zone != zoneFile) {
            continue;
        }
        if (std::optional<Guides::Guide> kind = GuideOf(g.guide)) {
            BuildGuide(tour, *kind);
        } else {
            Log::Error("tour.json: no guide is called \"" + g.guide + "\"");
        }
    }
    // Tested apart from the guides, so a zone may have a guide, the memorial, both or neither.
    if (tour.memorial.zone == zoneFile) {
        BuildMemorial(config, tour.memorial);
    }
}

}  // namespace Expo::Scenes::Tour

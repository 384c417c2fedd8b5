// The guided tour and the memorial zone's chapters, added to a zone scene from
// data/zones/tour.json: the zone's guide (if it has one) and, in the memorial zone,
// the chapter spots with their markers, the chapter panels, the picture overlay and
// the video panel.
//
// Objects by name (visitor scripts tap these):
//   GuideCanvas    GuideView (DialogText, GuideSkipButton)
//   TovanCanvas    InteractionPromptView (ChapterButton), ChapterNPanel (ChapterNPicture1..,
//                  ChapterNVideo1.., ChapterNPanelCloseButton), NewspaperOverlayView
//                  (NewspaperImage, NewspaperCloseButton), VideoPanel (VideoScreen,
//                  VideoLoader, VideoStatus, VideoPanelCloseButton)
//   ChapterSpots/ChapterN   the spot's trigger volume with its Marker
#pragma once

#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/json.h"
#include "platform/result.h"

namespace Expo::Scenes::Tour {

struct GuideKeys {
    std::string exteriorKey;
    std::string exhibitorKey;
    std::string tovanZoneKey;
    std::string firstTimeKey;
};
EXPO_RECORD(GuideKeys, exteriorKey, exhibitorKey, tovanZoneKey, firstTimeKey)

struct ZoneGuide {
    std::string zone;   // a zone content file
    std::string guide;  // ExteriorGuide, ExhibitorGuide or TovanZoneGuide
};
EXPO_RECORD(ZoneGuide, zone, guide)

struct Point {
    std::string pointName;
    std::string voice;
    double voiceLength = 0;
    std::string speech;
};
EXPO_RECORD(Point, pointName, voice, voiceLength, speech)

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
};
EXPO_RECORD(Picture, name, width, height)

struct Chapter {
    int chapterID = 0;
    std::vector<float> spot;
    std::vector<Picture> pictures;
    std::vector<std::string> videos;  // watch page paths on the hosted-video service
};
EXPO_RECORD(Chapter, chapterID, spot, pictures, videos)

struct Memorial {
    std::string zone;
    std::vector<Chapter> chapters;
};
EXPO_RECORD(Memorial, zone, chapters)

struct TourFile {
    GuideKeys keys;
    float textAnimationDuration = 0.5f;
    std::vector<ZoneGuide> guides;
    std::vector<Point> points;
    Memorial memorial;
};
EXPO_RECORD(TourFile, keys, textAnimationDuration, guides, points, memorial)

Platform::Result<TourFile> LoadTour();  // data/zones/tour.json

// The guide and memorial parts of the zone built from zoneFile; nothing for a zone without them.
void BuildZoneTour(const Platform::Config& config, const std::string& zoneFile);

}  // namespace Expo::Scenes::Tour

// The content files of the shared world (data/zones/): world.json for the base scene and
// one file per zone scene. Designers edit these; the builders read them each time a scene
// is built. Positions are [x, y, z] in metres, yaw in degrees about the vertical axis.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"

namespace Expo::Scenes::Zones {

struct Box {
    std::string name;
    std::string tag;  // triggers: the tag the avatar reacts to
    std::vector<float> center;
    std::vector<float> size;
};
EXPO_RECORD(Box, name, tag, center, size)

struct Placement {
    std::string name;
    std::string size;  // stall slots: "large", "medium" or "small"
    std::vector<float> position;
    float yaw = 0;
};
EXPO_RECORD(Placement, name, size, position, yaw)

struct Sky {
    std::string name;
    std::string color;
};
EXPO_RECORD(Sky, name, color)

struct ZoneFile {
    Sky skyBox;
    Box floor;
    std::vector<Box> walls;
    std::vector<Placement> spawnPoints;
    std::vector<Box> triggers;
    std::vector<Placement> landmarks;
    std::vector<Placement> stallSlots;
    std::string branding;    // the zone's branding target (scenes/ZoneBranding.h); empty for none
    std::string floorColor;  // "#RRGGBB"; empty: the builder's default
    std::string wallColor;
};
EXPO_RECORD(ZoneFile, skyBox, floor, walls, spawnPoints, triggers, landmarks, stallSlots, branding,
            floorColor, wallColor)

struct ZoneEntry {
    std::string scene;
    std::string file;
};
EXPO_RECORD(ZoneEntry, scene, file)

struct CameraSettings {
    float piovtY = 1.5f;
    float distance = 1.5f;
    float xSpeed = 0.2f;
    float ySpeed = 0.2f;
    float yMinLimit = -20.f;
    float yMaxLimit = 60.f;
};
EXPO_RECORD(CameraSettings, piovtY, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit)

struct AvatarTemplates {
    std::string maleNetworkPlayerName;
    std::string femaleNetworkPlayerName;
    std::string maleNonNetworkPlayer;
    std::string femaleNonNetworkPlayer;
};
EXPO_RECORD(AvatarTemplates, maleNetworkPlayerName, femaleNetworkPlayerName, maleNonNetworkPlayer,
            femaleNonNetworkPlayer)

// A view offered by a trigger and the button on it; operation names a world operation:
// LoadExtendedExhibitor, LoadRandomZone, LoadExhibitorZone, ShowZonesPanel, LoadZone (with scene).
struct ViewBinding {
    std::string view;
    std::string button;
    std::string label;
    std::string operation;
    std::string scene;
};
EXPO_RECORD(ViewBinding, view, button, label, operation, scene)

struct ZoneButton {
    std::string button;
    std::string label;
    std::string scene;
    bool connectToNetwork = true;
};
EXPO_RECORD(ZoneButton, button, label, scene, connectToNetwork)

struct WorldFile {
    std::vector<ZoneEntry> zones;
    float moveSpeed = 4.f;
    CameraSettings camera;
    float joystickRadius = 120.f;
    AvatarTemplates avatars;
    std::vector<ViewBinding> views;
    std::vector<ZoneButton> zoneButtons;
};
EXPO_RECORD(WorldFile, zones, moveSpeed, camera, joystickRadius, avatars, views, zoneButtons)

std::string Folder();  // data/zones of the installed content
Platform::Result<WorldFile> LoadWorld();
Platform::Result<ZoneFile> LoadZone(const std::string& file);  // a file name inside Folder()

}  // namespace Expo::Scenes::Zones

// The answer of the profile request ("/api/auth/me").
#pragma once

#include <cstdint>
#include <string>

#include "avatar/FemaleAvatarInfo.h"
#include "avatar/MaleAvatarInfo.h"
#include "platform/json.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

// An older avatar record that answers may still carry; the client ignores it.
struct CharacterData {
    // The numbers here start at 0, so a record that was never filled looks the same as one whose
    // values are really 0.
    std::int32_t currentHeadIndex = 0;
    std::int32_t currentHairIndex = 0;
    std::int32_t currentHatIndex = 0;
    std::int32_t currentAccessoryIndex = 0;
    std::int32_t currentShirtIndex = 0;
    std::int32_t currentPantIndex = 0;
    std::int32_t currentShoeIndex = 0;
    std::int32_t currentSkinIndex = 0;
    std::int32_t currentHeightValue = 0;
    std::int32_t currentFatValue = 0;
    std::int32_t currentMuscleValue = 0;
    std::int32_t currentThinValue = 0;
    std::int32_t currentBreastValue = 0;
    std::int32_t currentSlimnessValue = 0;
    // Starts false, unlike AppManager::isMaleAvatar, which starts true.
    bool isMale = false;
};
// The record knows only the fields named in this list, so a field added to the struct must be
// added here too.
EXPO_RECORD(CharacterData, currentHeadIndex, currentHairIndex, currentHatIndex, currentAccessoryIndex,
            currentShirtIndex, currentPantIndex, currentShoeIndex, currentSkinIndex, currentHeightValue,
            currentFatValue, currentMuscleValue, currentThinValue, currentBreastValue, currentSlimnessValue,
            isMale)

struct UserInfoResponseData {
    std::int32_t id = 0;
    std::string name;
    std::string phone_number;
    std::string email;
    CharacterData characterData;
    // Both avatars are carried side by side whatever gender says; this type does not choose
    // between them.
    Character_Customization_Scene::Model::MaleAvatarInfo maleCharacterData;
    Character_Customization_Scene::Model::FemaleAvatarInfo femaleCharacterData;
    std::string profile_picture;
    std::string gender;
    std::int32_t age = 0;
    // Kept as text; nothing here parses it as a date.
    std::string registered_at;
};
EXPO_RECORD(UserInfoResponseData, id, name, phone_number, email, characterData, maleCharacterData,
            femaleCharacterData, profile_picture, gender, age, registered_at)

struct UserInfoResponse {
    std::int32_t statusCode = 0;
    // Untyped, so this record does not commit the message to being a string.
    Expo::Platform::Json::Untyped message;
    UserInfoResponseData data;
};
EXPO_RECORD(UserInfoResponse, statusCode, message, data)

}  // namespace Zelvo::Project::Scripts::Auth_Scene

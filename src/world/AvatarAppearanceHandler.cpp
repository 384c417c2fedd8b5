/*
 * Dresses an avatar from nine variant indices, either straight from the local record or through a
 * network call. Awake must run before Start, because it finds the network view and registers the
 * receivers that Appear's calls reach. The owner's copy does not dress itself directly: it sends
 * the call and is dressed on receipt, like the others. Each receiver checks the arguments, stores
 * them in its RPC value, updates the name plate and then loads the model from that stored value.
 * Indices change order between wire, record and apply step, so those lists must be altered
 * together.
 */
#include "world/AvatarAppearanceHandler.h"

#include <array>
#include <limits>

#include "app/AppManager.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "platform/log.h"
#include "world/UserInfoUiController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;
using Character_Customization_Scene::CharacterCustomizer;
using Character_Customization_Scene::CharacterInfoHolder;
using Character_Customization_Scene::VariantList;

namespace {

// Shows the variant when the index names one (or none, -1); any other index is ignored.
void SetIfValid(CharacterCustomizer& c, const VariantList& list, std::int32_t index,
                void (CharacterCustomizer::*set)(std::int32_t)) {
    // With four items, -1 to 3 pass, while -2 and 4 are logged and the current variant stays. The
    // cast keeps the comparison signed, so -1 is not read as a huge unsigned number.
    if (index < -1 || index >= static_cast<std::int32_t>(list.items.size())) {
        Log::Warning("Avatar variant index " + std::to_string(index) + " is out of range; ignored");
        return;
    }
    (c.*set)(index);
}

// The apply order of both models: hair, shoe, pant, shirt, glass, hat, then the model's own
// category (beard or ornaments), skin tone, face mask.
void ApplyInOrder(CharacterCustomizer& c, const std::array<std::int32_t, 9>& v, const VariantList& own,
                  void (CharacterCustomizer::*setOwn)(std::int32_t)) {
    // Each slot is checked by itself, so one bad index does not stop the remaining categories.
    // Slots are positional: v[1] must be the shoe and v[3] the shirt, unlike the wire, where the
    // shirt is second and the shoe fourth.
    SetIfValid(c, c.hairs, v[0], &CharacterCustomizer::SetHair);
    SetIfValid(c, c.shoes, v[1], &CharacterCustomizer::SetShoe);
    SetIfValid(c, c.pants, v[2], &CharacterCustomizer::SetPant);
    SetIfValid(c, c.shirts, v[3], &CharacterCustomizer::SetShirt);
    SetIfValid(c, c.glasses, v[4], &CharacterCustomizer::SetGlass);
    SetIfValid(c, c.hats, v[5], &CharacterCustomizer::SetHat);
    SetIfValid(c, own, v[6], setOwn);
    SetIfValid(c, c.skinTone, v[7], &CharacterCustomizer::SetSkinTone);
    SetIfValid(c, c.faceMask, v[8], &CharacterCustomizer::SetFaceMask);
}

}  // namespace

void AvatarAppearanceHandler::Awake() {
    m_view = GetComponent<NetworkView>();
    userInfoUiController = gameObject().GetComponentInChildren<UserInfoUiController>(true);
    if (NetworkView* view = m_view.get()) {
        // The receivers capture a Ref instead of a bare this, so a call arriving after the
        // component has gone is ignored.
        Ref<AvatarAppearanceHandler> self(this);
        view->RegisterRpc(kMaleCall, [self](const std::vector<Json::Value>& args, const RealtimePlayer&) {
            if (self) {
                self->RPC_MaleAvatarAppearance(args);
            }
        });
        view->RegisterRpc(kFemaleCall, [self](const std::vector<Json::Value>& args, const RealtimePlayer&) {
            if (self) {
                self->RPC_FemaleAvatarAppearance(args);
            }
        });
    }
}

void AvatarAppearanceHandler::Start() {
    Appear();
}

CharacterCustomizer* AvatarAppearanceHandler::Customizer() const {
    // Looked up on every call and not cached, so a load works on the customizer present at that
    // moment. The result can be null, and each caller tests it.
    return gameObject().GetComponentInChildren<CharacterCustomizer>(true);
}

void AvatarAppearanceHandler::Appear() {
    // Copies the chosen records into this component; without a holder the values already in the
    // two fields are used.
    if (const CharacterInfoHolder* holder = CharacterInfoHolder::Instance()) {
        m_maleAvatarInfo = holder->maleAvatarInfo;
        m_femaleAvatarInfo = holder->femaleAvatarInfo;
    }
    const Core::AppManager* app = Core::AppManager::Instance();
    // Without an app manager the male model is assumed.
    const bool male = app == nullptr || app->isMaleAvatar;
    NetworkView* view = m_view.get();
    // No network view means nobody to send to, so the record is applied directly; the name plate
    // and appliedModel are not touched on this path.
    if (view == nullptr) {
        if (male) {
            const auto& m = m_maleAvatarInfo;
            MaleAvatarAvatarAppearance(m.hair, m.shirt, m.pant, m.shoe, m.beard, m.glass, m.hat, m.faceMask,
                                       m.skinTone);
        } else {
            const auto& f = m_femaleAvatarInfo;
            FemaleAvatarAvatarAppearance(f.hair, f.shirt, f.pant, f.shoe, f.ornaments, f.glass, f.hat,
                                         f.faceMask, f.skinTone);
        }
        return;
    }
    if (!view->IsMine()) {
        return;  // the owner's buffered call brings this copy's look
    }
    // The name and picture travel with the look, since other copies cannot read them from their
    // own app manager, which describes their own user.
    const std::string nickName = Realtime::Service().NickName();
    const std::string image = app != nullptr ? app->userImage : std::string();
    if (male) {
        const auto& m = m_maleAvatarInfo;
        // The argument order is a contract with ReadCall and the receiver: nine indices, then
        // name, then image. Adding or moving one here means changing both ends.
        view->RPC(kMaleCall, RpcTarget::AllBuffered,
                  {m.hair, m.shirt, m.pant, m.shoe, m.beard, m.glass, m.hat, m.faceMask, m.skinTone, nickName,
                   image});
    } else {
        const auto& f = m_femaleAvatarInfo;
        view->RPC(kFemaleCall, RpcTarget::AllBuffered,
                  {f.hair, f.shirt, f.pant, f.shoe, f.ornaments, f.glass, f.hat, f.faceMask, f.skinTone,
                   nickName, image});
    }
}

bool AvatarAppearanceHandler::ReadCall(const std::vector<Json::Value>& arguments, std::int32_t (&indices)[9],
                                       std::string& name, std::string& image) {
    // Nine indices plus two strings make 11; this check also makes the fixed positions read below
    // valid.
    if (arguments.size() != 11) {
        return false;
    }
    for (std::size_t i = 0; i < 9; ++i) {
        const Json::Value& v = arguments[i];
        if (!v.IsInteger()) {
            return false;
        }
        const std::int64_t n = v.AsInt64();
        // The value is read as 64 bits and checked before narrowing, so 2147483648 is refused and
        // does not wrap to a negative index. Whether an index fits its category is decided later,
        // in SetIfValid.
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        indices[i] = static_cast<std::int32_t>(n);
    }
    if (!arguments[9].IsString() || !arguments[10].IsString()) {
        // On failure, indices may already be partly filled, while name and image are untouched;
        // callers must not use the array after false.
        return false;
    }
    name = arguments[9].StringRef();
    image = arguments[10].StringRef();
    return true;
}

void AvatarAppearanceHandler::ApplyNamePlate(const std::string& name, const std::string& image) {
    // Kept even when there is no plate to show it on.
    userImage = image;
    if (UserInfoUiController* plate = userInfoUiController.get()) {
        plate->SetUserInfo(name, image);
    }
}

void AvatarAppearanceHandler::RPC_MaleAvatarAppearance(const std::vector<Json::Value>& arguments) {
    std::int32_t v[9];
    std::string name;
    std::string image;
    // Checked before anything is stored, so a malformed call leaves the earlier look and name in
    // place.
    if (!ReadCall(arguments, v, name, image)) {
        Log::Warning(std::string("Malformed ") + kMaleCall + " dropped");
        return;
    }
    // Wire order and record order are the same for the male model, so the values copy straight
    // across. The record must be set before the load, which reads from it.
    RPCMaleAvatarValue = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    appliedModel = "male";
    ApplyNamePlate(name, image);
    // Without a customizer, the record and name plate are still updated; only the model stays
    // unchanged.
    if (CharacterCustomizer* customizer = Customizer()) {
        LoadMaleAvatarFromInfo(*customizer);
    }
}

void AvatarAppearanceHandler::RPC_FemaleAvatarAppearance(const std::vector<Json::Value>& arguments) {
    std::int32_t v[9];
    std::string name;
    std::string image;
    if (!ReadCall(arguments, v, name, image)) {
        Log::Warning(std::string("Malformed ") + kFemaleCall + " dropped");
        return;
    }
    // On the wire the ornaments travel fifth; the record keeps them last.
    RPCFemaleAvatarValue = {v[0], v[1], v[2], v[3], v[5], v[6], v[7], v[8], v[4]};
    // For wire indices 1 to 9 in order, the record above ends up with glass 6, hat 7, face mask 8,
    // skin tone 9 and ornaments 5.
    appliedModel = "female";
    ApplyNamePlate(name, image);
    if (CharacterCustomizer* customizer = Customizer()) {
        LoadFemaleAvatarFromInfo(*customizer);
    }
}

void AvatarAppearanceHandler::MaleAvatarAvatarAppearance(std::int32_t _hair, std::int32_t _shirt,
                                                         std::int32_t _pant, std::int32_t _shoe,
                                                         std::int32_t _beard, std::int32_t _glass,
                                                         std::int32_t _hat, std::int32_t _faceMask,
                                                         std::int32_t _skinTone) {
    // Local path: fills the same record as the remote call, so both share one load method.
    RPCMaleAvatarValue = {_hair, _shirt, _pant, _shoe, _beard, _glass, _hat, _faceMask, _skinTone};
    if (CharacterCustomizer* customizer = Customizer()) {
        LoadMaleAvatarFromInfo(*customizer);
    }
}

void AvatarAppearanceHandler::FemaleAvatarAvatarAppearance(std::int32_t _hair, std::int32_t _shirt,
                                                           std::int32_t _pant, std::int32_t _shoe,
                                                           std::int32_t ornament, std::int32_t _glass,
                                                           std::int32_t _hat, std::int32_t _faceMask,
                                                           std::int32_t _skinTone) {
    // The parameter order follows the wire, with the ornament fifth, but the record takes it last.
    RPCFemaleAvatarValue = {_hair, _shirt, _pant, _shoe, _glass, _hat, _faceMask, _skinTone, ornament};
    if (CharacterCustomizer* customizer = Customizer()) {
        LoadFemaleAvatarFromInfo(*customizer);
    }
}

void AvatarAppearanceHandler::LoadMaleAvatarFromInfo(CharacterCustomizer& c) {
    const auto& m = RPCMaleAvatarValue;
    // Reorders the record into the slots ApplyInOrder expects; the beard fills slot 6, the model's
    // own category.
    ApplyInOrder(c, {m.hair, m.shoe, m.pant, m.shirt, m.glass, m.hat, m.beard, m.skinTone, m.faceMask},
                 c.beard, &CharacterCustomizer::SetBeard);
}

void AvatarAppearanceHandler::LoadFemaleAvatarFromInfo(CharacterCustomizer& c) {
    const auto& f = RPCFemaleAvatarValue;
    // Same slots as the male list, except that ornaments take slot 6, paired with their own list
    // and setter.
    ApplyInOrder(c, {f.hair, f.shoe, f.pant, f.shirt, f.glass, f.hat, f.ornaments, f.skinTone, f.faceMask},
                 c.ornaments, &CharacterCustomizer::SetOrnaments);
}

}  // namespace Zelvo::Project::Scripts::Multiplayer

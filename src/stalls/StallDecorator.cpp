/*
 * Turns a category's exhibitor records into dressed stall models. StallDecorator subscribes to
 * GotStallData, asks for the category in Start, and on the event hands the next records of each
 * size to its StallAppearanceHandlers, which copy the fields into StallScript and
 * StallExecutiveScript. The position in each list lives in StallCounter, not here, so the next
 * hall carries on from it. SetStallName is separate and only fills the label of the visit
 * confirmation.
 */
#include "stalls/StallDecorator.h"

#include "lobby/ExhibitorInfoHolder.h"
#include "platform/log.h"
#include "stalls/FirstSearchResultManager.h"
#include "stalls/StallCounter.h"
#include "stalls/StallExecutiveScript.h"
#include "stalls/StallScript.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using namespace Expo::Platform;
using Menu_Scene::SearchStalls::FirstSearchResultManager;
using Menu_Scene::SearchStalls::LoadExhibitorStallsByCategory;
using Menu_Scene::SearchStalls::SearchByExhibitorResponseData;

namespace {

FirstSearchResultManager* SearchManager() {
    auto* hub = Multiplayer::MultiplayerReferenceManager::Instance();
    return hub != nullptr ? hub->_firstSearchResultManager.get() : nullptr;
}

// Dresses up to models.size() entries of list from `current` on; returns the new count.
int DressPage(const std::vector<Ref<StallAppearanceHandler>>& models,
              const std::vector<SearchByExhibitorResponseData>& list, int current) {
    // Signed counts let remaining go below zero without wrapping. With 7 exhibitors, current 5 and
    // 4 models, remaining is 2, so models 0 and 1 get entries 5 and 6 and the result is 7.
    const int total = static_cast<int>(list.size());
    const int slots = static_cast<int>(models.size());
    const int remaining = total - current;
    const int shown = remaining < slots ? remaining : slots;
    for (int i = 0; i < shown; ++i) {
        // An empty model slot still uses up its exhibitor, since the returned count covers all
        // shown entries.
        if (models[static_cast<std::size_t>(i)]) {
            models[static_cast<std::size_t>(i)]->LoadAppearanceData(
                list[static_cast<std::size_t>(current + i)]);
        }
    }
    // A negative shown must not move the position backwards.
    return current + (shown > 0 ? shown : 0);
}

}  // namespace

void StallAppearanceHandler::LoadAppearanceData(const SearchByExhibitorResponseData& stallData) {
    LoadStall(stallData);
}

void StallAppearanceHandler::LoadStall(const SearchByExhibitorResponseData& m_singleStallData) {
    // Without a StallScript the executive is not dressed either, because LoadExecutive is called
    // at the end of this method.
    if (!mStallScript) {
        return;
    }
    const auto& d = m_singleStallData;
    const auto& s = d.stall;
    StallCustomization::StallScript& stall = *mStallScript;
    // The slug is what makes the stall react to visitors; StallScript ignores them while it is
    // empty.
    stall.SetStallSlug(d.slug);
    stall.SetAudioUrl(s.audio_clip);
    stall.SetPDFurl(s.brochure);
    stall.SetWebUrl(d.website);
    stall.SetProductLiveLink(s.product_live_link);
    stall.SetExhibitorID(d.user_id);
    stall.SetZoomLink(s.meeting_link);
    stall.SetWallColor(s.wall_color);
    stall.SetFloorColor(s.floor_color);
    stall.SetBorderColor(s.brand_color);
    stall.SetBrandLogo256(s.logo_1);
    stall.SetBrandLogo128(s.logo_2);
    brandImages.push_back(s.banner_1);
    // Only a large stall adds banners 2 to 4. They follow banner_1 in this order because
    // SetBannerImage pairs links with surfaces by position.
    if (s.stall_size == "large") {
        brandImages.push_back(s.banner_2);
        brandImages.push_back(s.banner_3);
        brandImages.push_back(s.banner_4);
    }
    stall.SetVideo1(s.video_1);
    // A small stall gets one video, the other sizes three.
    if (s.stall_size != "small") {
        stall.SetVideo2(s.video_2);
        stall.SetVideo3(s.video_3);
    }
    stall.SetBannerImage(brandImages);
    LoadExecutive(m_singleStallData);
}

void StallAppearanceHandler::LoadExecutive(const SearchByExhibitorResponseData& m_singleStallData) {
    if (!mStallExecutiveScript) {
        return;
    }
    const auto& s = m_singleStallData.stall;
    StallExecutiveScript& executive = *mStallExecutiveScript;
    // Gender comes first, then dress, then colours and logo: the first two calls choose the
    // materials that the later ones paint.
    executive.SelectGender(s.agent_gender);
    executive.SetDressType(s.agent_dress);
    executive.setMaskToggle(s.agent_mask);
    executive.setEyewareToggle(s.agent_sunglass);
    executive.SetUpperDressColor(s.agent_color_upper);
    executive.SetLowerDressColor(s.agent_color_lower);
    // The shirt uses logo_2, the same picture as the stall's 128 logo.
    executive.SetLogoTexture(s.logo_2);
}

void StallDecorator::OnEnable() {
    if (FirstSearchResultManager* search = SearchManager()) {
        m_gotStallData = search->GotStallData.Subscribe([this] { PrepareStallAppearance(); });
    }
}

void StallDecorator::OnDisable() {
    // Ends the subscription, so a disabled hall does not dress its models or advance the shared
    // position.
    m_gotStallData.Reset();
}

void StallDecorator::Start() {
    FirstSearchResultManager* search = SearchManager();
    if (search == nullptr) {
        Log::Warning("Downloading Data Failed");
        return;
    }
    // Covers the case where the search manager was not yet there in OnEnable. The check prevents a
    // second subscription, which would dress two pages for one event, and it comes before the
    // request so that the answer finds a listener.
    if (!m_gotStallData.Active()) {
        m_gotStallData = search->GotStallData.Subscribe([this] { PrepareStallAppearance(); });
    }
    search->StartGettingFirstStallByCategory();
}

void StallDecorator::PrepareStallAppearance() {
    StallCounter* counter = StallCounter::instance();
    LoadExhibitorStallsByCategory* lists = LoadExhibitorStallsByCategory::Instance();
    if (counter == nullptr || lists == nullptr) {
        return;
    }
    // Finished means that each size has been shown to its end; a category without exhibitors also
    // ends here.
    if (counter->IsAllFinished()) {
        Log::Info("Appear Map");
        return;
    }
    if (!counter->IsBigFinished()) {
        // The new position is written back at once, so another call continues after these
        // exhibitors instead of repeating them.
        counter->currentBigNumber = DressPage(largeStalls, lists->bigStallList, counter->currentBigNumber);
    }
    if (!counter->IsMediumFinished()) {
        counter->currentMediumNumber =
            DressPage(mediumStalls, lists->mediumStallList, counter->currentMediumNumber);
    }
    if (!counter->IsSmallFinished()) {
        counter->currentSmallNumber =
            DressPage(smallStalls, lists->smallStallList, counter->currentSmallNumber);
    }
    // Must follow the three updates above, as the remainders are worked out from the new
    // positions.
    counter->CalculateRemaining();
}

std::string SetStallName::ConfirmationText(const std::string& stallName) {
    // The colour tag also covers the 's: for Birch the words "Birch's" appear in white.
    return "Do you want to visit <color=#FFFFFF>" + stallName + "'s </color>Stall?";
}

void SetStallName::OnEnable() {
    // The label is looked up only while none is set, so a later activation reuses it.
    if (!text) {
        text = GetComponent<UI::Text>();
    }
    auto* holder = Menu_Scene::Events::ExhibitorInfoHolder::Instance();
    if (text) {
        text->SetText(ConfirmationText(holder != nullptr ? holder->selectedStallName : std::string()));
    }
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery

/*
 * Holds the page position that StallDecorator advances through a category's three stall lists.
 * SetTotalNumber has to run before a page is dressed: while the counts are all 0, each size counts
 * as finished and no model is dressed.
 */
#include "stalls/StallCounter.h"

#include "stalls/FirstSearchResultManager.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using Menu_Scene::SearchStalls::LoadExhibitorStallsByCategory;

void StallCounter::Awake() {
    // A second pager in the same world stays idle; the first keeps the page position.
    (void)Claim(*this, Expo::Platform::HolderLifetime::Scene, Expo::Platform::OnDuplicate::StayIdle);
}

void StallCounter::SetTotalNumber() {
    LoadExhibitorStallsByCategory* lists = LoadExhibitorStallsByCategory::Instance();
    // Without the lists the previous totals stay in force.
    if (lists == nullptr) {
        return;
    }
    totalBigStalls = static_cast<int>(lists->bigStallList.size());
    totalMediumStalls = static_cast<int>(lists->mediumStallList.size());
    totalSmallStalls = static_cast<int>(lists->smallStallList.size());
}

void StallCounter::CalculateRemaining() {
    // With 7 big stalls and 5 already shown, 2 remain.
    reminderBig = totalBigStalls - currentBigNumber;
    reminderMedium = totalMediumStalls - currentMediumNumber;
    reminderSmall = totalSmallStalls - currentSmallNumber;
}

void StallCounter::ResetRemaining() {
    reminderBig = reminderMedium = reminderSmall = 0;
}

void StallCounter::ResetCurrent() {
    // Starts again at the first exhibitor; totals and remainders keep their values.
    currentBigNumber = currentMediumNumber = currentSmallNumber = 0;
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery

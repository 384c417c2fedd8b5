// The hall pager: how many exhibitors of each size the earlier halls of the current
// category have shown, so the next hall entered for the same category goes on from
// there. One per world visit, in the base scene.
#pragma once

#include <cstddef>

#include "platform/engine.h"
#include "platform/engine/holder.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

class StallCounter : public Expo::Platform::Component, public Expo::Platform::Holder<StallCounter> {
public:
    int totalBigStalls = 0;
    int totalMediumStalls = 0;
    int totalSmallStalls = 0;
    int currentBigNumber = 0;
    int currentMediumNumber = 0;
    int currentSmallNumber = 0;
    int reminderBig = 0;
    int reminderMedium = 0;
    int reminderSmall = 0;

    static StallCounter* instance() { return Instance(); }

    void SetTotalNumber();  // Totals := the sizes of the category's three lists.
    void CalculateRemaining();
    void ResetRemaining();
    void ResetCurrent();
    bool IsBigFinished() const { return currentBigNumber >= totalBigStalls; }
    bool IsMediumFinished() const { return currentMediumNumber >= totalMediumStalls; }
    bool IsSmallFinished() const { return currentSmallNumber >= totalSmallStalls; }
    bool IsAllFinished() const { return IsBigFinished() && IsMediumFinished() && IsSmallFinished(); }

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery

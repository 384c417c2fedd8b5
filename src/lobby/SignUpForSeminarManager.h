// Seminar reminders: sends the ticked seminars' slugs for the signed-in user and
// reads back the recorded ones, which are shown ticked, dimmed and locked. Both
// requests carry the user's own token.
#pragma once

#include <vector>

#include "lobby/WishListRecords.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts {

class SeminarItemScript;

class SignUpForSeminarManager : public Expo::Platform::Component {
public:
    std::vector<Expo::Platform::Ref<SeminarItemScript>> seminarItemScripts;  // items shown now
    WishListForSignUp wishListForSignUp;                                     // slugs to send
    GetWishListResponse getWishListResponse;                                 // the last read-back

    void GetSeminarWishList();   // Reads the recorded reminders and locks their items.
    void SignUpButtonClicked();  // Sends every slug collected in this visit.
    void SetCheckboxStatus();    // Ticks, locks and dims the items of recorded reminders.

    void Register(SeminarItemScript& item);    // An item became active.
    void Unregister(SeminarItemScript& item);  // An item became inactive.

protected:
    void OnDisable() override;

private:
    Expo::Platform::Task GetSeminarWishListCo();
    Expo::Platform::Task SignUpCo();
};

}  // namespace Zelvo::Project::Scripts

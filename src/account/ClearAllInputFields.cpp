/*
 * Blanks five text inputs held by the shared hub, and does nothing without a hub.
 */
#include "account/ClearAllInputFields.h"

#include "account/ReferenceManagerAuthScene.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

void ClearAllInputFields::ClearAllFields() {
    ReferenceManagerAuthScene* hub = ReferenceManagerAuthScene::Instance();
    if (hub == nullptr) {
        return;
    }
    for (auto* field :
         {&hub->phoneNumberIf, &hub->nameIf, &hub->ageIf, &hub->phoneNumberIfForReg, &hub->otpIf}) {
        // The field is a pointer to a reference, so this tests whether the input itself is set.
        if (*field) {
            (*field)->SetText("");
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Auth_Scene

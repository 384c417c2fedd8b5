// Empties the inputs of "Auth Scene" (the e-mail input is kept).
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Auth_Scene {

class ClearAllInputFields : public Expo::Platform::Component {
public:
    // phoneNumberIf, nameIf, ageIf, phoneNumberIfForReg and otpIf, in that order.
    void ClearAllFields();
};

}  // namespace Zelvo::Project::Scripts::Auth_Scene

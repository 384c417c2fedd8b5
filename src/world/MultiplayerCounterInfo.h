// Holds the last answer of any live-count request (read or change), replaced on every
// parsed answer before its status is looked at.
#pragma once

#include "platform/engine.h"
#include "world/MultiplayerCounterResponse.h"

namespace Zelvo::Project::Scripts::MultiplayerCounter {

class MultiplayerCounterInfo : public Expo::Platform::Component {
public:
    MultiplayerCounterResponse multiPlayerCounterResponse;
};

}  // namespace Zelvo::Project::Scripts::MultiplayerCounter

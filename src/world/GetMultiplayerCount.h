// The live-count requests: read the count, or send a change of +1 or -1. Answers go to
// the MultiplayerCounterInfo on the same object.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::MultiplayerCounter {

class MultiplayerCounterInfo;

class GetMultiplayerCount : public Expo::Platform::Component {
public:
    int _value = 0;  // +1 or -1 for the next change request

    // Reads the count; exactly one of the callbacks runs later.
    void GetCount(Core::Callback onSuccess, Core::Callback onFail);
    // Sends _value; the outcome is only logged.
    void ChangeCount();
    // Sends a change that is not tied to any component's life (the world may be closing);
    // a parsed answer goes to info while it exists.
    static void SendChangeRequest(int value, Expo::Platform::Ref<MultiplayerCounterInfo> info);

private:
    Expo::Platform::Task CountCo(Core::Callback onSuccess, Core::Callback onFail);
    MultiplayerCounterInfo* Info();

    Expo::Platform::Ref<MultiplayerCounterInfo> m_info;
};

}  // namespace Zelvo::Project::Scripts::MultiplayerCounter

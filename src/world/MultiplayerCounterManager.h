// The entry point of the live-visitor counter: read the count, add or subtract one.
// Each operation first makes sure a service token is held.
//
// The counter is relative (the backend sums +1 and -1), so this client keeps track of
// whether it is counted now: a +1 while counted and a -1 while not counted are not sent.
// A visitor who reconnects after a room change, or loses focus twice, therefore never
// leaves the backend's sum off when it finally goes.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::MultiplayerCounter {
class GetMultiplayerCount;
}

namespace Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter {

class MultiplayerCounterManager : public Expo::Platform::Component {
public:
    Core::Callback success;  // of the pending count request
    Core::Callback fail;

    void CurrentMultiPlayerCount(Core::Callback _success, Core::Callback _fail);
    void IncreasePlayerCount();  // +1, unless this client is counted already
    void DecreasePlayerCount();  // -1, unless this client is not counted

    bool IsCounted() const { return m_counted; }  // The last change sent was +1.

    // Whether this client is counted, across world visits of one app run.
    static inline bool s_counted = false;

protected:
    void OnDestroy() override;

private:
    void SendChange(int value);
    Scripts::MultiplayerCounter::GetMultiplayerCount* Request();

    Expo::Platform::Ref<Scripts::MultiplayerCounter::GetMultiplayerCount> m_request;
    bool& m_counted = s_counted;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter

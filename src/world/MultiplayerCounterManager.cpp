/*
 * Guards and forwards the visitor count requests. Reads and changes both pass through JwtTokenData
 * first and reach GetMultiplayerCount only when it reports success. A read is tied to this
 * component's life, while a change is sent through a static method so that it can outlive the
 * component. The counted flag is a reference to a static, so a new manager in the next world
 * continues with the state the last one left.
 */
#include "world/MultiplayerCounterManager.h"

#include "account/JwtTokenData.h"
#include "platform/log.h"
#include "world/GetMultiplayerCount.h"
#include "world/MultiplayerCounterInfo.h"

namespace Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter {

using namespace Expo::Platform;
using Scripts::MultiplayerCounter::GetMultiplayerCount;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

// Finds the request component on the same object at first use and keeps it; the result is null
// while there is none, and callers have to check.
GetMultiplayerCount* MultiplayerCounterManager::Request() {
    if (!m_request) {
        m_request = GetComponent<GetMultiplayerCount>();
    }
    return m_request.get();
}

void MultiplayerCounterManager::CurrentMultiPlayerCount(Core::Callback _success, Core::Callback _fail) {
    success = std::move(_success);
    fail = std::move(_fail);
    // Both token callbacks are dropped once this component is gone. A failed token, a missing
    // request component and a failed read all lead to the same fail callback, and either callback
    // may be empty.
    JwtTokenData::ReuseOrFetch(WhileAlive(*this,
                                                [this] {
                                                    GetMultiplayerCount* request = Request();
                                                    if (request == nullptr) {
                                                        if (fail) {
                                                            fail();
                                                        }
                                                        return;
                                                    }
                                                    request->GetCount(
                                                        [this] {
                                                            if (success) {
                                                                success();
                                                            }
                                                        },
                                                        [this] {
                                                            if (fail) {
                                                                fail();
                                                            }
                                                        });
                                                }),
                               WhileAlive(*this, [this] {
                                   if (fail) {
                                       fail();
                                   }
                               }));
}

void MultiplayerCounterManager::IncreasePlayerCount() {
    if (m_counted) {
        return;
    }
    // The flag changes before the token is fetched, so a second call during the wait sends
    // nothing. Two increases followed by two decreases send one +1 and one -1.
    m_counted = true;
    SendChange(1);
}

void MultiplayerCounterManager::DecreasePlayerCount() {
    if (!m_counted) {
        return;
    }
    m_counted = false;
    SendChange(-1);
}

void MultiplayerCounterManager::SendChange(int value) {
    // Nothing here is tied to this component: a -1 decided as the world closes still goes
    // out once the token is there.
    Ref<Scripts::MultiplayerCounter::MultiplayerCounterInfo> info =
        GetComponent<Scripts::MultiplayerCounter::MultiplayerCounterInfo>();
    // The value and the reference are captured by copy, and info was looked up beforehand because
    // this component may no longer exist when the token arrives.
    JwtTokenData::ReuseOrFetch([value, info] { GetMultiplayerCount::SendChangeRequest(value, info); },
                               [] { Log::Info("Data Getting Process Failed"); });
}

void MultiplayerCounterManager::OnDestroy() {
    // Leaving the world by any path ends this client's presence: a visitor counted when the
    // world closes (entered alone after a room, say) is subtracted now.
    DecreasePlayerCount();
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter

// Sharing the visitor's contact with the exhibitor of the stall the visitor is at. No
// personal details are sent: the request names the exhibitor and the user's token names
// the visitor. Outside a stall nothing is sent. The outcome is shown in the interaction
// view's status line.
#pragma once

#include <cstdint>
#include <string>

#include "app/BackendRequest.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API {

struct ContactShareApiResponse {
    std::int32_t statusCode = 0;
    std::string message;
    std::string data;
};
EXPO_RECORD(ContactShareApiResponse, statusCode, message, data)

// Holds the last answer.
class ContactShareApiInfo : public Expo::Platform::Component {
public:
    ContactShareApiResponse contactShareApiResponse;
};

// The request (per call).
class GetContactShareApiResponse : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<ContactShareApiInfo> contactShareApiInfo;  // this object's when not set

    // Shares with the exhibitor of the stall the visitor is at; outside a stall nothing
    // is sent and onFailCallback runs at once.
    void ContactShareRequest(Core::Callback onSuccessCallback, Core::Callback onFailCallback);
};

// The share button's target.
class ContactShareApiManager : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<GetContactShareApiResponse> getContactShareApiResponse;  // this object's when not set
    Expo::Platform::Ref<Expo::Platform::UI::Text> contactShareStatus;            // the visible outcome

    static constexpr const char* kNoStallText = "Walk into a stall to share your contact.";
    static constexpr const char* kSharedText = "Your contact was shared.";
    static constexpr const char* kFailedText = "Could not share your contact. Please try again.";

    void ShareContactInformation();
    void ProcessSucceed();
    void ProcessFailed();

private:
    void ShowStatus(const std::string& text);
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API

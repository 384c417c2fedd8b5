// Frames between the push relay and its clients, one JSON text frame each.
//
//   client -> relay  {"type":"register","token":""}        first frame; a token from an
//                                                          earlier connection keeps the address
//   relay -> client  {"type":"token","token":"..."}        the registration token to use
//   relay -> client  {"type":"message","message_id":"...","from":"...",
//                     "notification":{"title":"...","body":"..."},"has_notification":true}
//
// The backend sends through the relay's HTTP side:
//   POST /send   Authorization: key=<server key>
//                {"to":"<token>","from":"...","notification":{"title":"...","body":"..."}}
//   -> 200 {"delivered":true|false}   (false: queued until the device connects)
//   -> 401 without the right key, 404 for a token the relay never issued, 400 for a bad body.
#pragma once

#include <string>

#include "platform/json.h"

namespace Expo::Platform::Relay {

inline constexpr const char* kConnectPath = "/connect";
inline constexpr const char* kSendPath = "/send";

struct RelayNotification {
    std::string title;
    std::string body;
};
EXPO_RECORD(RelayNotification, title, body)

struct RelayFrame {
    std::string type;
    std::string token;
    std::string message_id;
    std::string from;
    RelayNotification notification;
    bool has_notification = false;
};
EXPO_RECORD(RelayFrame, type, token, message_id, from, notification, has_notification)

struct RelaySendRequest {
    std::string to;
    std::string from;
    RelayNotification notification;
};
EXPO_RECORD(RelaySendRequest, to, from, notification)

struct RelaySendAnswer {
    bool delivered = false;
};
EXPO_RECORD(RelaySendAnswer, delivered)

}  // namespace Expo::Platform::Relay

// The chat socket's wire words: incoming event names and outgoing actions.
#pragma once

#include <string_view>

class Constants {
public:
    static constexpr std::string_view EVENT_WELCOME = "WELCOME";
    static constexpr std::string_view EVENT_INIT_CHAT = "INIT_CHAT";
    static constexpr std::string_view EVENT_NEW_MESSAGE = "NEW_MESSAGE";
    static constexpr std::string_view ACTION_SEND = "send";
    static constexpr std::string_view ACTION_DISCONNECT = "disconnect";
};

// Records a socket's notifications as short texts and pumps its queue with a bound.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/websocket.h"

namespace ExpoTest {

struct Recorder {
    std::vector<std::string> events;  // "open", "error", "close 1000 reason", "message text"
    std::vector<std::string> errors;
    std::vector<std::thread::id> threads;
    std::vector<Expo::Platform::Subscription> listeners;  // on the recorded socket

    explicit Recorder(Expo::Platform::WebSocket& socket) {
        listeners.push_back(socket.AddOpenListener([this] { Note("open"); }));
        listeners.push_back(socket.AddErrorListener([this](const std::string& text) {
            errors.push_back(text);
            Note("error");
        }));
        listeners.push_back(socket.AddCloseListener([this](int code, const std::string& reason) {
            Note("close " + std::to_string(code) + " " + reason);
        }));
        listeners.push_back(
            socket.AddMessageListener([this](const std::string& text) { Note("message " + text); }));
    }

    void Note(std::string text) {
        events.push_back(std::move(text));
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.rfind("message ", 0) == 0) {
                out.push_back(e.substr(8));
            }
        }
        return out;
    }

    bool Closed() const { return !events.empty() && events.back().rfind("close ", 0) == 0; }
};

// Dispatches the socket's queue until `done` holds; false when the bound runs out.
inline bool PumpUntil(Expo::Platform::WebSocket& socket, const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        socket.DispatchMessageQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits, without dispatching, until `done` holds; false when the bound runs out.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ExpoTest

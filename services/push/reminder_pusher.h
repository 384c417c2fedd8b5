// Sends each seminar reminder as a push message a set time before the seminar
// starts: once per user and seminar, to the device token the user signed in
// with. A reminder recorded after that moment but before the start goes out at
// once; one whose seminar has started is not sent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "push/push_relay.h"

namespace Expo::Services::Push {

struct PendingReminder {
    std::int64_t userId = 0;
    std::string slug;
    std::string title;
    std::int64_t startsAt = 0;  // Unix seconds
    std::string pushToken;      // secret: never logged
};

// Every recorded reminder of a user with a device token, with its seminar's start.
using ReminderSource = std::function<std::vector<PendingReminder>()>;
using UnixClock = std::function<std::int64_t()>;

struct ReminderPusherOptions {
    int leadSeconds = 15 * 60;  // how long before the start the reminder goes out
    std::chrono::milliseconds interval{1000};
    std::string from = "expo-backend";
};

class ReminderPusher {
public:
    ReminderPusher(PushRelay& relay, ReminderSource source, ReminderPusherOptions options = {},
                   UnixClock clock = {});
    ~ReminderPusher();  // Stops the thread.
    ReminderPusher(const ReminderPusher&) = delete;
    ReminderPusher& operator=(const ReminderPusher&) = delete;

    void Start();  // Checks every interval on a thread of its own.
    void Stop();   // Ends the thread.
    int Tick();    // Sends what is due now; returns how many went out.

    static std::string MessageBody(const std::string& title,
                                   std::int64_t secondsLeft);  // What the device shows.

private:
    PushRelay& m_relay;
    ReminderSource m_source;
    ReminderPusherOptions m_options;
    UnixClock m_clock;
    std::mutex m_mutex;
    std::set<std::pair<std::int64_t, std::string>> m_sent;  // (user, slug)
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace Expo::Services::Push

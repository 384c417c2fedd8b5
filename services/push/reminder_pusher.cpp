/*
 * Polls a reminder source from a worker thread and hands each due reminder to the relay, at most
 * once per user and slug. The loop alternates a Tick with a timed wait until Stop sets the flag,
 * wakes it and joins it. Tick holds m_mutex throughout, so a direct call takes turns with the
 * loop's own. The sent set lives in memory only, so a new instance starts with none of it.
 */
#include "push/reminder_pusher.h"

#include "platform/log.h"

namespace Expo::Services::Push {

namespace Log = Expo::Platform::Log;

ReminderPusher::ReminderPusher(PushRelay& relay, ReminderSource source, ReminderPusherOptions options,
                               UnixClock clock)
    : m_relay(relay), m_source(std::move(source)), m_options(std::move(options)), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
}

ReminderPusher::~ReminderPusher() {
    Stop();
}

std::string ReminderPusher::MessageBody(const std::string& title, std::int64_t secondsLeft) {
    // Rounds up to whole minutes: 61 seconds left gives (61 + 59) / 60 = 2, while 60 gives 1 and
    // takes the singular wording.
    const std::int64_t minutes = (secondsLeft + 59) / 60;
    if (minutes <= 1) {
        return title + " starts in a minute";
    }
    return title + " starts in " + std::to_string(minutes) + " minutes";
}

int ReminderPusher::Tick() {
    std::lock_guard lock(m_mutex);
    const std::int64_t now = m_clock();
    std::vector<PendingReminder> reminders;
    try {
        // An unset source counts as no reminders. An exception ends this pass with nothing marked
        // as sent, so the next Tick tries again.
        reminders = m_source ? m_source() : std::vector<PendingReminder>{};
    } catch (const std::exception& e) {
        Log::Warning(std::string("reminder pushes: cannot read reminders: ") + e.what());
        return 0;
    }
    int sent = 0;
    for (const PendingReminder& r : reminders) {
        const auto key = std::make_pair(r.userId, r.slug);
        if (r.pushToken.empty() || m_sent.count(key) != 0) {
            continue;
        }
        // With the default lead of 900 seconds and a start at 10000, this sends from 9100 through
        // 9999, so MessageBody gets at least 1 second.
        if (now < r.startsAt - m_options.leadSeconds || now >= r.startsAt) {
            continue;
        }
        // True also covers a message queued for a disconnected device, so the returned count
        // includes those.
        const bool known =
            m_relay.Send(r.pushToken, m_options.from,
                         RelayNotificationText{"Reminder", MessageBody(r.title, r.startsAt - now)});
        // A token the relay never issued will not become valid later: do not try again.
        m_sent.insert(key);
        if (known) {
            ++sent;
            Log::Info("reminder pushes: sent for " + r.slug + " to user " + std::to_string(r.userId));
        } else {
            Log::Warning("reminder pushes: user " + std::to_string(r.userId) + " has no reachable device");
        }
    }
    return sent;
}

void ReminderPusher::Start() {
    if (m_thread.joinable()) {
        return;
    }
    m_stopping = false;
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // Tick locks the same non-recursive mutex, so it must be released first.
            lock.unlock();
            Tick();
            lock.lock();
            // The predicate is checked before sleeping, so a Stop that came during Tick ends the
            // loop without waiting out the interval.
            m_wake.wait_for(lock, m_options.interval, [this] { return m_stopping; });
        }
    });
}

void ReminderPusher::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined outside the lock, because the loop needs the mutex to see the flag and leave.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace Expo::Services::Push

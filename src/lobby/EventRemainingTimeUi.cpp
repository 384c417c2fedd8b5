/*
 * Runs two independent countdowns, one for webinars and one for concerts, each writing to its own
 * text line. Starting one shows the first value at once and then repeats a named tick every
 * second. Both share Tick, which reports the end so that the caller can cancel its own repetition.
 */
#include "lobby/EventRemainingTimeUi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

namespace {
// Repetitions are started and cancelled by these names, so each countdown needs its own.
constexpr const char* kWebinarTick = "ShowRemainingTimeWebinars";
constexpr const char* kConcertTick = "ShowRemainingTimeConcert";
constexpr const char* kWebinarPrefix = "Next Webinar in <color=green>";
constexpr const char* kConcertPrefix = "Next Concert in <color=green>";
}  // namespace

std::string EventRemainingTimeUi::FormatRemaining(float seconds) {
    // Negative input becomes 0 and fractions are dropped. 93784.5 gives 93784: 1 day, then 7384
    // seconds left for 2 hours, 3 minutes and 4 seconds, shown as 01:02:03:04.
    const auto total = static_cast<std::int64_t>(std::floor(std::max(0.f, seconds)));
    const std::int64_t days = total / 86400;
    const int hours = static_cast<int>(total % 86400 / 3600);
    const int minutes = static_cast<int>(total % 3600 / 60);
    const int secs = static_cast<int>(total % 60);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d:%02d", static_cast<long long>(days), hours, minutes,
                  secs);
    return text;
}

void EventRemainingTimeUi::Tick(float& remaining, Expo::Platform::UI::Text* line, const char* prefix,
                                bool& done) {
    // The value is shown before it is lowered: a start at 2 shows 2, then 1 a second later, and
    // after one more second clears the line and sets done.
    if (remaining <= 0) {
        if (line != nullptr) {
            line->SetText("");
        }
        done = true;
        return;
    }
    if (line != nullptr) {
        line->SetText(std::string(prefix) + FormatRemaining(remaining) + "</color>");
    }
    remaining -= 1;
}

void EventRemainingTimeUi::ShowRemainingTimeWebinars() {
    bool done = false;
    Tick(webinarRemainingTime, webinarsTime.get(), kWebinarPrefix, done);
    if (done) {
        CancelInvoke(kWebinarTick);
    }
}

void EventRemainingTimeUi::ShowRemainingTimeConcert() {
    bool done = false;
    Tick(concertRemainingTime, concertTime.get(), kConcertPrefix, done);
    if (done) {
        CancelInvoke(kConcertTick);
    }
}

void EventRemainingTimeUi::StartWebinarCountdown(float time) {
    webinarRemainingTime = time;
    // Without this, a restart would leave the old repetition running and lower the value twice a
    // second.
    CancelInvoke(kWebinarTick);
    bool done = false;
    Tick(webinarRemainingTime, webinarsTime.get(), kWebinarPrefix, done);
    if (!done) {
        InvokeRepeating(
            kWebinarTick, [this] { ShowRemainingTimeWebinars(); }, 1.0, 1.0);
    }
}

void EventRemainingTimeUi::StartConcertCountdown(float time) {
    concertRemainingTime = time;
    CancelInvoke(kConcertTick);
    bool done = false;
    Tick(concertRemainingTime, concertTime.get(), kConcertPrefix, done);
    // A time of 0 or less has already cleared the line, so nothing is scheduled.
    if (!done) {
        InvokeRepeating(
            kConcertTick, [this] { ShowRemainingTimeConcert(); }, 1.0, 1.0);
    }
}

// Blanks the text only; a countdown still running writes it again on its next tick.
void EventRemainingTimeUi::ClearWebinarField() {
    if (webinarsTime) {
        webinarsTime->SetText("");
    }
}

void EventRemainingTimeUi::ClearConcertField() {
    if (concertTime) {
        concertTime->SetText("");
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events

// The lobby's countdown lines: their texts tick after tick, and which line a
// failed request empties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/EventRemainingTimeUi.h"
#include "lobby_fixture.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;
using Zelvo::Project::Scripts::Menu_Scene::Events::EventRemainingTimeUi;

// Spells out the whole line with its colour tag, so the comparisons cover the markup as well as
// the time.
std::string Webinar(const std::string& time) {
    return "Next Webinar in <color=green>" + time + "</color>";
}

// 90061 is 86400 + 3600 + 60 + 1, one of each unit. 8640000 is 100 days and shows the day field
// growing to three digits, and 1.5 shows fractions being cut off, not rounded up.
TEST(CountdownFormat, DaysHoursMinutesSecondsTwoDigitsEachDaysUnbounded) {
    struct Case {
        float seconds;
        std::string text;
    };
    const std::vector<Case> cases = {
        {90061.f, "01:01:01:01"}, {59.f, "00:00:00:59"},    {8640000.f, "100:00:00:00"},
        {3600.f, "00:01:00:00"},  {86399.f, "00:23:59:59"}, {1.5f, "00:00:00:01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventRemainingTimeUi::FormatRemaining(c.seconds), c.text) << c.seconds;
    }
}

// Both lines start with the text "template", so a test can tell a line that was left alone from
// one that was emptied.
class Countdown : public TestSupport::ScriptedEngineFixture {
protected:
    Countdown() : ScriptedEngineFixture("countdown_test_settings.json", Config{}) {
        GameObject& go = GameObject::Create("Countdowns");
        ui = &go.AddComponent<EventRemainingTimeUi>();
        ui->webinarsTime = &UI::AddText(go, "WebinarCountdown", "template");
        ui->concertTime = &UI::AddText(go, "ConcertCountdown", "template");
    }
    std::string Line() const { return ui->webinarsTime->text(); }

    EventRemainingTimeUi* ui = nullptr;
};

// The first text appears at the start, without waiting for a tick. After one second 90060 remain,
// and after sixty more 90000, which is one day and one hour.
TEST_F(Countdown, TicksOncePerSecond) {
    ui->StartWebinarCountdown(90061.f);
    EXPECT_EQ(Line(), Webinar("01:01:01:01"));
    engine.Advance(1.0);
    EXPECT_EQ(Line(), Webinar("01:01:01:00"));
    engine.Advance(60.0);
    EXPECT_EQ(Line(), Webinar("01:01:00:00"));
    EXPECT_EQ(ui->concertTime->text(), "template") << "the other line is left alone";
}

// With 59 seconds, 58 ticks leave 1. The next tick reaches zero and clears the line instead of
// showing 00:00:00:00.
TEST_F(Countdown, TheTickThatWouldShowZeroEmptiesTheLine) {
    ui->StartWebinarCountdown(59.f);
    EXPECT_EQ(Line(), Webinar("00:00:00:59"));
    engine.Advance(58.0);
    EXPECT_EQ(Line(), Webinar("00:00:00:01"));
    engine.Advance(1.0);
    EXPECT_EQ(Line(), "");
    EXPECT_FALSE(ui->IsInvoking()) << "the repetition stops";
}

TEST_F(Countdown, NothingLeftEmptiesTheLineAtOnce) {
    for (float left : {0.f, -5.f}) {
        // Set again on each pass, since the pass before left the line empty and would hide a start
        // that writes nothing.
        ui->webinarsTime->SetText("old");
        ui->StartWebinarCountdown(left);
        EXPECT_EQ(Line(), "") << left;
        EXPECT_FALSE(ui->IsInvoking());
    }
}

TEST_F(Countdown, ARestartReplacesTheRunningCountdown) {
    ui->StartWebinarCountdown(100.f);
    ui->StartWebinarCountdown(10.f);
    // If the first repetition were still running, two ticks would fall in this second and the line
    // would show 8.
    engine.Advance(1.0);
    EXPECT_EQ(Line(), Webinar("00:00:00:09")) << "one tick per second, not two";
}

class CountdownRequests : public Fixture {};

// One event request succeeds and the other fails with status 500, so a handler that cleared both
// lines would be caught.
TEST_F(CountdownRequests, AFailedConcertRequestEmptiesOnlyTheConcertLine) {
    CreateHolders();
    http->Reply(HttpMatch::Exact("GET", Url("/api/upcoming-event?type=webinars")),
                HttpResponse::FromStatus(200, Ok(R"({"title":"AI","seconds_remaining":90061})")));
    http->Reply(HttpMatch::Exact("GET", Url("/api/upcoming-event?type=concert")),
                HttpResponse::FromStatus(500, "down"));
    // Must be queued last: the first reply that accepts a request wins, so placed earlier it would
    // answer the two event requests as well.
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, Ok("{}")),
                ScriptedHttpTransport::Times::Always);
    LoadLobby();
    RunUntil([&] { return !Find<UI::Text>("WebinarCountdown")->text().empty(); });
    EXPECT_EQ(Find<UI::Text>("WebinarCountdown")->text(), Webinar("01:01:01:01"));
    EXPECT_EQ(Find<UI::Text>("ConcertCountdown")->text(), "");
    for (const auto& r : http->Requests()) {
        if (r.request.url.find("/api/upcoming-event") != std::string::npos) {
            // Checked for both event requests; a missing header turns into an empty string and
            // fails the comparison.
            EXPECT_EQ(r.request.Header("Authorization").value_or(""), "Bearer service-token");
        }
    }
}

}  // namespace

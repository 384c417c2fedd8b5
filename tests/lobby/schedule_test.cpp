// The lobby's schedule: which requests go out when, what a failure does, and the
// rules the lists follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/EventsManager.h"
#include "lobby/HallItem.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;

// The service token answer. Its access_token is the value that the event requests are later
// checked to carry as their bearer token.
const std::string kToken =
    R"({"statusCode":800200,"message":"ok","data":{"access_token":"fresh-token","expires_in":3600}})";

// Answers the token and countdown requests for the whole test, which leaves each test to supply
// only the event answers it is about, keyed by query string.
class Schedule : public Fixture {
protected:
    void SetUp() override {
        CreateHolders();
        http->Reply(HttpMatch::Exact("POST", Url("/api/token")), HttpResponse::FromStatus(200, kToken),
                    ScriptedHttpTransport::Times::Always);
        // The countdowns ask too; they are not what these tests look at.
        http->Reply(HttpMatch::Prefix("GET", Url("/api/upcoming-event")),
                    HttpResponse::FromStatus(200, Ok(R"({"seconds_remaining":100})")),
                    ScriptedHttpTransport::Times::Always);
    }
    // The whole URL has to match, so a reply for "type=webinars" does not serve
    // "type=webinars&live=yes".
    void ReplyEvents(const std::string& query, HttpResponse response) {
        http->Reply(HttpMatch::Exact("GET", Url("/api/events?" + query)), std::move(response));
    }
    void ReplyEvents(const std::string& query, const std::string& data) {
        ReplyEvents(query, HttpResponse::FromStatus(200, Ok(data)));
    }
    // True once the query has been sent and the transport is idle. Busy covers all requests, so an
    // unrelated one still on its way delays this as well. Requests stay logged, so a test that
    // repeats a query clears the log first if an earlier one must not count.
    bool Answered(const std::string& query) {
        for (const auto& r : http->Requests()) {
            if (r.request.url == Url("/api/events?" + query)) {
                return !http->Busy();
            }
        }
        return false;
    }
    // Names the children in order. Objects waiting to be destroyed are still attached to their
    // parent, so they are skipped; otherwise a rebuilt list would show its old entries too. A
    // container that isn't found gives the same empty result as one without children.
    std::vector<std::string> ChildNames(const std::string& container) {
        std::vector<std::string> out;
        if (GameObject* o = UI::FindUIObject(container)) {
            for (std::size_t i = 0; i < o->childCount(); ++i) {
                GameObject* c = o->GetChild(i);
                if (!c->IsDestroyPending()) {
                    out.push_back(c->name());
                }
            }
        }
        return out;
    }
    // Follows the same rules as ChildNames, but keeps only children whose own toggle is on.
    std::vector<std::string> OnToggles(const std::string& container) {
        std::vector<std::string> out;
        if (GameObject* o = UI::FindUIObject(container)) {
            for (std::size_t i = 0; i < o->childCount(); ++i) {
                UI::Toggle* t = o->GetChild(i)->GetComponent<UI::Toggle>();
                if (t != nullptr && t->isOn() && !o->GetChild(i)->IsDestroyPending()) {
                    out.push_back(o->GetChild(i)->name());
                }
            }
        }
        return out;
    }
};

TEST_F(Schedule, OpeningTheLobbyFetchesWebinarsOnlyAndEachListFetchesItsKindWhenOpened) {
    ReplyEvents("type=webinars", R"({"events":[],"eventDays":[],"eventRooms":[]})");
    LoadLobby();
    RunUntil([&] { return Answered("type=webinars"); });
    // Leaves time for further event requests to show up before the exact comparison.
    Frames(10);
    EXPECT_EQ(Sent(Url("/api/events")), std::vector<std::string>{"GET " + Url("/api/events?type=webinars")});

    struct Case {
        std::string control;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"SpecialEventsButton", "type=special-events"},
        {"ConcertsButton", "type=concert"},
        {"WebinarsButton", "type=webinars&live=yes"},
    };
    for (const Case& c : cases) {
        // Clears the log so that the checks below see only what this button caused.
        http->ClearRequests();
        ReplyEvents(c.query, R"({"events":[],"eventDays":[],"eventRooms":[]})");
        ASSERT_TRUE(Tap(c.control)) << c.control;
        RunUntil([&] { return Answered(c.query); });
        const std::vector<std::string> sent = Sent(Url("/api/events"));
        ASSERT_FALSE(sent.empty()) << c.control;
        // Only the last event request is compared, so others may come before it when a list is
        // opened.
        EXPECT_EQ(sent.back(), "GET " + Url("/api/events?" + c.query)) << c.control;
        for (const auto& r : http->Requests()) {
            if (r.request.url == Url("/api/events?" + c.query)) {
                EXPECT_EQ(r.request.Header("Authorization").value_or(""), "Bearer fresh-token") << c.control;
            }
        }
    }
}

TEST_F(Schedule, NoServiceTokenMeansNoEventRequestAndTheNoDataView) {
    // Replaces the fixture's transport, and with it the token reply registered in SetUp.
    http = std::make_shared<ScriptedHttpTransport>();  // nothing answers the token request
    Http::SetTransport(http);
    // The engine has to poll the new transport, so its I/O source is registered again. The lambdas
    // hold their own shared pointer, which keeps the transport alive as long as the source.
    m_io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    LoadLobby();
    RunUntil([&] { return Shown("NoDataMessage"); });
    EXPECT_TRUE(Sent(Url("/api/events")).empty());
}

TEST_F(Schedule, TheMicrophoneIsAskedForASecondAfterTheWebinarAnswerWhateverItSaid) {
    const std::vector<HttpResponse> answers = {
        HttpResponse::FromStatus(200, Ok(R"({"events":[]})")),
        HttpResponse::FromStatus(500, "oops"),
    };
    for (const HttpResponse& answer : answers) {
        // The first round ends with the permission granted, so without this the second round would
        // fail its "too early" check.
        device.RevokePermission(Permission::Microphone);
        ReplyEvents("type=webinars", answer);
        if (!lobby.hub) {
            LoadLobby();
        } else {
            // The lobby is loaded in the first round only; the second repeats just the fetch.
            lobby.eventsManager->GetWebinarEventData();
        }
        RunUntil([&] { return Answered("type=webinars"); });
        // The two waits bracket the one-second delay: nothing at 0.9 seconds, asked by 1.1.
        Seconds(0.9);
        device.BeginFrame();
        EXPECT_FALSE(device.HasPermission(Permission::Microphone)) << "asked too early";
        Seconds(0.2);
        device.BeginFrame();
        EXPECT_TRUE(device.HasPermission(Permission::Microphone)) << answer.status;
    }
}

TEST_F(Schedule, AFailingKindDisablesItsButtonShowsTheNoDataViewAndKeepsItsLastGoodList) {
    const std::string good =
        R"({"events":[{"title":"Jazz Night","slug":"jazz","day":"d1"}],"eventDays":[{"title":"Day 1","slug":"d1"}]})";
    ReplyEvents("type=webinars", R"({"events":[]})");
    LoadLobby();
    RunUntil([&] { return Answered("type=webinars"); });

    struct Case {
        std::string name;
        HttpResponse answer;
        // Follows from the case before. HTTP 500 leaves the 800200 of the good answer, the
        // rejected answer is readable and replaces it with 800300, and invalid JSON then leaves
        // that 800300 in place. Reordering the cases changes these values.
        std::int32_t storedStatus;  // what the holder keeps afterwards
    };
    const std::vector<Case> cases = {
        {"HTTP 500", HttpResponse::FromStatus(500, "<html>error</html>"), 800200},
        {"rejected", HttpResponse::FromStatus(200, R"({"statusCode":800300,"message":"no","data":{}})"),
         800300},
        {"invalid JSON", HttpResponse::FromStatus(200, "{not json"), 800300},
    };
    // A good answer first, so the failures below have a stored result to keep and an enabled
    // button to disable.
    ReplyEvents("type=concert", good);
    ASSERT_TRUE(Tap("ConcertsButton"));
    RunUntil([&] { return Events().concertResponse.statusCode == 800200; });
    EXPECT_TRUE(lobby.listenConcertButton->interactable);
    for (const Case& c : cases) {
        // Hidden again before each case, so that the view seen afterwards was opened by this
        // failure.
        lobby.hub->noDataMessagePanel->InstantHide();
        // Without this, Answered would find the previous concert request in the log.
        http->ClearRequests();
        ReplyEvents("type=concert", c.answer);
        lobby.eventsManager->GetConcertEventData();
        RunUntil([&] { return Answered("type=concert"); });
        Frames(2);
        EXPECT_FALSE(lobby.listenConcertButton->interactable) << c.name;
        EXPECT_TRUE(Shown("NoDataMessage")) << c.name;
        EXPECT_EQ(Events().concertResponse.statusCode, c.storedStatus) << c.name;
    }
}

TEST_F(Schedule, ConcertDaysWithoutConcertsGoAndOnlyTheAnswersFirstConcertStartsSelected) {
    ReplyEvents("type=webinars", R"({"events":[]})");
    // Day 1 has no concerts. The answer's first concert is on Day 2, and the three concerts have a
    // live link, a recorded link and no link.
    ReplyEvents("type=concert", R"({"events":[
        {"title":"Folk Evening","slug":"folk","day":"d2","live_video":"http://v/folk"},
        {"title":"Rock Night","slug":"rock","day":"d3","recorded_video":"http://v/rock"},
        {"title":"Jazz Night","slug":"jazz","day":"d2"}],
      "eventDays":[{"title":"Day 1","slug":"d1"},{"title":"Day 2","slug":"d2"},{"title":"Day 3","slug":"d3"}]})");
    LoadLobby();
    ASSERT_TRUE(Tap("ConcertsButton"));
    RunUntil([&] { return Answered("type=concert"); });
    Frames(4);
    EXPECT_EQ(ChildNames("ConcertDayList"), (std::vector<std::string>{"Day 2", "Day 3"}));
    // Day 1 was the day to open with but has no concerts: Day 3's list ends up shown last at
    // start, and it does not hold the first concert, so nothing is switched on there.
    ASSERT_TRUE(Tap("Day 2"));
    Frames(3);
    EXPECT_EQ(ChildNames("ConcertList"), (std::vector<std::string>{"Folk Evening", "Jazz Night"}));
    EXPECT_EQ(OnToggles("ConcertList"), std::vector<std::string>{"Folk Evening"});
    EXPECT_EQ(Links().selectedConcertLink, "http://v/folk");
    ASSERT_TRUE(Tap("Day 3"));
    Frames(3);
    EXPECT_EQ(ChildNames("ConcertList"), std::vector<std::string>{"Rock Night"});
    // Rock Night is first in its day but not first in the answer, so it does not start switched
    // on.
    EXPECT_TRUE(OnToggles("ConcertList").empty());
    ASSERT_TRUE(Tap("Rock Night"));
    // With no live link, the recorded one is taken.
    EXPECT_EQ(Links().selectedConcertLink, "http://v/rock");
}

TEST_F(Schedule, AHallWithoutSeminarsIsRemovedFromThatDayOnly) {
    // Padma Hall has seminars on both days, Meghna Hall only on Day 2. "Nowhere" names a day that
    // is not among eventDays, so no list may show it or grow a day for it.
    ReplyEvents("type=webinars", R"({"events":[
        {"title":"AI Today","slug":"ai","day":"d1","room":"padma","start_time":"10:00 AM","end_time":"11:00 AM",
         "speakers":[{"name":"Rahim"}]},
        {"title":"Cloud Costs","slug":"cloud","day":"d2","room":"padma"},
        {"title":"Chips","slug":"chips","day":"d2","room":"meghna"},
        {"title":"Nowhere","slug":"lost","day":"d9","room":"padma"}],
      "eventDays":[{"title":"Day 1","slug":"d1"},{"title":"Day 2","slug":"d2"}],
      "eventRooms":[{"title":"Padma Hall","slug":"padma"},{"title":"Meghna Hall","slug":"meghna"}]})");
    ReplyEvents("type=webinars&live=yes", R"({"events":[]})");
    LoadLobby();
    RunUntil([&] { return Answered("type=webinars"); });
    ASSERT_TRUE(Tap("WebinarsButton"));
    Frames(4);
    EXPECT_EQ(ChildNames("WebinarDayList"), (std::vector<std::string>{"Day 1", "Day 2"}));
    EXPECT_EQ(ChildNames("Day 1/Halls"), std::vector<std::string>{"Padma Hall"});
    EXPECT_EQ(ChildNames("Day 2/Halls"), (std::vector<std::string>{"Padma Hall", "Meghna Hall"}));
    for (auto* t : UI::FindUIElements<UI::Toggle>("Padma Hall")) {
        EXPECT_FALSE(t->isOn()) << "no hall starts switched on";
    }

    // Both days have a Padma Hall, so the path names the day to pick the right one.
    ASSERT_TRUE(Tap("Day 1/Halls/Padma Hall"));
    Frames(2);
    EXPECT_EQ(ChildNames("SeminarList"), std::vector<std::string>{"AI Today"});
    auto* time = Find<UI::Text>("SeminarList/AI Today/Time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), "10:00 AM  -  11:00 AM");
    EXPECT_EQ(Find<UI::Text>("SeminarList/AI Today/Speaker")->text(), "Rahim");
}

TEST_F(Schedule, OpeningWebinarsWhileTheFirstAnswerIsOnItsWayAsksOnceAndKeepsTheChosenHall) {
    const std::string webinars = R"({"events":[{"title":"AI Today","slug":"ai","day":"d1","room":"padma"},
        {"title":"Chips","slug":"chips","day":"d2","room":"meghna"}],
      "eventDays":[{"title":"Day 1","slug":"d1"},{"title":"Day 2","slug":"d2"}],
      "eventRooms":[{"title":"Padma Hall","slug":"padma"},{"title":"Meghna Hall","slug":"meghna"}]})";
    // Registered twice because two plain webinar requests are expected: one shared by the early
    // openings, one after the panel has been closed.
    ReplyEvents("type=webinars", webinars);
    ReplyEvents("type=webinars", webinars);
    http->Reply(HttpMatch::Exact("GET", Url("/api/events?type=webinars&live=yes")),
                HttpResponse::FromStatus(200, Ok(R"({"events":[]})")), ScriptedHttpTransport::Times::Always);
    // Opened while the service token is on its way, and again while the webinar answer is.
    http->Hold(true);
    LoadLobby();
    RunUntil([&] { return !Sent(Url("/api/token")).empty(); });
    ASSERT_TRUE(Tap("WebinarsButton"));
    Frames(4);
    // Lets the token answer through while holding stays on, so the webinar request that follows is
    // held in its turn.
    http->ReleaseAll();
    RunUntil([&] { return !Sent(Url("/api/events?type=webinars")).empty(); });
    // The second opening falls while the webinar answer is still pending, and must not start
    // another request.
    ASSERT_TRUE(Tap("WebinarsButton"));
    Frames(4);
    http->Hold(false);
    http->ReleaseAll();
    RunUntil([&] { return UI::FindUIObject("Day 1/Halls/Padma Hall") != nullptr; });
    ASSERT_TRUE(Tap("Day 1/Halls/Padma Hall"));
    // Gives a late rebuild of the lists time to happen; one would lose the hall just chosen.
    Frames(10);
    auto webinarRequests = [&] {
        std::size_t n = 0;
        // Sent also returns the live query, which starts with the same URL, so only the exact
        // request is counted.
        for (const std::string& sent : Sent(Url("/api/events?type=webinars"))) {
            n += sent == "GET " + Url("/api/events?type=webinars") ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(webinarRequests(), 1u);
    EXPECT_EQ(ChildNames("SeminarList"), std::vector<std::string>{"AI Today"});

    // Closing empties the days, so opening again asks again.
    ASSERT_TRUE(Tap("SeminarPanelCloseButton"));
    Frames(30);
    ASSERT_TRUE(Tap("WebinarsButton"));
    RunUntil([&] { return UI::FindUIObject("Day 2/Halls/Meghna Hall") != nullptr; });
    EXPECT_EQ(webinarRequests(), 2u);
}

TEST_F(Schedule, ClosingTheSeminarPanelEmptiesEveryContainerOfIt) {
    ReplyEvents("type=webinars", R"({"events":[{"title":"AI Today","slug":"ai","day":"d1","room":"padma"}],
      "eventDays":[{"title":"Day 1","slug":"d1"}],"eventRooms":[{"title":"Padma Hall","slug":"padma"}]})");
    // The live webinar has a title, a topic and two speakers, so every container of the panel gets
    // content before it is closed.
    ReplyEvents("type=webinars&live=yes",
                R"({"events":[{"title":"Live Keynote","slug":"k","short_content":"About",
      "live_video":"http://v/k","topics":[{"title":"Future"}],
      "speakers":[{"name":"Ada","designation":"CTO","bio":"Ada builds things"},{"name":"Bo","bio":"Bo too"}]}]})");
    LoadLobby();
    RunUntil([&] { return Answered("type=webinars"); });
    ASSERT_TRUE(Tap("WebinarsButton"));
    RunUntil([&] { return Answered("type=webinars&live=yes"); });
    Frames(4);
    ASSERT_EQ(ChildNames("LiveWebinarList"), std::vector<std::string>{"Live Keynote"});
    EXPECT_EQ(Links().selectedWebinarLink, "http://v/k");
    // The heading shows the topic's title, not the event's own title "Live Keynote".
    EXPECT_EQ(Find<UI::Text>("LiveWebinarTitle")->text(), "Future");
    EXPECT_EQ(Find<UI::Text>("LiveWebinarDetails")->text(), "About");
    EXPECT_EQ(ChildNames("SpeakerList"), (std::vector<std::string>{"Ada", "Bo"}));
    // The first speaker's bio is shown without a tap.
    EXPECT_EQ(Find<UI::Text>("SpeakerBio")->text(), "Ada builds things");
    // The name and the designation share one label, separated by a line break.
    EXPECT_EQ(Find<UI::Text>("SpeakerList/Ada/Designation")->text(), "Ada\nCTO");
    EXPECT_FALSE(ChildNames("SeminarList").empty());

    ASSERT_TRUE(Tap("SeminarPanelCloseButton"));
    RunUntil([&] { return !Find<UI::UIView>("SeminarPanel") || !Shown("SeminarPanel"); });
    Frames(2);
    for (const char* container : {"WebinarDayList", "SeminarList", "LiveWebinarList", "SpeakerList"}) {
        GameObject* o = nullptr;
        // Searches from the UI roots instead of using ChildNames, which reports a container it
        // can't find as empty and would let the check pass without looking at anything.
        for (GameObject* root : UI::UIRoots()) {
            if (GameObject* found = root->FindByPath("SeminarPanel/" + std::string(container))) {
                o = found;
            }
            if (GameObject* canvas = root->FindChild("SeminarPanel")) {
                o = canvas->FindChild(container);
            }
        }
        ASSERT_NE(o, nullptr) << container;
        // childCount includes objects still waiting to be destroyed, so the children must really
        // be gone, which is why frames run after the panel closes.
        EXPECT_EQ(o->childCount(), 0u) << container;
    }
}

TEST_F(Schedule, SelectingASpecialEventTakesItsRecordingWhenItIsNotLive) {
    ReplyEvents("type=webinars", R"({"events":[]})");
    // "Opening" has only a recording. "Closing" has no link at all, and its day is not among
    // eventDays.
    ReplyEvents("type=special-events", R"({"events":[
        {"title":"Opening","slug":"o","day":"d1","start_time":"9:00 AM","end_time":"9:45 AM","recorded_video":"http://v/rec"},
        {"title":"Closing","slug":"c","day":"dx"}],
      "eventDays":[{"title":"Day 1","slug":"d1","date":"14 March"}]})");
    LoadLobby();
    ASSERT_TRUE(Tap("SpecialEventsButton"));
    RunUntil([&] { return Answered("type=special-events"); });
    Frames(3);
    EXPECT_EQ(Links().selectedSpecialEventLink, "http://v/rec") << "the first event starts selected";
    EXPECT_EQ(Find<UI::Text>("Opening/Time")->text(), "9:00 AM - 9:45 AM");
    // The label shows the day's date, not its title "Day 1".
    EXPECT_EQ(Find<UI::Text>("Opening/Day")->text(), "14 March");
    EXPECT_EQ(Find<UI::Image>("Opening/Status")->sprite->name, "Recorded");
    // With neither a live nor a recorded link, the event counts as upcoming.
    EXPECT_EQ(Find<UI::Image>("Closing/Status")->sprite->name, "Upcoming");
    ASSERT_TRUE(Tap("Closing"));
    EXPECT_EQ(Links().selectedSpecialEventLink, "") << "an event without any link hands on an empty one";
}

}  // namespace

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;

// Kept apart from Schedule so that its SetUp doesn't run and the test registers all its own
// replies.
class ScheduleErrors : public Fixture {};

TEST_F(ScheduleErrors, AnEmptyFailedAnswerLeavesItsTransportErrorForSpecialEventsAndWebinarsOnly) {
    CreateHolders();
    http->Reply(HttpMatch::Exact("POST", Url("/api/token")), HttpResponse::FromStatus(200, kToken),
                ScriptedHttpTransport::Times::Always);
    // One prefix reply fails all four kinds of event request in the same way: status 401 with an
    // empty body.
    http->Reply(HttpMatch::Prefix("GET", Url("/api/events")), HttpResponse::FromStatus(401, ""),
                ScriptedHttpTransport::Times::Always);
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, Ok("{}")),
                ScriptedHttpTransport::Times::Always);
    LoadLobby();
    // Loading the lobby already makes a webinar request that fails. Waiting for its view keeps
    // that failure from writing into the detail text once the cases have begun.
    RunUntil([&] { return Shown("NoDataMessage"); });
    auto& error = Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance()->errorMessage;
    struct Case {
        std::function<void()> request;
        std::string detail;
    };
    // The same 401 is followed by different results: webinars and special events overwrite the
    // detail with the status line, while concerts and live webinars leave it alone.
    const std::vector<Case> cases = {
        {[&] { lobby.eventsManager->GetWebinarEventData(); }, "HTTP/1.1 401 Unauthorized"},
        {[&] { lobby.eventsManager->GetSpecialEventData(); }, "HTTP/1.1 401 Unauthorized"},
        {[&] { lobby.eventsManager->GetConcertEventData(); }, "untouched"},
        {[&] { lobby.eventsManager->GetLiveWebinarEventData(); }, "untouched"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Reset before each request, so a text left by an earlier case can't pass for the result
        // of this one.
        error.detail = "untouched";
        cases[i].request();
        RunUntil([&] { return !http->Busy(); });
        EXPECT_EQ(error.detail, cases[i].detail) << "case " << i;
    }
}

}  // namespace

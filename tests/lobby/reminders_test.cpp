// Seminar reminders: ticking, sending, the read-back that locks recorded ones, and
// the failure paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/SeminarItemScript.h"
#include "lobby/SignUpForSeminarManager.h"
#include "lobby_fixture.h"
#include "platform/log.h"

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;
using Zelvo::Project::Scripts::SeminarItemScript;

// All three seminars share one day and one hall, so opening that hall lists them together. Tests
// tap by title, while the reminder requests carry the slugs.
const char* kWebinars = R"({"events":[
    {"title":"AI Today","slug":"ai-today","day":"d1","room":"padma"},
    {"title":"Cloud Costs","slug":"cloud-costs","day":"d1","room":"padma"},
    {"title":"Chips","slug":"chips","day":"d1","room":"padma"}],
  "eventDays":[{"title":"Day 1","slug":"d1"}],"eventRooms":[{"title":"Padma Hall","slug":"padma"}]})";

// Builds the answer to a reminder read-back. The status goes into the JSON body and is separate
// from the HTTP status, so a body can say "rejected" under HTTP 200. Slugs are pasted in unescaped
// and must not need JSON escaping.
std::string WishList(const std::vector<std::string>& slugs, int status = 800200) {
    std::string data;
    for (const std::string& s : slugs) {
        // The comma goes in front of each entry but the first, so an empty list yields "data":[].
        data +=
            std::string(data.empty() ? "" : ",") + R"({"id":1,"slug":")" + s + R"(","pivot":{"user_id":7}})";
    }
    return R"({"statusCode":)" + std::to_string(status) + R"(,"data":[)" + data + "]}";
}

// Serves the webinar list for as long as a test runs. Each test adds its own answers for the
// reminder requests and then calls Fallback for the remaining traffic.
class Reminders : public Fixture {
protected:
    void SetUp() override {
        CreateHolders();
        http->Reply(HttpMatch::Exact("GET", Url("/api/events?type=webinars")),
                    HttpResponse::FromStatus(200, Ok(kWebinars)), ScriptedHttpTransport::Times::Always);
    }
    // Everything but the reminder requests answers with an empty success.
    void Fallback() {
        // The prefix also covers /api/account/events/update, so neither reading nor sending
        // reminders can succeed by accident through this reply.
        http->Reply(HttpMatch::Where(
                        [](const HttpRequest& r) { return r.url.rfind(Url("/api/account/events"), 0) != 0; },
                        "anything but reminders"),
                    HttpResponse::FromStatus(200, Ok("{}")), ScriptedHttpTransport::Times::Always);
    }
    // Returns the body of the first request to that URL. The marker text keeps "never sent" apart
    // from "sent with an empty body".
    std::string BodySentTo(const std::string& url) {
        for (const auto& r : http->Requests()) {
            if (r.request.url == url) {
                return r.request.body;
            }
        }
        return "<not sent>";
    }
    // Waits for the webinar answer to be stored before tapping, because the days and halls are
    // built from it. The frames after each tap give the lists time to appear. A failed ASSERT_TRUE
    // leaves only this helper, not the calling test.
    void OpenHall() {
        LoadLobby();
        RunUntil([&] { return Events().webinarResponse.statusCode == 800200; });
        ASSERT_TRUE(Tap("WebinarsButton"));
        Frames(4);
        ASSERT_TRUE(Tap("Padma Hall"));
        Frames(3);
    }
    // Finds the toggle by title among the seminars now listed, so a hall has to be open first.
    UI::Toggle& Tick(const std::string& seminar) {
        UI::Toggle* t = Find<UI::Toggle>("SeminarList/" + seminar);
        EXPECT_NE(t, nullptr) << seminar;
        return *t;
    }
    // A reference to the live list, so each call sees the current ticks in the order they will be
    // sent.
    std::vector<std::string>& ToSend() { return lobby.reminders->wishListForSignUp.events; }
};

TEST_F(Reminders, RecordedRemindersShowTickedDimmedAndLockedAndAreSentAgain) {
    http->Reply(HttpMatch::Exact("GET", Url("/api/account/events")),
                HttpResponse::FromStatus(200, WishList({"cloud-costs"})),
                ScriptedHttpTransport::Times::Always);
    Fallback();
    OpenHall();
    UI::Toggle& locked = Tick("Cloud Costs");
    EXPECT_TRUE(locked.isOn());
    EXPECT_FALSE(locked.interactable);
    EXPECT_FLOAT_EQ(locked.gameObject().GetComponent<UI::CanvasGroup>()->alpha, 0.5f);
    EXPECT_FALSE(Tap("SeminarList/Cloud Costs")) << "a locked reminder cannot be unticked";
    EXPECT_TRUE(locked.isOn());
    // Nothing was ticked by hand: the read-back alone puts the recorded slug on the list, so the
    // next send includes it again.
    EXPECT_EQ(ToSend(), std::vector<std::string>{"cloud-costs"});
    EXPECT_TRUE(Tick("AI Today").interactable);
    EXPECT_FALSE(Tick("AI Today").isOn());

    const auto& get = *std::find_if(http->Requests().begin(), http->Requests().end(), [](const auto& r) {
        return r.request.url == Url("/api/account/events");
    });
    // Reminder requests are made with the user's own token, unlike the event requests, which carry
    // the service token.
    EXPECT_EQ(get.request.Header("Authorization").value_or(""), "Bearer user-token");
    EXPECT_EQ(get.request.Header("X-Requested-With").value_or(""), "XMLHttpRequest");
}

TEST_F(Reminders, TickingAndUntickingKeepTheOrderOfTicksAndNoDuplicates) {
    http->Reply(HttpMatch::Exact("GET", Url("/api/account/events")),
                HttpResponse::FromStatus(200, WishList({})), ScriptedHttpTransport::Times::Always);
    Fallback();
    OpenHall();
    // Three taps on the same seminar switch it on, off and on again, so it ends ticked and must be
    // listed once.
    for (const char* name : {"Chips", "AI Today", "AI Today", "AI Today"}) {
        ASSERT_TRUE(Tap(std::string("SeminarList/") + name));
    }
    EXPECT_EQ(ToSend(), (std::vector<std::string>{"chips", "ai-today"}));
    // Unticking removes the slug and ticking appends it: chips, ai-today becomes ai-today, then
    // ai-today, chips.
    ASSERT_TRUE(Tap("SeminarList/Chips"));
    ASSERT_TRUE(Tap("SeminarList/Chips"));
    EXPECT_EQ(ToSend(), (std::vector<std::string>{"ai-today", "chips"}));
}

TEST_F(Reminders, SendingPostsTheSlugsThenShowsThePopupAndLocksWhatWasSent) {
    // Counts the read-backs. The first finds nothing recorded; the second, made after the send,
    // returns both slugs, and the locks come from that answer.
    int reads = 0;
    http->Reply(
        HttpMatch::Exact("GET", Url("/api/account/events")),
        [&](const HttpRequest&) {
            ++reads;
            return HttpResponse::FromStatus(200, reads == 1 ? WishList({}) : WishList({"ai-today", "chips"}));
        },
        ScriptedHttpTransport::Times::Always);
    http->Reply(HttpMatch::Exact("POST", Url("/api/account/events/update")),
                HttpResponse::FromStatus(200, Ok(R"({"events":["ai-today","chips"]})")));
    Fallback();
    OpenHall();
    ASSERT_TRUE(Tap("SeminarList/AI Today"));
    ASSERT_TRUE(Tap("SeminarList/Chips"));
    ASSERT_TRUE(Tap("RemindMeButton"));
    // Waiting for the second read matters because the toggles stay free until it is applied. The
    // two extra frames let the list show the result.
    RunUntil([&] { return reads == 2 && !http->Busy(); });
    Frames(2);

    const auto& post = *std::find_if(http->Requests().begin(), http->Requests().end(), [](const auto& r) {
        return r.request.url == Url("/api/account/events/update");
    });
    EXPECT_EQ(post.request.method, "POST");
    // The slugs stand in the order of ticking, which here is also the order of the list.
    EXPECT_EQ(post.request.body, R"({"events":["ai-today","chips"]})");
    EXPECT_EQ(post.request.Header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(post.request.Header("Authorization").value_or(""), "Bearer user-token");
    EXPECT_TRUE(Shown("ReminderPopup"));
    EXPECT_FALSE(Tick("AI Today").interactable);
    EXPECT_FALSE(Tick("Chips").interactable);
    // Cloud Costs was not in the second read-back, so it stays free: locking works per seminar,
    // not for the whole list.
    EXPECT_TRUE(Tick("Cloud Costs").interactable);
}

TEST_F(Reminders, AnEmptySelectionSendsAnEmptyList) {
    http->Reply(HttpMatch::Exact("POST", Url("/api/account/events/update")),
                HttpResponse::FromStatus(200, Ok("{}")));
    Fallback();
    LoadLobby();
    // Called directly, without opening a hall, so nothing has been ticked. The body must still
    // hold an empty array and not leave the field out.
    lobby.reminders->SignUpButtonClicked();
    RunUntil([&] { return !Sent(Url("/api/account/events/update")).empty() && !http->Busy(); });
    EXPECT_EQ(BodySentTo(Url("/api/account/events/update")), R"({"events":[]})");
}

TEST_F(Reminders, FailuresShowTheNoDataViewAndKeepTheTicks) {
    struct Case {
        std::string name;
        HttpResponse readBack;
        // True when the read-back is used: the seminar gets its tick, the button stays usable and
        // the no-data view stays hidden.
        bool applied;
    };
    // The order matters, since all cases share one scene. Chips must still be unticked after the
    // two failures, so the case that ticks it comes last. That last case shows that a readable
    // list is applied even when its status is 800300.
    const std::vector<Case> cases = {
        {"HTTP 500", HttpResponse::FromStatus(500, ""), false},
        {"invalid JSON", HttpResponse::FromStatus(200, "[oops"), false},
        {"rejected but readable", HttpResponse::FromStatus(200, WishList({"chips"}, 800300)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http->Reply(HttpMatch::Exact("GET", Url("/api/account/events")), c.readBack);
        // hub is unset until the lobby has loaded, so the first case loads it and opens the hall.
        // Later cases repeat only the read-back.
        if (!lobby.hub) {
            Fallback();
            OpenHall();
        } else {
            // Without this the view left open by the previous case would still be showing, and the
            // last case expects it hidden.
            lobby.hub->noDataMessagePanel->InstantHide();
            lobby.reminders->GetSeminarWishList();
            RunUntil([&] { return !http->Busy(); });
            Frames(2);
        }
        EXPECT_EQ(Shown("NoDataMessage"), !c.applied);
        EXPECT_EQ(lobby.hub->remindMeSeminarButton->interactable, c.applied);
        EXPECT_EQ(Tick("Chips").isOn(), c.applied);
    }
}

TEST_F(Reminders, WithoutAUserTokenNothingIsFetched) {
    Fallback();
    LoadLobby();
    // Cleared after the lobby has loaded and just before the fetch, so the fetch meets an empty
    // token.
    Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance()->loginInfo.authToken.clear();
    LogCapture log;
    lobby.reminders->GetSeminarWishList();
    Frames(3);
    EXPECT_TRUE(Sent(Url("/api/account/events")).empty());
    EXPECT_TRUE(log.Contains("No access token"));
}

TEST_F(Reminders, AFailedSendShowsTheNoDataViewAndKeepsTheTicks) {
    http->Reply(HttpMatch::Exact("GET", Url("/api/account/events")),
                HttpResponse::FromStatus(200, WishList({})), ScriptedHttpTransport::Times::Always);
    // The send fails on its HTTP status, with a body that is not JSON either.
    http->Reply(HttpMatch::Exact("POST", Url("/api/account/events/update")),
                HttpResponse::FromStatus(502, "<html>"));
    Fallback();
    OpenHall();
    ASSERT_TRUE(Tap("SeminarList/Chips"));
    ASSERT_TRUE(Tap("RemindMeButton"));
    RunUntil([&] { return Shown("NoDataMessage"); });
    EXPECT_FALSE(Shown("ReminderPopup"));
    // A failed send must not cost the user the choice: the seminar is still ticked, still free to
    // untick and still on the list to send.
    EXPECT_TRUE(Tick("Chips").isOn());
    EXPECT_TRUE(Tick("Chips").interactable);
    EXPECT_EQ(ToSend(), std::vector<std::string>{"chips"});
}

}  // namespace

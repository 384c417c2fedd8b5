/*
 * Checks how chat frames, REST bodies and query values turn from text into records and back, with
 * no engine, socket or HTTP transport involved. Frames go through FromFrame, which yields a record
 * even from broken input: what is absent or unusable stays empty, 0 or without a value. REST
 * bodies go through createPayloadFromJson, whose result must be tested with Ok() before its value
 * is read, since a body that is no JSON object fails. The last tests cover the token: its encoding
 * for a query and its removal from text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chat/AllMessagesDao.h"
#include "chat/AllParticipantsDao.h"
#include "chat/ChatInitDao.h"
#include "chat/ChatWire.h"
#include "chat/InitChatPayload.h"
#include "chat/NewMessagePayload.h"
#include "chat/OutgoingPayload.h"
#include "chat/ParticipantDao.h"
#include "chat/WelcomePayload.h"

namespace {

// One frame and the record it must give. The name becomes part of the test's name, so it must be
// unique in the table and hold only letters, digits or underscores.
struct FrameCase {
    const char* name;
    std::string text;
    std::string event;
    std::string chatWindowId;
    std::int32_t from;
    // No value means that the frame had no payload object. A value with default fields means that
    // an object was there but gave nothing, as {} does in FromAsText.
    std::optional<NewMessagePayload::Payload> payload;
};

class NewMessageFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(NewMessageFrame, BuildsTheRecordFromTheKeysPresent) {
    const FrameCase& c = GetParam();
    const NewMessagePayload record = NewMessagePayload::FromFrame(c.text);
    EXPECT_EQ(record._event, c.event);
    EXPECT_EQ(record.chatWindowId, c.chatWindowId);
    EXPECT_EQ(record.from, c.from);
    EXPECT_EQ(record.payload, c.payload);
}

// The inner quotes are plain characters here and escaped in the frame of the Full row, so equality
// also shows that the escapes were resolved.
const NewMessagePayload::Payload kHello{3, 7, "text", "hello \"there\"", "2024-05-01T10:20:00Z"};

// The sender in `from` may be a whole number or its text: "-12" gives -12, while "7x", 7.5 and a
// value beyond 32 bits give 0. A numeric chatWindowId becomes text, but the payload's own id is
// strict: "3" in quotes leaves it at 0. One mistyped key does not spoil its neighbours, so sender
// 7 is still read.
INSTANTIATE_TEST_SUITE_P(
    Frames, NewMessageFrame,
    testing::Values(
        FrameCase{"Full",
                  R"({"event":"NEW_MESSAGE","chatWindowId":"w-1","from":7,"payload":{"id":3,"sender":7,)"
                  R"("type":"text","message":"hello \"there\"","createdAt":"2024-05-01T10:20:00Z"}})",
                  "NEW_MESSAGE", "w-1", 7, kHello},
        FrameCase{"WithoutPayload", R"({"event":"NEW_MESSAGE","chatWindowId":"w-1","from":7})", "NEW_MESSAGE",
                  "w-1", 7, std::nullopt},
        FrameCase{"FromAsText", R"({"event":"NEW_MESSAGE","from":"7","payload":{}})", "NEW_MESSAGE", "", 7,
                  NewMessagePayload::Payload{}},
        FrameCase{"FromAsNegativeText", R"({"from":"-12"})", "", "", -12, std::nullopt},
        FrameCase{"FromTextNotANumber", R"({"from":"7x"})", "", "", 0, std::nullopt},
        FrameCase{"FromFraction", R"({"from":7.5})", "", "", 0, std::nullopt},
        FrameCase{"FromBeyondInt32", R"({"from":"4294967296"})", "", "", 0, std::nullopt},
        FrameCase{"NumericWindowId", R"({"chatWindowId":42})", "", "42", 0, std::nullopt},
        FrameCase{"PayloadNotAnObject", R"({"event":"NEW_MESSAGE","payload":"hi"})", "NEW_MESSAGE", "", 0,
                  std::nullopt},
        FrameCase{"PayloadWithUnknownAndMistypedKeys",
                  R"({"payload":{"id":"3","sender":7,"message":5,"extra":true,"createdAt":""}})", "", "", 0,
                  NewMessagePayload::Payload{0, 7, "", "", ""}},
        FrameCase{"NotJson", "event: NEW_MESSAGE", "", "", 0, std::nullopt},
        FrameCase{"JsonArray", R"([{"event":"NEW_MESSAGE"}])", "", "", 0, std::nullopt}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// For this event the payload is plain text, and an absent one reads as empty text instead of no
// value.
TEST(WelcomeFrame, TakesTheTextOfThePayload) {
    const WelcomePayload record =
        WelcomePayload::FromFrame(R"({"event":"WELCOME","chatWindowId":"","from":"3","payload":"hi there"})");
    EXPECT_EQ(record._event, "WELCOME");
    EXPECT_EQ(record.from, 3);
    EXPECT_EQ(record.payload, "hi there");
    EXPECT_EQ(WelcomePayload::FromFrame(R"({"event":"WELCOME"})").payload, "");
}

TEST(InitChatFrame, ReadsTheParticipantsFromThePayloadText) {
    // The payload is a JSON string whose content is JSON again, so it is parsed a second time
    // after the frame itself.
    const InitChatPayload record = InitChatPayload::FromFrame(
        R"({"event":"INIT_CHAT","chatWindowId":"w-9","from":2,)"
        R"("payload":"{\"participants\":[{\"id\":1,\"userId\":2,\"username\":\"ann\"},{\"userId\":5}]}"})");
    EXPECT_EQ(record.chatWindowId, "w-9");
    ASSERT_TRUE(record.payload.has_value());
    ASSERT_EQ(record.payload->participants.size(), 2u);
    // The keys that the first participant lacks come out as empty text and do not drop the entry.
    EXPECT_EQ(record.payload->participants[0], (Participant{1, 2, "ann", "", "", ""}));
    EXPECT_EQ(record.payload->participants[1].userId, 5);
}

TEST(InitChatFrame, PayloadThatIsNoRecordIsNone) {
    for (const char* frame : {R"({"event":"INIT_CHAT"})", R"({"event":"INIT_CHAT","payload":"not json"})",
                              R"({"event":"INIT_CHAT","payload":"[1,2]"})"}) {
        EXPECT_FALSE(InitChatPayload::FromFrame(frame).payload.has_value()) << frame;
    }
    // An object placed directly in the frame is accepted as well as one wrapped in text, and an
    // empty list of participants still makes a record.
    EXPECT_TRUE(InitChatPayload::FromFrame(R"({"payload":{"participants":[]}})").payload.has_value());
}

TEST(OutgoingPayloadWire, WritesAllThreeKeysInOrder) {
    // Empty values are written too, so the receiver finds the same three keys whatever the action
    // is.
    EXPECT_EQ(Expo::Platform::Json::ToJson(OutgoingPayload{"disconnect", "", ""}),
              R"({"action":"disconnect","chatWindowId":"","message":""})");
    // The input holds a real line break; the expected raw string holds a backslash and an n, which
    // is the JSON escape for it.
    EXPECT_EQ(Expo::Platform::Json::ToJson(OutgoingPayload{"send", "w-1", "say \"hi\"\n"}),
              R"({"action":"send","chatWindowId":"w-1","message":"say \"hi\"\n"})");
}

// ---- REST envelopes

TEST(ChatEnvelopes, ReadStatusAndData) {
    // The id and userId differ, so a reader that mixed up the two would be noticed.
    auto profile = ParticipantDao::createPayloadFromJson(
        R"({"status":"ok","data":{"id":4,"userId":40,"username":"vis","firstName":"Vi","lastName":"Sitor",)"
        R"("email":"v@example.invalid","role":"visitor"}})");
    ASSERT_TRUE(profile.Ok()) << profile.Error();
    EXPECT_EQ(profile->status, "ok");
    EXPECT_EQ(profile->data, (Participant{4, 40, "vis", "Vi", "Sitor", "v@example.invalid"}));

    auto users = AllParticipantsDao::createPayloadFromJson(R"({"data":[{"userId":1},{"userId":2}]})");
    ASSERT_TRUE(users.Ok());
    ASSERT_TRUE(users->data.has_value());
    ASSERT_EQ(users->data->size(), 2u);
    EXPECT_EQ((*users->data)[1].userId, 2);

    auto init = ChatInitDao::createPayloadFromJson(R"({"status":"created","data":{"chatWindowId":"w-7"}})");
    ASSERT_TRUE(init.Ok());
    ASSERT_TRUE(init->data.has_value());
    EXPECT_EQ(init->data->chatWindowId, "w-7");

    auto history = AllMessagesDao::createPayloadFromJson(
        R"({"data":[{"id":1,"sender":2,"type":"text","message":"a","createdAt":"x"},{"id":2}]})");
    // The second message has only an id, and it still counts as an entry of the list.
    ASSERT_TRUE(history.Ok());
    ASSERT_TRUE(history->data.has_value());
    ASSERT_EQ(history->data->size(), 2u);
    EXPECT_EQ((*history->data)[0], (NewMessagePayload::Payload{1, 2, "text", "a", "x"}));
}

// Which `data` values count as none, for every envelope kind.
TEST(ChatEnvelopes, DataMissingNullOrOfTheWrongShapeIsNone) {
    for (const char* body :
         {R"({"status":"ok"})", R"({"status":"ok","data":null})", R"({"data":"text"})", R"({"data":12})"}) {
        // The same body goes through all four readers. Reading succeeds in each case, so a caller
        // must check `data` separately from Ok().
        auto profile = ParticipantDao::createPayloadFromJson(body);
        auto users = AllParticipantsDao::createPayloadFromJson(body);
        auto init = ChatInitDao::createPayloadFromJson(body);
        auto history = AllMessagesDao::createPayloadFromJson(body);
        ASSERT_TRUE(profile.Ok() && users.Ok() && init.Ok() && history.Ok()) << body;
        EXPECT_FALSE(profile->data.has_value()) << body;
        EXPECT_FALSE(users->data.has_value()) << body;
        EXPECT_FALSE(init->data.has_value()) << body;
        EXPECT_FALSE(history->data.has_value()) << body;
    }
    // An object where a list belongs, and a list where an object belongs.
    EXPECT_FALSE(AllParticipantsDao::createPayloadFromJson(R"({"data":{"userId":1}})")->data.has_value());
    EXPECT_FALSE(ParticipantDao::createPayloadFromJson(R"({"data":[{"userId":1}]})")->data.has_value());
    // An empty list is a list.
    EXPECT_TRUE(AllMessagesDao::createPayloadFromJson(R"({"data":[]})")->data.has_value());
}

TEST(ChatEnvelopes, BodyThatIsNoJsonObjectFails) {
    // In turn: nothing at all, an HTML error page, a list, a bare string and an object that is cut
    // off. Unlike a wrong `data`, these fail the whole read.
    for (const char* body : {"", "<html>502 Bad Gateway</html>", "[]", "\"ok\"", R"({"data":)"}) {
        EXPECT_FALSE(ParticipantDao::createPayloadFromJson(body).Ok()) << body;
        EXPECT_FALSE(AllMessagesDao::createPayloadFromJson(body).Ok()) << body;
    }
}

TEST(ChatRecords, ReadersOfTheSingleRecords) {
    // The records can also be read on their own, without an envelope, and report failure in the
    // same way.
    auto participant = Participant::createPayloadFromJson(R"({"userId":9,"username":"x"})");
    ASSERT_TRUE(participant.Ok());
    EXPECT_EQ(participant->userId, 9);
    EXPECT_FALSE(Participant::createPayloadFromJson("nope").Ok());

    auto message = NewMessagePayload::Payload::createPayloadFromJson(R"({"message":"m","sender":1})");
    ASSERT_TRUE(message.Ok());
    EXPECT_EQ(message->message, "m");

    auto participants = InitChatPayload::Payload::createPayloadFromJson(R"({"participants":[{"id":1}]})");
    ASSERT_TRUE(participants.Ok());
    EXPECT_EQ(participants->participants.size(), 1u);
}

// ---- Token in a query

TEST(ChatQueryValue, NormalTokensAreUnchangedAndOthersCannotBreakOut) {
    // Letters, digits and the marks - . _ ~ need no encoding in a query, so a token made of them
    // must come back unchanged.
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.abc-DEF_123~";
    EXPECT_EQ(Expo::Chat::EncodeQueryValue(jwt), jwt);
    // Characters with a meaning in a URL are encoded. A space becomes %20, not +, and a real +
    // becomes %2B, so the two stay distinct.
    EXPECT_EQ(Expo::Chat::EncodeQueryValue("a&admin=1#x y+%/?"), "a%26admin%3D1%23x%20y%2B%25%2F%3F");
    // Encoding works byte by byte: the two UTF-8 bytes of one letter give two escapes, and a line
    // break cannot reach the request as such.
    EXPECT_EQ(Expo::Chat::EncodeQueryValue("\xC3\xA9\r\n"), "%C3%A9%0D%0A");
}

TEST(ChatQueryValue, RedactHidesTheSecretInBothForms) {
    // Each occurrence is replaced, not just the first.
    EXPECT_EQ(Expo::Chat::Redact("GET /x?authToken=s&t y and s&t y", "s&t y"),
              "GET /x?authToken=*** and ***");
    // The encoded form has to be covered too, because that is how the token appears in a URL.
    EXPECT_EQ(Expo::Chat::Redact("url ?authToken=s%26t%20y", "s&t y"), "url ?authToken=***");
    // An empty token is found at every position of a text, so it needs a case of its own that
    // leaves the text alone.
    EXPECT_EQ(Expo::Chat::Redact("nothing here", ""), "nothing here");
}

}  // namespace

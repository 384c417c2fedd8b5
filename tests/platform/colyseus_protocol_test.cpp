// The Colyseus room frames and the msgpack <-> JSON conversion, byte for byte
// against what the engine writes (little-endian schema numbers, msgpack bodies).
#include "platform/colyseus/colyseus_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Expo::Platform;
using namespace Expo::Platform::Colyseus;

// Builds the string byte by byte, so zero bytes are kept; a string literal turned into std::string
// would end at the first one. Numbers and character literals can be mixed.
std::string Bytes(std::initializer_list<int> b) {
    std::string out;
    for (int c : b) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

TEST(ColyseusProtocol, JsonSurvivesTheTripThroughMsgpack) {
    // 4000000000 does not fit a signed 32-bit integer, so it tests the wider number forms. -1.5
    // and 0.25 are exact in binary, which allows comparison by equality.
    const Json::Value cases[] = {
        Json::Value(),
        Json::Value(true),
        Json::Value(-5),
        Json::Value(4000000000LL),
        Json::Value(-1.5),
        Json::Value("Zelvo 2020"),
        Json::Value::MakeArray().Push(1).Push("a").Push(Json::Value::MakeArray()),
        Json::Value::MakeObject().Set("viewId", 1001).Set("args", Json::Value::MakeArray().Push(0.25)),
    };
    for (const Json::Value& value : cases) {
        const std::optional<Json::Value> back = MsgpackToJson(JsonToMsgpack(value));
        ASSERT_TRUE(back.has_value()) << value.Dump();
        EXPECT_EQ(*back, value) << value.Dump();
    }
}

TEST(ColyseusProtocol, MalformedMsgpackIsRefusedNotTrusted) {
    const std::string cases[] = {
        "",                                     // nothing
        Bytes({0x92, 0x01}),                    // array of two with one element
        Bytes({0xdd, 0xff, 0xff, 0xff, 0xff}),  // array claiming 4 billion elements
        Bytes({0xc1}),                          // never-used byte
        Bytes({0x01, 0x02}),                    // trailing bytes
        std::string(100, '\x91') + "\x01",      // nested deeper than allowed
    };
    // The array that claims 4294967295 elements has to be refused from its header and the few
    // bytes present, without room being made for them first.
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(MsgpackToJson(bytes).has_value()) << bytes.size();
    }
}

TEST(ColyseusProtocol, FramesDecodeAsTheEngineWritesThem) {
    // JOIN_ROOM with a token and the "none" serializer.
    std::optional<Frame> join = DecodeFrame(Bytes({10, 3, 'a', 'b', 'c', 4, 'n', 'o', 'n', 'e'}));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->code, Code::JoinRoom);
    // The frame is code 10, then two texts with a length byte in front: 3 for the token "abc", 4
    // for "none".
    EXPECT_EQ(join->serializerId, "none");
    // ERROR 4212 (uint16, little-endian) "gone".
    std::optional<Frame> error = DecodeFrame(Bytes({11, 0xcd, 0x74, 0x10, 0xa4, 'g', 'o', 'n', 'e'}));
    ASSERT_TRUE(error);
    // 0xcd marks a 16-bit number. Its bytes 0x74 0x10 are read low byte first, giving 0x1074 =
    // 4212; standard msgpack order would give a different number.
    EXPECT_EQ(error->errorCode, 4212);
    EXPECT_EQ(error->errorMessage, "gone");
    // ROOM_DATA "rpc" {"a":1} and a bin payload.
    std::optional<Frame> data = DecodeFrame(Bytes({13, 0xa3, 'r', 'p', 'c', 0x81, 0xa1, 'a', 0x01}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->type, "rpc");
    // 0x81 opens a map with one entry, 0xa1 'a' is its key and 0x01 its value.
    EXPECT_EQ(data->body, Json::Value::MakeObject().Set("a", 1));
    std::optional<Frame> bin = DecodeFrame(Bytes({13, 0xa1, 'v', 0x81, 0xa1, 'f', 0xc4, 2, 0x00, 0xff}));
    ASSERT_TRUE(bin);
    // A bin value (0xc4, then its length) becomes a JSON string holding the raw bytes, including
    // the zero byte.
    EXPECT_EQ(bin->body.Get("f").StringRef(), Bytes({0x00, 0xff}));

    // In order: an empty frame, a token shorter than its length byte says, a type text cut short,
    // a body array without its elements, and an unknown code.
    for (const std::string& bad : {std::string(), Bytes({10, 5, 'a'}), Bytes({13, 0xa5, 'r'}),
                                   Bytes({13, 0xa1, 'x', 0x92}), Bytes({99})}) {
        EXPECT_FALSE(DecodeFrame(bad).has_value()) << bad.size();
    }
}

TEST(ColyseusProtocol, OutgoingFramesCarryTheTypeAndTheBody) {
    // The acknowledgement is the join code 10 by itself, with no token or serializer after it.
    EXPECT_EQ(EncodeJoinAck(), Bytes({10}));
    EXPECT_EQ(EncodeLeave(), Bytes({12}));
    EXPECT_EQ(EncodeRoomData("rpc", Json::Value::MakeObject().Set("a", 1)),
              Bytes({13, 0xa3, 'r', 'p', 'c', 0x81, 0xa1, 'a', 0x01}));
    const std::uint8_t frame[] = {0xfc, 0x01};
    // The bytes go out as bin, not as text, so values such as 0xfc pass unchanged.
    EXPECT_EQ(EncodeRoomDataBin("voice", frame),
              Bytes({13, 0xa5, 'v', 'o', 'i', 'c', 'e', 0xc4, 2, 0xfc, 0x01}));
    // A text of 40 characters exceeds the 31 that fit the one-byte msgpack header, so the longer
    // form is written and read back.
    std::optional<Frame> round = DecodeFrame(EncodeRoomData(std::string(40, 't'), Json::Value("x")));
    ASSERT_TRUE(round);
    EXPECT_EQ(round->type, std::string(40, 't'));
    EXPECT_EQ(round->body, Json::Value("x"));
}

}  // namespace

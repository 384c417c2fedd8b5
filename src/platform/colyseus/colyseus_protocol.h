// The Colyseus 0.16 room protocol as bytes: the frames a room WebSocket carries
// (binary, the first byte a protocol code) and the one conversion between
// msgpack and Json::Value. msgpack itself stays inside the .cpp.
//
// Frame layouts (the engine's own, read from its sources):
//   JOIN_ROOM (10)  server: [10][len][reconnection token][len][serializer id][handshake...]
//                   client ack: [10]
//   ERROR (11)      server: [11][number code][string message]
//   LEAVE_ROOM (12) either side: [12]
//   ROOM_DATA (13)  [13][string or number type][msgpack payload, optional]
//   ROOM_DATA_BYTES (17) [17][string or number type][raw bytes]
// "string" and "number" use msgpack's type prefixes with little-endian lengths
// and values (the engine's own schema encoding, not msgpack's big-endian one).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace Expo::Platform::Colyseus {

enum class Code : std::uint8_t {
    JoinRoom = 10,
    Error = 11,
    LeaveRoom = 12,
    RoomData = 13,
    RoomState = 14,
    RoomStatePatch = 15,
    RoomDataBytes = 17,
};

// Close codes the engine uses on the room socket.
inline constexpr int kCloseConsented = 4000;  // the client asked to leave
inline constexpr int kCloseWithError = 4002;  // a join or message failed

// Matchmaking error codes (HTTP answers with {code, error}).
inline constexpr int kMatchmakeInvalidCriteria = 4211;  // no room matched a join

struct Frame {
    Code code = Code::LeaveRoom;
    std::string type;   // ROOM_DATA(_BYTES): the message type (a numeric type as decimal text)
    Json::Value body;   // ROOM_DATA: the payload (null when there is none); bin values become byte strings
    std::string bytes;  // ROOM_DATA_BYTES: the raw payload
    int errorCode = 0;  // ERROR
    std::string errorMessage;
    std::string serializerId;  // JOIN_ROOM
};

// Decodes one received frame; empty (with the reason) for anything malformed.
std::optional<Frame> DecodeFrame(std::string_view data, std::string* why = nullptr);

std::string EncodeJoinAck();                                                 // [10]
std::string EncodeLeave();                                                   // [12]
std::string EncodeRoomData(std::string_view type, const Json::Value& body);  // [13][type][msgpack body]
// [13][type][msgpack bin]: a message whose payload is one byte string.
std::string EncodeRoomDataBin(std::string_view type, std::span<const std::uint8_t> bytes);

// msgpack <-> JSON values: maps with string keys become objects (other keys are written
// as their text), bin and ext become strings holding the bytes, nil null; integers stay
// integers. Empty for malformed or truncated input, or trailing bytes.
std::optional<Json::Value> MsgpackToJson(std::string_view bytes);
std::string JsonToMsgpack(const Json::Value& value);

}  // namespace Expo::Platform::Colyseus

/*
 * Translates between room frames and the Frame struct, and between msgpack and Json::Value. Two
 * encodings meet here: the frame header uses the little-endian schema readers and writers, while
 * the payload goes through the msgpack library. DecodeFrame walks one offset, "at", through the
 * input: code byte first, then the fields of that code, and what is left goes to MsgpackToJson or
 * is kept raw. The schema readers advance that offset themselves, so they have to be called in
 * wire order. Malformed input comes back as an empty optional, and no state is kept between calls.
 */
#include "platform/colyseus/colyseus_protocol.h"

// Has to stand before the include: msgpack.hpp checks it to build without the Boost headers.
#define MSGPACK_NO_BOOST 1
#include <msgpack.hpp>

#include <cstring>
#include <exception>

namespace Expo::Platform::Colyseus {

namespace {

constexpr std::size_t kMaxDepth = 64;  // deeper payloads are refused, not recursed into

// Reads 1 to 4 bytes, lowest first: 34 12 gives 0x1234, or 4660. On short input it clears ok,
// returns 0 and leaves "at" alone. It never sets ok to true, so callers start with true and can
// check once after several reads.
std::uint32_t ReadLe(std::string_view data, std::size_t& at, int bytes, bool& ok) {
    if (at + static_cast<std::size_t>(bytes) > data.size()) {
        ok = false;
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // The step through unsigned char stops a byte such as 0xff from being sign-extended over
        // the higher bits.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    }
    at += static_cast<std::size_t>(bytes);
    return value;
}

// Tells a string type from a numeric one by its first byte, without consuming it. 0xa0, the empty
// string, is left out, so DecodeFrame passes it to the number reader, which refuses it.
bool IsStringPrefix(unsigned char prefix) {
    return (prefix > 0xa0 && prefix < 0xc0) || prefix == 0xd9 || prefix == 0xda || prefix == 0xdb;
}

// The engine's schema string: msgpack prefixes, little-endian lengths.
std::optional<std::string> ReadSchemaString(std::string_view data, std::size_t& at) {
    if (at >= data.size()) {
        return std::nullopt;
    }
    const auto prefix = static_cast<unsigned char>(data[at++]);
    bool ok = true;
    std::size_t length = 0;
    if (prefix >= 0xa0 && prefix < 0xc0) {
        // The low five bits hold the length: 0xa5 means 5 bytes follow. Longer strings carry it
        // separately, so da 2c 01 means 300.
        length = prefix & 0x1f;
    } else if (prefix == 0xd9) {
        length = ReadLe(data, at, 1, ok);
    } else if (prefix == 0xda) {
        length = ReadLe(data, at, 2, ok);
    } else if (prefix == 0xdb) {
        length = ReadLe(data, at, 4, ok);
    } else {
        return std::nullopt;
    }
    // Both tests are needed: a failed length read leaves length at 0, which would pass the bounds
    // test and yield an empty string.
    if (!ok || at + length > data.size()) {
        return std::nullopt;
    }
    std::string out(data.substr(at, length));
    at += length;
    return out;
}

// The engine's schema number: msgpack prefixes, little-endian values.
std::optional<double> ReadSchemaNumber(std::string_view data, std::size_t& at) {
    if (at >= data.size()) {
        return std::nullopt;
    }
    const auto prefix = static_cast<unsigned char>(data[at++]);
    bool ok = true;
    double value = 0;
    if (prefix < 0x80) {
        // One-byte values: up to 0x7f the prefix is the number itself, and from 0xe0 it is
        // negative, so 0xff gives 255 - 256 = -1.
        value = prefix;
    } else if (prefix > 0xdf) {
        value = static_cast<int>(prefix) - 256;
    } else if (prefix == 0xcc) {
        value = ReadLe(data, at, 1, ok);
    } else if (prefix == 0xcd) {
        value = ReadLe(data, at, 2, ok);
    } else if (prefix == 0xce) {
        value = ReadLe(data, at, 4, ok);
    } else if (prefix == 0xd0) {
        // Narrowing to the signed type of the same width restores the sign: byte 0x80 reads as 128
        // and becomes -128. The next two cases do the same at their widths.
        value = static_cast<std::int8_t>(ReadLe(data, at, 1, ok));
    } else if (prefix == 0xd1) {
        value = static_cast<std::int16_t>(ReadLe(data, at, 2, ok));
    } else if (prefix == 0xd2) {
        value = static_cast<std::int32_t>(ReadLe(data, at, 4, ok));
    } else if (prefix == 0xca) {
        const std::uint32_t bits = ReadLe(data, at, 4, ok);
        float f = 0;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&f, &bits, sizeof f);
        value = f;
    } else if (prefix == 0xcb || prefix == 0xcf || prefix == 0xd3) {
        // The low word comes first on the wire, so the order of these two reads matters. Integers
        // beyond 2^53 may be rounded when they become a double.
        const std::uint64_t low = ReadLe(data, at, 4, ok);
        const std::uint64_t high = ReadLe(data, at, 4, ok);
        const std::uint64_t bits = low | (high << 32);
        if (prefix == 0xcb) {
            std::memcpy(&value, &bits, sizeof value);
        } else if (prefix == 0xcf) {
            value = static_cast<double>(bits);
        } else {
            value = static_cast<double>(static_cast<std::int64_t>(bits));
        }
    } else {
        return std::nullopt;
    }
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// Writes the shortest prefix that fits the length, with the low length byte first as
// ReadSchemaString expects: 5 bytes start with a5, 200 with d9 c8 and 300 with da 2c 01.
void WriteSchemaString(std::string& out, std::string_view text) {
    const std::size_t n = text.size();
    if (n < 0x20) {
        out.push_back(static_cast<char>(0xa0 | n));
    } else if (n < 0x100) {
        out.push_back(static_cast<char>(0xd9));
        out.push_back(static_cast<char>(n));
    } else {
        out.push_back(static_cast<char>(0xda));
        out.push_back(static_cast<char>(n & 0xff));
        out.push_back(static_cast<char>((n >> 8) & 0xff));
    }
    out.append(text.substr(0, 0xffff));
}

// Converts a decoded tree by recursion, copying strings so the result does not depend on the
// msgpack memory. An empty optional means refusal, while nil gives a present value holding null.
// One refused element refuses the whole tree.
std::optional<Json::Value> ToJson(const msgpack::object& o, std::size_t depth) {
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    switch (o.type) {
        case msgpack::type::NIL:
            return Json::Value();
        case msgpack::type::BOOLEAN:
            return Json::Value(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            return Json::Value(static_cast<unsigned long>(o.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            return Json::Value(static_cast<long>(o.via.i64));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            // The library widens a 32-bit float when decoding, so f64 is the right member for both
            // types.
            return Json::Value(o.via.f64);
        case msgpack::type::STR:
            return Json::Value(std::string(o.via.str.ptr, o.via.str.size));
        case msgpack::type::BIN:
            return Json::Value(std::string(o.via.bin.ptr, o.via.bin.size));
        case msgpack::type::EXT:
            // data() points past the extension's type byte, so that type is lost in the result.
            return Json::Value(std::string(o.via.ext.data(), o.via.ext.size));
        case msgpack::type::ARRAY: {
            Json::Value out = Json::Value::MakeArray();
            for (std::uint32_t i = 0; i < o.via.array.size; ++i) {
                std::optional<Json::Value> item = ToJson(o.via.array.ptr[i], depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                out.Push(std::move(*item));
            }
            return out;
        }
        case msgpack::type::MAP: {
            Json::Value out = Json::Value::MakeObject();
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const msgpack::object_kv& kv = o.via.map.ptr[i];
                std::optional<Json::Value> value = ToJson(kv.val, depth + 1);
                if (!value) {
                    return std::nullopt;
                }
                std::string key;
                // JSON keys must be text. A string key is taken as it is; another key is converted
                // first and written out, so integer 7 becomes "7".
                if (kv.key.type == msgpack::type::STR) {
                    key.assign(kv.key.via.str.ptr, kv.key.via.str.size);
                } else {
                    std::optional<Json::Value> k = ToJson(kv.key, depth + 1);
                    if (!k) {
                        return std::nullopt;
                    }
                    key = k->IsString() ? k->StringRef() : k->Dump();
                }
                out.Set(key, std::move(*value));
            }
            return out;
        }
    }
    return std::nullopt;
}

// Writes depth first. Array and map headers carry the element count and have to precede exactly
// that many items, or key and value pairs, for the output to decode.
void Pack(msgpack::packer<msgpack::sbuffer>& pk, const Json::Value& v) {
    switch (v.GetType()) {
        case Json::Type::Null:
            pk.pack_nil();
            return;
        case Json::Type::Bool:
            v.AsBool() ? pk.pack_true() : pk.pack_false();
            return;
        case Json::Type::Number:
            // Keeps whole numbers as msgpack integers, in the shortest form that fits: 5 takes one
            // byte, whereas a double takes nine.
            if (v.IsInteger()) {
                pk.pack_int64(v.AsInt64());
            } else {
                pk.pack_double(v.AsDouble());
            }
            return;
        case Json::Type::String:
            pk.pack_str(static_cast<std::uint32_t>(v.StringRef().size()));
            pk.pack_str_body(v.StringRef().data(), static_cast<std::uint32_t>(v.StringRef().size()));
            return;
        case Json::Type::Array:
            pk.pack_array(static_cast<std::uint32_t>(v.Size()));
            for (const Json::Value& item : v.Items()) {
                Pack(pk, item);
            }
            return;
        case Json::Type::Object:
            pk.pack_map(static_cast<std::uint32_t>(v.Size()));
            for (std::size_t i = 0; i < v.Size(); ++i) {
                // Keys() and Items() are read in step: entry i of one belongs to entry i of the
                // other.
                const std::string& key = v.Keys()[i];
                pk.pack_str(static_cast<std::uint32_t>(key.size()));
                pk.pack_str_body(key.data(), static_cast<std::uint32_t>(key.size()));
                Pack(pk, v.Items()[i]);
            }
            return;
    }
}

}  // namespace

std::optional<Json::Value> MsgpackToJson(std::string_view bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    try {
        // No declared size may exceed the input: a forged length cannot make the decoder allocate.
        const msgpack::unpack_limit limit(bytes.size(), bytes.size(), bytes.size(), bytes.size(),
                                          bytes.size(), kMaxDepth);
        std::size_t offset = 0;
        msgpack::object_handle handle =
            msgpack::unpack(bytes.data(), bytes.size(), offset, nullptr, nullptr, limit);
        // unpack stops after one complete value and reports where, so bytes left over have to be
        // detected here.
        if (offset != bytes.size()) {
            return std::nullopt;
        }
        // The handle owns the decoded tree, so the conversion has to finish before it leaves
        // scope.
        return ToJson(handle.get(), 0);
    } catch (const std::exception&) {
        // The library reports truncated input and exceeded limits by throwing; here they become
        // the same empty result as other bad input.
        return std::nullopt;
    }
}

std::string JsonToMsgpack(const Json::Value& value) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(&buffer);
    Pack(pk, value);
    // Built with an explicit size, since msgpack output can contain zero bytes.
    return std::string(buffer.data(), buffer.size());
}

// The reason is written through "why" on failure only; on success the caller's string keeps its
// old content.
std::optional<Frame> DecodeFrame(std::string_view data, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<Frame> {
        if (why != nullptr) {
            *why = reason;
        }
        return std::nullopt;
    };
    if (data.empty()) {
        return fail("empty frame");
    }
    Frame frame;
    // Any byte may be cast, as the enum has a fixed underlying type. A value without a case, such
    // as 16, reaches the "unknown protocol code" return at the end.
    frame.code = static_cast<Code>(static_cast<unsigned char>(data[0]));
    std::size_t at = 1;
    switch (frame.code) {
        case Code::JoinRoom: {
            bool ok = true;
            // Two length-prefixed fields follow. For [10][3][abc][2][xy], "at" goes from 1 to 2,
            // skips the token to 5, reads the second length to reach 6, and "xy" ends exactly at
            // size 8. Handshake bytes after that are ignored.
            const std::size_t tokenLength = ReadLe(data, at, 1, ok);
            if (!ok || at + tokenLength > data.size()) {
                return fail("truncated join");
            }
            at += tokenLength;  // the reconnection token: this client never reconnects a seat
            const std::size_t idLength = ReadLe(data, at, 1, ok);
            if (!ok || at + idLength > data.size()) {
                return fail("truncated join");
            }
            frame.serializerId = std::string(data.substr(at, idLength));
            return frame;
        }
        case Code::Error: {
            const std::optional<double> code = ReadSchemaNumber(data, at);
            if (!code) {
                return fail("malformed error");
            }
            frame.errorCode = static_cast<int>(*code);
            if (at < data.size()) {
                // The message is optional in practice: when it is missing or unreadable the frame
                // is still returned with its code and an empty text.
                std::optional<std::string> message = ReadSchemaString(data, at);
                frame.errorMessage = message.value_or("");
            }
            return frame;
        }
        case Code::LeaveRoom:
        case Code::RoomState:
        case Code::RoomStatePatch:
            // Just the code is reported for these; bytes that follow, including room state, are
            // not decoded.
            return frame;
        case Code::RoomData:
        case Code::RoomDataBytes: {
            // Peeks without moving "at", because both readers consume the prefix themselves. With
            // no byte left the number reader fails, so a frame without a type is refused.
            if (at < data.size() && IsStringPrefix(static_cast<unsigned char>(data[at]))) {
                std::optional<std::string> type = ReadSchemaString(data, at);
                if (!type) {
                    return fail("malformed message type");
                }
                frame.type = std::move(*type);
            } else {
                std::optional<double> type = ReadSchemaNumber(data, at);
                if (!type) {
                    return fail("malformed message type");
                }
                // The integer cast makes type 5 read "5", not "5.000000". Callers cannot tell it
                // from the string type "5".
                frame.type = std::to_string(static_cast<long long>(*type));
            }
            if (frame.code == Code::RoomDataBytes) {
                // "at" is at most the size here, so substr cannot throw; with nothing left the
                // payload is empty.
                frame.bytes = std::string(data.substr(at));
                return frame;
            }
            // Without a payload the body stays null, the same as for an explicit nil.
            if (at < data.size()) {
                std::optional<Json::Value> body = MsgpackToJson(data.substr(at));
                if (!body) {
                    return fail("malformed message payload");
                }
                frame.body = std::move(*body);
            }
            return frame;
        }
    }
    return fail("unknown protocol code");
}

std::string EncodeJoinAck() {
    return std::string(1, static_cast<char>(Code::JoinRoom));
}

std::string EncodeLeave() {
    return std::string(1, static_cast<char>(Code::LeaveRoom));
}

// The body is appended even when null, as a nil byte: type "a" with a null body gives 0d a1 61 c0.
std::string EncodeRoomData(std::string_view type, const Json::Value& body) {
    std::string out(1, static_cast<char>(Code::RoomData));
    WriteSchemaString(out, type);
    out += JsonToMsgpack(body);
    return out;
}

// Uses the RoomData code, not RoomDataBytes, with the bytes wrapped as a msgpack bin: 01 02
// becomes c4 02 01 02. DecodeFrame would therefore return such a payload as a string in body, not
// in bytes.
std::string EncodeRoomDataBin(std::string_view type, std::span<const std::uint8_t> bytes) {
    std::string out(1, static_cast<char>(Code::RoomData));
    WriteSchemaString(out, type);
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> pk(&buffer);
    pk.pack_bin(static_cast<std::uint32_t>(bytes.size()));
    pk.pack_bin_body(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    out.append(buffer.data(), buffer.size());
    return out;
}

}  // namespace Expo::Platform::Colyseus

/*
 * Answers the chat's REST requests and socket frames without touching a connection: results carry
 * the frames that the caller must deliver, addressed by user id. HandleHttp checks the path, then
 * the token, and lets Route pick the handler; HandleFrame parses a frame and passes a "send"
 * action to Send. Windows and messages are kept in the ChatStore, while people come from the
 * directory's callbacks, which may be unset. Exceptions thrown in Route and Send are caught and
 * logged here, so one failed request or message doesn't reach the network code.
 */
#include "chat/chat_service.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "platform/log.h"

namespace Expo::Services::Chat {

namespace {

using Json = nlohmann::ordered_json;
namespace Log = Expo::Platform::Log;

// Counted in bytes, not characters: 4000 ASCII letters fit, but only 2000 characters of two bytes
// each. Send accepts exactly 4000 and drops 4001.
constexpr std::size_t kMaxMessageBytes = 4000;

const std::string kUsersMyself = "/api/v1/users/myself";
const std::string kUsers = "/api/v1/users";
const std::string kChatInit = "/api/v1/chat/init";
const std::string kChatPrefix = "/api/v1/chat/";
const std::string kMessagesSuffix = "/messages";

// The empty braces are the deliveries: a refused request sends no frame to anyone.
HttpOutcome Error(int status, const std::string& message) {
    return {status, Json{{"status", "error"}, {"message", message}}.dump(), {}};
}

// Starts without deliveries; OpenChat adds its frames to the result afterwards.
HttpOutcome Success(Json data) {
    return {200, Json{{"status", "success"}, {"data", std::move(data)}}.dump(), {}};
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Local time with its UTC offset ("2024-05-01T10:20:30+02:00"): exact for any reader, and
// right even for one that ignores the offset.
std::string FormatTime(std::int64_t ms) {
    // Whole seconds only: 1500 ms becomes second 1, and the rest doesn't appear in the text.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // tm_gmtoff counts seconds east of UTC, so this is minutes: 7200 gives 120 and prints as
    // +02:00, -12600 gives -210 and prints as -03:30. The sign is written separately and the
    // digits come from the magnitude, because / and % of a negative number would give negative
    // parts.
    const long offset = local.tm_gmtoff / 60;
    const long magnitude = std::labs(offset);
    auto twoDigits = [](long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const std::string zone =
        (offset < 0 ? "-" : "+") + twoDigits(magnitude / 60 % 100) + ":" + twoDigits(magnitude % 60);
    return std::string(text) + zone;
}

// The -1 for any other character is how FormDecode tells an escape from a plain percent sign.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Never fails: a percent sign without two hex digits after it stays as it is, so "50%" and "%zz"
// come out unchanged. "a%2Bb+c" becomes "a+b c", since 2B is 2 * 16 + 11 = 43, the plus sign.
std::string FormDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            // Together with the loop's own ++i this passes all three characters of the escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Raw value of `key` among "a=1&b=2" pairs.
std::optional<std::string_view> PairValue(std::string_view pairs, std::string_view key) {
    // The first match wins, so "a=1&a=2" gives "1" for a. Keys are compared as written, without
    // unescaping. A key with no equals sign gives an empty value, a missing key nullopt. The
    // result is a view into pairs, so callers copy it.
    while (!pairs.empty()) {
        const std::size_t amp = pairs.find('&');
        const std::string_view pair = pairs.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key) {
            return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        pairs.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// The whole text must be one decimal number that fits 64 bits: "42" and "-42" pass, while "",
// "42x", " 42", "+42" and an overflowing number give nullopt.
std::optional<std::int64_t> ParseUserId(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first space only: "One Two Three" gives "One" and "Two Three". A single word
// leaves the last name empty.
std::pair<std::string, std::string> SplitName(const std::string& name) {
    const std::size_t space = name.find(' ');
    if (space == std::string::npos) {
        return {name, ""};
    }
    return {name.substr(0, space), name.substr(space + 1)};
}

// Carries two different numbers: id comes from the store, userId from the directory. Windows,
// deliveries and the sender of a message go by userId.
Json ParticipantJson(ChatStore& store, const ChatIdentity& who) {
    const auto [first, last] = SplitName(who.name);
    return Json{{"id", store.ParticipantId(who.userId)},
                {"userId", who.userId},
                {"username", who.name},
                {"firstName", first},
                {"lastName", last},
                {"email", who.email}};
}

Json MessageJson(const StoredMessage& m) {
    return Json{{"id", m.id},
                {"sender", m.sender},
                {"type", m.type},
                {"message", m.text},
                {"createdAt", FormatTime(m.createdAtMs)}};
}

// The payload may be a string, as in WELCOME and INIT_CHAT, or an object, as in NEW_MESSAGE.
Json Frame(const char* event, const std::string& windowId, std::int64_t from, Json payload) {
    return Json{
        {"event", event}, {"chatWindowId", windowId}, {"from", from}, {"payload", std::move(payload)}};
}

}  // namespace

std::string_view TargetPath(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// Returns the value still escaped, because Authenticate needs the raw form first.
std::optional<std::string> QueryValue(std::string_view target, std::string_view key) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return std::nullopt;
    }
    const auto value = PairValue(target.substr(question + 1), key);
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// Unlike QueryValue, this unescapes the value it finds.
std::optional<std::string> FormValue(std::string_view body, std::string_view key) {
    const auto value = PairValue(body, key);
    return value ? std::optional<std::string>(FormDecode(*value)) : std::nullopt;
}

ChatService::ChatService(ChatStore& store, ChatDirectory directory, ChatServiceOptions options)
    : m_store(store), m_directory(std::move(directory)), m_options(std::move(options)) {}

std::optional<ChatIdentity> ChatService::Authenticate(std::string_view target) const {
    // Without a resolveToken callback nobody is authenticated.
    const std::optional<std::string> raw = QueryValue(target, "authToken");
    if (!raw || raw->empty() || !m_directory.resolveToken) {
        return std::nullopt;
    }
    // The app appends the token unescaped; another client may have escaped it.
    if (auto user = m_directory.resolveToken(*raw)) {
        return user;
    }
    const std::string decoded = FormDecode(*raw);
    // Looks again only if decoding changed something. A raw "a+b" is tried as it stands first, and
    // as "a b" only when that is unknown, so a token that itself contains a plus sign still works.
    if (decoded != *raw && !decoded.empty()) {
        return m_directory.resolveToken(decoded);
    }
    return std::nullopt;
}

std::optional<ChatIdentity> ChatService::FindUser(std::int64_t userId) const {
    if (!m_directory.findUser) {
        return std::nullopt;
    }
    return m_directory.findUser(userId);
}

HttpOutcome ChatService::HandleHttp(std::string_view method, std::string_view target, std::string_view body) {
    const std::string_view path = TargetPath(target);
    // The size test demands at least one character between prefix (13) and suffix (9), so 23 or
    // more in all. In "/api/v1/chat/messages", 21 characters long, both match by sharing a slash;
    // without the test, Route's length subtraction would wrap below zero.
    const bool known = path == kUsersMyself || path == kUsers || path == kChatInit ||
                       (path.size() > kChatPrefix.size() + kMessagesSuffix.size() &&
                        path.substr(0, kChatPrefix.size()) == kChatPrefix &&
                        path.substr(path.size() - kMessagesSuffix.size()) == kMessagesSuffix);
    // Checked before the token, so an unknown path gets 404 even without one. A wrong method on a
    // known path gets 405 from Route, but only once the token is accepted.
    if (!known) {
        return Error(404, "Not found");
    }
    const std::optional<ChatIdentity> user = Authenticate(target);
    if (!user) {
        return Error(401, "Unauthorized: missing or unknown authToken");
    }
    try {
        return Route(method, path, *user, body);
    } catch (const std::exception& e) {
        // The exception's text goes to the log only; the client gets a fixed message.
        Log::Error(std::string("chat: request failed: ") + e.what());
        return Error(500, "Internal error");
    }
}

HttpOutcome ChatService::Route(std::string_view method, std::string_view path, const ChatIdentity& user,
                               std::string_view body) {
    const bool post = path == kChatInit;
    if (method != (post ? "POST" : "GET")) {
        return Error(405, "Method not allowed");
    }
    if (path == kUsersMyself) {
        return Success(ParticipantJson(m_store, user));
    }
    if (path == kUsers) {
        Json list = Json::array();
        if (m_directory.listUsers) {
            for (const ChatIdentity& who : m_directory.listUsers()) {
                list.push_back(ParticipantJson(m_store, who));
            }
        }
        return Success(std::move(list));
    }
    if (post) {
        return OpenChat(user, body);
    }
    // Only a history path can get this far, and HandleHttp has checked its length.
    // "/api/v1/chat/w7/messages" has 24 characters, and 24 - 13 - 9 = 2 leaves "w7".
    const std::string_view middle =
        path.substr(kChatPrefix.size(), path.size() - kChatPrefix.size() - kMessagesSuffix.size());
    // HandleHttp looks only at both ends of the path, so an inner slash, as in "w7/x", has to be
    // refused here.
    if (middle.find('/') != std::string_view::npos) {
        return Error(404, "Not found");
    }
    return History(user, std::string(middle));
}

// Each refusal returns before OpenWindow, so a malformed id, the user's own id or an unknown user
// leaves no window behind.
HttpOutcome ChatService::OpenChat(const ChatIdentity& user, std::string_view body) {
    const std::optional<std::string> toUserText = FormValue(body, "toUser");
    const std::optional<std::int64_t> toUser = toUserText ? ParseUserId(*toUserText) : std::nullopt;
    if (!toUser) {
        return Error(400, "toUser must be a user id");
    }
    if (*toUser == user.userId) {
        return Error(400, "A chat needs another user");
    }
    const std::optional<ChatIdentity> other = FindUser(*toUser);
    if (!other) {
        return Error(404, "No such user");
    }
    // Affects the log line only: a reopened chat gets the same answer and the same frames as a new
    // one.
    bool created = false;
    const ChatWindow window = m_store.OpenWindow(user.userId, other->userId, created);
    Log::Info("chat: " + std::string(created ? "opened" : "reopened") + " window " + window.id +
              " for users " + std::to_string(user.userId) + " and " + std::to_string(other->userId));

    HttpOutcome out = Success(Json{{"chatWindowId", window.id}});
    Json participants = Json::array();
    for (const ChatIdentity* who : {&user, &*other}) {
        participants.push_back(ParticipantJson(m_store, *who));
    }
    // The payload is the participants record as JSON text, not a nested object.
    const std::string frame =
        Frame("INIT_CHAT", window.id, user.userId, Json{{"participants", participants}}.dump()).dump();
    // The user who asked is told as well as the other one.
    out.deliveries.push_back({user.userId, frame});
    out.deliveries.push_back({other->userId, frame});
    return out;
}

HttpOutcome ChatService::History(const ChatIdentity& user, const std::string& windowId) {
    const std::optional<ChatWindow> window = m_store.FindWindow(windowId);
    if (!window) {
        return Error(404, "No such chat");
    }
    // Must stay ahead of reading the messages: a window id alone doesn't entitle a user to its
    // history.
    if (!window->Has(user.userId)) {
        Log::Warning("chat: user " + std::to_string(user.userId) +
                     " asked for the history of a chat of others");
        return Error(403, "Not a participant of this chat");
    }
    Json list = Json::array();
    for (const StoredMessage& m : m_store.Messages(windowId)) {
        list.push_back(MessageJson(m));
    }
    return Success(std::move(list));
}

std::string ChatService::WelcomeFrame(const ChatIdentity& user) const {
    return Frame("WELCOME", "", user.userId, "Welcome, " + user.name + "!").dump();
}

// A malformed or unknown frame gives an empty outcome: nothing is delivered, the sender isn't
// told, and the socket stays open. Only the "disconnect" action asks for a close.
FrameOutcome ChatService::HandleFrame(const ChatIdentity& sender, std::string_view text) {
    // The last argument turns parse exceptions off; bad text gives a discarded value, which the
    // next test catches.
    const Json frame = Json::parse(text.begin(), text.end(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object()) {
        return {};
    }
    const auto action = frame.find("action");
    if (action == frame.end() || !action->is_string()) {
        return {};
    }
    if (*action == "disconnect") {
        return {{}, true};
    }
    if (*action != "send") {
        return {};
    }
    const auto windowId = frame.find("chatWindowId");
    const auto message = frame.find("message");
    if (windowId == frame.end() || !windowId->is_string() || message == frame.end() ||
        !message->is_string()) {
        return {};
    }
    // Both fields are known to be strings by now, so the conversions fit. A failure while sending
    // costs this message, not the connection.
    try {
        return Send(sender, windowId->get<std::string>(), message->get<std::string>());
    } catch (const std::exception& e) {
        Log::Error(std::string("chat: send failed: ") + e.what());
        return {};
    }
}

// Send picks these by position, so their order is the order of the answers: the first entry
// answers a visitor's second message in a window, the fourth the fifth.
std::vector<StaffReply> LayoutStaffFollowUps() {
    return {
        {"text", "Sure!"},
        {"text",
         "Our stall shows the whole product line this week: live demonstrations every hour, a hands-on "
         "corner "
         "for the new sensors, and our engineers are here all day to answer detailed questions."},
        {"text",
         "Here is what you can find at our stall:\n- live demonstrations\n- brochures to take away\n- a "
         "quiz with prizes"},
        {"image", "stall-photo.png"},
    };
}

FrameOutcome ChatService::Send(const ChatIdentity& sender, const std::string& windowId,
                               const std::string& text) {
    if (windowId.empty() || text.empty()) {
        return {};
    }
    if (text.size() > kMaxMessageBytes) {
        Log::Warning("chat: dropped a message of " + std::to_string(text.size()) + " bytes");
        return {};
    }
    const std::optional<ChatWindow> window = m_store.FindWindow(windowId);
    // An unknown window and a window of other users are treated alike, and neither stores
    // anything.
    if (!window || !window->Has(sender.userId)) {
        Log::Warning("chat: refused a message from user " + std::to_string(sender.userId) +
                     " into a chat they are not part of");
        return {};
    }
    FrameOutcome out;
    // Addresses both participants, so the sender gets its own message back as the store recorded
    // it. Calls append in order, which puts a visitor's message ahead of the staff answer.
    auto deliver = [&](const StoredMessage& m) {
        const std::string frame = Frame("NEW_MESSAGE", window->id, m.sender, MessageJson(m)).dump();
        out.deliveries.push_back({window->firstUser, frame});
        out.deliveries.push_back({window->secondUser, frame});
    };
    deliver(m_store.AddMessage(window->id, sender.userId, "text", text, NowMs()));

    // An empty staffReplyText turns off the follow-ups too. Answers are stored directly rather
    // than through Send, so an answer can't trigger another.
    if (m_options.staffResponder && !sender.staff && !m_options.staffReplyText.empty()) {
        const std::optional<ChatIdentity> other = FindUser(window->Other(sender.userId));
        // Counted after the visitor's message was stored, so the first message gives 1.
        const std::int64_t sent = m_store.CountMessagesFrom(window->id, sender.userId);
        if (other && other->staff && sent == 1) {
            deliver(m_store.AddMessage(window->id, other->userId, "text", m_options.staffReplyText, NowMs()));
        } else if (other && other->staff && sent >= 2 &&
                   static_cast<std::size_t>(sent - 2) < m_options.staffFollowUps.size()) {
            // Message 2 takes entry 0, and with four entries message 5 takes entry 3. Message 6
            // would need index 4, which the bound above rejects, so it gets no answer.
            const StaffReply& reply = m_options.staffFollowUps[static_cast<std::size_t>(sent - 2)];
            deliver(m_store.AddMessage(window->id, other->userId, reply.type, reply.message, NowMs()));
        }
    }
    return out;
}

}  // namespace Expo::Services::Chat

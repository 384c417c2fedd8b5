/*
 * Gives the chat backend's tests a fixed user directory, a blocking HTTP caller and a socket that
 * records what it receives. StartServer runs the backend and keeps the port it reports, from which
 * Rest and ChatSocket build their loopback URLs. Socket listeners just store events in public
 * fields; the waiting methods go through Pump, which dispatches the socket's queue until those
 * fields meet a condition or the bound passes. A test has to call StartServer before it uses rest
 * or OpenChat.
 */
#include "chat_backend/chat_test_support.h"

#include <curl/curl.h>

#include <thread>

#include "platform/beast/beast_websocket.h"
#include "platform/log.h"

namespace ExpoTest {

using Expo::Services::ChatIdentity;

namespace {

ChatIdentity Identity(const TestUser& u) {
    return ChatIdentity{u.userId, u.name, u.email, "", u.staff};
}

constexpr auto kBound = std::chrono::seconds(10);

// Text that is not JSON is kept as a JSON string, so that it still prints and compares.
Json ParseOrText(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    return parsed.is_discarded() ? Json(text) : parsed;
}

}  // namespace

Expo::Services::ChatDirectory TestDirectory() {
    Expo::Services::ChatDirectory directory;
    // The three lambdas capture nothing and read the static TestUsers list, so they stay valid
    // after this function returns.
    directory.resolveToken = [](const std::string& token) -> std::optional<ChatIdentity> {
        for (const TestUser& u : TestUsers()) {
            if (token == u.token) {
                return Identity(u);
            }
        }
        return std::nullopt;
    };
    directory.listUsers = [] {
        std::vector<ChatIdentity> out;
        for (const TestUser& u : TestUsers()) {
            out.push_back(Identity(u));
        }
        return out;
    };
    directory.findUser = [](std::int64_t userId) -> std::optional<ChatIdentity> {
        for (const TestUser& u : TestUsers()) {
            if (u.userId == userId) {
                return Identity(u);
            }
        }
        return std::nullopt;
    };
    return directory;
}

// A plain libcurl caller: one easy handle per request, bounded by its timeouts.
struct Rest::Impl {
    std::string base;

    // libcurl may call this several times for one response, so it appends. Returning anything but
    // the full byte count would abort the transfer.
    static std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    }

    // A null formBody makes a GET. The reply keeps status 0 when the transfer fails, but an HTTP
    // error such as 404 still counts as a completed transfer and comes back with its status and
    // body.
    Reply Call(const std::string& target, const std::string* formBody) {
        Reply reply;
        CURL* curl = curl_easy_init();
        if (!curl) {
            return reply;
        }
        std::string body;
        const std::string url = base + target;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        if (formBody) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl doesn't copy this buffer, so the string must live until curl_easy_perform
            // returns.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formBody->c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody->size()));
        }
        if (curl_easy_perform(curl) == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            reply.status = static_cast<int>(status);
            reply.body = ParseOrText(body);
        }
        curl_easy_cleanup(curl);
        return reply;
    }
};

Rest::Rest(std::uint16_t port) : m_impl(std::make_unique<Impl>()) {
    m_impl->base = "http://127.0.0.1:" + std::to_string(port);
}
Rest::~Rest() = default;

Reply Rest::Get(const std::string& target) {
    return m_impl->Call(target, nullptr);
}

Reply Rest::Post(const std::string& target, const std::string& formBody) {
    return m_impl->Call(target, &formBody);
}

ChatSocket::ChatSocket(std::uint16_t port, const std::string& query)
    : m_socket(Expo::Platform::MakeBeastWebSocket()) {
    // The listeners are added before Connect, so no early event goes unrecorded.
    m_listeners.push_back(m_socket->AddOpenListener([this] { opened = true; }));
    m_listeners.push_back(
        m_socket->AddErrorListener([this](const std::string& text) { errors.push_back(text); }));
    m_listeners.push_back(m_socket->AddCloseListener([this](int code, const std::string&) {
        closed = true;
        closeCode = code;
    }));
    m_listeners.push_back(m_socket->AddMessageListener([this](const std::string& text) {
        // Keep-alives are counted and dropped here; otherwise they would turn up in frames as the
        // JSON string "p".
        if (text == "p") {
            ++pings;
            return;
        }
        frames.push_back(ParseOrText(text));
    }));
    m_socket->Connect("ws://127.0.0.1:" + std::to_string(port) + "/ws" + query);
}

// m_listeners is declared after m_socket, so the subscriptions are released first, while the
// socket still exists.
ChatSocket::~ChatSocket() = default;

// The condition is tested before the clock, so one that already holds returns true without
// dispatching, and the result of the last dispatch still counts.
bool ChatSocket::Pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        m_socket->DispatchMessageQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A close ends the wait early instead of using up the bound. A socket that opened and then closed
// still gives true.
bool ChatSocket::WaitOpen() {
    return Pump([this] { return opened || closed; }) && opened;
}

bool ChatSocket::WaitClosed() {
    return Pump([this] { return closed; });
}

bool ChatSocket::WaitForPings(int count) {
    return Pump([this, count] { return pings >= count; });
}

std::optional<Json> ChatSocket::Next() {
    if (!Pump([this] { return frames.size() > m_cursor; })) {
        return std::nullopt;
    }
    // Frames stay in the vector and only the cursor moves. With 3 frames and the cursor at 2, this
    // returns the third and leaves the cursor at 3.
    return frames[m_cursor++];
}

std::optional<Json> ChatSocket::NextEvent(const std::string& event) {
    while (auto frame = Next()) {
        // value() throws on anything but an object, hence the check first. Skipped frames are
        // behind the cursor, so a later call can't return them, and each one starts a fresh
        // 10-second bound.
        if (frame->is_object() && frame->value("event", "") == event) {
            return frame;
        }
    }
    return std::nullopt;
}

bool ChatSocket::SendText(const std::string& text) {
    return m_socket->Send(text);
}

Json SendFrame(const std::string& windowId, const std::string& message) {
    Json frame = Json::object();
    frame["action"] = "send";
    frame["chatWindowId"] = windowId;
    frame["message"] = message;
    return frame;
}

void ChatBackendTest::SetUp() {
    Expo::Platform::Log::SetConsoleLevel("off");
}

void ChatBackendTest::TearDown() {
    rest.reset();
    if (server) {
        server->Stop();
    }
}

Expo::Services::Chat::ChatServerOptions ChatBackendTest::Quiet() {
    Expo::Services::Chat::ChatServerOptions options;
    options.keepAliveInterval = std::chrono::milliseconds(0);
    options.staffResponder = false;
    return options;
}

void ChatBackendTest::StartServer(Expo::Services::Chat::ChatServerOptions options) {
    // When a test starts a second server, the old caller and server are shut down first.
    rest.reset();
    if (server) {
        server->Stop();
    }
    server = std::make_unique<Expo::Services::Chat::ChatServer>(std::move(options), TestDirectory());
    port = server->Start();
    ASSERT_NE(port, 0) << "chat server did not start";
    // Made last, so rest stays null when the server didn't start.
    rest = std::make_unique<Rest>(port);
}

std::string ChatBackendTest::OpenChat(const std::string& token, std::int64_t toUser) {
    // For Alice and staff user 7 this posts "toUser=7" to /api/v1/chat/init?authToken=tok-alice.
    const Reply reply = rest->Post("/api/v1/chat/init" + Auth(token), "toUser=" + std::to_string(toUser));
    EXPECT_EQ(reply.status, 200) << reply.body;
    if (reply.status != 200 || !reply.body.is_object() || !reply.body["data"].is_object() ||
        !reply.body["data"]["chatWindowId"].is_string()) {
        ADD_FAILURE() << "chat init answered " << reply.body;
        return "";
    }
    return reply.body["data"]["chatWindowId"].get<std::string>();
}

}  // namespace ExpoTest

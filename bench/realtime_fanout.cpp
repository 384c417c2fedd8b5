// Fan-out of unbuffered remote calls in rooms of 12 on loopback.
//
//   realtime_fanout [--clients N] [--seconds S] [--rate R] [--workers W] [--relay-threads T]
//
// N clients (default 100, at most 1000) join rooms of 12 on the real realtime
// service (node, started here on a free port) and each sends R calls per second
// (default 10) to the others of its room for S seconds (default 10). Baseline in
// the same run: a bare Beast WebSocket server that copies each frame to the
// other members of the sender's group of 12 (single-threaded like the service;
// T threads with --relay-threads), driven by the same client transport. Reported per run: delivered /
// expected, p50 and p99 latency (send to receipt, one clock), delivered messages per second. The clients are
// split by whole rooms over W processes (default: one per 125 clients), each with its own main loop, so that
// one loop's speed does not become what is measured.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "support/realtime_server.h"

namespace {

using namespace Expo::Platform;
using Clock = std::chrono::steady_clock;
// Both sides group clients by this size, and work is split at its multiples, so a room is not
// divided between processes.
constexpr int kRoomSize = 12;

// Senders put this value in the message and receivers subtract it from their own reading. A
// monotonic clock keeps the difference from jumping when the system time is set.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One per client process, added together afterwards. Every latency is kept, because percentiles of
// separate parts cannot be combined into the percentile of the whole.
struct Tally {
    std::uint64_t sent = 0;
    std::uint64_t expected = 0;           // sent times the receivers in the room at that moment
    std::vector<std::int64_t> latencies;  // ns

    void Report(const char* name, double seconds) const {
        std::vector<std::int64_t> l = latencies;
        std::sort(l.begin(), l.end());
        // Takes the element at the truncated index p * (size - 1): with 10 samples p50 reads index
        // 4 and p99 index 8. The empty case is handled first, since size - 1 would wrap around.
        auto pct = [&](double p) {
            return l.empty() ? 0.0
                             : static_cast<double>(l[static_cast<std::size_t>(p * (l.size() - 1))]) / 1e6;
        };
        // The rate divides by the sending time alone, although messages that arrive while draining
        // are counted too.
        std::printf("%-26s sent %8llu  delivered/expected %.4f  p50 %7.2f ms  p99 %7.2f ms  %9.0f msg/s\n",
                    name, static_cast<unsigned long long>(sent),
                    expected ? static_cast<double>(l.size()) / static_cast<double>(expected) : 0.0, pct(0.5),
                    pct(0.99), static_cast<double>(l.size()) / seconds);
    }
};

// Has each client send `rate` times a second for `seconds` (the clients spread over the first
// interval), running `between` after every round.
template <class Send, class Between>
void Pace(int clients, double seconds, int rate, Send send, Between between) {
    const auto start = Clock::now();
    // A rate of 10 gives 100 ms. The rate must be at least 1, which main ensures by clamping.
    const auto interval = std::chrono::nanoseconds(1'000'000'000 / rate);
    std::vector<Clock::time_point> next(clients);
    for (int i = 0; i < clients; ++i) {
        // Staggers the first sends to avoid one burst: 100 clients at 10 calls per second start 1
        // ms apart.
        next[i] = start + interval * i / clients;
    }
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        const auto now = Clock::now();
        for (int i = 0; i < clients; ++i) {
            if (now >= next[i]) {
                // Advances from the planned time, not from now, so a late pass does not lower the
                // average rate. A client that fell behind sends once per pass until it has caught
                // up.
                next[i] += interval;
                send(i);
            }
        }
        // Incoming messages are handled here, on the same thread as the sends, so a slow round
        // shows up in the measured latency.
        between();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// ---- Baseline: a single-threaded Beast server relaying each frame to its group.
namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// All handlers run on the single thread that runs m_io, which is why the groups and the outboxes
// need no lock. Work added from another thread would break that.
class RelayServer {
public:
    // Port 0 lets the system pick a free one, which Port() then reports. The first accept is
    // queued before the thread starts, because run() returns at once when it has no work.
    RelayServer() : m_acceptor(m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        Accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~RelayServer() {
        // stop() makes run() return so that the join can finish; a std::thread destroyed while
        // still joinable ends the program.
        m_io.stop();
        m_thread.join();
    }
    unsigned short Port() const { return m_acceptor.local_endpoint().port(); }

private:
    // Each pending operation holds a shared pointer to its session, and so does the group once
    // joined. The session is freed when the last of these is gone.
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket s, RelayServer& server) : ws(std::move(s)), owner(server) {}
        beast::websocket::stream<beast::tcp_stream> ws;
        RelayServer& owner;
        beast::flat_buffer buffer;
        beast::http::request<beast::http::empty_body> upgrade;
        std::deque<std::shared_ptr<const std::string>> outbox;
        int group = -1;

        void Start() {
            beast::error_code ignored;
            // Turns off Nagle's algorithm, which could hold back small frames and add to the
            // latency. A failure here affects timing alone, so it is ignored.
            ws.next_layer().socket().set_option(tcp::no_delay(true), ignored);
            // The frames carry raw timestamp bytes, which need not be the valid UTF-8 that a text
            // message requires.
            ws.binary(true);
            // The upgrade request is read separately, and then handed to async_accept, so that its
            // path is still at hand to choose the group.
            beast::http::async_read(ws.next_layer(), buffer, upgrade,
                                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                        if (!ec) {
                                            self->ws.async_accept(
                                                self->upgrade,
                                                beast::bind_front_handler(&Session::OnAccept, self));
                                        }
                                    });
        }
        // The room is named by the path: /g<number>.
        void OnAccept(beast::error_code ec) {
            if (ec) {
                return;
            }
            const std::string target(upgrade.target());
            // Skips the two characters "/g": "/g7" gives 7. A path with nothing after them falls
            // into group 0.
            group = target.size() > 2 ? std::atoi(target.c_str() + 2) : 0;
            // A session joins its group after the handshake, so no frame is relayed to a
            // connection that is not open yet.
            owner.m_groups[group].push_back(shared_from_this());
            Read();
        }
        void Read() {
            ws.async_read(buffer, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
        }
        void OnRead(beast::error_code ec, std::size_t) {
            if (ec) {
                auto& members = owner.m_groups[group];
                // Leaving the group drops one reference, and no new read is started, so the
                // session ends once its outstanding handlers finish.
                std::erase(members, shared_from_this());
                return;
            }
            // One immutable copy is shared by every receiver, so a full room queues 11 pointers
            // rather than 11 strings.
            auto frame = std::make_shared<const std::string>(beast::buffers_to_string(buffer.data()));
            // The next read appends to this buffer, so without emptying it the following frame
            // would carry this one in front.
            buffer.consume(buffer.size());
            for (const auto& member : owner.m_groups[group]) {
                if (member.get() != this) {
                    member->Send(frame);
                }
            }
            Read();
        }
        void Send(std::shared_ptr<const std::string> frame) {
            outbox.push_back(std::move(frame));
            // A Beast stream allows one async_write at a time. A size of 1 means nothing was in
            // flight, so the write starts here; otherwise the running write's handler picks the
            // frame up in its turn.
            if (outbox.size() == 1) {
                WriteNext();
            }
        }
        void WriteNext() {
            // The buffer is a view of the front string, which has to stay in the queue until the
            // write completes. That is why it is popped in the handler and not here.
            ws.async_write(asio::buffer(*outbox.front()),
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               self->outbox.pop_front();
                               if (!ec && !self->outbox.empty()) {
                                   self->WriteNext();
                               }
                           });
        }
    };

    void Accept() {
        m_acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (!ec) {
                std::make_shared<Session>(std::move(socket), *this)->Start();
            }
            // Queues the next accept even after an error, so one failed connection does not stop
            // the server from taking others.
            Accept();
        });
    }

    // Declared first and so destroyed last, because the acceptor and the sessions' sockets depend
    // on it.
    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    std::thread m_thread;
    std::map<int, std::vector<std::shared_ptr<Session>>> m_groups;
};

// Clients first .. first + clients - 1 (first a multiple of the room size) against the relay.
Tally RunBaseline(int first, int clients, const std::vector<unsigned short>& ports, double seconds,
                  int rate) {
    std::vector<std::unique_ptr<WebSocket>> sockets;
    std::vector<Subscription> listeners;
    Tally tally;
    for (int i = 0; i < clients; ++i) {
        // Group numbers count across all processes: with first = 48, client 5 is in group 53 / 12
        // = 4. The port is chosen from the group, so all its members meet on the same relay.
        const int group = (first + i) / kRoomSize;
        const std::string url =
            "ws://127.0.0.1:" + std::to_string(ports[group % ports.size()]) + "/g" + std::to_string(group);
        auto s = MakeBeastWebSocket();
        listeners.push_back(s->AddMessageListener([&tally](const std::string& frame) {
            std::int64_t sentAt = 0;
            // Frames too short to hold a timestamp are ignored. memcpy is used because the
            // string's bytes need not be aligned for a 64-bit integer.
            if (frame.size() >= sizeof sentAt) {
                std::memcpy(&sentAt, frame.data(), sizeof sentAt);
                tally.latencies.push_back(NowNs() - sentAt);
            }
        }));
        s->Connect(url);
        // Clients connect one after another, with the queue pumped until each has left the
        // connecting state.
        while (s->State() == WebSocketState::Connecting) {
            s->DispatchMessageQueue();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        s->DispatchMessageQueue();
        sockets.push_back(std::move(s));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last accepts land in their group
    // Rounded up so that a partly filled last room counts: 100 clients make 9 rooms, eight of 12
    // and one of 4.
    std::vector<int> groupSize((clients + kRoomSize - 1) / kRoomSize, 0);
    for (int i = 0; i < clients; ++i) {
        ++groupSize[i / kRoomSize];
    }
    Pace(
        clients, seconds, rate,
        [&](int i) {
            // Sixteen bytes: the send time in the first eight and zeros in the rest.
            std::string frame(16, '\0');
            const std::int64_t t = NowNs();
            std::memcpy(frame.data(), &t, sizeof t);
            // A refused send adds to neither count, so it does not appear as a lost message. In a
            // room of 4 an accepted one adds 3 to expected.
            if (sockets[i]->SendBinary(frame)) {
                ++tally.sent;
                tally.expected += groupSize[i / kRoomSize] - 1;
            }
        },
        [&] {
            for (auto& socket : sockets) {
                socket->DispatchMessageQueue();
            }
        });
    // Gives messages still under way up to two seconds to arrive, and ends early once every
    // expected one is in.
    const auto drain = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < drain && tally.latencies.size() < tally.expected) {
        for (auto& s : sockets) {
            s->DispatchMessageQueue();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return tally;
}

// ---- The realtime service: the Colyseus adapter, one engine for every client.
class Probe : public Component {
public:
    // Null until all copies exist and again once the run is over; calls that arrive while it is
    // null are not counted.
    Tally* tally = nullptr;

protected:
    void Awake() override {
        // Looks up the view while waking, so the template in RunService adds the NetworkView
        // before this component.
        GetComponent<NetworkView>()->RegisterRpc(
            "Ping", [this](const std::vector<Json::Value>& args, const RealtimePlayer&) {
                if (tally != nullptr && !args.empty()) {
                    tally->latencies.push_back(NowNs() - args[0].AsInt64());
                }
            });
    }
};

// Clients first .. first + clients - 1 (first a multiple of the room size) in zone rooms.
Tally RunService(int first, int clients, const std::string& url, double seconds, int rate, bool& ok) {
    // Stays false through every early return and turns true at the very end, which tells
    // RunSharded whether the tally can be used.
    ok = false;
    Tally tally;
    Engine engine;
    Templates::Register("Probe", [](GameObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Probe>();
    });
    auto http = std::make_shared<CurlHttpTransport>();
    std::vector<std::shared_ptr<ColyseusRealtimeService>> services;
    std::vector<Subscription> io;
    std::vector<Subscription> subs;
    std::vector<GameObject*> probes(clients, nullptr);
    for (int i = 0; i < clients; ++i) {
        auto s = std::make_shared<ColyseusRealtimeService>(
            ColyseusRealtimeOptions{url, http, [] { return MakeBeastWebSocket(); }});
        s->SetGameVersion("bench");
        s->SetNickName("c" + std::to_string(first + i));
        io.push_back(engine.AddIoSource(*s));
        RealtimeService* raw = s.get();
        // Uses the room's number across all processes, so that workers sharing the one service do
        // not end up in each other's rooms.
        const std::string scene = "Bench" + std::to_string((first + i) / kRoomSize);
        // The first client of each twelve creates the room. It does so in the connectedToMaster
        // handler, since the room can be requested once that connection stands.
        const bool creator = i % kRoomSize == 0;
        subs.push_back(s->events().connectedToMaster.Subscribe([raw, scene, creator] {
            if (creator) {
                RoomOptions o;
                o.customRoomProperties = {{"Scene", scene}};
                o.maxPlayers = kRoomSize;
                raw->CreateRoom(scene + "-room", o);
            }
        }));
        services.push_back(std::move(s));
    }
    // Connections and calls advance as frames run, so waiting means running frames. The condition
    // is tested once more at the end, so success right at the deadline still counts.
    auto frameUntil = [&](auto done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    };
    // Connecting starts after every handler is subscribed, so no creator can miss its event.
    for (auto& s : services) {
        s->ConnectUsingSettings({});
    }
    if (!frameUntil(
            [&] {
                return std::all_of(services.begin(), services.end(),
                                   [](auto& s) { return s->IsConnected(); });
            },
            std::chrono::seconds(60))) {
        std::fprintf(stderr, "realtime_fanout: not every client reached the service\n");
        return tally;
    }
    // Creators first, then the others join their creator's scene.
    if (!frameUntil(
            [&] {
                // Steps by the room size and so looks at the creators alone.
                for (int i = 0; i < clients; i += kRoomSize) {
                    if (!services[i]->InRoom()) {
                        return false;
                    }
                }
                return true;
            },
            std::chrono::seconds(60))) {
        std::fprintf(stderr, "realtime_fanout: rooms were not created\n");
        return tally;
    }
    for (int i = 0; i < clients; ++i) {
        if (i % kRoomSize != 0) {
            // The Scene property steers each client to its own creator's room. This has to wait
            // until the rooms exist, or there would be nothing to match.
            services[i]->JoinRandomRoom({{"Scene", "Bench" + std::to_string((first + i) / kRoomSize)}},
                                        kRoomSize);
        }
    }
    if (!frameUntil(
            [&] {
                return std::all_of(services.begin(), services.end(), [](auto& s) { return s->InRoom(); });
            },
            std::chrono::seconds(120))) {
        std::fprintf(stderr, "realtime_fanout: not every client joined a room\n");
        return tally;
    }
    for (int i = 0; i < clients; ++i) {
        // glm takes w first, so this is the identity rotation.
        probes[i] = services[i]->Instantiate("Probe", {}, glm::quat(1, 0, 0, 0));
    }
    // Every client holds a copy of every probe of its room before the calls start.
    const std::size_t copies = [&] {
        std::size_t n = 0;
        for (int g = 0; g * kRoomSize < clients; ++g) {
            const std::size_t size = std::min(kRoomSize, clients - g * kRoomSize);
            // All clients of this process share one engine, so a room of n holds n probes with n
            // copies each. A full room has 144 and a room of 4 has 16, which makes 1,168 for 100
            // clients.
            n += size * size;
        }
        return n;
    }();
    frameUntil([&] { return FindObjectsOfType<Probe>().size() == copies; }, std::chrono::seconds(60));
    // Any copy may be the one that receives a call, so each of them gets the tally.
    for (Probe* p : FindObjectsOfType<Probe>()) {
        p->tally = &tally;
    }
    Pace(
        clients, seconds, rate,
        [&](int i) {
            NetworkView& view = *probes[i]->GetComponent<NetworkView>();
            // The send time travels as the argument. Others leaves out the sender, which matches
            // the count of expected receivers below.
            view.RPC("Ping", RpcTarget::Others, {Json::Value(static_cast<long>(NowNs()))});
            ++tally.sent;
            tally.expected += services[i]->PlayerListOthers().size();
        },
        [&] { engine.RunFrame(1.0 / 60); });
    // The test is at least, not equal, because expected is taken from the player list at sending
    // time.
    frameUntil([&] { return tally.latencies.size() >= tally.expected; }, std::chrono::seconds(3));
    // The tally is a local of this function, so the probes let go of it before it is returned.
    for (Probe* p : FindObjectsOfType<Probe>()) {
        p->tally = nullptr;
    }
    ok = true;
    return tally;
}

// Runs `phase` for every worker's share of whole rooms in its own process and merges the tallies.
template <class Phase>
bool RunSharded(int clients, int workers, Phase phase, Tally& total) {
    const int rooms = (clients + kRoomSize - 1) / kRoomSize;
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < workers; ++w) {
        // Integer shares cover every room once. With 100 clients and 2 workers, the 9 rooms split
        // into 0 to 3 (clients 0 to 47) and 4 to 8 (clients 48 to 99).
        const int firstRoom = rooms * w / workers;
        const int endRoom = rooms * (w + 1) / workers;
        const int first = firstRoom * kRoomSize;
        const int count = std::min(clients, endRoom * kRoomSize) - first;
        // With more workers than rooms some shares are empty, and no process is started for them.
        if (count <= 0) {
            continue;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            bool ok = false;
            const Tally t = phase(first, count, ok);
            // The header goes first and carries the number of latencies, so the parent knows how
            // many bytes follow. Raw integers are fine because both ends are the same program.
            const std::uint64_t head[4] = {ok ? 1u : 0u, t.sent, t.expected, t.latencies.size()};
            bool written = write(fds[1], head, sizeof head) == sizeof head;
            const auto* bytes = reinterpret_cast<const char*>(t.latencies.data());
            std::size_t left = t.latencies.size() * sizeof(std::int64_t);
            // A pipe holds a limited amount, so a large write may be partial or block until the
            // parent reads. The loop goes on from where the last write stopped.
            while (written && left > 0) {
                const ssize_t n = write(fds[1], bytes, left);
                written = n > 0;
                bytes += n > 0 ? n : 0;
                left -= n > 0 ? static_cast<std::size_t>(n) : 0;
            }
            // _exit leaves without running the parent's exit handlers or flushing output buffers
            // copied by fork, which could print text twice.
            _exit(written && ok ? 0 : 1);
        }
        // Closed before the next fork, so later children do not inherit it and the parent sees end
        // of file if this child dies.
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    bool ok = true;
    // The children measure in parallel and are just collected in order; one that finishes early
    // may wait on a full pipe, after its timing is done.
    for (auto [pid, fd] : children) {
        std::uint64_t head[4] = {};
        // After a failure the remaining reads are skipped, but each child is still closed and
        // waited for.
        ok = ok && read(fd, head, sizeof head) == sizeof head && head[0] == 1;
        std::vector<std::int64_t> latencies(ok ? head[3] : 0);
        auto* bytes = reinterpret_cast<char*>(latencies.data());
        std::size_t left = latencies.size() * sizeof(std::int64_t);
        while (left > 0) {
            const ssize_t n = read(fd, bytes, left);
            if (n <= 0) {
                ok = false;
                break;
            }
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        if (ok) {
            total.sent += head[1];
            total.expected += head[2];
            total.latencies.insert(total.latencies.end(), latencies.begin(), latencies.end());
        }
        // Closed before waiting: a child still blocked on writing then gets an error or a signal
        // instead of holding up waitpid.
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int clients = 100;
    double seconds = 10;
    int rate = 10;
    int workers = 0;
    int relayThreads = 1;  // like the service, one thread
    // Arguments are taken in pairs. An unknown flag is skipped with its value, and a last flag
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--clients") {
            // At least 2, since a lone client has nobody to receive its calls. Text that is not a
            // number reads as 0 and becomes 2.
            clients = std::clamp(std::atoi(argv[i + 1]), 2, 1000);
        } else if (flag == "--seconds") {
            seconds = std::clamp(std::atof(argv[i + 1]), 1.0, 300.0);
        } else if (flag == "--rate") {
            rate = std::clamp(std::atoi(argv[i + 1]), 1, 100);
        } else if (flag == "--relay-threads") {
            relayThreads = std::clamp(std::atoi(argv[i + 1]), 1, 16);
        } else if (flag == "--workers") {
            workers = std::clamp(std::atoi(argv[i + 1]), 1, 16);
        }
    }
    if (workers == 0) {
        // 100 clients give 0, raised to 1 process; 1,000 give 8.
        workers = std::clamp(clients / 125, 1, 8);
    }
    if (const std::string why = TestSupport::RealtimeServer::Unavailable(); !why.empty()) {
        std::fprintf(stderr, "realtime_fanout: %s\n", why.c_str());
        // Code 2 separates a machine that cannot run the service from a run that failed, which
        // returns 1.
        return 2;
    }
    Log::SetConsoleLevel("error");
    // Flushes at each line, so no finished line is left in the buffer for the forks to copy.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("realtime_fanout: %d clients in rooms of %d, %d calls/s each, %.0f s, %d client processes\n",
                clients, kRoomSize, rate, seconds, workers);
    TestSupport::RealtimeServer service;
    if (!service.Start()) {
        std::fprintf(stderr, "realtime_fanout: the realtime service did not start\n");
        return 1;
    }
    // The relay runs in a process of its own, so that this one has no threads when it forks.
    int portPipe[2];
    if (pipe(portPipe) != 0) {
        return 1;
    }
    const pid_t relayPid = fork();
    if (relayPid == 0) {
        close(portPipe[0]);
        // One single-threaded relay per thread, each holding whole rooms: nothing is shared.
        std::vector<std::unique_ptr<RelayServer>> relays;
        std::vector<unsigned short> ports;
        for (int t = 0; t < relayThreads; ++t) {
            relays.push_back(std::make_unique<RelayServer>());
            ports.push_back(relays.back()->Port());
        }
        const auto bytes = static_cast<ssize_t>(ports.size() * sizeof(unsigned short));
        if (write(portPipe[1], ports.data(), static_cast<std::size_t>(bytes)) != bytes) {
            _exit(1);
        }
        // The relay threads do the work while this one sleeps, keeping the process alive.
        pause();  // until the parent ends it
        _exit(0);
    }
    close(portPipe[1]);
    std::vector<unsigned short> ports(static_cast<std::size_t>(relayThreads));
    const auto portBytes = static_cast<ssize_t>(ports.size() * sizeof(unsigned short));
    // Blocks until the relay has sent its ports, so clients do not connect too early. With the
    // write end closed above, a relay that dies gives a short read instead of a hang.
    const bool haveRelay = read(portPipe[0], ports.data(), static_cast<std::size_t>(portBytes)) == portBytes;
    close(portPipe[0]);
    Tally baseline;
    const bool baselineOk = haveRelay && RunSharded(
                                             clients, workers,
                                             [&](int first, int count, bool& done) {
                                                 // RunBaseline reports no failure of its own, so the
                                                 // phase counts as done.
                                                 done = true;
                                                 return RunBaseline(first, count, ports, seconds, rate);
                                             },
                                             baseline);
    // Ended before the service is measured, so that the relay takes no processor time from it;
    // waitpid then clears the finished process.
    kill(relayPid, SIGKILL);
    waitpid(relayPid, nullptr, 0);
    if (!baselineOk) {
        std::fprintf(stderr, "realtime_fanout: the baseline did not run\n");
        return 1;
    }
    const std::string label = "beast relay, " + std::to_string(relayThreads) + " thread(s)";
    baseline.Report(label.c_str(), seconds);
    Tally zone;
    const std::string url = service.Url();
    if (!RunSharded(
            clients, workers,
            [&](int first, int count, bool& done) {
                return RunService(first, count, url, seconds, rate, done);
            },
            zone)) {
        std::fprintf(stderr, "realtime_fanout: a service worker failed\n");
        return 1;
    }
    zone.Report("colyseus zone rooms", seconds);
    return 0;
}

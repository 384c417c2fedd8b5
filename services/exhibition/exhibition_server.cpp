// The only translation unit that includes httplib: it turns sockets into ApiRequests.
#include "exhibition/exhibition_server.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/log.h"

namespace Expo::Services::Exhibition {
namespace {

std::multimap<std::string, std::string> ParseFields(const std::string& text) {
    httplib::Params params;
    if (!text.empty()) {
        httplib::detail::parse_query_text(text, params);
    }
    return {params.begin(), params.end()};
}

// Request paths come from outside; keep the log to one printable line.
std::string LoggablePath(const std::string& path) {
    std::string out;
    for (char c : path.substr(0, 200)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    return out;
}

void LogRequest(const std::string& method, const std::string& path, const std::string& status, long long ms) {
    // One line per request: no query string, no header, no body (they may carry tokens and codes).
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Platform::Log::Info("exhibition " + LoggablePath(method) + " " + LoggablePath(path) + " " + status + " " +
                        std::to_string(ms) + " ms");
}

// " (800300)" when a JSON envelope says other than success, so the log shows refusals
// that travel with HTTP 200.
std::string EnvelopeNote(const ApiResponse& r) {
    static constexpr std::string_view kKey = "\"statusCode\":";
    if (r.contentType.find("json") == std::string::npos) {
        return {};
    }
    const std::size_t at = r.body.find(kKey);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t i = at + kKey.size();
    while (i < r.body.size() && r.body[i] == ' ') {
        ++i;
    }
    std::size_t end = i;
    while (end < r.body.size() && end - i < 9 && r.body[end] >= '0' && r.body[end] <= '9') {
        ++end;
    }
    const std::string code = r.body.substr(i, end - i);
    return code.empty() || code == "800200" ? std::string() : " (" + code + ")";
}

}  // namespace

struct ExhibitionServer::Impl {
    ExhibitionApi api;
    std::string publicBaseUrl;
    std::size_t maxBody;
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    bool secure;
    std::thread thread;
    std::string host;
    int port = 0;

    Impl(ExhibitionSettings settings, UserStore& users, Clock clock)
        : api(settings, users, std::move(clock)),
          publicBaseUrl(settings.publicBaseUrl),
          maxBody(settings.maxUploadBytes + 64 * 1024),
          owned(MakeServer(settings)),
          server(*owned),
          secure(!settings.tlsCertificateFile.empty()) {}

    // Over TLS when a certificate is set; a certificate or key that cannot be used is an error.
    static std::unique_ptr<httplib::Server> MakeServer(const ExhibitionSettings& settings) {
        if (settings.tlsCertificateFile.empty()) {
            return std::make_unique<httplib::Server>();
        }
        auto tls = std::make_unique<httplib::SSLServer>(settings.tlsCertificateFile.c_str(),
                                                        settings.tlsKeyFile.c_str());
        if (!tls->is_valid()) {
            throw SettingsError("the TLS certificate or key cannot be used: " + settings.tlsCertificateFile +
                                ", " + settings.tlsKeyFile);
        }
        return tls;
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        auto started = std::chrono::steady_clock::now();
        ApiRequest a;
        a.method = req.method == "HEAD" ? "GET" : req.method;
        a.path = req.path;
        auto q = req.target.find('?');
        if (q != std::string::npos) {
            a.query = ParseFields(req.target.substr(q + 1));
        }
        a.contentType = req.get_header_value("Content-Type");
        a.authorization = req.get_header_value("Authorization");
        a.peer = req.remote_addr;
        a.body = req.body;
        if (a.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
            a.form = ParseFields(req.body);
        }
        if (req.is_multipart_form_data()) {
            a.body.clear();
            for (const auto& [name, part] : req.files) {
                if (part.filename.empty()) {
                    a.form.emplace(name, part.content);
                } else {
                    a.files.push_back({name, part.filename, part.content_type, part.content});
                }
            }
        }
        ApiResponse r = api.Handle(a);
        long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        if (r.drop) {
            LogRequest(req.method, req.path, "dropped", ms);
            // A provider that fails at once makes the server close the connection before any body byte.
            res.set_content_provider(1, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        LogRequest(req.method, req.path, std::to_string(r.status) + EnvelopeNote(r), ms);
        res.status = r.status;
        res.set_content(std::move(r.body), r.contentType);
    }
};

ExhibitionServer::ExhibitionServer(ExhibitionSettings settings, UserStore& users, Clock clock)
    : m_impl(std::make_unique<Impl>(std::move(settings), users, std::move(clock))) {}

ExhibitionServer::~ExhibitionServer() {
    Stop();
}

int ExhibitionServer::Start(const std::string& host, int port) {
    Impl& d = *m_impl;
    if (d.thread.joinable()) {
        throw std::runtime_error("exhibition server already started");
    }
    auto handler = [&d](const httplib::Request& req, httplib::Response& res) { d.Serve(req, res); };
    d.server.Get(".*", handler);
    d.server.Post(".*", handler);
    d.server.Put(".*", handler);
    d.server.Patch(".*", handler);
    d.server.Delete(".*", handler);
    d.server.Options(".*", handler);
    // A request without Content-Length or chunked encoding has no body, but this httplib waits for
    // one until its read timeout and then answers 400; such requests are answered here, before it reads.
    d.server.set_pre_routing_handler([&d](const httplib::Request& req, httplib::Response& res) {
        bool bodyMethod =
            req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
        if (bodyMethod && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
            d.Serve(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Short keep-alive, so that stopping never waits long for an idle client connection.
    d.server.set_keep_alive_timeout(1);
    d.server.set_read_timeout(10);
    d.server.set_write_timeout(10);
    d.server.set_payload_max_length(d.maxBody);
    int bound = port == 0 ? d.server.bind_to_any_port(host) : (d.server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("exhibition server cannot listen on " + host + ":" + std::to_string(port));
    }
    d.host = host;
    d.port = bound;
    if (!d.publicBaseUrl.empty()) {
        d.api.SetBaseUrl(d.publicBaseUrl);
    } else {
        std::string shown = host;
        if (host == "0.0.0.0" || host.empty()) {
            shown = "127.0.0.1";
        } else if (host == "::") {
            shown = "[::1]";
        } else if (host.find(':') != std::string::npos) {
            shown = "[" + host + "]";
        }
        d.api.SetBaseUrl((d.secure ? "https://" : "http://") + shown + ":" + std::to_string(bound));
    }
    d.thread = std::thread([&d] { d.server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so Stop() right after Start() must not race it.
    for (int i = 0; i < 5000 && !d.server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!d.server.is_running()) {
        d.server.stop();
        d.thread.join();
        throw std::runtime_error("exhibition server did not start accepting connections");
    }
    return bound;
}

void ExhibitionServer::Stop() {
    Impl& d = *m_impl;
    d.api.Interrupt();
    if (d.thread.joinable()) {
        d.server.stop();
        d.thread.join();
    }
}

std::string ExhibitionServer::BaseUrl() const {
    return m_impl->api.BaseUrl();
}

int ExhibitionServer::Port() const {
    return m_impl->port;
}

ChatDirectory ExhibitionServer::Directory() {
    return m_impl->api.Directory();
}

}  // namespace Expo::Services::Exhibition

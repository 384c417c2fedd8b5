// The exhibition backend's setup, authorisation and dispatch; the routes live in the
// exhibition_api_*.cpp files by section.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition {

using namespace ApiSupport;

// Builds a temporary ContentStore just to read accounts from the seed, then drops it. Only the
// schedule depends on the start day and offset, and the staff and visitor records hold no times,
// so an offset of zero is enough here.
void SeedUserAccounts(const std::string& contentDir, UserStore& users, std::int64_t now) {
    ContentStore content(contentDir, StartOfDay(now, 0), 0);
    SeedFrom(content, users, now);
}

bool IsLoopbackPeer(const std::string& address) {
    if (address == "::1") {
        return true;
    }
    std::string v4 = address;
    if (StartsWithNoCase(v4, "::ffff:")) {
        v4 = v4.substr(7);
    }
    static const std::regex re("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$");
    std::smatch m;
    if (!std::regex_match(v4, m, re)) {
        return false;
    }
    for (int i = 1; i <= 3; ++i) {
        if (std::stoi(m[i]) > 255) {
            return false;
        }
    }
    return true;
}

// The OTP rules are read from the member `settings`, because the parameter `s` has already been
// moved from. That needs `settings` to be initialised before `state` and `contentDir`.
ExhibitionApi::Impl::Impl(ExhibitionSettings s, UserStore& u, Clock c)
    : settings(std::move(s)),
      users(u),
      clock(std::move(c)),
      state(u.Db(), OtpRules{settings.otpTtlSeconds, settings.otpMaxAttempts, settings.otpMaxResends,
                             settings.registrationTtlSeconds}),
      contentDir(ContentDirectory(settings)) {
    // One reading of the clock serves both the schedule's first day and the seeded accounts, so
    // the two can't fall on different sides of midnight.
    std::int64_t now = clock();
    content = std::make_unique<ContentStore>(contentDir, StartOfDay(now, settings.scheduleUtcOffsetMinutes),
                                             settings.scheduleUtcOffsetMinutes);
    SeedFrom(*content, users, now);
    // Faults from the settings are in place before the constructor returns, so even the first
    // request can meet them.
    for (const auto& f : settings.faults) {
        faults.Set(f);
    }
}

// Returns a copy made under the lock, since SetBaseUrl may replace the string while requests are
// running. Handing out a reference would let it change under the reader.
std::string ExhibitionApi::Impl::Base() const {
    std::lock_guard lock(baseMutex);
    return baseUrl;
}

// Prefixes only paths on this server: "/files/a.zip" gets the base address in front. An empty
// string, a lone "/", a full address and a "//host/a" form, which names another host, come back
// unchanged.
std::string ExhibitionApi::Impl::Resolve(const std::string& address) const {
    if (address.size() > 1 && address[0] == '/' && address[1] != '/') {
        return Base() + address;
    }
    return address;
}

std::string ExhibitionApi::Impl::PictureUrl(const std::string& file) const {
    return Base() + "/media/profile-pictures/" + file;
}

// Sleeps on the condition variable rather than the thread, so Interrupt can end the wait early.
// The predicate ignores spurious wake-ups and makes the call return at once if stopping was
// already set.
void ExhibitionApi::Impl::Delay(int ms) {
    std::unique_lock lock(stopMutex);
    stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
}

// Returns a refusal to send, or nothing when the request may go on. `caller` is filled only once a
// token has passed every check; for routes with Auth::None or Auth::Loopback it stays as Dispatch
// created it.
std::optional<ApiResponse> ExhibitionApi::Impl::Authorize(const ApiRequest& req, Auth auth, Caller& caller) {
    if (auth == Auth::None) {
        return std::nullopt;
    }
    if (auth == Auth::Loopback) {
        // Checked before the peer address, so with developer routes switched off even a remote
        // caller gets the same 404 as for an unknown path, not a 403.
        if (!settings.devRoutes) {
            return ErrorMessage(404, "No such route.", "Not Found");
        }
        if (!IsLoopbackPeer(req.peer)) {
            return ErrorMessage(403, "Developer routes answer only on loopback.", "Forbidden");
        }
        return std::nullopt;
    }
    const std::string& header = req.authorization;
    if (header.empty()) {
        return Unauthorized("The Authorization header is missing.");
    }
    // A bare "Bearer" has no trailing space and would fail the prefix test below, giving the
    // misleading answer that the scheme is wrong.
    if (header.size() == 6 && StartsWithNoCase(header, "Bearer")) {
        return Unauthorized("The bearer token is empty.");
    }
    if (!StartsWithNoCase(header, "Bearer ")) {
        return Unauthorized("The Authorization header must use the Bearer scheme.");
    }
    // Seven is the length of "Bearer " with its space. A header of only the scheme and more spaces
    // trims to an empty token and is refused next.
    std::string token = Trimmed(std::string_view(header).substr(7));
    if (token.empty()) {
        return Unauthorized("The bearer token is empty.");
    }
    auto info = users.ResolveToken(token, clock());
    if (!info) {
        return Unauthorized("The token is invalid.");
    }
    if (info->expired) {
        return Unauthorized("The token has expired.");
    }
    // The kinds aren't ranked: a user token is refused on service routes just as a service token
    // is on user routes, so the client has to hold both.
    if (auth == Auth::Service && info->kind != TokenKind::Service) {
        return Unauthorized("This endpoint needs the app's service token.");
    }
    if (auth == Auth::User && info->kind != TokenKind::User) {
        return Unauthorized("This endpoint needs the user's own access token.");
    }
    // A token can outlive its account. Service tokens are issued with user id 0 and have no
    // account to look up, so this applies to user routes only.
    if (auth == Auth::User && !users.FindById(info->userId)) {
        return Unauthorized("The token's account no longer exists.");
    }
    caller.userId = info->userId;
    caller.token = std::move(token);
    return std::nullopt;
}

// The table is built once, on first use, and shared by every instance. That works because the
// handlers capture nothing and receive the Impl as an argument. Dispatch takes the first row that
// fits both path and method, so a wildcard row must not stand before a more specific one it would
// swallow.
const std::vector<ExhibitionApi::Impl::Route>& ExhibitionApi::Impl::Routes() {
    static const std::vector<Route> routes = {
        {"POST", "/api/token", Auth::None,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.ServiceToken(r); }},
        {"GET", "/api/current-app-version", Auth::Service,
         [](Impl& i, const ApiRequest&, const Caller&) { return i.AppVersion(); }},
        {"POST", "/api/auth/login/otp", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.LoginOtp(r); }},
        {"POST", "/api/auth/login/validate", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.LoginValidate(r); }},
        {"POST", "/api/auth/register/otp", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterOtp(r); }},
        {"POST", "/api/auth/register/otp/resend", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterResend(r); }},
        {"POST", "/api/auth/register/otp/validate", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterValidate(r); }},
        {"POST", "/api/auth/register/submit", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterSubmit(r); }},
        {"POST", "/api/auth/refresh", Auth::User,
         [](Impl& i, const ApiRequest&, const Caller& c) { return i.Refresh(c); }},
        {"POST", "/api/auth/me", Auth::User,
         [](Impl& i, const ApiRequest&, const Caller& c) { return i.Me(c); }},
        {"POST", "/api/account/updateCharacterData", Auth::User,
         [](Impl& i, const ApiRequest& r, const Caller& c) { return i.UpdateCharacterData(r, c); }},
        {"POST", "/api/account/profile/update", Auth::User,
         [](Impl& i, const ApiRequest& r, const Caller& c) { return i.ProfilePicture(r, c); }},
        {"GET", "/api/countries", Auth::Service,
         [](Impl& i, const ApiRequest&, const Caller&) {
             return i.WithAddresses("Countries found.", i.content->Countries());
         }},
        {"GET", "/api/events", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.Events(r); }},
        {"GET", "/api/upcoming-event", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.Upcoming(r); }},
        {"GET", "/api/exhibitors", Auth::Service,
         [](Impl& i, const ApiRequest&, const Caller&) {
             return i.WithAddresses("Exhibitors found.", i.content->Exhibitors());
         }},
        {"GET", "/api/exhibitor-category/*", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.Category(r); }},
        {"POST", "/api/live-multiplayer-users", Auth::Service,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.LiveCount(r); }},
        {"GET", "/api/branding-assets", Auth::Service,
         [](Impl& i, const ApiRequest&, const Caller&) {
             return i.WithAddresses("Branding assets found.", i.content->Branding());
         }},
        {"POST", "/api/contact-share", Auth::User,
         [](Impl& i, const ApiRequest& r, const Caller& c) { return i.ContactShareRoute(r, c); }},
        {"POST", "/api/analytics/send", Auth::User,
         [](Impl& i, const ApiRequest& r, const Caller& c) { return i.AnalyticsRoute(r, c); }},
        {"GET", "/api/account/events", Auth::User,
         [](Impl& i, const ApiRequest&, const Caller& c) { return i.RemindersGet(c); }},
        {"POST", "/api/account/events/update", Auth::User,
         [](Impl& i, const ApiRequest& r, const Caller& c) { return i.RemindersUpdate(r, c); }},
        {"GET", "/dev/outbox", Auth::Loopback,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.Outbox(r); }},
        {"GET", "/dev/analytics", Auth::Loopback,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.AnalyticsDump(r); }},
        {"GET", "/dev/contact-shares", Auth::Loopback,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.ContactSharesDump(r); }},
        {"GET", "/dev/faults", Auth::Loopback,
         [](Impl& i, const ApiRequest&, const Caller&) { return i.FaultList(); }},
        {"POST", "/dev/fault", Auth::Loopback,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.FaultSet(r); }},
        {"POST", "/dev/fault/clear", Auth::Loopback,
         [](Impl& i, const ApiRequest& r, const Caller&) { return i.FaultClear(r); }},
    };
    return routes;
}

bool ExhibitionApi::Impl::PathMatches(const char* pattern, const std::string& path) {
    std::string_view p = pattern;
    if (p.back() == '*') {
        p.remove_suffix(1);
        return path.size() > p.size() && path.compare(0, p.size(), p) == 0;
    }
    return path == p;
}

// Turns a matching fault into a response, or returns nothing so that the request is handled as
// usual. The steps combine in order: the delay comes first, then a drop, which wins over body and
// status.
std::optional<ApiResponse> ExhibitionApi::Impl::InjectedFault(const ApiRequest& req) {
    auto fault = faults.Take(req.method, req.path);
    if (!fault) {
        return std::nullopt;
    }
    if (fault->delayMs > 0) {
        Delay(fault->delayMs);
    }
    if (fault->drop) {
        ApiResponse r;
        r.drop = true;
        return r;
    }
    // A status of 0 means none was set. A fault that only swaps the body then answers 200, which
    // lets a client meet a broken body behind a successful status.
    int status = fault->status ? fault->status : 200;
    switch (fault->body) {
        case FaultSpec::Body::Html:
            return Plain(status, "text/html", kInjectedHtml);
        case FaultSpec::Body::InvalidJson:
            return Plain(status, "application/json", kInjectedInvalidJson);
        case FaultSpec::Body::Empty:
            return Plain(status, "application/json", "");
        case FaultSpec::Body::Normal:
            break;
    }
    // Reached only with a normal body. With a status of 503, for example, the client gets a
    // well-formed error with that code.
    if (fault->status) {
        return ErrorMessage(fault->status, "Injected failure.", "Service Unavailable");
    }
    return std::nullopt;  // a delay alone: the real answer follows
}

// Runs a request through latency, faults, the route table and then media. Authorisation comes only
// after both path and method match, so a wrong method is answered with 405 whether or not a token
// was sent.
ApiResponse ExhibitionApi::Impl::Dispatch(const ApiRequest& req) {
    bool dev = req.path.rfind("/dev/", 0) == 0;
    // Faults never touch the developer routes, so they can always be cleared.
    if (!dev) {
        if (settings.latencyJitterMs > 0) {
            // Each thread owns its generator, since std::mt19937 isn't safe to share without a
            // lock. The distribution includes both ends, so a setting of 50 gives 0 to 50 ms.
            thread_local std::mt19937 random{std::random_device{}()};
            Delay(std::uniform_int_distribution<int>(0, settings.latencyJitterMs)(random));
        }
        if (auto injected = InjectedFault(req)) {
            return *injected;
        }
    }
    // Remembers that some row had this path, which separates a wrong method (405) from an unknown
    // path (404). The loop goes on after a method mismatch because a later row may hold the same
    // path with another method.
    bool pathKnown = false;
    for (const Route& route : Routes()) {
        if (!PathMatches(route.path, req.path)) {
            continue;
        }
        pathKnown = true;
        if (req.method != route.method) {
            continue;
        }
        Caller caller;
        if (auto refused = Authorize(req, route.auth, caller)) {
            return *refused;
        }
        return route.run(*this, req, caller);
    }
    if (pathKnown) {
        // Without this, a wrong method on a developer path would answer 405 and reveal a route
        // that Authorize hides behind a 404.
        if (dev && !settings.devRoutes) {
            return ErrorMessage(404, "No such route.", "Not Found");
        }
        return ErrorMessage(405, "Method not allowed.", "Method Not Allowed");
    }
    // Media is the fallback once no row knows the path. When it has no answer either, the request
    // ends in the 404 below.
    if (req.method == "GET") {
        if (auto media = Media(req)) {
            return *media;
        }
    }
    return ErrorMessage(404, "No such route.", "Not Found");
}

ExhibitionApi::ExhibitionApi(ExhibitionSettings settings, UserStore& users, Clock clock) {
    // The settings are checked before the Impl exists, so bad values stop construction before
    // content is loaded or accounts are written.
    if (std::string problem = CheckSettings(settings); !problem.empty()) {
        throw SettingsError(problem);
    }
    // An empty std::function would throw when called, so the system clock in Unix seconds takes
    // its place. Callers can pass their own clock to control expiry times.
    if (!clock) {
        clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    m_impl = std::make_unique<Impl>(std::move(settings), users, std::move(clock));
}

// Defined here because std::unique_ptr needs the complete Impl to delete it, and the public header
// only declares it.
ExhibitionApi::~ExhibitionApi() = default;

// Turns an exception from any route into a logged 500, so one failing request doesn't reach the
// server adapter as an exception. The client sees only a general message.
ApiResponse ExhibitionApi::Handle(const ApiRequest& request) {
    try {
        return m_impl->Dispatch(request);
    } catch (const std::exception& e) {
        // The message names the failing step (SQLite, content); it never carries request data.
        Platform::Log::Error(std::string("exhibition: request failed: ") + e.what());
        return ErrorMessage(500, "The server failed to answer.", "Server Error");
    }
}

void ExhibitionApi::SetBaseUrl(std::string baseUrl) {
    std::lock_guard lock(m_impl->baseMutex);
    m_impl->baseUrl = std::move(baseUrl);
}

std::string ExhibitionApi::BaseUrl() const {
    return m_impl->Base();
}

// The flag changes under the same mutex that Delay waits with. Otherwise a thread could test the
// flag, miss the notification and then sleep for its whole delay.
void ExhibitionApi::Interrupt() {
    {
        std::lock_guard lock(m_impl->stopMutex);
        m_impl->stopping = true;
    }
    m_impl->stopSignal.notify_all();
}

// The callbacks hold a plain pointer to the Impl, so the directory must not be used after this
// object is destroyed. Picture addresses are built on each call and so follow a later SetBaseUrl.
ChatDirectory ExhibitionApi::Directory() {
    Impl* impl = m_impl.get();
    return MakeStoreChatDirectory(
        impl->users, [impl] { return impl->clock(); },
        [impl](const std::string& pictureId) { return impl->PictureUrl(pictureId); });
}

std::int64_t ExhibitionApi::Now() const {
    return m_impl->clock();
}

}  // namespace Expo::Services::Exhibition

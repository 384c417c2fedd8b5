// The exhibition backend as a real HTTP server on a socket (loopback by default).
#pragma once

#include <memory>
#include <string>

#include "common/chat_directory.h"
#include "common/user_store.h"
#include "exhibition/exhibition_api.h"
#include "exhibition/settings.h"

namespace Expo::Services::Exhibition {

class ExhibitionServer {
public:
    // Loads the seed and checks the settings; throws SettingsError or ContentError. `users` must
    // outlive the server. An empty clock means the system clock.
    ExhibitionServer(ExhibitionSettings settings, UserStore& users, Clock clock = {});
    ~ExhibitionServer();  // Stops the server if it runs.
    ExhibitionServer(const ExhibitionServer&) = delete;
    ExhibitionServer& operator=(const ExhibitionServer&) = delete;

    // Binds and starts serving on a thread of its own; port 0 picks a free port. Returns the bound
    // port; throws std::runtime_error when the address cannot be bound.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();                  // Ends delayed answers, closes the socket and waits for the workers.
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT" (or the configured public base URL).
    int Port() const;             // The bound port; 0 before Start().
    ChatDirectory Directory();    // The chat backend's view of the users; valid while this server lives.

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Expo::Services::Exhibition

// The exhibition backend's routes, independent of the HTTP library: a request
// goes in, a response comes out. The server adapter is the only place that
// knows about sockets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/chat_directory.h"
#include "common/user_store.h"
#include "exhibition/settings.h"

namespace Expo::Services::Exhibition {

using Clock = std::function<std::int64_t()>;  // Unix seconds

struct ApiRequest {
    struct File {
        std::string name, filename, contentType, content;
    };
    std::string method;  // upper case
    std::string path;    // decoded, without the query
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string> form;  // fields of a form-encoded body
    std::string body;
    std::string contentType;
    std::string authorization;
    std::string peer;         // remote address as text
    std::vector<File> files;  // parts of a multipart body
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    bool drop = false;  // close the connection without a body
};

class ExhibitionApi {
public:
    // Loads the seed content and seeds staff and demo accounts; throws on bad settings or content.
    ExhibitionApi(ExhibitionSettings settings, UserStore& users, Clock clock = {});
    ~ExhibitionApi();
    ExhibitionApi(const ExhibitionApi&) = delete;
    ExhibitionApi& operator=(const ExhibitionApi&) = delete;

    ApiResponse Handle(const ApiRequest& request);  // Any route; never throws.
    void SetBaseUrl(std::string baseUrl);           // Where relative addresses point; set once bound.
    std::string BaseUrl() const;                    // The address in front of relative paths.
    void Interrupt();                               // Ends injected delays at once (shutdown).
    ChatDirectory Directory();                      // The chat backend's view of the users.
    std::int64_t Now() const;                       // The clock in use.

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

bool IsLoopbackPeer(const std::string& address);  // 127.0.0.0/8, ::1 and their mapped forms.

// Creates or updates the exhibitors' staff accounts (user id = the exhibitor's user_id) and the
// demo visitors from the seed folder. Throws ContentError on a bad seed.
void SeedUserAccounts(const std::string& contentDir, UserStore& users, std::int64_t now);

}  // namespace Expo::Services::Exhibition

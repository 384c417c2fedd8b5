// Reads the one-time codes that the stand-in exhibition backend delivered to its
// development outbox instead of a phone or a mailbox, so that a script can sign in
// or register. The outbox answers only loopback callers.
//
//   GET <backend>/dev/outbox?contact=<phone in international form, or e-mail>
//   -> {"statusCode":800200,"data":[{"code":"123456",...}, ...]}   (oldest first)
//
// Codes are secrets: they are handed to the caller and never logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/result.h"

namespace Expo::Runner {

class DevOutbox {
public:
    using Codes = std::vector<std::string>;  // Oldest first.
    using Done = std::function<void(Platform::Result<Codes>)>;

    explicit DevOutbox(std::string backendBaseUrl);  // The backend's base URL, no trailing '/'.
    ~DevOutbox();                                    // Drops a read in flight (its callback never runs).
    DevOutbox(const DevOutbox&) = delete;
    DevOutbox& operator=(const DevOutbox&) = delete;

    // Asks for every code sent to contact; done runs once from a later HTTP poll. A read
    // still in flight is dropped first.
    void Read(const std::string& contact, Done done);
    void Cancel();                                // Drops the read in flight, if any.
    bool busy() const { return m_request != 0; }  // A read is in flight.

    static Platform::Result<Codes> ParseAnswer(const Platform::HttpResponse& response);  // Codes or why not.

private:
    std::string m_baseUrl;
    Platform::HttpRequestId m_request = 0;
};

}  // namespace Expo::Runner

// What the exhibition backend remembers besides users: one-time passwords and
// their outbox, reminders, the live-visitor count, analytics, contact shares and
// profile pictures. Tables live in the shared database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/sqlite_db.h"

namespace Expo::Services::Exhibition {

enum class OtpPurpose { Login, Registration };

// A phone number or e-mail address, already normalised.
struct Contact {
    std::string key;       // "+8801711000000" or "name@example.com"
    std::string medium;    // "sms" or "email"
    std::string dialCode;  // phone only
    std::string number;    // phone only: national digits
    std::string email;     // e-mail only
};

struct OtpTicket {
    std::string token;  // handed to the client; stored hashed
    Contact contact;
    std::int64_t expiresAt = 0;
    std::int64_t userId = 0;  // login: the account signing in
};

enum class OtpOutcome {
    Ok,
    Unknown,
    WrongPurpose,
    Expired,
    Used,
    WrongCode,
    Exhausted,
    NotValidated,
    NoResendsLeft
};

struct OtpResult {
    OtpOutcome outcome = OtpOutcome::Unknown;
    OtpTicket ticket;      // filled when the token is known
    int attemptsLeft = 0;  // after a wrong code
};

struct OutboxMessage {
    std::string contact, medium, purpose, code;
    std::int64_t sentAt = 0, expiresAt = 0;
};

struct AnalyticsRecord {
    std::int64_t userId = 0;
    std::string eventName, body;
    std::int64_t receivedAt = 0;
};

struct ContactShare {
    std::int64_t userId = 0;
    std::string exhibitor;
    std::int64_t sharedAt = 0;
};

struct Picture {
    std::string contentType, bytes;
};

struct OtpRules {
    int ttlSeconds = 300;
    int maxAttempts = 5;
    int maxResends = 5;
    int registrationTtlSeconds = 900;
};

class ExhibitionState {
public:
    ExhibitionState(Database& db, OtpRules rules);  // Creates missing tables; resets the live count.

    // A fresh code for a contact; earlier pending codes of the same contact and purpose stop working.
    // The code goes to the outbox only.
    OtpTicket IssueOtp(OtpPurpose purpose, const Contact& contact, std::int64_t userId, std::int64_t now);
    // A new token and code replacing a registration code that has not been used.
    OtpResult ResendOtp(std::string_view token, std::int64_t now);
    // Checks a code. Login codes are used up by success; registration codes become validated,
    // good for one submission within the registration window.
    OtpResult ValidateOtp(OtpPurpose purpose, std::string_view token, std::string_view code,
                          std::int64_t now);
    // Uses up a validated registration code; the code must match again.
    OtpResult ConsumeRegistration(std::string_view token, std::string_view code, std::int64_t now);
    std::vector<OutboxMessage> Outbox(std::string_view contactKey);  // Oldest first.

    std::vector<std::string> Reminders(std::int64_t userId);  // Event slugs, in the order they were added.
    std::int64_t ReminderSince(std::int64_t userId, std::string_view slug);  // When it was added.
    void AddReminders(std::int64_t userId, const std::vector<std::string>& slugs,
                      std::int64_t now);  // All or none.

    std::int64_t LiveCount();                 // Current live-visitor count.
    std::int64_t ChangeLiveCount(int delta);  // Applies +1 / -1, never below 0; returns the new count.

    void AddAnalytics(std::int64_t userId, std::string_view eventName, std::string_view body,
                      std::int64_t now);
    std::vector<AnalyticsRecord> Analytics(std::optional<std::int64_t> userId);  // Oldest first.
    void AddContactShare(std::int64_t userId, std::string_view exhibitor, std::int64_t now);
    std::vector<ContactShare> ContactShares(std::optional<std::int64_t> userId);  // Oldest first.

    std::string StorePicture(std::int64_t userId, std::string_view contentType, std::string_view bytes,
                             std::int64_t now);               // Returns the new picture's id.
    std::optional<Picture> FindPicture(std::string_view id);  // By id.

private:
    Database& m_db;
    OtpRules m_rules;
};

}  // namespace Expo::Services::Exhibition

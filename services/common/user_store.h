// The users shared by the stand-in backends (visitors and exhibitors' staff)
// and the access tokens issued to them, in one SQLite database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/sqlite_db.h"

namespace Expo::Services {

struct UserRecord {
    std::int64_t id = 0;
    std::string name;
    std::string dialCode;     // "+880"; empty for e-mail-only accounts
    std::string phoneNumber;  // national digits without trunk zero, e.g. "1711000000"
    std::string email;        // lower case; may be empty
    std::string gender;
    int age = 0;
    bool staff = false;
    std::string maleCharacterData;    // normalised JSON object text; empty until uploaded
    std::string femaleCharacterData;  // normalised JSON object text; empty until uploaded
    std::string pictureId;            // stored profile picture; empty when none
    std::string registeredAt;         // ISO 8601, UTC
};

struct NewUser {
    std::string name;
    std::string dialCode;
    std::string phoneNumber;
    std::string email;
    std::string gender;
    int age = 0;
    std::string pushToken;
    std::string platform;
};

enum class TokenKind { Service, User };

struct TokenInfo {
    TokenKind kind = TokenKind::Service;
    std::int64_t userId = 0;  // 0 for service tokens
    std::int64_t expiresAt = 0;
    bool expired = false;  // known but no longer accepted
};

// Contact normalisation, shared by sign-in and registration so both find the same account.
// "+880" / "01711-000000" -> {"+880", "1711000000"}; empty when either part is not a phone number.
std::optional<std::pair<std::string, std::string>> NormalizePhone(std::string_view dialCode,
                                                                  std::string_view number);
std::optional<std::string> NormalizeEmail(std::string_view email);  // Trimmed, lower case; empty if invalid.

class UserStore {
public:
    explicit UserStore(const std::string& databasePath);  // ":memory:" keeps everything in memory.

    Database& Db() { return m_db; }  // The shared connection, for stores that keep their tables beside these.

    std::optional<UserRecord> FindById(std::int64_t id);                                        // By id.
    std::optional<UserRecord> FindByPhone(std::string_view dialCode, std::string_view number);  // Normalised.
    std::optional<UserRecord> FindByEmail(std::string_view email);                              // Normalised.
    std::vector<UserRecord> List();  // Ordered by id.

    // Creates a visitor; empty when the phone number or e-mail already belongs to someone.
    std::optional<std::int64_t> Create(const NewUser& user, std::string_view registeredAt);
    // Creates or renames a staff account with a fixed id (the exhibitor's user_id).
    void UpsertStaff(std::int64_t id, std::string_view name, std::string_view email,
                     std::string_view registeredAt);
    void SetCharacterData(std::int64_t id, std::string_view male, std::string_view female);  // Both at once.
    void SetPicture(std::int64_t id, std::string_view pictureId);    // Profile picture.
    void SetPushToken(std::int64_t id, std::string_view pushToken);  // The latest device's push token.

    // Issues a random token; only its hash is stored. Returns the token itself.
    std::string IssueToken(TokenKind kind, std::int64_t userId, std::int64_t expiresAt);
    // The token's kind and owner, with `expired` set once `now` has reached its expiry; empty when unknown.
    std::optional<TokenInfo> ResolveToken(std::string_view token, std::int64_t now);
    void RevokeToken(std::string_view token);  // Unknown tokens are ignored.

private:
    Database m_db;
};

}  // namespace Expo::Services

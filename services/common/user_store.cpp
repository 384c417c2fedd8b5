/*
 * Keeps users and hashed access tokens in SQLite and normalises phone numbers and e-mail addresses
 * so that different spellings lead to the same row. Writes and lookups by contact pass through the
 * same normalising functions, and the UNIQUE columns rely on that. Methods that touch the database
 * take its lock first, so several threads can share one store. Tokens are hashed on issue, lookup
 * and revocation, which means the text returned by IssueToken cannot be recovered from the
 * database later.
 */
#include "common/user_store.h"

#include <algorithm>
#include <cctype>

#include "common/secrets.h"

namespace Expo::Services {
namespace {

// Runs at each open and leaves existing tables as they are, so a column added here does not reach
// a database that already has the table. The index on expires_at serves the clean-up in
// ResolveToken.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    dial_code TEXT NOT NULL DEFAULT '',
    phone_number TEXT NOT NULL DEFAULT '',
    phone_key TEXT UNIQUE,
    email TEXT UNIQUE,
    gender TEXT NOT NULL DEFAULT '',
    age INTEGER NOT NULL DEFAULT 0,
    staff INTEGER NOT NULL DEFAULT 0,
    push_token TEXT NOT NULL DEFAULT '',
    platform TEXT NOT NULL DEFAULT '',
    male_character TEXT NOT NULL DEFAULT '',
    female_character TEXT NOT NULL DEFAULT '',
    picture_id TEXT NOT NULL DEFAULT '',
    registered_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS access_tokens (
    token_hash TEXT PRIMARY KEY,
    kind INTEGER NOT NULL,
    user_id INTEGER NOT NULL DEFAULT 0,
    expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS access_tokens_expiry ON access_tokens(expires_at);
)sql";

// The order is a contract with ReadUser, which reads by position from 0 (id) to 11
// (registered_at). Change both together, or fields silently receive each other's values.
constexpr const char* kUserColumns =
    "id, name, dial_code, phone_number, email, gender, age, staff, male_character, female_character, "
    "picture_id, registered_at";

UserRecord ReadUser(const Statement& s) {
    UserRecord u;
    u.id = s.Int(0);
    u.name = s.Text(1);
    u.dialCode = s.Text(2);
    u.phoneNumber = s.Text(3);
    u.email = s.Text(4);
    u.gender = s.Text(5);
    u.age = static_cast<int>(s.Int(6));
    u.staff = s.Int(7) != 0;
    u.maleCharacterData = s.Text(8);
    u.femaleCharacterData = s.Text(9);
    u.pictureId = s.Text(10);
    u.registeredAt = s.Text(11);
    return u;
}

// An absent contact is stored as NULL, which the UNIQUE columns allow any number of times.
void BindTextOrNull(Statement& s, int index, const std::string& text) {
    if (text.empty()) {
        s.Bind(index, nullptr);
    } else {
        s.Bind(index, text);
    }
}

// The cast matters: std::isspace is undefined for negative values, which plain char can hold for
// non-ASCII bytes. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

// Accepts a dial code of one to four digits with an optional leading '+', and a number containing
// digits and common separators; any other character rejects the whole input. With "880" and
// "01711-000000", the separator goes, "01711000000" loses its zero, and the result is "+880" with
// "1711000000".
std::optional<std::pair<std::string, std::string>> NormalizePhone(std::string_view dialCode,
                                                                  std::string_view number) {
    dialCode = Trim(dialCode);
    if (!dialCode.empty() && dialCode.front() == '+') {
        dialCode.remove_prefix(1);
    }
    if (dialCode.empty() || dialCode.size() > 4 ||
        !std::all_of(dialCode.begin(), dialCode.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::string digits;
    for (char c : Trim(number)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.') {
            return std::nullopt;
        }
    }
    // The national trunk prefix is dropped so "01711..." and "1711..." are the same number.
    std::size_t zeros = digits.find_first_not_of('0');
    // A number made up of zeros becomes empty here and then fails the four-digit minimum. The
    // upper limit counts both parts: a three-digit dial code leaves room for 12 national digits.
    digits = zeros == std::string::npos ? std::string() : digits.substr(zeros);
    if (digits.size() < 4 || digits.size() + dialCode.size() > 15) {
        return std::nullopt;
    }
    return std::make_pair("+" + std::string(dialCode), digits);
}

std::optional<std::string> NormalizeEmail(std::string_view email) {
    email = Trim(email);
    if (email.size() < 3 || email.size() > 254) {
        return std::nullopt;
    }
    std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view domain = email.substr(at + 1);
    std::size_t dot = domain.find('.');
    // When '@' is the last character the domain is empty and no dot is found, so the first test
    // ends the check before back() could be called on an empty view.
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') {
        return std::nullopt;
    }
    std::string out;
    for (char c : email) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') {
            return std::nullopt;
        }
        out += static_cast<char>(std::tolower(u));
    }
    return out;
}

UserStore::UserStore(const std::string& databasePath) : m_db(databasePath) {
    auto lock = m_db.Lock();
    m_db.ExecuteScript(kSchema);
}

std::optional<UserRecord> UserStore::FindById(std::int64_t id) {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
    s.BindAll(id);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadUser(s);
}

// An input that cannot be normalised is reported like an unknown number, without touching the
// database.
std::optional<UserRecord> UserStore::FindByPhone(std::string_view dialCode, std::string_view number) {
    auto phone = NormalizePhone(dialCode, number);
    if (!phone) {
        return std::nullopt;
    }
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE phone_key = ?");
    // The key joins dial code and national number, for example "+8801711000000". It must be built
    // exactly as in Create, or existing accounts would not be found.
    s.BindAll(phone->first + phone->second);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadUser(s);
}

std::optional<UserRecord> UserStore::FindByEmail(std::string_view email) {
    auto normal = NormalizeEmail(email);
    if (!normal) {
        return std::nullopt;
    }
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE email = ?");
    s.BindAll(*normal);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadUser(s);
}

std::vector<UserRecord> UserStore::List() {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(std::string("SELECT ") + kUserColumns + " FROM users ORDER BY id");
    std::vector<UserRecord> out;
    while (s.Step()) {
        out.push_back(ReadUser(s));
    }
    return out;
}

// Normalises the contacts before taking the lock, then checks for duplicates and inserts in one
// transaction. Invalid contacts give an empty result just as taken ones do. If either phone field
// is filled, the pair must be valid together; with no contact at all, the user is still created.
// The staff column keeps its default of 0.
std::optional<std::int64_t> UserStore::Create(const NewUser& user, std::string_view registeredAt) {
    std::string dial, national, phoneKey, email;
    if (!user.phoneNumber.empty() || !user.dialCode.empty()) {
        auto phone = NormalizePhone(user.dialCode, user.phoneNumber);
        if (!phone) {
            return std::nullopt;
        }
        dial = phone->first;
        national = phone->second;
        phoneKey = dial + national;
    }
    if (!user.email.empty()) {
        auto normal = NormalizeEmail(user.email);
        if (!normal) {
            return std::nullopt;
        }
        email = *normal;
    }
    // The lock is declared before the transaction and so is released after it: a rollback on an
    // early return still runs under the lock.
    auto lock = m_db.Lock();
    Transaction tx(m_db);
    // NULL never equals anything, so an absent contact matches no row here.
    auto check = m_db.Prepare("SELECT COUNT(*) FROM users WHERE phone_key = ? OR email = ?");
    BindTextOrNull(check, 1, phoneKey);
    BindTextOrNull(check, 2, email);
    // COUNT(*) yields one row even when nothing matches, so the result of Step() needs no test.
    check.Step();
    if (check.Int(0) != 0) {
        return std::nullopt;
    }
    auto s = m_db.Prepare(
        "INSERT INTO users (name, dial_code, phone_number, phone_key, email, gender, age, push_token, "
        "platform, "
        "registered_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, user.name).Bind(2, dial).Bind(3, national);
    BindTextOrNull(s, 4, phoneKey);
    BindTextOrNull(s, 5, email);
    s.Bind(6, user.gender)
        .Bind(7, user.age)
        .Bind(8, user.pushToken)
        .Bind(9, user.platform)
        .Bind(10, registeredAt);
    s.Run();
    // Read while the lock is still held, so the id is that of the row just inserted.
    std::int64_t id = m_db.LastInsertId();
    tx.Commit();
    return id;
}

// Inserts the account, or on an existing id overwrites name and e-mail and marks it as staff;
// registered_at keeps its first value. An invalid e-mail is stored as NULL, also replacing an
// earlier address. The conflict clause covers the id alone, so an e-mail held by another user
// makes Run() throw DatabaseError.
void UserStore::UpsertStaff(std::int64_t id, std::string_view name, std::string_view email,
                            std::string_view registeredAt) {
    auto normal = NormalizeEmail(email);
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(
        "INSERT INTO users (id, name, email, staff, registered_at) VALUES (?, ?, ?, 1, ?) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, email = excluded.email, staff = 1");
    s.Bind(1, id).Bind(2, name);
    if (normal) {
        s.Bind(3, *normal);
    } else {
        s.Bind(3, nullptr);
    }
    s.Bind(4, registeredAt);
    s.Run();
}

// Replaces both texts, so a caller changing one must pass the current value of the other. An
// unknown id changes no row and raises no error.
void UserStore::SetCharacterData(std::int64_t id, std::string_view male, std::string_view female) {
    auto lock = m_db.Lock();
    m_db.Prepare("UPDATE users SET male_character = ?, female_character = ? WHERE id = ?")
        .BindAll(male, female, id)
        .Run();
}

void UserStore::SetPicture(std::int64_t id, std::string_view pictureId) {
    auto lock = m_db.Lock();
    m_db.Prepare("UPDATE users SET picture_id = ? WHERE id = ?").BindAll(pictureId, id).Run();
}

void UserStore::SetPushToken(std::int64_t id, std::string_view pushToken) {
    auto lock = m_db.Lock();
    m_db.Prepare("UPDATE users SET push_token = ? WHERE id = ?").BindAll(pushToken, id).Run();
}

// The kind is stored as 1 for User and 0 for Service, and ResolveToken maps it back; the two must
// stay in step. The caller receives the sole clear copy of the token.
std::string UserStore::IssueToken(TokenKind kind, std::int64_t userId, std::int64_t expiresAt) {
    std::string token = RandomToken();
    auto lock = m_db.Lock();
    m_db.Prepare("INSERT INTO access_tokens (token_hash, kind, user_id, expires_at) VALUES (?, ?, ?, ?)")
        .BindAll(Sha256Hex(token), kind == TokenKind::User ? 1 : 0, userId, expiresAt)
        .Run();
    return token;
}

// Cleans up old rows first, then looks the token up by its hash. A token with expiresAt 1000000 is
// reported as expired from now = 1000000 on; at now = 1086400 its row is deleted, and it counts as
// unknown. Callers must therefore test `expired` and not just whether a result came back.
std::optional<TokenInfo> UserStore::ResolveToken(std::string_view token, std::int64_t now) {
    if (token.empty()) {
        return std::nullopt;
    }
    auto lock = m_db.Lock();
    // Rows long past their expiry are useless; dropping them here keeps the table small without a timer.
    // Recently expired ones stay so that a caller can be told its token expired rather than is unknown.
    m_db.Prepare("DELETE FROM access_tokens WHERE expires_at <= ?").BindAll(now - 86400).Run();
    auto s = m_db.Prepare("SELECT kind, user_id, expires_at FROM access_tokens WHERE token_hash = ?");
    s.BindAll(Sha256Hex(token));
    if (!s.Step()) {
        return std::nullopt;
    }
    TokenInfo info;
    info.kind = s.Int(0) == 1 ? TokenKind::User : TokenKind::Service;
    info.userId = s.Int(1);
    info.expiresAt = s.Int(2);
    info.expired = info.expiresAt <= now;
    return info;
}

// Deletes the row outright, so a later ResolveToken reports the token as unknown, not as expired.
void UserStore::RevokeToken(std::string_view token) {
    auto lock = m_db.Lock();
    m_db.Prepare("DELETE FROM access_tokens WHERE token_hash = ?").BindAll(Sha256Hex(token)).Run();
}

}  // namespace Expo::Services

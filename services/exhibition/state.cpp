/*
 * Stores the backend's changing data in SQLite tables, with each public method holding the
 * database lock while it works. A one-time password starts as a pending row plus an outbox message
 * written by IssueOtp. ValidateOtp turns a login row to used and a registration row to validated,
 * and ConsumeRegistration then turns the latter to used. These steps share OpenTicket, which finds
 * the row by the token's hash, and TryCode, which checks the code and counts wrong tries. Some
 * methods call others while already holding the lock or a transaction, so both must allow nesting
 * on one thread.
 */
#include "exhibition/state.h"

#include "common/secrets.h"

namespace Expo::Services::Exhibition {
namespace {

// Runs at every start, so each statement must be harmless when repeated. A column added here does
// not reach a table that already exists. The state of an otps row is pending, validated, used,
// replaced or exhausted; expiry is no state but a comparison with expires_at at the time of use.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS otps (
    token_hash TEXT PRIMARY KEY,
    purpose INTEGER NOT NULL,
    contact_key TEXT NOT NULL,
    medium TEXT NOT NULL,
    dial_code TEXT NOT NULL,
    number TEXT NOT NULL,
    email TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    user_id INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    resends INTEGER NOT NULL DEFAULT 0,
    state TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS otps_contact ON otps(contact_key, purpose);
CREATE TABLE IF NOT EXISTS otp_outbox (
    id INTEGER PRIMARY KEY,
    contact_key TEXT NOT NULL,
    medium TEXT NOT NULL,
    purpose TEXT NOT NULL,
    code TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS otp_outbox_contact ON otp_outbox(contact_key);
CREATE TABLE IF NOT EXISTS reminders (
    user_id INTEGER NOT NULL,
    event_slug TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (user_id, event_slug)
);
CREATE TABLE IF NOT EXISTS counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS analytics (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    event_name TEXT NOT NULL,
    body TEXT NOT NULL,
    received_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS contact_shares (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    exhibitor_slug TEXT NOT NULL,
    shared_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS pictures (
    id TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL,
    content_type TEXT NOT NULL,
    bytes BLOB NOT NULL,
    created_at INTEGER NOT NULL
);
)sql";

// These numbers are stored in otps and mapped back by LoadRow, so changing them would make
// existing rows change purpose.
int PurposeCode(OtpPurpose p) {
    return p == OtpPurpose::Login ? 0 : 1;
}
const char* PurposeName(OtpPurpose p) {
    return p == OtpPurpose::Login ? "login" : "registration";
}

// The code is hashed with its token, so equal codes of two tickets never share a hash.
std::string CodeHash(std::string_view token, std::string_view code) {
    return Sha256Hex(std::string(token) + ":" + std::string(code));
}

// A snapshot of one otps row. It does not follow later updates, so callers keep the lock from
// loading it until they have written their change.
struct Row {
    OtpPurpose purpose;
    Contact contact;
    std::string codeHash, state;
    std::int64_t userId, expiresAt, attempts, resends;
};

std::optional<Row> LoadRow(Database& db, std::string_view token) {
    auto s = db.Prepare(
        "SELECT purpose, contact_key, medium, dial_code, number, email, code_hash, user_id, expires_at, "
        "attempts, "
        "resends, state FROM otps WHERE token_hash = ?");
    s.BindAll(Sha256Hex(token));
    if (!s.Step()) {
        return std::nullopt;
    }
    Row r;
    r.purpose = s.Int(0) == 0 ? OtpPurpose::Login : OtpPurpose::Registration;
    // Columns are read by position: 1 to 5 must stay in the order of Contact's members, and a
    // column added to the SELECT shifts the ones after it.
    r.contact = Contact{s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)};
    r.codeHash = s.Text(6);
    r.userId = s.Int(7);
    r.expiresAt = s.Int(8);
    r.attempts = s.Int(9);
    r.resends = s.Int(10);
    r.state = s.Text(11);
    return r;
}

// Sets the state whatever it was before; callers check the old state first, under the same lock.
void SetState(Database& db, std::string_view token, std::string_view state) {
    db.Prepare("UPDATE otps SET state = ? WHERE token_hash = ?").BindAll(state, Sha256Hex(token)).Run();
}

// The ticket behind a token, when it was issued for `purpose`. Otherwise none, and `r` says why:
// an unknown token leaves the outcome Unknown; a known one fills in the ticket either way.
std::optional<Row> OpenTicket(Database& db, std::string_view token, OtpPurpose purpose, OtpResult& r) {
    auto row = LoadRow(db, token);
    if (!row) {
        return std::nullopt;
    }
    r.ticket = OtpTicket{std::string(token), row->contact, row->expiresAt, row->userId};
    if (row->purpose != purpose) {
        r.outcome = OtpOutcome::WrongPurpose;
        return std::nullopt;
    }
    // The outcome is still Unknown here even though the ticket is good; the caller sets the final
    // one.
    return row;
}

// Tries a code on a ticket that must still be in `liveState` and unexpired; true when it matches.
// A wrong code costs an attempt (one statement, so no transaction of its own): the ticket stays in
// `liveState` until the last one is spent.
bool TryCode(Database& db, const Row& row, std::string_view liveState, std::string_view token,
             std::string_view code, std::int64_t now, int maxAttempts, OtpResult& r) {
    // Comes before the general state test, which would otherwise report an exhausted ticket as
    // Used.
    if (row.state == "exhausted") {
        r.outcome = OtpOutcome::Exhausted;
        return false;
    }
    // Used also covers a ticket that was replaced by a newer one.
    if (row.state != liveState) {
        r.outcome = OtpOutcome::Used;
        return false;
    }
    // The expiry second itself is too late: a code issued at 1000 with a lifetime of 300 works up
    // to 1299.
    if (now >= row.expiresAt) {
        r.outcome = OtpOutcome::Expired;
        return false;
    }
    // The comparison takes the same time wherever the hashes differ, so response times do not tell
    // how close a guess came.
    if (ConstantTimeEquals(CodeHash(token, code), row.codeHash)) {
        return true;
    }
    std::int64_t attempts = row.attempts + 1;
    // With a limit of 5, the fourth wrong code leaves one attempt and the state unchanged. The
    // fifth stores "exhausted" but still answers WrongCode with 0 left; only the try after that
    // answers Exhausted.
    bool exhausted = attempts >= maxAttempts;
    db.Prepare("UPDATE otps SET attempts = ?, state = ? WHERE token_hash = ?")
        .BindAll(attempts, exhausted ? std::string_view("exhausted") : liveState, Sha256Hex(token))
        .Run();
    r.outcome = OtpOutcome::WrongCode;
    r.attemptsLeft = static_cast<int>(maxAttempts - attempts);
    return false;
}

// Binds "WHERE ? IS NULL OR user_id = ?": no user selects every row.
void BindUserFilter(Statement& s, std::optional<std::int64_t> userId) {
    // A present id of 0 is still a filter; only an absent id selects everyone.
    if (userId) {
        s.BindAll(*userId, *userId);
    } else {
        s.Bind(1, nullptr).Bind(2, nullptr);
    }
}

}  // namespace

// Keeps a reference to the database, which must outlive this object, and a copy of the rules.
ExhibitionState::ExhibitionState(Database& db, OtpRules rules) : m_db(db), m_rules(rules) {
    auto lock = m_db.Lock();
    m_db.ExecuteScript(kSchema);
    // Nobody is live in a world that has just started; stale counts from a previous run would
    // keep visitors out of shared rooms.
    m_db.ExecuteScript(
        "INSERT INTO counters (name, value) VALUES ('live', 0) "
        "ON CONFLICT(name) DO UPDATE SET value = 0;");
}

// Retires older tickets, stores the new one and queues its message in one transaction, so a stored
// ticket always has its message. The returned ticket is the only place the raw token appears, as
// the table gets its hash; the code is not returned at all.
OtpTicket ExhibitionState::IssueOtp(OtpPurpose purpose, const Contact& contact, std::int64_t userId,
                                    std::int64_t now) {
    OtpTicket t{RandomToken(), contact, now + m_rules.ttlSeconds, userId};
    std::string code = RandomDigits(6);
    auto lock = m_db.Lock();
    Transaction tx(m_db);
    // Validated tickets are retired too, so a new registration code also ends a sign-up whose form
    // is still open. Used and exhausted rows keep their state.
    m_db.Prepare(
            "UPDATE otps SET state = 'replaced' WHERE contact_key = ? AND purpose = ? AND "
            "state IN ('pending', 'validated')")
        .BindAll(contact.key, PurposeCode(purpose))
        .Run();
    m_db.Prepare(
            "INSERT INTO otps (token_hash, purpose, contact_key, medium, dial_code, number, email, "
            "code_hash, "
            "user_id, expires_at, state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending')")
        .BindAll(Sha256Hex(t.token), PurposeCode(purpose), contact.key, contact.medium, contact.dialCode,
                 contact.number, contact.email, CodeHash(t.token, code), userId, t.expiresAt)
        .Run();
    m_db.Prepare(
            "INSERT INTO otp_outbox (contact_key, medium, purpose, code, sent_at, expires_at) "
            "VALUES (?, ?, ?, ?, ?, ?)")
        .BindAll(contact.key, contact.medium, PurposeName(purpose), code, now, t.expiresAt)
        .Run();
    tx.Commit();
    return t;
}

// Contact and user come from the old row, so the client needs nothing but its token. All refusals
// return before anything is written.
OtpResult ExhibitionState::ResendOtp(std::string_view token, std::int64_t now) {
    auto lock = m_db.Lock();
    OtpResult r;
    auto row = OpenTicket(m_db, token, OtpPurpose::Registration, r);
    if (!row) {
        return r;
    }
    // A code that was used or already replaced cannot be resent; an expired or exhausted one can.
    if (row->state != "pending" && row->state != "exhausted") {
        r.outcome = OtpOutcome::Used;
        return r;
    }
    // The count travels from ticket to ticket. With a limit of 5, a ticket at 4 can be resent and
    // its successor stands at 5, which is refused.
    if (row->resends >= m_rules.maxResends) {
        r.outcome = OtpOutcome::NoResendsLeft;
        return r;
    }
    // Encloses the transaction inside IssueOtp, so the new ticket, the end of the old one and the
    // carried count belong together.
    Transaction tx(m_db);
    OtpTicket fresh = IssueOtp(OtpPurpose::Registration, row->contact, row->userId, now);
    // IssueOtp has already replaced a pending ticket but skips exhausted ones. Without this line
    // an exhausted token could be resent again and again with its old count.
    SetState(m_db, token, "replaced");
    // The new row starts with 0 resends, so the count has to be carried over or the limit would
    // never be reached.
    m_db.Prepare("UPDATE otps SET resends = ? WHERE token_hash = ?")
        .BindAll(row->resends + 1, Sha256Hex(fresh.token))
        .Run();
    tx.Commit();
    r.outcome = OtpOutcome::Ok;
    // Until here the result held the old ticket from OpenTicket.
    r.ticket = fresh;
    return r;
}

OtpResult ExhibitionState::ValidateOtp(OtpPurpose purpose, std::string_view token, std::string_view code,
                                       std::int64_t now) {
    auto lock = m_db.Lock();
    OtpResult r;
    auto row = OpenTicket(m_db, token, purpose, r);
    if (!row) {
        return r;
    }
    // Runs before the transaction opens, so the attempt that a wrong code costs is stored even
    // though this path returns without a commit.
    if (!TryCode(m_db, *row, "pending", token, code, now, m_rules.maxAttempts, r)) {
        return r;
    }
    Transaction tx(m_db);
    if (purpose == OtpPurpose::Login) {
        SetState(m_db, token, "used");
    } else {
        // The form window starts at validation instead of extending the old expiry: validated at
        // 1200 with a window of 900, the ticket lasts until 2100. Attempts are not reset, so with
        // a limit of 5 and two wrong codes so far, three remain for the submission.
        r.ticket.expiresAt = now + m_rules.registrationTtlSeconds;
        m_db.Prepare("UPDATE otps SET state = 'validated', expires_at = ? WHERE token_hash = ?")
            .BindAll(r.ticket.expiresAt, Sha256Hex(token))
            .Run();
    }
    tx.Commit();
    r.outcome = OtpOutcome::Ok;
    return r;
}

// Checking and using up happen under one lock, so of two submissions with the same token only the
// first succeeds and the second gets Used.
OtpResult ExhibitionState::ConsumeRegistration(std::string_view token, std::string_view code,
                                               std::int64_t now) {
    auto lock = m_db.Lock();
    OtpResult r;
    auto row = OpenTicket(m_db, token, OtpPurpose::Registration, r);
    if (!row) {
        return r;
    }
    // Has to be caught here, because TryCode expects "validated" and would call a pending ticket
    // Used.
    if (row->state == "pending") {
        r.outcome = OtpOutcome::NotValidated;
        return r;
    }
    if (!TryCode(m_db, *row, "validated", token, code, now, m_rules.maxAttempts, r)) {
        return r;
    }
    Transaction tx(m_db);
    SetState(m_db, token, "used");
    tx.Commit();
    r.outcome = OtpOutcome::Ok;
    return r;
}

// Messages stay listed after their code has expired or been replaced, so the code to try is the
// last one for its purpose.
std::vector<OutboxMessage> ExhibitionState::Outbox(std::string_view contactKey) {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(
        "SELECT contact_key, medium, purpose, code, sent_at, expires_at FROM otp_outbox WHERE contact_key = "
        "? "
        "ORDER BY id");
    s.BindAll(contactKey);
    std::vector<OutboxMessage> out;
    while (s.Step()) {
        out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5)});
    }
    return out;
}

std::vector<std::string> ExhibitionState::Reminders(std::int64_t userId) {
    auto lock = m_db.Lock();
    // Ordered by seq because reminders added in one call share the same created_at.
    auto s = m_db.Prepare("SELECT event_slug FROM reminders WHERE user_id = ? ORDER BY seq");
    s.BindAll(userId);
    std::vector<std::string> out;
    while (s.Step()) {
        out.push_back(s.Text(0));
    }
    return out;
}

std::int64_t ExhibitionState::ReminderSince(std::int64_t userId, std::string_view slug) {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare("SELECT created_at FROM reminders WHERE user_id = ? AND event_slug = ?");
    s.BindAll(userId, slug);
    // 0 means there is no such reminder.
    return s.Step() ? s.Int(0) : 0;
}

void ExhibitionState::AddReminders(std::int64_t userId, const std::vector<std::string>& slugs,
                                   std::int64_t now) {
    auto lock = m_db.Lock();
    Transaction tx(m_db);
    for (const auto& slug : slugs) {
        // The sequence runs across all users and is worked out anew for each insert: with 7 as the
        // highest, two new slugs get 8 and 9. A slug the user already has is skipped and keeps its
        // first time and place, so repeating a call changes nothing.
        m_db.Prepare(
                "INSERT INTO reminders (user_id, event_slug, created_at, seq) VALUES (?, ?, ?, "
                "(SELECT COALESCE(MAX(seq), 0) + 1 FROM reminders)) ON CONFLICT DO NOTHING")
            .BindAll(userId, slug, now)
            .Run();
    }
    tx.Commit();
}

std::int64_t ExhibitionState::LiveCount() {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare("SELECT value FROM counters WHERE name = 'live'");
    return s.Step() ? s.Int(0) : 0;
}

// The lock spans the update and the read, so the result is the count this change produced, not one
// altered by another thread in between.
std::int64_t ExhibitionState::ChangeLiveCount(int delta) {
    auto lock = m_db.Lock();
    // With two arguments, MAX is SQLite's plain function, not the aggregate: a count of 0 with
    // delta -1 stays 0.
    m_db.Prepare("UPDATE counters SET value = MAX(0, value + ?) WHERE name = 'live'").BindAll(delta).Run();
    return LiveCount();
}

// The body is stored as given, without being parsed.
void ExhibitionState::AddAnalytics(std::int64_t userId, std::string_view eventName, std::string_view body,
                                   std::int64_t now) {
    auto lock = m_db.Lock();
    m_db.Prepare("INSERT INTO analytics (user_id, event_name, body, received_at) VALUES (?, ?, ?, ?)")
        .BindAll(userId, eventName, body, now)
        .Run();
}

std::vector<AnalyticsRecord> ExhibitionState::Analytics(std::optional<std::int64_t> userId) {
    auto lock = m_db.Lock();
    // Ordered by id, the order of insertion, so records with equal times keep their sequence.
    auto s = m_db.Prepare(
        "SELECT user_id, event_name, body, received_at FROM analytics WHERE ? IS NULL OR user_id = ? ORDER "
        "BY id");
    BindUserFilter(s, userId);
    std::vector<AnalyticsRecord> out;
    while (s.Step()) {
        out.push_back({s.Int(0), s.Text(1), s.Text(2), s.Int(3)});
    }
    return out;
}

// Nothing makes a pair unique, so sharing with the same exhibitor twice gives two records.
void ExhibitionState::AddContactShare(std::int64_t userId, std::string_view exhibitor, std::int64_t now) {
    auto lock = m_db.Lock();
    m_db.Prepare("INSERT INTO contact_shares (user_id, exhibitor_slug, shared_at) VALUES (?, ?, ?)")
        .BindAll(userId, exhibitor, now)
        .Run();
}

std::vector<ContactShare> ExhibitionState::ContactShares(std::optional<std::int64_t> userId) {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare(
        "SELECT user_id, exhibitor_slug, shared_at FROM contact_shares WHERE ? IS NULL OR user_id = ? ORDER "
        "BY id");
    BindUserFilter(s, userId);
    std::vector<ContactShare> out;
    while (s.Step()) {
        out.push_back({s.Int(0), s.Text(1), s.Int(2)});
    }
    return out;
}

// Each call adds a row under a new id, so the user's earlier pictures stay available under theirs.
std::string ExhibitionState::StorePicture(std::int64_t userId, std::string_view contentType,
                                          std::string_view bytes, std::int64_t now) {
    std::string id = RandomToken(12);
    auto lock = m_db.Lock();
    m_db.Prepare("INSERT INTO pictures (id, user_id, content_type, bytes, created_at) VALUES (?, ?, ?, ?, ?)")
        .BindAll(id, userId, contentType, BlobView{bytes}, now)
        .Run();
    return id;
}

std::optional<Picture> ExhibitionState::FindPicture(std::string_view id) {
    auto lock = m_db.Lock();
    auto s = m_db.Prepare("SELECT content_type, bytes FROM pictures WHERE id = ?");
    s.BindAll(id);
    // An unknown id gives no value, which differs from a stored picture whose bytes are empty.
    if (!s.Step()) {
        return std::nullopt;
    }
    return Picture{s.Text(0), s.Blob(1)};
}

}  // namespace Expo::Services::Exhibition

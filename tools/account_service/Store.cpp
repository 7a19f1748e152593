/*
 * Keeps users, balances, their ledger, payouts, push messages and analytics events in one SQLite
 * database. The public methods take mutex_, fetch a cached statement through Prepared and hold it
 * in a Use, which resets it at the end of the scope. Methods that write also open a Transaction,
 * so an early return or an exception before Commit undoes their changes. A file database gets a
 * second thread with a connection of its own, which moves the write-ahead log into the main file,
 * so commits do not have to. The destructor ends that thread before it finalizes the statements
 * and closes the connection.
 */
#include "tools/account_service/Store.h"

#include <sqlite3.h>

#include <chrono>

#include "tools/account_service/Protocol.h"

namespace account {

// One prepared statement, reset after every use so it can be bound again.
class Store::Statement {
public:
    // If this throws, the destructor does not run, but nothing is lost: SQLite leaves the handle
    // null when preparing fails.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("prepare failed: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before Step. The
    // length is passed because a view need not be terminated. Parameters count from 1, while the
    // columns of Int and Text count from 0.
    Statement& Bind(int index, std::string_view text) {
        Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        // Anything but a row or the end is an error, including a lock that outlasted the busy
        // timeout.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("step failed: ") + sqlite3_errmsg(db_));
    }
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        // A NULL column becomes an empty string. The byte count is used so that text with an
        // embedded zero byte is read whole.
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : "";
    }
    // sqlite3_reset repeats the error of the last step, which Step has already thrown, so its
    // result is not used. It keeps the bound values, and so they are cleared separately.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("bind failed: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Resets a statement when the scope ends, however it ends.
template <class S>
class Use {
public:
    explicit Use(S& statement) : s_(statement) {}
    // Needed after a read as well: a SELECT left on a row keeps its read open, and SQLite refuses
    // to bind a statement that has been stepped and not reset.
    ~Use() { s_.Reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    S* operator->() { return &s_; }

private:
    S& s_;
};

// Commits when told to, rolls back otherwise.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
    // where a transaction that has already read can fail because another connection wrote in
    // between.
    explicit Transaction(sqlite3* db) : db_(db) { Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is dropped because a destructor must not throw. The early returns in the
        // methods below count on this rollback.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec("COMMIT");
        // Set only after COMMIT has succeeded. If it throws, done_ stays false and the destructor
        // rolls back.
        done_ = true;
    }

private:
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string msg = error ? error : "unknown";
            sqlite3_free(error);
            throw StoreError(std::string(sql) + " failed: " + msg);
        }
    }
    sqlite3* db_;
    bool done_ = false;
};

// Runs at each opening. IF NOT EXISTS leaves existing tables as they are, so a column added here
// does not appear in an old database by itself. A NULL invited_by means that no code has been used
// yet. The CHECK on amount backs up the balance tests in the code.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  created_at INTEGER NOT NULL,
  last_login INTEGER,
  version TEXT NOT NULL,
  blocked INTEGER NOT NULL DEFAULT 0,
  invite_code TEXT NOT NULL UNIQUE,
  invited_by TEXT
);
CREATE TABLE IF NOT EXISTS balances (
  user_id TEXT NOT NULL,
  data_key TEXT NOT NULL,
  amount INTEGER NOT NULL CHECK (amount >= 0),
  PRIMARY KEY (user_id, data_key)
);
CREATE TABLE IF NOT EXISTS ledger (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL,
  data_key TEXT NOT NULL,
  delta INTEGER NOT NULL,
  balance INTEGER NOT NULL,
  source TEXT NOT NULL,
  kind TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_user ON ledger (user_id, id);
CREATE TABLE IF NOT EXISTS payouts (
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL,
  data_key TEXT NOT NULL,
  amount INTEGER NOT NULL,
  account TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending',
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_messages (
  id INTEGER PRIMARY KEY,
  sender TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS analytics_events (
  id TEXT PRIMARY KEY,
  session TEXT NOT NULL,
  name TEXT NOT NULL,
  time TEXT NOT NULL,
  event TEXT NOT NULL,
  received_at INTEGER NOT NULL
);
)sql";

// Relies on the column order id, blocked, invited_by, invite_code. The SELECTs in FindUser and
// Login must both keep it.
UserRecord ReadUser(auto& s) {
    return UserRecord{s->Text(0), s->Int(1) != 0, !s->Text(2).empty(), s->Text(3)};
}

}  // namespace

Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It holds the message and still
        // has to be closed; closing null does nothing.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw StoreError("cannot open " + path + ": " + msg);
    }
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    try {
        Exec("PRAGMA journal_mode=WAL");
        // WAL with NORMAL stays consistent after a crash; only the last commits may be lost
        // on a power cut.
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        Exec(kSchema);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
    // A second connection to ":memory:" would open a separate, empty database, so there is nothing
    // for a checkpoint thread to work on.
    if (path != ":memory:" && !path.empty()) {
        // Turns off the checkpoint that SQLite would otherwise run inside a commit; CheckpointLoop
        // takes over that work.
        Exec("PRAGMA wal_autocheckpoint=0");
        checkpointer_ = std::thread([this, path] { CheckpointLoop(path); });
    }
}

Store::~Store() {
    {
        std::lock_guard lock(checkpointMutex_);
        // Set under the mutex, so the change cannot fall between the loop's test of stopping_ and
        // its wait, where the wake-up would be lost.
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
    // Statements go before the connection: sqlite3_close refuses to close while prepared
    // statements remain.
    statements_.clear();
    sqlite3_close(db_);
}

// Takes the path by value, because the thread outlives the constructor's argument.
void Store::CheckpointLoop(std::string path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        // A wake-up without cause does no harm: it brings one checkpoint forward, and the loop
        // tests stopping_ again.
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(500));
        // Released during the checkpoint, so the destructor can set stopping_ without waiting for
        // disk work.
        lock.unlock();
        // PASSIVE copies what no reader holds and never blocks the writer.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    // The last pass also cuts the log file to zero length if no other connection is in the way.
    // The store's own connection is still open here, as the destructor joins this thread first.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
}

// Unlike a prepared statement, sqlite3_exec runs all the statements in a string, which kSchema
// needs. The error text belongs to SQLite, so it is copied before it is freed.
void Store::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string msg = error ? error : "unknown";
        sqlite3_free(error);
        throw StoreError("schema failed: " + msg);
    }
}

// Prepares a statement on first use and returns the same one afterwards. The caller must hold
// mutex_ and must not have two uses of the same text open at once, since they would share bindings
// and position. If preparing throws, the slot stays empty and the next call tries again.
Store::Statement& Store::Prepared(const char* sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<Statement>(db_, sql);
    return *slot;
}

std::string Store::NewInviteCode() {
    // Ten decimal digits from random bytes; a clash is tried again.
    for (;;) {
        std::string hex = RandomHex(8);
        std::uint64_t n = std::stoull(hex, nullptr, 16);
        // The remainder lies between 0 and 8,999,999,999, so the sum always has ten digits and no
        // leading zero. For n = 9,000,000,005 the remainder is 5 and the code is 1000000005.
        std::string code = std::to_string(1'000'000'000ULL + n % 9'000'000'000ULL);
        // Runs under the caller's lock and transaction, so a code found free here is still free
        // when Register inserts it.
        Use s(Prepared("SELECT 1 FROM users WHERE invite_code = ?1"));
        s->Bind(1, code);
        if (!s->Step()) return code;
    }
}

UserRecord Store::Register(std::string_view version, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    UserRecord user{RandomHex(16), false, false, NewInviteCode()};
    {
        // The inner block ends the use of the statement before the commit. last_login is not set
        // here and stays NULL until the first Login.
        Use s(Prepared("INSERT INTO users (id, created_at, version, invite_code) VALUES (?1, ?2, ?3, ?4)"));
        s->Bind(1, user.id).Bind(2, now).Bind(3, version).Bind(4, user.inviteCode).Run();
    }
    tx.Commit();
    return user;
}

std::optional<UserRecord> Store::FindUser(std::string_view id) {
    std::lock_guard lock(mutex_);
    Use s(Prepared("SELECT id, blocked, COALESCE(invited_by, ''), invite_code FROM users WHERE id = ?1"));
    s->Bind(1, id);
    if (!s->Step()) return std::nullopt;
    return ReadUser(s);
}

std::optional<UserRecord> Store::Login(std::string_view id, std::string_view version, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    std::optional<UserRecord> user;
    {
        Use s(Prepared("SELECT id, blocked, COALESCE(invited_by, ''), invite_code FROM users WHERE id = ?1"));
        s->Bind(1, id);
        if (!s->Step()) return std::nullopt;
        // Read before the update below, which changes none of the fields in the record, so the
        // result is still right after it.
        user = ReadUser(s);
    }
    {
        Use s(Prepared("UPDATE users SET last_login = ?2, version = ?3 WHERE id = ?1"));
        s->Bind(1, id).Bind(2, now).Bind(3, version).Run();
    }
    tx.Commit();
    return user;
}

bool Store::SetBlocked(std::string_view id, bool blocked) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    {
        Use s(Prepared("UPDATE users SET blocked = ?2 WHERE id = ?1"));
        s->Bind(1, id).Bind(2, std::int64_t{blocked ? 1 : 0}).Run();
    }
    // Must be read before another write changes the count. SQLite counts matched rows even if the
    // value stays the same, so blocking a blocked user still reports that the user was found.
    bool found = sqlite3_changes(db_) > 0;
    tx.Commit();
    return found;
}

Store::Change Store::ChangeBalance(std::string_view userId, std::string_view dataKey, std::int64_t delta,
                                   std::string_view source, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    {
        Use s(Prepared("SELECT 1 FROM users WHERE id = ?1"));
        s->Bind(1, userId);
        if (!s->Step()) return {Outcome::UnknownUser, 0};
    }
    // A key without a row counts as zero, so the first increase creates the row.
    std::int64_t balance = 0;
    {
        Use s(Prepared("SELECT amount FROM balances WHERE user_id = ?1 AND data_key = ?2"));
        s->Bind(1, userId).Bind(2, dataKey);
        if (s->Step()) balance = s->Int(0);
    }
    // A balance of 3 with a delta of -5 is refused, and the unchanged 3 is returned. Reading first
    // and writing later is sound here because the transaction already holds the write lock.
    if (balance + delta < 0) return {Outcome::Insufficient, balance};
    balance += delta;
    {
        Use s(Prepared("INSERT INTO balances (user_id, data_key, amount) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (user_id, data_key) DO UPDATE SET amount = excluded.amount"));
        s->Bind(1, userId).Bind(2, dataKey).Bind(3, balance).Run();
    }
    {
        // Written in the same transaction as the balance, so the newest ledger row of a user and
        // key shows the stored amount.
        Use s(Prepared("INSERT INTO ledger (user_id, data_key, delta, balance, source, kind, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, 'change', ?6)"));
        s->Bind(1, userId).Bind(2, dataKey).Bind(3, delta).Bind(4, balance).Bind(5, source).Bind(6, now).Run();
    }
    tx.Commit();
    return {Outcome::Ok, balance};
}

std::int64_t Store::Balance(std::string_view userId, std::string_view dataKey) {
    std::lock_guard lock(mutex_);
    Use s(Prepared("SELECT amount FROM balances WHERE user_id = ?1 AND data_key = ?2"));
    s->Bind(1, userId).Bind(2, dataKey);
    return s->Step() ? s->Int(0) : 0;
}

Store::Change Store::Exchange(std::string_view userId, std::string_view dataKey, std::int64_t amount,
                              std::string_view account, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    {
        Use s(Prepared("SELECT blocked FROM users WHERE id = ?1"));
        s->Bind(1, userId);
        if (!s->Step()) return {Outcome::UnknownUser, 0};
        if (s->Int(0) != 0) return {Outcome::Blocked, 0};
    }
    // The balance test and the deduction are one statement, so no interleaving can
    // spend the same gems twice.
    {
        Use s(Prepared("UPDATE balances SET amount = amount - ?3 "
                       "WHERE user_id = ?1 AND data_key = ?2 AND amount >= ?3"));
        s->Bind(1, userId).Bind(2, dataKey).Bind(3, amount).Run();
    }
    std::int64_t balance = 0;
    // The primary key allows one matching row at most, so the count is 1 when the amount was
    // covered and 0 when it was not or when there is no row. It has to be read before the inserts
    // below replace it.
    bool deducted = sqlite3_changes(db_) == 1;
    {
        Use s(Prepared("SELECT amount FROM balances WHERE user_id = ?1 AND data_key = ?2"));
        s->Bind(1, userId).Bind(2, dataKey);
        if (s->Step()) balance = s->Int(0);
    }
    // The balance read above is then the untouched one, which the page shows along with the
    // refusal.
    if (!deducted) return {Outcome::Insufficient, balance};
    {
        Use s(Prepared("INSERT INTO ledger (user_id, data_key, delta, balance, source, kind, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, 'payout', 'exchange', ?5)"));
        s->Bind(1, userId).Bind(2, dataKey).Bind(3, -amount).Bind(4, balance).Bind(5, now).Run();
    }
    {
        // The status is left to the schema's default, 'pending'. The deduction, the ledger row and
        // this request are committed together, so none of them exists without the others.
        Use s(Prepared("INSERT INTO payouts (user_id, data_key, amount, account, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)"));
        s->Bind(1, userId).Bind(2, dataKey).Bind(3, amount).Bind(4, account).Bind(5, now).Run();
    }
    tx.Commit();
    return {Outcome::Ok, balance};
}

Store::InviteOutcome Store::UseInviteCode(std::string_view userId, std::string_view code, std::int64_t now) {
    (void)now;
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    std::string ownCode;
    {
        Use s(Prepared("SELECT invite_code, invited_by FROM users WHERE id = ?1"));
        s->Bind(1, userId);
        if (!s->Step()) return InviteOutcome::UnknownUser;
        // Tested before the code itself, so a user who has already used a code gets this outcome
        // whatever is entered now.
        if (!s->Text(1).empty()) return InviteOutcome::AlreadyFilled;
        ownCode = s->Text(0);
    }
    if (code == ownCode) return InviteOutcome::OwnCode;
    std::string friendId;
    {
        Use s(Prepared("SELECT id FROM users WHERE invite_code = ?1"));
        s->Bind(1, code);
        if (!s->Step()) return InviteOutcome::UnknownCode;
        // Copied out because the column text is no longer valid once the statement is reset.
        friendId = s->Text(0);
    }
    {
        Use s(Prepared("UPDATE users SET invited_by = ?2 WHERE id = ?1 AND invited_by IS NULL"));
        s->Bind(1, userId).Bind(2, friendId).Run();
    }
    tx.Commit();
    return InviteOutcome::Ok;
}

std::vector<LedgerEntry> Store::Ledger(std::string_view userId) {
    std::lock_guard lock(mutex_);
    std::vector<LedgerEntry> out;
    // Ids grow with each insert, so this order gives the entries as they were written.
    Use s(Prepared("SELECT data_key, delta, balance, source, kind FROM ledger WHERE user_id = ?1 ORDER BY id"));
    s->Bind(1, userId);
    while (s->Step()) out.push_back({s->Text(0), s->Int(1), s->Int(2), s->Text(3), s->Text(4)});
    return out;
}

std::vector<PayoutRecord> Store::Payouts(std::string_view userId) {
    std::lock_guard lock(mutex_);
    std::vector<PayoutRecord> out;
    Use s(Prepared("SELECT id, data_key, amount, account, status FROM payouts WHERE user_id = ?1 ORDER BY id"));
    s->Bind(1, userId);
    while (s->Step()) out.push_back({s->Int(0), s->Text(1), s->Int(2), s->Text(3), s->Text(4)});
    return out;
}

std::int64_t Store::AddPushMessage(std::string_view sender, std::string_view title, std::string_view body,
                                   std::int64_t now) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    {
        Use s(Prepared("INSERT INTO push_messages (sender, title, body, created_at) VALUES (?1, ?2, ?3, ?4)"));
        s->Bind(1, sender).Bind(2, title).Bind(3, body).Bind(4, now).Run();
    }
    // Belongs to the connection, not to the statement, so it has to be read while mutex_ still
    // keeps other inserts out.
    std::int64_t id = sqlite3_last_insert_rowid(db_);
    tx.Commit();
    return id;
}

std::vector<PushMessage> Store::PushMessagesAfter(std::int64_t id, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<PushMessage> out;
    Use s(Prepared("SELECT id, sender, title, body, created_at FROM push_messages WHERE id > ?1 "
                   "ORDER BY id LIMIT ?2"));
    s->Bind(1, id).Bind(2, std::int64_t{limit});
    while (s->Step()) out.push_back({s->Int(0), s->Text(1), s->Text(2), s->Text(3), s->Int(4)});
    return out;
}

std::size_t Store::AddAnalyticsEvents(const std::vector<AnalyticsRow>& rows, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // One transaction for the whole batch: it costs a single commit, and a failure in the middle
    // stores none of it.
    Transaction tx(db_);
    std::size_t added = 0;
    for (const auto& row : rows) {
        // A row whose id is already stored is skipped without an error, so a client can send a
        // batch again after a lost answer.
        Use s(Prepared("INSERT OR IGNORE INTO analytics_events (id, session, name, time, event, received_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        s->Bind(1, row.id).Bind(2, row.session).Bind(3, row.name).Bind(4, row.time).Bind(5, row.json).Bind(6, now);
        s->Run();
        // One for an inserted row and zero for a skipped one, so the sum counts the new events.
        added += static_cast<std::size_t>(sqlite3_changes(db_));
    }
    tx.Commit();
    return added;
}

std::int64_t Store::Count(Table table) {
    // Whole statements, because SQLite cannot bind a table name as a parameter. The order must
    // match the values of Table, which serve as the index.
    static const char* const kCounts[] = {
        "SELECT COUNT(*) FROM users",         "SELECT COUNT(*) FROM balances",
        "SELECT COUNT(*) FROM ledger",        "SELECT COUNT(*) FROM payouts",
        "SELECT COUNT(*) FROM push_messages", "SELECT COUNT(*) FROM analytics_events",
    };
    std::lock_guard lock(mutex_);
    Use s(Prepared(kCounts[static_cast<int>(table)]));
    return s->Step() ? s->Int(0) : 0;
}

}  // namespace account

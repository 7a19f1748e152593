#pragma once
// The service's records in SQLite: users (with the blocked flag and the invitation
// state), balances per data key with a ledger of every change, payout requests, push
// messages and collected analytics events. WAL journal, prepared statements only, one
// transaction per change. Amounts are whole micro-units, so sums stay exact.
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace account {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::int64_t kMicro = 1'000'000;

struct UserRecord {
    std::string id;
    bool blocked = false;
    bool filledInviteCode = false;
    std::string inviteCode;  // the user's own code, to give to friends
};

struct LedgerEntry {
    std::string dataKey;
    std::int64_t delta = 0;    // micro-units, signed
    std::int64_t balance = 0;  // after the change
    std::string source;
    std::string kind;  // "change" or "exchange"
};

struct PayoutRecord {
    std::int64_t id = 0;
    std::string dataKey;
    std::int64_t amount = 0;  // micro-units
    std::string account;
    std::string status;
};

struct PushMessage {
    std::int64_t id = 0;
    std::string sender;
    std::string title;
    std::string body;
    std::int64_t time = 0;
};

struct AnalyticsRow {
    std::string id;
    std::string session;
    std::string name;
    std::string time;
    std::string json;  // the event object as received
};

enum class Table { Users, Balances, Ledger, Payouts, PushMessages, AnalyticsEvents };

class Store {
public:
    // Opens (creating when absent) the database at path; ":memory:" is allowed.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // A new user with a fresh id and invitation code.
    UserRecord Register(std::string_view version, std::int64_t now);
    std::optional<UserRecord> FindUser(std::string_view id);
    // Notes the login time and version; none for an unknown id.
    std::optional<UserRecord> Login(std::string_view id, std::string_view version, std::int64_t now);
    // False for an unknown id.
    bool SetBlocked(std::string_view id, bool blocked);

    enum class Outcome { Ok, UnknownUser, Insufficient, Blocked };
    struct Change {
        Outcome outcome = Outcome::Ok;
        std::int64_t balance = 0;  // after the change (before, when refused)
    };
    // Adds delta (may be negative; never below zero) and writes the ledger entry.
    Change ChangeBalance(std::string_view userId, std::string_view dataKey, std::int64_t delta,
                         std::string_view source, std::int64_t now);
    std::int64_t Balance(std::string_view userId, std::string_view dataKey);
    // Deducts amount, writes the ledger entry and the payout request, all or nothing.
    Change Exchange(std::string_view userId, std::string_view dataKey, std::int64_t amount,
                    std::string_view account, std::int64_t now);

    enum class InviteOutcome { Ok, UnknownUser, UnknownCode, OwnCode, AlreadyFilled };
    // Takes a friend's invitation code, once per user.
    InviteOutcome UseInviteCode(std::string_view userId, std::string_view code, std::int64_t now);

    std::vector<LedgerEntry> Ledger(std::string_view userId);
    std::vector<PayoutRecord> Payouts(std::string_view userId);

    std::int64_t AddPushMessage(std::string_view sender, std::string_view title, std::string_view body,
                                std::int64_t now);
    std::vector<PushMessage> PushMessagesAfter(std::int64_t id, int limit);

    // Keeps the events whose id is new; answers how many were new.
    std::size_t AddAnalyticsEvents(const std::vector<AnalyticsRow>& rows, std::int64_t now);

    std::int64_t Count(Table table);

private:
    class Statement;
    Statement& Prepared(const char* sql);
    void Exec(const char* sql);
    std::string NewInviteCode();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    // Checkpoints run on a connection and thread of their own, so a commit never waits
    // for the WAL to be copied back (that wait was the tail of the latency).
    void CheckpointLoop(std::string path);
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

}  // namespace account

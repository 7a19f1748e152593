/*
 * Turns HTTP requests into name and value pairs, checks them, calls the Store and answers with a
 * JSON envelope or an HTML page. The constructor validates the options; Start then opens the
 * store, builds the server, registers the routes and runs the listen loop on its own thread, which
 * Stop ends and joins. Signed API handlers pass their pairs through Signed::Check before they read
 * them, while the page forms rely on a session token handed out by Page. Handlers run at the same
 * time on pool threads and share the options, the Store and the session table, which has its own
 * mutex. Amounts are integers in micro-units here and in the Store, and become decimal text on the
 * way out.
 */
#include "tools/account_service/Service.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "tools/account_service/Page.h"
#include "tools/account_service/Protocol.h"

namespace account {
namespace {

using json = nlohmann::json;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// A single change or exchange above this is refused: it keeps micro-unit sums far from
// the 64-bit limit.
constexpr double kMaxAmount = 1e9;
// Upper bound of sessions_. NewPageSession enforces it before it inserts, so the map never holds
// more entries than this.
constexpr std::size_t kMaxPageSessions = 10000;

// Several codes share one status: a wrong signature and a stale timestamp are both 401, so a
// client has to read the code in the envelope to tell them apart. The switch has no default label,
// which lets a compiler warn about an enumerator without a case; a value outside the enum ends at
// the final 500.
int HttpStatus(Code code) {
    switch (code) {
        case Code::Ok: return 200;
        case Code::Malformed:
        case Code::MissingPair:
        case Code::RepeatedPair:
        case Code::BadValue: return 400;
        case Code::UnknownApp:
        case Code::BadSignature:
        case Code::StaleTimestamp:
        case Code::BadSession: return 401;
        case Code::Blocked: return 403;
        case Code::UnknownUser:
        case Code::UnknownPath: return 404;
        case Code::InsufficientBalance:
        case Code::AlreadyInvited: return 409;
        case Code::BodyTooLarge: return 413;
        case Code::Internal: return 500;
    }
    return 500;
}

// Status and envelope come from the same code, so they agree unless the caller changes the status
// afterwards, as the error handler in Routes does.
void Reply(httplib::Response& res, Code code, std::string_view msg, const json& data = json::object()) {
    res.status = HttpStatus(code);
    res.set_content(Envelope(code, msg, data), kJson);
}

// A refusal with its reason; the reason names the pair, never a secret.
struct Refusal {
    Code code;
    std::string msg;
};

// The bounds are inclusive and count bytes, not characters. They are tested first, so an overlong
// text is refused without being scanned. The predicate is a plain function pointer, so a lambda
// passed here must not capture anything.
bool AllOf(std::string_view text, std::size_t min, std::size_t max, bool (*ok)(char)) {
    if (text.size() < min || text.size() > max) return false;
    for (char c : text)
        if (!ok(c)) return false;
    return true;
}

// Plain range comparisons do not depend on the locale, and they accept a negative char, which the
// functions of <cctype> do not.
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Alnum(char c) { return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool TokenChar(char c) { return Alnum(c) || c == '_' || c == '-' || c == '.'; }
bool VersionChar(char c) { return TokenChar(c) || c == '+'; }
bool LowerHex(char c) { return Digit(c) || (c >= 'a' && c <= 'f'); }

bool IsToken(std::string_view s, std::size_t max = 64) { return AllOf(s, 1, max, TokenChar); }

// The allowed form of each pair the API knows; other pairs are signed but unread.
std::optional<Refusal> CheckFormats(const Pairs& pairs) {
    // The first pair in a bad form ends the loop and is the one named in the answer.
    for (const auto& p : pairs) {
        // Stays true for a name that is not in the chain below, so an extra pair passes.
        bool ok = true;
        // Twelve digits at most, so the value always fits 64 bits and std::stoll in Signed::Check
        // cannot throw.
        if (p.name == "timestamp") ok = AllOf(p.value, 1, 12, Digit);
        else if (p.name == "appKey") ok = IsToken(p.value);
        else if (p.name == "version") ok = AllOf(p.value, 1, 32, VersionChar);
        else if (p.name == "userId") ok = IsToken(p.value);
        else if (p.name == "sign") ok = AllOf(p.value, 40, 40, LowerHex);
        else if (p.name == "dataKey") ok = IsToken(p.value);
        else if (p.name == "source") ok = IsToken(p.value);
        else if (p.name == "type") ok = p.value == "increase" || p.value == "decrease";
        else if (p.name == "value") ok = p.number;
        if (!ok) return Refusal{Code::BadValue, "bad value of " + p.name};
    }
    return std::nullopt;
}

// Parses a non-negative decimal amount into micro-units; none when it is not one.
std::optional<std::int64_t> Micro(const std::string& text) {
    // The empty text needs its own test: strtod would consume nothing, end would equal the end of
    // the text, and the result would pass as zero.
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    // strtod stops at the first character it cannot use. For "1.5x" end points at the x, which is
    // not the end of the text, so the amount is refused below.
    double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". A NaN makes both range comparisons false, so isfinite is
    // what keeps it out.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > kMaxAmount) return std::nullopt;
    // Rounds to the nearest micro-unit instead of cutting off, because many decimal fractions have
    // no exact double and the product can land just below the intended integer.
    return static_cast<std::int64_t>(std::llround(v * kMicro));
}

std::string QueryOf(const httplib::Request& req) {
    // Works on the raw request target, so the pair parser gets the query as it was sent.
    // "/geoip?a=1&b=2#top" gives "a=1&b=2", and a target without a question mark gives an empty
    // query.
    std::size_t q = req.target.find('?');
    if (q == std::string::npos) return {};
    std::string query = req.target.substr(q + 1);
    if (std::size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    return query;
}

// Whole seconds, the resolution used for timestamps, session expiry and stored times. It serves as
// the clock when the options bring none.
std::int64_t SystemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The way back from Micro, for output. Sums are kept and compared as integers, so rounding in a
// double does not pile up in a balance.
double Units(std::int64_t micro) { return static_cast<double>(micro) / kMicro; }

}  // namespace

// The nested braces become a JSON object because each inner list has two elements and starts with
// a string. RemoteSettings lays the configured values over this one, key by key.
json DefaultRemoteSettings() {
    return {{"notification_time", 36000}, {"update_version", 0}, {"update_skip", false}, {"ShowRedeem", false}};
}

// Checks a signed request: every required pair present once and not empty, the known
// pairs in their forms, this service's application key, the signature, and (unless the
// request is the time sync itself) the timestamp inside the window.
class Signed {
public:
    Signed(const ServiceOptions& options, std::int64_t now) : options_(options), now_(now) {}

    // The order of the steps matters. Presence is tested before Find results are dereferenced, and
    // forms before the timestamp is converted. The first failing step decides the code that the
    // caller gets.
    std::optional<Refusal> Check(const ParsedPairs& parsed, std::initializer_list<const char*> required,
                                 bool window = true) {
        if (parsed.error) return Refusal{parsed.error->code, parsed.error->msg};
        for (const char* name : {"timestamp", "appKey", "version", "sign"})
            if (auto r = Require(parsed.pairs, name)) return r;
        // The handler's own pairs. They get the same test as the four common ones, and it runs
        // before CheckFormats, so an empty userId is reported as missing and not as a bad value.
        for (const char* name : required)
            if (auto r = Require(parsed.pairs, name)) return r;
        if (auto r = CheckFormats(parsed.pairs)) return r;
        if (Find(parsed.pairs, "appKey")->value != options_.appKey) return Refusal{Code::UnknownApp, "unknown appKey"};
        // Recomputes the signature from the received pairs and the shared secret. Extra pairs are
        // part of that input, so a client has to sign them too.
        if (!SameSignature(Find(parsed.pairs, "sign")->value, Sign(parsed.pairs, options_.appSecret)))
            return Refusal{Code::BadSignature, "wrong signature"};
        if (window) {
            std::int64_t ts = std::stoll(Find(parsed.pairs, "timestamp")->value);
            // The distance counts in both directions and the bound itself is accepted. With a
            // window of 300 and now at 1000, timestamps 700 to 1300 pass, and 699 and 1301 are
            // refused.
            if (std::llabs(ts - now_) > options_.windowSeconds)
                return Refusal{Code::StaleTimestamp, "timestamp outside the accepted window"};
        }
        return std::nullopt;
    }

private:
    // An empty value counts as missing. After this has passed, Check and the handlers dereference
    // Find for that name without a null test.
    static std::optional<Refusal> Require(const Pairs& pairs, const char* name) {
        const Pair* p = Find(pairs, name);
        if (!p || p->value.empty()) return Refusal{Code::MissingPair, std::string("missing pair: ") + name};
        return std::nullopt;
    }
    // A reference, so the options must outlive this object. The handlers create it as a temporary
    // for a single Check call, with options_ of the service.
    const ServiceOptions& options_;
    // Passed in by the handler, so the window test and the records written afterwards use the same
    // moment.
    std::int64_t now_;
};

namespace {

// Returns true when it has written the answer, and the handler must then return at once. Without a
// refusal it leaves res untouched. Handlers also call it with a Refusal of their own and drop the
// result, because there the outcome is already known.
bool Refused(httplib::Response& res, const httplib::Request& req, const std::optional<Refusal>& refusal) {
    if (!refusal) return false;
    spdlog::info("refused {} {}: {}", req.method, req.path, refusal->msg);
    Reply(res, refusal->code, refusal->msg);
    return true;
}

}  // namespace

AccountService::AccountService(ServiceOptions options) : options_(std::move(options)) {
    if (options_.appKey.empty() || options_.appSecret.empty())
        throw std::runtime_error("the application key and secret must be given");
    // The two emptiness tests differ exactly when one file is given without the other. Tls() looks
    // at certFile alone and relies on this check.
    if (options_.certFile.empty() != options_.keyFile.empty())
        throw std::runtime_error("HTTPS needs both a certificate and a key");
    // Now() calls the clock without testing it, and an empty std::function would throw there.
    if (!options_.clock) options_.clock = SystemNow;
}

// The serving thread uses this object, and destroying a std::thread that is still joinable ends
// the program, so the thread is joined before the members go.
AccountService::~AccountService() { Stop(); }

std::int64_t AccountService::Now() const { return options_.clock(); }

int AccountService::Start() {
    // The store is opened before the server exists, so no handler can run while store_ is null.
    store_ = std::make_unique<Store>(options_.dbPath);
    if (Tls()) {
        // The constructor of SSLServer does not throw on a bad certificate or key; is_valid tells
        // whether they were loaded.
        auto tls = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
        if (!tls->is_valid()) throw std::runtime_error("cannot use the certificate or key");
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // Zero or a negative setting becomes one worker, since a pool without threads would never
    // answer.
    int threads = options_.threads > 0 ? options_.threads : 1;
    // httplib calls this when the listen loop starts and takes ownership of the pool. The count is
    // captured by value because the local variable is gone by then in the usual course of events.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server_->set_payload_max_length(options_.maxBodyBytes);
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(options_.keepAliveSeconds);
    // Headers and body go out in separate writes; without this a kept-alive client
    // waits out the peer's delayed acknowledgement on every request.
    server_->set_tcp_nodelay(true);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    // The routes are in place before listening starts, as the workers read the handler tables
    // without a lock.
    Routes();
    if (options_.port == 0) {
        // Port 0 lets the system choose. The chosen port is returned and kept for Port(); a failed
        // bind gives a negative number.
        port_ = server_->bind_to_any_port(options_.host);
        if (port_ <= 0) throw std::runtime_error("cannot bind " + options_.host);
    } else {
        if (!server_->bind_to_port(options_.host, options_.port))
            throw std::runtime_error("cannot bind " + options_.host + ":" + std::to_string(options_.port));
        port_ = options_.port;
    }
    // Binding has already happened on the caller's thread, so a bind failure throws from Start and
    // not in here. listenEnded_ is atomic because Start polls it while this thread sets it.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // A stop that came before the loop started would be lost, so Start returns only
    // once the server runs (or its loop has already given up).
    while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) {
        // The loop has ended, so this join returns promptly and leaves thread_ no longer joinable
        // before the exception goes out.
        thread_.join();
        throw std::runtime_error("the server did not start");
    }
    spdlog::info("account service on {}://{}:{}", Tls() ? "https" : "http", options_.host, port_);
    return port_;
}

// The server is told to stop first, since the join would otherwise wait for a loop that has no
// reason to end. Both tests make this a no-op when nothing was started.
void AccountService::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

void AccountService::Wait() {
    if (thread_.joinable()) thread_.join();
}

void AccountService::Routes() {
    auto& s = *server_;
    // Turns a member function into the callable that httplib expects. The method pointer is copied
    // into the lambda, because bind's own parameter is gone when a request arrives. The captured
    // this must stay at its address, which fits the deleted copy operations of the class.
    auto bind = [this](void (AccountService::*method)(const httplib::Request&, httplib::Response&)) {
        return [this, method](const httplib::Request& req, httplib::Response& res) { (this->*method)(req, res); };
    };
    s.Get("/api/extApi/time", bind(&AccountService::Time));
    s.Post("/api/extApi/sign/register", bind(&AccountService::Register));
    s.Post("/api/extApi/sign/user/login", bind(&AccountService::Login));
    s.Post("/api/extApi/sign/user/data/change", bind(&AccountService::DataChange));
    s.Get("/api/extApi/sign/user/data/query", bind(&AccountService::DataQuery));
    s.Get("/api/extApi/sign/user/sso/h5Page", bind(&AccountService::Page));
    s.Post("/api/extApi/sign/user/sso/exchange", bind(&AccountService::PageExchange));
    s.Post("/api/extApi/sign/user/sso/invite", bind(&AccountService::PageInvite));
    s.Get("/geoip", bind(&AccountService::Geoip));
    s.Get("/remote/settings", bind(&AccountService::RemoteSettings));
    s.Get("/push/messages", bind(&AccountService::PushPoll));
    s.Post("/push/messages", bind(&AccountService::PushAdd));
    s.Post("/analytics/events", bind(&AccountService::Analytics));

    // Answers the server itself produced (no route, a body over the bound, a request it
    // could not read) get the envelope too.
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // httplib calls this handler for statuses of 400 and above, so the handlers' own refusals
        // pass through here too. Their body is already set and must not be replaced.
        if (!res.body.empty()) return;
        // Only the server's own statuses are mapped here: a 414, for example, becomes Malformed,
        // and 500 and above become Internal.
        Code code = res.status == 404 ? Code::UnknownPath
                    : res.status == 413 ? Code::BodyTooLarge
                    : res.status < 500  ? Code::Malformed
                                        : Code::Internal;
        spdlog::info("refused {} {}: status {}", req.method, req.path, res.status);
        // Reply sets the status that belongs to the code, which would turn a 414 into 400. The
        // server's original status is saved here and put back afterwards.
        int status = res.status;
        Reply(res, code, code == Code::UnknownPath ? "unknown path" : code == Code::BodyTooLarge ? "body too large" : "bad request");
        res.status = status;
    });
    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        // An exception_ptr cannot be inspected directly, so it is thrown again to reach its
        // message. The detail goes to the log, and the client gets a fixed text.
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            spdlog::error("{} {} failed: {}", req.method, req.path, e.what());
        } catch (...) {
            spdlog::error("{} {} failed", req.method, req.path);
        }
        Reply(res, Code::Internal, "internal error");
    });
}

void AccountService::Time(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    // The time sync is how a client with a wrong clock learns the right one, so its
    // timestamp is not held to the window.
    if (Refused(res, req, Signed(options_, now).Check(ParseQueryPairs(QueryOf(req)), {}, false))) return;
    Reply(res, Code::Ok, "ok", {{"timestamp", std::to_string(now)}});
}

void AccountService::Register(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseJsonPairs(req.body);
    if (Refused(res, req, Signed(options_, now).Check(parsed, {}))) return;
    // A device that already has its id gets the same one back: register once.
    if (const Pair* id = Find(parsed.pairs, "userId")) {
        // An id that the store does not know is refused instead of being created, so ids come from
        // the store and not from the client. The cast to void allows the return in a handler that
        // has no result.
        if (!store_->FindUser(id->value)) return (void)Refused(res, req, Refusal{Code::UnknownUser, "unknown user"});
        return Reply(res, Code::Ok, "ok", {{"userId", id->value}});
    }
    // The version pair is dereferenced without a test because Signed::Check has required it.
    UserRecord user = store_->Register(Find(parsed.pairs, "version")->value, now);
    spdlog::info("registered user {}", user.id);
    Reply(res, Code::Ok, "ok", {{"userId", user.id}});
}

void AccountService::Login(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseJsonPairs(req.body);
    if (Refused(res, req, Signed(options_, now).Check(parsed, {"userId"}))) return;
    auto user = store_->Login(Find(parsed.pairs, "userId")->value, Find(parsed.pairs, "version")->value, now);
    if (!user) return (void)Refused(res, req, Refusal{Code::UnknownUser, "unknown user"});
    // A blocked user still gets a successful answer and learns of the block from inBlackList. The
    // login time and the version have been stored in that case as well.
    Reply(res, Code::Ok, "ok", {{"inBlackList", user->blocked}, {"hasFilledInviteCode", user->filledInviteCode}});
}

void AccountService::DataChange(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseJsonPairs(req.body);
    if (Refused(res, req, Signed(options_, now).Check(parsed, {"userId", "dataKey", "value", "source", "type"})))
        return;
    // CheckFormats has looked only at the parser's number flag. The range test and the conversion
    // to micro-units happen here.
    auto amount = Micro(Find(parsed.pairs, "value")->value);
    if (!amount) return (void)Refused(res, req, Refusal{Code::BadValue, "bad value of value"});
    // Micro never yields a negative amount, so the direction comes from type alone: value 2.5 with
    // "decrease" gives a delta of minus 2.5 units. CheckFormats has left no third type.
    std::int64_t delta = Find(parsed.pairs, "type")->value == "increase" ? *amount : -*amount;
    auto change = store_->ChangeBalance(Find(parsed.pairs, "userId")->value, Find(parsed.pairs, "dataKey")->value,
                                        delta, Find(parsed.pairs, "source")->value, now);
    if (change.outcome == Store::Outcome::UnknownUser)
        return (void)Refused(res, req, Refusal{Code::UnknownUser, "unknown user"});
    if (change.outcome == Store::Outcome::Insufficient)
        return (void)Refused(res, req, Refusal{Code::InsufficientBalance, "balance would go below zero"});
    // The balance comes out of the same transaction as the change. A separate read could already
    // show the effect of another request.
    Reply(res, Code::Ok, "ok", {{"data", FloatText(Units(change.balance))}});
}

void AccountService::DataQuery(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseQueryPairs(QueryOf(req));
    if (Refused(res, req, Signed(options_, now).Check(parsed, {"userId", "dataKey"}))) return;
    const std::string& userId = Find(parsed.pairs, "userId")->value;
    // Balance gives 0 both for an unknown user and for a key that was never used, so the user is
    // looked up first to tell the two apart.
    if (!store_->FindUser(userId)) return (void)Refused(res, req, Refusal{Code::UnknownUser, "unknown user"});
    std::int64_t balance = store_->Balance(userId, Find(parsed.pairs, "dataKey")->value);
    // Parsing the text back makes the value a JSON number, while DataChange sends its balance as a
    // string.
    Reply(res, Code::Ok, "ok", {{"value", json::parse(FloatText(Units(balance)))}});
}

std::string AccountService::NewPageSession(const std::string& userId, const std::string& dataKey) {
    std::int64_t now = Now();
    // PageExchange and PageInvite accept a token of exactly 32 lower-case hex digits, so this
    // length and their checks have to change together.
    std::string token = RandomHex(16);
    std::lock_guard lock(sessionsMutex_);
    // Expired entries are dropped only above 1000 sessions, so a small table is not scanned on
    // each page load. The comparison matches FindPageSession: a session still counts in the very
    // second it expires.
    if (sessions_.size() > 1000) std::erase_if(sessions_, [now](const auto& kv) { return kv.second.expires < now; });
    // A flood of page loads cannot grow the table without bound: the oldest page goes.
    if (sessions_.size() >= kMaxPageSessions)
        sessions_.erase(std::min_element(sessions_.begin(), sessions_.end(), [](const auto& a, const auto& b) {
            // Sessions are all given the same lifetime, so the smallest expiry belongs to the page
            // opened earliest, as long as the clock does not step back.
            return a.second.expires < b.second.expires;
        }));
    // With now at 1000 and the default of 1800 seconds, the session is valid up to and including
    // second 2800.
    sessions_[token] = PageSession{userId, dataKey, now + options_.pageSessionSeconds};
    return token;
}

// Copies the session out under the lock, because another page load may erase the entry as soon as
// the lock is released. A hit does not remove the session, so one page can send several forms
// until it expires. An expired entry is reported as absent and left for NewPageSession to clear.
bool AccountService::FindPageSession(const std::string& token, PageSession& out) {
    std::lock_guard lock(sessionsMutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end() || it->second.expires < Now()) return false;
    out = it->second;
    return true;
}

void AccountService::Page(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseQueryPairs(QueryOf(req));
    // Refusals are rendered as a page and not as the JSON envelope, which is why this handler does
    // not go through Refused.
    if (auto refusal = Signed(options_, now).Check(parsed, {"userId"})) {
        spdlog::info("refused page: {}", refusal->msg);
        res.status = HttpStatus(refusal->code);
        res.set_content(ResultPage(refusal->code, refusal->msg), kHtml);
        return;
    }
    const std::string& userId = Find(parsed.pairs, "userId")->value;
    auto user = store_->FindUser(userId);
    if (!user || user->blocked) {
        Code code = user ? Code::Blocked : Code::UnknownUser;
        res.status = HttpStatus(code);
        res.set_content(ResultPage(code, user ? "This account is blocked." : "Unknown account."), kHtml);
        return;
    }
    const Pair* key = Find(parsed.pairs, "dataKey");
    // An empty dataKey marks a page without a balance. It cannot come from the request itself,
    // since CheckFormats refuses a dataKey pair that is empty.
    std::string dataKey = key ? key->value : "";
    PageView view;
    // The session remembers the user and the key, so the forms on the page send the token instead
    // of signed pairs.
    view.session = NewPageSession(userId, dataKey);
    view.dataKey = dataKey;
    view.balance = dataKey.empty() ? "" : FloatText(Units(store_->Balance(userId, dataKey)));
    view.inviteCode = user->inviteCode;
    view.filledInviteCode = user->filledInviteCode;
    view.downloadLink = options_.downloadLink;
    res.set_content(AccountPage(view), kHtml);
}

void AccountService::PageExchange(const httplib::Request& req, httplib::Response& res) {
    // Builds the result page and its status together. The balance stays empty for outcomes that
    // have none to show.
    auto answer = [&](Code code, std::string_view msg, std::string balance = "") {
        res.status = HttpStatus(code);
        res.set_content(ResultPage(code, msg, balance), kHtml);
    };
    ParsedPairs form = ParseQueryPairs(req.body, true);
    if (form.error) return answer(form.error->code, form.error->msg);
    const Pair* session = Find(form.pairs, "session");
    const Pair* amountText = Find(form.pairs, "amount");
    const Pair* accountText = Find(form.pairs, "account");
    if (!session || !amountText || !accountText) return answer(Code::MissingPair, "Please fill in every field.");
    PageSession page;
    // The form of the token is tested before the lookup, so other text does not reach the session
    // table.
    if (!AllOf(session->value, 32, 32, LowerHex) || !FindPageSession(session->value, page))
        return answer(Code::BadSession, "This page has expired, please open it again.");
    if (page.dataKey.empty()) return answer(Code::BadValue, "Nothing to exchange on this page.");
    // Stricter than Micro alone: strtod would also take "1e3" or "0x10", which the character test
    // refuses. "1.2.3" passes that test but fails in Micro, where strtod stops at the second dot.
    auto amount = AllOf(amountText->value, 1, 16, [](char c) { return Digit(c) || c == '.'; })
                      ? Micro(amountText->value)
                      : std::nullopt;
    // The test is made in micro-units, so a positive amount that rounds to zero is refused as
    // well.
    if (!amount || *amount <= 0) return answer(Code::BadValue, "Enter an amount above zero.");
    if (!IsPayoutAccount(accountText->value)) return answer(Code::BadValue, "Enter a valid e-mail address.");
    // The user and the key come from the session, not from the form, so the form cannot name
    // another account.
    auto change = store_->Exchange(page.userId, page.dataKey, *amount, accountText->value, Now());
    std::string balance = FloatText(Units(change.balance));
    switch (change.outcome) {
        case Store::Outcome::Ok:
            // The log names the user, the key and the amount, but not the payout account.
            spdlog::info("payout request of {} {} by {}", FloatText(Units(*amount)), page.dataKey, page.userId);
            return answer(Code::Ok, "Your request is recorded; we will review and pay within 7 days.", balance);
        case Store::Outcome::Insufficient: return answer(Code::InsufficientBalance, "Not enough balance.", balance);
        case Store::Outcome::Blocked: return answer(Code::Blocked, "This account is blocked.");
        case Store::Outcome::UnknownUser: return answer(Code::UnknownUser, "Unknown account.");
    }
}

void AccountService::PageInvite(const httplib::Request& req, httplib::Response& res) {
    auto answer = [&](Code code, std::string_view msg) {
        res.status = HttpStatus(code);
        res.set_content(ResultPage(code, msg), kHtml);
    };
    ParsedPairs form = ParseQueryPairs(req.body, true);
    if (form.error) return answer(form.error->code, form.error->msg);
    const Pair* session = Find(form.pairs, "session");
    const Pair* code = Find(form.pairs, "code");
    if (!session || !code) return answer(Code::MissingPair, "Please enter a code.");
    PageSession page;
    if (!AllOf(session->value, 32, 32, LowerHex) || !FindPageSession(session->value, page))
        return answer(Code::BadSession, "This page has expired, please open it again.");
    // Tests the shape alone. A well-formed code that belongs to nobody comes back from the store
    // as UnknownCode and gets the same message.
    if (!AllOf(code->value, 1, 20, Digit)) return answer(Code::BadValue, "Invalid code.");
    switch (store_->UseInviteCode(page.userId, code->value, Now())) {
        case Store::InviteOutcome::Ok: return answer(Code::Ok, "Invitation code accepted.");
        case Store::InviteOutcome::AlreadyFilled: return answer(Code::AlreadyInvited, "You have already used a code.");
        case Store::InviteOutcome::OwnCode: return answer(Code::BadValue, "That is your own code.");
        case Store::InviteOutcome::UnknownCode: return answer(Code::BadValue, "Invalid code.");
        case Store::InviteOutcome::UnknownUser: return answer(Code::UnknownUser, "Unknown account.");
    }
}

void AccountService::Geoip(const httplib::Request& req, httplib::Response& res) {
    // Neutral values for each field, so a client finds the same keys whether or not they are
    // configured. The address is that of the connection's peer, which is the proxy when there is
    // one in front.
    json answer = {{"ip", req.remote_addr}, {"country", ""},       {"country_code", ""}, {"region", ""},
                   {"region_code", ""},     {"city", ""},          {"continent_code", ""}, {"timezone", "UTC"},
                   {"offset", 0},           {"asn", 0},            {"latitude", 0.0},    {"longitude", 0.0}};
    // Replaces or adds whole top-level keys, so a configured "ip" wins over the peer address.
    // update throws when the option is not a JSON object. The result is sent bare, without the
    // envelope.
    answer.update(options_.geoip);
    res.set_content(answer.dump(), kJson);
}

void AccountService::RemoteSettings(const httplib::Request&, httplib::Response& res) {
    json settings = DefaultRemoteSettings();
    settings.update(options_.remoteSettings);
    res.set_content(settings.dump(), kJson);
}

void AccountService::PushPoll(const httplib::Request& req, httplib::Response& res) {
    ParsedPairs parsed = ParseQueryPairs(QueryOf(req));
    if (parsed.error) return (void)Refused(res, req, Refusal{parsed.error->code, parsed.error->msg});
    std::int64_t after = 0;
    if (const Pair* p = Find(parsed.pairs, "after")) {
        // Eighteen digits at most stay below the 64-bit limit of about 9.2e18, so the conversion
        // cannot overflow.
        if (!AllOf(p->value, 1, 18, Digit)) return (void)Refused(res, req, Refusal{Code::BadValue, "bad value of after"});
        after = std::stoll(p->value);
    }
    // Starts as an array, so that no messages give [] and not null. One answer carries up to 100
    // messages in rising id order; a client gets the rest by sending the last id it received as
    // after.
    json messages = json::array();
    for (const auto& m : store_->PushMessagesAfter(after, 100))
        messages.push_back({{"id", m.id}, {"from", m.sender}, {"title", m.title}, {"body", m.body}, {"time", m.time}});
    Reply(res, Code::Ok, "ok", {{"messages", messages}});
}

void AccountService::PushAdd(const httplib::Request& req, httplib::Response& res) {
    std::int64_t now = Now();
    ParsedPairs parsed = ParseJsonPairs(req.body);
    if (Refused(res, req, Signed(options_, now).Check(parsed, {"from", "title", "body"}))) return;
    // Refuses control characters, line breaks among them, and lets bytes from 0x80 up pass, so
    // UTF-8 text is accepted. Without the cast those bytes would be negative where char is signed,
    // and would be refused. The limits count bytes.
    auto text = [](std::string_view s, std::size_t max) {
        return AllOf(s, 1, max, [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; });
    };
    const std::string& from = Find(parsed.pairs, "from")->value;
    const std::string& title = Find(parsed.pairs, "title")->value;
    const std::string& body = Find(parsed.pairs, "body")->value;
    if (!IsToken(from) || !text(title, 200) || !text(body, 2000))
        return (void)Refused(res, req, Refusal{Code::BadValue, "bad push message"});
    std::int64_t id = store_->AddPushMessage(from, title, body, now);
    Reply(res, Code::Ok, "ok", {{"id", id}});
}

void AccountService::Analytics(const httplib::Request& req, httplib::Response& res) {
    // With exceptions off, broken JSON gives a discarded value, so the client gets a 400 instead
    // of the 500 of the exception handler.
    json batch = json::parse(req.body, nullptr, false);
    if (batch.is_discarded() || !batch.is_object() || !batch.contains("events") || !batch["events"].is_array())
        return (void)Refused(res, req, Refusal{Code::Malformed, "expected {\"events\":[...]}"});
    // Rows are collected first and stored after the loop, so one malformed event refuses the whole
    // batch and nothing of it is kept.
    std::vector<AnalyticsRow> rows;
    for (const auto& e : batch["events"]) {
        // Gives a pointer to the field if it is there and is a string, otherwise null, so one test
        // covers both a missing field and a wrong type.
        auto str = [&](const char* name) -> const json* {
            auto it = e.find(name);
            return it != e.end() && it->is_string() ? &*it : nullptr;
        };
        if (!e.is_object() || !str("id") || !str("name") || !str("session") || !str("time") ||
            (e.contains("params") && !e["params"].is_object()))
            return (void)Refused(res, req, Refusal{Code::BadValue, "malformed event"});
        const std::string& id = e["id"].get_ref<const std::string&>();
        const std::string& name = e["name"].get_ref<const std::string&>();
        if (id.empty() || id.size() > 128 || name.empty() || name.size() > 100)
            return (void)Refused(res, req, Refusal{Code::BadValue, "malformed event"});
        // The whole event is kept as text next to the extracted fields, so params and fields not
        // read here are not lost.
        rows.push_back({id, e["session"].get<std::string>(), name, e["time"].get<std::string>(), e.dump()});
    }
    std::size_t added = store_->AddAnalyticsEvents(rows, Now());
    // "accepted" counts the events received and "new" those not stored before: sending a stored
    // batch of three again gives 3 and 0.
    Reply(res, Code::Ok, "ok", {{"accepted", rows.size()}, {"new", added}});
}

}  // namespace account

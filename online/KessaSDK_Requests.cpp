// The signed requests of the account client and their wire forms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "engine/crypto/Crypto.h"
#include "engine/services/Services.h"
#include "online/HttpHelper.h"
#include "online/KessaSDK.h"
#include "state/DataHelper.h"

namespace {

// Time and query go out by GET with their pairs in the URL, the other three by POST with a JSON
// body. The flag given to BuildRequestData has to match the call: false for requestGet, true for
// requestPost.
constexpr const char* kTimePath = "/api/extApi/time";
constexpr const char* kRegisterPath = "/api/extApi/sign/register";
constexpr const char* kLoginPath = "/api/extApi/sign/user/login";
constexpr const char* kChangePath = "/api/extApi/sign/user/data/change";
constexpr const char* kQueryPath = "/api/extApi/sign/user/data/query";

// Answers can be long; the log keeps their start.
constexpr std::size_t kLoggedBodyBytes = 512;

std::string ForLog(const std::optional<std::string>& body) {
    if (!body) return "Null";
    if (body->size() <= kLoggedBodyBytes) return *body;
    return body->substr(0, kLoggedBodyBytes) + "...";
}

// The first pair of that name wins. The pointer leads into `pairs`, so it holds only while that
// list lives unchanged; null means the name is absent.
const std::string* Find(const RequestPairs& pairs, const char* name) {
    for (const RequestPair& pair : pairs)
        if (pair.name == name) return &pair.value.text;
    return nullptr;
}

// The envelope read from a transport answer, when it is a success.
template <class T>
std::optional<T> Payload(const std::optional<std::string>& body) {
    // No answer, an answer that does not parse and a code other than 0 all end as nullopt.
    // Handlers cannot tell them apart; only the logged body can.
    if (!body) return std::nullopt;
    auto answer = ReqContainer<T>::Parse(*body);
    if (!answer || answer->code != 0) return std::nullopt;
    return std::move(answer->data);
}

}  // namespace

// An empty ApiHost() is the whole test. Both request routines ask before they build a URL.
bool KessaSDK::Offline() const {
    if (!ApiHost().empty()) return false;
    // Said once: a run without a service would otherwise log every request it skips.
    static bool told = false;
    if (!told) engine::Log().info("KessaSDK: no account service is set; account requests fail without being sent");
    told = true;
    return true;
}

std::int64_t KessaSDK::GetTimestamp() {
    // The service checks the stamp against its own clock, so a run on simulated time
    // still signs with the world's.
    const auto since = engine::Services::Clock().RealUtcNow().time_since_epoch();
    // Whole seconds, rounded to the nearest: 99.6 becomes 100. SyncTime measures its difference
    // with this same value, so the rounding is alike on both sides.
    return std::llround(std::chrono::duration<double>(since).count());
}

// The full list for one request: the common pairs, the caller's own, then the signature. The stamp
// is taken here, so a request should be built when it is about to be sent.
RequestPairs KessaSDK::SignedPairs(const RequestPairs& data) const {
    RequestPairs pairs;
    // Room for the five pairs added here: timestamp, appKey, version, userId and sign.
    pairs.reserve(data.size() + 5);
    pairs.push_back({"timestamp", {std::to_string(GetTimestamp() + timediff)}});
    pairs.push_back({"appKey", {appKey}});
    pairs.push_back({"version", {engine::Services::Device().Version()}});
    // Before registration there is no id, and the pair is left out altogether rather than sent
    // empty.
    if (_UserId) pairs.push_back({"userId", {*_UserId}});
    pairs.insert(pairs.end(), data.begin(), data.end());
    // GetSign runs before the push, so it covers every pair added above. A pair appended after
    // this line would travel unsigned.
    pairs.push_back({"sign", {GetSign(pairs)}});
    return pairs;
}

// Both wire forms carry the same signature, since it is made from names and value texts before
// either form is written.
std::string KessaSDK::BuildRequestData(const RequestPairs& data, bool json) const {
    const RequestPairs pairs = SignedPairs(data);
    return json ? JsonBody(pairs) : QueryString(pairs);
}

// The text that gets hashed. Pairs b=2, a=1 and timestamp=9 give "a=1&b=2&timestamp=9", then "9"
// once more, then the secret. Sorting makes the result independent of the order in which callers
// add their pairs.
std::string KessaSDK::SignedText(const RequestPairs& data) const {
    // Pointers are sorted instead of pairs, so the caller's list keeps its order and nothing is
    // copied. They stay valid because `data` is not changed here.
    std::vector<const RequestPair*> sorted;
    sorted.reserve(data.size());
    for (const RequestPair& pair : data)
        if (pair.name != "sign") sorted.push_back(&pair);
    // Names compare by character code, so capitals come before small letters; pairs of equal name
    // keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RequestPair* a, const RequestPair* b) { return a->name < b->name; });
    std::string text;
    for (const RequestPair* pair : sorted) {
        if (!text.empty()) text += '&';
        text += pair->name;
        text += '=';
        text += pair->value.text;
    }
    // The stamp's value goes in a second time, bare, with no '&' or name before it.
    if (const std::string* timestamp = Find(data, "timestamp")) text += *timestamp;
    return text + appSecret;
}

std::string KessaSDK::GetSign(const RequestPairs& data) const {
    const std::string text = SignedText(data);
    // The secret is the tail of the text, so cutting its length off the end keeps it out of the
    // log. This relies on SignedText appending it last.
    if (debug) engine::Log().info("签名{}", std::string_view(text).substr(0, text.size() - appSecret.size()));
    return engine::Crypto::Sha1Hex(text);
}

// Pairs marked as numbers are written bare, the rest in quotes: {"dataKey":"gold","value":5}. An
// empty list gives "{}".
std::string KessaSDK::JsonBody(const RequestPairs& pairs) {
    std::string body = "{";
    for (const RequestPair& pair : pairs) {
        // A size above 1 means something already follows the opening brace, so the first pair gets
        // no comma.
        if (body.size() > 1) body += ',';
        body += '"' + pair.name + "\":";
        body += pair.value.number ? pair.value.text : '"' + pair.value.text + '"';
    }
    return body + "}";
}

// Pairs keep the order of SignedPairs here; only the signed text is sorted.
std::string KessaSDK::QueryString(const RequestPairs& pairs) {
    std::string query;
    for (const RequestPair& pair : pairs) {
        if (!query.empty()) query += '&';
        query += pair.name + "=" + pair.value.text;
    }
    return query;
}

std::string KessaSDK::FloatText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

// The parameters are taken by value because the routine can be suspended while the request runs,
// when references to the caller's temporaries would dangle.
template <class T>
engine::Routine KessaSDK::requestGet(std::string path, std::string query,
                                     std::function<void(std::optional<T>)> handler) {
    if (debug) engine::Log().info("Get请求接口:{}, 参数:{}", path, query.empty() ? "Null" : query);
    if (Offline()) {
        // Handlers get their nullopt offline too, so QueryData's callback still receives its 0.
        if (handler) handler(std::nullopt);
        co_return;
    }
    const std::string url = ApiHost() + path + "?" + query;
    HttpHelper::Action answered = [handler = std::move(handler)](std::optional<std::string> body) {
        std::optional<T> data = Payload<T>(body);
        if (!data) engine::Log().warn("Request fail:{}", ForLog(body));
        if (handler) handler(std::move(data));
    };
    // Awaited from a named routine: temporaries with destructors inside a co_await
    // expression are not destroyed reliably by every compiler when the routine is stopped.
    engine::Routine sending = HttpHelper::RequestGet(url, std::move(answered));
    co_await std::move(sending);
}

template <class T>
engine::Routine KessaSDK::requestPost(std::string path, std::string body,
                                      std::function<void(std::optional<T>)> handler) {
    // This has to read the body before it is moved into the request below.
    if (debug) engine::Log().info("Post请求接口:{}, 参数:{}", path, body.empty() ? "Null" : body);
    if (Offline()) {
        if (handler) handler(std::nullopt);
        co_return;
    }
    const std::string url = ApiHost() + path;
    HttpHelper::Action answered = [handler = std::move(handler)](std::optional<std::string> text) {
        std::optional<T> data = Payload<T>(text);
        if (!data) engine::Log().warn("Request fail: {}", ForLog(text));
        if (handler) handler(std::move(data));
    };
    engine::Routine sending = HttpHelper::RequestPost(url, std::move(body), std::move(answered));
    co_await std::move(sending);
}

// Measures how far the service's clock is from this one. The request itself is stamped with the
// previous difference, as its pairs are built before the answer exists.
engine::Routine KessaSDK::SyncTime() {
    engine::Ref<KessaSDK> self(this);
    return requestGet<ReqTime>(kTimePath, BuildRequestData({}, false), [self](std::optional<ReqTime> answer) {
        if (!self) return;
        // Without a server time the difference would make every timestamp near 0; the
        // previous difference is the better guess.
        const std::optional<std::int64_t> server = answer ? answer->Seconds() : std::nullopt;
        // A time beyond what the clock can hold (about the years 1678 to 2262) is no time
        // either: the difference, and every timestamp made with it, would overflow.
        constexpr std::int64_t kClockSeconds =
            std::chrono::duration_cast<std::chrono::seconds>(engine::IClock::TimePoint::duration::max()).count();
        if (!server || *server > kClockSeconds || *server < -kClockSeconds) {
            // Offline() has already told the log, so the warning is kept for a service that was
            // asked and gave no usable time.
            if (self->Offline()) return;
            engine::Log().warn("KessaSDK: no server time, the clock difference stays {}", self->timediff);
            return;
        }
        // With the server at 1000 and this clock at 940 the difference is 60, which SignedPairs
        // adds to every later stamp.
        self->timediff = *server - GetTimestamp();
    });
}

// A stored id is used without a request, and the empty routine returned then is what
// WaitForLogin's valid() test looks for.
engine::Routine KessaSDK::TryRegister() {
    const std::string stored = DataHelper::GetString(kUserIdKey, "");
    if (!stored.empty()) {
        _UserId = stored;
        return {};
    }
    engine::Ref<KessaSDK> self(this);
    return requestPost<ReqRegister>(kRegisterPath, BuildRequestData({}, true), [self](std::optional<ReqRegister> answer) {
        // A failed registration stores nothing and leaves `_UserId` unset, so the next TryRegister
        // asks again.
        if (!self || !answer || answer->userId.empty()) return;
        DataHelper::SetString(kUserIdKey, answer->userId);
        self->_UserId = answer->userId;
    });
}

engine::Routine KessaSDK::Login() {
    engine::Ref<KessaSDK> self(this);
    return requestPost<ReqLogin>(kLoginPath, BuildRequestData({}, true), [self](std::optional<ReqLogin> answer) {
        if (!self) return;
        // A failed login clears both flags: the entrance is not hidden and no invitation is
        // offered.
        self->_HideEntrace = answer ? answer->inBlackList : false;
        self->_Invitable = answer ? !answer->hasFilledInviteCode : false;
    });
}

engine::Routine KessaSDK::WaitForLogin(float /*timeout*/) {
    // Dropped first, so TryRegister takes the id from the store or registers without a userId
    // pair.
    _UserId.reset();
    engine::Log().info("开始登录");
    // Login() must be called after this wait: it signs its pairs at the call, and earlier the new
    // id would be missing from them.
    if (engine::Routine registering = TryRegister(); registering.valid()) co_await std::move(registering);
    // Reached as well when the id was already stored or the registration failed; the line marks
    // the step's end, not its success.
    engine::Log().info("KessaSDK注册完成");
    engine::Routine login = Login();
    co_await std::move(login);
    engine::Log().info("KessaSDK登陆完成");
}

// The amount is sent as a magnitude and a direction: -2.5 becomes value 2.5 with "decrease". A
// value of 0 also counts as "decrease".
void KessaSDK::SyncData(const std::string& key, double value, const std::string& source) {
    RequestPairs own;
    own.push_back({"dataKey", {key}});
    own.push_back({"value", {FloatText(static_cast<float>(std::abs(value))), true}});
    own.push_back({"source", {source}});
    own.push_back({"type", {value > 0 ? "increase" : "decrease"}});
    // No handler is given, so the outcome shows only as a warning in the log when the request
    // fails.
    StartCoroutine(requestPost<ReqSync>(kChangePath, BuildRequestData(own, true), {}));
}

void KessaSDK::QueryData(const std::string& key, std::function<void(float)> callback) {
    RequestPairs own;
    own.push_back({"dataKey", {key}});
    StartCoroutine(requestGet<ReqQuery>(kQueryPath, BuildRequestData(own, false),
                                        [callback = std::move(callback)](std::optional<ReqQuery> answer) {
                                            // A failed query reports 0, which the callback cannot
                                            // tell from a stored 0.
                                            if (callback) callback(answer ? answer->value : 0.0f);
                                        }));
}

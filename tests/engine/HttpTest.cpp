// The HTTP client against real peers on loopback: answers arrive from Poll only, a
// peer that is down, fails or hangs is reported without holding up the caller, and a
// certificate nobody vouches for is refused.
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/Http.h"
#include "tests/helpers/LoopbackPeer.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

using Peer = carmerge::testing::LoopbackPeer;

// The method is left at its default, which the peers' Get handlers rely on. The default timeout of
// 30 seconds is longer than the 20 second bound of PollUntilAnswered, so a request that gets stuck
// shows up as a missing answer and not as a timeout error.
HttpRequest Get(std::string url, double timeoutSeconds = 30) {
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    return request;
}

// Polls until the answer came or the bound passed; the number of polls it took.
int PollUntilAnswered(CurlHttpClient& http, const std::optional<HttpResponse>& answer,
                      std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int polls = 0;
    // The callback passed to Send fills the optional from within Poll, on this same thread, so
    // checking it needs no lock. The loop also ends at the deadline, hence callers assert that an
    // answer exists before they read it.
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        ++polls;
        // The short sleep gives the peer's thread time to work instead of spinning, and is skipped
        // once the answer is in.
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return polls;
}

// A self-signed certificate for 127.0.0.1, made for the test: no authority vouches for it.
struct SelfSigned {
    // Both pointers are owned here and released in the destructor. A peer built from them should
    // be declared after this object, so that it is torn down first.
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The offsets are seconds from now: valid from this moment until 3600 seconds later. The
        // certificate is therefore within its dates during the test, and expiry is not what gets
        // it refused.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        // The length of -1 lets OpenSSL measure the string itself, and the final -1, 0 appends the
        // entry as a new one at the end of the name.
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Using the subject as issuer is what makes the certificate self-signed. It has to happen
        // before signing, because the signature covers the issuer too.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    // X509_set_pubkey took its own reference to the key, so freeing the certificate doesn't
    // release the one held here and both calls are needed.
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

TEST(HttpTest, AGetAnswersFromPollWithStatusBodyAndHeaders) {
    Peer peer;
    peer.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("X-Reply", "yes");
        response.set_content("hi there", "text/plain");
    });
    ASSERT_TRUE(peer.Start());

    CurlHttpClient http;
    std::optional<HttpResponse> answer;
    int calls = 0;
    http.Send(Get(peer.Url("http", "/hello")), [&](const HttpResponse& r) {
        ++calls;
        answer = r;
    });
    EXPECT_FALSE(answer) << "the answer came inside Send";
    // An unanswered request counts as pending from Send until its callback has been delivered, so
    // this goes from 1 to 0 across the polling below.
    EXPECT_EQ(http.Pending(), 1u);
    PollUntilAnswered(http, answer);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->IsSuccess()) << answer->error;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "hi there");
    bool sawHeader = false;
    // The assignment binds last, so name and value must match on the same header. Accumulating
    // with |= lets other headers stand before or after it.
    for (const auto& [name, value] : answer->headers) sawHeader |= name == "X-Reply" && value == "yes";
    EXPECT_TRUE(sawHeader);
    EXPECT_EQ(http.Pending(), 0u);
    // Polling on after completion would raise the count to 2 if the finished request were
    // delivered again.
    for (int i = 0; i < 5; ++i) http.Poll();
    EXPECT_EQ(calls, 1);
}

TEST(HttpTest, APostCarriesItsBodyAndHeaders) {
    Peer peer;
    // Guards the four strings, which the handler writes on a server thread and the test reads on
    // its own.
    std::mutex mutex;
    std::string method, body, contentType, token;
    peer.server().Post("/in", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        method = request.method;
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        token = request.get_header_value("X-Token");
        // A status other than the usual 200 shows that the peer's own value is what reaches the
        // answer.
        response.status = 201;
        response.set_content("taken", "text/plain");
    });
    ASSERT_TRUE(peer.Start());

    CurlHttpClient http;
    std::optional<HttpResponse> answer;
    // Long enough that curl would otherwise wait for a "100 Continue".
    const std::string payload = "{\"data\":\"" + std::string(4000, 'x') + "\"}";
    HttpRequest post;
    post.method = "POST";
    post.url = peer.Url("http", "/in");
    // For a posted body curl would name a form encoding by default, so seeing JSON at the peer
    // proves that the caller's header took its place.
    post.headers = {{"Content-Type", "application/json"}, {"X-Token", "t-1"}};
    post.body = payload;
    http.Send(post, [&](const HttpResponse& r) { answer = r; });
    PollUntilAnswered(http, answer);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->IsSuccess()) << answer->error;
    EXPECT_EQ(answer->status, 201);
    EXPECT_EQ(answer->body, "taken");
    std::lock_guard lock(mutex);
    EXPECT_EQ(method, "POST");
    // Compares the full 4011 bytes, 9 before the run of x, 4000 in it and 2 after, so a truncated
    // or altered body would fail.
    EXPECT_EQ(body, payload);
    EXPECT_EQ(contentType, "application/json");
    EXPECT_EQ(token, "t-1");
}

TEST(HttpTest, OnlyA2xxStatusCountsAsSuccess) {
    Peer peer;
    peer.server().Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        // Group 0 is the whole path and group 1 the digits, so /status/404 makes the peer reply
        // 404.
        response.status = std::stoi(request.matches[1]);
    });
    ASSERT_TRUE(peer.Start());

    struct Case {
        int status;
        bool success;
    };
    // 299 checks the upper end of the success range. The 301 comes without a Location header, so
    // there is nothing to follow and it must be reported as it is.
    for (const Case& c : {Case{200, true}, Case{204, true}, Case{299, true}, Case{301, false}, Case{404, false},
                          Case{500, false}, Case{503, false}}) {
        CurlHttpClient http;
        std::optional<HttpResponse> answer;
        http.Send(Get(peer.Url("http", "/status/" + std::to_string(c.status))),
                  [&](const HttpResponse& r) { answer = r; });
        PollUntilAnswered(http, answer);
        ASSERT_TRUE(answer) << c.status;
        EXPECT_EQ(answer->status, c.status);
        // An unwelcome status is still a complete answer: a 404 has status 404, an empty error and
        // no success. The error text is kept for exchanges that failed to produce a response.
        EXPECT_TRUE(answer->error.empty()) << c.status << ": " << answer->error;
        EXPECT_EQ(answer->IsSuccess(), c.success) << c.status;
    }
}

TEST(HttpTest, APeerThatIsDownOrASchemeNotSpokenIsAnErrorWithNoStatus) {
    Peer peer;
    peer.server().Get("/", [](const httplib::Request&, httplib::Response&) {});
    ASSERT_TRUE(peer.Start());
    // The address is taken while the peer runs and the peer is then stopped, which leaves a
    // well-formed URL with nobody listening behind it.
    const std::string closed = peer.Url("http", "/");
    peer.Stop();

    for (const std::string& url : {closed, std::string("ftp://127.0.0.1:1/file"), std::string("not a url")}) {
        CurlHttpClient http;
        std::optional<HttpResponse> answer;
        http.Send(Get(url), [&](const HttpResponse& r) { answer = r; });
        // Even a URL that could be rejected on sight has to be reported through Poll, so callers
        // never meet their callback while still inside Send.
        EXPECT_FALSE(answer) << url << ": answered inside Send";
        PollUntilAnswered(http, answer);
        ASSERT_TRUE(answer) << url;
        EXPECT_EQ(answer->status, 0) << url;
        EXPECT_FALSE(answer->error.empty()) << url;
        EXPECT_FALSE(answer->IsSuccess()) << url;
    }
}

TEST(HttpTest, AHangingPeerTimesOutWhilePollKeepsReturning) {
    Peer peer;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Atomic because the handler sets it on a server thread while the polling loop reads it
    // without the mutex.
    std::atomic<bool> hanging = false;
    peer.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        hanging = true;
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and a release that came before the wait began. The
        // 30 second cap frees the handler even if no release arrives.
        released.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        response.set_content("late", "text/plain");
    });
    ASSERT_TRUE(peer.Start());

    CurlHttpClient http;
    std::optional<HttpResponse> answer;
    // Half a second is far below both the handler's 30 seconds and the loop's 20, so an answer
    // here has to come from the client's own timeout.
    http.Send(Get(peer.Url("http", "/slow"), 0.5), [&](const HttpResponse& r) { answer = r; });
    // While the peer holds the request, every Poll comes back.
    int pollsWhileHanging = 0;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < bound) {
        http.Poll();
        // Counts just the polls that returned without an answer after the request had reached the
        // handler. A Poll that blocked until the timeout would leave this at 1 at most, which the
        // last check rejects.
        if (hanging && !answer) ++pollsWhileHanging;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        // The flag changes under the mutex so the handler can't test it, miss the notification and
        // then sleep on. This comes before the assertions, since a failing ASSERT leaves the test
        // and would keep the handler waiting.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();

    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->IsSuccess());
    EXPECT_FALSE(answer->error.empty());
    EXPECT_GT(pollsWhileHanging, 1);
}

TEST(HttpTest, ACancelledRequestNeverCallsBackAndACallbackMaySendAgain) {
    Peer peer;
    std::atomic<int> served = 0;
    peer.server().Get("/n", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::to_string(++served), "text/plain");
    });
    ASSERT_TRUE(peer.Start());

    CurlHttpClient http;
    bool cancelledCalled = false;
    const auto cancelled = http.Send(Get(peer.Url("http", "/n")), [&](const HttpResponse&) { cancelledCalled = true; });
    http.Cancel(cancelled);
    // Cancel takes the request off the pending count at once, with no Poll in between.
    EXPECT_EQ(http.Pending(), 0u);

    std::optional<HttpResponse> second;
    // The outer callback calls Send on the client that is delivering it, so Poll must cope with
    // its set of requests growing while it hands out answers. The inner answer alone fills second,
    // so the wait spans both exchanges.
    http.Send(Get(peer.Url("http", "/n")), [&](const HttpResponse&) {
        http.Send(Get(peer.Url("http", "/n")), [&](const HttpResponse& r) { second = r; });
    });
    PollUntilAnswered(http, second);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsSuccess()) << second->error;
    EXPECT_FALSE(cancelledCalled);
}

TEST(HttpTest, ACertificateNoAuthorityVouchesForIsRefused) {
    SelfSigned identity;
    ASSERT_NE(identity.cert, nullptr);
    Peer peer(std::make_unique<httplib::SSLServer>(identity.cert, identity.key));
    // Makes sure the TLS server accepted the certificate and key, so that a failure further down
    // comes from the client's refusal and not from a broken peer.
    ASSERT_TRUE(peer.server().is_valid());
    std::atomic<bool> served = false;
    peer.server().Get("/secret", [&](const httplib::Request&, httplib::Response& response) {
        served = true;
        response.set_content("secret", "text/plain");
    });
    ASSERT_TRUE(peer.Start());

    CurlHttpClient http;
    std::optional<HttpResponse> answer;
    http.Send(Get(peer.Url("https", "/secret")), [&](const HttpResponse& r) { answer = r; });
    PollUntilAnswered(http, answer);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->IsSuccess());
    EXPECT_NE(answer->error, "");
    EXPECT_EQ(answer->body, "");
    // The handler not having run shows that the connection ended before the request was passed on.
    // Discarding the reply afterwards would not be enough, since the request itself would already
    // have gone out.
    EXPECT_FALSE(served);
}

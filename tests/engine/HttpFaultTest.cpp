// The HTTP client's faults, each against a loopback peer started here, seen the way the
// account client will see them: a caller that wants a JSON answer and has one failure
// path. Every fault must reach that path exactly once, from Poll, while the frames go on.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/net/Http.h"
#include "engine/services/Settings.h"
#include "tests/helpers/LoopbackPeer.h"

namespace {

using engine::CurlHttpClient;
using engine::HttpClientOptions;
using engine::HttpRequest;
using engine::HttpResponse;

using Peer = carmerge::testing::LoopbackPeer;

// A handler that holds its request until released (or a bound passes).
class Hold {
public:
    // Lets go of any handler still waiting, so a server thread is not left blocked for the rest of
    // the bound.
    ~Hold() { Release(); }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping and after each wake-up, so a release that came
        // earlier is not missed and a spurious wake-up does not end the wait. After 30 seconds it
        // returns anyway.
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return released_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        // The flag is not set back, so once released, later calls of Wait return at once.
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
};

// A certificate signed by its own key, for the given subject names ("IP:127.0.0.1", ...),
// and written as PEM so a client can be told to trust it.
class Identity {
public:
    explicit Identity(const std::string& names) {
        key_ = EVP_RSA_gen(2048);
        cert_ = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that allows the
        // extensions added below.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 7);
        // Valid from a minute ago until an hour from now, so that a small difference in clocks
        // does not make it not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("loopback test"),
                                   -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert_, name);
        X509V3_CTX context;
        X509V3_set_ctx(&context, cert_, cert_, nullptr, nullptr, 0);
        // The first extension lists the names a client may connect to; the second marks the
        // certificate as an authority, so the same PEM can serve as a client's CA file.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, names.c_str()},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value)) {
                // OpenSSL adds a copy of the extension, so the one made here still has to be
                // freed.
                X509_add_ext(cert_, extension, -1);
                X509_EXTENSION_free(extension);
            }
        }
        // Signing comes after every field is set, because the signature covers them; a later
        // change would make it invalid.
        X509_sign(cert_, key_, EVP_sha256());

        // mkstemp writes the chosen name over the X's, so this has to be a writable array, and
        // pem_ can be taken from it only after the call.
        char pattern[] = "/tmp/carmerge-http-ca-XXXXXX";
        const int fd = mkstemp(pattern);
        pem_ = pattern;
        // The stream takes over the descriptor, so closing the stream closes both.
        if (FILE* file = fdopen(fd, "w")) {
            PEM_write_X509(file, cert_);
            std::fclose(file);
        }
    }
    ~Identity() {
        // The overload with an error code does not throw when the file cannot be removed, which
        // matters inside a destructor.
        std::error_code ignored;
        std::filesystem::remove(pem_, ignored);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    // Lends the certificate, as key() lends the key: the Identity still owns them and must outlive
    // whoever holds the pointers.
    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    const std::string& pem() const { return pem_; }

private:
    X509* cert_ = nullptr;
    EVP_PKEY* key_ = nullptr;
    std::string pem_;
};

// A loopback port whose queue of connections is full and never taken from, so a new
// connection is never completed: the connect time-out's case.
class FullBacklog {
public:
    FullBacklog() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the system for a free one. It is
        // read back with getsockname and then used by the fillers and by Url.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The fillers connect without blocking, because a connection that does not fit in the
        // queue would otherwise hold up this constructor. They stay open to keep the queue full.
        for (int& fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        // Gives the connections time to settle in the queue, so that it is full before the client
        // under test tries its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~FullBacklog() {
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ok"; }

private:
    int listener_ = -1;
    int fillers_[3] = {-1, -1, -1};
    int port_ = 0;
};

// What the caller saw, and how many frames ran while it waited.
struct Outcome {
    int failures = 0;
    int successes = 0;
    // Set when the callback ran before Send returned, which would break the rule that answers come
    // from Poll.
    bool answeredInsideSend = false;
    // Counts the polls that ended without an answer; a client that blocks inside Poll would leave
    // this number small.
    int framesInFlight = 0;
    std::string why;
    nlohmann::json document;
    HttpResponse response;
    std::size_t pendingAfter = 0;
};

// Sends the request and runs "frames" (one Poll, then a short sleep) until the caller
// heard back, then a few more to see it hears nothing twice. The caller wants a JSON
// answer: anything else is its one failure path.
Outcome RunFrames(CurlHttpClient& http, HttpRequest request) {
    Outcome outcome;
    bool answered = false;
    http.Send(std::move(request), [&](const HttpResponse& response) {
        answered = true;
        outcome.response = response;
        if (!response.IsSuccess()) {
            ++outcome.failures;
            // An empty error text means that the peer did answer but with a status that is no
            // success, so a 500 becomes "status 500". Otherwise the client's own reason is kept.
            outcome.why = response.error.empty() ? "status " + std::to_string(response.status) : response.error;
            return;
        }
        // The last argument turns exceptions off: broken JSON gives a discarded value instead,
        // which then takes the same failure path as a transport fault.
        auto document = nlohmann::json::parse(response.body, nullptr, false);
        if (document.is_discarded()) {
            ++outcome.failures;
            outcome.why = "malformed answer";
            return;
        }
        ++outcome.successes;
        outcome.document = std::move(document);
    });
    // Read before the first Poll, so it can be true only if Send itself made the call.
    outcome.answeredInsideSend = answered;
    // Keeps a lost answer from hanging the tests. It is shorter than the 30 seconds of Hold and
    // the 60 second time-out of the backlog case, so those cannot quietly end a wait here.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < bound) {
        http.Poll();
        if (!answered) ++outcome.framesInFlight;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A second answer would raise failures or successes to 2, so the tests' exact counts also
    // check that the callback runs once.
    for (int i = 0; i < 10; ++i) http.Poll();
    outcome.pendingAfter = http.Pending();
    return outcome;
}

// Leaves everything but the address at the request's defaults, so the client's own options set the
// limits.
HttpRequest Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest Post(const std::string& url, const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    return request;
}

// This is the 65536 that the error text is checked for. The huge body is 16 MiB, 256 times as
// much, so it cannot pass by a rounding or buffer margin.
constexpr std::size_t kBound = 64 * 1024;
constexpr std::size_t kHuge = 16 * 1024 * 1024;

// One plain peer with every kind of bad answer, a second host that must never be reached,
// and two HTTPS peers: one for this address, one for another name.
class HttpFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = plain_.server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& r) { r.set_content(R"({"code":0})", "application/json"); });
        // Held until TearDown or for 30 seconds, far beyond the half second that Impatient allows.
        s.Get("/hang", [this](const httplib::Request&, httplib::Response& r) {
            hold_.Wait();
            r.set_content(R"({"code":0})", "application/json");
        });
        s.Get("/500", [](const httplib::Request&, httplib::Response& r) {
            r.status = 500;
            r.set_content(R"({"code":500})", "application/json");
        });
        // The status is a plain success and the JSON breaks off, so the client reports no fault
        // and the caller's parsing has to notice it.
        s.Get("/malformed", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"code":0,"data":{"balance":)", "application/json");
        });
        s.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(kHuge, 'x'), "application/json");
        });
        s.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& r) {
            // Chunks carry no total length, so the client cannot refuse by a header and has to
            // count what arrives. In pieces of 16 KiB the fourth reaches the bound of 65536 bytes
            // and the fifth goes over it.
            r.set_chunked_content_provider("application/json", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= kHuge) {
                    sink.done();
                    return true;
                }
                const std::string piece(16 * 1024, 'y');
                // The write reports failure once the client has hung up, and returning that ends
                // the transfer early.
                return sink.write(piece.data(), piece.size());
            });
        });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok", 301); });
        // A 303 has the client fetch the new address with GET, and /ok is registered for GET
        // alone. The 307 below keeps method and body, which /echo proves by sending the body back.
        s.Post("/form", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok", 303); });
        s.Post("/keep", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/echo", 307); });
        s.Post("/echo", [](const httplib::Request& q, httplib::Response& r) { r.set_content(q.body, "application/json"); });
        // Takes the rest of the path as the target, so a test can choose the redirect in its
        // address: "/to/" followed by a full URL sends the client there.
        s.Get(R"(/to/(.+))", [](const httplib::Request& q, httplib::Response& r) { r.set_redirect(q.matches[1].str()); });
        ASSERT_TRUE(plain_.Start());

        other_.server().Get(R"(/.*)", [this](const httplib::Request&, httplib::Response& r) {
            ++otherServed_;
            r.set_content(R"({"code":0})", "application/json");
        });
        // Another loopback address counts as another host while the traffic stays on this machine.
        // Systems that do not set it up stop here with the message.
        ASSERT_TRUE(other_.Start("127.0.0.2")) << "no second loopback address";

        // Both HTTPS peers raise the same counter, so a single number tells whether any request
        // got through TLS.
        for (auto* peer : {&secure_, &misnamed_}) {
            peer->server().Get("/ok", [this](const httplib::Request&, httplib::Response& r) {
                ++secureServed_;
                r.set_content(R"({"code":0})", "application/json");
            });
            ASSERT_TRUE(peer->server().is_valid());
            ASSERT_TRUE(peer->Start());
        }

        // The peer is local to SetUp and only its address is kept, so by the time a test asks for
        // it the port belonged to a peer that has since gone.
        Peer down;
        ASSERT_TRUE(down.Start());
        downUrl_ = down.Url("http", "/ok");
    }
    // Needed although Hold releases in its destructor: members are destroyed in reverse order, so
    // plain_ goes before hold_ and would still have a handler waiting on it.
    void TearDown() override { hold_.Release(); }

    // Limits loose enough for a loaded machine, except where a case tightens them.
    HttpClientOptions Options() const {
        HttpClientOptions options;
        options.timeoutSeconds = 5;
        options.connectTimeoutSeconds = 5;
        options.maxBodyBytes = kBound;
        return options;
    }
    static HttpClientOptions Impatient(HttpClientOptions options) {
        // Limits the whole request to half a second and leaves the connect limit as it was.
        options.timeoutSeconds = 0.5;
        return options;
    }

    // The identities are declared before the peers because the peers' initialisers use their
    // certificate and key; they are also destroyed after them.
    Identity trusted_{"IP:127.0.0.1,DNS:localhost"};
    Identity elsewhere_{"DNS:account.example.invalid"};
    Hold hold_;
    Peer plain_;
    Peer other_;
    Peer secure_{std::make_unique<httplib::SSLServer>(trusted_.cert(), trusted_.key())};
    Peer misnamed_{std::make_unique<httplib::SSLServer>(elsewhere_.cert(), elsewhere_.key())};
    std::string downUrl_;
    // Atomic because the handlers run on the servers' threads while the test reads the count on
    // its own.
    std::atomic<int> otherServed_ = 0;
    std::atomic<int> secureServed_ = 0;
};

TEST_F(HttpFaultTest, EveryFaultEndsInTheFailurePathOnceWithoutHoldingUpTheFrames) {
    struct Case {
        const char* name;
        std::function<std::string()> url;
        // An empty text is found in any reason, so such a case checks only that the request failed
        // once, not how it was worded.
        std::string why;  // part of the reason the caller is given, in lower case
        std::function<HttpClientOptions(HttpClientOptions)> adjust = [](HttpClientOptions o) { return o; };
    };
    const std::string otherHost = other_.Url("http", "/steal");
    // Has to live until the loop is over, as its open sockets are what keeps the queue full.
    const FullBacklog backlog;
    const Case cases[] = {
        {"service down", [&] { return downUrl_; }, ""},
        {"hanging past the time-out", [&] { return plain_.Url("http", "/hang"); }, "timed out", Impatient},
        {"a peer that never takes the connection", [&] { return backlog.Url(); }, "connect",
         [](HttpClientOptions o) {
             o.timeoutSeconds = 60;  // beyond the loop's patience: only the connect limit can end it in time
             o.connectTimeoutSeconds = 0.5;
             return o;
         }},
        {"500", [&] { return plain_.Url("http", "/500"); }, "status 500"},
        {"200 with a malformed body", [&] { return plain_.Url("http", "/malformed"); }, "malformed answer"},
        {"a body far above the bound", [&] { return plain_.Url("http", "/huge"); }, "larger than 65536 bytes"},
        {"the same, without a length", [&] { return plain_.Url("http", "/huge-chunked"); }, "larger than 65536"},
        {"a redirect to another host", [&] { return plain_.Url("http", "/to/" + otherHost); }, "another origin"},
        {"a redirect to another port", [&] { return plain_.Url("http", "/to/" + secure_.Url("http", "/ok")); },
         "another origin"},
        {"a redirect to https on the same host",
         [&] { return plain_.Url("http", "/to/" + secure_.Url("https", "/ok")); }, "another origin"},
        {"redirects without end", [&] { return plain_.Url("http", "/loop"); }, "more than 5 redirects"},
        {"a certificate the system does not trust", [&] { return secure_.Url("https", "/ok"); }, ""},
        {"a trusted certificate for another name", [&] { return misnamed_.Url("https", "/ok"); }, "",
         [&](HttpClientOptions o) {
             // Trusting this very certificate removes the doubt about its signer, so the wrong
             // name is the one reason left to refuse it.
             o.caFile = elsewhere_.pem();
             return o;
         }},
        {"a CA file that cannot be read", [&] { return secure_.Url("https", "/ok"); }, "",
         [&](HttpClientOptions o) {
             o.caFile = "/nonexistent/authority.pem";
             return o;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, so neither options nor a kept connection carry over from the
        // one before.
        CurlHttpClient http(c.adjust(Options()));
        const Outcome outcome = RunFrames(http, Get(c.url()));
        EXPECT_FALSE(outcome.answeredInsideSend);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        std::string why = outcome.why;  // curl words some of its reasons in more than one way
        // The character is taken as unsigned because tolower is undefined for negative values
        // other than EOF.
        std::transform(why.begin(), why.end(), why.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(why.find(c.why), std::string::npos) << outcome.why;
        // Holds for the refused bodies too: the caller must not be handed more than the bound
        // along with the error.
        EXPECT_LE(outcome.response.body.size(), kBound);
        EXPECT_EQ(outcome.pendingAfter, 0u);
    }
    // Checked after all cases: the failure alone would not show whether the redirect was followed
    // first and refused afterwards.
    EXPECT_EQ(otherServed_, 0) << "a redirect reached another host";
    EXPECT_EQ(secureServed_, 0) << "a certificate was not checked";
}

TEST_F(HttpFaultTest, AHangingPeerLetsManyFramesRunUntilTheTimeOut) {
    CurlHttpClient http(Impatient(Options()));  // the request leaves its time-out to the client's default
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = RunFrames(http, Get(plain_.Url("http", "/hang")));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(outcome.failures, 1);
    // Frames of about a millisecond each: a Poll that waited on the peer would leave a handful.
    EXPECT_GT(outcome.framesInFlight, 100);
    // The handler would hold on for 30 seconds and RunFrames gives up after 20, so less than 10
    // means that the half second limit did the work.
    EXPECT_LT(waited, 10.0) << "the client's time-out was not applied";
}

TEST_F(HttpFaultTest, WhatIsAllowedStillGoesThrough) {
    struct Case {
        const char* name;
        HttpRequest request;
        std::string body;  // the JSON text of the answer
        std::string caFile;
    };
    const Case cases[] = {
        {"a plain answer", Get(plain_.Url("http", "/ok")), R"({"code":0})", ""},
        {"a redirect on the same host", Get(plain_.Url("http", "/moved")), R"({"code":0})", ""},
        {"a POST sent on by 303 as a GET", Post(plain_.Url("http", "/form"), R"({"a":1})"), R"({"code":0})", ""},
        {"a POST kept by 307 with its body", Post(plain_.Url("http", "/keep"), R"({"a":1})"), R"({"a":1})", ""},
        {"https with the authority in the CA file", Get(secure_.Url("https", "/ok")), R"({"code":0})", trusted_.pem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClientOptions options = Options();
        options.caFile = c.caFile;
        CurlHttpClient http(options);
        const Outcome outcome = RunFrames(http, c.request);
        EXPECT_EQ(outcome.successes, 1) << outcome.why;
        EXPECT_EQ(outcome.failures, 0);
        // Compares parsed documents, not text, so spacing does not matter. The 307 case expects
        // the posted body back, which shows it was sent again.
        EXPECT_EQ(outcome.document, nlohmann::json::parse(c.body));
    }
    // Exactly the one HTTPS case got through, so none of the other answers came from a secure
    // peer.
    EXPECT_EQ(secureServed_, 1);
}

TEST(HttpClientOptionsTest, SettingsGiveTheClientItsLimitsAndKeepDefaultsForUnusableValues) {
    const HttpClientOptions defaults;
    struct Case {
        std::map<std::string, std::string> values;
        HttpClientOptions expected;
    };
    // Starts from the defaults and changes only the named fields, so the expected values follow if
    // a default is altered.
    auto with = [&](auto change) {
        HttpClientOptions o = defaults;
        change(o);
        return o;
    };
    // Unusable covers zero, negative numbers, words, an empty text and "inf"; each leaves its own
    // limit at the default instead of raising an error.
    const Case cases[] = {
        {{}, defaults},
        {{{"http_ca_file", "/etc/private/ca.pem"},
          {"http_timeout_seconds", "12.5"},
          {"http_connect_timeout_seconds", "3"},
          {"http_max_body_bytes", "1000"}},
         with([](HttpClientOptions& o) {
             o.caFile = "/etc/private/ca.pem";
             o.timeoutSeconds = 12.5;
             o.connectTimeoutSeconds = 3;
             o.maxBodyBytes = 1000;
         })},
        {{{"http_timeout_seconds", "0"}, {"http_connect_timeout_seconds", "-2"}, {"http_max_body_bytes", "lots"}},
         defaults},
        {{{"http_timeout_seconds", ""}, {"http_max_body_bytes", "inf"}}, defaults},
    };
    for (const Case& c : cases) {
        // The lookup passed in finds nothing, so the values of the case are the only source and
        // the machine's surroundings cannot change the result.
        const engine::Settings settings(c.values, [](const std::string&) { return std::nullopt; });
        const HttpClientOptions got = HttpClientOptions::FromSettings(settings);
        EXPECT_EQ(got.caFile, c.expected.caFile);
        EXPECT_DOUBLE_EQ(got.timeoutSeconds, c.expected.timeoutSeconds);
        EXPECT_DOUBLE_EQ(got.connectTimeoutSeconds, c.expected.connectTimeoutSeconds);
        EXPECT_EQ(got.maxBodyBytes, c.expected.maxBodyBytes);
    }
}

TEST(HttpClientOptionsTest, TheShippedSettingsHaveEveryLimit) {
    const auto settings = engine::Settings::FromFile(engine::Settings::DefaultFile(),
                                                     [](const std::string&) { return std::nullopt; });
    for (const char* key : {"http_ca_file", "http_timeout_seconds", "http_connect_timeout_seconds", "http_max_body_bytes"}) {
        // Checks that the key is present, which an empty value also satisfies: http_ca_file is
        // shipped empty.
        EXPECT_TRUE(settings.Has(key)) << key;
    }
    const HttpClientOptions shipped = HttpClientOptions::FromSettings(settings);
    EXPECT_EQ(shipped.caFile, "");
    // The connect limit must be the shorter one, since otherwise the limit on the whole request
    // would run out first and the connect limit would have no effect.
    EXPECT_GT(shipped.timeoutSeconds, shipped.connectTimeoutSeconds);
}

}  // namespace

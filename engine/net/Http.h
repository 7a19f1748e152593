#pragma once
// HTTP requests that never hold up the frame. Send() only queues the transfer; Poll()
// (once per frame, on the main thread) moves every transfer on without waiting and
// calls the callbacks of those that finished, so answers arrive on the main thread.
// TLS certificates and host names are verified against the system's authorities (plus
// an optional file of private ones); only http and https are spoken. Every transfer has
// a time limit, an answer's body a size limit, and a redirect is followed only to the
// same scheme, host and port: anything else ends as a failed response.
//
//   CurlHttpClient http(HttpClientOptions::FromSettings(settings));
//   HttpRequest post;
//   post.method = "POST"; post.url = url; post.body = json;
//   http.Send(post, [](const HttpResponse& r) { if (r.IsSuccess()) ...; });
//   ... every frame: http.Poll();
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST", or any other verb the peer knows
    std::string url;
    HttpHeaders headers;  // sent as given, in order
    std::string body;     // sent when not empty, or always for POST
    // Real time; 0 takes the client's default. There is no way to wait for ever.
    double timeoutSeconds = 0;         // the whole transfer, redirects included
    double connectTimeoutSeconds = 0;  // reaching the peer
};

struct HttpResponse {
    long status = 0;    // the peer's status code; 0 when no answer came
    std::string body;   // the answer's body
    HttpHeaders headers;  // the answer's headers, names as the peer wrote them
    std::string error;  // why the transfer failed (refused, timed out, TLS ...); empty when an answer came

    // An answer came with a 2xx status.
    bool IsSuccess() const { return error.empty() && status >= 200 && status < 300; }
};

using HttpCallback = std::function<void(const HttpResponse& response)>;

class HttpClient {
public:
    using RequestId = std::uint64_t;

    virtual ~HttpClient() = default;
    // Queues a request; its callback runs from a later Poll(), exactly once, unless the
    // request is cancelled or the client destroyed first.
    virtual RequestId Send(HttpRequest request, HttpCallback callback) = 0;
    // Drops a queued or running request; its callback never runs. Unknown ids are ignored.
    virtual void Cancel(RequestId id) = 0;
    // Moves the transfers on without blocking and runs the callbacks of the finished ones.
    virtual void Poll() = 0;
    // Requests sent and not yet answered or cancelled.
    virtual std::size_t Pending() const = 0;
};

class Settings;

struct HttpClientOptions {
    // A PEM file of authorities trusted besides the system's (a private service's own
    // authority); empty: the system's alone. A file that cannot be read is logged and
    // adds nothing.
    std::string caFile;
    double timeoutSeconds = 30;         // a request's default for the whole transfer
    double connectTimeoutSeconds = 10;  // a request's default for reaching the peer
    std::size_t maxBodyBytes = 4 * 1024 * 1024;  // a longer answer fails, and is not kept
    int maxRedirects = 5;  // same-origin hops; one more fails the request

    // From the settings http_ca_file, http_timeout_seconds, http_connect_timeout_seconds
    // and http_max_body_bytes; a missing or unusable value keeps the default above.
    static HttpClientOptions FromSettings(const Settings& settings);
};

// libcurl's multi interface.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpClientOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId Send(HttpRequest request, HttpCallback callback) override;
    void Cancel(RequestId id) override;
    void Poll() override;
    std::size_t Pending() const override;

    const HttpClientOptions& options() const;

private:
    struct Transfer;
    struct State;
    // Sets the transfer up for the redirect it got; false (with the error set, when it
    // is refused) delivers the answer as it is.
    bool FollowRedirect(Transfer& transfer);
    std::unique_ptr<State> state_;
};

}  // namespace engine

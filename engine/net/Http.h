#pragma once
// HTTP requests that never hold up the frame. Send() only queues the transfer; Poll()
// (once per frame, on the main thread) moves every transfer on without waiting and
// calls the callbacks of those that finished, so answers arrive on the main thread.
// TLS certificates and host names are verified; only http and https are spoken.
//
//   CurlHttpClient http;
//   HttpRequest post;
//   post.method = "POST"; post.url = url; post.body = json;
//   http.Send(post, [](const HttpResponse& r) { if (r.IsSuccess()) ...; });
//   ... every frame: http.Poll();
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
    double timeoutSeconds = 30;         // the whole transfer, real time
    double connectTimeoutSeconds = 10;  // reaching the peer, real time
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

// libcurl's multi interface.
class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId Send(HttpRequest request, HttpCallback callback) override;
    void Cancel(RequestId id) override;
    void Poll() override;
    std::size_t Pending() const override;

private:
    struct Transfer;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine

/*
 * Sends GET and POST requests and waits for their answers without blocking the frame. Both entry
 * points only fill in a request; the shared coroutine sends it, suspends until the transport's
 * callback sets a flag, and then calls the action once.
 */
#include "online/HttpHelper.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace HttpHelper {

namespace {

// Shared by the routine and the transport's callback: the routine may be gone (its
// owner destroyed) when the answer comes.
struct Pending {
    bool done = false;
    engine::HttpResponse response;
};

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle after the first suspension.
engine::Routine Request(engine::HttpRequest request, Action action) {
    auto pending = std::make_shared<Pending>();
    // Copied out because the request is moved away before the log line needs it.
    const std::string method = request.method;
    engine::Services::Http().Send(std::move(request), [pending](const engine::HttpResponse& response) {
        pending->response = response;
        pending->done = true;
    });
    auto answered = engine::WaitUntil([pending] { return pending->done; });
    co_await answered;

    const engine::HttpResponse& response = pending->response;
    if (!response.error.empty()) engine::Log().warn("HttpHelper: {} failed: {}", method, response.error);
    // Only 200 counts: a 404 or a 204 without a transport error gives the action no body, and logs
    // nothing.
    if (response.error.empty() && response.status == 200) {
        if (action) action(response.body);
        co_return;
    }
    if (action) action(std::nullopt);
}

}  // namespace

engine::Routine RequestGet(std::string url, Action action) {
    engine::HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    return Request(std::move(request), std::move(action));
}

engine::Routine RequestPost(std::string url, std::string postData, Action action) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = std::move(postData);
    request.headers.emplace_back("Content-Type", "application/json");
    return Request(std::move(request), std::move(action));
}

}  // namespace HttpHelper

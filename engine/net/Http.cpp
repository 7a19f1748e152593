#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An answer past this size is cut off with an error rather than filling the memory.
constexpr std::size_t kMaxAnswerBytes = 32 * 1024 * 1024;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L; }

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

struct CurlHttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;  // keeps the URL and body alive while curl reads them
    HttpResponse response;
    HttpCallback callback;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer->response.body.size() + bytes > kMaxAnswerBytes) {
            transfer->tooLarge = true;
            return 0;  // curl stops the transfer with a write error
        }
        transfer->response.body.append(data, bytes);
        return bytes;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        // A new status line (after "100 Continue") starts a new set of headers.
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->response.headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            transfer->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return bytes;
    }
};

struct CurlHttpClient::State {
    CURLM* multi = nullptr;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> running;
    // Requests that failed before curl took them; answered by the next Poll, never
    // from inside Send.
    std::vector<std::unique_ptr<Transfer>> refused;
    // Finished in this Poll, callbacks not yet run (a callback may cancel another one).
    std::vector<std::unique_ptr<Transfer>> delivering;
};

CurlHttpClient::CurlHttpClient() : state_(std::make_unique<State>()) {
    InitCurlOnce();
    state_->multi = curl_multi_init();
    if (!state_->multi) Log().error("Http: curl_multi_init failed; every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& [id, transfer] : state_->running) {
        if (state_->multi) curl_multi_remove_handle(state_->multi, transfer->easy);
    }
    state_->running.clear();
    if (state_->multi) curl_multi_cleanup(state_->multi);
}

HttpClient::RequestId CurlHttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = state_->nextId++;
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    const RequestId id = transfer->id;

    auto refuse = [&](std::string why) {
        transfer->response.error = std::move(why);
        state_->refused.push_back(std::move(transfer));
        return id;
    };
    if (!state_->multi) return refuse("no HTTP engine");
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return refuse("curl_easy_init failed");

    CURL* easy = transfer->easy;
    const HttpRequest& r = transfer->request;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str()) != CURLE_OK) return refuse("bad URL '" + r.url + "'");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

    const std::string method = Upper(r.method);
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (method == "POST" || !r.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }

    for (const auto& [name, value] : r.headers) {
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    // A body would otherwise wait a second for a "100 Continue" that many peers never send.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    if (CURLMcode added = curl_multi_add_handle(state_->multi, easy); added != CURLM_OK) {
        return refuse(curl_multi_strerror(added));
    }
    state_->running.emplace(id, std::move(transfer));
    return id;
}

void CurlHttpClient::Cancel(RequestId id) {
    if (auto found = state_->running.find(id); found != state_->running.end()) {
        curl_multi_remove_handle(state_->multi, found->second->easy);
        state_->running.erase(found);
        return;
    }
    auto& refused = state_->refused;
    refused.erase(std::remove_if(refused.begin(), refused.end(), [id](const auto& t) { return t->id == id; }),
                  refused.end());
    for (auto& transfer : state_->delivering) {
        if (transfer && transfer->id == id) transfer->callback = nullptr;
    }
}

void CurlHttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> finished = std::move(state_->refused);
    state_->refused.clear();

    if (state_->multi && !state_->running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(state_->multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(state_->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(state_->multi, message->easy_handle);
            auto found = state_->running.find(done ? done->id : 0);
            if (found == state_->running.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            state_->running.erase(found);

            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
            if (result != CURLE_OK) {
                if (transfer->tooLarge) {
                    transfer->response.error = "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
                } else if (transfer->errorBuffer[0] != '\0') {
                    transfer->response.error = transfer->errorBuffer;
                } else {
                    transfer->response.error = curl_easy_strerror(result);
                }
            }
            finished.push_back(std::move(transfer));
        }
    }

    // Callbacks last: one may send or cancel requests of this client.
    state_->delivering = std::move(finished);
    for (std::size_t i = 0; i < state_->delivering.size(); ++i) {
        HttpCallback callback = std::move(state_->delivering[i]->callback);
        if (!callback) continue;
        try {
            callback(state_->delivering[i]->response);
        } catch (const std::exception& error) {
            Log().error("Http: the callback of {} {} failed: {}", state_->delivering[i]->request.method,
                        state_->delivering[i]->request.url, error.what());
        }
    }
    state_->delivering.clear();
}

std::size_t CurlHttpClient::Pending() const { return state_->running.size() + state_->refused.size(); }

}  // namespace engine

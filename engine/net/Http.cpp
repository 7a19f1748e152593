/*
 * Runs HTTP transfers on one curl multi handle, driven from the frame loop. Send builds a Transfer
 * with its own easy handle and puts it in `running`, or in `refused` when it could not start. Poll
 * lets curl work, takes out what finished, sends same-origin redirects round again and then runs
 * the callbacks from `delivering`. A Transfer is handed from list to list by unique_ptr, so it has
 * one owner and a fixed address, which curl's raw pointers to it depend on. An easy handle must
 * leave the multi handle before its Transfer is destroyed.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

void InitCurlOnce() {
    // The flag is shared by all clients in the process, so a second client does not initialise
    // curl again.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Never 0: curl reads 0 as "no limit".
long Milliseconds(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0 + 0.5)); }

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Scheme, host and port of an absolute URL, the port filled in from the scheme.
std::optional<std::string> Origin(const char* url) {
    CURLU* parsed = curl_url();
    if (!parsed) return std::nullopt;
    std::optional<std::string> origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // The chain stops at the first part that fails, leaving `origin` empty and the later pointers
    // null, which curl_free accepts.
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = Lower(scheme) + "://" + Lower(host) + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return origin;
}

// Other 3xx codes, such as 304, are delivered as ordinary answers.
bool IsRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Adds the private authorities to the store curl filled with the system's.
CURLcode AddAuthorities(CURL*, void* context, void* authorities) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    // The store takes its own reference to each certificate; the client's vector keeps the ones it
    // frees in its destructor.
    for (X509* authority : *static_cast<std::vector<X509*>*>(authorities)) X509_STORE_add_cert(store, authority);
    // A certificate that could not be added leaves an entry in OpenSSL's per-thread error queue,
    // where a later TLS call could take it for its own failure.
    ERR_clear_error();
    return CURLE_OK;
}

// The caller owns the returned certificates and must X509_free them. A file that cannot be opened
// or holds none gives an empty vector.
std::vector<X509*> ReadAuthorities(const std::string& file) {
    std::vector<X509*> authorities;
    BIO* input = BIO_new_file(file.c_str(), "r");
    if (!input) {
        Log().error("Http: cannot read the authorities file '{}'; only the system's are trusted", file);
        return authorities;
    }
    while (X509* authority = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) authorities.push_back(authority);
    ERR_clear_error();  // the end of the file reads as an error
    BIO_free(input);
    if (authorities.empty()) {
        Log().error("Http: no certificate in the authorities file '{}'; only the system's are trusted", file);
    }
    return authorities;
}

// A setting that is a positive number, or nothing (with a warning when it is set but unusable).
std::optional<double> PositiveSetting(const Settings& settings, const char* key) {
    const auto text = settings.Find(key);
    if (!text || text->empty()) return std::nullopt;
    const double value = settings.GetDouble(key, -1);
    // Written as !(value > 0) so that NaN is rejected too; the -1 fallback also ends here.
    if (!(value > 0) || !std::isfinite(value)) {
        Log().warn("Http: '{}' must be a positive number; using the default", key);
        return std::nullopt;
    }
    return value;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Once a first character is found, the search for the last one cannot fail.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// One request from Send to its callback. curl holds raw pointers to this object, its error buffer,
// its body and its header list, so it must stay where it is while the easy handle lives.
struct CurlHttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;  // keeps the URL and body alive while curl reads them
    HttpResponse response;
    HttpCallback callback;
    std::size_t maxBodyBytes = 0;
    Clock::time_point deadline;
    int redirects = 0;
    bool tooLarge = false;
    // Filled by curl when a transfer fails; a first byte of zero makes Poll fall back to curl's
    // general text for the error code.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes before the header list, which it still points to.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        // The test comes before the append, so the kept body never passes the limit; a body of
        // exactly maxBodyBytes is accepted.
        if (transfer->response.body.size() + bytes > transfer->maxBodyBytes) {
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
            // Split at the first colon only: "Date: 10:20:30" gives "Date" and "10:20:30". The
            // blank line that ends the headers has no colon and is skipped.
            transfer->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        // Any other count would make curl abort the transfer.
        return bytes;
    }
};

// What the client keeps between calls. Outside Poll, the transfers in `running` are those attached
// to `multi`.
struct CurlHttpClient::State {
    HttpClientOptions options;
    std::vector<X509*> authorities;  // from options.caFile
    CURLM* multi = nullptr;
    // Starts at 1, which leaves 0 free to mean "no transfer" in Poll.
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> running;
    // Requests that failed before curl took them; answered by the next Poll, never
    // from inside Send.
    std::vector<std::unique_ptr<Transfer>> refused;
    // Finished in this Poll, callbacks not yet run (a callback may cancel another one).
    std::vector<std::unique_ptr<Transfer>> delivering;
};

HttpClientOptions HttpClientOptions::FromSettings(const Settings& settings) {
    HttpClientOptions options;
    options.caFile = settings.GetString("http_ca_file");
    if (auto seconds = PositiveSetting(settings, "http_timeout_seconds")) options.timeoutSeconds = *seconds;
    if (auto seconds = PositiveSetting(settings, "http_connect_timeout_seconds")) {
        options.connectTimeoutSeconds = *seconds;
    }
    if (auto bytes = PositiveSetting(settings, "http_max_body_bytes")) {
        // The cap keeps the value within a 64-bit size_t, since converting a double that does not
        // fit is undefined. A fraction is cut off.
        options.maxBodyBytes = static_cast<std::size_t>(std::min(*bytes, 1e12));
    }
    return options;
}

CurlHttpClient::CurlHttpClient(HttpClientOptions options) : state_(std::make_unique<State>()) {
    // Must come before curl_multi_init, which needs curl's global state.
    InitCurlOnce();
    state_->options = std::move(options);
    if (!state_->options.caFile.empty()) state_->authorities = ReadAuthorities(state_->options.caFile);
    state_->multi = curl_multi_init();
    if (!state_->multi) Log().error("Http: curl_multi_init failed; every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
    // Handles are detached first, then destroyed with their transfers, and only then is the multi
    // handle closed. The certificates go last because AddAuthorities reads them during handshakes.
    // Callbacks still waiting are dropped without a call.
    for (auto& [id, transfer] : state_->running) {
        if (state_->multi) curl_multi_remove_handle(state_->multi, transfer->easy);
    }
    state_->running.clear();
    if (state_->multi) curl_multi_cleanup(state_->multi);
    for (X509* authority : state_->authorities) X509_free(authority);
}

const HttpClientOptions& CurlHttpClient::options() const { return state_->options; }

// Fills in a Transfer, sets up its easy handle and attaches it; the network is first touched by
// Poll. Failures take the same road as answers, through a later callback, so the caller gets an id
// either way.
HttpClient::RequestId CurlHttpClient::Send(HttpRequest request, HttpCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = state_->nextId++;
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    transfer->maxBodyBytes = state_->options.maxBodyBytes;
    // Copied now because `transfer` is empty once it has been moved into a list.
    const RequestId id = transfer->id;
    const HttpClientOptions& options = state_->options;
    const double timeout = transfer->request.timeoutSeconds > 0 ? transfer->request.timeoutSeconds : options.timeoutSeconds;
    // Connecting may not outlast the whole transfer: a timeout of 5 with a connect timeout of 10
    // gives 5 for both.
    const double connectTimeout = std::min(
        timeout, transfer->request.connectTimeoutSeconds > 0 ? transfer->request.connectTimeoutSeconds
                                                             : options.connectTimeoutSeconds);
    // Fixed once here, so that redirects share one time budget instead of each starting a new one.
    transfer->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));

    // Moves `transfer` away, so each use must return at once.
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
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str()) != CURLE_OK) return refuse("bad URL '" + r.url + "'");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!state_->authorities.empty()) {
        // curl keeps this address, so the vector must stay in place and unchanged while transfers
        // run; it is filled only in the constructor.
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &state_->authorities);
        if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddAuthorities) != CURLE_OK) {
            // A TLS library other than OpenSSL: the file replaces the system's store.
            curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        }
    }
    // Redirects are followed by Poll, which first checks where they lead.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(timeout));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(connectTimeout));
    // Stops an answer whose announced length is already too big; OnBody catches those that
    // announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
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
        // curl does not copy the body, so the pointer must be to the Transfer's own request. The
        // explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }

    for (const auto& [name, value] : r.headers) {
        // curl takes "Name:" without a value as an order to remove the header; "Name;" sends it
        // empty.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    // A body would otherwise wait a second for a "100 Continue" that many peers never send.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    // On failure the handle was never attached, so the refused Transfer can be destroyed without
    // detaching it.
    if (CURLMcode added = curl_multi_add_handle(state_->multi, easy); added != CURLM_OK) {
        return refuse(curl_multi_strerror(added));
    }
    state_->running.emplace(id, std::move(transfer));
    return id;
}

// Looks in the three places a request can be: running, refused, or finished and waiting for its
// callback in the current Poll.
void CurlHttpClient::Cancel(RequestId id) {
    if (auto found = state_->running.find(id); found != state_->running.end()) {
        // Must precede the erase, which destroys the easy handle.
        curl_multi_remove_handle(state_->multi, found->second->easy);
        state_->running.erase(found);
        return;
    }
    auto& refused = state_->refused;
    refused.erase(std::remove_if(refused.begin(), refused.end(), [id](const auto& t) { return t->id == id; }),
                  refused.end());
    // Poll is walking this vector when a callback cancels, so the entry stays and only loses its
    // callback.
    for (auto& transfer : state_->delivering) {
        if (transfer && transfer->id == id) transfer->callback = nullptr;
    }
}

// Checks the target and prepares the same easy handle for the next hop; Poll attaches it again.
// When it refuses, the 3xx status stays in the response beside the error.
bool CurlHttpClient::FollowRedirect(Transfer& transfer) {
    char* target = nullptr;
    // curl resolves a relative Location to an absolute URL. The string belongs to the handle and
    // must not be freed.
    curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &target);
    if (!target) return false;  // no Location: the 3xx is the answer
    char* current = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &current);
    const auto from = Origin(current ? current : transfer.request.url.c_str());
    const auto to = Origin(target);
    HttpResponse& response = transfer.response;
    // The answer may carry a signature or a session for this peer alone.
    if (!from || !to || *from != *to) {
        response.error = "redirect to another origin refused: " + std::string(target);
        return false;
    }
    // With a limit of 5, the fifth hop starts at a count of 4 and passes; the sixth finds 5 and
    // fails.
    if (transfer.redirects >= state_->options.maxRedirects) {
        response.error = "more than " + std::to_string(state_->options.maxRedirects) + " redirects";
        return false;
    }
    const auto left = std::chrono::duration<double>(transfer.deadline - Clock::now()).count();
    if (left <= 0) {
        response.error = "timed out while redirected";
        return false;
    }

    ++transfer.redirects;
    CURL* easy = transfer.easy;
    if (curl_easy_setopt(easy, CURLOPT_URL, target) != CURLE_OK) {
        response.error = "bad redirect '" + std::string(target) + "'";
        return false;
    }
    const std::string method = Upper(transfer.request.method);
    // As browsers do: 303 asks for a GET, and so do 301 and 302 after a POST.
    if ((response.status == 303 && method != "GET" && method != "HEAD") ||
        ((response.status == 301 || response.status == 302) && method == "POST")) {
        // Clears a custom verb, which would otherwise override the GET. Statuses 307 and 308 do
        // not come here and repeat the method and body.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // With a limit of 30 seconds and 12 used, the next hop gets 18000 ms.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(left));
    // Without this the next answer's body would be appended to the redirect's.
    response = HttpResponse{};
    transfer.tooLarge = false;
    transfer.errorBuffer[0] = '\0';
    return true;
}

void CurlHttpClient::Poll() {
    // Taken out at the start, so a request refused during a callback below waits for the next
    // Poll.
    std::vector<std::unique_ptr<Transfer>> finished = std::move(state_->refused);
    state_->refused.clear();

    if (state_->multi && !state_->running.empty()) {
        std::vector<std::unique_ptr<Transfer>> redirected;
        int stillRunning = 0;
        curl_multi_perform(state_->multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(state_->multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // Read before the handle is removed, because the message does not outlive that call.
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(state_->multi, message->easy_handle);
            auto found = state_->running.find(done ? done->id : 0);
            if (found == state_->running.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            state_->running.erase(found);

            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->response.status);
            if (result != CURLE_OK) {
                // OnBody's stop reaches us as a plain write error, so the flag is what tells it
                // from other failures.
                if (transfer->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                    transfer->response.error =
                        "answer larger than " + std::to_string(transfer->maxBodyBytes) + " bytes";
                    transfer->response.body.clear();
                } else if (transfer->errorBuffer[0] != '\0') {
                    transfer->response.error = transfer->errorBuffer;
                } else {
                    transfer->response.error = curl_easy_strerror(result);
                }
            } else if (IsRedirect(transfer->response.status)) {
                if (FollowRedirect(*transfer)) {
                    redirected.push_back(std::move(transfer));
                    continue;
                }
            }
            finished.push_back(std::move(transfer));
        }
        // Attached only after the message loop; the next hop moves on in the next Poll.
        for (auto& transfer : redirected) {
            if (CURLMcode added = curl_multi_add_handle(state_->multi, transfer->easy); added != CURLM_OK) {
                transfer->response.error = curl_multi_strerror(added);
                finished.push_back(std::move(transfer));
                continue;
            }
            const RequestId id = transfer->id;
            state_->running.emplace(id, std::move(transfer));
        }
    }

    // Callbacks last: one may send or cancel requests of this client.
    state_->delivering = std::move(finished);
    for (std::size_t i = 0; i < state_->delivering.size(); ++i) {
        // Moved into a local so that a callback cancelling its own id does not destroy the
        // function while it runs.
        HttpCallback callback = std::move(state_->delivering[i]->callback);
        if (!callback) continue;
        // An exception leaving here would cost the remaining transfers their callbacks.
        try {
            callback(state_->delivering[i]->response);
        } catch (const std::exception& error) {
            Log().error("Http: the callback of {} {} failed: {}", state_->delivering[i]->request.method,
                        state_->delivering[i]->request.url, error.what());
        }
    }
    // Destroys the responses, so a callback must copy whatever it wants to keep.
    state_->delivering.clear();
}

// Transfers in `delivering` are not counted, so inside a callback the finished ones still waiting
// their turn are missing from the sum.
std::size_t CurlHttpClient::Pending() const { return state_->running.size() + state_->refused.size(); }

}  // namespace engine

/*
 * Serves test-controlled HTTP answers from a background thread while the test thread changes them
 * and reads the counters. The constructor registers the handler, binds a free port, starts the
 * listening thread and waits for it to run; the destructor stops the server and joins. One mutex
 * guards the maps that both threads touch, so a new answer applies from the next request handled.
 */
#pragma once
// A loopback HTTP peer whose answers the test sets and changes while it runs: each GET
// path answers its (status, body), any other path 404. It counts the requests of each
// path and keeps the last query string.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace carmerge::testing {

class LoopbackAnswers {
public:
    LoopbackAnswers() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so requests that end in 404 are included.
            ++requests_[request.path];
            std::string query;
            // Rebuilt from the parsed, decoded parameters, so it can differ from the raw text: a
            // value sent as a%20b is kept as "a b".
            for (const auto& [name, value] : request.params) query += (query.empty() ? "" : "&") + name + "=" + value;
            lastQuery_[request.path] = query;
            const auto answer = answers_.find(request.path);
            if (answer == answers_.end()) {
                response.status = 404;
                response.set_content("{}", "application/json");
                return;
            }
            response.status = answer->second.first;
            response.set_content(answer->second.second, "application/json");
        });
        // One request per connection: stopping never waits for a client's idle connection.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // When binding fails no thread is started and the port is not positive, so a test can tell
        // from Port().
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
            // Waits about two seconds at most, because a stop issued before the loop runs could be
            // missed and leave the destructor's join waiting.
            for (int i = 0; i < 2000 && !server_.is_running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackAnswers() {
        // Stopping comes first: it makes listen_after_bind return, without which join would block.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackAnswers(const LoopbackAnswers&) = delete;
    LoopbackAnswers& operator=(const LoopbackAnswers&) = delete;

    void Answer(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, std::move(body)};
    }
    int Port() const { return port_; }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The path is appended as is, so it must begin with a slash.
    std::string Url(const std::string& path) const { return Host() + path; }
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto count = requests_.find(path);
        return count == requests_.end() ? 0 : count->second;
    }
    std::string LastQuery(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto query = lastQuery_.find(path);
        return query == lastQuery_.end() ? "" : query->second;
    }

private:
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::map<std::string, int> requests_;
    std::map<std::string, std::string> lastQuery_;
    mutable std::mutex mutex_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace carmerge::testing

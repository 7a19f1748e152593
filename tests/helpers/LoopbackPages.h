/*
 * Serves a fixed set of HTML pages from a background thread and counts requests per path, and can
 * also supply a port with no listener for connection failure tests. The page map is set at
 * construction and only read afterwards; the mutex is there for the counters, which the handler
 * writes while the test reads them. Destruction stops the server before joining its thread.
 */
#pragma once
// Web pages on a free loopback port, for the web view tests: each path answers its
// HTML; any other path answers 404. It counts the requests of each path.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace carmerge::testing {

class LoopbackPages {
public:
    explicit LoopbackPages(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // Runs before the page lookup, so paths that answer 404 are counted as well.
            ++requests_[request.path];
            const auto page = pages_.find(request.path);
            if (page == pages_.end()) {
                response.status = 404;
                response.set_content("<html><body>not here</body></html>", "text/html");
                return;
            }
            response.set_content(page->second, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
            // Gives the loop up to about two seconds to start, so that a later stop reaches a
            // running server.
            for (int i = 0; i < 2000 && !server_.is_running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackPages() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackPages(const LoopbackPages&) = delete;
    LoopbackPages& operator=(const LoopbackPages&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto count = requests_.find(path);
        return count == requests_.end() ? 0 : count->second;
    }

private:
    std::map<std::string, std::string> pages_;
    std::map<std::string, int> requests_;
    mutable std::mutex mutex_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// A loopback port nobody listens on (taken, then let go).
inline int ClosedLoopbackPort() {
    // The address keeps port 0, which asks the system to pick a free port; getsockname then reads
    // back which one it chose. Since listen is not called, connections to it are refused. Closing
    // the socket releases the port, so another process could take it later.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    // Still -1 when bind or getsockname failed.
    return port;
}

}  // namespace carmerge::testing

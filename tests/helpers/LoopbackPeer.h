#pragma once
// An HTTP (or, given an SSLServer, HTTPS) server on a free port of a loopback address,
// serving from its own thread until the object goes. Tests add their routes to server().
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace carmerge::testing {

class LoopbackPeer {
public:
    explicit LoopbackPeer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LoopbackPeer() { Stop(); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    httplib::Server& server() { return *server_; }
    // Whether it listens (false: the address cannot be bound).
    bool Start(const std::string& host = "127.0.0.1") {
        host_ = host;
        port_ = server_->bind_to_any_port(host);
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_->is_running();
    }
    void Stop() {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& scheme, const std::string& path) const {
        return scheme + "://" + host_ + ":" + std::to_string(port_) + path;
    }
    int Port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string host_ = "127.0.0.1";
    int port_ = -1;
};

}  // namespace carmerge::testing

#pragma once
// An analytics collector on a loopback port, for upload tests. It answers POST /collect
// in one of three ways: takes the batch (records every event id, answers 200), answers
// 500, or hangs until the test releases it (then answers 503). It can go down and come
// back on the same port. Every wait in it is bounded, so a test that forgets to release
// a hang still ends; a hang that ran into its bound is reported by HangTimedOut().
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace carmerge::testing {

class LoopbackCollector {
public:
    enum class Mode { Accept, Fail, Hang };

    // Listening at once, on a free port of 127.0.0.1.
    LoopbackCollector() {
        auto server = MakeServer();
        port_ = server->bind_to_any_port("127.0.0.1");
        if (port_ > 0) Run(std::move(server));
    }
    ~LoopbackCollector() {
        ReleaseHang();
        Down();
    }
    LoopbackCollector(const LoopbackCollector&) = delete;
    LoopbackCollector& operator=(const LoopbackCollector&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

    // Stops listening: connections are refused until Up().
    void Down() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    // Listens again on the same port; false when the port could not be taken back.
    bool Up() {
        if (server_) return true;
        auto server = MakeServer();
        if (!server->bind_to_port("127.0.0.1", port_)) return false;
        Run(std::move(server));
        return true;
    }

    void SetMode(Mode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    // Lets a hanging request answer (and every later one in Hang mode go through at once).
    void ReleaseHang() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // The ids of the events of every batch it took, in arrival order (repeats kept).
    std::vector<std::string> AcceptedIds() const {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    int Requests() const { return requests_.load(); }
    int Hanging() const { return hanging_.load(); }
    bool HangTimedOut() const { return hangTimedOut_.load(); }

    // How long a hang lasts at most before it gives up by itself.
    static constexpr std::chrono::seconds kHangLimit{60};

private:
    std::unique_ptr<httplib::Server> MakeServer() {
        auto server = std::make_unique<httplib::Server>();
        // One request per connection: a kept-alive connection would hold Down() until
        // the server's read timeout.
        server->set_keep_alive_max_count(1);
        server->Post("/collect", [this](const httplib::Request& request, httplib::Response& response) {
            Handle(request, response);
        });
        return server;
    }

    void Run(std::unique_ptr<httplib::Server> server) {
        server_ = std::move(server);
        httplib::Server* running = server_.get();
        thread_ = std::thread([running] { running->listen_after_bind(); });
        // A stop before the loop runs would be lost, and Down() would wait for ever.
        for (int i = 0; i < 2000 && !running->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Handle(const httplib::Request& request, httplib::Response& response) {
        ++requests_;
        std::unique_lock lock(mutex_);
        if (mode_ == Mode::Hang) {
            ++hanging_;
            if (!changed_.wait_for(lock, kHangLimit, [this] { return released_; })) hangTimedOut_ = true;
            --hanging_;
            response.status = 503;
            return;
        }
        if (mode_ == Mode::Fail) {
            response.status = 500;
            return;
        }
        try {
            const nlohmann::json batch = nlohmann::json::parse(request.body);
            for (const auto& event : batch.at("events")) {
                accepted_.push_back(event.at("id").get<std::string>());
            }
        } catch (const std::exception&) {
            response.status = 400;
            return;
        }
        response.status = 200;
        response.set_content("{\"ok\":true}", "application/json");
    }

    int port_ = -1;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Mode mode_ = Mode::Accept;
    bool released_ = false;
    std::vector<std::string> accepted_;
    std::atomic<int> requests_{0};
    std::atomic<int> hanging_{0};
    std::atomic<bool> hangTimedOut_{false};
};

}  // namespace carmerge::testing

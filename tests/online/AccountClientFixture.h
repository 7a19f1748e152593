#pragma once
// The account client against the reference service on a loopback port: the service's
// clock and the game's clock start at the same moment, the store lives in memory, and
// frames run on the headless backend while real HTTP answers arrive. Pump() runs frames
// until a condition holds, with a bound in real time (loopback answers take real time,
// frames take none).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "online/KessaSDK.h"
#include "online/KessaSDKManager.h"
#include "state/DataHelper.h"
#include "tests/tools/ServiceFixture.h"

namespace account_test {

// A peer that answers every path with what the test sets: for the failures of a
// service that is up but answers wrong.
class ScriptedPeer {
public:
    ScriptedPeer() {
        auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++requests_;
            released_.wait(lock, [this] { return !hang_; });
            lastPath_ = request.path;
            response.status = status_;
            response.set_content(body_, "application/json");
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        // No kept-alive connections: stopping would wait for their read time-out.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedPeer() {
        Hang(false);
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // While hanging, requests are held without an answer.
    void Hang(bool hang) {
        {
            std::lock_guard lock(mutex_);
            hang_ = hang;
        }
        released_.notify_all();
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool hang_ = false;
    int status_ = 200;
    std::string body_ = "{}";
    std::string lastPath_;
    int requests_ = 0;
    int port_ = 0;
};

class AccountClientTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ResetProcessState();
        using engine::Services;
        settings_ = Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"application_id", "com.carmerge.test"},
                                               {"account_api_host", Origin()},
                                               {"account_app_key", kKey},
                                               {"account_app_secret", kSecret},
                                               {"http_timeout_seconds", "5"}},
            [](const std::string&) { return std::optional<std::string>{}; }));
        auto device = std::make_unique<engine::TestDevice>();
        device->version = kVersion;
        Services::Install(std::move(device));
        Services::Install(std::make_unique<engine::MemoryStorage>());
        clock_ = Services::Install(
            std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(std::chrono::seconds(now.load()))));
        StartProcess();
    }
    void TearDown() override {
        EndProcess();
        ResetProcessState();
        ServiceTest::TearDown();
    }

    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port); }

    // A new run of the game on the same store: a fresh world with the account
    // controller (and through it the client) in it.
    void StartProcess() {
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        backend_->SetAfterFrame([this] {
            clock_->Advance(std::chrono::duration<double>(backend_->step()));
            engine::Services::PollAll();
        });
        engine::GameObject::Create("KessaSDKManager")->AddComponent<KessaSDKManager>();
        backend_->RunFrame();
    }
    void EndProcess() {
        backend_.reset();
        world_.reset();
        DataHelper::ResetForTests();
    }
    void Restart() {
        EndProcess();
        StartProcess();
    }

    KessaSDK& Client() { return *KessaSDK::Instance(); }

    // Runs frames until done() holds; false after realSeconds of real time.
    bool Pump(const std::function<bool()>& done, double realSeconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            backend_->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs a routine on the client and pumps until it has ended.
    bool Run(engine::Routine routine, double realSeconds = 10) {
        const engine::RoutineHandle handle = Client().StartCoroutine(std::move(routine));
        return Pump([&] { return !world_->routines().IsRunning(handle); }, realSeconds);
    }
    // The client's start-up (time sync) has ended, so no request of its own is in flight.
    void WaitForStartUp() { ASSERT_TRUE(Pump([&] { return Client().StartUpFinished(); })); }

    engine::Settings* settings_ = nullptr;
    engine::TestClock* clock_ = nullptr;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
};

}  // namespace account_test

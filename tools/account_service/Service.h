#pragma once
// The reference account service: the signed API of the game's account client, the
// account pages with their "qz" links, a GeoIP answer, remote settings, push messages
// and an analytics collector, over HTTP or HTTPS on cpp-httplib.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tools/account_service/Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace account {

struct ServiceOptions {
    std::string appKey;
    std::string appSecret;
    std::string dbPath = "account_service.db";
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string certFile;  // both set: HTTPS
    std::string keyFile;
    std::int64_t windowSeconds = 300;  // accepted clock distance of a signed request
    std::size_t maxBodyBytes = 64 * 1024;
    int threads = 16;  // each open connection holds one while it is kept alive
    int keepAliveSeconds = 5;  // an idle kept-alive connection, and so a stop, waits this long
    std::int64_t pageSessionSeconds = 1800;
    std::string downloadLink;  // shared from the invitation page
    nlohmann::json remoteSettings = nlohmann::json::object();  // over the defaults
    nlohmann::json geoip = nlohmann::json::object();           // over the defaults
    // Seconds since 1970 UTC; the system clock unless a test sets it.
    std::function<std::int64_t()> clock;
};

// The remote settings served when nothing overrides them.
nlohmann::json DefaultRemoteSettings();

class AccountService {
public:
    explicit AccountService(ServiceOptions options);
    ~AccountService();
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    // Binds and starts serving on a thread of its own; answers the bound port. Throws
    // std::runtime_error when the port, the certificate or the database cannot be used.
    int Start();
    // Stops serving and waits for the serving thread. Safe to call twice.
    void Stop();
    // Blocks until Stop() (from another thread or a signal handler's thread).
    void Wait();

    int Port() const { return port_; }
    bool Tls() const { return !options_.certFile.empty(); }
    Store& Records() { return *store_; }

private:
    struct PageSession {
        std::string userId;
        std::string dataKey;
        std::int64_t expires = 0;
    };

    void Routes();
    std::int64_t Now() const;

    void Time(const httplib::Request& req, httplib::Response& res);
    void Register(const httplib::Request& req, httplib::Response& res);
    void Login(const httplib::Request& req, httplib::Response& res);
    void DataChange(const httplib::Request& req, httplib::Response& res);
    void DataQuery(const httplib::Request& req, httplib::Response& res);
    void Page(const httplib::Request& req, httplib::Response& res);
    void PageExchange(const httplib::Request& req, httplib::Response& res);
    void PageInvite(const httplib::Request& req, httplib::Response& res);
    void Geoip(const httplib::Request& req, httplib::Response& res);
    void RemoteSettings(const httplib::Request& req, httplib::Response& res);
    void PushPoll(const httplib::Request& req, httplib::Response& res);
    void PushAdd(const httplib::Request& req, httplib::Response& res);
    void Analytics(const httplib::Request& req, httplib::Response& res);

    std::string NewPageSession(const std::string& userId, const std::string& dataKey);
    bool FindPageSession(const std::string& token, PageSession& out);

    ServiceOptions options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = 0;
    std::mutex sessionsMutex_;
    std::map<std::string, PageSession> sessions_;
};

}  // namespace account

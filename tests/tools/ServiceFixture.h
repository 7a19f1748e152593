/*
 * Gives each test its own running service and the helpers to talk to it over HTTP. SetUp fills the
 * options, lets a subclass change them through Configure, starts the service and aims the client
 * at the port it returns. Request stamps and signs pairs from the same clock the service is given,
 * so moving `now` moves both sides. Post and Get send such pairs as a JSON body or a query, and
 * Envelope checks the answer's outer shape. Pairs changed after Request no longer match their
 * signature.
 */
#pragma once
// An account service on a loopback port with its database in a fresh folder, a clock
// the test moves, and a client that signs requests the way the game does.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/account_service/Protocol.h"
#include "tools/account_service/Service.h"

namespace account_test {

using account::Pair;
using account::Pairs;
using json = nlohmann::json;

// The key and the secret go both into the service's options and into the requests, which is what
// makes the two sides agree on a signature.
inline constexpr const char* kKey = "20240314092653";
inline constexpr const char* kSecret = "k3Ys3cr3tQ7x";
inline constexpr const char* kVersion = "0.1.0";

inline std::filesystem::path FreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "account-service-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
    // name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder();
        account::ServiceOptions options;
        options.appKey = kKey;
        options.appSecret = kSecret;
        options.dbPath = (folder_ / "accounts.db").string();
        options.downloadLink = "https://example.test/get?app=1";
        options.clock = [this] { return now.load(); };
        // Called after the defaults are set and before the service is built, so an override can
        // replace any of them.
        Configure(options);
        service = std::make_unique<account::AccountService>(options);
        port = service->Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override {
        // The order matters: the client goes first, then the service that uses the database, and
        // last the folder the database lies in.
        client.reset();
        service.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    virtual void Configure(account::ServiceOptions&) {}

    // The client's pairs: timestamp, appKey, version, userId when given, the own pairs,
    // then the signature.
    Pairs Request(const Pairs& own, const std::optional<std::string>& userId = std::nullopt,
                  std::int64_t clockOffset = 0) const {
        // The offset is applied before signing, so a request with a shifted time still carries a
        // matching signature: -600 sends "1699999400" at the starting clock.
        Pairs pairs{{"timestamp", std::to_string(now.load() + clockOffset)}, {"appKey", kKey}, {"version", kVersion}};
        if (userId) pairs.push_back({"userId", *userId});
        pairs.insert(pairs.end(), own.begin(), own.end());
        pairs.push_back({"sign", account::Sign(pairs, kSecret)});
        return pairs;
    }

    httplib::Result Post(const std::string& path, const Pairs& pairs) {
        return client->Post(path.c_str(), account::JsonBody(pairs), "application/json");
    }
    // The same pairs written by a JSON library, for values with quotes in them.
    static std::string Escaped(const Pairs& pairs) {
        // The ordered type keeps the pairs in their given order. A name that occurs twice is
        // written once, with its last value.
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        for (const auto& p : pairs) {
            // The number is parsed and written anew, so "1.20" would leave as 1.2 and differ from
            // the signed text.
            if (p.number) body[p.name] = nlohmann::ordered_json::parse(p.value);
            else body[p.name] = p.value;
        }
        return body.dump();
    }
    httplib::Result Get(const std::string& path, const Pairs& pairs) {
        return client->Get((path + "?" + account::QueryString(pairs)).c_str());
    }

    static json Envelope(const httplib::Result& res) {
        EXPECT_TRUE(res) << "no answer";
        // An empty object lets the caller go on after the reported failure instead of reading a
        // missing response.
        if (!res) return json::object();
        // With exceptions off, a body that is not JSON gives a discarded value, which the next
        // check reports with the raw text.
        json body = json::parse(res->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("code") && body.contains("msg") && body.contains("data"))
            << res->body;
        return body;
    }

    std::string RegisterUser() {
        json body = Envelope(Post("/api/extApi/sign/register", Request({})));
        return body["data"]["userId"].get<std::string>();
    }

    httplib::Result Change(const std::string& userId, const std::string& key, const std::string& type,
                           const std::string& value, const std::string& source = "CarDiaTask") {
        return Post("/api/extApi/sign/user/data/change",
                    Request({{"dataKey", key}, {"value", value, true}, {"source", source}, {"type", type}}, userId));
    }

    // The session token of the page's forms.
    static std::string SessionOf(const std::string& html) {
        std::string marker = "name=\"session\" value=\"";
        auto at = html.find(marker);
        if (at == std::string::npos) return "";
        // Takes a fixed 32 characters after the marker, so it depends on tokens of that length.
        return html.substr(at + marker.size(), 32);
    }

    // Atomic because the service may read its clock on another thread while the test moves it.
    std::atomic<std::int64_t> now{1'700'000'000};
    std::unique_ptr<account::AccountService> service;
    std::unique_ptr<httplib::Client> client;
    int port = 0;

private:
    std::filesystem::path folder_;
};

}  // namespace account_test

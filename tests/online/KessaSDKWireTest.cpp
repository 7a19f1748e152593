// What the account client puts on the wire, byte for byte, with a fixed clock, key and
// secret: the parameter order, the JSON body and the query forms, the signed text, the
// float text of a value, the log lines (never the secret); and how an answer is read.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/crypto/Crypto.h"
#include "engine/services/Services.h"
#include "frame/ProcessState.h"
#include "online/KessaSDK.h"
#include "online/ReqContainer.h"

namespace {

// Runs KessaSDK against an HTTP service that only records, and compares each captured request with
// text assembled by hand. The fixture fills the process-wide Services first, then builds the
// world, the backend and the component, so every test starts with a client that already has its
// key and secret. Two orders matter throughout: the pairs are sorted by name for the signature,
// but travel in the order in which they were added, with the sign last. The float text and the
// answer parsing are tested without the fixture, through direct calls.
constexpr const char* kHost = "https://accounts.example.test";
constexpr const char* kKey = "20240314092653";
constexpr const char* kSecret = "Kq7Zr2Xb9TmW";
// Seconds since the Unix epoch. The expected strings below spell out the same number, and the key
// and version too, so a change here has to be made there as well.
constexpr std::int64_t kNow = 1710408413;

// Keeps every request; answers only when the test says so.
class RecordingHttp final : public engine::HttpClient {
public:
    // The request and its callback go to the same position in two lists. The returned id is the
    // size after adding, so the request at position 0 has id 1.
    RequestId Send(engine::HttpRequest request, engine::HttpCallback callback) override {
        sent.push_back(request);
        callbacks.push_back(std::move(callback));
        return sent.size();
    }
    void Cancel(RequestId) override {}
    void Poll() override {
        for (auto& [index, response] : answers) {
            // The callback is taken out of the list before it runs. A second answer for the same
            // position therefore does nothing, and a callback that sends another request can grow
            // the list without moving the function being run.
            if (callbacks[index]) std::exchange(callbacks[index], nullptr)(response);
        }
        answers.clear();
    }
    // Reports none even while callbacks are waiting in the list.
    std::size_t Pending() const override { return 0; }
    // Only queues the response; the callback runs at the next Poll, which the fixture triggers
    // after a frame. The index is a position in sent, counted from 0, not the id that Send
    // returned.
    void Answer(std::size_t index, long status, std::string body) {
        engine::HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        answers.emplace_back(index, response);
    }

    std::vector<engine::HttpRequest> sent;
    std::vector<engine::HttpCallback> callbacks;
    std::vector<std::pair<std::size_t, engine::HttpResponse>> answers;
};

class KessaSDKWireTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Services outlive a single test, so whatever an earlier one left is dropped before the
        // new set is installed.
        ResetProcessState();
        using engine::Services;
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"account_api_host", kHost},
                                               {"store_key", "h4nq8rvw2yjc6tpx"},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"application_id", "com.carmerge.test"}},
            [](const std::string&) { return std::optional<std::string>{}; }));
        auto device = std::make_unique<engine::TestDevice>();
        device->version = "1.4.2";
        Services::Install(std::move(device));
        Services::Install(std::make_unique<engine::MemoryStorage>());
        // The pointer is kept because the test on simulated time moves this clock; in the others
        // it stands still at kNow.
        clock_ = Services::Install(
            std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(std::chrono::seconds(kNow))));
        http_ = Services::Install<engine::HttpClient>(std::make_unique<RecordingHttp>());
        world_ = std::make_unique<engine::World>();
        // GameObject::Create below is given no world, so this one has to be current before the
        // component is created.
        world_->MakeCurrent();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        // Queued HTTP answers reach their callbacks only through this poll, so a test has to run a
        // frame to see them.
        backend_->SetAfterFrame([] { engine::Services::PollAll(); });
        sdk_ = engine::GameObject::Create("KessaSDK")->AddComponent<KessaSDK>();
        sdk_->Init(kKey, kSecret);
    }
    void TearDown() override {
        // The backend was built on a reference to the world and so goes first. The process state
        // is reset last, when the world is gone.
        backend_.reset();
        world_.reset();
        ResetProcessState();
    }
    // The service is installed under its interface type, so Install hands back the base pointer.
    // The cast holds because SetUp puts a RecordingHttp there.
    RecordingHttp& Http() { return *static_cast<RecordingHttp*>(http_); }

    engine::HttpClient* http_ = nullptr;
    engine::TestClock* clock_ = nullptr;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    KessaSDK* sdk_ = nullptr;
};

// Without a service address nothing is sent: each request ends in its failure path at
// once, without a warning per request, and no account page is loaded.
TEST_F(KessaSDKWireTest, WithoutAServiceNothingIsSentAndEveryRequestFailsAtOnce) {
    // Init has already run with a valid address, so this also requires the client to look the
    // address up when it makes a request.
    engine::Services::Settings().Set("account_api_host", "");
    sdk_->SetUserId("u-42");
    engine::LogCapture log;
    // Left empty until the callback runs, so a callback with 0 can be told from no callback at
    // all. The same goes for loaded below.
    std::optional<float> balance;
    sdk_->QueryData("racerDiamond", [&](float value) { balance = value; });
    sdk_->SyncData("racerDiamond", 5, "CarDiaTask");
    sdk_->StartCoroutine(sdk_->Login());
    std::optional<bool> loaded;
    sdk_->webView = &engine::Services::WebView();
    sdk_->Enter("product", "racerDollar", [&](bool ok) { loaded = ok; });
    backend_->RunFrames(3);
    EXPECT_TRUE(Http().sent.empty());
    EXPECT_EQ(balance, 0.0f) << "a failed query calls back 0";
    EXPECT_EQ(loaded, false);
    EXPECT_FALSE(sdk_->Invitable());
    EXPECT_EQ(log.Count("Request fail"), 0u);
}

// A run on simulated time moves the game's clock far ahead of the world's; the stamp a
// request carries is the world's, which the service checks against its own clock.
TEST_F(KessaSDKWireTest, RequestsCarryTheWorldsTimeWhenTheGamesTimeIsSimulated) {
    engine::TestClock* game = clock_;
    // Starts at the same instant as the game's clock. After the two advances the game is 30 days
    // ahead and the world 7 seconds, so the stamp must be 1710408420.
    engine::TestClock world(game->UtcNow());
    game->SetRealClock(&world);
    game->Advance(std::chrono::hours(24 * 30));
    world.Advance(std::chrono::seconds(7));
    sdk_->StartCoroutine(sdk_->Login());
    ASSERT_EQ(Http().sent.size(), 1u);
    EXPECT_NE(Http().sent[0].body.find("\"timestamp\":\"" + std::to_string(kNow + 7) + "\""), std::string::npos)
        << Http().sent[0].body;
    EXPECT_EQ(KessaSDK::GetTimestamp(), kNow + 7);
    // The world clock is a local of this test, while the game's clock stays installed until
    // TearDown, so the link is cut before the local goes away.
    game->SetRealClock(nullptr);
    EXPECT_EQ(KessaSDK::GetTimestamp(), kNow + 24 * 30 * 3600) << "a test's own clock is its world's";
}

TEST_F(KessaSDKWireTest, LoginIsSignedOverTheSortedPairsAndPostedAsAFlatJsonBody) {
    sdk_->SetUserId("u-42");
    engine::LogCapture log;
    // The request is checked without running a frame, so the coroutine has to send before its
    // first wait.
    sdk_->StartCoroutine(sdk_->Login());
    ASSERT_EQ(Http().sent.size(), 1u);
    const engine::HttpRequest& login = Http().sent[0];

    // The pairs sorted by name and joined like a query, then the timestamp a second time and the
    // secret, both without a separator. The sign itself is not part of the text.
    const std::string signedText =
        std::string("appKey=20240314092653&timestamp=1710408413&userId=u-42&version=1.4.2") + "1710408413" + kSecret;
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.url, std::string(kHost) + "/api/extApi/sign/user/login");
    EXPECT_EQ(login.headers, (engine::HttpHeaders{{"Content-Type", "application/json"}}));
    // Here the pairs keep the order in which they were added: timestamp, key and version first,
    // then the request's own, then the sign.
    EXPECT_EQ(login.body, "{\"timestamp\":\"1710408413\",\"appKey\":\"20240314092653\",\"version\":\"1.4.2\","
                          "\"userId\":\"u-42\",\"sign\":\"" +
                              engine::Crypto::Sha1Hex(signedText) + "\"}");

    // The logged text ends with the repeated timestamp, just where the hashed text goes on with
    // the secret.
    EXPECT_TRUE(log.Contains("签名appKey=20240314092653&timestamp=1710408413&userId=u-42&version=1.4.21710408413"));
    EXPECT_TRUE(log.Contains("Post请求接口:/api/extApi/sign/user/login, 参数:" + login.body));
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(KessaSDKWireTest, ABalanceChangeSendsTheSizeUnquotedAndTheDirectionAsType) {
    sdk_->SetUserId("u-42");
    struct Case {
        double change;
        const char* value;
        const char* type;
    };
    // The sign of the change moves into type and value keeps the size: -50 becomes "50" with
    // "decrease". Zero counts as a decrease, so only a change above 0 is an increase.
    const Case cases[] = {{-50, "50", "decrease"}, {0, "0", "decrease"}, {100, "100", "increase"}, {1.2, "1.2", "increase"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        engine::LogCapture log;
        // Lets each row find its request at position 0. The callbacks stay, so positions in the
        // two lists no longer match; no row sends an answer.
        Http().sent.clear();
        sdk_->SyncData("racerDiamond", c.change, "CarDiaTask");
        ASSERT_EQ(Http().sent.size(), 1u);
        // Built without the secret so that the same string can be looked up in the log; the secret
        // is appended only for the hash.
        const std::string signedText = std::string("appKey=20240314092653&dataKey=racerDiamond&source=CarDiaTask&timestamp=1710408413&type=") +
                                       c.type + "&userId=u-42&value=" + c.value + "&version=1.4.2" + "1710408413";
        EXPECT_TRUE(log.Contains("签名" + signedText));
        EXPECT_EQ(Http().sent[0].url, std::string(kHost) + "/api/extApi/sign/user/data/change");
        EXPECT_EQ(Http().sent[0].body,
                  std::string("{\"timestamp\":\"1710408413\",\"appKey\":\"20240314092653\",\"version\":\"1.4.2\",\"userId\":\"u-42\","
                              "\"dataKey\":\"racerDiamond\",\"value\":") +
                      c.value + ",\"source\":\"CarDiaTask\",\"type\":\"" + c.type + "\",\"sign\":\"" +
                      engine::Crypto::Sha1Hex(signedText + kSecret) + "\"}");
    }
}

TEST_F(KessaSDKWireTest, GetsCarryTheSamePairsAsAQueryStringAndRegisterCarriesNoUserId) {
    // The order on the wire, timestamp first; the signed texts below start with appKey because
    // they are sorted.
    const std::string unsignedBase = "timestamp=1710408413&appKey=20240314092653&version=1.4.2";
    // Before any id: the time sync and the register go without one.
    sdk_->StartCoroutine(sdk_->SyncTime());
    sdk_->StartCoroutine(sdk_->TryRegister());
    sdk_->SetUserId("u-42");
    sdk_->QueryData("racerDollar", [](float) {});
    ASSERT_EQ(Http().sent.size(), 3u);

    // Serves both the time sync and the register: their pairs are equal, and neither the method
    // nor the path enters the signature.
    const std::string timeSign = engine::Crypto::Sha1Hex(std::string("appKey=20240314092653&timestamp=1710408413&version=1.4.2") +
                                                         "1710408413" + kSecret);
    EXPECT_EQ(Http().sent[0].method, "GET");
    EXPECT_EQ(Http().sent[0].url, std::string(kHost) + "/api/extApi/time?" + unsignedBase + "&sign=" + timeSign);
    EXPECT_EQ(Http().sent[1].url, std::string(kHost) + "/api/extApi/sign/register");
    EXPECT_EQ(Http().sent[1].body, "{\"timestamp\":\"1710408413\",\"appKey\":\"20240314092653\",\"version\":\"1.4.2\",\"sign\":\"" +
                                       timeSign + "\"}");
    const std::string querySign = engine::Crypto::Sha1Hex(
        std::string("appKey=20240314092653&dataKey=racerDollar&timestamp=1710408413&userId=u-42&version=1.4.2") +
        "1710408413" + kSecret);
    EXPECT_EQ(Http().sent[2].url, std::string(kHost) + "/api/extApi/sign/user/data/query?" + unsignedBase +
                                      "&userId=u-42&dataKey=racerDollar&sign=" + querySign);
}

TEST_F(KessaSDKWireTest, TheRequestTimestampIsTheDeviceTimePlusTheServerDifference) {
    // The difference is in seconds and is added to the device time: 1710408413 - 3600 gives
    // 1710404813.
    sdk_->timediff = -3600;
    const RequestPairs pairs = sdk_->SignedPairs({});
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs[0].name, "timestamp");
    EXPECT_EQ(pairs[0].value.text, std::to_string(kNow - 3600));
    EXPECT_FALSE(pairs[0].value.number) << "the timestamp travels quoted";
}

TEST_F(KessaSDKWireTest, TheSignedPageAddressCarriesTheQueryAndTheEntrance) {
    class RecordingView final : public engine::WebViewBase {
    public:
        void Load(const std::string& url) override { loaded.push_back(url); }
        void Poll() override {}
        std::vector<std::string> loaded;
    };
    auto* view = engine::Services::Install<engine::IWebView>(std::make_unique<RecordingView>());
    sdk_->webView = view;
    sdk_->SetUserId("u-42");
    sdk_->Enter("product", "racerDollar", [](bool) {});
    sdk_->Enter("invite", "", [](bool) {});
    const auto& loaded = static_cast<RecordingView*>(view)->loaded;
    ASSERT_EQ(loaded.size(), 2u);
    const std::string base = std::string(kHost) + "/api/extApi/sign/user/sso/h5Page?timestamp=1710408413&appKey=20240314092653&version=1.4.2&userId=u-42";
    const std::string productSign = engine::Crypto::Sha1Hex(
        std::string("appKey=20240314092653&dataKey=racerDollar&timestamp=1710408413&userId=u-42&version=1.4.2") + "1710408413" + kSecret);
    // The invite address has no dataKey pair, so its signed text has none either and equals that
    // of a login.
    const std::string inviteSign = engine::Crypto::Sha1Hex(
        std::string("appKey=20240314092653&timestamp=1710408413&userId=u-42&version=1.4.2") + "1710408413" + kSecret);
    // The entrance follows the sign as a fragment and is left out of the signed text.
    EXPECT_EQ(loaded[0], base + "&dataKey=racerDollar&sign=" + productSign + "#product");
    EXPECT_EQ(loaded[1], base + "&sign=" + inviteSign + "#invite");
}

TEST(KessaSDKFloatText, AValueIsWrittenAsA32BitFloatInGeneralForm) {
    // Seven significant digits are kept: 1234567 still fits and stays plain, while 12345678 has
    // eight, is rounded and changes to an exponent of two digits. Trailing zeros are dropped, so
    // 0.25 stays short.
    const std::pair<float, const char*> cases[] = {
        {100, "100"},       {1.2f, "1.2"},          {50, "50"},       {0, "0"},         {0.1f, "0.1"},
        {1234567, "1234567"}, {12345678, "1.234568E+07"}, {3.14159274f, "3.141593"}, {0.25f, "0.25"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(KessaSDK::FloatText(value), text) << value;
}

TEST(ReqContainerTest, AbsentFieldsKeepTheirDefaultsAndAnythingElseIsRefused) {
    struct Case {
        const char* body;
        bool read;
        int code;
        bool inBlackList, hasFilled;
    };
    // A code other than 0 is still a readable answer, and a null data counts as absent. A field of
    // the wrong type or text after the object refuses the whole body; in those rows the last three
    // columns are not looked at.
    const Case cases[] = {
        {R"({"code":0,"msg":"ok","data":{"inBlackList":true,"hasFilledInviteCode":true}})", true, 0, true, true},
        {R"({"code":0})", true, 0, false, false},
        {R"({"code":2002,"msg":"bad signature","data":{}})", true, 2002, false, false},
        {R"({"data":null})", true, 0, false, false},
        {R"(not json)", false, 0, false, false},
        {R"([1,2])", false, 0, false, false},
        {R"({"code":"0"})", false, 0, false, false},
        {R"({"code":0,"data":{"inBlackList":"yes"}})", false, 0, false, false},
        {R"({"code":0,"data":[]})", false, 0, false, false},
        {R"({"code":0} trailing)", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto answer = ReqContainer<ReqLogin>::Parse(c.body);
        ASSERT_EQ(answer.has_value(), c.read);
        if (!answer) continue;
        EXPECT_EQ(answer->code, c.code);
        EXPECT_EQ(answer->data.inBlackList, c.inBlackList);
        EXPECT_EQ(answer->data.hasFilledInviteCode, c.hasFilled);
    }
    // The server time comes as text; a number is read as well, anything else is none.
    EXPECT_EQ(ReqContainer<ReqTime>::Parse(R"({"data":{"timestamp":"1700000000"}})")->data.Seconds(), 1700000000);
    EXPECT_EQ(ReqContainer<ReqTime>::Parse(R"({"data":{"timestamp":1700000000}})")->data.Seconds(), 1700000000);
    // The body is still accepted and only Seconds() is empty, unlike the login answer, where a
    // flag of the wrong type refuses everything.
    EXPECT_EQ(ReqContainer<ReqTime>::Parse(R"({"data":{"timestamp":"soon"}})")->data.Seconds(), std::nullopt);
    EXPECT_EQ(ReqContainer<ReqTime>::Parse(R"({"data":{}})")->data.Seconds(), std::nullopt);
}

}  // namespace

// The account client against the reference service on loopback: register once and log
// in, the login's flags, balance changes and queries, requests the service refuses, the
// time sync, and the failures of a service that is down or answers wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "tests/online/AccountClientFixture.h"

namespace account_test {
namespace {

// These have to match the client's log lines exactly. The tests count them to tell whether a
// request was sent, so new wording in the client would make a count of 0 pass for the wrong
// reason.
constexpr const char* kRegisterLine = "Post请求接口:/api/extApi/sign/register";
constexpr const char* kLoginLine = "Post请求接口:/api/extApi/sign/user/login";

// The positions of the lines holding each text, in the order logged; npos when absent.
std::vector<std::size_t> Order(const engine::LogCapture& log, const std::vector<std::string>& texts) {
    const auto lines = log.Lines();
    std::vector<std::size_t> at;
    for (const std::string& text : texts) {
        // Only the first line holding the text counts; a later repeat does not move its position.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
        at.push_back(found == lines.end() ? std::string::npos : static_cast<std::size_t>(found - lines.begin()));
    }
    return at;
}

class KessaSDKServiceTest : public AccountClientTest {
protected:
    // Signs in and answers the user id.
    std::string SignIn() {
        // The start-up has to be over before the sign-in is run. A failed sign-in is reported here
        // but still returns, with an empty id when the client has none.
        WaitForStartUp();
        EXPECT_TRUE(Run(Client().WaitForLogin(0)));
        return Client().UserId().value_or("");
    }
    // The balance query's answer; none when the callback never came.
    std::optional<float> Query(const std::string& key) {
        // A refused query calls back 0, so an empty optional means something else: no callback
        // came at all. Comparing the result with 0.0f therefore also demands that the callback
        // ran.
        std::optional<float> answer;
        Client().QueryData(key, [&](float value) { answer = value; });
        Pump([&] { return answer.has_value(); });
        return answer;
    }
    std::size_t LedgerSize(const std::string& userId) { return service->Records().Ledger(userId).size(); }
    // The running client picks up the new origin for its next requests, so no restart is needed to
    // switch services in the middle of a test.
    void PointAt(const std::string& origin) { settings_->Set("account_api_host", origin); }
    // An address where nothing listens.
    static std::string DeadOrigin() {
        // The peer exists just long enough to be given an address. It is gone when the function
        // returns, and the returned origin then has no listener.
        ScriptedPeer gone;
        return gone.Origin();
    }
};

TEST_F(KessaSDKServiceTest, RegistersOnceAndARestartLogsInWithTheStoredId) {
    engine::LogCapture log;
    const std::string id = SignIn();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(DataHelper::GetString(KessaSDK::kUserIdKey, ""), id);
    EXPECT_EQ(service->Records().Count(account::Table::Users), 1);
    EXPECT_TRUE(Client().Invitable()) << "a new account has filled in no code, and the login answered";
    const auto order = Order(log, {"开始登录", kRegisterLine, "KessaSDK注册完成", kLoginLine, "KessaSDK登陆完成"});
    // An absent text has position npos, the largest value. If one in the middle is missing, the
    // order breaks as soon as a later one is found; if only the last ones are missing, the list is
    // still sorted, which is why the last position is checked separately.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) && order.back() != std::string::npos);

    Restart();
    // Cleared after the restart, so the lines below belong to the second sign-in alone. No
    // register line among them means the stored id was enough.
    log.Clear();
    EXPECT_EQ(SignIn(), id);
    EXPECT_EQ(log.Count(kRegisterLine), 0u);
    EXPECT_TRUE(log.Contains("\"userId\":\"" + id + "\""));
    EXPECT_EQ(service->Records().Count(account::Table::Users), 1);
    EXPECT_TRUE(Client().Invitable());
    EXPECT_TRUE(KessaSDKManager::Instance()->IsLogin());
}

TEST_F(KessaSDKServiceTest, TheLoginSetsTheFlagsFromTheAccount) {
    const std::string id = SignIn();
    // The invite code has to belong to another account, so a second user is registered to own it.
    const std::string friendId = RegisterUser();
    struct Case {
        const char* name;
        bool blocked;
        bool filledCode;
    };
    // In this order: a code once taken stays taken.
    const Case cases[] = {{"fresh", false, false}, {"blocked", true, false}, {"unblocked, code filled", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service->Records().SetBlocked(id, c.blocked));
        if (c.filledCode) {
            ASSERT_EQ(service->Records().UseInviteCode(id, service->Records().FindUser(friendId)->inviteCode, now),
                      account::Store::InviteOutcome::Ok);
        }
        // A fresh login is needed after each change on the service, because its answer is what
        // sets both flags.
        ASSERT_TRUE(Run(Client().Login()));
        EXPECT_EQ(Client().HideEntrace(), c.blocked);
        EXPECT_EQ(KessaSDKManager::Instance()->IsHide(), c.blocked);
        // The flag is the reverse of the account's state: in the third case the code is filled in,
        // so Invitable has to be false.
        EXPECT_EQ(Client().Invitable(), !c.filledCode);
    }
}

TEST_F(KessaSDKServiceTest, BalanceChangesReachTheLedgerAndTheQueryReadsThemBack) {
    const std::string id = SignIn();
    struct Step {
        double change;
        const char* source;
        std::int64_t delta;  // what the ledger keeps, micro-units
        float balance;
    };
    // The steps build on each other from an empty balance: 100, then 100 - 50 = 50, still 50, then
    // 51.25. These numbers are exact as floats, so they can be compared for equality. The ledger
    // counts in millionths, which makes 1.25 a delta of 1250000.
    const Step steps[] = {{100, "CarDiaRoleUp2", 100 * account::kMicro, 100},
                          {-50, "CarDiaTask", -50 * account::kMicro, 50},
                          {0, "CarDiaCarUp3", 0, 50},
                          {1.25, "CarDolRoleUp2", 1'250'000, 51.25f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.source);
        const std::size_t before = LedgerSize(id);
        Client().SyncData("racerDiamond", step.change, step.source);
        // SyncData gives no callback, so the ledger is watched instead. The query may only start
        // after the entry is there, or it could overtake the change and read the old balance. A
        // change of 0 gets an entry too.
        ASSERT_TRUE(Pump([&] { return LedgerSize(id) == before + 1; }));
        const account::LedgerEntry entry = service->Records().Ledger(id).back();
        EXPECT_EQ(entry.dataKey, "racerDiamond");
        EXPECT_EQ(entry.source, step.source);
        EXPECT_EQ(entry.delta, step.delta);
        EXPECT_EQ(Query("racerDiamond"), step.balance);
    }
    EXPECT_EQ(Query("racerDollar"), 0.0f) << "another key keeps its own balance";
}

TEST_F(KessaSDKServiceTest, RequestsTheServiceRefusesEndInTheFailurePath) {
    const std::string id = SignIn();
    // A real balance of 70 makes the 0 of a refused query recognisable; on an empty account both
    // would look the same.
    ASSERT_EQ(service->Records().ChangeBalance(id, "racerDiamond", 70 * account::kMicro, "seed", now).outcome,
              account::Store::Outcome::Ok);
    struct Case {
        const char* name;
        std::function<void(KessaSDK&)> spoil;
    };
    // Each case spoils one thing in a client that is otherwise in order, so the refusal can only
    // come from that one thing. The difference of -3600 s stamps requests an hour before the
    // service's time.
    const Case cases[] = {
        {"wrong secret", [](KessaSDK& sdk) { sdk.Init(kKey, "not-the-secret"); }},
        {"timestamp an hour old", [](KessaSDK& sdk) { sdk.timediff = -3600; }},
        {"unknown application key", [](KessaSDK& sdk) { sdk.Init("19990101000000", kSecret); }},
        {"unknown user", [](KessaSDK& sdk) { sdk.SetUserId("no-such-user"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KessaSDK& sdk = Client();
        const std::int64_t diff = sdk.timediff;
        c.spoil(sdk);
        // A new capture for each case starts the failure count at zero.
        engine::LogCapture log;
        EXPECT_EQ(Query("racerDiamond"), 0.0f) << "a refused query calls back 0";
        const std::size_t before = LedgerSize(id);
        sdk.SyncData("racerDiamond", 5, "CarDiaTask");
        // One failure belongs to the query and one to the balance change. The ledger is compared
        // only after both have ended; earlier, a change still on its way would look like one that
        // was refused.
        ASSERT_TRUE(Pump([&] { return log.Count("Request fail") >= 2; }));
        EXPECT_EQ(LedgerSize(id), before) << "nothing stored";
        ASSERT_TRUE(Run(sdk.Login()));
        EXPECT_FALSE(sdk.HideEntrace());
        EXPECT_FALSE(sdk.Invitable()) << "a failed login clears both flags";

        // All three are put back whichever was spoiled, so that the next case starts from a
        // working client.
        sdk.Init(kKey, kSecret);
        sdk.timediff = diff;
        sdk.SetUserId(id);
    }
    EXPECT_EQ(Query("racerDiamond"), 70.0f) << "the repaired client reads the balance again";
}

// A headless run's clock runs days ahead of the world's; the service still takes its
// requests, which are stamped with the world's time.
TEST_F(KessaSDKServiceTest, ARunOnSimulatedTimeIsStillSignedIn) {
    SignIn();
    // The world's clock starts at the same moment as the device's and then stands still while the
    // device's is moved on.
    engine::TestClock world(clock_->UtcNow());
    clock_->SetRealClock(&world);
    // The 72 hours are 259200 s, far more than the 900 s that are enough for a refusal in the next
    // test. The login could not pass if it were stamped with the simulated time.
    clock_->Advance(std::chrono::hours(72));
    ASSERT_TRUE(Run(Client().Login()));
    EXPECT_TRUE(Client().Invitable()) << "the login is accepted";
    ASSERT_TRUE(Run(Client().SyncTime()));
    EXPECT_LE(std::abs(Client().timediff), 1) << "the world's clock agrees with the service";
    // The world's clock is a local of this test, so it has to be detached before it goes out of
    // scope.
    clock_->SetRealClock(nullptr);
}

TEST_F(KessaSDKServiceTest, TheTimeSyncTakesTheServerClockAndAFailedOneKeepsThePrevious) {
    SignIn();
    EXPECT_LE(std::abs(Client().timediff), 1) << "both clocks started together";
    ASSERT_TRUE(Client().Invitable());
    // No separate real clock is set here, so the requests carry the device's moved time.
    clock_->Advance(std::chrono::seconds(900));  // the device runs 15 minutes ahead
    ASSERT_TRUE(Run(Client().Login()));
    EXPECT_FALSE(Client().Invitable()) << "the device's own time is outside the service's window";
    ASSERT_TRUE(Run(Client().SyncTime()));
    // The difference is the server's time minus the device's: 0 - 900 = -900. Added to the
    // device's time when a request is stamped, it gives the server's time again.
    EXPECT_NEAR(static_cast<double>(Client().timediff), -900, 1);
    ASSERT_TRUE(Run(Client().Login()));
    EXPECT_TRUE(Client().Invitable()) << "signed with the server's time, the login is accepted";

    ScriptedPeer peer;
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    // The refusal carries a timestamp that could be read, so only its code 2002 can be the reason
    // it is ignored.
    const Case cases[] = {
        {"status 500", 500, R"({"code":5000,"msg":"internal error","data":{}})"},
        {"malformed JSON", 200, R"({"code":0,"data":{"timestamp":)"},
        {"a refusal", 200, R"({"code":2002,"msg":"bad signature","data":{"timestamp":"1"}})"},
        {"no timestamp", 200, R"({"code":0,"msg":"ok","data":{}})"},
        {"a timestamp that is no number", 200, R"({"code":0,"msg":"ok","data":{"timestamp":"noon"}})"},
        // numbers, but beyond any clock: the difference would overflow
        {"the smallest 64-bit timestamp", 200, R"({"code":0,"msg":"ok","data":{"timestamp":"-9223372036854775808"}})"},
        {"the largest 64-bit timestamp", 200, R"({"code":0,"msg":"ok","data":{"timestamp":"9223372036854775807"}})"},
    };
    PointAt(peer.Origin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.Answer(c.status, c.body);
        // Set again for every case, so that a value changed by one case cannot hide in the next.
        // 1234 is far from the difference a successful sync would give here.
        Client().timediff = 1234;
        // The sync has to end by itself even when it fails; Run is false if it does not.
        ASSERT_TRUE(Run(Client().SyncTime()));
        EXPECT_EQ(Client().timediff, 1234);
    }
    PointAt(DeadOrigin());
    Client().timediff = 1234;
    ASSERT_TRUE(Run(Client().SyncTime()));
    EXPECT_EQ(Client().timediff, 1234) << "service down";
}

// Each operation against a service that is down, fails, answers 200 with a body the
// game cannot read, or refuses with a code: each ends in its failure handler.
TEST_F(KessaSDKServiceTest, FaultsOfTheServiceEndInEachOperationsFailureHandler) {
    const std::string id = SignIn();
    ASSERT_TRUE(Client().Invitable());
    ScriptedPeer peer;
    struct Case {
        const char* name;
        int status;  // 0: the service is down
        const char* body;
    };
    // The bodies hold values that would show if they were used in spite of the failure: a balance
    // of 9, a blocked account, a user id "x". The status 500 even comes with code 0, so the HTTP
    // status alone has to decide.
    const Case cases[] = {
        {"service down", 0, ""},
        {"status 500", 500, R"({"code":0,"msg":"ok","data":{"userId":"x","value":9,"inBlackList":true}})"},
        {"200 with malformed JSON", 200, R"({"code":0,"msg":"ok","data":{"userId":"x")"},
        {"200 with an empty body", 200, ""},
        {"200 with a refusal code", 200,
         R"({"code":2002,"msg":"bad signature","data":{"userId":"x","value":9,"inBlackList":true,"hasFilledInviteCode":false}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.Answer(c.status, c.body);
        PointAt(c.status == 0 ? DeadOrigin() : peer.Origin());
        engine::LogCapture log;

        EXPECT_EQ(Query("racerDiamond"), 0.0f);

        Client().SyncData("racerDiamond", 10, "CarDiaTask");
        // Waits for the query's and the change's failures, so the change has ended before the
        // client is pointed back at the real service.
        ASSERT_TRUE(Pump([&] { return log.Count("Request fail") >= 2; }));

        ASSERT_TRUE(Run(Client().Login()));
        EXPECT_FALSE(Client().HideEntrace());
        EXPECT_FALSE(Client().Invitable());

        // With the stored id emptied, the sign-in has to register first, which brings the register
        // request under the same fault.
        DataHelper::SetString(KessaSDK::kUserIdKey, "");
        ASSERT_TRUE(Run(Client().WaitForLogin(0)));
        EXPECT_EQ(Client().UserId(), std::nullopt) << "a failed register leaves no user id";
        EXPECT_EQ(DataHelper::GetString(KessaSDK::kUserIdKey, ""), "");
        EXPECT_TRUE(log.Contains("KessaSDK登陆完成")) << "the login still follows";

        // Back to the real service for the next case.
        PointAt(Origin());
        // The old id goes back before signing in, so that the same account is used and no new one
        // is registered. The login also sets Invitable again, which gives the next case a flag to
        // clear.
        DataHelper::SetString(KessaSDK::kUserIdKey, id);
        ASSERT_TRUE(Run(Client().WaitForLogin(0)));
        ASSERT_TRUE(Client().Invitable());
    }
    // The real service never saw any of the changes of 10: they were neither delivered nor sent
    // again after the client was pointed back.
    EXPECT_EQ(LedgerSize(id), 0u);
}

}  // namespace
}  // namespace account_test

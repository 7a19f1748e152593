// The region lookup against loopback GeoIP peers: the answer is stored once and used for
// good (a restart sends nothing), a failed request stores nothing and the next call asks
// again, a stored answer that cannot be read stays stored, and the record's reading
// rules (missing names, wrong kinds, unknown names).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/services/Storage.h"
#include "frame/ProcessState.h"
#include "online/Ip.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "tests/helpers/LoopbackAnswers.h"
#include "tests/tools/ServiceFixture.h"

namespace {

using carmerge::testing::LoopbackAnswers;
using namespace std::chrono_literals;

struct InfoAnswer {
    bool called = false;
    std::optional<IpInfo> info;
    std::string error;
};

// A device with its store in a fresh folder and the GeoIP address given.
class IpDevice {
public:
    explicit IpDevice(std::map<std::string, std::string> settings) {
        // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/carmerge-ip-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        root_ = pattern;
        settings_ = std::move(settings);
        ResetProcessState();
        // Boot reads both root_ and settings_, so it can only run once they are set.
        Boot();
    }
    ~IpDevice() {
        // The world goes first and the folder last, so the store's files are removed only after
        // the process state that was set up on them has been reset.
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // A new process on the same store.
    void Restart() {
        // The same teardown as the destructor, except that the folder stays: what the first
        // process stored is there for the next Boot.
        world_.reset();
        ResetProcessState();
        Boot();
    }

    // Turns the callback into a return value by polling the services on this thread, with a 1 ms
    // pause between rounds. The called flag tells a callback that came without a record from one
    // that never came.
    InfoAnswer LocalInfo() {
        InfoAnswer answer;
        Ip::getLocalInfo([&answer](std::optional<IpInfo> info, std::string error) {
            answer.called = true;
            answer.info = std::move(info);
            answer.error = std::move(error);
        });
        // A steady clock keeps the limit at 10 s even when the system time is changed during the
        // wait.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!answer.called && std::chrono::steady_clock::now() < limit) {
            engine::Services::PollAll();
            std::this_thread::sleep_for(1ms);
        }
        // ASSERT_TRUE cannot be used in a function that returns a value. After a timeout the
        // caller gets an answer with no record and an empty error, and its own checks fail too.
        EXPECT_TRUE(answer.called) << "no answer within 10 s";
        return answer;
    }

    // An absent key reads as the empty text given here, which is how the tests below check that
    // nothing was stored.
    static std::string Stored() { return DataHelper::GetString(Ip::KeyIP, ""); }

private:
    void Boot() {
        // The copy is changed and then moved into the Settings. settings_ itself keeps the
        // caller's values, so that Restart can boot from them again.
        auto values = settings_;
        values["store_key"] = "h4nq8rvw2yjc6tpx";
        values["store_iv"] = "Wp3kRt9mQx2bLv7N";
        values["data_dir"] = (root_ / "store").string();
        engine::Services::Install(std::make_unique<engine::Settings>(std::move(values), nullptr));
        engine::Services::Install(std::make_unique<engine::DesktopStorage>(root_ / "store"));
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        // Loading comes last because settings, storage and a current world have to be in place by
        // then. Both boots of a device use the same folder and store settings.
        PlayerData::Load();
    }

    std::filesystem::path root_;
    std::map<std::string, std::string> settings_;
    std::unique_ptr<engine::World> world_;
};

// The line breaks and spaces inside the raw text belong to the value, and the tests compare the
// stored answer with it character by character. The record expected from it is written out by hand
// in IpInfoTest, so the two have to be changed together.
const char* kParis = R"({"ip":"198.51.100.7","country":"France","country_code":"FR","region":"Ile-de-France",
    "region_code":"IDF","city":"Paris","continent_code":"EU","timezone":"Europe/Paris","offset":3600,
    "asn":3215,"latitude":48.8566,"longitude":2.3522,"isp":"ignored"})";

}  // namespace

TEST(IpTest, TheStoredAnswerIsUsedForGoodAndARestartSendsNoRequest) {
    LoopbackAnswers peer;
    peer.Answer("/geo", kParis);
    // The peer is declared before the device and so outlives it, and its request count runs on
    // across the restart.
    IpDevice device({{"geoip_url", peer.Url("/geo")}});
    InfoAnswer first = device.LocalInfo();
    ASSERT_TRUE(first.info) << first.error;
    EXPECT_EQ(first.info->country_code, "FR");
    EXPECT_EQ(peer.Requests("/geo"), 1);
    // The store keeps the answer's text as it came, not a record written out again. Reading it is
    // a separate step on each lookup.
    EXPECT_EQ(IpDevice::Stored(), kParis);

    // The service now says something else; the stored answer is never refreshed.
    peer.Answer("/geo", R"({"country_code":"DE"})");
    device.Restart();
    InfoAnswer second = device.LocalInfo();
    ASSERT_TRUE(second.info) << second.error;
    EXPECT_EQ(second.info->country_code, "FR");
    EXPECT_EQ(second.info->city, "Paris");
    EXPECT_EQ(peer.Requests("/geo"), 1) << "a stored answer was asked for again";
}

TEST(IpTest, AFailedRequestStoresNothingAndTheNextCallAsksAgain) {
    LoopbackAnswers peer;
    IpDevice device({{"geoip_url", peer.Url("/geo")}});
    // The body is a readable record, so only the status 503 can make this lookup fail.
    peer.Answer("/geo", R"({"country_code":"FR"})", 503);
    InfoAnswer failed = device.LocalInfo();
    EXPECT_FALSE(failed.info);
    EXPECT_NE(failed.error.find("503"), std::string::npos) << failed.error;
    EXPECT_EQ(IpDevice::Stored(), "");

    peer.Answer("/geo", R"({"country_code":"VN"})");
    InfoAnswer second = device.LocalInfo();
    ASSERT_TRUE(second.info) << second.error;
    EXPECT_EQ(second.info->country_code, "VN");
    // One request for the failed lookup and one for the good one: the failure was not remembered
    // as an answer.
    EXPECT_EQ(peer.Requests("/geo"), 2);
}

TEST(IpTest, WithNoServiceOrNoAddressTheLookupFailsAndStoresNothing) {
    // Three ways to have no answer: a GeoIP address of its own, only the account host to derive
    // one from, and neither. Each device gets a fresh folder, so nothing stored in one round can
    // affect the next.
    for (const auto& settings : std::vector<std::map<std::string, std::string>>{
             {{"geoip_url", "http://127.0.0.1:9/geoip"}}, {{"account_api_host", "http://127.0.0.1:9"}}, {}}) {
        IpDevice device(settings);
        InfoAnswer answer = device.LocalInfo();
        EXPECT_FALSE(answer.info);
        EXPECT_FALSE(answer.error.empty());
        EXPECT_EQ(IpDevice::Stored(), "");
    }
}

TEST(IpTest, AnUnreadableAnswerStaysStoredAndFailsEveryRead) {
    LoopbackAnswers peer;
    peer.Answer("/geo", "<html>captive portal</html>");
    IpDevice device({{"geoip_url", peer.Url("/geo")}});
    InfoAnswer first = device.LocalInfo();
    EXPECT_FALSE(first.info);
    EXPECT_FALSE(first.error.empty());
    EXPECT_EQ(IpDevice::Stored(), "<html>captive portal</html>");

    peer.Answer("/geo", kParis);
    InfoAnswer second = device.LocalInfo();
    EXPECT_FALSE(second.info);
    // The peer now has a readable answer, so a second request would have succeeded. The count of 1
    // shows that the failure comes from the stored text.
    EXPECT_EQ(peer.Requests("/geo"), 1);
    EXPECT_EQ(IpDevice::Stored(), "<html>captive portal</html>");
}

TEST(IpInfoTest, MissingNamesAndWrongKindsReadAsEmptyOrZero) {
    struct Case {
        const char* name;
        const char* text;
        IpInfo expected;
    };
    IpInfo paris;
    paris.ip = "198.51.100.7";
    paris.country = "France";
    paris.country_code = "FR";
    paris.region = "Ile-de-France";
    paris.region_code = "IDF";
    paris.city = "Paris";
    paris.continent_code = "EU";
    paris.timezone = "Europe/Paris";
    paris.offset = 3600;
    paris.asn = 3215;
    // The comparison below is exact, so the expected value is the float nearest to 48.8566 and the
    // reader has to arrive at that same float.
    paris.latitude = 48.8566f;
    paris.longitude = 2.3522f;
    IpInfo noCode = paris;
    noCode.country_code = "";
    // Only the city has the right kind in that case. A number for a text, a text for a number, 2.5
    // for a whole number, null, a list and a boolean all leave the field at its default, and the
    // rest is still read.
    IpInfo wrongKinds;
    wrongKinds.city = "Lyon";
    IpInfo whole;
    whole.offset = -18000;
    whole.asn = 7;
    whole.latitude = 10;
    // In the 32-bit case the offset is 2^32, which would also give the expected 0 if its upper
    // bits were simply dropped. The asn tells the two apart: -2147483649 is one below the smallest
    // 32-bit number and would wrap to 2147483647.
    const std::vector<Case> cases = {
        {"all fields, one unknown", kParis, paris},
        {"no country code",
         R"({"ip":"198.51.100.7","country":"France","region":"Ile-de-France","region_code":"IDF","city":"Paris",
             "continent_code":"EU","timezone":"Europe/Paris","offset":3600,"asn":3215,"latitude":48.8566,"longitude":2.3522})",
         noCode},
        {"wrong kinds", R"({"country_code":44,"offset":"3600","asn":2.5,"latitude":"48","city":"Lyon","ip":null,"asn2":1,
             "region":["x"],"longitude":true})",
         wrongKinds},
        {"whole numbers written as floats", R"({"offset":-18000.0,"asn":7,"latitude":10})", whole},
        {"too big for 32 bits", R"({"offset":4294967296,"asn":-2147483649})", IpInfo{}},
        {"empty object", "{}", IpInfo{}},
    };
    // Compares field by field. A field added to IpInfo has to be added here as well, or a wrong
    // value in it goes unnoticed.
    auto same = [](const IpInfo& a, const IpInfo& b) {
        return a.longitude == b.longitude && a.city == b.city && a.timezone == b.timezone && a.offset == b.offset &&
               a.region == b.region && a.asn == b.asn && a.country == b.country && a.ip == b.ip &&
               a.latitude == b.latitude && a.continent_code == b.continent_code && a.country_code == b.country_code &&
               a.region_code == b.region_code;
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<IpInfo> info = IpInfo::Parse(c.text, error);
        ASSERT_TRUE(info) << c.name << ": " << error;
        EXPECT_TRUE(same(*info, c.expected)) << c.name;
    }
    // A text that is not a complete JSON object is an error, unlike an object with nothing usable
    // in it: "{}" above gives an empty record.
    for (const char* text : {"", "not json", "[1,2]", "\"FR\"", "{\"country_code\":"}) {
        std::string error;
        EXPECT_FALSE(IpInfo::Parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// The reference service's GeoIP answer, reached through the account host.
class IpAgainstTheServiceTest : public account_test::ServiceTest {
protected:
    void Configure(account::ServiceOptions& options) override {
        options.geoip = {{"country_code", "HK"}, {"city", "Hong Kong"}};
    }
};

TEST_F(IpAgainstTheServiceTest, TheServicesAnswerReadsAsTheRecord) {
    // No geoip_url is set, so the lookup has to find the service through the account host.
    IpDevice device({{"account_api_host", "http://127.0.0.1:" + std::to_string(port)}});
    InfoAnswer answer = device.LocalInfo();
    ASSERT_TRUE(answer.info) << answer.error;
    EXPECT_EQ(answer.info->country_code, "HK");
    EXPECT_EQ(answer.info->city, "Hong Kong");
    // The ip was not among the configured names. The service adds it, and over loopback it is
    // 127.0.0.1.
    EXPECT_EQ(answer.info->ip, "127.0.0.1");
}

// The reference account service's signed invitation page in the WebKitGTK view over an
// SDL game window: the page loads, shows over the game, and a pointer click on its close
// control reaches the game as "qz://closeWindow", which hides the view. Runs under Xvfb
// (webkit_under_xvfb); without a display it skips.
#ifdef CARMERGE_HAVE_ACCOUNT_SERVICE
#include <gtest/gtest.h>
#include <httplib.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "tests/webkit/GameWindowView.h"
#include "tools/account_service/Protocol.h"
#include "tools/account_service/Service.h"

namespace {

constexpr const char* kKey = "20240314092653";
// The service's options and Signed() both use this key and secret, so the service can check the
// signatures made here.
constexpr const char* kSecret = "p4geT3stK3y9";
constexpr int kWidth = 360, kHeight = 640;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The pairs the game's client sends, signed.
account::Pairs Signed(const account::Pairs& own, const std::string& userId = "") {
    // An empty userId is left out altogether, as registration needs, since no user exists yet.
    // Signed({}, "7") gives timestamp, appKey, version, userId and sign, in that order.
    account::Pairs pairs{{"timestamp", std::to_string(Now())}, {"appKey", kKey}, {"version", "0.1.0"}};
    if (!userId.empty()) pairs.push_back({"userId", userId});
    pairs.insert(pairs.end(), own.begin(), own.end());
    // The signature is computed over the pairs gathered so far and appended last. A pair added
    // after this line would not be covered by it.
    pairs.push_back({"sign", account::Sign(pairs, kSecret)});
    return pairs;
}

class ServiceInvitePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with the pointers null and folder_ empty.
        if (!display || !*display) GTEST_SKIP() << "no X display (ctest runs this under Xvfb as webkit_under_xvfb)";
        if (std::system("test -x /usr/bin/xdotool") != 0) GTEST_SKIP() << "xdotool is not installed";

        std::string pattern = (std::filesystem::temp_directory_path() / "invite-page-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in place, so pattern holds the real path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        account::ServiceOptions options;
        options.appKey = kKey;
        options.appSecret = kSecret;
        options.dbPath = (folder_ / "accounts.db").string();
        options.downloadLink = "https://example.test/get";
        service_ = std::make_unique<account::AccountService>(options);
        // The port returned here goes into both the registration request and the page's address.
        port_ = service_->Start();

        backend_ = carmerge::testing::OpenGameWindow(world_, kWidth, kHeight);
        engine::SdlBackend* sdl = backend_.get();
        view_ = carmerge::testing::ViewOverGameWindow(sdl, kWidth, kHeight);
        view_->RegisterScheme("qz");
        // The handlers are attached before any Load, so no report of the page can be missed.
        view_->OnFinished().Subscribe([this](const std::string&) { ++finished_; });
        view_->OnError().Subscribe([this](const std::string&, const std::string& why) { errors_.push_back(why); });
        view_->OnMessage().Subscribe([this](const engine::WebMessage& m) {
            messages_.push_back(m.path);
            // Hiding happens inside the message handler, so once messages_ is filled the view is
            // already hidden and the test can check that without running more frames.
            if (m.path == "closeWindow") view_->Hide();  // what the game does with it
        });
    }
    void TearDown() override {
        // The view goes first because its geometry callback holds a plain pointer to the backend.
        view_.reset();
        backend_.reset();
        service_.reset();
        engine::Services::Reset();
        // With an error code remove_all reports a failure there instead of throwing out of
        // TearDown. An empty folder_ means SetUp never got as far as making one.
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    bool RunFramesUntil(const std::function<bool()>& done, double seconds = 30) {
        return carmerge::testing::RunFramesUntil(*backend_, *view_, done, seconds);
    }

    // Registers a new user over HTTP and returns the id from the reply's data.userId. No reply or
    // a status other than 200 gives an empty string, which the test asserts against.
    std::string RegisterUser() {
        httplib::Client http("127.0.0.1", port_);
        auto res = http.Post("/api/extApi/sign/register", account::JsonBody(Signed({})), "application/json");
        if (!res || res->status != 200) return "";
        return nlohmann::json::parse(res->body)["data"]["userId"].get<std::string>();
    }

    std::filesystem::path folder_;
    std::unique_ptr<account::AccountService> service_;
    int port_ = 0;
    engine::World world_;
    std::unique_ptr<engine::SdlBackend> backend_;
    std::unique_ptr<engine::WebKitView> view_;
    int finished_ = 0;
    std::vector<std::string> errors_, messages_;
};

TEST_F(ServiceInvitePageTest, OpensOverTheGameAndAClickOnItsCloseControlHidesIt) {
    const std::string userId = RegisterUser();
    ASSERT_FALSE(userId.empty());
    // The page request is signed like the registration but carries the userId. The fragment after
    // # stays in the browser and is never sent, so it follows the signed query and is no part of
    // it.
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/api/extApi/sign/user/sso/h5Page?" +
                            account::QueryString(Signed({}, userId)) + "#invite";
    view_->Load(url);
    // Waiting for either outcome lets a load error end the wait at once; the next assertion then
    // prints its reason.
    ASSERT_TRUE(RunFramesUntil([this] { return finished_ > 0 || !errors_.empty(); })) << "the page never reported";
    ASSERT_EQ(finished_, 1) << (errors_.empty() ? "" : errors_[0]);
    view_->Show();
    // The click position is worked out from the placed rectangle, so the view must be on screen
    // and have a size first.
    ASSERT_TRUE(RunFramesUntil([this] { return view_->WindowVisible() && !view_->Placed().Empty(); }));
    // The condition never holds, so this simply runs frames for the full 0.8 seconds, and its
    // false result is expected.
    RunFramesUntil([] { return false; }, 0.8);  // mapped, laid out and drawn

    // The close control sits fixed in the page's top right corner.
    const engine::WebRect placed = view_->Placed();
    // The point lies 32 pixels in from the right edge and 28 down from the top, in screen
    // coordinates. A view placed at 100, 50 and 360 wide is clicked at 428, 78.
    const std::string click = "/usr/bin/xdotool mousemove " + std::to_string(placed.x + placed.width - 32) + " " +
                              std::to_string(placed.y + 28) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    ASSERT_TRUE(RunFramesUntil([this] { return !messages_.empty(); }, 10)) << "the click reached no close control";
    EXPECT_EQ(messages_[0], "closeWindow");
    EXPECT_FALSE(view_->IsShown());
    EXPECT_FALSE(view_->WindowVisible());
    // A link followed as a normal navigation could load another page and raise this count to 2.
    EXPECT_EQ(finished_, 1) << "the close control is no navigation: the page stays";
}

}  // namespace
#endif

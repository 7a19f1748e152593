// The WebKitGTK view in a real X display, over an SDL game window, against pages on a
// loopback port. CTest runs this program under Xvfb (webkit_under_xvfb); run anywhere
// without a display, every test skips and says why.
#include "engine/backend/webkit/WebKitView.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/services/Services.h"
#include "tests/webkit/GameWindowView.h"
#include "tests/helpers/LoopbackPages.h"

// Last: it brings X11's macros (None, Always ...), which no header after it may meet.
#include <SDL_syswm.h>

namespace {

using carmerge::testing::LoopbackPages;
using engine::WebMessage;
using engine::WebRect;

// The close control fills the page, so a click anywhere on the view lands on it.
const char* const kInvitePage = R"(<!doctype html><html><head><style>
  html, body { margin: 0; height: 100%; }
  #close { display: block; width: 100%; height: 100%; background: #2a6; color: #fff; font-size: 40px; }
</style></head><body><a id="close" href="qz://closeWindow?from=page">Close</a></body></html>)";

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class WebKitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) {
            GTEST_SKIP() << "no X display: the WebKitGTK view needs one (ctest runs these under Xvfb as "
                            "webkit_under_xvfb)";
        }
        ASSERT_GT(site_.Port(), 0);
        backend_ = carmerge::testing::OpenGameWindow(world_, kWidth, kHeight);
        engine::SdlBackend* sdl = backend_.get();
        view_ = carmerge::testing::ViewOverGameWindow(sdl, kWidth, kHeight);
        view_->RegisterScheme("qz");
        view_->OnFinished().Subscribe([this](const std::string& url) { events_.push_back("finished " + url); });
        view_->OnError().Subscribe([this](const std::string& url, const std::string& why) {
            events_.push_back("error " + url);
            reasons_.push_back(why);
        });
        view_->OnMessage().Subscribe([this](const WebMessage& m) {
            messages_.push_back(m);
            // What the game does with the page's close control.
            if (m.path == "closeWindow") view_->Hide();
        });
    }
    void TearDown() override {
        view_.reset();
        backend_.reset();
        engine::Services::Reset();
    }

    // Runs game frames, each followed by the view's poll as in the game's loop, until
    // done() or the time is up; whether done() came true.
    bool RunFramesUntil(const std::function<bool()>& done, double seconds = 30) {
        return carmerge::testing::RunFramesUntil(*backend_, *view_, done, seconds);
    }
    bool RunFramesFor(double seconds) {
        return RunFramesUntil([start = std::chrono::steady_clock::now(), seconds] {
            return std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds);
        });
    }

    // Loads the invite page and shows it over the game.
    void OpenInvite() {
        view_->Load(site_.Url("/invite"));
        ASSERT_TRUE(RunFramesUntil([this] { return !events_.empty(); })) << "the page never reported";
        ASSERT_EQ(events_, std::vector<std::string>{"finished " + site_.Url("/invite")});
        view_->Show();
        ASSERT_TRUE(RunFramesUntil([this] { return view_->WindowVisible() && !view_->Placed().Empty(); }));
        RunFramesFor(0.5);  // mapped, laid out and drawn
    }

    static constexpr int kWidth = 360, kHeight = 640;
    LoopbackPages site_{{{"/invite", kInvitePage}}};
    engine::World world_;
    std::unique_ptr<engine::SdlBackend> backend_;
    std::unique_ptr<engine::WebKitView> view_;
    std::vector<std::string> events_, reasons_;
    std::vector<WebMessage> messages_;
};

TEST_F(WebKitViewTest, OpensOverTheGameWindowAndItsCloseLinkHidesIt) {
    OpenInvite();
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(backend_->window(), &x, &y);
    SDL_GetWindowSize(backend_->window(), &width, &height);
    EXPECT_EQ(view_->Placed(), (WebRect{x, y, width, height}));

    view_->RunScript("document.getElementById('close').click();");
    ASSERT_TRUE(RunFramesUntil([this] { return !messages_.empty(); })) << "no message from the close link";

    EXPECT_EQ(messages_[0].scheme, "qz");
    EXPECT_EQ(messages_[0].path, "closeWindow");
    EXPECT_EQ(messages_[0].Argument("from"), "page");
    EXPECT_FALSE(view_->IsShown());
    EXPECT_FALSE(view_->WindowVisible());
    // The page stayed: the link was no navigation, so no new load reported anything.
    RunFramesFor(0.5);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(WebKitViewTest, ViewIsTheTransientOfTheGameWindow) {
    if (std::system("command -v xprop > /dev/null") != 0) GTEST_SKIP() << "xprop is not installed";
    OpenInvite();
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(backend_->window(), &wm));
    ASSERT_NE(view_->NativeWindow(), 0u);
    const std::string command = "xprop -id " + std::to_string(view_->NativeWindow()) + " WM_TRANSIENT_FOR";
    std::string answer;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
        pclose(pipe);
    }
    char game[32];
    std::snprintf(game, sizeof game, "0x%lx", static_cast<unsigned long>(wm.info.x11.window));
    EXPECT_NE(answer.find(std::string("window id # ") + game), std::string::npos) << answer;
}

TEST_F(WebKitViewTest, PointerClickOnTheCloseLinkReachesTheGame) {
    const std::string xdotool = "/usr/bin/xdotool";
    if (std::system(("test -x " + xdotool).c_str()) != 0) GTEST_SKIP() << "xdotool is not installed";
    OpenInvite();
    const WebRect placed = view_->Placed();
    const std::string click = xdotool + " mousemove " + std::to_string(placed.x + placed.width / 2) + " " +
                              std::to_string(placed.y + placed.height / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;

    ASSERT_TRUE(RunFramesUntil([this] { return !messages_.empty(); })) << "no message from the click";
    EXPECT_EQ(messages_[0].path, "closeWindow");
    EXPECT_FALSE(view_->WindowVisible());
    RunFramesFor(0.5);
    EXPECT_EQ(events_.size(), 1u) << "the click navigated away from the page";
}

TEST_F(WebKitViewTest, SchemeIsRegisteredWithWebKitSoAPageRequestOfItIsAMessageToo) {
    OpenInvite();
    // Not a navigation: only WebKit's handler of the scheme sees this request.
    view_->RunScript("new Image().src = 'qz://sendLink?code=7&link=x';");
    ASSERT_TRUE(RunFramesUntil([this] { return !messages_.empty(); }, 10)) << "the request never reached the game";
    EXPECT_EQ(messages_[0].path, "sendLink");
    EXPECT_EQ(messages_[0].Argument("code"), "7");
    EXPECT_TRUE(view_->IsShown());
    EXPECT_EQ(events_.size(), 1u);
}

TEST_F(WebKitViewTest, MissingPageAndRefusedConnectionAreErrors) {
    const std::string missing = site_.Url("/nowhere");
    view_->Load(missing);
    ASSERT_TRUE(RunFramesUntil([this] { return !events_.empty(); }));
    const int closed = carmerge::testing::ClosedLoopbackPort();
    ASSERT_GT(closed, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed) + "/invite";
    view_->Load(refused);
    ASSERT_TRUE(RunFramesUntil([this] { return events_.size() >= 2; }));

    EXPECT_EQ(events_[0], "error " + missing);
    EXPECT_EQ(reasons_[0], "HTTP 404");
    EXPECT_EQ(events_[1].rfind("error http://127.0.0.1:" + std::to_string(closed), 0), 0u) << events_[1];
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WebKitViewTest, EscapeInTheViewIsTheBackKey) {
    const std::string xdotool = "/usr/bin/xdotool";
    if (std::system(("test -x " + xdotool).c_str()) != 0) GTEST_SKIP() << "xdotool is not installed";
    std::vector<int> keys;
    view_->OnKey().Subscribe([&](int key) { keys.push_back(key); });
    OpenInvite();
    // The view took the keyboard when it came on screen: the key goes where the player types.
    ASSERT_EQ(std::system((xdotool + " key Escape").c_str()), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return !keys.empty(); }, 10)) << "Escape never reached the view";
    EXPECT_EQ(keys[0], engine::IWebView::kBackKey);
}

}  // namespace

/*
 * Runs the house ad network against a headless world and checks what the game would notice: the
 * order of its events, the overlay and banner objects, the links opened and the fate of pointer
 * presses. A fixture installs recording links and a network as services, and a test then loads a
 * format, runs simulated seconds, shows the ad and taps on it. Handlers append to one shared event
 * list, so a test must clear or skip the load events before it checks a show. Separate tests feed
 * spoilt creative files and setting values to the loaders, expecting an error that names the
 * source and the field.
 */
#include "engine/services/HouseAdNetwork.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"

namespace {

using namespace engine;

AdCreative Creative(const std::string& id, std::vector<AdFormat> formats) {
    AdCreative creative;
    creative.id = id;
    creative.headline = id + " headline";
    creative.body = id + " body";
    creative.callToAction = "Install";
    creative.link = "https://" + id + ".example/";
    creative.icon = Sprite{"ads/" + id + "_icon"};
    creative.image = Sprite{"ads/" + id + "_main"};
    // The flags are indexed by the enumerator's numeric value, so reordering AdFormat needs no
    // change here. Formats that are not listed keep AdCreative's own default.
    for (AdFormat format : formats) creative.formats[static_cast<int>(format)] = true;
    return creative;
}

// Install's default creatives take the range from kAllFormats to kAllFormats + 4, so a format
// added here needs that bound raised too.
constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo,
                                    AdFormat::Native};

// A headless world with the game's view (16 units tall on 540 x 960) and the network
// installed as the game's; every event of every format is written down in order.
class HouseAdNetworkTest : public ::testing::Test {
protected:
    // The order matters: old services go first, the world exists before the camera object is
    // created in it, and the backend is built last because it is given a reference to the world.
    void SetUp() override {
        Services::Reset();
        links = Services::Install(std::make_unique<RecordingLinks>());
        world = std::make_unique<World>();
        world->SetScreenSize(540, 960);
        // The size is half the view's height: 16 units over 960 pixels make 60 pixels a unit, so
        // the 540 pixels are 9 units wide. The banner and pointer tests count on both numbers.
        GameObject::Create("Main Camera")->AddComponent<Camera>()->orthographicSize = 8;
        backend = std::make_unique<HeadlessBackend>(*world);
        // Services are polled once after each frame, so whatever they do in a poll advances only
        // while a test is running frames.
        backend->SetAfterFrame([] { Services::PollAll(); });
    }
    // The backend was built on a reference to the world and so goes before it. Resetting the
    // services ends the objects behind links and network, which must not be used afterwards.
    void TearDown() override {
        backend.reset();
        world.reset();
        Services::Reset();
    }

    // Puts a fresh network in place and hooks up its handlers again, since handlers belong to one
    // network object. A test may call it repeatedly; events and natives are not cleared here, so
    // earlier entries remain unless the test removes them.
    HouseAdNetwork& Install(HouseAdSettings settings = {},
                            std::vector<AdCreative> creatives = {Creative("alpha", {kAllFormats, kAllFormats + 4}),
                                                                 Creative("beta", {kAllFormats, kAllFormats + 4})}) {
        network = Services::Install(std::make_unique<HouseAdNetwork>(std::move(creatives), settings));
        for (AdFormat format : kAllFormats) {
            // The handlers outlive this loop, so each captures its own copy of the name. For
            // RewardedVideo the name is "rewarded", which is why its reward is written down as
            // "rewarded rewarded".
            const std::string name = AdFormatName(format);
            AdHandlers on;
            on.loaded = [this, name] { events.push_back(name + " loaded"); };
            on.failedToLoad = [this, name](const std::string&) { events.push_back(name + " failed to load"); };
            on.opened = [this, name] { events.push_back(name + " opened"); };
            on.closed = [this, name] { events.push_back(name + " closed"); };
            on.rewarded = [this, name] { events.push_back(name + " rewarded"); };
            on.failedToShow = [this, name](const std::string&) { events.push_back(name + " failed to show"); };
            // A loaded native ad goes into natives instead of events, and the shared pointer kept
            // there holds the ad alive until the fixture is gone.
            on.nativeLoaded = [this](std::shared_ptr<NativeAd> ad) { natives.push_back(std::move(ad)); };
            network->SetHandlers(format, std::move(on));
        }
        return *network;
    }

    // Loads the format and runs until its answer has come.
    void LoadAndWait(AdFormat format) {
        network->Load(format, "unit");
        // The extra 0.1 seconds carries the run past the latency, so frame rounding cannot leave
        // the answer outstanding.
        backend->RunSeconds(network->settings().loadSeconds + 0.1);
        // Drops the load's answer so that a test can compare events with the show's alone. A
        // failed load is therefore not reported here; it turns up later, when the show fails.
        // Native ads already received stay in natives.
        events.clear();
    }

    // Presses and releases the pointer on a world point, one frame each, as a finger would.
    void TapAt(Vector3 point) {
        const Vector3 screen = world->mainCamera()->WorldToScreenPoint(point);
        world->input().SetPointer({screen.x, screen.y}, true);
        // The press needs a frame of its own. With both states set before a single frame, the
        // release would overwrite the press and no click could be seen.
        backend->RunFrame();
        world->input().SetPointer({screen.x, screen.y}, false);
        backend->RunFrame();
    }
    void Tap(const std::string& name) {
        GameObject* object = GameObject::Find(name);
        // A fatal assertion leaves only this helper, not the calling test, so the test goes on
        // without the tap and its later expectations may fail as well.
        ASSERT_NE(object, nullptr) << name << " is not on screen";
        TapAt(object->transform()->position());
    }
    // Gives an empty text when there is no countdown on screen, so a search for a number fails as
    // an ordinary expectation instead of following a null pointer.
    std::string CountDown() const {
        GameObject* object = GameObject::Find(HouseAdNetwork::kCountDownName);
        return object ? object->GetComponent<Text>()->text() : "";
    }

    // A borrowed pointer, like network below: Services owns both objects, and a new Install or a
    // Reset replaces or ends them.
    RecordingLinks* links = nullptr;
    std::unique_ptr<World> world;
    std::unique_ptr<HeadlessBackend> backend;
    HouseAdNetwork* network = nullptr;
    std::vector<std::string> events;
    std::vector<std::shared_ptr<NativeAd>> natives;
};

TEST_F(HouseAdNetworkTest, ALoadAnswersOnceAfterItsLatency) {
    struct Case {
        const char* name;
        bool fills;
        double fillRate;
        const char* answer;
    };
    const Case cases[] = {
        {"full fill", true, 1.0, "interstitial loaded"},
        {"fill rate 0", true, 0.0, "interstitial failed to load"},
        {"network none", false, 1.0, "interstitial failed to load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        HouseAdSettings settings;
        settings.fills = c.fills;
        settings.fillRate = c.fillRate;
        settings.loadSeconds = 1.5;
        // Each case gets a new network, so a loaded ad from the case before cannot influence
        // IsLoaded.
        Install(settings);

        network->Load(AdFormat::Interstitial, "unit");
        // With a latency of 1.5 seconds, 1.4 is still too early and the next 0.2 reaches 1.6, past
        // it. The 5 seconds after that would bring out a second answer if there were one.
        backend->RunSeconds(1.4);
        EXPECT_TRUE(events.empty()) << "answered before the latency";
        backend->RunSeconds(0.2);
        backend->RunSeconds(5);
        EXPECT_EQ(events, std::vector<std::string>{c.answer});
        // An ad is ready only if the network fills at all and the rate is above zero; either
        // condition alone makes the load fail.
        EXPECT_EQ(network->IsLoaded(AdFormat::Interstitial), c.fillRate > 0 && c.fills);
    }
}

TEST_F(HouseAdNetworkTest, FillIsDrawnFromTheWorldsRandomNumbers) {
    HouseAdSettings settings;
    settings.fillRate = 0.5;
    // Without latency, a single frame is enough for each load to be answered, so 40 loads take 40
    // frames.
    settings.loadSeconds = 0;
    auto run = [&] {
        // Seeding before each run restarts the same sequence, and the new network starts with
        // nothing loaded. Any other draw from the world's random numbers during the run would
        // shift the fills.
        world->random().Seed(42);
        events.clear();
        Install(settings);
        for (int i = 0; i < 40; ++i) {
            network->Load(AdFormat::Banner, "unit");
            backend->RunFrame();
        }
        return events;
    };
    const std::vector<std::string> first = run();
    ASSERT_EQ(first.size(), 40u) << "one answer per load";
    // At a rate of 0.5 about 20 of the 40 loads fill. The bounds of 5 and 35 are wide on purpose:
    // they rule out a rate that is ignored without depending on the exact draws of seed 42.
    const auto filled = std::count(first.begin(), first.end(), "banner loaded");
    EXPECT_GT(filled, 5);
    EXPECT_LT(filled, 35);
    // The run clears and refills events, but first is a separate copy returned by value, so the
    // comparison is between two real runs.
    EXPECT_EQ(run(), first) << "the same seed draws the same fills";
}

TEST_F(HouseAdNetworkTest, AVideoWatchedToTheEndRewardsOnceAndWaitsForItsClose) {
    HouseAdSettings settings;
    settings.rewardedSeconds = 15;
    Install(settings);
    LoadAndWait(AdFormat::RewardedVideo);
    // A paused game does not pause the video: it runs on unscaled time.
    Time::SetTimeScale(0);

    network->Show(AdFormat::RewardedVideo);
    EXPECT_TRUE(network->IsShowingFullScreen());
    EXPECT_FALSE(network->IsLoaded(AdFormat::RewardedVideo)) << "a show spends the ad";
    backend->RunSeconds(5);
    // 15 seconds less the 5 already run leaves 10 on the countdown.
    EXPECT_NE(CountDown().find("10"), std::string::npos) << CountDown();
    // This brings the total to 14.9 seconds, just short of the end, where no reward may have been
    // given yet.
    backend->RunSeconds(9.9);
    EXPECT_EQ(events, std::vector<std::string>{"rewarded opened"});

    // At 15.1 seconds the reward is due. The further 10 seconds show that it is not repeated and
    // that the overlay does not close by itself.
    backend->RunSeconds(0.2);
    backend->RunSeconds(10);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded opened", "rewarded rewarded"}));
    EXPECT_TRUE(network->IsShowingFullScreen()) << "the overlay stays until the player closes it";

    Tap(HouseAdNetwork::kCloseName);
    backend->RunSeconds(1);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded opened", "rewarded rewarded", "rewarded closed"}));
    EXPECT_FALSE(network->IsShowingFullScreen());
    EXPECT_EQ(GameObject::Find(HouseAdNetwork::kOverlayName), nullptr);
}

TEST_F(HouseAdNetworkTest, AVideoClosedEarlyOnlyCloses) {
    Install();
    LoadAndWait(AdFormat::RewardedVideo);
    network->Show(AdFormat::RewardedVideo);
    // Five seconds must be less than the default video length for this to be an early close.
    // Unlike the interstitial's, this close button already works while the countdown is running.
    backend->RunSeconds(5);

    Tap(HouseAdNetwork::kCloseName);
    // Runs well past the point where the video would have ended, so a reward from a countdown
    // still going after the close would show up.
    backend->RunSeconds(20);

    EXPECT_EQ(events, (std::vector<std::string>{"rewarded opened", "rewarded closed"}));
}

TEST_F(HouseAdNetworkTest, AShowWithoutALoadedAdFailsToShow) {
    Install();
    network->Show(AdFormat::RewardedVideo);
    backend->RunFrame();
    EXPECT_EQ(events, std::vector<std::string>{"rewarded failed to show"});
    EXPECT_FALSE(network->IsShowingFullScreen());
}

TEST_F(HouseAdNetworkTest, TheOverlaySurvivesASceneChange) {
    // The scene's object gives the change something to load; the test looks only at the overlay,
    // which has to outlive the old scene's objects.
    SceneManager::RegisterScene("Next", [] { GameObject::Create("Next scene object"); });
    Install();
    LoadAndWait(AdFormat::RewardedVideo);
    network->Show(AdFormat::RewardedVideo);
    backend->RunSeconds(1);

    SceneManager::LoadScene("Next");
    // Together with the second before the change this makes 16 seconds, enough for the default
    // video length. The reward shows that the countdown went on across the change, not just that
    // the object remained.
    backend->RunSeconds(15);

    EXPECT_NE(GameObject::Find(HouseAdNetwork::kOverlayName), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded opened", "rewarded rewarded"}));
}

TEST_F(HouseAdNetworkTest, AnInterstitialClosesOnlyAfterItsSeconds) {
    HouseAdSettings settings;
    settings.interstitialCloseSeconds = 3;
    Install(settings);
    LoadAndWait(AdFormat::Interstitial);
    network->Show(AdFormat::Interstitial);
    backend->RunSeconds(1);

    // The close button may still be inactive at this moment, so the lookup includes inactive
    // objects. For the same reason the early tap goes to its position through TapAt, as Tap would
    // stop on a button it cannot find.
    GameObject* close = GameObject::FindIncludingInactive(HouseAdNetwork::kCloseName);
    ASSERT_NE(close, nullptr);
    // 3 seconds less the 1 already run leaves 2.
    EXPECT_NE(CountDown().find("2"), std::string::npos) << CountDown();
    TapAt(close->transform()->position());
    backend->RunSeconds(1);
    EXPECT_TRUE(network->IsShowingFullScreen()) << "closed before its seconds";

    // The waits now add up to 1 + 1 + 1.1 = 3.1 seconds, so the same button has to work.
    backend->RunSeconds(1.1);
    Tap(HouseAdNetwork::kCloseName);
    backend->RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial opened", "interstitial closed"}));
    EXPECT_FALSE(network->IsShowingFullScreen());
}

TEST_F(HouseAdNetworkTest, ACallToActionOpensTheCreativesLink) {
    struct Case {
        AdFormat format;
        const char* button;
    };
    const Case cases[] = {
        {AdFormat::RewardedVideo, HouseAdNetwork::kCallToActionName},
        {AdFormat::Interstitial, HouseAdNetwork::kCallToActionName},
        {AdFormat::Banner, "AdBannerCallToAction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdFormatName(c.format));
        // The single creative serves just the format under test, so the expected link is certain.
        // A full-screen ad from the case before is still open here, and this call replaces the
        // network that showed it.
        Install({}, {Creative("gamma", {c.format})});
        links->opened.clear();
        LoadAndWait(c.format);
        network->Show(c.format);
        backend->RunFrame();

        Tap(c.button);

        EXPECT_EQ(links->opened, std::vector<std::string>{"https://gamma.example/"});
        // The banner is not a full-screen ad, so false is expected for it; for the other two the
        // ad must still be open after the click.
        EXPECT_EQ(network->IsShowingFullScreen(), c.format != AdFormat::Banner) << "a click does not close the ad";
    }
}

// A button of the game right under the overlay's centre, drawn and sorted above
// everything, and a component that reads the pointer the way the board does.
class PointerReader final : public Component {
public:
    int downs = 0;
    void Update() override {
        // Counts presses, not frames with the button held, so one TapAt adds at most one.
        if (Input::GetMouseButtonDown(0)) ++downs;
    }
};

TEST_F(HouseAdNetworkTest, TheGameGetsNoPointerWhileAFullScreenAdShows) {
    Install();
    GameObject* game = GameObject::Create("GameButton");
    auto* button = game->AddComponent<Button>();
    // 9 x 16 units is the whole view, so every tap in this test lands on the game's button as
    // well.
    button->size = {9, 16};
    // With such a high order the button would win any contest by sorting, so zero clicks can only
    // mean that the pointer is withheld from the game.
    button->sortingOrder = 1 << 30;
    int clicks = 0;
    button->onClick = [&clicks] { ++clicks; };
    auto* reader = game->AddComponent<PointerReader>();
    LoadAndWait(AdFormat::Interstitial);

    network->Show(AdFormat::Interstitial);
    TapAt({0, 0, 0});
    TapAt({-3, -7, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(reader->downs, 0);

    backend->RunSeconds(network->settings().interstitialCloseSeconds);
    // The tap that closes the ad must not reach the game either: the final count of one press
    // belongs to the tap after it.
    Tap(HouseAdNetwork::kCloseName);
    TapAt({0, 0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reader->downs, 1);
}

TEST_F(HouseAdNetworkTest, TheBannerIsALowStripAtTheBottomShownOnlyWhenAsked) {
    Install();
    // A show before any load must not be remembered and carried out once the ad arrives. Its
    // events are cleared by LoadAndWait; what counts is that no banner appears.
    network->Show(AdFormat::Banner);
    LoadAndWait(AdFormat::Banner);
    EXPECT_FALSE(network->BannerVisible()) << "a load shows nothing by itself";

    network->Show(AdFormat::Banner);
    ASSERT_TRUE(network->BannerVisible());
    GameObject* strip = GameObject::Find("AdBannerStrip");
    ASSERT_NE(strip, nullptr);
    const WorldRect area = DrawnArea(*strip);
    EXPECT_NEAR(area.yMin, -8, 1e-4) << "on the bottom edge";
    EXPECT_NEAR(area.xMax - area.xMin, 9, 1e-4) << "across the window";
    // The strip may take at most 9 percent of the height: 0.09 * 16 = 1.44 units, or about 86 of
    // the 960 pixels.
    EXPECT_LE(area.yMax - area.yMin, 0.09 * 16 + 1e-4);
    EXPECT_FALSE(network->IsShowingFullScreen());

    network->Hide(AdFormat::Banner);
    // Gives the removal a frame to take effect before the banner is looked up by name.
    backend->RunFrame();
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_EQ(GameObject::Find(HouseAdNetwork::kBannerName), nullptr);
}

TEST_F(HouseAdNetworkTest, EachNativeLoadHandsOutANewAdWhoseViewsOpenItsLink) {
    // The two ads must come in list order, delta and then epsilon, so a second load moves on to
    // the next creative instead of repeating the first.
    Install({}, {Creative("delta", {AdFormat::Native}), Creative("epsilon", {AdFormat::Native})});
    LoadAndWait(AdFormat::Native);
    LoadAndWait(AdFormat::Native);
    ASSERT_EQ(natives.size(), 2u);
    EXPECT_NE(natives[0], natives[1]);
    EXPECT_EQ(natives[0]->headline, "delta headline");
    EXPECT_EQ(natives[1]->headline, "epsilon headline");
    EXPECT_EQ(natives[0]->icon, Sprite{"ads/delta_icon"});
    ASSERT_EQ(natives[0]->images.size(), 1u);
    EXPECT_EQ(natives[0]->images[0], Sprite{"ads/delta_main"});
    // Registering a null view is refused with false and must not crash.
    EXPECT_FALSE(natives[0]->RegisterView(NativeAdView::Image, nullptr));

    // A bare picture becomes tappable; a panel's own button keeps its action.
    GameObject* picture = GameObject::Create("NativePicture");
    picture->transform()->SetPosition({0, 3, 0});
    picture->AddComponent<Image>()->size = {4, 3};
    GameObject* install = GameObject::Create("NativeInstall");
    install->transform()->SetPosition({0, -3, 0});
    int ownClicks = 0;
    install->AddComponent<Button>()->onClick = [&ownClicks] { ++ownClicks; };
    EXPECT_TRUE(natives[0]->RegisterView(NativeAdView::Image, picture));
    EXPECT_TRUE(natives[1]->RegisterView(NativeAdView::CallToAction, install));
    backend->RunFrame();

    // The 4 x 3 picture centred on (0, 3) spans x from -2 to 2 and y from 1.5 to 4.5, so this
    // point is inside it but away from its centre: the whole picture has to be tappable.
    TapAt({1.5f, 4, 0});
    TapAt({0, -3, 0});

    EXPECT_EQ(links->opened, (std::vector<std::string>{"https://delta.example/", "https://epsilon.example/"}));
    // The button's own action ran once next to the opened link, so registering a view adds to
    // onClick and does not replace it.
    EXPECT_EQ(ownClicks, 1);
}

// Creative files in a folder of their own, with the shipped art (the data root) behind them.
class AdCreativeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("ad-creatives-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Write(const std::string& text) {
        const auto file = dir_ / "creative.json";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Each call overwrites the same file.
        std::ofstream(file) << text;
        return file;
    }

    std::filesystem::path dir_;
};

TEST_F(AdCreativeFileTest, ABadCreativeNamesTheFileAndTheField) {
    // nlohmann turns a list of pairs that start with a string into an object, while the two plain
    // strings under Formats become an array.
    const nlohmann::json good = {
        {"Headline", "Block Garden"},  {"Body", "Calm puzzles."},         {"CallToAction", "Play"},
        {"Link", "https://a.example"}, {"Icon", "ads/block_garden_icon"}, {"Image", "ads/block_garden_main"},
        {"Formats", {"banner", "native"}},
    };
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* field;
    };
    const Case cases[] = {
        {"no headline", [](nlohmann::json& j) { j.erase("Headline"); }, "Headline"},
        {"headline not text", [](nlohmann::json& j) { j["Headline"] = 3; }, "Headline"},
        {"empty body", [](nlohmann::json& j) { j["Body"] = " "; }, "Body"},
        {"link not on the web", [](nlohmann::json& j) { j["Link"] = "file:///etc/passwd"; }, "Link"},
        {"link with a space", [](nlohmann::json& j) { j["Link"] = "https://a.example/x y"; }, "Link"},
        {"missing picture", [](nlohmann::json& j) { j["Image"] = "ads/no_such_picture"; }, "Image"},
        {"unknown format", [](nlohmann::json& j) { j["Formats"] = {"banner", "video"}; }, "Formats[1]"},
        {"no format", [](nlohmann::json& j) { j["Formats"] = nlohmann::json::array(); }, "Formats"},
        {"misspelt field", [](nlohmann::json& j) { j["Headine"] = "x"; }, "Headine"},
    };
    // Proves the unspoilt creative acceptable first, so each error below must come from the one
    // change its case makes.
    EXPECT_NO_THROW(LoadAdCreative(Write(good.dump())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json spoilt = good;
        c.spoil(spoilt);
        const auto file = Write(spoilt.dump());
        try {
            LoadAdCreative(file);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const DataError& error) {
            EXPECT_EQ(error.File(), file.generic_string());
            // For a list the field includes the position counted from zero: "video" is the second
            // entry, hence "Formats[1]".
            EXPECT_EQ(error.Field(), c.field);
        }
    }
    // The text breaks off inside a string, so there is no field to name and only the type of the
    // error is checked.
    const auto torn = Write(R"({"Headline": "Block)");
    EXPECT_THROW(LoadAdCreative(torn), DataError);
}

TEST_F(AdCreativeFileTest, TheShippedCreativesLoadAndServeEveryFormat) {
    const std::vector<AdCreative> shipped = LoadAdCreatives(DataPath("ads"));
    for (AdFormat format : kAllFormats) {
        SCOPED_TRACE(AdFormatName(format));
        EXPECT_TRUE(std::any_of(shipped.begin(), shipped.end(), [format](const AdCreative& c) { return c.Suits(format); }));
    }
    // This test writes no file, so dir_ is still empty.
    EXPECT_THROW(LoadAdCreatives(dir_), DataError) << "a folder without creatives";
}

TEST(HouseAdSettingsTest, ABadSettingNamesItsKey) {
    struct Case {
        const char* key;
        const char* value;
    };
    // The numbers sit just outside what is allowed: a fill rate must lie within 0 to 1 and a video
    // needs more than 0 seconds. Trailing text as in "15s" and an empty value are refused, not
    // read as a number.
    const Case cases[] = {
        {"ad_network", "admob"},           {"ad_fill_rate", "1.5"},          {"ad_fill_rate", "-0.1"},
        {"ad_fill_rate", "most"},          {"ad_load_seconds", "-1"},        {"ad_rewarded_seconds", "0"},
        {"ad_rewarded_seconds", "15s"},    {"ad_interstitial_close_seconds", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.value + "'");
        Settings settings({}, nullptr);
        // The third argument says where the value came from, and the error must give it back in
        // place of a file name.
        settings.Set(c.key, c.value, "--set");
        try {
            HouseAdSettings::FromSettings(settings);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& error) {
            EXPECT_EQ(error.Field(), c.key);
            EXPECT_EQ(error.File(), "--set");
        }
    }
    Settings good({{"ad_network", "none"}, {"ad_fill_rate", "0.25"}, {"ad_rewarded_seconds", "30"}}, nullptr);
    const HouseAdSettings read = HouseAdSettings::FromSettings(good);
    EXPECT_FALSE(read.fills);
    EXPECT_DOUBLE_EQ(read.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(read.rewardedSeconds, 30);
}

TEST(HouseAdServiceTest, TheGamesDefaultNetworkIsTheHouseNetworkOfTheSettings) {
    Services::Reset();
    // The settings have to be in place before the first call of Ads(), which builds the default
    // network from them. The value 2 is then looked for in that network.
    Services::Install(std::make_unique<Settings>(std::map<std::string, std::string>{{"ad_load_seconds", "2"}}, nullptr));
    auto* house = dynamic_cast<HouseAdNetwork*>(&Services::Ads());
    ASSERT_NE(house, nullptr);
    EXPECT_DOUBLE_EQ(house->settings().loadSeconds, 2);
    EXPECT_FALSE(house->creatives().empty());
    // Clears the services again so that later tests do not inherit these settings or this network.
    Services::Reset();
}

}  // namespace

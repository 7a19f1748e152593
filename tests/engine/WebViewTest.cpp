/*
 * Checks how page addresses become messages, how a web view is placed over the game, and how the
 * headless view loads pages and reports back. Pure helpers such as parsing, placement, link
 * finding and resolving are checked with tables of input and expected output. The loading tests
 * run a headless view against a small loopback site. Load and FollowLink only start something
 * there; finished, error, message and key events reach their subscribers from Poll(), so a test
 * must poll before it looks at the recorded events. The last test goes through the shared service
 * registry and resets it before and after.
 */
#include "engine/services/WebView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Services.h"
#include "tests/helpers/LoopbackPages.h"

namespace {

using engine::HeadlessWebView;
using engine::IWebView;
using engine::WebHostGeometry;
using engine::WebMessage;
using engine::WebRect;
using carmerge::testing::LoopbackPages;

TEST(WebMessageTest, SplitsAddressIntoSchemePathAndQuery) {
    struct Case {
        std::string url, scheme, path, query;
    };
    // The parts are normalised while url keeps the input as given: "QZ" becomes "qz", one trailing
    // slash goes, and the "//" after the colon is optional. For "qz:closeWindow?a=1#top" the
    // fragment is cut off, the query is what follows '?', and "closeWindow" remains as the path.
    // An inner slash, as in "a/b", stays in the path.
    const Case cases[] = {
        {"qz://closeWindow", "qz", "closeWindow", ""},
        {"qz://closeWindow/", "qz", "closeWindow", ""},
        {"QZ://sendLink?code=12&link=x", "qz", "sendLink", "code=12&link=x"},
        {"qz:closeWindow?a=1#top", "qz", "closeWindow", "a=1"},
        {"qz://a/b?", "qz", "a/b", ""},
    };
    for (const Case& c : cases) {
        WebMessage message;
        ASSERT_TRUE(WebMessage::Parse(c.url, message)) << c.url;
        EXPECT_EQ(message.scheme, c.scheme) << c.url;
        EXPECT_EQ(message.path, c.path) << c.url;
        EXPECT_EQ(message.query, c.query) << c.url;
        EXPECT_EQ(message.url, c.url);
    }
    WebMessage none;
    // Parse needs a non-empty scheme before a colon; the first input has no colon at all, the
    // second has nothing in front of it.
    EXPECT_FALSE(WebMessage::Parse("closeWindow", none));
    EXPECT_FALSE(WebMessage::Parse("://x", none));
}

// The query must be split at '&' and '=' before it is decoded. The link value holds %26, which
// decodes to '&'; decoding first would end the link at "a=1" and turn "b=2" into an argument of
// its own. A plus sign decodes to a space.
TEST(WebMessageTest, ArgumentsAreDecodedAndMissingOnesEmpty) {
    WebMessage message;
    ASSERT_TRUE(WebMessage::Parse(
        "qz://sendLink?code=-42&link=https%3A%2F%2Fplay.example%2Fx%3Fa%3D1%26b%3D2&text=two+words&empty=&flag", message));
    EXPECT_EQ(message.Argument("code"), "-42");
    EXPECT_EQ(message.Argument("link"), "https://play.example/x?a=1&b=2");
    EXPECT_EQ(message.Argument("text"), "two words");
    EXPECT_EQ(message.Argument("empty"), "");
    // An argument without '=', one with an empty value and one that is absent all give "", so a
    // caller cannot tell them apart through Argument().
    EXPECT_EQ(message.Argument("flag"), "");
    EXPECT_EQ(message.Argument("missing"), "");
    EXPECT_EQ(message.Argument("cod"), "");  // a prefix of a name is not the name
}

TEST(WebViewPlacementTest, CoversTheGameDrawnLetterBoxedInItsWindow) {
    struct Case {
        const char* what;
        WebHostGeometry host;
        WebRect frame, expected;
    };
    // The scale is the smaller of window width / game width and window height / game height, and
    // the rest is split evenly into bars. For the 1000x960 window that is min(1.85, 1) = 1,
    // leaving bars of (1000 - 540) / 2 = 230, so x is 10 + 230 = 240. An empty frame stands for
    // the whole game; a given frame is in game units, so at scale 2 {10, 20, 100, 50} becomes {20,
    // 40, 200, 100}.
    const Case cases[] = {
        {"window of the game's size", {{100, 50, 540, 960}, 540, 960}, {}, {100, 50, 540, 960}},
        {"window twice as large", {{0, 0, 1080, 1920}, 540, 960}, {}, {0, 0, 1080, 1920}},
        {"wider window: bars left and right", {{10, 20, 1000, 960}, 540, 960}, {}, {240, 20, 540, 960}},
        {"taller window: bars above and below", {{0, 0, 540, 1160}, 540, 960}, {}, {0, 100, 540, 960}},
        {"part of the screen, scaled", {{0, 0, 1080, 1920}, 540, 960}, {10, 20, 100, 50}, {20, 40, 200, 100}},
        {"window without size", {{0, 0, 0, 0}, 540, 960}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::PlaceOverGame(c.host, c.frame), c.expected) << c.what;
}

TEST(WebViewEventTest, HandlerRemovedDuringDeliveryIsNotCalledAnyMore) {
    engine::WebViewEvent<int> event;
    std::vector<std::string> calls;
    // The ids are declared ahead of the handlers and captured by reference, because each is known
    // only once Subscribe has returned, which is after its lambda was built.
    engine::WebViewEvent<int>::Id second = 0, self = 0;
    // As a page callback does: the finished handler drops itself and its error twin.
    self = event.Subscribe([&](int) {
        calls.push_back("first");
        event.Unsubscribe(self);
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&](int) { calls.push_back("second"); });
    event.Subscribe([&](int value) { calls.push_back("third " + std::to_string(value)); });

    // During the first Emit the handler removes itself and the one right after it, so "second"
    // must be skipped although it was subscribed when delivery began. The third handler must still
    // get its turn in spite of the two removals before it.
    event.Emit(1);
    event.Emit(2);

    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third 1", "third 2"}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(HeadlessWebViewTest, FindsTheHrefOfEveryAnchor) {
    // Each line is a trap for a simple text search: a tag that merely starts with 'a', upper-case
    // names, the three quoting styles, "href=" inside another attribute's value, an anchor without
    // href, and a line break after the tag name. Entities are decoded, so &amp; comes back as '&',
    // and links keep their document order.
    const std::string html = R"(<html><body>
        <abbr href="not-an-anchor">x</abbr>
        <a class="close" href="qz://closeWindow">Close</a>
        <A HREF='qz://sendLink?code=1&amp;link=x'>Share</A>
        <a data-note="href=wrong" href=next.html>Next</a>
        <a name="no-href">none</a>
        <a
           href="/product#top">Product</a>
        </body></html>)";
    EXPECT_EQ(HeadlessWebView::FindLinks(html),
              (std::vector<std::string>{"qz://closeWindow", "qz://sendLink?code=1&link=x", "next.html",
                                        "/product#top"}));
}

TEST(HeadlessWebViewTest, ResolvesHrefsAgainstThePageAddress) {
    const std::string base = "http://127.0.0.1:8080/api/page/index.html?x=1#invite";
    struct Case {
        std::string href, expected;
    };
    // How much of the base survives depends on how the href starts. "//" keeps just the scheme,
    // "/" keeps scheme and host, a plain name replaces the last path segment ("index.html" becomes
    // "next.html"), "?" keeps the path, and "#" keeps the query "x=1" too and swaps only the
    // fragment.
    const Case cases[] = {
        {"https://other.example/a", "https://other.example/a"},
        {"//cdn.example/s.js", "http://cdn.example/s.js"},
        {"/product", "http://127.0.0.1:8080/product"},
        {"next.html", "http://127.0.0.1:8080/api/page/next.html"},
        {"?y=2", "http://127.0.0.1:8080/api/page/index.html?y=2"},
        {"#top", "http://127.0.0.1:8080/api/page/index.html?x=1#top"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeadlessWebView::Resolve(base, c.href), c.expected) << c.href;
    // A base without any path still needs a slash between the port and the file name.
    EXPECT_EQ(HeadlessWebView::Resolve("http://127.0.0.1:8080", "a.html"), "http://127.0.0.1:8080/a.html");
}

// A headless view over a loopback site, with every event it delivered recorded.
class HeadlessWebViewSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test loads from a site
        // that has no port.
        ASSERT_GT(site_.Port(), 0);
        view_.RegisterScheme("qz");
        view_.OnFinished().Subscribe([this](const std::string& url) { events_.push_back("finished " + url); });
        view_.OnError().Subscribe([this](const std::string& url, const std::string&) {
            events_.push_back("error " + url);
        });
        view_.OnMessage().Subscribe([this](const WebMessage& m) { messages_.push_back(m); });
        view_.OnKey().Subscribe([this](int key) { events_.push_back("key " + std::to_string(key)); });
    }

    // Polls until `count` events came (or 10 s passed).
    void PollFor(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The count is the total since the fixture was built, not the number of new events, so a
        // second wait passes 2, not 1. Messages go to another list and do not count. Reaching the
        // deadline is not reported here; the assertions after the call have to notice the absent
        // event.
        while (events_.size() < count && std::chrono::steady_clock::now() < deadline) {
            view_.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Tests address these anchors by position, so their order matters: 0 is the close link, 1 the
    // share link. The site is declared before the view and is therefore destroyed after it.
    LoopbackPages site_{{
        {"/invite", R"(<html><body><h1>Invite</h1>
            <a id="close" href="qz://closeWindow">X</a>
            <a href="qz://sendLink?code=1234567890123456789&link=https%3A%2F%2Fgame.example">Share</a>
            <a href="product?dataKey=racerDiamond">Exchange</a>
            <a href="mailto:help@example.com">Mail</a></body></html>)"},
        {"/product", "<html><body><a href='qz://closeWindow'>back</a></body></html>"},
    }};
    HeadlessWebView view_;
    // Finished, error and key events share one list, so their relative order can be compared as
    // well.
    std::vector<std::string> events_;
    std::vector<WebMessage> messages_;
};

TEST_F(HeadlessWebViewSiteTest, PageFinishesAndItsCloseLinkIsAMessageThatKeepsThePage) {
    // The fragment is part of the address the view reports, yet the site counts the request under
    // plain "/invite".
    const std::string url = site_.Url("/invite") + "#invite";
    view_.Load(url);
    PollFor(1);
    ASSERT_EQ(events_, std::vector<std::string>{"finished " + url});
    ASSERT_EQ(view_.Links().size(), 4u);

    view_.Show();
    // The game hides the view on the page's close message.
    view_.OnMessage().Subscribe([this](const WebMessage& m) {
        if (m.path == "closeWindow") view_.Hide();
    });
    // Following the link only queues the message. Nothing may be delivered until Poll(), so the
    // handler that hides the view does not run in the middle of the click.
    view_.FollowLink(view_.Links()[0]);
    EXPECT_TRUE(messages_.empty()) << "delivered inside the click, not from Poll()";
    EXPECT_TRUE(view_.IsShown());
    view_.Poll();

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].scheme, "qz");
    EXPECT_EQ(messages_[0].path, "closeWindow");
    EXPECT_FALSE(view_.IsShown());
    // A message address is not a navigation: the page's address stays, the site sees no second
    // request and no further finished event arrives.
    EXPECT_EQ(view_.Url(), url);
    EXPECT_EQ(site_.Requests("/invite"), 1);
    EXPECT_EQ(events_.size(), 1u);

    // The view is hidden by now, but it keeps its links and still delivers messages.
    view_.FollowLink(view_.Links()[1]);
    view_.Poll();
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].path, "sendLink");
    EXPECT_EQ(messages_[1].Argument("code"), "1234567890123456789");
    EXPECT_EQ(messages_[1].Argument("link"), "https://game.example");
}

TEST_F(HeadlessWebViewSiteTest, OrdinaryLinkLoadsTheNextPageAndOtherSchemesFail) {
    view_.Load(site_.Url("/invite"));
    PollFor(1);
    // The relative href is resolved against the loaded "/invite", which makes it "/product" with
    // the query kept. Once that page has finished, Links() holds the new page's anchors in place
    // of the old ones.
    view_.FollowLink("product?dataKey=racerDiamond");
    PollFor(2);
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1], "finished " + site_.Url("/product?dataKey=racerDiamond"));
    EXPECT_EQ(view_.Links(), std::vector<std::string>{"qz://closeWindow"});

    // An address that is neither a registered scheme nor a page the view can load ends as an
    // error, not as a message.
    view_.FollowLink("mailto:help@example.com");
    PollFor(3);
    EXPECT_EQ(events_.back(), "error mailto:help@example.com");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(HeadlessWebViewSiteTest, MissingPageAndRefusedConnectionAreErrors) {
    const std::string missing = site_.Url("/nowhere");
    const int closed = carmerge::testing::ClosedLoopbackPort();
    ASSERT_GT(closed, 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed) + "/invite";
    std::string reason;
    // The fixture's own handler records only the address, so a second subscriber picks up the
    // reason.
    view_.OnError().Subscribe([&](const std::string&, const std::string& why) { reason = why; });

    view_.Load(missing);
    PollFor(1);
    EXPECT_EQ(reason, "HTTP 404");
    view_.Load(refused);
    PollFor(2);

    // An answer with an error status counts as a failed load, just like a connection that was
    // refused: one error each, no finished event, and no links.
    EXPECT_EQ(events_, (std::vector<std::string>{"error " + missing, "error " + refused}));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(view_.Links().empty());
}

TEST_F(HeadlessWebViewSiteTest, NewLoadDropsTheOneStillRunning) {
    view_.Load(site_.Url("/invite"));
    // The second load starts before any Poll(), so the first cannot have been delivered yet.
    view_.Load(site_.Url("/product"));
    PollFor(1);
    // Time for a late answer of the first load to show up, were it not dropped.
    for (int i = 0; i < 50; ++i) {
        view_.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Comparing the whole list also rules out an error event for the dropped load; it has to
    // vanish without a trace.
    EXPECT_EQ(events_, std::vector<std::string>{"finished " + site_.Url("/product")});
}

TEST_F(HeadlessWebViewSiteTest, MessagesNeedTheirSchemeRegisteredAndBackIsKeyFour) {
    // A view of its own is needed because SetUp has already registered the scheme on the fixture's
    // view.
    HeadlessWebView fresh;
    std::vector<std::string> seen;
    fresh.OnMessage().Subscribe([&](const WebMessage& m) { seen.push_back(m.path); });
    fresh.OnError().Subscribe([&](const std::string& url, const std::string&) { seen.push_back("error " + url); });
    fresh.Load("qz://closeWindow");
    fresh.Poll();
    EXPECT_EQ(seen, std::vector<std::string>{"error qz://closeWindow"});

    // A message address works without any page loaded, and one Poll() delivers both the message
    // and the key press queued behind it.
    view_.Load("qz://closeWindow");
    view_.PressBack();
    view_.Poll();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(events_, std::vector<std::string>{"key " + std::to_string(IWebView::kBackKey)});
}

TEST(WebViewServiceTest, DefaultViewIsHeadlessPolledWithTheOtherServicesAndDroppedByReset) {
    // Other tests may have left a view in the registry, so this one starts by dropping it.
    engine::Services::Reset();
    IWebView& view = engine::Services::WebView();
    ASSERT_NE(dynamic_cast<HeadlessWebView*>(&view), nullptr);
    int messages = 0;
    view.RegisterScheme("qz");
    view.OnMessage().Subscribe([&](const WebMessage&) { ++messages; });
    view.Load("qz://closeWindow");
    engine::Services::PollAll();
    EXPECT_EQ(messages, 1);

    engine::Services::Reset();
    // The view is fetched again because Reset dropped the one the earlier reference names. With
    // its subscribers gone the counter stays at 1.
    engine::Services::WebView().Load("qz://closeWindow");
    engine::Services::PollAll();
    EXPECT_EQ(messages, 1) << "a new view after Reset: no scheme registered, no old subscribers";
    engine::Services::Reset();
}

}  // namespace

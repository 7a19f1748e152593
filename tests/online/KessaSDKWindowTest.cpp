// The service's pages in the headless web view: Enter's finished and error callbacks,
// the window shown only with a user id, and the page's "qz" messages (close, share the
// invitation) and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Share.h"
#include "tests/online/AccountClientFixture.h"
#include "ui/ApplicationLanguage.h"
#include "ui/StringExtensions.h"

namespace account_test {
namespace {

class KessaSDKWindowTest : public AccountClientTest {
protected:
    void SetUp() override {
        AccountClientTest::SetUp();
        // The services own the recorder and share_ only borrows it. It is installed before any
        // page is opened, so every share in these tests is recorded.
        share_ = static_cast<engine::RecordingShare*>(
            engine::Services::Install<engine::IShare>(std::make_unique<engine::RecordingShare>()));
        WaitForStartUp();
    }
    // The cast is unchecked and relies on the client of this fixture having a headless web view.
    engine::HeadlessWebView& View() { return static_cast<engine::HeadlessWebView&>(*Client().webView); }
    // A failed ASSERT_TRUE leaves only this helper, and the calling test runs on with the failure
    // recorded.
    void SignIn() { ASSERT_TRUE(Run(Client().WaitForLogin(0))); }

    // Opens the invitation page through the manager and answers what it reported.
    std::optional<bool> OpenInvite() {
        // Stays empty when no report came, so comparing the result with false demands a report of
        // false and not just a missing one.
        std::optional<bool> reported;
        KessaSDKManager::Instance()->OpenInvite([&](bool loaded) { reported = loaded; });
        Pump([&] { return reported.has_value(); });
        return reported;
    }
    // The page's link whose address starts with prefix.
    std::string LinkStarting(const std::string& prefix) {
        for (const std::string& link : View().Links())
            if (link.rfind(prefix, 0) == 0) return link;
        return "";
    }
    void Follow(const std::string& href) {
        View().FollowLink(href);
        // The link's message may take effect a little later, so two frames run before the caller
        // checks the window or the share.
        backend_->RunFrames(2);
    }

    engine::RecordingShare* share_ = nullptr;
};

TEST_F(KessaSDKWindowTest, EnterReportsAFinishedPageOnceAndAFailedOneAsFalse) {
    SignIn();
    // A list rather than a single flag, so that a second report for the same page would show.
    std::vector<bool> reports;
    Client().Enter("product", "racerDiamond", [&](bool loaded) { reports.push_back(loaded); });
    ASSERT_TRUE(Pump([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_NE(View().Url().find("#product"), std::string::npos);
    EXPECT_NE(View().Page().find("racerDiamond"), std::string::npos) << "the page of the asked balance";
    EXPECT_FALSE(View().IsShown()) << "Enter only loads; the manager shows the window";
    EXPECT_EQ(Client().webView->OnFinished().Count(), 0u) << "the finished handler removed itself";

    // The service refuses a page for an account it does not know.
    Client().SetUserId("no-such-user");
    std::vector<bool> refused;
    Client().Enter("invite", "", [&](bool loaded) { refused.push_back(loaded); });
    ASSERT_TRUE(Pump([&] { return !refused.empty(); }));
    // Three more frames give a second report time to arrive, for example a finished page after the
    // error.
    backend_->RunFrames(3);
    EXPECT_EQ(refused, std::vector<bool>{false});
}

TEST_F(KessaSDKWindowTest, TheManagerShowsTheWindowOnlyForALoadedPageAndASignedInPlayer) {
    // Without a user id the service refuses the page: reported, nothing shown.
    EXPECT_EQ(OpenInvite(), false);
    EXPECT_FALSE(View().IsShown());

    // A page that loads without a user id still stays hidden.
    ScriptedPeer pages;
    // This peer answers 200 to everyone, so a page can finish loading although no user is signed
    // in.
    pages.Answer(200, "<html><body><a href=\"qz://closeWindow\">x</a></body></html>");
    settings_->Set("account_api_host", pages.Origin());
    EXPECT_EQ(OpenInvite(), true);
    EXPECT_FALSE(View().IsShown());
    // Called directly, without the manager in between: the client itself holds the window back
    // when it has no user id.
    Client().ShowWindow();
    EXPECT_FALSE(View().IsShown()) << "never shown without a user id";

    settings_->Set("account_api_host", Origin());
    SignIn();
    EXPECT_EQ(OpenInvite(), true);
    EXPECT_TRUE(View().IsShown());
    // The window covers the whole screen, from the corner at 0,0 to the world's width and height.
    EXPECT_EQ(View().Frame(), (engine::WebRect{0, 0, world_->screenWidth(), world_->screenHeight()}));
}

TEST_F(KessaSDKWindowTest, TheClosingLinkAndTheBackKeyHideTheWindowOtherSchemesDoNothing) {
    SignIn();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool hides;
    };
    // Registered so that the last case tests the choice between two known schemes, and not a link
    // the view has no scheme for.
    View().RegisterScheme("other");
    const Case cases[] = {
        {"the page's close control", [&] { Follow(LinkStarting("qz://closeWindow")); }, true},
        {"the back key", [&] { View().PressBack(); backend_->RunFrames(2); }, true},
        {"an unknown qz message", [&] { Follow("qz://somethingElse?a=1"); }, false},
        {"closeWindow of another scheme", [&] { Follow("other://closeWindow"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OpenInvite(), true);
        ASSERT_TRUE(View().IsShown());
        ASSERT_FALSE(LinkStarting("qz://closeWindow").empty()) << "the page has its close control";
        c.act();
        EXPECT_EQ(View().IsShown(), !c.hides);
        // The cases that hide nothing leave the window open. Closing it here lets each case prove
        // again that opening the page shows it.
        Client().CloseWindow();
    }
    // The unknown qz message is covered as well: it must not be taken for a share.
    EXPECT_TRUE(share_->shared.empty());
}

TEST_F(KessaSDKWindowTest, SendLinkSharesTheInvitationTextWithAnEmptySubject) {
    SignIn();
    ASSERT_EQ(OpenInvite(), true);
    const std::string ownCode = service->Records().FindUser(*Client().UserId())->inviteCode;
    const std::string shareLink = LinkStarting("qz://sendLink");
    ASSERT_FALSE(shareLink.empty());

    const std::string pattern = ApplicationLanguage::GetText("Text_description_invite_share");
    // Without this placeholder the shared text would be the same for every code, and the
    // comparisons below would prove little.
    ASSERT_NE(pattern.find("{0}"), std::string::npos);
    struct Case {
        const char* name;
        std::string href;
        std::string code, link;
    };
    // A missing argument counts as an empty text. The share still goes out, with its place in the
    // pattern left empty.
    const Case cases[] = {
        {"the page's share control", shareLink, ownCode, "https://example.test/get?app=1"},
        {"no link argument", "qz://sendLink?code=1234", "1234", ""},
        {"no argument at all", "qz://sendLink", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that a size of 1 means this link shared exactly once and entry 0
        // belongs to this case.
        share_->shared.clear();
        Follow(c.href);
        ASSERT_EQ(share_->shared.size(), 1u);
        EXPECT_EQ(share_->shared[0].text, StringExtensions::Format(pattern, {c.code, c.link}));
        EXPECT_EQ(share_->shared[0].subject, "");
        EXPECT_EQ(share_->shared[0].copiedNotice, ApplicationLanguage::GetText("Text_description_invite_share_copied"));
        EXPECT_TRUE(View().IsShown()) << "sharing keeps the page";
    }
    // Entry 0 is still the last case's, the one without arguments, so these words can only come
    // from the language table.
    EXPECT_NE(share_->shared[0].text.find("Download link"), std::string::npos) << "the English table";
}

}  // namespace
}  // namespace account_test

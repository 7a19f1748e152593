// The desktop share service: the text goes on the installed clipboard and the player
// is told so in the caller's words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/Services.h"
#include "engine/services/Share.h"

namespace {

// Refuses every text, which gives the share service a failed copy to report.
class RefusingClipboard final : public engine::IClipboard {
public:
    std::string GetText() const override { return {}; }
    bool SetText(const std::string&) override { return false; }
};

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Services::Reset();
        // Services owns the recorder; toasts_ only points at it and is good until the next Reset.
        toasts_ = engine::Services::Install(std::make_unique<engine::RecordingToasts>());
    }
    void TearDown() override { engine::Services::Reset(); }
    engine::RecordingToasts* toasts_ = nullptr;
};

TEST_F(ShareTest, DesktopShareCopiesTheTextAndShowsTheCallersNotice) {
    struct Case {
        const char* name;
        bool clipboardTakesIt;
        std::string notice;
        bool shared;
        int toasts;
    };
    // A toast needs both a successful copy and a notice that is not empty. Without a notice the
    // share still counts as done; after a refused copy the notice must not appear, since it would
    // tell the player something untrue.
    const Case cases[] = {
        {"copied, with a notice", true, "Copied!", true, 1},
        {"copied, no notice asked for", true, "", true, 0},
        {"the clipboard refuses", false, "Copied!", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all the cases, so it is emptied to make the count below belong
        // to one case.
        toasts_->shown.clear();
        // The two branches give pointers to different classes, so one is cast to the common
        // interface to give the expression a single type.
        engine::IClipboard* clipboard =
            c.clipboardTakesIt ? static_cast<engine::IClipboard*>(
                                     engine::Services::Install(std::make_unique<engine::MemoryClipboard>()))
                               : engine::Services::Install(std::make_unique<RefusingClipboard>());
        engine::DesktopShare share;
        EXPECT_EQ(share.ShareText("code 42, link https://x.test/get", "a subject", c.notice), c.shared);
        // Has to stop the test on a mismatch, because the next check reads the first toast.
        ASSERT_EQ(static_cast<int>(toasts_->shown.size()), c.toasts);
        if (c.toasts) {
            EXPECT_EQ(toasts_->shown[0].text, c.notice);
        }
        if (c.clipboardTakesIt) {
            EXPECT_EQ(clipboard->GetText(), "code 42, link https://x.test/get");
        }
    }
}

TEST_F(ShareTest, APageShownOverTheGameShowsTheNoticeItHidesTheToastOf) {
    engine::Services::Install(std::make_unique<engine::MemoryClipboard>());
    // Installed under the interface the share service can look up, so the result is cast back to
    // reach Notices.
    auto* view = static_cast<engine::HeadlessWebView*>(
        engine::Services::Install<engine::IWebView>(std::make_unique<engine::HeadlessWebView>()));
    engine::DesktopShare share;

    EXPECT_TRUE(share.ShareText("text", "", "Copied!"));
    EXPECT_TRUE(view->Notices().empty()) << "no page over the game: the toast is seen";

    view->Show();
    EXPECT_TRUE(share.ShareText("text", "", "Copied!"));
    EXPECT_EQ(view->Notices(), std::vector<std::string>{"Copied!"});
    // The toast is raised both times; the page's own notice comes in addition to it, not in its
    // place.
    EXPECT_EQ(toasts_->shown.size(), 2u);
}

}  // namespace

// The invitation panel and the account pages' cover in the game scene, driven with the
// real pointer: the own code fixed from its first reading, the friend's code taken once
// for 300 gems and refused in every other form, the copy and invite controls, and the
// cover of the HUD's entrances against a loopback peer: closed by the page's answer
// (with no window for a player without a user id), by the 7 s limit, by a page error and
// by another panel.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <regex>
#include <string>

#include "board/GameManager.h"
#include "engine/services/Services.h"
#include "engine/services/WebView.h"
#include "online/InviteManager.h"
#include "state/DataHelper.h"
#include "tests/online/AccountClientFixture.h"
#include "frame/ApplicationManager.h"
#include "tests/online/PanelTesting.h"
#include "ui/ApplicationLanguage.h"
#include "ui/SettingManager.h"
#include "ui/UIGameManager.h"

namespace {

using namespace panel_test;

// Looks the instance up on each call, so it stays right after a restart has replaced the scene. A
// missing panel throws, which ends the test as a failure instead of dereferencing null.
InviteManager& Invite() {
    InviteManager* invite = InviteManager::Instance();
    if (!invite) throw std::runtime_error("no InviteManager in the scene");
    return *invite;
}

// Takes the player's own route, from the HUD to the settings panel and on to the invitation, so
// the settings panel is the one that opened it.
void OpenInvitation(GameHarness& game) {
    TapPart(game, UIGameManager::Instance(), "Settings");
    TapPart(game, SettingManager::Instance(), "ButtonAccount");
    ASSERT_TRUE(Invite().IsPanelOpen());
}

// Asks for activity in the whole hierarchy, so a box whose parent is hidden counts as not shown.
bool CodeBoxShown() { return Invite().getPanel && Invite().getPanel->activeInHierarchy(); }

// The two frames after the tap let the outcome settle before the caller reads the message and the
// stored values.
void EnterCode(GameHarness& game, const std::string& code) {
    Type(game, &Invite(), "InputBox", code);
    TapPart(game, &Invite(), "ButtonGet");
    game.RunFrames(2);
}

TEST(InviteManagerTest, TheOwnCodeIsLittleEndianSignedFromTheFirstEightBytes) {
    struct Case {
        std::array<std::uint8_t, 16> id;
        const char* code;
    };
    // Bytes 0 to 7 form a signed 64-bit number, lowest byte first: 15 cd 5b 07 reads as
    // 0x075bcd15, which is 123456789. A top byte of 0x80 sets only the sign bit and gives the
    // smallest value, 0x7f the largest. The last eight bytes are filled differently to show that
    // they have no effect.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9}, "1"},
        {{0x15, 0xcd, 0x5b, 0x07, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "123456789"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0}, "-1"},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "-9223372036854775808"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0}, "9223372036854775807"},
    };
    for (const Case& row : cases) EXPECT_EQ(InviteManager::CodeFromId(row.id), row.code);
}

TEST(InviteManagerTest, TheOwnCodeLinkAndGemsShowAndTheCodeStaysFixedAcrossRestarts) {
    Recorded recorded;
    GameHarness game(Player(recorded, [] {
        DataHelper::SetInt("Ticket", 4200);
        engine::Services::Settings().Set("download_link", "https://get.test/car");
    }));
    // Nothing is stored until the panel first needs the code; after opening, the stored text and
    // the shown text must be the same.
    EXPECT_EQ(DataHelper::GetString("InvitionCode", ""), "");
    OpenInvitation(game);
    const std::string code = Invite().code->text();
    // A signed 64-bit number has at most 19 digits, with a minus sign in front when negative.
    EXPECT_TRUE(std::regex_match(code, std::regex("-?[0-9]{1,19}"))) << code;
    EXPECT_EQ(DataHelper::GetString("InvitionCode", ""), code);
    EXPECT_EQ(Invite().link->text(), "https://get.test/car");
    EXPECT_EQ(Invite().ticket->text(), "4200");
    EXPECT_TRUE(CodeBoxShown());

    // The restart keeps the store but not the open panel, so the invitation is opened again and
    // must show the stored code, not a new one.
    game.Restart();
    OpenInvitation(game);
    EXPECT_EQ(Invite().code->text(), code);
    // Closing goes back to the settings panel that opened it.
    TapPart(game, &Invite(), "ButtonClose");
    EXPECT_FALSE(Invite().IsPanelOpen());
    EXPECT_TRUE(SettingManager::Instance()->IsOpen());
}

TEST(InviteManagerTest, AFriendsCodeIsTakenOnceOnlyAsNineteenDigitsThatAreNotTheOwn) {
    Recorded recorded;
    GameHarness game(Player(recorded, [] { DataHelper::SetInt("Ticket", 50); }));
    OpenInvitation(game);
    const std::string own = Invite().code->text();
    // Each entry breaks one rule. The minus and the letter O keep the length at 19, so a check of
    // length alone would let them through; the leading space makes 20 characters and must not be
    // trimmed away.
    const std::string refused[] = {
        own,
        "123456789012345678",     // 18 digits
        "-123456789012345678",    // a leading minus: 19 characters, not all digits
        "12345678901234567890",   // 20 digits
        "123456789O123456789",    // a letter O among the digits
        " 1234567890123456789",
        "",
    };
    // A refusal must leave no trace: the gems stay at 50, the status stays 0 and the box stays
    // open for another try.
    for (const std::string& code : refused) {
        SCOPED_TRACE("'" + code + "'");
        EnterCode(game, code);
        EXPECT_EQ(Message(), ApplicationLanguage::Text_description_invalid_format);
        EXPECT_EQ(DataHelper::GetInt("Ticket", 0), 50);
        EXPECT_EQ(DataHelper::GetInt("InvitionStatue", 0), 0);
        EXPECT_TRUE(CodeBoxShown());
    }
    EXPECT_TRUE(recorded.Named("InvireCodeGet").empty());

    // The own code differs between installations, so a second number stands ready in case it
    // equals the first.
    const std::string friends = own == "1234567890123456789" ? "9876543210987654321" : "1234567890123456789";
    EnterCode(game, friends);
    EXPECT_EQ(Message(), ApplicationLanguage::Text_description_get_successful);
    // 50 gems plus the reward of 300. The store and the panel's counter must both show 350.
    EXPECT_EQ(DataHelper::GetInt("Ticket", 0), 350);
    EXPECT_EQ(DataHelper::GetInt("InvitionStatue", 0), 1);
    EXPECT_EQ(Invite().ticket->text(), "350");
    EXPECT_FALSE(CodeBoxShown());
    const auto taken = recorded.Named("InvireCodeGet");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].parameters, (engine::AnalyticsParameters{{"Code", friends}}));

    // Once per installation: the box stays hidden after a restart.
    game.Restart();
    OpenInvitation(game);
    EXPECT_FALSE(CodeBoxShown());
    EXPECT_EQ(Invite().ticket->text(), "350");
}

TEST(InviteManagerTest, CopyAndInvitePutTheirTextsOnTheClipboard) {
    Recorded recorded;
    GameHarness game(Player(recorded, [] { engine::Services::Settings().Set("download_link", "https://get.test/car"); }));
    OpenInvitation(game);
    const std::string code = Invite().code->text();
    struct Case {
        const char* button;
        std::string text;
    };
    const Case cases[] = {
        {"ButtonCopyCode", code},
        {"ButtonCopyLink", "https://get.test/car"},
        {"ButtonInvite", "Go https://get.test/car to download the game, enter my invitation code " + code +
                             " to receive 300 gems, and make money together."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.button);
        // Emptied before each tap, so text left by the row before cannot pass for this button's.
        engine::Services::Clipboard().SetText("");
        TapPart(game, &Invite(), row.button);
        game.RunFrames(2);
        EXPECT_EQ(engine::Services::Clipboard().GetText(), row.text);
        EXPECT_EQ(Message(), ApplicationLanguage::Text_description_copy_successful);
    }
    // Three buttons were tapped, but just one event may be recorded under this name.
    EXPECT_EQ(recorded.Named("InvireFriend").size(), 1u);
}

// The HUD's account entrances against a loopback peer standing in for the service.
class CoverTest : public ::testing::Test {
protected:
    // The account settings point at the scripted peer, so the test decides what the pages answer
    // and when.
    HarnessOptions Options() {
        HarnessOptions options = Player(recorded_);
        WithAccount(options, peer_.Origin());
        return options;
    }
    void TapEntrance(GameHarness& game, const std::string& name) { TapPart(game, UIGameManager::Instance(), name); }
    // The cover holds only when three things agree: the panel says it is covering, the board takes
    // no touches, and the panel owns the dialog slot.
    bool Covered(GameHarness& game) {
        return Invite().IsCovering() && !game.Board()->_IsTouchReady && game.Application()->CurrentDialog() == &Invite();
    }

    // The peer and the recorder belong to the fixture, so they outlive the game that each test
    // creates in its own body.
    account_test::ScriptedPeer peer_;
    Recorded recorded_;
};

TEST_F(CoverTest, WithoutAUserIdEachEntranceCoversUntilItsPageReportsAndNoWindowShows) {
    peer_.Answer(200, "<html><body>page</body></html>");
    GameHarness game(Options());
    struct Case {
        const char* entrance;
        const char* page;  // what the address asks for
    };
    for (const Case& row : {Case{"AccountCash", "dataKey=racerDiamond"}, Case{"AccountDollar", "dataKey=racerDollar"},
                            Case{"AccountInvite", "#invite"}}) {
        SCOPED_TRACE(row.entrance);
        TapEntrance(game, row.entrance);
        EXPECT_TRUE(Covered(game));
        // The answer travels over a real socket, so frames are pumped until it arrives. Closing
        // must then give back both the board's touches and the dialog slot.
        EXPECT_TRUE(Pump(game, [] { return !Invite().IsCovering(); }));
        EXPECT_TRUE(game.Board()->_IsTouchReady);
        EXPECT_FALSE(game.Application()->IsDialogEnable);
        EXPECT_FALSE(engine::Services::WebView().IsShown());
        // The address is read through the headless view, hence the cast.
        auto* view = dynamic_cast<engine::HeadlessWebView*>(&engine::Services::WebView());
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->Url().find(row.page), std::string::npos) << view->Url();
        // Neither error text may show, which tells a cover closed by the page's answer from one
        // closed by an error or by the time limit.
        EXPECT_NE(Message(), ApplicationLanguage::Text_description_open_error);
        EXPECT_NE(Message(), ApplicationLanguage::Text_description_network_error);
    }
    EXPECT_EQ(recorded_.Named("ClickCash").size(), 1u);
}

TEST_F(CoverTest, APageThatDoesNotAnswerIn7SecondsSaysSoAndALateAnswerChangesNothing) {
    // The request is held, so the time limit is what closes the cover.
    peer_.Hang(true);
    GameHarness game(Options());
    TapEntrance(game, "AccountCash");
    // The two runs bracket the limit in game time: still covered at 6.8 s, closed at 6.8 + 0.4 =
    // 7.2 s.
    game.RunSeconds(6.8);
    EXPECT_TRUE(Covered(game));
    game.RunSeconds(0.4);
    EXPECT_FALSE(Invite().IsCovering());
    EXPECT_EQ(Message(), ApplicationLanguage::Text_description_network_error);
    EXPECT_TRUE(game.Board()->_IsTouchReady);
    EXPECT_FALSE(game.Application()->IsDialogEnable);

    // The settings panel opened meanwhile keeps its slot when the page answers late.
    TapPart(game, UIGameManager::Instance(), "Settings");
    // The answer is set before the release, because the held request reads status and body as soon
    // as it wakes.
    peer_.Answer(200, "<html></html>");
    peer_.Hang(false);
    auto* view = dynamic_cast<engine::HeadlessWebView*>(&engine::Services::WebView());
    ASSERT_NE(view, nullptr);
    // Once loading has ended, the late answer has come in, and the checks that follow show that it
    // did not close the settings panel.
    EXPECT_TRUE(Pump(game, [view] { return !view->Loading(); }));
    EXPECT_TRUE(SettingManager::Instance()->IsOpen());
    EXPECT_TRUE(game.Application()->IsDialogEnable);
}

TEST_F(CoverTest, APageErrorSaysSoAndAnotherPanelOrTheCancelControlCloseTheCover) {
    // A page that answers with status 500 gives the open error, not the network error of a page
    // that stays silent.
    peer_.Answer(500, "down");
    GameHarness game(Options());
    TapEntrance(game, "AccountDollar");
    EXPECT_TRUE(Pump(game, [] { return !Invite().IsCovering(); }));
    EXPECT_EQ(Message(), ApplicationLanguage::Text_description_open_error);
    EXPECT_TRUE(game.Board()->_IsTouchReady);

    // From here the page never answers, so the cover stays up until something else closes it.
    peer_.Hang(true);
    TapEntrance(game, "AccountInvite");
    ASSERT_TRUE(Covered(game));
    // Losing the slot must end the cover without taking the slot back from the new dialog.
    SettingManager::Instance()->EnableHud();  // another dialog takes the slot
    EXPECT_FALSE(Invite().IsCovering());
    EXPECT_EQ(game.Application()->CurrentDialog(), SettingManager::Instance());
    // Frees the slot again, so the next entrance can raise a fresh cover.
    SettingManager::Instance()->DisableHud();

    TapEntrance(game, "AccountInvite");
    ASSERT_TRUE(Covered(game));
    // Cancelling leaves no dialog behind, so the slot must be empty and the board must take
    // touches again.
    TapPart(game, &Invite(), "ButtonCancel");
    EXPECT_FALSE(Invite().IsCovering());
    EXPECT_TRUE(game.Board()->_IsTouchReady);
    EXPECT_FALSE(game.Application()->IsDialogEnable);
}

}  // namespace

// The cash-out panel drawn by the SDL backend (offscreen) over the game: the tiers'
// cash and card pictures where the list places them, the panel's cream board around
// them and the gem count; the form of a card tier with its picture and white entry
// boxes; the account pages' cover dimming the game. With CARMERGE_UPDATE_DOCS set, a good
// picture of the list replaces docs/redeem-panel.png.
#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "online/InviteManager.h"
#include "online/RedeemItem.h"
#include "online/RedeemManager.h"
#include "state/DataHelper.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using sdltest::Rgb;

class RedeemPanelSdlTest : public sdltest::OffscreenTest {};

bool CashGreen(Rgb c) { return c.g > 90 && c.g > c.r + 50 && c.g > c.b + 50; }
bool CardBlue(Rgb c) { return c.b > 110 && c.b > c.r + 60 && c.b > c.g + 40; }
bool Cream(Rgb c) { return c.r > 235 && c.g > 215 && c.b > 180; }

TEST_F(RedeemPanelSdlTest, TheTiersShowTheirKindsPicturesOnTheBoard) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] { DataHelper::SetInt("Ticket", 96300); };
    carmerge::testing::GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();

    // The invitation panel's way on to the cash-out, as the settings' account button opens it.
    InviteManager* invite = InviteManager::Instance();
    ASSERT_NE(invite, nullptr);
    invite->EnableHud();
    invite->OpenRedeem();
    RedeemManager* redeem = RedeemManager::Instance();
    ASSERT_TRUE(redeem && redeem->IsOpen());
    game.RunFrames(3);
    const auto file = dir_ / "redeem-panel.png";
    ASSERT_TRUE(backend.SaveScreenshot(file));

    sdltest::Picture shot(file);
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.width(), 540);
    EXPECT_EQ(shot.height(), 960);
    EXPECT_EQ(redeem->ticket->text(), "96300");

    int entries = 0;
    for (engine::Transform* child : redeem->content->transform()->children()) {
        const auto* entry = child->gameObject()->GetComponent<RedeemItem>();
        ASSERT_NE(entry, nullptr);
        ++entries;
        // Left of the label, inside the picture.
        const engine::Vector3 at = entry->image->transform()->position() + engine::Vector3{-0.6f, 0, 0};
        const int cash = sdltest::Count(shot, drawer, at, 0.15f, 0.15f, CashGreen);
        const int card = sdltest::Count(shot, drawer, at, 0.15f, 0.15f, CardBlue);
        if (entry->type == "cash") {
            EXPECT_GT(cash, 100) << "entry " << entries << ": " << sdltest::At(shot, drawer, at);
            EXPECT_EQ(card, 0);
        } else {
            EXPECT_GT(card, 100) << "entry " << entries << ": " << sdltest::At(shot, drawer, at);
            EXPECT_EQ(cash, 0);
        }
    }
    EXPECT_EQ(entries, 12);
    // The board's cream between the list and the title.
    EXPECT_GT(sdltest::Count(shot, drawer, {0, 4.3f, 0}, 1.0f, 0.1f, Cream), 100);

    sdltest::UpdateDocsPicture(file, "redeem-panel.png");

    // The form of the $10 card tier.
    RedeemItem* card = nullptr;
    for (engine::Transform* child : redeem->content->transform()->children())
        if (auto* entry = child->gameObject()->GetComponent<RedeemItem>(); entry->type == "card" && entry->ticketCount == 300000)
            card = entry;
    ASSERT_NE(card, nullptr);
    card->getMoney();
    ASSERT_TRUE(redeem->IsFormShown());
    game.RunFrames(2);
    const auto form = dir_ / "redeem-form.png";
    ASSERT_TRUE(backend.SaveScreenshot(form));
    sdltest::Picture formShot(form);
    ASSERT_TRUE(formShot.loaded());
    const engine::Vector3 picture = redeem->infoView->img->transform()->position() + engine::Vector3{-1.2f, 0, 0};
    EXPECT_GT(sdltest::Count(formShot, drawer, picture, 0.2f, 0.2f, CardBlue), 100);
    const auto white = [](Rgb c) { return c.r > 245 && c.g > 245 && c.b > 245; };
    for (const engine::InputField* field : {redeem->infoView->email.get(), redeem->infoView->phone.get()}) {
        ASSERT_NE(field, nullptr);
        // The box's right end, clear of the placeholder in its middle.
        const engine::Vector3 at = field->transform()->position() + engine::Vector3{2.6f, 0, 0};
        EXPECT_GT(sdltest::Count(formShot, drawer, at, 0.2f, 0.2f, white), 100) << sdltest::At(formShot, drawer, at);
    }
}

TEST_F(RedeemPanelSdlTest, TheAccountPagesCoverDimsTheGameUnderItsLoadingLine) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    carmerge::testing::GameHarness game(options);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    const auto before = dir_ / "cover-before.png";
    ASSERT_TRUE(backend.SaveScreenshot(before));

    InviteManager* invite = InviteManager::Instance();
    ASSERT_NE(invite, nullptr);
    invite->EnableHud("OpenInvition");
    ASSERT_TRUE(invite->IsCovering());
    game.RunFrames(3);
    const auto file = dir_ / "cover.png";
    ASSERT_TRUE(backend.SaveScreenshot(file));

    sdltest::Picture open(before), covered(file);
    ASSERT_TRUE(open.loaded() && covered.loaded());
    // The track's globe and the board, much darker under the cover.
    for (const engine::Vector3 at : {game.TrackPoint(), game.CellPoint(2, 1)}) {
        const Rgb was = sdltest::At(open, drawer, at), now = sdltest::At(covered, drawer, at);
        EXPECT_LT(sdltest::Brightness(now) * 2, sdltest::Brightness(was)) << was << " -> " << now;
    }
    // The loading line in white under the spinner.
    const engine::Vector3 line = invite->spinner->transform()->position() + engine::Vector3{0, -1.2f, 0};
    EXPECT_GT(sdltest::Count(covered, drawer, line, 1.5f, 0.2f, [](Rgb c) { return sdltest::Brightness(c) > 700; }), 30);
}

}  // namespace

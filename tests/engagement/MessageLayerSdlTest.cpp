// The message layer as the SDL backend draws it over the game scene (offscreen): the
// toast and the notice strips keep the board's centre clear, the rate prompt is a
// cream board over a dimmed scene with its green button and close icon inside the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engagement/MessageManager.h"
#include "engagement/UIMessageManager.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/sdl/SdlFixture.h"

namespace {

using sdltest::At;
using sdltest::Brightness;
using sdltest::Near;
using sdltest::Picture;
using sdltest::Rgb;

// Runs one game through four moments (nothing shown, toast with notice, rate prompt, forced
// message over the prompt), saves a screenshot of each and judges them by sampled pixels. Sample
// points start from the live objects' world positions and go through the renderer, so most checks
// follow the layout instead of fixed pixel coordinates. All moments share one harness and one
// backend, and their order matters: later pictures are compared with earlier ones, and the forced
// message is raised while the prompt is still up.
class MessageLayerSdlTest : public sdltest::OffscreenTest {
protected:
    static engine::Vector3 Where(const engine::GameObject* object) { return object->transform()->position(); }

};


TEST_F(MessageLayerSdlTest, ToastAndNoticeStripsAndTheRatePromptAreDrawnReadably) {
    carmerge::testing::HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [] { PlayerData::LastLevelUnlocked = 5; };
    carmerge::testing::GameHarness game(options);
    // The car stands on cell (0, 1), the cell whose centre is compared further down, so that check
    // looks at a drawn car.
    ASSERT_NE(game.PlaceCar(3, 0, 1), nullptr);
    game.RunSeconds(1);
    engine::SdlBackendOptions window;
    window.hidden = true;
    engine::SdlBackend backend(game.World(), window);
    const engine::SdlRenderer& drawer = backend.renderer();
    MessageManager& messages = *MessageManager::Instance();
    UIMessageManager& view = *messages._UiMessageManager;

    // The baseline has to be taken before anything is raised: both the clear board centre and the
    // dimming are measured against it.
    const auto plainFile = dir_ / "messages-none.png";
    ASSERT_TRUE(backend.SaveScreenshot(plainFile));
    messages.ShowMessage("Not enough diamonds!");
    // The icon is handed over by pointer, so the sprite is a named local that lives until the test
    // ends.
    const engine::Sprite star{"fx/star"};
    messages.ShowNotice("Mission completed: merge 5 cars!", &star);
    // The strip edges sampled below are worked out from the full picture size and ignore the
    // current scale, so the pop-in must be over when the picture is taken.
    game.RunSeconds(0.4);
    const auto toastFile = dir_ / "messages-toast.png";
    ASSERT_TRUE(backend.SaveScreenshot(toastFile));

    // Lets the toast and the notice run out, so that neither lies over the prompt in the next
    // picture.
    game.RunSeconds(3.5);
    messages.ShowRate(false);
    game.RunSeconds(0.4);
    ASSERT_TRUE(messages.IsRateShown());
    const auto rateFile = dir_ / "messages-rate.png";
    ASSERT_TRUE(backend.SaveScreenshot(rateFile));

    Picture plain(plainFile), toast(toastFile), rate(rateFile);
    ASSERT_TRUE(plain.loaded() && toast.loaded() && rate.loaded());

    // Dark strips with white writing, and the board's middle as it was.
    for (const engine::Ref<engine::GameObject>& strip : {view._TransformMessageHud, view._TransformNoticeHud}) {
        const engine::Vector3 centre = Where(strip.get());
        const auto* picture = strip->GetComponent<engine::Image>();
        ASSERT_NE(picture, nullptr);
        // 0.15 units inside the left end at mid height: on the strip itself, away from the centred
        // writing.
        const Rgb edge = At(toast, drawer, {centre.x - picture->size.x / 2 + 0.15f, centre.y, 0});
        EXPECT_LT(Brightness(edge), 150) << edge;
        int white = 0;
        const engine::Vector2 p = drawer.ToScreen(centre);
        // World units become pixels here: a strip 6 units wide at 50 pixels per unit would give 6
        // / 2 * 50 = 150 pixels to each side.
        const int halfWidth = static_cast<int>(picture->size.x / 2 * drawer.pixelsPerUnit());
        // Scans 17 rows around the centre line over the whole strip and counts near-white pixels.
        // Asking for more than 60 proves that there is writing without tying the test to a font or
        // to glyph positions.
        for (int x = static_cast<int>(p.x) - halfWidth; x < static_cast<int>(p.x) + halfWidth; ++x)
            for (int dy = -8; dy <= 8; ++dy) white += Near(toast.At(x, static_cast<int>(p.y) + dy), {255, 255, 255}, 40);
        EXPECT_GT(white, 60) << "no text on the strip at y " << centre.y;
    }
    const engine::Vector3 boardCentre = game.CellPoint(0, 1);
    EXPECT_TRUE(Near(At(toast, drawer, boardCentre), At(plain, drawer, boardCentre), 6));

    // The prompt: its board is cream, the scene around it dimmed, its buttons drawn.
    const Rgb cream = At(rate, drawer, Where(view.transform_rate_board.get()) + engine::Vector3{-2.6f, -0.9f, 0});
    EXPECT_GT(Brightness(cream), 600) << cream;
    const engine::Vector3 aside{0, -6.6f, 0};
    // Both pictures are read at the same point, so the scene's own colour cancels out: a
    // brightness of 300 before has to fall below 180.
    EXPECT_LT(Brightness(At(rate, drawer, aside)), Brightness(At(plain, drawer, aside)) * 0.6) << "the shade dims the scene";
    // Sampled 1.5 units left of the label's centre to hit the button's face and not a white
    // letter.
    const Rgb button = At(rate, drawer, Where(view.label_rate_now->gameObject()) + engine::Vector3{-1.5f, 0, 0});
    EXPECT_GT(button.g, button.r + 30) << button;
    int whiteLabel = 0;
    const engine::Vector2 label = drawer.ToScreen(Where(view.label_rate_now->gameObject()));
    // A window of 160 by 21 pixels around the label's centre, read like the strips above.
    for (int x = static_cast<int>(label.x) - 80; x < static_cast<int>(label.x) + 80; ++x)
        for (int dy = -10; dy <= 10; ++dy) whiteLabel += Near(rate.At(x, static_cast<int>(label.y) + dy), {255, 255, 255}, 40);
    EXPECT_GT(whiteLabel, 40) << "the button's label";

    // The forced message over the rate prompt: its own board and green accept button on top.
    messages.ShowForceMessage("A new version of the game is ready.", true, {}, {});
    game.RunFrames(2);
    const auto forceFile = dir_ / "messages-force.png";
    ASSERT_TRUE(backend.SaveScreenshot(forceFile));
    Picture force(forceFile);
    ASSERT_TRUE(force.loaded());
    engine::GameObject* accept = nullptr;
    // The accept button is found as a sibling of the close button, by name under their shared
    // parent. If none matches, the pointer stays null and the assertion ends the test before it is
    // used.
    for (engine::Transform* part : view.transform_close_update->transform()->parent()->children())
        if (part->gameObject()->name() == "ButtonAccept") accept = part->gameObject();
    ASSERT_NE(accept, nullptr);
    const Rgb green = At(force, drawer, Where(accept) + engine::Vector3{-1.5f, 0, 0});
    EXPECT_GT(green.g, green.r + 30) << green;
    // The prompt was never closed, so the same point differing from the prompt's picture shows
    // which of the two is on top.
    EXPECT_FALSE(Near(At(force, drawer, Where(accept)), At(rate, drawer, Where(accept)), 6)) << "drawn over the prompt";
}

}  // namespace

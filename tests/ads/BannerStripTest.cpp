// The banner shows along the bottom edge while a dialog is open: no panel may put its
// close control under it, or the player could not close the panel the banner came with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "tests/harness/GameHarness.h"
#include "tests/harness/PanelWalk.h"

namespace {

using namespace carmerge::testing;

// The share of the window's height a standard banner takes at the bottom.
constexpr float kBannerShare = 0.09f;

TEST(BannerStripTest, NoPanelPutsItsCloseControlUnderTheBanner) {
    HarnessOptions probe;
    probe.startScene = false;
    const std::vector<PanelOpener> openers = [&] {
        GameHarness game(probe);
        return PanelOpeners(game.SceneValues());
    }();
    int checked = 0;
    for (const PanelOpener& opener : openers) {
        SCOPED_TRACE(opener.name);
        GameHarness game(opener.options);
        opener.open(game);
        engine::Component* panel = OpenPanel(game);
        if (!panel) continue;
        EXPECT_TRUE(game.Ads().BannerVisible()) << "the open dialog brought no banner";
        const WindowRect window = Window(game);
        const float bannerTop = window.bottom + (window.top - window.bottom) * kBannerShare;
        const std::vector<engine::Button*> closes = CloseControls(game, *panel);
        EXPECT_FALSE(closes.empty());
        for (engine::Button* close : closes) {
            ++checked;
            const float closeBottom = close->transform()->position().y - HalfSize(*close, close->size).y;
            EXPECT_GE(closeBottom, bannerTop) << panel->gameObject()->name() << ": '" << close->gameObject()->name()
                                              << "' reaches under the banner";
        }
    }
    EXPECT_GT(checked, 0) << "no panel opened";
}

}  // namespace

/*
 * Plays the game without a person: about every half second of simulated time it looks at the
 * scene, does what the first matching case asks, and lets the world run on. AutoPlay's cases go
 * from what covers the screen (an ad, the welcome-back panel, the tutorial, an open panel) down to
 * the free board; PlayTutorial is a smaller loop for the first-run tutorial alone. Choices and
 * gestures come from the bot functions, so the loops keep only deadlines, progress and printing.
 * AutoPlay fetches the managers anew on each pass, because leaving the game reloads the scene.
 */
#include "app/AutoPlay.h"

#include <cmath>
#include <string>

#include "app/Bot.h"
#include "app/ScenePointer.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "engagement/TutorialManager.h"
#include "engagement/TutorialManagerExtension.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/IDialog.h"
#include "income/OfflineManager.h"
#include "state/PlayerData.h"

namespace carmerge {

using bot::CloseDialog;
using bot::FollowTutorial;
using bot::IsFirstRunTutorial;
using bot::IsHandOnScreen;

bool PlayTutorial(engine::World& world, engine::HeadlessBackend& backend, double maxSeconds, std::string& error) {
    constexpr double kThinkSeconds = 0.5;
    if (!TutorialManager::Instance()) {
        error = "the scene has no tutorial";
        return false;
    }
    if (!IsFirstRunTutorial()) {
        // A tutorial completed earlier counts as success, although nothing is played.
        if (TutorialManagerExtension::IsTutorialCompleted(nullptr, TutorialId::HowToPlayGame)) return true;
        error = "the first-run tutorial is not running";
        return false;
    }
    ScenePointer pointer(world, backend);
    const double end = world.time().unscaledTime + maxSeconds;
    while (IsFirstRunTutorial()) {
        // Tested before each gesture: starting at 12 s with maxSeconds 60, the first pass at or
        // after 72 s gives up.
        if (world.time().unscaledTime >= end || backend.stopRequested()) {
            TutorialManager* tutorial = TutorialManager::Instance();
            error = "the first-run tutorial did not end within " + std::to_string(static_cast<int>(maxSeconds)) +
                    " s" + (tutorial && tutorial->IsShowingMessage() ? " (message " + tutorial->MessageKey() + ")" : "");
            return false;
        }
        // False means the tutorial asks for nothing just now, often because a panel is in the way.
        // That panel is closed only while no hand is shown, as the hand may be pointing into it.
        if (!FollowTutorial(pointer)) {
            ApplicationManager* application = ApplicationManager::Instance();
            IDialog* dialog = application ? application->CurrentDialog() : nullptr;
            if (dialog && !IsHandOnScreen()) CloseDialog(*dialog);
        }
        // Runs after a pass without a gesture too, so a tutorial that is stuck still reaches the
        // deadline.
        backend.RunSeconds(kThinkSeconds);
    }
    return true;
}

void AutoPlay(engine::World& world, engine::HeadlessBackend& backend, double seconds, const AutoPlayOptions& options,
              std::FILE* out) {
    constexpr double kThinkSeconds = 0.5;  // a player's pause between gestures
    ScenePointer pointer(world, backend);
    const double start = world.time().unscaledTime;
    const double end = start + seconds;
    // With awayEvery 0 the value lies past the end of the loop, so no absence ever falls due.
    double nextAway = options.awayEvery > 0 ? start + options.awayEvery : end + 1;
    int shownLevel = PlayerData::Level;
    int shownCar = PlayerData::LastLevelUnlocked;
    bot::RewardsTaken taken;
    while (world.time().unscaledTime < end && !backend.stopRequested()) {
        GameManager* board = GameManager::Instance();
        if (!board) return;
        ApplicationManager* application = ApplicationManager::Instance();
        IDialog* dialog = application ? application->CurrentDialog() : nullptr;
        OfflineManager* offline = OfflineManager::Instance();
        if (engine::Services::Ads().IsShowingFullScreen()) {
            // An interstitial after a panel closed (once the tutorial is done): sat out and
            // closed, as a player must before touching the game again.
            std::string ignored;
            WatchFullScreenAd(pointer, backend, ignored);
        } else if (options.boosts && offline && offline->IsOpen()) {
            // Coins are a value and a power of 1000: 1.5 with unit 2 is 1,500,000. Both parts are
            // expanded before subtracting, since collecting may change the unit.
            const double before = PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit);
            bot::CollectOffline(*offline, pointer, backend, true);
            backend.RunSeconds(2);  // the coins fly in
            if (out) {
                const double after = PlayerData::Coins * std::pow(1000.0, PlayerData::CoinUnit);
                std::fprintf(out, "autoplay: %7.1f min  welcome back: %.0f coins\n",
                             (world.time().unscaledTime - start) / 60, after - before);
            }
        } else if (FollowTutorial(pointer)) {
        } else if (dialog) {
            // A panel that opened (a level-up, a new car) is closed as soon as it shows, the
            // way a player hurries back to the board; its rewards are not the economy's.
            // One the tutorial's hand points into stays until the hand has been followed.
            if (!IsFirstRunTutorial() || !IsHandOnScreen()) CloseDialog(*dialog);
        } else if (IsFirstRunTutorial()) {
            // Between two of its asks the script has the board; the player waits for the next.
        } else if (board->_IsReady && board->_IsTouchReady) {
            // Absences need boosts as well as awayEvery, and wait for a turn on which the board is
            // free.
            if (options.boosts && world.time().unscaledTime >= nextAway) {
                // Counted from the planned time, not from now: with 600 s between absences, one
                // taken late at 615 s still leaves the next due at 1200 s. Moving it before the
                // call also keeps a refused absence from being retried on each pass.
                nextAway += options.awayEvery;
                if (bot::LeaveFor(world, backend, 3600, false) && out)
                    std::fprintf(out, "autoplay: %7.1f min  away for an hour\n", (world.time().unscaledTime - start) / 60);
                // The board pointer belongs to the scene just left, so the pass ends here and the
                // next one fetches the new board.
                continue;
            }
            // Boosts first: speed-up and more cash pay more than any reward a video buys.
            const bool tookOne =
                (options.boosts && bot::TakeABoost(pointer, backend)) ||
                (options.rewards && bot::TakeAReward(pointer, backend, taken));
            // A boost or reward uses up the whole turn; the board gets its move on the next pass
            // without one.
            if (!tookOne) {
                const bot::Move move = bot::NextMove(*board);
                // PlayMove does nothing for a buy, so the buyer's choice of level is made here.
                if (move.gesture == bot::Gesture::Buy)
                    bot::BuyWhenAffordable(options.buyer == AutoBuyer::Shop ? bot::BestValueLevel() : 1);
                else
                    bot::PlayMove(move, *board, pointer);
            }
        }
        // Each case that reaches this point, even an empty one, costs half a second, which is what
        // brings the loop to its end.
        backend.RunSeconds(kThinkSeconds);
        double minutes = (world.time().unscaledTime - start) / 60;
        // Compared once per pass, so going from level 3 to 5 within one turn prints a single line,
        // for level 5.
        if (out && PlayerData::Level != shownLevel) {
            shownLevel = PlayerData::Level;
            std::fprintf(out, "autoplay: %7.1f min  player level %d\n", minutes, shownLevel);
        }
        if (out && PlayerData::LastLevelUnlocked != shownCar) {
            shownCar = PlayerData::LastLevelUnlocked;
            std::fprintf(out, "autoplay: %7.1f min  car level %d\n", minutes, shownCar);
        }
    }
    if (out && options.rewards)
        std::fprintf(out, "autoplay: missions claimed %d, bonus offers taken %d, wheel spins %d\n", taken.missions,
                     taken.bonuses, taken.spins);
}

}  // namespace carmerge

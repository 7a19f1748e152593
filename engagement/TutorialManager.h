#pragma once
// The tutorial: the first-run script HowToPlayGame (speech-bubble messages alternating
// with pointer steps in which an animated hand shows what to touch while the rest of
// the interface is locked), the single pointer steps it is made of, and the idle hints
// that replay one of them after a stretch without touches. Each step is a timed
// routine that waits for the player's real action; the script's progress is not
// stored, only its completion.
//
// Talks to: the action bus (SetStateInteractUI, SetStateInteractGame, RefreshUICoins,
// RefreshUIDiamonds), GameManager (targets on the board, gift boxes), GameMovingManager
// (cars on the track), UIGameManager (HUD targets), ShopManager and SpeedUpManager
// (whether their panels opened, their buttons), ApplicationManager (the dialog slot),
// PlayerData (coins, diamonds, completion), ApplicationLanguage (device language at the
// end), the analytics and the sound. Other controllers reach it through
// TutorialManagerExtension.
//
// Source files by topic: TutorialManager.cpp (start, signals, hand, locks),
// TutorialManager_Steps.cpp (the script, the pointer steps, the idle hints),
// TutorialManager_Messages.cpp (the message sequence), TutorialManager_Build.cpp (the
// scene objects from data/layouts/tutorial.json).
#include <cstdint>
#include <string>
#include <vector>

#include "engagement/TutorialEnums.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "frame/Singleton.h"

namespace engine {
class CanvasGroup;
class ClipAnimation;
class GameObject;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class TutorialManager : public Singleton<TutorialManager> {
public:
    static constexpr double kPrologueSeconds = 0.5;       // after the last dialog closed
    static constexpr double kUnlockedWaitSeconds = 0.3;   // before an idle hint listens for a touch
    static constexpr double kBoxesAfterBuySeconds = 0.25;  // a bought box lands, then opens
    static constexpr double kBringBackSeconds = 4;        // a car laps before it is called back
    static constexpr double kPanelCheckSeconds = 0.1;     // second look for a panel the touch opened
    static constexpr float kHandMoveSeconds = 1;          // one pass of the moving hand
    static constexpr float kMaskFadeInSeconds = 0.35f;
    static constexpr float kPopSeconds = 0.2f;            // bubble, character, layer and mask-out tweens
    static constexpr double kCharacterSeconds = 1;        // the character alone before it speaks
    static constexpr double kBeforeTapSeconds = 0.5;      // a text is read before a touch counts
    static constexpr int kCoinsTopUp = 1000;              // a new player's coins (unit 0)

    // The hand's position and motion as the player sees it.
    struct HandTarget {
        bool shown = false;
        bool moving = false;        // from start to end, again and again; else pressing at start
        engine::Vector3 start, end;
    };

    TutorialManager() = default;
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // Creates the controller, the hand and the message layer (all hidden) under
    // `parent` from data/layouts/tutorial.json.
    static TutorialManager* Build(engine::Transform* parent, const Layout& layout);
    // What the tutorial needs of its layout.
    static const LayoutSchema& Schema();

    // Registers and hides the hand and the message layer.
    void Awake() override;
    // Starts the idle hints when IsAutoTutorials is set.
    void Start() override;
    void OnDestroy() override;

    // Starts tutorial `id` unless it already runs: the script, a single step without
    // locks (2 to 4), the speed-up step (6); 5 is only recorded; others clear the id.
    void ExecuteTutorial(TutorialId id);
    // Shows the texts of `keys` one after the other, each until the screen is touched,
    // unless a message sequence is on screen already.
    void ExecuteMessage(std::vector<std::string> keys);
    // The hand at `position`, pressing / resting; moving from `start` to `end` in a loop.
    void SetHandPress(engine::Vector3 position);
    void SetHandNormal(engine::Vector3 position);
    void SetHandMoving(engine::Vector3 start, engine::Vector3 end);
    void DisableHand();
    // The awaited action happened (only for the running tutorial).
    void PostCompleted(TutorialId id);
    // The screen was touched: the idle count starts again.
    void PostTapAnyWhere();
    void SetStateCompleted(bool isCompleted) { IsPostCompleted = isCompleted; }
    // Stores the running tutorial as completed, records it and clears it.
    void OnCompletedTutorial();

    // What is on screen (read by the autoplay and the tests).
    TutorialId RunningTutorial() const { return static_cast<TutorialId>(_TutorialId); }
    bool IsRunning() const { return _TutorialId != 0; }
    bool IsShowingMessage() const { return _IsShowingMessage; }
    // The language key of the text in the bubble; empty while none shows.
    const std::string& MessageKey() const { return message_key_; }
    // A step or a text waits for the player's action or touch right now.
    bool IsWaitingForPlayer() const { return waiting_for_player_; }
    HandTarget GetHandTarget() const;

    // Designer (scene objects and values):
    engine::Ref<engine::ClipAnimation> _AnimationHand;  // the hand's clip player
    std::string _AnimationPress = "hand_press";          // clip: pressing
    std::string _AnimationNormal = "hand_normal";        // clip: resting
    engine::Ref<engine::GameObject> _TransformHand;      // the hand; its picture is a child
    engine::Ref<engine::GameObject> _HandPicture;        // the picture the clips pulse
    bool IsAutoTutorials = false;                        // idle hints on
    float _TimeForRecallBack = 20;                       // seconds without touches before a hint
    engine::Ref<engine::GameObject> _TransformBoardMessage;  // message layer root
    engine::Ref<engine::CanvasGroup> _PanelMaskMessage;  // dark mask behind messages
    engine::Ref<engine::GameObject> _TransformCars;      // the character
    engine::Ref<engine::GameObject> _TransformMessagePanel;  // the speech bubble
    engine::Ref<engine::Text> _TextMessageDisplay;       // the bubble's text

    // Run-time:
    std::int32_t _TutorialId = 0;   // running tutorial or hint; 0 = none
    bool IsPostCompleted = false;   // the awaited action happened
    bool IsTapAnyWhere = false;     // touched since the flag was cleared
    float _TimeRecall = 0;          // seconds without touches (idle hints)
    bool _IsShowingMessage = false;  // a message sequence is on screen

private:
    // The script and its steps (TutorialManager_Steps.cpp).
    engine::Routine HowToPlayGame();
    engine::Routine RunSingleStep(TutorialId id);
    engine::Routine RunStep(TutorialId id, bool locked);
    engine::Routine Prologue(bool waitWhileDialog);
    engine::Routine WaitForPlayer(bool locked);
    engine::Routine TouchBox(bool locked);
    engine::Routine Merge(bool locked);
    engine::Routine EarningCoins(bool locked);
    engine::Routine TouchItemBack(bool locked);
    engine::Routine UpgradeItems();
    engine::Routine SpeedUp();
    engine::Routine IdleHints();
    engine::Routine ShowMessages(std::vector<std::string> keys);
    void TopUpCoins(bool add);
    void CompleteHowToPlay();
    bool IsMovingCars() const;
    static bool IsDialogOpen();
    // The message sequence (TutorialManager_Messages.cpp).
    engine::Routine MessageSequence(std::vector<std::string> keys);
    // The interface locks: false locks, true unlocks.
    void SetStateInteractUI(bool interact);
    void SetStateInteractGame(bool interact);
    // Shows the hand at `position` with clip `clip`.
    void ShowHand(engine::Vector3 position, const std::string& clip, bool pressing);

    std::string message_key_;
    bool waiting_for_player_ = false;
    bool hand_moving_ = false;
    engine::Vector3 hand_start_, hand_end_;
    engine::Vector3 hand_picture_offset_;  // the picture's place under the fingertip, as laid out
};

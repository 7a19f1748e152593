#pragma once
// The level-up panel: opened after a player level-up once no other panel is open, it
// shows the new level with a short spin, the level's reward row and a small dollar
// bonus, and pays 100 gems (200 after a rewarded video) and the bonus into the online
// account when collected. While open it holds the application manager's dialog slot
// and the board ignores touches.
//
// Talks to: ApplicationManager (dialog slot, alerts, amount texts, rate prompt),
// GameManager (touch lock, gem effect), GameActionManager (tap-flower burst),
// AdManagerExtension (the rewarded video of the double button), the sound manager,
// AnalyticsManagerExtension (button names, "RoleLevel", "DoubleLevelup"), the localized
// labels, KessaSDKManager (the account records) and ShowExchange (the cash-out extras).
#include <string>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "progression/RewardLevelup.h"

namespace engine {
class Button;
class ClipAnimation;
class GameObject;
class Text;
class Transform;
}  // namespace engine

class DollarBonus;
class ShowExchange;
struct Layout;
struct LayoutSchema;

class LevelPlayerManager : public Singleton<LevelPlayerManager>, public IDialog {
public:
    static constexpr int kGemsPerCollect = 100;       // times the multiplier
    static constexpr float kBoardScaleSeconds = 0.2f;
    static constexpr float kBeforeLevelSeconds = 0.5f;
    static constexpr float kLevelScaleSeconds = 0.2f;
    static constexpr float kLevelBigScale = 2.5f;
    static constexpr float kButtonsScaleSeconds = 0.2f;
    static constexpr int kPanelSortingOrder = 200;    // above the HUD and the shop

    LevelPlayerManager() = default;
    LevelPlayerManager(const LevelPlayerManager&) = delete;
    LevelPlayerManager& operator=(const LevelPlayerManager&) = delete;

    // Creates the panel (hidden) under `canvas` from its layout, its buttons handed to
    // the fields that wire them; the data assets must outlive the scene.
    static LevelPlayerManager* Build(engine::Transform* canvas, const Layout& layout, const RewardLevelup* rewards,
                                     const DollarBonus* dollarBonus);
    // What the panel needs of its layout (data/layouts/level_up.json).
    static const LayoutSchema& Schema();

    // Registers and hides the panel.
    void Awake() override;
    // Connects the optional buttons.
    void Start() override;
    void OnDestroy() override;

    // Prepares the panel for `level` and opens it as soon as no other panel is open.
    // Ignored while a previous panel waits or animates; while one is open (buttons
    // shown) the new level opens right after it closes.
    void Init(int level);
    // The two buttons.
    void InteractClose();
    void InteractDoubleReward();
    // Rewarded-video completion: collects twice the gems.
    void OnWatchAdsCompleted();
    // Pays (times = 1 or 2) and closes.
    void OnGetReward(int times);
    // IDialog: opens the panel (dialog slot, board touch off, labels) / closes it.
    void EnableHud() override;
    void DisableHud() override;
    void RefreshLanguage();

    // Shown: the panel holds the dialog slot.
    bool IsOpen() const { return _IsOpen; }
    // A level waiting for the open panel to close (0 for none).
    int PendingLevel() const { return pendingLevel_; }

    engine::Ref<engine::GameObject> transform_hub;            // designer: the whole panel
    engine::Ref<engine::GameObject> transform_board;          // designer: scaled in on opening
    engine::Ref<engine::GameObject> transform_double_reward;  // designer: hidden until the spin ends
    engine::Ref<engine::GameObject> transform_close_reward;
    engine::Ref<engine::Text> text_level;                     // designer: big level number
    engine::Ref<engine::ClipAnimation> animation_rotation_level;  // designer: spin on the number
    std::string clip_animation_level = "level_spin";
    engine::Ref<engine::Text> reward_text_diamonds;           // designer: the reward row
    engine::Ref<engine::Text> reward_text_coins;
    engine::Ref<engine::Text> label_level_up;                 // designer: fixed labels
    engine::Ref<engine::Text> label_reward;
    engine::Ref<engine::Text> label_reward_double;
    engine::Ref<engine::GameObject> lig;                      // designer: the dollar group
    engine::Ref<engine::GameObject> rate;                     // designer: cash-out extras
    engine::Ref<engine::GameObject> box;
    engine::Ref<engine::Text> my;                             // designer: "$" and the bonus
    engine::Ref<engine::Button> _ButtonClose;                 // designer, optional
    engine::Ref<engine::Button> _ButtonDouble;                // designer, optional
    const RewardLevelup* _RewardLevelup = nullptr;            // designer: reward rows
    const DollarBonus* _DollarBonus = nullptr;                // designer: bonus ranges

    bool is_animation_level = false;  // from Init until the opening animation ends
    ::RewardLevelUpProperty RewardLevelUpProperty;
    int Level = -1;
    int maxLavel = 30;                // last level with the dollar group and the payout
    double meiyuan = 0;               // the bonus of the level shown

private:
    void Prepare(int level);
    void InitReward(int level);
    engine::Routine WaitForDialog();
    engine::Routine WaitForClose();
    engine::Routine OpeningAnimation();
    void SetButtonsScale(float scale);

    // The cash-out gate (ShowExchange, on an object of its own) sets rate and box.
    void CheckCashOut();
    // The account record, through KessaSDKManager when there is one.
    static void RecordAccount(const char* key, double number, const std::string& info);
    static void RecordTouchButton(const char* name);
    static void LogAnalyticsEvent(const char* name, int level);

    bool _IsOpen = false;
    int pendingLevel_ = 0;
    engine::Ref<ShowExchange> cashOutGate_;
};

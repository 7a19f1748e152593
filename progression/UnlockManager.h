#pragma once
// The unlock panel: the first time a merge produces a car of a level never reached
// before, the panel opens at once with that car, its figures and a small dollar bonus,
// and pays 100 gems (200 after a rewarded video) and the bonus into the online account
// when collected. While open it holds the application manager's dialog slot and the
// board ignores touches.
//
// Talks to: UIUnlockManager (its view), GameData (catalogue, car pictures),
// ItemShopDetail (bar fills), ApplicationManager (dialog slot, alerts), GameManager
// (touch lock, gem effect), AdManagerExtension (the rewarded video of the double
// button), AnalyticsManagerExtension ("DoubleNewCar"), the localized car names, the
// mission bus (ReachCats). The account service is not in the game yet: its calls are
// skipped.
#include <string>

#include "engine/core/Object.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class DollarBonus;
struct Layout;
struct LayoutSchema;
class ItemNodeGroupData;
class ItemNodeImage;
class ItemShopDetail;
class UIUnlockManager;

class UnlockManager : public Singleton<UnlockManager>, public IDialog {
public:
    static constexpr int kGemsPerCollect = 100;  // times the multiplier
    static constexpr int kPanelSortingOrder = 210;

    UnlockManager() = default;
    UnlockManager(const UnlockManager&) = delete;
    UnlockManager& operator=(const UnlockManager&) = delete;

    // Creates the panel (hidden) under `canvas` from its layout, with its view and its
    // buttons handed to the view; the data assets must outlive the scene. `detail` may
    // be null (empty bars).
    static UnlockManager* Build(engine::Transform* canvas, const Layout& layout, const ItemShopDetail* detail,
                                const DollarBonus* dollarBonus);
    // What the panel needs of its layout (data/layouts/unlock.json).
    static const LayoutSchema& Schema();

    void OnDestroy() override;

    // Opens the panel for a new car level.
    void UnlockItemLevel(int item_level);
    // IDialog: opens the panel / collects once and closes it.
    void EnableHud() override;
    void DisableHud() override;
    // Pays (time = 1 or 2) and closes.
    void OnGetReward(int time);
    // The double button: a rewarded video, else the no-video alert.
    void DoubleReward();

    bool IsOpen() const { return _IsOpen; }

    engine::Ref<UIUnlockManager> _UiUnlockManager;       // designer: the view
    const ItemNodeGroupData* _ItemNodeGroup = nullptr;   // designer: catalogue (GameData's when null)
    const ItemNodeImage* _ItemNodeImages = nullptr;      // designer: car pictures (GameData's when null)
    const ItemShopDetail* _ItemShopDetail = nullptr;     // designer: bar fills
    const DollarBonus* _DollarBonus = nullptr;           // designer: bonus ranges
    engine::Ref<engine::Text> my;                        // designer: "$" and the bonus
    int _Level = 0;
    double meiyuan = 0;

private:
    const ItemNodeGroupData* Catalogue() const;
    const ItemNodeImage* Pictures() const;

    // The account record, through KessaSDKManager when there is one.
    static void RecordAccount(const char* key, double number, const std::string& info);
    static void PostReachCats(int item_level);
    static void LogAnalyticsEvent(const char* name, int level);

    bool _IsOpen = false;
};

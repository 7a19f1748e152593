#pragma once
// The boost panel: the time jumps of data/boosts.json, one row each, that pay days of
// the current income at once for diamonds, and a native-ad slot. While open it holds
// the application manager's dialog slot and the board ignores touches.
//
// Talks to: ApplicationManager (dialog slot), GameManager (touch lock), the pools (its
// rows, pool InteractBoostView), MobileAdsHelper (the native ad), the sound manager.
//
// Files: BoostManager.cpp (rows, panel, native ad), BoostManager_Build.cpp (its
// objects from data/layouts/boost.json).
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/services/AdNetwork.h"
#include "frame/IDialog.h"
#include "frame/Singleton.h"
#include "income/BoostData.h"
#include "income/BoostProperty.h"

namespace engine {
class Button;
class GameObject;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

struct Layout;
struct LayoutSchema;

class BoostManager : public Singleton<BoostManager>, public IDialog {
public:
    BoostManager() = default;
    BoostManager(const BoostManager&) = delete;
    BoostManager& operator=(const BoostManager&) = delete;

    // Creates the manager and its panel (hidden) under `parent` from its layout; the
    // rows come from `data` when the manager starts.
    static BoostManager* Build(engine::Transform* parent, const Layout& layout, const BoostData* data);
    static const LayoutSchema& Schema();

    // Registers and hides the panel.
    void Awake() override;
    // Takes one row from the pool per jump of the data and connects the close button.
    void Start() override;
    // While shown, tries to place a native ad every frame until one is placed.
    void Update() override;
    void OnDestroy() override;

    // Opens the panel: dialog slot, board touch blocked, every row's payout worked out.
    void EnableHud() override;
    // Closes it: board touch allowed, panel hidden, slot released.
    void DisableHud() override;
    // The close button: the tap sound, then DisableHud.
    void InteractClose();
    bool IsOpen() const { return _IsOpen; }

    const BoostData* _BoostData = nullptr;                // designer: the jumps offered
    engine::Ref<engine::GameObject> transform_hub;        // designer: the panel root
    engine::Ref<engine::GameObject> transform_grid_content;  // designer: the rows' parent
    engine::Ref<engine::GameObject> ad;                   // designer, optional: the native-ad slot
    engine::Ref<engine::SpriteRenderer> image;            // designer, optional: the ad's picture
    engine::Ref<engine::Text> install;                    // designer, optional: its call to action
    engine::Ref<engine::Button> _ButtonClose;             // designer, optional: calls InteractClose

    bool _IsInitialize = false;  // a native ad is placed
    std::vector<engine::Ref<BoostProperty>> boost_properties;  // the rows

private:
    void CreateRows();
    void TryPlaceNativeAd();

    bool _IsOpen = false;
    std::shared_ptr<engine::NativeAd> nativeAd_;  // kept while its views are registered
};

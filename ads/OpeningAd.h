#pragma once
// The opening screen of "Scene-Init": a native ad drawn in the game's own panel when
// the network has one, and a close control that counts the seconds down. The screen
// stays for timeCount seconds whether or not an ad arrives; then (or when the player
// taps the close control) it waits for the account sign-in to end, loads the loading
// scene and disables itself.
//
// Talks to MobileAdsHelper (is a native ad ready, take it), KessaSDKManager (the
// sign-in) and the scene loader (LoadingManagerExtension). Its look is designer data: data/layouts/opening_ad.json.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Widgets.h"

struct Layout;
struct LayoutSchema;

class OpeningAd : public engine::Component {
public:
    // What closeText shows once the count-down is over.
    static constexpr const char* kTextEscape = "escape";

    OpeningAd() = default;
    OpeningAd(const OpeningAd&) = delete;
    OpeningAd& operator=(const OpeningAd&) = delete;

    // The elements the screen fills and the close control's operation ("Skip").
    static const LayoutSchema& Schema();
    // Creates the screen under `parent` and binds its close control to Skip.
    static OpeningAd* Build(engine::Transform* parent, const Layout& layout);

    // Hides the ad panel when the screen first runs.
    void Start() override;
    // Fills the panel once an ad is ready, then counts down; at 0 the close runs.
    void Update() override;

    // The close control's tap: ends the count-down at once and closes (a no-op once
    // the close has run).
    void Skip();
    // True once the close has begun (the sign-in may still run).
    bool IsClosed() const { return closed_; }

    bool _IsInitialize = false;                 // the ad panel was filled
    engine::Ref<engine::GameObject> close;      // the close control
    engine::Ref<engine::Text> closeText;        // its text: whole seconds left, then "escape"
    engine::Ref<engine::GameObject> ad;         // the native-ad panel, hidden until filled
    engine::Ref<engine::Text> head, body, install;  // headline, body, call to action
    engine::Ref<engine::SpriteRenderer> icon, main;  // the ad's icon and main picture
    engine::Ref<engine::GameObject> touch;      // tap area over the main picture
    float timeCount = 5;                        // seconds left
    bool isTimeCount = true;                    // the count-down runs

private:
    // Takes the native ad when one is ready and shows it in the panel.
    void TryFill();
    // Registers one of the panel's objects as a view of the ad and logs the outcome.
    void Register(engine::NativeAdView which, engine::GameObject* view, const char* name);
    void Close();
    engine::Routine LoadAfterSignIn();

    std::shared_ptr<engine::NativeAd> nativeAd_;  // kept while its views are registered
    bool closed_ = false;
};

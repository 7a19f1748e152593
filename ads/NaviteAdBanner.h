#pragma once
// A native ad drawn by one of the game's own panels: an image (and its frame) that
// shows the picture of the next native ad the network delivers. Until an ad arrives
// the image and frame stay hidden; once filled, the image is registered with the ad
// as its clickable picture and the panel keeps that ad.
//
// Its fields are set before the object first becomes active (Awake hides them).
//
// Talks to: MobileAdsHelper (is a native ad available, take it).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/AdNetwork.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

class NaviteAdBanner : public engine::Component {
public:
    // Hides the image and its frame until an ad fills them.
    void Awake() override;
    // Tries to fill at every enabling.
    void OnEnable() override;
    // Tries again every frame until filled.
    void Update() override;

    bool _IsInitialize = false;               // filled with an ad
    engine::Ref<engine::SpriteRenderer> Img;  // designer: shows the ad's main picture
    engine::Ref<engine::GameObject> borde;    // designer: the picture's frame

private:
    void TryFill();

    std::shared_ptr<engine::NativeAd> ad_;  // kept while its view is registered
};

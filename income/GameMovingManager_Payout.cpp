// Where the lap payout texts go: under the HUD's top bar, and stacked downwards when
// cars finish their laps together, so every amount stays readable.
#include <algorithm>
#include <cmath>

#include "board/FXCoin.h"
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Widgets.h"
#include "income/GameMovingManager.h"
#include "ui/UIGameManager.h"

namespace {

// How far a text has risen `age` seconds after it appeared.
float Risen(float age, const GameMovingManager::PayoutRoom& room) {
    return room.rise * engine::ApplyEase(engine::kDefaultEase, std::clamp(age / room.riseSeconds, 0.0f, 1.0f));
}

// A text that appeared `age` seconds ago and a new text below it: the rise eases out,
// so the older one slows down while the new one is fast, and the two are closest when
// the older one ends. This is how far above its own start the older one then is,
// measured from the new text's risen height at that moment.
float ClosestLead(float age, const GameMovingManager::PayoutRoom& room) {
    return room.rise - Risen(room.riseSeconds - age, room);
}

}  // namespace

engine::Vector3 GameMovingManager::PlacePayoutText(engine::Vector3 wanted, double now,
                                                   const std::vector<RisingText>& rising, const PayoutRoom& room) {
    engine::Vector3 at = wanted;
    // The text's top edge after its rise stays under the top.
    at.y = std::min(at.y, room.top - room.rise - room.lineHeight * 0.5f);
    // Each pass moves the text under one text it would meet; a text can only move down,
    // so this ends after at most one pass per rising text.
    for (std::size_t pass = 0; pass <= rising.size(); ++pass) {
        bool moved = false;
        for (const RisingText& other : rising) {
            const float age = static_cast<float>(now - other.shownAt);
            if (age < 0 || age >= room.riseSeconds) continue;
            if (std::fabs(other.start.x - at.x) >= room.width) continue;
            // Clear when this text stays a line below the other all along, or starts a
            // line above where the other is now (then it pulls away).
            const float lowest = other.start.y + ClosestLead(age, room);
            if (at.y <= lowest - room.lineHeight + 1e-4f) continue;
            if (at.y >= other.start.y + Risen(age, room) + room.lineHeight - 1e-4f) continue;
            at.y = lowest - room.lineHeight;
            moved = true;
        }
        if (!moved) break;
    }
    at.y = std::max(at.y, room.bottom + room.lineHeight * 0.5f);
    return at;
}

GameMovingManager::PayoutRoom GameMovingManager::PayoutRoomNow() const {
    PayoutRoom room;
    room.lineHeight = payout_text_height;
    room.width = payout_text_width;
    room.rise = FXCoin::kRise;
    room.riseSeconds = FXCoin::kRiseSeconds;

    room.top = payout_text_top;
    if (!std::isfinite(room.top)) {
        if (!topBarLooked_) {
            topBarLooked_ = true;
            topBar_ = engine::GameObject::Find(std::string(UIGameManager::kTopBar));
        }
        // Measured each time: the safe area may move the bar, and its texts change.
        if (const engine::GameObject* bar = topBar_.get()) {
            const engine::WorldRect area = engine::DrawnArea(*bar);
            if (!area.empty) room.top = area.yMin;
        }
    }
    if (!std::isfinite(room.top)) {
        const engine::Camera* camera = engine::World::Current().mainCamera();
        room.top = camera ? camera->transform()->position().y + camera->orthographicSize
                          : std::numeric_limits<float>::max();
    }

    room.bottom = -std::numeric_limits<float>::max();
    if (const GameManager* board = GameManager::Instance())
        room.bottom = board->GetPositionStartLine().y - board->Height_Earth * 0.5f;
    return room;
}

engine::Vector3 GameMovingManager::NextPayoutText(engine::Vector3 wanted) {
    const PayoutRoom room = PayoutRoomNow();
    const double now = engine::Time::time();
    std::erase_if(rising_, [&](const RisingText& text) { return now - text.shownAt >= room.riseSeconds; });
    const engine::Vector3 at = PlacePayoutText(wanted, now, rising_, room);
    rising_.push_back({at, now});
    return at;
}

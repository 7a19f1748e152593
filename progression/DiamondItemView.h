#pragma once
// One offer card of the diamond shop: its price caption, the number of diamonds it pays,
// an optional sale label and its button. A locked offer cannot be pressed (its button
// shows its disabled tint); pressing an unlocked one takes it through the shop.
//
// Talks to: DiamondManager (taking the free offer), the sound manager.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

class DiamondItemView : public engine::Component {
public:
    // Fills the card and connects its button; an empty sale text hides the sale label.
    void Init(const std::string& caption, int diamonds, const std::string& saleText);
    // Locks or unlocks the offer.
    void SetLocked(bool locked);
    // The button: the tap sound; nothing more while locked, else the shop takes the offer.
    void DoBuy();

    engine::Ref<engine::Text> _TextPrices;          // designer: the price caption
    engine::Ref<engine::Text> _TextValue;           // designer: diamonds paid
    engine::Ref<engine::Text> _TextSalePercents;    // designer, optional: the sale text
    engine::Ref<engine::GameObject> _TransformSale; // designer, optional: the sale label
    engine::Ref<engine::Button> _ButtonBuy;         // designer: the offer's button

    bool IsLocked = false;
};

#pragma once
// The coin-to-coca exchange's view: the panel with its title, the field that shows the
// coca amount chosen (its colour tells whether the coins cover it), the coins it costs,
// and the min, minus, plus, max, exchange and close buttons.
//
// Talks to: CocaManager (every button), the sound manager, the localized labels.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

namespace engine {
class GameObject;
}

class UICocaManager : public engine::Component {
public:
    // Connects the buttons.
    void Start() override;

    // Shows the panel with its labels / hides it.
    void Show();
    void Hide();
    void RefreshLanguage();
    // The amount chosen, its coin cost, and whether the coins cover it.
    void ShowExchange(const std::string& coca, const std::string& coins, bool affordable);
    bool ShowsAffordable() const { return showsAffordable_; }

    // The buttons: the tap sound, then the controller operation of the same meaning;
    // Close hides the view and gives the dialog slot back.
    void Min();
    void Minus();
    void Plus();
    void Max();
    void Exchange();
    void Close();

    engine::Ref<engine::GameObject> _TransformHud;       // designer: the panel root
    engine::Ref<engine::Text> _IPValueExchange;          // designer: the coca amount
    engine::Ref<engine::Text> _TextCoinsExchange;        // designer, optional: its coin cost
    engine::Ref<engine::Text> _LabelCurrencyExchange;    // designer: labels
    engine::Ref<engine::Text> _LabelExchange;
    engine::Ref<engine::Text> _LabelMax;
    engine::Ref<engine::Text> _LabelMin;
    engine::Ref<engine::Button> _ButtonMin, _ButtonMinus, _ButtonPlus, _ButtonMax, _ButtonExchange,
        _ButtonClose;                                    // designer, optional
    engine::Color _ColorAffordable{0.1f, 0.28f, 0.72f, 1};   // designer: field colours
    engine::Color _ColorUnaffordable{0.7f, 0.15f, 0.12f, 1};

private:
    bool showsAffordable_ = true;
};

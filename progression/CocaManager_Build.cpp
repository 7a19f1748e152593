// The coca exchange's scene objects, built from its layout (data/layouts/coca_exchange.json):
// a dimmed backdrop that swallows taps, the board with its title, the amount field and
// its coin cost, the four amount buttons, the exchange button and the close button.
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "progression/CocaManager.h"
#include "progression/DiamondsData.h"
#include "progression/UICocaManager.h"
#include "ui/LayoutBuilder.h"

namespace {

using engine::GameObject;
using Kind = LayoutKind;

constexpr LayoutSchema::Widget kWidgets[] = {
    {"LabelCurrencyExchange", Kind::Text}, {"ValueExchange", Kind::Text}, {"CoinsExchange", Kind::Text, false},
    {"LabelExchange", Kind::Text},         {"LabelMax", Kind::Text},      {"LabelMin", Kind::Text},
};
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"Min"}, {"Minus"}, {"Plus"}, {"Max"}, {"Exchange"}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

}  // namespace

const LayoutSchema& CocaManager::Schema() { return kSchema; }

CocaManager* CocaManager::Build(engine::Transform* canvas, const Layout& layout, const CocaExchangeData& exchange) {
    GameObject* root = GameObject::Create("CocaExchange", canvas);
    // Hidden from the start, so its buttons never take a tap before it opens.
    GameObject* hud = GameObject::Create("CocaExchangePanel", root->transform(), false);
    BuiltLayout built(layout, hud);

    auto* view = root->AddComponent<UICocaManager>();
    view->_TransformHud = hud;
    view->_IPValueExchange = built.Widget<engine::Text>("ValueExchange");
    view->_TextCoinsExchange = built.Widget<engine::Text>("CoinsExchange");
    view->_LabelCurrencyExchange = built.Widget<engine::Text>("LabelCurrencyExchange");
    view->_LabelExchange = built.Widget<engine::Text>("LabelExchange");
    view->_LabelMax = built.Widget<engine::Text>("LabelMax");
    view->_LabelMin = built.Widget<engine::Text>("LabelMin");
    // The view connects its buttons to its own operations.
    view->_ButtonMin = built.Bound("Min");
    view->_ButtonMinus = built.Bound("Minus");
    view->_ButtonPlus = built.Bound("Plus");
    view->_ButtonMax = built.Bound("Max");
    view->_ButtonExchange = built.Bound("Exchange");
    view->_ButtonClose = built.Bound("Close");
    view->_ColorAffordable = exchange.AffordableColor;
    view->_ColorUnaffordable = exchange.UnaffordableColor;

    auto* manager = root->AddComponent<CocaManager>();
    manager->_UiCocaManager = view;
    manager->_CoinExchange = exchange.CoinsPerCoca;
    return manager;
}

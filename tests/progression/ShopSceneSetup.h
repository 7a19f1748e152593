#pragma once
// The game scene with the gift boxes, the free-car offer and the shop in it, and a
// record of the alerts shown. Objects the scene builder already makes are reused.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/BoxBehaviour.h"
#include "board/BoxData.h"
#include "board/FreeCarManager.h"
#include "app/GameScene.h"
#include "board/GameManager.h"
#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/Layout.h"

namespace shoptest {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

// Creates, inside the scene builder, what it does not build yet: gift boxes in their
// pool, the free-car offer, the shop and the language texts of the alerts.
inline void AddShopObjects(const carmerge::SceneData& data) {
    using PoolEnums::PoolId;
    if (!carmerge::GameScene::TemplateFor(static_cast<std::int32_t>(PoolId::BaseItemBox), data)) {
        const BoxData pictures = BoxData::Load();
        for (int i = 0; i < 24; ++i)
            PoolExtension::SetPool(PoolId::BaseItemBox, BoxBehaviour::CreateTemplate(nullptr, pictures));
    }
    if (!ApplicationLanguage::Instance()) engine::GameObject::Create("Language")->AddComponent<ApplicationLanguage>();
    if (!FreeCarManager::Instance()) {
        static const Layout layout = Layout::Load("free_car", FreeCarManager::Schema());
        FreeCarManager::Build(nullptr, layout);
    }
    if (!ShopManager::Instance()) {
        static const ItemShopDetail details = ItemShopDetail::Load();
        static const ItemDiamondPrices prices = ItemDiamondPrices::Load();
        auto* shop = engine::GameObject::Create("Shop")->AddComponent<ShopManager>();
        shop->_ItemShopDetail = &details;
        shop->_ItemDiamondPrices = &prices;
    }
}

inline HarnessOptions Options(std::function<void()> preparePlayer = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(preparePlayer);
    options.extendScene = AddShopObjects;
    return options;
}

class ShopScene {
public:
    explicit ShopScene(HarnessOptions options = Options()) : game(std::move(options)) {}

    // Rebuilds the scene on the same store.
    void Restart() { game.Restart(); }

    GameManager* Board() const { return game.Board(); }
    ShopManager* Shop() const { return ShopManager::Instance(); }
    UIItemView* Panel() const { return ShopManager::Instance()->cat_shop_view.get(); }
    FreeCarManager* FreeCar() const { return FreeCarManager::Instance(); }

    // The alert on screen (the latest wins), empty when none shows.
    std::string LastAlert() const {
        const MessageManager* messages = MessageManager::Instance();
        return messages ? messages->ShownMessage() : std::string();
    }

    // The box in cell (row, column), or null.
    BoxBehaviour* BoxAt(int row, int column) const {
        NodeComponent* item = game.ItemAt(row, column);
        return item ? dynamic_cast<BoxBehaviour*>(item) : nullptr;
    }
    // Every closed box on the board.
    std::vector<BoxBehaviour*> Boxes() const {
        std::vector<BoxBehaviour*> boxes;
        GameManager* board = Board();
        for (int row = 0; row < board->_Row; ++row)
            for (int column = 0; column < board->_Column; ++column)
                if (BoxBehaviour* box = BoxAt(row, column)) boxes.push_back(box);
        return boxes;
    }
    // Fills every free cell with level-1 cars.
    void FillBoard() {
        GameManager* board = Board();
        for (int row = 0; row < board->_Row; ++row)
            for (int column = 0; column < board->_Column; ++column)
                if (board->IsUsableCell(column, row) && !game.ItemAt(row, column)) game.PlaceCar(1, row, column);
    }

    GameHarness game;
};

}  // namespace shoptest

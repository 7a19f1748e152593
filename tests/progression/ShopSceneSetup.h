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
#include "board/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "engine/services/Toasts.h"
#include "frame/PoolEnums.h"
#include "frame/PoolExtension.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "tests/harness/GameHarness.h"

namespace shoptest {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

inline HarnessOptions Options(std::function<void()> preparePlayer = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = std::move(preparePlayer);
    return options;
}

class ShopScene {
public:
    explicit ShopScene(HarnessOptions options = Options()) : game(std::move(options)) {
        auto toasts = std::make_unique<engine::RecordingToasts>();
        toasts_ = toasts.get();
        engine::Services::Install(std::move(toasts));
        AddMissing();
    }

    // Rebuilds the scene on the same store and adds the missing objects again.
    void Restart() {
        game.Restart();
        AddMissing();
    }

    GameManager* Board() const { return game.Board(); }
    ShopManager* Shop() const { return ShopManager::Instance(); }
    UIItemView* Panel() const { return ShopManager::Instance()->cat_shop_view.get(); }
    FreeCarManager* FreeCar() const { return FreeCarManager::Instance(); }

    // Alert texts shown since the scene started, oldest first.
    std::vector<std::string> Alerts() const {
        std::vector<std::string> texts;
        for (const auto& toast : toasts_->shown) texts.push_back(toast.text);
        return texts;
    }
    std::string LastAlert() const { return toasts_->shown.empty() ? std::string() : toasts_->shown.back().text; }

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

private:
    void AddMissing() {
        using PoolEnums::PoolId;
        engine::GameObject* probe = PoolExtension::GetPool(PoolId::BaseItemBox, false);
        const bool hasBoxes = probe && probe->GetComponent<BoxBehaviour>();
        if (probe) PoolExtension::SetPool(PoolId::BaseItemBox, probe);
        if (!hasBoxes) {
            const BoxData pictures = BoxData::Load();
            for (int i = 0; i < 24; ++i)
                PoolExtension::SetPool(PoolId::BaseItemBox, BoxBehaviour::CreateTemplate(nullptr, pictures));
        }
        if (!FreeCarManager::Instance()) {
            engine::GameObject* object = engine::GameObject::Create("FreeCarManager");
            auto* offer = object->AddComponent<FreeCarManager>();
            offer->panel = engine::GameObject::Create("FreeCarPanel", object->transform());
            offer->panel->SetActive(false);
        }
        if (!ShopManager::Instance()) {
            details_ = std::make_unique<ItemShopDetail>(ItemShopDetail::Load());
            prices_ = std::make_unique<ItemDiamondPrices>(ItemDiamondPrices::Load());
            auto* shop = engine::GameObject::Create("Shop")->AddComponent<ShopManager>();
            shop->_ItemShopDetail = details_.get();
            shop->_ItemDiamondPrices = prices_.get();
        }
        game.RunFrames(1);
    }

    engine::RecordingToasts* toasts_ = nullptr;
    std::unique_ptr<ItemShopDetail> details_;
    std::unique_ptr<ItemDiamondPrices> prices_;
};

}  // namespace shoptest

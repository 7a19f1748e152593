#pragma once
// The item catalogue: one ItemNodeData per car level, levels 1 to N in order.
// Designer data from data/catalogue.json; read-only once loaded.
#include <cstddef>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/ItemNodeData.h"
#include "engine/data/DataLoader.h"

class ItemNodeGroupData {
public:
    // The largest Level in the catalogue; 0 when it is empty.
    int GetMaxLevel() const;
    // The first entry of that level; when none matches, the first entry; null when empty.
    const ItemNodeData* GetDataItemWithLevel(int level) const;
    int GetSize() const { return static_cast<int>(_ItemNodeDatas.size()); }
    // The entry at index; null when index is negative or not below the size.
    const ItemNodeData* GetDataWithIndex(int index) const;

    // Loads data/catalogue.json under the data root.
    static ItemNodeGroupData Load();
    // Throws engine::DataError naming the file and field when the file is missing or
    // malformed, a field is missing or out of range, or the levels are not 1 to N in order.
    static ItemNodeGroupData LoadFile(const std::filesystem::path& file);
    static ItemNodeGroupData Parse(const nlohmann::json& document, const engine::DataContext& at);

    std::vector<ItemNodeData> _ItemNodeDatas;
};

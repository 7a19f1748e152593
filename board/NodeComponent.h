#pragma once
// Base of every board item (cars, gift boxes) and of the board cells. Derived
// classes override the virtual operations; the base answers as an always-busy item
// that does nothing. Two items are the same item exactly when their GetId() match.
#include <cstdint>
#include <string>

#include "board/ItemNodeData.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class NodeComponent : public engine::Component {
public:
    NodeComponent() = default;
    NodeComponent(const NodeComponent&) = delete;
    NodeComponent& operator=(const NodeComponent&) = delete;

    // Stores the catalogue entry (null for a cell) and takes the instance id.
    virtual NodeComponent* Init(const ItemNodeData* data);
    // A tap on a busy item / on an idle item.
    virtual NodeComponent* TouchBusy();
    virtual NodeComponent* TouchHit();
    // World position of the object.
    engine::Vector3 GetPosition() const;
    virtual NodeComponent* SetEnable();
    // Moves the object to the world position.
    virtual NodeComponent* SetPosition(float x, float y, float z);
    // Stores the cell the item stands in.
    virtual NodeComponent* SetIndex(int x, int y);
    virtual NodeComponent* SetDisable();
    virtual NodeComponent* SetBusy(bool busy);
    virtual NodeComponent* SetUnbox(bool unbox);
    // A busy item cannot be dragged or merged; the base item is always busy.
    virtual bool IsBusy() const;
    virtual std::string GetKey() const;
    virtual bool IsUnbox() const;

    int GetIndexX() const { return _XColumn; }
    int GetIndexY() const { return _YRow; }
    // Catalogue level and experience; 0 without an entry.
    int GetLevel() const { return _ItemNodeData ? _ItemNodeData->Level : 0; }
    int GetExp() const { return _ItemNodeData ? _ItemNodeData->Exp : 0; }
    int GetId() const { return _IndexId; }
    std::int32_t GetPoolId() const { return _PoolId; }
    const ItemNodeData* GetItemNodeData() const { return _ItemNodeData; }

    std::int32_t _PoolId = 0;                     // designer: the pool the object came from
    const ItemNodeData* _ItemNodeData = nullptr;  // catalogue entry (owned by the catalogue)
    int _IndexId = 0;                             // instance id, taken in Init
    int _XColumn = 0;                             // current cell
    int _YRow = 0;
    bool is_unbox = false;                        // true for an opened car, false for a box
};
